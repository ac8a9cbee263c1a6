// The Direct3D 9 renderer driver: device creation and the presentation record.
#include "engine/render/CD3D9RendererDriver.h"

#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXDevice9.h"
#include "engine/render/CD3D9RendererSettings.h"
#include "engine/render/D3D9RendererUtility.h"

namespace U = D3D9RendererUtility;

// Makes no Direct3D object. CreateD3D9 has to succeed before CreateDevice, which returns E_FAIL
// while m_d3d is null.
CD3D9RendererDriver::CD3D9RendererDriver()
{
    m_deviceName = "Direct3D9 Device";
    m_driverValue = 1;
}

// The device goes first because a native device holds a reference to its IDirect3D9; in the other
// order that reference would show up as a false leftover count. A count above zero after Release
// means someone outside still holds the object, so it lives on and is only reported.
CD3D9RendererDriver::~CD3D9RendererDriver()
{
    if (m_device) {
        const LONG left = m_device->Release();
        if (left != 0)
            EchoDebugMessage("WARNING: (CD3D9RendererDriver) Device object not cleared; %d ref counts still remaining.",
                             static_cast<int>(left));
        m_device = nullptr;
    }
    if (m_d3d) {
        const ULONG left = m_d3d->Release();
        if (left != 0)
            EchoDebugMessage("IDirect3D9 object not cleared; %d ref counts still remaining.", static_cast<int>(left));
        m_d3d = nullptr;
    }
}

// Answers to a single id. For another id *out is null and no reference is taken; on success the
// caller owns one reference.
bool CD3D9RendererDriver::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    *out = nullptr;
    if (id != IID_ID3D9RendererDriver) return false;
    *out = static_cast<ID3D9RendererDriver*>(this);
    AddRef();
    return true;
}

HRESULT CD3D9RendererDriver::CreateD3D9()
{
    // A second call fails instead of replacing the pointer, which would lose the reference already
    // held.
    if (m_d3d) {
        EchoDebugMessage("ERROR: (CD3D9RendererDriver) IDirect3D9 object already created before ::CreateD3D9.");
        return E_FAIL;
    }
    // The version constant lets the runtime compare itself with the headers used in the build; a
    // mismatch gives null.
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_d3d) {
        EchoDebugMessage("ERROR: (CD3D9RendererDriver) Failed to create IDirect3D9 object.");
        return E_FAIL;
    }
    return S_OK;
}

IDirect3D9* CD3D9RendererDriver::GetDirect3D()
{
    // The added reference belongs to the caller, who must release it. Before CreateD3D9 the result
    // is null.
    if (m_d3d) m_d3d->AddRef();
    return m_d3d;
}

// Reaches the native device through the IGFXDevice9 view of m_device. The view's reference is
// dropped here, while the one on the native device passes to the caller, as CheckDeviceCaps shows
// by releasing it.
IDirect3DDevice9* CD3D9RendererDriver::GetNativeDevice()
{
    auto* view = QueryAccess<IGFXDevice9>(m_device, IID_IGFXDevice9);
    if (!view) return nullptr;
    IDirect3DDevice9* device = view->GetNativeDevice();
    view->Release();
    return device;
}

// Builds the record afresh from the settings on each call and returns the same pointer it was
// given. A null out comes back as null, and null settings leave a zeroed record.
GFXPresentParameters* CD3D9RendererDriver::GetPresentationParameters(GFXPresentParameters* out,
                                                                     IRendererSettings* settings)
{
    if (!out) return out;
    *out = {};
    if (!settings) return out;
    GFXDisplayMode mode{};
    settings->GetDisplayMode(&mode);
    out->width = mode.width;
    out->height = mode.height;
    out->format = settings->GetBackBufferFormat();
    out->backBufferCount = settings->GetBackBufferCount();
    out->fullScreen = settings->IsWindowed() ? 0 : 1;
    out->swapEffect = settings->GetSwapEffect();
    out->multiSampleType = settings->GetMultisampleType();
    out->multiSampleQuality = settings->GetMultisampleQuality();
    out->autoDepthStencil = settings->UsesDepthBuffer() ? 1 : 0;
    // Without a depth buffer the format stays 0 from the clearing above.
    if (out->autoDepthStencil) out->depthStencilFormat = settings->GetDepthStencilFormat();
    void* part = nullptr;
    if (settings->QueryInterface(IID_ID3D9RendererSettings, &part) && part) {
        auto* d3d9 = static_cast<ID3D9RendererSettings*>(part);
        // The bits are derived inside the settings object, so they must be set from the current
        // clip and depth choices before they are read back. Asking for the record therefore also
        // updates the settings.
        d3d9->SetPresentFlags(settings->GetDeviceClip(), settings->UsesDepthBuffer(), false, false);
        out->flags = d3d9->GetPresentFlagBits();
    }
    out->fullScreenRefreshRate = settings->GetFullscreenRefreshRate();
    out->presentInterval = settings->GetPresentInterval();
    out->deviceWindow = m_window;
    return out;
}

