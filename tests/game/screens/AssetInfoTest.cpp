// The assets window from its shipped pack over a small campaign world and a real icon manager:
// which icons become rows under the filters, the selected map icon's row, the weekly totals and
// the stop/destroy button only for the side at the controls while the campaign runs, the
// structure descriptions by level, the picture's fallback to the candidate, and the kind-36
// payload.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/CMapIconManager.h"
#include "game/scene/MapIconData.h"
#include "game/screens/CAssetInfoEntry.h"
#include "game/screens/CAssetInfoWnd.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/LookUpScreens.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/screens/CMessageBox.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

// Tests the assets window as a join of two sources: the icon manager knows each icon's type and
// state, and the world holds an asset row under the same icon id. The fixture sets up packs,
// strings, world and icon manager before the window, since the window reads them all, and takes
// them down with the window first. Tests place icons, open the window for a side, send button
// events to its handler and read back the listed icon ids and texts. The filter and description
// rules are static and are tested without a window. The definitions here do nothing and satisfy
// the linker.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

using namespace bxtest;

namespace {

using AI = CAssetInfoWnd;
// Is joined with a control's id into one event word, which the window's handler reads as a press
// of that control.
constexpr uint32_t kPressed = 0x8020;

class AssetInfo : public WindowFixture {
public:
    // The layout has to be loaded before Initialize, and the list is checked after it because the
    // row helpers use it without a null check. A failed ASSERT here skips the test body.
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(CreatePackManager(&packs_, false));
        SetGlobalPackManager(packs_);
        RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), false);
        // Each entry is a table, a key and a text. "'s Assets" starts with the apostrophe because
        // it is appended to the candidate's name, and the %d is filled with the number that
        // belongs to the structure's level.
        const char* texts[][3] = {
            {"AssetInfoWnd", "Title", "Your Assets"}, {"AssetInfoWnd", "Stop", "Stop Ad"},
            {"AssetInfoWnd", "ListboxTitle", "'s Assets"}, {"MainWnd", "DestroyBtn", "Close Office"},
            {"Asset", "ConsultingOffice", "Consulting Office"}, {"Asset", "CampaignHQ", "Campaign HQ"},
            {"HeadquartersWnd", "HQDescription1", "A small headquarters."},
            {"HeadquartersWnd", "CODescription1", "Adds %d capital."},
            {"HeadquartersWnd", "CODescription2", "Adds %d capital."},
            {"HeadquartersWnd", "CODescription3", "Adds %d capital."},
        };
        for (const auto& t : texts) strings_.AddString(t[0], t[1], t[2]);
        standins::g_strings = &strings_;
        CreateGame();
        InitializeWorld();
        world_ = GetWorld();
        world_->ResetCampaign();
        auto* scenario = new CScenario();
        scenario->AddRef();
        world_->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        // The only state, so its index is 0, the one the placed icons use.
        map->AddState(new TestState("Ohio", 11500, 40, 45, 15, 18));
        world_->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = defs_.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetPoliticalParty(side);
            ASSERT_NE(world_->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0), nullptr);
        }
        // Side 0 is at the controls. Totals and the stop or destroy button are expected for this
        // side alone.
        world_->SetActivePlayer(0);
        // Week 3 of 10 means the campaign is running. One test moves on to week 11 to pass the
        // end.
        world_->SetCurrentWeek(3);
        world_->SetLastWeek(10);
        icons_ = new CMapIconManager();
        // The fixture keeps its own reference, so the manager stays valid until TearDown has
        // uninstalled it and releases it there.
        icons_->AddRef();
        InstallMapIconManager(icons_);
        window_ = new CAssetInfoWnd(root_);
        window_->LoadLayout();
        ASSERT_TRUE(window_->IsReady());
        window_->Initialize();
        ASSERT_NE(window_->GetList(), nullptr);
    }
    // The windows go first, while the icon manager and the world they read still exist. The
    // manager is uninstalled before its last release so that no global pointer to it is left.
    // World and game follow in the reverse order of their creation, and the pack manager is
    // uninstalled last.
    void TearDown() override
    {
        root_->DeleteAllChildren();
        InstallMapIconManager(nullptr);
        icons_->Release();
        world_->ClearAssets();
        world_->ResetCampaign();
        world_->SetScenario(nullptr);
        world_->SetStateMap(nullptr);
        DeleteWorld();
        DestroyGame();
        standins::g_strings = nullptr;
        WindowFixture::TearDown();
        SetGlobalPackManager(nullptr);
    }
    // An icon of the type in Ohio with its asset row.
    void Place(int32_t iconId, int32_t type)
    {
        MAP_ICON_DATA icon;
        icon.iconId = iconId;
        icon.iconType = type;
        icon.stateIndex = 0;
        // A failed ASSERT in a helper returns from the helper only, so the test goes on and
        // reports further mismatches from the missing icon.
        ASSERT_TRUE(icons_->AddIcon(icon));
        // The second argument is 0 even for icon 4, which is listed under side 1. The side
        // therefore follows from the icon's type and not from this call.
        ASSERT_TRUE(world_->AddAsset(iconId, 0));
    }
    // Gives the icon ids in list order, so comparing with it checks the order as well as the
    // content. Entries that are not asset rows are skipped by the cast.
    std::vector<int32_t> Rows()
    {
        std::vector<int32_t> out;
        CCustomListBox* list = window_->GetList();
        for (CCustomListBoxEntry* entry : list->GetEntries())
            if (auto* row = dynamic_cast<CAssetInfoEntry*>(entry)) out.push_back(row->GetAsset().GetIconId());
        return out;
    }
    int32_t SelectedIcon()
    {
        // No selected row is reported as -1, which no placed icon uses as its id.
        CAssetInfoEntry* row = window_->GetSelectedRow();
        return row ? row->GetAsset().GetIconId() : -1;
    }
    std::string Text(int32_t control) { return window_->GetControl(control)->GetText(); }
    bool Visible(int32_t control) { return !window_->GetControl(control)->IsHiddenInTree(); }
    int32_t Press(int32_t control)
    {
        return window_->HandleEvent(window_, MWinMsg::Word(kPressed, static_cast<uint32_t>(control)), 0, 0);
    }
    void Open(int32_t side)
    {
        // The side is set before the window is shown, so that the list is built for the right one.
        window_->SetPlayer(side);
        window_->Show();
    }

    IKVPackManager* packs_ = nullptr;
    StringTableManager strings_;
    classWorld* world_ = nullptr;
    // The players are created from the addresses of these definitions, and a deque leaves its
    // elements where they are when another is appended.
    std::deque<classCandidateFromFile> defs_;
    CMapIconManager* icons_ = nullptr;
    CAssetInfoWnd* window_ = nullptr;
};

