// The factory through which the model reader builds a frame tree: frames and mesh containers
// made by the renderer, skinned meshes prepared for the device with the working palette.
#pragma once

#include "engine/render/ICoreUnknown.h"
#include "engine/render/IGFXMeshContainer.h"

class IGFXTransformFrame;
class ISkinnedModelWorkingPalette;

// {661D021F-B37A-42BE-A075-EB9B17A48E71}
inline constexpr GUID IID_IGFXAllocateHierarchy = {0x661d021f, 0xb37a, 0x42be, {0xa0, 0x75, 0xeb, 0x9b, 0x17, 0xa4, 0x8e, 0x71}};

class IGFXAllocateHierarchy : public ICoreUnknown {
public:
    ~IGFXAllocateHierarchy() override = default;
    virtual HRESULT CreateFrame(const char* name, IGFXTransformFrame** out) = 0;
    virtual HRESULT CreateMeshContainer(const char* name, IGFXMesh* mesh, const CXFileMaterialList* materials,
                                        const DWORD* adjacency, IGFXSkinInfo* skin, IGFXMeshContainer** out) = 0;
    virtual HRESULT DestroyFrame(IGFXTransformFrame* frame) = 0;
    virtual HRESULT DestroyMeshContainer(IGFXMeshContainer* container) = 0;
    virtual void SetWorkingPalette(ISkinnedModelWorkingPalette* palette) = 0;
};
