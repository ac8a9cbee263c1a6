// The why window: the figures of its explanation (scores, awareness, effective figures, shares),
// its three text variants, the titles and explanation for the other player, the held candidate,
// the events it consumes, and what it needs shipped.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classWorld.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CWhyWnd.h"
#include "game/shell/CBXShell.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/screens/ScreenLayouts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

// The shell's window calls the popup manager makes (the program's own are not linked here).
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }

using namespace bxtest;

namespace {

namespace fs = std::filesystem;
// On control 0 this code hides the window; on control 2 it is consumed and nothing else changes,
// as the event table at the end of the tests shows.
constexpr uint32_t kPressed = 0x8020;

// Issue scores set by the test, per side.
class ScoredWhy : public CWhyWnd {
public:
    using CWhyWnd::CWhyWnd;
    // Indexed by player. Tests that leave it alone get figures of 0 for both sides.
    PartyTriple scores[2];

protected:
    // The first argument is ignored, and masking with 1 keeps any player number inside the
    // two-element array.
    PartyTriple IssueScores(int32_t, int32_t player) override { return scores[player & 1]; }
};

PartyTriple Triple(float a, float b, float c)
{
    PartyTriple t;
    t[0] = a, t[1] = b, t[2] = c;
    return t;
}

// Builds a world of one state and two players, with player 0 active, so "I" texts belong to player
// 0 and "They" texts to player 1.
class WhyWindow : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Each piece names itself, so the text shows which piece went where.
        for (const char* key : {"DoneBtn", "WhyIWin", "WhyILose", "WhyTheyWin", "WhyTheyLose"})
            strings_.AddString("WhyWnd", key, key);
        // Dropping the first four characters removes "Why_", so "Why_Quick" reads "Quick" and its
        // variant "Why_QuickThey" reads "QuickThey". A wrong variant therefore shows up in the
        // compared text.
        for (std::string key : {"Why_Sentence_Winning", "Why_Sentence_Losing", "Why_Sentence_Score", "Why_Awareness1",
                                "Why_Awareness2", "Why_Quick", "Why_And", "Why_Sentence3", "Why_Sentence4",
                                "Why_Summary", "Why_Opponent"}) {
            strings_.AddString("WhyWnd", key.c_str(), key.substr(4).c_str());
            strings_.AddString("WhyWnd", (key + "They").c_str(), (key.substr(4) + "They").c_str());
        }
        // Set before the window is built, so the texts it asks for come from this table.
        standins::g_strings = &strings_;
        InitializeWorld();
        world_ = GetWorld();
        world_->ResetCampaign();
        auto* map = new TestStateMap();
        // The 40 and 45 are the shares of party 0 and party 1 that the explanation quotes, which
        // makes party 1 the larger one.
        state_ = new TestState("Ohio", 1000, 40, 45, 15, 18);
        map->AddState(state_);
        world_->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            // A deque keeps references to earlier elements valid when it grows at the end, so the
            // address given to CreatePlayer for side 0 survives adding side 1.
            classCandidateFromFile& def = defs_.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetPoliticalParty(side);
            ASSERT_NE(world_->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0), nullptr);
        }
        world_->SetActivePlayer(0);
        state_->SetAwareness(50.0f, 0);
        state_->SetAwareness(80.0f, 1);
        window_ = new ScoredWhy(root_);
        screentest::GiveLayout(*window_, {"Why_Done_Button", "Why_Title", "Why_Discription_Value"});
        ASSERT_TRUE(window_->IsReady());
    }
    void TearDown() override
    {
        world_->ResetCampaign();
        world_->SetStateMap(nullptr);
        // The table is a member of the fixture and dies with it, so the global pointer must not
        // outlast this call.
        standins::g_strings = nullptr;
        WindowFixture::TearDown();
    }
    std::string Text(int32_t control) { return window_->GetControl(control)->GetText(); }
    // Explains state 0 for the given player. Hiding first lets a test call this repeatedly, with
    // each Show starting from a hidden window.
    void Open(int32_t player, int32_t winning)
    {
        window_->SetSubject(player, 0, winning);
        window_->Hide(0);
        window_->Show();
    }

    StringTableManager strings_;
    classWorld* world_ = nullptr;
    TestState* state_ = nullptr;
    std::deque<classCandidateFromFile> defs_;
    ScoredWhy* window_ = nullptr;
};

