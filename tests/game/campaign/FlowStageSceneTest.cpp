// The campaign's candidate stage: taken and built when a campaign starts, let go when it ends so
// the next campaign builds a fresh one; a screen still holding the old stage shows as a leak.
#include "tests/game/campaign/FlowFixture.h"

#include "game/campaign/WorldStageScene.h"
#include "game/candidate/CCandidateStageScene.h"
#include "tests/engine/foundation/FoundationTestLog.h"

TEST_F(FlowWorld, EachCampaignBuildsItsOwnStage)
{
    bxtest::LogCapture log;
    StartGame();
    CCandidateStageScene* first = GetWorldStageScene();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsBuilt());
    CCandidateScene* shared = GetCandidateScene(CCandidateScene::kStage);
    EXPECT_EQ(shared, first) << "the screens see the world's stage";

    // A screen still holds the stage when the campaign ends.
    world->EndCurrentGame();
    EXPECT_EQ(GetWorldStageScene(), nullptr);
    EXPECT_NE(log.Read().find("CandidateManager LEAK: Candidate Scene.  Type=1  1 extra refs"), std::string::npos)
        << log.Read();

    StartGame();
    CCandidateStageScene* second = GetWorldStageScene();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->IsBuilt());
    shared->Release();
    world->EndCurrentGame();
    EXPECT_EQ(bxtest::CountOf(log.Read(), "CandidateManager LEAK"), 1u);
    ReleaseCandidateScenes();
}
