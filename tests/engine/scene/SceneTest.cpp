// Scenes without a device: cameras, the update walk, distance fades, batches, the scene's own
// drawing walk with culling, poly-count lines and the deferred list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/CRenderStateManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/CSceneNode.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/scene/SceneDoubles.h"

namespace {

using bxtest::BatchDouble;
using bxtest::CountOf;

// Logs its updates and renders, adds polygons to the scene it draws in, and may fail its update.
class LoggingNode : public CSceneNode {
public:
    // The log is borrowed and must outlive the node. The fixture's does: TearDown destroys the
    // scene, and with it the nodes, before the fixture's members go.
    LoggingNode(const char* name, std::vector<std::string>* log, int32_t polygons = 0)
        : log_(log), polygons_(polygons)
    {
        SetName(name);
    }
    // The line is written before the result is chosen, so a failing node still shows in the log
    // and only its children are missing from it.
    HRESULT Update(float) override
    {
        log_->push_back("update " + m_name);
        return failUpdate ? E_FAIL : S_OK;
    }
    // The polygons go to the scene during the node's own draw, so the scene can tell from the
    // growth of its count what this node added.
    HRESULT Render(CScene* scene) override
    {
        log_->push_back("render " + m_name);
        if (scene) scene->AddPolyCount(polygons_);
        return CSceneNode::Render(scene);
    }
    bool failUpdate = false;

private:
    std::vector<std::string>* log_;
    int32_t polygons_;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { scene_ = CreateScene(); }
    void TearDown() override
    {
        scene_->Destroy();
        DestroyRenderStateManager();
    }
    // The parent holds the only reference to the new node. The returned pointer is borrowed and is
    // good only while the node stays in the tree.
    LoggingNode* Add(ISceneNode* parent, const char* name, int32_t polygons = 0)
    {
        LoggingNode* node = new LoggingNode(name, &log_, polygons);
        parent->AddChild(node);
        return node;
    }
    // A camera at (0, 0, -20) looking along +z.
    void LookAlongZ()
    {
        CCamera* camera = scene_->GetCamera();
        camera->SetViewport(D3DVIEWPORT9{0, 0, 64, 48, 1.0f, 1000.0f});
        camera->SetYUp(true);
        camera->SetPathMode(true);
        camera->SetPathPose(D3DXVECTOR3(0, 0, -20), D3DXVECTOR3(0, 0, 1));
    }

