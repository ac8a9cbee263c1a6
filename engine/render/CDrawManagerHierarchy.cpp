// The draw manager's loading of model frame hierarchies: creation, the load with its material
// textures and the tangent-frame pass that rebuilds every mesh with tangents and binormals.
#include "engine/render/CDrawManager.h"

#include <cstring>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXAllocateHierarchy.h"
#include "engine/render/IGFXAnimationController.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/CXFileMaterial.h"
#include "engine/scene/ISkinnedModelWorkingPalette.h"
#include "platform/d3d9/D3DXTangentMender.h"

namespace {
constexpr uint32_t kMeshManaged = 0x40000;
constexpr uint32_t kMesh32Bit = 1;
constexpr uint32_t kOptimizeAttributeSort = 2;
// With 65535 vertices the highest index is 65534, so a 16-bit index still reaches them all.
constexpr uint32_t kMax16BitVertices = 65535;

// POSITION, NORMAL, TEXCOORD, TANGENT, BINORMAL of the 56-byte tangent vertex.
const GFXInputElement kTangentElements[] = {
    {GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 1, 0},
    {GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 12, 0, 1, 0},
    {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 24, 0, 1, 0},
    {GFXDU_TANGENT, 0, GFXEF_FLOAT3, 0, 32, 0, 1, 0},
    {GFXDU_BINORMAL, 0, GFXEF_FLOAT3, 0, 44, 0, 1, 0},
    GFX_INPUT_ELEMENT_END,
};

// One attribute range of a mesh after mending, with its place in the rebuilt buffers. The indices
// count from the subset's own first vertex while it is mended and from the start of the whole mesh
// afterwards.
struct Subset {
    std::vector<MeshMender::Vertex> vertices;
    std::vector<unsigned int> indices;
    std::vector<unsigned int> newToOld;
    uint32_t id = 0, firstFace = 0, faceCount = 0, firstVertex = 0, vertexCount = 0;
};

// Nulls the pointer after releasing it, so a second call on the same pointer does nothing.
template <typename T>
void ReleaseIf(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}
} // namespace

// Creates a wrapper that remembers its source and, unless defer is set, loads it at once. A
// deferred wrapper is returned unloaded, and LoadFrameHierarchy can fill it later from the stored
// path.
HRESULT CDrawManager::CreateFrameHierarchy(const char* path, int32_t, ISkinnedModelWorkingPalette* palette,
                                           CFrameHierarchyWrapper** out, bool defer, int32_t, uint32_t sourceSize,
                                           const char* sourcePack)
{
    if (!out) return E_FAIL;
    *out = nullptr;
    CFrameHierarchyWrapper* wrapper = CreateFrameHierarchyWrapper();
    if (!wrapper) return E_OUTOFMEMORY;
    wrapper->SetSource(path, sourcePack);
    wrapper->SetSourceSize(sourceSize);
    if (palette) wrapper->SetWorkingPalette(palette);
    *out = wrapper;
    if (defer) return S_OK;
    const HRESULT hr = LoadFrameHierarchy(wrapper);
    // LoadFrameHierarchy reports S_OK even when the model itself does not load, so this path
    // covers a missing renderer or allocator. The wrapper is then destroyed or let go and the
    // caller gets null.
    if (FAILED(hr)) {
        wrapper->Release();
        *out = nullptr;
    }
    return hr;
}

