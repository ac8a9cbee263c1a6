// The computer opponent's decisions on a small fixed world: a scripted generator replaces the
// draws, the actions are recorded instead of sent, and the week is set by hand.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/campaign/AIOpponent.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessages.h"
#include "tests/game/campaign/CampaignStandIns.h"

namespace {

// Returns the scripted values in order, then 0; counts the draws.
class ScriptedRandom : public AIRandom {
public:
    // Takes the next scripted value from the front of the queue. An exhausted script goes on
    // answering 0, so a test needs to script just the draws that matter to it.
    int32_t Next() override
    {
        // Counted before the queue is looked at, so a draw beyond the script counts too; the
        // cascade test relies on this to show that nothing was drawn.
        ++draws;
        if (values.empty()) return 0;
        const int32_t v = values.front();
        values.pop_front();
        return v;
    }
    std::deque<int32_t> values;
    int draws = 0;
};

// Turns requests into short strings that the tests compare with a list, and answers them from the
// flags below. Adjustments differ: they are applied to the real player at once, so that a test can
// read the funds back.
class RecordingActions : public IAIActions {
public:
    explicit RecordingActions(classPlayer* p) : player(p) {}
    // Runs nothing: it notes which question was asked and gives back the prepared answer. The
    // answer stands for a state index, or for no decision when it is -1.
    int32_t RunOnMainThread(int32_t kind) override
    {
        calls.push_back("main" + std::to_string(kind));
        return mainThreadAnswer;
    }
    bool RequestMove(const IconMovePayload& r) override
    {
        // Target state and stamina cost, so "move2/1" is a move to state 2 that costs 1 stamina.
        calls.push_back("move" + std::to_string(r.targetState) + "/" + std::to_string(r.staminaCost));
        return send;
    }
    bool RequestNewAd(const NewAdPayload& r) override
    {
        calls.push_back("ad" + std::to_string(r.adType) + ":" + r.issue + (r.positive ? "+" : "-"));
        return send;
    }
    bool RequestHeadquarters(int32_t, int32_t, int32_t type) override
    {
        calls.push_back("hq" + std::to_string(type));
        return send;
    }
    bool RequestCampaignSpeech(int32_t, int32_t target, int32_t forFlag, const char* issue) override
    {
        // Target and flag are joined without a separator: "speech11:ROADS" is target 1 with flag 1
        // for the issue ROADS.
        calls.push_back("speech" + std::to_string(target) + std::to_string(forFlag) + ":" + issue);
        return send;
    }
    bool RequestFundRaiser(int32_t) override
    {
        calls.push_back("fund");
        return send;
    }
    bool RequestEndorsement(int32_t, const char* name) override
    {
        calls.push_back(std::string("endorse:") + name);
        return send;
    }
    bool RequestHireActivist(int32_t, int32_t, int32_t kind) override
    {
        calls.push_back("hire" + std::to_string(kind));
        // An empty set accepts whatever kind is asked for; otherwise the kind must be in the set.
        // With {21}, a request for 20 is recorded but refused, and the one for 21 succeeds.
        return hireAccepts.empty() || hireAccepts.count(kind);
    }
    void AdjustPlayer(const AIPlayerAdjustment& c) override
    {
        if (c.funds) player->AdjustFunds(c.funds);
        if (c.politicalCapital) player->AdjustPoliticalCapital(c.politicalCapital);
        if (c.prClout) player->AdjustPRClout(c.prClout);
        if (c.stamina) player->GetCandidate()->AddStamina(c.stamina);
        // A negative value leaves the candidate's flag as it is; 0 clears it and a positive value
        // sets it.
        if (c.needsMoney >= 0) player->GetCandidate()->SetNeedsMoney(static_cast<uint32_t>(c.needsMoney));
        // A change of the needs-money flag alone is applied but not added to the list, which holds
        // changes of funds, capital, clout or stamina.
        if (c.funds || c.politicalCapital || c.prClout || c.stamina) adjustments.push_back(c);
    }
    void AddTicker(const std::string& line) override { tickers.push_back(line); }
    bool IsComputerMoveUnderWay() override { return moveUnderWay; }
    bool HasMapTokens() override { return hasMap; }
    // The icon's fields are filled in even when the answer is false, so a caller has to go by the
    // return value.
    bool GetCandidateToken(GameMessageIcon& out) override
    {
        out.iconId = 5;
        out.iconType = 0;
        return token;
    }
    bool GetActivistToken(int32_t, GameMessageIcon&) override { return false; }
    void GetAnchorPosition(int32_t, float out[3]) override { out[0] = out[1] = out[2] = 1.0f; }

