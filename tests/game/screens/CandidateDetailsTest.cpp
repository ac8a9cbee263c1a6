// The candidate details from its shipped pack over a small campaign world: the bound controls and
// fixed texts; during the campaign the players' candidates by payload (state and player both
// compared), standing, characteristic and issue rows by page; before it the set-up's choices and
// the unknown portrait when a record cannot be read; one empty issue row without stances; the
// buttons, the description on selection and kind 28 through the popup manager.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/classEFFrame.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/CCandidateDetailsWnd.h"
#include "game/screens/CCandidateStatsEntry.h"
#include "game/screens/CSelectIssueListEntry.h"
#include "game/screens/LookUpScreens.h"
#include "game/screens/NumberFormat.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

// Checks what the candidate details window shows in its two modes: from the world's players while
// a campaign runs, and from set-up records before one. The fixture installs layout packs, strings,
// a world of two states and two players, and two candidate records, then creates the window over
// them. Tests choose a tab, payload or popup request, show the window, and compare its texts,
// pictures and rows. Packs, strings, game, world and candidate list are globals, so the fixture
// has to undo them after each test. The few functions defined at the top stand in for game code
// the window needs at link time.
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }
// The set-up screen is not linked here: the test's window reads the records it is given.
bool CCandidateDetailsWnd::ReadSetupRecord(uint8_t*, bool) { return false; }

using namespace bxtest;

