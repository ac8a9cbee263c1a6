// Scene node: tree operations, transforms, dirty marks and bounds.
#include "engine/scene/CSceneNode.h"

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
    return std::strcmp(m_name.c_str(), theirs ? theirs : "") == 0;
}

HRESULT CSceneNode::Update(float) { return S_OK; }

bool CSceneNode::IsDirty(bool includeChildren)
{
    if (!m_visible) return false;
    if (m_dirty) return true;
    if (includeChildren)
        for (ISceneNode* child : m_children)
            if (child && child->IsDirty(true)) return true;
    return false;
}

HRESULT CSceneNode::PushTransform(CScene*)
{
    CRenderStateManager* states = GetRenderStateManager();
    if (!states) return E_FAIL;
    HRESULT hr = states->PushWorld(&m_local, 0);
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
    return ApplyWorldToDevice(states);
}

HRESULT CSceneNode::PushTransformToStack(CScene*)
{
    CRenderStateManager* states = GetRenderStateManager();
    return states ? states->PushWorld(&m_local, 0) : E_FAIL;
}

HRESULT CSceneNode::PopTransformFromStack(CScene*)
{
    CRenderStateManager* states = GetRenderStateManager();
    return states ? states->PopWorld(0) : E_FAIL;
}

HRESULT CSceneNode::Render(CScene*)
{
    if (m_showBounds) {
        m_bounds.SetColor(m_boundsColor[0], m_boundsColor[1], m_boundsColor[2], m_boundsColor[3]);
        m_bounds.Draw();
    }
    return S_OK;
}

bool CSceneNode::IsSelfOrAncestor(ISceneNode* node)
{
    for (ISceneNode* p = this; p; p = p->GetParent())
        if (p == node) return true;
    return false;
}

HRESULT CSceneNode::AddChild(ISceneNode* node)
{
    if (!node) return E_POINTER;
    if (IsSelfOrAncestor(node)) return E_INVALIDARG;
    node->AddRef();   // first, so that leaving the old parent cannot free it
    if (ISceneNode* old = node->GetParent()) old->RemoveChild(node);
    m_children.push_back(node);
    node->SetParent(this);
    m_dirty = true;
    return S_OK;
}

HRESULT CSceneNode::RemoveChild(ISceneNode* node)
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i] != node) continue;
        m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
        node->SetParent(nullptr);
        node->Release();
        m_dirty = true;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CSceneNode::RemoveDescendant(ISceneNode* node)
{
    bool removed = SUCCEEDED(RemoveChild(node));
    for (size_t i = 0; !removed && i < m_children.size(); ++i)
        if (m_children[i]) removed = SUCCEEDED(m_children[i]->RemoveChild(node));
    if (!removed) return E_FAIL;
    m_dirty = true;
    return S_OK;
}

HRESULT CSceneNode::RemoveAllChildren()
{
    while (!m_children.empty()) {
        ISceneNode* child = m_children.front();
        if (child) child->RemoveAllChildren();
        m_children.erase(m_children.begin());
        if (child) {
            child->SetParent(nullptr);
            child->Release();
        }
    }
    m_dirty = true;
    return S_OK;
}

ISceneNode* CSceneNode::FindByName(const char* name)
{
    if (!name) return nullptr;
    if (m_name == name) return this;
    for (ISceneNode* child : m_children)
        if (child)
            if (ISceneNode* found = child->FindByName(name)) return found;
    return nullptr;
}

ISceneNode* CSceneNode::FindChildByName(const char* name)
{
    if (!name) return nullptr;
    for (ISceneNode* child : m_children)
        if (child && std::strcmp(child->GetName(), name) == 0) return child;
    return nullptr;
}

const D3DXMATRIX* CSceneNode::GetLocalTransform(D3DXMATRIX* out)
{
    if (out) *out = m_local;
    return &m_local;
}

D3DXMATRIX* CSceneNode::GetWorldTransform(D3DXMATRIX* out)
{
    if (!out) return nullptr;
    *out = m_local;
    for (ISceneNode* p = m_parent; p; p = p->GetParent()) D3DXMatrixMultiply(out, out, p->GetLocalTransform(nullptr));
    return out;
}

void CSceneNode::SetLocalTransform(const D3DXMATRIX* matrix)
{
    if (matrix) m_local = *matrix;
    else D3DXMatrixIdentity(&m_local);
    m_dirty = true;
}

const CBoundBox* CSceneNode::GetBounds(CBoundBox* out)
{
    if (m_boundsInvalid) UpdateBounds();
    if (out) *out = m_bounds;
    return &m_bounds;
}

void CSceneNode::SetLocalBounds(const CBoundBox* box)
{
    if (box) m_localBounds = *box;
    else m_localBounds.SetEmpty();
    m_boundsInvalid = true;
}

void CSceneNode::UpdateBounds()
{
    m_bounds = m_localBounds;
    for (ISceneNode* child : m_children) {
        if (!child) continue;
        CBoundBox box = *child->GetBounds(nullptr);
        if (box.IsEmpty()) continue;
        box.Transform(child->GetLocalTransform(nullptr));
        m_bounds.Merge(box);
    }
    m_boundsInvalid = false;
    m_dirty = true;
}

void CSceneNode::SetBoundsColor(float r, float g, float b, float a)
{
    m_boundsColor[0] = r;
    m_boundsColor[1] = g;
    m_boundsColor[2] = b;
    m_boundsColor[3] = a;
    m_localBounds.SetColor(r, g, b, a);
    m_bounds.SetColor(r, g, b, a);
    m_dirty = true;
}

void CSceneNode::CenterOnBounds()
{
    if (!m_centerOnBounds) return;
    const CBoundBox* bounds = GetBounds(nullptr);
    if (bounds->IsEmpty()) return;
    D3DXVECTOR3 centre;
    bounds->GetCenter(&centre);
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, -centre.x, -centre.y, -centre.z);
    SetLocalTransform(&translation);
}

ISceneNode* CSceneNode::GetChild(uint32_t index) { return index < m_children.size() ? m_children[index] : nullptr; }

void CSceneNode::SetHidden(bool hidden)
{
    if (hidden == !m_visible) return;
    m_dirty = true;
    m_visible = !hidden;
}

void CSceneNode::SetAuxFlag(bool on)
{
    if (on == m_auxFlag) return;
    m_dirty = true;
    m_auxFlag = on;
}

void CSceneNode::SetDeferred(bool deferred)
{
    m_deferred = deferred;
    m_dirty = true;
}

HRESULT CSceneNode::Initialize(CScene*)
{
    m_initialized = true;
    return S_OK;
}
