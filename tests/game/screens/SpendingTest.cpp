// The political capital dialog and the special-interest dialog from their shipped packs and
// texts over a small campaign world: the hire view's nine kinds and their prices, the endorse
// view's pages, owners and effect lines, the requests each confirm sends (and those it must not),
// the refusals' message boxes, the payload of popup kind 31, and the special-interest dialog's
// balances, buttons and stamina trade. Buttons are clicked through the window layer.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/classEFFrame.h"
#include "game/campaign/CHeadquarters.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CEndorsementXML.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/MapIconKinds.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/campaign/CPoliticalCapitalMessageData.h"
#include "game/screens/CPoliticalCapitalWnd.h"
#include "game/screens/InterestGroupWnd.h"
#include "game/screens/SpendingDialogHooks.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"
#include "tests/game/shell/ShellWindowFill.h"

namespace {
// The program fills in the shell's table of its windows at start-up; here with the box above.
const bool g_messageBoxLinked = (shellwindowfill::MessageBox(), true);
}  // namespace

namespace {
// The message boxes the dialogs queued: (caption, text).
std::vector<std::pair<std::string, std::string>> g_boxes;
}   // namespace

// Takes the place of the real message box and records the call. The parameters come as text then
// caption but are stored the other way round, so first is the caption and second the text. A null
// pointer is stored as an empty string, because std::string cannot be built from null.
void CMessageBox::QueueMessage(HWND, const char* text, const char* caption, uint32_t, uint32_t, uint32_t, uint32_t)
{
    g_boxes.emplace_back(caption ? caption : "", text ? text : "");
}
// The dialogs link against these three shell functions; here nothing is hidden, there is no main
// window and the icon-only mode is off.
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

using namespace bxtest;

