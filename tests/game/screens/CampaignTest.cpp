// The speech dialog from its shipped pack and tables over the action dialogs' small campaign
// world (a stand-in for the shared stage): the bound controls, the reset on every opening, the
// stamina of base 5 scaled by the state, the targets and favour per stance and for traits, the
// request on the wire sent once, the error boxes and refusals, and the kind-26 payload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ListBox.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/ActionDialogs.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/CCampaignWnd.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameMessages.h"
#include "tests/game/screens/ActionDialogsFixture.h"

using namespace actiondialogs;

namespace {

using CW = CCampaignWnd;
// Event code that Press packs into one word with a control index; HandleEvent receives both
// through MWinMsg::Word.
constexpr uint32_t kPressed = 0x8020;

// Replaces two hooks of the dialog with counters, so a test can see that the dialog asked to leave
// or asked for a stage without either happening.
class RecordingCampaign : public CCampaignWnd {
public:
    using CCampaignWnd::CCampaignWnd;
    // Calls to ReturnToMainScreen. One accepted speech adds 1 and a refused speech adds nothing;
    // the window itself stays visible because the override hides nothing.
    int backs = 0;
    int stages = 0;

protected:
    void ReturnToMainScreen() override { ++backs; }
    // No stage in these tests: the dialog runs its steps without one.
    CCandidateStageScene* TakeStageScene() override
    {
        // The count goes up even though no scene is handed out, so one Open must leave it at 1.
        ++stages;
        return nullptr;
    }
};

// Puts the dialog over the world that World builds. A test sets stamina or issues first, calls
// Open, drives the window with PickRow and Press, then reads the controls, Sent() and Boxes().
class Campaign : public World {
public:
    void SetUp() override
    {
        // The base set-up has to come first because the window is created under root_. LoadLayout
        // then precedes Initialize, with IsReady checked between them; a fatal failure here keeps
        // the test body from running.
        World::SetUp();
        window_ = new RecordingCampaign(root_);
        window_->LoadLayout();
        ASSERT_TRUE(window_->IsReady());
        window_->Initialize();
        // PickRow and several tests use the list without checking it for null, so a missing list
        // has to stop the test here.
        ASSERT_NE(window_->GetList(), nullptr);
    }
    std::string Text(int32_t control) { return window_->GetControl(control)->GetText(); }
    bool Visible(int32_t control) { return !window_->GetControl(control)->IsHiddenInTree(); }
    void Press(int32_t control)
    {
        // The event goes straight to the window's handler and skips mouse routing, so a hidden
        // control can be pressed as well. The trait test relies on that.
        window_->HandleEvent(window_, MWinMsg::Word(kPressed, static_cast<uint32_t>(control)), 0, 0);
    }
    void PickRow(int32_t position)
    {
        // The event names the list but not the row, so the row must already be selected when the
        // handler runs.
        window_->GetList()->SelectIndex(position, 0);
        window_->HandleEvent(window_, MWinMsg::Word(0x802F, CW::kList), 0, 0);
    }
    void Open()
    {
        // The player is set before Show. A failed ASSERT leaves this helper but not the calling
        // test, which would carry on with the dialog unopened.
        ASSERT_TRUE(window_->SetPlayer(0));
        window_->Show();
    }