// Creates the native device, lowering the sample count until one succeeds, then wraps it, logs it
// and writes the capability report. It needs settings and an earlier CreateD3D9, and refuses to
// run while a device exists.
HRESULT CD3D9RendererDriver::CreateDevice(IRendererSettings* settings, bool forceMultithreaded)
{
    if (!settings || !m_d3d) return E_FAIL;
    if (m_device) {
        DebugError("(CD3D9RendererDriver) Pre-existing device upon driver creation. Exiting.");
        return E_FAIL;
    }
    auto* device = new (std::nothrow) CGFXDevice9();
    if (!device) {
        DebugError("(CD3D9RendererDriver) Failed to allocate memory for the Direct3D 9 device structure.");
        return E_OUTOFMEMORY;
    }
    // This reference becomes the one m_device holds. Until that assignment, each failure path has
    // to release it.
    device->AddRef();
    GFXDeviceInfo* current = settings->GetCurrentDevice();
    if (!current) {
        DebugError("(CD3D9RendererDriver) Failed to query device information settings. Exiting.");
        device->Release();
        return E_FAIL;
    }

    uint32_t flags = 0;
    void* part = nullptr;
    if (settings->QueryInterface(IID_ID3D9RendererSettings, &part) && part)
        flags = static_cast<ID3D9RendererSettings*>(part)->GetBehaviorFlagBits();
    // Direct3D 9 wants one vertex processing mode, and a pure device is valid only with the
    // hardware one. Value 2 and unknown values take the default branch.
    switch (settings->GetVertexProcessing()) {
    case 0: flags |= D3DCREATE_SOFTWARE_VERTEXPROCESSING; break;
    case 1: flags |= D3DCREATE_MIXED_VERTEXPROCESSING; break;
    case 3: flags |= D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE; break;
    default: flags |= D3DCREATE_HARDWARE_VERTEXPROCESSING; break;
    }
    if (forceMultithreaded) flags |= D3DCREATE_MULTITHREADED;
    // Kept because LogDeviceDescription works out its vertex processing text from these flags.
    m_creationFlags = flags;

    GFXPresentParameters parameters{};
    GetPresentationParameters(&parameters, settings);
    // Types outside 1 to 16 count as 0 samples here, which leaves the record itself unchanged and
    // allows one attempt only.
    int32_t samples = parameters.multiSampleType >= 1 && parameters.multiSampleType <= 16 ? parameters.multiSampleType : 0;
    DebugMessage("Using %d samples for multisampling.", samples);
    const auto deviceType = static_cast<D3DDEVTYPE>(U::GetD3DDeviceType(current->deviceType));
    IDirect3DDevice9* native = nullptr;
    HRESULT hr;
    for (;;) {
        // Rebuilt on each pass to pick up the lowered sample count, and because CreateDevice may
        // write into the structure it is given.
        D3DPRESENT_PARAMETERS d3dParameters{};
        U::GetD3DPresentParameters(parameters, d3dParameters);
        hr = m_d3d->CreateDevice(current->adapterOrdinal, deviceType, m_window, flags, &d3dParameters, &native);
        // Starting from 4 samples, failures lead to attempts with 3, 2, 1 and 0, five in all;
        // failing at 0 ends the loop with the last error. The cause is not examined, so an
        // unrelated error also runs through the whole series.
        if (SUCCEEDED(hr) || samples < 1) break;
        --samples;
        parameters.multiSampleType = samples;
        DebugMessage("First attempt at device creation failed; now attempting to use %d samples for multisampling.",
                     samples);
    }
    if (FAILED(hr)) {
        DebugError("Could not create a Direct3D 9 renderering device.");
        device->Release();
        return hr;
    }
    device->SetNativeDevice(native);
    // Drops the reference from creation, now that the wrapper has the device. Releasing before
    // SetNativeDevice could destroy it.
    native->Release();
    m_device = device;

    GFXAdapterInfo* adapter = settings->GetCurrentAdapter();
    LogDeviceDescription(parameters, current->deviceType, adapter ? adapter->identifier.description : "");
    hr = CheckDeviceCaps(m_fullCapsReport);
    if (FAILED(hr)) {
        DebugMessage("ERROR: Unable to check device capabilities immediately after the device is created.");
        return hr;
    }
    return S_OK;
}

