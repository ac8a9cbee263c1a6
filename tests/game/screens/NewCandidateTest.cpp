// The candidate set-up's editing pages from their shipped packs and tables over a small world:
// the point budget, the trait and core rows, the page's combos, gender and names, the issue
// platform, saving through Ready and candidates from files edited by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FileIndex.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/Slider.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CScenario.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CMessageBoxData.h"
#include "game/screens/CNewCandidateStatEntry.h"
#include "game/screens/CNewCandidateWnd.h"
#include "game/screens/CNewCoreCandidateStatEntry.h"
#include "game/screens/CNewIssueListEntry.h"
#include "game/screens/CNewIssueListWnd.h"
#include "game/screens/CSelectCandidateEntryWnd.h"
#include "game/screens/CSelectCandidateWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/GameFlowServices.h"
#include "support/TempDir.h"
#include "game/campaign/classAd.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/screens/CandidateSetupSounds.h"
#include "tests/game/screens/FrontEndFixture.h"
#include "tests/support/TestPaths.h"

using namespace bxtest;

namespace {

// What the set-up's outward calls were given, written by the callbacks SetUp installs. It is
// global because those callbacks capture nothing, and SetUp empties it for each test.
struct Recorded {
    std::vector<int32_t> appearanceGenders;
    std::vector<std::string> editorShown;
} g;

// The campaign code gets a presenter to call, and whatever it reports is dropped.
class NullPresenter : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem*) override {}
    void QueuePopup(int32_t, CMessageData*) override {}
    void QueuePopupWithOption(int32_t, int32_t, CMessageData*) override {}
};

class NullFlow : public IGameFlowServices {
public:
    void ShowTutorialTip(int32_t) override {}
};

// Base names of the layout packs for the set-up, its pages, their list rows and the message box.
// SetUp turns each one into a path under Screens and adds it to the file index.
const char* const kPacks[] = {"SelectCandidateWnd", "SelectCandidateEntryWnd", "CandidateStatsWnd", "CandidateStatsEntry",
                              "SelectIssueListEntry", "CandidateSetupWnd", "NewCandidateWnd", "NewCandidateStatEntry",
                              "NewCoreCandidateStatEntry", "NewIssueListWnd", "NewIssueListEntry", "MessageBox"};

// Six traits, two of them "ADVANTAGE" ones, a scale modifier and three issues.
TestStateMap* MakeMap(const std::vector<const char*>& traits)
{
    // States are numbered in the order they are added, so Ohio, Iowa and Utah are 0, 1 and 2. The
    // second TestIssue argument tells a trait (true) from a platform issue (false). The display
    // text equals the name, which lets the tests look rows up by label.
    auto* map = new TestStateMap();
    for (const char* state : {"Ohio", "Iowa", "Utah"}) map->AddState(new TestState(state, 100, 50, 50, 0, 3));
    for (const char* issue : {"TAXES", "GUNS", "SCHOOLS"}) map->AddIssue(new TestIssue(issue, false, 5, 0))->SetDisplay(issue);
    for (const char* trait : traits) map->AddTrait(new TestIssue(trait, true, 5, 0))->SetDisplay(trait);
    return map;
}

// The seventh name is the scale modifier. It has no row and adds nothing to the budget, so this
// map gives 5 x 6 + 40 = 70 points.
const std::vector<const char*> kSixTraits = {"CHARISMA", "HONESTY", "INTELLECT", "LEADERSHIP", "HOME_ADVANTAGE",
                                             "MEDIA_ADVANTAGE", "__ADCOSTSCALE"};

