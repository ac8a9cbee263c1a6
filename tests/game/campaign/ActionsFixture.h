// A small hand-made campaign for the action tests: three states in a row (A - B - C) with state
// data, one issue and one trait, two players with candidates standing in A, and a stand-in peer
// connection that keeps every request the actions send.
#pragma once

#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/GameMessages.h"
#include "tests/game/campaign/CampaignStandIns.h"

namespace actionstest {

// The requests sent since the last Clear (decoded).
std::vector<GameMessage>& SentRequests();
void ClearSentRequests();
// Installs (true) or removes the stand-in route through which requests leave.
void UseRecordingRoute(bool on);

}  // namespace actionstest

class ActionsWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    classPlayer* P(int side) { return world->GetPlayer(side); }
    CState* S(int i) { return world->GetState(i); }
    // Sets a national (-1) or state value of a named modifier to exactly v.
    void SetModifier(int side, const char* name, int index, float v);

    // Set before SetUp: player 0 plays the Right party and player 1 the Left (same world otherwise).
    bool rightFirst = false;
    classWorld* world = nullptr;
    TestStateMap* map = nullptr;
    TestIssue* jobs = nullptr;
    TestIssue* honesty = nullptr;
    CScenario* scenario = nullptr;          // the world's

    std::deque<classCandidateFromFile> defs;
};
