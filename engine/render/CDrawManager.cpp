// The draw manager's device creation, recovery and shut-down, its root nodes and registered
// scenes, the engine's frame and the thin forwarders to the renderer.
#include "engine/render/CDrawManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/RegistryUtils.h"
#include "engine/render/CAnimatedMouseCursor.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CInitialize2DScreenSpaceEffectTask.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CGFXObject9.h"
#include "engine/render/CLib3DComponentFactory.h"
#include "engine/render/D3D9RendererUtility.h"
#include "engine/render/DXSASManager.h"
#include "engine/render/IAnimationCore.h"
#include "engine/render/IDrawManagerHost.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "engine/render/IRendererDriver.h"
#include "engine/render/IRendererSettings.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/DeviceLog.h"
#include "platform/d3d9/DxErr.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Threads.h"
#include "platform/win32/WinUser.h"

namespace {
// Runs the life of the rendering device: InitializeDevice builds the renderer, chooses settings
// and fetches the device, RenderFrame draws the root node and presents, ValidateDevice brings a
// lost device back, and Shutdown releases what is held in order of dependence. SetRootNode only
// parks a tree as pending; the next BeginFrame swaps it in, so another thread can hand one over
// during a frame. When RenderFrame reports a lost device, ValidateDevice has to succeed before
// drawing resumes. Separate locks guard the root nodes, the scene list and the lost flag, while
// device work belongs to the thread recorded by InitializeDevice.
std::atomic<CDrawManager*> g_drawManager{nullptr};
std::atomic<IDrawManagerHost*> g_host{nullptr};

// Opaque and nearly black in ARGB order: alpha 255, then 10 each for red, green and blue. The
// target is cleared to it after creation and after each successful reset.
constexpr uint32_t kStartColor = 0xff0a0a0a;
// The same number as Direct3D 9's D3DFMT_X8R8G8B8.
constexpr int32_t kFormatX8R8G8B8 = 22;
// Limits the failures in a row. The count lives in m_failedResets and so carries over from one
// ValidateDevice call to the next.
constexpr int32_t kMaxFailedResets = 50;
constexpr const char* kScreenSpaceEffect = "Gfx\\fx\\ScreenSpace.fx";
constexpr const char* kCursorFolder = "Gfx\\Cursors\\Default";
constexpr const char* kCursorImage = "Arrow.png";

// The shell's device requirements, each on without a shell.
struct Requirements {
    bool vertexFormat = true, vertexShader = true, pixelShader = true;
};
Requirements CurrentRequirements()
{
    Requirements r;
    if (IDrawManagerHost* host = GetDrawManagerHost()) {
        r.vertexFormat = host->RequiresVertexFormatCaps() != 0;
        r.vertexShader = host->RequiresVertexShader11() != 0;
        r.pixelShader = host->RequiresPixelShader20() != 0;
    }
    return r;
}

// No pure hardware vertex processing and no reference rasteriser; then the shell's requirements.
bool ConfirmDeviceStrict(const GFXCaps* caps, int32_t vertexProcessing, int32_t, int32_t)
{
    if (!caps || vertexProcessing == 3 || caps->deviceType == 2) return false;
    const Requirements r = CurrentRequirements();
    if (r.vertexFormat && !(caps->fvfCaps & 4u)) return false;
    // Direct3D packs a vertex shader version as 0xFFFE, then major, then minor. Version 1.0 is
    // 0xFFFE0100, so the strict comparison asks for 1.1 or later: 0xFFFE0101 passes.
    if (r.vertexShader && !(caps->vertexShaderVersion > 0xFFFE0100u)) return false;
    // Pixel shader versions are packed the same way under 0xFFFF. Here 2.0 itself is enough:
    // 0xFFFF0200 passes and version 1.4, 0xFFFF0104, does not.
    if (r.pixelShader && !(caps->pixelShaderVersion >= 0xFFFF0200u)) return false;
    return true;
}

// Software vertex processing on anything but the reference rasteriser.
bool ConfirmDeviceFallback(const GFXCaps* caps, int32_t vertexProcessing, int32_t, int32_t)
{
    // The shell's vertex format and shader requirements are not asked here. InitializeDevice turns
    // to this filter only after the strict one left nothing to choose.
    return caps && vertexProcessing == 0 && caps->deviceType != 2;
}

// The device keeps a reference of whatever is bound to it, and each of those keeps one of the
// device: left bound at the end, they keep each other (and the Direct3D object) alive.
void UnbindDeviceObjects(IDirect3DDevice9* device)
{
    if (!device) return;
    for (DWORD stream = 0; stream < 16; ++stream) device->SetStreamSource(stream, nullptr, 0, 0);
    for (DWORD sampler = 0; sampler < 16; ++sampler) device->SetTexture(sampler, nullptr);
    // Vertex texture samplers have numbers of their own, apart from the sixteen pixel samplers, so
    // the loop above does not reach them.
    for (DWORD sampler = D3DVERTEXTEXTURESAMPLER0; sampler <= D3DVERTEXTEXTURESAMPLER3; ++sampler)
        device->SetTexture(sampler, nullptr);
    device->SetIndices(nullptr);
    device->SetVertexDeclaration(nullptr);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
}

// The line goes through a "%s" format, so percent signs in shader or driver text are printed and
// not taken for conversions. A null line becomes an empty one.
void DeviceLineToDebugLog(const char* line) { EchoDebugMessage("%s", line ? line : ""); }

// Clears the pointer before releasing, so code that runs inside Release and looks at the same
// member finds null and cannot use or release the object again. A null pointer is left alone,
// which lets the same member be released repeatedly.
template <class T>
void ReleaseAndClear(T*& object)
{
    if (object) {
        T* held = object;
        object = nullptr;
        held->Release();
    }
}
} // namespace

