// Drawing a node tree off screen into a target and depth-stencil surface of its own size.
#include "game/screens/OffscreenNodeDraw.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IRenderer.h"

namespace {

// Redirects the renderer to a caller's surfaces, draws a node tree there and puts the previous
// surfaces back. Four local pointers hold the old and new surfaces, and both the success path and
// the shared failure path release them through this helper. It takes the pointer by reference and
// nulls it, so null is accepted and a second call on the same pointer does nothing.
void ReleaseSurface(IGFXSurface*& surface)
{
    if (surface) surface->Release();
    surface = nullptr;
}

}   // namespace

HRESULT DrawNodeOffscreen(IRenderer* renderer, CDrawManager* manager, CDrawManagerNode* node,
                          CRenderTargetSurfaceWrapper* target, CDepthStencilSurfaceWrapper* depth, int32_t w, int32_t h, const char* caller)
{
    // All start as null so that fail can release the four at any stage, however few have been
    // obtained.
    IGFXSurface *oldTarget = nullptr, *oldDepth = nullptr, *newTarget = nullptr, *newDepth = nullptr;
    auto fail = [&](const char* line, HRESULT hr) {
        DebugMessage("%s FAILED to %s", caller, line);
        ReleaseSurface(oldTarget);
        ReleaseSurface(oldDepth);
        ReleaseSurface(newTarget);
        ReleaseSurface(newDepth);
        // A call can succeed and still yield a null surface; its success code is then replaced by
        // E_FAIL, so the caller never sees success from this path.
        return FAILED(hr) ? hr : E_FAIL;
    };
    HRESULT hr = renderer->GetRenderTarget(0, &oldTarget);
    if (FAILED(hr) || !oldTarget) return fail("get existing render target", hr);
    hr = renderer->GetDepthStencilSurface(&oldDepth);
    // Unlike the target, a null depth surface is accepted here and is set again as null at the
    // end.
    if (FAILED(hr)) return fail("get existing depth stencil target", hr);
    newTarget = target->GetSurface(true);
    if (!newTarget) return fail("get the surface from the render target surface wrapper", E_FAIL);
    hr = renderer->SetRenderTarget(0, newTarget);
    if (FAILED(hr)) return fail("set the render target to mwin render target", hr);
    newDepth = depth->GetSurface(true);
    if (!newDepth) {
        // fail only logs and releases. From here on the renderer already points at the new target,
        // so the old one must be put back first.
        renderer->SetRenderTarget(0, oldTarget);
        return fail("get the surface from the depth stencil target surface wrapper", E_FAIL);
    }
    hr = renderer->SetDepthStencilSurface(newDepth);
    if (FAILED(hr)) {
        renderer->SetRenderTarget(0, oldTarget);
        return fail("set the depth stencil target to mwin render target", hr);
    }

    GFXViewport viewport{};
    renderer->GetViewport(&viewport);
    renderer->Clear(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, true, true, true);
    // If the scene cannot begin, drawing is skipped but the restoring below still runs.
    if (SUCCEEDED(renderer->BeginScene())) {
        int32_t screenWidth = 0, screenHeight = 0;
        manager->GetScreenSize(&screenWidth, &screenHeight);
        // The page covers w by h from the corner and keeps the current depth range.
        GFXViewport page{0, 0, uint32_t(w), uint32_t(h), viewport.minZ, viewport.maxZ};
        renderer->SetViewport(&page);
        // The manager's screen size is swapped for the page's during the draw, then restored so
        // that later drawing sees the real screen.
        manager->SetScreenSize(w, h);
        node->Draw(nullptr);
        manager->SetScreenSize(screenWidth, screenHeight);
        renderer->EndScene();
    }
    renderer->SetViewport(&viewport);
    hr = renderer->SetRenderTarget(0, oldTarget);
    if (FAILED(hr)) return fail("set render target back to previous target", hr);
    hr = renderer->SetDepthStencilSurface(oldDepth);
    if (FAILED(hr)) return fail("set depth stencil target back to previous depth stencil", hr);
    // The old surfaces are set on the renderer again before these references are dropped.
    ReleaseSurface(oldTarget);
    ReleaseSurface(oldDepth);
    ReleaseSurface(newTarget);
    ReleaseSurface(newDepth);
    return S_OK;
}

