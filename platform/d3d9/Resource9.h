// The reference count, device link and private data shared by every device child object.
#pragma once

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/d3d9/D3D9Interfaces.h"

namespace bx::d3d9 {

class Device9;
Device9* DeviceImpl(IDirect3DDevice9* device);   // the implementation behind the interface

// Private data entries of SetPrivateData/GetPrivateData/FreePrivateData.
class PrivateDataStore {
public:
    PrivateDataStore() = default;
    PrivateDataStore(const PrivateDataStore&) = delete;
    PrivateDataStore& operator=(const PrivateDataStore&) = delete;
    ~PrivateDataStore() { Clear(); }

    HRESULT Set(REFGUID guid, const void* data, DWORD size, DWORD flags);
    HRESULT Get(REFGUID guid, void* data, DWORD* size) const;
    HRESULT Free(REFGUID guid);
    void Clear();

private:
    struct Entry {
        GUID guid;
        std::vector<unsigned char> bytes;
        IUnknown* object = nullptr;   // D3DSPD_IUNKNOWN entries hold a reference
    };
    std::vector<Entry> entries_;
};

// Reference-count and device bookkeeping for an object implementing Interface. Objects created
// through the device keep it alive (one device reference each), as Direct3D 9's do.
template <class Interface>
class DeviceChild : public Interface {
public:
    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    Device9* OwnerDevice() const { return DeviceImpl(device_); }
    IDirect3DDevice9* OwnerInterface() const { return device_; }

protected:
    // holdDevice false: the object belongs to the device itself (implicit back buffer and depth
    // surface) and must not keep it alive.
    explicit DeviceChild(IDirect3DDevice9* device, bool holdDevice = true) : device_(device), holds_(holdDevice)
    {
        if (holds_) device_->AddRef();
    }
    ~DeviceChild() override
    {
        if (holds_) device_->Release();
    }

    HRESULT GetDeviceImpl(IDirect3DDevice9** ppDevice)
    {
        if (!ppDevice) return D3DERR_INVALIDCALL;
        device_->AddRef();
        *ppDevice = device_;
        return D3D_OK;
    }

    PrivateDataStore privateData_;

private:
    std::atomic<ULONG> refs_{1};
    IDirect3DDevice9* device_;
    bool holds_;
};

} // namespace bx::d3d9