namespace {

using PC = CPoliticalCapitalWnd;
using SI = CSpecialInterestWnd;

// What the dialogs asked of the game and the campaign world.
struct Requests {
    std::vector<std::vector<int32_t>> hires;   // side, state, kind
    // Side and group tag, in the order in which they were sent.
    std::vector<std::pair<int32_t, std::string>> endorsements;
    std::vector<int32_t> buildCapital;
    // Action modes the dialogs switched to. The tests expect 0 after a cancel or an accepted
    // request, 11 for the hire view and 10 for the endorse view.
    std::vector<int32_t> modes;
    std::vector<int32_t> tips;
    int staminaRefreshes = 0;
    // The answer the recorders give to a request; set it to false to drive a dialog down its
    // refusal path.
    bool accept = true;
};

// The real dialog with its outgoing calls overridden, so a click runs the dialog's own logic and
// ends in the log instead of in the game. log is dereferenced without a check and must be set
// before the dialog can send anything.
class RecordingCapital : public CPoliticalCapitalWnd {
public:
    using CPoliticalCapitalWnd::CPoliticalCapitalWnd;
    Requests* log = nullptr;

protected:
    bool SendHireRequest(int32_t side, int32_t state, int32_t kind) override
    {
        // Recorded before the answer is given, so refused requests are counted as well. Nothing is
        // charged or counted on the player, who therefore stays unchanged between confirms.
        log->hires.push_back({side, state, kind});
        return log->accept;
    }
    bool SendEndorsementRequest(int32_t side, const char* tag) override
    {
        log->endorsements.emplace_back(side, tag);
        return log->accept;
    }
    void SetActionMode(int32_t mode) override { log->modes.push_back(mode); }
};

// The same arrangement for the special-interest dialog, which has more ways out: the stamina
// trade, the tutorial tip and the stamina refresh are all logged.
class RecordingInterest : public CSpecialInterestWnd {
public:
    using CSpecialInterestWnd::CSpecialInterestWnd;
    Requests* log = nullptr;

protected:
    bool SendBuildCapitalRequest(int32_t side) override
    {
        log->buildCapital.push_back(side);
        return log->accept;
    }
    void SetActionMode(int32_t mode) override { log->modes.push_back(mode); }
    void ShowTutorialTip(int32_t tip) override { log->tips.push_back(tip); }
    // Only the number of calls matters, so this counts them where the other overrides keep their
    // arguments.
    void RefreshStamina() override { ++log->staminaRefreshes; }
};

// Builds a two-player campaign world and both dialogs, loaded and hidden, for each test. Player 0
// is the one the tests act for, and both dialogs write to the same log_, so the order of their
// mode changes can be checked across windows.
class Spending : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The list is global and would otherwise carry boxes over from an earlier test in the same
        // process.
        g_boxes.clear();
        ASSERT_TRUE(CreatePackManager(&packs_, false));
        // RegisterLayoutPacks is not given a manager, so the global one is put in place before it
        // is called.
        SetGlobalPackManager(packs_);
        RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), false);
        for (const char* table : {"PoliticalCapitalWnd.str", "SpecialInterestWnd.str", "Errors.str", "ActivistDesc.str"})
            ASSERT_EQ(strings_.LoadFile((contentDir() / "Data" / "English" / table).string().c_str()), S_OK) << table;
        // The tables are published before the dialogs load, since their labels are looked up from
        // here.
        standins::g_strings = &strings_;
        // The game comes first and the world second; TearDown removes them in the opposite order.
        CreateGame();
        InitializeWorld();
        world_ = GetWorld();
        world_->ResetCampaign();
        scenario_ = new CScenario();
        // The fixture's own reference, returned by the Release in TearDown. It keeps scenario_
        // valid even after the world has been told to drop the scenario.
        scenario_->AddRef();
        // These floats become the tints the tests compare: blue is 0xFF0000FF, red is 0xFFFF0000,
        // and 0.5 gives 0.5 * 255 = 127.5, rounded to 0x80, so party 2 is 0xFF808080.
        scenario_->SetPartyColor(0, MapColor{0.0f, 0.0f, 1.0f, 1.0f});
        scenario_->SetPartyColor(1, MapColor{1.0f, 0.0f, 0.0f, 1.0f});
        scenario_->SetPartyColor(2, MapColor{0.5f, 0.5f, 0.5f, 1.0f});
        world_->SetScenario(scenario_);
        auto* map = new TestStateMap();
        // States are numbered in the order they are added, so Ohio is 0 and Iowa is 1.
        map->AddState(new TestState("Ohio", 11500, 40, 45, 15, 18));
        map->AddState(new TestState("Iowa", 3000, 40, 45, 15, 6));
        // TAXES is there to be left out: AddGroups gives no group a value for it, so it must not
        // turn up in the effect lines.
        for (const char* tag : {"EDUCATION", "TAXES", "FARMS"}) {
            auto* issue = new TestIssue(tag, false, 20, 0);
            issue->SetDisplay((std::string("Display ") + tag).c_str());
            map->AddIssue(issue);
        }
        world_->SetStateMap(map);
        world_->BuildStructureDefinitions();
        for (int32_t side = 0; side < 2; ++side) {
            // A deque does not move its elements when one is added at the end, so the address
            // given to CreatePlayer for the first candidate stays valid when the second is added.
            classCandidateFromFile& def = defs_.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetPoliticalParty(side);
            ASSERT_NE(world_->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0), nullptr);
        }
        player_ = world_->GetPlayer(0);
        // State 1 is Iowa. A number other than 0 lets the hire request show that it carries the
        // candidate's state and not a default.
        player_->GetCandidate()->SetCurrentState(1);
        // The chosen and last-hired kinds are static and outlive the windows, so both go back to
        // -1, meaning none, before each test.
        CMainWnd::SetChosenActivistKind(-1);
        PC::SetLastHiredKind(-1);

        // The root window owns both dialogs; they are deleted through DeleteAllChildren, not by
        // the fixture.
        capital_ = new RecordingCapital(root_);
        capital_->log = &log_;
        interest_ = new RecordingInterest(root_);
        interest_->log = &log_;
        // Both dialogs start loaded but hidden, so a test decides when Show refreshes them. The
        // casts give the list one common element type.
        for (classEditFieldWin* w : {static_cast<classEditFieldWin*>(capital_), static_cast<classEditFieldWin*>(interest_)}) {
            w->LoadLayout();
            ASSERT_TRUE(w->IsReady()) << w->GetName();
            w->Hide(0);
        }
    }
    void TearDown() override
    {
        // The windows go first, while the world, scenario and strings they use still exist. If a
        // test has already deleted them, there is nothing left to delete and the call does no
        // harm.
        root_->DeleteAllChildren();
        world_->ResetCampaign();
        // The world lets go of the scenario and the map before the fixture gives up its reference
        // and the world itself is deleted.
        world_->SetScenario(nullptr);
        world_->SetStateMap(nullptr);
        scenario_->Release();
        DeleteWorld();
        DestroyGame();
        standins::g_strings = nullptr;
        WindowFixture::TearDown();
        SetGlobalPackManager(nullptr);
    }

    // Interest groups "G00".."Gnn" (list order is by tag); each cares for EDUCATION (+n - 2)
    // and FARMS (0); party n % 3.
    void AddGroups(int count)
    {
        // Cost and party follow n % 3: group 11 has 11 % 3 = 2, so it costs 6 and is of party 2.
        // Its EDUCATION value is 11 - 2 = 9.
        for (int n = 0; n < count; ++n) {
            auto* group = new CSpecialInterest;
            // The reference that belongs to the scenario's map, given back when the endorsements
            // are released.
            group->AddRef();
            // The padding keeps tag order equal to number order: "G02" sorts before "G10", where
            // "G2" would sort after it. This holds up to 99 groups.
            const std::string tag = (n < 10 ? "G0" : "G") + std::to_string(n);
            group->SetTag(tag.c_str());
            group->SetTitle(("Group " + std::to_string(n)).c_str());
            group->SetDescription(("About group " + std::to_string(n)).c_str());
            group->SetImage(("gfx/Endorsements/" + tag + ".png").c_str());
            group->SetIcon(("gfx/Endorsements/" + tag + "_Icon.png").c_str());
            group->SetCost(4 + n % 3);
            group->SetPolParty(n % 3);
            group->SetIssueValue("EDUCATION", n - 2);
            group->SetIssueValue("FARMS", 0);
            scenario_->Endorsements()[tag] = group;
        }
    }
    // Indexing a map with an unknown tag adds an empty entry, so n must be a group that AddGroups
    // has already made.
    CSpecialInterest* Group(int n) { return scenario_->Endorsements()[(n < 10 ? "G0" : "G") + std::to_string(n)]; }

    // Opens the dialog as popup kind 31 does: the payload, then Show.
    void Open(int32_t payloadView)
    {
        // Hiding first makes the later Show a real opening even when the dialog is already up from
        // an earlier call.
        capital_->Hide(0);
        auto* payload = new CPoliticalCapitalMessageData(payloadView);
        // The test's own reference, which keeps the payload alive once the window has released its
        // own. The count goes to 2, back to 1 in ReceiveMessageData and to 0 at the Release below;
        // a window that held on would leave 1 there.
        payload->AddRef();
        payload->AddRef();   // the window's reference
        capital_->ReceiveMessageData(payload);
        EXPECT_EQ(payload->Release(), 0);   // the window let its reference go
        capital_->Show();
    }
    // Sends a whole mouse click to the centre of a control through the root window, so hit
    // testing, hidden parents and disabled buttons count as they do for a player. The control must
    // exist and be visible. A failed assertion leaves only this helper, and the calling test
    // carries on.
    void Click(classEditFieldWin* window, int32_t index)
    {
        MWin* control = window->GetControl(index);
        ASSERT_NE(control, nullptr);
        ASSERT_FALSE(control->IsHiddenInTree()) << index;
        const RECT r = control->GetScreenRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        // The host's cursor is set to the same point, so code that asks for the position agrees
        // with the messages.
        host_.mouse = {x, y};
        Mouse(MWinMsg::MouseMove, x, y);
        Mouse(MWinMsg::LeftDown, x, y);
        Mouse(MWinMsg::LeftUp, x, y);
        Mouse(MWinMsg::LeftClick, x, y);
    }
    std::string Text(classEditFieldWin* w, int32_t control) { return w->GetControl(control)->GetText(); }
    // The file name a picture control was given. A control that is absent or not a frame yields
    // "<no frame>", which makes the comparison fail with readable text instead of crashing.
    std::string Picture(int32_t control)
    {
        auto* frame = dynamic_cast<classEFFrame*>(capital_->GetControl(control));
        return frame ? frame->GetPictureName() : "<no frame>";
    }
    // Takes hidden parents into account: a control in a hidden slot container counts as not shown
    // even if its own flag is clear.
    bool Shown(int32_t control) { return !capital_->GetControl(control)->IsHiddenInTree(); }
    MWin* Slot(int32_t slot, PC::SlotPart part) { return capital_->GetControl(PC::SlotControl(slot, part)); }

    IKVPackManager* packs_ = nullptr;
    StringTableManager strings_;
    classWorld* world_ = nullptr;
    CScenario* scenario_ = nullptr;
    classPlayer* player_ = nullptr;
    std::deque<classCandidateFromFile> defs_;
    Requests log_;
    // Raw pointers to windows owned by root_; a test that deletes the root's children must stop
    // using them.
    RecordingCapital* capital_ = nullptr;
    RecordingInterest* interest_ = nullptr;
};

