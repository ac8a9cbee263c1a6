// A window tree drawn off screen into a render target of its size, then copied onto the page.
#include <cstdio>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IRenderer.h"
#include "engine/ui/MWin.h"
#include "game/screens/CPrintJobPage.h"
#include "game/screens/OffscreenNodeDraw.h"
#include "game/screens/PrintDeviceWork.h"

namespace {

// Draws a window tree into an off-screen target of the window's own size and hands the picture to
// the page. The work has two halves: the draw tree is built on the calling thread, then
// RunPrintDeviceWork runs the part that needs surfaces and the renderer. Each reference taken
// along the way is given back on both the success and the failure paths, and the first failing
// step decides the returned HRESULT.
constexpr int32_t kFormatA8R8G8B8 = 21;
constexpr int32_t kFormatD24S8 = 75;

} // namespace

HRESULT CPrintJobPage::CopyMWinToPage(MWin* window, int32_t mode, bool centre)
{
    if (!window) return E_INVALIDARG;
    CDrawManager* manager = GetDrawManager();
    CResourceManager* resources = GetResourceManager();
    // Fetched only to fail early when there is no renderer; this reference is dropped at once and
    // the device work takes its own.
    IRenderer* probe = manager ? manager->GetRenderer() : nullptr;
    if (!resources || !probe) return E_FAIL;
    probe->Release();

    const int32_t w = window->GetWidth(), h = window->GetHeight();
    // The window's drawing is attached here, on the thread that owns the window tree.
    CDrawManagerNode* node = CreateDrawManagerNode(nullptr);
    if (!node) return E_OUTOFMEMORY;
    // This reference keeps the node alive through the device work and is matched by the Release
    // after it.
    node->AddRef();
    node->SetName("PrintJobPageRoot");
    // A hidden window is shown just while its tree is built, then hidden again, so the caller
    // finds its visibility as it was.
    const bool wasHidden = (window->GetFlags() & MWinFlag::Hidden) != 0;
    window->Show();
    window->BuildDrawTree(node);
    if (wasHidden) window->Hide(0);

    // The lambda captures the node and the sizes by reference, so the work must be finished when
    // this call returns: the node is released right after it.
    const HRESULT hr = RunPrintDeviceWork("Print window copy", [&]() -> HRESULT {
        std::string targetName = "PrintJobPage_MWinTarget";
        // The suffix gives this copy a target name of its own, so it does not draw into one that
        // another copy is using.
        AppendUniqueSuffix(targetName);
        CRenderTargetSurfaceWrapper* target =
            w > 0 && h > 0 ? resources->GetRenderTargetSurface(targetName.c_str(), w, h, kFormatA8R8G8B8, 0, 0, true)
                           : nullptr;
        // A cached wrapper may have been freed by the resource manager's upkeep: made again here,
        // on the device thread, rather than by a reload task after this draw.
        if (target && !target->IsLoaded()) target->Reload();
        if (!target) {
            DebugMessage("CopyMWinToPage FAILED to get render target of size: %d x %d", int(w), int(h));
            return E_FAIL;
        }
        char depthName[96];
        // The depth surface is named by size alone, so copies of equal size ask for the same one:
        // 800 x 600 gives a name ending in _800_600.
        std::snprintf(depthName, sizeof(depthName), "PrintShopPreviewDepthStencil_%d_%d", int(w), int(h));
        CDepthStencilSurfaceWrapper* depth =
            resources->GetDepthStencilSurface(depthName, float(w), float(h), kFormatD24S8, 0, 0, false, true);
        if (depth && !depth->IsLoaded()) depth->Reload();
        // The target is already held at this point and has to be released before leaving.
        if (!depth) {
            DebugMessage("CopyMWinToPage FAILED to get depth stencil target of size: %d x %d", int(w), int(h));
            target->Release();
            return E_FAIL;
        }
        IRenderer* renderer = manager->GetRenderer();
        HRESULT result = renderer ? DrawNodeOffscreen(renderer, manager, node, target, depth, w, h, "CopyMWinToPage") : E_FAIL;
        if (renderer) renderer->Release();
        // The page is touched only after a successful draw, so a failed one leaves it without a
        // half-drawn picture.
        if (SUCCEEDED(result)) {
            IGFXSurface* picture = target->GetSurface(true);
            result = CopySurfaceToPage(picture, mode, centre);
            if (picture) picture->Release();
            if (FAILED(result)) DebugMessage("CopyMWinToPage FAILED while copying the render target surface to the page");
        }
        depth->Release();
        target->Release();
        return result;
    });
    node->Release();
    return hr;
}
