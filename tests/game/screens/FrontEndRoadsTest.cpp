// The front end played as a player plays it: the program runs in this process from a fresh user
// folder and only SDL events pushed into its window drive it, screen by screen, with a screenshot
// of each screen reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/scene/CCamera.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CCustomListBoxEntry.h"
#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/MWin.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/campaign/GameSetupData.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CLadderSetupWnd.h"
#include "game/screens/CNewCandidateStatEntry.h"
#include "game/screens/CNewCandidateWnd.h"
#include "game/screens/CNewIssueListEntry.h"
#include "game/screens/CNewIssueListWnd.h"
#include "game/screens/CPrintShopTemplate.h"
#include "game/screens/CPrintShopWnd.h"
#include "game/screens/CRepLadderWnd.h"
#include "game/screens/CSaveLoadEntryWnd.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/screens/CSelectCandidateEntryWnd.h"
#include "game/screens/CSelectCandidateWnd.h"
#include "game/screens/CTutorialWnd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/content/classCandidateFromFile.h"
#include "game/content/CStateMap.h"
#include "game/map/CMapDisplay.h"
#include "game/map/editor/CMapEditor.h"
#include "game/map/editor/CMapEditorWnd.h"
#include "game/online/CLoginWnd.h"
#include "game/shell/CBXShell.h"

#include "tests/game/screens/ProgramDriver.h"
#include "tests/platform/print/PrivateCups.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

// Frames of the main loop allowed for a campaign to start or load: the loop runs on while the
// render thread builds the map, and a render thread starved on a loaded machine (a sanitizer's
// run beside other programs) needs many more of them; the wait ends as soon as the screen shows.
constexpr int kCampaignStartFrames = 12000;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

#ifdef BX_ROADS_THREADED
constexpr const char* kThread = "-GFXTHREAD -W";
constexpr const char* kRoadSuffix = "_threaded";
#else
constexpr const char* kThread = "-W";
constexpr const char* kRoadSuffix = "";
#endif

// Log lines that name a missing pack, picture, key, sound or movie (compared without case).
const char* const kMissingResourceMarks[] = {
    "not found", "could not load", "could not find", "could not open", "failed to load", "failed to open",
    "gettexture failed", "did not load", "missing", "no such file", "error parsing", "unusable", "defaulting to",
};

// Lines with such a mark that a road expects, each with its reason.
struct ExpectedLine {
    const char* text;
    const char* reason;
};
const ExpectedLine kExpectedLines[] = {
    {"No files found matching mask", "the fresh user folder's own content folders are empty (never matched by a mark)"},
    {"Online: the create-account page", "road 5 asks for the page where no opener is installed"},
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The log's lines about missing resources that no expected line explains.
std::vector<std::string> MissingResourceLines(const std::string& log)
{
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const std::string lower = Lower(line);
        const bool marked = std::any_of(std::begin(kMissingResourceMarks), std::end(kMissingResourceMarks),
                                        [&](const char* mark) { return lower.find(mark) != std::string::npos; });
        const bool expected = std::any_of(std::begin(kExpectedLines), std::end(kExpectedLines),
                                          [&](const ExpectedLine& e) { return line.find(e.text) != std::string::npos; });
        if (marked && !expected) found.push_back(line);
    }
    return found;
}

// A value of an INI text ("" when the section or key is absent).
std::string IniValue(const std::string& text, const std::string& section, const std::string& key)
{
    std::istringstream lines(text);
    bool inSection = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[" + section + "]";
            continue;
        }
        if (inSection && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
}

std::string RecordText(const uint8_t* record, size_t offset, size_t size)
{
    const char* text = reinterpret_cast<const char*>(record + offset);
    return std::string(text, strnlen(text, size));
}

uint32_t RecordValue(const uint8_t* record, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// A shot of a real screen is neither blank nor one flat colour, and where none of the shown
// screens' windows lies it shows the splash under them, not what an earlier screen drew.
void ExpectDrawn(const roads::ProgramDriver& driver, const std::string& what)
{
    EXPECT_GT(driver.ShotWidth(), 0) << what << ": no screenshot";
    EXPECT_GT(driver.ShotColours(), 16) << what << ": the frame is blank";
    const roads::ProgramDriver::BareGround bare = driver.CheckBareGround();
    EXPECT_EQ(bare.differing, 0) << what << ": " << bare.differing << " of " << bare.points
                                 << " points outside every shown window keep an earlier frame, e.g. " << bare.example;
}

// How many states show their top in the last shot: where the map is the window under the point,
// the pixel at an anchor that picks its own state is brighter than the dark blue backdrop ever is.
int StatesSeenOnTheMap(const roads::ProgramDriver& driver)
{
    CMapDisplay* display = FindMapDisplay();
    classWorld* world = GetWorld();
    CStateMap* map = world ? world->GetStateMap() : nullptr;
    CBXCamera* camera = display ? display->GetMapCamera() : nullptr;
    if (!map || !camera) return 0;
    constexpr float kTopPlane = -1.5f;
    int seen = 0;
    for (int32_t i = 0; i < map->GetStateCount(); ++i) {
        const CState* state = map->GetState(i);
        if (!state) continue;
        for (const AnchorPoint& anchor : state->GetAnchorPoints()) {
            D3DXVECTOR2 at;
            camera->ProjectToScreen(&at, D3DXVECTOR3(anchor.x, anchor.y, kTopPlane));
            const int x = int(at.x), y = int(at.y);
            if (x < 0 || y < 0 || x >= driver.ShotWidth() || y >= driver.ShotHeight()) continue;
            if (display->PickState(x, y, nullptr) != i || MWin::GetRootWindow()->FindWindowAt(POINT{x, y}) != display) continue;
            const uint32_t p = driver.ShotPixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 0x50 || g > 0x50 || b > 0x90) {
                ++seen;
                break;
            }
        }
    }
    return seen;
}

// The shown rows of a list, in order.
template <typename Row>
std::vector<Row*> ShownRows(CCustomListBox* list)
{
    std::vector<Row*> rows;
    if (!list) return rows;
    for (CCustomListBoxEntry* entry : list->GetEntries())
        if (auto* row = dynamic_cast<Row*>(entry); row && !row->IsHiddenInTree()) rows.push_back(row);
    return rows;
}

// A field's text erased, then the text typed (the fields hold a remembered or default text).
void Retype(roads::ProgramDriver& driver, GameScreen screen, const char* field, const std::string& text)
{
    ASSERT_TRUE(driver.Click(screen, field)) << field;
    MWin* entry = roads::ProgramDriver::Control(screen, field);
    const size_t held = entry && entry->GetText() ? std::strlen(entry->GetText()) : 0;
    driver.Key(SDLK_END);
    for (size_t i = 0; i < std::max<size_t>(held, 16); ++i) driver.Key(SDLK_BACKSPACE);
    driver.TypeText(text);
}

// A road's wall time and frames, and the share of both its start took to the title menu (beside
// the start benchmark's figures for the same machine); nothing is asserted on them.
class RoadClock {
public:
    // Once the title menu shows.
    void AtTitle(const roads::ProgramDriver& driver)
    {
        titleSeconds_ = Seconds();
        titleFrames_ = driver.Frames();
    }
    void Report(const std::string& road, const roads::ProgramDriver& driver) const
    {
        std::printf("%s: %.1f s, %ld frames (the title menu after %.1f s, %ld frames)\n", road.c_str(), Seconds(),
                    driver.Frames(), titleSeconds_, titleFrames_);
    }

private:
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count(); }

    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    double titleSeconds_ = -1;
    long titleFrames_ = -1;
};