TEST_F(Spending, BindsEveryControlOfItsPack)
{
    EXPECT_STREQ(capital_->GetName(), "EndorsementsWnd");
    // Walks the whole index range, so a control renamed in the pack is reported by the name the
    // dialog looks for.
    for (int32_t i = 0; i < PC::kControlCount; ++i) EXPECT_NE(capital_->GetControl(i), nullptr) << PC::ControlName(i);
    EXPECT_EQ(PC::ControlName(PC::SlotControl(0, PC::kPin)), "Blue_Pin_4");
    EXPECT_EQ(PC::ControlName(PC::SlotControl(9, PC::kContainer)), "EndorsementBtn_Container_10");
    // Slot buttons lie seven indices apart, starting at 7, so slot 9 has 7 + 7 * 9 = 70.
    EXPECT_EQ(PC::ControlName(70), "EndorsementBtn10");
    EXPECT_EQ(PC::ControlName(93), "Point_HQ_Week_Value_3");
    // The slot's parts lie in their container: hiding the container hides the slot.
    EXPECT_EQ(Slot(9, PC::kButton)->GetParent(), Slot(9, PC::kContainer));
    EXPECT_EQ(Text(capital_, PC::kCostLabel), "Cost:");
    for (int32_t i = 0; i < SI::kControlCount; ++i) EXPECT_NE(interest_->GetControl(i), nullptr) << SI::kControlNames[i];
    EXPECT_EQ(Text(interest_, SI::kOutreachHeading), "Community Outreach");
}

