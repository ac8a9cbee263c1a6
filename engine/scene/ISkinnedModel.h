// One loaded skinned model shared by every node that shows it, and the bone attachments of a node.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"
#include "engine/scene/CBoundBox.h"

class CFrameHierarchyWrapper;
class CScene;
class IGFXTransformFrame;
class ISceneNode;
class ISkinnedModelWorkingPalette;
struct D3DXMATRIX;

// {A3D6F1B2-6C4E-4E0A-8F57-2B9C31D7E4A1}
inline constexpr GUID IID_ISkinnedModel = {0xa3d6f1b2, 0x6c4e, 0x4e0a, {0x8f, 0x57, 0x2b, 0x9c, 0x31, 0xd7, 0xe4, 0xa1}};
// {C17E4A08-93B5-4D2C-A6F0-5E81B2C9D3F4}
inline constexpr GUID IID_IBoneNodeAttachmentSet = {0xc17e4a08, 0x93b5, 0x4d2c, {0xa6, 0xf0, 0x5e, 0x81, 0xb2, 0xc9, 0xd3, 0xf4}};
// CalcBoundingBox off the render thread while it draws: the box is worked out there.
inline constexpr HRESULT kBoxPending = static_cast<HRESULT>(0x8000000Au);

class ISkinnedModel : public ICoreUnknown {
public:
    ~ISkinnedModel() override = default;
    virtual void SetName(const char* name) = 0;
    virtual const char* GetName() = 0;
    virtual void SetFileName(const char* name) = 0;
    virtual const char* GetFileName() = 0;
    virtual void SetWorkingPalette(ISkinnedModelWorkingPalette* palette) = 0;
    virtual ISkinnedModelWorkingPalette* GetWorkingPalette() = 0;   // one reference, or null
    // Takes the file's hierarchy wrapper from the resource manager (still loading counts) and
    // queues the bounding-box task; E_FAIL when no wrapper can be had.
    virtual HRESULT Load() = 0;
    virtual CFrameHierarchyWrapper* GetFrameHierarchy() = 0;         // one reference, or null
    virtual void GetBoundingBox(CBoundBox* out) = 0;
    virtual uint32_t GetPaletteSize() = 0;
    virtual D3DXMATRIX* GetPaletteMatrix(uint32_t index) = 0;
    virtual D3DXMATRIX* GetPaletteMatrices() = 0;
    // Merges every mesh's box, in its frame's combined space; E_FAIL until the hierarchy is loaded.
    // Off the render thread while it draws, the box is merged there instead (kBoxPending) and is
    // read once it has been stored.
    virtual HRESULT CalcBoundingBox() = 0;
};

class IBoneNodeAttachmentSet : public ICoreUnknown {
public:
    ~IBoneNodeAttachmentSet() override = default;
    // Detaches the bone, then (with a node) takes the node from its parent and attaches it: 1;
    // without a node: 0.
    virtual int AttachNode(IGFXTransformFrame* bone, ISceneNode* node, float scaleX, float scaleY, float scaleZ,
                           float yaw, float pitch, float roll) = 0;
    virtual int AttachNodeDefault(IGFXTransformFrame* bone, ISceneNode* node) = 0;
    virtual ISceneNode* GetAttachedNode(IGFXTransformFrame* bone) = 0;   // one reference, or null
    virtual void GetScale(IGFXTransformFrame* bone, float* x, float* y, float* z) = 0;   // 0s without an entry
    virtual void GetRotation(IGFXTransformFrame* bone, float* yaw, float* pitch, float* roll) = 0;
    virtual void SetScale(IGFXTransformFrame* bone, float x, float y, float z) = 0;
    virtual void SetRotation(IGFXTransformFrame* bone, float yaw, float pitch, float roll) = 0;
    virtual HRESULT Detach(IGFXTransformFrame* bone) = 0;   // E_FAIL without an entry
    virtual HRESULT DetachAll() = 0;
    // Draws each shown node under its bone's combined matrix, rotation and scale.
    virtual HRESULT Render(CScene* scene) = 0;
    virtual void SetName(const char* name) = 0;
    virtual const char* GetName() = 0;
    virtual void SetTag(const char* tag) = 0;
    virtual const char* GetTag() = 0;
};

// A model of that name and file with one reference for the caller, or null.
ISkinnedModel* CreateSkinnedModel(const char* name, const char* fileName);
// An empty attachment set with one reference for the caller, or null.
IBoneNodeAttachmentSet* CreateBoneNodeAttachmentSet(const char* name, const char* tag);
