// ID3DXMesh: creation, locks, declarations, attribute tables, cloning and drawing of a CPU mesh.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/d3d9/D3DXMeshImpl.h"
#include "platform/d3d9/VertexDeclaration9.h"

namespace bx::d3d9 {

namespace {

// Sizes above this are refused as out of memory: they come from model files, not real meshes.
constexpr uint64_t kMaxMeshBytes = 0x7fffffffu;

// Maps the D3DXMESH option bits of one buffer to its D3D9 pool and usage. The vertex and index
// halves have separate bits, so Create calls this twice. System memory wins if both pool bits are
// set, and neither bit means the default pool. With options 0x220 both calls give D3DPOOL_MANAGED
// and a usage of 0.
DWORD PoolUsage(DWORD options, bool vertex, D3DPOOL* pool)
{
    const DWORD sysmem = vertex ? D3DXMESH_VB_SYSTEMMEM : D3DXMESH_IB_SYSTEMMEM;
    const DWORD managed = vertex ? D3DXMESH_VB_MANAGED : D3DXMESH_IB_MANAGED;
    const DWORD writeOnly = vertex ? D3DXMESH_VB_WRITEONLY : D3DXMESH_IB_WRITEONLY;
    const DWORD dynamic = vertex ? D3DXMESH_VB_DYNAMIC : D3DXMESH_IB_DYNAMIC;
    *pool = (options & sysmem) ? D3DPOOL_SYSTEMMEM : (options & managed) ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
    DWORD usage = 0;
    if (options & writeOnly) usage |= D3DUSAGE_WRITEONLY;
    if (options & dynamic) usage |= D3DUSAGE_DYNAMIC;
    return usage;
}

} // namespace

// Builds the CPU copy first, then the device objects when a device is given. The elements come
// without an end marker. On failure *out stays null and whatever was built is freed, so callers
// have nothing to clean up.
HRESULT D3DXMeshObject::Create(DWORD numFaces, DWORD numVertices, DWORD options,
                               const std::vector<D3DVERTEXELEMENT9>& elements, IDirect3DDevice9* device,
                               D3DXMeshObject** out)
{
    *out = nullptr;
    if (numFaces == 0 || numVertices == 0) return D3DERR_INVALIDCALL;
    // With 16-bit indices the highest vertex number is then 65534, so SetIndex can store any valid
    // index without loss.
    if (!(options & D3DXMESH_32BIT) && numVertices > 0xffffu) return D3DERR_INVALIDCALL;
    UINT stride = 0;
    // The stride is the end of the furthest element, whatever the list order: a FLOAT3 at offset 0
    // and a FLOAT2 at offset 12 give max(12, 20) = 20.
    for (const D3DVERTEXELEMENT9& e : elements)
        stride = std::max(stride, static_cast<UINT>(e.Offset) + DeclTypeSize(e.Type));
    if (stride == 0) return D3DERR_INVALIDCALL;
    const uint64_t indexSize = (options & D3DXMESH_32BIT) ? 4 : 2;
    // Sizes are computed in 64 bits because 32-bit products could wrap and pass the limit:
    // 357913942 faces of 16-byte-free 32-bit indices need 12 bytes each, which in 32 bits would
    // come out as 8.
    const uint64_t vertexBytes = static_cast<uint64_t>(numVertices) * stride;
    const uint64_t indexBytes = static_cast<uint64_t>(numFaces) * 3 * indexSize;
    if (vertexBytes > kMaxMeshBytes || indexBytes > kMaxMeshBytes ||
        static_cast<uint64_t>(numFaces) * 4 > kMaxMeshBytes)
        return E_OUTOFMEMORY;

    D3DXMeshObject* mesh = nullptr;
    try {
        mesh = new D3DXMeshObject();
        mesh->numFaces_ = numFaces;
        mesh->numVertices_ = numVertices;
        mesh->options_ = options;
        mesh->stride_ = stride;
        mesh->elements_ = elements;
        // The zero fill matters to CloneMesh, which leaves elements the source lacks untouched.
        mesh->vertices_.assign(static_cast<size_t>(vertexBytes), 0);
        mesh->indices_.assign(static_cast<size_t>(indexBytes), 0);
        mesh->attributes_.assign(numFaces, 0);
    } catch (const std::bad_alloc&) {
        delete mesh;
        return E_OUTOFMEMORY;
    }
    // elements_ is kept without D3DDECL_END, but the FVF conversion and CreateVertexDeclaration
    // both read up to that marker, so a terminated copy is made.
    std::vector<D3DVERTEXELEMENT9> withEnd = elements;
    withEnd.push_back(D3DDECL_END());
    DWORD fvf = 0;
    // A declaration with no FVF form is not an error; the mesh just doesn't take an FVF code.
    if (D3DXFVFFromDeclarator(withEnd.data(), &fvf) == D3D_OK) mesh->fvf_ = fvf;

    if (device) {
        mesh->device_ = device;
        // This reference belongs to the mesh and is given back in the destructor.
        device->AddRef();
        D3DPOOL pool;
        const DWORD vbUsage = PoolUsage(options, true, &pool);
        HRESULT hr = device->CreateVertexBuffer(static_cast<UINT>(vertexBytes), vbUsage, 0, pool, &mesh->vb_, nullptr);
        // From here each step runs only if the one before succeeded, so hr keeps the first
        // failure.
        if (SUCCEEDED(hr)) {
            const DWORD ibUsage = PoolUsage(options, false, &pool);
            hr = device->CreateIndexBuffer(static_cast<UINT>(indexBytes), ibUsage,
                                           (options & D3DXMESH_32BIT) ? D3DFMT_INDEX32 : D3DFMT_INDEX16, pool,
                                           &mesh->ib_, nullptr);
        }
        if (SUCCEEDED(hr)) hr = device->CreateVertexDeclaration(withEnd.data(), &mesh->decl_);
        if (FAILED(hr)) {
            // The destructor tests each pointer, so a mesh with only some of its device objects
            // can be torn down here.
            mesh->Release();
            return hr;
        }
    }
    *out = mesh;
    return D3D_OK;
}

D3DXMeshObject::~D3DXMeshObject()
{
    // The device goes last, after the objects that were created from it. A mesh made without a
    // device has none of the four.
    if (decl_) decl_->Release();
    if (ib_) ib_->Release();
    if (vb_) vb_->Release();
    if (device_) device_->Release();
}

HRESULT D3DXMeshObject::QueryInterface(REFIID riid, void** out)
{
    if (!out) return E_POINTER;
    // The three interfaces form a single inheritance chain, so one pointer serves them all.
    if (riid == IID_ID3DXMesh || riid == IID_ID3DXBaseMesh || riid == IID_IUnknown) {
        AddRef();
        *out = this;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG D3DXMeshObject::Release()
{
    // The count is copied to a local because refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// Reads index i, counted in indices and not bytes: corner k of face f is i = f * 3 + k. The width
// follows the mesh options, so callers needn't know it. There is no range check.
DWORD D3DXMeshObject::Index(size_t i) const
{
    if (options_ & D3DXMESH_32BIT) {
        DWORD v;
        std::memcpy(&v, indices_.data() + i * 4, 4);
        return v;
    }
    uint16_t v;
    std::memcpy(&v, indices_.data() + i * 2, 2);
    return v;
}

void D3DXMeshObject::SetIndex(size_t i, DWORD value)
{
    if (options_ & D3DXMESH_32BIT) {
        std::memcpy(indices_.data() + i * 4, &value, 4);
    } else {
        // Only the low 16 bits are kept; values must be below 65536.
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(indices_.data() + i * 2, &v, 2);
    }
}

D3DXVECTOR3 D3DXMeshObject::Position(DWORD vertex) const
{
    const D3DVERTEXELEMENT9* e = FindDeclElement(elements_, D3DDECLUSAGE_POSITION, 0);
    D3DXVECTOR3 p(0.0f, 0.0f, 0.0f);
    // Twelve bytes are three floats. ParseMeshDeclaration accepts only a FLOAT3 position, which is
    // what makes the fixed size right.
    if (e) std::memcpy(&p.x, Vertex(vertex) + e->Offset, 12);
    return p;
}

HRESULT D3DXMeshObject::GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE])
{
    if (!declaration) return D3DERR_INVALIDCALL;
    std::copy(elements_.begin(), elements_.end(), declaration);
    declaration[elements_.size()] = D3DDECL_END();
    return D3D_OK;
}

// Renames or retypes the elements without touching the vertex bytes, so the new layout must have
// exactly the old stride. CloneMesh is the call that converts data.
HRESULT D3DXMeshObject::UpdateSemantics(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE])
{
    std::vector<D3DVERTEXELEMENT9> elements;
    if (!ParseMeshDeclaration(declaration, &elements)) return D3DERR_INVALIDCALL;
    if (D3DXGetDeclVertexSize(declaration, 0) != stride_) return D3DERR_INVALIDCALL;
    if (device_) {
        IDirect3DVertexDeclaration9* decl = nullptr;
        // The new device declaration is made before anything is replaced; if that fails the mesh
        // keeps its old layout.
        const HRESULT hr = device_->CreateVertexDeclaration(declaration, &decl);
        if (FAILED(hr)) return hr;
        if (decl_) decl_->Release();
        decl_ = decl;
    }
    elements_ = std::move(elements);
    DWORD fvf = 0;
    fvf_ = D3DXFVFFromDeclarator(declaration, &fvf) == D3D_OK ? fvf : 0;
    return D3D_OK;
}

HRESULT D3DXMeshObject::GetDevice(IDirect3DDevice9** device)
{
    if (!device) return D3DERR_INVALIDCALL;
    *device = device_;
    if (!device_) return D3DERR_INVALIDCALL;
    // The caller gets its own reference and must release it.
    device_->AddRef();
    return D3D_OK;
}

// Locks are only counted, so they may nest. The flags are ignored and the pointer covers the whole
// array.
HRESULT D3DXMeshObject::LockVertexBuffer(DWORD, LPVOID* data)
{
    if (!data) return D3DERR_INVALIDCALL;
    *data = vertices_.data();
    ++vbLocks_;
    return D3D_OK;
}

HRESULT D3DXMeshObject::UnlockVertexBuffer()
{
    if (vbLocks_ == 0) return D3DERR_INVALIDCALL;
    --vbLocks_;
    // Marks the device copy stale; the upload waits for SyncDevice. As the lock flags aren't kept,
    // this happens after read-only locks too.
    vbDirty_ = true;
    return D3D_OK;
}

HRESULT D3DXMeshObject::LockIndexBuffer(DWORD, LPVOID* data)
{
    if (!data) return D3DERR_INVALIDCALL;
    *data = indices_.data();
    ++ibLocks_;
    return D3D_OK;
}

HRESULT D3DXMeshObject::UnlockIndexBuffer()
{
    if (ibLocks_ == 0) return D3DERR_INVALIDCALL;
    --ibLocks_;
    ibDirty_ = true;
    return D3D_OK;
}

HRESULT D3DXMeshObject::LockAttributeBuffer(DWORD flags, DWORD** data)
{
    if (!data) return D3DERR_INVALIDCALL;
    *data = attributes_.data();
    ++attributeLocks_;
    // A writer may change any attribute: the old table no longer describes the faces.
    if (!(flags & D3DLOCK_READONLY)) table_.clear();
    return D3D_OK;
}

HRESULT D3DXMeshObject::UnlockAttributeBuffer()
{
    if (attributeLocks_ == 0) return D3DERR_INVALIDCALL;
    --attributeLocks_;
    return D3D_OK;
}

HRESULT D3DXMeshObject::GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size)
{
    if (!size) return D3DERR_INVALIDCALL;
    // *size is not read as a capacity, so the caller's array must already have room for the whole
    // table. Ask with a null table first.
    if (table) std::copy(table_.begin(), table_.end(), table);
    *size = static_cast<DWORD>(table_.size());
    return D3D_OK;
}