namespace {

namespace fs = std::filesystem;
using CD = CCandidateDetailsWnd;
constexpr uint32_t kPressed = 0x8020;

// The campaign flag and the set-up's records as the test sets them.
class TestDetails : public CCandidateDetailsWnd {
public:
    using CCandidateDetailsWnd::CCandidateDetailsWnd;
    using CCandidateDetailsWnd::FindDescendant;
    // True makes the window take its data from the world's players; tests of the set-up mode
    // switch it off before Show.
    bool running = true;
    bool readable = true;
    // Index 0 is the own candidate, shown on tab 0, and index 1 the opponent on tab 1.
    CandidateSetupBlock blocks[2];

protected:
    bool ReadSetupRecord(uint8_t* out, bool own) override
    {
        // Returning before the write leaves the caller's buffer untouched, so the window has to go
        // by the result and not by the bytes.
        if (!readable) return false;
        // No length is passed, so the caller's buffer must hold a whole written
        // CandidateSetupBlock.
        blocks[own ? 0 : 1].Write(out);
        return true;
    }
    bool CampaignRunning() const override { return running; }
};

// Builds the world with its two candidates and the window over it. Side 0 is Leo Left of Ohio and
// side 1 Rita Right of Iowa; the side number serves as player index, party and position in defs_.
class CandidateDetails : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The pack manager must exist, be made global and know the screen packs before LoadLayout
        // below can find the window's layout.
        ASSERT_TRUE(CreatePackManager(&packs_, false));
        SetGlobalPackManager(packs_);
        RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), false);
        // Each row is section, key and text. The tests compare against these literals, so a change
        // here has to be matched there.
        const char* texts[][3] = {
            {"CandidateDetailsWnd", "ScreenTitle", "Candidate Details"}, {"CandidateDetailsWnd", "LabelA", "A:"},
            {"CandidateDetailsWnd", "OpponentTitle", "Your Opponent"},   {"CandidateDetailsWnd", "DoneBtn", "Done"},
            {"CandidateDetailsWnd", "IssuesBtn", "Issues"},              {"CandidateDetailsWnd", "PartyStateFormat", "%s, %s"},
            {"CandidateDetailsWnd", "CampaignStandingTipYou", "You"},    {"CandidateDetailsWnd", "CampaignStandingTipThem", "Them"},
            {"Common", "Stamina", "Stamina"},                            {"NewCandidateWnd", "MoneyDescription", "Money to spend."},
            {"NewCandidateWnd", "StaminaDescription", "Energy."},
        };
        for (const auto& t : texts) strings_.AddString(t[0], t[1], t[2]);
        // The global points at a member of this fixture, so TearDown must clear it before the
        // fixture is destroyed.
        standins::g_strings = &strings_;
        CreateGame();
        InitializeWorld();
        world_ = GetWorld();
        world_->ResetCampaign();
        auto* scenario = new CScenario();
        scenario->AddRef();
        scenario->SetPartyName(0, "Left");
        scenario->SetPartyName(1, "Right");
        scenario->SetPartyImage(0, "LeftLogo.png");
        scenario->SetPartyImage(1, "RightLogo.png");
        world_->SetScenario(scenario);
        // Drops the reference taken above; from here the scenario lives on the world's reference,
        // and party names and logos are read through it.
        scenario->Release();
        auto* map = new TestStateMap();
        // The order gives the state indexes: Ohio is 0 and Iowa 1, the numbers used in payloads
        // and expected from GetStateIndex.
        for (const char* name : {"Ohio", "Iowa"}) map->AddState(new TestState(name, 11500, 40, 45, 15, 18));
        map->AddIssue(new TestIssue("TAXES", false, 30, 2))->SetDisplay("Taxes");
        map->AddIssue(new TestIssue("GUNS", false, 20, -1))->SetDisplay("Guns");
        // The trait is kept apart from the two issues: it belongs on the characteristics page,
        // while TAXES and GUNS belong on the issues page.
        map->AddTrait(new TestIssue("CHARISMA", true, 5, 0))->SetDisplay("Charisma");
        world_->SetStateMap(map);
        list_ = CCandidateFileList::Create();
        for (int32_t side = 0; side < 2; ++side) {
            auto* def = new classCandidateFromFile;
            // This reference is the fixture's own and is released in TearDown, so defs_ stays
            // valid through the whole test.
            def->AddRef();
            def->SetKey(side ? "Righty" : "Lefty");
            def->SetFirstName(side ? "Rita" : "Leo");
            def->SetLastName(side ? "Right" : "Left");
            def->SetPoliticalParty(side);
            def->SetStamina(side ? 4 : 7);
            // The home state is picked by side, so the two candidates show different states
            // whatever state a payload names.
            def->SetHomeState(side, world_->GetMapName().c_str());
            // No record for GUNS is set on either side. In set-up mode that issue must therefore
            // be absent, while a player may still get a value for it from the party default.
            def->SetIssueStance("TAXES", CIssueStanceMap::MakeRecord(side ? -40.0f : 25.0f));
            def->SetIssueStance("CHARISMA", CIssueStanceMap::MakeRecord(3.0f));
            def->SetIssueStance("TINY", CIssueStanceMap::MakeRecord(2.0f));   // no such issue
            list_->Register(def);
            defs_.push_back(def);
            ASSERT_NE(world_->CreatePlayer(side, def, nullptr, nullptr, nullptr, 0), nullptr);
        }
        window_ = new TestDetails(root_);
        for (int32_t side = 0; side < 2; ++side) {
            // These names must equal the keys registered above, because the window finds the
            // set-up candidate in the list by name.
            window_->blocks[side].candidateName = side ? "Righty" : "Lefty";
            window_->blocks[side].party = side;
        }
        window_->LoadLayout();
        ASSERT_TRUE(window_->IsReady());
        ASSERT_NE(window_->GetList(), nullptr);
    }
    void TearDown() override
    {
        // The windows go first, while the world, strings and candidates they point to still exist.
        // The world then lets go of scenario and map before it is deleted, and the candidate
        // records are released after that.
        root_->DeleteAllChildren();
        world_->ResetCampaign();
        world_->SetScenario(nullptr);
        world_->SetStateMap(nullptr);
        DeleteWorld();
        DestroyGame();
        for (classCandidateFromFile* def : defs_) def->Release();
        CCandidateFileList::Destroy();
        standins::g_strings = nullptr;
        WindowFixture::TearDown();
        // Cleared last, after the base fixture has finished with its own windows.
        SetGlobalPackManager(nullptr);
    }
    std::string Text(int32_t control) { return window_->GetControl(control)->GetText(); }
    std::string Picture(int32_t control)
    {
        auto* frame = dynamic_cast<classEFFrame*>(window_->GetControl(control));
        // The marker tells a control that is not a picture frame from a frame without a picture,
        // which gives an empty string.
        return frame ? frame->GetPictureName() : "<no frame>";
    }
    bool Checked(int32_t control) { return (window_->GetControl(control)->GetFlags() & MWinFlag::Checked) != 0; }
    // A click on the window at the middle of the window (through the toolkit's routing).
    void Click(MWin* target)
    {
        ASSERT_NE(target, nullptr);
        const RECT r = target->GetScreenRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        // The host's position is set to the same point as the messages, so code that asks the host
        // for the mouse agrees with the event.
        host_.mouse = {x, y};
        Mouse(MWinMsg::MouseMove, x, y);
        Mouse(MWinMsg::LeftDown, x, y);
        Mouse(MWinMsg::LeftUp, x, y);
        // The click is a message of its own after move, down and up; the full sequence is sent so
        // that routing sees what a real click brings.
        Mouse(MWinMsg::LeftClick, x, y);
    }
    int32_t Press(int32_t control)
    {
        // The handler's result is passed on: the tests expect 1 for a press the window handled.
        return window_->HandleEvent(window_, MWinMsg::Word(kPressed, static_cast<uint32_t>(control)), 0, 0);
    }
    void Payload(int32_t player, int32_t state)
    {
        auto* payload = new CBXMessageData;
        payload->AddRef();   // the window's reference, as the popup manager hands it
        // The object carries the player and the id the state, the two values the window compares
        // with the payload before.
        payload->SetObject(player);
        payload->SetId(state);
        window_->ReceiveMessageData(payload);
    }
    // The visible rows as "key=value" ("" for the empty row).
    std::vector<std::string> Rows()
    {
        std::vector<std::string> out;
        // Filtered entries are what the list shows after the page filter, so the result depends on
        // the current page and keeps the order on screen.
        for (CCustomListBoxEntry* entry : window_->GetList()->GetFilteredEntries()) {
            auto* row = dynamic_cast<CCandidateStatsEntry*>(entry);
            if (!row) continue;
            // Stamina 4 becomes "Stamina=4" and a TAXES stance of -40 becomes "TAXES=-40/issue".
            // The suffix marks the issue row type, and a row with no key and value 0 reads
            // "=0/issue".
            out.push_back(row->GetKeyText() + "=" + std::to_string(row->GetValue()) +
                          (dynamic_cast<CSelectIssueListEntry*>(row) ? "/issue" : ""));
        }
        return out;
    }

    IKVPackManager* packs_ = nullptr;
    StringTableManager strings_;
    classWorld* world_ = nullptr;
    CCandidateFileList* list_ = nullptr;
    // One counted reference per candidate, indexed by side.
    std::vector<classCandidateFromFile*> defs_;
    // Created under root_, so deleting the root's children destroys it; it must not be deleted
    // separately.
    TestDetails* window_ = nullptr;
};

