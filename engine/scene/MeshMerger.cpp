// The mesh merger: one model-space vertex set and per-slot, per-texture geometry sets.
#include "engine/scene/MeshMerger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/ModelBatchLayouts.h"
#include "platform/d3d9/D3DXMath.h"

namespace {

// Flattens the meshes of a frame hierarchy into one model-space vertex block and one index block,
// and draws the result piece by piece. SetHierarchy, and SetVertexLayout if a fixed layout is
// wanted, come before Merge, which gathers the sources, sizes the output, allocates GPU buffers or
// memory arrays and has MergeInto fill them. MergeInto also builds the geometry sets, each a run
// of triangles with its textures. For GPU output, BindGeometry sets the buffers that
// DrawGeometrySet then draws from. A failure after the sources are gathered empties the merger,
// hierarchy included.
constexpr uint32_t kMesh32BitIndices = 0x1;   // engine mesh option

// Takes the pointer by reference and nulls it, so dropping the same member twice releases it only
// once.
template <class T>
void Drop(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

// Adds no reference; an object of another kind gives null, just like a missing one.
CTextureWrapper* TextureOf(ICoreUnknown* object)
{
    return object ? dynamic_cast<CTextureWrapper*>(object) : nullptr;
}

// Takes the reference a geometry set keeps; ~MeshGeometrySet gives it back.
CTextureWrapper* Held(CTextureWrapper* texture)
{
    if (texture) texture->AddRef();
    return texture;
}

// The resource manager keeps a declaration's element array by pointer and may rebuild the
// declaration from it after the merger has gone: element arrays live for the process, one per
// distinct layout.
const GFXInputElement* LastingElements(const std::vector<GFXInputElement>& elements)
{
    // Each entry is a separately allocated vector, so growing the outer list moves only the owning
    // pointers and the arrays already handed out stay where they are. The lock covers both the
    // search and the insertion, so two threads cannot add the same layout twice.
    static std::mutex lock;
    static std::vector<std::unique_ptr<std::vector<GFXInputElement>>> kept;
    const std::lock_guard<std::mutex> guard(lock);
    for (const auto& entry : kept)
        if (entry->size() == elements.size() &&
            std::memcmp(entry->data(), elements.data(), elements.size() * sizeof(GFXInputElement)) == 0)
            return entry->data();
    kept.push_back(std::make_unique<std::vector<GFXInputElement>>(elements));
    return kept.back()->data();
}

} // namespace

MeshGeometrySet::~MeshGeometrySet()
{
    Drop(diffuse);
    Drop(specular);
    Drop(normal);
}

// One mesh of the hierarchy with what the merge needs of it.
struct MeshMerger::Source {
    IGFXMeshContainer* container = nullptr;   // one reference
    IGFXMesh* mesh = nullptr;                 // one reference
    D3DXMATRIX transform;
    std::vector<GFXAttributeRange> ranges;
    std::vector<GFXInputElement> elements;    // without the end marker
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    uint32_t vertexSize = 0;
    bool index32 = false;
};

MeshMerger::~MeshMerger() { Clear(); }

// Copies the elements of stream 0 up to the end marker (usage -1), which the array must therefore
// have. Null or an empty list clears the layout, and Merge then copies each mesh's vertices byte
// for byte in their own layout.
void MeshMerger::SetVertexLayout(const GFXInputElement* elements)
{
    m_layout.clear();
    for (const GFXInputElement* e = elements; e && e->usage != -1; ++e)
        if (e->stream == 0) m_layout.push_back(*e);
}

HRESULT MeshMerger::SetHierarchy(CFrameHierarchyWrapper* hierarchy)
{
    // The new reference is taken before the old one is dropped, so setting the hierarchy already
    // held cannot destroy it.
    if (hierarchy) hierarchy->AddRef();
    Drop(m_hierarchy);
    m_hierarchy = hierarchy;
    return S_OK;
}

// The set stays the merger's own: the pointer is valid until the next Merge or Clear deletes the
// sets.
const MeshGeometrySet* MeshMerger::GetGeometrySet(uint32_t index) const
{
    return index < m_sets.size() ? m_sets[index] : nullptr;
}

int32_t MeshMerger::GetGeometrySetAttribute(uint32_t index) const
{
    return index < m_sets.size() ? m_sets[index]->attributeId : -1;
}

// Asks the hierarchy rather than the merged data, so it can answer a count before Merge has run
// and falls to 0 once the hierarchy is dropped.
uint32_t MeshMerger::GetVertexCount() const { return m_hierarchy ? m_hierarchy->GetTotalVertices() : 0; }

// Drops what Merge produced but keeps the hierarchy, the wanted layout and the target, so Merge
// can run again without new set-up.
void MeshMerger::ReleaseResults()
{
    Drop(m_vertexBuffer);
    Drop(m_indexBuffer);
    Drop(m_declaration);
    m_elements.clear();
    for (MeshGeometrySet* set : m_sets) delete set;
    m_sets.clear();
    m_vertexArray.clear();
    // clear() alone keeps the capacity; this asks for the memory itself to be given back.
    m_vertexArray.shrink_to_fit();
    m_indexArray.clear();
    m_indexArray.shrink_to_fit();
    m_vertexCount = m_indexCount = m_stride = 0;
    m_index32 = false;
    m_merged = false;
}

HRESULT MeshMerger::Clear()
{
    ReleaseResults();
    Drop(m_hierarchy);
    return S_OK;
}

// Clears the hierarchy as well, so after a failure SetHierarchy must be called again before Merge
// can do anything.
HRESULT MeshMerger::Fail()
{
    Clear();
    return E_FAIL;
}

// Walks each render frame's chain of mesh containers and records every mesh with the frame's
// combined matrix. The order of the sources fixes the merged vertex numbering, which both passes
// of MergeInto rely on. Answers false when no mesh was found.
bool MeshMerger::CollectSources(std::vector<Source>& sources)
{
    for (IGFXTransformFrame* frame : m_hierarchy->GetRenderFrames()) {
        if (!frame) continue;
        D3DXMATRIX transform;
        frame->GetCombinedTransform(&transform);
        IGFXMeshContainer* container = frame->GetMeshContainer();
        while (container) {
            if (IGFXMesh* mesh = container->GetMesh()) {
                Source source;
                source.container = container;
                // The source needs its own reference, because the walk releases the one it holds
                // when it moves on. The mesh reference from GetMesh is passed to the source as it
                // is.
                container->AddRef();
                source.mesh = mesh;
                source.transform = transform;
                source.vertexCount = mesh->GetNumVertices();
                source.faceCount = mesh->GetNumFaces();
                source.vertexSize = mesh->GetNumBytesPerVertex();
                source.index32 = (mesh->GetOptions() & kMesh32BitIndices) != 0;
                // The container's table as drawn; a mesh sorted since then answers its own.
                for (uint32_t r = 0; const GFXAttributeRange* range = container->GetAttributeRange(r); ++r)
                    source.ranges.push_back(*range);
                // Reads the mesh's own table in two calls, the first for the count and the second
                // for the entries. If the second fails, the list is cut back to empty and the mesh
                // adds vertices but no triangles.
                uint32_t count = 0;
                if (source.ranges.empty() && SUCCEEDED(mesh->GetAttributeTable(nullptr, &count)) && count) {
                    source.ranges.resize(count);
                    if (FAILED(mesh->GetAttributeTable(source.ranges.data(), &count))) count = 0;
                    source.ranges.resize(count);
                }
                // GetDeclaration hands over an array that is freed here once copied. The end
                // marker is left out of the copy, so loops over the elements need no test for it.
                GFXInputElement* elements = nullptr;
                const int32_t elementCount = mesh->GetDeclaration(&elements);
                for (int32_t i = 0; elements && i < elementCount && elements[i].usage != -1; ++i)
                    source.elements.push_back(elements[i]);
                delete[] elements;
                sources.push_back(std::move(source));
            }
            // Fetched before the release, since the current container may go away with its last
            // reference.
            IGFXMeshContainer* next = container->GetNextMeshContainer();
            container->Release();
            container = next;
        }
    }
    return !sources.empty();
}

namespace {

// Transforms one mesh's copied vertices into model space through its own element offsets:
// positions by the frame's matrix, normals, tangents and binormals by its rotation and scale,
// normalised again.
void TransformVertices(uint8_t* vertices, uint32_t count, uint32_t stride, const std::vector<GFXInputElement>& elements,
                       const D3DXMATRIX& transform, uint32_t vertexSize)
{
    for (const GFXInputElement& e : elements) {
        const bool position = e.usage == GFXDU_POSITION;
        const bool direction = e.usage == GFXDU_NORMAL || e.usage == GFXDU_TANGENT || e.usage == GFXDU_BINORMAL;
        if (e.stream != 0 || (!position && !direction)) continue;
        // Only plain float vectors are transformed; packed formats keep their source values.
        if (e.format != GFXEF_FLOAT3 && e.format != GFXEF_FLOAT4) continue;
        // Twelve bytes are the three floats read and written below. With 32-byte vertices an
        // element at offset 20 just fits, while one at 24 is skipped.
        if (e.offset < 0 || static_cast<uint32_t>(e.offset) + 12 > vertexSize) continue;
        for (uint32_t v = 0; v < count; ++v) {
            uint8_t* at = vertices + static_cast<size_t>(v) * stride + e.offset;
            D3DXVECTOR3 value, result;
            // Copied out and back because the byte address need not be aligned for a float vector.
            // Only three floats are written, so the fourth of a FLOAT4 element keeps its value.
            std::memcpy(&value, at, sizeof(value));
            if (position) {
                D3DXVec3TransformCoord(&result, &value, &transform);
            } else {
                D3DXVec3TransformNormal(&result, &value, &transform);
                // A zero-length result is left alone, as it has no direction to normalise.
                if (D3DXVec3Length(&result) > 0.0f) D3DXVec3Normalize(&result, &result);
            }
            std::memcpy(at, &result, sizeof(result));
        }
    }
}

// A run of a slot's triangles waiting for its record.
struct PendingRecord {
    int32_t attributeId;
    uint32_t start;   // in triangles, within the slot's indices
    uint32_t count;
    CTextureWrapper* diffuse;
    CTextureWrapper* specular;
    CTextureWrapper* normal;
};

// Collects one slot's indices and the run of triangles still open. A slot is a position in a
// mesh's range table, not an attribute id: the first range of every mesh goes to slot 0, the
// second to slot 1.
struct SlotState {
    std::vector<uint32_t> indices;
    uint32_t pending = 0;
    uint32_t start = 0;
    bool started = false;   // a range has set the current textures
    int32_t attributeId = -1;
    CTextureWrapper* diffuse = nullptr;   // not held: the containers hold them while the merge runs
    CTextureWrapper* specular = nullptr;
    CTextureWrapper* normal = nullptr;
    std::vector<PendingRecord> records;

