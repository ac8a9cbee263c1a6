// The scene nodes attached to the bones of one skinned-model node, drawn after the model.
#include <cmath>
#include <map>
#include <new>
#include <string>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/ISkinnedModel.h"
#include "platform/d3d9/D3DXMath.h"

namespace {
// Keeps one scene node per bone, with a scale and a rotation of its own, and draws these nodes at
// their bones. Attaching fills a map entry that owns one reference to the node, and detaching
// gives the reference back; the bone pointer serves as key and matrix source without a reference.
// Render walks the map and stacks the bone, rotation and scaling matrices on the world stack
// before the node's own push, render and pop. The tolerance below decides when a rotation or
// scaling is close enough to none to be left out.
constexpr float kTolerance = 0.0001f;

struct Entry {
    ISceneNode* node = nullptr;   // one reference
    float scale[3] = {1, 1, 1};
    float rotation[3] = {0, 0, 0};
};

class CBoneNodeAttachmentSet : public IBoneNodeAttachmentSet, public CCoreRefCount {
public:
    // A null name or tag is stored as an empty string, because std::string cannot be built from
    // null.
    CBoneNodeAttachmentSet(const char* name, const char* tag) : m_name(name ? name : ""), m_tag(tag ? tag : "") {}
    ~CBoneNodeAttachmentSet() override { DetachAll(); }