TEST_F(Spending, HireViewOffersNineKindsWithTheirPricesAndTints)
{
    player_->AdjustPoliticalCapital(12);
    // Hires are counted by activist index, not by kind, hence the conversion.
    player_->CountHire(TypeToActivistIndex(21));   // one fashion consultant: its price is 9
    player_->AddStructureCount(4, 2, 0);            // two consulting offices of level 1
    Open(CPoliticalCapitalMessageData::kHireView);
    EXPECT_EQ(capital_->GetView(), PC::kHireView);
    EXPECT_TRUE(Shown(PC::kHireTitleFrame));
    EXPECT_FALSE(Shown(PC::kEndorseTitleFrame));
    EXPECT_EQ(Text(capital_, PC::kHireTitle), "Hire a Political Operative");
    EXPECT_EQ(Text(capital_, PC::kConfirm), "HIRE");
    EXPECT_FALSE(Shown(PC::SlotControl(9, PC::kContainer)));
    EXPECT_FALSE(Shown(PC::kNextPage));
    const uint32_t blue = 0xFF0000FFu;
    for (int32_t slot = 0; slot < 9; ++slot) {
        // Slots 0 to 8 are kinds 14 to 22; the tenth slot has no kind, and its container was
        // checked as hidden above.
        const int32_t kind = 14 + slot;
        SCOPED_TRACE(kind);
        EXPECT_TRUE(Shown(PC::SlotControl(slot, PC::kContainer)));
        EXPECT_FALSE(Text(capital_, PC::SlotControl(slot, PC::kName)).empty());
        // Party 0's operative icons are consecutive map icon kinds starting at 53, so slot 8 uses
        // 61.
        EXPECT_EQ(Picture(PC::SlotControl(slot, PC::kSlotPicture)), GetMapIconImagePath(53 + slot, true));
        MWin* button = Slot(slot, PC::kButton);
        // The kind hired before is the exception among the nine: greyed out, with its price left
        // blank instead of showing an amount.
        if (kind == 21) {
            EXPECT_TRUE(button->IsDisabled());
            EXPECT_EQ(button->GetColor(), PC::kDisabledTint);
            EXPECT_EQ(Text(capital_, PC::SlotControl(slot, PC::kCost)), "");
        } else {
            EXPECT_FALSE(button->IsDisabled());
            EXPECT_EQ(button->GetColor(), blue);
            EXPECT_EQ(Text(capital_, PC::SlotControl(slot, PC::kCost)), "5");
        }
    }
    EXPECT_EQ(Text(capital_, PC::SlotControl(0, PC::kName)), "Fixer");
    // The first kind is selected and detailed.
    EXPECT_EQ(capital_->GetCheckedButton(), 7);
    // In the hire view the selected item is the activist kind, while the checked button is a
    // control index; the two numbers are unrelated.
    EXPECT_EQ(capital_->GetSelectedItem(), 14);
    EXPECT_EQ(Text(capital_, PC::kDetailsTitle), "Fixer");
    EXPECT_EQ(Picture(PC::kPicture), "gfx/Event_Images/Event_Fixer.png");
    EXPECT_EQ(Text(capital_, PC::kCostValue), "5");
    EXPECT_FALSE(Text(capital_, PC::kEffects).empty());
    // Footer: the balance and what the offices yield.
    EXPECT_EQ(Text(capital_, PC::kBalanceTitle), "Political Capital:");
    EXPECT_EQ(Text(capital_, PC::kBalanceValue), "12");
    const CHeadquarters* office = world_->GetStructureDef(4);
    ASSERT_NE(office, nullptr);
    // Two offices of one level yield twice the definition's figure. It is read from the definition
    // so that the test follows the game data.
    const std::string weekly = std::to_string(2 * office->GetPoliticalCapital()) + " PC/week";
    // A level has three controls in a row: its picture, the number of offices at +1 and their
    // weekly yield at +2.
    EXPECT_EQ(Text(capital_, PC::kLevelPicture1 + 1), "2");
    EXPECT_EQ(Text(capital_, PC::kLevelPicture1 + 2), weekly);
    // The total equals the first level's yield because the player has no offices of the other
    // levels.
    EXPECT_EQ(Text(capital_, PC::kTotalValue), weekly);
    EXPECT_EQ(Picture(PC::kLevelPicture1), "gfx/map_data/icons/buildhq_coiconlv1.png");

    // A player of the other party sees its own icons and colour.
    world_->SetActivePlayer(1);
    // The dialog is opened again because the icons, tints and prices are set for the active player
    // when the view is built.
    Open(CPoliticalCapitalMessageData::kHireView);
    EXPECT_EQ(Picture(PC::SlotControl(0, PC::kSlotPicture)), GetMapIconImagePath(76, true));
    EXPECT_EQ(Slot(0, PC::kButton)->GetColor(), 0xFFFF0000u);
    // Slot 7 is kind 21, which player 0 had hired; player 1 still sees the basic price, so hires
    // are counted for each player separately.
    EXPECT_EQ(Text(capital_, PC::SlotControl(7, PC::kCost)), "5");
}

