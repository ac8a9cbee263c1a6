// The remaining requests of the controller: moves priced by the deciding machine, ads numbered
// by the host, headquarters, activists and endorsements refused by their validators, and the
// host's checks of the objects a guest's request names.
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classState.h"
#include "game/shell/GameMessageReceipt.h"
#include "game/shell/MapIconTarget.h"
#include "tests/game/shell/DispatcherFixture.h"

namespace {

using namespace dispatchtest;

GameMessageIcon CandidateIcon(int32_t id, int32_t party, int32_t state)
{
    GameMessageIcon icon;
    icon.iconId = id;
    icon.iconType = party == 1 ? 0 : 1;   // candidate tokens: 0 the second party's, 1 the first's
    icon.stateIndex = state;
    return icon;
}

TEST(MoveCost, TheDecidingMachinePricesTheMoveByTheIconsKind)
{
    struct Case {
        int32_t type;
        int32_t from, to;
        int32_t stamina, money;
    } cases[] = {
        {1, 0, 1, 1, 25},    // candidate token
        {0, 0, 1, 1, 25},
        {29, 0, 1, 1, 5},    // agent
        {31, 0, 1, 1, 5},    // running mate (an agent kind)
        {45, 0, 1, 0, 0},    // activist
        {1, 1, 1, 0, 0},     // into its own state: nothing
        {29, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        GameMessageIcon icon;
        icon.iconType = c.type;
        icon.stateIndex = c.from;
        int32_t stamina = -1, money = -1;
        classGame::ComputeMoveCost(icon, c.to, stamina, money);
        EXPECT_EQ(stamina, c.stamina) << c.type;
        EXPECT_EQ(money, c.money) << c.type;
    }
}

TEST_F(Dispatcher, MoveValidationAndTheHostsOwnPrice)
{
    IconMovePayload move;
    move.icon = CandidateIcon(5, 0, 0);
    move.targetState = 1;
    move.staminaCost = 1;
    move.moneyCost = 25;
    EXPECT_TRUE(game->ValidateMove(move));

    // Too expensive, wherever it goes: only a move that costs nothing (the candidate staying in
    // the state where it stands) needs no funds.
    move.moneyCost = Player(0)->GetFunds() + 1;
    EXPECT_FALSE(game->ValidateMove(move));
    move.targetState = Player(0)->GetCandidate()->GetCurrentState();
    EXPECT_FALSE(game->ValidateMove(move));
    move.staminaCost = move.moneyCost = 0;
    EXPECT_TRUE(game->ValidateMove(move));
    move.staminaCost = 1;

    // Single player: one candidate move at a time.
    move.targetState = 1;
    move.moneyCost = 25;
    game->SetLocalMoveUnderWay(true);
    EXPECT_FALSE(game->ValidateMove(move));
    game->SetMultiplayer(1, 1);
    EXPECT_TRUE(game->ValidateMove(move));
    game->SetMultiplayer(0, 0);
    game->SetLocalMoveUnderWay(false);

    // A flight on screen never refuses the computer opponent's move: the campaign took the move
    // before, and whether the picture still flies when the opponent asks is up to the frames.
    Player(1)->SetController(1);
    IconMovePayload computer;
    computer.icon = CandidateIcon(9, Player(1)->GetParty(), 0);
    computer.targetState = 1;
    computer.staminaCost = 1;
    computer.moneyCost = 25;
    ASSERT_EQ(classGame::GetIconOwnerSide(computer.icon), 1);
    for (const bool computerFlies : {false, true}) {
        game->SetComputerMoveUnderWay(computerFlies);
        game->SetLocalMoveUnderWay(!computerFlies);
        EXPECT_TRUE(game->ValidateMove(computer)) << (computerFlies ? "its own" : "the player's") << " flight on screen";
    }
    game->SetComputerMoveUnderWay(false);
    game->SetLocalMoveUnderWay(false);
    Player(1)->SetController(0);

    // A request that claims a free move is priced by the deciding machine from its own map.
    CMapIconManager manager;
    manager.icons[5] = CandidateIcon(5, 0, 0);
    g_iconManager = &manager;
    const int32_t funds = Player(0)->GetFunds();
    const int32_t stamina = Player(0)->GetStamina();
    IconMovePayload claim;
    claim.icon = CandidateIcon(5, 0, 0);
    claim.icon.iconType = 29;   // claims to be a cheaper agent
    claim.targetState = 1;
    ASSERT_TRUE(game->RequestMoveIcon(claim, nullptr));
    EXPECT_EQ(Pump(), 2);
    EXPECT_EQ(Player(0)->GetFunds(), funds - 25);
    EXPECT_EQ(Player(0)->GetStamina(), stamina - 1);
    EXPECT_EQ(Player(0)->GetCandidate()->GetCurrentState(), 1) << "the campaign takes the move with its record";

    // A running mate sent into the candidate's state is priced like any move: without the funds
    // it stays where it is and the side's funds never go below nothing.
    GameMessageIcon mate;
    mate.iconId = 6;
    mate.iconType = 31;
    mate.stateIndex = 0;
    manager.icons[6] = mate;
    Player(0)->SetFunds(0);
    IconMovePayload mateMove;
    mateMove.icon = mate;
    mateMove.targetState = Player(0)->GetCandidate()->GetCurrentState();
    ASSERT_NE(mateMove.targetState, mate.stateIndex);
    ASSERT_TRUE(game->RequestMoveIcon(mateMove, nullptr));
    Pump();
    EXPECT_EQ(Player(0)->GetFunds(), 0);
    g_iconManager = nullptr;
}

TEST_F(Dispatcher, AdsAreNumberedByTheHostInOrderAndRefusalsUseNoNumber)
{
    const int32_t funds = Player(0)->GetFunds();
    NewAdPayload ad{0, 0, 0, "TAXES", 1, -1, 0, -1};
    ASSERT_TRUE(game->RequestNewAd(ad, nullptr));
    ASSERT_TRUE(game->RequestNewAd(ad, nullptr));
    Pump();
    EXPECT_EQ(game->GetNextAdId(), 2);
    ASSERT_NE(world->FindAd(0), nullptr);
    ASSERT_NE(world->FindAd(1), nullptr);
    EXPECT_LT(Player(0)->GetFunds(), funds);

    // Unaffordable: not sent, no number used.
    Player(1)->SetFunds(0);
    NewAdPayload poor{1, 1, 2, "TAXES", 1, -1, 0, -1};
    EXPECT_FALSE(game->RequestNewAd(poor, nullptr));
    EXPECT_EQ(game->GetNextAdId(), 2);

    // The ad's deletion goes through the deciding machine; a second deletion is a no-op.
    EXPECT_TRUE(game->RequestDeleteAd(0));
    Pump();
    EXPECT_EQ(world->FindAd(0), nullptr);
    EXPECT_TRUE(game->RequestDeleteAd(0));
    Pump();
    EXPECT_NE(world->FindAd(1), nullptr);
}

TEST_F(Dispatcher, ValidatorsRefuseWhatTheRulesForbid)
{
    // Headquarters: an unknown state, or an illegal structure type on empty ground.
    EXPECT_FALSE(game->ValidateHeadquarters(HeadquartersPayload{0, 9, 1}));
    EXPECT_FALSE(game->ValidateHeadquarters(HeadquartersPayload{2, 0, 1}));
    EXPECT_FALSE(game->ValidateHeadquarters(HeadquartersPayload{0, 0, 3}));

    // Activists: only the hireable kinds 14..22, with the capital, at most two a week.
    Player(1)->AdjustPoliticalCapital(100);
    EXPECT_FALSE(game->ValidateHireActivist(ActivistPayload{0, 1, 13, 1, 1, 0}));
    EXPECT_FALSE(game->ValidateHireActivist(ActivistPayload{0, 1, 23, 1, 1, 0}));
    EXPECT_TRUE(game->ValidateHireActivist(ActivistPayload{0, 1, 15, 1, 1, 0}));
    EXPECT_FALSE(game->ValidateHireActivist(ActivistPayload{0, 0, 15, 1, 1, 0}));   // no capital
    ASSERT_TRUE(game->RequestHireActivist(1, 0, 15, nullptr));
    ASSERT_TRUE(game->RequestHireActivist(1, 0, 15, nullptr));
    Pump();
    EXPECT_EQ(Player(1)->GetActivistsHiredThisWeek(), 2);
    EXPECT_NE(world->FindActivist(984932 - (7 << 8)), nullptr);   // type 15, state 0, n 100
    EXPECT_FALSE(game->RequestHireActivist(1, 0, 15, nullptr));   // a third hire this week

    // Endorsements: no scenario, no special interest.
    EXPECT_FALSE(game->ValidateEndorsement(EndorsePayload{"Unions", 0}));
    // Interviews: a slot that does not exist.
    EXPECT_FALSE(game->CheckForumRequest(InterviewAttendPayload{3, 0}));
}

TEST_F(Dispatcher, ActivistIdentifiersStartAtOneHundredWrapAndRunOut)
{
    EXPECT_EQ(classGame::FindFreeActivistId(15, 7), 984932);
    for (int32_t n = 100; n < 256; ++n) ASSERT_NE(world->HireActivist(1, 16, (16 << 16) | (1 << 8) | n), nullptr);
    EXPECT_EQ(classGame::FindFreeActivistId(16, 1), (16 << 16) | (1 << 8) | 0);   // the low byte wrapped
    for (int32_t n = 0; n < 100; ++n) ASSERT_NE(world->HireActivist(1, 16, (16 << 16) | (1 << 8) | n), nullptr);
    // All 256 in use: the search stops and the hire is refused.
    EXPECT_EQ(classGame::FindFreeActivistId(16, 1), -1);
    Player(1)->AdjustPoliticalCapital(100);
    EXPECT_FALSE(game->RequestHireActivist(1, 1, 16, nullptr));
    EXPECT_EQ(Pump(), 0);
}

TEST_F(Dispatcher, TheHostChecksTheObjectsAGuestsRequestNames)
{
    CMapIconManager manager;
    manager.icons[1] = CandidateIcon(1, 0, 0);          // the host's candidate
    manager.icons[2] = CandidateIcon(2, 1, 1);          // the guest's candidate
    GameMessageIcon interview;
    interview.iconId = 3;
    interview.iconType = 34;                             // an interview: nobody's
    manager.icons[3] = interview;
    g_iconManager = &manager;

    auto verdict = [](const GameMessage& m) { return CheckGuestObjectRequest(m, nullptr); };
    EXPECT_EQ(verdict(Make(GAMEMSG_DELETE_ICON_REQUEST, IconIdPayload{1})), GuestObjectVerdict::Refuse);
    EXPECT_EQ(verdict(Make(GAMEMSG_DELETE_ICON_REQUEST, IconIdPayload{2})), GuestObjectVerdict::Accept);
    EXPECT_EQ(verdict(Make(GAMEMSG_DELETE_ICON_REQUEST, IconIdPayload{3})), GuestObjectVerdict::Accept);
    EXPECT_EQ(verdict(Make(GAMEMSG_DELETE_ICON_REQUEST, IconIdPayload{99})), GuestObjectVerdict::NoOp);
    IconMovePayload move;
    move.icon.iconId = 1;
    EXPECT_EQ(verdict(Make(GAMEMSG_ICONMOVE_REQUEST, move)), GuestObjectVerdict::Refuse);
    move.icon.iconId = 2;
    EXPECT_EQ(verdict(Make(GAMEMSG_ICONMOVE_REQUEST, move)), GuestObjectVerdict::Accept);
    move.icon.iconId = 99;
    EXPECT_EQ(verdict(Make(GAMEMSG_ICONMOVE_REQUEST, move)), GuestObjectVerdict::Refuse);

    // Ads: the guest's own only; a gone ad is a no-op.
    AdRecord hostAd{0, 0, 0, "TAXES", 1, 0};
    AdRecord guestAd{1, 1, 0, "TAXES", 1, 1};
    world->AddAd(hostAd, 10);
    world->AddAd(guestAd, 11);
    AdDeletePayload del;
    del.adId = 10;
    EXPECT_EQ(verdict(Make(GAMEMSG_AD_DELETE_REQUEST, del)), GuestObjectVerdict::Refuse);
    del.adId = 11;
    EXPECT_EQ(verdict(Make(GAMEMSG_AD_DELETE_REQUEST, del)), GuestObjectVerdict::Accept);
    del.adId = 12;
    EXPECT_EQ(verdict(Make(GAMEMSG_AD_DELETE_REQUEST, del)), GuestObjectVerdict::NoOp);

    // Activists: a reported deletion of the host's activist needs the guest's fixer dropped in
    // that state.
    CPoliticalActivist* hostActivist = world->HireActivist(0, 16, 500);
    ASSERT_NE(hostActivist, nullptr);
    hostActivist->SetOwner(0);
    const auto reported = Make(GAMEMSG_ACTIVIST_DELETE_REQUEST, ActivistPayload{0, 0, 16, 500, 1, 1});
    EXPECT_EQ(verdict(reported), GuestObjectVerdict::Refuse);
    EXPECT_EQ(verdict(Make(GAMEMSG_ACTIVIST_DELETE_REQUEST, ActivistPayload{0, 0, 16, 500, 1, 0})),
              GuestObjectVerdict::Refuse);
    CPoliticalActivist* fixer = world->HireActivist(0, CPoliticalActivist::kFixer, 501);
    ASSERT_NE(fixer, nullptr);
    fixer->SetOwner(1);
    EXPECT_EQ(verdict(reported), GuestObjectVerdict::Refuse);   // not dropped yet
    fixer->SetDropped(true);
    EXPECT_EQ(verdict(reported), GuestObjectVerdict::Accept);
    EXPECT_EQ(verdict(Make(GAMEMSG_ACTIVIST_DELETE_REQUEST, ActivistPayload{0, 1, 14, 501, 1, 0})),
              GuestObjectVerdict::Accept);
    EXPECT_EQ(verdict(Make(GAMEMSG_ACTIVIST_DELETE_REQUEST, ActivistPayload{0, 1, 14, 777, 1, 0})),
              GuestObjectVerdict::NoOp);

    // Through the receipt: the host drops a guest's deletion of the host's icon, and applies one of
    // an interview icon.
    game->SetMultiplayer(1, 1);
    auto foreign = Record(Make(GAMEMSG_DELETE_ICON_REQUEST, IconIdPayload{1}));
    EXPECT_FALSE(game->ReceiveNetworkGameMessage(foreign.data(), foreign.size(), false));
    auto own = Record(Make(GAMEMSG_DELETE_ICON_REQUEST, IconIdPayload{3}));
    EXPECT_TRUE(game->ReceiveNetworkGameMessage(own.data(), own.size(), false));
    auto gone = Record(Make(GAMEMSG_DELETE_ICON_REQUEST, IconIdPayload{99}));
    EXPECT_TRUE(game->ReceiveNetworkGameMessage(gone.data(), gone.size(), false));
    Pump();
    EXPECT_EQ(manager.deletedIconIds, std::vector<int32_t>{3});
    EXPECT_EQ(manager.icons.count(1), 1u);
    g_iconManager = nullptr;
}

}  // namespace
