// Meshes and animation objects of the Direct3D 9 renderer: model-file loads through the engine's
// model reader, mesh creation and cloning, skin information, animation controllers and sets,
// hierarchy objects, ray intersection and text meshes.
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CD3D9Renderer.h"
#include "engine/render/CGFXAllocateHierarchy9.h"
#include "engine/render/CGFXAnimationController9.h"
#include "engine/render/CGFXKeyFramedAnimationSet9.h"
#include "engine/render/CGFXMesh9.h"
#include "engine/render/CGFXMeshBuffer9.h"
#include "engine/render/CGFXMeshContainer9.h"
#include "engine/render/CGFXSkinInfo9.h"
#include "engine/render/CGFXTransformFrame9.h"
#include "engine/render/D3D9RendererUtility.h"
#include "engine/scene/CXFileData.h"

namespace U = D3D9RendererUtility;

namespace {

// Option bits in the engine's own numbering. They are tested here and on the mesh wrapper;
// U::GetD3DXMeshOptions translates them before D3DX sees them, so they must not be mixed with
// D3DXMESH values.
constexpr uint32_t kEngineMesh32Bit = 0x1;
constexpr uint32_t kEngineMeshVertexWriteOnly = 0x80;
constexpr uint32_t kEngineMeshWriteOnly = 0x80000;
// Largest vertex count that keeps 16-bit indices. With 65535 vertices the highest index is 65534,
// so 0xFFFF is never used as an index; 65536 vertices already switch the mesh to 32-bit.
constexpr uint32_t kMax16BitVertices = 65535;

// Reaches the D3DX mesh behind an engine mesh through its IGFXMesh9 interface. The interface
// reference is dropped again here, but the returned mesh carries one that the caller must release,
// as CloneMesh and Intersect do. Returns null when the object does not offer that interface.
ID3DXMesh* NativeMesh(IGFXMesh* mesh)
{
    auto* view = QueryAccess<IGFXMesh9>(mesh, IID_IGFXMesh9);
    if (!view) return nullptr;
    ID3DXMesh* native = view->GetNativeMesh();
    view->Release();
    return native;
}

// The faces of a model mesh: its subsets, or its own face list when it has none (a model of one
// mesh is never concatenated, so it keeps no subsets).
struct FaceList {
    uint32_t count;
    // Borrowed from the model mesh, three indices per face, so count * 3 entries. Valid only as
    // long as the model that owns the array.
    const uint32_t* indices;
};

// Collects the index arrays that together make up the mesh, without copying an index. Null and
// empty subsets are dropped. The result may be empty, which LoadMeshFromX then rejects because its
// face total is 0.
std::vector<FaceList> FaceListsOf(const XFileMesh& mesh)
{
    std::vector<FaceList> lists;
    for (const auto& subset : mesh.subsets)
        if (subset && subset->faceCount) lists.push_back({subset->faceCount, subset->faces.get()});
    // The test is on the mesh's subsets, not on the collected lists: a mesh whose subsets are all
    // empty does not fall back to its own faces.
    if (mesh.subsets.empty() && mesh.faceCount) lists.push_back({mesh.faceCount, mesh.faces.get()});
    return lists;
}

// Copies one material read from the model into the form handed to callers. Ambient is not among
// the copied colours, so it keeps whatever value the destination already had.
void CopyMaterial(const XFileMaterial& in, CXFileMaterial& out)
{
    out.material.Diffuse = {in.diffuse[0], in.diffuse[1], in.diffuse[2], in.diffuse[3]};
    out.material.Specular = {in.specular[0], in.specular[1], in.specular[2], in.specular[3]};
    out.material.Emissive = {in.emissive[0], in.emissive[1], in.emissive[2], in.emissive[3]};
    out.material.Power = in.power;
    // strncpy writes no terminator when the name fills the space, so one byte is held back and set
    // to zero on the next line. A longer texture name is cut to the array size less one.
    std::strncpy(out.textureFileName, in.textureFileName.c_str(), sizeof(out.textureFileName) - 1);
    out.textureFileName[sizeof(out.textureFileName) - 1] = '\0';
    out.name = in.name;
}

} // namespace

