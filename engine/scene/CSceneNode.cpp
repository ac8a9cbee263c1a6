// Scene node: tree operations, transforms, dirty marks and bounds.
#include "engine/scene/CSceneNode.h"

#include <algorithm>
#include <cstring>

#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "platform/d3d9/D3D9Interfaces.h"

namespace {

// Sets the device's world transform to the top of the render-state manager's stack. Without a
// device there is nothing to set: the stack alone is kept.
HRESULT ApplyWorldToDevice(CRenderStateManager* states)
{
    CDrawManager* manager = GetDrawManager();
    IDirect3DDevice9* device = manager ? manager->GetNativeDevice() : nullptr;
    if (!device) return S_OK;
    return device->SetTransform(D3DTS_WORLD, states->GetWorld());
}

} // namespace

CSceneNode::CSceneNode() { D3DXMatrixIdentity(&m_local); }

// Children that others still hold outlive this node, so their parent pointers must be cleared
// before it goes.
CSceneNode::~CSceneNode() { CSceneNode::RemoveAllChildren(); }

bool CSceneNode::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    if (id == IID_ICoreUnknown || id == IID_ISceneNode) {
        *out = static_cast<ISceneNode*>(this);
        AddRef();
        return true;
    }
    return false;
}

bool CSceneNode::NameEquals(ISceneNode* other)
{
    if (!other) return false;
    const char* theirs = other->GetName();
    // A null name from the other node is compared as an empty one, so it matches a node whose own
    // name is empty.
    return std::strcmp(m_name.c_str(), theirs ? theirs : "") == 0;
}

HRESULT CSceneNode::Update(float) { return S_OK; }

bool CSceneNode::IsDirty(bool includeChildren)
{
    // A hidden node reports clean for its whole subtree, whatever marks it or its children carry.
    if (!m_visible) return false;
    if (m_dirty.load()) return true;
    if (includeChildren)
        for (ISceneNode* child : m_children)
            if (child && child->IsDirty(true)) return true;
    return false;
}

HRESULT CSceneNode::PushTransform(CScene*)
{
    CRenderStateManager* states = GetRenderStateManager();
    if (!states) return E_FAIL;
    // The copy is taken under the node lock, so a SetLocalTransform on another thread cannot
    // change the matrix halfway through the push.
    const D3DXMATRIX local = LocalCopy();
    HRESULT hr = states->PushWorld(&local, 0);
    if (FAILED(hr)) return hr;
    hr = ApplyWorldToDevice(states);
    if (FAILED(hr)) states->PopWorld(0);   // a failed push leaves the stack as it was
    return hr;
}

HRESULT CSceneNode::PopTransform(CScene*)
{
    CRenderStateManager* states = GetRenderStateManager();
    if (!states) return E_FAIL;
    const HRESULT hr = states->PopWorld(0);
    if (FAILED(hr)) return hr;
    // The device still holds this node's transform after the pop; it must be given the new top of
    // the stack, or whatever is drawn next would be placed by this node.
    return ApplyWorldToDevice(states);
}

// Moves the stack alone and leaves the device's world transform untouched. Pair it with
// PopTransformFromStack; PopTransform would also write to the device.
HRESULT CSceneNode::PushTransformToStack(CScene*)
{
    CRenderStateManager* states = GetRenderStateManager();
    if (!states) return E_FAIL;
    const D3DXMATRIX local = LocalCopy();
    return states->PushWorld(&local, 0);
}

HRESULT CSceneNode::PopTransformFromStack(CScene*)
{
    CRenderStateManager* states = GetRenderStateManager();
    return states ? states->PopWorld(0) : E_FAIL;
}

HRESULT CSceneNode::Render(CScene*)
{
    if (!m_showBounds.load()) return S_OK;
    {
        // The wire frame's buffers are made from the box they were drawn with: they are dropped
        // whenever the box or its colour changed since.
        std::lock_guard<std::mutex> lock(m_nodeLock);
        const float* drawnColor = m_drawnBounds.GetColor();
        if (m_drawnBounds.IsEmpty() != m_bounds.IsEmpty() || m_drawnBounds.GetMin() != m_bounds.GetMin() ||
            m_drawnBounds.GetMax() != m_bounds.GetMax() || std::memcmp(drawnColor, m_boundsColor, sizeof m_boundsColor) != 0) {
            m_drawnBounds = m_bounds;
            m_drawnBounds.SetColor(m_boundsColor[0], m_boundsColor[1], m_boundsColor[2], m_boundsColor[3]);
        }
    }
    // Drawn after the lock is let go, so threads asking for the bounds do not wait for the draw.
    // The bounds setters write m_bounds and m_localBounds, not this copy.
    m_drawnBounds.Draw();
    return S_OK;
}