TEST_F(Spending, SelectingAndConfirmingAHire)
{
    player_->AdjustPoliticalCapital(20);
    Open(CPoliticalCapitalMessageData::kHireView);
    Click(capital_, PC::SlotControl(3, PC::kButton));   // the spin doctor
    // Slot 3 is kind 14 + 3 = 17, and its button is 7 + 7 * 3 = 28.
    EXPECT_EQ(capital_->GetSelectedItem(), 17);
    EXPECT_EQ(capital_->GetCheckedButton(), 28);
    EXPECT_EQ(Text(capital_, PC::kDetailsTitle), Text(capital_, PC::SlotControl(3, PC::kName)));
    // Button 70 has no kind in the hire view: only the check moves.
    capital_->SelectItem(70);
    EXPECT_EQ(capital_->GetCheckedButton(), 70);
    EXPECT_EQ(capital_->GetSelectedItem(), 17);
    // Brings the checked button back in line with the selected kind before confirming.
    capital_->SelectItem(28);

    // Two hires this week already: a box, nothing sent.
    player_->CountHire(0);
    player_->CountHire(0);
    // The weekly limit is tested before anything is sent, so the log stays empty although the
    // player has the capital.
    Click(capital_, PC::kConfirm);
    EXPECT_TRUE(log_.hires.empty());
    // Asserted because g_boxes[0] is read next; an empty list would make that access undefined.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].first, "Political Capital");
    EXPECT_EQ(g_boxes[0].second, "You have already placed two activists this week.");

    // One hire this week: the request names the side, the candidate's state and the kind.
    player_->ResetActivistsHiredThisWeek();
    // The reset clears the two hires and one is counted again, which puts the player just under
    // the limit.
    player_->CountHire(0);
    Click(capital_, PC::kConfirm);
    ASSERT_EQ(log_.hires.size(), 1u);
    // Side 0, state 1 (Iowa, where the candidate was placed) and kind 17.
    EXPECT_EQ(log_.hires[0], (std::vector<int32_t>{0, 1, 17}));
    // An accepted hire asks for mode 0; the blocked attempt before it asked for none.
    EXPECT_EQ(log_.modes, std::vector<int32_t>{0});

    // Refused: the capital box, the dialog stays.
    log_.accept = false;
    // The recorder counted no hire on the player, so the week still stands at one and a second
    // request goes out. It is logged and then refused.
    Click(capital_, PC::kConfirm);
    EXPECT_EQ(log_.hires.size(), 2u);
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[1].second, "You do not have enough political capital to hire that operative.");
    // Still the single entry from the accepted hire: a refusal does not change the mode.
    EXPECT_EQ(log_.modes, std::vector<int32_t>{0});

    Click(capital_, PC::kCancel);
    EXPECT_EQ(log_.modes, (std::vector<int32_t>{0, 0}));
}

TEST_F(Spending, TheLastHiredKindSkipsTheOneOffKindsAndFeedsTheQuickHire)
{
    EXPECT_EQ(PC::GetLastHiredKind(), -1);
    // Each pair is the kind set and the kind remembered afterwards. The steps build on each other:
    // 20, 21 and 22 leave the 15 from the first step in place, then 19 and 14 replace it.
    const std::pair<int32_t, int32_t> steps[] = {{15, 15}, {20, 15}, {21, 15}, {22, 15}, {19, 19}, {14, 14}};
    for (const auto& [kind, expected] : steps) {
        PC::SetLastHiredKind(kind);
        EXPECT_EQ(PC::GetLastHiredKind(), expected) << kind;
        // The main window's chosen kind must follow the remembered one, including when a kind is
        // skipped.
        EXPECT_EQ(CMainWnd::GetChosenActivistKind(), expected) << kind;
    }
}

