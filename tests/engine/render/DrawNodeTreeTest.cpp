// The draw-manager node tree: the pool's chunks and slot reuse, the release that hands nodes
// back (also from two threads at once), moving children, building the tree from scene nodes with
// culling, and drawing it with deferred nodes and polygon lines.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/scene/CFrustum.h"
#include "engine/scene/CScene.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/render/DrawManagerFixture.h"
#include "tests/engine/scene/SceneDoubles.h"
#include "tests/engine/scene/SceneNodeDouble.h"

namespace bxtest {
namespace {

using Node = SceneNodeDouble<ISceneNode>;

// A held node (one reference for the test) bound to the scene node.
CDrawManagerNode* HeldNode(ISceneNode* sceneNode = nullptr)
{
    CDrawManagerNode* node = CreateDrawManagerNode(sceneNode);
    EXPECT_NE(node, nullptr);
    node->AddRef();
    return node;
}

// A scene node the test keeps alive itself.
Node* Kept(const char* name, std::vector<std::string>* log = nullptr)
{
    Node* n = new Node(name);
    n->AddRef();
    n->log = log;
    return n;
}

TEST(DrawNodePool, ChunksOfAHundredAndSlotsReusedInOrder)
{
    ASSERT_EQ(GetDrawManagerNodesInUse(), 0u);
    std::vector<CDrawManagerNode*> firstTree;
    auto build = [&](std::vector<CDrawManagerNode*>* nodes) {
        CDrawManagerNode* root = HeldNode();
        nodes->push_back(root);
        for (int i = 0; i < 150; ++i) {
            CDrawManagerNode* child = CreateDrawManagerNode(nullptr);
            nodes->push_back(child);
            root->AddChild(child);
        }
        return root;
    };
    CDrawManagerNode* root = build(&firstTree);
    EXPECT_EQ(GetDrawManagerNodesInUse(), 151u);
    EXPECT_GE(GetDrawManagerNodeChunkCount(), 2u);
    EXPECT_EQ(firstTree[99]->GetPoolChunkNumber(), 1);
    EXPECT_EQ(firstTree[99]->GetPoolSlotIndex(), 99);
    EXPECT_EQ(firstTree[100]->GetPoolChunkNumber(), 2);
    EXPECT_EQ(firstTree[100]->GetPoolSlotIndex(), 0);
    EXPECT_EQ(root->GetRefCount(), 2);
    EXPECT_EQ(firstTree[1]->GetRefCount(), 2);   // the pool's and the parent's

    // The root's last holder gives the whole tree back.
    EXPECT_EQ(root->Release(), 1);
    EXPECT_EQ(GetDrawManagerNodesInUse(), 0u);
    EXPECT_EQ(firstTree[1]->GetRefCount(), 1);
    EXPECT_EQ(firstTree[1]->GetParent(), nullptr);
    EXPECT_EQ(root->GetChildCount(), 0u);

    std::vector<CDrawManagerNode*> secondTree;
    root = build(&secondTree);
    EXPECT_EQ(secondTree, firstTree);
    root->Release();
    EXPECT_EQ(GetDrawManagerNodesInUse(), 0u);
}

TEST(DrawNodePool, ReleaseOfAPooledNodeRecyclesItAndKeepsTheCount)
{
    Node* scene = Kept("model");
    CDrawManagerNode* node = CreateDrawManagerNode(scene);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetRefCount(), 1);
    EXPECT_EQ(scene->GetRefCount(), 2);
    EXPECT_STREQ(node->GetName(), "model");

    // Held by the pool alone: released, it only drops what it binds.
    EXPECT_EQ(node->Release(), 0);
    EXPECT_EQ(node->GetRefCount(), 1);
    EXPECT_EQ(scene->GetRefCount(), 1);
    EXPECT_EQ(node->GetSceneNode(), nullptr);
    EXPECT_EQ(GetDrawManagerNodesInUse(), 1u);   // the slot stays taken until a holder's release