// The three flags are the structures, ads and operatives filters. A kind that is listed needs its
// own filter on: type 7 disappears with ads off, 13 with structures off, and both 29 and 40 with
// operatives off. The other types stay out even with every filter on.
TEST(AssetInfoRules, OnlyOwnedKindsAreListedUnderTheirFilters)
{
    struct Case {
        int32_t type;
        bool structures, ads, operatives, listed;
    } cases[] = {
        {0, true, true, true, false},  {3, true, true, true, false},   // candidate tokens
        {7, true, true, true, true},   {7, true, false, true, false},  // ad
        {13, true, true, true, true},  {13, false, true, true, false}, // structure
        {29, true, true, true, true},  {29, true, true, false, false}, // agent
        {40, true, true, true, true},  {40, true, true, false, false}, // activist
        {34, true, true, true, false}, {36, true, true, true, false}, {38, true, true, true, false},
        {85, true, true, true, false}, {87, true, true, true, false}, {89, true, true, true, false},
    };
    for (const Case& c : cases) {
        MAP_ICON_DATA icon;
        icon.iconType = c.type;
        EXPECT_EQ(AI::Admits(icon, c.structures, c.ads, c.operatives), c.listed) << "type " << c.type;
    }
}

TEST(AssetInfoRules, StructureDescriptionsByKindAndLevel)
{
    // The levels do not have consecutive types: headquarters run 10, 14, 15, offices 16, 20, 21
    // and outreach centers 22, 26, 27. The number goes 1, 2, 4 over the levels of the last two
    // kinds and is 0 for headquarters.
    struct Case {
        int32_t type;
        const char* key;
        int32_t number;
    } cases[] = {
        {10, "HQDescription1", 0}, {14, "HQDescription2", 0}, {15, "HQDescription3", 0},
        {16, "CODescription1", 1}, {20, "CODescription2", 2}, {21, "CODescription3", 4},
        {22, "OCDescription1", 1}, {26, "OCDescription2", 2}, {27, "OCDescription3", 4},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that the 0 expected for headquarters proves the function wrote it.
        int32_t number = -1;
        EXPECT_STREQ(AI::StructureDescriptionKey(c.type, &number), c.key) << c.type;
        EXPECT_EQ(number, c.number) << c.type;
    }
    // Types 9 and 28 lie just outside the range of structures and get no key. A null number
    // pointer is accepted here.
    EXPECT_EQ(AI::StructureDescriptionKey(9, nullptr), nullptr);
    EXPECT_EQ(AI::StructureDescriptionKey(28, nullptr), nullptr);
}