// Road 1: a single-player campaign from the title menu to week 2. prefs: a "Prefs.ini" the
// player's folder holds before the start (empty: none, a fresh player).
void PlayRoadOne(const std::string& road, const std::string& prefs)
{
    RoadClock clock;
    roads::ProgramDriver driver;
    if (!prefs.empty()) {
        std::filesystem::create_directories(driver.UserFolder());
        std::ofstream(driver.UserFolder() / "Prefs.ini") << prefs;
    }
    ASSERT_TRUE(driver.Start(kThread)) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    clock.AtTitle(driver);
    driver.Shot(road, "01_title");
    ExpectDrawn(driver, "title menu");

    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_1"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::WorldSetup)) << driver.Log();
    EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::MainMenu); }, 200))
        << "the title menu stays over the world setup";
    driver.Shot(road, "02_world_setup");
    ExpectDrawn(driver, "world setup");

    // The names typed, the difficulty raised twice, the second shipped scenario chosen, then Create.
    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    namespace L = WorldSetupLayout;
    const uint32_t difficulty = RecordValue(world->GetWorldSetup(), L::kDifficulty);
    // Each field holds the remembered name first: it is erased before typing.
    Retype(driver, GameScreen::WorldSetup, "GameNameValue", "Road One");
    Retype(driver, GameScreen::WorldSetup, "PlayerNameValue", "Road Player");
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "DifficultySliderRight"));
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "DifficultySliderRight"));
    // The scenario list stays hidden on this screen: the scenario is the one last played, else the
    // first shipped one.
    auto* scenarios = dynamic_cast<CSimpleComboBox*>(roads::ProgramDriver::Control(GameScreen::WorldSetup, "Game_Senerio_Combo_Back"));
    ASSERT_NE(scenarios, nullptr);
    ASSERT_GE(scenarios->GetItemCount(), 2) << "both shipped scenarios are listed";
    const std::string scenario = scenarios->GetSelectedItem() ? scenarios->GetSelectedItem() : "";
    EXPECT_FALSE(scenario.empty());
    driver.Shot(road, "03_world_setup_filled");
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "Create"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    {
        const uint8_t* record = world->GetWorldSetup();
        EXPECT_EQ(RecordText(record, L::kGameName, L::kGameNameSize), "Road One");
        EXPECT_EQ(RecordText(record, L::kPlayerName, L::kPlayerNameSize), "Road Player");
        EXPECT_EQ(RecordValue(record, L::kDifficulty), std::min(difficulty + 2, 9u));
        EXPECT_EQ(RecordText(record, L::kScenarioName, L::kScenarioNameField), scenario);
        EXPECT_EQ(RecordText(record, L::kScenarioLogo, L::kScenarioLogoSize).rfind("gfx/Logos/", 0), 0u)
            << RecordText(record, L::kScenarioLogo, L::kScenarioLogoSize);
        const std::string prefs = bxtest::readFile(driver.UserFolder() / "Prefs.ini");
        EXPECT_EQ(IniValue(prefs, "SetupOptions", "GameName"), "Road One") << prefs;
        EXPECT_EQ(IniValue(prefs, "SetupOptions", "PlayerName"), "Road Player") << prefs;
    }
    const uint32_t chosenDifficulty = std::min(difficulty + 2, 9u);
    driver.Shot(road, "04_candidate_setup");
    ExpectDrawn(driver, "candidate setup");
    // The banner of the chosen candidate wears the party's colour: red for the list's default
    // (a Conservative), blue once the first row (a Progressive) is clicked.
    auto bannerPixel = [&] {
        MWin* stats = roads::ProgramDriver::Control(GameScreen::CandidateSetup, "CandidateStatsWnd");
        const RECT r = stats ? stats->GetScreenRect() : RECT{};
        return driver.ShotPixel(r.right - 18, r.top + 14);
    };
    auto bannerIs = [&](bool blue) {
        const uint32_t p = bannerPixel();
        const int r = (p >> 16) & 0xFF, b = p & 0xFF;
        return blue ? b > r + 60 : r > b + 60;
    };
    // The banner's picture may still be loading on the render thread: the shot is taken again
    // (a few times at most) until the banner shows the expected colour.
    auto shotUntilBanner = [&](const std::string& step, bool blue) {
        for (int i = 0; i < 10 && !bannerIs(blue); ++i) driver.Shot(road, step);
        return bannerIs(blue);
    };
    // (the remembered candidate: a fresh player's is a Conservative)
    if (prefs.empty()) {
        EXPECT_TRUE(shotUntilBanner("04_candidate_setup", false)) << std::hex << bannerPixel();
    }
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    driver.Shot(road, "05_candidate_chosen");
    EXPECT_TRUE(shotUntilBanner("05_candidate_chosen", true)) << std::hex << bannerPixel();
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetMode(), 0);

    // Ready: the opponent's turn (mode 1); the first row of the other party, then Start.
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitFor([&] { return setup->GetMode() == 1; }, 300)) << driver.Log();
    driver.Shot(road, "06_opponent_setup");
    ExpectDrawn(driver, "opponent setup");
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    driver.Shot(road, "07_opponent_chosen");
    EXPECT_TRUE(shotUntilBanner("07_opponent_chosen", false)) << std::hex << bannerPixel();

    // Start takes the opponent.
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    EXPECT_TRUE(driver.WaitFor([&] { return driver.Log().find("Opponent chosen") != std::string::npos; }, 60))
        << "Start did not take the opponent";
    // The loading screen shows both last names on its banners while the campaign is made.
    std::set<std::string> banners;
    auto seeBanners = [&] {
        if (!roads::ProgramDriver::Shown(GameScreen::Loading)) return;
        for (const char* name : {"Loading_Banner_Title_1", "Loading_Banner_Title_2"})
            if (MWin* title = roads::ProgramDriver::Control(GameScreen::Loading, name); title && title->GetText()[0])
                banners.insert(title->GetText());
    };
    // The campaign starts: the main screen in week 1 with both players' candidates.
    ASSERT_TRUE(driver.WaitFor([&] { seeBanners(); return roads::ProgramDriver::Shown(GameScreen::Main); }, 3000))
        << "no campaign after Start\n" << driver.Log();
    EXPECT_EQ(world->GetCurrentWeek(), 1u);
    std::string lastNames[2];
    for (int side = 0; side < 2; ++side) {
        classPlayer* player = world->GetPlayer(side);
        ASSERT_TRUE(player && player->GetCandidate()) << "side " << side << " has no candidate";
        lastNames[side] = player->GetCandidate()->GetLastName();
        EXPECT_FALSE(lastNames[side].empty());
    }
    EXPECT_NE(lastNames[0], lastNames[1]);
    EXPECT_EQ(banners, (std::set<std::string>{lastNames[0], lastNames[1]})) << "the loading screen's banners";
    for (int side = 0; side < 2; ++side) {
        const CandidateSetupBlock block = ReadCandidateSetupBlock(world->GetWorldSetup(), side);
        EXPECT_NE(block.candidateName.find(lastNames[side]), std::string::npos) << side << ": " << block.candidateName;
        EXPECT_EQ(block.party, world->GetPlayer(side)->GetParty()) << side;
    }
    EXPECT_EQ(ReadCandidateSetupBlock(world->GetWorldSetup(), 0).playerName, "Road Player");
    {
        const std::string prefs = bxtest::readFile(driver.UserFolder() / "Prefs.ini");
        EXPECT_EQ(IniValue(prefs, "SetupOptions", "LastScenario"), scenario) << prefs;
        EXPECT_EQ(IniValue(prefs, "SetupOptions", "Difficulty"), std::to_string(chosenDifficulty)) << prefs;
        EXPECT_EQ(IniValue(prefs, "SetupOptions", "GameName"), "Road One") << prefs;
        for (const auto& [key, max] : {std::pair{"CampaignLength", 3}, std::pair{"StartingFunds", 3}, std::pair{"GameSpeed", 4}}) {
            const std::string value = IniValue(prefs, "SetupOptions", key);
            EXPECT_TRUE(!value.empty() && value.find_first_not_of("0123456789") == std::string::npos && std::stoi(value) <= max)
                << key << "=" << value;
        }
    }
    EXPECT_EQ(world->GetDifficulty(), chosenDifficulty);
    driver.Shot(road, "08_week_1");
    ExpectDrawn(driver, "main screen");

    // A fresh player gets the campaign tips first; their Done closes them.
    const bool tips = driver.WaitForScreen(GameScreen::HelpPad, 300);
    EXPECT_TRUE(tips || !prefs.empty()) << "no campaign tips in week 1";
    if (tips) {
        ASSERT_TRUE(driver.Click(GameScreen::HelpPad, "HelpPad_Back_Button"));
    }
    EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::HelpPad); }, 60));
    // A player without the tips reads the campaign's opening news instead; the computer's week waits
    // for its Done.
    if (!tips) {
        ASSERT_TRUE(driver.WaitForScreen(GameScreen::TVShowPopup, 300)) << "no opening news in week 1";
        for (const char* name : {"TVShowPopupTitle", "TVShowDiscription"}) {
            MWin* text = roads::ProgramDriver::Control(GameScreen::TVShowPopup, name);
            EXPECT_TRUE(text && text->GetText() && *text->GetText()) << "the opening news shows no " << name;
        }
        driver.Shot(road, "08_opening_news");
        ASSERT_TRUE(driver.Click(GameScreen::TVShowPopup, "YesBtn"));
        EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::TVShowPopup); }, 60));
    }
    // The map behind the main screen once the tips are gone (its meshes are made over the first
    // frames).
    driver.Shot(road, "08_week_1_map");
    for (int i = 0; i < 10 && StatesSeenOnTheMap(driver) < 5; ++i) driver.Shot(road, "08_week_1_map");
    EXPECT_GE(StatesSeenOnTheMap(driver), 5) << "no map behind the main screen in week 1";

    // The week ends through the main screen's turn button; the computer then plays its week.
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Turn_Button"));
    ASSERT_TRUE(driver.WaitFor([&] { return world->GetCurrentWeek() == 2u; }, 1200)) << driver.Log();
    for (int side = 0; side < 2; ++side) {
        classPlayer* player = world->GetPlayer(side);
        ASSERT_TRUE(player && player->GetCandidate()) << "side " << side << " lost its candidate";
        EXPECT_EQ(player->GetCandidate()->GetLastName(), lastNames[side]);
    }
    EXPECT_TRUE(driver.WaitForScreen(GameScreen::Main, 300));
    driver.Shot(road, "09_week_2");
    ExpectDrawn(driver, "main screen in week 2");
    // Neither side of the computer's thread waited the other out. A pause that the computer's
    // thread never answers shows as its pause line (the render thread's, at its start, is bounded
    // wall-clock time too, retried for a minute); the hand-over's own bound is wall-clock time,
    // which a sanitizer build loading the campaign under a loaded machine can use up without any
    // stall.
    EXPECT_EQ(driver.Log().find("AIThread did not answer the pause request"), std::string::npos) << driver.Log();
    if (!kSanitizedBuild) {
        EXPECT_EQ(driver.Log().find("hand-over timed out"), std::string::npos);
    }
    for (const std::string& line : MissingResourceLines(driver.Log())) ADD_FAILURE() << "missing resource: " << line;

    driver.KeepLog(road);
    clock.Report(road, driver);
}

