// The fund-raising dialog from its shipped pack and tables over the action dialogs' small
// campaign world (no stage): the bound controls and figures, Begin computing once, the visits
// count with the coming fund-raiser, nothing sent before Begin and exactly one request after it
// by OK, Cancel or Close, the raised state kept when the mode changes by other means, the
// stamina box, and the kind-27 payload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/ActionDialogs.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/CFundRaisingWnd.h"
#include "game/screens/NumberFormat.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameMessages.h"
#include "tests/game/screens/ActionDialogsFixture.h"

using namespace actiondialogs;

namespace {

using FR = CFundRaisingWnd;
constexpr uint32_t kPressed = 0x8020;

// Stands in for the dialog in a world without a stage: the way back to the main screen is only
// counted and no stage scene is handed over, while the rest of the dialog's behaviour is inherited
// and runs as it is.
class RecordingFundRaising : public CFundRaisingWnd {
public:
    using CFundRaisingWnd::CFundRaisingWnd;
    // Starts at 0 with each test's new window and is never reset by the window itself, so a test
    // that loops over several ways out clears it or checks the sum.
    int backs = 0;

protected:
    void ReturnToMainScreen() override { ++backs; }
    CCandidateStageScene* TakeStageScene() override { return nullptr; }
};

class FundRaising : public World {
public:
    // The base set-up runs first because the window is built on its root_. A failed readiness
    // assertion leaves here before Initialize, and the test framework then skips the test body.
    void SetUp() override
    {
        World::SetUp();
        window_ = new RecordingFundRaising(root_);
        window_->LoadLayout();
        ASSERT_TRUE(window_->IsReady());
        window_->Initialize();
    }
    std::string Text(int32_t control) { return window_->GetControl(control)->GetText(); }
    // Asks about the whole tree, so a hidden parent counts as well as the control's own state.
    bool Visible(int32_t control) { return !window_->GetControl(control)->IsHiddenInTree(); }
    // Hands the event straight to the window without looking at visibility, so a test can press a
    // button that is hidden at the time, such as Begin for a second time or Cancel after Begin.
    int32_t Press(int32_t control)
    {
        return window_->HandleEvent(window_, MWinMsg::Word(kPressed, static_cast<uint32_t>(control)), 0, 0);
    }
    // A failed assertion here returns from this helper only; the calling test carries on with the
    // window not shown.
    void Open()
    {
        ASSERT_TRUE(window_->SetPlayer(0));
        window_->Show();
    }
    size_t FundRaiserRequests() const
    {
        size_t n = 0;
        // Each comparison result is added as 0 or 1. Messages of other kinds are left out, so
        // tests also check the size of Sent() to prove that nothing else went out.
        for (const auto& b : Sent()) n += Word(b, 0) == GAMEMSG_FUNDRAISE_REQUEST && Word(b, 8) == 0;
        return n;
    }

