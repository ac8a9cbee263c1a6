// A node of a three-dimensional scene: the interface of every drawable object (declared here for
// the renderer core and the game's callers; the scene graph builds the node classes behind it).
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3DXMath.h"

class CBoundBox;
class CScene;

// {5B0E3C1A-6F2D-4E8B-9A47-1C3D5E7F9B20}
inline constexpr GUID IID_ISceneNode = {0x5b0e3c1a, 0x6f2d, 0x4e8b, {0x9a, 0x47, 0x1c, 0x3d, 0x5e, 0x7f, 0x9b, 0x20}};

// Nodes are reference-counted (a new node starts at 0) and asked for their further interfaces (a
// game-object graphic, a candidate figure) with QueryInterface. A node holds one reference to each
// child and a weak pointer to its parent. Transforms use the row-vector convention.
class ISceneNode : public ICoreUnknown {
public:
    virtual const char* GetName() = 0;
    virtual void SetName(const char* name) = 0;
    virtual bool NameEquals(ISceneNode* other) = 0;
    virtual HRESULT Update(float seconds) = 0;
    // A hidden node answers false; with children, any dirty descendant makes the node dirty.
    virtual bool IsDirty(bool includeChildren) = 0;
    virtual void SetDirty(bool dirty) = 0;
    virtual void* ReservedA() = 0;
    // Around Render: push the local transform on the world stack (setting the device's world
    // transform), and pop it again.
    virtual HRESULT PushTransform(CScene* scene) = 0;
    virtual HRESULT Render(CScene* scene) = 0;
    virtual HRESULT PopTransform(CScene* scene) = 0;
    virtual HRESULT AddChild(ISceneNode* node) = 0;      // E_POINTER for null
    virtual HRESULT RemoveChild(ISceneNode* node) = 0;   // E_FAIL when not a child
    virtual HRESULT RemoveDescendant(ISceneNode* node) = 0;
    virtual HRESULT RemoveAllChildren() = 0;
    virtual void ReservedB() = 0;
    virtual ISceneNode* FindByName(const char* name) = 0;        // no reference added
    virtual ISceneNode* FindChildByName(const char* name) = 0;   // no reference added
    virtual ISceneNode* GetParent() = 0;                         // no reference added
    virtual void SetParent(ISceneNode* parent) = 0;
    virtual const D3DXMATRIX* GetLocalTransform(D3DXMATRIX* out) = 0;
    // The local transform times each ancestor's, up to the root, written into out (null for null).
    virtual D3DXMATRIX* GetWorldTransform(D3DXMATRIX* out) = 0;
    virtual void SetLocalTransform(const D3DXMATRIX* matrix) = 0;   // null: identity
    // The subtree bounds in node space, rebuilt first when invalid, copied into out (false for a
    // null out). Only a copy leaves the node: its own box may be rebuilt by another thread.
    virtual bool GetBounds(CBoundBox* out) = 0;
    virtual void SetLocalBounds(const CBoundBox* box) = 0;
    virtual void UpdateBounds() = 0;
    virtual void InvalidateBounds() = 0;
    virtual bool AreBoundsInvalid() = 0;
    virtual void SetShowBounds(bool show) = 0;
    virtual bool GetShowBounds() = 0;
    virtual void SetBoundsColor(float r, float g, float b, float a) = 0;
    virtual void SetCenterOnBounds(bool on) = 0;
    virtual bool GetCenterOnBounds() = 0;
    virtual void CenterOnBounds() = 0;
    virtual void SetOwner(void* owner) = 0;
    virtual void* GetOwner() = 0;
    virtual uint32_t GetChildCount() = 0;
    virtual ISceneNode* GetChild(uint32_t index) = 0;   // no reference added; null out of range
    virtual void SetHidden(bool hidden) = 0;
    virtual bool IsHidden() = 0;
    virtual bool GetAuxFlag() = 0;
    virtual void SetAuxFlag(bool on) = 0;
    // A deferred node is drawn late, after the opaque ones, with depth writes off.
    virtual void SetDeferred(bool deferred) = 0;
    virtual bool IsDeferred() = 0;
    virtual void SetMarkFlag(bool on) = 0;
    virtual bool GetMarkFlag() = 0;
    // Called once, before the node is first drawn; graphics nodes create their resources here.
    virtual HRESULT Initialize(CScene* scene) = 0;
    virtual bool IsInitialized() = 0;
    virtual void SetUserValue(int32_t value) = 0;
    virtual int32_t GetUserValue() = 0;
};