// Without a subject the state index is -1 and only the Done button has a text.
TEST_F(WhyWindow, BindsDoneAndStartsEmpty)
{
    EXPECT_STREQ(window_->GetName(), "WhyWnd");
    EXPECT_EQ(window_->GetLayoutName(), "WhyWnd.kvpack");
    window_->Initialize();
    EXPECT_EQ(Text(CWhyWnd::kDone), "DoneBtn");
    EXPECT_EQ(Text(CWhyWnd::kTitle), "");
    EXPECT_EQ(Text(CWhyWnd::kDescription), "");
    EXPECT_EQ(window_->GetStateIndex(), -1);
}

TEST_F(WhyWindow, WinningExplainsScoresAwarenessEffectiveFiguresAndShares)
{
    window_->scores[0] = Triple(700, 300, 200);   // 12
    window_->scores[1] = Triple(-300, -200, 0);   // -5
    Open(0, 1);
    EXPECT_EQ(window_->GetMode(), CWhyWnd::kIWin);
    EXPECT_EQ(Text(CWhyWnd::kTitle), "WhyIWin");
    // Awareness 50 and 80: 12 x 50 / 100 = 6 and -5 x 80 / 100 = -4; shares of party 0 and 1.
    EXPECT_EQ(Text(CWhyWnd::kDescription),
              "Sentence_Winning 12 Sentence_Score -5. \n \nAwareness1 50% Awareness2 80% Quick 6 And -4. \n \n"
              "Sentence3 40% Sentence4 45%\n \nSummary.");
}

// Scores are divided by 100 and fractions are dropped towards zero: -500 at 50% is -2.5 and reads
// -2, where rounding down would give -3. Likewise 999 at 5% is about 0.5 and reads 0, and 1999 at
// 100% reads 19, not 20.
TEST_F(WhyWindow, NegativeScoresGiveNegativeEffectiveFiguresTowardsZero)
{
    struct Case {
        float total, awareness;
        const char* figure;
    };
    // The space closing each figure keeps a longer number from matching, such as -25 where -2 is
    // expected.
    for (const Case& c : {Case{-500, 50, "Quick -2 "}, Case{-500, 100, "Quick -5 "}, Case{-50, 50, "Quick 0 "},
                          Case{999, 5, "Quick 0 "}, Case{1999, 100, "Quick 19 "}}) {
        window_->scores[0] = Triple(c.total, 0, 0);
        state_->SetAwareness(c.awareness, 0);
        Open(0, 1);
        EXPECT_NE(window_->GetExplanation().find(c.figure), std::string::npos) << c.total << " at " << c.awareness;
    }
}

TEST_F(WhyWindow, LosingOpensWithTheOpponentOnlyWhenTheirPartyIsLarger)
{
    Open(0, 0);
    EXPECT_EQ(window_->GetMode(), CWhyWnd::kILose);
    EXPECT_EQ(Text(CWhyWnd::kTitle), "WhyILose");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the given words.
    EXPECT_EQ(window_->GetExplanation().rfind("Opponent.\n \nSentence_Losing 0", 0), 0u) << window_->GetExplanation();

    auto* map = new TestStateMap();
    // state_ moves on to the new state, so nothing below touches the one in the replaced map.
    state_ = new TestState("Ohio", 1000, 45, 45, 10, 18);   // equal shares
    map->AddState(state_);
    world_->SetStateMap(map);
    Open(0, 0);
    EXPECT_EQ(window_->GetExplanation().rfind("Sentence_Losing 0 Sentence_Score 0", 0), 0u) << window_->GetExplanation();
}