// Runs the real set-up window with its pages against a small world and a temporary user folder.
// Refused names are not shown as boxes here: the requests stay in the popup queue, where Boxes()
// reads them.
class NewCandidateTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        g = Recorded{};
        for (const char* table : {"CandidateSetupWnd.str", "SelectCandidateWnd.str", "CandidateStatsWnd.str",
                                  "CandidateDetailsWnd.str", "Common.str", "Errors.str", "GameSetupWnd.str",
                                  "MainWnd.str", "NewCandidateWnd.str", "NewIssueListWnd.str"})
            LoadTable(table);
        for (const char* pack : kPacks) {
            const std::string path = (contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string();
            GetGlobalFileIndex().AddFile(GetGlobalFileIndex().MakeKey(path.c_str()).c_str(), path.c_str(), FILEINDEX_TAG_ALL, true);
        }
        // The index, this switch and the layout cache are global. TearDown puts them back, and the
        // cache is cleared here too so that no layout from an earlier test is used.
        GetGlobalFileIndex().findByFileName = true;
        ClearLayoutCache();
        std::filesystem::create_directories(user.path() / "Candidates");
        contenttest::UseFolders(contentDir().string(), user.str());
        // Candidates are saved under the temporary folder, so the tests can look at the written
        // files and leave none behind.
        contenttest::Folders().candidates = (user.path() / "Candidates").string();
        prefs = std::make_unique<PrefsFile>((user.path() / "Prefs.ini").string().c_str(), false);
        contenttest::SetPreferences(prefs.get());
        SetCampaignPresenter(&presenter);
        SetGameFlowServices(&flow);
        CandidateSetupLink& link = GetCandidateSetupLink();
        // The link's actions are replaced by recorders, so no appearance is loaded and no editor
        // opens. A null candidate is recorded as gender -1.
        link.loadAppearance = [](classCandidateFromFile* c) { g.appearanceGenders.push_back(c ? c->GetGender() : -1); };
        link.showEditor = [](classCandidateFromFile* c) { g.editorShown.push_back(c->GetFullName()); };
        link.awardAchievement = [](uint32_t) {};

        // The world has to exist before it can take the scenario and the map, and all of this
        // comes before the windows, which read party names, states, traits and issues from it.
        InitializeWorld();
        scenario = new CScenario;
        scenario->AddRef();
        // These names are what the party combo shows: party 0 is Left and party 1 is Right.
        scenario->SetPartyName(0, "Left");
        scenario->SetPartyName(1, "Right");
        GetWorld()->SetScenario(scenario);
        GetWorld()->SetStateMap(MakeMap(kSixTraits));
        CreateGame();

        // One stock and one custom candidate are listed from the start, so both kinds of taken
        // name can be tried.
        CCandidateFileList* list = CCandidateFileList::Create();
        list->Register(Make("AdaFinch", "Ada", "Finch", 0, false, 0));
        list->Register(Make("MyCustom", "My", "Custom", 1, true, 1));
        box = new CMessageBox(root_);
        UsePack(box, "MessageBox");
        box->LoadLayout();
        setup = new CCandidateSetupWnd(root_);
        UsePack(setup, "CandidateSetupWnd");
        setup->LoadLayout();
        ASSERT_TRUE(setup->IsReady());
        // The two pages are not made by the test. They can be found once the set-up window has
        // loaded its layout.
        page = FindNewCandidateWnd();
        issues = FindNewIssueListWnd();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(issues, nullptr);
    }
    void TearDown() override
    {
        // The base goes first here, so the front end is taken down while the candidates, the list
        // and the world still stand.
        FrontEndFixture::TearDown();
        // Gives back the one reference Make took for each candidate.
        for (classCandidateFromFile* c : made) c->Release();
        CCandidateFileList::Destroy();
        DestroyGame();
        GetWorld()->SetStateMap(nullptr);
        GetWorld()->SetScenario(nullptr);
        DeleteWorld();
        // The fixture's own reference is dropped last, after the world has let go of the scenario.
        scenario->Release();
        // An empty link replaces the recorders, so no later test writes into g through them.
        GetCandidateSetupLink() = CandidateSetupLink{};
        SetGameFlowServices(nullptr);
        SetCampaignPresenter(nullptr);
        contenttest::SetPreferences(nullptr);
        GetGlobalFileIndex().Clear();
        GetGlobalFileIndex().findByFileName = false;
        ClearLayoutCache();
    }
    // Builds a candidate with fixed ratings that tests rely on: charisma 3 and a TAXES stance of
    // -30 are what Reset All has to bring back. The reference is kept in made until TearDown.
    // Inside this fixture the name hides the window-making Make that the message box tests call.
    classCandidateFromFile* Make(const char* key, const char* first, const char* last, int32_t party, bool custom, int32_t id)
    {
        auto* c = new classCandidateFromFile;
        c->AddRef();
        c->SetKey(key);
        c->SetFirstName(first);
        c->SetLastName(last);
        c->SetPoliticalParty(party);
        c->SetCustom(custom);
        c->SetId(id);
        c->SetGender(0);
        c->SetStamina(7);
        c->SetFundRaisingAbility(4);
        c->SetMoneyRating(6);
        // The home state is stored per map name, so it has to be read back with the same
        // "TestMap".
        c->SetHomeState(1, "TestMap");
        c->SetIssueStance("CHARISMA", CIssueStanceMap::MakeRecord(3.0f));
        c->SetIssueStance("TAXES", CIssueStanceMap::MakeRecord(-30.0f));
        made.push_back(c);
        return c;
    }
    // The set-up opened for the own candidate, then its "New" page.
    void OpenNewPage()
    {
        // A blank set-up block is written first, so the page starts from no earlier choice.
        WriteCandidateSetupBlock(GetWorld()->GetWorldSetup(), 0, CandidateSetupBlock{});
        setup->SetMode(0);
        setup->Show();
        Click(setup->GetSelectList()->GetControl(CSelectCandidateWnd::kNew));
        ASSERT_EQ(setup->GetPage(), CCandidateSetupWnd::kNewPage);
        ASSERT_TRUE(Shown(page));
        ASSERT_TRUE(Shown(issues));
    }
    // Asked for at each use instead of being kept by the tests, since New and a selection change
    // which candidate is the current one.
    classCandidateFromFile* Current() { return setup->GetCurrentCandidate(); }
    // A control missing from the layout gives "?", so a comparison fails with a readable value
    // instead of a null access.
    std::string ControlText(classEditFieldWin* w, int i) { return w->GetControl(i) ? w->GetControl(i)->GetText() : "?"; }
    // Reads the number on the screen, not the candidate's own count. Text that is not a number,
    // such as the "?" of a missing control, makes stoi throw and the test fail.
    int32_t PointsShown() { return std::stoi(ControlText(page, CNewCandidateWnd::kPointsValue)); }
    template <class Row>
    Row* RowOf(CCustomListBox* list, size_t index)
    {
        // Gives null for a missing list, an index past its end or a row of another type, so
        // callers can assert on the result.
        return list && index < list->GetEntries().size() ? dynamic_cast<Row*>(list->GetEntries()[index]) : nullptr;
    }
    // Finds the row by its label. Null means the trait has no row, which is how the scale
    // modifiers are checked.
    CNewCandidateStatEntry* Trait(const char* label)
    {
        for (CCustomListBoxEntry* e : page->GetTraitList()->GetEntries())
            if (auto* row = dynamic_cast<CNewCandidateStatEntry*>(e); row && row->GetLabel() == label) return row;
        return nullptr;
    }
    // The core rows stand in a fixed order: 0 is stamina, 1 is money and 2 is fund-raising.
    CNewCoreCandidateStatEntry* Core(int32_t core) { return RowOf<CNewCoreCandidateStatEntry>(page->GetCoreList(), core); }
    CNewIssueListEntry* Issue(const char* label)
    {
        for (CCustomListBoxEntry* e : issues->GetList()->GetEntries())
            if (auto* row = dynamic_cast<CNewIssueListEntry*>(e); row && row->GetLabel() == label) return row;
        return nullptr;
    }
    // Drags a slider's thumb to the value through the window tree's input.
    void Drag(MWin* control, int32_t value)
    {
        auto* slider = dynamic_cast<Slider*>(control);
        ASSERT_NE(slider, nullptr);
        const RECT r = slider->GetScreenRect();
        const int32_t y = (r.top + r.bottom) / 2;
        const int32_t width = r.right - r.left;
        // The middle of the pixels that stand for the value on the track.
        auto at = [&](int32_t v) {
            // Asks the slider for every pixel of its width and takes the middle of the run that
            // gives v. If pixels 40 to 44 stand for the value, the result is 42, which leaves room
            // for rounding on both sides. A value that no pixel stands for gives a point one pixel
            // left of the slider.
            int32_t first = -1, last = -1;
            for (int32_t x = 0; x < width; ++x)
                if (slider->ValueAt(POINT{x, 0}, true) == v) {
                    if (first < 0) first = x;
                    last = x;
                }
            return r.left + (first + last) / 2;
        };
        // The press has to land where the thumb is now, so the drag starts at the current value's
        // pixels.
        const int32_t from = at(slider->GetValue());
        const int32_t to = at(value);
        // The host's mouse position is moved along with each message, so code that reads either
        // one sees the same point.
        host_.mouse = {from, y};
        Mouse(MWinMsg::MouseMove, from, y);
        Mouse(MWinMsg::LeftDown, from, y);
        host_.mouse = {to, y};
        Mouse(MWinMsg::MouseMove, to, y);
        Mouse(MWinMsg::LeftUp, to, y);
    }
    void Type(int32_t entry, const std::string& text)
    {
        // The entry is emptied and its length limit set before the click, so only the typed text
        // remains. An empty text therefore leaves an empty name.
        page->SetEntryText(entry, "", CNewCandidateWnd::kNameLength);
        Click(page->GetControl(entry));
        ASSERT_EQ(MWin::GetFocus(), page->GetControl(entry));
        // Typed keys go to the window holding the focus, as the shell hands them over.
        for (char ch : text) MWin::SendMessage(MWin::GetFocus(), MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(ch), 0);
    }
    // Focus leaves the name entry.
    void Leave() { Click(page->GetControl(CNewCandidateWnd::kNameTitle)); MWin::KillFocus(); }
    // Collects title and message of the queued message boxes, in queue order. Popups with another
    // kind of payload are passed over.
    std::vector<std::pair<std::string, std::string>> Boxes()
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (size_t i = 0; i < popups.GetQueueLength(); ++i)
            if (auto* data = dynamic_cast<CMessageBoxData*>(popups.GetRequest(static_cast<int32_t>(i)).data))
                out.push_back({data->GetTitle(), data->message});
        return out;
    }

    TempDir user;
    // Declared after the temporary folder, so it is destroyed first, while the folder that holds
    // its file still exists.
    std::unique_ptr<PrefsFile> prefs;
    NullPresenter presenter;
    NullFlow flow;
    CScenario* scenario = nullptr;
    // Every candidate made by Make, each with one reference owned by the fixture.
    std::vector<classCandidateFromFile*> made;
    CMessageBox* box = nullptr;
    CCandidateSetupWnd* setup = nullptr;
    CNewCandidateWnd* page = nullptr;
    CNewIssueListWnd* issues = nullptr;
};