    RecordingFundRaising* window_ = nullptr;
};

TEST_F(FundRaising, BindsEveryControlAndShowsTheStateAndCandidate)
{
    EXPECT_STREQ(window_->GetName(), "FundRaisingWnd");
    for (int32_t i = 0; i < FR::kControlCount; ++i) EXPECT_NE(window_->GetControl(i), nullptr) << FR::kControlNames[i];
    Open();
    EXPECT_EQ(Text(FR::kTitle), Table("FundRaisingWnd", "ScreenTitle"));
    EXPECT_EQ(Text(FR::kCandidateTitle), "Left");
    EXPECT_EQ(Text(FR::kStateVoters).find("Ohio") != std::string::npos, true) << Text(FR::kStateVoters);
    // A percent sign left in the text would mean a placeholder was not filled in.
    EXPECT_EQ(Text(FR::kStateVoters).find('%'), std::string::npos);
    // Amounts are kept in thousands, so a stored 1000 is shown as 1,000,000 dollars. Widening to
    // 64 bits before multiplying keeps a large amount from overflowing.
    EXPECT_EQ(Text(FR::kWealthValue), "$" + FormatLargeNumber(int64_t{ohio_->GetWealth()} * 1000, true));
    EXPECT_EQ(Text(FR::kTotalValue), "$" + FormatLargeNumber(int64_t{1000} * 1000, true));
    EXPECT_EQ(Text(FR::kRaisedValue), Table("FundRaisingWnd", "NoFundsRaised"));
    EXPECT_EQ(Text(FR::kAwarenessTitle).find('<'), std::string::npos);
    EXPECT_EQ(Text(FR::kVisitsValue), "0");
    EXPECT_TRUE(Visible(FR::kBeginButton));
    EXPECT_TRUE(Visible(FR::kCancelButton));
    EXPECT_FALSE(Visible(FR::kOkButton));
    const int32_t cost = world_->GetPlayer(0)->GetScaledStaminaCost(FR::kStaminaBase, 0);
    EXPECT_EQ(Text(FR::kStaminaValue), std::to_string(cost));
    const int32_t stamina = world_->GetPlayer(0)->GetStamina();
    EXPECT_EQ(window_->GetControlPosition(FR::kStaminaBar), stamina);
    // The second bar shows what would remain after the cost: with stamina 10 and a cost of 3, the
    // bars would stand at 10 and 7.
    EXPECT_EQ(window_->GetControlPosition(FR::kStaminaLeftBar), stamina - cost);
}

TEST_F(FundRaising, TheShippedCandidatesAbilitiesHaveTheirWords)
{
    // The shipped candidates' abilities run 5 to 9; the table covers 0 to 10.
    for (unsigned long ability = 0; ability <= 10; ++ability) {
        const std::string key = "FundRaisingAbility" + std::to_string(ability);
        EXPECT_FALSE(Table("StatDescriptionText", key.c_str()).empty()) << key;
    }
    defs_[0].SetFundRaisingAbility(7);
    world_->GetPlayer(0)->SetCandidate(&defs_[0], nullptr);
    // Set after SetCandidate, so that the state goes to the candidate the player has just been
    // given.
    world_->GetPlayer(0)->GetCandidate()->SetCurrentState(0);
    Open();
    EXPECT_EQ(Text(FR::kAbilityValue), Table("StatDescriptionText", "FundRaisingAbility7"));
}

TEST_F(FundRaising, BeginComputesOnceAndCountsTheComingVisit)
{
    Open();
    EXPECT_EQ(Press(FR::kBeginButton), 1);
    ASSERT_TRUE(window_->IsRaised());
    const int32_t amount = window_->GetRaisedAmount();
    EXPECT_GE(amount, 10);
    EXPECT_EQ(Text(FR::kRaisedValue), "$" + FormatLargeNumber(int64_t{amount} * 1000, true));
    EXPECT_EQ(Text(FR::kVisitsValue), "1");
    EXPECT_FALSE(Visible(FR::kBeginButton));
    EXPECT_FALSE(Visible(FR::kCancelButton));
    EXPECT_TRUE(Visible(FR::kOkButton));
    // A second Begin (a click that reached the hidden button) changes nothing and sends nothing.
    world_->GetPlayer(0)->AddModifier("__FUNDRAISINGPERCENT", 0, 1.0f);
    // The player's modifiers have changed since the first press, so an equal amount points to a
    // kept result rather than a new computation.
    Press(FR::kBeginButton);
    EXPECT_EQ(window_->GetRaisedAmount(), amount);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FundRaising, BeforeBeginNothingIsSentAfterItEachWayOutSendsOnce)
{
    for (int32_t control : {FR::kCancelButton, FR::kCloseButton}) {
        Open();
        Press(control);
        EXPECT_TRUE(Sent().empty()) << control;
    }
    // One return for each of the two buttons, added up over both passes.
    EXPECT_EQ(window_->backs, 2);
    for (int32_t control : {FR::kOkButton, FR::kCancelButton, FR::kCloseButton}) {
        Sent().clear();
        window_->backs = 0;
        // Begin is refused when stamina is below the cost, so each pass starts from the same 10
        // whatever the pass before left.
        SetStamina(0, 10);
        Open();
        Press(FR::kBeginButton);
        Press(control);
        EXPECT_EQ(FundRaiserRequests(), 1u) << control;
        EXPECT_EQ(Sent().size(), 1u) << control;
        EXPECT_EQ(window_->backs, 1) << control;
        // Leaving through a button clears the raised state, which lets the next pass press Begin
        // afresh on the same window.
        EXPECT_FALSE(window_->IsRaised());
        EXPECT_EQ(Text(FR::kRaisedValue), Table("FundRaisingWnd", "NoFundsRaised"));
    }
}

TEST_F(FundRaising, TheRaisedStateOutlivesAModeChangeByOtherMeans)
{
    Open();
    Press(FR::kBeginButton);
    // Calling Close directly is not the same as pressing the Close button: it hides the window but
    // sends nothing and keeps the amount raised.
    window_->Close();   // the world left the mode
    EXPECT_TRUE(window_->IsHiddenInTree());
    EXPECT_TRUE(Sent().empty());
    Open();
    EXPECT_TRUE(window_->IsRaised());
    EXPECT_TRUE(Visible(FR::kOkButton));
    EXPECT_FALSE(Visible(FR::kBeginButton));
    Press(FR::kOkButton);
    EXPECT_EQ(FundRaiserRequests(), 1u);
}

TEST_F(FundRaising, TooTiredOrRefusedStaysOpen)
{
    const int32_t cost = world_->GetPlayer(0)->GetScaledStaminaCost(FR::kStaminaBase, 0);
    // One below the cost is the highest stamina that must fail; with a cost of 5, 4 is refused and
    // 5 passes.
    SetStamina(0, cost - 1);
    Open();
    Press(FR::kBeginButton);
    EXPECT_FALSE(window_->IsRaised());
    EXPECT_TRUE(Visible(FR::kBeginButton));
    SetStamina(0, cost);   // exactly the cost passes
    Press(FR::kBeginButton);
    ASSERT_TRUE(window_->IsRaised());
    // Begin has already succeeded, so only the sending is refused here. The window must stay open
    // with no return to the main screen.
    GetGame()->BlockRequests();
    Press(FR::kOkButton);
    GetGame()->UnblockRequests();
    // The whole list is compared in order: the first box comes from the tired Begin, the second
    // from the blocked OK, and the Begin at exactly the cost adds none.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Table("Errors", "NeedStamina"), Table("Errors", "ActionRefused")}));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window_->backs, 0);
    EXPECT_FALSE(window_->IsHiddenInTree());
}

TEST_F(FundRaising, ThePopupPayloadNamesThePlayer)
{
    // No player is set until the popup is shown, so the 0 checked later must have come from the
    // payload.
    EXPECT_EQ(window_->GetPlayer(), -1);
    CBXPopupManager popups;
    RegisterFundRaising(&popups, window_);
    auto* payload = new CBXMessageData;
    payload->AddRef();
    payload->SetObject(0);
    PopupRequest request = PopupRequest::InitWithKind(FR::kPopupKind);
    request.SetData(payload);
    popups.QueueRequest(request, 0);
    // The request's hold and the test's own are both dropped before the popup is shown, so the
    // queued entry has to keep the payload alive by itself.
    request.ReleaseData();
    payload->Release();
    popups.ShowRequest(0);
    EXPECT_FALSE(window_->IsHiddenInTree());
    EXPECT_EQ(window_->GetPlayer(), 0);
    EXPECT_EQ(FindFundRaisingWnd(), window_);
    // Detaches the fixture's window from this local manager before the manager is destroyed at the
    // end of the test.
    popups.SetKindWindow(FR::kPopupKind, nullptr);
}

}  // namespace
