// The frame-hierarchy wrapper: the loaded tree, its render frames, statistics and material maps.
#include "engine/scene/CFrameHierarchyWrapper.h"

#include <algorithm>
#include <compare>
#include <cstring>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXAllocateHierarchy.h"
#include "engine/render/IGFXAnimationController.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXSkinInfo.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/CXFileMaterial.h"
#include "engine/scene/ISkinnedModelWorkingPalette.h"

namespace {
// Releases and nulls a held pointer, so a later release of the same member does nothing.
template <typename T>
void ReleaseIf(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

// Adds a reference and returns the same pointer, with null passing through. Setters call it before
// ReleaseIf so that assigning the object already held can't destroy it.
template <typename T>
T* Referenced(T* object)
{
    if (object) object->AddRef();
    return object;
}

// The file name and extension of a texture path, whatever its drive and folder.
void SplitFileName(const char* path, std::string* name, std::string* extension)
{
    std::string file = path;
    // Both slash styles are accepted. Only a path without any slash can still begin with a drive,
    // as in "C:brick.dds", which is reduced to "brick.dds".
    const size_t slash = file.find_last_of("\\/");
    if (slash != std::string::npos) file = file.substr(slash + 1);
    else if (file.size() >= 2 && file[1] == ':') file = file.substr(2);
    // The last dot splits the name, so "wall.old.dds" gives "wall.old" and ".dds". Without a dot
    // the extension is empty.
    const size_t dot = file.find_last_of('.');
    *name = dot == std::string::npos ? file : file.substr(0, dot);
    *extension = dot == std::string::npos ? std::string() : file.substr(dot);
}

// Replaces the texture's own folder with the given one and puts the suffix before the extension.
// Folder "art", texture "c:\tex\brick.dds" and suffix "_N" give "art\brick_N.dds".
std::string MakeMapName(const char* folder, const char* texturePath, const char* suffix)
{
    // Without a texture path the result is an empty string, not a name made of the suffix alone.
    if (!texturePath) return std::string();
    std::string name, extension;
    SplitFileName(texturePath, &name, &extension);
    return std::string(folder ? folder : "") + "\\" + name + suffix + extension;
}

std::string TextureFileName(const CXFileMaterial& material)
{
    // The length is bounded by the array size, so a name that fills the array without a terminator
    // is still read correctly.
    return std::string(material.textureFileName, strnlen(material.textureFileName, sizeof material.textureFileName));
}

// The material slots (registered material ids) a container's material list uses, in list order.
template <typename Visit>
void ForEachMaterialSlot(IGFXMeshContainer* container, Visit visit)
{
    // Calls visit with each material's registered id and stops as soon as visit returns false.
    const CXFileMaterialList* materials = nullptr;
    container->GetMaterials(&materials);
    if (!materials) return;
    for (const CXFileMaterial& material : *materials) {
        const int32_t id = FindRegisteredMaterialIDByName(material.name.c_str());
        // A material whose name is not registered has no slot, so it is passed over and the walk
        // goes on.
        if (id < 0) continue;
        if (!visit(static_cast<uint32_t>(id), material)) return;
    }
}

// The sort key of a frame: whether it has materials, then its first material's diffuse object and
// its mesh, which the clones of one container share. Frames without materials sort first.
struct MaterialKey {
    // The defaulted comparison goes through the members in declaration order, so moving one
    // changes how frames are grouped. The two addresses serve only to bring equal objects
    // together; their order can differ from run to run.
    int hasMaterials = 0;
    uintptr_t diffuse = 0;
    uintptr_t mesh = 0;
    auto operator<=>(const MaterialKey&) const = default;
};

// A null frame, a missing container or a container without registered materials gives a key that
// is zero throughout.
MaterialKey KeyOf(IGFXTransformFrame* frame)
{
    MaterialKey key;
    IGFXMeshContainer* container = frame ? frame->GetMeshContainer() : nullptr;
    if (!container) return key;
    ForEachMaterialSlot(container, [&](uint32_t id, const CXFileMaterial&) {
        key.hasMaterials = 1;
        key.diffuse = reinterpret_cast<uintptr_t>(container->GetChannelObject3(id, false));
        // Returning false ends the walk after the first registered material, the only one that
        // counts for the key.
        return false;
    });
    if (key.hasMaterials) {
        if (IGFXMesh* mesh = container->GetMesh()) {
            // The mesh address is used as a plain number and never followed, so the reference can
            // be released at once.
            key.mesh = reinterpret_cast<uintptr_t>(mesh);
            mesh->Release();
        }
    }
    container->Release();
    return key;
}
} // namespace

CFrameHierarchyWrapper::CFrameHierarchyWrapper()
{
    CFrameHierarchyWrapper::Reset();
}

// Shares the source's tree, controller and palette by adding references. With cloneHierarchy the
// tree is then replaced by a deep clone, while the controller and palette stay shared.
CFrameHierarchyWrapper::CFrameHierarchyWrapper(CFrameHierarchyWrapper& source, bool cloneHierarchy)
{
    SetSource(source.GetPath().c_str(), source.GetSourcePack().c_str());
    SetSourceSize(source.GetSourceSize());
    SetImageInfo(&source.GetImageInfo());
    SetWidthHeight(source.GetWidth(), source.GetHeight());
    SetElementCount(source.GetElementCapacity());
    m_root = Referenced(source.m_root);
    m_controller = Referenced(source.m_controller);
    m_palette = Referenced(source.m_palette);
    m_usesMaterialMaps = source.m_usesMaterialMaps;
    m_hasTextures = source.m_hasTextures;
    m_hasSpecularMaps = source.m_hasSpecularMaps;
    m_hasNormalMaps = source.m_hasNormalMaps;
    m_hasSkin = source.m_hasSkin;
    m_maxBoneCombinations = source.m_maxBoneCombinations;
    m_totalVertices = source.m_totalVertices;
    m_totalIndices = source.m_totalIndices;
    m_totalFaces = source.m_totalFaces;
    m_largestVertexSize = source.m_largestVertexSize;
    m_renderFrames = source.m_renderFrames;
    // Copying the vector copies bare pointers, so this wrapper has to add its own reference to
    // each frame; EmptyRenderFrames later releases one per entry.
    for (IGFXTransformFrame* frame : m_renderFrames) Referenced(frame);
    if (cloneHierarchy && m_root) {
        IGFXTransformFrame* clone = m_root->DeepClone();
        ReleaseIf(m_root);
        m_root = clone;
    }
    // Loaded needs both a root and a loaded source, so a clone that came back null leaves the
    // wrapper unloaded.
    SetLoaded(m_root && source.IsLoaded() ? 1 : 0);
}

CFrameHierarchyWrapper::~CFrameHierarchyWrapper()
{
    CFrameHierarchyWrapper::Unload();
}

void CFrameHierarchyWrapper::ClearStatistics()
{
    m_hasTextures = m_hasSpecularMaps = m_hasNormalMaps = m_hasSkin = false;
    m_maxBoneCombinations = m_totalVertices = m_totalIndices = m_totalFaces = m_largestVertexSize = 0;
}

// Releases the references but keeps the slots, now null. Code that walks the list must therefore
// expect null entries until it is cleared.
void CFrameHierarchyWrapper::EmptyRenderFrames()
{
    for (IGFXTransformFrame*& frame : m_renderFrames) ReleaseIf(frame);
}

// Returns the wrapper to its initial state by releasing its own references. Unlike Unload it does
// not pass the tree to the renderer's allocator.
void CFrameHierarchyWrapper::Reset()
{
    ResetParameters();
    ReleaseIf(m_root);
    ReleaseIf(m_controller);
    ReleaseIf(m_palette);
    EmptyRenderFrames();
    m_renderFrames.clear();
    m_usesMaterialMaps = false;
    ClearStatistics();
}

void CFrameHierarchyWrapper::Unload()
{
    if (m_root) {
        const LONG count = m_root->GetRefCount();
        // The wrapper expects to be the sole owner at this point. Other references are only
        // reported, and unloading continues.
        if (count != 1)
            DebugMessage("WARNING: Frame Hierarchy in wrapper: %s has %ld refs", GetPath().c_str(),
                         static_cast<long>(count));
    }
    DestroyHierarchy();
    CGraphicWrapper::Unload();
    m_usesMaterialMaps = false;
    EmptyRenderFrames();
    m_renderFrames.clear();
    ClearStatistics();
    ReleaseIf(m_palette);
    ReleaseIf(m_controller);
}

// The counterpart of ReleaseObject: it loads the tree again only if it is no longer there.
HRESULT CFrameHierarchyWrapper::Restore()
{
    return IsLoaded() ? S_OK : Reload();
}

HRESULT CFrameHierarchyWrapper::ReleaseObject()
{
    // The palette, the material-map flag and the statistics survive this, unlike in Unload.
    DestroyHierarchy();
    return S_OK;
}

void CFrameHierarchyWrapper::DestroyHierarchy()
{
    // Either condition calls for cleanup: a root can exist without the loaded flag, and the flag
    // can be set without a root.
    if (!IsLoaded() && !m_root) return;
    // The render frames go first: their references would otherwise be reported as a leaked tree.
    EmptyRenderFrames();
    if (m_root) {
        // The renderer's allocator releases the tree and reports references that outlive it.
        IGFXAllocateHierarchy* allocator = nullptr;
        CDrawManager* manager = GetDrawManager();
        IRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
        // The allocator is reached through the draw manager's renderer. If any step of that fails,
        // the root is still set and gets a plain Release below.
        if (renderer && SUCCEEDED(renderer->CreateAllocateHierarchy(&allocator)) && allocator) {
            allocator->DestroyFrame(m_root);
            allocator->Release();
            // DestroyFrame has already given up the wrapper's reference, so the pointer is cleared
            // to keep ReleaseIf from releasing it a second time.
            m_root = nullptr;
        }
        ReleaseIf(renderer);
        ReleaseIf(m_root);
    }
    ReleaseIf(m_controller);
    EmptyRenderFrames();
    SetLoaded(0);
}

HRESULT CFrameHierarchyWrapper::Reload()
{
    // A loaded wrapper is left alone, so reading the source again requires ReleaseObject or Unload
    // first.
    if (IsLoaded()) return S_OK;
    CDrawManager* manager = GetDrawManager();
    return manager ? manager->LoadFrameHierarchy(this) : E_FAIL;
}

void CFrameHierarchyWrapper::SetWorkingPalette(ISkinnedModelWorkingPalette* palette)
{
    Referenced(palette);
    ReleaseIf(m_palette);
    m_palette = palette;
    // Setting a palette is what enables material maps, even when the palette is null. It has to
    // happen before LoadMaterialMapsOfHierarchy, which otherwise walks the tree without loading
    // anything.
    m_usesMaterialMaps = true;
}

ISkinnedModelWorkingPalette* CFrameHierarchyWrapper::GetWorkingPalette()
{
    return Referenced(m_palette);
}

void CFrameHierarchyWrapper::SetRootFrame(IGFXTransformFrame* root)
{
    Referenced(root);
    ReleaseIf(m_root);
    m_root = root;
    // The loaded flag follows the root. The render-frame list and statistics are not updated here;
    // RefreshRenderFrames does that.
    SetLoaded(root ? 1 : 0);
}

IGFXTransformFrame* CFrameHierarchyWrapper::GetRootFrame()
{
    return Referenced(m_root);
}

void CFrameHierarchyWrapper::SetAnimationController(IGFXAnimationController* controller)
{
    Referenced(controller);
    ReleaseIf(m_controller);
    m_controller = controller;
}

IGFXAnimationController* CFrameHierarchyWrapper::GetAnimationController()
{
    return Referenced(m_controller);
}

IGFXTransformFrame* CFrameHierarchyWrapper::FindFrame(const char* name)
{
    if (!IsLoaded() || !m_root || !name) return nullptr;
    return m_root->FindFrame(name);
}

void CFrameHierarchyWrapper::UpdateFrameMatrices(const D3DXMATRIX* parent)
{
    if (m_root) m_root->UpdateTransforms(parent);
}

// Links every container of the given frame, its later siblings and all their descendants. Siblings
// are handled by the loop and children by recursion, and a null frame is success.
HRESULT CFrameHierarchyWrapper::SetupBoneMatrices(IGFXTransformFrame* frame)
{
    for (; frame; frame = frame->GetSibling(false)) {
        if (IGFXMeshContainer* container = frame->GetMeshContainer()) {
            // Bones are looked up from the root of the whole tree, not from the current frame,
            // since they can lie in another branch.
            const HRESULT hr = container->LinkBones(m_root);
            container->Release();
            // The first failure ends the walk; containers linked before it stay linked.
            if (FAILED(hr)) return hr;
        }
        const HRESULT hr = SetupBoneMatrices(frame->GetFirstChild(false));
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

IGFXTransformFrame* CFrameHierarchyWrapper::FindRenderFrameByBoneCombination(uint32_t index)
{
    // m_maxBoneCombinations is the largest range count FindRenderFrames saw, so a higher index
    // can't match and the search is skipped.
    if (index >= m_maxBoneCombinations) return nullptr;
    for (IGFXTransformFrame* frame : m_renderFrames) {
        if (!frame) continue;
        IGFXMeshContainer* container = frame->GetMeshContainer();
        if (!container) continue;
        // The index is zero-based. With range counts of 1 and 3 in list order, index 2 selects the
        // second frame, which is returned with a reference for the caller.
        const bool enough = container->GetRangeCount() > index;
        container->Release();
        if (enough) return Referenced(frame);
    }
    return nullptr;
}

std::string CFrameHierarchyWrapper::MakeNormalMapName(const char* folder, const char* texturePath)
{
    return MakeMapName(folder, texturePath, "_N");
}

std::string CFrameHierarchyWrapper::MakeSpecularMapName(const char* folder, const char* texturePath)
{
    return MakeMapName(folder, texturePath, "_S");
}

void CFrameHierarchyWrapper::LoadMaterialMapsOfHierarchy()
{
    if (IsLoaded()) LoadMaterialMaps(m_root, GetFolder().c_str());
}

// Looks for a normal and a specular map beside each registered material's texture and stores them
// in the container's channels 1 and 2, the channels FindRenderFrames later inspects.
void CFrameHierarchyWrapper::LoadMaterialMaps(IGFXTransformFrame* frame, const char* folder)
{
    if (!frame) return;
    IGFXMeshContainer* container = m_usesMaterialMaps ? frame->GetMeshContainer() : nullptr;
    if (container) {
        CResourceManager* resources = AcquireResourceManager();
        ForEachMaterialSlot(container, [&](uint32_t id, const CXFileMaterial& material) {
            const std::string file = TextureFileName(material);
            const std::string normalName = MakeNormalMapName(folder, file.c_str());
            const std::string specularName = MakeSpecularMapName(folder, file.c_str());
            CTextureWrapper* normal = resources ? resources->GetTexture(normalName.c_str(), true, false, false, 1) : nullptr;
            CTextureWrapper* specular =
                resources ? resources->GetTexture(specularName.c_str(), true, false, false, -1) : nullptr;
            // Null is stored when a map was not found, which also replaces whatever the slot held
            // before.
            container->SetChannelObject1(id, normal ? static_cast<ICoreUnknown*>(normal) : nullptr);
            container->SetChannelObject2(id, specular ? static_cast<ICoreUnknown*>(specular) : nullptr);
            // The container needs its own references, because the ones from the resource manager
            // end here.
            if (normal) normal->Release();
            if (specular) specular->Release();
            // Unlike the search in KeyOf, this visits every registered material.
            return true;
        });
        // Balances AcquireResourceManager, and only when it returned a manager.
        if (resources) ReleaseResourceManager();
        container->Release();
    }
    LoadMaterialMaps(frame->GetSibling(false), folder);
    LoadMaterialMaps(frame->GetFirstChild(false), folder);
}

void CFrameHierarchyWrapper::RefreshRenderFrames()
{
    if (!IsLoaded()) return;
    // FindRenderFrames only adds to totals and raises maxima, so old numbers would be counted
    // twice without this reset.
    ClearStatistics();
    EmptyRenderFrames();
    FindRenderFrames(m_root);
}

// Collects each frame whose container has a mesh, each with a reference, and gathers the
// statistics on the way.
void CFrameHierarchyWrapper::FindRenderFrames(IGFXTransformFrame* frame)
{
    if (!frame) return;
    if (IGFXMeshContainer* container = frame->GetMeshContainer()) {
        if (IGFXMesh* mesh = container->GetMesh()) {
            m_renderFrames.push_back(Referenced(frame));
            m_totalVertices += mesh->GetNumVertices();
            m_totalFaces += mesh->GetNumFaces();
            GFXInputElement* elements = nullptr;
            const int32_t count = mesh->GetDeclaration(&elements);
            // Only the element count is used, as a sign that the layout could be read; the array
            // it comes with belongs to this method.
            delete[] elements;
            IGFXBuffer* indices = nullptr;
            if (count >= 0 && SUCCEEDED(mesh->GetIndexBuffer(&indices)) && indices) {
                // The index count is derived from the buffer's size: 600 bytes add 300 indices at
                // 16 bits each or 150 at 32 bits.
                m_largestVertexSize = std::max(m_largestVertexSize, mesh->GetNumBytesPerVertex());
                // Bit 0 of the mesh options: 32-bit indices.
                m_totalIndices += indices->GetByteSize() / ((mesh->GetOptions() & 0x1) ? 4 : 2);
                indices->Release();
            } else {
                DebugMessage("ERROR: (CFrameHierarchyWrapper) Failed to retrieve a mesh input layout during "
                             "::FindRenderFrames.");
            }
            mesh->Release();
        }
        // Done outside the mesh test, so a container without a mesh also counts towards the
        // maximum.
        m_maxBoneCombinations = std::max(m_maxBoneCombinations, container->GetRangeCount());
        if (!m_hasTextures) {
            ForEachMaterialSlot(container, [&](uint32_t id, const CXFileMaterial&) {
                if (container->GetChannelObject3(id, false)) m_hasTextures = true;
                if (container->GetChannelObject2(id, false)) m_hasSpecularMaps = true;
                if (container->GetChannelObject1(id, false)) m_hasNormalMaps = true;
                // Ends the walk over this container once all three kinds have been seen, as
                // further slots can't change the flags.
                return !(m_hasTextures && m_hasSpecularMaps && m_hasNormalMaps);
            });
        }
        if (IGFXSkinInfo* skin = container->GetSkinInfo()) {
            m_hasSkin = true;
            skin->Release();
        }
        container->Release();
    }
    // Siblings come before children, which fixes the list order that
    // FindRenderFrameByBoneCombination searches.
    FindRenderFrames(frame->GetSibling(false));
    FindRenderFrames(frame->GetFirstChild(false));
}

// Brings frames with the same diffuse object and mesh next to each other, with null frames and
// those without materials first. Keys are computed anew for each comparison, and frames with equal
// keys may end up in any order.
void CFrameHierarchyWrapper::SortRenderFramesByMaterial(std::vector<IGFXTransformFrame*>& frames)
{
    std::sort(frames.begin(), frames.end(),
              [](IGFXTransformFrame* a, IGFXTransformFrame* b) { return KeyOf(a) < KeyOf(b); });
}
