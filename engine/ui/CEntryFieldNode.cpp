// The entry field's node: caret and selection below the text.
#include "engine/ui/CEntryFieldNode.h"

CEntryFieldNode::~CEntryFieldNode()
{
    if (m_overlay) m_overlay->Release();
}

CMWinNode* CEntryFieldNode::GetOverlay()
{
    if (!m_overlay) {
        m_overlay = new CMWinNode;
        m_overlay->AddRef();
    }
    m_overlay->AddRef();
    return m_overlay;
}

HRESULT CEntryFieldNode::DrawText()
{
    if (m_overlay) m_overlay->Render(nullptr);
    return CMWinNode::DrawText();
}