bool CSceneNode::IsSelfOrAncestor(ISceneNode* node)
{
    // The walk starts at this node, so a node cannot become its own child either. With A over B
    // over C, adding A under C visits C, B, then A and is refused; otherwise the parent chain
    // would become a loop and walks up it would never end.
    for (ISceneNode* p = this; p; p = p->GetParent())
        if (p == node) return true;
    return false;
}

HRESULT CSceneNode::AddChild(ISceneNode* node)
{
    if (!node) return E_POINTER;
    if (IsSelfOrAncestor(node)) return E_INVALIDARG;
    node->AddRef();   // first, so that leaving the old parent cannot free it
    // The old parent's lock is taken and let go before this node's: two parents never wait on
    // each other.
    if (ISceneNode* old = node->GetParent()) old->RemoveChild(node);
    {
        std::lock_guard<std::mutex> lock(m_nodeLock);
        // Adding a node that is already a child moves it to the end: from A, B, adding A again
        // first removes it and leaves B, A, with the parent still holding one reference.
        m_children.push_back(node);
    }
    // Has to follow the removal from the old parent, which sets the parent pointer to null.
    node->SetParent(this);
    m_dirty.store(true);
    return S_OK;
}

HRESULT CSceneNode::RemoveChild(ISceneNode* node)
{
    {
        std::lock_guard<std::mutex> lock(m_nodeLock);
        auto found = std::find(m_children.begin(), m_children.end(), node);
        // A node that is not a direct child is left alone, with its parent pointer and references
        // unchanged.
        if (found == m_children.end()) return E_FAIL;
        m_children.erase(found);
    }
    // Outside the lock: the release may free the child, which takes its own subtree apart.
    node->SetParent(nullptr);
    node->Release();
    m_dirty.store(true);
    return S_OK;
}

HRESULT CSceneNode::RemoveDescendant(ISceneNode* node)
{
    bool removed = SUCCEEDED(RemoveChild(node));
    for (size_t i = 0; !removed && i < m_children.size(); ++i)
        if (m_children[i]) removed = SUCCEEDED(m_children[i]->RemoveChild(node));
    if (!removed) return E_FAIL;
    m_dirty.store(true);
    return S_OK;
}

HRESULT CSceneNode::RemoveAllChildren()
{
    // One child is detached per round and the lock is dropped before it is touched, since
    // releasing it may run its destructor. The list is read afresh each time, so no iterator has
    // to survive that.
    for (;;) {
        ISceneNode* child = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_nodeLock);
            if (m_children.empty()) break;
            child = m_children.front();
            m_children.erase(m_children.begin());
        }
        if (!child) continue;
        // The child's own subtree is emptied too, even when someone else holds the child: it
        // survives, but without its children.
        child->RemoveAllChildren();
        child->SetParent(nullptr);
        child->Release();
    }
    m_dirty.store(true);
    return S_OK;
}

ISceneNode* CSceneNode::FindByName(const char* name)
{
    if (!name) return nullptr;
    // This node is tested first, then each child's subtree in list order, so with duplicate names
    // the first match depth-first wins.
    if (m_name == name) return this;
    for (ISceneNode* child : m_children)
        if (child)
            if (ISceneNode* found = child->FindByName(name)) return found;
    return nullptr;
}

ISceneNode* CSceneNode::FindChildByName(const char* name)
{
    if (!name) return nullptr;
    // Direct children only; neither this node nor deeper descendants are tested.
    for (ISceneNode* child : m_children)
        if (child && std::strcmp(child->GetName(), name) == 0) return child;
    return nullptr;
}

D3DXMATRIX CSceneNode::LocalCopy()
{
    std::lock_guard<std::mutex> lock(m_nodeLock);
    return m_local;
}

const D3DXMATRIX* CSceneNode::GetLocalTransform(D3DXMATRIX* out)
{
    // Pass out to get a copy made under the lock. The returned pointer is to the live member,
    // which later SetLocalTransform calls change.
    if (out) *out = LocalCopy();
    return &m_local;
}

D3DXMATRIX* CSceneNode::GetWorldTransform(D3DXMATRIX* out)
{
    if (!out) return nullptr;
    *out = LocalCopy();
    // One ancestor's lock at a time, each taken and let go on its own.
    for (ISceneNode* p = m_parent; p; p = p->GetParent()) {
        D3DXMATRIX local;
        p->GetLocalTransform(&local);
        // D3DX uses row vectors, so the nearer transform stands on the left. A node moved by 1 on
        // x under a parent scaled by 2 ends up at x = 2; the reverse order would give 1.
        D3DXMatrixMultiply(out, out, &local);
    }
    return out;
}

void CSceneNode::SetLocalTransform(const D3DXMATRIX* matrix)
{
    {
        std::lock_guard<std::mutex> lock(m_nodeLock);
        // Null resets the node to the identity.
        if (matrix) m_local = *matrix;
        else D3DXMatrixIdentity(&m_local);
    }
    m_dirty.store(true);
}

