// A seeded campaign played through the program and saved the three ways a player saves (the quick
// save of the game menu, a named save on the save screen, the autosave at a week's end): each
// save loaded at once gives back the campaign that was saved, value for value, the loaded
// campaign plays on, and the named save loaded by a later start of the program (a process of its
// own) gives back the campaign too. The map's shake-up switch under test (BX_SHAKE_UP:
// population, demographics, wealth or importance; none when unset) is turned on at the world
// set-up.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "engine/ui/CCustomListBox.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CSaveLoadEntryWnd.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CInterviewProcess.h"
#include "game/shell/CMoveCharacterProcess.h"
#include "game/shell/CPlaceInterviewProcess.h"
#include "game/shell/CPoliticalActivistProcess.h"

#include "tests/game/screens/CampaignDigest.h"
#include "tests/game/screens/PlaythroughPlayer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace playthrough;
using roads::ProgramDriver;
namespace fs = std::filesystem;

constexpr unsigned kSeed = 19960305;
constexpr const char* kNamedSave = "Digest";

std::string ShakeUp()
{
    const char* value = std::getenv("BX_SHAKE_UP");
    return value ? value : "";
}

std::vector<const char*> ShakeUpClicks()
{
    const std::string s = ShakeUp();
    if (s == "population") return {"Senerio_Randomize_Pop_Checkbox"};
    if (s == "demographics") return {"Senerio_Randomize_Demo_Checkbox"};
    if (s == "wealth") return {"Senerio_Randomize_Wealth_Checkbox"};
    if (s == "importance") return {"Senerio_Randomize_Issue_Checkbox"};
    return {};
}

std::string Road() { return "save_digest" + (ShakeUp().empty() ? std::string() : "_" + ShakeUp()); }

struct KeepLog {
    ProgramDriver& driver;
    std::string road;
    ~KeepLog() { driver.KeepLog(road); }
};

void ExpectSameCampaign(const CampaignDigest& saved, const CampaignDigest& loaded, const std::string& what)
{
    ASSERT_GT(saved.size(), 100u) << what << ": the digest holds almost nothing";
    const std::vector<std::string> differences = DigestDifferences(saved, loaded);
    std::string listed;
    for (const std::string& d : differences) listed += "  " + d + "\n";
    EXPECT_TRUE(differences.empty()) << what << ": the loaded campaign differs from the saved one (first "
                                     << differences.size() << "):\n" << listed;
    const fs::path folder = roads::ArtefactFolder();
    fs::create_directories(folder);
    std::ofstream(folder / (Road() + "_" + what + "_saved.digest")) << DigestText(saved);
    std::ofstream(folder / (Road() + "_" + what + "_loaded.digest")) << DigestText(loaded);
}

// The game menu a save or a load leads back to, closed.
bool CloseGameMenu(ProgramDriver& driver)
{
    return !ProgramDriver::Shown(GameScreen::Options) ||
           (driver.ClickWindow(ShownControl(GameScreen::Options, "Options_Done_Button")) &&
            driver.WaitFor([] { return !ProgramDriver::Shown(GameScreen::Options); }, 60));
}

// End Week until the week is over; the digest is taken in the frame where the week's autosave
// appears (the autosave is written once both sides asked for the week's end, before the week's
// pass).
bool EndWeekTakingAutosave(ProgramDriver& driver, Player& player, const fs::path& autosave, CampaignDigest& digest,
                           std::string& why)
{
    classWorld* world = GetWorld();
    const uint32_t week = world->GetCurrentWeek();
    player.AnswerPopups();
    if (!driver.WaitFor([] { return Reachable(ProgramDriver::Control(GameScreen::Main, "Turn_Button")); }, 600))
        return why = "no End Week button:" + CampaignState(), false;
    if (!driver.Click(GameScreen::Main, "Turn_Button")) return why = "End Week not clicked", false;
    bool taken = fs::exists(autosave);
    if (taken) digest = TakeCampaignDigest();
    auto done = [&] {
        if (!taken && fs::exists(autosave)) {
            taken = true;
            digest = TakeCampaignDigest();
            digest["autosaved in week"] = std::to_string(world->GetCurrentWeek());
        }
        return world->GetCurrentWeek() > week;
    };
    for (int round = 0; round < 40 && !done(); ++round) {
        driver.WaitFor(done, 200);
        if (!done()) player.AnswerPopups();
    }
    if (!done()) return why = "week " + std::to_string(week) + " never ended:" + CampaignState(), false;
    if (!taken) return why = "no autosave at the end of week " + std::to_string(week), false;
    return true;
}