// Loads a model file as one mesh. The file is read, its meshes are joined, the indices are
// checked, and only then is a mesh created, filled and given adjacency. Adjacency and materials
// are optional outputs. The mesh pointer is stored last, with the one reference CreateMesh took
// for the caller, so no failing path leaves a mesh in it.
HRESULT CD3D9Renderer::LoadMeshFromX(const char* path, uint32_t options, IGFXMeshBuffer** adjacency,
                                     CXFileMaterialList* materials, IGFXMesh** out)
{
    if (!path || !out) return E_INVALIDARG;
    std::unique_ptr<CXFileData> reader(new (std::nothrow) CXFileData());
    if (!reader) {
        EchoDebugMessage("ERROR: Unable to allocate memory for a new X mesh loading routine.");
        return E_OUTOFMEMORY;
    }
    HRESULT hr = reader->LoadMeshes(path);
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: Unable to load X file - %s.", path);
        return hr;
    }
    // The model is reached through a raw pointer and is not freed here, so the reader has to stay
    // alive until vertices, indices and materials have been copied.
    XFileModel* model = reader->GetModel();
    if (!model || model->meshes.empty() || !model->meshes.front()) {
        EchoDebugMessage("ERROR: Unable to retrieve primary mesh or skeleton after importing an X file - %s.", path);
        return E_FAIL;
    }
    if (model->meshes.size() > 1) model->ConcatenateMeshes();
    // Checked again because concatenation may not have reduced the model to one mesh. The rest of
    // the function reads only the first mesh, so going on would silently drop the others.
    if (model->meshes.size() > 1) {
        EchoDebugMessage("ERROR: X file contains more than one mash after concatenation.");
        return E_FAIL;
    }
    const XFileMesh& source = *model->meshes.front();
    const std::vector<FaceList> lists = FaceListsOf(source);
    // The sum is 64-bit so that adding several 32-bit face counts cannot wrap before the limit is
    // tested further down.
    uint64_t faces = 0;
    for (const FaceList& list : lists) {
        faces += list.count;
        // The count is widened before the multiplication: 1,500,000,000 faces would give
        // 4,500,000,000 indices, which does not fit in 32 bits.
        for (uint64_t i = 0; i < uint64_t{list.count} * 3; ++i) {
            // Indices come from the file, so they are checked before anything is built from them.
            // With 8 vertices the valid values are 0 to 7, and 8 itself already fails the load.
            if (list.indices[i] >= source.vertexCount) {
                EchoDebugMessage("ERROR: (CD3D9Renderer) X file %s names a vertex beyond its %u vertices.", path,
                                 static_cast<unsigned>(source.vertexCount));
                return E_FAIL;
            }
        }
    }
    // The adjacency buffer takes 3 DWORDs per face and its size must fit in 32 bits. The limit is
    // 4294967295 / 12 = 357913941 faces, or 4294967292 bytes. Positions are mandatory, while
    // normals and texture coordinates may be missing and are filled in below.
    if (faces == 0 || faces > std::numeric_limits<uint32_t>::max() / (3 * sizeof(DWORD)) || source.vertexCount == 0 ||
        !source.positions) {
        EchoDebugMessage("ERROR: Unable to create a mesh instance during ::LoadMeshFromX (%s).", path);
        return E_FAIL;
    }

    // Indices are written in the mesh's own size; a model too large for 16-bit indices gets 32.
    if (source.vertexCount > kMax16BitVertices) options |= kEngineMesh32Bit;
    // Position at byte 0, normal at 12 and texture coordinate at 24 make a vertex of 32 bytes, or
    // 8 floats. The fill loop below steps by 8 floats and writes at offsets 0, 3 and 6, so the two
    // must change together.
    static const GFXInputElement kLayout[] = {{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 0, 0},
                                              {GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 12, 0, 0, 0},
                                              {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 24, 0, 0, 0},
                                              GFX_INPUT_ELEMENT_END};
    IGFXMesh* mesh = nullptr;
    hr = CreateMesh(static_cast<uint32_t>(faces), source.vertexCount, options, kLayout, &mesh);
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: Unable to create a mesh instance during ::LoadMeshFromX (%s).", path);
        return hr;
    }
    // Discarding the old contents loses nothing, because the loops below write all vertices and
    // all indices. The same mode serves both buffers, and either write-only option selects it.
    const int32_t lockMode =
        (options & (kEngineMeshVertexWriteOnly | kEngineMeshWriteOnly)) ? GFXMAP_WRITE_DISCARD : GFXMAP_WRITE;
    void* data = nullptr;
    hr = mesh->LockVertexBuffer(lockMode, &data);
    if (SUCCEEDED(hr)) {
        auto* vertex = static_cast<float*>(data);
        // Source offsets are computed in size_t, so i * 3 cannot wrap in 32 bits on a 64-bit
        // build.
        for (uint32_t i = 0; i < source.vertexCount; ++i, vertex += 8) {
            std::memcpy(vertex, &source.positions[size_t{i} * 3], 3 * sizeof(float));
            // The normal array may be missing or shorter than the vertex array. With 100 vertices
            // and 80 normals, vertices 80 to 99 get a zero normal. Texture coordinates are treated
            // the same way, which also keeps discarded memory from showing through.
            if (i < source.normalCount && source.normals)
                std::memcpy(vertex + 3, &source.normals[size_t{i} * 3], 3 * sizeof(float));
            else
                vertex[3] = vertex[4] = vertex[5] = 0.0f;
            if (i < source.texCoordCount && source.texCoords)
                std::memcpy(vertex + 6, &source.texCoords[size_t{i} * 2], 2 * sizeof(float));
            else
                vertex[6] = vertex[7] = 0.0f;
        }
        mesh->UnlockVertexBuffer();
        // The index buffer is locked only after the vertex buffer was filled and unlocked. A
        // failure of either lock ends up in hr and skips the index loop, so one cleanup block
        // below serves both.
        hr = mesh->LockIndexBuffer(lockMode, &data);
    }
    if (SUCCEEDED(hr)) {
        // The width is asked of the created mesh rather than taken from the options argument,
        // since it must match the memory just locked.
        const bool wide = (mesh->GetOptions() & kEngineMesh32Bit) != 0;
        // The write position runs on across the lists, so the subsets form one continuous index
        // stream. For subsets of 2 and 3 faces, the second starts at index 6 and the total is 15.
        size_t at = 0;
        for (const FaceList& list : lists) {
            for (size_t i = 0; i < size_t{list.count} * 3; ++i, ++at) {
                if (wide)
                    static_cast<uint32_t*>(data)[at] = list.indices[i];
                else
                    static_cast<uint16_t*>(data)[at] = static_cast<uint16_t>(list.indices[i]);
            }
        }
        mesh->UnlockIndexBuffer();
    }
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: Unable to create a mesh instance during ::LoadMeshFromX (%s).", path);
        mesh->Release();
        return hr;
    }

    ID3DXBuffer* adjacencyBuffer = nullptr;
    // Adjacency is built even when the caller did not ask for it, so a failure here fails the
    // whole load. It holds three DWORDs per face, one for each edge: 12 faces need 36 entries, or
    // 144 bytes.
    hr = D3DXCreateBuffer(static_cast<DWORD>(faces * 3 * sizeof(DWORD)), &adjacencyBuffer);
    if (SUCCEEDED(hr))
        hr = mesh->GenerateAdjacency(0.0f, static_cast<DWORD*>(adjacencyBuffer->GetBufferPointer()));
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Failed to generate mesh adjacency list during ::LoadMeshFromX - %s.",
                         path);
        if (adjacencyBuffer) adjacencyBuffer->Release();
        mesh->Release();
        return E_FAIL;
    }

    CXFileMaterialList list;
    // Running out of memory for materials is not fatal. The list is emptied, a warning is logged
    // and the mesh is still returned. The catch also covers allocations made while copying a
    // material.
    try {
        // There is one entry per source material. A null source leaves its entry as default, so
        // later materials keep their position.
        list.resize(source.materials.size());
        for (size_t i = 0; i < source.materials.size(); ++i)
            if (source.materials[i]) CopyMaterial(*source.materials[i], list[i]);
    } catch (const std::bad_alloc&) {
        list.clear();
        EchoDebugMessage("WARNING: (CD3D9Renderer) Unable to allocate memory for a new vector of mesh materials during "
                         "::LoadMeshFromX - %s",
                         path);
    }
    // The caller's list is replaced, not appended to, and becomes empty if the allocation above
    // failed.
    if (materials) *materials = std::move(list);

    if (adjacency) {
        auto* buffer = new (std::nothrow) CGFXMeshBuffer9();
        if (!buffer) {
            adjacencyBuffer->Release();
            mesh->Release();
            return E_OUTOFMEMORY;
        }
        // The wrapper is expected to hold a reference of its own, because the local one is
        // released below whether or not adjacency was requested. The AddRef that follows is the
        // caller's reference to the wrapper.
        buffer->SetNativeBuffer(adjacencyBuffer);
        buffer->AddRef();
        *adjacency = buffer;
    }
    adjacencyBuffer->Release();
    *out = mesh;
    return S_OK;
}