// For player 1 each pair of figures swaps: 900 gives 9 first and 400 gives 4 second. The effective
// figures are 9 x 80 / 100 = 7.2, shown as 7, and 4 x 50 / 100 = 2.
TEST_F(WhyWindow, TheOtherPlayersCandidateIsExplainedFromTheirSide)
{
    window_->scores[0] = Triple(400, 0, 0);
    window_->scores[1] = Triple(900, 0, 0);
    Open(1, 1);
    EXPECT_EQ(window_->GetMode(), CWhyWnd::kTheyWin);
    EXPECT_EQ(Text(CWhyWnd::kTitle), "WhyTheyWin");
    EXPECT_EQ(Text(CWhyWnd::kDescription),
              "Sentence_WinningThey 9 Sentence_ScoreThey 4. \n \nAwareness1They 80% Awareness2They 50% QuickThey 7 "
              "AndThey 2. \n \nSentence3They 45% Sentence4They 40%\n \nSummaryThey.");
    Open(1, 0);
    EXPECT_EQ(Text(CWhyWnd::kTitle), "WhyTheyLose");
    EXPECT_EQ(window_->GetExplanation().rfind("Sentence_LosingThey 9", 0), 0u) << "party 1 is the larger here";
}

TEST_F(WhyWindow, HoldsTheCandidateAndExplainsNothingWithoutStateOrCandidate)
{
    classCandidate* candidate = world_->GetPlayerCandidate(0);
    ASSERT_NE(candidate, nullptr);
    // The test holds its own reference, so the count can still be read after the window has let
    // go.
    candidate->AddRef();
    const int before = candidate->GetRefCount();
    window_->SetSubject(0, 0, 1);
    EXPECT_EQ(candidate->GetRefCount(), before + 1);
    // Setting the same candidate again must leave the count at one above the start, or each
    // reopening would leak a reference.
    window_->SetSubject(0, 0, 1);
    EXPECT_EQ(candidate->GetRefCount(), before + 1) << "the old one released";
    // There is no player 5, so the window ends up with no candidate and gives back the one it
    // held.
    window_->SetSubject(5, 3, 1);
    EXPECT_EQ(candidate->GetRefCount(), before);
    EXPECT_EQ(window_->GetCandidate(), nullptr);
    window_->Show();
    EXPECT_EQ(Text(CWhyWnd::kDescription), "");
    window_->SetSubject(0, 7, 1);   // no such state
    window_->Hide(0);
    window_->Show();
    EXPECT_EQ(Text(CWhyWnd::kDescription), "");
    candidate->Release();
}

TEST_F(WhyWindow, DoneHidesAndTheWindowConsumesItsEvents)
{
    Open(0, 1);
    struct Case {
        uint32_t code;
        int32_t control, answer;
        bool shownAfter;
    };
    // The order matters: the press on control 0 hides the window, so it has to be the last row.
    // Code 0x8021 is the one answered with 0, meaning not consumed.
    for (const Case& c : {Case{0x8004, 0, 1, true}, Case{0x8006, 1, 1, true}, Case{0x800a, 2, 1, true},
                          Case{0x8021, 0, 0, true}, Case{kPressed, 2, 1, true}, Case{kPressed, 0, 1, false}}) {
        EXPECT_EQ(window_->HandleEvent(window_, MWinMsg::Word(c.code, static_cast<uint32_t>(c.control)), 0, 0), c.answer)
            << std::hex << c.code;
        EXPECT_EQ(!window_->IsHiddenInTree(), c.shownAfter) << std::hex << c.code;
    }
}

TEST(WhyWindowContent, PackAndKeysAreShipped)
{
    ASSERT_TRUE(fs::exists(contentDir() / "Screens" / "WhyWnd.kvpack"));
    const std::string ini = readFile(sourceDir() / "tools" / "layouts" / "screens" / "WhyWnd" / "package.ini");
    // Including the line end in the search makes the name match in full, so a longer name that
    // merely starts the same does not count.
    for (const char* name : CWhyWnd::kControlNames) EXPECT_NE(ini.find(std::string("OBJID ") + name + "\n"), std::string::npos) << name;
}

}   // namespace
