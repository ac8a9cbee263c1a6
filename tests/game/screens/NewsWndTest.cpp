// The news window from its shipped packs and texts over a small campaign world: the archive listed
// in order per week and for every week, rows tinted by their owner's party (grey for none), the
// scenario's logo for the race's standing, the week spinner between week 1 and the last finished
// week, the detail view each kind of item gets, the "ShowNews" option written back, and the
// presenter handing its news to the window. Clicks go through the window layer.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/PushButton.h"
#include "engine/ui/classEFFrame.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/CScenario.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/CStateRenderNode.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CNewsItemEntry.h"
#include "game/screens/CNewsWnd.h"
#include "game/screens/CScreensPresenter.h"
#include "game/screens/ShowNewsMirror.h"
#include "game/screens/NumberFormat.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameMessages.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

// Supplies the shell functions the window links against, a window subclass that records mode
// changes and reads preferences from a temporary file, and a fixture that builds a two-player
// campaign around it. The tests put items into the window's archive, directly, through the
// presenter or from a saved game, let Fill turn them into list rows, and then read the rows, texts
// and pictures back from the controls. The string table, pack manager, game and world are globals,
// so SetUp installs them before the window loads its layout and TearDown takes them away after the
// window is deleted.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

using namespace bxtest;

namespace {

using NW = CNewsWnd;

// Replaces the window's two ways out to the shell: an action mode is noted instead of carried out,
// and preferences come from whatever file the test sets.
class RecordingNews : public CNewsWnd {
public:
    using CNewsWnd::CNewsWnd;
    std::vector<int32_t> modes;
    // Borrowed from the fixture and null until SetUp assigns it. The second window made in
    // ALoadedArchiveReplacesTheListedItems leaves it null.
    PrefsFile* prefs = nullptr;

protected:
    void SetActionMode(int32_t mode) override { modes.push_back(mode); }
    PrefsFile* Preferences() override { return prefs; }
};

// Derives each text and path from the caption, so a check can tell which field reached which
// control: "ad" gives the headline "Headline ad" and the picture "Gfx\pictures\ad.png". It returns
// the pointer it was given, so a call can be nested in AddNewsItem. A player of -1 stands for no
// player.
CNewsItem* Item(CNewsItem* item, int32_t week, int32_t player, const std::string& caption, int32_t state = 0)
{
    item->SetTime(week, 0);
    item->SetPlayer(player);
    item->SetCaption(caption);
    item->SetSubject("Headline " + caption);
    item->SetStory("Story " + caption);
    item->SetIconImage("Gfx\\icons\\" + caption + ".png");
    item->SetImage("Gfx\\pictures\\" + caption + ".png");
    item->SetState(state);
    return item;
}

class NewsWindow : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(CreatePackManager(&packs_, false));
        SetGlobalPackManager(packs_);
        RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), false);
        ASSERT_EQ(strings_.LoadFile((contentDir() / "Data" / "English" / "NewsWnd.str").string().c_str()), S_OK);
        // The global points into this fixture, so TearDown must reset it before the table is
        // destroyed.
        standins::g_strings = &strings_;
        CreateGame();
        InitializeWorld();
        world_ = GetWorld();
        world_->ResetCampaign();
        auto* scenario = new CScenario();
        // The fixture holds its own reference while it fills the scenario in. After the Release
        // below, the world's reference keeps the scenario alive.
        scenario->AddRef();
        scenario->scenarioImage = "Modern.png";
        // The range covers the structure types 2, 4 and 9 that EachKindOfItemGetsItsView gives its
        // headquarters items.
        for (int32_t slot = 1; slot <= 9; ++slot) scenario->SetStructureModel(slot, "HQ.x");
        world_->SetScenario(scenario);
        scenario->Release();
        auto* map = map_ = new TestStateMap();
        // Ohio becomes state 0 and Iowa state 1. The detail view test relies on 1 being on the map
        // and 9 being outside it.
        map->AddState(new TestState("Ohio", 1000, 40, 45, 15, 18));
        map->AddState(new TestState("Iowa", 500, 40, 45, 15, 6));
        world_->SetStateMap(map);
        // The side serves as both player index and party, so the two players have different
        // parties for the tint checks.
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = defs_.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetPoliticalParty(side);
            ASSERT_NE(world_->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0), nullptr);
        }
        // With week 4 running, week 3 is the last finished one and thus the spinner's upper end.
        world_->SetCurrentWeek(4);
        prefs_ = std::make_unique<PrefsFile>((dir_.path() / "Prefs.ini").string().c_str(), false);
        news_ = new RecordingNews(root_);
        // Set before the first Show, which reads the "ShowNews" setting.
        news_->prefs = prefs_.get();
        news_->LoadLayout();
        ASSERT_TRUE(news_->IsReady());
        // Starts hidden, so a test's Show is a real change of state. Tests that just fill the list
        // and read controls leave the window hidden.
        news_->Hide(0);
    }
    void TearDown() override
    {
        // The window goes first, while the world, strings and packs it draws on still exist.
        // Scenario and map are then detached before the world itself is deleted.
        root_->DeleteAllChildren();
        world_->ResetCampaign();
        world_->SetScenario(nullptr);
        world_->SetStateMap(nullptr);
        DeleteWorld();
        DestroyGame();
        standins::g_strings = nullptr;
        WindowFixture::TearDown();
        SetGlobalPackManager(nullptr);
    }
    // Weeks 1, 2, 2, 3: a plain item of player 0, a game-status item and an ad of player 1, an
    // item of no player.
    void AddWeeks()
    {
        news_->AddNewsItem(Item(new CNewsItem, 1, 0, "first"));
        // The campaign has players 0 and 1, so index 5 names nobody and its row has to fall back
        // to grey.
        news_->AddNewsItem(Item(new CGameStatusNewsItem, 2, 5, "status"));
        news_->AddNewsItem(Item(new CAdNewsItem, 2, 1, "ad"));
        news_->AddNewsItem(Item(new CNewsItem, 3, -1, "nobody"));
    }
    std::string Text(int32_t control) { return news_->GetControl(control)->GetText(); }
    // Looks at the control's own flag and not at its parents, so the answer holds even while the
    // whole window is hidden.
    bool Visible(int32_t control) { return !(news_->GetControl(control)->GetFlags() & MWinFlag::Hidden); }
    // Returns the news rows in list order, skipping entries of other types, and nothing when there
    // is no list. The list owns the rows, so tests ask again after a Fill instead of keeping old
    // pointers.
    std::vector<CNewsItemEntry*> Rows()
    {
        std::vector<CNewsItemEntry*> rows;
        CCustomListBox* list = news_->GetList();
        if (!list) return rows;
        for (CCustomListBoxEntry* entry : list->GetEntries())
            if (auto* row = dynamic_cast<CNewsItemEntry*>(entry)) rows.push_back(row);
        return rows;
    }
    // Sends the whole sequence of a real click to the middle of the control: a rectangle from 100
    // to 140 is hit at 120. The messages go to the window layer and not to the control, so the
    // window has to be shown first.
    void Click(MWin* control)
    {
        const RECT r = control->GetScreenRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        // Keeps the host's cursor position in step with the coordinates carried by the messages.
        host_.mouse = {x, y};
        Mouse(MWinMsg::MouseMove, x, y);
        Mouse(MWinMsg::LeftDown, x, y);
        Mouse(MWinMsg::LeftUp, x, y);
        Mouse(MWinMsg::LeftClick, x, y);
    }
    // Gives -1 when the control is missing or is no PushButton, which no expected value of 0 or 1
    // can match.
    int32_t Checked()
    {
        auto* box = dynamic_cast<PushButton*>(news_->GetControl(NW::kShowNewsCheck));
        return box ? box->IsChecked() : -1;
    }
    void Click(int32_t control) { Click(news_->GetControl(control)); }
    // Works out the expected tint from the world's own party colour, so the tests hold no colour
    // values for the parties.
    static uint32_t Party(classWorld* world, int32_t party)
    {
        std::array<float, 4> c{};
        world->GetPartyColor(party, c);
        return PackColorFractions(c[0], c[1], c[2], c[3]);
    }

    IKVPackManager* packs_ = nullptr;
    StringTableManager strings_;
    classWorld* world_ = nullptr;
    // Kept under its concrete type so that a test can add an issue after SetUp.
    TestStateMap* map_ = nullptr;
    // A deque does not move its elements when it grows at the end, so the address given to
    // CreatePlayer for the first side stays valid when the second is added.
    std::deque<classCandidateFromFile> defs_;
    TempDir dir_;
    // Declared after dir_ and therefore destroyed before it, while the directory still exists.
    std::unique_ptr<PrefsFile> prefs_;
    // Owned by root_, which deletes it along with its other children.
    RecordingNews* news_ = nullptr;
};