TEST_F(AssetInfo, TheOwnSideListsItsAssetsWithTotalsAndTheSelectedIconsRow)
{
    // Side 0 (the first party) owns the second-party-free variants: 13 HQ, 21 office, 29 agent.
    Place(1, 13);
    Place(2, 21);
    Place(3, 29);
    Place(4, 10);   // the other side's headquarters
    // Selected on the map before the window opens, so the window has to find the row of icon 2 by
    // itself and not simply take the first.
    icons_->SelectIcon(2);
    Open(0);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(SelectedIcon(), 2);
    EXPECT_TRUE(Visible(AI::kTotalsArea));
    EXPECT_EQ(Text(AI::kTitle), "Your Assets");
    EXPECT_EQ(Text(AI::kListTitle), "Leo Left's Assets");
    EXPECT_EQ(Text(AI::kSelectionTitle), "Ohio, Consulting Office");
    // Type 21 is the third office level: its key is CODescription3 and its number 4, which fills
    // the %d.
    EXPECT_EQ(Text(AI::kSelectionDetails), "Adds 4 capital.");
    EXPECT_TRUE(Visible(AI::kActionButton));
    EXPECT_EQ(Text(AI::kActionButton), "Close Office");
    EXPECT_TRUE(window_->IsControlChecked(AI::kTab1));
    // The view frames a model that finishes loading later on the frame's own update, not on the
    // player's next input.
    EXPECT_TRUE(window_->IsInFrameUpdates());

    // Headquarters off: the office row stays selected; everything off empties the list.
    Press(AI::kFilterStructures);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{3}));
    Press(AI::kFilterOperatives);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(window_->GetSelectedRow(), nullptr);
    EXPECT_FALSE(Visible(AI::kActionButton));
    // Operatives are still off from the press before, so icon 3 stays out while the two structures
    // return.
    Press(AI::kFilterStructures);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(SelectedIcon(), 2);
    // Showing again turns every filter back on.
    window_->Hide(0);
    window_->Show();
    EXPECT_EQ(Rows(), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(AssetInfo, ARowChosenInTheListBecomesTheSelection)
{
    // No icon is selected on the map in this test, so the selection checked at the end can only
    // come from the list.
    Place(1, 13);
    Place(2, 21);
    Open(0);
    CCustomListBox* list = window_->GetList();
    // The entry is found by its icon id and not by its position, so the test does not depend on
    // how the rows are sorted.
    CCustomListBoxEntry* office = nullptr;
    for (CCustomListBoxEntry* entry : list->GetEntries())
        if (auto* row = dynamic_cast<CAssetInfoEntry*>(entry); row && row->GetAsset().GetIconId() == 2) office = entry;
    ASSERT_NE(office, nullptr);
    // The row tells the window under its own id, as a click on it does.
    list->SelectEntry(office, 1);
    EXPECT_EQ(SelectedIcon(), 2);
    EXPECT_EQ(Text(AI::kSelectionTitle), "Ohio, Consulting Office");
}

TEST_F(AssetInfo, TheOtherSideShowsNoTotalsAndNoButton)
{
    Place(4, 10);
    Place(1, 13);
    Open(0);
    // The second tab switches the window to side 1 and rebuilds the list, which leaves out side
    // 0's headquarters.
    Press(AI::kTab2);
    EXPECT_EQ(window_->GetPlayer(), 1);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{4}));
    EXPECT_FALSE(Visible(AI::kTotalsArea));
    EXPECT_FALSE(Visible(AI::kActionButton));
    EXPECT_EQ(Text(AI::kListTitle), "Rita Right's Assets");
    // Type 10 is the first headquarters level, whose text has no number to fill in.
    EXPECT_EQ(Text(AI::kSelectionDetails), "A small headquarters.");
    EXPECT_TRUE(window_->IsControlChecked(AI::kTab2));
    EXPECT_FALSE(window_->IsControlChecked(AI::kTab1));
}

