// The object that owns the graphics API's root object and the device: it creates the device
// from the chosen settings, reports what the device can do, and builds the presentation record.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/GFXTypes.h"
#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3D9.h"

class IRendererSettings;

class IRendererDriver : public ICoreUnknown {
public:
    ~IRendererDriver() override = default;

    virtual HRESULT CreateDevice(IRendererSettings* settings, bool forceMultithreaded) = 0;
    virtual int32_t GetDriverState() = 0;
    // Writes the capability lines to the debug log; the whole report with fullReport.
    virtual HRESULT CheckDeviceCaps(bool fullReport) = 0;
    virtual void SetDeviceName(const char* name) { m_deviceName = name ? name : ""; }
    virtual const char* GetDeviceName() { return m_deviceName.c_str(); }
    virtual void SetDriverValue(int32_t value) { m_driverValue = value; }
    virtual int32_t GetDriverValue() { return m_driverValue; }
    virtual void SetDescription(const char* text) { m_description = text ? text : ""; }
    virtual const char* GetDescription() { return m_description.c_str(); }
    // Zeroes *out and fills it from the settings (left zeroed without them); returns out.
    virtual GFXPresentParameters* GetPresentationParameters(GFXPresentParameters* out,
                                                            IRendererSettings* settings) = 0;
    virtual void SetCapsCheckFlag(bool fullReport) = 0;

protected:
    std::string m_deviceName;
    std::string m_description;
    int32_t m_driverValue = 0;
};

// {250984CB-9A2A-4649-A312-13A3E931C6E3}
inline constexpr GUID IID_ID3D9RendererDriver = {0x250984cb, 0x9a2a, 0x4649, {0xa3, 0x12, 0x13, 0xa3, 0xe9, 0x31, 0xc6, 0xe3}};

// The Direct3D 9 part of the driver.
class ID3D9RendererDriver : public ICoreUnknown {
public:
    virtual HRESULT CreateD3D9() = 0;
    virtual void SetDeviceWindow(HWND window) = 0;
    virtual IDirect3D9* GetDirect3D() = 0;              // one reference, or null
    virtual IDirect3DDevice9* GetNativeDevice() = 0;    // one reference, or null without device
    virtual uint32_t GetCreationFlags() = 0;            // behaviour flags of the last creation
};