TEST_F(NewsWindow, FillsOneWeekOrEveryWeekInArrivalOrderWithTintedRows)
{
    AddWeeks();
    news_->Fill(2);
    std::vector<CNewsItemEntry*> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->GetItem()->GetCaption(), "status");
    EXPECT_EQ(rows[1]->GetItem()->GetCaption(), "ad");
    EXPECT_EQ(Text(NW::kWeekTitle), "Week 2");
    EXPECT_EQ(Text(NW::kListTitle), "Headlines");
    // A player index with no player in the campaign is grey; the race's standing shows the logo.
    EXPECT_EQ(rows[0]->GetColour(), 0xFFBFBFBFu);
    // The item has an icon of its own, "Gfx\icons\status.png", so this also shows that the logo
    // takes precedence over it.
    EXPECT_EQ(dynamic_cast<classEFFrame*>(rows[0]->GetControl(CNewsItemEntry::kPicture))->GetPictureName(),
              "Gfx\\Logos\\Modern.png");
    EXPECT_EQ(rows[1]->GetColour(), Party(world_, world_->GetPlayer(1)->GetParty()));
    EXPECT_EQ(std::string(rows[1]->GetControl(CNewsItemEntry::kTitle)->GetText()), "ad");
    EXPECT_EQ(dynamic_cast<classEFFrame*>(rows[1]->GetControl(CNewsItemEntry::kPicture))->GetPictureName(),
              "Gfx\\icons\\ad.png");
    EXPECT_EQ(rows[1]->GetControl(CNewsItemEntry::kTint)->GetColor(), rows[1]->GetColour());
    // The first row is chosen.
    EXPECT_EQ(news_->GetShownItem(), rows[0]->GetItem());
    EXPECT_EQ(Text(NW::kHeadline), "Headline status");

    // A week of -1 lists the items of all weeks.
    news_->Fill(-1);
    rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    const char* order[] = {"first", "status", "ad", "nobody"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rows[i]->GetItem()->GetCaption(), order[i]);
    EXPECT_EQ(rows[0]->GetColour(), Party(world_, world_->GetPlayer(0)->GetParty()));
    // Index -1 gets the same grey as the unused index 5 above.
    EXPECT_EQ(rows[3]->GetColour(), 0xFFBFBFBFu);
    EXPECT_EQ(Text(NW::kWeekTitle), "Every Week");
}