TEST_F(Spending, EndorseViewPagesThroughEveryGroupWithOwnersAndEffects)
{
    AddGroups(12);
    player_->AdjustPRClout(9);
    // Player 1 holds this group, so player 0 must see it as taken.
    Group(1)->SetHolder(1);
    Open(CPoliticalCapitalMessageData::kEndorseView);
    EXPECT_EQ(capital_->GetView(), PC::kEndorseView);
    EXPECT_FALSE(Shown(PC::kHireTitleFrame));
    EXPECT_EQ(Text(capital_, PC::kEndorseTitle), "Win an Endorsement");
    EXPECT_EQ(Text(capital_, PC::kConfirm), "ENDORSE");
    // Twelve groups are more than a page, so all ten slots are in use, including the one the hire
    // view hides.
    for (int32_t slot = 0; slot < 10; ++slot) EXPECT_TRUE(Shown(PC::SlotControl(slot, PC::kContainer))) << slot;
    EXPECT_EQ(Text(capital_, PC::SlotControl(2, PC::kName)), "Group 2");
    EXPECT_EQ(Picture(PC::SlotControl(2, PC::kSlotPicture)), "gfx/Endorsements/G02_Icon.png");
    // Group 2 is of party 2 (grey): party 0 pays double, plus the experience step.
    const int32_t price2 = player_->GetExperienceCost(Group(2)->GetCost(0));
    // The group's own cost is 4 + 2 % 3 = 6, which doubles to 12 before the experience step. The
    // expected text comes from the player's own method, so a change to that step does not break
    // the test.
    EXPECT_EQ(Text(capital_, PC::SlotControl(2, PC::kCost)), std::to_string(price2));
    EXPECT_EQ(Slot(2, PC::kButton)->GetColor(), 0xFF808080u);
    EXPECT_EQ(Slot(0, PC::kButton)->GetColor(), 0xFF0000FFu);
    // Owned: disabled, the owned tint, the price still written.
    EXPECT_TRUE(Slot(1, PC::kButton)->IsDisabled());
    EXPECT_EQ(Slot(1, PC::kButton)->GetColor(), PC::kOwnedTint);
    EXPECT_FALSE(Text(capital_, PC::SlotControl(1, PC::kCost)).empty());
    // The first group is selected; its effect lines: "+0" for zero, the sign for negatives.
    EXPECT_EQ(capital_->GetSelectedItem(), 0);
    EXPECT_EQ(Text(capital_, PC::kDetailsTitle), "Group 0");
    EXPECT_EQ(Picture(PC::kPicture), "gfx/Endorsements/G00.png");
    // Group 0 has 0 - 2 = -2 for EDUCATION and 0 for FARMS. Lines appear only for issues the group
    // has a value for, each ending in a newline, and use the issue's display text instead of its
    // tag.
    EXPECT_EQ(Text(capital_, PC::kEffects), "Display EDUCATION: -2\nDisplay FARMS: +0\n");
    EXPECT_EQ(Text(capital_, PC::kBalanceTitle), "PR Clout:");
    EXPECT_EQ(Text(capital_, PC::kBalanceValue), "9");
    // Three controls on from the first level's picture is the second level's. The footer shows a
    // different set of building icons in this view.
    EXPECT_EQ(Picture(PC::kLevelPicture1 + 3), "gfx/map_data/icons/buildhq_ociconlv2.png");
    EXPECT_NE(Text(capital_, PC::kTotalValue).find("PR/week"), std::string::npos);

    // Twelve groups: two pages; the second shows groups 10 and 11 and hides the other slots.
    EXPECT_TRUE(Shown(PC::kNextPage));
    EXPECT_TRUE(capital_->GetControl(PC::kPreviousPage)->IsDisabled());
    Click(capital_, PC::kNextPage);
    // A page turn moves the first position by ten, the number of slots, not by the two groups left
    // to show.
    EXPECT_EQ(capital_->GetFirstPosition(), 10);
    EXPECT_EQ(Text(capital_, PC::SlotControl(0, PC::kName)), "Group 10");
    // In this view the selected item is a position in the whole list, so the first slot of the
    // second page is 10, not 0.
    EXPECT_EQ(capital_->GetSelectedItem(), 10);
    EXPECT_TRUE(Shown(PC::SlotControl(1, PC::kContainer)));
    for (int32_t slot = 2; slot < 10; ++slot) {
        EXPECT_FALSE(Shown(PC::SlotControl(slot, PC::kContainer))) << slot;
        // Looks at the pin's own flag, not at the tree, so it passes only if the pin itself was
        // hidden and not just its container.
        EXPECT_TRUE(capital_->GetControl(PC::SlotControl(slot, PC::kPin))->GetFlags() & MWinFlag::Hidden) << slot;
    }
    EXPECT_TRUE(capital_->GetControl(PC::kNextPage)->IsDisabled());
    capital_->ShowPage(1);   // past the end: nothing changes
    EXPECT_EQ(capital_->GetFirstPosition(), 10);
    // Slot 1 on the page starting at 10 is position 11, hence the tag G11 below.
    Click(capital_, PC::SlotControl(1, PC::kButton));
    Click(capital_, PC::kConfirm);
    ASSERT_EQ(log_.endorsements.size(), 1u);
    EXPECT_EQ(log_.endorsements[0], (std::pair<int32_t, std::string>{0, "G11"}));
    EXPECT_EQ(log_.modes, std::vector<int32_t>{0});
    Click(capital_, PC::kPreviousPage);
    EXPECT_EQ(capital_->GetFirstPosition(), 0);

    // Refused: the PR clout box.
    log_.accept = false;
    // Back on the first page the same kind of click counts from 0, so slot 3 is G03.
    Click(capital_, PC::SlotControl(3, PC::kButton));
    Click(capital_, PC::kConfirm);
    EXPECT_EQ(log_.endorsements.back().second, "G03");
    // The accepted endorsement earlier queued nothing, so the refusal's box is the only one.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].first, "PR Clout");
    EXPECT_EQ(g_boxes[0].second, "You do not have enough PR clout to win that endorsement.");
}

