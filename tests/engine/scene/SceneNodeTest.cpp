// Scene nodes without a device: tree operations with their reference counts and parent
// pointers, world transforms, dirty marks, subtree bounds and interface queries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/CSceneNode.h"

namespace {

// Nodes named by letter; the fixture holds one reference to each and checks that every count
// comes back to that reference once the tree is taken apart.
class SceneNodeTree : public ::testing::Test {
protected:
    // A new node has a count of 0, so the AddRef makes the fixture's reference the first one. It
    // keeps the node alive through whatever a test does to the tree.
    CSceneNode* Make(const char* name)
    {
        CSceneNode* node = new CSceneNode;
        node->AddRef();
        node->SetName(name);
        nodes_.push_back(node);
        return node;
    }
    // Needs three separate passes. Every tree must be apart before any count is checked, because a
    // node may still be held by a parent that comes later in the list; and no node may be released
    // while another is still being checked.
    void TearDown() override
    {
        for (CSceneNode* n : nodes_) n->RemoveAllChildren();
        for (CSceneNode* n : nodes_) EXPECT_EQ(n->GetRefCount(), 1) << n->GetName();
        for (CSceneNode* n : nodes_) n->Release();
    }
    // Joins the names in child order, so "ba" shows both which children there are and that a moved
    // behind b.
    static std::string Children(ISceneNode* node)
    {
        std::string out;
        for (uint32_t i = 0; i < node->GetChildCount(); ++i) out += node->GetChild(i)->GetName();
        return out;
    }
    std::vector<CSceneNode*> nodes_;
};

// One tree operation and the state expected after it. The columns for names and counts describe
// the whole tree, so a row also shows that the operation left the other nodes alone.
struct TreeCase {
    const char* name;
    // Runs on root r with children a, b and grandchild g (under a); returns the HRESULT checked.
    std::function<HRESULT(CSceneNode* r, CSceneNode* a, CSceneNode* b, CSceneNode* g, CSceneNode* spare)> act;
    HRESULT result;
    const char* rootChildren;
    const char* aChildren;
    const char* bChildren;
    // Expected counts of a, b, g, spare (the fixture's reference included) and g's parent name.
    LONG refs[4];
    // An empty string stands for no parent.
    const char* gParent;
};

// Every row starts from r with children a and b, g under a, and s on its own. Before the operation
// the counts of a, b, g and s are 2, 2, 2, 1: the fixture's reference, plus the parent's where
// there is one. A move keeps a count, and a removal lowers it by one.
TEST_F(SceneNodeTree, TreeOperationsAsATable)
{
    const TreeCase cases[] = {
        {"add to a second parent moves", [](auto*, auto*, auto* b, auto* g, auto*) { return b->AddChild(g); }, S_OK, "ab",
         "", "g", {2, 2, 2, 1}, "b"},
        {"re-add to the same parent moves to the end",
         [](auto* r, auto* a, auto*, auto*, auto*) { return r->AddChild(a); }, S_OK, "ba", "g", "", {2, 2, 2, 1}, "a"},
        {"null child", [](auto* r, auto*, auto*, auto*, auto*) { return r->AddChild(nullptr); }, E_POINTER, "ab", "g",
         "", {2, 2, 2, 1}, "a"},
        {"a node into itself", [](auto*, auto* a, auto*, auto*, auto*) { return a->AddChild(a); }, E_INVALIDARG, "ab",
         "g", "", {2, 2, 2, 1}, "a"},
        {"an ancestor under its descendant", [](auto* r, auto*, auto*, auto* g, auto*) { return g->AddChild(r); },
         E_INVALIDARG, "ab", "g", "", {2, 2, 2, 1}, "a"},
        {"RemoveChild of a child", [](auto* r, auto*, auto* b, auto*, auto*) { return r->RemoveChild(b); }, S_OK, "a",
         "g", "", {2, 1, 2, 1}, "a"},
        {"RemoveChild of a grandchild fails", [](auto* r, auto*, auto*, auto* g, auto*) { return r->RemoveChild(g); },
         E_FAIL, "ab", "g", "", {2, 2, 2, 1}, "a"},
        {"RemoveDescendant one level down",
         [](auto* r, auto*, auto*, auto* g, auto*) { return r->RemoveDescendant(g); }, S_OK, "ab", "", "",
         {2, 2, 1, 1}, ""},
        {"RemoveDescendant two levels down fails",
         [](auto* r, auto*, auto*, auto* g, auto* s) {
             // Puts s two levels below a child of r, beyond the reach of RemoveDescendant. The
             // spare therefore keeps its parent's reference and ends with a count of 2.
             g->AddChild(s);
             return r->RemoveDescendant(s);
         },
         E_FAIL, "ab", "g", "", {2, 2, 2, 2}, "a"},
        {"RemoveDescendant of a stranger", [](auto* r, auto*, auto*, auto*, auto* s) { return r->RemoveDescendant(s); },
         E_FAIL, "ab", "g", "", {2, 2, 2, 1}, "a"},
        {"RemoveAllChildren takes every level apart",
         [](auto* r, auto*, auto*, auto*, auto*) { return r->RemoveAllChildren(); }, S_OK, "", "", "", {1, 1, 1, 1},
         ""},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSceneNode* r = Make("r");
        CSceneNode* a = Make("a");
        CSceneNode* b = Make("b");
        CSceneNode* g = Make("g");
        CSceneNode* s = Make("s");
        ASSERT_EQ(r->AddChild(a), S_OK);
        ASSERT_EQ(r->AddChild(b), S_OK);
        ASSERT_EQ(a->AddChild(g), S_OK);
        EXPECT_EQ(c.act(r, a, b, g, s), c.result);
        EXPECT_EQ(Children(r), c.rootChildren);
        EXPECT_EQ(Children(a), c.aChildren);
        EXPECT_EQ(Children(b), c.bChildren);
        EXPECT_EQ(a->GetRefCount(), c.refs[0]);
        EXPECT_EQ(b->GetRefCount(), c.refs[1]);
        EXPECT_EQ(g->GetRefCount(), c.refs[2]);
        EXPECT_EQ(s->GetRefCount(), c.refs[3]);
        ISceneNode* parent = g->GetParent();
        EXPECT_EQ(std::string(parent ? parent->GetName() : ""), c.gParent);
        // The table has a column only for g's parent, so the pointers of a and b are checked here,
        // for the row that detaches them.
        if (std::string(c.name) == "RemoveAllChildren takes every level apart") {
            EXPECT_EQ(a->GetParent(), nullptr);
            EXPECT_EQ(b->GetParent(), nullptr);
        }
        // Called by hand so that the counts are checked for each row under its own trace. The list
        // must then be cleared, or the next row and the framework's own TearDown would touch
        // released nodes.
        TearDown();
        nodes_.clear();
    }
}

TEST_F(SceneNodeTree, ReleasingTheLastReferenceFreesTheSubtreeAndFindsByName)
{
    CSceneNode* r = Make("r");
    CSceneNode* child = new CSceneNode;
    child->SetName("x");
    ASSERT_EQ(r->AddChild(child), S_OK);   // the tree's reference is the only one
    EXPECT_EQ(child->GetRefCount(), 1);
    // Made through the fixture, so it outlives the parent that is about to be freed.
    CSceneNode* inner = Make("inner");
    child->AddChild(inner);
    EXPECT_EQ(r->FindByName("inner"), inner);
    EXPECT_EQ(r->FindByName("r"), r);   // the node itself first
    // FindChildByName looks at direct children only, while FindByName goes down through the
    // levels.
    EXPECT_EQ(r->FindChildByName("inner"), nullptr);
    EXPECT_EQ(r->FindChildByName("x"), child);
    EXPECT_EQ(r->FindByName("X"), nullptr);   // case-sensitive
    EXPECT_EQ(r->GetChild(1), nullptr);
    r->RemoveChild(child);   // frees child, which lets go of inner
    // The freed parent must clear this pointer, or inner would point at a deleted node. Its count
    // goes from 2 back to the fixture's 1.
    EXPECT_EQ(inner->GetParent(), nullptr);
    EXPECT_EQ(inner->GetRefCount(), 1);
}

// Three transforms of different kinds make the order visible. In the right order the origin ends
// at (0, 10, 0); multiplied the other way round it would be scaled, turned and then moved, ending
// at (5, 0, 0).
TEST(SceneNode, WorldTransformIsLocalTimesParentTimesGrandparentOnEveryCall)
{
    CSceneNode* top = new CSceneNode;
    top->AddRef();
    CSceneNode* mid = new CSceneNode;
    CSceneNode* leaf = new CSceneNode;
    top->AddChild(mid);
    mid->AddChild(leaf);
    D3DXMATRIX t, r, s;
    D3DXMatrixTranslation(&t, 5, 0, 0);
    D3DXMatrixRotationZ(&r, 1.5707964f);
    D3DXMatrixScaling(&s, 2, 2, 2);
    leaf->SetLocalTransform(&t);
    mid->SetLocalTransform(&r);
    top->SetLocalTransform(&s);
    D3DXMATRIX world;
    // The call returns the very pointer it was given, so it can be used inside an expression.
    ASSERT_EQ(leaf->GetWorldTransform(&world), &world);
    const D3DXVECTOR3 origin(0, 0, 0);
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &origin, &world);
    // (0,0,0) + 5 x, rotated a quarter turn about z to +y, scaled by 2.
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 10.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    // The top now moves by 1 in z instead of scaling: the origin goes to (5, 0, 0), then (0, 5,
    // 0), then (0, 5, 1).
    D3DXMatrixTranslation(&t, 0, 0, 1);
    top->SetLocalTransform(&t);   // seen at once: nothing cached
    leaf->GetWorldTransform(&world);
    D3DXVec3TransformCoord(&p, &origin, &world);
    EXPECT_NEAR(p.y, 5.0f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    EXPECT_EQ(leaf->GetWorldTransform(nullptr), nullptr);
    // The tree holds the only references to mid and leaf, so releasing the top frees all three.
    top->Release();
}

TEST(SceneNode, DirtyMarksWithHiddenNodes)
{
    CSceneNode* parent = new CSceneNode;
    parent->AddRef();
    CSceneNode* child = new CSceneNode;
    EXPECT_TRUE(child->IsDirty(false));   // a new node starts dirty
    parent->AddChild(child);
    EXPECT_TRUE(parent->IsDirty(false));
    parent->SetDirty(false);
    child->SetDirty(false);
    EXPECT_FALSE(parent->IsDirty(true));

    // One change made to a clean child, and whether it should leave the child dirty. The rows
    // share one child and run in order: "aux flag unchanged" depends on the row before it having
    // set the flag.
    struct Change {
        const char* name;
        std::function<void(CSceneNode*)> apply;
        bool dirty;
    } changes[] = {
        {"transform", [](CSceneNode* n) { n->SetLocalTransform(nullptr); }, true},
        {"bounds colour", [](CSceneNode* n) { n->SetBoundsColor(1, 0, 0, 1); }, true},
        {"aux flag on", [](CSceneNode* n) { n->SetAuxFlag(true); }, true},
        {"aux flag unchanged", [](CSceneNode* n) { n->SetAuxFlag(true); }, false},
        {"deferred, even unchanged", [](CSceneNode* n) { n->SetDeferred(false); }, true},
        {"hidden unchanged", [](CSceneNode* n) { n->SetHidden(false); }, false},
        {"mark flag", [](CSceneNode* n) { n->SetMarkFlag(true); }, false},
        {"user value", [](CSceneNode* n) { n->SetUserValue(7); }, false},
        {"rebuilt bounds", [](CSceneNode* n) { n->UpdateBounds(); }, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        child->SetDirty(false);
        c.apply(child);
        EXPECT_EQ(child->IsDirty(false), c.dirty);
        // The parent is clean itself and learns of the change only by asking its children; the
        // line below shows that its own mark stays clear.
        EXPECT_EQ(parent->IsDirty(true), c.dirty);
        EXPECT_FALSE(parent->IsDirty(false));
    }
    child->SetDirty(false);
    child->SetHidden(true);   // marks it, but a hidden node answers false
    EXPECT_FALSE(child->IsDirty(false));
    // A hidden child also hides its mark from the parent, so hiding cannot be noticed through
    // IsDirty.
    EXPECT_FALSE(parent->IsDirty(true));
    child->SetHidden(false);
    EXPECT_TRUE(parent->IsDirty(true));
    parent->Release();
}

CBoundBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    CBoundBox box;
    box.SetMinMax(D3DXVECTOR3(x0, y0, z0), D3DXVECTOR3(x1, y1, z1));
    return box;
}

// Works one subtree box through by hand. The parent's own box is 0 to 1, and the child's box of -1
// to 1 sits 10 along x, so it covers 9 to 11.
TEST(SceneNode, SubtreeBoundsAreRebuiltOnlyAfterInvalidation)
{
    CSceneNode* parent = new CSceneNode;
    parent->AddRef();
    CSceneNode* child = new CSceneNode;
    parent->AddChild(child);
    const CBoundBox own = Box(0, 0, 0, 1, 1, 1);
    parent->SetLocalBounds(&own);
    const CBoundBox unit = Box(-1, -1, -1, 1, 1, 1);
    child->SetLocalBounds(&unit);
    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, 10, 0, 0);
    child->SetLocalTransform(&t);
    EXPECT_TRUE(parent->AreBoundsInvalid());
    CBoundBox out;
    parent->GetBounds(&out);   // rebuilds the child's first
    EXPECT_FALSE(parent->AreBoundsInvalid());
    EXPECT_FALSE(child->AreBoundsInvalid());
    // The union runs in x from the parent's 0 to the child's 11; the -1 in y below comes from the
    // child alone.
    EXPECT_EQ(out.GetMin().x, 0.0f);
    EXPECT_EQ(out.GetMax().x, 11.0f);
    EXPECT_EQ(out.GetMin().y, -1.0f);

