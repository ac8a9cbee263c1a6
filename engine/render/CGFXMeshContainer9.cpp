// A mesh container of a model's frame tree.
#include "engine/render/CGFXMeshContainer9.h"

#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshBuffer.h"
#include "engine/render/IGFXSkinInfo.h"
#include "engine/render/IGFXTransformFrame.h"

// Gathers what one mesh of a frame tree needs: mesh, materials, adjacency, skin, bone data,
// attribute ranges and three channels of reference-counted objects. The order of calls matters:
// SetMesh comes before SetAdjacency and RefreshAttributeTable, SetSkinInfo before LinkBones, and
// SetNumBoneOffsets before SetBoneOffset. Name, adjacency and next container are mirrored in an
// embedded native record. The setters for meshes, skin and next container add a reference, whereas
// SetBoneCombinationBuffer takes over the caller's. The destructor gives back the references still
// held.
CGFXMeshContainer9::~CGFXMeshContainer9()
{
    for (Channel& channel : m_channels) Free(channel);
    SafeRelease(m_skinnedMesh);
    SafeRelease(m_boneCombinations);
    SafeRelease(m_mesh);
    SafeRelease(m_skin);
    SafeRelease(m_next);
}

// E_FAIL means the channel is not allocated, E_INVALIDARG a bad index or a null object. An
// occupied slot can be replaced here but not emptied.
HRESULT CGFXMeshContainer9::SetChannel(Channel& channel, uint32_t index, ICoreUnknown* object)
{
    if (!channel.exists) return E_FAIL;
    if (index >= channel.objects.size() || !object) return E_INVALIDARG;
    object->AddRef();
    SafeRelease(channel.objects[index]);
    channel.objects[index] = object;
    return S_OK;
}

ICoreUnknown* CGFXMeshContainer9::GetChannel(Channel& channel, uint32_t index, bool addRef)
{
    if (index >= channel.objects.size()) return nullptr;
    ICoreUnknown* object = channel.objects[index];
    if (addRef && object) object->AddRef();
    return object;
}

void CGFXMeshContainer9::Free(Channel& channel)
{
    for (ICoreUnknown*& object : channel.objects) SafeRelease(object);
    channel.objects.clear();
    channel.exists = false;
}

// The old contents go first, so they are lost even if the new allocation fails; exists then stays
// false and SetChannel answers E_FAIL.
void CGFXMeshContainer9::Allocate(Channel& channel, uint32_t length)
{
    Free(channel);
    try {
        channel.objects.assign(length, nullptr);
        channel.exists = true;
    } catch (const std::bad_alloc&) {
        channel.objects.clear();
    }
}