    classPlayer* player;
    std::vector<std::string> calls;
    std::vector<std::string> tickers;
    std::vector<AIPlayerAdjustment> adjustments;
    std::set<int32_t> hireAccepts;
    int32_t mainThreadAnswer = 2;
    bool send = true;
    bool moveUnderWay = false;
    bool hasMap = true;
    bool token = true;
};

// Four identical states (EV 3, 5, 20, 8) and two issues; side 1 is the computer's (party 1),
// its candidate standing in state 0 with plenty of stamina.
class AIDecisions : public ::testing::Test {
protected:
    // Builds the world in dependency order: the map with its issues and states first, then the
    // week, then the two players, whose candidates are placed in a state that must already exist.
    void SetUp() override
    {
        InitializeWorld();
        world = GetWorld();
        world->ResetCampaign();
        map = new TestStateMap();
        map->AddIssue(new TestIssue("TAXES", false, 5, 2));
        map->AddIssue(new TestIssue("ROADS", false, 5, -3));
        // The votes add up to 36, a mean of 9. Target scoring treats a state above 1.4 x 9 = 12.6
        // as large, so state 2 alone qualifies; changing these numbers shifts the expected results
        // of that test.
        const uint32_t evs[4] = {3, 5, 20, 8};
        for (int i = 0; i < 4; ++i) map->AddState(new TestState(("S" + std::to_string(i)).c_str(), 1000, 40, 40, 20, evs[i]));
        world->SetStateMap(map);
        world->SetLastWeek(41);
        world->SetCurrentWeek(1);
        for (int side = 0; side < 2; ++side) {
            // The definitions are members of the fixture because players are created from their
            // addresses, which thus stay valid for the whole test.
            classCandidateFromFile& def = defs[side];
            def.SetKey(side ? "Computer" : "Human");
            def.SetFirstName(side ? "Ada" : "Bo");
            def.SetLastName("Test");
            def.SetPoliticalParty(side);
            def.SetStamina(40);
            classPlayer* p = world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, side);
            // A fatal failure in SetUp makes googletest skip the test body, so no test runs with
            // the player or the actions still null.
            ASSERT_NE(p, nullptr);
            p->SetParty(side);
            p->GetCandidate()->SetCurrentState(0);
        }
        player = world->GetPlayer(1);
        actions = std::make_unique<RecordingActions>(player);
    }
    // The world is shared and outlives the fixture, so the campaign, map, weeks and setup values
    // are put back here; otherwise a difficulty or week set by one test would reach the next.
    void TearDown() override
    {
        world->ResetCampaign();
        world->SetStateMap(nullptr);
        world->SetCurrentWeek(1);
        world->SetLastWeek(0);
        // Setup values are addressed by byte offset, four bytes apart. The loop also clears offset
        // 16, the difficulty.
        for (size_t off = 0; off < classWorld::kWorldSetupSize; off += 4) world->SetSetupValue(off, 0);
        // Drops the interview callback that the scoring test installs in this global view.
        GetAIMapView() = AIMapView();
    }
    void SetDifficulty(uint32_t d) { world->SetSetupValue(16, d); }
    // Builds a new opponent over the same player, actions and generator. It carries over nothing
    // held by an earlier opponent, but the player and the world keep what earlier cases did to
    // them. Values scripted after this call are still used, since the generator is shared.
    AIOpponent Make() { return AIOpponent(player, *actions, random); }