    const CBoundBox bigger = Box(-3, -3, -3, 3, 3, 3);
    child->SetLocalBounds(&bigger);
    parent->GetBounds(&out);
    // Changing a child's bounds does not invalidate the parent. Whoever changes a child must call
    // InvalidateBounds on the parent before the new box shows.
    EXPECT_EQ(out.GetMax().x, 11.0f);   // still the old subtree box
    parent->InvalidateBounds();
    parent->GetBounds(&out);
    // The child's box of -3 to 3, moved by 10, now reaches 13.
    EXPECT_EQ(out.GetMax().x, 13.0f);
    EXPECT_EQ(out.GetMin().x, 0.0f);

    // An empty child box adds nothing; null local bounds empty the node's own.
    child->SetLocalBounds(nullptr);
    parent->InvalidateBounds();
    parent->GetBounds(&out);
    EXPECT_EQ(out.GetMax().x, 1.0f);
    parent->SetLocalBounds(nullptr);
    // No InvalidateBounds is needed here: setting a node's own bounds invalidates that node
    // itself. Both boxes are empty now, so the union is empty too.
    parent->GetBounds(&out);
    EXPECT_TRUE(out.IsEmpty());
    parent->Release();
}

TEST(SceneNode, CenterOnBoundsKeepsOnlyTheNegatedCentre)
{
    CSceneNode* node = new CSceneNode;
    node->AddRef();
    // The centre is halfway between the corners: (2 + 4) / 2 = 3, (4 + 8) / 2 = 6 and (6 + 10) / 2
    // = 8.
    const CBoundBox box = Box(2, 4, 6, 4, 8, 10);
    node->SetLocalBounds(&box);
    D3DXMATRIX rotation;
    D3DXMatrixRotationY(&rotation, 0.5f);
    node->SetLocalTransform(&rotation);
    node->CenterOnBounds();   // flag cleared: nothing
    EXPECT_EQ(node->GetLocalTransform(nullptr)->_11, rotation._11);
    node->SetCenterOnBounds(true);
    node->CenterOnBounds();
    D3DXMATRIX expected;
    // Only the negated centre remains. The rotation set earlier is replaced, not combined, so all
    // sixteen elements are compared.
    D3DXMatrixTranslation(&expected, -3, -6, -8);
    D3DXMATRIX local;
    node->GetLocalTransform(&local);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(local.m[r][c], expected.m[r][c]);
    node->Release();
}

