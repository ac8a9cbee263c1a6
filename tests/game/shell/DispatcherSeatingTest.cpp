// Confirmed records applied with player 0 on the Left and on the Right (same world otherwise):
// interview answers count nationally, and unpaid ads leave through a game message after the
// week in which their owner's funds run out.
#include "game/campaign/classAd.h"
#include "game/content/CQRBase.h"
#include "game/content/CScenario.h"
#include "tests/game/shell/DispatcherFixture.h"

namespace {

using namespace dispatchtest;

class SeatedDispatcher : public Dispatcher, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        rightFirst = GetParam();
        Dispatcher::SetUp();
        // A scenario with one answer: TAXES stance by party 4 / -6 / 8, shift 1 / 2 / 3. The
        // world loads a scenario's map when given one; the test map is put back.
        auto* scenario = new CScenario();
        scenario->AddRef();
        scenario->map = "NoSuchMap";
        auto* response = new CResponse();
        response->AddRef();
        ResponseModifier taxes;
        taxes.issue = "TAXES";
        taxes.values[0] = {4, -6, 8};
        taxes.values[1] = {1, 2, 3};
        response->AddModifier(taxes);
        scenario->Responses()["ANSWER"] = response;
        map->AddRef();
        world->SetScenario(scenario);
        scenario->Release();
        world->SetStateMap(map);
        map->Release();
    }
    void TearDown() override
    {
        SetUnpaidAdsKilledForTesting(0);
        Pump();
        map->AddRef();
        world->SetScenario(nullptr);
        world->SetStateMap(map);
        map->Release();
        Dispatcher::TearDown();
    }
    int32_t PartyOf(int side) const { return rightFirst ? 1 - side : side; }
};

INSTANTIATE_TEST_SUITE_P(PlayerZero, SeatedDispatcher, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Right" : "Left"; });

TEST_P(SeatedDispatcher, AnInterviewAnswerCountsNationally)
{
    const int16_t stance[3] = {4, -6, 8};
    const int16_t shift[3] = {1, 2, 3};
    auto common = [&](int state, int party) {
        const auto* shifts = world->GetClassState(state)->GetIssueShifts("TAXES");
        return shifts ? (*shifts)[4 * 3 + party] : 0.0f;
    };
    for (int side = 0; side < 2; ++side) {
        classPlayer* p = Player(side);
        const int32_t party = PartyOf(side);
        const int32_t here = p->GetCandidate()->GetCurrentState();   // the home state, A or B
        ASSERT_EQ(here, side);
        const float national = p->GetModifier("TAXES", -1);
        const float local = p->GetModifier("TAXES", here);
        const float before[2] = {common(0, party), common(1, party)};
        // From the interview screen the record's state is -1: national. Without comeliness and
        // media bias the stance moves by exactly the party's value, and every state's common
        // shift of the party by the party's shift.
        ASSERT_TRUE(game->RequestSubmitInterviewResponse("ANSWER", side, -1));
        EXPECT_EQ(Pump(), 2);
        EXPECT_NEAR(p->GetModifier("TAXES", -1) - national, stance[party], 1e-4) << side;
        EXPECT_NEAR(p->GetModifier("TAXES", here) - local, stance[party], 1e-4) << side;
        for (int s = 0; s < 2; ++s) EXPECT_NEAR(common(s, party) - before[s], shift[party], 1e-5) << side << " " << s;
    }

    // A record naming a state applies there only: the other state's values stay.
    classPlayer* p0 = Player(0);
    const float national = p0->GetModifier("TAXES", -1);
    const float inB = p0->GetModifier("TAXES", 1);
    ASSERT_TRUE(game->RequestSubmitInterviewResponse("ANSWER", 0, 1));
    Pump();
    EXPECT_NEAR(p0->GetModifier("TAXES", -1), national, 1e-4);
    EXPECT_NEAR(p0->GetModifier("TAXES", 1) - inB, stance[PartyOf(0)], 1e-4);
}

TEST_P(SeatedDispatcher, UnpaidAdsLeaveAfterTheWeekTheirFundsRunOut)
{
    g_realWeekPass = true;
    SetUnpaidAdsKilledForTesting(1);
    // Television ads (cost 450, upkeep 30): side 0 keeps 20 after paying, side 1 keeps 550.
    Player(0)->SetFunds(470);
    Player(1)->SetFunds(1000);
    for (int side = 0; side < 2; ++side)
        ASSERT_TRUE(game->RequestNewAd(NewAdPayload{side, side, 2, "TAXES", 1, -1, 0, -1}, nullptr)) << side;
    Pump();
    ASSERT_EQ(world->GetAdCount(), 2u);
    EXPECT_EQ(Player(0)->GetFunds(), 20);
    EXPECT_EQ(Player(1)->GetFunds(), 550);

    // The week changes: side 0 cannot pay 30 and its ad is withdrawn through the deletion
    // request; side 1 pays and keeps its ad.
    auto next = Record(Make(GAMEMSG_TURN, TurnPayload{2, 12, 0.0f}));
    game->OnGameMessage(kGameMessageWindowMessage, 1, next.data());
    EXPECT_EQ(world->GetAdCount(), 2u) << "withdrawn by a message, not inside the week pass";
    Pump();
    ASSERT_EQ(world->GetAdCount(), 1u);
    EXPECT_EQ(world->GetFirstAd()->GetOwnerSide(), 1);
    EXPECT_EQ(Player(0)->GetFunds(), 20);
    EXPECT_EQ(Player(1)->GetFunds(), 520);
}

}  // namespace
