// Skinned-model nodes on an offscreen device: set-up tasks, technique choice, frame scaling,
// attachments by frame name, the controller clone and the cross-faded layers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/IGFXAnimationController.h"
#include "engine/render/IGFXAnimationSet.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/CSkinnedModelNode.h"
#include "engine/scene/IAnimationManager.h"
#include "engine/scene/ISkinnedModel.h"
#include "tests/engine/render/ResourceFixture.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/engine/scene/SceneNodeDouble.h"

namespace {

// Drives one CSkinnedModelNode on an offscreen device, with strip.x serving as both its model and
// its animation file. The fixture registers the folder, starts the animation manager and fills in
// a node whose effect file is missing, so the tests read controller tracks, frames and attachments
// instead of pixels. Set-up work is queued: a test that needs the controller calls Initialize and
// then runs the draw manager's task pass by hand. TrackSet and Track fetch the controller afresh
// and give its reference back each time. The technique name table is checked apart, without a
// device.
constexpr const char* kStrip = "Gfx\\Models\\strip.x";

class SkinnedModelNodeTest : public bxtest::ResourceTest {
protected:
    void SetUp() override
    {
        bxtest::ResourceTest::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so without this check the
        // code below would run on a half-built device.
        if (HasFatalFailure()) return;
        bxtest::RegisterGameMaterials();
        std::filesystem::copy_file(bxtest::fixture("engine/scene/fixtures/models/strip.x"), gfx_ / "Models" / "strip.x");
        ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.x"), S_OK);
        ASSERT_EQ(InitializeAnimationManager(), S_OK);
        node_ = new CSkinnedModelNode;
        // The fixture's own reference, given back in TearDown.
        node_->AddRef();
        node_->SetModelName(kStrip);
        node_->SetAnimationFile(kStrip);
        // A file that does not exist keeps the effect task from completing; the set-up test counts
        // on that one task being left over.
        node_->SetEffectFile("Gfx\\fx\\missing.fx");
    }
    void TearDown() override
    {
        // After Initialize the effect task is still queued, so the queue is emptied before the
        // node and the device go. Both pointers are checked because TearDown also runs when SetUp
        // stopped early.
        if (manager_) manager_->ReleaseAllTasks();
        if (node_) node_->Release();
        bxtest::ResourceTest::TearDown();
    }
    // Gives an empty string when there is no controller, the track is refused or it holds no set,
    // so a comparison fails instead of crashing. The name is copied before the set is released.
    std::string TrackSet(uint32_t track)
    {
        IGFXAnimationController* controller = node_->GetAnimationController();
        IGFXAnimationSet* set = nullptr;
        std::string name;
        if (controller && SUCCEEDED(controller->GetTrackAnimationSet(track, &set)) && set) {
            name = set->GetName();
            set->Release();
        }
        if (controller) controller->Release();
        return name;
    }
    // Without a controller the value-initialised description comes back, so the checks on enable
    // and weight fail cleanly.
    GFXTrackDesc Track(uint32_t track)
    {
        GFXTrackDesc desc{};
        IGFXAnimationController* controller = node_->GetAnimationController();
        if (controller) {
            controller->GetTrackDesc(track, &desc);
            controller->Release();
        }
        return desc;
    }