void PlayAndSave(const fs::path& home)
{
    const auto started = std::chrono::steady_clock::now();
    ProgramDriver driver(home);
    KeepLog keepLog{driver, Road()};
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    Player player(driver, Road().c_str());
    std::string why;
    ASSERT_TRUE(player.StartCampaign(kSeed, why, ShakeUpClicks())) << why << "\n" << driver.Log();
    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    player.AnswerPopups();
    const fs::path saves = driver.UserFolder() / "Saves";

    // Week 2: the quick save of the game menu.
    ASSERT_TRUE(player.EndWeek(why)) << why;
    CampaignDigest quickSaved;
    ASSERT_TRUE(player.QuickSave(why, [&] { quickSaved = TakeCampaignDigest(); })) << why;
    const std::string quickName = SaveGameText("QuickSave");
    ASSERT_TRUE(driver.WaitFor([&] { return fs::exists(saves / (quickName + ".BX3Save")); }, 60)) << "no quick save";

    // The end of week 3: the autosave (every third week by default).
    const fs::path autosave = saves / (SaveGameText("AutoSave") + ".BX3Save");
    std::error_code ignored;
    fs::remove(autosave, ignored);
    ASSERT_TRUE(player.EndWeek(why)) << why;
    CampaignDigest autoSaved;
    ASSERT_TRUE(EndWeekTakingAutosave(driver, player, autosave, autoSaved, why)) << why;
    ASSERT_EQ(autoSaved["autosaved in week"], "3") << "the autosave came after the week's pass";
    autoSaved.erase("autosaved in week");

    // Week 4: a save named on the save screen.
    ASSERT_TRUE(player.OpenSaveScreen()) << CampaignState();
    MWin* save = ProgramDriver::Control(GameScreen::SaveLoad, "LoadSave_Button_3");
    ASSERT_TRUE(driver.WaitFor([&] { return save && !save->IsDisabled(); }, 3000)) << "Save stays disabled:" << CampaignState();
    const CampaignDigest named = TakeCampaignDigest();
    ASSERT_TRUE(driver.Click(GameScreen::SaveLoad, "LoadSave_Name_Value"));
    driver.Key(SDLK_END);
    for (int i = 0; i < 32; ++i) driver.Key(SDLK_BACKSPACE);
    driver.TypeText(kNamedSave);
    ASSERT_TRUE(driver.Click(GameScreen::SaveLoad, "LoadSave_Button_3"));
    ASSERT_TRUE(fs::exists(saves / (std::string(kNamedSave) + ".BX3Save"))) << "nothing saved as " << kNamedSave;
    std::ofstream(home / "named.digest") << DigestText(named);

    // Each save loaded from the save screen of the running game.
    struct Loaded {
        std::string name;
        uint32_t week;
        const CampaignDigest& digest;
        const char* what;
    };
    // The autosave is written while the week's pass goes on (the opponent and the running effects
    // move the world between the write and the next frame), so no digest taken from outside
    // matches its instant: loaded over two different campaigns, it must give the same one.
    ASSERT_TRUE(player.LoadFromSaveScreen(SaveGameText("AutoSave"), 3, why)) << why;
    const CampaignDigest autoLoaded = TakeCampaignDigest();
    for (const Loaded& l : {Loaded{quickName, 2, quickSaved, "quick_save"}, Loaded{kNamedSave, 4, named, "named_save"},
                            Loaded{SaveGameText("AutoSave"), 3, autoLoaded, "autosave"}}) {
        SCOPED_TRACE(l.what);
        ASSERT_TRUE(player.LoadFromSaveScreen(l.name, l.week, why)) << why;
        ExpectSameCampaign(l.digest, TakeCampaignDigest(), l.what);
    }
    std::printf("%s: %.1f s, %ld frames\n", Road().c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), driver.Frames());
    driver.WaitFor([] { return false; }, 60);
}