// Loads the frame tree, hands root and controller to the wrapper, attaches textures, rebuilds the
// meshes with tangents and lastly lets the wrapper prepare bones, material maps and render frames.
// A loaded wrapper returns at once, so repeated calls cost little.
HRESULT CDrawManager::LoadFrameHierarchy(CFrameHierarchyWrapper* wrapper)
{
    if (!wrapper) return E_FAIL;
    if (wrapper->IsLoaded()) return S_OK;
    if (!m_renderer) return E_FAIL;
    // This reference is owned here and must be released on every way out below.
    ISkinnedModelWorkingPalette* palette = wrapper->GetWorkingPalette();
    IGFXAllocateHierarchy* allocator = nullptr;
    if (FAILED(m_renderer->CreateAllocateHierarchy(&allocator)) || !allocator) {
        ReleaseIf(palette);
        return E_FAIL;
    }
    // Has to happen before the load, since the allocator is used during it.
    if (palette) allocator->SetWorkingPalette(palette);
    IGFXTransformFrame* root = nullptr;
    IGFXAnimationController* controller = nullptr;
    const HRESULT hr =
        m_renderer->LoadMeshHierarchyFromX(wrapper->GetPath().c_str(), kMeshManaged, allocator, &root, &controller);
    allocator->Release();
    if (SUCCEEDED(hr) && root) {
        root->UpdateTransforms(nullptr);
        wrapper->SetRootFrame(root);
        wrapper->SetAnimationController(controller);
        LoadHierarchyTextures(root, wrapper->GetFolder().c_str());
        // Replaces meshes inside the containers, so it runs before the wrapper's own setup steps,
        // which then see the final meshes.
        GenerateTangentFrames(root);
        wrapper->SetupBoneMatrices(root);
        wrapper->LoadMaterialMapsOfHierarchy();
        wrapper->RefreshRenderFrames();
    }
    // The local references are dropped on success and failure alike; null pointers are skipped.
    ReleaseIf(root);
    ReleaseIf(controller);
    ReleaseIf(palette);
    // A model that does not load leaves the wrapper unloaded; its next use tries again.
    return S_OK;
}

// Walks the frame tree recursively and puts each material's texture into the container channel
// whose number is the registered material id. The resource manager is released before the
// recursion, so only one acquisition is held at a time.
void CDrawManager::LoadHierarchyTextures(IGFXTransformFrame* frame, const char* folder)
{
    if (!frame || !folder) return;
    CResourceManager* resources = AcquireResourceManager();
    if (IGFXMeshContainer* container = frame->GetMeshContainer()) {
        const CXFileMaterialList* materials = nullptr;
        container->GetMaterials(&materials);
        if (materials && resources) {
            for (const CXFileMaterial& material : *materials) {
                // The name sits in a fixed-size array that may be full without a terminator, hence
                // the bounded length.
                const size_t length = strnlen(material.textureFileName, sizeof material.textureFileName);
                if (length == 0) continue;
                const std::string file(material.textureFileName, length);
                // Folder "models/tree" and file "bark.dds" give "models/tree/bark.dds"; an empty
                // folder leaves the file name alone, without a leading slash.
                const std::string path = *folder ? std::string(folder) + "/" + file : file;
                const int32_t id = FindRegisteredMaterialIDByName(material.name.c_str());
                CTextureWrapper* texture = resources->GetTexture(path.c_str(), true, false, true, -1);
                // A negative id means the material name is not registered; the texture is then
                // fetched but not attached.
                if (texture && id >= 0)
                    container->SetChannelObject3(static_cast<uint32_t>(id), static_cast<ICoreUnknown*>(texture));
                if (texture) texture->Release();
            }
        }
        container->Release();
    }
    if (resources) ReleaseResourceManager();
    // Frames obtained with false are not released here, unlike the container above.
    LoadHierarchyTextures(frame->GetSibling(false), folder);
    LoadHierarchyTextures(frame->GetFirstChild(false), folder);
}

// Visits every frame of the tree and rebuilds the mesh of each container. The mesh reference taken
// here keeps the old mesh alive while RebuildWithTangentFrames swaps it out of the container.
void CDrawManager::GenerateTangentFrames(IGFXTransformFrame* frame)
{
    if (!frame || !m_renderer) return;
    if (IGFXMeshContainer* container = frame->GetMeshContainer()) {
        if (IGFXMesh* mesh = container->GetMesh()) {
            RebuildWithTangentFrames(container, mesh);
            mesh->Release();
        }
        container->Release();
    }
    GenerateTangentFrames(frame->GetSibling(false));
    GenerateTangentFrames(frame->GetFirstChild(false));
}