// The pointer is borrowed. The atomic makes the read whole but does not keep the manager alive.
CDrawManager* GetDrawManager() { return g_drawManager.load(); }
void SetDrawManager(CDrawManager* manager) { g_drawManager.store(manager); }
void SetDrawManagerHost(IDrawManagerHost* host) { g_host.store(host); }
IDrawManagerHost* GetDrawManagerHost() { return g_host.load(); }

bool IsDebugRuntimeEnabled()
{
    int value = 0;
    return ReadRegistryDword(&value, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Direct3D", "LoadDebugRuntime", 0) &&
           value == 1;
}

void ShowDXError(HRESULT code)
{
    // Text beyond 511 characters is cut off by snprintf. The message box below holds up the
    // calling thread until it is closed, and has no owner window when there is no host.
    char text[512];
    snprintf(text, sizeof text, "DX Error: %s", DXGetErrorStringA(code));
    EchoDebugMessage("%s", text);
    IDrawManagerHost* host = GetDrawManagerHost();
    MessageBoxA(host ? host->GetWindow() : nullptr, text, "Fatal Error", MB_OK | MB_ICONERROR);
}

std::string GetShaderCacheFolder()
{
    // XDG_CACHE_HOME counts only as an absolute path, so a relative one is passed over. HOME comes
    // next: /home/user gives /home/user/.cache. An unset or empty HOME leaves /tmp.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string folder;
    if (cache && *cache == '/') folder = cache;
    else if (const char* home = std::getenv("HOME"); home && *home) folder = std::string(home) + "/.cache";
    else folder = "/tmp";
    return folder + "/ballotrix/shaders";
}

CDrawManager::CDrawManager()
{
    // The constructing thread counts as the device thread until InitializeDevice records its own
    // caller.
    m_deviceThread.store(GetCurrentThreadId());
    D3DXMatrixIdentity(&m_projection);
    m_fontManager = new CFontManager;
    // Callbacks run in the order they were added, so this leak report comes before those of other
    // users. By then Shutdown has released the manager's own effect objects.
    AddShutdownCallback(CDXSASReportLeaks);
}

CDrawManager::~CDrawManager()
{
    Shutdown();
    // The global slot is cleared only if it still names this object, so a manager registered in
    // the meantime stays registered.
    if (GetDrawManager() == this) SetDrawManager(nullptr);
}

IDrawManagerHost* CDrawManager::GetHost() const { return GetDrawManagerHost(); }

void CDrawManager::AddShutdownCallback(void (*callback)())
{
    if (callback) m_shutdownCallbacks.push_back(callback);
}

void CDrawManager::Shutdown()
{
    // The destructor calls Shutdown too. After an explicit call this test makes the second one do
    // nothing.
    if (m_destroyed) return;
    ReleaseTextureTileInputLayout();
    DropTextureTileInputLayout();
    if (m_renderer) m_renderer->EvictManagedResources();
    // Parameters and techniques are parts of the effect, so these references go before the effect
    // itself.
    ReleaseAndClear(m_halfWidthParameter);
    ReleaseAndClear(m_halfHeightParameter);
    ReleaseAndClear(m_textureParameter);
    ReleaseAndClear(m_techniquePlain);
    ReleaseAndClear(m_techniqueTextured);
    // The effect's cached components hold the effect: nothing draws with it any more.
    if (m_screenSpaceEffect) m_screenSpaceEffect->ReleaseComponents();
    ReleaseAndClear(m_screenSpaceEffect);
    ReleaseAndClear(m_screenSpaceWrapper);
    ReleaseAndClear(m_neutralTexture);
    delete m_cursor;
    m_cursor = nullptr;
    delete m_fontManager;
    m_fontManager = nullptr;
    // The loop variable is a reference to the slot, so the array entry itself becomes null and not
    // a copy of it.
    for (CInputLayoutWrapper*& layout : m_gameInputLayouts) ReleaseAndClear(layout);
    ReleaseRootNodes();
    ReleaseAllTasks();
    std::vector<void (*)()> callbacks;
    // The list is moved out before it is walked: a callback that registers another one then
    // changes the empty member and not the vector being iterated. A callback added that way is not
    // run here.
    callbacks.swap(m_shutdownCallbacks);
    for (void (*callback)() : callbacks) callback();
    // The caches' device objects go while the renderer they were made by still exists.
    ReleaseGlobalResourceManager();
    // This has to come before ReleaseDevice, which sets m_device to null and would turn the call
    // into a no-op.
    UnbindDeviceObjects(m_device);
    // Our own references of the device, its back buffer and the Direct3D object go before the
    // renderer: its driver's end releases the last ones and reports any still held elsewhere.
    ReleaseDevice();
    ReleaseAndClear(m_animationCore);
    ReleaseAndClear(m_renderer);
    // The manager's own references are gone by now. The factory gives up its animation core and
    // renderer next, and must do so before it is deleted.
    if (m_factory) {
        m_factory->ReleaseAnimationCore();
        m_factory->ReleaseRenderer();
        delete m_factory;
        m_factory = nullptr;
    }
    m_fullscreenResolutions.clear();
    m_windowedResolutions.clear();
    m_destroyed = 1;
}

void CDrawManager::ReleaseBackBuffer() { ReleaseAndClear(m_backBuffer); }

void CDrawManager::ReleaseDevice()
{
    // The back buffer belongs to the device and the device to the Direct3D object, so the
    // references go from the innermost outwards.
    ReleaseBackBuffer();
    ReleaseAndClear(m_device);
    ReleaseAndClear(m_d3d);
}

bool CDrawManager::IsDeviceThread() const
{
    return m_deviceThread.load() == GetCurrentThreadId();
}

// Adds a reference that the caller must release. Without a renderer the result is null and there
// is nothing to release.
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

// A null windowed pointer asks for a window. Otherwise the value is also written back, with the
// mode that was really chosen, once the choice has succeeded. The multisample pointer is only
// read, and null means 0. A failure on the way returns at once and leaves what was already set,
// such as the screen size, in place.
HRESULT CDrawManager::InitializeDevice(HWND window, int32_t width, int32_t height, int32_t* windowed,
                                       int32_t* multisample)
{
    m_deviceThread.store(GetCurrentThreadId());
    // Drops the references of an earlier call, so initialisation can be repeated. The factory and
    // the renderer are kept and used again.
    ReleaseDevice();

    // The device layer's and the effect layer's lines go to the debug log.
    bx::d3d9::SetDeviceLogCallback(DeviceLineToDebugLog);
    D3DXEffectSetLogCallback(DeviceLineToDebugLog);
    D3DXEffectSetShaderCacheFolder(GetShaderCacheFolder().c_str());

    if (!m_factory) {
        m_factory = new (std::nothrow) CLib3DComponentFactory;
        if (!m_factory) {
            EchoDebugMessage("ERROR (CDrawManager): Failed to alloate memory for the component factory.");
            return E_OUTOFMEMORY;
        }
        HRESULT hr = m_factory->CreateRenderer(CLib3DComponentFactory::kDirect3D9Renderer, window);
        if (FAILED(hr)) {
            EchoDebugMessage("ERROR: Failed to create the renderer");
            return hr;
        }
        ReleaseAndClear(m_renderer);
        m_renderer = m_factory->GetRenderer();
        if (!m_renderer) {
            EchoDebugMessage("ERROR (CDrawManager): Unable to retrieve renderer pointer. This should never. Ever. Ever. Happen. <3");
            return E_FAIL;
        }
        m_factory->CreateAnimationCore(1);
        ReleaseAndClear(m_animationCore);
        m_animationCore = m_factory->GetAnimationCore();
        // Only logged: initialisation goes on without an animation core, whereas a missing
        // renderer ends it.
        if (!m_animationCore)
            EchoDebugMessage("ERROR (CDrawManager): Unable to retrieve animation core pointer from the component factory.");
    }
    // Once a factory exists the block above is skipped, so a renderer that could not be made in an
    // earlier call is caught here.
    if (!m_renderer) return E_FAIL;

    m_screenWidth = width;
    m_screenHeight = height;
    m_multisample = multisample ? *multisample : 0;
    bool wantWindowed = !windowed || *windowed != 0;

    IDrawManagerHost* host = GetHost();
    // Without a host the minimum is 0 by 0, which rules out no mode.
    m_renderer->SetMinimumFullscreenSize(static_cast<uint32_t>(host ? host->GetDefaultDisplayWidth() : 0),
                                         static_cast<uint32_t>(host ? host->GetDefaultDisplayHeight() : 0));
    m_renderer->SetPreferredResolution(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    // The setting as given: the device choice falls back when the adapter cannot make it.
    m_renderer->SetPreferredMultisampleTypeUnchecked(m_multisample);
    m_renderer->SetPreferredAdapter(static_cast<uint32_t>(m_preferredAdapter));
    m_renderer->SetUsesDepthBuffer(true);
    if (m_softwareVertexProcessing) m_renderer->SetPreferredVertexProcessing(0);
    if (wantWindowed) m_renderer->SetRequiresWindowed(true);
    else m_renderer->SetRequiresFullscreen(true);

    HRESULT hr = m_renderer->EnumerateDevices(ConfirmDeviceStrict);
    if (FAILED(hr)) {
        DebugError("Could not enumerate devices settings.");
        return hr;
    }
    hr = m_renderer->ChooseInitialSettings(&wantWindowed);
    if (FAILED(hr)) {
        // The strict filter may leave a list with nothing usable in it, and that shows only when
        // the choice fails. The devices are then enumerated afresh with the looser filter and the
        // choice is made once more.
        hr = m_renderer->EnumerateDevices(ConfirmDeviceFallback);
        if (FAILED(hr)) {
            DebugError("Could not enumerate device settings again.");
            return hr;
        }
        hr = m_renderer->ChooseInitialSettings(&wantWindowed);
        if (FAILED(hr)) {
            DebugError("No compatible devices found.");
            return hr;
        }
    }
    if (windowed) *windowed = wantWindowed ? 1 : 0;
    // A window's back buffer is the window's size, whether or not the desktop lists that mode.
    if (wantWindowed) {
        // A window follows the desktop's refresh rate, hence the 0.
        m_renderer->SetDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, kFormatX8R8G8B8);
    } else {
        // A full-screen choice that found no listed mode of at least the minimum size leaves the
        // mode empty, which no device accepts: ask for the requested size at the desktop's rate.
        GFXDisplayMode chosen{};
        m_renderer->GetDisplayMode(&chosen);
        if (chosen.width == 0 || chosen.height == 0)
            m_renderer->SetDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height), chosen.refreshRate,
                                       chosen.format ? chosen.format : kFormatX8R8G8B8);
    }
    if (host) host->SetScreenSize(width, height);

    const bool debugRuntime = IsDebugRuntimeEnabled();
    if (debugRuntime) EchoDebugMessage("Debug Direct3D Runtimes Detected - forcing D3DCREATE_MULTITHREADED creation flag");
    hr = m_renderer->InitializeDriver(debugRuntime);
    if (FAILED(hr)) {
        DebugError("(CDrawManager) Failed to initialize the rendering API.");
        return hr;
    }
    if (IRendererDriver* driver = m_renderer->GetDriver()) {
        // The queried interface is needed only to fetch the two native objects and is released
        // straight away. The references in m_d3d and m_device stay until ReleaseDevice.
        if (auto* d3d9 = QueryAccess<ID3D9RendererDriver>(driver, IID_ID3D9RendererDriver)) {
            m_d3d = d3d9->GetDirect3D();
            m_device = d3d9->GetNativeDevice();
            d3d9->Release();
        }
        driver->Release();
    }
    if (!m_device) return E_FAIL;
    m_device->GetDeviceCaps(&m_caps);
    CreateCursor(window, wantWindowed ? 0 : 1, kCursorFolder, kCursorImage);

    // A failed viewport or projection is logged and survived. A missing back buffer, checked next,
    // ends the call.
    if (FAILED(SetFullScreenViewport())) EchoDebugMessage("Failed to create viewport.");
    SetDefaultProjection();
    if (FAILED(m_renderer->GetBackBuffer(&m_backBuffer, 0, 0)) || !m_backBuffer) {
        EchoDebugMessage("Couldn't get backbuffer");
        return E_FAIL;
    }
    GFXSurfaceDesc desc{};
    if (FAILED(m_backBuffer->GetDesc(&desc))) {
        EchoDebugMessage("Couldn't get description of back surface.");
    } else {
        // Copied only on success, so a failed query leaves the previous description untouched.
        m_backBufferDesc = desc;
    }
    ClearTarget(kStartColor);
    PrepareScreenSpaceEffect();

    if (IRendererSettings* settings = m_renderer->GetSettings()) {
        settings->GetFullscreenResolutions(m_fullscreenResolutions);
        settings->GetWindowedResolutions(m_windowedResolutions);
    }
    m_window = window;
    // A fresh device starts with a full allowance of reset attempts. The ready state is announced
    // last, when the device, the back buffer and the resolution lists are all in place.
    m_failedResets = 0;
    SetDeviceLost(0);
    return S_OK;
}