    node->AddRef();
    EXPECT_EQ(node->Release(), 1);
    EXPECT_EQ(GetDrawManagerNodesInUse(), 0u);
    scene->Release();
}

TEST(DrawNodePool, ThePoolIsFreedOnlyWhenNoNodeIsHeld)
{
    CDrawManagerNode* held = HeldNode();
    const size_t chunks = GetDrawManagerNodeChunkCount();
    ReleaseDrawManagerNodePool();
    EXPECT_EQ(GetDrawManagerNodeChunkCount(), chunks);
    held->SetName("still here");
    EXPECT_STREQ(held->GetName(), "still here");
    held->Release();
    ReleaseDrawManagerNodePool();
    EXPECT_EQ(GetDrawManagerNodeChunkCount(), 0u);
    // The next node starts the pool afresh at chunk 1.
    CDrawManagerNode* fresh = HeldNode();
    EXPECT_EQ(fresh->GetPoolChunkNumber(), 1);
    EXPECT_EQ(fresh->GetPoolSlotIndex(), 0);
    fresh->Release();
}

TEST(DrawNodePool, NamesComeFromTheNodeThenItsSceneNode)
{
    Node* scene = Kept("flag");
    CDrawManagerNode* node = HeldNode(scene);
    EXPECT_STREQ(node->GetName(), "flag");
    node->SetName("DrawManagerRoot");
    EXPECT_STREQ(node->GetName(), "DrawManagerRoot");
    node->SetName("");
    EXPECT_STREQ(node->GetName(), "flag");
    node->SetSceneNode(nullptr);
    node->SetName(nullptr);
    EXPECT_EQ(node->GetName(), nullptr);
    EXPECT_EQ(scene->GetRefCount(), 1);
    node->Release();
    scene->Release();
}

TEST(DrawNodePool, AddingAChildThatHasAParentMovesIt)
{
    Node* scene = Kept("moved");
    CDrawManagerNode* a = HeldNode();
    CDrawManagerNode* b = HeldNode();
    CDrawManagerNode* child = CreateDrawManagerNode(scene);
    a->AddChild(child);
    // The old parent holds the child's only reference besides the pool's: the move keeps it.
    EXPECT_EQ(b->AddChild(child), S_OK);
    EXPECT_EQ(a->GetChildCount(), 0u);
    EXPECT_EQ(b->GetChildCount(), 1u);
    EXPECT_EQ(child->GetParent(), b);
    EXPECT_EQ(child->GetRefCount(), 2);
    EXPECT_EQ(child->GetSceneNode(), scene);
    EXPECT_EQ(b->AddChild(nullptr), E_POINTER);
    EXPECT_EQ(a->RemoveChild(child), E_FAIL);

    a->Release();
    b->Release();
    EXPECT_EQ(scene->GetRefCount(), 1);
    EXPECT_EQ(GetDrawManagerNodesInUse(), 0u);
    scene->Release();
}

// Two holders releasing together: exactly one of them hands the node back.
TEST(DrawNodePool, ConcurrentLastReleasesRecycleOnce)
{
    Node* scene = Kept("shared");
    for (int round = 0; round < 500; ++round) {
        CDrawManagerNode* node = HeldNode(scene);
        node->AddRef();
        std::atomic<int> ready{0};
        auto release = [&] {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            node->Release();
        };
        std::thread first(release), second(release);
        first.join();
        second.join();
        ASSERT_EQ(node->GetRefCount(), 1);
        ASSERT_EQ(scene->GetRefCount(), 1);
        ASSERT_EQ(GetDrawManagerNodesInUse(), 0u);
    }
    scene->Release();
}

// root(a(a1), hidden(h1), far, late)
struct SceneTree {
    SceneTree()
    {
        root = Kept("root", &log);
        a = new Node("a");
        a1 = new Node("a1");
        hidden = new Node("hidden");
        far = new Node("far");
        late = new Node("late");
        for (Node* n : {a, a1, hidden, far, late}) n->log = &log;
        root->AddChild(a);
        a->AddChild(a1);
        root->AddChild(hidden);
        hidden->AddChild(new Node("h1"));
        hidden->SetHidden(true);
        root->AddChild(far);
        root->AddChild(late);
        late->SetDeferred(true);
        CBoundBox box;
        box.SetMinMax(D3DXVECTOR3(-1, -1, 500), D3DXVECTOR3(1, 1, 502));
        far->SetLocalBounds(&box);
        box.SetMinMax(D3DXVECTOR3(-1, -1, 5), D3DXVECTOR3(1, 1, 6));
        a->SetLocalBounds(&box);
        D3DXMATRIX view, projection;
        D3DXMatrixIdentity(&view);
        D3DXMatrixPerspectiveFovLH(&projection, 0.785398f, 4.0f / 3.0f, 1.0f, 100.0f);
        frustum.SetFromViewProjection(view, projection);
    }
    ~SceneTree() { root->Release(); }