TEST_F(Spending, FewOrNoGroupsHideTheRestAndSendNothing)
{
    AddGroups(3);
    Open(CPoliticalCapitalMessageData::kEndorseView);
    // One expectation covers both halves: slots 0 to 2 must be shown and slots 3 to 9 hidden.
    for (int32_t slot = 0; slot < 10; ++slot) EXPECT_EQ(Shown(PC::SlotControl(slot, PC::kContainer)), slot < 3) << slot;
    EXPECT_FALSE(Shown(PC::kNextPage));
    // A position past the list selects nothing and confirms nothing.
    capital_->SelectItem(PC::SlotControl(5, PC::kButton));
    // -1 means no selection, and Confirm has to handle it because it can be called while nothing
    // is selected.
    EXPECT_EQ(capital_->GetSelectedItem(), -1);
    EXPECT_EQ(Text(capital_, PC::kDetailsTitle), "");
    // Called directly, since this is about what Confirm does without a selection and not about the
    // button.
    capital_->Confirm();
    EXPECT_TRUE(log_.endorsements.empty());

    // Empties the scenario's list, so the dialog is next opened with no group at all.
    scenario_->ReleaseEndorsements();
    Open(CPoliticalCapitalMessageData::kEndorseView);
    for (int32_t slot = 0; slot < 10; ++slot) EXPECT_FALSE(Shown(PC::SlotControl(slot, PC::kContainer))) << slot;
    capital_->Confirm();
    EXPECT_TRUE(log_.endorsements.empty());
    // Confirming without a selection is silent: it is not treated as a refusal and queues no box.
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(Spending, ThePayloadChoosesTheViewAndIsAlwaysReleased)
{
    AddGroups(2);
    Open(CPoliticalCapitalMessageData::kEndorseView);
    EXPECT_EQ(capital_->GetView(), PC::kEndorseView);
    Open(CPoliticalCapitalMessageData::kHireView);
    EXPECT_EQ(capital_->GetView(), PC::kHireView);
    // Open also checks the payload's count, so this covers the release of a payload whose view is
    // not recognised.
    Open(7);   // unknown: nothing is built, the view stays
    EXPECT_EQ(capital_->GetView(), PC::kHireView);
    // A null payload must be tolerated; there is nothing to release and no view to build.
    capital_->ReceiveMessageData(nullptr);

    // The popup manager hands kind 31 to the registered dialog.
    CBXPopupManager popups;
    RegisterPoliticalCapital(&popups, capital_);
    // Registering null leaves the dialog registered before it in place, as the next line checks.
    RegisterPoliticalCapital(&popups, nullptr);
    EXPECT_EQ(popups.GetKindWindow(PC::kPopupKind), capital_);
    RegisterSpecialInterest(&popups, interest_);
    EXPECT_EQ(popups.GetKindWindow(SI::kPopupKind), interest_);
}

TEST_F(Spending, SpecialInterestsShowFreshBalancesAndOpenTheMatchingView)
{
    player_->AdjustPoliticalCapital(7);
    player_->AdjustPRClout(3);
    interest_->Show();
    EXPECT_EQ(Text(interest_, SI::kCapitalValue), "7");
    EXPECT_EQ(Text(interest_, SI::kCloutValue), "3");
    EXPECT_TRUE(log_.tips.empty());   // no settings: no tip
    interest_->Hide(0);
    player_->AdjustPoliticalCapital(5);   // changed while hidden
    // Show writes the balances anew, so 7 + 5 = 12 appears although the change came while the
    // dialog was hidden.
    interest_->Show();
    EXPECT_EQ(Text(interest_, SI::kCapitalValue), "12");

    Click(interest_, SI::kHireButton);
    Click(interest_, SI::kEndorseButton);
    // The two buttons send nothing themselves; they ask for the mode that opens the capital
    // dialog, 11 for hiring and 10 for endorsing.
    EXPECT_EQ(log_.modes, (std::vector<int32_t>{11, 10}));
    Click(interest_, SI::kCancel);
    EXPECT_EQ(log_.modes.back(), 0);
    // One refresh in total up to here, after two showings, both view buttons and the cancel.
    EXPECT_EQ(log_.staminaRefreshes, 1);

    // The stamina trade: accepted refreshes balances and stamina; refused explains.
    Click(interest_, SI::kBuildCapitalButton);
    EXPECT_EQ(log_.buildCapital, std::vector<int32_t>{0});
    EXPECT_EQ(log_.staminaRefreshes, 2);
    EXPECT_TRUE(g_boxes.empty());
    log_.accept = false;
    Click(interest_, SI::kBuildCapitalButton);
    // A refused trade still refreshes the stamina display, and the message box comes on top of
    // that.
    EXPECT_EQ(log_.staminaRefreshes, 3);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].first, "Not Enough Stamina");
}

// The game-message handling reaches the dialogs only through their receivers: installed while they
// exist, gone with them (a second dialog never takes over nor removes the first one's).
TEST_F(Spending, ConfirmedHiresAndTradesReachTheDialogsWhileTheyExist)
{
    // True means that a receiver was installed and took the call; the fixture's capital dialog
    // provides it.
    ASSERT_TRUE(NoteLocalActivistHire(16));
    EXPECT_EQ(PC::GetLastHiredKind(), 16);
    EXPECT_EQ(CMainWnd::GetChosenActivistKind(), 16);
    ASSERT_TRUE(NoteLocalActivistHire(21));
    // Kind 21 is one of the skipped kinds, so the call is taken but 16 stays remembered.
    EXPECT_EQ(PC::GetLastHiredKind(), 16);

    player_->AdjustPoliticalCapital(4);
    interest_->Show();
    player_->AdjustPoliticalCapital(1);
    ASSERT_TRUE(RefreshSpendingBalances());
    // The visible dialog is updated in place, from 4 to 4 + 1 = 5, without being shown again.
    EXPECT_EQ(Text(interest_, SI::kCapitalValue), "5");
    interest_->Hide(0);
    player_->AdjustPoliticalCapital(1);
    EXPECT_TRUE(RefreshSpendingBalances());   // a hidden dialog keeps its text until shown
    EXPECT_EQ(Text(interest_, SI::kCapitalValue), "5");

    // Builds and deletes a second pair while the first still exists. If construction took over the
    // hooks, or deletion cleared them unconditionally, the first pair would stop receiving.
    auto* second = new CPoliticalCapitalWnd(root_);
    auto* secondInterest = new CSpecialInterestWnd(root_);
    delete second;
    delete secondInterest;
    EXPECT_NE(SpendingHireHook(), nullptr);
    EXPECT_NE(SpendingBalanceHook(), nullptr);

    root_->DeleteAllChildren();
    // The windows are gone with the root's children, so the pointers are cleared to keep them from
    // being used again.
    capital_ = nullptr;
    interest_ = nullptr;
    // Without a dialog there is no receiver: the call reports false, and kind 15 is not
    // remembered.
    EXPECT_FALSE(NoteLocalActivistHire(15));
    EXPECT_FALSE(RefreshSpendingBalances());
    // The last-hired kind is static, so it survives the deletion of the dialogs.
    EXPECT_EQ(PC::GetLastHiredKind(), 16);
}