namespace {
// A mesh the tangent pass could not rebuild is drawn as it is, subset by subset in table order
// (the model code draws subset m with the material of range m, as a rebuilt mesh numbers them):
// its faces take their range's position as attribute. A mesh whose attributes cannot be
// rewritten would draw other faces with each material: it is taken out of its container.
void KeepSubsetsInTableOrder(IGFXMeshContainer* container, IGFXMesh* mesh,
                             const std::vector<GFXAttributeRange>& ranges)
{
    // A table with ids 0, 1, 2 already matches its order and needs no work. One with 0, 2, 5 has
    // its faces renumbered to 0, 1, 2.
    bool numbered = true;
    for (uint32_t k = 0; k < ranges.size() && numbered; ++k) numbered = ranges[k].attribId == k;
    if (numbered) return;
    const uint32_t faces = mesh->GetNumFaces();
    DWORD* attributes = nullptr;
    bool rewritten = SUCCEEDED(mesh->LockAttributeBuffer(GFXMAP_READ_WRITE, &attributes)) && attributes;
    if (rewritten) {
        for (uint32_t k = 0; k < ranges.size() && rewritten; ++k) {
            const GFXAttributeRange& range = ranges[k];
            // Added in 64 bits, because a 32-bit sum of large values from the file could wrap
            // round and pass the test.
            if (static_cast<uint64_t>(range.faceStart) + range.faceCount > faces) {
                rewritten = false;
                break;
            }
            for (uint32_t f = 0; f < range.faceCount; ++f) attributes[range.faceStart + f] = k;
        }
        // Also reached when a range was rejected, since the buffer is still locked then.
        mesh->UnlockAttributeBuffer();
    }
    if (rewritten) {
        // Three entries per face, one for each edge of a triangle.
        std::vector<DWORD> adjacency(static_cast<size_t>(faces) * 3, 0);
        // The attribute sort needs adjacency and groups the faces by their new numbers, so drawing
        // by subset follows the rewritten attributes.
        rewritten = SUCCEEDED(mesh->GenerateAdjacency(0.01f, adjacency.data())) &&
                    SUCCEEDED(mesh->OptimizeInplace(kOptimizeAttributeSort, adjacency.data(), nullptr, nullptr, nullptr));
    }
    if (rewritten) return;
    EchoDebugMessage("WARNING: (CDrawManager) A mesh of %u faces could neither be rebuilt with tangent frames nor "
                     "renumbered by material; it is not drawn.",
                     faces);
    container->SetMesh(nullptr);
}
} // namespace