// ---- Frames -------------------------------------------------------------------------------

HRESULT CDrawManager::BeginFrame()
{
    {
        // The lock covers just this test. A pending node alone is enough, because SwapRootNode
        // makes it the current one before anything is drawn.
        RecursiveLockGuard guard(&m_rootLock);
        if (!m_rootNode && !m_pendingRootNode) return E_FAIL;
    }
    SwapRootNode();
    UpdateRegisteredScenes();
    return S_OK;
}

void CDrawManager::AdvanceFrameCounters()
{
    // The increment comes before the test, so with a period of 100 the work is done on the 100th
    // call, and the count then starts again from 0. The maintenance counter below works the same
    // way with its own period.
    if (++m_collectionCounter >= m_collectionPeriod) {
        CDXSASCollectGarbage();
        m_collectionCounter = 0;
    }
    if (++m_maintenanceCounter >= m_maintenancePeriod) {
        if (CResourceManager* resources = AcquireResourceManager()) {
            resources->DoMaintenance();
            ReleaseResourceManager();
        }
        m_maintenanceCounter = 0;
    }
}

HRESULT CDrawManager::RenderFrame()
{
    if (FAILED(BeginFrame())) return E_FAIL;
    if (!m_renderer) return E_FAIL;
    ApplyPendingCursorPosition();
    IDrawManagerHost* host = GetHost();
    // A missing host counts as filtering switched on and gives 4; only a host that reports 0 gives
    // 2. The one value serves all three filter states set below.
    const uint32_t filter = !host || host->GetFilteringSetting() ? 4u : 2u;
    IRenderer* r = m_renderer;
    // The states are set afresh each frame: the nodes drawn may have changed them, and a Direct3D
    // 9 reset puts them back to their defaults.
    r->SetRenderState(12, 1);
    r->SetRenderState(0, 1);
    r->SetRenderState(40, 1);
    r->SetRenderState(45, 1);
    r->SetRenderState(8, 24);
    r->SetSamplerState(0, 4, filter);
    r->SetSamplerState(0, 5, filter);
    r->SetSamplerState(0, 6, filter);
    r->SetSamplerState(0, 0, 2);
    r->SetSamplerState(0, 1, 2);
    r->SetRenderState(59, host ? static_cast<uint32_t>(host->GetMultisampleSwitch()) : 0u);
    r->SetRenderState(1, 5);
    r->SetRenderState(13, 1);
    r->SetRenderState(6, 13);
    r->SetRenderState(7, 14);
    r->SetTextureStageState(0, 0, 3);
    r->SetTextureStageState(0, 1, 64);
    r->SetTextureStageState(0, 2, 4);
    r->SetTextureStageState(0, 3, 3);
    r->SetTextureStageState(0, 4, 64);
    r->SetTextureStageState(0, 5, 4);
    r->SetAmbientColor(0xFFFFFFFFu);
    // Value-initialised, so fields not named here are zero. The light is full white and points
    // along +z, which leads away from the viewer in the left-handed space of the default
    // projection.
    GFXLight light{};
    light.type = 2;
    light.diffuse = {1, 1, 1, 1};
    light.ambient = {1, 1, 1, 1};
    light.direction = {0, 0, 1};
    r->SetLight(0, &light);
    r->LightEnable(0, true);

    // EndScene may only follow a BeginScene that succeeded. Present is tried in either case, since
    // its result is what reveals a lost device.
    if (SUCCEEDED(r->BeginScene())) {
        if (m_rootNode) m_rootNode->Draw(nullptr);
        if (host) host->DrawFrameRate();
        r->EndScene();
    }
    const HRESULT hr = r->Present(nullptr, nullptr, nullptr, nullptr);
    if (FAILED(hr)) {
        EchoDebugMessage("Error flipping back buffer to primary buffer.");
        EchoDebugMessage("%s", DXGetErrorStringA(hr));
        // Only a lost device changes the result, and it returns before the frame counters advance.
        // Any other present failure is logged and the frame still counts as done.
        if (hr == D3DERR_DEVICELOST) {
            if (host) host->OnDeviceLost();
            SetDeviceLost(1);
            return D3DERR_DEVICELOST;
        }
    }
    AdvanceFrameCounters();
    return S_OK;
}