// Loads a frame hierarchy, its animation controller, or both; at least one output pointer is
// required. The reader does the work and is given this renderer, the allocator and the mesh
// options. Both results are received in locals, so the caller's pointers stay untouched on
// failure.
HRESULT CD3D9Renderer::LoadMeshHierarchyFromX(const char* path, uint32_t options, IGFXAllocateHierarchy* allocator,
                                              IGFXTransformFrame** root, IGFXAnimationController** controller)
{
    if (!path || (!root && !controller)) return E_INVALIDARG;
    std::unique_ptr<CXFileData> reader(new (std::nothrow) CXFileData());
    if (!reader) {
        EchoDebugMessage("ERROR: Unable to allocate memory for a new X mesh loading routine.");
        return E_OUTOFMEMORY;
    }
    IGFXTransformFrame* frame = nullptr;
    IGFXAnimationController* animation = nullptr;
    // Without a controller output the reader gets null in its place, so no animation result is
    // received. The frame is always received, even if the caller does not want it.
    const HRESULT hr =
        reader->LoadHierarchy(path, allocator, &frame, controller ? &animation : nullptr, this, options);
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to load X file mesh hierarchy - %s.", path);
        // The reader may have produced one object before failing on the other, so both are
        // disposed of here.
        SafeRelease(frame);
        SafeRelease(animation);
        return hr;
    }
    // An unwanted root frame must be released, since nobody else would hold its pointer.
    if (root)
        *root = frame;
    else
        SafeRelease(frame);
    if (controller) *controller = animation;
    return S_OK;
}