// Road 2: a custom candidate made on the set-up's new page (names typed, a trait point moved, a
// stance taken), kept by Ready, then taken into a campaign as road 1 takes a listed one.
void PlayRoadTwo(const std::string& road)
{
    RoadClock clock;
    roads::ProgramDriver driver;
    ASSERT_TRUE(driver.Start(kThread)) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    clock.AtTitle(driver);
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_1"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::WorldSetup)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "Create"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    ASSERT_NE(setup, nullptr);

    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "CanNewBtn"));
    CNewCandidateWnd* page = FindNewCandidateWnd();
    CNewIssueListWnd* platform = FindNewIssueListWnd();
    ASSERT_TRUE(page && platform);
    ASSERT_TRUE(driver.WaitFor([&] { return !page->IsHiddenInTree() && !platform->IsHiddenInTree(); }, 300))
        << "no new-candidate page\n" << driver.Log();
    driver.Shot(road, "01_new_page");
    ExpectDrawn(driver, "the new-candidate page");
    Retype(driver, GameScreen::CandidateSetup, "New_Name_First_Value", "Rhea");
    Retype(driver, GameScreen::CandidateSetup, "New_Name_Last_Value", "Tallis");

    // A trait lowered frees a point, which another trait's rise spends.
    auto points = [&] {
        MWin* value = page->GetControl(CNewCandidateWnd::kPointsValue);
        return std::string(value && value->GetText() ? value->GetText() : "");
    };
    const std::vector<CNewCandidateStatEntry*> traits = ShownRows<CNewCandidateStatEntry>(page->GetTraitList());
    ASSERT_GE(traits.size(), 2u) << "no trait rows";
    const std::string pointsBefore = points();
    const int32_t lowered = traits[0]->GetValue(), raised = traits[1]->GetValue();
    ASSERT_TRUE(driver.ClickWindow(traits[0]->GetControl(CNewCandidateStatEntry::kDown)));
    EXPECT_EQ(traits[0]->GetValue(), lowered - 1) << traits[0]->GetLabel();
    EXPECT_NE(points(), pointsBefore) << "lowering a trait freed no point";
    ASSERT_TRUE(driver.ClickWindow(traits[1]->GetControl(CNewCandidateStatEntry::kUp)));
    EXPECT_EQ(traits[1]->GetValue(), raised + 1) << traits[1]->GetLabel();
    EXPECT_EQ(points(), pointsBefore) << "the freed point was not spent";

    // A stance taken on the first issue by a click on its slider's right end.
    const std::vector<CNewIssueListEntry*> issues = ShownRows<CNewIssueListEntry>(platform->GetList());
    ASSERT_FALSE(issues.empty()) << "no issue rows";
    MWin* slider = issues[0]->GetControl(CNewIssueListEntry::kSlider);
    ASSERT_NE(slider, nullptr);
    const RECT track = slider->GetScreenRect();
    ASSERT_TRUE(driver.ClickWindow(slider, (track.right - track.left) - 4, (track.bottom - track.top) / 2));
    EXPECT_GT(issues[0]->GetStance(), 0) << "no stance on " << issues[0]->GetLabel();
    const std::string issue = issues[0]->GetLabel();
    const int32_t stance = issues[0]->GetStance();
    driver.Shot(road, "02_new_candidate_filled");

    // Ready keeps the candidate: its file in the player's candidates folder, its row in the list.
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitFor([&] { return page->IsHiddenInTree(); }, 300)) << "Ready kept the new page\n" << driver.Log();
    std::string file;
    if (std::filesystem::is_directory(driver.UserFolder() / "Candidates"))
        for (const auto& entry : std::filesystem::directory_iterator(driver.UserFolder() / "Candidates"))
            if (entry.path().extension() == ".candidatexml" && bxtest::readFile(entry.path()).find("Tallis") != std::string::npos)
                file = entry.path().string();
    EXPECT_FALSE(file.empty()) << "no candidate file of Rhea Tallis in the player's Candidates folder";
    CSelectCandidateWnd* select = FindSelectCandidateWnd();
    ASSERT_NE(select, nullptr);
    bool listed = false;
    for (CSelectCandidateEntryWnd* row : ShownRows<CSelectCandidateEntryWnd>(select->GetList()))
        listed = listed || (row->GetCandidate() && row->GetCandidate()->GetLastName() == "Tallis");
    EXPECT_TRUE(listed) << "the new candidate is not in the list";
    classCandidateFromFile* kept = select->GetSelected();
    ASSERT_TRUE(kept && kept->GetLastName() == "Tallis") << "the new candidate is not chosen";
    EXPECT_TRUE(kept->IsCustom());
    EXPECT_NEAR(kept->GetIssueStance(traits[0]->GetLabel().c_str(), -1), float(lowered - 1), 0.01f) << traits[0]->GetLabel();
    EXPECT_NEAR(kept->GetIssueStance(traits[1]->GetLabel().c_str(), -1), float(raised + 1), 0.01f) << traits[1]->GetLabel();
    EXPECT_NEAR(kept->GetIssueStance(issue.c_str(), -1), float(stance), 0.01f) << issue;
    driver.Shot(road, "03_custom_listed");
    ExpectDrawn(driver, "the list with the custom candidate");

    // Road 1 with it: Ready takes it, the opponent's first row, Start.
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitFor([&] { return setup->GetMode() == 1; }, 300)) << driver.Log();
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Main, kCampaignStartFrames)) << "no campaign after Start\n" << driver.Log();
    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetCurrentWeek(), 1u);
    classPlayer* player = world->GetPlayer(0);
    ASSERT_TRUE(player && player->GetCandidate());
    EXPECT_EQ(player->GetCandidate()->GetLastName(), "Tallis");
    EXPECT_EQ(player->GetCandidate()->GetFirstName(), "Rhea");
    driver.Shot(road, "04_week_1");
    ExpectDrawn(driver, "the campaign of the custom candidate");
    for (const std::string& line : MissingResourceLines(driver.Log())) ADD_FAILURE() << "missing resource: " << line;
    driver.KeepLog(road);
    clock.Report(road, driver);
}

