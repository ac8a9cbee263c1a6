// The headquarters dialog from its shipped pack and tables over the action dialogs' small
// campaign world with the structure definitions: texts, stars and prices by kind and level, the
// top level's hidden upgrade, the next level's amount and description (a tag value holding '%'
// stays text), the "+" of the headquarters amount, the next level's model in the preview, the
// checks stopping at the first failure, the request for the next level, and the kind-30 payload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/CSceneViewWindow.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/scene/CCamera.h"
#include "game/campaign/CHeadquarters.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/screens/ActionDialogs.h"
#include "game/campaign/CHeadquartersMessageData.h"
#include "game/screens/CHeadquartersWnd.h"
#include "game/screens/NumberFormat.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameMessages.h"
#include "tests/game/screens/ActionDialogsFixture.h"

using namespace actiondialogs;

namespace {

using HQ = CHeadquartersWnd;
// Press packs this value with a control index into one message word, so a test drives the dialog
// through its event handler and needs no mouse position.
constexpr uint32_t kPressed = 0x8020;

// Stands in for the real dialog with one change: leaving for the main screen is counted, so a test
// can tell a completed upgrade from a refused one without a main screen present.
class RecordingHeadquarters : public CHeadquartersWnd {
public:
    using CHeadquartersWnd::CHeadquartersWnd;
    int backs = 0;

protected:
    // The base method is not called, so the count is the sole effect of leaving and the window
    // stays in place for the next press.
    void ReturnToMainScreen() override { ++backs; }
};

// Keeps one dialog per test as a child of root_, over the campaign world that the base fixture
// makes. The tests vary what side 0 owns in Ohio and read the result back through the control
// texts.
class Headquarters : public World {
public:
    // The order matters: the base supplies root_ and world_, the definitions must exist before a
    // level can be looked up, and the layout has to bind its controls before Initialize uses them.
    void SetUp() override
    {
        World::SetUp();
        world_->BuildStructureDefinitions();
        window_ = new RecordingHeadquarters(root_);
        window_->LoadLayout();
        ASSERT_TRUE(window_->IsReady());
        window_->Initialize();
    }
    // Undoes SetUp backwards. The dialog is destroyed with the other children of root_ while the
    // structure definitions still exist, and the world goes last.
    void TearDown() override
    {
        root_->DeleteAllChildren();
        world_->ReleaseStructureDefinitions();
        World::TearDown();
    }
    // Reads the whole side block, changes the structure type and writes it back, so the other
    // fields of side 0 keep what the fixture gave them.
    void Own(int32_t type)
    {
        classState::SideBlock block = ohio_->GetSideBlock(0);
        block.structureType = type;
        ohio_->SetSideBlock(0, block);
    }
    // Ownership is set before SetPlayer, which picks the building to show from it. The ASSERT
    // leaves just this helper when it fails, so the calling test would carry on.
    void Open(int32_t type)
    {
        Own(type);
        ASSERT_TRUE(window_->SetPlayer(0));
        window_->Show();
    }
    std::string Text(int32_t control) { return window_->GetControl(control)->GetText(); }
    bool Visible(int32_t control) { return !window_->GetControl(control)->IsHiddenInTree(); }
    // Calls the handler directly with the window as its own sender. The press therefore arrives
    // even when the button is hidden, which the top-level case of the upgrade test relies on.
    int32_t Press(int32_t control)
    {
        return window_->HandleEvent(window_, MWinMsg::Word(kPressed, static_cast<uint32_t>(control)), 0, 0);
    }
    const CHeadquarters* Def(int32_t type) { return world_->GetStructureDef(type); }
    // Definitions hold money in thousands: 250 becomes 250,000 before formatting. The 64-bit
    // parameter keeps the multiplication from overflowing.
    std::string Money(int64_t thousands) { return "$" + FormatLargeNumber(thousands * 1000, true); }

