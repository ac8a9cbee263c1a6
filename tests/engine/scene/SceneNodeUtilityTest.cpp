// The scene-node utility's registries: collection of what only they hold, batches kept alive by a
// scene, picture removal, the shut-down leak report, and registration racing the collection.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/render/CTextureWrapper.h"
#include "engine/scene/CModelBatch.h"
#include "engine/scene/CScene.h"
#include "engine/scene/CSceneNode.h"
#include "engine/scene/SceneNodeUtility.h"
#include "tests/engine/foundation/FoundationTestLog.h"

namespace {

// Shared by the tests, so each one that checks it sets it to 0 first. It is atomic because in the
// racing test a node's last reference may go on either thread.
std::atomic<int> g_destroyed{0};

struct CountedNode : CSceneNode {
    ~CountedNode() override { ++g_destroyed; }
};

struct Counts {
    uint32_t nodes = 0, batches = 0, pictures = 0;
};
Counts Registered()
{
    Counts c;
    GetSceneNodeUtilityCounts(&c.nodes, &c.batches, &c.pictures);
    return c;
}

class SceneNodeUtilityTest : public ::testing::Test {
protected:
    // The shut-down test has already called this itself, so there it runs a second time over
    // registries that were shut down before.
    void TearDown() override { ShutdownSceneNodeUtility(); }
};

TEST_F(SceneNodeUtilityTest, CollectionFreesWhatOnlyTheRegistriesHoldAndKeepsBatchesInAScene)
{
    g_destroyed = 0;
    auto* dropped = new CountedNode;
    // The new node starts without a user: this reference is the test's, and registering adds the
    // registry's own, which keeps the node alive past the Release below.
    dropped->AddRef();
    RegisterNode(dropped);
    auto* kept = new CountedNode;
    kept->AddRef();
    RegisterNode(kept);
    dropped->Release();   // its only user lets go

    CScene* scene = CreateScene();
    CModelBatch* inScene = CreateModelBatch("a.fx");
    CModelBatch* alone = CreateModelBatch("b.fx");
    RegisterBatch("in_scene", inScene);
    RegisterBatch("alone", alone);
    scene->AddBatch(inScene);
    // CreateModelBatch hands over a reference, so none is added first. After both releases inScene
    // is held by the registry and the scene, alone by the registry only.
    inScene->Release();
    alone->Release();

    auto* picture = new CTextureWrapper;
    picture->AddRef();
    RegisterPicture(MakePictureKey("Smith", "Portrait", 64, 64).c_str(), picture);
    picture->Release();

    EXPECT_EQ(g_destroyed, 0);
    CollectGarbage();
    EXPECT_EQ(g_destroyed, 1);   // the dropped node's destructor ran at the collection
    const Counts after = Registered();
    EXPECT_EQ(after.nodes, 1u);
    EXPECT_EQ(after.batches, 1u);   // the scene still holds one
    EXPECT_EQ(after.pictures, 0u);
    ISceneNodeBatch* found = FindRegisteredBatch("in_scene");
    EXPECT_EQ(found, inScene);
    // The lookup adds a reference for its caller. Left unreleased, it would keep the batch through
    // the second collection and the last count would be 1.
    if (found) found->Release();
    EXPECT_EQ(FindRegisteredBatch("alone"), nullptr);

    // Destroying the scene drops its hold on inScene, which leaves the registry as the only
    // holder, so the next collection can take it.
    scene->Destroy();
    kept->Release();
    CollectGarbage();
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_EQ(Registered().nodes, 0u);
    EXPECT_EQ(Registered().batches, 0u);
}

TEST_F(SceneNodeUtilityTest, PicturesAreRemovedByTheirKeyAndAbsentKeysChangeNothing)
{
    auto* picture = new CTextureWrapper;
    picture->AddRef();
    EXPECT_EQ(MakePictureKey("Smith", "Portrait", 64, 32), "Smith_Portrait_64_32");
    RegisterPicture("Smith_Portrait_64_32", picture);
    // The size comes before the last name here but after it in MakePictureKey. 32 by 64 gives a
    // key ending in 32_64, which matches nothing, so both references stay.
    RemoveCandidatePicture("Smith", 32, 64, "Portrait");   // width and height the other way round
    EXPECT_EQ(Registered().pictures, 1u);
    EXPECT_EQ(picture->GetRefCount(), 2);
    RemoveCandidatePicture("Smith", 64, 32, "Portrait");
    EXPECT_EQ(Registered().pictures, 0u);
    EXPECT_EQ(picture->GetRefCount(), 1);
    picture->Release();
}

TEST_F(SceneNodeUtilityTest, ShutDownWritesOneLeakLinePerObjectStillHeldElsewhere)
{
    bxtest::LogCapture log;
    auto* node = new CSceneNode;
    node->AddRef();
    node->SetName("Podium");
    RegisterNode(node);
    auto* released = new CSceneNode;
    released->AddRef();
    RegisterNode(released);
    // Only the registry holds this node now, so it gets no leak line: four objects are registered,
    // but "Leaked" is counted three times below.
    released->Release();
    CModelBatch* batch = CreateModelBatch("a.fx");
    batch->SetId(7);
    RegisterBatch("key", batch);
    auto* picture = new CTextureWrapper;
    picture->AddRef();
    RegisterPicture("Smith_Portrait_64_64", picture);

    // The counts in the lines leave out the registry's own reference: the picture has two, the
    // test's and the registry's, and is reported with Refs: 1.
    ShutdownSceneNodeUtility();
    const std::string text = log.Read();
    EXPECT_EQ(bxtest::CountOf(text, "WARNING: Scene Node Utility (Leaked Scene Node) : Node Name: Podium  Pointer: "), 1u)
        << text;
    EXPECT_EQ(bxtest::CountOf(text, "Type: (Unknown Node Type)  Refs: 1"), 1u) << text;
    EXPECT_EQ(bxtest::CountOf(text, "WARNING: Scene Node Utility (Leaked Scene Node Batch) : Batch ID: 7  Batch Type: "
                                    "Model Batch ()  Refs: 1"),
              1u)
        << text;
    EXPECT_EQ(bxtest::CountOf(text, "WARNING: Scene Node Utility (Leaked Thumbnail ) : Name: Smith_Portrait_64_64 Refs: 1"), 1u)
        << text;
    EXPECT_EQ(bxtest::CountOf(text, "Leaked"), 3u) << text;
    // The reported objects outlive the shut-down, so the test's own references are still good and
    // are given back here.
    node->Release();
    batch->Release();
    picture->Release();
}

// The factories register on the main thread while the render thread collects.
TEST_F(SceneNodeUtilityTest, RegistrationRacesTheCollectionSafely)
{
    g_destroyed = 0;
    std::atomic<bool> done{false};
    std::thread collector([&] {
        while (!done) CollectGarbage();
    });
    for (int i = 0; i < 2000; ++i) {
        auto* node = new CountedNode;
        // Taken before registering, so the collector cannot see a node held by the registry alone
        // while this thread still uses it.
        node->AddRef();
        RegisterNode(node);
        node->Release();
        if (i % 10 == 0) {
            CModelBatch* batch = CreateModelBatch("a.fx");
            // Every tenth pass registers a batch under its own key, "0", "10" up to "1990", 200 in
            // all, so none replaces another.
            RegisterBatch(std::to_string(i).c_str(), batch);
            batch->Release();
        }
    }
    done = true;
    collector.join();
    // The collector may have finished its last pass before the last releases, so one more
    // collection on this thread picks up what remains.
    CollectGarbage();
    // Fewer than 2000 would mean a node was left behind, more that one was destroyed twice.
    EXPECT_EQ(g_destroyed, 2000);
    EXPECT_EQ(Registered().nodes, 0u);
    EXPECT_EQ(Registered().batches, 0u);
}

} // namespace