    classWorld* world = nullptr;
    TestStateMap* map = nullptr;
    classCandidateFromFile defs[2];
    classPlayer* player = nullptr;
    std::unique_ptr<RecordingActions> actions;
    ScriptedRandom random;
};

TEST_F(AIDecisions, AggressivenessFollowsTheScaledWeek)
{
    struct Case {
        uint32_t lastWeek, week;
        std::deque<int32_t> draws;
        int32_t expect;
    };
    // The first draw decides whether an extra is added, the second how much: in week 1 the base is
    // 4, the draw 2 triggers the extra, and 7 % 20 = 7 makes 11. A first draw of 0 leaves the base
    // alone. The shorter campaign gives the same values at matching points: week 2 of 21 yields 6
    // like week 3 of 41, and week 18 yields 25 like week 35.
    const Case cases[] = {
        {41, 1, {0}, 4},   {41, 3, {0}, 6},    {41, 8, {0}, 7},   {41, 14, {0}, 9},
        {41, 19, {0}, 11}, {41, 29, {0}, 14},  {41, 34, {0}, 18}, {41, 35, {0}, 25},
        {41, 1, {2, 7}, 11},                    // rand() % 15 == 2: g += rand() % 20
        {21, 2, {0}, 6},                        // t(3) = 2 in a 21-week campaign
        {21, 18, {0}, 25},                      // t(35) = 18
    };
    for (const Case& c : cases) {
        world->SetLastWeek(c.lastWeek);
        world->SetCurrentWeek(c.week);
        random.values = c.draws;
        AIOpponent ai = Make();
        EXPECT_EQ(ai.ComputeAggressiveness(), c.expect) << "week " << c.week << " of " << c.lastWeek;
    }
}

TEST_F(AIDecisions, CascadeOfTheDecisionState)
{
    // The candidate's state 0 (EV 3) has no structure: every "wanted" predicate holds.
    struct Case {
        // Handed straight to Cascade, which is why the test can demand that the generator stays
        // untouched.
        int32_t x;
        int32_t level;     // structure type built by the side in state 0 first (0: none)
        int32_t capital;
        std::deque<int32_t> draws;
        int32_t expect;
    };
    using namespace AIState;
    const Case cases[] = {
        {0, 0, 0, {}, kHeadquarters}, {1, 0, 0, {}, kHeadquarters}, {2, 0, 0, {}, kConsulting},
        {4, 0, 0, {}, kAd},           {5, 0, 0, {}, kOutreach},     {7, 0, 0, {}, kConsulting},
        {9, 0, 0, {}, kAd},           {10, 0, 0, {}, kActivist},    {11, 0, 0, {}, kOutreach},
        {13, 0, 0, {}, kAd},          {14, 0, 0, {}, kHeadquarters}, {15, 0, 0, {}, kActivist},
        {16, 0, 0, {}, kEndorsement}, {19, 0, 0, {}, kActivist},    {22, 0, 0, {}, kAd},
        {25, 0, 0, {}, kActivist},    {26, 0, 0, {}, kSpeech},      {40, 0, 0, {}, kSpeech},
        // A consulting office stands (level 1) and capital is high: no office wanted, no HQ
        // wanted either in a 3-vote state (no draw is made for it).
        {0, 4, 20, {}, kAd},          {7, 4, 20, {}, kAd},
    };
    for (const Case& c : cases) {
        classState* s0 = world->GetClassState(0);
        // Type 0 removes what an earlier case left standing, as the state is shared by the whole
        // table. Without it, the order of the rows would matter.
        s0->BuildStructure(1, 0, false, true);
        if (c.level) s0->BuildStructure(1, c.level, false, true);
        // The call takes a difference, not a new value: with 0 in hand and 20 wanted it adds 20,
        // and on the next row, with 20 in hand, it adds 0.
        player->AdjustPoliticalCapital(c.capital - player->GetPoliticalCapital());
        random.values = c.draws;
        random.draws = 0;
        AIOpponent ai = Make();
        EXPECT_EQ(ai.Cascade(c.x), c.expect) << "x " << c.x << " structure " << c.level;
        EXPECT_EQ(random.draws, 0);
    }
}