    CScene* scene_ = nullptr;
    std::vector<std::string> log_;
};

TEST_F(SceneTest, RootAndCameras)
{
    ASSERT_NE(scene_->GetRootNode(), nullptr);
    EXPECT_STREQ(scene_->GetRootNode()->GetName(), "Root");
    CCamera* first = scene_->GetCamera();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(scene_->GetRenderCamera(), first);   // no threaded draw manager
    EXPECT_EQ(scene_->AddCamera(nullptr), -1);
    CCamera* second = new CCamera;   // owned by the scene from here on
    // The scene's first camera has index 0, so the second gets 1. The indices 5 and -1 tried next
    // are out of range and leave the active camera as it was.
    EXPECT_EQ(scene_->AddCamera(second), 1);
    scene_->SetActiveCamera(5);
    scene_->SetActiveCamera(-1);
    EXPECT_EQ(scene_->GetCamera(), first);
    scene_->SetActiveCamera(1);
    EXPECT_EQ(scene_->GetCamera(), second);
    CCamera outside;   // stays with its creator
    scene_->SetCamera(&outside);
    EXPECT_EQ(scene_->GetCamera(), &outside);
    // Null is ignored and does not clear the camera, so a scene keeps one to draw with.
    scene_->SetCamera(nullptr);
    EXPECT_EQ(scene_->GetCamera(), &outside);
    // The outside camera lives on this function's stack and is gone before TearDown, so the scene
    // is switched back to a camera it owns.
    scene_->SetActiveCamera(0);
    EXPECT_EQ(scene_->GetBatch(0), nullptr);
    float colour[4];
    scene_->SetClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(scene_->GetClearColor(colour)[2], 0.3f);
}

TEST_F(SceneTest, UpdateWalkVisitsEveryNodeAndRebuildsBoundsBottomUp)
{
    ISceneNode* root = scene_->GetRootNode();
    LoggingNode* a = Add(root, "a");
    LoggingNode* a1 = Add(a, "a1");
    LoggingNode* b = Add(root, "b");
    LoggingNode* hidden = Add(b, "hidden");
    // Hiding affects drawing only: the node is still expected in the update log below.
    hidden->SetHidden(true);
    CBoundBox box;
    box.SetMinMax(D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1));
    a1->SetLocalBounds(&box);
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, 5, 0, 0);
    a1->SetLocalTransform(&shift);
    // Marks a as stale, so the checks after the update show that the walk rebuilt it.
    a->InvalidateBounds();

    EXPECT_EQ(scene_->Update(0.25f), S_OK);
    // Parents are updated before their children and siblings in the order they were added, while
    // boxes are rebuilt the other way, children first.
    const std::vector<std::string> expected = {"update a", "update a1", "update b", "update hidden"};
    EXPECT_EQ(log_, expected);
    for (ISceneNode* n : {root, static_cast<ISceneNode*>(a), static_cast<ISceneNode*>(a1)})
        EXPECT_FALSE(n->AreBoundsInvalid()) << n->GetName();
    CBoundBox subtree;
    ASSERT_TRUE(a->GetBounds(&subtree));
    // The box of a1 reaches from -1 to 1 and is moved by 5 along x, so its parent sees 4 to 6.
    EXPECT_EQ(subtree.GetMax().x, 6.0f);
    ASSERT_TRUE(root->GetBounds(&subtree));
    // A minimum of 4 also shows that b and hidden, which were given no box, add nothing. A point
    // at the origin would pull it down to 0.
    EXPECT_EQ(subtree.GetMin().x, 4.0f);
    EXPECT_FALSE(root->GetBounds(nullptr));
    scene_->Update(0.5f);
    EXPECT_FLOAT_EQ(scene_->GetTotalTime(), 0.75f);
    EXPECT_FLOAT_EQ(scene_->GetLastElapsed(), 0.5f);

    // A failing node's children are skipped; its error is the walk's unless a later one replaces it.
    log_.clear();
    a->failUpdate = true;
    EXPECT_EQ(scene_->Update(0.0f), S_OK);   // b's update is the last result
    const std::vector<std::string> skipped = {"update a", "update b", "update hidden"};
    EXPECT_EQ(log_, skipped);
    hidden->failUpdate = true;
    // Both a and hidden fail now. The walk visits hidden last, so no later success replaces its
    // error.
    EXPECT_EQ(scene_->Update(0.0f), E_FAIL);

    EXPECT_TRUE(scene_->IsDirty());
    scene_->ReleaseRootNode();
    // Without a root the update reports E_POINTER, yet it still clears the dirty mark that the
    // earlier updates left set.
    EXPECT_EQ(scene_->Update(0.0f), E_POINTER);
    EXPECT_FALSE(scene_->IsDirty());
    EXPECT_EQ(scene_->RemoveAllNodes(), S_OK);
}

TEST_F(SceneTest, DistanceFadesFollowTheZoom)
{
    CCamera* camera = scene_->GetCamera();
    camera->SetDistanceLimits(0.0f, 100.0f);
    camera->SetDistance(80.0f, true);   // zoom fraction 0.2
    scene_->SetFadeCalculatorCount(2);
    ASSERT_EQ(scene_->GetFadeCalculatorCount(), 2u);
    EXPECT_EQ(scene_->GetFadeThreshold(0), 0.5f);
    EXPECT_EQ(scene_->GetFade(0), 1.0f);
    scene_->SetFadeThreshold(1, 0.1f);
    scene_->SetFade(1, 0.5f);
    scene_->Update(0.1f);
    // The threshold 0.5 lies above the zoom 0.2, so the fade falls. A step of 0.1 s moves it by
    // 0.2, from 1.0 to 0.8, and raises the other from 0.5 to 0.7.
    EXPECT_NEAR(scene_->GetFade(0), 0.8f, 1e-6f);
    EXPECT_NEAR(scene_->GetFade(1), 0.7f, 1e-6f);   // threshold at most the zoom: rises
    // Ten more steps would move each fade by 2.0. They stop at the ends of the range, which is why
    // the checks below can compare exactly.
    for (int i = 0; i < 10; ++i) scene_->Update(0.1f);
    EXPECT_EQ(scene_->GetFade(0), 0.0f);
    EXPECT_EQ(scene_->GetFade(1), 1.0f);
    // An index past the last calculator reads as fully visible with threshold 0, so a caller
    // without a calculator draws unfaded.
    EXPECT_EQ(scene_->GetFade(2), 1.0f);
    EXPECT_EQ(scene_->GetFadeThreshold(2), 0.0f);
    scene_->SetFade(7, 0.3f);   // ignored
    scene_->SetFadeCalculatorCount(0);
    EXPECT_EQ(scene_->GetFadeCalculatorCount(), 0u);
    EXPECT_EQ(scene_->GetFade(0), 1.0f);
}