// Creates an empty mesh for a vertex layout and returns it with one reference. LoadMeshFromX
// builds on it and fills the buffers. From the Device() call on, an early return has to release
// the device, and later also the wrapper and the declaration.
HRESULT CD3D9Renderer::CreateMesh(uint32_t faces, uint32_t vertices, uint32_t options,
                                  const GFXInputElement* elements, IGFXMesh** out)
{
    if (!elements || !out) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device during ::CreateMesh.");
        return E_FAIL;
    }
    auto* mesh = new (std::nothrow) CGFXMesh9();
    if (!mesh) {
        device->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to allocate memory for a created mesh during ::CreateMesh.");
        return E_OUTOFMEMORY;
    }
    // The caller's reference is taken at once, so the error paths below can destroy the wrapper
    // with a single Release.
    mesh->AddRef();
    D3DVERTEXELEMENT9* declaration = nullptr;
    // The element list carries no length here, so -1 is passed and the list must end with the end
    // marker, as kLayout does. A result of zero or less means failure. The array is deleted even
    // then, which is harmless if it is still null.
    if (U::GetD3DVertexDeclaration(elements, -1, &declaration) <= 0) {
        delete[] declaration;
        device->Release();
        mesh->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to convert input layout in ::CreateMesh.");
        return E_FAIL;
    }
    ID3DXMesh* native = nullptr;
    const HRESULT hr = D3DXCreateMesh(faces, vertices, U::GetD3DXMeshOptions(options), declaration, device, &native);
    // D3DX needs the declaration and this device reference only during the call, so both go before
    // the result is examined.
    delete[] declaration;
    device->Release();
    if (FAILED(hr)) {
        mesh->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to create mesh during ::CreateMesh.");
        return hr;
    }
    // Unlike the buffer wrappers, no Release of the native object follows: the reference D3DX
    // returned passes to the mesh wrapper.
    mesh->SetNativeMesh(native);
    *out = mesh;
    return hr;
}