    CSkinnedModelNode* node_ = nullptr;
};

// The name is a prefix for skinning, the maps in the fixed order Diffuse, Specular, Normal joined
// by "And", then "20". Skinned with specular and normal gives "SkinningSpecularAndNormal20"; no
// maps at all leaves "Skinning20" or "NonSkinning20".
TEST(SkinnedModelNodeTechniques, SixteenPermutationsByNameTable)
{
    struct Case {
        bool skinned, diffuse, specular, normal;
        const char* name;
    };
    // The rows count down through the four flags from all true to all false, which makes a missing
    // combination easy to spot.
    const Case cases[] = {
        {true, true, true, true, "SkinningDiffuseAndSpecularAndNormal20"},
        {true, true, true, false, "SkinningDiffuseAndSpecular20"},
        {true, true, false, true, "SkinningDiffuseAndNormal20"},
        {true, true, false, false, "SkinningDiffuse20"},
        {true, false, true, true, "SkinningSpecularAndNormal20"},
        {true, false, true, false, "SkinningSpecular20"},
        {true, false, false, true, "SkinningNormal20"},
        {true, false, false, false, "Skinning20"},
        {false, true, true, true, "NonSkinningDiffuseAndSpecularAndNormal20"},
        {false, true, true, false, "NonSkinningDiffuseAndSpecular20"},
        {false, true, false, true, "NonSkinningDiffuseAndNormal20"},
        {false, true, false, false, "NonSkinningDiffuse20"},
        {false, false, true, true, "NonSkinningSpecularAndNormal20"},
        {false, false, true, false, "NonSkinningSpecular20"},
        {false, false, false, true, "NonSkinningNormal20"},
        {false, false, false, false, "NonSkinning20"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CSkinnedModelNode::TechniqueName(c.skinned, c.diffuse, c.specular, c.normal), c.name);
}

TEST_F(SkinnedModelNodeTest, SetUpTasksCompleteExceptTheMissingEffectsAndPendingPlayStartsAtOnce)
{
    // Asked before the controller exists: refused now, played with blend 0 by the set-up.
    EXPECT_EQ(node_->PlayAnimation("Wave", 0.5f), E_FAIL);
    EXPECT_EQ(node_->PlaySecondaryAnimationIndex(0, 0), E_FAIL);   // no tracks yet
    // Tasks wait in either of two lists, so both counts are summed; this is the base for the "one
    // more" check after the passes.
    const uint32_t before = manager_->GetActiveTaskCount() + manager_->GetPendingTaskCount();
    ASSERT_EQ(node_->Initialize(nullptr), S_OK);
    EXPECT_TRUE(node_->IsInitialized());
    manager_->ExecuteTaskPass();
    manager_->ExecuteTaskPass();
    // Only the effect task stays: its file does not exist, so the node never draws.
    ASSERT_EQ(manager_->GetActiveTaskCount() + manager_->GetPendingTaskCount(), before + 1);
    // The total alone would not say which task stayed behind, so it is looked up by name.
    bool effectTaskQueued = false;
    for (uint32_t i = 0; i < manager_->GetActiveTaskCount(); ++i)
        effectTaskQueued |= std::string(manager_->GetActiveTask(i)->GetName()) == "SkinnedModelNodeInitEffectTask";
    EXPECT_TRUE(effectTaskQueued);
    EXPECT_EQ(node_->GetCurrentTechnique(), nullptr);

    CFrameHierarchyWrapper* hierarchy = node_->GetFrameHierarchy();
    ASSERT_NE(hierarchy, nullptr);
    EXPECT_EQ(node_->IsSkinned(), 1);
    hierarchy->Release();
    // The clone's capacities: at least four tracks, the model's three sets plus room for the source's.
    EXPECT_GE(node_->GetTrackCount(), 4u);
    EXPECT_EQ(node_->GetAnimationSetCount(), 3u);
    EXPECT_GE(node_->GetNodeAnimationTime(), 0.0f);
    EXPECT_LT(node_->GetNodeAnimationTime(), 100.0f);
    // The refused request for "Wave" was remembered. The first play of the primary layer lands on
    // track 1, not on track 0.
    EXPECT_EQ(TrackSet(1), "Wave");
    EXPECT_TRUE(Track(1).enable);
    EXPECT_FLOAT_EQ(Track(1).weight, 1.0f);   // blend 0: switched at once
}

// Tracks 0 and 1 belong to the primary layer, 2 and 3 to the secondary one, and each play takes
// the layer's other track. Here the primary layer goes Idle on 1, Wave on 0, Wave on 1, and the
// secondary one Idle on 3, Bend on 2.
TEST_F(SkinnedModelNodeTest, CrossFadesAlternateEachLayersTwoTracks)
{
    ASSERT_EQ(node_->Initialize(nullptr), S_OK);
    manager_->ExecuteTaskPass();
    ASSERT_GE(node_->GetTrackCount(), 4u);
    IGFXAnimationController* controller = node_->GetAnimationController();
    ASSERT_NE(controller, nullptr);
    uint32_t idle = 0;
    IGFXAnimationSet* set = nullptr;
    // The index of "Idle" is searched by name, so the test does not depend on the order in which
    // the sets were registered. Each set fetched is a counted reference and is released in the
    // loop.
    for (uint32_t i = 0; i < controller->GetNumAnimationSets(); ++i) {
        ASSERT_EQ(controller->GetAnimationSet(i, &set), S_OK);
        if (std::string(set->GetName()) == "Idle") idle = i;
        set->Release();
    }

    ASSERT_EQ(node_->PlayAnimationIndex(static_cast<int32_t>(idle), 1.0f), S_OK);
    EXPECT_EQ(TrackSet(1), "Idle");
    EXPECT_EQ(node_->PlayAnimationIndex(static_cast<int32_t>(idle), 1.0f), E_INVALIDARG);   // already playing
    // Past the registered sets but inside the clone's capacity: the controller's own error.
    const HRESULT past = node_->PlayAnimationIndex(static_cast<int32_t>(node_->GetAnimationSetCount()), 0);
    EXPECT_TRUE(FAILED(past));
    // Tells this failure apart from the E_INVALIDARG that the node gives for a set already
    // playing.
    EXPECT_NE(past, E_INVALIDARG);
    ASSERT_EQ(node_->PlayAnimation("Wave", 1.0f), S_OK);
    EXPECT_EQ(TrackSet(0), "Wave");
    ASSERT_EQ(node_->PlayAnimation("Wave", 1.0f), S_OK);   // by name: restarts even the same set
    EXPECT_EQ(TrackSet(1), "Wave");

    // Half-way through the fade both tracks play with weights between 0 and 1.
    node_->Update(0.5f);
    // The two halves cancel, leaving the node's time minus the controller's: with the node at 7.5
    // and the controller at 7.0 it advances 0.5. Nothing is drawn here, so the test itself brings
    // the controller up to the node's clock before reading weights.
    controller->AdvanceTime(0.5f + node_->GetNodeAnimationTime() - 0.5f - controller->GetTime());
    // Track 0 holds the Wave being replaced and track 1 the restarted one; two tracks let a set
    // fade into itself.
    const GFXTrackDesc fading = Track(0), rising = Track(1);
    EXPECT_TRUE(fading.enable);
    EXPECT_GT(fading.weight, 0.0f);
    EXPECT_LT(fading.weight, 1.0f);
    EXPECT_GT(rising.weight, 0.0f);

    ASSERT_EQ(node_->PlaySecondaryAnimation("Idle", 0), S_OK);
    EXPECT_EQ(TrackSet(3), "Idle");
    ASSERT_EQ(node_->PlaySecondaryAnimation("Bend", 0), S_OK);
    EXPECT_EQ(TrackSet(2), "Bend");
    // Both layers fading at once still find room for their keys.
    ASSERT_EQ(node_->PlaySecondaryAnimation("Idle", 1.0f), S_OK);
    // Both stops come while the one-second fade just begun on the secondary layer is still
    // running.
    EXPECT_EQ(node_->StopSecondaryAnimation(1.0f), S_OK);
    EXPECT_EQ(node_->StopAnimation(1.0f), S_OK);

    std::string tracks, sets;
    node_->DescribeTracks(&tracks);
    node_->DescribeAnimationSets(&sets);
    EXPECT_NE(tracks.find("Track 0 : Wave  Enabled Position: "), std::string::npos) << tracks;
    EXPECT_NE(tracks.find(" Priority: Low Speed: "), std::string::npos) << tracks;
    EXPECT_NE(sets.find("Name: Wave  Period: 1.000000\n"), std::string::npos) << sets;
    // With start position 0, rfind can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(sets.rfind("Set 0: Name: ", 0), 0u) << sets;
    controller->Release();
}

// No task pass is run: scaling, frame lookup and attaching work straight after Initialize.
TEST_F(SkinnedModelNodeTest, FramesScaleAndAttachByName)
{
    ASSERT_EQ(node_->Initialize(nullptr), S_OK);
    D3DXVECTOR3 twice(2, 2, 2);
    // An unknown frame name and a null one are told apart by their error codes.
    EXPECT_EQ(node_->ScaleFrame("Nowhere", &twice), E_FAIL);
    EXPECT_EQ(node_->ScaleFrame(nullptr, &twice), E_INVALIDARG);
    // The combined matrices are brought up to date in the same call, which is why Tip can be read
    // just below without an update.
    ASSERT_EQ(node_->ScaleFrameAndUpdate("Fore", 2, 1, 1), S_OK);
    CFrameHierarchyWrapper* hierarchy = node_->GetFrameHierarchy();
    ASSERT_NE(hierarchy, nullptr);
    IGFXTransformFrame* tip = hierarchy->FindFrame("Tip");
    D3DXMATRIX combined;
    tip->GetCombinedTransform(&combined);
    EXPECT_FLOAT_EQ(combined.m[3][0], 3.0f);   // the forearm stretched twice along x: 1 + 2
    EXPECT_EQ(node_->ScaleFrame("Fore", &twice), S_OK);

    IAnimationManager* animation = resources_->GetAnimationManager();
    IBoneNodeAttachmentSet* set = nullptr;
    ASSERT_EQ(animation->CreateBoneNodeAttachmentSet("hand", "node", &set), S_OK);
    auto* cube = new bxtest::SceneNodeDouble<>("cube");
    cube->AddRef();
    EXPECT_EQ(node_->AttachNodeDefault("Tip", cube), S_OK);   // no set yet: nothing happens
    EXPECT_EQ(node_->GetAttachedNode("Tip"), nullptr);
    node_->SetAttachmentSet(set);
    EXPECT_EQ(node_->AttachNode("Nowhere", cube, 1, 1, 1, 0, 0, 0), E_FAIL);
    // The first three numbers are the scale and the last three yaw, pitch and roll, as the two
    // getters below confirm.
    EXPECT_EQ(node_->AttachNode("Tip", cube, 3, 3, 3, 0.5f, 0, 0), S_OK);
    // Attached by name, found by frame pointer: both overloads reach the same entry. The node
    // comes back with a reference that must be released.
    ISceneNode* attached = node_->GetAttachedNode(tip);
    EXPECT_EQ(attached, cube);
    if (attached) attached->Release();
    float x = 0, y = 0, z = 0, yaw = 0, pitch = 0, roll = 0;
    node_->GetAttachmentOffset("Tip", &x, &y, &z);
    node_->GetAttachmentRotation("Tip", &yaw, &pitch, &roll);
    EXPECT_EQ(x, 3.0f);   // the attachment's scale
    EXPECT_EQ(yaw, 0.5f);
    EXPECT_EQ(node_->DetachNode("Tip"), S_OK);
    // The first call removed the entry, so the second finds none. DetachAllNodes, by contrast,
    // succeeds with nothing attached.
    EXPECT_EQ(node_->DetachNode("Tip"), E_FAIL);
    EXPECT_EQ(node_->DetachAllNodes(), S_OK);
    cube->Release();
    set->Release();
    animation->Release();
    tip->Release();
    hierarchy->Release();
}

} // namespace