// Runs one state per row and checks three things together: the step returned, the state left
// behind and the requests recorded. In the headquarters rows a draw is spent on one structure
// after another until one passes: {2} stops at the first, {0, 1} at the second and {0, 0, 1} at
// the third.
TEST_F(AIDecisions, StatesOfTheWeekMachine)
{
    using namespace AIState;
    struct Case {
        const char* what;
        int32_t state;
        uint32_t week;
        bool send;
        bool needsMoney;
        std::deque<int32_t> draws;
        int32_t nextState;
        AIStep step;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"target from the main thread", kChooseTarget, 1, true, false, {1}, kMove, AIStep::GoOn, {"main3"}},
        {"target at random", kChooseTarget, 1, true, false, {0, 7}, kMove, AIStep::GoOn, {}},
        {"needs money: fund-raising state", kChooseTarget, 1, true, true, {}, kMove, AIStep::GoOn, {"main4"}},
        {"move sent waits", kMove, 1, true, false, {}, kDecide, AIStep::Wait, {"move2/1"}},
        {"move refused ends the week", kMove, 1, false, false, {}, kDecide, AIStep::EndWeek, {"move2/1"}},
        {"needs money complains", kDecide, 1, true, true, {}, kFundRaiser, AIStep::GoOn, {}},
        {"fund-raiser sent", kFundRaiser, 1, true, false, {}, kChooseTarget, AIStep::Wait, {"fund"}},
        {"fund-raiser refused", kFundRaiser, 1, false, false, {}, kChooseTarget, AIStep::EndWeek, {"fund"}},
        {"early ad becomes a headquarters", kAd, 1, true, false, {}, kHeadquarters, AIStep::GoOn, {}},
        // (a): awareness below 80 and rand() % 3 > 1.
        {"headquarters (a)", kHeadquarters, 1, true, false, {2}, kChooseTarget, AIStep::Wait, {"hq1"}},
        {"outreach centre (b)", kHeadquarters, 1, true, false, {0, 1}, kChooseTarget, AIStep::Wait, {"hq7"}},
        {"consulting office (c)", kHeadquarters, 1, true, false, {0, 0, 1}, kChooseTarget, AIStep::Wait, {"hq4"}},
        {"refused structure needs money", kHeadquarters, 1, false, false, {2}, kChooseTarget, AIStep::EndWeek, {"hq1"}},
        {"speech for an issue", kSpeech, 1, true, false, {1, 0, 1}, kChooseTarget, AIStep::Wait, {"speech11:ROADS"}},
        {"capital then a speech", kCapital, 1, true, false, {0, 0, 4}, kSpeech, AIStep::GoOn, {}},
        {"unknown state ends the week", 77, 1, true, false, {}, 77, AIStep::EndWeek, {}},
    };
    for (const Case& c : cases) {
        actions->calls.clear();
        actions->send = c.send;
        world->SetCurrentWeek(c.week);
        random.values = c.draws;
        // A new opponent for each row, since it remembers that the candidate has moved this week
        // and that money is needed. Two rows move in week 1, and with a shared opponent the second
        // would end the week without a request.
        AIOpponent ai = Make();
        ai.SetState(c.state);
        // Fixed for all rows, so that the move rows can expect "move2/1"; rows that start by
        // choosing a target replace it.
        ai.SetTarget(2);
        if (c.needsMoney) ai.SetNeedsMoney(true);
        EXPECT_EQ(ai.RunState(), c.step) << c.what;
        EXPECT_EQ(ai.GetState(), c.nextState) << c.what;
        EXPECT_EQ(actions->calls, c.calls) << c.what;
    }
}