// Copies a mesh into a new one that may have another vertex layout and other options. D3DX
// converts the vertices, and the source is left as it was. The layout's length is passed
// explicitly, unlike in CreateMesh.
HRESULT CD3D9Renderer::CloneMesh(uint32_t options, const GFXInputElement* elements, int32_t count, IGFXMesh* source,
                                 IGFXMesh** out)
{
    if (!elements || !source || !out) return E_INVALIDARG;
    if (!m_driver) return E_FAIL;
    D3DVERTEXELEMENT9* declaration = nullptr;
    if (U::GetD3DVertexDeclaration(elements, count, &declaration) <= 0) {
        delete[] declaration;
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to clone mesh due to vertex declaration wonkiness.");
        // All bits set is a negative HRESULT, so FAILED() recognises it.
        return static_cast<HRESULT>(-1);
    }
    // From here on the declaration is freed on every return, so the later exits only deal with the
    // wrapper and the device.
    std::unique_ptr<D3DVERTEXELEMENT9[]> owned(declaration);
    auto* mesh = new (std::nothrow) CGFXMesh9();
    if (!mesh) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) UNable to clone mesh due to inability to allocate memory for the "
                         "destination mesh.");
        return E_OUTOFMEMORY;
    }
    mesh->AddRef();
    IDirect3DDevice9* device = Device();
    if (!device) {
        mesh->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query device during mesh cloning.");
        return E_FAIL;
    }
    ID3DXMesh* from = NativeMesh(source);
    ID3DXMesh* clone = nullptr;
    // A source without a native mesh skips the D3DX call and takes the same failure path as a
    // clone that D3DX refuses.
    const HRESULT hr =
        from ? from->CloneMesh(U::GetD3DXMeshOptions(options), declaration, device, &clone) : E_FAIL;
    if (from) from->Release();
    device->Release();
    if (FAILED(hr)) {
        mesh->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to clone mesh.");
        return hr;
    }
    mesh->SetNativeMesh(clone);
    *out = mesh;
    return hr;
}

// Creates an animation controller whose four limits are capacities that D3DX fixes at creation. No
// device is needed. A null output pointer and a failed allocation both give E_FAIL here, where the
// mesh functions distinguish them.
HRESULT CD3D9Renderer::CreateAnimationController(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks,
                                                 uint32_t maxEvents, IGFXAnimationController** out)
{
    if (!out) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Bad pointer passed to CreateAnimationController");
        return E_FAIL;
    }
    auto* controller = new (std::nothrow) CGFXAnimationController9();
    if (!controller) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to allocate memory for new animation controller in "
                         "::CreateAnimationController");
        return E_FAIL;
    }
    ID3DXAnimationController* native = nullptr;
    const HRESULT hr = D3DXCreateAnimationController(maxOutputs, maxSets, maxTracks, maxEvents, &native);
    if (FAILED(hr)) {
        // The wrapper has no reference yet, so it is deleted directly; the AddRef comes only after
        // success. CreateMesh takes its reference first and therefore uses Release instead.
        delete controller;
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to create D3DX animation controller in ::CreateAnimationController");
        return hr;
    }
    controller->SetNativeController(native);
    controller->AddRef();
    *out = controller;
    return hr;
}

// Creates a key-framed animation set with room for the given number of animations. The callback
// keys go straight to D3DX, with callbackKeyCount as their length.
HRESULT CD3D9Renderer::CreateKeyFramedAnimationSet(const char* name, double ticksPerSecond, int32_t playback,
                                                   uint32_t animations, uint32_t callbackKeyCount,
                                                   const D3DXKEY_CALLBACK* callbackKeys,
                                                   IGFXKeyFramedAnimationSet** out)
{
    if (!name || !out) return E_INVALIDARG;
    auto* set = new (std::nothrow) CGFXKeyFramedAnimationSet9();
    if (!set) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to allocate memory for created key framed animation set: %s in "
                         "::CreateKeyFramedAnimationSet",
                         name);
        return E_OUTOFMEMORY;
    }
    ID3DXKeyframedAnimationSet* native = nullptr;
    // The playback number is cast, not translated, so the caller must pass a D3DXPLAYBACK_TYPE
    // value.
    const HRESULT hr = D3DXCreateKeyframedAnimationSet(name, ticksPerSecond, static_cast<D3DXPLAYBACK_TYPE>(playback),
                                                       animations, callbackKeyCount, callbackKeys, &native);
    if (FAILED(hr)) {
        delete set;
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to create D3DX key framed animation set: %s", name);
        return hr;
    }
    set->SetNativeKeyFramedSet(native);
    set->AddRef();
    *out = static_cast<IGFXKeyFramedAnimationSet*>(set);
    return hr;
}