    bool QueryInterface(REFIID id, void** out) override
    {
        if (!out) return false;
        *out = nullptr;
        if (id != IID_IBoneNodeAttachmentSet) return false;
        AddRef();
        *out = static_cast<IBoneNodeAttachmentSet*>(this);
        return true;
    }
    // These three name the base class explicitly; an unqualified call would find the override
    // itself and recurse.
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    int AttachNode(IGFXTransformFrame* bone, ISceneNode* node, float sx, float sy, float sz, float yaw, float pitch,
                   float roll) override
    {
        // Runs before the null test, so attaching null simply clears the bone and returns 0. The
        // failure it reports for a bone without an entry does not matter here.
        Detach(bone);
        if (!node) return 0;
        node->AddRef();   // held across the removal from its parent, which may drop the last other reference
        if (ISceneNode* parent = node->GetParent()) parent->RemoveChild(node);
        // Creates the entry, which takes over the reference added above.
        Entry& entry = m_entries[bone];
        entry.node = node;
        entry.scale[0] = sx, entry.scale[1] = sy, entry.scale[2] = sz;
        entry.rotation[0] = yaw, entry.rotation[1] = pitch, entry.rotation[2] = roll;
        return 1;
    }
    int AttachNodeDefault(IGFXTransformFrame* bone, ISceneNode* node) override
    {
        return AttachNode(bone, node, 1, 1, 1, 0, 0, 0);
    }
    ISceneNode* GetAttachedNode(IGFXTransformFrame* bone) override
    {
        auto it = m_entries.find(bone);
        if (it == m_entries.end() || !it->second.node) return nullptr;
        // The caller receives a reference of its own and has to release it.
        it->second.node->AddRef();
        return it->second.node;
    }
    void GetScale(IGFXTransformFrame* bone, float* x, float* y, float* z) override
    {
        auto it = m_entries.find(bone);
        // A bone without an entry reads as scale 0, not as the 1 of an unscaled attachment. Each
        // output pointer may be null.
        const float* s = it == m_entries.end() ? nullptr : it->second.scale;
        if (x) *x = s ? s[0] : 0;
        if (y) *y = s ? s[1] : 0;
        if (z) *z = s ? s[2] : 0;
    }
    void GetRotation(IGFXTransformFrame* bone, float* yaw, float* pitch, float* roll) override
    {
        auto it = m_entries.find(bone);
        const float* r = it == m_entries.end() ? nullptr : it->second.rotation;
        if (yaw) *yaw = r ? r[0] : 0;
        if (pitch) *pitch = r ? r[1] : 0;
        if (roll) *roll = r ? r[2] : 0;
    }
    void SetScale(IGFXTransformFrame* bone, float x, float y, float z) override
    {
        auto it = m_entries.find(bone);
        // Looked up with find rather than the index operator, so setting a value for an unattached
        // bone does not create an empty entry.
        if (it == m_entries.end()) return;
        it->second.scale[0] = x, it->second.scale[1] = y, it->second.scale[2] = z;
    }
    void SetRotation(IGFXTransformFrame* bone, float yaw, float pitch, float roll) override
    {
        auto it = m_entries.find(bone);
        if (it == m_entries.end()) return;
        it->second.rotation[0] = yaw, it->second.rotation[1] = pitch, it->second.rotation[2] = roll;
    }
    HRESULT Detach(IGFXTransformFrame* bone) override
    {
        auto it = m_entries.find(bone);
        if (it == m_entries.end()) return E_FAIL;
        ISceneNode* node = it->second.node;
        // The entry goes before the reference does, so the map is already consistent if the
        // release destroys the node. The pointer was copied out first because erasing invalidates
        // the iterator.
        m_entries.erase(it);
        if (node) node->Release();
        return S_OK;
    }
    HRESULT DetachAll() override
    {
        std::map<IGFXTransformFrame*, Entry> entries;
        // The member map is empty before the first release, so code that a dying node runs finds
        // no half-released entries and cannot disturb the loop.
        entries.swap(m_entries);
        for (auto& [bone, entry] : entries)
            if (entry.node) entry.node->Release();
        return S_OK;
    }
    // Returns the result of the last node drawn, or S_OK when none was. A node that fails does not
    // keep the later ones from being drawn.
    HRESULT Render(CScene* scene) override
    {
        HRESULT result = S_OK;
        for (auto& [bone, entry] : m_entries) {
            if (!entry.node || entry.node->IsHidden()) continue;
            CRenderStateManager* states = GetRenderStateManager();
            if (!states) continue;
            // Counts only the pushes that succeeded, so the loop at the end pops exactly that many
            // and leaves the stack as it was.
            int pushes = 0;
            // Null is a valid key: such a node is drawn without a bone matrix.
            if (bone && SUCCEEDED(states->PushWorld(bone->GetCombinedTransformPointer(), 1))) ++pushes;
            const float* r = entry.rotation;
            // Angles of 0.00005 on all three axes stay under the tolerance and cost no push, while
            // 0.001 on one axis is enough for the full rotation.
            if (std::fabs(r[0]) > kTolerance || std::fabs(r[1]) > kTolerance || std::fabs(r[2]) > kTolerance) {
                D3DXMATRIX rotation;
                D3DXMatrixRotationYawPitchRoll(&rotation, r[0], r[1], r[2]);
                if (SUCCEEDED(states->PushWorld(&rotation, 1))) ++pushes;
            }
            const float* s = entry.scale;
            if (std::fabs(s[0] - 1) > kTolerance || std::fabs(s[1] - 1) > kTolerance ||
                std::fabs(s[2] - 1) > kTolerance) {
                D3DXMATRIX scaling;
                D3DXMatrixScaling(&scaling, s[0], s[1], s[2]);
                if (SUCCEEDED(states->PushWorld(&scaling, 1))) ++pushes;
            }
            result = entry.node->PushTransform(scene);
            if (SUCCEEDED(result)) {
                result = entry.node->Render(scene);
                if (SUCCEEDED(result)) result = entry.node->PopTransform(scene);
            }
            while (pushes-- > 0) states->PopWorld(1);
        }
        return result;
    }
    void SetName(const char* name) override { m_name = name ? name : ""; }
    const char* GetName() override { return m_name.c_str(); }
    void SetTag(const char* tag) override { m_tag = tag ? tag : ""; }
    const char* GetTag() override { return m_tag.c_str(); }

private:
    std::string m_name;
    std::string m_tag;
    // Ordered by pointer value, so the drawing order does not follow the order of attachment.
    std::map<IGFXTransformFrame*, Entry> m_entries;
};
} // namespace

IBoneNodeAttachmentSet* CreateBoneNodeAttachmentSet(const char* name, const char* tag)
{
    auto* set = new (std::nothrow) CBoneNodeAttachmentSet(name, tag);
    if (!set) return nullptr;
    set->SetThreadSafe(1);   // shared like the models
    // This reference belongs to the caller.
    set->AddRef();
    return set;
}