TEST_F(NewsWindow, AnEmptyWeekShowsTheLogoAndNoTexts)
{
    AddWeeks();
    // Fills a week that has items first, so that the empty week has rows, texts and a shown item
    // to clear.
    news_->Fill(2);
    news_->Fill(7);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(news_->GetShownItem(), nullptr);
    for (int32_t control : {NW::kHeadline, NW::kStory, NW::kItemTitle}) EXPECT_EQ(Text(control), "") << control;
    EXPECT_EQ(news_->GetPictureName(), "Gfx\\Logos\\Modern.png");
    EXPECT_TRUE(Visible(NW::kPictureContainer));
    EXPECT_FALSE(Visible(NW::kView));
}

TEST_F(NewsWindow, TheSpinnerStaysBetweenWeekOneAndTheLastFinishedWeek)
{
    AddWeeks();
    news_->Fill(-1);
    news_->Show();   // as the popup shows it: every week listed, the spinner at week 3
    EXPECT_EQ(Text(NW::kWeekTitle), "Every Week");
    EXPECT_EQ(news_->GetDisplayedWeek(), 3);
    // Already at the upper end, so this click must change neither the week nor the list. A refill
    // for week 3 would leave one row instead of four.
    Click(NW::kWeekUp);
    EXPECT_EQ(news_->GetDisplayedWeek(), 3);
    EXPECT_EQ(Rows().size(), 4u);   // nothing was filled again
    // Three clicks down from week 3 reach 2, then 1, and the last one is held at 1.
    const int32_t expected[] = {2, 1, 1};
    for (int32_t week : expected) {
        Click(NW::kWeekDown);
        EXPECT_EQ(news_->GetDisplayedWeek(), week);
        EXPECT_EQ(Text(NW::kWeekTitle), "Week " + std::to_string(week));
    }
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->GetItem()->GetCaption(), "first");
    Click(NW::kWeekUp);
    EXPECT_EQ(news_->GetDisplayedWeek(), 2);
    Click(NW::kDoneButton);
    // The done button asks for action mode 0, once.
    EXPECT_EQ(news_->modes, (std::vector<int32_t>{0}));
}