// Creates skin information for a number of vertices and bones. Only the vertex layout is needed,
// not the device, so this also works while no device exists. The bone influences are still to be
// set by the caller.
HRESULT CD3D9Renderer::CreateSkinInfo(uint32_t vertices, uint32_t bones, const GFXInputElement* elements,
                                      IGFXSkinInfo** out)
{
    if (!elements || !out) return E_INVALIDARG;
    auto* skin = new (std::nothrow) CGFXSkinInfo9();
    if (!skin) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to allocate memory for a created skin info instance during "
                         "::CreateSkinInfo.");
        return E_OUTOFMEMORY;
    }
    skin->AddRef();
    D3DVERTEXELEMENT9* declaration = nullptr;
    // As in CreateMesh, -1 stands for a list closed by its end marker, and the converted array is
    // freed on both paths.
    if (U::GetD3DVertexDeclaration(elements, -1, &declaration) <= 0) {
        delete[] declaration;
        skin->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to convert input layout in ::CreateSkinInfo.");
        return E_FAIL;
    }
    ID3DXSkinInfo* native = nullptr;
    const HRESULT hr = D3DXCreateSkinInfo(vertices, declaration, bones, &native);
    delete[] declaration;
    if (FAILED(hr)) {
        skin->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to create skin information during ::CreateSkinInfo.");
        return hr;
    }
    skin->SetNativeSkinInfo(native);
    *out = skin;
    return hr;
}

// The allocator is constructed with a pointer to this renderer. Whether it keeps the renderer
// alive is not settled here, so callers should not let it outlast the renderer.
HRESULT CD3D9Renderer::CreateAllocateHierarchy(IGFXAllocateHierarchy** out)
{
    if (!out) return E_INVALIDARG;
    auto* allocator = new (std::nothrow) CGFXAllocateHierarchy9(this);
    if (!allocator) return E_OUTOFMEMORY;
    allocator->AddRef();
    *out = allocator;
    return S_OK;
}

// Makes an empty frame with one reference for the caller. It touches neither driver nor device.
HRESULT CD3D9Renderer::CreateTransformFrame(IGFXTransformFrame** out)
{
    if (!out) return E_INVALIDARG;
    auto* frame = new (std::nothrow) CGFXTransformFrame9();
    if (!frame) return E_OUTOFMEMORY;
    frame->AddRef();
    *out = frame;
    return S_OK;
}

// Makes an empty mesh container in the same way, with one reference for the caller and no use of
// the device.
HRESULT CD3D9Renderer::CreateMeshContainer(IGFXMeshContainer** out)
{
    if (!out) return E_INVALIDARG;
    auto* container = new (std::nothrow) CGFXMeshContainer9();
    if (!container) return E_OUTOFMEMORY;
    container->AddRef();
    *out = container;
    return S_OK;
}

// Shared ray test behind IntersectMesh and IntersectMeshSubset. A negative subset means the whole
// mesh. The parameter is 64-bit so that each 32-bit subset number stays positive: 0xFFFFFFFF
// arrives as 4294967295 and is not mistaken for -1. The ray is in the mesh's own space.
HRESULT CD3D9Renderer::Intersect(IGFXMesh* mesh, int64_t subset, const D3DXVECTOR3* rayPosition,
                                 const D3DXVECTOR3* rayDirection, BOOL* hit, uint32_t* faceIndex, float* u, float* v,
                                 float* distance, IGFXMeshBuffer** allHits, uint32_t* hitCount)
{
    if (!mesh || !rayPosition || !rayDirection) return E_INVALIDARG;
    ID3DXMesh* native = NativeMesh(mesh);
    if (!native) return E_INVALIDARG;
    // D3DX writes to locals, so any of the caller's output pointers may be null and none is
    // changed when the test fails.
    BOOL localHit = FALSE;
    DWORD localFace = 0, localCount = 0;
    float localU = 0, localV = 0, localDistance = 0;
    ID3DXBuffer* hits = nullptr;
    const HRESULT hr =
        subset < 0 ? D3DXIntersect(native, rayPosition, rayDirection, &localHit, &localFace, &localU, &localV,
                                   &localDistance, &hits, &localCount)
                   : D3DXIntersectSubset(native, static_cast<DWORD>(subset), rayPosition, rayDirection, &localHit,
                                         &localFace, &localU, &localV, &localDistance, &hits, &localCount);
    native->Release();
    if (FAILED(hr)) {
        if (hits) hits->Release();
        EchoDebugMessage("ERROR: An error occured while executing D3DXIntersect.");
        return E_FAIL;
    }
    if (hit) *hit = localHit;
    if (faceIndex) *faceIndex = localFace;
    if (u) *u = localU;
    if (v) *v = localV;
    if (distance) *distance = localDistance;
    if (hitCount) *hitCount = localCount;
    // D3DX may return no hit list. The caller's pointer is then left alone, so it should be set to
    // null beforehand. The hit count is stored separately.
    if (allHits && hits) {
        auto* buffer = new (std::nothrow) CGFXMeshBuffer9();
        if (!buffer) {
            // The single results have already been stored at this point; only the hit list is
            // lost.
            hits->Release();
            EchoDebugMessage("ERROR: Out of memory to allocate a new hit buffer in ::IntersectMesh.");
            return E_OUTOFMEMORY;
        }
        buffer->SetNativeBuffer(hits);
        buffer->AddRef();
        *allHits = buffer;
    }
    // Drops the local reference, whether the list was wrapped or not asked for.
    if (hits) hits->Release();
    return hr;
}