// Road 3: a ladder campaign from the title menu: the set-up's ladder panel, the ladder screen,
// then week 1 against the ladder's first challenger with the ladder's fixed settings.
void PlayRoadThree(const std::string& road)
{
    RoadClock clock;
    roads::ProgramDriver driver;
    ASSERT_TRUE(driver.Start(kThread)) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    clock.AtTitle(driver);
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_2"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetMode(), 4);
    CLadderSetupWnd* panel = FindLadderSetupWnd();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(driver.WaitFor([&] { return !panel->IsHiddenInTree(); }, 300)) << "no ladder panel";
    // A fresh player's candidates have no ladder profile: each starts at place 6, none beaten.
    ASSERT_TRUE(driver.WaitFor([&] { return panel->GetCurrentCandidate() != nullptr; }, 300)) << "no candidate chosen";
    EXPECT_EQ(panel->GetLadderIndex(), 6);
    MWin* progress = panel->GetControl(CLadderSetupWnd::kPlaceTitle);
    ASSERT_TRUE(progress && progress->GetText());
    const std::string progressText = progress->GetText();
    EXPECT_TRUE(progressText.size() >= 3 && progressText.compare(progressText.size() - 3, 3, "0/6") == 0) << progressText;
    const std::string own = panel->GetCurrentCandidate()->GetLastName();
    driver.Shot(road, "01_ladder_setup");
    ExpectDrawn(driver, "the ladder panel");

    // Ready opens the ladder screen at place 6.
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::RepLadder, 600)) << driver.Log();
    CRepLadderWnd* ladderScreen = FindRepLadderWnd();
    ASSERT_NE(ladderScreen, nullptr);
    EXPECT_EQ(ladderScreen->GetSelectedPlace(), 6);
    ASSERT_TRUE(ladderScreen->GetOpponent() != nullptr) << "no challenger at place 6";
    const std::string challenger = ladderScreen->GetOpponent()->GetLastName();
    driver.Shot(road, "02_ladder");
    ExpectDrawn(driver, "the ladder screen");

    // Start: week 1 of a ladder game with its fixed settings.
    ASSERT_TRUE(driver.Click(GameScreen::RepLadder, "StartBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Main, kCampaignStartFrames)) << "no campaign after Start\n" << driver.Log();
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    ASSERT_TRUE(world && game);
    EXPECT_EQ(world->GetCurrentWeek(), 1u);
    EXPECT_EQ(game->GetNetworkMode(), 1);
    EXPECT_EQ(world->GetSetupValue(WorldSetupLayout::kStartingFunds), 1u);
    EXPECT_EQ(world->GetSetupValue(WorldSetupLayout::kCampaignLength), 1u);
    EXPECT_EQ(world->GetDifficulty(), 2u);
    for (int side = 0; side < 2; ++side) {
        classPlayer* player = world->GetPlayer(side);
        ASSERT_TRUE(player && player->GetCandidate()) << "side " << side << " has no candidate";
    }
    EXPECT_EQ(world->GetPlayer(0)->GetCandidate()->GetLastName(), own);
    EXPECT_EQ(world->GetPlayer(1)->GetCandidate()->GetLastName(), challenger);
    driver.Shot(road, "03_week_1");
    ExpectDrawn(driver, "the ladder campaign");
    for (const std::string& line : MissingResourceLines(driver.Log())) ADD_FAILURE() << "missing resource: " << line;
    driver.KeepLog(road);
    clock.Report(road, driver);
}

// The window's children and, for a custom list, its rows (which the list holds apart).
std::vector<MWin*> Below(MWin* window)
{
    std::vector<MWin*> below;
    for (unsigned i = 0; i < window->GetChildCount(); ++i) below.push_back(window->GetChild(i));
    if (auto* list = dynamic_cast<CCustomListBox*>(window))
        for (CCustomListBoxEntry* row : list->GetEntries()) below.push_back(row);
    return below;
}

// The names under the root, shown or hidden, for a failure's message.
void ListNames(MWin* root, std::string& out, int depth = 0)
{
    if (!root) return;
    out += std::string(depth * 2, ' ') + root->GetName() + (root->IsHiddenInTree() ? " (hidden)\n" : "\n");
    for (MWin* child : Below(root)) ListNames(child, out, depth + 1);
}

std::string Names(MWin* root)
{
    std::string out;
    ListNames(root, out);
    return out;
}

// Whether a shown window under the root holds the text.
bool ShowsText(MWin* root, const std::string& text)
{
    if (!root || root->IsHiddenInTree()) return false;
    if (root->GetText() && std::string(root->GetText()).find(text) != std::string::npos) return true;
    for (MWin* child : Below(root))
        if (ShowsText(child, text)) return true;
    return false;
}

// Road 4: the print shop from the title menu: the candidate set-up's print-shop mode, the shop,
// a slogan typed, Print without a printer told why nothing comes out, and the poster printed on
// the default printer of a print server of the test's own; the poster printed again without the
// slogan shows where the slogan stands on the paper. Back, then Back again, leads to the title
// menu.
void PlayRoadFour(const std::string& road)
{
    bxtest::PrivateCups cups;
    ASSERT_TRUE(cups.running()) << "no print server";
    RoadClock clock;
    roads::ProgramDriver driver;
    ASSERT_TRUE(driver.Start(kThread)) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    clock.AtTitle(driver);
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_11"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetMode(), 5);
    driver.Shot(road, "01_candidate_setup");
    ExpectDrawn(driver, "the print shop's candidate set-up");
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    CSelectCandidateWnd* select = FindSelectCandidateWnd();
    ASSERT_TRUE(select && select->GetSelected()) << "no candidate chosen";
    const std::string lastName = select->GetSelected()->GetLastName();

    // Ready opens the shop with the chosen candidate and its first poster.
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::PrintShop, 600)) << driver.Log();
    CPrintShopWnd* shop = FindPrintShopWnd();
    ASSERT_NE(shop, nullptr);
    auto posterChosen = [&] {
        CPrintShopTemplate* item = shop->GetSelectedTemplate();
        if (item) item->Release();
        return item != nullptr;
    };
    ASSERT_TRUE(driver.WaitFor(posterChosen, 300)) << "no poster chosen\n" << driver.Log();
    ASSERT_TRUE(shop->GetCandidate() != nullptr);
    EXPECT_EQ(shop->GetCandidate()->GetLastName(), lastName);
    driver.Shot(road, "02_print_shop");
    ExpectDrawn(driver, "the print shop");

    // The slogan typed, then Print: the notice, then one page on the default printer.
    const std::string slogan = "WWW ROAD FOUR WWW";
    Retype(driver, GameScreen::PrintShop, "PrintShop_Slogan_Value", slogan);
    ASSERT_EQ(std::string(shop->GetEntryText(CPrintShopWnd::kSlogan)), slogan);
    driver.Shot(road, "03_slogan");
    auto print = [&](const std::string& queue) {
        const size_t from = driver.Log().size();
        EXPECT_TRUE(driver.Click(GameScreen::PrintShop, "PrintShop_Print_Button"));
        EXPECT_TRUE(driver.WaitFor([&] { return driver.Log().find("Printing Finished", from) != std::string::npos; }, 600))
            << "printing never finished\n" << driver.Log().substr(from);
        // Expected: the program picks the most samples the device offers, and a multisampled back
        // buffer cannot take printer dialogs; the poster prints without them.
        const bool multisampled = driver.Log().find("Using 0 samples for multisampling") == std::string::npos;
        std::string lines = driver.Log().substr(from);
        for (const char* expected : {"ProcessPrintJobs FAILED to set dialog box mode"})
            for (size_t at; multisampled && (at = lines.find(expected)) != std::string::npos;)
                lines.erase(at, std::string(expected).size());
        EXPECT_EQ(lines.find("FAILED"), std::string::npos) << driver.Log().substr(from);
        EXPECT_TRUE(cups.waitForOutput(queue)) << "nothing printed on " << queue;
        const std::string info = bxtest::run("pdfinfo '" + cups.outputOf(queue) + "'");
        EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
        return bxtest::RenderPdfPage(cups.outputOf(queue));
    };
    // Without a printer the player is told so, and the shop stays.
    ASSERT_TRUE(driver.Click(GameScreen::PrintShop, "PrintShop_Print_Button"));
    ASSERT_TRUE(driver.WaitFor([] { return roads::ProgramDriver::Shown(GameScreen::MessageBox); }, 600))
        << "no word of the missing printer\n" << driver.Log();
    EXPECT_TRUE(ShowsText(GetGameScreen(GameScreen::MessageBox), "no printer")) << Names(GetGameScreen(GameScreen::MessageBox));
    driver.Shot(road, "03_no_printer");
    ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "YesBtn"));
    EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::MessageBox); }, 200));
    EXPECT_TRUE(roads::ProgramDriver::Shown(GameScreen::PrintShop));

    ASSERT_TRUE(cups.addQueue("Posters") && cups.addQueue("PlainPosters") && cups.setDefault("Posters"));
    const bxtest::PdfPage page = print("Posters");
    ASSERT_FALSE(page.pixels.empty()) << "the printed page cannot be read";
    EXPECT_GT(std::count_if(page.pixels.begin(), page.pixels.end(), [](uint32_t p) { return p != 0xFFFFFFu; }), 4000)
        << "the page is blank";
    driver.Shot(road, "04_printed");
    ExpectDrawn(driver, "the print shop after printing");

    ASSERT_TRUE(cups.setDefault("PlainPosters"));
    Retype(driver, GameScreen::PrintShop, "PrintShop_Slogan_Value", "");
    ASSERT_EQ(std::string(shop->GetEntryText(CPrintShopWnd::kSlogan)), "");
    const bxtest::PdfPage plain = print("PlainPosters");
    ASSERT_EQ(plain.pixels.size(), page.pixels.size());
    size_t changed = 0;
    for (size_t i = 0; i < page.pixels.size(); ++i) changed += page.pixels[i] != plain.pixels[i];
    EXPECT_GT(changed, 200u) << "the slogan is not on the paper";

    // Back to the set-up, Back again to the title menu.
    ASSERT_TRUE(driver.Click(GameScreen::PrintShop, "PrintShop_Back_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 600)) << driver.Log();
    EXPECT_FALSE(roads::ProgramDriver::Shown(GameScreen::PrintShop));
    EXPECT_EQ(setup->GetMode(), 5);
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "Back"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 600)) << driver.Log();
    EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::CandidateSetup); }, 200));
    driver.Shot(road, "05_title_again");
    ExpectDrawn(driver, "the title menu after the print shop");

    // A ladder campaign after the shop: Ready opens the ladder, not the shop, and its figure
    // view stands the ladder's candidate, not the title's line-up.
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_2"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    EXPECT_EQ(setup->GetMode(), 4);
    CLadderSetupWnd* panel = FindLadderSetupWnd();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(driver.WaitFor([&] { return !panel->IsHiddenInTree() && panel->GetCurrentCandidate(); }, 300))
        << "no ladder panel after the print shop";
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    EXPECT_TRUE(driver.WaitForScreen(GameScreen::RepLadder, 600)) << "Ready opened no ladder\n" << driver.Log();
    EXPECT_FALSE(roads::ProgramDriver::Shown(GameScreen::PrintShop)) << "Ready in a ladder campaign opened the print shop";
    CRepLadderWnd* ladderScreen = FindRepLadderWnd();
    ASSERT_TRUE(ladderScreen && ladderScreen->GetLadderCandidate());
    {
        CCandidateScene* scene = GetCandidateScene(CCandidateScene::kSetup);
        ASSERT_NE(scene, nullptr);
        // (the set-up's editor stands its own copy of the candidate's look)
        CCandidateConfig* own = GetCandidateConfigFromFile(ladderScreen->GetLadderCandidate()->GetConfig().c_str());
        const CCandidateConfig* standing = static_cast<CCandidateSetupScene*>(scene)->GetConfig();
        EXPECT_TRUE(own && standing && std::string(standing->GetDisplayName()) == own->GetDisplayName())
            << "the ladder's figure view does not stand " << ladderScreen->GetLadderCandidate()->GetLastName();
        if (own) own->Release();
        scene->Release();
    }
    driver.Shot(road, "06_ladder_after_print_shop");
    ExpectDrawn(driver, "the ladder after the print shop");
    for (const std::string& line : MissingResourceLines(driver.Log())) ADD_FAILURE() << "missing resource: " << line;
    driver.KeepLog(road);
    clock.Report(road, driver);
}

