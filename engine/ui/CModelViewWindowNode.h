// The window node of a 3-D view window: it draws nothing itself but confines everything below
// it (the view's scene and its child windows) to the window's viewport.
#pragma once

#include <cstdint>

#include "engine/ui/CMWinNode.h"
#include "platform/d3d9/D3D9Interfaces.h"

// The viewport is set by the main thread while it builds the draw tree, before the tree is
// handed to the draw manager; PushTransform and PopTransform run on the render thread.
class CModelViewWindowNode : public CMWinNode {
public:
    CModelViewWindowNode() = default;

    void SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minDepth, float maxDepth);
    const D3DVIEWPORT9& GetViewport() const { return m_viewport; }

    // Saves the device's viewport and sets the window's.
    HRESULT PushTransform(CScene* scene) override;
    HRESULT Render(CScene*) override { return S_OK; }
    // The saved viewport again.
    HRESULT PopTransform(CScene* scene) override;

private:
    D3DVIEWPORT9 m_viewport{0, 0, 0, 0, 0.0f, 1.0f};
    D3DVIEWPORT9 m_saved{0, 0, 0, 0, 0.0f, 1.0f};
    bool m_pushed = false;
};
