// The Direct3D 9 device behind the engine's device object.
#pragma once

#include <string>

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXDevice.h"

class CGFXDevice9 : public CGFXObject9<IGFXDevice, IGFXDevice9, IID_IGFXDevice9> {
public:
    CGFXDevice9() = default;
    ~CGFXDevice9() override { SafeRelease(m_device); }

    const char* GetName() override { return m_name.c_str(); }
    uint32_t GetValue() override { return m_value; }

    IDirect3DDevice9* GetNativeDevice() override
    {
        if (m_device) m_device->AddRef();
        return m_device;
    }
    // Releases the previous device and keeps a reference to the new one.
    void SetNativeDevice(IDirect3DDevice9* device) override
    {
        if (device) device->AddRef();
        SafeRelease(m_device);
        m_device = device;
    }

private:
    std::string m_name;
    uint32_t m_value = 0;
    IDirect3DDevice9* m_device = nullptr;
};