// The first shown window of that name under the root (rows of a list box share their names).
MWin* FirstShown(MWin* root, const std::string& name)
{
    if (!root || root->IsHiddenInTree()) return nullptr;
    if (name == root->GetName()) return root;
    for (MWin* child : Below(root))
        if (MWin* found = FirstShown(child, name)) return found;
    return nullptr;
}

// What a player's folder may hold that the program did not write as it expects, and a command
// line with options it does not know or cannot use.
struct BadInput {
    std::string prefs;
    std::string commandLine;
};
const BadInput kBadInput = {
    "[SetupOptions]\nDifficulty=4000000000\nCampaignLength=-7\nStartingFunds=99\nGameSpeed=12\n"
    "LastScenario=No Such Scenario\nGameName=" + std::string(300, 'x') + "\nCandidateName=..\\..\\Nobody\n"
    "OpponentName=\n[Sound]\nMusicVolume=900\nSFXVolume=-40\nEventMusicVolume=loud\n"
    "[GameOptions]\nShowHelpOnStartGame=0\n",
    " -NOSUCHOPTION -ADAPTERID=abc -X=-99999 -TESTSERVERPORT=notaport -GAMEID= \"unclosed",
};
constexpr const char* kDamagedSave = "Damaged";

// The player's folder with the bad preferences, a saved game cut short and a file that is no save
// in the save folder; the files it holds, for the check that nothing was deleted.
std::vector<std::filesystem::path> PlantBadInput(const roads::ProgramDriver& driver)
{
    const std::filesystem::path saves = driver.UserFolder() / "Saves";
    std::filesystem::create_directories(saves);
    std::ofstream(driver.UserFolder() / "Prefs.ini") << kBadInput.prefs;
    const std::string whole = bxtest::readFile(bxtest::fixture("game/saves/fixtures/Week20.BX3Save"));
    std::ofstream(saves / (std::string(kDamagedSave) + ".BX3Save"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(saves / "Notes.txt") << "not a saved game\n";
    return {saves / (std::string(kDamagedSave) + ".BX3Save"), saves / "Notes.txt"};
}

// Road 5: the title menu's other buttons, each screen closed again back to the title menu. With
// bad input the load screen also offers the damaged save, whose load fails with a box that says
// so, back on the title menu.
void PlayRoadFive(const std::string& road, bool badInput = false)
{
    RoadClock clock;
    roads::ProgramDriver driver;
    const std::vector<std::filesystem::path> planted = badInput ? PlantBadInput(driver) : std::vector<std::filesystem::path>{};
    ASSERT_TRUE(driver.Start(std::string(kThread) + (badInput ? kBadInput.commandLine : ""))) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    clock.AtTitle(driver);
    driver.Shot(road, "01_title");
    ExpectDrawn(driver, "title menu");
    auto backAtTitle = [&](const char* from) {
        EXPECT_TRUE(driver.WaitFor([] { return roads::ProgramDriver::Shown(GameScreen::MainMenu); }, 300))
            << "no title menu after " << from;
    };

    // Options: a volume lowered by a click on its slider's track is written to the preferences.
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_5"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Options)) << driver.Log();
    driver.Shot(road, "02_options");
    ExpectDrawn(driver, "options");
    // The options have a backdrop of their own: the splash under every screen hardly shows.
    const auto [splash, points] = driver.SplashPoints();
    EXPECT_LT(splash, points / 10) << splash << " of " << points << " points of the options show the splash";
    MWin* slider = FirstShown(GetGameScreen(GameScreen::Options), "Options_Slider_Scroll");
    ASSERT_NE(slider, nullptr) << "no volume slider shown\n" << Names(GetGameScreen(GameScreen::Options));
    ASSERT_TRUE(driver.ClickWindow(slider, 4, (slider->GetScreenRect().bottom - slider->GetScreenRect().top) / 2));
    driver.Shot(road, "03_options_volume");
    MWin* done = FirstShown(GetGameScreen(GameScreen::Options), "Options_Done_Button");
    if (!done) done = FirstShown(GetGameScreen(GameScreen::Options), "Back");
    ASSERT_TRUE(driver.ClickWindow(done)) << "no Done on the options";
    EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::Options); }, 200));
    backAtTitle("the options");
    {
        const std::string prefs = bxtest::readFile(driver.UserFolder() / "Prefs.ini");
        bool lowered = false;
        for (const char* key : {"MusicVolume", "EventMusicVolume", "SfxVolume"}) {
            const std::string value = IniValue(prefs, "Sound", key);
            if (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos && std::stoi(value) < 100)
                lowered = true;
        }
        EXPECT_TRUE(lowered) << "no lowered volume in Prefs.ini\n" << prefs;
    }

    // Multiplayer: the sign-in's "Create One" hands the page to the desktop's opener; on a machine
    // where the opener fails (no browser) or is missing, the log says why and, when nothing could
    // be started, so does a box; Back leads to the title menu.
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_4"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Login, 300)) << driver.Log();
    auto* login = dynamic_cast<CLoginWnd*>(GetGameScreen(GameScreen::Login));
    ASSERT_NE(login, nullptr);
    driver.Shot(road, "03_sign_in");
    ExpectDrawn(driver, "the sign-in");
    {
        bxtest::TempDir tools;
        std::ofstream(tools.path() / "xdg-open") << "#!/bin/sh\nexit 3\n";   // as without a browser
        std::filesystem::permissions(tools.path() / "xdg-open", std::filesystem::perms::owner_all);
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        const struct {
            const char* what;
            std::string path;
            const char* line;
            bool box;
        } openers[] = {{"an opener without a browser", tools.path().string(), "xdg-open ended with status 3", false},
                       {"no opener", (tools.path() / "none").string(), "xdg-open did not start", true}};
        for (const auto& opener : openers) {
            SCOPED_TRACE(opener.what);
            const size_t from = driver.Log().size();
            setenv("PATH", opener.path.c_str(), 1);
            EXPECT_TRUE(driver.ClickWindow(login->GetControl(CLoginWnd::kCreateButton)));
            EXPECT_TRUE(driver.WaitFor([&] { return driver.Log().find(opener.line, from) != std::string::npos; }, 600))
                << driver.Log().substr(from);
            setenv("PATH", path.c_str(), 1);
            EXPECT_EQ(driver.WaitFor([] { return roads::ProgramDriver::Shown(GameScreen::MessageBox); }, 30), opener.box);
            if (roads::ProgramDriver::Shown(GameScreen::MessageBox)) {
                EXPECT_TRUE(ShowsText(GetGameScreen(GameScreen::MessageBox), "could not be opened"))
                    << Names(GetGameScreen(GameScreen::MessageBox));
                driver.Shot(road, "03_no_web_page");
                ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "YesBtn"));
                EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::MessageBox); }, 200));
            }
            EXPECT_TRUE(roads::ProgramDriver::Shown(GameScreen::Login)) << "the sign-in closed";
        }
    }
    ASSERT_TRUE(driver.ClickWindow(login->GetControl(CLoginWnd::kBackButton)));
    EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::Login); }, 200));
    backAtTitle("the sign-in");

    // Load and save: opened with nothing saved yet, closed by Back.
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_8"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::SaveLoad)) << driver.Log();
    driver.Shot(road, "04_load_save");
    ExpectDrawn(driver, "load and save");
    if (badInput) {
        CSaveLoadWnd* saves = FindSaveLoadWnd();
        ASSERT_NE(saves, nullptr);
        ASSERT_TRUE(driver.WaitFor([&] { return saves->GetSelectedRow() != nullptr; }, 60)) << "the damaged save is not listed";
        EXPECT_EQ(saves->GetSelectedRow()->GetSaveName(), kDamagedSave);
        ASSERT_TRUE(driver.Click(GameScreen::SaveLoad, "LoadSave_Button_2"));
        ASSERT_TRUE(driver.WaitFor([] { return roads::ProgramDriver::Shown(GameScreen::MessageBox) &&
                                               roads::ProgramDriver::Shown(GameScreen::MainMenu); }, 1200))
            << "no word of the failed load\n" << driver.Log();
        EXPECT_TRUE(ShowsText(GetGameScreen(GameScreen::MessageBox), "could not be loaded"))
            << Names(GetGameScreen(GameScreen::MessageBox));
        EXPECT_FALSE(roads::ProgramDriver::Shown(GameScreen::Main));
        driver.Shot(road, "04_damaged_save");
        ExpectDrawn(driver, "the failed load");
        ASSERT_TRUE(driver.Click(GameScreen::MessageBox, "YesBtn"));
        EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::MessageBox); }, 200));
    } else {
        ASSERT_TRUE(driver.Click(GameScreen::SaveLoad, "LoadSave_Button_4"));
        EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::SaveLoad); }, 200));
    }
    backAtTitle("the load and save screen");

    // High scores, closed by Done.
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_6"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::HighScores)) << driver.Log();
    driver.Shot(road, "05_high_scores");
    ExpectDrawn(driver, "high scores");
    ASSERT_TRUE(driver.Click(GameScreen::HighScores, "DoneBtn") || driver.Click(GameScreen::HighScores, "CloseBtn"));
    EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::HighScores); }, 200));
    backAtTitle("the high scores");

    // Credits, closed by a key (they hold the keyboard focus while shown).
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_7"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Credits)) << driver.Log();
    driver.Shot(road, "06_credits");
    ExpectDrawn(driver, "credits");
    driver.Key(SDLK_ESCAPE);
    EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::Credits); }, 200));
    backAtTitle("the credits");

    // Tutorials: Next pages to another entry; Back closes them.
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_3"));
    auto tutorialsShown = [] {
        CTutorialWnd* tutorials = FindTutorialWnd();
        return tutorials && !tutorials->IsHiddenInTree();
    };
    ASSERT_TRUE(driver.WaitFor(tutorialsShown, 600)) << driver.Log();
    CTutorialWnd* tutorials = FindTutorialWnd();
    driver.Shot(road, "07_tutorials");
    ExpectDrawn(driver, "tutorials");
    // The first entry's movie plays in the video window as soon as the tutorials open.
    if (MWin* video = FirstShown(tutorials, "Totorial_Video_Bink")) {
        const RECT r = video->GetScreenRect();
        int lit = 0, points = 0;
        for (int y = int(r.top) + 2; y < int(r.bottom) - 2; y += 4)
            for (int x = int(r.left) + 2; x < int(r.right) - 2; x += 4, ++points) {
                const uint32_t p = driver.ShotPixel(x, y);
                lit += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 90 ? 1 : 0;
            }
        EXPECT_GT(lit, points / 4) << "the first tutorial's video is dark";
    } else {
        ADD_FAILURE() << "no video window shown";
    }
    // The details name the selected entry: Next moves on to another one.
    auto detailsTitle = [&]() -> std::string {
        MWin* title = FirstShown(tutorials, "Totorial_Details_Title");
        return title && title->GetText() ? title->GetText() : "";
    };
    const std::string first = detailsTitle();
    EXPECT_FALSE(first.empty()) << "no tutorial selected";
    ASSERT_TRUE(driver.ClickWindow(FirstShown(tutorials, "Totorial_Next_Button"))) << "no Next shown";
    EXPECT_TRUE(driver.WaitFor([&] { return !detailsTitle().empty() && detailsTitle() != first; }, 60))
        << "Next kept " << first;
    driver.Shot(road, "08_tutorials_next");
    ASSERT_TRUE(driver.ClickWindow(FirstShown(tutorials, "Totorial_Back_Button"))) << "no Back shown";
    EXPECT_TRUE(driver.WaitFor([&] { return !tutorialsShown(); }, 200));
    backAtTitle("the tutorials");
    driver.Shot(road, "09_title_again");
    ExpectDrawn(driver, "title menu at the end");
    for (const std::filesystem::path& file : planted) EXPECT_TRUE(std::filesystem::exists(file)) << file << " was deleted";

    for (const std::string& line : MissingResourceLines(driver.Log())) ADD_FAILURE() << "missing resource: " << line;
    driver.KeepLog(road);
    clock.Report(road, driver);
}

