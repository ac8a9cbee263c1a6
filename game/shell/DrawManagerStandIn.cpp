// Stand-in for the game's draw manager until the draw-manager work replaces this file: a plain
// CDrawManager on the main thread whose frame clears the back buffer to the game's background
// and presents it; no drawn cursor.
#include "game/shell/GameDrawManager.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/IRenderer.h"

namespace {

constexpr float kBackground = 0x0a / 255.0f;   // 0xff0a0a0a
constexpr HRESULT kDeviceLost = static_cast<HRESULT>(0x88760868u);

} // namespace

HRESULT CreateGameDrawManager(HWND window, int32_t width, int32_t height, int32_t* windowed, int32_t* multisample,
                              int32_t /*threaded*/, int32_t softwareVertexProcessing, int32_t adapter)
{
    auto* manager = new CDrawManager();
    manager->SetSoftwareVertexProcessing(softwareVertexProcessing);
    manager->SetPreferredAdapter(adapter < 0 ? 0 : adapter);
    const HRESULT hr = manager->InitializeDevice(window, width, height, windowed, multisample);
    if (FAILED(hr)) {
        delete manager;
        return hr;
    }
    SetDrawManager(manager);
    return RenderGameFrame();
}

HRESULT RenderGameFrame()
{
    CDrawManager* manager = GetDrawManager();
    if (!manager || manager->IsDeviceLost()) return E_FAIL;
    IRenderer* renderer = manager->GetRenderer();
    if (!renderer) return E_FAIL;
    renderer->Clear(kBackground, kBackground, kBackground, 1.0f, 1.0f, 0, true, true, true);
    renderer->BeginScene();
    renderer->EndScene();
    const HRESULT hr = renderer->Present(nullptr, nullptr, nullptr, nullptr);
    renderer->Release();
    if (hr == kDeviceLost) manager->SetDeviceLost(1);
    return hr;
}

HRESULT ResetGameDevice()
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) return E_FAIL;
    IRenderer* renderer = manager->GetRenderer();
    if (!renderer) return E_FAIL;
    const HRESULT hr = renderer->ResetDevice();
    renderer->Release();
    if (SUCCEEDED(hr)) manager->SetDeviceLost(0);
    return hr;
}

void MoveDrawnCursor() {}
void AdvanceDrawnCursor(float) {}