TEST_F(CandidateDetails, BindsItsControlsFromThePackWithTheFixedTextsAndFirstTabAndPageOn)
{
    EXPECT_STREQ(window_->GetName(), "CandidateDetailsWnd");
    for (int32_t i = 0; i < CD::kControlCount; ++i) EXPECT_NE(window_->GetControl(i), nullptr) << CD::kControlNames[i];
    EXPECT_EQ(Text(CD::kDoneBtn), "Done");
    EXPECT_EQ(Text(CD::kIssuesBtn), "Issues");
    // The fixed titles are looked up by their layout names through FindDescendant, which
    // TestDetails makes public.
    EXPECT_STREQ(window_->FindDescendant("Details_Window_Title")->GetText(), "Candidate Details");
    EXPECT_STREQ(window_->FindDescendant("Details_Candidate_Bullit_Title")->GetText(), "A:");
    EXPECT_STREQ(window_->FindDescendant("Details_Opponent_Title")->GetText(), "Your Opponent");
    // Nothing has called Show yet, so these marks must already be on once the layout is loaded.
    EXPECT_TRUE(Checked(CD::kCandidateTab));
    EXPECT_FALSE(Checked(CD::kOpponentTab));
    EXPECT_TRUE(Checked(CD::kCharacteristicsBtn));
    EXPECT_FALSE(Checked(CD::kIssuesBtn));
}