    // Ends the open run and starts the next where it stops. Ranges of 10 and 6 triangles with one
    // diffuse picture, then 4 with another, give records (start 0, count 16) and (start 16, count
    // 4). With nothing pending it records nothing, so an extra call does no harm. Attribute id,
    // specular and normal are those of the run's last range.
    void Close()
    {
        if (pending) records.push_back({attributeId, start, pending, diffuse, specular, normal});
        start += pending;
        pending = 0;
    }
};

} // namespace

// Expects zeroed vertex memory sized by Merge, because elements a mesh lacks are not written and
// stay zero. Works in two passes over the sources in the same order, vertices and then indices, so
// that each mesh's base number matches the place of its vertices. False means a geometry set could
// not be allocated; those already made stay in m_sets for Merge to clear.
bool MeshMerger::MergeInto(std::vector<Source>& sources, uint8_t* vertices, uint8_t* indices)
{
    // First pass: every mesh's vertices in model space, in the merged layout.
    uint32_t slotCount = 0;
    const std::vector<GFXInputElement>* widest = nullptr;
    uint32_t widestSize = 0;
    uint8_t* out = vertices;
    std::vector<uint8_t> moved;
    for (Source& s : sources) {
        slotCount = std::max(slotCount, static_cast<uint32_t>(s.ranges.size()));
        void* data = nullptr;
        if (s.vertexCount && SUCCEEDED(s.mesh->LockVertexBuffer(GFXMAP_READ, &data)) && data) {
            // The transform works on a copy, which leaves the shared mesh unchanged and lets its
            // buffer be unlocked at once.
            moved.assign(static_cast<const uint8_t*>(data),
                         static_cast<const uint8_t*>(data) + static_cast<size_t>(s.vertexCount) * s.vertexSize);
            s.mesh->UnlockVertexBuffer();
            TransformVertices(moved.data(), s.vertexCount, s.vertexSize, s.elements, s.transform, s.vertexSize);
            for (uint32_t v = 0; v < s.vertexCount; ++v) {
                const uint8_t* from = moved.data() + static_cast<size_t>(v) * s.vertexSize;
                uint8_t* to = out + static_cast<size_t>(v) * m_stride;
                if (m_layout.empty()) {
                    // Without a wanted layout the stride is the largest source vertex, so a
                    // shorter vertex is copied whole and the rest of its place stays zero.
                    std::memcpy(to, from, std::min(s.vertexSize, m_stride));
                    continue;
                }
                // Elements are paired by usage and usage index, and the first match ends the
                // search even if its format cannot be copied.
                for (const GFXInputElement& want : m_layout) {
                    for (const GFXInputElement& have : s.elements) {
                        if (have.stream != 0 || have.usage != want.usage || have.usageIndex != want.usageIndex) continue;
                        // Float formats of different length share their leading components: FLOAT3
                        // into FLOAT4 copies 12 bytes and leaves the fourth float zero, FLOAT4
                        // into FLOAT3 drops the last. Any other mismatch copies nothing, as no
                        // conversion is done.
                        const uint32_t size = std::min(InputElementSize(have.format), InputElementSize(want.format));
                        if (have.format == want.format || (have.format >= GFXEF_FLOAT1 && have.format <= GFXEF_FLOAT4 &&
                                                           want.format >= GFXEF_FLOAT1 && want.format <= GFXEF_FLOAT4)) {
                            if (have.offset + size <= s.vertexSize && want.offset + size <= m_stride)
                                std::memcpy(to + want.offset, from + have.offset, size);
                        }
                        break;
                    }
                }
            }
        }
        // Advances even when the mesh could not be locked; otherwise the vertices of later meshes
        // would no longer sit where their rebased indices point.
        out += static_cast<size_t>(s.vertexCount) * m_stride;
        // With no wanted layout the largest vertex's elements describe the merged buffer; on a tie
        // the first mesh wins.
        if (!s.elements.empty() && s.vertexSize > widestSize) {
            widestSize = s.vertexSize;
            widest = &s.elements;
        }
    }
    std::vector<GFXInputElement> wanted = m_layout;
    if (!wanted.empty()) widest = &wanted;

    // Second pass: each attribute range's triangles into its slot, split where the textures change.
    std::vector<SlotState> slots(slotCount);
    uint32_t base = 0;
    for (Source& s : sources) {
        void* data = nullptr;
        // A failed lock leaves data null: the ranges then still set the slot's textures but add no
        // triangles.
        if (!s.ranges.empty() && FAILED(s.mesh->LockIndexBuffer(GFXMAP_READ, &data))) data = nullptr;
        for (size_t r = 0; r < s.ranges.size(); ++r) {
            const GFXAttributeRange& range = s.ranges[r];
            SlotState& slot = slots[r];
            CTextureWrapper* diffuse = TextureOf(s.container->GetChannelObject3(range.attribId, false));
            CTextureWrapper* specular = TextureOf(s.container->GetChannelObject2(range.attribId, false));
            CTextureWrapper* normal = TextureOf(s.container->GetChannelObject1(range.attribId, false));
            // Runs with and without a picture are recorded alike, so untextured parts are drawn
            // whatever their order.
            if (slot.started && diffuse != slot.diffuse) slot.Close();
            slot.attributeId = static_cast<int32_t>(range.attribId);
            slot.diffuse = diffuse;
            slot.specular = specular;
            slot.normal = normal;
            slot.started = true;
            // Worked out in 64 bits so that large face numbers cannot wrap round and pass the
            // range test below.
            const uint64_t first = static_cast<uint64_t>(range.faceStart) * 3;
            const uint64_t count = static_cast<uint64_t>(range.faceCount) * 3;
            // A range reaching past the mesh's faces is skipped whole: with 100 faces, a start of
            // 90 and a count of 12 ends at index 306, beyond 300.
            if (!data || first + count > static_cast<uint64_t>(s.faceCount) * 3) continue;
            for (uint64_t i = 0; i < count; ++i) {
                const uint32_t local = s.index32 ? static_cast<const uint32_t*>(data)[first + i]
                                                 : static_cast<const uint16_t*>(data)[first + i];
                // Turns the mesh's own vertex number into the merged one: after a first mesh of
                // 500 vertices, index 7 of the second becomes 507.
                slot.indices.push_back(local + base);
            }
            slot.pending += range.faceCount;
        }
        if (data) s.mesh->UnlockIndexBuffer();
        base += s.vertexCount;
    }

    // The geometry sets slot by slot, and the slots' indices one after the other.
    uint32_t offset = 0;
    for (size_t slotIndex = 0; slotIndex < slots.size(); ++slotIndex) {
        SlotState& slot = slots[slotIndex];
        // The last run of a slot has no texture change after it to end it, so it is closed here.
        slot.Close();
        for (const PendingRecord& record : slot.records) {
            auto* set = new (std::nothrow) MeshGeometrySet;
            if (!set) {
                DebugMessage("MeshMerger: Could not allocate memory for Attrib Indices");
                return false;
            }
            set->slot = static_cast<int32_t>(slotIndex);
            set->attributeId = record.attributeId;
            set->diffuse = Held(record.diffuse);
            set->specular = Held(record.specular);
            set->normal = Held(record.normal);
            // Records count triangles within their slot, while the draw wants an index in the
            // whole buffer: after 60 indices from earlier slots, a record starting at triangle 16
            // begins at 60 + 48 = 108.
            set->startIndex = offset + 3 * record.start;
            set->triangleCount = record.count;
            m_sets.push_back(set);
        }
        for (size_t i = 0; i < slot.indices.size(); ++i) {
            const size_t at = offset + i;
            if (m_index32) {
                const uint32_t value = slot.indices[i];
                std::memcpy(indices + at * 4, &value, 4);
            } else {
                // The narrowing loses nothing: Merge chooses 16 bits only up to 65535 vertices, so
                // the highest vertex number is 65534.
                const uint16_t value = static_cast<uint16_t>(slot.indices[i]);
                std::memcpy(indices + at * 2, &value, 2);
            }
        }
        offset += static_cast<uint32_t>(slot.indices.size());
    }
    // The indices really written, which can be fewer than the buffer was sized for when ranges
    // were skipped.
    m_indexCount = offset;

    if (widest) {
        m_elements = *widest;
        // The end marker belongs in the array but not in the count, hence size() - 1 below. If no
        // declaration can be had the merge still succeeds, but BindGeometry then answers E_FAIL.
        m_elements.push_back(GFX_INPUT_ELEMENT_END);
        Drop(m_declaration);
        if (CResourceManager* resources = GetResourceManager()) {
            std::string name = "MeshMergerVertDecl";
            AppendUniqueSuffix(name);
            m_declaration = resources->GetVertexDeclaration(name.c_str(), LastingElements(m_elements),
                                                            static_cast<int32_t>(m_elements.size() - 1), true, false);
        }
    }
    return true;
}

// Replaces any earlier results. S_OK does not prove there is something to draw: a hierarchy still
// loading, or one without vertices or triangles, also gives S_OK, with no sets and m_merged false,
// and can be merged again later.
HRESULT MeshMerger::Merge()
{
    if (!m_hierarchy) return E_FAIL;
    CFrameHierarchyWrapper* hierarchy = m_hierarchy;
    hierarchy->AddRef();   // kept while the results are rebuilt
    ReleaseResults();
    if (m_hierarchy->GetRenderFrames().empty()) m_hierarchy->RefreshRenderFrames();

    std::vector<Source> sources;
    const bool found = m_hierarchy->IsLoaded() && CollectSources(sources);
    // Summed in 64 bits so that the size limit further down tests the true totals.
    uint64_t vertexTotal = 0, indexTotal = 0;
    bool index32 = false;
    for (const Source& s : sources) {
        vertexTotal += s.vertexCount;
        for (const GFXAttributeRange& range : s.ranges) indexTotal += static_cast<uint64_t>(range.faceCount) * 3;
        m_stride = std::max(m_stride, s.vertexSize);
        index32 = index32 || s.index32;
    }
    if (!m_layout.empty()) {
        // A wanted layout replaces the source stride with the end of its farthest element: FLOAT3
        // at 0, FLOAT3 at 12 and FLOAT2 at 24 make 32 bytes.
        m_stride = 0;
        for (const GFXInputElement& e : m_layout)
            m_stride = std::max(m_stride, static_cast<uint32_t>(e.offset) + InputElementSize(e.format));
    }
    // Needed before each return from here on; Drop nulls the pointers, so a second call would do
    // nothing.
    auto releaseSources = [&] {
        for (Source& s : sources) {
            Drop(s.mesh);
            Drop(s.container);
        }
    };
    hierarchy->Release();
    if (!found || vertexTotal == 0 || indexTotal == 0 || m_stride == 0) {
        releaseSources();
        ReleaseResults();   // nothing to draw; the hierarchy stays for a later merge
        return S_OK;
    }
    // Wide source indices stay wide, and so do merged sets past what 16 bits can name.
    m_index32 = index32 || vertexTotal > 0xFFFF;
    m_vertexCount = static_cast<uint32_t>(vertexTotal);
    const uint64_t vertexBytes = vertexTotal * m_stride;
    const uint64_t indexBytes = indexTotal * (m_index32 ? 4 : 2);
    // Keeps both sizes within a signed 32-bit integer, so the narrowing casts below lose nothing.
    // A vertex count already cut short above does not survive, because Fail resets it.
    if (vertexBytes > 0x7FFFFFFF || indexBytes > 0x7FFFFFFF) {
        releaseSources();
        return Fail();
    }

    HRESULT result = S_OK;
    if (m_target == kGpuBuffers) {
        CResourceManager* resources = GetResourceManager();
        const std::string model = m_hierarchy->GetPath();
        std::string name = "MeshMergerVertBuffer" + model;
        AppendUniqueSuffix(name);
        m_vertexBuffer = resources ? resources->GetVertexBuffer(name.c_str(), static_cast<uint32_t>(vertexBytes), 0, 0,
                                                                true, false)
                                   : nullptr;
        // The buffer is mapped straight away, so a wrapper that has not finished loading counts as
        // a failure too.
        if (!m_vertexBuffer || !m_vertexBuffer->IsLoaded()) {
            DebugMessage("MeshMerger: Could not create vertex buffer: name: %s verts: %ld, vert size: %ld",
                         name.c_str(), static_cast<long>(vertexTotal), static_cast<long>(m_stride));
            releaseSources();
            return Fail();
        }
        name = "MeshMergerIndexBuffer" + model;
        AppendUniqueSuffix(name);
        m_indexBuffer = resources->GetIndexBuffer(name.c_str(), static_cast<uint32_t>(indexBytes), m_index32, 0, 0,
                                                  true, false);
        if (!m_indexBuffer || !m_indexBuffer->IsLoaded()) {
            DebugMessage("MeshMerger: Could not create index buffer: name: %s indices: %ld, index size: %ld",
                         name.c_str(), static_cast<long>(indexTotal), static_cast<long>(m_index32 ? 4 : 2));
            releaseSources();
            return Fail();
        }
        IGFXBuffer* vb = m_vertexBuffer->GetBuffer(true);
        IGFXBuffer* ib = m_indexBuffer->GetBuffer(true);
        void* vertexData = nullptr;
        void* indexData = nullptr;
        const bool vLocked = vb && SUCCEEDED(vb->Map(GFXMAP_WRITE, &vertexData, true)) && vertexData;
        const bool iLocked = ib && SUCCEEDED(ib->Map(GFXMAP_WRITE, &indexData, true)) && indexData;
        // MergeInto does not check the size of its output, so both buffers must be mapped and
        // large enough before anything is written.
        if (vLocked && iLocked && vb->GetByteSize() >= vertexBytes && ib->GetByteSize() >= indexBytes) {
            std::memset(vertexData, 0, vertexBytes);
            if (!MergeInto(sources, static_cast<uint8_t*>(vertexData), static_cast<uint8_t*>(indexData)))
                result = E_OUTOFMEMORY;
        } else {
            result = E_FAIL;
        }
        // Each buffer is unmapped only if its own map succeeded, since one may have failed without
        // the other.
        if (vLocked) vb->Unmap();
        if (iLocked) ib->Unmap();
        Drop(vb);
        Drop(ib);
        if (SUCCEEDED(result)) m_vertexBuffer->SetVertexCount(static_cast<int32_t>(vertexTotal));
    } else {
        try {
            // Filled with zeros for the same reason the mapped vertex buffer is cleared: MergeInto
            // leaves gaps for missing elements.
            m_vertexArray.assign(vertexBytes, 0);
            m_indexArray.assign(indexBytes, 0);
        } catch (const std::bad_alloc&) {
            releaseSources();
            Clear();
            return E_OUTOFMEMORY;
        }
        if (!MergeInto(sources, m_vertexArray.data(), m_indexArray.data())) result = E_OUTOFMEMORY;
    }
    releaseSources();
    // Throws away half-filled buffers and any sets already made, so no caller can draw part of a
    // model.
    if (FAILED(result)) {
        Clear();
        return result;
    }
    m_merged = true;
    return S_OK;
}

// Sets the declaration, vertex buffer and index buffer on the draw manager, stopping at the first
// failure. A stride of 0 or less means the merged stride. Answers E_FAIL for memory-array output,
// and until all three resources are there and loaded.
HRESULT MeshMerger::BindGeometry(int32_t stride)
{
    CDrawManager* manager = GetDrawManager();
    if (m_target != kGpuBuffers || !manager || !m_declaration || !m_vertexBuffer || !m_indexBuffer ||
        !m_declaration->IsLoaded() || !m_vertexBuffer->IsLoaded() || !m_indexBuffer->IsLoaded())
        return E_FAIL;
    HRESULT hr = manager->SetInputLayout(m_declaration);
    if (SUCCEEDED(hr))
        hr = manager->SetVertexBuffer(0, m_vertexBuffer, 0, stride > 0 ? static_cast<uint32_t>(stride) : m_stride);
    if (SUCCEEDED(hr)) hr = manager->SetIndexBuffer(m_indexBuffer);
    return FAILED(hr) ? hr : S_OK;
}

// Draws one set from the buffers BindGeometry has set; it binds none itself, so that call must
// come first. Without a technique the textures are left alone and only the draw is made.
HRESULT MeshMerger::DrawGeometrySet(uint32_t index, IGFXEffectTechnique* technique, IGFXEffectParameter* diffuse,
                                    IGFXEffectParameter* specular, IGFXEffectParameter* normal)
{
    if (m_target != kGpuBuffers || m_sets.empty()) return E_FAIL;
    if (index >= m_sets.size()) return E_INVALIDARG;
    CDrawManager* manager = GetDrawManager();
    if (!manager) return E_FAIL;
    const MeshGeometrySet& set = *m_sets[index];
    if (technique) {
        const std::pair<CTextureWrapper*, IGFXEffectParameter*> bindings[] = {
            {set.diffuse, diffuse}, {set.specular, specular}, {set.normal, normal}};
        for (const auto& [wrapper, parameter] : bindings) {
            // A missing picture or parameter is passed over, and the parameter keeps the value it
            // had.
            if (!wrapper || !parameter) continue;
            if (IGFXTexture* texture = wrapper->GetTexture(true)) {
                parameter->SetTexture(texture);
                texture->Release();
            } else if (parameter == diffuse) {
                // The picture is still loading: not the picture the last set left bound.
                if (IGFXTexture* neutral = manager->GetNeutralTexture()) parameter->SetTexture(neutral);
            }
        }
        // Comes after the textures are set and before the draw, so that this set is drawn with its
        // own pictures.
        technique->CommitChanges();
    }
    manager->SetPrimitiveTopology(GFXPT_TRIANGLELIST);
    // The indices already hold merged vertex numbers, so no vertex offset is added, and the vertex
    // count given is that of the whole buffer.
    return manager->DrawIndexed(0, set.startIndex, m_vertexCount, set.triangleCount);
}

// Changes no device state; it only tells whether the merger has GPU output as its target and a
// draw manager exists.
HRESULT MeshMerger::EndGeometry()
{
    return (m_target == kGpuBuffers && GetDrawManager()) ? S_OK : E_FAIL;
}
