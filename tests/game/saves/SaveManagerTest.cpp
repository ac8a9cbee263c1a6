// The save-game file manager: safe paths, the temporary file and its rename, automatic-save
// rotation, the listing and the auto-save interval.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/PrefsFile.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CStartGameWaitProcess.h"
#include "game/campaign/classWorld.h"
#include "game/shell/SaveGameManager.h"
#include "platform/win32/PathResolver.h"
#include "tests/game/saves/SaveTestWorld.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary folder and a manager whose callbacks record their calls in the
// fixture. The callbacks capture the fixture itself, so tests steer them by changing content and
// failWrites between saves.
class SaveManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.SetFolder(dir.str().c_str());
        manager.SetExtension(".BX3Save");
        // The campaign stand-in: the callback writes what `content` holds (padded to a size a
        // saved game has) and fails when told to.
        manager.SetSaveCallback([this](const char* path) -> int32_t {
            // Counted before the failure check, so a save that is told to fail counts as an
            // attempt too.
            ++saves;
            lastTemp = path;
            if (failWrites) return 0;
            // The '#' marks where the padding starts, so content must not hold one. The 1200 dots
            // lift the file over the 1000 bytes that the listing asks for.
            std::ofstream(bx::path::Resolve(path), std::ios::binary) << content << '#' << std::string(1200, '.');
            return 1;
        });
        manager.SetLoadCallback([this](const char* path) -> int32_t {
            loaded = path;
            return 1;
        });
    }
    // What the save under the name holds, up to the padding.
    std::string Read(const std::string& name)
    {
        const std::string bytes = bxtest::readFile(dir / (name + ".BX3Save"));
        return bytes.substr(0, bytes.find('#'));
    }

    bxtest::TempDir dir;
    SaveGameManager manager;
    std::string content = "first";
    bool failWrites = false;
    int saves = 0;
    std::string lastTemp, loaded;
};

TEST_F(SaveManager, PlayerNamesStayInsideTheSaveFolder)
{
    const std::string folder = dir.str();
    const char* names[] = {"../../etc/passwd", "..", "a/b\\c", "/abs/path", "C:\\Windows\\x", "name.with.dots",
                           "  spaced  out ", "%s%n%x"};
    for (const char* name : names) {
        std::string path;
        ASSERT_TRUE(manager.BuildPath(nullptr, name, path)) << name;
        // Drops the folder and the one separator after it, leaving just the file name that the
        // next checks look at.
        const std::string rest = path.substr(folder.size() + 1);
        EXPECT_EQ(path.compare(0, folder.size(), folder), 0) << path;
        EXPECT_EQ(rest.find_first_of("/\\"), std::string::npos) << path;
        EXPECT_EQ(rest.find(".."), std::string::npos) << path;
        // The extension has eight characters, so this compares the very end of the name, even for
        // "name.with.dots".
        EXPECT_EQ(rest.substr(rest.size() - 8), ".BX3Save") << path;
    }
    std::string path;
    ASSERT_TRUE(manager.BuildPath("../sub", "x", path));
    // In a subfolder name both dots and the slash turn into underscores, so "../sub" becomes
    // "___sub" and stays below the save folder.
    EXPECT_EQ(path, folder + "\\___sub\\x.BX3Save");
    EXPECT_FALSE(manager.BuildPath(nullptr, "", path));
    EXPECT_FALSE(manager.BuildPath(nullptr, std::string(300, 'a').c_str(), path));
    // The string held a good path from the accepted call above; a refusal must leave it empty, not
    // stale.
    EXPECT_TRUE(path.empty());
}

TEST_F(SaveManager, SavingTwiceReplacesAndAFailedSaveKeepsTheOldOne)
{
    ASSERT_EQ(manager.Save("Game"), 1);
    EXPECT_EQ(Read("Game"), "first");
    // The callback is handed a name with a leading '~', not the final one, so the existing save is
    // untouched while the new one is being written.
    EXPECT_NE(lastTemp.find("~Game.BX3Save"), std::string::npos);
    EXPECT_FALSE(fs::exists(lastTemp));
    content = "other";
    ASSERT_EQ(manager.Save("Game"), 1);
    EXPECT_EQ(Read("Game"), "other");
    EXPECT_TRUE(manager.Exists("Game"));

    content = "broken";
    failWrites = true;
    // The callback returns 0 here without writing anything, and the save from the second round
    // must survive.
    EXPECT_EQ(manager.Save("Game"), 0);
    EXPECT_EQ(Read("Game"), "other");

    // A write that fails only at its end (a full disk) must not replace the save either.
    failWrites = false;
    savetest::BuildCampaign();
    // Swaps the fixture's callback for the real campaign writer, whose output has to run into the
    // 4096-byte limit below. From here on, content and failWrites have no effect.
    InstallWorldSaveCallbacks(manager);
    {
        // The inner braces end the limit's lifetime before the file is read back and the campaign
        // cleared.
        savetest::FileSizeLimit full(4096);
        EXPECT_EQ(manager.Save("Game"), 0);
    }
    EXPECT_EQ(Read("Game"), "other");
    savetest::ClearCampaign();
}