// Adds polygons when it renders.
class CountingBatch : public BatchDouble {
public:
    CountingBatch(std::vector<std::string>* log, int32_t polygons) : BatchDouble(log), polygons_(polygons) {}
    // Adds its polygons while the scene is drawing this batch, so the scene's report can put them
    // down to it.
    HRESULT Render(CScene* scene) override
    {
        scene->AddPolyCount(polygons_);
        return BatchDouble::Render(scene);
    }

private:
    int32_t polygons_;
};

TEST_F(SceneTest, BatchesInRenderOrderAndDroppedWhenOnlyTheSceneAndTheRegistryHoldThem)
{
    bxtest::LogCapture capture;
    // These live on the stack and the scene only counts references to them, so it must have let go
    // of all three before the test returns.
    CountingBatch one(&log_, 4), five(&log_, 6), three(&log_, 0);
    one.SetRenderOrder(1);
    five.SetRenderOrder(5);
    three.SetRenderOrder(3);
    one.SetId(11);
    five.SetId(55);
    scene_->AddBatch(&one);
    scene_->AddBatch(&five);
    scene_->AddBatch(&three);
    scene_->AddBatch(&three);   // once only
    scene_->AddBatch(nullptr);
    EXPECT_EQ(scene_->GetBatchCount(), 3u);
    // One reference is the test's and one the scene's: adding the same batch twice takes no second
    // one.
    EXPECT_EQ(three.refs, 2);
    ISceneNodeBatch* top = scene_->GetBatch(0);
    EXPECT_EQ(top, &five);
    // GetBatch adds a reference for the caller. Kept, it would make five look used elsewhere even
    // without the AddRef further down.
    top->Release();

    scene_->SetReportPolyCounts(1);
    log_.clear();
    EXPECT_EQ(scene_->RenderBatches(), S_OK);
    // The highest render order is drawn first, whatever the order of adding.
    const std::vector<std::string> order = {"render 5", "render 3", "render 1"};
    EXPECT_EQ(log_, order);
    EXPECT_TRUE(one.IsLocked());   // updated before it rendered
    const std::string text = capture.Read();
    EXPECT_EQ(CountOf(text, "SCENE NODE BATCH (ID:55) Poly Count: 6  Total: 6"), 1u) << text;
    // Totals run on through the pass: 6 from the first batch, 0 from the second, then 4 more make
    // 10.
    EXPECT_EQ(CountOf(text, "SCENE NODE BATCH (ID:11) Poly Count: 4  Total: 10"), 1u) << text;
    EXPECT_EQ(CountOf(text, "SCENE NODE BATCH"), 2u) << text;   // a batch adding nothing writes nothing

    scene_->SetBatchesEnabled(0);
    log_.clear();
    scene_->RenderBatches();
    EXPECT_TRUE(log_.empty());
    scene_->SetBatchesEnabled(1);

    // The update drops batches with two references or fewer. The test's own stands in for the
    // registry's, so one and three go from 2 to 1, while five has 3 and stays.
    five.AddRef();   // someone else still uses it
    scene_->Update(0.0f);
    EXPECT_EQ(scene_->GetBatchCount(), 1u);
    EXPECT_EQ(five.refs, 3);
    EXPECT_EQ(one.refs, 1);
    EXPECT_EQ(three.refs, 1);
    scene_->RemoveBatch(&five);
    EXPECT_EQ(five.refs, 2);
    scene_->RemoveBatch(&five);   // absent: nothing
    EXPECT_EQ(five.refs, 2);
}