// The budget is 5 points a trait plus 40. A trait level costs 1 point and a core level 2. After a
// reset the three core ratings stand at 5, which takes 30, and the ordinary traits at 5 each.
// Traits with ADVANTAGE or LOYALTY in their name start at 0, so they add 5 to the budget and take
// nothing from it.
TEST_F(NewCandidateTest, ThePointsLeftAfterAResetFollowTheMapsTraits)
{
    struct Case {
        std::vector<const char*> traits;
        int32_t left;   // 5T + 40 less the defaults
    };
    const Case cases[] = {
        {kSixTraits, 20},                                           // 70 - 4 x 5 - 30
        {{"CHARISMA", "HONESTY", "INTELLECT", "LEADERSHIP", "WIT", "GRIT"}, 10},   // 70 - 30 - 30
        {{"PARTY_LOYALTY"}, 15},                                    // 45 - 0 - 30
        {{"__ADCOSTSCALE", "__FUNDSCALE"}, 10},                     // modifiers buy nothing: 40 - 30
        {{}, 10},
    };
    OpenNewPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traits.size());
        GetWorld()->SetStateMap(MakeMap(c.traits));
        // The page builds its rows when it is shown, so it has to run that again after the map was
        // swapped underneath it.
        page->RerunOnShow();
        Click(page->GetControl(CNewCandidateWnd::kPointsReset));
        EXPECT_EQ(PointsShown(), c.left);
        EXPECT_EQ(Current()->GetTraitPointsLeft(), c.left);
        size_t rows = 0;
        for (const char* trait : c.traits) {
            // In these tables only the scale modifiers have an underscore as their second
            // character.
            if (trait[1] == '_') {
                EXPECT_EQ(Trait(trait), nullptr) << trait << ": a scale modifier gets no row";
                continue;
            }
            ++rows;
            ASSERT_NE(Trait(trait), nullptr) << trait;
            const bool free = std::strstr(trait, "ADVANTAGE") || std::strstr(trait, "LOYALTY");
            EXPECT_EQ(Trait(trait)->GetValue(), free ? 0 : 5) << trait;
        }
        EXPECT_EQ(page->GetTraitList()->GetEntries().size(), rows);
        // Holds for each map in the table, also for those without this modifier.
        EXPECT_EQ(Current()->GetIssueStance("__ADCOSTSCALE", -1), 0.0f) << "ads cost what a stock candidate's cost";
        for (int32_t core = 0; core < 3; ++core) EXPECT_EQ(Core(core)->GetValue(), 5);
        // Rating 5 at 500 a level.
        EXPECT_EQ(Current()->GetMoney(), 2500);
        EXPECT_EQ(Current()->GetIssuePointsLeft(), 100);
    }
    // The money rating and the money.
    for (const auto& [rating, money] : {std::pair{0, 0}, {1, 500}, {5, 2500}, {10, 5000}}) {
        Current()->SetMoneyRating(rating);
        EXPECT_EQ(Current()->GetMoney(), money);
        Current()->SetMoney(money + 499);
        EXPECT_EQ(Current()->GetMoneyRating(), rating);
    }
}

TEST_F(NewCandidateTest, TheShippedMapsBudgetIsFiveATraitAndForty)
{
    const std::filesystem::path content = contentDir();
    // Only an installed default map can be checked, so the test skips itself where the map file is
    // absent.
    if (!std::filesystem::exists(content / "Data" / "English" / "Maps" / "USA" / "Map.xml"))
        GTEST_SKIP() << "the default map is not installed";
    // The loader looks under the current content folder, and the small map is taken out first so
    // that the shipped one is what the world holds afterwards.
    contenttest::Folders().current = content.string();
    GetWorld()->SetStateMap(nullptr);
    ASSERT_TRUE(GetWorld()->LoadStateMap());
    CStateMap* map = GetWorld()->GetStateMap();
    int32_t traits = 0, free = 0;
    for (int32_t i = 0; i < map->GetTraitCount(); ++i) {
        const CIssue* trait = map->GetTraitAt(i);
        // Modifiers are left out of both counts, since they have no row and buy no points.
        if (trait->IsScaleModifier()) continue;
        ++traits;
        const std::string name = trait->GetName();
        if (name.find("ADVANTAGE") != std::string::npos || name.find("LOYALTY") != std::string::npos) ++free;
    }
    EXPECT_EQ(traits, 10);
    OpenNewPage();
    EXPECT_EQ(page->GetTraitList()->GetEntries().size(), static_cast<size_t>(traits));
    // With ten traits this comes to 90 - 5 x (10 - free) - 30, that is 10 points and 5 more for
    // every trait that starts at 0. Two such traits would leave 20.
    EXPECT_EQ(PointsShown(), 5 * traits + 40 - 5 * (traits - free) - 30);
    int32_t platform = 0;
    // The world's issue list holds traits as well, but the platform page has rows only for the
    // issues that are not traits.
    for (int32_t i = 0; i < GetWorld()->GetIssueCount(); ++i) platform += GetWorld()->GetIssueByIndex(i)->IsTrait() ? 0 : 1;
    EXPECT_EQ(issues->GetList()->GetEntries().size(), static_cast<size_t>(platform));
}