void CD3D9RendererDriver::LogDeviceDescription(const GFXPresentParameters& p, int32_t deviceType,
                                               const char* adapterDescription) const
{
    DebugMessage("Game Resolution: %ld x %ld (%s)", static_cast<long>(p.width), static_cast<long>(p.height),
                 p.fullScreen ? "full screen mode" : "windowed mode");
    const char* type = deviceType == 1 ? "HAL" : deviceType == 2 ? "REF" : deviceType == 3 ? "SW" : "";
    const bool hal = deviceType == 1;
    const char* processing = "";
    // The pure case is tested first because its flags include the hardware bit, so the plain
    // hardware test would match it too. Device types other than HAL are described as simulated.
    if ((m_creationFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (m_creationFlags & D3DCREATE_PUREDEVICE))
        processing = hal ? " (pure hardware vertex processing)" : " (simulated pure hardware vertex processing)";
    else if (m_creationFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING)
        processing = hal ? " (hardware vertex processing)" : " (simulated hardware vertex processing)";
    else if (m_creationFlags & D3DCREATE_MIXED_VERTEXPROCESSING)
        processing = hal ? " (mixed vertex processing)" : " (simulated mixed vertex processing)";
    else if (m_creationFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        processing = " (software vertex processing)";
    DebugMessage("%s%s%s", type, processing, adapterDescription ? adapterDescription : "");

    // The cases are bit values, which is why three refreshes is 4 and four is 8.
    switch (p.presentInterval) {
    case 0: DebugMessage("Presentation Interval: Default."); break;
    case 1: DebugMessage("Presentation Interval: One."); break;
    case 2: DebugMessage("Presentation Interval: Two."); break;
    case 4: DebugMessage("Presentation Interval: Three."); break;
    case 8: DebugMessage("Presentation Interval: Four."); break;
    case 0x80000000u: DebugMessage("Presentation Interval: Immediate."); break;
    default: DebugMessage("Presentation Interval: Unknown."); break;
    }
    if (p.fullScreen) DebugMessage("Refresh Rate: %dhz.", static_cast<int>(p.fullScreenRefreshRate));
    // The format numbers here and in the depth switch below agree with Direct3D's D3DFORMAT
    // values.
    switch (p.format) {
    case 21: DebugMessage("Back Buffer Bit Depth: A8R8G8B8."); break;
    case 22: DebugMessage("Back Buffer Bit Depth: X8R8G8B8."); break;
    case 23: DebugMessage("Back Buffer Bit Depth: R5G6B5."); break;
    case 24: DebugMessage("Back Buffer Bit Depth: X1R5G5B5."); break;
    case 25: DebugMessage("Back Buffer Bit Depth: A1R5G5B5."); break;
    case 35: DebugMessage("Back Buffer Bit Depth: A2R10G10B10."); break;
    default: DebugMessage("Unknown Back Buffer Bit Depth."); break;
    }
    if (!p.autoDepthStencil) return;
    switch (p.depthStencilFormat) {
    case 71: DebugMessage("32-bit z-buffer using 32-bits for the depth channel.."); break;
    case 73: DebugMessage("16-bit z-buffer using 15-bits for the depth channel and 1-bit for the stencil channel."); break;
    case 75: DebugMessage("32-bit z-buffer using 24-bits for the depth channel and 8-bits for the stencil channel."); break;
    case 77: DebugMessage("32-bit z-buffer using 24-bits for the depth channel."); break;
    case 79: DebugMessage("32-bit z-buffer using 24-bits for the depth channel and 4-bits for the stencil channel."); break;
    case 80: DebugMessage("16-bit z-buffer using 16-bits for the depth channel."); break;
    default: DebugMessage("Unknown Depth/Stencil Buffer Bit Depth."); break;
    }
}

// Queries the live device, so it returns E_FAIL until one exists. fullReport is only handed on to
// the report writer and does not change what is queried.
HRESULT CD3D9RendererDriver::CheckDeviceCaps(bool fullReport)
{
    IDirect3DDevice9* device = GetNativeDevice();
    if (!device) return E_FAIL;
    D3DCAPS9 caps{};
    const HRESULT hr = device->GetDeviceCaps(&caps);
    // Released before the result is checked, so the failure return does not keep the device alive.
    device->Release();
    if (FAILED(hr)) {
        DebugError("Unable to query the Direct3D 9 device capabilities.");
        return hr;
    }
    WriteCapsReport(caps, fullReport);
    return S_OK;
}