TEST_F(CandidateDetails, DuringTheCampaignAPayloadShowsThatPlayersCandidateWithStandingAndRows)
{
    // Tabs are relative to the active player, so this has to be set before the payload: with
    // player 0 active, player 1 is the opponent.
    world_->SetActivePlayer(0);
    Payload(1, 0);
    window_->Show();
    EXPECT_EQ(window_->GetTab(), 1) << "the other player's candidate is the opponent tab";
    EXPECT_TRUE(Checked(CD::kOpponentTab));
    EXPECT_FALSE(Checked(CD::kCandidateTab));
    ASSERT_EQ(window_->GetShownPlayer(), world_->GetPlayer(1));
    EXPECT_EQ(Text(CD::kNameTitle), "Rita Right");
    // The payload names state 0, Ohio, yet the title shows Iowa: it uses the candidate's home
    // state and not the state asked for.
    EXPECT_EQ(Text(CD::kPartyStateTitle), "Right, Iowa");
    EXPECT_EQ(Picture(CD::kPartyPicture), "gfx/logos/RightLogo.png");
    EXPECT_EQ(Picture(CD::kPicture), world_->GetPlayer(1)->GetCandidate()->GetImagePath());
    // The expected standing comes from the world's own calculation, cut to a whole number before
    // formatting, so the test holds when the polling numbers change.
    const float standing = world_->ComputeStrengthComparison(0, 1).GetAbsoluteTotal(false);
    EXPECT_EQ(Text(CD::kStanding), FormatLargeNumber(static_cast<int64_t>(standing), false));
    EXPECT_FALSE(window_->GetControl(CD::kStanding)->IsHiddenInTree());
    EXPECT_STREQ(window_->GetControl(CD::kStanding)->GetToolTipText(), "Them");

    // Characteristics first (the trait among them), the issues on the second page; keys that are
    // no issue are left out, and a value is the player's own (the party default folded in).
    classPlayer* player = world_->GetPlayer(1);
    const auto charisma = static_cast<int32_t>(player->GetTraitValue("CHARISMA", -1));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Stamina=4", "Money=" + std::to_string(defs_[1]->GetMoneyRating()),
                                                "FundRaising=0", "CHARISMA=" + std::to_string(charisma)}));
    EXPECT_EQ(Press(CD::kIssuesBtn), 1);
    EXPECT_EQ(window_->GetPage(), 1);
    EXPECT_TRUE(Checked(CD::kIssuesBtn));
    // The expected rows are worked out from the player: a key without a record is skipped, and so
    // is one whose trait value cuts to 0, such as 0.9. The filter reads GetTraitValue while the
    // number shown comes from GetModifier.
    std::vector<std::string> issues;
    for (const char* key : {"GUNS", "TAXES"}) {
        if (!player->HasStanceRecord(key) || static_cast<int32_t>(player->GetTraitValue(key, -1)) == 0) continue;
        issues.push_back(std::string(key) + "=" + std::to_string(static_cast<int32_t>(player->GetModifier(key, -1))) +
                         "/issue");
    }
    // With no issues the page would hold one empty row and not an empty list, so the comparison
    // needs at least one real issue.
    ASSERT_FALSE(issues.empty());
    EXPECT_EQ(Rows(), issues);
}

