// Vertex and index buffers: checked locks on a memory copy, flushed to GL before drawing.
#include "platform/d3d9/Buffer9.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d9/Device9.h"
#include "platform/d3d9/Image9.h"

namespace bx::d3d9 {

// Keeps buffer contents twice: a memory copy that callers write through Lock, and a GL buffer that
// Flush brings up to date and names for drawing. Lock only records a dirty byte range, empty when
// both ends are equal, so several locks between two flushes cost one upload. GL calls need the
// device's context current. The resource destructors therefore try to make it current and
// otherwise abandon the GL name; their bodies run before this destructor, which deletes the name
// if one is left.
BufferStorage9::~BufferStorage9()
{
    if (name_) glDeleteBuffers(1, &name_);
}

HRESULT BufferStorage9::Create(GLenum target, UINT length, DWORD usage, D3DPOOL pool)
{
    if (length == 0 || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    target_ = target;
    usage_ = usage;
    pool_ = pool;
    try {
        memory_.assign(length, 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Scratch buffers live in memory only; name_ stays 0 and Flush returns 0 for them.
    if (pool == D3DPOOL_SCRATCH) return D3D_OK;
    // An error recorded by earlier GL calls would otherwise be read below as the result of this
    // allocation.
    DrainGlErrors();
    glGenBuffers(1, &name_);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferData(GL_COPY_WRITE_BUFFER, length, memory_.data(),
                 (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    return glGetError() == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3D_OK;
}

HRESULT BufferStorage9::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    const UINT total = Size();
    // An offset equal to the length is accepted only with size 0, which gives an empty range at
    // the end.
    if (offset > total || (offset == total && size != 0)) return D3DERR_INVALIDCALL;
    if (size == 0) size = total - offset;
    // Compared by subtraction because offset + size could wrap around a 32-bit UINT. In a buffer
    // of 100 bytes, offset 60 with size 50 is refused, as only 40 remain.
    if (size > total - offset) return D3DERR_INVALIDCALL;
    ++locks_;
    *data = memory_.data() + offset;
    // A read-only lock still counts and needs its Unlock, but leaves the dirty range alone, so it
    // causes no upload.
    if (flags & D3DLOCK_READONLY) return D3D_OK;
    if ((flags & D3DLOCK_DISCARD) && (usage_ & D3DUSAGE_DYNAMIC)) {
        // The old contents are gone: GL gets fresh storage, and only what is written from now
        // on (this range, and later NOOVERWRITE ranges) is uploaded into it.
        orphan_ = true;
        dirtyBegin_ = offset;
        dirtyEnd_ = offset + size;
        return D3D_OK;
    }
    if (dirtyBegin_ == dirtyEnd_) {
        dirtyBegin_ = offset;
        dirtyEnd_ = offset + size;
    } else {
        // One range covers all pending writes, gaps included: 0 to 16 joined with 32 to 48 becomes
        // 0 to 48. The bytes between are uploaded unchanged from the memory copy.
        dirtyBegin_ = std::min(dirtyBegin_, offset);
        dirtyEnd_ = std::max(dirtyEnd_, offset + size);
    }
    return D3D_OK;
}

HRESULT BufferStorage9::Unlock()
{
    if (locks_ == 0) return D3DERR_INVALIDCALL;
    --locks_;
    return D3D_OK;
}

GLuint BufferStorage9::Flush()
{
    if (name_ == 0) return 0;
    if (dirtyBegin_ != dirtyEnd_) {
        glBindBuffer(target_, name_);
        void* mapped = nullptr;
        // Invalidating the whole buffer lets the driver supply new storage instead of waiting for
        // draws that still read the old one.
        if (orphan_)
            mapped = glMapBufferRange(target_, dirtyBegin_, dirtyEnd_ - dirtyBegin_,
                                      GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (mapped) {
            std::memcpy(mapped, memory_.data() + dirtyBegin_, dirtyEnd_ - dirtyBegin_);
            glUnmapBuffer(target_);
        } else {
            // Reached when nothing was discarded, and also as the fallback when mapping returned
            // null.
            glBufferSubData(target_, dirtyBegin_, dirtyEnd_ - dirtyBegin_, memory_.data() + dirtyBegin_);
        }
        dirtyBegin_ = dirtyEnd_ = 0;
        orphan_ = false;
    }
    return name_;
}

// ---- Vertex buffer ---------------------------------------------------------------------------

VertexBuffer9::~VertexBuffer9()
{
    if (!OwnerDevice()->MakeCurrent()) storage_.Abandon();
    OwnerDevice()->ResourceDestroyed(storage_.Pool());
}

HRESULT VertexBuffer9::Init(UINT length, DWORD usage, D3DPOOL pool)
{
    HRESULT hr = storage_.Create(GL_ARRAY_BUFFER, length, usage, pool);
    if (SUCCEEDED(hr)) OwnerDevice()->ResourceCreated(pool);
    return hr;
}

HRESULT VertexBuffer9::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DVertexBuffer9) {
        // The reference is taken for the caller, who must Release it. The cast fixes which base
        // pointer goes into the void*, since the caller will use it as that interface.
        AddRef();
        *ppv = static_cast<IDirect3DVertexBuffer9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT VertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* pDesc)
{
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Format = D3DFMT_VERTEXDATA;
    pDesc->Type = D3DRTYPE_VERTEXBUFFER;
    pDesc->Usage = storage_.Usage();
    pDesc->Pool = storage_.Pool();
    pDesc->Size = storage_.Size();
    pDesc->FVF = fvf_;
    return D3D_OK;
}

// ---- Index buffer ----------------------------------------------------------------------------

IndexBuffer9::~IndexBuffer9()
{
    if (!OwnerDevice()->MakeCurrent()) storage_.Abandon();
    OwnerDevice()->ResourceDestroyed(storage_.Pool());
}

HRESULT IndexBuffer9::Init(UINT length, DWORD usage, D3DPOOL pool)
{
    // Refused before storage is allocated, so a buffer that initialized holds 16-bit or 32-bit
    // indices, which IndexSize relies on when it answers 2 for anything but INDEX32.
    if (format_ != D3DFMT_INDEX16 && format_ != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    // Index data is copied through GL_COPY_WRITE_BUFFER so that creating it never disturbs the
    // element buffer of the device's vertex array.
    HRESULT hr = storage_.Create(GL_ELEMENT_ARRAY_BUFFER, length, usage, pool);
    if (SUCCEEDED(hr)) OwnerDevice()->ResourceCreated(pool);
    return hr;
}

HRESULT IndexBuffer9::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DIndexBuffer9) {
        AddRef();
        *ppv = static_cast<IDirect3DIndexBuffer9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT IndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* pDesc)
{
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Format = format_;
    pDesc->Type = D3DRTYPE_INDEXBUFFER;
    pDesc->Usage = storage_.Usage();
    pDesc->Pool = storage_.Pool();
    pDesc->Size = storage_.Size();
    return D3D_OK;
}

} // namespace bx::d3d9
