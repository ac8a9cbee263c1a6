// The hierarchy allocator: frames and mesh containers made through the renderer, and skinned
// meshes converted for the device with the working palette grown to their palette size.
#include "engine/render/CGFXAllocateHierarchy9.h"

#include <algorithm>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshBuffer.h"
#include "engine/render/IGFXSkinInfo.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/CXFileMaterial.h"
#include "engine/scene/ISkinnedModelWorkingPalette.h"

namespace {
// Builds the parts of a model hierarchy: frames and mesh containers come from the renderer, are
// filled here and go to the caller, who owns the reference. A skinned mesh takes a longer path, in
// which its bone offsets are handed over, the mesh is converted for indexed blending, the shared
// working palette is enlarged when too small, and the converted mesh replaces the source in the
// container. SetWorkingPalette must come before CreateMeshContainer, which fails without a palette
// even for a mesh with no skin.
constexpr uint32_t kMaxPaletteSize = 64;
}

CGFXAllocateHierarchy9::CGFXAllocateHierarchy9(IRenderer* renderer) : m_renderer(renderer)
{
    if (m_renderer) m_renderer->AddRef();
}

CGFXAllocateHierarchy9::~CGFXAllocateHierarchy9()
{
    SafeRelease(m_palette);
    SafeRelease(m_renderer);
}

bool CGFXAllocateHierarchy9::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    *out = nullptr;
    if (id != IID_IGFXAllocateHierarchy) return false;
    *out = static_cast<IGFXAllocateHierarchy*>(this);
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return true;
}

HRESULT CGFXAllocateHierarchy9::CreateFrame(const char* name, IGFXTransformFrame** out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!m_renderer) return E_FAIL;
    IGFXTransformFrame* frame = nullptr;
    m_renderer->CreateTransformFrame(&frame);
    if (!frame) {
        EchoDebugMessage("ERROR: (CGFXAllocateHierarchy) Unable to allocate memory for a new transform frame.");
        return E_OUTOFMEMORY;
    }
    frame->SetName(name);
    *out = frame;
    return S_OK;
}

HRESULT CGFXAllocateHierarchy9::CreateMeshContainer(const char* name, IGFXMesh* mesh,
                                                    const CXFileMaterialList* materials, const DWORD* adjacency,
                                                    IGFXSkinInfo* skin, IGFXMeshContainer** out)
{
    if (!m_palette || !m_renderer) return E_FAIL;
    IGFXMeshContainer* container = nullptr;
    m_renderer->CreateMeshContainer(&container);
    if (!container) {
        EchoDebugMessage("ERROR: (CSkinnedModelHierarchyAllocator) Unable to allocate memory for a new skinned mesh contianer.");
        return E_OUTOFMEMORY;
    }
    container->SetName(name);
    container->SetMesh(mesh);
    container->SetAdjacency(adjacency);   // copied: three entries per face of the mesh just set
    // IDs start at 0, so the highest ID plus one is the channel count: 7 gives 8 channels, -1
    // gives 0. The clamp runs before the cast, because a negative sum would turn into a huge
    // unsigned count.
    const uint32_t channels = static_cast<uint32_t>(std::max<int32_t>(GetMaxRegisteredMaterialID() + 1, 0));
    container->AllocateChannelObjects1(channels);
    container->AllocateChannelObjects2(channels);
    container->AllocateChannelObjects3(channels);
    container->SetMaterials(materials);
    container->SetSkinInfo(skin);

    // Common success exit. A caller that passes no out pointer still gets S_OK, and the container
    // is released here since nobody else would own it.
    auto handOut = [&] {
        if (out) *out = container;
        else container->Release();
        return S_OK;
    };
    if (!skin) {
        container->RefreshAttributeTable();
        return handOut();
    }

    const uint32_t bones = skin->GetNumBones();
    if (!container->SetNumBoneOffsets(bones)) {
        DestroyMeshContainer(container);
        return E_OUTOFMEMORY;
    }
    for (uint32_t bone = 0; bone < bones; ++bone) {
        // A bone without an offset matrix is skipped, so its slot keeps what SetNumBoneOffsets
        // left there.
        const D3DXMATRIX* offset = skin->GetBoneOffsetMatrix(bone);
        if (offset) container->SetBoneOffset(bone, offset);
    }
    // The palette holds one matrix per bone up to the cap: 20 bones give 20, 80 bones give 64.
    const uint32_t paletteSize = std::min(bones, kMaxPaletteSize);
    container->SetPaletteSize(paletteSize);
    // With a skin but no mesh there is nothing to convert; the container goes out with bone
    // offsets and palette size alone.
    if (!mesh) return handOut();

    DWORD influences = 0, ranges = 0;
    IGFXMeshBuffer* combinations = nullptr;
    IGFXMesh* converted = nullptr;
    HRESULT hr = skin->ConvertToIndexedBlendedMesh(mesh, paletteSize, adjacency, nullptr, nullptr, nullptr, &influences,
                                                   &ranges, &combinations, &converted);
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CSkinnedModelHierarchyAllocator) Unable to convert a mesh to an indexed, blended mesh.");
        DestroyMeshContainer(container);
        return hr;
    }
    container->SetMaxVertexInfluences(influences);
    container->SetRangeCount(ranges);
    container->SetBoneCombinationBuffer(combinations);   // takes over the conversion's reference

    // The working palette is shared by the containers made here, so it is grown to the largest
    // need and not shrunk for a smaller mesh.
    if (m_palette->GetCapacity() < paletteSize) {
        hr = m_palette->Resize(paletteSize);
        if (FAILED(hr)) {
            EchoDebugMessage("ERROR: (CSkinnedModelHierarchyAllocator) Unable to resize the mesh's working palette.");
            SafeRelease(converted);
            DestroyMeshContainer(container);
            return hr;
        }
    }
    container->SetSkinnedMesh(converted);
    // From here the converted mesh stands in for the source mesh set earlier. The attribute table
    // is refreshed after this swap so that it describes the mesh now in the container.
    container->SetMesh(converted);
    container->RefreshAttributeTable();
    SafeRelease(converted);
    return handOut();
}

HRESULT CGFXAllocateHierarchy9::DestroyFrame(IGFXTransformFrame* frame)
{
    if (!frame) return E_FAIL;
    const char* name = frame->GetName();
    // The name is copied because Release may destroy the frame together with its string, and the
    // leak message below still needs it.
    const std::string text = name ? name : "";
    const LONG left = frame->Release();
    // A count above zero means someone else still holds the frame. That is logged, but the call
    // succeeds all the same.
    if (left != 0)
        EchoDebugMessage("LEAK: %p %s transform frame leaked; %d references.", static_cast<void*>(frame), text.c_str(),
                         static_cast<int>(left));
    return S_OK;
}

// Unlinks the container from its successor before dropping the reference. Null counts as success
// here, while DestroyFrame reports it as a failure.
HRESULT CGFXAllocateHierarchy9::DestroyMeshContainer(IGFXMeshContainer* container)
{
    if (!container) return S_OK;
    container->SetNextMeshContainer(nullptr);
    container->Release();
    return S_OK;
}

void CGFXAllocateHierarchy9::SetWorkingPalette(ISkinnedModelWorkingPalette* palette)
{
    // Taking the new reference first keeps the palette alive when the same one is set again.
    if (palette) palette->AddRef();
    SafeRelease(m_palette);
    m_palette = palette;
}