TEST(SceneNode, QueryInterfaceAnswersOnlyItsIds)
{
    CSceneNode* node = new CSceneNode;
    node->AddRef();
    // A value that is neither null nor a real node, so the test can tell an untouched out from one
    // that was set to null.
    void* out = reinterpret_cast<void*>(0x1);
    const GUID other = {0x12345678, 0x1, 0x2, {0, 1, 2, 3, 4, 5, 6, 7}};
    EXPECT_FALSE(node->QueryInterface(other, &out));
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(node->GetRefCount(), 1);
    EXPECT_TRUE(node->QueryInterface(IID_ISceneNode, &out));
    // The void pointer must hold the address of the ISceneNode part, because the caller will cast
    // it straight back to that type.
    EXPECT_EQ(out, static_cast<ISceneNode*>(node));
    EXPECT_EQ(node->GetRefCount(), 2);
    EXPECT_TRUE(node->QueryInterface(IID_ICoreUnknown, &out));
    EXPECT_EQ(node->GetRefCount(), 3);
    // Each successful query added a reference, taking the count from 1 to 3. Two releases undo
    // them, and the one at the end frees the node.
    node->Release();
    node->Release();
    EXPECT_EQ(node->GetUserValue(), 1);
    EXPECT_FALSE(node->IsInitialized());
    // Initialize accepts a null scene here and turns the initialised flag on.
    EXPECT_EQ(node->Initialize(nullptr), S_OK);
    EXPECT_TRUE(node->IsInitialized());
    node->Release();
}

} // namespace