TEST_F(NewsWindow, ChoosingARowShowsItsDetails)
{
    AddWeeks();
    news_->Fill(2);
    news_->Show();
    std::vector<CNewsItemEntry*> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // Fill has already chosen the first row, so the second is clicked to see a change.
    Click(rows[1]);
    EXPECT_EQ(news_->GetList()->GetSelectedEntry(), rows[1]);
    EXPECT_EQ(news_->GetShownItem(), rows[1]->GetItem());
    EXPECT_EQ(Text(NW::kHeadline), "Headline ad");
    EXPECT_EQ(Text(NW::kStory), "Story ad");
    EXPECT_EQ(Text(NW::kItemTitle), "Advertisement");
    EXPECT_TRUE(Visible(NW::kAdCopy));
    EXPECT_EQ(news_->GetPictureName(), "Gfx\\pictures\\ad.png");
    // Going back to the status item must hide the ad copy again. It also shows its caption as
    // title, where the ad had the fixed text "Advertisement".
    Click(rows[0]);
    EXPECT_FALSE(Visible(NW::kAdCopy));
    EXPECT_EQ(Text(NW::kItemTitle), "status");
}

TEST_F(NewsWindow, EachKindOfItemGetsItsView)
{
    // The flags name the one area of the three that is visible for the item. The picture name is
    // compared just for the cases that show a picture, so the others leave it empty.
    struct Case {
        CNewsItem* item;
        bool view, speech, picture;
        std::string pictureName;
        float range;
    };
    // Three structure types for three camera distances: type 4 expects 72, type 2 expects 82 and
    // type 9 expects 92.
    auto* hqSmall = new CHQUpgradeNewsItem;
    hqSmall->SetStructureType(4);
    auto* hqMiddle = new CHQUpgradeNewsItem;
    hqMiddle->SetStructureType(2);
    auto* hqLarge = new CHQUpgradeNewsItem;
    hqLarge->SetStructureType(9);
    // The same extra value of 3 goes to an instant item and a plain one. It turns the plain item
    // into an activist's with a view, while the instant item keeps its picture.
    auto* instant = new CInstantNewsItem;
    instant->SetExtra(3);
    auto* activist = new CNewsItem;
    activist->SetExtra(3);
    auto* noPicture = new CNewsItem;
    const std::vector<Case> cases = {
        {new CNewsItem, false, false, true, "Gfx\\pictures\\plain.png", 72.0f},
        {noPicture, false, false, true, "Gfx\\Logos\\Modern.png", 72.0f},
        {new CAdNewsItem, false, false, true, "Gfx\\pictures\\plain.png", 72.0f},
        {new CCampaignNewsItem, false, true, false, "", 72.0f},
        {hqSmall, true, false, false, "", 72.0f},
        {hqMiddle, true, false, false, "", 82.0f},
        {hqLarge, true, false, false, "", 92.0f},
        {new CInterviewNewsItem, false, false, true, "Gfx\\pictures\\plain.png", 72.0f},
        {new CFundraiserNewsItem, true, false, false, "", 175.0f},
        {new CGameStatusNewsItem, false, false, true, "Gfx\\pictures\\plain.png", 72.0f},
        {instant, false, false, true, "Gfx\\pictures\\plain.png", 72.0f},
        {activist, true, false, false, "", 72.0f},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        Item(c.item, 1, 0, "plain", 1);
        // Item gives each item a picture, so it is removed afterwards. Without one the scenario's
        // logo has to appear.
        if (c.item == noPicture) noPicture->SetImage("");
        // The archive takes the item over, and ShowItem then displays it directly without any row
        // being filled.
        news_->AddNewsItem(c.item);
        news_->ShowItem(c.item);
        SCOPED_TRACE(n++);
        EXPECT_EQ(Visible(NW::kView), c.view);
        EXPECT_EQ(Visible(NW::kSpeechView), c.speech);
        EXPECT_EQ(Visible(NW::kPictureContainer), c.picture);
        if (c.picture) {
            EXPECT_EQ(news_->GetPictureName(), c.pictureName);
        }
        // Checked for picture items too, so a distance left from the item before is noticed: the
        // interview follows a headquarters at 92 and must be back at 72.
        EXPECT_EQ(news_->GetCameraRange(), c.range);
        EXPECT_EQ(news_->GetStateNode()->GetStateIndex(), 1);
    }
    // An activist's item stands the activist's figure, read from the installation's configuration.
    InstallContentFactories();
    // The figure needs these factories and services, so they are installed before the activist is
    // shown a second time. In the loop above it was shown without them, and just its areas, range
    // and state were checked.
    InstallCandidateCreators();
    RegisterCandidateGraphicServices();
    news_->ShowItem(activist);
    EXPECT_EQ(news_->GetGraphicName(), "NewsWnd_CandidateGraphic");
    UnregisterCandidateGraphicServices();
    // A speech's stage shows its issue's ad picture.
    auto* issue = new TestIssue("EDUCATION", false, 20, 0);
    issue->SetImage("Education");
    map_->AddIssue(issue);
    CampaignPayload record;
    // Matches the tag of the issue added to the map, whose image "Education" becomes
    // "Ad_Education_G.png".
    record.issue = "EDUCATION";
    auto* speech = new CCampaignNewsItem;
    speech->SetupFromSpeech(record);
    news_->AddNewsItem(speech);
    news_->ShowItem(speech);
    EXPECT_EQ(news_->GetStageBackdrop(), "gfx\\Ad_Images\\Ad_Education_G.png");
    // The campaign item from the table was never set up from a speech, so the backdrop of the
    // previous item must be cleared.
    news_->ShowItem(cases[3].item);   // no issue
    EXPECT_EQ(news_->GetStageBackdrop(), "");
    // A state outside the map hides the state.
    news_->ShowItem(Item(noPicture, 1, 0, "plain", 9));
    EXPECT_EQ(news_->GetStateNode()->GetStateIndex(), -1);
}