    RecordingHeadquarters* window_ = nullptr;
};

// Types 1 to 3 are the headquarters levels. The same window serves all three rounds, so texts,
// stars and button state left from one level must be replaced by the next.
TEST_F(Headquarters, LevelsOneToThreeShowTheirStarsPricesAndTexts)
{
    EXPECT_STREQ(window_->GetName(), "HeadquartersWnd");
    for (int32_t i = 0; i < HQ::kControlCount; ++i) EXPECT_NE(window_->GetControl(i), nullptr) << HQ::kControlNames[i];
    for (int32_t type = 1; type <= 3; ++type) {
        Open(type);
        const bool top = type == 3;
        // Below the top the dialog describes what would be bought: owning type 1 shows level 2 and
        // owning type 2 shows level 3. Type 3 has no successor and shows itself.
        EXPECT_EQ(window_->GetLevelShown(), top ? 3 : type + 1) << type;
        EXPECT_EQ(Visible(HQ::kUpgradeButton), !top) << type;
        EXPECT_EQ(Text(HQ::kDetailsTitle), Table("HeadquartersWnd", top ? "StructureDetails" : "UpgradeDetails"));
        EXPECT_EQ(Text(HQ::kExpenseTitle), Table("HeadquartersWnd", top ? "ExpenseMaxed" : "Expense"));
        // The price comes from the next type's definition, so type 1 shows the cost of type 2. At
        // the top the text is empty, not a zero amount.
        EXPECT_EQ(Text(HQ::kCashValue), top ? "" : Money(Def(type + 1)->GetCost())) << type;
        EXPECT_EQ(Text(HQ::kCashTitle).empty(), top);
        EXPECT_EQ(Text(HQ::kTitle), top ? Table("HeadquartersWnd", "WindowHQ")
                                        : Table("HeadquartersWnd", "WindowUpgrade") + " " + Table("HeadquartersWnd", "WindowHQ"));
        // Stars count the level shown, not the level owned. For type 1 the level shown is 2, so
        // stars 0 and 1 are checked and star 2 is clear; types 2 and 3 both check all three.
        for (int32_t star = 0; star < 3; ++star)
            EXPECT_EQ(window_->IsControlChecked(HQ::kStar1 + star) != 0, star < window_->GetLevelShown()) << type << star;
        // The headquarters amount carries a plus; the preview shows the next level's building.
        EXPECT_EQ(Text(HQ::kInfoValue1).substr(0, 2), "+$") << type;
        EXPECT_EQ(window_->GetModelType(), top ? 3 : type + 1);
        EXPECT_EQ(Text(HQ::kStateTitle), "Ohio");
        // The camera distance also follows the level shown: type 1 previews level 2 at 80, while
        // types 2 and 3 both preview level 3 at 90.
        EXPECT_EQ(window_->GetPreview().GetView()->GetCamera()->GetDistance(), window_->GetLevelShown() == 3 ? 90.0f : 80.0f);
    }
}

// Type 4 is the first level of its building, so amount, description and price must come from type
// 5. Reading type 4 instead would show what the player already has.
TEST_F(Headquarters, ALevelOneOfficeShowsTheSecondLevelsAmountAndDescription)
{
    Open(4);
    EXPECT_EQ(Text(HQ::kInfoValue1), Money(Def(5)->GetAmount()));
    EXPECT_EQ(Text(HQ::kInfoValue1).substr(0, 1), "$");
    // The expected text is built from the same table entry and the definition's number, so a
    // change to the shipped wording or balance does not break the test.
    std::string expected;
    ASSERT_TRUE(TextFormatter::Format(Table("HeadquartersWnd", "CODescription2").c_str(),
                                      {FormatArg(Def(5)->GetPoliticalCapital())}, expected));
    EXPECT_EQ(Text(HQ::kDescription), expected);
    EXPECT_EQ(Text(HQ::kInfoValue2), Table("HeadquartersWnd", "AwarenessNone"));
    EXPECT_EQ(Text(HQ::kInfoValue3), "");
    EXPECT_EQ(Text(HQ::kTitle), Table("HeadquartersWnd", "WindowUpgrade") + " " + Table("HeadquartersWnd", "WindowCO"));
}

// The state word carries "%d" on purpose. If a filled-in value were later read as a format, the
// "%d" would be taken for a conversion and the word would not come out whole.
TEST_F(Headquarters, ATagValueHoldingAPercentStaysText)
{
    // The outreach center's description names the state word, which a mod may spell with '%'.
    world_->GetScenario()->altStateNameLower = "pro%dvince";
    Open(7);
    const std::string text = Text(HQ::kDescription);
    EXPECT_NE(text.find("pro%dvince"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(Def(8)->GetPRClout())), std::string::npos) << text;
    // No '<' may remain, which shows that each tag in the description was replaced.
    EXPECT_EQ(text.find('<'), std::string::npos);
}

// Walks one dialog through stamina, money and the request itself, clearing one obstacle at a time,
// so each press gets one step further than the last.
TEST_F(Headquarters, TheUpgradeStopsAtTheFirstFailedCheckAndAsksForTheNextLevel)
{
    const int32_t cost = world_->GetPlayer(0)->GetScaledStaminaCost(HQ::kStaminaBase, 0);
    Open(4);
    // One point short of the cost, with no funds either. Both checks would fail, so a single box
    // proves that the first failure ends the press.
    SetStamina(0, cost - 1);
    world_->GetPlayer(0)->SetFunds(0);
    Press(HQ::kUpgradeButton);   // both short: only the stamina box
    // Stamina equal to the cost is enough; the press now passes that check and stops at the money.
    // The two boxes compared below come from two presses, in that order.
    SetStamina(0, cost);
    Press(HQ::kUpgradeButton);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Table("Errors", "NeedStamina"), Table("Errors", "NeedMoney")}));
    EXPECT_TRUE(Sent().empty());
    world_->GetPlayer(0)->SetFunds(Def(5)->GetCost());
    // Stamina and funds now suffice exactly, but the game refuses requests. The player gets a
    // message, nothing is sent, and the dialog does not return to the main screen.
    GetGame()->BlockRequests();
    Press(HQ::kUpgradeButton);
    GetGame()->UnblockRequests();
    EXPECT_EQ(Boxes().back(), Table("Errors", "ActionRefused"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window_->backs, 0);
    // The same press succeeds once requests are let through, so the refusal before it left stamina
    // and funds sufficient.
    Press(HQ::kUpgradeButton);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Word(Sent()[0], 0), GAMEMSG_HQ_REQUEST);
    EXPECT_EQ(Word(Sent()[0], 8), 0);
    EXPECT_EQ(Word(Sent()[0], 12), 0);
    // The request names the type wanted, 5, and not the type owned, 4.
    EXPECT_EQ(Word(Sent()[0], 16), 5);
    EXPECT_EQ(window_->backs, 1);
    // At the top level nothing can be bought.
    Boxes().clear();
    Sent().clear();
    // Type 6 is the last level in the run 4 to 6. Boxes and Sent accumulate, so they are emptied
    // first to let the final check see this press alone.
    Open(6);
    Press(HQ::kUpgradeButton);
    EXPECT_TRUE(Sent().empty());
}