// The shipped content names nothing the dialogs cannot find: both packs bind every control (the
// fixture), and every picture the dialogs set exists under the content folder.
TEST_F(Spending, ShippedContentHasEveryPictureTheDialogsName)
{
    // rfind with position 0 tests for a prefix. "gfx/Endorsements/G00.png" becomes
    // "Gfx/Endorsements/G00.png", which matters where file names are case-sensitive; other paths
    // are looked up as they are.
    auto exists = [](std::string path) {
        // The game's paths start "gfx/", the folder is "Gfx".
        if (path.rfind("gfx/", 0) == 0) path = "Gfx/" + path.substr(4);
        return std::filesystem::is_regular_file(contentDir() / path);
    };
    // The groups' large pictures and the activists' event pictures are the activist art's, which
    // ships them all at once: checked once it is there.
    const bool activistArt = std::filesystem::is_directory(contentDir() / "Gfx" / "Event_Images");
    // A map of the test's own, apart from the scenario's, so its groups have to be released by
    // hand after the loop.
    SpecialInterestMap groups;
    ASSERT_EQ(LoadEndorsementsFile((contentDir() / "Data" / "English" / "Endorsements" / "USAModern.BX2EndorsementsXML").string().c_str(),
                                   groups),
              16);
    for (const auto& [key, group] : groups) {
        if (activistArt) EXPECT_TRUE(exists(group->GetImage())) << group->GetImage();
        EXPECT_TRUE(exists(group->GetIcon())) << group->GetIcon();
        EXPECT_FALSE(group->GetTitle().empty()) << key;
    }
    ReleaseSpecialInterests(groups);
    // Checks both parties' icons for the nine kinds: 53 to 61 for party 0 and 76 to 84 for party
    // 1.
    for (int32_t slot = 0; slot < 9; ++slot) {
        EXPECT_TRUE(exists(GetMapIconImagePath(53 + slot, true))) << slot;
        EXPECT_TRUE(exists(GetMapIconImagePath(76 + slot, true))) << slot;
        // The created activist belongs to the test and is deleted at the end of the round.
        CPoliticalActivist* activist = CreatePoliticalActivist(static_cast<uint32_t>(14 + slot));
        ASSERT_NE(activist, nullptr);
        if (activistArt) EXPECT_TRUE(exists(activist->GetEventImage())) << activist->GetEventImage();
        // The generic title would mean that the kind has no name of its own to show in its slot.
        EXPECT_NE(activist->GetTitle(), "Political Activist");
        delete activist;
    }
    player_->AddStructureCount(4, 1, 0);
    Open(CPoliticalCapitalMessageData::kHireView);
    // The three level pictures lie at offsets 0, 3 and 6, and must name existing files even for
    // levels the player has no office of.
    for (int32_t level = 0; level < 3; ++level) EXPECT_TRUE(exists(Picture(PC::kLevelPicture1 + 3 * level))) << level;
    // The footer changes its pictures with the view, so the same three controls are checked again.
    Open(CPoliticalCapitalMessageData::kEndorseView);
    for (int32_t level = 0; level < 3; ++level) EXPECT_TRUE(exists(Picture(PC::kLevelPicture1 + 3 * level))) << level;
    // Every text the dialogs show comes from the tables.
    for (int32_t control : {PC::kCostLabel, PC::kCancel, PC::kConfirm, PC::kBalanceTitle, PC::kTotalTitle})
        EXPECT_EQ(Text(capital_, control).find("Not Found"), std::string::npos) << control;
    for (int32_t control : {SI::kTitle, SI::kCancel, SI::kCapitalHeading, SI::kCapitalLabel, SI::kCapitalText, SI::kHireButton,
                            SI::kOutreachHeading, SI::kCloutLabel, SI::kOutreachText, SI::kEndorseButton, SI::kBuildCapitalButton}) {
        // The special-interest dialog is not shown in this test, so its texts must already be in
        // place once the layout has loaded.
        EXPECT_FALSE(Text(interest_, control).empty()) << control;
        EXPECT_EQ(Text(interest_, control).find("Not Found"), std::string::npos) << control;
    }
}

}   // namespace