// Follows one opponent through the whole chain, each call going on from the state the last one
// left: refused headquarters, fund-raising target, move, complaint, fund-raiser. The list of calls
// at the end proves the order and that nothing else was requested.
TEST_F(AIDecisions, NeedsMoneyLeadsToTheComplaintAndAFundRaiser)
{
    AIOpponent ai = Make();
    ai.SetState(AIState::kHeadquarters);
    actions->send = false;
    random.values = {2};
    EXPECT_EQ(ai.RunState(), AIStep::EndWeek);
    EXPECT_TRUE(ai.NeedsMoney());
    // The opponent's flag and the candidate's have to agree; the second is the one kept on the
    // player's side.
    EXPECT_EQ(player->GetCandidate()->GetNeedsMoney(), 1u);
    actions->send = true;
    actions->mainThreadAnswer = 3;
    // The script is used up, so draws now give 0, which would normally mean a random target
    // without asking the main thread. The question is asked here because the needs-money flag
    // takes precedence over that draw.
    EXPECT_EQ(ai.RunState(), AIStep::GoOn);      // state 5 asks for the fund-raising state
    EXPECT_EQ(ai.GetTarget(), 3);
    EXPECT_EQ(ai.RunState(), AIStep::Wait);      // the move there
    EXPECT_EQ(ai.RunState(), AIStep::GoOn);      // the complaint
    ASSERT_EQ(actions->tickers.size(), 1u);
    EXPECT_EQ(actions->tickers[0], "Ada Test Complains of needing more money.");
    // The complaint clears the flag and leads on to the fund-raiser, so a later target choice is
    // not forced into fund-raising again.
    EXPECT_FALSE(ai.NeedsMoney());
    EXPECT_EQ(ai.RunState(), AIStep::Wait);      // the fund-raiser
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"hq1", "main4", "move3/1", "fund"}));
}

TEST_F(AIDecisions, NoDecisionEndsTheWeekWithoutMoving)
{
    actions->mainThreadAnswer = -1;
    AIOpponent ai = Make();
    // A draw of 1 sends the choice to the main thread, where the prepared -1 is waiting; a 0 would
    // have picked a state at random and missed the case.
    random.values = {1};
    EXPECT_EQ(ai.RunState(), AIStep::EndWeek);
    // The state is unchanged, so the opponent starts the next week by choosing a target again.
    EXPECT_EQ(ai.GetState(), AIState::kChooseTarget);
    random.values = {0, 1};     // no extra aggressiveness; the main thread's choice
    EXPECT_EQ(ai.RunCycle(), AIStep::EndWeek);
    EXPECT_TRUE(ai.IsEndWeekPending());
}

// The candidate moves once a week, whatever its flight on screen: the second move of a week
// ends the week, and the next week it moves again.
TEST_F(AIDecisions, TheCandidateMovesOnceAWeek)
{
    // One opponent serves both weeks, because the memory of having moved lives in it.
    AIOpponent ai = Make();
    for (const bool newWeek : {false, true}) {
        ai.SetState(AIState::kMove);
        actions->calls.clear();
        EXPECT_EQ(ai.RunState(), AIStep::Wait) << (newWeek ? "the next week" : "the first move");
        EXPECT_EQ(actions->calls.size(), 1u);
        // Puts the machine back by hand; after the first move it stands in the deciding state and
        // would not try to move again at once.
        ai.SetState(AIState::kMove);
        actions->calls.clear();
        EXPECT_EQ(ai.RunState(), AIStep::EndWeek) << "a second move in one week";
        EXPECT_TRUE(actions->calls.empty()) << "a second move in one week was requested";
        // Reporting the week's end as sent is what allows the next move. The world's week number
        // stays at 1 throughout, so the limit does not depend on it.
        ai.EndWeekSent();
    }
}

TEST_F(AIDecisions, WithoutTheMapTheCandidateStaysAndTheMachineGoesOn)
{
    actions->hasMap = false;
    AIOpponent ai = Make();
    ai.SetState(AIState::kMove);
    // The step is to go on rather than wait, because no move was requested and there is none to
    // wait for.
    EXPECT_EQ(ai.RunState(), AIStep::GoOn);
    EXPECT_EQ(ai.GetState(), AIState::kDecide);
    EXPECT_TRUE(actions->calls.empty());
}

