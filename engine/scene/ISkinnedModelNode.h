// The scene node that draws one skinned, animated model: its model, effect, lights, map switches,
// bone attachments and the playback of its animation sets.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/ICoreUnknown.h"

class CFrameHierarchyWrapper;
class IBoneNodeAttachmentSet;
class IGFXTransformFrame;
class ISceneNode;
class ISkinnedModel;
struct D3DXVECTOR3;

// {7EBD9B5D-837C-4FA6-90D9-8F412F533BAA}
inline constexpr GUID IID_ISkinnedModelNode = {0x7ebd9b5d, 0x837c, 0x4fa6, {0x90, 0xd9, 0x8f, 0x41, 0x2f, 0x53, 0x3b, 0xaa}};

class ISkinnedModelNode : public ICoreUnknown {
public:
    ~ISkinnedModelNode() override = default;
    virtual void SetModelName(const char* name) = 0;
    virtual void SetAnimationFile(const char* name) = 0;
    virtual void SetEffectFile(const char* name) = 0;
    virtual void SetModel(ISkinnedModel* model) = 0;
    virtual const char* GetModelName() = 0;
    virtual const char* GetAnimationFile() = 0;
    virtual const char* GetEffectFile() = 0;
    virtual ISkinnedModel* GetModel() = 0;   // one reference
    virtual void SetLightDirection(float x, float y, float z) = 0;
    virtual void SetLightAmbient(float r, float g, float b, float a) = 0;
    virtual void SetLightDiffuse(float r, float g, float b, float a) = 0;
    // The named frame's transform becomes transform x scaling; E_INVALIDARG without a name,
    // E_FAIL without hierarchy or frame. The frame belongs to the model every node of it shares:
    // scale while the render thread is not drawing the model (at set-up).
    virtual HRESULT ScaleFrame(const char* frameName, const D3DXVECTOR3* scale) = 0;
    // Scaling x transform, then the hierarchy's combined matrices are recomputed.
    virtual HRESULT ScaleFrameAndUpdate(const char* frameName, float sx, float sy, float sz) = 0;
    virtual HRESULT SetAnimationSpeed(float speed) = 0;
    virtual HRESULT PlayAnimation(const char* name, float blendTime) = 0;
    virtual HRESULT PlayAnimationIndex(int32_t index, float blendTime) = 0;
    virtual HRESULT PlaySecondaryAnimation(const char* name, float blendTime) = 0;
    virtual HRESULT PlaySecondaryAnimationIndex(int32_t index, float blendTime) = 0;
    virtual HRESULT StopAnimation(float blendTime) = 0;
    virtual HRESULT StopSecondaryAnimation(float blendTime) = 0;
    virtual CFrameHierarchyWrapper* GetFrameHierarchy() = 0;   // one reference
    virtual int IsSkinned() = 0;
    virtual int HasDiffuseMap() = 0;
    virtual int HasSpecularMap() = 0;
    virtual int HasNormalMap() = 0;
    // Bone attachments through the node's attachment set: by frame, and by frame name. The first
    // vector (called an offset) is the attachment's scale, as the set stores and draws it.
    virtual HRESULT AttachNode(IGFXTransformFrame* frame, ISceneNode* node, float ox, float oy, float oz, float yaw,
                               float pitch, float roll) = 0;
    virtual HRESULT AttachNode(const char* frame, ISceneNode* node, float ox, float oy, float oz, float yaw,
                               float pitch, float roll) = 0;
    virtual HRESULT AttachNodeDefault(IGFXTransformFrame* frame, ISceneNode* node) = 0;
    virtual HRESULT AttachNodeDefault(const char* frame, ISceneNode* node) = 0;
    virtual ISceneNode* GetAttachedNode(IGFXTransformFrame* frame) = 0;   // one reference
    virtual ISceneNode* GetAttachedNode(const char* frame) = 0;
    virtual void GetAttachmentOffset(IGFXTransformFrame* frame, float* x, float* y, float* z) = 0;
    virtual void GetAttachmentOffset(const char* frame, float* x, float* y, float* z) = 0;
    virtual void GetAttachmentRotation(IGFXTransformFrame* frame, float* yaw, float* pitch, float* roll) = 0;
    virtual void GetAttachmentRotation(const char* frame, float* yaw, float* pitch, float* roll) = 0;
    virtual HRESULT DetachNode(IGFXTransformFrame* frame) = 0;
    virtual HRESULT DetachNode(const char* frame) = 0;
    virtual HRESULT DetachAllNodes() = 0;
    virtual void SetAttachmentSet(IBoneNodeAttachmentSet* set) = 0;
    virtual IBoneNodeAttachmentSet* GetAttachmentSet() = 0;   // one reference
    virtual void SetUseDiffuseMap(int on) = 0;
    virtual int GetUseDiffuseMap() = 0;
    virtual void SetUseSpecularMap(int on) = 0;
    virtual int GetUseSpecularMap() = 0;
    virtual void SetUseNormalMap(int on) = 0;
    virtual int GetUseNormalMap() = 0;
    virtual float GetAnimationTime() = 0;
    virtual void DescribeTracks(std::string* out) = 0;
    virtual uint32_t GetTrackCount() = 0;
    virtual uint32_t CountEnabledTracks() = 0;
    virtual void DescribeAnimationSets(std::string* out) = 0;
    virtual uint32_t GetAnimationSetCount() = 0;
};