// Every change is paid from the points left, through three ways in: the arrows, the sliders and
// the page's own check on a row's change event. The sums are chosen to end just at, just below and
// just above what is left.
TEST_F(NewCandidateTest, ArrowsAndSlidersSpendOnlyThePointsLeft)
{
    OpenNewPage();
    // 70 - (6 + 5 + 5) - 2 x (10 + 5 + 9) = 6; one more charisma level leaves 1... see below.
    Current()->SetIssueStance("CHARISMA", CIssueStanceMap::MakeRecord(6.0f));
    Current()->SetStamina(10);
    Current()->SetFundRaisingAbility(9);
    page->RerunOnShow();
    // The traits now take 6 + 5 + 5 + 5 = 21 and the core ratings 2 x (10 + 5 + 9) = 48, so 70 -
    // 21 - 48 = 1 is left.
    ASSERT_EQ(PointsShown(), 1);
    Click(Core(0)->GetControl(CNewCoreCandidateStatEntry::kDown));   // stamina 9: 3 left
    EXPECT_EQ(Current()->GetStamina(), 9);
    EXPECT_EQ(PointsShown(), 3);
    Click(Core(0)->GetControl(CNewCoreCandidateStatEntry::kUp));     // back to 10: 1 left
    EXPECT_EQ(Current()->GetStamina(), 10);
    EXPECT_EQ(PointsShown(), 1);
    // Money costs 2 a level and 1 point is left, so neither the candidate nor the row moves.
    Click(Core(1)->GetControl(CNewCoreCandidateStatEntry::kUp));
    EXPECT_EQ(Current()->GetMoneyRating(), 5) << "a core level needs more than one point";
    EXPECT_EQ(Core(1)->GetValue(), 5);
    Click(Trait("HONESTY")->GetControl(CNewCandidateStatEntry::kUp));
    EXPECT_EQ(Trait("HONESTY")->GetValue(), 6) << "a trait level spends the last point";
    EXPECT_EQ(Current()->GetIssueStance("HONESTY", -1), 6.0f);
    EXPECT_EQ(PointsShown(), 0);
    // With 0 left the arrow does nothing, although the trait is still below its top of 10.
    Click(Trait("HONESTY")->GetControl(CNewCandidateStatEntry::kUp));
    EXPECT_EQ(Trait("HONESTY")->GetValue(), 6);

    // Sliders: down frees points, up past them snaps back without a word.
    const size_t boxes = Boxes().size();
    Drag(Trait("INTELLECT")->GetControl(CNewCandidateStatEntry::kSlider), 2);
    EXPECT_EQ(Trait("INTELLECT")->GetValue(), 2);
    EXPECT_EQ(PointsShown(), 3);
    // From 2 to 9 costs 7 and only 3 are left. The whole move is refused instead of stopping at 5,
    // and the thumb goes back to 2 with the value.
    Drag(Trait("INTELLECT")->GetControl(CNewCandidateStatEntry::kSlider), 9);
    EXPECT_EQ(Trait("INTELLECT")->GetValue(), 2);
    EXPECT_EQ(Trait("INTELLECT")->GetControlPosition(CNewCandidateStatEntry::kSlider), 2);
    EXPECT_EQ(PointsShown(), 3);
    // From 2 to 5 costs exactly the 3 points left, which is allowed.
    Drag(Trait("INTELLECT")->GetControl(CNewCandidateStatEntry::kSlider), 5);
    EXPECT_EQ(Trait("INTELLECT")->GetValue(), 5);
    EXPECT_EQ(PointsShown(), 0);
    Drag(Core(2)->GetControl(CNewCoreCandidateStatEntry::kSlider), 4);   // fund-raising 9 -> 4: 10 back
    EXPECT_EQ(Current()->GetFundRaisingAbility(), 4);
    EXPECT_EQ(PointsShown(), 10);
    // Six levels at 2 points each ask for 12 of the 10 left, so rating and thumb both stay at 4.
    Drag(Core(2)->GetControl(CNewCoreCandidateStatEntry::kSlider), 10);  // 12 points asked for
    EXPECT_EQ(Current()->GetFundRaisingAbility(), 4);
    EXPECT_EQ(Core(2)->GetControlPosition(CNewCoreCandidateStatEntry::kSlider), 4);
    EXPECT_EQ(Boxes().size(), boxes);

    // The page's own rule: a core rise of as many levels as points left is undone.
    Core(2)->SetValue(9);   // +5 with 10 left: below, taken
    page->HandleEvent(Core(2), MWinMsg::Word(CNewCoreCandidateStatEntry::kChanged, 2), 0, 0);
    EXPECT_EQ(Current()->GetFundRaisingAbility(), 9);
    EXPECT_EQ(PointsShown(), 0);
    // One level down from 9 frees 2 points, which sets up the equal case.
    Click(Core(2)->GetControl(CNewCoreCandidateStatEntry::kDown));
    ASSERT_EQ(PointsShown(), 2);
    Core(2)->SetValue(10);   // +2 with 2 left: not below, undone
    page->HandleEvent(Core(2), MWinMsg::Word(CNewCoreCandidateStatEntry::kChanged, 2), 0, 0);
    // An undone rise has to go back in both places, on the candidate and on the row.
    EXPECT_EQ(Current()->GetFundRaisingAbility(), 8);
    EXPECT_EQ(Core(2)->GetValue(), 8);
    // Values run from 0 to 10. SetValue returns false for anything outside.
    EXPECT_FALSE(Core(2)->SetValue(11));
    EXPECT_FALSE(Trait("INTELLECT")->SetValue(-1));

    // Points reset.
    Click(page->GetControl(CNewCandidateWnd::kPointsReset));
    EXPECT_EQ(PointsShown(), 20);
    EXPECT_EQ(Trait("INTELLECT")->GetValue(), 5);
    EXPECT_EQ(Core(2)->GetValue(), 5);
}

// The two lists share one info panel, so only one of them may hold a selection. Picking a row in
// one clears the other and puts that row's title and description into the panel.
TEST_F(NewCandidateTest, ASelectedRowShowsItsTitleAndDescriptionAndClearsTheOtherList)
{
    // Set before the page opens, because the description is taken from the trait itself, not from
    // a string table.
    GetWorld()->FindIssue("HONESTY")->SetDescription("Tells the truth.");
    OpenNewPage();
    Click(Core(1)->GetControl(CNewCoreCandidateStatEntry::kTitle));
    EXPECT_EQ(page->GetCoreList()->GetSelectedEntry(), Core(1));
    EXPECT_EQ(ControlText(page, CNewCandidateWnd::kInfoTitle), Text("Common", "Money"));
    EXPECT_EQ(ControlText(page, CNewCandidateWnd::kInfoValue), Text("NewCandidateWnd", "MoneyDescription"));
    Click(Trait("HONESTY")->GetControl(CNewCandidateStatEntry::kName));
    EXPECT_EQ(page->GetTraitList()->GetSelectedEntry(), Trait("HONESTY"));
    EXPECT_EQ(page->GetCoreList()->GetSelectedEntry(), nullptr);
    EXPECT_FALSE(Core(1)->IsSelected());
    EXPECT_EQ(ControlText(page, CNewCandidateWnd::kInfoTitle), "HONESTY");
    EXPECT_EQ(ControlText(page, CNewCandidateWnd::kInfoValue), "Tells the truth.");
    Click(Core(0)->GetControl(CNewCoreCandidateStatEntry::kTitle));
    EXPECT_EQ(page->GetTraitList()->GetSelectedEntry(), nullptr);
    EXPECT_EQ(ControlText(page, CNewCandidateWnd::kInfoTitle), Text("Common", "Stamina"));
    // The row has its own label text, a different key from the plain "Stamina" shown as the
    // panel's title.
    EXPECT_EQ(ControlText(Core(0), CNewCoreCandidateStatEntry::kTitle), Text("NewCandidateWnd", "StaminaLabel"));
    EXPECT_EQ(ControlText(Core(0), CNewCoreCandidateStatEntry::kCost), Text("NewCandidateWnd", "CoreStatsCost"));
}