    std::vector<std::string> log;
    Node *root, *a, *a1, *hidden, *far, *late;
    CFrustum frustum;
};

TEST(DrawTreeBuild, VisibleUnculledNodesOnlyWithTheDeferredListed)
{
    SceneTree tree;
    CDrawManagerNode* top = HeldNode();
    std::vector<ISceneNode*>* deferred = top->GetDeferredList();
    EXPECT_EQ(BuildDrawTree(tree.root, deferred, top, nullptr, &tree.frustum), 4);   // root, a, a1, late
    ASSERT_EQ(top->GetChildCount(), 1u);
    CDrawManagerNode* rootNode = top->GetChild(0);
    EXPECT_EQ(rootNode->GetSceneNode(), tree.root);
    ASSERT_EQ(rootNode->GetChildCount(), 2u);
    EXPECT_STREQ(rootNode->GetChild(0)->GetName(), "a");
    EXPECT_STREQ(rootNode->GetChild(0)->GetChild(0)->GetName(), "a1");
    EXPECT_STREQ(rootNode->GetChild(1)->GetName(), "late");
    ASSERT_EQ(deferred->size(), 1u);
    EXPECT_EQ((*deferred)[0], tree.late);
    EXPECT_EQ(tree.a1->initializeCalls, 1);
    EXPECT_FALSE(tree.a1->IsDirty(false));
    EXPECT_EQ(tree.hidden->initializeCalls, 0);

    // Without a volume nothing is culled; a null or hidden node builds nothing.
    CDrawManagerNode* other = HeldNode();
    EXPECT_EQ(BuildDrawTree(tree.root, nullptr, other, nullptr, nullptr), 5);
    EXPECT_EQ(BuildDrawTree(nullptr, nullptr, other, nullptr, nullptr), 0);
    EXPECT_EQ(BuildDrawTree(tree.hidden, nullptr, other, nullptr, nullptr), 0);
    EXPECT_EQ(tree.a1->initializeCalls, 1);

    top->Release();
    other->Release();
    EXPECT_EQ(GetDrawManagerNodesInUse(), 0u);
    EXPECT_EQ(tree.a->GetRefCount(), 1);   // held only by its scene parent again
}

TEST(DrawTreeBuild, CullingUsesTheWorldTransform)
{
    SceneTree tree;
    D3DXMATRIX back;
    D3DXMatrixTranslation(&back, 0, 0, -490);   // brings "far" to z 10..12
    tree.far->SetLocalTransform(&back);
    CDrawManagerNode* top = HeldNode();
    EXPECT_EQ(BuildDrawTree(tree.root, nullptr, top, nullptr, &tree.frustum), 5);
    D3DXMatrixTranslation(&back, 0, 0, -505);   // now behind the eye
    tree.far->SetLocalTransform(&back);
    CDrawManagerNode* again = HeldNode();
    EXPECT_EQ(BuildDrawTree(tree.root, nullptr, again, nullptr, &tree.frustum), 4);
    top->Release();
    again->Release();
}

// Renders and adds polygons to the scene it draws with.
class CountingNode : public Node {
public:
    CountingNode(const char* name, int32_t polygons) : Node(name), polygons_(polygons) {}
    HRESULT Render(CScene* scene) override
    {
        if (scene) static_cast<SceneDouble*>(scene)->polygons += polygons_;
        return Node::Render(scene);
    }

private:
    int32_t polygons_;
};

class DrawNodeTreeDraw : public DrawManagerTest {};

TEST_F(DrawNodeTreeDraw, ChildrenInOrderThenDeferredLastFirstInsideTheOwnScene)
{
    LogCapture capture;
    SceneTree tree;
    Node* late2 = new CountingNode("late2", 7);
    late2->log = &tree.log;
    late2->SetDeferred(true);
    tree.root->AddChild(late2);
    Node* counted = new CountingNode("counted", 5);
    counted->log = &tree.log;
    tree.a->AddChild(counted);

    SceneDouble scene(&tree.log);
    scene.report = 1;
    CDrawManagerNode* top = HeldNode();
    top->SetScene(&scene);
    ASSERT_EQ(BuildDrawTree(tree.root, top->GetDeferredList(), top, &scene, nullptr), 7);
    CRenderStateManager* states = GetRenderStateManager();
    ASSERT_NE(states, nullptr);
    uint32_t depthWrites = 99;
    ASSERT_EQ(manager_->GetRenderState(3, &depthWrites), S_OK);

    tree.log.clear();
    EXPECT_EQ(top->Draw(nullptr), S_OK);
    const std::vector<std::string> expected = {
        "begin scene", "push root", "render root", "push a", "render a", "push a1", "render a1", "pop a1",
        "push counted", "render counted", "pop counted", "pop a", "push far", "render far", "pop far",
        "push late", "pop late", "push late2", "pop late2", "pop root",
        // deferred, last first
        "render late2", "render late", "end scene"};
    EXPECT_EQ(tree.log, expected);
    EXPECT_EQ(states->GetSavedDepth(3), 0u);
    EXPECT_EQ(states->GetSavedDepth(13), 0u);
    uint32_t after = 99;
    ASSERT_EQ(manager_->GetRenderState(3, &after), S_OK);
    EXPECT_EQ(after, depthWrites);

    const std::string text = capture.Read();
    EXPECT_EQ(CountOf(text, "SCENE NODE (root) Poly Count: 5  Total: 5"), 1u) << text;
    EXPECT_EQ(CountOf(text, "SCENE NODE (late2) Poly Count: 7  Total: 12"), 1u) << text;
    top->Release();
    EXPECT_EQ(GetDrawManagerNodesInUse(), 0u);
}

// A view window deletes its scene while the render thread still holds last frame's draw tree:
// the tree's node keeps the scene (still registered, still usable) until the tree is let go.
TEST_F(DrawNodeTreeDraw, ASceneOutlivesItsCreatorWhileADrawTreeNamesIt)
{
    const size_t registered = manager_->GetRegisteredSceneCount();
    CScene* scene = CreateScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(manager_->GetRegisteredSceneCount(), registered + 1);
    CDrawManagerNode* top = HeldNode();
    top->SetScene(scene);
    CDrawManagerNode* again = HeldNode();
    again->SetScene(scene);
    scene->Destroy();   // the window's own reference
    EXPECT_EQ(manager_->GetRegisteredSceneCount(), registered + 1);
    EXPECT_EQ(top->GetScene(), scene);
    EXPECT_EQ(top->Draw(nullptr), S_OK);   // a frame drawn from the held tree
    top->Release();
    EXPECT_EQ(manager_->GetRegisteredSceneCount(), registered + 1);
    again->SetScene(nullptr);   // the last tree naming it lets go
    EXPECT_EQ(manager_->GetRegisteredSceneCount(), registered);
    again->Release();
    EXPECT_EQ(GetDrawManagerNodesInUse(), 0u);
}

} // namespace
} // namespace bxtest
