// The hierarchy allocator: frames and mesh containers made through the renderer, and skinned
// meshes converted for the device with the working palette grown to their palette size.
#pragma once

#include "engine/foundation/CCoreRefCount.h"
#include "engine/render/IGFXAllocateHierarchy.h"

class IRenderer;

class CGFXAllocateHierarchy9 : public IGFXAllocateHierarchy, public CCoreRefCount {
public:
    // Holds the renderer (one reference) until destruction.
    explicit CGFXAllocateHierarchy9(IRenderer* renderer);
    ~CGFXAllocateHierarchy9() override;

    // Answers its own identifier with itself; there is no access interface.
    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    HRESULT CreateFrame(const char* name, IGFXTransformFrame** out) override;
    HRESULT CreateMeshContainer(const char* name, IGFXMesh* mesh, const CXFileMaterialList* materials,
                                const DWORD* adjacency, IGFXSkinInfo* skin, IGFXMeshContainer** out) override;
    HRESULT DestroyFrame(IGFXTransformFrame* frame) override;
    HRESULT DestroyMeshContainer(IGFXMeshContainer* container) override;
    void SetWorkingPalette(ISkinnedModelWorkingPalette* palette) override;

private:
    ISkinnedModelWorkingPalette* m_palette = nullptr;   // one reference
    IRenderer* m_renderer = nullptr;                    // one reference
};