TEST_F(CandidateDetails, ThePayloadComparesStateAndPlayer)
{
    world_->SetActivePlayer(0);
    Payload(0, 0);
    EXPECT_EQ(window_->GetTab(), 0);
    EXPECT_EQ(Text(CD::kNameTitle), "Leo Left");
    EXPECT_STREQ(window_->GetControl(CD::kStanding)->GetToolTipText(), "You");
    // The same state for the other player shows that player.
    Payload(1, 0);
    EXPECT_EQ(window_->GetTab(), 1);
    EXPECT_EQ(Text(CD::kNameTitle), "Rita Right");
    // The same payload again changes nothing: the tab chosen by hand stays.
    EXPECT_EQ(Press(CD::kCandidateTab), 1);
    EXPECT_EQ(Text(CD::kNameTitle), "Leo Left");
    // Player 1 and state 0 match the last payload, so it is ignored although the tab has since
    // moved to player 0.
    Payload(1, 0);
    EXPECT_EQ(window_->GetTab(), 0);
    EXPECT_EQ(Text(CD::kNameTitle), "Leo Left");
    // Another state does.
    Payload(1, 1);
    EXPECT_EQ(window_->GetTab(), 1);
    EXPECT_EQ(window_->GetStateIndex(), 1);
}

TEST_F(CandidateDetails, APayloadBeforeTheLayoutLeavesTheWindowToBeBoundLater)
{
    auto* early = new TestDetails(root_);
    auto* payload = new CBXMessageData;
    payload->AddRef();
    payload->SetObject(1);
    payload->SetId(0);
    early->ReceiveMessageData(payload);
    // The tab is taken from the payload although no control exists yet to show it.
    EXPECT_EQ(early->GetTab(), 1);
    early->LoadLayout();
    ASSERT_TRUE(early->IsReady());
    // The early payload must not make the window count as bound; LoadLayout still has to find
    // every control.
    for (int32_t i = 0; i < CD::kControlCount; ++i) EXPECT_NE(early->GetControl(i), nullptr) << CD::kControlNames[i];
    early->Show();
    // Show fills the controls from the payload kept since before the layout.
    EXPECT_EQ(early->GetControl(CD::kNameTitle)->GetText(), std::string("Rita Right"));
}

TEST_F(CandidateDetails, BeforeTheCampaignTheSetUpsChoicesShowAndAnUnreadableRecordTheUnknownPortrait)
{
    window_->running = false;
    window_->SetTab(1);
    window_->Show();
    // The pointer is the registered record itself, found through the name in blocks[1], and not a
    // copy.
    ASSERT_EQ(window_->GetSetupCandidate(), defs_[1]);
    EXPECT_EQ(window_->GetShownPlayer(), nullptr);
    EXPECT_EQ(Text(CD::kNameTitle), "Rita Right");
    EXPECT_EQ(Text(CD::kPartyStateTitle), "Right, Iowa");
    EXPECT_EQ(window_->GetStateIndex(), 1) << "the home state becomes the state shown";
    EXPECT_TRUE(window_->GetControl(CD::kStanding)->IsHiddenInTree()) << "no standing without a player";
    EXPECT_EQ(window_->GetControl(CD::kStanding)->GetToolTipText(), nullptr);
    // Without a player the value is the candidate's own record, so CHARISMA is exactly 3. TINY
    // also has a record but is no issue of the map, so it gives no row.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Stamina=4", "Money=" + std::to_string(defs_[1]->GetMoneyRating()),
                                                "FundRaising=0", "CHARISMA=3"}));
    window_->SetPage(1);
    // GUNS has no record and no player supplies a party default, so TAXES is the single row.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"TAXES=-40/issue"}));
    // Hiding lets the set-up candidate go.
    window_->Hide(1);
    EXPECT_EQ(window_->GetSetupCandidate(), nullptr);

    // A record that cannot be read, or names no listed candidate: the unknown portrait, no texts.
    for (bool readable : {false, true}) {
        window_->readable = readable;
        window_->blocks[0].candidateName = "Nobody";
        window_->SetTab(0);
        window_->Show();
        EXPECT_EQ(Picture(CD::kPicture), CD::kUnknownPortrait) << readable;
        for (int32_t control : {CD::kNameTitle, CD::kPartyStateTitle, CD::kStanding, CD::kDescription})
            EXPECT_EQ(Text(control), "") << readable << " " << CD::kControlNames[control];
        EXPECT_EQ(Picture(CD::kPartyPicture), "") << readable;
        // Here the list holds no entries at all, unlike a known candidate without stances, who
        // gets one empty issue row.
        EXPECT_EQ(window_->GetList()->GetEntryCount(), 0) << readable;
        // Hiding ends the round, so the next Show has to load the record anew.
        window_->Hide(1);
    }
}