TEST_F(NewCandidateTest, CombosGenderAndTheNameEntries)
{
    OpenNewPage();
    auto* party = dynamic_cast<CSimpleComboBox*>(page->GetControl(CNewCandidateWnd::kPartyCombo));
    auto* home = dynamic_cast<CSimpleComboBox*>(page->GetControl(CNewCandidateWnd::kHomeCombo));
    ASSERT_NE(party, nullptr);
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(party->GetItemCount(), 2);
    EXPECT_STREQ(party->GetSelectedItem(), "Left") << "a new candidate's party";
    // Party 2 is neither of the two parties, so the combo falls back on its first item, which is
    // party 1.
    Current()->SetPoliticalParty(2);
    page->RerunOnShow();
    EXPECT_STREQ(party->GetSelectedItem(), "Right") << "neither 0 nor 1: the first item, party 1";
    EXPECT_EQ(home->GetItemCount(), 3);
    // The pick has to reach the candidate under the current map's name, not only the combo.
    home->SelectValue(2, 1);
    EXPECT_EQ(Current()->GetHomeState("TestMap"), 2);
    party->SelectValue(0, 1);
    EXPECT_EQ(Current()->GetPoliticalParty(), 0);

    // The restriction: 0 and 1 fix the party, 3 frees it.
    for (const auto& [restriction, disabled, expected] : {std::tuple{1, true, 1}, {0, true, 0}, {3, false, 0}}) {
        page->SetPartyRestriction(restriction);
        EXPECT_EQ(page->GetControl(CNewCandidateWnd::kPartyCombo)->IsDisabled() != 0, disabled) << restriction;
        EXPECT_EQ(Current()->GetPoliticalParty(), expected) << restriction;
        EXPECT_EQ(party->GetSelectedValue(), expected) << restriction;
    }

    // Gender: the boxes follow and the appearance reloads.
    Click(page->GetControl(CNewCandidateWnd::kFemale));
    EXPECT_EQ(Current()->GetGender(), 1);
    EXPECT_TRUE(page->GetControl(CNewCandidateWnd::kFemale)->GetFlags() & MWinFlag::Checked);
    EXPECT_FALSE(page->GetControl(CNewCandidateWnd::kMale)->GetFlags() & MWinFlag::Checked);
    ASSERT_FALSE(g.appearanceGenders.empty());
    EXPECT_EQ(g.appearanceGenders.back(), 1);
    Click(page->GetControl(CNewCandidateWnd::kMale));
    EXPECT_EQ(Current()->GetGender(), 0);
    EXPECT_EQ(g.appearanceGenders.back(), 0);

    // Names: refused while left at the defaults, empty or taken; copied when focus leaves.
    EXPECT_TRUE(page->NamesMarkedInvalid()) << "the defaults";
    struct Case {
        const char* first;
        const char* last;
        const char* key;
        bool invalid;
    };
    // The key column only labels a failure. What is checked of the key is that it holds no slash,
    // backslash or colon, because a saved candidate's file is named after it. The default names
    // are refused in any letter case, and the names of listed candidates are refused whether stock
    // or custom.
    for (const Case& c : {Case{"Jo", "Park", "JoPark", false}, Case{"new", "CANDIDATE", "newCANDIDATE", true},
                          Case{"", "Park", "Park", true}, Case{"My", "Custom", "MyCustom", true},
                          Case{"Ada", "Finch", "AdaFinch", true}, Case{"../..", "x/y", "_.._x_y", false},
                          Case{"Jo Ann", "Park", "JoAnnPark", false}}) {
        SCOPED_TRACE(c.key);
        Type(CNewCandidateWnd::kFirstName, c.first);
        Type(CNewCandidateWnd::kLastName, c.last);
        Leave();
        // The names are kept as typed even when they are refused. The mark alone says that they
        // cannot be used.
        EXPECT_EQ(Current()->GetFirstName(), c.first);
        EXPECT_EQ(Current()->GetLastName(), c.last);
        EXPECT_EQ(Current()->GetKey().find_first_of("/\\:"), std::string::npos);
        EXPECT_EQ(page->NamesMarkedInvalid(), c.invalid);
        // Showing the page again works the mark out afresh, and it has to come to the same answer
        // without changing the entries.
        page->RerunOnShow();
        EXPECT_EQ(page->NamesMarkedInvalid(), c.invalid) << "shown again";
        EXPECT_EQ(page->GetEntryText(CNewCandidateWnd::kFirstName), std::string(c.first));
    }
    EXPECT_TRUE(Boxes().empty()) << "the refresh marks without a message";
    Type(CNewCandidateWnd::kFirstName, "Abcdefghijklmno");
    Leave();
    EXPECT_EQ(Current()->GetFirstName(), "Abcdefghij") << "the entry takes ten characters";
}

// An entry that still holds the default name is emptied by the first typed key, so the player does
// not get a mix of both. A name the player chose is edited in place.
TEST_F(NewCandidateTest, TypingIntoANameStillAtItsDefaultReplacesIt)
{
    OpenNewPage();
    // Clicked and typed as a player does, without emptying the entry first.
    const auto typeInto = [&](int32_t entry, const char* text) {
        // Type() is not used here, since it empties the entry itself and would hide the behaviour
        // under test.
        Click(page->GetControl(entry));
        ASSERT_EQ(MWin::GetFocus(), page->GetControl(entry));
        for (const char* c = text; *c; ++c)
            MWin::SendMessage(MWin::GetFocus(), MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(*c), 0);
    };
    ASSERT_EQ(page->GetEntryText(CNewCandidateWnd::kFirstName), std::string("New"));
    ASSERT_EQ(page->GetEntryText(CNewCandidateWnd::kLastName), std::string("Candidate"));
    typeInto(CNewCandidateWnd::kFirstName, "Ada");
    typeInto(CNewCandidateWnd::kLastName, "Quill");
    Leave();
    EXPECT_EQ(Current()->GetFirstName(), "Ada");
    EXPECT_EQ(Current()->GetLastName(), "Quill");
    EXPECT_EQ(Current()->GetKey(), "AdaQuill");
    EXPECT_FALSE(page->NamesMarkedInvalid());
    // A name of the player's own is edited, never thrown away.
    typeInto(CNewCandidateWnd::kFirstName, "h");
    Leave();
    // The letter may land before or after the old name, depending on the caret, so the check asks
    // only for four characters with "Ada" still among them.
    EXPECT_EQ(Current()->GetFirstName().size(), 4u);
    EXPECT_NE(Current()->GetFirstName().find("Ada"), std::string::npos);
}

// Customize and Ready apply the same name rule and queue the same box, each with one error sound.
// Only an accepted name reaches the editor.
TEST_F(NewCandidateTest, RefusedNamesShowTheirBoxOnCustomizeAndStopReady)
{
    OpenNewPage();
    // Counts effects from the four error sounds together, so it does not matter which of them is
    // played.
    SoundsHeard errors({"Sfx/Error_1.wav", "Sfx/Error_2.wav", "Sfx/Error_3.wav", "Sfx/Error_4.wav"});
    ASSERT_TRUE(errors.IsTheGames());
    struct Case {
        const char* first;
        const char* last;
        const char* text;   // the box's text key; null: accepted
    };
    for (const Case& c : {Case{"New", "Candidate", "DefaultName"}, Case{"", "X", "EnterName"},
                          Case{"Ada", "Finch", "NameInUse"}, Case{"Jo", "Park", nullptr}}) {
        SCOPED_TRACE(c.first);
        // The queue is emptied for each case, so the single box found afterwards comes from this
        // click.
        popups.Clear(0);
        g.editorShown.clear();
        Type(CNewCandidateWnd::kFirstName, c.first);
        Type(CNewCandidateWnd::kLastName, c.last);
        Leave();
        // The count keeps growing through the test, so it is noted before the click and only the
        // difference is compared.
        size_t heard = errors.Effects();
        Click(page->GetControl(CNewCandidateWnd::kCustomize));
        EXPECT_EQ(errors.Effects() - heard, c.text ? 1u : 0u) << "one error sound for a refusal";
        if (c.text) {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes().front(), std::make_pair(Text("Errors", "InvalidName"), Text("Errors", c.text)));
            EXPECT_TRUE(g.editorShown.empty());
            EXPECT_TRUE(page->NamesMarkedInvalid());
            // Ready names the same rule, with its own sound, and stays on the page.
            popups.Clear(0);
            heard = errors.Effects();
            Click(setup->GetControl(CCandidateSetupWnd::kReady));
            EXPECT_EQ(setup->GetPage(), CCandidateSetupWnd::kNewPage);
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes().front(), std::make_pair(Text("Errors", "InvalidName"), Text("Errors", c.text)));
            EXPECT_EQ(errors.Effects() - heard, 1u);
        } else {
            EXPECT_TRUE(Boxes().empty());
            // The editor is given the candidate itself, whose full name has a space between the
            // parts, while its key JoPark has none.
            EXPECT_EQ(g.editorShown, std::vector<std::string>{"Jo Park"});
            EXPECT_FALSE(Shown(setup)) << "the set-up gives way to the editor";
            // Customize hid the set-up. It has to be up again for the Ready click that follows the
            // loop.
            setup->Show();
        }
    }
    // Ready with a refused name keeps the page and writes nothing.
    Type(CNewCandidateWnd::kFirstName, "New");
    Type(CNewCandidateWnd::kLastName, "Candidate");
    Leave();
    popups.Clear(0);
    Click(setup->GetControl(CCandidateSetupWnd::kReady));
    EXPECT_EQ(setup->GetPage(), CCandidateSetupWnd::kNewPage);
    EXPECT_FALSE(Boxes().empty());
    // No file of any name may be there, not only none for the refused one.
    EXPECT_TRUE(std::filesystem::is_empty(user.path() / "Candidates"));
}