// A later start of the program: the title menu's load screen loads the named save.
void Resume(const fs::path& home)
{
    const CampaignDigest saved = ParseDigestText(bxtest::readFile(home / "named.digest"));
    ASSERT_FALSE(saved.empty()) << "the first start left no digest";
    ProgramDriver driver(home);
    KeepLog keepLog{driver, Road() + "_resume"};
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_8"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::SaveLoad)) << driver.Log();
    CSaveLoadWnd* screen = FindSaveLoadWnd();
    ASSERT_NE(screen, nullptr);
    MWin* row = nullptr;
    ASSERT_TRUE(driver.WaitFor([&] {
        for (CCustomListBoxEntry* entry : screen->GetList()->GetEntries())
            if (auto* s = dynamic_cast<CSaveLoadEntryWnd*>(entry); s && s->GetSaveName() == kNamedSave) row = s;
        return row != nullptr;
    }, 60));
    ASSERT_TRUE(driver.ClickWindow(row));
    ASSERT_TRUE(driver.Click(GameScreen::SaveLoad, "LoadSave_Button_2"));
    Player player(driver, (Road() + "_resume").c_str());
    std::string why;
    ASSERT_TRUE(player.WaitForLoadedCampaign(4, why)) << why << "\n" << driver.Log();
    ExpectSameCampaign(saved, TakeCampaignDigest(), "resumed");
    driver.WaitFor([] { return false; }, 60);
}

// The opponent's part of the week as the world holds it: what it spent, its stamina, whether it
// asked for the week's end.
std::string OpponentsPart()
{
    classPlayer* opponent = GetWorld()->GetPlayer(1);
    if (!opponent || !opponent->GetCandidate()) return "no opponent";
    return std::to_string(opponent->GetFundsSpent()) + " spent, stamina " + std::to_string(opponent->GetCandidate()->GetCurrentStamina()) +
           ", end of week asked " + std::to_string(GetGame()->IsWeekRequested(1));
}

// Ten seconds of frames: the opponent's thread starts its part a second after it is let go.
void GiveTheOpponentTime(ProgramDriver& driver, const std::string& before)
{
    const auto waited = std::chrono::steady_clock::now();
    driver.WaitFor([&] { return OpponentsPart() != before || std::chrono::steady_clock::now() - waited > std::chrono::seconds(10); },
                   100000);
}

// A quick save loaded into the running campaign from the save screen (the tips off, so that the
// loaded campaign opens with its news): the week is the player's as it was when saved (the
// computer opponent waits for the player's end of the week, and the save screen saves at once),
// and the loaded weeks end as any other, twice over.
TEST(SaveDigest, ALoadedCampaignPlaysOn)
{
    ProgramDriver driver;
    KeepLog keepLog{driver, "loaded_plays_on"};
    fs::create_directories(driver.UserFolder());
    std::ofstream(driver.UserFolder() / "Prefs.ini") << "[GameOptions]\nShowHelpOnStartGame=0\n";
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    Player player(driver, "loaded_plays_on");
    std::string why;
    ASSERT_TRUE(player.StartCampaign(kSeed, why)) << why << "\n" << driver.Log();
    ASSERT_TRUE(player.EndWeek(why)) << why;
    std::string saved;
    ASSERT_TRUE(player.QuickSave(why, [&] { saved = OpponentsPart(); })) << why;
    const fs::path quick = driver.UserFolder() / "Saves" / (SaveGameText("QuickSave") + ".BX3Save");
    ASSERT_TRUE(driver.WaitFor([&] { return fs::exists(quick); }, 60)) << "no quick save";
    ASSERT_TRUE(player.LoadFromSaveScreen(SaveGameText("QuickSave"), 2, why)) << why;
    ASSERT_TRUE(CloseGameMenu(driver)) << CampaignState();
    GiveTheOpponentTime(driver, saved);
    EXPECT_EQ(OpponentsPart(), saved) << "the opponent played its part in the loaded week before the player";
    ASSERT_TRUE(player.OpenSaveScreen()) << CampaignState();
    MWin* save = ProgramDriver::Control(GameScreen::SaveLoad, "LoadSave_Button_3");
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(driver.WaitFor([&] { return !save->IsDisabled(); }, 600))
        << "Save says " << save->GetText() << " in the loaded week:" << CampaignState();
    ASSERT_TRUE(driver.Click(GameScreen::SaveLoad, "LoadSave_Button_4"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Options, 120));
    ASSERT_TRUE(CloseGameMenu(driver)) << CampaignState();
    ASSERT_TRUE(player.EndWeek(why)) << "after the load: " << why;
    EXPECT_EQ(GetWorld()->GetCurrentWeek(), 3u);
    ASSERT_TRUE(player.EndWeek(why)) << "after the load: " << why;
    EXPECT_EQ(GetWorld()->GetCurrentWeek(), 4u);
}