TEST_F(NewsWindow, TheActivistFiguresTable)
{
    // Receives the figure's slot list, where -1 follows the last slot: kind 11 has 5 and 7.
    const int32_t* slots = nullptr;
    EXPECT_STREQ(NW::ActivistFigure(11, &slots), "Agent_Cheerleader.candidatecfgxml");
    EXPECT_EQ(slots[0], 5);
    EXPECT_EQ(slots[1], 7);
    EXPECT_EQ(slots[2], -1);
    EXPECT_STREQ(NW::ActivistFigure(19, &slots), "Agent_Intimidator.candidatecfgxml");
    EXPECT_EQ(slots[0], 0);
    // Kinds without a figure, the invalid -1 among them, return null.
    for (int32_t kind : {2, 4, 10, 20, 21, 22, 24, -1}) EXPECT_EQ(NW::ActivistFigure(kind, &slots), nullptr) << kind;
}

TEST_F(NewsWindow, TheShowNewsOptionIsReadFlippedAndWritten)
{
    std::vector<int32_t> mirrored;
    static std::vector<int32_t>* seen = nullptr;
    // The hook's lambda captures nothing and reaches this run's vector through the static pointer.
    seen = &mirrored;
    ShowNewsMirrorHook() = [](int32_t on) { seen->push_back(on); };
    news_->Show();   // a missing setting reads as on
    EXPECT_EQ(news_->GetShowNews(), 1);
    EXPECT_EQ(Checked(), 1);
    Click(NW::kShowNewsCheck);
    EXPECT_EQ(news_->GetShowNews(), 0);
    // The default of 7 is neither on nor off, so a setting that was never written would not pass
    // for 0.
    EXPECT_EQ(prefs_->ReadInt("GameOptions", "ShowNews", 7), 0);
    EXPECT_EQ(Checked(), 0);
    // Hiding and showing makes the window read the stored value again instead of relying on what
    // it remembers.
    news_->Hide();
    news_->Show();
    EXPECT_EQ(news_->GetShowNews(), 0);
    Click(NW::kShowNewsCheck);
    EXPECT_EQ(prefs_->ReadInt("GameOptions", "ShowNews", 7), 1);
    // One entry for each click and none for the two calls of Show, so the mirror hears of changes
    // and not of reads.
    EXPECT_EQ(mirrored, (std::vector<int32_t>{0, 1}));
    // The vector the lambda writes to ends with this test, so the hook must not outlive it.
    ShowNewsMirrorHook() = nullptr;
}

