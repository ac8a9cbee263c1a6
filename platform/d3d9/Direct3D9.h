// IDirect3D9: adapters, display modes, format and capability queries, device creation.
#pragma once

#include <atomic>
#include <string>

#include "platform/d3d9/D3D9Interfaces.h"

namespace bx::d3d9 {

// What the GL implementation offers, probed once per process with a hidden window.
struct GlLimits {
    // Starts false, and the limits below start at zero or one with the feature flags off, so a
    // default-constructed record claims no capability until something fills it.
    bool valid = false;
    std::string vendor, renderer, version;
    int maxTextureSize = 0, max3dTextureSize = 0, maxCubeSize = 0, maxSamples = 0, maxDrawBuffers = 0;
    int maxVertexAttribs = 0;
    // One is the neutral start here: an anisotropy of 1 is plain isotropic filtering and a point
    // size of 1 is a single pixel.
    float maxAnisotropy = 1.f, maxPointSize = 1.f;
    bool s3tc = false, mirrorClamp = false, anisotropic = false;
    int videoMemoryMB = 0;   // dedicated memory when the driver reports it, else 0
};
// Hands out a const reference, so callers read the shared record in place and cannot alter the
// limits.
const GlLimits& ProbeGl();

// Fills the capability record from the GL limits.
void FillCaps(const GlLimits& limits, UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps);

// Reference-counted by hand in the COM manner. Code outside the class ends its use with Release,
// not delete.
class Direct3D9 final : public IDirect3D9 {
public:
    Direct3D9() = default;
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    // The pre-increment yields the new count, which is what COM's AddRef reports; a post-increment
    // would return the old one.
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override;
    UINT GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override;
    // Mode is a zero-based index below the count GetAdapterModeCount gives for the same adapter
    // and format.
    HRESULT EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) override;
    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat, D3DFORMAT BackBufferFormat,
                            BOOL bWindowed) override;
    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL Windowed,
                                       D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                   D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override;
    HRESULT CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                        D3DFORMAT TargetFormat) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    HMONITOR GetAdapterMonitor(UINT Adapter) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice9** ppReturnedDeviceInterface) override;

private:
    // Private, so the object cannot live on the stack or be deleted from outside; its lifetime
    // stays with the count.
    ~Direct3D9() = default;
    // Starts at 1: whoever creates the object already owns a reference and must not add one first.
    // Atomic, since references may be taken and dropped on different threads.
    std::atomic<ULONG> refs_{1};
};

// True for the formats a back buffer or display mode may have.
bool IsDisplayFormat(D3DFORMAT format);

} // namespace bx::d3d9