// Copies each attribute range into a Subset, mends it to gain tangents and binormals, then writes
// all subsets into a new mesh that replaces the old one in the container. If a later step fails,
// KeepSubsetsInTableOrder prepares the original for drawing. m_renderer must not be null, which
// GenerateTangentFrames checks.
void CDrawManager::RebuildWithTangentFrames(IGFXMeshContainer* container, IGFXMesh* mesh)
{
    // Offsets of position, normal and the (last) default or UV texture coordinates.
    GFXInputElement* elements = nullptr;
    const int32_t count = mesh->GetDeclaration(&elements);
    const bool declared = count >= 0 && elements;
    uint32_t positionAt = 0, normalAt = 0, texAt = 0;
    for (int32_t i = 0; declared && i < count && elements[i].usage != -1; ++i) {
        // Only the low 16 bits count as the offset: 0x1000C gives 12.
        const uint32_t offset = static_cast<uint32_t>(elements[i].offset) & 0xFFFFu;
        if (elements[i].usage == GFXDU_POSITION) positionAt = offset;
        else if (elements[i].usage == GFXDU_NORMAL) normalAt = offset;
        else if (elements[i].usage == GFXDU_TEXCOORD && (elements[i].method == 0 || elements[i].method == 4)) texAt = offset;
    }
    // The array from GetDeclaration belongs to this method; deleting null is harmless when none
    // came back.
    delete[] elements;

    uint32_t rangeCount = 0;
    // The first call, without a buffer, only asks for the number of ranges; the second fills the
    // table and may correct the count.
    mesh->GetAttributeTable(nullptr, &rangeCount);
    std::vector<GFXAttributeRange> ranges(rangeCount);
    if (rangeCount && FAILED(mesh->GetAttributeTable(ranges.data(), &rangeCount))) return;
    ranges.resize(rangeCount);
    const uint32_t options = mesh->GetOptions();
    const bool index32 = (options & kMesh32Bit) != 0;
    const uint32_t stride = mesh->GetNumBytesPerVertex();
    const uint32_t vertexTotal = mesh->GetNumVertices();
    const uint32_t indexTotal = mesh->GetNumFaces() * 3;

    std::vector<Subset> subsets;
    uint32_t placedVertices = 0, placedIndices = 0;
    void* vertexData = nullptr;
    void* indexData = nullptr;
    // Each lock is tracked on its own, so exactly those that succeeded are undone below.
    const bool vertexLocked = SUCCEEDED(mesh->LockVertexBuffer(GFXMAP_READ, &vertexData)) && vertexData;
    const bool indexLocked = SUCCEEDED(mesh->LockIndexBuffer(GFXMAP_READ, &indexData)) && indexData;
    bool complete = declared && vertexLocked && indexLocked;
    if (complete) {
        const auto* vertices = static_cast<const uint8_t*>(vertexData);
        for (uint32_t k = 0; k < ranges.size() && complete; ++k) {
            const GFXAttributeRange& range = ranges[k];
            // Ranges and element offsets come from the file: stay inside the locked buffers.
            if (static_cast<uint64_t>(range.vertexStart) + range.vertexCount > vertexTotal ||
                (static_cast<uint64_t>(range.faceStart) + range.faceCount) * 3 > indexTotal ||
                positionAt + 12 > stride || normalAt + 12 > stride || texAt + 8 > stride) {
                // One bad range gives up the whole mesh, since leaving it out would lose its
                // faces.
                complete = false;
                break;
            }
            Subset subset;
            subset.vertices.resize(range.vertexCount);
            for (uint32_t i = 0; i < range.vertexCount; ++i) {
                const uint8_t* source = vertices + static_cast<size_t>(range.vertexStart + i) * stride;
                MeshMender::Vertex& v = subset.vertices[i];
                // Copied bytewise because the offsets come from the file and need not suit float
                // alignment.
                std::memcpy(&v.pos, source + positionAt, 12);
                std::memcpy(&v.normal, source + normalAt, 12);
                std::memcpy(&v.s, source + texAt, 4);
                std::memcpy(&v.t, source + texAt + 4, 4);
            }
            subset.indices.resize(static_cast<size_t>(range.faceCount) * 3);
            for (size_t i = 0; i < subset.indices.size(); ++i) {
                const size_t at = static_cast<size_t>(range.faceStart) * 3 + i;
                const uint32_t index = index32 ? static_cast<const uint32_t*>(indexData)[at]
                                               : static_cast<const uint16_t*>(indexData)[at];
                // The mender sees only this range's vertices, so indices are made relative: with
                // vertexStart 100, index 103 becomes 3.
                subset.indices[i] = index - range.vertexStart;
            }
            MeshMender mender;
            // Existing normals and existing vertex splits are kept. The mender may add vertices,
            // so the counts below are read from the subset afterwards and not from the range.
            if (!mender.Mend(subset.vertices, subset.indices, subset.newToOld, 0.0f, 0.0f, 0.0f, 1.0f,
                             MeshMender::DONT_CALCULATE_NORMALS, MeshMender::RESPECT_SPLITS,
                             MeshMender::DONT_FIX_CYLINDRICAL)) {
                complete = false;
                break;
            }
            // The position in the table, not attribId, because the model code pairs subsets and
            // materials by position.
            subset.id = k;
            subset.firstFace = placedIndices / 3;
            subset.faceCount = static_cast<uint32_t>(subset.indices.size() / 3);
            subset.firstVertex = placedVertices;
            subset.vertexCount = static_cast<uint32_t>(subset.vertices.size());
            // Shifts the indices to the joint vertex buffer. After a first subset of 80 vertices
            // and 100 faces, the next has firstVertex 80 and firstFace 100, and its local index 3
            // becomes 83.
            for (unsigned int& index : subset.indices) index += subset.firstVertex;
            placedVertices += subset.vertexCount;
            placedIndices += static_cast<uint32_t>(subset.indices.size());
            subsets.push_back(std::move(subset));
        }
    }
    // Both buffers are unlocked before the fallback below, which may lock and reorder the same
    // mesh.
    if (indexLocked) mesh->UnlockIndexBuffer();
    if (vertexLocked) mesh->UnlockVertexBuffer();
    // An empty attribute table also ends here; the fallback then finds nothing to renumber and
    // leaves the mesh alone.
    if (!complete || subsets.empty()) {
        KeepSubsetsInTableOrder(container, mesh, ranges);
        return;
    }

    // Mending may split vertices past what 16-bit indices reach: such a mesh gets 32-bit ones.
    uint32_t newOptions = options;
    // The flag is only ever added: a mesh that had 32-bit indices keeps them however small it is.
    if (placedVertices > kMax16BitVertices) newOptions |= kMesh32Bit;
    const bool new32 = (newOptions & kMesh32Bit) != 0;
    IGFXMesh* rebuilt = nullptr;
    if (FAILED(m_renderer->CreateMesh(placedIndices / 3, placedVertices, newOptions, kTangentElements, &rebuilt)) ||
        !rebuilt) {
        KeepSubsetsInTableOrder(container, mesh, ranges);
        return;
    }
    void* outVertices = nullptr;
    void* outIndices = nullptr;
    DWORD* outAttributes = nullptr;
    const bool v = SUCCEEDED(rebuilt->LockVertexBuffer(GFXMAP_WRITE, &outVertices)) && outVertices;
    const bool i = SUCCEEDED(rebuilt->LockIndexBuffer(GFXMAP_WRITE, &outIndices)) && outIndices;
    const bool a = SUCCEEDED(rebuilt->LockAttributeBuffer(GFXMAP_WRITE, &outAttributes)) && outAttributes;
    if (v && i && a) {
        for (const Subset& subset : subsets) {
            // The 56 bytes are 12 + 12 + 8 + 12 + 12, as in kTangentElements. Vertices are copied
            // whole, so MeshMender::Vertex must keep that layout and size.
            std::memcpy(static_cast<uint8_t*>(outVertices) + static_cast<size_t>(subset.firstVertex) * 56,
                        subset.vertices.data(), subset.vertices.size() * 56);
            const size_t at = static_cast<size_t>(subset.firstFace) * 3;
            for (size_t n = 0; n < subset.indices.size(); ++n) {
                if (new32) static_cast<uint32_t*>(outIndices)[at + n] = subset.indices[n];
                else static_cast<uint16_t*>(outIndices)[at + n] = static_cast<uint16_t>(subset.indices[n]);
            }
            for (uint32_t f = 0; f < subset.faceCount; ++f) outAttributes[subset.firstFace + f] = subset.id;
        }
    }
    // Unlocked before the adjacency and sorting steps, which work on these buffers.
    if (a) rebuilt->UnlockAttributeBuffer();
    if (i) rebuilt->UnlockIndexBuffer();
    if (v) rebuilt->UnlockVertexBuffer();
    if (v && i && a) {
        std::vector<DWORD> adjacency(static_cast<size_t>(placedIndices), 0);
        rebuilt->GenerateAdjacency(0.01f, adjacency.data());
        rebuilt->OptimizeInplace(kOptimizeAttributeSort, adjacency.data(), nullptr, nullptr, nullptr);
        // Swapped in only after all three buffers were written; until then the container keeps its
        // original mesh.
        container->SetMesh(rebuilt);
    } else {
        KeepSubsetsInTableOrder(container, mesh, ranges);
    }
    // Drops the local reference on both paths.
    rebuilt->Release();
}