HRESULT CGFXMeshContainer9::LinkBones(IGFXTransformFrame* root)
{
    if (!m_skin) return S_OK;
    m_boneMatrices.clear();
    const uint32_t bones = m_skin->GetNumBones();
    try {
        m_boneMatrices.assign(bones, nullptr);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (uint32_t bone = 0; bone < bones; ++bone) {
        IGFXTransformFrame* frame = root ? root->FindFrame(m_skin->GetBoneName(bone)) : nullptr;
        // Entries from the missing bone onward stay null: if bone 2 of 5 is not found, 0 and 1 are
        // linked and 2 to 4 are null.
        if (!frame) return E_FAIL;
        // The frame's reference is dropped next, so this address relies on the frame tree keeping
        // the frame alive; link again after the tree is rebuilt.
        m_boneMatrices[bone] = frame->GetCombinedTransformPointer();
        frame->Release();
    }
    return S_OK;
}

void CGFXMeshContainer9::SetName(const char* name)
{
    m_name = name ? name : "";
    // The record points into m_name, so it must be set again whenever the string changes. A null
    // name stays null in the record rather than becoming empty.
    m_native.Name = name ? m_name.data() : nullptr;
}

void CGFXMeshContainer9::SetMesh(IGFXMesh* mesh)
{
    // The new reference comes first so that setting the mesh already held cannot destroy it.
    if (mesh) mesh->AddRef();
    SafeRelease(m_mesh);
    m_mesh = mesh;
}

IGFXMesh* CGFXMeshContainer9::GetMesh()
{
    if (m_mesh) m_mesh->AddRef();
    return m_mesh;
}

HRESULT CGFXMeshContainer9::SetMaterials(const CXFileMaterialList* materials)
{
    // An absent or empty list leaves the present materials as they are.
    if (!materials || materials->empty()) return S_OK;
    try {
        m_materials = *materials;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void CGFXMeshContainer9::SetAdjacency(const DWORD* adjacency)
{
    m_adjacency.clear();
    m_native.pAdjacency = nullptr;
    if (!adjacency || !m_mesh) return;
    try {
        // The length comes from the mesh at three neighbours per face, so 100 faces read 300
        // DWORDs from the caller; without a mesh the adjacency stays empty.
        m_adjacency.assign(adjacency, adjacency + static_cast<size_t>(m_mesh->GetNumFaces()) * 3);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_native.pAdjacency = m_adjacency.data();
}

void CGFXMeshContainer9::SetSkinInfo(IGFXSkinInfo* skin)
{
    if (skin) skin->AddRef();
    SafeRelease(m_skin);
    m_skin = skin;
}

IGFXSkinInfo* CGFXMeshContainer9::GetSkinInfo()
{
    if (m_skin) m_skin->AddRef();
    return m_skin;
}

void CGFXMeshContainer9::SetNextMeshContainer(IGFXMeshContainer* next)
{
    if (next) next->AddRef();
    SafeRelease(m_next);
    m_next = next;
    D3DXMESHCONTAINER* native = nullptr;
    if (IGFXMeshContainer9* access = QueryAccess<IGFXMeshContainer9>(next, IID_IGFXMeshContainer9)) {
        // The record is embedded in the next container, so the reference in m_next keeps this
        // pointer valid after the access view is released.
        native = access->GetNativeMeshContainer();
        access->Release();
    }
    m_native.pNextMeshContainer = native;
}

IGFXMeshContainer* CGFXMeshContainer9::GetNextMeshContainer()
{
    if (m_next) m_next->AddRef();
    return m_next;
}

// The clone shares mesh, skin, next container and bone combinations by reference and gets its own
// copies of the arrays. The skinned mesh is not carried over. The result holds one reference for
// the caller.
IGFXMeshContainer* CGFXMeshContainer9::Clone()
{
    auto* clone = new (std::nothrow) CGFXMeshContainer9();
    if (!clone) {
        EchoDebugMessage("ERROR: (CSkinnedModelMeshContainer) Unable to allocate memory for a new skinned model mesh container.");
        return nullptr;
    }
    clone->AddRef();
    try {
        if (HasChannelObjects()) {
            for (int i = 0; i < 3; ++i) {
                clone->m_channels[i] = m_channels[i];
                // Copying the vector copies bare pointers, so the clone needs its own reference to
                // each object, which its Free will release.
                for (ICoreUnknown* object : clone->m_channels[i].objects)
                    if (object) object->AddRef();
            }
        }
        clone->m_materials = m_materials;
        clone->SetName(m_native.Name);
        clone->SetMesh(m_mesh);
        clone->m_adjacency = m_adjacency;
        // The pointer has to aim at the clone's own vector, as the original's storage can go away
        // first.
        clone->m_native.pAdjacency = m_native.pAdjacency ? clone->m_adjacency.data() : nullptr;
        clone->SetSkinInfo(m_skin);
        clone->SetNextMeshContainer(m_next);
        if (m_skin) {
            clone->m_boneOffsets = m_boneOffsets;
            clone->m_hasBoneOffsets = m_hasBoneOffsets;
            // These still point into the frames the original was linked to; LinkBones binds the
            // clone to another tree.
            clone->m_boneMatrices = m_boneMatrices;
        }
        clone->m_attributeTable = m_attributeTable;
    } catch (const std::bad_alloc&) {
        clone->Release();
        return nullptr;
    }
    clone->m_paletteSize = m_paletteSize;
    clone->m_maxVertexInfluences = m_maxVertexInfluences;
    clone->m_rangeCount = m_rangeCount;
    clone->m_hasAttributeTable = m_hasAttributeTable;
    if (m_boneCombinations) {
        m_boneCombinations->AddRef();
        clone->m_boneCombinations = m_boneCombinations;
    }
    return clone;
}

void CGFXMeshContainer9::SetSkinnedMesh(IGFXMesh* mesh)
{
    if (mesh) mesh->AddRef();
    SafeRelease(m_skinnedMesh);
    m_skinnedMesh = mesh;
}

IGFXMesh* CGFXMeshContainer9::GetSkinnedMesh()
{
    if (m_skinnedMesh) m_skinnedMesh->AddRef();
    return m_skinnedMesh;
}

GFXAttributeRange* CGFXMeshContainer9::GetAttributeRange(uint32_t index)
{
    // Bounded by the ranges the table holds, which can be fewer than the materials.
    if (!m_hasAttributeTable || index >= m_attributeTable.size()) return nullptr;
    return &m_attributeTable[index];
}

void CGFXMeshContainer9::GetBoneOffset(D3DXMATRIX* out, uint32_t bone)
{
    if (!out) return;
    if (bone < m_boneOffsets.size())
        *out = m_boneOffsets[bone];
    else
        D3DXMatrixIdentity(out);
}

// Returns 1 on success and 0 when memory runs out. Earlier offsets are discarded, and the new ones
// start as the identity.
int32_t CGFXMeshContainer9::SetNumBoneOffsets(uint32_t count)
{
    m_boneOffsets.clear();
    m_hasBoneOffsets = false;
    try {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        m_boneOffsets.assign(count, identity);
    } catch (const std::bad_alloc&) {
        EchoDebugMessage("ERROR: (CD3D9MeshContainer9) Failed to allocate memory in SetNumBoneOffsets. Num bone offsets: %ld",
                         static_cast<long>(count));
        return 0;
    }
    m_hasBoneOffsets = true;
    return 1;
}

// Asks the mesh for its count, then fills a table of that size. Bone combinations should be set
// beforehand, or the range count is overwritten with the table's count.
void CGFXMeshContainer9::RefreshAttributeTable()
{
    m_attributeTable.clear();
    m_hasAttributeTable = false;
    if (!m_boneCombinations) m_rangeCount = 0;
    if (!m_mesh) return;
    uint32_t count = 0;
    if (FAILED(m_mesh->GetAttributeTable(nullptr, &count)) || count == 0) return;
    try {
        m_attributeTable.assign(count, GFXAttributeRange{});
    } catch (const std::bad_alloc&) {
        return;
    }
    if (FAILED(m_mesh->GetAttributeTable(m_attributeTable.data(), &count))) {
        m_attributeTable.clear();
        return;
    }
    // count now holds the number actually copied, so a shorter answer trims the table.
    m_attributeTable.resize(count);
    m_hasAttributeTable = true;
    // A skinned container counts its bone combinations (set with the conversion); a plain one
    // counts the ranges of its table, or the model code would find no range of it to draw.
    if (!m_boneCombinations) m_rangeCount = count;
}

void CGFXMeshContainer9::SetBoneCombinationBuffer(IGFXMeshBuffer* buffer)
{
    if (buffer && buffer == m_boneCombinations) {
        buffer->Release();   // already held: the handed-over reference is not needed
        return;
    }
    SafeRelease(m_boneCombinations);
    m_boneCombinations = buffer;
}

void CGFXMeshContainer9::SetBoneOffset(uint32_t bone, const D3DXMATRIX* matrix)
{
    if (matrix && bone < m_boneOffsets.size()) m_boneOffsets[bone] = *matrix;
}
