// The Direct3D 9 renderer driver: the Direct3D object, device creation with the multisample
// fall-back, the device description and the capability report in the debug log.
#pragma once

#include "engine/foundation/CCoreRefCount.h"
#include "engine/render/IGFXDevice.h"
#include "engine/render/IRendererDriver.h"

class CD3D9RendererDriver : public IRendererDriver, public ID3D9RendererDriver, public CCoreRefCount {
public:
    CD3D9RendererDriver();
    ~CD3D9RendererDriver() override;

    // Answers the Direct3D 9 part (one reference added).
    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    HRESULT CreateDevice(IRendererSettings* settings, bool forceMultithreaded) override;
    int32_t GetDriverState() override { return 0; }
    HRESULT CheckDeviceCaps(bool fullReport) override;
    GFXPresentParameters* GetPresentationParameters(GFXPresentParameters* out, IRendererSettings* settings) override;
    void SetCapsCheckFlag(bool fullReport) override { m_fullCapsReport = fullReport; }

    HRESULT CreateD3D9() override;
    void SetDeviceWindow(HWND window) override { m_window = window; }
    IDirect3D9* GetDirect3D() override;
    IDirect3DDevice9* GetNativeDevice() override;
    uint32_t GetCreationFlags() override { return m_creationFlags; }

    // Writes the capability lines of caps: the short report, or the whole one with fullReport.
    static void WriteCapsReport(const D3DCAPS9& caps, bool fullReport);

private:
    void LogDeviceDescription(const GFXPresentParameters& parameters, int32_t deviceType,
                              const char* adapterDescription) const;

    IGFXDevice* m_device = nullptr;   // one reference
    bool m_fullCapsReport = false;
    uint32_t m_creationFlags = 0;
    HWND m_window = nullptr;
    IDirect3D9* m_d3d = nullptr;      // one reference
};