TEST_F(AssetInfo, AfterTheLastWeekThereIsNoButtonAndWithoutAssetsTheCandidateIsShown)
{
    Place(1, 13);
    // The last week is 10, so 11 lies past the end. The row is still listed for its owner, but
    // there is nothing left to close.
    world_->SetCurrentWeek(11);
    Open(0);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{1}));
    EXPECT_FALSE(Visible(AI::kActionButton));
    // The view's distance depends on the kind of asset: 72 for this headquarters, against 45 for
    // the ad in the test below.
    EXPECT_EQ(window_->GetCameraRange(), 72.0f);

    // The icon itself stays in the manager. The list must still come out empty, because a row
    // needs the world's asset as well as the icon.
    world_->ClearAssets();
    Open(0);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(window_->GetSelectedRow(), nullptr);
    EXPECT_EQ(Text(AI::kSelectionTitle), "");
}

TEST_F(AssetInfo, StoppingAnAdOnlyAsksTheGame)
{
    // The name is stored under ad type 1, the type of the record below, and so becomes the title
    // of the selection.
    world_->GetScenario()->SetAdName(1, "Radio Spot");
    AdRecord record;
    record.ownerSide = 0;
    record.subjectSide = 0;
    record.type = 1;
    record.positive = 1;
    // The ad's id 77 is also the icon's ownerId, and that is how the window gets from the icon to
    // the ad. Place does not set an owner, so the icon is built by hand here.
    world_->AddAd(record, 77);
    MAP_ICON_DATA icon;
    icon.iconId = 5;
    icon.iconType = 7;
    icon.stateIndex = 0;
    icon.ownerId = 77;
    ASSERT_TRUE(icons_->AddIcon(icon));
    ASSERT_TRUE(world_->AddAsset(5, 0));
    Open(0);
    ASSERT_EQ(Rows(), (std::vector<int32_t>{5}));
    EXPECT_EQ(Text(AI::kSelectionTitle), "Radio Spot");
    EXPECT_TRUE(Visible(AI::kActionButton));
    EXPECT_EQ(Text(AI::kActionButton), "Stop Ad");
    EXPECT_TRUE(Visible(AI::kAdCopy));
    EXPECT_EQ(window_->GetCameraRange(), 45.0f);
    // The ad and its row stay until the game's confirmed deletion is applied on every machine.
    Press(AI::kActionButton);
    EXPECT_NE(world_->FindAd(77), nullptr);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{5}));
    // Ads off: the ad's row goes and the details' ad lines with it.
    Press(AI::kFilterAds);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(AssetInfo, ThePopupPayloadNamesTheSide)
{
    CBXPopupManager popups;
    RegisterAssetInfo(&popups, window_);
    Place(4, 10);
    auto* payload = new CBXMessageData;
    payload->AddRef();
    // The payload's object is the side to show. Side 1 is not the active one, so the window cannot
    // have picked it by default.
    payload->SetObject(1);
    PopupRequest request = PopupRequest::InitWithKind(AI::kPopupKind);
    request.SetData(payload);
    popups.QueueRequest(request, 0);
    // The request and the test each give up their reference once the request is queued. The queue
    // must hold its own, since the payload is read only when the request is shown.
    request.ReleaseData();
    payload->Release();
    popups.ShowRequest(0);
    EXPECT_EQ(window_->GetPlayer(), 1);
    EXPECT_FALSE(window_->IsHiddenInTree());
    EXPECT_EQ(Rows(), (std::vector<int32_t>{4}));
    EXPECT_EQ(FindAssetInfoWnd(), window_);
    // Takes the window out of the popup table before the fixture deletes it.
    popups.SetKindWindow(AI::kPopupKind, nullptr);
}

} // namespace