TEST_F(CandidateDetails, StancesWithinATenThousandthGiveOneEmptyIssueRow)
{
    window_->running = false;
    defs_[0]->ClearIssueStances();
    // Both values are within 0.0001 of zero, the negative one right at the limit, so neither
    // counts as a stance.
    defs_[0]->SetIssueStance("TAXES", CIssueStanceMap::MakeRecord(0.00005f));
    defs_[0]->SetIssueStance("GUNS", CIssueStanceMap::MakeRecord(-0.0001f));
    window_->SetTab(0);
    window_->Show();
    window_->SetPage(1);
    const std::vector<std::string> rows = Rows();
    // The single row has an empty key and the value 0, so the issues page still has one entry, and
    // its description stays empty.
    ASSERT_EQ(rows, (std::vector<std::string>{"=0/issue"}));
    EXPECT_EQ(Text(CD::kDescription), "");
}

TEST_F(CandidateDetails, ButtonsSelectionAndEvents)
{
    // With player 1 active the tabs swap players: tab 0 shows player 1 and tab 1 player 0.
    world_->SetActivePlayer(1);
    window_->SetTab(0);
    window_->Show();
    EXPECT_EQ(window_->GetShownPlayer(), world_->GetPlayer(1));
    // The first row is selected with its description; another row's shows on selection.
    EXPECT_EQ(Text(CD::kDescription), "Energy.");
    CCustomListBox* list = window_->GetList();
    ASSERT_GE(list->GetEntries().size(), 2u);
    list->SelectEntry(list->GetEntries()[1], 1);   // the money row, notifying the window
    EXPECT_EQ(Text(CD::kDescription), "Money to spend.");
    // A press on the tab already on changes nothing and keeps it on; the other tab switches.
    EXPECT_EQ(Press(CD::kCandidateTab), 1);
    EXPECT_TRUE(Checked(CD::kCandidateTab));
    EXPECT_EQ(Press(CD::kOpponentTab), 1);
    EXPECT_EQ(window_->GetShownPlayer(), world_->GetPlayer(0));
    EXPECT_TRUE(Checked(CD::kOpponentTab));
    EXPECT_FALSE(Checked(CD::kCandidateTab));
    EXPECT_EQ(window_->GetPage(), 0) << "a new tab opens on the characteristics";
    // These codes are reported as handled even with control index 0, while 0x8001 below must come
    // back as 0.
    for (uint32_t code : {0x8004u, 0x8006u, 0x800au})
        EXPECT_EQ(window_->HandleEvent(window_, MWinMsg::Word(code, 0), 0, 0), 1) << code;
    EXPECT_EQ(window_->HandleEvent(window_, MWinMsg::Word(0x8001, 0), 0, 0), 0);
    // Tabs are 0 and 1; another index leaves the current tab as it was.
    window_->SetTab(7);   // ignored
    EXPECT_EQ(window_->GetTab(), 1);
    EXPECT_EQ(Press(CD::kDoneBtn), 1);
    EXPECT_TRUE(window_->IsHiddenInTree());
}