// Lets the fonts react to the loss and drops the white texture, which GetNeutralTexture makes
// again the next time it is asked for.
void CDrawManager::OnDeviceLost()
{
    if (m_fontManager) m_fontManager->OnLostDevice();
    ReleaseAndClear(m_neutralTexture);
}

// Makes the texture on first use and keeps it. The pointer returned is borrowed, with no reference
// added. If creation or locking fails the result is null and nothing is stored, so the next call
// tries again.
IGFXTexture* CDrawManager::GetNeutralTexture()
{
    if (m_neutralTexture || !m_renderer) return m_neutralTexture;
    BX_ASSERT_DEVICE_THREAD(this, "GetNeutralTexture");
    IGFXTexture* texture = nullptr;
    constexpr int32_t kFormatArgb = 21;
    // 2 x 2: a texture one texel high is taken for a one-dimensional one and cannot be locked.
    constexpr uint32_t kEdge = 2;
    if (FAILED(m_renderer->CreateTexture(&texture, kEdge, kEdge, 1, kFormatArgb, 0)) || !texture) return nullptr;
    GFXLockedRect locked{};
    if (FAILED(texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr)) || !locked.bits) {
        texture->Release();
        return nullptr;
    }
    // Rows lie pitch bytes apart, which may be more than the 8 bytes that two 4-byte texels take.
    // With a pitch of 16 the rows start at 0 and 16, and each gets 8 bytes of 0xFF, opaque white.
    for (uint32_t y = 0; y < kEdge; ++y) std::memset(static_cast<char*>(locked.bits) + y * locked.pitch, 0xFF, 4 * kEdge);
    texture->UnlockRect(0);
    m_neutralTexture = texture;
    return m_neutralTexture;
}