HRESULT D3DXMeshObject::SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size)
{
    if (size && !table) return D3DERR_INVALIDCALL;
    // Each range is checked before anything is stored, so a bad one leaves the old table and
    // attributes intact. The sums are 64-bit so that a large start plus count can't wrap below the
    // limit.
    for (DWORD i = 0; i < size; ++i) {
        const D3DXATTRIBUTERANGE& r = table[i];
        if (static_cast<uint64_t>(r.FaceStart) + r.FaceCount > numFaces_ ||
            static_cast<uint64_t>(r.VertexStart) + r.VertexCount > numVertices_)
            return D3DERR_INVALIDCALL;
    }
    table_.assign(table, table + size);
    // The attribute buffer follows the table, as D3DX keeps them consistent.
    for (const D3DXATTRIBUTERANGE& r : table_)
        std::fill(attributes_.begin() + r.FaceStart, attributes_.begin() + r.FaceStart + r.FaceCount, r.AttribId);
    return D3D_OK;
}

// Makes one range per run of neighbouring faces with equal attributes. Faces must be sorted by
// attribute to get one range each: attributes 0, 0, 1 give two ranges, while 0, 1, 0 give three.
void D3DXMeshObject::BuildAttributeTable()
{
    table_.clear();
    DWORD face = 0;
    while (face < numFaces_) {
        D3DXATTRIBUTERANGE r{attributes_[face], face, 0, 0, 0};
        // Starting lo at the maximum and hi at 0 lets the first index set both. A run using
        // vertices 4 to 7 ends with VertexStart 4 and VertexCount 7 - 4 + 1 = 4.
        DWORD lo = std::numeric_limits<DWORD>::max(), hi = 0;
        while (face < numFaces_ && attributes_[face] == r.AttribId) {
            for (int k = 0; k < 3; ++k) {
                const DWORD v = Index(static_cast<size_t>(face) * 3 + k);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            ++face;
            ++r.FaceCount;
        }
        r.VertexStart = lo;
        r.VertexCount = hi - lo + 1;
        table_.push_back(r);
    }
}

HRESULT D3DXMeshObject::CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** cloneMesh)
{
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    const HRESULT hr = D3DXDeclaratorFromFVF(fvf, declaration);
    if (FAILED(hr)) return hr;
    return CloneMesh(options, declaration, device, cloneMesh);
}

