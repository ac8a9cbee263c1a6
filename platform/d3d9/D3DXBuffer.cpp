// ID3DXBuffer: a reference-counted, zero-initialised block of bytes.
#include "platform/d3d9/D3DXBuffer.h"

#include <atomic>
#include <new>
#include <vector>

namespace {

// Backs D3DXCreateBuffer with a COM object that owns its bytes in a vector. The object starts with
// one reference, which passes to the caller, and the Release that brings the count to zero deletes
// it together with its bytes.
class D3DXBuffer final : public ID3DXBuffer {
public:
    explicit D3DXBuffer(DWORD size) : bytes_(size) {}

    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (!out) return E_POINTER;
        if (riid == IID_ID3DXBuffer || riid == IID_IUnknown) {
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
        if (left == 0) delete this;
        return left;
    }
    // An empty vector's data() may or may not be null, so size zero is answered with an explicit
    // null.
    LPVOID GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    std::atomic<ULONG> refs_{1};
    std::vector<BYTE> bytes_;
};

} // namespace

HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer)
{
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // bad_alloc from the object or its bytes becomes E_OUTOFMEMORY, with *buffer still null.
    try {
        *buffer = new D3DXBuffer(numBytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