// The start bonus is 200 for each step of difficulty: 5 x 200 = 1000 and 9 x 200 = 1800.
// Difficulty 0 gives neither bonus and also rules out endorsements.
TEST_F(AIDecisions, StartAndCycleBonusesFollowTheDifficulty)
{
    struct Case {
        uint32_t d;
        int32_t start, cycle;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{5, 1000, 8}, Case{9, 1800, 16}}) {
        SetDifficulty(c.d);
        // Read anew for each case, because the player keeps the earlier bonuses: the case of
        // difficulty 5 leaves 1008 behind.
        const int32_t before = player->GetFunds();
        AIOpponent ai = Make();
        ai.Begin();
        EXPECT_EQ(player->GetFunds() - before, c.start) << "d " << c.d;
        ai.BeginCycle();
        ai.CycleBonus();
        // Measured from before the start bonus, so both count: 1800 + 16 = 1816 at difficulty 9.
        EXPECT_EQ(player->GetFunds() - before, c.start + c.cycle) << "d " << c.d;
        EXPECT_EQ(ai.AreEndorsementsAllowed(), c.d > 0);
    }
}

// The first two draws go into x, which must exceed 11 for a hire. The third picks kind 17, 16 or
// 14 for 0, 1 or 2; a 3 passes on to further draws for 19, 15 and 18, and after those to the tries
// from 20 upwards.
TEST_F(AIDecisions, ActivistHireKindFollowsTheDraws)
{
    classState* s0 = world->GetClassState(0);
    struct Case {
        uint32_t d;
        bool office;
        std::deque<int32_t> draws;
        std::set<int32_t> accepts;
        bool hired;
        std::vector<std::string> calls;
    };
    // In the last row the zero draws fail the tries before anything is requested, so the fallback,
    // kind 14, is the one call recorded.
    const std::vector<Case> cases = {
        {9, false, {}, {}, false, {}},                                   // no consulting office
        {2, true, {0, 0}, {}, false, {}},                                // x = 0 + 0 - 4 + 4 <= 11
        {9, true, {10, 0, 0}, {}, true, {"hire17"}},                     // x = 10 + 4 + 4 = 18
        {9, true, {10, 0, 1}, {}, true, {"hire16"}},
        {9, true, {10, 0, 2}, {}, true, {"hire14"}},
        {9, true, {10, 0, 3, 1}, {}, true, {"hire19"}},
        {9, true, {10, 0, 3, 0, 2}, {}, true, {"hire15"}},
        {9, true, {10, 0, 3, 0, 0, 3}, {}, true, {"hire18"}},
        // The tries: 20 (draw 2 of 4) is refused, 21 (draw 1 of 5) taken.
        {9, true, {10, 0, 3, 0, 0, 0, 2, 1}, {21}, true, {"hire20", "hire21"}},
        // Nothing tried succeeds: kind 14.
        {9, true, {10, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}, {14}, true, {"hire14"}},
    };
    for (const Case& c : cases) {
        SetDifficulty(c.d);
        s0->BuildStructure(1, 0, false, true);
        // Adding the negative of the present count brings it to zero, whatever earlier cases left.
        player->AddStructureCount(4, -player->GetStructureCount(4), 0);
        // Raises the count without building anything in a state: hiring goes by the player's count
        // of offices.
        if (c.office) player->AddStructureCount(4, 1, 0);
        actions->calls.clear();
        actions->hireAccepts = c.accepts;
        random.values = c.draws;
        AIOpponent ai = Make();
        EXPECT_EQ(ai.HireActivist(), c.hired);
        EXPECT_EQ(actions->calls, c.calls);
    }
}