// Creates an empty mesh of the same counts, then fills it one element at a time. Faces and
// vertices keep their order; only the vertex layout, index width and pools can change.
HRESULT D3DXMeshObject::CloneMesh(DWORD options, const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                                  ID3DXMesh** cloneMesh)
{
    if (!cloneMesh) return D3DERR_INVALIDCALL;
    *cloneMesh = nullptr;
    std::vector<D3DVERTEXELEMENT9> elements;
    if (!ParseMeshDeclaration(declaration, &elements)) return D3DERR_INVALIDCALL;
    D3DXMeshObject* clone = nullptr;
    const HRESULT hr = Create(numFaces_, numVertices_, options, elements, device, &clone);
    if (FAILED(hr)) return hr;
    for (const D3DVERTEXELEMENT9& to : clone->elements_) {
        const D3DVERTEXELEMENT9* from = FindDeclElement(elements_, to.Usage, to.UsageIndex);
        if (!from) continue;
        for (DWORD v = 0; v < numVertices_; ++v)
            ConvertDeclElement(Vertex(v) + from->Offset, from->Type, clone->Vertex(v) + to.Offset, to.Type);
    }
    // Copying through Index and SetIndex converts between 16-bit and 32-bit indices when the
    // options differ.
    for (size_t i = 0; i < static_cast<size_t>(numFaces_) * 3; ++i) clone->SetIndex(i, Index(i));
    clone->attributes_ = attributes_;
    // The ranges stay valid because face and vertex numbering are unchanged.
    clone->table_ = table_;
    *cloneMesh = clone;
    return D3D_OK;
}

