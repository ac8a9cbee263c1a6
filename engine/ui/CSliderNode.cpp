// The slider's node and its two lazily made overlay nodes.
#include "engine/ui/CSliderNode.h"

namespace {
CMWinNode* TakeOverlay(CMWinNode*& slot)
{
    if (!slot) {
        slot = new CMWinNode;
        // The slot's own reference, released by the destructor; the one added below belongs to the
        // caller.
        slot->AddRef();
    }
    slot->AddRef();
    return slot;
}
}   // namespace

CSliderNode::~CSliderNode()
{
    if (m_overlay) m_overlay->Release();
    if (m_second) m_second->Release();
}

CMWinNode* CSliderNode::GetOverlay() { return TakeOverlay(m_overlay); }
CMWinNode* CSliderNode::GetSecondOverlay() { return TakeOverlay(m_second); }

HRESULT CSliderNode::Render(CScene* scene)
{
    HRESULT result = CMWinNode::Render(scene);
    // Overlays nobody asked for do not exist and are skipped. A failure in one piece does not keep
    // the next from being drawn.
    if (m_overlay) result = m_overlay->Render(scene);
    if (m_second) result = m_second->Render(scene);
    return result;
}