TEST_F(NewsWindow, ALoadedArchiveReplacesTheListedItems)
{
    AddWeeks();
    news_->Fill(-1);
    ASSERT_NE(news_->GetShownItem(), nullptr);
    // What a loaded game's archive does: the listed items go, the rows and the details with them.
    CNewsArchive::Items loaded;
    loaded.emplace_back(Item(new CNewsItem, 1, 0, "loaded"));
    news_->GetArchive().Restore(std::move(loaded));
    // No Fill comes in between: replacing the archive's items has to clear rows and details by
    // itself, since they refer to the old items.
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(news_->GetShownItem(), nullptr);
    EXPECT_EQ(Text(NW::kHeadline), "");
    news_->Fill(-1);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->GetItem()->GetCaption(), "loaded");
    // A second window keeps its own archive and takes nothing over.
    auto* second = new RecordingNews(root_);
    EXPECT_EQ(FindNewsWnd(), news_);
    // The presenter finds the first window, whose archive grows from the one loaded item to two.
    CScreensPresenter(nullptr).AddNewsItem(Item(new CNewsItem, 2, 0, "later"));
    EXPECT_EQ(news_->GetArchive().GetCount(), 2u);
    EXPECT_EQ(second->GetArchive().GetCount(), 0u);
}

// The window's own archive inside a whole saved game: what the presenter handed it is written
// with the game, a loaded game puts it back item by item in place of what came since, and the
// loaded game saves to the same bytes again.
TEST_F(NewsWindow, ItsArchiveComesBackWithASavedGame)
{
    CScreensPresenter presenter(nullptr);
    presenter.AddNewsItem(Item(new CNewsItem, 1, 0, "first"));
    presenter.AddNewsItem(Item(new CGameStatusNewsItem, 2, 5, "status"));
    presenter.AddNewsItem(Item(new CAdNewsItem, 2, 1, "ad"));
    presenter.AddNewsItem(Item(new CNewsItem, 3, -1, "nobody"));
    // Writes the complete save into a string, so that two saves can be compared byte for byte.
    auto saveBytes = [&] {
        std::ostringstream out(std::ios::binary);
        world_->WriteSaveGame(out);
        return out.str();
    };
    const std::string saved = saveBytes();
    ASSERT_FALSE(saved.empty());

    // Comes after the save, so loading must drop it: five rows before, four items afterwards.
    presenter.AddNewsItem(Item(new CNewsItem, 3, 0, "after the save"));
    news_->Fill(-1);
    ASSERT_EQ(Rows().size(), 5u);
    ASSERT_TRUE(world_->LoadSaveGameBytes(reinterpret_cast<const uint8_t*>(saved.data()), saved.size()));
    const CNewsArchive& archive = news_->GetArchive();
    ASSERT_EQ(archive.GetCount(), 4u);
    const char* captions[] = {"first", "status", "ad", "nobody"};
    // The indexes 5 and -1 match no player, yet they have to come back unchanged.
    const int32_t weeks[] = {1, 2, 2, 3}, players[] = {0, 5, 1, -1};
    for (size_t i = 0; i < 4; ++i) {
        const CNewsItem* item = archive.GetItem(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetCaption(), captions[i]) << i;
        EXPECT_EQ(item->GetWeek(), weeks[i]) << i;
        EXPECT_EQ(item->GetPlayer(), players[i]) << i;
        EXPECT_EQ(item->GetStory(), std::string("Story ") + captions[i]) << i;
    }
    // The items must return as their own classes, because the class decides which details the
    // window shows.
    EXPECT_NE(dynamic_cast<const CGameStatusNewsItem*>(archive.GetItem(1)), nullptr);
    EXPECT_NE(dynamic_cast<const CAdNewsItem*>(archive.GetItem(2)), nullptr);
    // The rows went with the replaced items; the week lists the loaded ones.
    EXPECT_TRUE(Rows().empty());
    news_->Fill(2);
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[1]->GetItem()->GetCaption(), "ad");
    // Catches a loss or change in the written data that the field checks above do not look at.
    EXPECT_EQ(saveBytes(), saved);
}