void CDrawManager::OnDeviceReset()
{
    IDrawManagerHost* host = GetHost();
    if (m_cursor && host && host->UsesDrawnCursor()) {
        // The cursor belongs to the main thread: with the render thread it re-applies its image
        // at its next tick there.
        if (IsThreaded()) m_cursorReapply.store(true);
        else m_cursor->ReapplyImage();
    }
    if (m_fontManager) m_fontManager->OnResetDevice();
    // An effect the reset could not restore is loaded again; its handles are looked up anew.
    if (m_screenSpaceWrapper && !m_screenSpaceWrapper->IsLoaded()) {
        m_screenSpaceWrapper->Reload();
        if (FAILED(InitializeScreenSpaceEffect(m_screenSpaceWrapper))) QueueScreenSpaceEffectTask(m_screenSpaceWrapper);
    }
}

void CDrawManager::PrepareScreenSpaceEffect()
{
    CResourceManager* resources = AcquireResourceManager();
    if (!resources) return;
    CEffectWrapper* wrapper = resources->GetEffect(kScreenSpaceEffect, true, false);
    // The resource manager is handed back as soon as the lookup is done. The wrapper's own
    // reference carries it through the rest and is released at the end.
    ReleaseResourceManager();
    if (!wrapper) {
        EchoDebugMessage("WARNING (CDrawManager): No screen-space effect %s", kScreenSpaceEffect);
        return;
    }
    // Initialisation is tried only on an effect that has loaded. If it has not loaded, or its
    // setup fails, a queued task takes over.
    if (!wrapper->IsLoaded() || FAILED(InitializeScreenSpaceEffect(wrapper))) QueueScreenSpaceEffectTask(wrapper);
    wrapper->Release();
}

