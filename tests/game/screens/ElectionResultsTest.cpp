// The election results window from its shipped pack and table over a small campaign world: the
// night's tallies as states are decided (votes, unreported votes, states remaining, leader and
// ticket, votes to win), the tie without a random draw, the strategy view's projection and its
// tie, the sides by party, the payload's modes through the popup manager, the frame update that
// follows the tallies, and states or totals out of range.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/ui/classEFFrame.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/Election.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/screens/ActionWindows.h"
#include "game/screens/CElectionResultsWnd.h"
#include "game/screens/CScreensPresenter.h"
#include "game/screens/ElectionNightScreens.h"
#include "game/shell/CBXPopupManager.h"
#include "tests/game/screens/ActionDialogsFixture.h"

namespace {

using ER = CElectionResultsWnd;
using namespace actiondialogs;

class ElectionResults : public World {
public:
    void SetUp() override
    {
        World::SetUp();
        // Ohio (18) from the fixture, and further states of the votes given.
        window_ = new ER(root_);
        window_->LoadLayout();
        ASSERT_TRUE(window_->IsReady());
    }
    // Replaces the map's states by states of these electoral votes.
    void SetStates(const std::vector<uint32_t>& votes)
    {
        // Each state's reference is released while its pointer is still in the list; clearing
        // first would lose the pointers.
        for (TestState* s : map_->states) s->Release();
        map_->states.clear();
        // A state's position in the vector becomes its state number, which the tests pass to
        // RecordElectionStateResult and ToggleStateAllegiance.
        for (size_t i = 0; i < votes.size(); ++i)
            map_->AddState(new TestState(("S" + std::to_string(i)).c_str(), 1000, 40, 40, 20, votes[i]));
        // Tallies and allegiance are set up after the new states are in place, since both must
        // describe this map and not the fixture's earlier one.
        world_->ResetElectionTallies();
        world_->AssignStateAllegiance();
    }
    std::string Text(int32_t control) { return window_->GetControl(control)->GetText(); }
    std::string Picture(int32_t control)
    {
        auto* frame = dynamic_cast<classEFFrame*>(window_->GetControl(control));
        // A control that is not a frame gives a marker text, so a comparison fails with a readable
        // message instead of dereferencing null.
        return frame ? frame->GetPictureName() : "<no frame>";
    }
    // Builds the expected label as table text, one space and the number, so the tests do not
    // depend on the wording in the table.
    std::string Line(const char* key, int32_t n) { return Table("ElectionResultsWnd", key) + " " + std::to_string(n); }