bool CSceneNode::GetBounds(CBoundBox* out)
{
    std::lock_guard<std::mutex> lock(m_nodeLock);
    // The box is rebuilt lazily, on the first request after it was invalidated. This happens even
    // when out is null, though the answer is then false.
    if (m_boundsInvalid) RebuildBounds();
    if (!out) return false;
    *out = m_bounds;
    return true;
}

void CSceneNode::SetLocalBounds(const CBoundBox* box)
{
    std::lock_guard<std::mutex> lock(m_nodeLock);
    if (box) {
        m_localBounds = *box;
        m_localBounds.ReleaseGraphics();   // a drawn box's buffers stay with the caller's box
    } else {
        m_localBounds.SetEmpty();
    }
    m_boundsInvalid = true;
}

void CSceneNode::UpdateBounds()
{
    std::lock_guard<std::mutex> lock(m_nodeLock);
    RebuildBounds();
}

// The caller must hold m_nodeLock. It is a plain mutex, so nothing called from here may lock this
// node again. Each child's lock is taken while this one is held: locks go from parent to child,
// and taking them the other way round could deadlock.
void CSceneNode::RebuildBounds()
{
    // Starting from the node's own box, not the previous result, lets the bounds shrink when a
    // child has moved or gone.
    m_bounds = m_localBounds;
    for (ISceneNode* child : m_children) {
        if (!child) continue;
        CBoundBox box;
        child->GetBounds(&box);
        if (box.IsEmpty()) continue;
        D3DXMATRIX local;
        child->GetLocalTransform(&local);
        // The child's box is in the child's space and must be brought into this node's before
        // merging. A child spanning -1 to 1 on x and moved by 5 becomes 4 to 6; merged with a
        // local box of 0 to 2, the result spans 0 to 6.
        box.Transform(&local);
        m_bounds.Merge(box);
    }
    m_boundsInvalid = false;
    m_dirty.store(true);
}

void CSceneNode::InvalidateBounds()
{
    std::lock_guard<std::mutex> lock(m_nodeLock);
    // Marks this node alone. An ancestor caches its own box behind its own flag, so it has to be
    // invalidated or updated separately.
    m_boundsInvalid = true;
}

bool CSceneNode::AreBoundsInvalid()
{
    std::lock_guard<std::mutex> lock(m_nodeLock);
    return m_boundsInvalid;
}

void CSceneNode::SetBoundsColor(float r, float g, float b, float a)
{
    {
        std::lock_guard<std::mutex> lock(m_nodeLock);
        m_boundsColor[0] = r;
        m_boundsColor[1] = g;
        m_boundsColor[2] = b;
        m_boundsColor[3] = a;
        // The local box is coloured as well because RebuildBounds starts m_bounds from it.
        m_localBounds.SetColor(r, g, b, a);
        m_bounds.SetColor(r, g, b, a);
    }
    m_dirty.store(true);
}

void CSceneNode::CenterOnBounds()
{
    if (!m_centerOnBounds) return;
    CBoundBox bounds;
    GetBounds(&bounds);
    if (bounds.IsEmpty()) return;
    D3DXVECTOR3 centre;
    bounds.GetCenter(&centre);
    D3DXMATRIX translation;
    // Replaces the whole local transform, so any rotation or scale is lost. A centre of (3, 0, -2)
    // gives a translation of (-3, 0, 2). The bounds are in the node's own space, so calling this
    // again gives the same result.
    D3DXMatrixTranslation(&translation, -centre.x, -centre.y, -centre.z);
    SetLocalTransform(&translation);
}

uint32_t CSceneNode::GetChildCount()
{
    std::lock_guard<std::mutex> lock(m_nodeLock);
    // GetNumChildren runs with the lock held, so it must not take it itself.
    return GetNumChildren();
}

ISceneNode* CSceneNode::GetChild(uint32_t index)
{
    std::lock_guard<std::mutex> lock(m_nodeLock);
    // No reference is added for the caller; an index past the end gives null.
    return index < m_children.size() ? m_children[index] : nullptr;
}

void CSceneNode::SetHidden(bool hidden)
{
    // The flag is stored the other way round, as visibility. Asking for the current state returns
    // early and leaves no dirty mark.
    if (hidden == !m_visible) return;
    m_dirty.store(true);
    m_visible = !hidden;
}

void CSceneNode::SetAuxFlag(bool on)
{
    if (on == m_auxFlag) return;
    m_dirty.store(true);
    m_auxFlag = on;
}

void CSceneNode::SetDeferred(bool deferred)
{
    // Unlike SetHidden and SetAuxFlag, this marks the node dirty even when the value stays the
    // same.
    m_deferred = deferred;
    m_dirty.store(true);
}

HRESULT CSceneNode::Initialize(CScene*)
{
    m_initialized = true;
    return S_OK;
}