    RecordingCampaign* window_ = nullptr;
};

TEST_F(Campaign, BindsEveryControlFromItsPackWithTheFixedTexts)
{
    EXPECT_STREQ(window_->GetName(), "Campaign");
    // kListEntry is the one index excused from being bound; a failure prints the name of the
    // control that is missing.
    for (int32_t i = 0; i < CW::kControlCount; ++i)
        if (i != CW::kListEntry) EXPECT_NE(window_->GetControl(i), nullptr) << CW::kControlNames[i];
    EXPECT_EQ(Text(CW::kSpeechButton), Table("CampaignWnd", "GiveSpeech"));
    EXPECT_EQ(Text(CW::kStanceTitle3), Table("CampaignWnd", "OpFavor"));
    EXPECT_EQ(Text(CW::kDetailsButton), Table("Common", "StateDetailsNoColon"));
}

TEST_F(Campaign, EveryOpeningStartsOnTheFirstIssueAndStanceZero)
{
    Open();
    EXPECT_EQ(window_->stages, 1);
    PickRow(2);
    Press(CW::kStanceBox4);
    // Boxes are numbered from 1 and stances from 0, so kStanceBox4 gives stance 3.
    EXPECT_EQ(window_->GetStance(), 3);
    EXPECT_TRUE(Visible(CW::kBonusValue3));
    EXPECT_EQ(Text(CW::kBonusValue3), "10%");
    // The second opening must undo row 2 and stance 3 from above, back to row 0 and stance 0.
    Open();
    EXPECT_EQ(window_->GetStance(), 0);
    EXPECT_EQ(window_->GetList()->GetSelectedPosition(), 0);
    EXPECT_STREQ(window_->GetList()->GetSelectedText(), "Issue 0");
    EXPECT_TRUE(window_->IsControlChecked(CW::kStanceBox1));
    EXPECT_FALSE(window_->IsControlChecked(CW::kStanceBox4));
    EXPECT_FALSE(Visible(CW::kBonusValue3));
    EXPECT_EQ(Text(CW::kBonusValue1), "30%");
    EXPECT_EQ(Text(CW::kBonusValue2), "5%");
    EXPECT_EQ(Text(CW::kStateTitle), "Ohio");
    EXPECT_EQ(Text(CW::kHeadline), "Leo Left " + Table("IssueUtil", "Supports") + " Issue 0");
    EXPECT_EQ(window_->GetReactions()[0], 2);   // the first party likes issue 0
    EXPECT_EQ(window_->GetReactions()[1], 4);
    // A player whose candidate stands nowhere: nothing changes.
    world_->GetPlayer(1)->GetCandidate()->SetCurrentState(-1);
    EXPECT_FALSE(window_->SetPlayer(1));
    // A refused SetPlayer returns false and leaves player 0 in place from the last opening.
    EXPECT_EQ(window_->GetPlayer(), 0);
}

TEST_F(Campaign, StaminaOfBaseFiveScaledByTheState)
{
    // A scale of 0.5 on the base of 5 gives 7, which fits 5 × 1.5 = 7.5 with the fraction dropped.
    world_->GetPlayer(0)->AddModifier("__STAMINACOSTSCALE", 0, 0.5f);
    const int32_t cost = world_->GetPlayer(0)->GetScaledStaminaCost(CW::kStaminaBase, 0);
    // The literals below rest on this cost, so another value stops the test here. With stamina 9
    // the second bar must show 9 - 7 = 2.
    ASSERT_EQ(cost, 7);
    SetStamina(0, 9);
    Open();
    EXPECT_EQ(Text(CW::kStaminaValue), "7");
    EXPECT_EQ(window_->GetControlPosition(CW::kStaminaBar), 9);
    EXPECT_EQ(window_->GetControlPosition(CW::kStaminaLeftBar), 2);
}

TEST(CampaignRules, TargetAndFavourByStanceAndForTraits)
{
    // For player 0 and an issue, stances 0 and 1 target player 0 while 2 and 3 target player 1,
    // with favour 1 on the even ones. A trait has just stances 0 and 1, aimed at player 0 and
    // player 1, and refuses 2. Stance -1 counts as 0.
    const struct {
        int32_t stance;
        bool trait;
        bool ok;
        int32_t target, favour;
    } cases[] = {
        {-1, false, true, 0, 1}, {0, false, true, 0, 1}, {1, false, true, 0, 0}, {2, false, true, 1, 1},
        {3, false, true, 1, 0},  {0, true, true, 0, 1},  {1, true, true, 1, 0},  {2, true, false, 0, 0},
        {4, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Expected values are 0 or 1, so an output left unwritten stays at -9 and fails the
        // comparison.
        int32_t target = -9, favour = -9;
        EXPECT_EQ(CW::SpeechTarget(0, c.stance, c.trait, target, favour), c.ok) << c.stance << " " << c.trait;
        if (!c.ok) continue;
        EXPECT_EQ(target, c.target) << c.stance << " " << c.trait;
        EXPECT_EQ(favour, c.favour) << c.stance << " " << c.trait;
        // The other player's speech mirrors the targets.
        ASSERT_TRUE(CW::SpeechTarget(1, c.stance, c.trait, target, favour));
        // For player 1 the target flips: stance 2 on an issue gives 1 for player 0 and 0 here.
        EXPECT_EQ(target, 1 - c.target);
    }
    int32_t target = 0, favour = 0;
    // Player indexes on either side of 0 and 1 are refused even with a valid stance.
    EXPECT_FALSE(CW::SpeechTarget(2, 0, false, target, favour));
    EXPECT_FALSE(CW::SpeechTarget(-1, 0, false, target, favour));
}

TEST_F(Campaign, ATraitOffersOnlyTheOwnStancesAndMovesTheOpponentsToTheSecond)
{
    TestIssue* honest = map_->AddTrait(new TestIssue("HONEST", true, 5, 2));
    honest->SetDisplay("Honesty");
    Open();
    // Stance 2 is aimed at the opponent. Choosing the trait next must turn it into 1, the trait's
    // opponent stance, and not leave an index the trait lacks.
    Press(CW::kStanceBox3);
    window_->SelectIssue(honest);
    EXPECT_EQ(window_->GetStance(), 1);
    for (int32_t control : {CW::kStanceBox3, CW::kStanceBox4, CW::kStanceTitle3, CW::kStanceTitle4})
        EXPECT_FALSE(Visible(control)) << control;
    EXPECT_EQ(Text(CW::kHeadline), "Rita Right " + Table("IssueUtil", "Lacks") + " Honesty");
    Press(CW::kStanceBox4);   // a click that reached a hidden box still keeps to the trait's stances
    EXPECT_EQ(window_->GetStance(), 1);
    Press(CW::kSpeechButton);
    ASSERT_EQ(Sent().size(), 1u);
    // Stance 1 on a trait gives target 1 and favour 0, as in the rules table.
    EXPECT_EQ(Word(Sent()[0], 12), 1);   // the opponent lacks it
    EXPECT_EQ(Word(Sent()[0], 20), 0);
    // Back to an issue: all four stances again.
    PickRow(0);
    EXPECT_TRUE(Visible(CW::kStanceBox4));
}

TEST_F(Campaign, TheSpeechIsSentOnceWithItsTargetAndIssue)
{
    const struct {
        int32_t stance, target, favour;
    } cases[] = {{0, 0, 1}, {1, 0, 0}, {2, 1, 1}, {3, 1, 0}};
    for (const auto& c : cases) {
        // Each round starts with fresh stamina, an empty send log and a zero counter, so the
        // checks for one message and one return count this round alone.
        SetStamina(0, 10);
        Sent().clear();
        window_->backs = 0;
        Open();
        PickRow(1);
        // Adding the stance to kStanceBox1 needs the four box indexes to be consecutive.
        Press(CW::kStanceBox1 + c.stance);
        Press(CW::kSpeechButton);
        ASSERT_EQ(Sent().size(), 1u) << c.stance;
        const std::vector<uint8_t>& b = Sent()[0];
        EXPECT_EQ(Word(b, 0), GAMEMSG_CAMPAIGN_REQUEST);
        EXPECT_EQ(Word(b, 8), 0);
        EXPECT_EQ(Word(b, 12), c.target) << c.stance;
        EXPECT_EQ(Word(b, 16), 0);
        EXPECT_EQ(Word(b, 20), c.favour) << c.stance;
        // The issue key is read as text from byte 44; this size guarantees at least 50 bytes from
        // there before the pointer is used.
        ASSERT_GE(b.size(), 94u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 44)), "ISSUE1");
        EXPECT_EQ(window_->backs, 1);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Campaign, ShortOfStaminaOrRefusedKeepsTheDialogOpen)
{
    const int32_t cost = world_->GetPlayer(0)->GetScaledStaminaCost(CW::kStaminaBase, 0);
    // One point below the cost brings up the stamina box. The later steps each remove the previous
    // obstacle, so each press meets a different refusal.
    SetStamina(0, cost - 1);
    Open();
    Press(CW::kSpeechButton);
    SetStamina(0, cost);
    GetGame()->BlockRequests();
    Press(CW::kSpeechButton);
    // Requests are allowed again before the selection is cleared, so the third box comes from the
    // missing issue and not from the block.
    GetGame()->UnblockRequests();
    window_->GetList()->ClearSelection();
    // Called without an issue after the list is cleared, so the dialog's own choice follows the
    // empty selection.
    window_->SelectIssue();
    Press(CW::kSpeechButton);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Table("Errors", "NeedStamina"), Table("Errors", "ActionRefused"),
                                                 Table("Errors", "ChooseSpeechIssue")}));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window_->backs, 0);
    EXPECT_FALSE(window_->IsHiddenInTree());
    // A stamina of exactly the cost passes.
    PickRow(0);
    // Stamina still equals the cost from above, so restoring the issue is enough for this press to
    // send.
    Press(CW::kSpeechButton);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(Campaign, ThePopupPayloadNamesThePlayerAndCloseHides)
{
    CBXPopupManager popups;
    RegisterCampaign(&popups, window_);
    auto* payload = new CBXMessageData;
    payload->AddRef();
    payload->SetObject(0);
    PopupRequest request = PopupRequest::InitWithKind(CW::kPopupKind);
    request.SetData(payload);
    popups.QueueRequest(request, 0);
    // Both holds taken here are dropped before ShowRequest, so the opening depends on the
    // reference the queue keeps.
    request.ReleaseData();
    payload->Release();
    popups.ShowRequest(0);
    EXPECT_FALSE(window_->IsHiddenInTree());
    EXPECT_EQ(window_->GetList()->GetItemCount(), 5);
    EXPECT_EQ(FindCampaignWnd(), window_);
    window_->Close();
    EXPECT_TRUE(window_->IsHiddenInTree());
    // Takes the window out of the manager before the local manager goes out of scope; the window
    // itself belongs to the tree under root_.
    popups.SetKindWindow(CW::kPopupKind, nullptr);
}

}  // namespace