// A shipped data file missing from the installation (the credits' text): the screen that reads it
// still opens and closes back to the title menu, and the log names the file, which the roads'
// check of missing resources reports.
void PlayRoadWithAMissingDataFile(const std::string& road)
{
    RoadClock clock;
    roads::ProgramDriver driver;
    const std::filesystem::path credits = driver.Install() / "Data" / "Credits.txt";
    ASSERT_TRUE(std::filesystem::remove(credits)) << credits;
    ASSERT_TRUE(driver.Start(kThread)) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    clock.AtTitle(driver);
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_7"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Credits)) << driver.Log();
    driver.Shot(road, "01_credits");
    ExpectDrawn(driver, "credits without their text");
    driver.Key(SDLK_ESCAPE);
    EXPECT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::Credits); }, 200));
    EXPECT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 300)) << "no title menu after the credits";
    driver.Shot(road, "02_title_again");
    ExpectDrawn(driver, "the title menu after the credits");
    const std::vector<std::string> missing = MissingResourceLines(driver.Log());
    EXPECT_FALSE(missing.empty()) << "the missing file went unreported\n" << driver.Log();
    for (const std::string& line : missing) EXPECT_NE(line.find("Credits.txt"), std::string::npos) << line;
    driver.KeepLog(road);
    clock.Report(road, driver);
}