TEST_F(SceneTest, OwnWalkCullsHiddenAndOutsideSubtreesAndReportsOnePass)
{
    bxtest::LogCapture capture;
    LookAlongZ();
    // Only the address matters: the scene hands it on to the nodes its drawing walk reaches.
    int owner = 0;
    scene_->SetOwner(&owner);
    ISceneNode* root = scene_->GetRootNode();
    LoggingNode* front = Add(root, "front", 3);
    Add(front, "child", 2);
    LoggingNode* behind = Add(root, "behind", 7);
    LoggingNode* underBehind = Add(behind, "underBehind", 1);
    LoggingNode* hidden = Add(root, "hidden", 9);
    Add(hidden, "underHidden", 9);
    hidden->SetHidden(true);
    // Never given a box, so there is nothing to cull it by and it must be drawn.
    LoggingNode* unbounded = Add(root, "unbounded", 0);
    CBoundBox box;
    box.SetMinMax(D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1));
    front->SetLocalBounds(&box);
    behind->SetLocalBounds(&box);
    D3DXMATRIX back;
    // The box covers z from -31 to -29, while the eye is at -20 and looks towards +z.
    D3DXMatrixTranslation(&back, 0, 0, -30);   // wholly behind the eye
    behind->SetLocalTransform(&back);
    underBehind->SetLocalBounds(nullptr);   // empty: never culled on its own, but its parent is

    scene_->SetReportPolyCounts(1);
    EXPECT_EQ(scene_->Render(), S_OK);
    std::vector<std::string> renders;
    for (const std::string& line : log_)
        if (line.rfind("render", 0) == 0) renders.push_back(line);
    const std::vector<std::string> expected = {"render front", "render child", "render unbounded"};
    EXPECT_EQ(renders, expected);
    // 3 from front and 2 from child. The 7, 1, 9 and 9 of the culled and hidden nodes must not
    // appear.
    EXPECT_EQ(scene_->GetPolyCount(), 5);
    EXPECT_EQ(front->GetOwner(), &owner);
    EXPECT_EQ(behind->GetOwner(), &owner);   // set before the cull
    // The walk turned back at the parent and never reached this node, so it was given no owner.
    EXPECT_EQ(underBehind->GetOwner(), nullptr);
    EXPECT_EQ(scene_->GetReportPolyCounts(), 0);   // one pass only
    std::string text = capture.Read();
    EXPECT_EQ(CountOf(text, "SCENE NODE (front) Poly Count: 3  Total: 3"), 1u) << text;
    EXPECT_EQ(CountOf(text, "SCENE NODE (child) Poly Count: 2  Total: 5"), 1u) << text;
    EXPECT_EQ(CountOf(text, "SCENE NODE ("), 2u) << text;
    scene_->Render();
    // The capture returns its text from the start, so these are the first pass's two lines and the
    // second pass added none.
    EXPECT_EQ(CountOf(capture.Read(), "SCENE NODE ("), 2u);
    // Saves and restores must pair up even where subtrees were skipped, or the depth would grow
    // with each frame.
    EXPECT_EQ(GetRenderStateManager()->GetSavedDepth(3), 0u);
}

TEST_F(SceneTest, DeferredNodesAreSetAsideSortedAlongTheViewAndLastOnePass)
{
    LookAlongZ();
    ISceneNode* root = scene_->GetRootNode();
    // Seen from the eye at z = -20 these lie 50, 15 and 30 away. They are added out of order, so
    // the sort has work to do.
    const float depths[] = {30.0f, -5.0f, 10.0f};
    const char* names[] = {"far", "near", "middle"};
    for (int i = 0; i < 3; ++i) {
        LoggingNode* node = Add(root, names[i]);
        node->SetDeferred(true);
        D3DXMATRIX at;
        D3DXMatrixTranslation(&at, 3.0f, 0.0f, depths[i]);
        node->SetLocalTransform(&at);
    }
    log_.clear();
    scene_->Render();
    for (const std::string& line : log_) EXPECT_EQ(line.rfind("render", 0), std::string::npos) << line;
    ASSERT_EQ(scene_->GetDeferredNodes().size(), 3u);
    // Drawing only collects the nodes. The sort is a separate call, made after the pass has filled
    // the list.
    scene_->SortDeferredNodes();
    std::string order;
    for (ISceneNode* n : scene_->GetDeferredNodes()) order += std::string(n->GetName()) + " ";
    EXPECT_EQ(order, "near middle far ");
    scene_->Render();
    EXPECT_EQ(scene_->GetDeferredNodes().size(), 3u);   // emptied at each pass, never growing
}

TEST_F(SceneTest, FlagsZeroNeitherClearsNorBeginsAScene)
{
    scene_->SetFlags(0);
    // With flags 0 nothing touches the device, so both calls succeed though this test has none.
    EXPECT_EQ(scene_->BeginRender(), S_OK);
    EXPECT_EQ(scene_->EndRender(), S_OK);
    scene_->SetFlags(2);   // no renderer: begin-scene fails and says so
    EXPECT_EQ(scene_->BeginRender(), E_FAIL);
    // Called even after the failed begin, so that whatever the begin saved is restored and the
    // depth is back at 0.
    scene_->EndRender();
    EXPECT_EQ(GetRenderStateManager()->GetSavedDepth(3), 0u);
}

} // namespace
