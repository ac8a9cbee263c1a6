// What the scene drawing tests share: a hidden window, the resource manager over the shipped
// effects, a node that draws a box of its own, and pixel reads of the back buffer.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CSceneNode.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "tests/support/TestPaths.h"

namespace bxtest {

// The colour of a back-buffer pixel as 0xRRGGBB (0 when it cannot be read).
inline uint32_t ScenePixelAt(IDirect3DDevice9* device, int x, int y)
{
    uint32_t pixel = 0;
    IDirect3DSurface9* target = nullptr;
    if (device->GetRenderTarget(0, &target) != D3D_OK) return 0;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    if (x >= 0 && y >= 0 && static_cast<UINT>(x) < desc.Width && static_cast<UINT>(y) < desc.Height &&
        device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
            D3D_OK &&
        device->GetRenderTargetData(target, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            std::memcpy(&pixel, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    target->Release();
    return pixel & 0x00FFFFFFu;
}

// Whether the colour shows within one pixel of (x, y).
inline bool ColourNear(IDirect3DDevice9* device, float x, float y, uint32_t colour)
{
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (ScenePixelAt(device, cx + dx, cy + dy) == colour) return true;
    return false;
}

// The resource manager over the shipped effect folder, as the program sets it up.
inline void CreateSceneResources()
{
    ASSERT_EQ(CreateResourceManager(), S_OK);
    ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
    ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.fx"), S_OK);
}

// Ends the global resource manager as the draw manager's shut-down does (every reference).
inline void DestroySceneResources()
{
    if (CResourceManager* m = GetResourceManager())
        while (m->Release() > 0) {
        }
}

// A node that draws a box of its own (not its bounds) and keeps the last result.
class BoxNode : public CSceneNode {
public:
    BoxNode(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum, float r, float g, float b)
    {
        box.SetMinMax(minimum, maximum);
        box.SetColor(r, g, b, 1.0f);
    }
    HRESULT Render(CScene* scene) override
    {
        ++renders;
        lastDraw = box.Draw();
        return CSceneNode::Render(scene);
    }
    CBoundBox box;
    HRESULT lastDraw = S_FALSE;
    int renders = 0;
};

} // namespace bxtest