TEST_F(AIDecisions, TargetStateScoring)
{
    // Fixes the interview bonus at 17 x 4 = 68 points, enough to decide the last case, where all
    // draws are 0.
    SetDifficulty(4);
    struct Case {
        const char* what;
        uint32_t week;
        int32_t current;
        std::deque<int32_t> draws;
        int32_t interviewState;    // -1 none; else owned by the computer's side
        int32_t expect;
    };
    // Week 1: every state is level 0, so E = 5 (EV + 1) and W = trunc(E^0.7) + 2; every state
    // has awareness 0 (+5, +3) and equal polls (gap 0: x 1.2); only state 2 (20 votes, above
    // 1.4 x the mean of 9, party 1, no structure) is doubled.
    const std::vector<Case> cases = {
        {"largest draw wins", 1, 0, {1, 2, 9, 3}, -1, 2},
        {"the current state counts a third", 1, 2, {1, 2, 9, 4}, -1, 3},         // 13 against 14
        {"the large state is doubled", 1, 0, {5, 5, 5, 5}, -1, 2},
        {"a tie keeps the first", 1, 2, {5, 5, 0, 5}, -1, 0},
        {"mid-campaign without interviews: uniform", 8, 0, {7}, -1, 3},
        {"an owned interview adds 17 d", 8, 0, {0, 0, 0, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        world->SetCurrentWeek(c.week);
        player->GetCandidate()->SetCurrentState(c.current);
        const int32_t interview = c.interviewState;
        // The number is captured by value because the callback is stored in a global view and
        // outlives this pass of the loop. With -1 no state matches, so there are no interviews.
        GetAIMapView().interviewIcon = [interview](int32_t state, int32_t& owner) {
            owner = 1;
            return state == interview;
        };
        random.values = c.draws;
        // Called directly, without an opponent or recorded actions. The uniform case spends a
        // single draw, 7 % 4 = 3, where scoring spends one per state.
        EXPECT_EQ(AIScoring::ChooseTargetState(*world, *player, random), c.expect) << c.what;
    }
}

TEST_F(AIDecisions, AdUsesTheStrongestIssueOfTheState)
{
    AIOpponent ai = Make();
    // h = rand() % 10 draw, type draw (rand() % 10 > 5 fails), then one draw per issue.
    random.values = {0, 0, 0, 30};
    EXPECT_TRUE(ai.PlaceAd());
    ASSERT_EQ(actions->calls.size(), 1u);
    // Eight characters cover the ad type and the start of the issue's name; the final letter and
    // the sign for or against are left unchecked.
    EXPECT_EQ(actions->calls[0].substr(0, 8), "ad0:ROAD");
}

// Checks the two refusals first, a slot of the other side and an index that does not exist, and
// then the computer's own slot. The answer does not use the scripted generator, so the gain is
// checked by its bounds and by being equal in all states, not by an exact number.
TEST_F(AIDecisions, InterviewAnswerOnlyInTheComputersOwnSlot)
{
    SetDifficulty(9);
    const int32_t theirs = world->AddForumSlot("Talk", "", 0);
    const int32_t mine = world->AddForumSlot("Show", "", 1);
    std::vector<float> before;
    for (int32_t i = 0; i < world->GetStateCount(); ++i) before.push_back(world->GetClassState(i)->GetPlayerStateValue(1));
    EXPECT_FALSE(CAIThread::AnswerInterview(theirs));
    EXPECT_FALSE(CAIThread::AnswerInterview(99));
    for (int32_t i = 0; i < world->GetStateCount(); ++i) EXPECT_EQ(world->GetClassState(i)->GetPlayerStateValue(1), before[i]);
    EXPECT_TRUE(CAIThread::AnswerInterview(mine));
    // Awareness a = (rand() % 10) / 4 + 1 >= 1 rises in every state alike.
    const float gain = world->GetClassState(0)->GetPlayerStateValue(1) - before[0];
    // The whole-number division gives 0 to 2, so the gain lies between 1 and 3.
    EXPECT_GE(gain, 1.0f);
    // Starts at 1 because state 0 supplied the gain the others are compared with.
    for (int32_t i = 1; i < world->GetStateCount(); ++i)
        EXPECT_FLOAT_EQ(world->GetClassState(i)->GetPlayerStateValue(1) - before[i], gain) << i;
}

}  // namespace
