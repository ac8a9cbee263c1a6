// A scene node for tests of the code that walks scene nodes (the scene issue builds the real
// ones): children with references, transforms, bounds and flags, and a log of the drawing calls.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/CBoundBox.h"
#include "engine/scene/ISceneNode.h"

namespace bxtest {

// Base is ISceneNode or an interface derived from it. Starts with a count of 0; deletes itself
// at the last release. When log is set, PushTransform, Render and PopTransform append
// "push <name>", "render <name>" and "pop <name>" to it.
template <class Base = ISceneNode>
class SceneNodeDouble : public Base {
public:
    explicit SceneNodeDouble(const char* name = "") : name_(name ? name : "") { Identity(&local_); }
    // Gives back the reference held on each child; children held elsewhere live on without a
    // parent.
    ~SceneNodeDouble() override { RemoveAllChildren(); }

    // A hit hands out a pointer with a reference the caller must release. A miss returns false and
    // leaves *out as it was.
    bool QueryInterface(REFIID id, void** out) override
    {
        if (!out) return false;
        if (id == IID_ICoreUnknown || id == IID_ISceneNode) {
            *out = static_cast<ISceneNode*>(this);
            AddRef();
            return true;
        }
        return false;
    }
    LONG AddRef() override { return ++refs_; }
    LONG Release() override
    {
        // The count is copied first because refs_ no longer exists after the delete. Only reaching
        // exactly 0 deletes, so a node that was never referenced is not freed by a stray Release,
        // which takes it to -1.
        const LONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    LONG GetRefCount() override { return refs_; }

    const char* GetName() override { return name_.c_str(); }
    void SetName(const char* name) override { name_ = name ? name : ""; }
    bool NameEquals(ISceneNode* other) override { return other && name_ == other->GetName(); }
    HRESULT Update(float) override { return S_OK; }
    bool IsDirty(bool includeChildren) override
    {
        // Being hidden outranks everything: neither the node's own mark nor any mark below it is
        // reported.
        if (hidden_) return false;
        if (dirty_) return true;
        if (includeChildren)
            for (ISceneNode* c : children_)
                if (c->IsDirty(true)) return true;
        return false;
    }
    void SetDirty(bool dirty) override { dirty_ = dirty; }
    void* ReservedA() override { return nullptr; }
    HRESULT PushTransform(CScene*) override { return Note("push"); }
    HRESULT Render(CScene*) override { return Note("render"); }
    HRESULT PopTransform(CScene*) override { return Note("pop"); }
    HRESULT AddChild(ISceneNode* node) override
    {
        if (!node) return E_POINTER;
        // Taken before the old parent lets go. If that parent held the only reference, the count
        // runs 1, 2, 1 instead of dropping to 0 and deleting the node during the move. Adding a
        // child again to the same parent moves it to the end.
        node->AddRef();
        if (ISceneNode* old = node->GetParent()) old->RemoveChild(node);
        children_.push_back(node);
        node->SetParent(this);
        dirty_ = true;
        return S_OK;
    }
    HRESULT RemoveChild(ISceneNode* node) override
    {
        auto it = std::find(children_.begin(), children_.end(), node);
        if (it == children_.end()) return E_FAIL;
        children_.erase(it);
        // Must come before Release, which may delete the node. A node that is not a direct child
        // gives E_FAIL and changes nothing.
        node->SetParent(nullptr);
        node->Release();
        dirty_ = true;
        return S_OK;
    }
    // Looks at the children and at their direct children, no deeper; a node three levels down
    // gives E_FAIL.
    HRESULT RemoveDescendant(ISceneNode* node) override
    {
        if (SUCCEEDED(RemoveChild(node))) return S_OK;
        for (ISceneNode* c : children_)
            if (SUCCEEDED(c->RemoveChild(node))) return S_OK;
        return E_FAIL;
    }
    HRESULT RemoveAllChildren() override
    {
        while (!children_.empty()) {
            ISceneNode* c = children_.front();
            // Takes the child's own subtree apart even when someone else keeps the child alive.
            // Unlike RemoveChild, this method leaves dirty_ alone.
            c->RemoveAllChildren();
            children_.erase(children_.begin());
            c->SetParent(nullptr);
            c->Release();
        }
        return S_OK;
    }
    void ReservedB() override {}
    // Depth first in child order, starting with the node itself. A null name matches nothing.
    ISceneNode* FindByName(const char* name) override
    {
        if (name && name_ == name) return this;
        for (ISceneNode* c : children_)
            if (ISceneNode* found = c->FindByName(name)) return found;
        return nullptr;
    }
    ISceneNode* FindChildByName(const char* name) override
    {
        for (ISceneNode* c : children_)
            if (name && std::strcmp(c->GetName(), name) == 0) return c;
        return nullptr;
    }
    ISceneNode* GetParent() override { return parent_; }
    void SetParent(ISceneNode* parent) override { parent_ = parent; }
    const D3DXMATRIX* GetLocalTransform(D3DXMATRIX* out) override
    {
        if (out) *out = local_;
        // Points at the live matrix whether or not out is given, so GetWorldTransform can pass
        // null and still read it.
        return &local_;
    }
    D3DXMATRIX* GetWorldTransform(D3DXMATRIX* out) override
    {
        if (!out) return nullptr;
        *out = local_;
        // Walks up to the root on every call, each ancestor multiplied on the right: a node moved
        // 5 in x under a parent moved 10 ends at 15.
        for (ISceneNode* p = parent_; p; p = p->GetParent()) *out = Product(*out, *p->GetLocalTransform(nullptr));
        return out;
    }
    void SetLocalTransform(const D3DXMATRIX* matrix) override
    {
        // Null means identity, and the node is marked dirty either way.
        if (matrix) local_ = *matrix;
        else Identity(&local_);
        dirty_ = true;
    }
    // Reports the node's own box only; the children's boxes are not merged in.
    bool GetBounds(CBoundBox* out) override
    {
        if (!out) return false;
        *out = bounds_;
        return true;
    }
    void SetLocalBounds(const CBoundBox* box) override
    {
        if (box) bounds_ = *box;
        else bounds_.SetEmpty();
    }
    void UpdateBounds() override {}
    void InvalidateBounds() override {}
    bool AreBoundsInvalid() override { return false; }
    void SetShowBounds(bool) override {}
    bool GetShowBounds() override { return false; }
    void SetBoundsColor(float, float, float, float) override {}
    void SetCenterOnBounds(bool) override {}
    bool GetCenterOnBounds() override { return false; }
    void CenterOnBounds() override {}
    void SetOwner(void* owner) override { owner_ = owner; }
    void* GetOwner() override { return owner_; }
    uint32_t GetChildCount() override { return static_cast<uint32_t>(children_.size()); }
    // An index past the end gives null.
    ISceneNode* GetChild(uint32_t index) override { return index < children_.size() ? children_[index] : nullptr; }
    void SetHidden(bool hidden) override { hidden_ = hidden; }
    bool IsHidden() override { return hidden_; }
    bool GetAuxFlag() override { return false; }
    void SetAuxFlag(bool) override {}
    void SetDeferred(bool deferred) override { deferred_ = deferred; }
    bool IsDeferred() override { return deferred_; }
    void SetMarkFlag(bool) override {}
    bool GetMarkFlag() override { return false; }
    HRESULT Initialize(CScene*) override
    {
        initialized_ = true;
        // Lets a test check how often the walking code initialises the node.
        ++initializeCalls;
        return S_OK;
    }
    bool IsInitialized() override { return initialized_; }
    void SetUserValue(int32_t) override {}
    // Fixed at 1, whatever SetUserValue was given.
    int32_t GetUserValue() override { return 1; }

    // Borrowed from the test, which must keep it alive while the node is used; null turns logging
    // off.
    std::vector<std::string>* log = nullptr;
    int initializeCalls = 0;

protected:
    // Kept free of the maths library, which not every test program links.
    static void Identity(D3DXMATRIX* m)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m->m[r][c] = r == c ? 1.0f : 0.0f;
    }
    // Row by column. With row vectors, a is applied first and b after it.
    static D3DXMATRIX Product(const D3DXMATRIX& a, const D3DXMATRIX& b)
    {
        D3DXMATRIX out;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
                out.m[r][c] = sum;
            }
        return out;
    }

    HRESULT Note(const char* what)
    {
        if (log) log->push_back(std::string(what) + " " + name_);
        return S_OK;
    }

    LONG refs_ = 0;
    std::string name_;
    D3DXMATRIX local_;
    CBoundBox bounds_;
    // Each entry owns one reference, taken in AddChild and given back on removal.
    std::vector<ISceneNode*> children_;
    // Holds no reference; otherwise parent and child would keep each other alive.
    ISceneNode* parent_ = nullptr;
    void* owner_ = nullptr;
    bool hidden_ = false;
    bool deferred_ = false;
    // A new node starts dirty, as a real CSceneNode does.
    bool dirty_ = true;
    bool initialized_ = false;
};

} // namespace bxtest