    ER* window_ = nullptr;
};

TEST_F(ElectionResults, BindsItsControlsWithTheTableTexts)
{
    EXPECT_STREQ(window_->GetName(), "ElectionResultsWnd");
    window_->Initialize();
    for (int32_t i = 0; i < ER::kControlCount; ++i) EXPECT_NE(window_->GetControl(i), nullptr) << ER::kControlNames[i];
    for (auto [control, key] : {std::pair{ER::kTitle, "Title"}, {ER::kDetailsTitle, "Details"},
                                {ER::kLeaderTitle, "CurrentLeader"}, {ER::kUnreportedTitle, "Undecided"}}) {
        EXPECT_EQ(Text(control), Table("ElectionResultsWnd", key)) << key;
        // If the key were missing, the control and the table could both hold the same placeholder
        // and the comparison above would still pass.
        EXPECT_NE(Text(control), "String Not Found") << key;
    }
    // This list also takes in keys that the loop above does not compare, such as StrategyTitle,
    // StatesRemaining and VotesToWin. The later tests build their expected texts from these and
    // would otherwise compare placeholder with placeholder.
    for (const char* key : {"Title", "StrategyTitle", "Undecided", "Details", "CurrentLeader", "StatesRemaining",
                            "VotesToWin"})
        EXPECT_NE(Table("ElectionResultsWnd", key), "String Not Found") << key;
    EXPECT_EQ(FindElectionResultsWnd(), window_);
}

TEST_F(ElectionResults, VotesToWinIsMoreThanHalf)
{
    // The rule is half the total, rounded down, plus one: 538 gives 269 + 1 = 270 and 537 gives
    // 268 + 1 = 269. For -5 that sum would be -1 in integer arithmetic, so the expected 1 shows
    // that the result does not drop below one vote.
    struct Case { int32_t total, toWin; };
    for (const Case c : {Case{538, 270}, {537, 269}, {0, 1}, {1, 1}, {2, 2}, {-5, 1}})
        EXPECT_EQ(ER::VotesToWin(c.total), c.toWin) << c.total;
    // The same rule through the window, with an even total of 538 and then an odd one of 537.
    SetStates({269, 269});
    window_->UpdateElectionNight();
    EXPECT_EQ(Text(ER::kVotesToWinTitle), Line("VotesToWin", 270));
    SetStates({268, 269});
    window_->UpdateElectionNight();
    EXPECT_EQ(Text(ER::kVotesToWinTitle), Line("VotesToWin", 269));
}

TEST_F(ElectionResults, TheNightFollowsEachDecidedState)
{
    // State 2 has no votes, so four states count as remaining, not five. It is never decided
    // below, and the count must still reach 0.
    SetStates({55, 38, 0, 29, 20});   // 142 votes; one state carries none
    window_->UpdateElectionNight();
    // Before the first state: nothing won, the whole map unreported, every voting state to come.
    EXPECT_EQ(Text(ER::kLeftVotes), "0");
    EXPECT_EQ(Text(ER::kRightVotes), "0");
    EXPECT_EQ(Text(ER::kUnreportedVotes), "142");
    EXPECT_EQ(Text(ER::kRemainingTitle), Line("StatesRemaining", 4));
    EXPECT_EQ(Text(ER::kTitle), Table("ElectionResultsWnd", "Title"));

    struct Step { int32_t state, winner, left, right, unreported, remaining, leader; };
    // Totals after each call. State 1 gives player 1 its 38 votes, leaving 142 - 38 = 104
    // unreported. State 0 then gives player 0 55 and leaves 49, state 3 lifts player 1 to 38 + 29
    // = 67, and state 4 lifts player 0 to 55 + 20 = 75 with nothing left. The lead changes hands
    // at every step, so a leader kept from an earlier update would fail.
    const Step steps[] = {
        {1, 1, 0, 38, 104, 3, 1},
        {0, 0, 55, 38, 49, 2, 0},
        {3, 1, 55, 67, 20, 1, 1},
        {4, 0, 75, 67, 0, 0, 0},
    };
    for (const Step& s : steps) {
        // Recording changes the world's tallies only; the window's texts follow at the next
        // update.
        RecordElectionStateResult(*world_, s.state, s.winner);
        window_->UpdateElectionNight();
        EXPECT_EQ(Text(ER::kLeftVotes), std::to_string(s.left)) << s.state;
        EXPECT_EQ(Text(ER::kRightVotes), std::to_string(s.right)) << s.state;
        EXPECT_EQ(Text(ER::kUnreportedVotes), std::to_string(s.unreported)) << s.state;
        EXPECT_EQ(Text(ER::kRemainingTitle), Line("StatesRemaining", s.remaining)) << s.state;
        EXPECT_EQ(window_->GetLeader(), s.leader) << s.state;
        EXPECT_EQ(Text(ER::kLeaderValue), s.leader ? "Rita Right" : "Leo Left") << s.state;
    }
    // The sides carry the last name alone, while the leader line above has the full name.
    EXPECT_EQ(Text(ER::kLeftName), "Left");
    EXPECT_EQ(Text(ER::kRightName), "Right");
    EXPECT_EQ(Picture(ER::kLeftPicture), world_->GetPlayer(0)->GetCandidate()->GetImagePath());
    EXPECT_EQ(Picture(ER::kRightPicture), world_->GetPlayer(1)->GetCandidate()->GetImagePath());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix of
    // the path.
    EXPECT_EQ(Picture(ER::kLeftLogo).rfind("gfx/Logos/", 0), 0u);
}

TEST_F(ElectionResults, AnEvenNightGivesTheSameLeaderEveryTime)
{
    SetStates({269, 269});
    RecordElectionStateResult(*world_, 0, 0);
    RecordElectionStateResult(*world_, 1, 1);
    // Repeated because one call could agree by luck: an even random choice would give player 0
    // twenty times in a row about once in a million runs.
    for (int i = 0; i < 20; ++i) {
        window_->UpdateElectionNight();
        ASSERT_EQ(window_->GetLeader(), 0) << i;
    }
    EXPECT_EQ(Text(ER::kLeftVotes), "269");
    EXPECT_EQ(Text(ER::kRightVotes), "269");
    struct Case { int32_t a, b, leader; };
    // Player 1 leads only with strictly more votes; equal counts, including 0 to 0, go to player
    // 0.
    for (const Case c : {Case{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {269, 269, 0}, {270, 268, 0}, {268, 270, 1}})
        EXPECT_EQ(ER::NightLeader(c.a, c.b), c.leader) << c.a << " " << c.b;
}

TEST_F(ElectionResults, TheStrategyViewProjectsAndGivesATieToTheRight)
{
    // The total is 538, and the first state alone equals the other two together (200 + 69 = 269),
    // so one toggle produces an exact tie.
    SetStates({269, 200, 69});
    window_->UpdateElectionNight();
    const std::string remaining = Text(ER::kRemainingTitle);
    // Every state starts with the other side's party (no state carries a lean of its own here).
    window_->UpdateStrategy();
    EXPECT_EQ(Text(ER::kTitle), Table("ElectionResultsWnd", "StrategyTitle"));
    EXPECT_EQ(Text(ER::kLeftVotes), "0");
    EXPECT_EQ(Text(ER::kRightVotes), "538");
    EXPECT_EQ(Text(ER::kUnreportedVotes), "0");
    // The projection does not rewrite the line of remaining states; it keeps the text from the
    // night's update above.
    EXPECT_EQ(Text(ER::kRemainingTitle), remaining);
    EXPECT_EQ(Text(ER::kVotesToWinTitle), Line("VotesToWin", 270));
    EXPECT_EQ(window_->GetLeader(), 1);
    // The tie rule differs from the night's: here equal totals leave player 1 in the lead, whereas
    // NightLeader gives them to player 0.
    world_->ToggleStateAllegiance(0);   // 269 each: the right side keeps the lead
    window_->UpdateStrategy();
    EXPECT_EQ(Text(ER::kLeftVotes), "269");
    EXPECT_EQ(Text(ER::kRightVotes), "269");
    EXPECT_EQ(window_->GetLeader(), 1);
    // State 2 moves its 69 votes to the left: 269 + 69 = 338 against 200.
    world_->ToggleStateAllegiance(2);
    window_->UpdateStrategy();
    EXPECT_EQ(Text(ER::kLeftVotes), "338");
    EXPECT_EQ(window_->GetLeader(), 0);
}

TEST_F(ElectionResults, PartyOneIsDrawnOnTheRightWhoeverPlaysIt)
{
    SetStates({10, 20});
    // The parties are swapped while the players keep their numbers, which separates the side a
    // player is drawn on from the player's index.
    world_->GetPlayer(0)->SetParty(1);
    world_->GetPlayer(1)->SetParty(0);
    RecordElectionStateResult(*world_, 1, 0);   // player 0 (party 1) wins 20
    window_->UpdateElectionNight();
    EXPECT_EQ(Text(ER::kRightVotes), "20");
    EXPECT_EQ(Text(ER::kLeftVotes), "0");
    // The names look crossed because they are the candidates' last names: player 0 is called Left
    // but now stands on the right.
    EXPECT_EQ(Text(ER::kRightName), "Left");
    EXPECT_EQ(Text(ER::kLeftName), "Right");
    // GetLeader returns a player's index, not a side: player 0 leads although the votes are on the
    // right.
    EXPECT_EQ(window_->GetLeader(), 0);
}

TEST_F(ElectionResults, ARunningMateMakesTheTicketTwoLastNames)
{
    SetStates({10});
    classCandidateFromFile mate;
    mate.SetKey("Mate");
    mate.SetFirstName("Mo");
    mate.SetLastName("Mate");
    mate.SetPoliticalParty(0);
    world_->GetPlayer(0)->SetRunningMate(&mate, nullptr);
    ASSERT_NE(world_->GetPlayer(0)->GetRunningMate(), nullptr);
    window_->UpdateElectionNight();
    // No state is decided yet, so the 0 to 0 rule makes player 0 the leader and it is that
    // player's ticket that shows.
    EXPECT_EQ(window_->GetLeader(), 0);
    EXPECT_EQ(Text(ER::kLeaderValue), "Left/Mate");
}

TEST_F(ElectionResults, ThePayloadPicksTheModeAndAnyOtherKeepsTheValues)
{
    SetStates({30, 40});
    CBXPopupManager popups;
    RegisterElectionResults(&popups, window_);
    EXPECT_EQ(popups.GetKindWindow(ER::kPopupKind), window_);
    // Queues a payload as the game would and shows it. The extra reference keeps the payload alive
    // while the request is built; both local references are dropped before ShowRequest, so from
    // there the queued request has to hold it.
    auto show = [&](CElectionResultsMessageData* payload) {
        payload->AddRef();
        PopupRequest request = PopupRequest::InitWithKind(ER::kPopupKind);
        request.SetData(payload);
        popups.QueueRequest(request, 0);
        request.ReleaseData();
        payload->Release();
        popups.ShowRequest(0);
    };
    RecordElectionStateResult(*world_, 1, 1);
    show(CElectionResultsMessageData::ForElectionNight());
    EXPECT_FALSE(window_->IsHiddenInTree());
    EXPECT_EQ(window_->GetMode(), ER::kElectionNight);
    EXPECT_EQ(Text(ER::kRightVotes), "40");
    // Hidden between requests so that the next check for a visible window proves that request
    // opened it.
    window_->Hide();
    show(new CElectionResultsMessageData(1));
    EXPECT_EQ(window_->GetMode(), ER::kStrategy);
    // The projection assigns every state, so nothing is unreported, although on the night state 0
    // was still undecided.
    EXPECT_EQ(Text(ER::kUnreportedVotes), "0");
    const std::string shown = Text(ER::kRightVotes);
    window_->Hide();
    // State 0 changes sides before the request with mode 7, so a recalculated projection would
    // give another number. The unchanged text shows that an unknown mode opens the window without
    // refreshing it.
    world_->ToggleStateAllegiance(0);
    show(new CElectionResultsMessageData(7));
    EXPECT_FALSE(window_->IsHiddenInTree());
    EXPECT_EQ(Text(ER::kRightVotes), shown);
    popups.SetKindWindow(ER::kPopupKind, nullptr);
}

TEST_F(ElectionResults, TheFrameUpdateFollowsTheTalliesAndAConfirmationHides)
{
    SetStates({30, 40});
    window_->Show();
    window_->UpdateElectionNight();
    RecordElectionStateResult(*world_, 0, 0);
    // Still the old value: recording a result does not touch the window until a frame update
    // arrives.
    EXPECT_EQ(Text(ER::kLeftVotes), "0");
    window_->HandleEvent(window_, MWinMsg::Word(MWinMsg::FrameUpdate), 16, 0);
    EXPECT_EQ(Text(ER::kLeftVotes), "30");
    // The strategy view follows the map's clicks the same way.
    window_->UpdateStrategy();
    world_->ToggleStateAllegiance(1);
    // The frame update refreshes the view last chosen. In the strategy view the left side starts
    // with no states, and the toggle brings it the 40 votes of state 1.
    window_->HandleEvent(window_, MWinMsg::Word(MWinMsg::FrameUpdate), 16, 0);
    EXPECT_EQ(Text(ER::kLeftVotes), "40");
    // The return value 1 reports the message as handled.
    EXPECT_EQ(window_->HandleEvent(window_, MWinMsg::Word(ER::kConfirmed), 0, 0), 1);
    EXPECT_TRUE(window_->IsHiddenInTree());
    // Leaving the strategy mode closes the window through the world, whose presenter closes the
    // action windows with the program's table.
    CScreensPresenter presenter(nullptr);
    SetCampaignPresenter(&presenter);
    CScreensPresenter::SetActionWindowHooks({&CloseActionWindowsOutsideMode});
    window_->Show();
    world_->SetActionMode(0);
    EXPECT_TRUE(window_->IsHiddenInTree());
    // The hooks and the presenter are unset before the test ends because the presenter is a local
    // object and the registered pointer would outlive it.
    CScreensPresenter::SetActionWindowHooks({});
    SetCampaignPresenter(nullptr);
}

TEST_F(ElectionResults, StatesAndTotalsOutOfRangeChangeNothingOrStayInRange)
{
    SetStates({30, 40});
    window_->UpdateElectionNight();
    // The map has states 0 and 1, so 2 is the first number out of range; the others reach the
    // table's limit and both ends of the integer range.
    for (int32_t state : {-1, 2, 5000, classWorld::kMaxStates, INT32_MIN, INT32_MAX})
        for (int32_t winner : {0, 1})
            RecordElectionStateResult(*world_, state, winner);
    // Here the state is valid and the winner is not, so state 0 must stay undecided: all 30 + 40 =
    // 70 votes remain unreported and both states are still to come.
    RecordElectionStateResult(*world_, 0, 7);   // no such side
    RecordElectionStateResult(*world_, 0, -1);
    window_->UpdateElectionNight();
    EXPECT_EQ(Text(ER::kLeftVotes), "0");
    EXPECT_EQ(Text(ER::kRightVotes), "0");
    EXPECT_EQ(Text(ER::kUnreportedVotes), "70");
    EXPECT_EQ(Text(ER::kRemainingTitle), Line("StatesRemaining", 2));
    // A map whose votes overflow 32 bits still shows numbers, never a negative total.
    SetStates({0xFFFFFFF0u, 0xFFFFFFF0u});
    // Added in 32 bits the two counts wrap to 0xFFFFFFE0, which reads as -32 when signed; such a
    // total must not reach the texts.
    window_->UpdateElectionNight();
    window_->UpdateStrategy();
    EXPECT_EQ(Text(ER::kVotesToWinTitle).find('-'), std::string::npos);
    // This is the strategy view's value, since that update ran last.
    EXPECT_EQ(Text(ER::kUnreportedVotes), "0");
    // A colour component that is not a finite number tints as white, the others as they are.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    world_->GetScenario()->SetPartyColor(0, MapColor{nan, 0.5f, -inf, 1.0f});
    world_->GetScenario()->SetPartyColor(1, MapColor{1.0f, 0.0f, 0.0f, inf});
    window_->UpdateElectionNight();
    // The colour is packed as alpha, red, green, blue. Red and blue are not finite and become FF,
    // green 0.5 becomes 80 (127.5 rounded up), and alpha 1.0 becomes FF.
    EXPECT_EQ(window_->GetControl(ER::kLeftCandidateFrame)->GetColor(), 0xFFFF80FFu);
    // The infinite alpha is replaced by full FF in the same way, while the finite red, green and
    // blue keep their values.
    EXPECT_EQ(window_->GetControl(ER::kRightLogoFrame)->GetColor(), 0xFFFF0000u);
    EXPECT_EQ(window_->GetControl(ER::kBackgroundFrame)->GetColor(), 0xFFFF80FFu);   // the local player's party 0
}

}  // namespace