// __ADCOSTSCALE is stored like a trait but multiplies what ads cost, so on a new candidate it has
// to stay at 0 through trait changes and a reset.
TEST_F(NewCandidateTest, ANewCandidatesAdsCostWhatAStockCandidatesCost)
{
    OpenNewPage();
    Type(CNewCandidateWnd::kFirstName, "Jo");
    Type(CNewCandidateWnd::kLastName, "Park");
    Leave();
    // A trait change and then the reset are run first, since these are the steps that write trait
    // values into the candidate.
    Click(Trait("HONESTY")->GetControl(CNewCandidateStatEntry::kDown));
    Click(page->GetControl(CNewCandidateWnd::kPointsReset));
    classCandidateFromFile* stock = CCandidateFileList::Get()->FindCandidate("AdaFinch");
    ASSERT_NE(stock, nullptr);
    classWorld* world = GetWorld();
    // The new candidate plays in slot 0 and the stock one in slot 1, so the last argument of
    // AdCost picks whose price is read.
    ASSERT_NE(world->CreatePlayer(0, Current(), nullptr, nullptr, nullptr, 0), nullptr);
    ASSERT_NE(world->CreatePlayer(1, stock, nullptr, nullptr, nullptr, 1), nullptr);
    for (int32_t state = 0; state < 3; ++state)
        for (int32_t type = 0; type < 3; ++type)
            EXPECT_EQ(AdCost(type, state, 0), AdCost(type, state, 1)) << type << " in " << state;
    EXPECT_EQ(AdCost(2, 1, 0), AdBaseCost(2));
    // Bought like a trait, the scale would make every ad six times dearer.
    Current()->SetIssueStance("__ADCOSTSCALE", CIssueStanceMap::MakeRecord(5.0f));
    // Slot 0 is filled again so that its player is made from the candidate with the new scale.
    ASSERT_NE(world->CreatePlayer(0, Current(), nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(AdCost(2, 1, 0), 6 * AdBaseCost(2));
    // FindCandidate hands out a reference that the caller has to give back.
    stock->Release();
}

// A stance runs from -50 to 50 and its slider from 0 to 100, so the slider shows stance + 50. Each
// issue costs the distance of its stance from 0, whichever side it is on, and 100 points cover the
// whole platform.
TEST_F(NewCandidateTest, TheIssuePlatformSpendsAHundredPoints)
{
    OpenNewPage();
    // Every issue that is not a trait, at stance 0 (slider 50).
    ASSERT_EQ(issues->GetList()->GetEntries().size(), 3u);
    for (const char* label : {"TAXES", "GUNS", "SCHOOLS"}) {
        ASSERT_NE(Issue(label), nullptr) << label;
        EXPECT_EQ(Issue(label)->GetControlPosition(CNewIssueListEntry::kSlider), 50);
    }
    EXPECT_EQ(ControlText(issues, CNewIssueListWnd::kPointsValue), "100");
    Drag(Issue("TAXES")->GetControl(CNewIssueListEntry::kSlider), 100);   // +50
    Drag(Issue("GUNS")->GetControl(CNewIssueListEntry::kSlider), 10);     // -40
    EXPECT_EQ(Current()->GetIssueStance("TAXES", -1), 50.0f);
    EXPECT_EQ(Current()->GetIssueStance("GUNS", -1), -40.0f);
    EXPECT_EQ(ControlText(issues, CNewIssueListWnd::kPointsValue), "10");
    // Slider 71 is stance 21. After 50 + 40 only 10 points are left, so the row stays at 0 and the
    // thumb returns to 50.
    Drag(Issue("SCHOOLS")->GetControl(CNewIssueListEntry::kSlider), 71);  // 21 asked, 10 left: refused
    EXPECT_EQ(Issue("SCHOOLS")->GetStance(), 0);
    EXPECT_EQ(Issue("SCHOOLS")->GetControlPosition(CNewIssueListEntry::kSlider), 50);
    Drag(Issue("SCHOOLS")->GetControl(CNewIssueListEntry::kSlider), 40);  // -10: exactly what is left
    EXPECT_EQ(ControlText(issues, CNewIssueListWnd::kPointsValue), "0");
    // With nothing left: toward 0 stands, away from it does not.
    Drag(Issue("GUNS")->GetControl(CNewIssueListEntry::kSlider), 20);     // -40 -> -30
    EXPECT_EQ(Issue("GUNS")->GetStance(), -30);
    EXPECT_EQ(ControlText(issues, CNewIssueListWnd::kPointsValue), "10");
    // The cost counts from where the stance stands: -10 to -21 asks for 11 more, one above the 10
    // left.
    Drag(Issue("SCHOOLS")->GetControl(CNewIssueListEntry::kSlider), 29);  // -10 -> -21: 11 asked
    EXPECT_EQ(Issue("SCHOOLS")->GetStance(), -10);
    EXPECT_EQ(Current()->GetIssueStance("SCHOOLS", -1), -10.0f);

    // Opinion labels.
    for (const auto& [stance, key] : std::vector<std::pair<int32_t, const char*>>{
             {50, "HighFavor"}, {41, "HighFavor"}, {40, "MidFavor"}, {21, "MidFavor"}, {20, "LowFavor"}, {1, "LowFavor"},
             {0, "NoFormalOpinion"}, {-1, "LowOppose"}, {-20, "LowOppose"}, {-21, "MidOppose"}, {-40, "MidOppose"},
             {-41, "HighOppose"}, {-50, "HighOppose"}}) {
        EXPECT_STREQ(CNewIssueListEntry::OpinionKey(stance), key) << stance;
        Issue("TAXES")->SetIssue("TAXES", stance);
        EXPECT_EQ(ControlText(Issue("TAXES"), CNewIssueListEntry::kOpinion), Text("NewCandidateWnd", key)) << stance;
    }

    // A platform over budget (an edited file) starts again from nothing.
    Current()->SetIssueStance("TAXES", CIssueStanceMap::MakeRecord(50.0f));
    Current()->SetIssueStance("GUNS", CIssueStanceMap::MakeRecord(-50.0f));
    Current()->SetIssueStance("SCHOOLS", CIssueStanceMap::MakeRecord(1.0f));
    issues->Refresh();
    for (const char* label : {"TAXES", "GUNS", "SCHOOLS"}) EXPECT_EQ(Issue(label)->GetStance(), 0) << label;
    EXPECT_EQ(ControlText(issues, CNewIssueListWnd::kPointsValue), "100");

    // A stance is set again first, because after the fresh start the reset button would have
    // nothing to clear.
    Drag(Issue("GUNS")->GetControl(CNewIssueListEntry::kSlider), 0);
    ASSERT_EQ(Current()->GetIssueStance("GUNS", -1), -50.0f);
    Click(issues->GetControl(CNewIssueListWnd::kReset));
    EXPECT_EQ(Current()->GetIssueStance("GUNS", -1), 0.0f);
    EXPECT_EQ(Issue("GUNS")->GetStance(), 0);
    EXPECT_EQ(ControlText(issues, CNewIssueListWnd::kPointsValue), "100");
}

// Changes one thing of every kind on the two pages, saves with Ready, then drops the listed
// candidate and reads the file, so every value checked at the end comes from the file.
TEST_F(NewCandidateTest, ReadySavesACandidateThatReadsBackEqual)
{
    OpenNewPage();
    Type(CNewCandidateWnd::kFirstName, "Jo");
    Type(CNewCandidateWnd::kLastName, "Park");
    Leave();
    Click(page->GetControl(CNewCandidateWnd::kFemale));
    dynamic_cast<CSimpleComboBox*>(page->GetControl(CNewCandidateWnd::kHomeCombo))->SelectValue(2, 1);
    dynamic_cast<CSimpleComboBox*>(page->GetControl(CNewCandidateWnd::kPartyCombo))->SelectValue(0, 1);
    // One trait level and one stamina level cost 1 + 2 of the 20 points left, so both are
    // accepted: honesty and stamina go from 5 to 6.
    Click(Trait("HONESTY")->GetControl(CNewCandidateStatEntry::kUp));
    Click(Core(0)->GetControl(CNewCoreCandidateStatEntry::kUp));
    Drag(Issue("TAXES")->GetControl(CNewIssueListEntry::kSlider), 80);
    Click(setup->GetControl(CCandidateSetupWnd::kReady));
    EXPECT_EQ(setup->GetPage(), CCandidateSetupWnd::kSelectPage);

    // The file takes its name from the candidate's key, here JoPark.
    const std::filesystem::path file = user.path() / "Candidates" / "JoPark.candidatexml";
    ASSERT_TRUE(std::filesystem::exists(file));
    classCandidateFromFile* listed = CCandidateFileList::Get()->FindCandidate("JoPark");
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE(listed->IsCustom());
    EXPECT_NE(dynamic_cast<CSelectCandidateWnd*>(setup->GetSelectList()), nullptr);
    // Looks for the saved candidate among the rows of the selection page, since being in the file
    // list does not prove that it is displayed.
    bool rowShown = false;
    for (CCustomListBoxEntry* e : setup->GetSelectList()->GetList()->GetEntries())
        if (auto* row = dynamic_cast<CSelectCandidateEntryWnd*>(e); row && row->GetCandidate() && row->GetCandidate()->GetKey() == "JoPark")
            rowShown = true;
    EXPECT_TRUE(rowShown);

    // Read back through the loader into an equal candidate: the file carries the name it is
    // saved under (the copy number stays with the running game; files never hold it).
    EXPECT_GE(listed->GetCopyNumber(), 1);
    // Taken out of the list before loading, so the later lookup cannot find the old object and
    // pass without reading anything.
    CCandidateFileList::Get()->Remove(listed);
    listed->Release();
    // The content factories are installed before the load so that the loader can create the
    // objects the file describes. The call returns the number of candidates read, one here.
    InstallContentFactories();
    ASSERT_EQ(CCandidateFileList::Get()->LoadCandidateFile(file.string().c_str()), 1);
    classCandidateFromFile* read = CCandidateFileList::Get()->FindCandidate("JoPark");
    ASSERT_NE(read, nullptr);
    read->Finish();   // as the list's readers finish a loaded definition
    EXPECT_EQ(read->GetKey(), file.stem().string());
    EXPECT_TRUE(read->IsCustom());
    EXPECT_EQ(read->GetFirstName(), "Jo");
    EXPECT_EQ(read->GetLastName(), "Park");
    EXPECT_EQ(read->GetGender(), 1);
    EXPECT_EQ(read->GetPoliticalParty(), 0);
    EXPECT_EQ(read->GetHomeState("TestMap"), 2);
    EXPECT_EQ(read->GetStamina(), 6);
    EXPECT_EQ(read->GetMoneyRating(), 5);
    EXPECT_EQ(read->GetFundRaisingAbility(), 5);
    EXPECT_EQ(read->GetIssueStance("HONESTY", -1), 6.0f);
    EXPECT_EQ(read->GetIssueStance("TAXES", -1), 30.0f);
    // An advantage trait left at its default of 0 has to come back as 0, not as the 5 of an
    // ordinary trait.
    EXPECT_EQ(read->GetIssueStance("HOME_ADVANTAGE", -1), 0.0f);
    read->Release();
}

// A failed save costs the file but not the player's work: the error goes to the log and the
// candidate stays listed for the running game.
TEST_F(NewCandidateTest, AFailedWriteIsLoggedAndKeepsTheCandidateListed)
{
    OpenNewPage();
    Type(CNewCandidateWnd::kFirstName, "Jo");
    Type(CNewCandidateWnd::kLastName, "Park");
    Leave();
    // The candidates folder is a file: nothing can be written under it.
    std::filesystem::remove_all(user.path() / "Candidates");
    std::ofstream(user.path() / "Candidates") << "not a folder";
    const std::string log = (user.path() / "debug.err").string();
    SetDebugLogPath(log.c_str());
    Click(setup->GetControl(CCandidateSetupWnd::kReady));
    // The log path is global and points into this test's temporary folder, so it is unset before
    // the text is read and the folder goes away.
    SetDebugLogPath(static_cast<const char*>(nullptr));
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Failed to write candidate file"), std::string::npos) << text;
    classCandidateFromFile* listed = CCandidateFileList::Get()->FindCandidate("JoPark");
    // An EXPECT lets the test go on after a failure, so the reference is given back only if a
    // candidate was found.
    EXPECT_NE(listed, nullptr);
    if (listed) listed->Release();
}

// A candidate file can hold any number, so the pages bring every field into its range when they
// open the candidate. Both ends are tried, and the stances also get values that are not finite.
TEST_F(NewCandidateTest, AHandEditedCandidateIsBroughtIntoRange)
{
    classCandidateFromFile* odd = Make("Odd", "Abcdefghijklmnop", "Q", 7, true, 5);
    odd->SetIssueStance("CHARISMA", CIssueStanceMap::MakeRecord(99.0f));
    odd->SetIssueStance("HONESTY", CIssueStanceMap::MakeRecord(-4.0f));
    // A NaN fails every comparison, so a plain check against 0 and 10 would let it through. The
    // row has to end at 0.
    odd->SetIssueStance("INTELLECT", CIssueStanceMap::MakeRecord(std::numeric_limits<float>::quiet_NaN()));
    // Far beyond what an int can hold, so it must be limited while it is still a float: converting
    // it first would be undefined.
    odd->SetIssueStance("TAXES", CIssueStanceMap::MakeRecord(1e30f));
    odd->SetIssueStance("GUNS", CIssueStanceMap::MakeRecord(-std::numeric_limits<float>::infinity()));
    odd->SetStamina(-3);
    odd->SetFundRaisingAbility(400);
    odd->SetMoney(1 << 30);
    odd->SetHomeState(77, "TestMap");
    odd->SetGender(-1);
    CCandidateFileList::Get()->Register(odd);
    WriteCandidateSetupBlock(GetWorld()->GetWorldSetup(), 0, CandidateSetupBlock{});
    setup->SetMode(0);
    setup->Show();
    setup->SetCurrentCandidate(odd);
    setup->GetSelectList()->GetList()->SelectEntry(nullptr, 0);
    // The edit tab's event is sent straight to the set-up instead of clicking the tab, so the test
    // does not depend on the tab's place in the layout.
    MWin::SendMessage(setup, MWinMsg::Word(0x8020, CCandidateSetupWnd::kEditTab), 0, 0);
    page->Show();
    issues->Show();
    EXPECT_EQ(Trait("CHARISMA")->GetValue(), 10);
    EXPECT_EQ(Trait("HONESTY")->GetValue(), 0);
    EXPECT_EQ(Trait("INTELLECT")->GetValue(), 0);
    EXPECT_EQ(Current()->GetStamina(), 0);
    EXPECT_EQ(Current()->GetFundRaisingAbility(), 10);
    // The huge amount of money is read as the top rating, 10.
    EXPECT_EQ(Current()->GetMoneyRating(), 10);
    // Sixteen letters are cut to the ten that the name entry takes.
    EXPECT_EQ(Current()->GetFirstName(), "Abcdefghij");
    EXPECT_EQ(Current()->GetPoliticalParty(), 1);
    EXPECT_EQ(Current()->GetGender(), 0);
    EXPECT_TRUE(page->GetControl(CNewCandidateWnd::kMale)->GetFlags() & MWinFlag::Checked);
    // State 77 is not on this three-state map. The test asks only that some valid index, 0 to 2,
    // takes its place.
    EXPECT_GE(Current()->GetHomeState("TestMap"), 0);
    EXPECT_LT(Current()->GetHomeState("TestMap"), 3);
    // 70 - (10 + 0 + 0) - 2 x (0 + 10 + 10)
    EXPECT_EQ(PointsShown(), 20);
    for (const char* label : {"TAXES", "GUNS", "SCHOOLS"}) {
        const float stance = Current()->GetIssueStance(label, -1);
        EXPECT_TRUE(std::isfinite(stance)) << label;
        EXPECT_LE(std::fabs(stance), 50.0f) << label;
    }
    // A finite stance that is too large is cut to the limit of 50, while the infinite one on GUNS
    // becomes 0 instead of -50.
    EXPECT_EQ(Current()->GetIssueStance("TAXES", -1), 50.0f);
    EXPECT_EQ(Current()->GetIssueStance("GUNS", -1), 0.0f) << "not a number: no stance";
    // Only TAXES still costs anything, so 100 - 50 points are left.
    EXPECT_EQ(ControlText(issues, CNewIssueListWnd::kPointsValue), "50");
}

// Edits go to the set-up's current candidate, and Reset All takes the listed one's values again:
// key, names, traits and stances together.
TEST_F(NewCandidateTest, ResetAllReReadsTheListedCandidate)
{
    setup->SetMode(0);
    setup->Show();
    setup->SetCurrentCandidate(nullptr);
    classCandidateFromFile* mine = CCandidateFileList::Get()->FindCandidate("MyCustom");
    setup->SetCurrentCandidate(mine);
    // The reference from FindCandidate can go at once, as the list and the fixture keep the
    // candidate alive.
    mine->Release();
    page->Show();
    issues->Show();
    Type(CNewCandidateWnd::kFirstName, "Zed");
    Leave();
    Click(Trait("CHARISMA")->GetControl(CNewCandidateStatEntry::kUp));
    // The key follows the first name as soon as focus leaves the entry, so the reset has to
    // restore it as well.
    ASSERT_EQ(Current()->GetKey(), "ZedCustom");
    Click(page->GetControl(CNewCandidateWnd::kResetAll));
    EXPECT_EQ(Current()->GetKey(), "MyCustom");
    EXPECT_EQ(Current()->GetFirstName(), "My");
    EXPECT_EQ(Trait("CHARISMA")->GetValue(), 3);
    EXPECT_EQ(page->GetEntryText(CNewCandidateWnd::kFirstName), std::string("My"));
    EXPECT_EQ(Issue("TAXES")->GetStance(), -30);
    // MyCustom is in the list, but the candidate being edited is that very one, so its name does
    // not count as taken.
    EXPECT_FALSE(page->NamesMarkedInvalid()) << "a candidate keeps its own name";
}

// Compares the names used in the code with the shipped layouts, pictures and string tables. A
// control or text that is renamed on one side only fails here with its name in the message.
TEST_F(NewCandidateTest, EveryPackControlAndTextThePagesNameIsShipped)
{
    OpenNewPage();
    for (int i = 0; i < CNewCandidateWnd::kControlCount; ++i)
        EXPECT_NE(page->GetControl(i), nullptr) << CNewCandidateWnd::kControlNames[i];
    for (int i = 0; i < CNewIssueListWnd::kControlCount; ++i)
        EXPECT_NE(issues->GetControl(i), nullptr) << CNewIssueListWnd::kControlNames[i];
    // One row stands for all rows of its kind, since they are built from the same pack.
    for (int i = 0; i < CNewCandidateStatEntry::kControlCount; ++i)
        EXPECT_NE(Trait("CHARISMA")->GetControl(i), nullptr) << CNewCandidateStatEntry::kControlNames[i];
    for (int i = 0; i < CNewCoreCandidateStatEntry::kControlCount; ++i)
        EXPECT_NE(Core(0)->GetControl(i), nullptr) << CNewCoreCandidateStatEntry::kControlNames[i];
    for (int i = 0; i < CNewIssueListEntry::kControlCount; ++i)
        EXPECT_NE(Issue("TAXES")->GetControl(i), nullptr) << CNewIssueListEntry::kControlNames[i];
    for (const char* picture : {"Gfx/icons/Stat_Stamina.png", "Gfx/icons/Stat_Money.png", "Gfx/icons/Stat_FundRaising.png"})
        EXPECT_TRUE(std::filesystem::exists(contentDir() / picture)) << picture;
    // The text keys are looked up one by one, grouped by the table that has to hold them. A key
    // newly used by the pages belongs in this list too.
    const std::pair<const char*, std::vector<const char*>> keys[] = {
        {"NewCandidateWnd",
         {"LabelA", "LabelB", "LabelC", "LabelD", "LabelE", "LabelInfo", "NameTitle", "FirstNameTitle", "LastNameTitle",
          "PartyTitle", "HomeStateTitle", "AppearanceTitle", "SexTitle", "MaleTitle", "FemaleTitle",
          "CharacteristicsTitle", "PointsTitle", "CustomizeBtn", "ResetBtn", "PointsResetBtn", "StaminaLabel",
          "MoneyLabel", "FundRaisingLabel", "StaminaDescription", "MoneyDescription", "FundRaisingDescription",
          "CoreStatsCost", "HighFavor", "MidFavor", "LowFavor", "NoFormalOpinion", "LowOppose", "MidOppose",
          "HighOppose"}},
        {"NewIssueListWnd", {"ScreenTitle", "ScreenDescription", "Label", "PointsLabel", "ResetBtn"}},
        {"Errors", {"InvalidName", "EnterName", "DefaultName", "NameInUse"}},
        {"CandidateSetupWnd", {"DefaultFirstName", "DefaultLastName"}},
        {"Common", {"Stamina", "Money", "FundRaising"}},
    };
    for (const auto& [table, names] : keys)
        for (const char* key : names) EXPECT_NE(strings.GetString(table, key, true), nullptr) << table << "/" << key;
}

}   // namespace