TEST_F(NewsWindow, ThePresenterHandsItsNewsToTheWindow)
{
    // Whoever else keeps the items hears of each letting go while they still exist.
    static int releasings = 0;
    // The counter is static so that the captureless hook can reach it, and it is reset in case the
    // test runs more than once in a process.
    releasings = 0;
    CScreensPresenter::SetNewsReleasingHook([] { ++releasings; });
    CScreensPresenter presenter(nullptr);
    presenter.AddNewsItem(Item(new CNewsItem, 1, 0, "handed"));
    ASSERT_EQ(news_->GetArchive().GetCount(), 1u);
    EXPECT_EQ(news_->GetArchive().GetItem(0)->GetCaption(), "handed");
    news_->Fill(-1);
    // Empties the window's archive and calls the hook once, however many items go.
    presenter.ClearCampaignPresentation();
    EXPECT_EQ(releasings, 1);
    EXPECT_EQ(news_->GetArchive().GetCount(), 0u);
    EXPECT_TRUE(Rows().empty());
    // The archive is already empty here, and the hook is still called.
    news_->GetArchive().Restore({});
    EXPECT_EQ(releasings, 2) << "a loaded game's archive";
    // Without the window the presenter frees what it is handed (the sanitizer run sees a leak).
    root_->DeleteAllChildren();
    // Deleting the children may leave the destruction pending. The flush completes it, and news_
    // must not be used from here on.
    MWin::FlushPendingDeletions();
    EXPECT_EQ(FindNewsWnd(), nullptr);
    EXPECT_EQ(releasings, 3) << "the window's items go with it";
    presenter.AddNewsItem(Item(new CNewsItem, 1, 0, "dropped"));
    // Clearing must also work when there is no window to clear.
    presenter.ClearCampaignPresentation();
    // Removed before TearDown, so later tests do not call into this one's counter.
    CScreensPresenter::SetNewsReleasingHook(nullptr);
}

} // namespace