// Uploads the CPU arrays that changed since the last upload. Both device buffers must exist, which
// callers check first. A dirty flag is cleared only after its copy, so a failed lock is tried
// again on the next call.
HRESULT D3DXMeshObject::SyncDevice()
{
    if (vbDirty_) {
        void* p = nullptr;
        // Offset 0 and size 0 lock the entire buffer.
        const HRESULT hr = vb_->Lock(0, 0, &p, 0);
        if (FAILED(hr)) return hr;
        std::memcpy(p, vertices_.data(), vertices_.size());
        vb_->Unlock();
        vbDirty_ = false;
    }
    if (ibDirty_) {
        void* p = nullptr;
        const HRESULT hr = ib_->Lock(0, 0, &p, 0);
        if (FAILED(hr)) return hr;
        std::memcpy(p, indices_.data(), indices_.size());
        ib_->Unlock();
        ibDirty_ = false;
    }
    return D3D_OK;
}

HRESULT D3DXMeshObject::GetVertexBuffer(IDirect3DVertexBuffer9** vb)
{
    if (!vb) return D3DERR_INVALIDCALL;
    *vb = nullptr;
    if (!vb_) return D3DERR_INVALIDCALL;
    // Pending CPU changes are uploaded first so the caller sees current data. Later edits reach
    // this buffer only at the next sync.
    const HRESULT hr = SyncDevice();
    if (FAILED(hr)) return hr;
    vb_->AddRef();
    *vb = vb_;
    return D3D_OK;
}

