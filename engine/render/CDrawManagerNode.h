// The tree the draw manager draws each frame: pooled nodes that each bind one scene node, with
// their children in drawing order.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/foundation/CHierarchical.h"
#include "platform/win32/WinTypes.h"

class CScene;
class ISceneNode;
struct CFrustum;

// What a pool asks of its objects.
class IPoolObject {
public:
    // Drops what the object holds as it goes back to its pool.
    virtual void Recycle() = 0;
    // Forgets its state without releasing anything, as it is handed out again.
    virtual void Reset() = 0;

protected:
    ~IPoolObject() = default;
};

// A node lives in its pool for good and holds the pool's reference there (count 1). The release
// that takes the count from 2 to 1 hands it back and recycles it: the scene node is released and
// every child detached and released, so a whole tree returns to the pool with its root.
class CDrawManagerNode : public IPoolObject, public CCoreRefCount, public CHierarchical<CDrawManagerNode*> {
public:
    CDrawManagerNode() = default;
    ~CDrawManagerNode() override;

    void Recycle() override;
    void Reset() override;
    // The own name, else the scene node's, else null.
    virtual const char* GetName();
    virtual HRESULT Draw(CScene* scene);
    virtual CDrawManagerNode* GetParent() { return m_parent; }
    virtual void SetParent(CDrawManagerNode* parent) { m_parent = parent; }

    LONG AddRef() override;
    LONG Release() override;
    LONG GetRefCount() override { return m_refs.load(std::memory_order_acquire); }

    // Moves the child here from any earlier parent; the list takes one reference. 0, E_POINTER.
    HRESULT AddChild(CDrawManagerNode* child) override;
    // On success the child's parent is cleared and the list's reference released.
    HRESULT RemoveChild(CDrawManagerNode* child) override;
    uint32_t GetChildCount() const { return static_cast<uint32_t>(m_children.size()); }
    // Detaches every child's subtree, then the child itself, releasing each.
    void DetachAllChildren();

    void SetName(const char* name) { m_name = name ? name : ""; }
    // Releases the old scene node, keeps the new one with a reference and takes its name.
    void SetSceneNode(ISceneNode* node);
    ISceneNode* GetSceneNode() const { return m_sceneNode; }   // no reference added
    // Holds the scene (a reference) until the node is recycled or given another.
    void SetScene(CScene* scene);
    CScene* GetScene() const { return m_scene; }
    // Scene nodes drawn after the children, last first (no references).
    std::vector<ISceneNode*>* GetDeferredList() { return &m_deferred; }

    // Where the node lives in its pool.
    void SetPoolSlot(int32_t index, int32_t chunk) { m_slot = index, m_chunk = chunk; }
    int32_t GetPoolSlotIndex() const { return m_slot; }
    int32_t GetPoolChunkNumber() const { return m_chunk; }

    CDrawManagerNode(const CDrawManagerNode&) = delete;
    CDrawManagerNode& operator=(const CDrawManagerNode&) = delete;

protected:
    // Hands the node back to its pool once its last user has released it.
    virtual void ReturnToPool();
    // Draws the deferred nodes with depth writes off and blending on.
    void DrawDeferred(CScene* scene);

    int32_t m_slot = -1;
    int32_t m_chunk = 0;
    std::atomic<LONG> m_refs{0};
    CDrawManagerNode* m_parent = nullptr;
    std::string m_name;
    ISceneNode* m_sceneNode = nullptr;   // one reference
    CScene* m_scene = nullptr;           // one reference
    std::vector<ISceneNode*> m_deferred;
};

// A node from the pool bound to the scene node (null: unbound); no reference for the caller,
// who adds one to keep it. Null when the pool cannot grow.
CDrawManagerNode* CreateDrawManagerNode(ISceneNode* node);
// Frees every chunk of the pool (at shut-down); kept, with a warning, while a node is held.
void ReleaseDrawManagerNodePool();
// Chunks and nodes in use, for checks and statistics.
size_t GetDrawManagerNodeChunkCount();
size_t GetDrawManagerNodesInUse();

// Builds the draw nodes of a visible scene-node subtree under parent, skipping subtrees whose
// bounds lie outside the volume (when given); deferred scene nodes are also appended to
// deferred. The number of nodes made.
int32_t BuildDrawTree(ISceneNode* node, std::vector<ISceneNode*>* deferred, CDrawManagerNode* parent, CScene* scene,
                      const CFrustum* volume);