// Tests the whole mesh by passing -1, the value Intersect reads as no subset.
HRESULT CD3D9Renderer::IntersectMesh(IGFXMesh* mesh, const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection,
                                     BOOL* hit, uint32_t* faceIndex, float* u, float* v, float* distance,
                                     IGFXMeshBuffer** allHits, uint32_t* hitCount)
{
    return Intersect(mesh, -1, rayPosition, rayDirection, hit, faceIndex, u, v, distance, allHits, hitCount);
}

// Widening the unsigned subset number keeps it from turning negative, so Intersect takes the
// subset branch.
HRESULT CD3D9Renderer::IntersectMeshSubset(IGFXMesh* mesh, uint32_t subset, const D3DXVECTOR3* rayPosition,
                                           const D3DXVECTOR3* rayDirection, BOOL* hit, uint32_t* faceIndex, float* u,
                                           float* v, float* distance, IGFXMeshBuffer** allHits, uint32_t* hitCount)
{
    return Intersect(mesh, subset, rayPosition, rayDirection, hit, faceIndex, u, v, distance, allHits, hitCount);
}

// Builds a mesh from text in the font selected into dc. The deviation says how far the outline may
// stray from the font's curves, and the extrusion gives the depth. The text is read as ANSI.
// Adjacency is optional, and its pointer stays untouched when D3DX returns none.
HRESULT CD3D9Renderer::CreateTextMesh(HDC dc, const char* text, float deviation, float extrusion, IGFXMesh** out,
                                      IGFXMeshBuffer** adjacency)
{
    if (!out) return E_INVALIDARG;
    IDirect3DDevice9* device = Device();
    if (!device) {
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to query the Direct3D9 device during ::CreateTextMesh.");
        return E_FAIL;
    }
    auto* mesh = new (std::nothrow) CGFXMesh9();
    if (!mesh) {
        device->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to allocate memory for a created mesh during ::CreateTextMesh.");
        return E_OUTOFMEMORY;
    }
    mesh->AddRef();
    ID3DXMesh* native = nullptr;
    ID3DXBuffer* nativeAdjacency = nullptr;
    const HRESULT hr = D3DXCreateTextA(device, dc, text, deviation, extrusion, &native, &nativeAdjacency, nullptr);
    device->Release();
    if (FAILED(hr)) {
        mesh->Release();
        EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to create mesh during ::CreateTextMesh.");
        return hr;
    }
    // The native mesh now belongs to the wrapper, so the failure path below releases the wrapper
    // alone.
    mesh->SetNativeMesh(native);
    if (adjacency && nativeAdjacency) {
        auto* buffer = new (std::nothrow) CGFXMeshBuffer9();
        if (!buffer) {
            nativeAdjacency->Release();
            mesh->Release();
            EchoDebugMessage("ERROR: (CD3D9Renderer) Unable to create font mesh buffer during ::CreateTextMesh.");
            return E_OUTOFMEMORY;
        }
        buffer->SetNativeBuffer(nativeAdjacency);
        buffer->AddRef();
        *adjacency = buffer;
    }
    // The local reference goes in both cases; a wrapper made above relies on its own.
    if (nativeAdjacency) nativeAdjacency->Release();
    *out = mesh;
    return hr;
}
