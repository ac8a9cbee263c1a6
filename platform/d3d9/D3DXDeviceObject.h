// Shared COM plumbing of the D3DX helper objects that belong to a device (fonts, sprites).
#pragma once

#include <atomic>

#include "platform/d3d9/D3DXCommon.h"

namespace d3dx {

// Holds a reference on the device for the object's whole life and answers QueryInterface for
// IUnknown and the one interface it implements. Derived is the final class, so Release deletes
// it through its own type.
template <class Derived, class Interface, const GUID& Iid>
class D3DXDeviceObject : public Interface {
public:
    D3DXDeviceObject(const D3DXDeviceObject&) = delete;
    D3DXDeviceObject& operator=(const D3DXDeviceObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (!out) return E_POINTER;
        if (riid == Iid || riid == IID_IUnknown) {
            AddRef();
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

    HRESULT GetDevice(LPDIRECT3DDEVICE9* device) override
    {
        if (!device) return D3DERR_INVALIDCALL;
        device_->AddRef();
        *device = device_;
        return S_OK;
    }

protected:
    explicit D3DXDeviceObject(IDirect3DDevice9* device) : device_(device) { device_->AddRef(); }
    ~D3DXDeviceObject() { device_->Release(); }

    IDirect3DDevice9* const device_;

private:
    std::atomic<ULONG> refs_{1};
};

} // namespace d3dx