TEST_F(SaveManager, AutomaticSavesRotate)
{
    ASSERT_EQ(manager.AutoSave(), 1);
    content = "second";
    // The second automatic save moves "first" to the previous name before "second" takes its
    // place.
    ASSERT_EQ(manager.AutoSave(), 1);
    EXPECT_EQ(Read("AutoSave"), "second");
    EXPECT_EQ(Read("PreviousAutoSave"), "first");
    manager.SetKeepPreviousAutoSave(false);
    content = "third";
    ASSERT_EQ(manager.AutoSave(), 1);
    EXPECT_EQ(Read("AutoSave"), "third");
    // With keeping turned off, "second" is overwritten rather than moved, so the previous save
    // still holds "first" from the earlier rotation.
    EXPECT_EQ(Read("PreviousAutoSave"), "first");

    manager.SetAutoSaveEnabled(false);
    const int before = saves;
    EXPECT_EQ(manager.AutoSave(), 0);
    // The unchanged counter shows that a disabled automatic save does not even reach the callback.
    EXPECT_EQ(saves, before);
}

TEST_F(SaveManager, ListingSkipsSmallFilesAndPutsTheNewestFirst)
{
    // Tiny and Big sit on either side of the limit: 999 bytes are skipped, 1000 are listed. The
    // other two rejects are 5000 bytes long, so it must be the leading '~' and the extension that
    // rule them out.
    dir.write("Tiny.BX3Save", std::string(999, 'x'));
    dir.write("~Failed.BX3Save", std::string(5000, 'x'));
    dir.write("Big.BX3Save", std::string(1000, 'x'));
    dir.write("Other.txt", std::string(5000, 'x'));
    dir.write("Campaign/Inside.BX3Save", std::string(2000, 'x'));
    dir.write("Old.BX3Save", std::string(3000, 'x'));
    const auto now = fs::file_time_type::clock::now();
    // Files written in quick succession may carry nearly equal times, so the ages are set by hand
    // to 48, 24 and 1 hours. The expected order is thus Inside, Big, Old, which differs from the
    // order of writing.
    fs::last_write_time(dir / "Old.BX3Save", now - std::chrono::hours(48));
    fs::last_write_time(dir / "Big.BX3Save", now - std::chrono::hours(24));
    fs::last_write_time(dir / "Campaign/Inside.BX3Save", now - std::chrono::hours(1));

    const auto saves = manager.ListSaves();
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(saves[0].name, "Inside");
    EXPECT_EQ(saves[0].subfolder, "Campaign");
    EXPECT_EQ(saves[1].name, "Big");
    EXPECT_EQ(saves[2].name, "Old");
    EXPECT_GE(saves[1].dateText.size(), 22u);   // milliseconds take two or three digits
    std::vector<std::string> seen;
    manager.EnumerateSaves([&](const char* sub, const char* name, const char*, const SYSTEMTIME& t, const char*) {
        // A save directly in the folder comes with a null subfolder, shown here as "-"; building a
        // string from null would be undefined.
        seen.push_back(std::string(sub ? sub : "-") + ":" + name);
        EXPECT_GT(t.wYear, 2000);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Campaign:Inside", "-:Big", "-:Old"}));
    const char* newest = manager.FindNewestSave();
    ASSERT_NE(newest, nullptr);
    EXPECT_NE(std::string(newest).find("Inside.BX3Save"), std::string::npos);
    EXPECT_EQ(manager.LoadFromPath(newest), 1);
    EXPECT_EQ(loaded, newest);

    ASSERT_TRUE(manager.Delete("Big"));
    EXPECT_FALSE(manager.Exists("Big"));
    bxtest::TempDir empty;
    manager.SetFolder(empty.str().c_str());
    EXPECT_EQ(manager.FindNewestSave(), nullptr);
}

TEST_F(SaveManager, AutoSaveIntervalIsKeptWithinOneToTen)
{
    struct Case {
        const char* text;
        uint32_t expected;
    };
    // The empty text leaves the setting out of the file. It runs after "99" on the same manager,
    // so the expected 3 must come from the default and not from the 10 kept before.
    for (const Case c : {Case{"0", 1}, Case{"-4", 1}, Case{"7", 7}, Case{"99", 10}, Case{"", 3}}) {
        bxtest::TempDir prefsDir;
        const auto path = prefsDir.write("Prefs.ini", std::string("[GameOptions]\nAutoSave=1\n") +
                                                          (*c.text ? std::string("TurnsBeforeAutoSaving=") + c.text + "\n" : ""));
        PrefsFile prefs(path.string().c_str(), true);
        manager.ReadSettings(prefs);
        EXPECT_EQ(manager.GetAutoSaveInterval(), c.expected) << c.text;
    }
}

TEST_F(SaveManager, WeeklyAutoSaveEveryIntervalOfSinglePlayerWeeks)
{
    SetSaveGameManager(&manager);
    // With an interval of 2 the counter goes from 0 to 1 without a save, then reaches 2, saves and
    // starts again at 0.
    manager.SetAutoSaveInterval(2);
    uint32_t weeks = 0;
    EXPECT_FALSE(RunWeeklyAutoSave(weeks, true));
    EXPECT_EQ(weeks, 1u);
    EXPECT_TRUE(RunWeeklyAutoSave(weeks, true));
    EXPECT_EQ(weeks, 0u);
    EXPECT_EQ(Read("AutoSave"), "first");
    // Two network weeks take the counter to 1 and back to 0, as in single player, but the save
    // count stays put.
    RunWeeklyAutoSave(weeks, false);
    const int before = saves;
    EXPECT_FALSE(RunWeeklyAutoSave(weeks, false));   // a network game counts but never saves
    EXPECT_EQ(weeks, 0u);
    EXPECT_EQ(saves, before);
    // The registered manager belongs to the fixture, so the global pointer must be cleared before
    // the fixture goes away.
    SetSaveGameManager(nullptr);
}

TEST_F(SaveManager, GameConfiguration)
{
    SaveGameManager game;
    ConfigureGameSaveManager(game, dir.str().c_str(), nullptr);
    // The manager keeps its paths with a backslash, while the folder on disk is checked through
    // the platform's own path below.
    EXPECT_EQ(game.GetFolder(), dir.str() + "\\Saves");
    EXPECT_TRUE(fs::is_directory(dir / "Saves"));
    EXPECT_EQ(game.GetExtension(), ".BX3Save");
    EXPECT_EQ(game.GetAutoSaveName(), "AutoSave");
    EXPECT_EQ(game.GetPreviousAutoSaveName(), "PreviousAutoSave");
    EXPECT_EQ(game.GetAutoSaveInterval(), 3u);
}

TEST_F(SaveManager, WorldCallbacksSaveAndLoadTheCampaign)
{
    savetest::BuildCampaign();
    // Taken before saving, this is the reference for both the file and the campaign as it stands
    // after loading.
    const std::string bytes = savetest::SaveToBytes();
    InstallWorldSaveCallbacks(manager);
    CProcessManager processes;
    // Loading hands the campaign over to this list. It is a local object, so the global pointer is
    // reset before the test ends.
    SetHandOverProcessManager(&processes);
    ASSERT_EQ(manager.Save("My Campaign"), 1);
    EXPECT_TRUE(bxtest::readFile(dir / "My Campaign.BX3Save") == bytes);
    ASSERT_EQ(manager.Load("My Campaign"), 1);
    EXPECT_TRUE(savetest::SaveToBytes() == bytes);
    // The loaded campaign waits for its start in the shell's processes.
    ProcessList waiting;
    processes.FindProcessesOfType(CStartGameWaitProcess::kProcessType, waiting, false, 0);
    EXPECT_EQ(waiting.size(), 1u);
    SetHandOverProcessManager(nullptr);
    SetLoadedGameHooks(LoadedGameHooks());
    EXPECT_EQ(manager.Load("Nothing"), 0);
    savetest::ClearCampaign();
}

}  // namespace

namespace {

// A manager that was never given a folder (or was given an empty one) saves, lists and loads
// nothing: the bare names would land in whatever folder the process runs in.
TEST(SaveManagerWithoutAFolder, RefusesEveryFileAndWritesNothingInTheWorkingFolder)
{
    bxtest::TempDir cwd;
    const fs::path previous = fs::current_path();
    // The working folder belongs to the whole process, so it is put back at the end. The loop uses
    // only EXPECT checks, which do not leave the test early and skip that.
    fs::current_path(cwd.path());
    for (const bool givenEmpty : {false, true}) {
        SCOPED_TRACE(givenEmpty ? "empty folder given" : "never configured");
        SaveGameManager manager;
        if (givenEmpty) manager.SetFolder("");
        // Both callbacks raise the same counter, so a final 0 shows that neither saving nor
        // loading got as far as a callback.
        int calls = 0;
        manager.SetSaveCallback([&calls](const char* path) -> int32_t {
            ++calls;
            std::ofstream(bx::path::Resolve(path), std::ios::binary) << std::string(1200, 's');
            return 1;
        });
        manager.SetLoadCallback([&calls](const char*) -> int32_t { return ++calls, 1; });
        EXPECT_EQ(manager.AutoSave(), 0);
        EXPECT_EQ(manager.Save("Game"), 0);
        EXPECT_EQ(manager.Load("Game"), 0);
        std::string path;
        EXPECT_FALSE(manager.BuildPath(nullptr, "Game", path));
        EXPECT_TRUE(manager.ListSaves().empty());
        EXPECT_EQ(calls, 0);
    }
    EXPECT_TRUE(fs::is_empty(cwd.path()));
    fs::current_path(previous);
}

}  // namespace