// Uses Own and not Open, so the player index can reach the dialog through the popup payload alone.
TEST_F(Headquarters, ThePopupPayloadNamesThePlayerAndCloseTakesTheBuildingAway)
{
    Own(2);
    CBXPopupManager popups;
    RegisterHeadquarters(&popups, window_);
    auto* payload = new CHeadquartersMessageData;
    // The test holds its own reference while it fills the payload. After queueing, both the
    // request's reference and this one are given up, so the payload must live on through the queue
    // until ShowRequest reads it.
    payload->AddRef();
    payload->playerIndex = 0;
    PopupRequest request = PopupRequest::InitWithKind(HQ::kPopupKind);
    request.SetData(payload);
    popups.QueueRequest(request, 0);
    request.ReleaseData();
    payload->Release();
    popups.ShowRequest(0);
    EXPECT_FALSE(window_->IsHiddenInTree());
    // Type 2 is owned, so the dialog reached through the popup shows level 3, the same rule as
    // when it is opened directly.
    EXPECT_EQ(window_->GetLevelShown(), 3);
    EXPECT_EQ(window_->GetPreview().GetStateIndex(), 0);
    EXPECT_NE(window_->GetPreview().GetGameObject(), nullptr);
    EXPECT_EQ(FindHeadquartersWnd(), window_);
    window_->Close();
    EXPECT_TRUE(window_->IsHiddenInTree());
    EXPECT_EQ(window_->GetPreview().GetGameObject(), nullptr);
    // The window belongs to root_ and outlives this local manager, so the link between them is cut
    // before the manager goes out of scope.
    popups.SetKindWindow(HQ::kPopupKind, nullptr);
}

}  // namespace
