// The options and save-and-load screens' fixture (OptionsFixture.h).
#include "tests/game/screens/OptionsFixture.h"

#include <cctype>
#include <fstream>

#include "engine/foundation/FileIndex.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/screens/COptionsWnd.h"
#include "game/shell/GameScreens.h"
#include "platform/win32/PathResolver.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/shell/WindowStandIns.h"
#include "tests/support/TestPaths.h"

namespace optionstest {

// Builds the surroundings in which the options and save-and-load screens run, and takes them down
// again. SetUp prepares tables, folders and the file index first, then preferences, sound and
// saves, and last the world and the game, which is given the recording engine. The option services
// it installs read and write the fixture's outside member, so a test can still change a value
// there after SetUp. RequestShutdown copies the game's flags at the moment of the call, which
// shows whether they were cleared before the engine was told.
void RecordingEngine::RequestShutdown(BOOL, BOOL notify)
{
    classGame* game = GetGame();
    shutdowns.push_back({notify != FALSE, game->IsMultiplayer(), game->IsCampaignRunning()});
}

void OptionsFixture::SetUp()
{
    FrontEndFixture::SetUp();
    windowstandins::Reset();
    COptionsWnd::ResetRestartNotice();
    for (const char* table : {"OptionsWnd.str", "SaveLoadWnd.str", "SaveLoadConfigsWnd.str", "SaveGame.str", "MessageBox.str"})
        LoadTable(table);
    contenttest::UseFolders(bxtest::contentDir().string(), user.str());
    // The rows' and the save list's layouts, as the game's file index finds them.
    for (const char* pack : {"OptionsSectionEntry", "OptionsSliderEntry", "OptionsSpinnerEntry", "OptionsYesNoEntry",
                             "SaveLoadConfigEntry"}) {
        // The index key is upper-cased, so OptionsSliderEntry becomes
        // SCREENS/OPTIONSSLIDERENTRY.KVPACK, while the path registered with it keeps the case it
        // has on disk.
        std::string key = std::string("screens/") + pack + ".kvpack";
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string path = (bxtest::contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string();
        GetGlobalFileIndex().AddFile(key.c_str(), path.c_str(), 0, true);
    }
    prefsPath = (user / "Prefs.ini").string();
    // The temporary stream closes at the end of the statement, so the file is complete before
    // PrefsFile opens it.
    std::ofstream(prefsPath) << "[Video]\n";
    prefs = std::make_unique<PrefsFile>(prefsPath.c_str(), false);
    contenttest::SetPreferences(prefs.get());
    sound = std::make_unique<SoundManager>();
    std::filesystem::create_directories(user / "Saves");
    saves.SetFolder((user / "Saves").string().c_str());
    saves.SetExtension(".BX3Save");
    // A save leaves a real file of 1200 bytes and reports 1, so the save manager finds something
    // on disk without any campaign being written.
    saves.SetSaveCallback([](const char* path) -> int32_t {
        std::ofstream(bx::path::Resolve(path), std::ios::binary) << std::string(1200, 's');
        return 1;
    });
    saves.SetLoadCallback([this](const char* path) -> int32_t {
        loaded.emplace_back(path);
        return 1;
    });
    SetSaveGameManager(&saves);
    SetCampaignPresenter(&presenter);
    InitializeWorld();
    CreateGame();
    GetGame()->Init(nullptr, &engine);

    OptionsServices& s = GetOptionsServices();
    s.displayModes = [this]() { return outside.modes; };
    s.maxMultisample = [this]() { return outside.maxMultisample; };
    s.drawsOwnCursor = [this]() { return outside.drawsOwnCursor; };
    s.setDrawsOwnCursor = [this](int32_t on) { outside.drawsOwnCursor = on; };
    s.drawOutlines = [this]() { return outside.outlines; };
    s.setDrawOutlines = [this](int32_t on) { outside.outlines = on; };
    s.iconScaleRate = [this]() { return outside.iconRate; };
    s.setIconScaleRate = [this](int32_t rate) { outside.iconRate = rate; };
    s.snapBack = [this]() { return outside.snapBack; };
    s.setSnapBack = [this](int32_t on) { outside.snapBack = on; };
    s.bobbling = [this]() { return outside.bobbling; };
    s.setBobbling = [this](int32_t on) { outside.bobbling = on; };
    s.moveCamera = [this](const char* name, float seconds) { outside.cameras.emplace_back(name, seconds); };
    s.cameraMoving = [this]() { return outside.cameraMoving; };
}

void OptionsFixture::TearDown()
{
    // The base fixture goes down while the game, the world and the services still stand; after it
    // the globals are undone, the game before the world it was created after.
    FrontEndFixture::TearDown();
    ForgetGameScreens();
    ResetOptionsServices();
    GetGame()->Shutdown();
    DestroyGame();
    GetWorld()->SetScenario(nullptr);
    DeleteWorld();
    SetCampaignPresenter(nullptr);
    SetSaveGameManager(nullptr);
    // The global pointer is withdrawn before prefs is freed, so it never points at a deleted
    // object.
    contenttest::SetPreferences(nullptr);
    sound.reset();
    prefs.reset();
}

int32_t OptionsFixture::FileInt(const char* section, const char* key, int32_t fallback)
{
    // A second PrefsFile on the same path sees what has reached the file, not what prefs may hold
    // in memory.
    PrefsFile reader(prefsPath.c_str(), true);
    return reader.ReadInt(section, key, fallback);
}

std::string OptionsFixture::WriteSave(const std::string& name, size_t bytes)
{
    const std::filesystem::path path = user / "Saves" / (name + ".BX3Save");
    // A name such as "Sub/Game" needs its folder first, since opening a stream creates no
    // directories.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    return path.string();
}

}   // namespace optionstest
