// IDirect3DVertexBuffer9 and IDirect3DIndexBuffer9: a GL buffer with a lockable memory copy.
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "platform/d3d9/Resource9.h"

namespace bx::d3d9 {

// The memory copy is always current; locked ranges reach the GL buffer on the next draw.
class BufferStorage9 {
public:
    BufferStorage9() = default;
    BufferStorage9(const BufferStorage9&) = delete;
    BufferStorage9& operator=(const BufferStorage9&) = delete;
    ~BufferStorage9();   // deletes the GL buffer: the device's context must be current

    HRESULT Create(GLenum target, UINT length, DWORD usage, D3DPOOL pool);
    // Out-of-range offsets or sizes give D3DERR_INVALIDCALL. size 0 locks to the end.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    // Writes what changed since the last flush into the GL buffer (binding it to its target
    // only then) and returns the buffer name.
    GLuint Flush();
    GLuint Name() const { return name_; }
    // Forgets the GL buffer without deleting it (the context cannot be made current here).
    void Abandon() { name_ = 0; }
    UINT Size() const { return static_cast<UINT>(memory_.size()); }
    const uint8_t* Data() const { return memory_.data(); }
    DWORD Usage() const { return usage_; }
    D3DPOOL Pool() const { return pool_; }

private:
    GLenum target_ = GL_ARRAY_BUFFER;
    GLuint name_ = 0;
    DWORD usage_ = 0;
    D3DPOOL pool_ = D3DPOOL_DEFAULT;
    std::vector<uint8_t> memory_;
    UINT dirtyBegin_ = 0, dirtyEnd_ = 0;
    bool orphan_ = false;
    int locks_ = 0;
};

// What the vertex and index buffers share: the resource members and the lock forwarding.
template <class Interface, D3DRESOURCETYPE Type>
class BufferResource9 : public DeviceChild<Interface> {
public:
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return this->GetDeviceImpl(ppDevice); }
    HRESULT SetPrivateData(REFGUID g, const void* d, DWORD s, DWORD f) override
    {
        return this->privateData_.Set(g, d, s, f);
    }
    HRESULT GetPrivateData(REFGUID g, void* d, DWORD* s) override { return this->privateData_.Get(g, d, s); }
    HRESULT FreePrivateData(REFGUID g) override { return this->privateData_.Free(g); }
    DWORD SetPriority(DWORD) override { return 0; }
    DWORD GetPriority() override { return 0; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return Type; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override
    {
        return storage_.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
    }
    HRESULT Unlock() override { return storage_.Unlock(); }

    BufferStorage9& Storage() { return storage_; }

protected:
    explicit BufferResource9(IDirect3DDevice9* device) : DeviceChild<Interface>(device) {}

    BufferStorage9 storage_;
};

class VertexBuffer9 final : public BufferResource9<IDirect3DVertexBuffer9, D3DRTYPE_VERTEXBUFFER> {
public:
    VertexBuffer9(IDirect3DDevice9* device, DWORD fvf) : BufferResource9(device), fvf_(fvf) {}
    ~VertexBuffer9() override;
    HRESULT Init(UINT length, DWORD usage, D3DPOOL pool);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

private:
    DWORD fvf_;
};

class IndexBuffer9 final : public BufferResource9<IDirect3DIndexBuffer9, D3DRTYPE_INDEXBUFFER> {
public:
    IndexBuffer9(IDirect3DDevice9* device, D3DFORMAT format) : BufferResource9(device), format_(format) {}
    ~IndexBuffer9() override;
    HRESULT Init(UINT length, DWORD usage, D3DPOOL pool);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

    D3DFORMAT Format() const { return format_; }
    UINT IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }

private:
    D3DFORMAT format_;
};

} // namespace bx::d3d9
