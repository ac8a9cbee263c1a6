// A frame of a model's transform tree, and its Direct3D 9 access view (the embedded native
// frame record, whose links always point at the records of the linked engine objects).
#pragma once

#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3DXFrame.h"

class IGFXMeshContainer;

// {06369D22-C208-4139-83E1-D5C424F0D1E9}
inline constexpr GUID IID_IGFXTransformFrame9 = {0x06369d22, 0xc208, 0x4139, {0x83, 0xe1, 0xd5, 0xc4, 0x24, 0xf0, 0xd1, 0xe9}};

class IGFXTransformFrame : public ICoreUnknown {
public:
    ~IGFXTransformFrame() override = default;
    virtual IGFXTransformFrame* GetFirstChild(bool addRef) = 0;
    virtual IGFXTransformFrame* GetSibling(bool addRef) = 0;
    virtual void SetFirstChild(IGFXTransformFrame* frame) = 0;   // releases the old, references the new
    virtual void SetSibling(IGFXTransformFrame* frame) = 0;
    virtual void AddChild(IGFXTransformFrame* frame) = 0;        // at the end of the child chain
    virtual void AddSibling(IGFXTransformFrame* frame) = 0;      // at the end of the sibling chain
    virtual void SetMeshContainer(IGFXMeshContainer* container) = 0;
    virtual IGFXMeshContainer* GetMeshContainer() = 0;           // one reference
    virtual HRESULT SetName(const char* name) = 0;               // copied
    virtual const char* GetName() = 0;                           // null when unnamed
    virtual void SetTransform(const D3DXMATRIX* matrix) = 0;
    virtual void GetTransform(D3DXMATRIX* out) = 0;
    virtual void GetCombinedTransform(D3DXMATRIX* out) = 0;
    virtual D3DXMATRIX* GetCombinedTransformPointer() = 0;
    virtual void GetAuxiliaryTransform(D3DXMATRIX* out) = 0;
    // Combined = local x parent (identity for null), down the siblings and children.
    virtual void UpdateTransforms(const D3DXMATRIX* parent) = 0;
    virtual void Dump(const char* prefix) = 0;
    virtual IGFXTransformFrame* DeepClone() = 0;                 // one reference
    // The first frame named exactly so, the sibling chain searched before the children; one reference.
    virtual IGFXTransformFrame* FindFrame(const char* name) = 0;
    virtual bool ContainsFrame(IGFXTransformFrame* frame) = 0;
    virtual void RemoveFrame(IGFXTransformFrame* frame) = 0;
};

class IGFXTransformFrame9 : public ICoreUnknown {
public:
    virtual D3DXFRAME* GetNativeFrame() = 0;   // the embedded record; no reference involved
};