// With the tips off the campaign opens with its first news on the television popup: once the
// player closes it, the week is the player's, and the save screen saves at once (the computer
// opponent waits for the player's end of the week, not the other way round).
TEST(SaveDigest, SaveIsReadyAfterTheOpeningNews)
{
    ProgramDriver driver;
    KeepLog keepLog{driver, "opening_news_save"};
    fs::create_directories(driver.UserFolder());
    std::ofstream(driver.UserFolder() / "Prefs.ini") << "[GameOptions]\nShowHelpOnStartGame=0\n";
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    Player player(driver, "opening_news_save");
    std::string why;
    ASSERT_TRUE(player.StartCampaign(kSeed, why)) << why << "\n" << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::TVShowPopup, 600)) << "no opening news:" << CampaignState();
    const std::string before = OpponentsPart();
    player.AnswerPopups();
    ASSERT_FALSE(ProgramDriver::Shown(GameScreen::TVShowPopup));
    GiveTheOpponentTime(driver, before);
    EXPECT_EQ(OpponentsPart(), before) << "the opponent played its part in the player's week";
    ASSERT_TRUE(player.OpenSaveScreen()) << CampaignState();
    MWin* save = ProgramDriver::Control(GameScreen::SaveLoad, "LoadSave_Button_3");
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(driver.WaitFor([&] { return !save->IsDisabled(); }, 600))
        << "Save says " << save->GetText() << " in week " << GetWorld()->GetCurrentWeek() << ":" << CampaignState();
    ASSERT_TRUE(driver.Click(GameScreen::SaveLoad, "LoadSave_Button_4"));
    // The opponent still plays its part once the player ends the week.
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Options, 120));
    ASSERT_TRUE(CloseGameMenu(driver));
    ASSERT_TRUE(player.EndWeek(why)) << why;
    EXPECT_EQ(GetWorld()->GetCurrentWeek(), 2u);
}

// Whether a character's flight still crosses the map.
bool FlightOnScreen()
{
    CProcessManager* processes = GetHandOverProcessManager();
    if (!processes) return false;
    for (const int type : {CMoveCharacterProcess::kProcessType, CMoveCharacterProcess::kComputerCandidateType,
                           CMoveCharacterProcess::kLocalCandidateType}) {
        ProcessList found;
        processes->FindProcessesOfType(type, found, true, -1);
        if (!found.empty()) return true;
    }
    return false;
}

// Whether something the week's start brings has not yet sent its record: a street activist or an
// interview invitation due in the week, or the map's invitation of a week that is over. Each
// sends it from the first frame of the week that updates the processes, and the record is applied
// in the next frame's message pass.
bool ScheduledEventDue()
{
    classWorld* world = GetWorld();
    CProcessManager* processes = GetHandOverProcessManager();
    if (!world || !processes) return false;
    const int64_t week = world->GetCurrentWeek();
    ProcessList found;
    processes->FindProcessesOfType(CPoliticalActivistProcess::kProcessType, found, true, -1);
    processes->FindProcessesOfType(CPlaceInterviewProcess::kProcessType, found, true, -1);
    for (const SmartPtr<CProcess>& process : found) {
        if (process->IsDead()) continue;
        if (auto* activist = dynamic_cast<CPoliticalActivistProcess*>(process.Get()); activist && activist->GetStartWeek() <= week)
            return true;
        if (auto* interview = dynamic_cast<CInterviewProcess*>(process.Get()); interview && interview->GetWeek() == week)
            return true;
        if (auto* placed = dynamic_cast<CPlaceInterviewProcess*>(process.Get()); placed && placed->GetEndWeek() <= week)
            return true;
    }
    return false;
}

// The weeks the display-size campaigns play to.
constexpr int kDisplaySizeWeeks = 4;