// The map editor start: a map loaded from the editor's chooser; Esc is the editor's undo, which
// leaves the editor where it is; the window closed by the desktop ends the program, the editor
// gone with it.
void PlayRoadTheMapEditor(const std::string& road)
{
    roads::ProgramDriver driver;
    ASSERT_TRUE(driver.Start(std::string(kThread) + " -MAPEDITOR")) << driver.Log();
    auto editorShown = [] { return FindMapEditorWnd() && FindMapEditor() && !FindMapEditorWnd()->IsHiddenInTree(); };
    ASSERT_TRUE(driver.WaitFor(editorShown, 3000)) << "no map editor\n" << driver.Log();
    EXPECT_FALSE(roads::ProgramDriver::Shown(GameScreen::MainMenu));
    CMapFilePickerWnd* picker = FindMapEditorWnd()->GetFilePicker();
    ASSERT_TRUE(picker && !picker->IsHiddenInTree()) << "no map chooser";
    ASSERT_TRUE(driver.ClickWindow(picker->GetControl(CMapFilePickerWnd::kConfirm)));
    ASSERT_TRUE(driver.WaitFor([] { return FindMapEditor()->GetStateMap() != nullptr; }, 600)) << driver.Log();
    driver.Shot(road, "01_map_editor");
    ExpectDrawn(driver, "the map editor");

    driver.Key(SDLK_ESCAPE);
    driver.WaitFor([] { return false; }, 10);
    EXPECT_TRUE(editorShown()) << "Esc left the editor";
    EXPECT_NE(FindMapEditor()->GetStateMap(), nullptr) << "Esc dropped the map";

    // The desktop's close button.
    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    bool running = true;
    for (int i = 0; i < 600 && running; ++i) running = driver.Frame();
    EXPECT_FALSE(running) << "the program still runs after its window was closed\n" << driver.Log();
    EXPECT_EQ(FindMapEditor(), nullptr) << "the editor outlived its window";
    EXPECT_EQ(FindMapEditorWnd(), nullptr) << "the editor's panel outlived its window";
    EXPECT_NE(driver.Log().find("WM_CLOSE message received"), std::string::npos);
    for (const std::string& line : MissingResourceLines(driver.Log())) ADD_FAILURE() << "missing resource: " << line;
    driver.KeepLog(road);
}

// This test program started again for the running test alone, with the variables set; whether that
// process passed.
bool PassesAlone(const std::vector<std::pair<std::string, std::string>>& variables = {})
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setenv("BX_ROAD_ALONE", "1", 1);
        for (const auto& [name, value] : variables) setenv(name.c_str(), value.c_str(), 1);
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    EXPECT_GT(child, 0);
    if (child > 0) {
        EXPECT_EQ(waitpid(child, &status, 0), child);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the road's process ended with status " << status;
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program starts once per process: each road runs in a process of its own, this test program
// started again for that one test. True in the starting process (the road ran elsewhere).
bool RunsInItsOwnProcess()
{
    if (std::getenv("BX_ROAD_ALONE")) return false;
    PassesAlone();
    return true;
}

// From the title menu into week 1 of a single-player campaign by the shortest clicks (the first
// candidate of each party), the campaign tips closed.
void StartCampaign(roads::ProgramDriver& driver)
{
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_1"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::WorldSetup)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "Create"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitFor([&] { return setup->GetMode() == 1; }, 300)) << driver.Log();
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Main, kCampaignStartFrames)) << "no campaign after Start\n" << driver.Log();
    if (driver.WaitForScreen(GameScreen::HelpPad, 300)) {
        ASSERT_TRUE(driver.Click(GameScreen::HelpPad, "HelpPad_Back_Button"));
    }
    ASSERT_TRUE(driver.WaitFor([] { return !roads::ProgramDriver::Shown(GameScreen::HelpPad); }, 60));
}

// The campaign's week and both candidates' last names, one a line.
std::string CampaignSummary()
{
    classWorld* world = GetWorld();
    if (!world) return "";
    std::string summary = std::to_string(world->GetCurrentWeek()) + "\n";
    for (int side = 0; side < 2; ++side) {
        classPlayer* player = world->GetPlayer(side);
        summary += (player && player->GetCandidate() ? player->GetCandidate()->GetLastName() : std::string("-")) + "\n";
    }
    return summary;
}

constexpr const char* kSaveName = "Road5";