void CDrawManager::QueueScreenSpaceEffectTask(CEffectWrapper* wrapper)
{
    auto* task = new (std::nothrow) CInitialize2DScreenSpaceEffectTask(wrapper);
    if (!task) return;
    // This reference is held across QueueTask, so the task still exists at the Release below even
    // if the queue has already finished with it.
    task->AddRef();
    QueueTask(task);
    task->Release();
}

void CDrawManager::ReleaseGlobalResourceManager()
{
    CResourceManager* resources = GetResourceManager();
    if (!resources) return;
    // The draw manager's reference, then the global slot's own: the caches end with the device.
    LONG left = resources->Release();
    // The second release happens only when exactly one reference is left, the slot's own. A count
    // of 2 goes to 1 and then 0 without a warning; a count of 4 stops at 3, which is reported.
    if (left == 1) left = resources->Release();
    if (left > 0)
        EchoDebugMessage("WARNING: GameUninitialize: Global Resource Manager has leaked.  Refs: %ld",
                         static_cast<long>(left));
}

void CDrawManager::UpdateHardwareCursor()
{
    IDrawManagerHost* host = GetHost();
    if (!m_device || !m_renderer || !host || !host->UsesDrawnCursor()) return;
    int16_t x = 0, y = 0;
    host->GetMousePosition(&x, &y);
    if (x < 0 || y < 0 || x > host->GetDisplayWidth() || y > host->GetDisplayHeight()) return;
    // Only the device thread may move the device cursor: from another thread the position waits
    // for the next frame.
    if (!IsDeviceThread()) {
        // Packs x into bits 16 to 31 and y into bits 0 to 15, with bit 32 marking a waiting
        // position, so that 0, 0 differs from none. For x 3 and y 5 the value is 0x100030005. One
        // 64-bit atomic keeps both coordinates of a position together.
        m_pendingCursor.store((static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16) | static_cast<uint16_t>(y) |
                              (1ull << 32));
        return;
    }
    // A position applied directly is newer than one still waiting. Without this, the next frame
    // would move the cursor back to the old place.
    m_pendingCursor.store(0);
    // The window system places the device cursor over the window itself: client coordinates
    // serve in both window modes.
    m_renderer->ShowCursor(true);
    m_renderer->SetCursorPosition(x, y, 0);
}