// The same seeded weeks played at one display size (the preferences' video size): the digest of
// the campaign at the start of each week, kept in the home for the comparison.
void PlayAtSize(const fs::path& home, const std::string& size)
{
    const size_t x = size.find('x');
    ASSERT_NE(x, std::string::npos) << size;
    ProgramDriver driver(home);
    KeepLog keepLog{driver, "display_size_" + size};
    std::ofstream(driver.UserFolder() / "Prefs.ini")
        << "[Video]\nDisplayWidth=" << size.substr(0, x) << "\nDisplayHeight=" << size.substr(x + 1) << "\n";
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    Player player(driver, ("display_size_" + size).c_str());
    std::string why;
    ASSERT_TRUE(player.StartCampaign(kSeed, why)) << why << "\n" << driver.Log();
    player.AnswerPopups();
    for (int week = 2; week <= kDisplaySizeWeeks; ++week) {
        ASSERT_TRUE(player.EndWeek(why)) << why;
        ASSERT_EQ(GetWorld()->GetCurrentWeek(), static_cast<uint32_t>(week));
        // A figure still flying shows hidden in no state: the picture's, not the campaign's.
        ASSERT_TRUE(driver.WaitFor([] { return !FlightOnScreen(); }, 600)) << "a flight never landed in week " << week;
        // What the week's start brings is the world's from its start: a digest taken before those
        // records are applied would hang on how many frames the week's change and the flights took.
        ASSERT_TRUE(driver.WaitFor([] { return !ScheduledEventDue(); }, 600)) << "week " << week << "'s scheduled events never came";
        driver.Frame();
        std::ofstream(home / (size + "." + std::to_string(week) + ".digest")) << DigestText(TakeCampaignDigest());
    }
}

// This test program started again for one phase, in a process of its own; whether it passed.
bool PhasePasses(const std::string& phase, const fs::path& home)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setenv("BX_SAVE_PHASE", phase.c_str(), 1);
        setenv("BX_SAVE_HOME", home.c_str(), 1);
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program holds one world per process: the campaign is played and saved in one process, and
// resumed in another that shares the player's home.
TEST(SaveDigest, EachSaveLoadsBackTheCampaignThatWasSaved)
{
    if (const char* phase = std::getenv("BX_SAVE_PHASE")) {
        const fs::path home = std::getenv("BX_SAVE_HOME");
        if (std::string(phase) == "play") PlayAndSave(home);
        else Resume(home);
        return;
    }
    bxtest::TempDir home;
    ASSERT_TRUE(PhasePasses("play", home.path())) << "the campaign's saves did not load back (see above)";
    EXPECT_TRUE(PhasePasses("resume", home.path())) << "the named save did not load back in a new start";
}

// The window's size must not reach the world: the same seeded weeks played at the smallest and a
// large common display size end in the same campaign, value for value.
TEST(SaveDigest, TheDisplaySizeDoesNotChangeTheCampaign)
{
    if (const char* phase = std::getenv("BX_SAVE_PHASE")) {
        PlayAtSize(std::getenv("BX_SAVE_HOME"), phase);
        return;
    }
    bxtest::TempDir small, large;
    ASSERT_TRUE(PhasePasses("1024x768", small.path())) << "the campaign at 1024x768 did not play (see above)";
    ASSERT_TRUE(PhasePasses("1920x1080", large.path())) << "the campaign at 1920x1080 did not play (see above)";
    // Two values are not the world's: the game's name carries the clock time of its start, and a
    // news item's headline is a cosmetic draw among its variants (its kind, week and state are
    // compared).
    const auto comparable = [](CampaignDigest digest) {
        digest.erase("game");
        for (auto& [key, value] : digest) {
            if (key.rfind("news.", 0) != 0) continue;
            size_t end = 0;
            for (int field = 0; field < 3 && end != std::string::npos; ++field) end = value.find(' ', end + (field ? 1 : 0));
            if (end != std::string::npos) value.erase(end);
        }
        return digest;
    };
    // Week by week: the first week that differs is the one to look into.
    for (int week = 2; week <= kDisplaySizeWeeks; ++week) {
        const std::string name = "." + std::to_string(week) + ".digest";
        const CampaignDigest a = comparable(ParseDigestText(bxtest::readFile(small.path() / ("1024x768" + name))));
        const CampaignDigest b = comparable(ParseDigestText(bxtest::readFile(large.path() / ("1920x1080" + name))));
        ASSERT_GT(a.size(), 100u) << "the digest of week " << week << " holds almost nothing";
        std::string listed;
        for (const std::string& d : DigestDifferences(a, b)) listed += "  " + d + "\n";
        ASSERT_TRUE(listed.empty()) << "week " << week << " at 1920x1080 differs from the same week at 1024x768:\n" << listed;
    }
}

}  // namespace