// Road 5's campaign, first start: the in-game menu's save and load screen saves it, then the
// program is quit from the title menu. The campaign's summary is left in the home for the resume.
void PlayRoadFiveSaveAndQuit(const std::string& road, const std::filesystem::path& home)
{
    roads::ProgramDriver driver(home);
    ASSERT_TRUE(driver.Start(kThread)) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    StartCampaign(driver);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string summary = CampaignSummary();
    ASSERT_EQ(summary.rfind("1\n", 0), 0u) << summary;

    ASSERT_TRUE(driver.Click(GameScreen::Main, "Menu_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Options)) << driver.Log();
    driver.Shot(road, "10_game_menu");
    ExpectDrawn(driver, "the in-game menu");
    ASSERT_TRUE(driver.ClickWindow(FirstShown(GetGameScreen(GameScreen::Options), "Options_SaveLoad_Button")))
        << "no save and load button\n" << Names(GetGameScreen(GameScreen::Options));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::SaveLoad)) << driver.Log();
    // Save waits until the computer opponent sits paused for the player's week.
    MWin* save = roads::ProgramDriver::Control(GameScreen::SaveLoad, "LoadSave_Button_3");
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(driver.WaitFor([&] { return !save->IsDisabled(); }, 3000)) << "Save stays disabled\n" << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::SaveLoad, "LoadSave_Name_Value"));
    driver.Key(SDLK_END);
    for (int i = 0; i < 32; ++i) driver.Key(SDLK_BACKSPACE);
    driver.TypeText(kSaveName);
    driver.Shot(road, "11_save_named");
    ExpectDrawn(driver, "the save screen");
    ASSERT_TRUE(driver.Click(GameScreen::SaveLoad, "LoadSave_Button_3"));
    const std::filesystem::path saved = driver.UserFolder() / "Saves" / (std::string(kSaveName) + ".BX3Save");
    EXPECT_TRUE(std::filesystem::exists(saved)) << "nothing saved as " << saved;
    // Save leads back to the in-game menu, whose main-menu button ends the campaign.
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Options, 200)) << "no in-game menu after the save";
    ASSERT_TRUE(driver.ClickWindow(FirstShown(GetGameScreen(GameScreen::Options), "Options_Menu_Button")));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 600)) << driver.Log();
    driver.Shot(road, "12_title_after_game");
    ExpectDrawn(driver, "the title menu after the game");
    std::ofstream(home / "campaign.txt") << summary;

    // Quit ends the program's loop.
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_9"));
    bool running = true;
    for (int i = 0; i < 600 && running; ++i) running = driver.Frame();
    EXPECT_FALSE(running) << "the program still runs after Quit";
    for (const std::string& line : MissingResourceLines(driver.Log())) ADD_FAILURE() << "missing resource: " << line;
    driver.KeepLog(road + "_save");
}

// Road 5's campaign, second start: the title menu's load and save screen lists the save first and
// loads it into the same week with the same candidates.
void PlayRoadFiveResume(const std::string& road, const std::filesystem::path& home)
{
    const std::string summary = bxtest::readFile(home / "campaign.txt");
    ASSERT_FALSE(summary.empty()) << "the first start left no campaign";
    roads::ProgramDriver driver(home);
    ASSERT_TRUE(driver.Start(kThread)) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_8"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::SaveLoad)) << driver.Log();
    CSaveLoadWnd* saves = FindSaveLoadWnd();
    ASSERT_NE(saves, nullptr);
    ASSERT_TRUE(driver.WaitFor([&] { return saves->GetSelectedRow() != nullptr; }, 60)) << "no saved game listed";
    EXPECT_EQ(saves->GetSelectedRow()->GetSaveName(), kSaveName);
    driver.Shot(road, "13_resume_list");
    ExpectDrawn(driver, "the load screen");
    ASSERT_TRUE(driver.Click(GameScreen::SaveLoad, "LoadSave_Button_2"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Main, kCampaignStartFrames)) << "the saved game did not load\n" << driver.Log();
    ASSERT_TRUE(driver.WaitFor([] { return GetWorld() && GetWorld()->GetCurrentWeek() > 0; }, 300));
    EXPECT_EQ(CampaignSummary(), summary) << "week and candidates after the load";
    driver.Shot(road, "14_resumed");
    ExpectDrawn(driver, "the resumed campaign");
    EXPECT_TRUE(std::filesystem::exists(driver.UserFolder() / "Saves" / (std::string(kSaveName) + ".BX3Save")))
        << "loading removed the save";
    for (const std::string& line : MissingResourceLines(driver.Log())) ADD_FAILURE() << "missing resource: " << line;
    driver.KeepLog(road + "_resume");
}

TEST(FrontEndRoads, Road1SinglePlayerFromTheTitleMenuToWeekTwo)
{
    if (RunsInItsOwnProcess()) return;
    PlayRoadOne(std::string("road1") + kRoadSuffix, "");
}

// Road 1 from a player's folder whose settings are out of range (and which turned the tips off):
// the same campaign with the settings' defaults, opened by its first news.
TEST(FrontEndRoads, Road1WithBadSettings)
{
    if (RunsInItsOwnProcess()) return;
    PlayRoadOne(std::string("road1_bad_settings") + kRoadSuffix, kBadInput.prefs);
}

TEST(FrontEndRoads, Road2ACustomCandidateIntoACampaign)
{
    if (RunsInItsOwnProcess()) return;
    PlayRoadTwo(std::string("road2") + kRoadSuffix);
}

TEST(FrontEndRoads, Road3ALadderCampaign)
{
    if (RunsInItsOwnProcess()) return;
    PlayRoadThree(std::string("road3") + kRoadSuffix);
}

TEST(FrontEndRoads, Road4ThePrintShopPrintsAPoster)
{
    if (RunsInItsOwnProcess()) return;
    PlayRoadFour(std::string("road4") + kRoadSuffix);
}

TEST(FrontEndRoads, Road5TheTitleMenusOtherButtons)
{
    if (RunsInItsOwnProcess()) return;
    PlayRoadFive(std::string("road5") + kRoadSuffix);
}

TEST(FrontEndRoads, Road6TheMapEditorEndsWithItsWindow)
{
    if (RunsInItsOwnProcess()) return;
    PlayRoadTheMapEditor(std::string("road6") + kRoadSuffix);
}

TEST(FrontEndRoads, RoadWithAMissingDataFile)
{
    if (RunsInItsOwnProcess()) return;
    PlayRoadWithAMissingDataFile(std::string("missing_data") + kRoadSuffix);
}

// Road 5 from a player's folder holding settings out of range, a saved game cut short and a file
// that is no save, started with a command line the program cannot use in full: the same screens
// with the defaults, a clear word about the damaged save, nothing deleted, no crash.
TEST(FrontEndRoads, Road5WithBadInput)
{
    if (RunsInItsOwnProcess()) return;
    PlayRoadFive(std::string("road5_bad_input") + kRoadSuffix, true);
}

// A campaign saved, the program quit and started again (each start a process of its own, sharing
// the player's home), the saved campaign resumed.
TEST(FrontEndRoads, Road5SavesQuitsAndResumesACampaign)
{
    const std::string road = std::string("road5") + kRoadSuffix;
    if (const char* phase = std::getenv("BX_ROAD_PHASE")) {
        const std::filesystem::path home = std::getenv("BX_ROAD_HOME");
        if (std::string(phase) == "save") PlayRoadFiveSaveAndQuit(road, home);
        else PlayRoadFiveResume(road, home);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    bxtest::TempDir home;
    ASSERT_TRUE(PassesAlone({{"BX_ROAD_PHASE", "save"}, {"BX_ROAD_HOME", home.path().string()}}));
    PassesAlone({{"BX_ROAD_PHASE", "resume"}, {"BX_ROAD_HOME", home.path().string()}});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s save, quit and resume: %.1f s\n", road.c_str(), seconds);
}

}  // namespace
