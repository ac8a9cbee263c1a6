// The campaign's candidate stage: taken and built when a campaign starts, let go when it ends so
// the next campaign builds a fresh one; a screen still holding the old stage shows as a leak.
#include "tests/game/campaign/FlowFixture.h"

#include <algorithm>

#include "game/campaign/classCandidate.h"
#include "game/candidate/CCandidateStageScene.h"
#include "game/candidate/WorldStageScene.h"
#include "game/content/classCandidateFromFile.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/game/campaign/RecordingCandidateLooks.h"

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

// The world reaches the stage and its candidates' looks only through the candidate creator's
// service: a campaign's start takes the stage and asks for the looks the candidates' Configs
// name, its end drops the stage with the cache's slot.
TEST_F(FlowWorld, TheStageAndLooksGoThroughTheCreatorsService)
{
    classCandidateFromFile* alice = CCandidateFileList::Get()->FindCandidate("CAND_A");
    alice->SetConfig("Known");
    alice->Release();
    RecordingCandidateLooks recording;
    StartGame();
    EXPECT_EQ(GetWorldStageScene(), nullptr) << "the world took no stage itself";
    ASSERT_FALSE(recording.asked.empty());
    EXPECT_EQ(recording.asked.front(), "take stage");
    EXPECT_NE(std::find(recording.asked.begin(), recording.asked.end(), "file Known"), recording.asked.end());
    CCandidateConfig* look = world->GetPlayerCandidate(0)->GetConfig();
    EXPECT_EQ(look, recording.look);
    if (look) look->Release();
    recording.asked.clear();
    world->EndCurrentGame();
    EXPECT_EQ(recording.asked, std::vector<std::string>{"drop stage and slot"});
}

