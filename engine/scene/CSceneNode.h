// The scene node every drawable object derives from: a named tree node with a local transform,
// bounds, a bounds colour and the flags the scene's walks and the draw manager read.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/foundation/CHierarchical.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/ISceneNode.h"

// A new node has a count of 0 (its creator takes the first reference) and starts dirty, so that a
// node drawn before it is ever attached or changed is still drawn once. The tree holds one
// reference per child; the parent pointer is weak. Nodes belong to the thread that builds the
// scene, with one exception: the render thread sets some nodes up (a skinned model's box comes
// from its model there) and draws them. So the bounds, the child list, the local transform and
// the bounds colour are kept under the node's lock, and the dirty and show-bounds marks are
// atomic. A rebuild holds a node's lock while it takes its children's, never the other way round,
// and calls out to nothing but the children's bounds and transforms.
class CSceneNode : public ISceneNode, public CCoreRefCount, public CHierarchical<ISceneNode*> {
public:
    CSceneNode();
    ~CSceneNode() override;   // takes the whole subtree apart (RemoveAllChildren)

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    const char* GetName() override { return m_name.c_str(); }
    void SetName(const char* name) override { m_name = name ? name : ""; }
    bool NameEquals(ISceneNode* other) override;
    HRESULT Update(float seconds) override;
    bool IsDirty(bool includeChildren) override;
    void SetDirty(bool dirty) override { m_dirty.store(dirty); }
    void* ReservedA() override { return nullptr; }
    HRESULT PushTransform(CScene* scene) override;
    HRESULT Render(CScene* scene) override;
    HRESULT PopTransform(CScene* scene) override;
    // E_POINTER for null; E_INVALIDARG, nothing changed, for the node itself or one of its
    // ancestors (the tree would become a cycle). A node already under a parent moves here, to
    // the end of the children, keeping its reference count.
    HRESULT AddChild(ISceneNode* node) override;
    HRESULT RemoveChild(ISceneNode* node) override;
    // This node's children, then its children's children (one level below only).
    HRESULT RemoveDescendant(ISceneNode* node) override;
    HRESULT RemoveAllChildren() override;
    void ReservedB() override {}
    ISceneNode* FindByName(const char* name) override;
    ISceneNode* FindChildByName(const char* name) override;
    ISceneNode* GetParent() override { return m_parent; }
    void SetParent(ISceneNode* parent) override { m_parent = parent; }
    // The copy in out for any thread; the address only where no other thread touches the node.
    const D3DXMATRIX* GetLocalTransform(D3DXMATRIX* out) override;
    // Walks the parent chain on every call: nothing is cached.
    D3DXMATRIX* GetWorldTransform(D3DXMATRIX* out) override;
    void SetLocalTransform(const D3DXMATRIX* matrix) override;
    // Any thread may ask: the copy is made under the node's lock.
    bool GetBounds(CBoundBox* out) override;
    void SetLocalBounds(const CBoundBox* box) override;
    // Local bounds merged with every child's subtree bounds in this node's space. Adding or
    // moving children does not invalidate: the scene's update rebuilds invalid bounds bottom-up.
    void UpdateBounds() override;
    void InvalidateBounds() override;
    bool AreBoundsInvalid() override;
    void SetShowBounds(bool show) override { m_showBounds.store(show); }
    bool GetShowBounds() override { return m_showBounds.load(); }
    void SetBoundsColor(float r, float g, float b, float a) override;
    void SetCenterOnBounds(bool on) override { m_centerOnBounds = on; }
    bool GetCenterOnBounds() override { return m_centerOnBounds; }
    // With the flag set and bounds present: the local transform becomes only the translation by
    // the negated bounds centre (any rotation or scale is dropped).
    void CenterOnBounds() override;
    void SetOwner(void* owner) override { m_owner = owner; }
    void* GetOwner() override { return m_owner; }
    uint32_t GetChildCount() override;
    ISceneNode* GetChild(uint32_t index) override;
    void SetHidden(bool hidden) override;
    bool IsHidden() override { return !m_visible; }
    bool GetAuxFlag() override { return m_auxFlag; }
    void SetAuxFlag(bool on) override;
    void SetDeferred(bool deferred) override;
    bool IsDeferred() override { return m_deferred; }
    void SetMarkFlag(bool on) override { m_markFlag = on; }
    bool GetMarkFlag() override { return m_markFlag; }
    HRESULT Initialize(CScene* scene) override;
    bool IsInitialized() override { return m_initialized; }
    void SetUserValue(int32_t value) override { m_userValue = value; }
    int32_t GetUserValue() override { return m_userValue; }

    // For graphics nodes that hand the world matrix to their effects themselves: the same stack
    // push and pop as PushTransform and PopTransform, without touching the device's transform.
    HRESULT PushTransformToStack(CScene* scene);
    HRESULT PopTransformFromStack(CScene* scene);

protected:
    // Whether node is this node or one of its ancestors.
    bool IsSelfOrAncestor(ISceneNode* node);
    // UpdateBounds with m_nodeLock held.
    void RebuildBounds();
    // The local transform, read under m_nodeLock.
    D3DXMATRIX LocalCopy();

    std::string m_name;
    // Guards the child list (its writes, and reads on other threads than the tree's), the local
    // transform, the local and subtree boxes, the bounds colour and the invalid mark.
    std::mutex m_nodeLock;
    D3DXMATRIX m_local;
    CBoundBox m_localBounds;
    CBoundBox m_bounds;                        // subtree bounds, node space; never drawn, so copies share nothing
    CBoundBox m_drawnBounds;                   // Render's own copy, which keeps the wire frame's buffers
    float m_boundsColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool m_boundsInvalid = true;
    bool m_visible = true;
    bool m_auxFlag = false;
    bool m_deferred = false;
    std::atomic<bool> m_showBounds{false};
    bool m_markFlag = false;
    bool m_initialized = false;
    bool m_centerOnBounds = false;
    std::atomic<bool> m_dirty{true};
    int32_t m_userValue = 1;
    void* m_owner = nullptr;                   // not owned
    ISceneNode* m_parent = nullptr;            // weak
};
