// The viewport bracket of 3-D view windows.
#include "engine/ui/CModelViewWindowNode.h"

#include "engine/render/CDrawManager.h"

void CModelViewWindowNode::SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minDepth,
                                       float maxDepth)
{
    m_viewport = D3DVIEWPORT9{x, y, width, height, minDepth, maxDepth};
}

HRESULT CModelViewWindowNode::PushTransform(CScene*)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) return E_FAIL;
    m_pushed = SUCCEEDED(manager->GetViewport(&m_saved));
    // A window without area leaves the viewport as it is (the device refuses an empty one).
    if (m_viewport.Width == 0 || m_viewport.Height == 0) return S_OK;
    return manager->SetViewport(&m_viewport);
}

HRESULT CModelViewWindowNode::PopTransform(CScene*)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager || !m_pushed) return E_FAIL;
    m_pushed = false;
    return manager->SetViewport(&m_saved);
}