void CDrawManager::ApplyPendingCursorPosition()
{
    // Taking and clearing in one step applies a position once, and does not lose one that another
    // thread stores in between.
    const uint64_t pending = m_pendingCursor.exchange(0);
    if (!(pending >> 32) || !m_renderer) return;
    m_renderer->ShowCursor(true);
    // The cast keeps the low 16 bits and so drops the marker: 0x100030005 shifted right by 16 is
    // 0x10003, which becomes 3.
    m_renderer->SetCursorPosition(static_cast<int16_t>(pending >> 16), static_cast<int16_t>(pending & 0xFFFF), 0);
}

// ---- Root nodes and scenes ----------------------------------------------------------------

void CDrawManager::SetRootNode(CDrawManagerNode* node)
{
    // The pending slot holds a reference of its own and the caller keeps theirs. Passing null
    // empties the slot, and the tree now being drawn stays current.
    if (node) node->AddRef();
    CDrawManagerNode* old = nullptr;
    {
        RecursiveLockGuard guard(&m_rootLock);
        old = m_pendingRootNode;
        m_pendingRootNode = node;
    }
    // Released outside the lock, so the old tree's teardown does not hold up a thread that wants
    // the root nodes.
    if (old) old->Release();
}

CDrawManagerNode* CDrawManager::SwapRootNode()
{
    CDrawManagerNode* old = nullptr;
    CDrawManagerNode* current = nullptr;
    {
        RecursiveLockGuard guard(&m_rootLock);
        // The pending node stays in its slot after the swap, so this comparison keeps later frames
        // from swapping it again. The current slot takes a second reference, because each slot
        // releases its own.
        if (m_pendingRootNode && m_pendingRootNode != m_rootNode) {
            old = m_rootNode;
            m_rootNode = m_pendingRootNode;
            m_rootNode->AddRef();
        }
        current = m_rootNode;
    }
    // The previous tree goes back to its pool outside the lock.
    if (old) old->Release();
    // Borrowed: no reference is added for the caller.
    return current;
}

void CDrawManager::ReleaseRootNodes()
{
    CDrawManagerNode *current = nullptr, *pending = nullptr;
    {
        RecursiveLockGuard guard(&m_rootLock);
        current = m_rootNode;
        pending = m_pendingRootNode;
        m_rootNode = m_pendingRootNode = nullptr;
    }
    // After a swap both slots usually name the same node, with one reference each, so both
    // releases are needed.
    if (current) current->Release();
    if (pending) pending->Release();
}

void CDrawManager::RegisterScene(CScene* scene)
{
    if (!scene) return;
    RecursiveLockGuard guard(&m_sceneLock);
    // No reference is taken, so a scene must be unregistered before it is destroyed. A scene
    // registered twice is listed twice, and each unregistering removes one entry.
    m_scenes.push_back(scene);
}

void CDrawManager::UnregisterScene(CScene* scene)
{
    RecursiveLockGuard guard(&m_sceneLock);
    auto it = std::find(m_scenes.begin(), m_scenes.end(), scene);
    if (it != m_scenes.end()) m_scenes.erase(it);
}

size_t CDrawManager::GetRegisteredSceneCount()
{
    RecursiveLockGuard guard(&m_sceneLock);
    return m_scenes.size();
}

void CDrawManager::UpdateRegisteredScenes()
{
    RecursiveLockGuard guard(&m_sceneLock);
    // The lock is held for the whole walk, so another thread cannot remove a scene during it. It
    // is recursive, though: ResetBatches must not register or unregister scenes on this thread,
    // because that would change the vector under the loop.
    for (CScene* scene : m_scenes) scene->ResetBatches();
}

void CDrawManager::PrepareRegisteredScenes()
{
    RecursiveLockGuard guard(&m_sceneLock);
    for (CScene* scene : m_scenes)
        if (CCamera* camera = scene->GetCamera()) camera->CopyToRenderCopy();
}

// ---- Device state -------------------------------------------------------------------------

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

HRESULT CDrawManager::RefetchBackBuffer(const char* failureLine)
{
    // The old pointer is overwritten without a release, so callers must have called
    // ReleaseBackBuffer first, as both ValidateDevice and ApplyRendererSettings do.
    const HRESULT hr = m_renderer->GetBackBuffer(&m_backBuffer, 0, 0);
    if (FAILED(hr) || !m_backBuffer) {
        EchoDebugMessage("%s", failureLine);
        // A success code that comes with a null buffer is turned into E_FAIL.
        return FAILED(hr) ? hr : E_FAIL;
    }
    ClearTarget(kStartColor);
    OnDeviceReset();
    return S_OK;
}

