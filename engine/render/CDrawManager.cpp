// The draw manager's device creation, device-lost flag and global pointer.
#include "engine/render/CDrawManager.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CD3D9Renderer.h"
#include "engine/render/CGFXObject9.h"
#include "engine/render/IRenderer.h"
#include "engine/render/IRendererDriver.h"
#include "platform/win32/Threads.h"

namespace {
std::atomic<CDrawManager*> g_drawManager{nullptr};
constexpr int32_t kFormatX8R8G8B8 = 22;
}

CDrawManager* GetDrawManager() { return g_drawManager.load(); }
void SetDrawManager(CDrawManager* manager) { g_drawManager.store(manager); }

CDrawManager::CDrawManager()
{
    m_deviceThread.store(GetCurrentThreadId());
}

CDrawManager::~CDrawManager()
{
    ReleaseAllTasks();
    ReleaseDevice();
    if (GetDrawManager() == this) SetDrawManager(nullptr);
}

void CDrawManager::ReleaseDevice()
{
    if (m_device) { m_device->Release(); m_device = nullptr; }
    if (m_d3d) { m_d3d->Release(); m_d3d = nullptr; }
    if (m_renderer) { m_renderer->Release(); m_renderer = nullptr; }
}

bool CDrawManager::IsDeviceThread() const
{
    return m_deviceThread.load() == GetCurrentThreadId();
}

IRenderer* CDrawManager::GetRenderer()
{
    if (m_renderer) m_renderer->AddRef();
    return m_renderer;
}

void CDrawManager::GetScreenSize(int32_t* width, int32_t* height) const
{
    if (width) *width = m_screenWidth;
    if (height) *height = m_screenHeight;
}

HRESULT CDrawManager::InitializeDevice(HWND window, int32_t width, int32_t height, int32_t* windowed,
                                       int32_t* multisample)
{
    m_deviceThread.store(GetCurrentThreadId());
    m_window = window;
    m_screenWidth = width;
    m_screenHeight = height;
    m_multisample = multisample ? *multisample : 0;
    ReleaseDevice();

    HRESULT hr = CreateD3D9Renderer(&m_renderer, window);
    if (FAILED(hr) || !m_renderer) {
        EchoDebugMessage("Failed to create renderer component.");
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    }
    const bool wantWindowed = !windowed || *windowed != 0;
    m_renderer->SetPreferredMultisampleTypeUnchecked(m_multisample);
    m_renderer->SetUsesDepthBuffer(true);
    if (wantWindowed) m_renderer->SetRequiresWindowed(true);
    else m_renderer->SetRequiresFullscreen(true);
    hr = m_renderer->EnumerateDevices(nullptr);
    bool chosenWindowed = wantWindowed;
    if (SUCCEEDED(hr)) hr = m_renderer->ChooseInitialSettings(&chosenWindowed);
    if (SUCCEEDED(hr)) {
        m_renderer->SetDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, kFormatX8R8G8B8);
        // The device is handed between threads, never shared: no multithreaded device.
        hr = m_renderer->InitializeDriver(false);
    }
    if (FAILED(hr)) {
        EchoDebugMessage("Failed to initialize the device.");
        ReleaseDevice();
        return hr;
    }
    if (windowed) *windowed = chosenWindowed ? 1 : 0;
    if (IRendererDriver* driver = m_renderer->GetDriver()) {
        if (auto* d3d9 = QueryAccess<ID3D9RendererDriver>(driver, IID_ID3D9RendererDriver)) {
            m_d3d = d3d9->GetDirect3D();
            m_device = d3d9->GetNativeDevice();
            d3d9->Release();
        }
        driver->Release();
    }
    if (!m_device) {
        ReleaseDevice();
        return E_FAIL;
    }
    SetDeviceLost(0);
    return S_OK;
}

HRESULT CDrawManager::RenderFrame()
{
    // Without a root node there is nothing to draw.
    return E_FAIL;
}

void CDrawManager::SetDeviceLost(int lost)
{
    RecursiveLockGuard guard(&m_deviceLostLock);
    m_deviceLost = lost;
    EchoDebugMessage(lost ? "Device has been lost" : "Device is now ready");
}

int CDrawManager::IsDeviceLost()
{
    RecursiveLockGuard guard(&m_deviceLostLock);
    return m_deviceLost;
}

HRESULT CDrawManager::SetRenderState(int32_t state, uint32_t value)
{
    return m_renderer ? m_renderer->SetRenderState(state, value) : E_FAIL;
}

HRESULT CDrawManager::GetRenderState(int32_t state, uint32_t* value)
{
    return m_renderer ? m_renderer->GetRenderState(state, value) : E_FAIL;
}