TEST_F(CandidateDetails, ClicksSwitchTabAndPageAndSelectARow)
{
    world_->SetActivePlayer(0);
    window_->SetTab(0);
    window_->Show();
    // Unlike Press, this goes through hit testing, so it also depends on the control's rectangle
    // in the shipped layout and on nothing covering it.
    Click(window_->GetControl(CD::kOpponentTab));
    EXPECT_EQ(window_->GetTab(), 1);
    EXPECT_EQ(Text(CD::kNameTitle), "Rita Right");
    CCustomListBox* list = window_->GetList();
    ASSERT_GE(list->GetFilteredEntries().size(), 2u);
    // The position is taken from the filtered entries because those are the rows on screen; the
    // second is the money row.
    Click(list->GetFilteredEntries()[1]);
    EXPECT_EQ(list->GetSelectedEntry(), list->GetFilteredEntries()[1]);
    EXPECT_EQ(Text(CD::kDescription), "Money to spend.");
    Click(window_->GetControl(CD::kIssuesBtn));
    EXPECT_EQ(window_->GetPage(), 1);
    EXPECT_TRUE(Checked(CD::kIssuesBtn));
    EXPECT_FALSE(Checked(CD::kCharacteristicsBtn));
    Click(window_->GetControl(CD::kDoneBtn));
    EXPECT_TRUE(window_->IsHiddenInTree());
}

TEST_F(CandidateDetails, Kind28OpensTheRequestsTabOrHandsThePayload)
{
    world_->SetActivePlayer(0);
    // One request through a manager of its own: the window of the kind, shown.
    auto show = [&](int32_t option, CMessageData* payload) {
        // A fresh manager for each call, so no earlier request or registration can affect the
        // result.
        CBXPopupManager popups;
        RegisterCandidateDetails(&popups, window_);
        EXPECT_EQ(popups.GetKindWindow(CD::kPopupKind), window_);
        popups.QueueRequestWithOption(CD::kPopupKind, option, payload, 0);
        popups.ShowRequest(0);
        EXPECT_FALSE(window_->IsHiddenInTree());
        // The window outlives this manager, so the link is cleared before the manager is
        // destroyed.
        popups.SetKindWindow(CD::kPopupKind, nullptr);
        // Leaves the window hidden, so the visibility check in the next call shows that the
        // request opened it.
        window_->Hide(1);
    };
    // Without a payload the option is the tab, so 1 opens the opponent.
    show(1, nullptr);
    EXPECT_EQ(window_->GetTab(), 1);
    EXPECT_EQ(Text(CD::kNameTitle), "Rita Right");

    auto* payload = new CBXMessageData;
    // The test's own reference, held until the request has been shown and the manager is gone.
    payload->AddRef();
    payload->SetObject(0);
    payload->SetId(1);
    // Option 1 would open the opponent tab, but player 0 in the payload is the active player, so
    // tab 0 opens with state 1.
    show(1, payload);   // the payload wins over the word
    payload->Release();
    EXPECT_EQ(window_->GetTab(), 0);
    EXPECT_EQ(window_->GetStateIndex(), 1);
    EXPECT_EQ(Text(CD::kNameTitle), "Leo Left");
}

// Looks at files alone and needs neither world nor window, so it does not use the fixture.
TEST(CandidateDetailsContent, PackAndUnknownPortraitAreShipped)
{
    ASSERT_TRUE(fs::exists(contentDir() / "Screens" / "CandidateDetailsWnd.kvpack"));
    const std::string ini = readFile(sourceDir() / "tools" / "layouts" / "screens" / "CandidateDetailsWnd" / "package.ini");
    // The line break in the search text makes the name match to its end; without it "OBJID Tab"
    // would also be found in "OBJID Tab2".
    for (const char* name : CD::kControlNames) EXPECT_NE(ini.find(std::string("OBJID ") + name + "\n"), std::string::npos) << name;
    // The window falls back to this picture when a candidate cannot be read, so the file has to be
    // among the content.
    EXPECT_TRUE(fs::exists(contentDir() / "Gfx" / "Candidate_Images" / "UnknownPort.png"));
}

}   // namespace