HRESULT D3DXMeshObject::GetIndexBuffer(IDirect3DIndexBuffer9** ib)
{
    if (!ib) return D3DERR_INVALIDCALL;
    *ib = nullptr;
    if (!ib_) return D3DERR_INVALIDCALL;
    const HRESULT hr = SyncDevice();
    if (FAILED(hr)) return hr;
    ib_->AddRef();
    *ib = ib_;
    return D3D_OK;
}

// Draws the faces with one attribute, one call per run. Device state is set only when there is
// something to draw, so an attribute no face has returns D3D_OK and changes no state.
HRESULT D3DXMeshObject::DrawSubset(DWORD attribId)
{
    if (!device_) return D3DERR_INVALIDCALL;
    HRESULT hr = SyncDevice();
    if (FAILED(hr)) return hr;
    // Runs of faces to draw: from the table when there is one, else from the attribute buffer.
    std::vector<D3DXATTRIBUTERANGE> runs;
    if (!table_.empty()) {
        for (const D3DXATTRIBUTERANGE& r : table_)
            if (r.AttribId == attribId && r.FaceCount) runs.push_back(r);
    } else {
        DWORD face = 0;
        while (face < numFaces_) {
            if (attributes_[face] != attribId) { ++face; continue; }
            // Without a table the vertices used by the run aren't known, so the whole vertex range
            // is passed.
            D3DXATTRIBUTERANGE r{attribId, face, 0, 0, numVertices_};
            while (face < numFaces_ && attributes_[face] == attribId) { ++face; ++r.FaceCount; }
            runs.push_back(r);
        }
    }
    if (runs.empty()) return D3D_OK;
    hr = device_->SetVertexDeclaration(decl_);
    if (SUCCEEDED(hr)) hr = device_->SetStreamSource(0, vb_, 0, stride_);
    if (SUCCEEDED(hr)) hr = device_->SetIndices(ib_);
    for (const D3DXATTRIBUTERANGE& r : runs) {
        if (FAILED(hr)) break;
        // The start is given in indices: a run from face 10 begins at index 30.
        hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, r.VertexStart, r.VertexCount, r.FaceStart * 3,
                                           r.FaceCount);
    }
    return hr;
}

// Gives null for a null pointer or for another implementation of the interface, so the result must
// be checked.
D3DXMeshObject* AsMeshObject(ID3DXBaseMesh* mesh) { return dynamic_cast<D3DXMeshObject*>(mesh); }

// Copies bytes into a new buffer the caller owns. Null means the size doesn't fit a DWORD or
// creation failed. With null data the buffer is made but not filled.
ID3DXBuffer* MakeD3DXBuffer(const void* data, size_t bytes)
{
    if (bytes > 0xffffffffu) return nullptr;
    ID3DXBuffer* buffer = nullptr;
    if (FAILED(D3DXCreateBuffer(static_cast<DWORD>(bytes), &buffer))) return nullptr;
    if (bytes && data) std::memcpy(buffer->GetBufferPointer(), data, bytes);
    return buffer;
}

} // namespace bx::d3d9

using namespace bx::d3d9;

HRESULT D3DXCreateMesh(DWORD numFaces, DWORD numVertices, DWORD options, const D3DVERTEXELEMENT9* declaration,
                       IDirect3DDevice9* device, LPD3DXMESH* mesh)
{
    if (!mesh) return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    std::vector<D3DVERTEXELEMENT9> elements;
    if (!ParseMeshDeclaration(declaration, &elements)) return D3DERR_INVALIDCALL;
    D3DXMeshObject* object = nullptr;
    // Create nulls object before any check, so the assignment below is correct on failure as well.
    const HRESULT hr = D3DXMeshObject::Create(numFaces, numVertices, options, elements, device, &object);
    *mesh = object;
    return hr;
}

HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          LPD3DXMESH* mesh)
{
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    // The output is cleared before the FVF is converted, so a bad FVF also leaves the caller with
    // null.
    if (!mesh) return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    const HRESULT hr = D3DXDeclaratorFromFVF(fvf, declaration);
    if (FAILED(hr)) return hr;
    return D3DXCreateMesh(numFaces, numVertices, options, declaration, device, mesh);
}