// Has three outcomes: S_OK when the device is usable again, kDeviceStillLost when the caller
// should pump messages and try later, and E_FAIL when something is missing or the attempts are
// used up.
HRESULT CDrawManager::ValidateDevice()
{
    if (!m_device || !m_renderer) return E_FAIL;
    HRESULT hr = E_FAIL;
    for (;;) {
        hr = m_device->TestCooperativeLevel();
        if (SUCCEEDED(hr)) break;
        // The window is not back yet: whoever pumps its messages must go on doing so, so the
        // reset is tried again later instead of waiting here.
        if (hr == D3DERR_DEVICELOST) return kDeviceStillLost;
        if (hr == D3DERR_DEVICENOTRESET) {
            // Direct3D 9 refuses a reset while a reference to the back buffer is held, so ours
            // goes first.
            ReleaseBackBuffer();
            hr = m_renderer->ResetDevice();
            if (SUCCEEDED(hr)) {
                hr = RefetchBackBuffer("ValidateDevice::GetBackBuffer");
                if (SUCCEEDED(hr)) break;
            } else {
                EchoDebugMessage("ValidateDevice::Reset");
            }
        }
        // A failed reset, a failed refetch and any other device error count alike, and the loop
        // tries again at once; a device that is still lost has returned before this point. The
        // 50th failure in a row shows the error and asks the message loop to quit.
        if (++m_failedResets >= kMaxFailedResets) {
            ShowDXError(hr);
            PostQuitMessage(static_cast<int>(E_FAIL));
            return E_FAIL;
        }
    }
    m_failedResets = 0;
    SetDeviceLost(0);
    return S_OK;
}

HRESULT CDrawManager::ApplyRendererSettings(int32_t width, int32_t height, const int32_t* windowed,
                                            const D3DDISPLAYMODE* mode)
{
    if (!m_renderer) return E_FAIL;
    ReleaseBackBuffer();
    GFXPresentParameters parameters{};
    // Starts from the current parameters, so fields the caller does not give keep their values.
    m_renderer->GetPresentationParameters(&parameters);
    parameters.width = static_cast<uint32_t>(width);
    parameters.height = static_cast<uint32_t>(height);
    // A null pointer means windowed, as in InitializeDevice; only a value of 0 asks for full
    // screen.
    parameters.fullScreen = windowed && *windowed == 0 ? 1 : 0;
    // Only the format is taken from the mode. The size comes from the width and height arguments.
    if (mode) parameters.format = D3D9RendererUtility::GetGFXFormat(static_cast<uint32_t>(mode->Format));
    if (FAILED(m_renderer->ResetDeviceWithParameters(&parameters))) {
        EchoDebugMessage("ERROR (CDrawManager): Failed to apply renderer settings changes.");
        return E_FAIL;
    }
    return SUCCEEDED(RefetchBackBuffer("ValidateDevice::GetBackBuffer")) ? S_OK : E_FAIL;
}

HRESULT CDrawManager::SetFullScreenViewport()
{
    if (!m_device) return E_FAIL;
    D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(m_screenWidth), static_cast<DWORD>(m_screenHeight), 0.0f, 1.0f};
    return m_device->SetViewport(&viewport);
}

HRESULT CDrawManager::SetDefaultProjection()
{
    // A height of 0 gives an aspect of 1 instead of a division by zero. 1920 by 1080 gives about
    // 1.78.
    const float aspect = m_screenHeight ? static_cast<float>(m_screenWidth) / static_cast<float>(m_screenHeight) : 1.0f;
    // 0.785398 is a quarter of pi, a vertical field of view of 45 degrees. Depths from 1 to 1000
    // are visible.
    D3DXMatrixPerspectiveFovLH(&m_projection, 0.785398f, aspect, 1.0f, 1000.0f);
    // The matrix is stored in m_projection even without a device, although the result is then
    // E_FAIL.
    const HRESULT hr = m_device ? m_device->SetTransform(D3DTS_PROJECTION, &m_projection) : E_FAIL;
    if (FAILED(hr)) EchoDebugMessage("Failed to set projection matrix.");
    return hr;
}

GFXResolution CDrawManager::GetFullscreenResolution(size_t index) const
{
    // An index past the end gives 0xFFFFFFFF for both width and height, so a caller can count
    // upwards until it meets that pair. An empty list gives it at index 0.
    if (index >= m_fullscreenResolutions.size()) return {static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)};
    return m_fullscreenResolutions[index];
}

GFXResolution CDrawManager::GetWindowedResolution(size_t index) const
{
    // Ends with the same marker as the full-screen list. Both lists are copies taken in
    // InitializeDevice, and Shutdown empties them.
    if (index >= m_windowedResolutions.size()) return {static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)};
    return m_windowedResolutions[index];
}
