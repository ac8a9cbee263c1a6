// The game program's shell without its subsystems: input events for the toolkit, preferences,
// the command line, the working-folder check, user files and the scheduled processes' records.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FileIndex.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/RegistryUtils.h"
#include "game/campaign/classGame.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "game/shell/GameControllerNetwork.h"
#include "game/shell/GameMessageSenders.h"
#include "game/campaign/classWorld.h"
#include "engine/scene/CParticleEffect.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/scene/CXFileMaterial.h"
#include "engine/render/CResourceManager.h"
#include "engine/foundation/SoundManager.h"
#include "game/campaign/SaveGameStream.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "game/scene/CAnimManager.h"
#include "game/scene/IAnim.h"
#include "game/scene/MapEffectServices.h"
#include "game/online/CTidewellLaunchData.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CStartGameProcess.h"
#include "game/shell/GameFlowServices.h"
#include "game/campaign/GameSetupData.h"
#include "game/content/CStateMap.h"
#include "game/map/CMapDisplay.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/classBinkWin.h"
#include "engine/ui/classEditFieldWin.h"
#include "engine/foundation/CProcessManager.h"
#include "game/shell/GameScreens.h"
#include "game/shell/MilestoneEvents.h"
#include "engine/ui/CMessageData.h"
#include "engine/ui/MWin.h"
#include "game/shell/CInterviewProcess.h"
#include "game/shell/CPoliticalActivistProcess.h"
#include "game/shell/Preferences.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/win32/Windows.h"
#include "tests/game/shell/ShellStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using shellstandins::Delivered;
using shellstandins::Routed;

// Reaches the shell's protected handlers.
class ShellTestAccess {
public:
    static LRESULT Message(CBasicGameShell& shell, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return shell.HandleMessage(shell.m_mainWindow, message, wParam, lParam);
    }
};

namespace {

// The installation the shell starts in: a folder with "binkw32.dll" and "Data\Default.ini", in a
// folder whose name begins with "gfx" (no picture's key may depend on the folders above it).
const fs::path& Installation()
{
    static const fs::path folder = [] {
        fs::path path = shellstandins::Home() / "gfxgames" / "Ballotrix";
        fs::create_directories(path / "Data");
        std::ofstream(path / "binkw32.dll").close();
        std::ofstream(path / "Data" / "Default.ini") << "[Setup]\nResetPrefs=0\n";
        return path;
    }();
    return folder;
}

// One shell for the whole program, as the game has.
CBXShell& Shell()
{
    static CBXShell* shell = [] {
        fs::current_path(Installation());
        auto* made = new CBXShell();
        SetGameShell(made);
        return made;
    }();
    return *shell;
}

std::string Log()
{
    Shell();
    std::ifstream in(shellstandins::UserFolder() / "debug.err");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShellInput : public testing::Test {
protected:
    void SetUp() override
    {
        Shell().m_uiLocked = 0;
        Shell().m_quitting = 0;
        Shell().m_wheelAccumulation = 0;
        Shell().m_mouseX = Shell().m_mouseY = 0;
        shellstandins::SetRootReady(true);
        Routed().clear();
        Delivered().clear();
    }
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) { return ShellTestAccess::Message(Shell(), message, wParam, lParam); }
    static std::vector<uint32_t> Codes(const std::vector<shellstandins::Event>& events)
    {
        std::vector<uint32_t> codes;
        for (const auto& e : events) codes.push_back(e.word >> 16);
        return codes;
    }
};

TEST_F(ShellInput, TheWheelSendsOnceANotchHasGatheredAndForgetsOnTurningBack)
{
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 60), MAKELPARAM(10, 20));
    EXPECT_TRUE(Routed().empty());
    Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, 60), MAKELPARAM(10, 20));
    ASSERT_EQ(Codes(Routed()), (std::vector<uint32_t>{0x8016}));
    EXPECT_EQ(Routed()[0].first, (120u << 16) | 0x8000u | MK_SHIFT);
    EXPECT_EQ(Routed()[0].second, (20u << 16) | 10u);
    EXPECT_EQ(Shell().GetWheelDelta(), 120);
    Routed().clear();
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-60)), 0);
    EXPECT_TRUE(Routed().empty());
    EXPECT_EQ(Shell().m_wheelAccumulation, -60);
}

TEST_F(ShellInput, AReleaseNearThePressOnEitherAxisIsAClick)
{
    EXPECT_EQ(Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100)), 0);   // answered 0: default handling follows
    EXPECT_EQ(Codes(Routed()), (std::vector<uint32_t>{0x8012, 0x8004}));
    Routed().clear();
    Send(WM_LBUTTONUP, 0, MAKELPARAM(300, 102));
    EXPECT_EQ(Codes(Routed()), (std::vector<uint32_t>{0x8006, 0x800E, 0x8004}));
    Routed().clear();
    Send(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(10, 10));
    EXPECT_EQ(Routed()[0].first & 0xFFFF, 0x4000u | MK_RBUTTON | MK_CONTROL);
    Routed().clear();
    Send(WM_RBUTTONUP, 0, MAKELPARAM(40, 60));   // far on both axes: no click
    EXPECT_EQ(Codes(Routed()), (std::vector<uint32_t>{0x8010, 0x8004}));
    Routed().clear();
    Send(WM_MBUTTONDBLCLK, 0, MAKELPARAM(40, 60));
    EXPECT_EQ(Codes(Routed()), (std::vector<uint32_t>{0x8019, 0x8004}));
}

TEST_F(ShellInput, MovesToTheStoredPositionSendNothing)
{
    EXPECT_EQ(Send(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6)), 1);
    ASSERT_EQ(Codes(Routed()), (std::vector<uint32_t>{0x8004}));
    Routed().clear();
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    EXPECT_TRUE(Routed().empty());
}

TEST_F(ShellInput, KeysGoStraightToTheRootCallbackWithToolkitCodes)
{
    EXPECT_EQ(Send(WM_KEYDOWN, VK_F1 + 4, 0), 1);
    Send(WM_KEYUP, 'A', 0);
    Send(WM_CHAR, 'q', 0);
    ASSERT_EQ(Codes(Delivered()), (std::vector<uint32_t>{0x8033, 0x8032, 0x8022}));
    EXPECT_EQ(Delivered()[0].first & 0xFFFF, 0x114u);
    EXPECT_EQ(Delivered()[1].first & 0xFFFF, 0x41u);
    EXPECT_EQ(Delivered()[2].first & 0xFF, static_cast<uint32_t>('q'));
    EXPECT_TRUE(Routed().empty());
    EXPECT_EQ(CBasicGameShell::TranslateVirtualKey('A'), 0x1FFu);
    EXPECT_EQ(CBasicGameShell::TranslateVirtualKey(VK_SHIFT), 0x11Du);
    // Without a ready root window keys go nowhere.
    shellstandins::SetRootReady(false);
    Delivered().clear();
    EXPECT_EQ(Send(WM_KEYDOWN, VK_ESCAPE, 0), 0);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(ShellInput, ALockedInterfaceDropsInputAndQuittingStopsGameMessages)
{
    Shell().m_uiLocked = 1;
    EXPECT_EQ(Send(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1)), 0);
    EXPECT_EQ(Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0), 0);
    Send(WM_CHAR, 'x', 0);
    EXPECT_TRUE(Routed().empty());
    EXPECT_TRUE(Delivered().empty());
    Shell().m_uiLocked = 0;
    EXPECT_EQ(Send(1524, 0, 99), 7);   // game messages reach the root window
    ASSERT_EQ(Routed().size(), 1u);
    EXPECT_EQ(Routed()[0].word, 1524u);
    Shell().m_quitting = 1;
    Routed().clear();
    EXPECT_EQ(Send(1524, 0, 99), 0);
    EXPECT_TRUE(Routed().empty());
}

TEST_F(ShellInput, SdlInputReachesTheToolkitThroughTheMainWindow)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = ShellWindowProc;
    wc.lpszClassName = "BxShellInputTest";
    ASSERT_TRUE(RegisterClassExA(&wc));
    HWND window = CreateWindowExA(0, "BxShellInputTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Shell().GetWindowHandle(), window);   // WM_CREATE reached the shell
    SDL_Window* sdl = bx::win32::GetDisplayWindow(window);
    ASSERT_NE(sdl, nullptr);
    for (int i = 0; i < 2; ++i) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(sdl);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = 30;
        event.button.y = 40;
        SDL_PushEvent(&event);
        event.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&event);
    }
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Press, click, release, then the double click of the class style.
    std::vector<uint32_t> codes = Codes(Routed());
    codes.erase(std::remove(codes.begin(), codes.end(), 0x8004u), codes.end());
    EXPECT_EQ(codes, (std::vector<uint32_t>{0x8012, 0x8006, 0x800E, 0x8008, 0x8006, 0x800E}));
    ReleaseDC(window, Shell().m_deviceContext);
    Shell().m_deviceContext = nullptr;
    Shell().m_mainWindow = nullptr;
    DestroyWindow(window);
}

TEST_F(ShellInput, GameRecordsStillQueuedAsTheMainWindowGoesAreFreed)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ShellWindowProc;
    wc.lpszClassName = "BxShellRecordsTest";
    ASSERT_TRUE(RegisterClassExA(&wc));
    HWND window = CreateWindowExA(0, "BxShellRecordsTest", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Only the records are taken, and only those handed over are freed; the rest stays queued.
    uint8_t kept[12] = {};
    ASSERT_TRUE(PostMessageA(window, 1524, 0, reinterpret_cast<LPARAM>(AllocateGameMessage(12))));
    ASSERT_TRUE(PostMessageA(window, 1524, 1, reinterpret_cast<LPARAM>(kept)));
    ASSERT_TRUE(PostMessageA(window, WM_USER + 7, 0, 0));
    PostQuitMessage(3);
    EXPECT_EQ(FreeQueuedGameMessages(window), 2u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 7));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    // A record left when the window goes (a program stopped right after the week's end): the
    // address sanitizer's leak check sees it unless the window's end frees it.
    ASSERT_TRUE(PostMessageA(window, 1524, 0, reinterpret_cast<LPARAM>(AllocateGameMessage(12))));
    ReleaseDC(window, Shell().m_deviceContext);
    Shell().m_deviceContext = nullptr;
    Shell().m_mainWindow = nullptr;
    DestroyWindow(window);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST(ShellMainLoop, APassHandlesAtMost39MessagesAndStopsAtTheQuitMessage)
{
    MSG drain;
    while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {}
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 7, i, 0));
    bool quit = true;
    EXPECT_EQ(CBasicGameShell::PumpMessagePass(&quit), 39);
    EXPECT_FALSE(quit);
    MSG next;
    ASSERT_TRUE(PeekMessageA(&next, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(next.wParam, 39u);   // the 40th stays queued, in order
    PostQuitMessage(0);
    EXPECT_EQ(CBasicGameShell::PumpMessagePass(&quit), 11);
    EXPECT_TRUE(quit);
    EXPECT_EQ(CBasicGameShell::PumpMessagePass(&quit), 0);
    EXPECT_FALSE(quit);
}

// ---- Preferences -------------------------------------------------------------------------------

void WriteDefaults(int reset)
{
    std::ofstream(Installation() / "Data" / "Default.ini") << "[Setup]\nResetPrefs=" << reset << "\n";
}

TEST(ShellPreferences, AFreshUserFolderGetsPrivateDefaultsWithTheDesktopSize)
{
    Shell();
    fs::remove(shellstandins::UserFolder() / "Prefs.ini");
    WriteDefaults(0);
    Shell().ReadPreferences();
    const fs::path prefs = shellstandins::UserFolder() / "Prefs.ini";
    ASSERT_TRUE(fs::exists(prefs));
    struct stat info {};
    ASSERT_EQ(stat(prefs.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);   // it will hold the social network's token
    EXPECT_EQ(Shell().m_width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(Shell().m_height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(Shell().m_fullscreen, 0);
    EXPECT_EQ(Shell().m_drawOwnCursor, 1);
    EXPECT_EQ(GetPrivateProfileIntA("SetupOptions", "DefPort", 0, prefs.c_str()), 2509);
    EXPECT_EQ(GetPrivateProfileIntA("GameOptions", "ShowRunningMateTutorial", 0, prefs.c_str()), 1);
}

TEST(ShellPreferences, ExistingValuesAreKeptUnlessTheInstallationAsksForAReset)
{
    Shell();
    const fs::path prefs = shellstandins::UserFolder() / "Prefs.ini";
    std::ofstream(prefs) << "[Video]\nHardwareMouseCursor=1\nFullscreen=1\nMultisample=0\n";
    WriteDefaults(0);
    Shell().ReadPreferences();
    EXPECT_EQ(Shell().m_drawOwnCursor, 0);   // the Windows cursor
    EXPECT_EQ(Shell().m_fullscreen, 1);
    EXPECT_EQ(Shell().m_width, 1024);        // missing: the minimum, not the desktop
    EXPECT_EQ(Shell().m_multisample, 0);

    WriteDefaults(1);
    Shell().ReadPreferences();
    EXPECT_EQ(Shell().m_drawOwnCursor, 1);
    EXPECT_EQ(Shell().m_fullscreen, 0);
    EXPECT_EQ(GetPrivateProfileIntA("Video", "HardwareMouseCursor", 9, prefs.c_str()), 0);
    WriteDefaults(0);
}

// Every "section/key=value" of an INI file, sorted (keys in lower case, as the file matches them).
std::vector<std::string> IniSettings(const fs::path& file)
{
    std::vector<std::string> settings;
    std::istringstream lines(bxtest::readFile(file));
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        settings.push_back(section + "/" + key + "=" + line.substr(equals + 1));
    }
    std::sort(settings.begin(), settings.end());
    return settings;
}

// A file that lacks settings (an earlier version's, or one edited by hand) gets the defaults a
// new file holds, so that no part of the game reads its own fallback for them; what it holds stays.
TEST(ShellPreferences, AnExistingFileGetsTheDefaultsItLacksAndKeepsItsOwnValues)
{
    Shell();
    const fs::path prefs = shellstandins::UserFolder() / "Prefs.ini";
    WriteDefaults(0);
    fs::remove(prefs);
    Shell().ReadPreferences();
    const std::vector<std::string> fresh = IniSettings(prefs);

    const struct {
        const char* file;                    // the player's file before the start
        std::vector<std::string> kept;       // its own settings, unchanged after the start
    } cases[] = {
        {"", {}},
        {"[GameOptions]\nShowHelpOnStartGame=0\n", {"GameOptions/showhelponstartgame=0"}},
        {"; the player's own\n[Sound]\nmusicvolume=33\n[SetupOptions]\nCandidateName=RheaTallis\nGameName=\n",
         {"Sound/musicvolume=33", "SetupOptions/candidatename=RheaTallis", "SetupOptions/gamename="}},
        {"[Video]\nFullscreen=1\n[Custom]\nMine=7\n", {"Video/fullscreen=1", "Custom/mine=7"}},
    };
    for (const auto& c : cases) {
        std::ofstream(prefs, std::ios::trunc) << c.file;
        Shell().ReadPreferences();
        const std::vector<std::string> filled = IniSettings(prefs);
        for (const std::string& setting : c.kept)
            EXPECT_NE(std::find(filled.begin(), filled.end(), setting), filled.end()) << setting << " lost from:\n" << c.file;
        // Every default of a new file is there, with the new file's value unless the player's
        // file held the key; a file without a display size starts at the smallest one.
        for (const std::string& setting : fresh) {
            const std::string key = setting.substr(0, setting.find('=') + 1);
            const bool own = std::any_of(c.kept.begin(), c.kept.end(), [&](const std::string& k) { return k.rfind(key, 0) == 0; });
            if (own) continue;
            const std::string expected = key == "Video/displaywidth=" ? key + "1024"
                                         : key == "Video/displayheight=" ? key + "768" : setting;
            EXPECT_NE(std::find(filled.begin(), filled.end(), expected), filled.end()) << expected << " after:\n" << c.file;
        }
        EXPECT_EQ(GetPreferences()->ReadInt("GameOptions", "ShowHelpOnStartGame", 5),
                  std::string(c.file).find("ShowHelpOnStartGame=0") == std::string::npos ? 1 : 0) << c.file;
    }
    EXPECT_EQ(bxtest::readFile(prefs).rfind("[Video]\nFullscreen=1\n", 0), 0u) << "the player's lines come first";
}

TEST(ShellPreferences, AFileWrittenByAnotherIniWriterIsRead)
{
    Shell();
    // As Python's configparser writes it: blanks around "=", a blank line after each section.
    std::ofstream(shellstandins::UserFolder() / "Prefs.ini")
        << "[Video]\nFullscreen = 1\nDisplayWidth = 1280\nDisplayHeight = 720\nHardwareMouseCursor = 1\n\n"
           "[Sound]\nMusicVolume = 33\n\n";
    WriteDefaults(0);
    Shell().ReadPreferences();
    EXPECT_EQ(Shell().m_fullscreen, 1);
    EXPECT_EQ(Shell().m_width, 1280);
    EXPECT_EQ(Shell().m_height, 720);
    EXPECT_EQ(Shell().m_drawOwnCursor, 0);
    EXPECT_EQ(GetPreferences()->ReadInt("Sound", "MusicVolume", 70), 33);
}

// ---- Command line ----------------------------------------------------------------------------

TEST(ShellCommandLine, WindowedModeInEveryWriting)
{
    for (const char* line : {"-w", "/W", "w", "-FRAMERATE w"}) {
        Shell().m_fullscreen = 1;
        EXPECT_NE(Shell().ParseCommandLine(line), 0) << line;
        EXPECT_EQ(Shell().m_fullscreen, 0) << line;
    }
    Shell().m_fullscreen = 1;
    Shell().ParseCommandLine("-CHEAT -X 12 -GAMEDATA word -nosuchoption");
    EXPECT_EQ(Shell().m_fullscreen, 1);
    EXPECT_EQ(Shell().m_commandLineX, 12);
    EXPECT_EQ(Shell().ParseCommandLine(nullptr), 0);
}

TEST(ShellCommandLine, OnlineOptionsGoToTheLaunchDataInOrder)
{
    CTidewellLaunchData& launch = *GetTidewellLaunchData();
    Shell().ParseCommandLine("-JOIN 10.0.0.5:7000 -MULTIPLAYER -TESTSERVERIP 127.0.0.1 -TESTSERVERPORT 3000 -ADAPTERID 1");
    EXPECT_EQ(launch.GetHostAddress(), "10.0.0.5");
    EXPECT_EQ(launch.GetPort(), 7000);
    EXPECT_EQ(launch.GetMultiplayer(), 1);
    EXPECT_EQ(launch.GetTestServerAddress(), "127.0.0.1");
    EXPECT_EQ(launch.GetTestServerPort(), 3000);
    EXPECT_EQ(Shell().m_adapterIndex, 1);
    // Without MULTIPLAYER the join text's mark is overwritten.
    Shell().ParseCommandLine("-JOIN example.org -DEBUGQPL");
    EXPECT_EQ(launch.GetMultiplayer(), 0);
    EXPECT_EQ(launch.GetLan(), 1);
    EXPECT_EQ(launch.GetDebug(), 1);
    Shell().m_adapterIndex = -1;
}

TEST(ShellCommandLine, APasswordNeverReachesTheLog)
{
    Shell().ParseCommandLine("-USERNAME pat -PASSWORD \"hunter 2\" -W");
    const std::string log = Log();
    EXPECT_EQ(log.find("hunter"), std::string::npos);
    EXPECT_NE(log.find("ParseCommandLine:-USERNAME pat -PASSWORD ********"), std::string::npos);
    EXPECT_TRUE(GetTidewellLaunchData()->HasCredentials());
}

TEST(ShellCommandLine, TheFirstWordNamingACandidateFileIsImported)
{
    bxtest::TempDir outside;
    const fs::path file = outside.write("Joe.CandidateCfgXml", "<XMLBody/>");
    EXPECT_EQ(Shell().ParseCommandLine(("-W \"" + file.string() + "\" -FRAMERATE").c_str()), 0);
    EXPECT_TRUE(fs::exists(shellstandins::UserFolder() / "Candidates" / "Configs" / "Joe.CandidateCfgXml"));
    // A missing package is reported and still ends the start-up.
    EXPECT_EQ(Shell().ImportCandidateFile((outside / "Nobody.candidate").c_str()), 0);
    EXPECT_EQ(Shell().ImportCandidateFile("/usr/share/doc"), 1);
}

// ---- Folders and files -------------------------------------------------------------------------

TEST(ShellFiles, UserFilesAreDeletedOnlyInsideTheUserFolder)
{
    Shell();   // makes the user folders
    const fs::path user = shellstandins::UserFolder();
    std::ofstream(user / "Snapshots" / "a.png") << "x";
    bxtest::TempDir outside;
    const fs::path victim = outside.write("keep.txt", "x");
    // A path that merely contains the user folder's text does not qualify.
    const std::string sneaky = (user / "Snapshots" / ".." / ".." / ".." / ".." / ".." ).string() + outside.str() + "/keep.txt";
    EXPECT_EQ(Shell().DeleteUserFile(sneaky.c_str()), 0);
    EXPECT_EQ(Shell().DeleteUserFile(victim.c_str()), 0);
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_EQ(Shell().DeleteUserFile((user / "Snapshots" / "a.png").c_str()), 1);
    EXPECT_FALSE(fs::exists(user / "Snapshots" / "a.png"));
    // Inside the folder, a file needs a name before its last dot; the folder itself is no file.
    const struct {
        const char* name;
        int deleted;
    } cases[] = {{".ini", 0}, {"plain", 1}, {"two.dots.png", 1}, {"", 0}};
    for (const auto& c : cases) {
        if (c.name[0]) std::ofstream(user / "Snapshots" / c.name) << "x";
        EXPECT_EQ(Shell().DeleteUserFile(((user / "Snapshots").string() + "/" + c.name).c_str()), c.deleted) << c.name;
        if (c.name[0]) EXPECT_EQ(fs::exists(user / "Snapshots" / c.name), c.deleted == 0) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(user / "Snapshots"));
}

TEST(ShellFiles, AWrongWorkingFolderMovesToTheInstallationPath)
{
    Shell();
    bxtest::TempDir elsewhere;
    const fs::path previous = fs::current_path();
    fs::current_path(elsewhere.path());
    WriteRegistryString(Installation().c_str(), HKEY_LOCAL_MACHINE, Shell().GetSettingsKey(), "Path");
    EXPECT_EQ(Shell().CheckWorkingFolder(1), 1);
    EXPECT_EQ(fs::current_path(), fs::canonical(Installation()));
    EXPECT_NE(Log().find("Incorrect working directory " + elsewhere.str()), std::string::npos);
    fs::current_path(previous);
}

TEST(ShellFiles, TheInstallationShipsTheWindowIconAndTheArrowCursor)
{
    const fs::path previous = fs::current_path();
    fs::current_path(bxtest::contentDir());
    EXPECT_NE(LoadIconA(nullptr, MAKEINTRESOURCEA(103)), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, MAKEINTRESOURCEA(104)), nullptr);
    fs::current_path(previous);
    // Both keep their transparency: 32 bits a pixel with an alpha channel; the arrow's tip (the
    // hot spot) is its top-left pixel.
    for (const char* name : {"Icon103.bmp", "Cursor104.bmp"}) {
        SDL_Surface* image = SDL_LoadBMP((bxtest::contentDir() / "Resources" / name).c_str());
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->w, 32);
        EXPECT_NE(image->format->Amask, 0u) << name;
        SDL_FreeSurface(image);
    }
    SDL_Surface* cursor = SDL_LoadBMP((bxtest::contentDir() / "Resources" / "Cursor104.bmp").c_str());
    ASSERT_NE(cursor, nullptr);
    Uint8 r, g, b, a;
    SDL_GetRGBA(static_cast<const Uint32*>(cursor->pixels)[0], cursor->format, &r, &g, &b, &a);
    EXPECT_EQ(a, 255);
    SDL_FreeSurface(cursor);
}

// ---- Services -------------------------------------------------------------------------------------

TEST(ShellServices, TheVersionQueryReadsTheReplyAfterItsEqualsSign)
{
    auto& poster = shellstandins::Poster();
    struct Case {
        const char* reply;
        uint32_t result;
        int answer;
        const char* version;
    } cases[] = {
        {"Version=1.00.7", 0, 0, "1.00"},
        {"Version=2", 0, 0, "2"},
        {"no version here", 0, 2, ""},
        {"", ERROR_NOT_CONNECTED, 3, ""},
        {"", 12029, 2, ""},
    };
    for (const Case& c : cases) {
        poster.reply = c.reply;
        poster.result = c.result;
        std::string version;
        EXPECT_EQ(Shell().QueryLatestVersion("https://versions.example/q", &version), c.answer) << c.reply;
        EXPECT_EQ(version, c.version) << c.reply;
    }
    EXPECT_EQ(poster.name, "The Ballotrix 2012");
    EXPECT_EQ(poster.address, "https://versions.example/q");
    EXPECT_EQ(poster.request, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><RpcRequest><RpcMethod>Version</RpcMethod></RpcRequest>");
    EXPECT_EQ(Shell().IsAppUpdateRequired(), 0);   // no online service
}

TEST(ShellServices, TheIconScaleRateAndTheMainWindowOfTheShell)
{
    Shell().SetMapIconScaleRate(3.0f);
    EXPECT_EQ(Shell().GetMapIconScaleRate(), 3);
    Shell().SetDrawOutlines(0);
    EXPECT_EQ(Shell().GetDrawOutlines(), 0);
    Shell().SetDrawOutlines(1);
    EXPECT_EQ(GetMainWindowHandle(), Shell().GetWindowHandle());
    std::string newest = "stale";
    Shell().GetNewestSaveGame(newest);
    EXPECT_TRUE(newest.empty());   // no save manager before the game loop starts
}

// ---- Data files ----------------------------------------------------------------------------------

TEST(ShellData, XmlFilesComeFromTheInstallationAndTheUserSubfoldersButNotFromPeers)
{
    Shell();
    auto candidate = [](const char* key) {
        return "<?xml version=\"1.0\"?>\n<PresidentialCandidates><Candidate InternalName=\"" + std::string(key) +
               "\"><FirstName>F</FirstName><LastName>L</LastName></Candidate></PresidentialCandidates>\n";
    };
    const fs::path user = shellstandins::UserFolder();
    fs::create_directories(Installation() / "Data" / "English");
    fs::create_directories(Installation() / "Mods");
    fs::create_directories(user / "Received" / "match1");
    std::ofstream(Installation() / "Data" / "English" / "Stock.candidatexml") << candidate("StockOne");
    std::ofstream(Installation() / "Data" / "English" / "Broken.candidatexml") << "<PresidentialCandidates><Candidate";
    std::ofstream(Installation() / "Mods" / "Modded.candidatexml") << candidate("ModdedOne");
    std::ofstream(user / "Loose.candidatexml") << candidate("LooseOne");
    // A home state is paired with its map only when the definitions are finished, after every pass.
    std::ofstream(user / "Candidates" / "Mine.candidatexml")
        << "<?xml version=\"1.0\"?>\n<PresidentialCandidates><Candidate InternalName=\"MineOne\"><FirstName>F</FirstName>"
           "<LastName>L</LastName><HomeState>17</HomeState></Candidate></PresidentialCandidates>\n";
    std::ofstream(user / "Received" / "match1" / "Peer.candidatexml") << candidate("PeerOne");

    InstallContentFactories();
    auto loaded = [](const char* key) {
        classCandidateFromFile* found = CCandidateFileList::Get()->FindCandidate(key);
        if (found) found->Release();
        return found != nullptr;
    };
    for (int mods : {0, 1}) {
        CCandidateFileList::Create();
        Shell().SetModsEnabled(mods);
        Shell().LoadXMLData();
        EXPECT_TRUE(loaded("StockOne"));
        EXPECT_TRUE(loaded("MineOne"));
        classCandidateFromFile* mine = CCandidateFileList::Get()->FindCandidate("MineOne");
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->GetHomeState("USA"), 17);
        mine->Release();
        EXPECT_FALSE(loaded("LooseOne"));   // only subfolders of the user folder
        EXPECT_FALSE(loaded("PeerOne"));    // files a peer sent stay out of the player's data
        EXPECT_EQ(loaded("ModdedOne"), mods == 1);
        // The base snapshot is taken before the user's own files are read.
        EXPECT_EQ(CCandidateFileList::Get()->GetBaseEntries().count("MineOne"), 0u);
        EXPECT_EQ(CCandidateFileList::Get()->GetBaseEntries().count("StockOne"), 1u);
        CCandidateFileList::Destroy();
    }
    Shell().SetModsEnabled(0);
    EXPECT_NE(Log().find("LoadXMLData Error loading file"), std::string::npos);
    EXPECT_NE(Log().find("Broken.candidatexml"), std::string::npos);
    fs::remove_all(Installation() / "Mods");
    fs::remove_all(Installation() / "Data" / "English");
}

// ---- Scheduled processes ----------------------------------------------------------------------

TEST(ScheduledProcesses, SavedRecordsReadBackAsWritten)
{
    std::ostringstream bytes;
    {
        SaveWriter out(bytes);
        CInterviewProcess interview;
        interview.Set(7, 12, 1, "second", "Town Hall");
        EXPECT_TRUE(interview.Save(out));
        CPoliticalActivistProcess activist;
        activist.Set(3, 40, 23);
        EXPECT_TRUE(activist.Save(out));
    }
    const std::string data = bytes.str();
    SaveReader in(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    EXPECT_EQ(in.Text(64), "INTERVIEWPROCESS");
    CInterviewProcess interview;
    EXPECT_TRUE(interview.Load(in));
    EXPECT_EQ(in.Text(64), "ACTIVISTPROCESS");
    CPoliticalActivistProcess activist;
    EXPECT_TRUE(activist.Load(in));
    // A record cut short is refused.
    SaveReader cut(reinterpret_cast<const uint8_t*>(data.data()), 30);
    cut.Text(64);
    CInterviewProcess partial;
    EXPECT_FALSE(partial.Load(cut));
    // Without a world an interview of week -1 ends at once.
    CInterviewProcess none;
    none.OnUpdate(10);
    EXPECT_TRUE(none.IsDead());
}

// ---- Map animation processes ------------------------------------------------------------------

// An animation that finishes after a set time and records what its process did to it.
class RecordedAnim : public IAnim {
public:
    RecordedAnim(uint32_t lifeMs, int* destroyed) : life(lifeMs), destroyedCount(destroyed) {}
    HRESULT Load() override { return S_OK; }
    HRESULT Restore() override { return S_OK; }
    HRESULT Render() override { return S_OK; }
    HRESULT ReleaseTextures() override { return S_OK; }
    HRESULT Update(uint32_t ms) override
    {
        played += ms;
        return S_OK;
    }
    void Destroy() override
    {
        ++*destroyedCount;
        delete this;
    }
    bool IsFinished() override { return played >= life; }
    const char* GetName() override { return "recorded"; }
    HRESULT SetFrames(const std::vector<std::string>&, uint32_t, uint32_t) override { return S_OK; }
    HRESULT SetPosition(const D3DXVECTOR3& p) override
    {
        position = p;
        return S_OK;
    }
    HRESULT SetScale(const D3DXVECTOR3&) override { return S_OK; }
    HRESULT SetAlpha(float a) override
    {
        alpha = a;
        return S_OK;
    }
    HRESULT SetFolder(const char*) override { return S_OK; }
    HRESULT SetHeightOffset(float) override { return S_OK; }

    uint32_t life, played = 0;
    int* destroyedCount;
    D3DXVECTOR3 position{0, 0, 0};
    float alpha = -1.0f;
};

TEST(ShellMapEffects, AnAnimationPlaysOnTheManagerUntilItEndsAndIsDestroyedOnce)
{
    Shell().StartMapEffects();
    IMapEffectProcessFactory* factory = GetMapEffectProcessFactory();
    ASSERT_NE(factory, nullptr);
    CAnimManager* manager = GetAnimManager();
    ASSERT_NE(manager, nullptr);
    int destroyed = 0;
    CProcessManager processes;
    auto* anim = new RecordedAnim(100, &destroyed);
    SmartPtr<CProcess> process = factory->CreateAnimationProcess(anim);
    EXPECT_EQ(process->GetType(), 3);
    processes.Attach(process);
    processes.UpdateProcesses(60);
    EXPECT_EQ(manager->GetAnimationCount(), 1u);
    EXPECT_EQ(anim->played, 60u);
    processes.UpdateProcesses(60);   // finished: off the manager, destroyed
    EXPECT_TRUE(process->IsDead());
    EXPECT_EQ(manager->GetAnimationCount(), 0u);
    EXPECT_EQ(destroyed, 1);
    processes.UpdateProcesses(10);
    process = SmartPtr<CProcess>();
    EXPECT_EQ(destroyed, 1);

    // A process removed while it plays (a cleared campaign) still gives its animation back.
    processes.Attach(factory->CreateAnimationProcess(new RecordedAnim(1000, &destroyed)));
    processes.UpdateProcesses(10);
    EXPECT_EQ(manager->GetAnimationCount(), 1u);
    processes.RemoveAll(false);
    processes.UpdateProcesses(10);
    EXPECT_EQ(manager->GetAnimationCount(), 0u);
    EXPECT_EQ(destroyed, 2);
    Shell().StopMapEffects();
    EXPECT_EQ(GetAnimManager(), nullptr);
}

TEST(ShellMapEffects, AProjectileFallsAlongItsArcAndFadesOverItsSecondHalf)
{
    Shell().StartMapEffects();
    int destroyed = 0;
    auto* anim = new RecordedAnim(100000, &destroyed);
    CProcessManager processes;
    processes.Attach(GetMapEffectProcessFactory()->CreateProjectileProcess(anim, D3DXVECTOR3(10, 20, 5),
                                                                           D3DXVECTOR3(4, -8, 2), 1.0f, 0.0f, 1000));
    struct Step {
        unsigned long ms;
        float x, y, z, alpha;
    };
    // t = 0.25, 0.5, 0.75 of the flight: start + velocity t, z rises by 13.75 t squared.
    for (const Step& step : {Step{250, 11, 18, 5.5f + 13.75f / 16, 1.0f}, Step{250, 12, 16, 6.0f + 13.75f / 4, 1.0f},
                             Step{250, 13, 14, 6.5f + 13.75f * 9 / 16, 0.5f}}) {
        processes.UpdateProcesses(step.ms);
        EXPECT_NEAR(anim->position.x, step.x, 1e-4f);
        EXPECT_NEAR(anim->position.y, step.y, 1e-4f);
        EXPECT_NEAR(anim->position.z, step.z, 1e-4f);
        EXPECT_NEAR(anim->alpha, step.alpha, 1e-5f);
    }
    EXPECT_EQ(GetAnimManager()->GetAnimationCount(), 1u);
    processes.UpdateProcesses(251);   // past the duration
    EXPECT_EQ(GetAnimManager()->GetAnimationCount(), 0u);
    EXPECT_EQ(destroyed, 1);
    processes.UpdateProcesses(10);
    Shell().StopMapEffects();
}

// ---- Game initialisation ----------------------------------------------------------------------

TEST(ShellInitialize, ServicesFollowThePreferencesAndGoAgainAtTheEnd)
{
    Shell();
    // An event-music volume without a music volume: music takes its default, event music its own.
    std::ofstream(shellstandins::UserFolder() / "Prefs.ini")
        << "[Video]\nFullscreen=0\n[Sound]\nEventMusicVolume=40\nSFXVolume=10\nMusic=0\n[GameOptions]\nEnableMods=0\n";
    WriteDefaults(0);
    Shell().ReadPreferences();
    Shell().LoadStringTables();
    fs::create_directories(Installation() / "Gfx" / "Icons");
    std::ofstream(Installation() / "Gfx" / "Icons" / "Shipped.png") << "x";
    std::ofstream(shellstandins::UserFolder() / "Gfx" / "Mine.tga") << "x";
    EXPECT_EQ(Shell().SetResourceFolders(), S_OK);
    Shell().GameInitialize();
    EXPECT_EQ(Shell().m_gameInitialised, 1);
    // The front end's windows open by their popup kinds from the start.
    CBXPopupManager* popups = GetPopupManager();
    EXPECT_NE(popups, nullptr);
    if (popups) {
        for (int32_t kind : {0, 1, 17, 39}) EXPECT_NE(popups->GetKindWindow(kind), nullptr) << kind;
    }
    EXPECT_NE(GetResourceManager(), nullptr);
    // The installation's and the user's graphics are found by their names below "gfx"; pictures
    // elsewhere in the installation keep keys of their own.
    EXPECT_NE(ResolveResourcePath("gfx/Icons/Shipped.png").find("Shipped.png"), std::string::npos);
    EXPECT_NE(ResolveResourcePath("Gfx\\Mine.tga").find("Mine.tga"), std::string::npos);
    EXPECT_EQ(ResolveResourcePath("gfx/Missing.png"), "");
    for (const char* name : {"North.png", "South.png"}) {
        const std::string path = (Installation() / "Data" / "Maps" / name).string();
        fs::create_directories(Installation() / "Data" / "Maps");
        std::ofstream(path) << name;
        ASSERT_EQ(AddResourceFolder((Installation() / "Data" / "Maps").string().c_str(), name), S_OK);
    }
    for (const char* name : {"North.png", "South.png"})
        EXPECT_EQ(ResolveResourcePath((Installation() / "Data" / "Maps" / name).string().c_str()),
                  (Installation() / "Data" / "Maps" / name).string());
    SoundManager* sound = GetSoundManager();
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(sound->GetMusicVolume(), 0.7f);
    EXPECT_FLOAT_EQ(sound->GetEventMusicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(sound->GetSfxVolume(), 0.1f);
    EXPECT_EQ(Shell().GetStartModsEnabled(), 0);
    EXPECT_FALSE(fs::exists(Installation() / "Mods"));   // never made while mods are off
    EXPECT_EQ(FindRegisteredMaterialIDByName("BEARD"), 12);
    EXPECT_EQ(FindRegisteredMaterialIDByName("PARTY_COLOR"), 1);
    EXPECT_EQ(GetMaxRegisteredMaterialID(), 12);
    EXPECT_NE(GetGame(), nullptr);
    // The controller is ready for network games: its own engine, idle until a game starts it.
    CMultiplayerEngine* engine = GetGame() ? GetGame()->GetMultiplayerEngine() : nullptr;
    ASSERT_NE(engine, nullptr);
    EXPECT_STREQ(engine->GetName(), "BXMultiplayerEngine");
    EXPECT_EQ(engine->GetPacketCallback(), &OnMultiplayerPacket);
    EXPECT_FALSE(engine->IsStarted());
    EXPECT_EQ(engine->GetPeer(), nullptr);
    EXPECT_NE(GetGameMessageRoute(), nullptr);
    EXPECT_NE(Shell().GetProcessManager(), nullptr);
    EXPECT_NE(CCandidateFileList::Get(), nullptr);
    EXPECT_NE(GetAnimManager(), nullptr);
    EXPECT_NE(GetMapEffectProcessFactory(), nullptr);
    const float at[3] = {1, 2, 3};
    EXPECT_TRUE(Shell().StartParticleEffect(ParticleEffectSettings("Dust"), at));
    EXPECT_EQ(GetParticleEffectManager()->GetEffectCount(), 1u);

    Shell().GameUninitialize();
    EXPECT_EQ(GetParticleEffectManager(), nullptr);
    EXPECT_EQ(GetAnimManager(), nullptr);
    EXPECT_EQ(GetMapEffectProcessFactory(), nullptr);
    EXPECT_FALSE(Shell().StartParticleEffect(ParticleEffectSettings("Dust"), at));
    EXPECT_EQ(GetSoundManager(), nullptr);
    EXPECT_EQ(GetGame(), nullptr);
    EXPECT_EQ(GetGameMessageRoute(), nullptr);
    EXPECT_EQ(Shell().GetProcessManager(), nullptr);
    EXPECT_EQ(CCandidateFileList::Get(), nullptr);
    EXPECT_EQ(GetPreferences(), nullptr);
    Shell().ReadPreferences();   // for whatever runs next
}

// With no sound device (an audio driver that does not exist) the movies are indexed all the same
// and play silent.
TEST(ShellInitialize, MoviesAreFoundWithoutASoundDevice)
{
    Shell();
    WriteDefaults(0);
    Shell().ReadPreferences();
    Shell().LoadStringTables();
    fs::create_directories(Installation() / "Movies");
    std::ofstream(Installation() / "Movies" / "Silent_Intro.bik") << "x";
    EXPECT_EQ(Shell().SetResourceFolders(), S_OK);
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    const std::string kept = driver ? driver : "";
    // The audio subsystem starts again with a driver that does not exist: no device opens.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Shell().GameInitialize();
    SDL_setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    FileIndex* movies = GetMovieIndex();
    ASSERT_NE(movies, nullptr);
    uint32_t tag = 0;
    const char* path = movies->FindInAllTypes("Silent_Intro", &tag);
    ASSERT_NE(path, nullptr);
    EXPECT_NE(std::string(path).find("Silent_Intro.bik"), std::string::npos);
    Shell().GameUninitialize();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    fs::remove(Installation() / "Movies" / "Silent_Intro.bik");
    Shell().ReadPreferences();   // for whatever runs next
}

// ---- The game's screens and the first screen ------------------------------------------------

// GameInitialize with the installation's preferences; its screens and its first requests.
void StartGame(int32_t iconOnly = 0)
{
    Shell().ReadPreferences();
    Shell().LoadStringTables();
    Shell().SetResourceFolders();
    Shell().SetMapIconOnlyMode(iconOnly);
    Shell().GameInitialize();
}

std::vector<std::string> ChildNames(MWin* parent)
{
    std::vector<std::string> names;
    for (unsigned i = 0; parent && i < parent->GetChildCount(); ++i) names.push_back(parent->GetChild(i)->GetName());
    return names;
}

std::vector<int32_t> QueuedKinds()
{
    std::vector<int32_t> kinds;
    CBXPopupManager* popups = GetPopupManager();
    for (size_t i = 0; popups && i < popups->GetQueueLength(); ++i) kinds.push_back(popups->GetRequest(static_cast<int32_t>(i)).kind);
    return kinds;
}

TEST(ShellGameWindows, EveryScreenIsMadeOnceInOrderAndHiddenWithItsMilestones)
{
    Shell().m_quickStart = 0;
    GetTidewellLaunchData()->SetMultiplayer(0);
    StartGame();
    MWin* root = MWin::GetRootWindow();
    ASSERT_NE(root, nullptr);
    const std::vector<std::string> expected = {
        "FullScreenBink", "MessageBox", "MainMenu", "LadderSetupWnd", "RepLadderWnd", "LoginWnd", "LobbyWnd",
        "GameSetupWnd", "WorldSetup", "SaveLoadWnd", "CandidateWnd", "PrintShopWnd", "LoadingWnd",
        "CandidateSetupWnd", "OptionsWnd", "CandidateDetailsWnd", "HighScoresWnd", "SaveLoadWnd", "CreditsWnd",
        "MainUIWindow", "NewsWnd", "AnnounceActivistWnd", "TVShowPopupWnd", "EndorsementsWnd", "SpecialInterestWnd",
        "AssetInfoWnd", "WhyWnd", "StateDetailsWnd", "Campaign", "InterviewWnd", "NewspaperWnd",
        "EndGameSummaryWnd", "ElectionResultsWnd", "HeadquartersWnd", "BuildHeadquartersWnd", "FundRaisingWnd",
        "CreateAdWnd", "ExitPollWnd", "HelpPadWnd",
        // The tutorial browser is made at game initialisation; its layout loads when first opened.
        "TutorialWnd"};
    // (The social windows belong to the online parts, which these tests run without.)
    EXPECT_EQ(ChildNames(root), expected);
    EXPECT_EQ(GetGameScreen(GameScreen::PostToFacebook), nullptr);
    for (unsigned i = 0; i < root->GetChildCount(); ++i)
        EXPECT_TRUE(root->GetChild(i)->GetFlags() & MWinFlag::Hidden) << root->GetChild(i)->GetName();
    MWin* main = GetGameScreen(GameScreen::Main);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ChildNames(main), (std::vector<std::string>{"DemChatBalloon", "RepChatBalloon"}));

    MWin* video = GetGameScreen(GameScreen::FullScreenVideo);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetRect().right - video->GetRect().left, Shell().GetClientWidth());
    EXPECT_TRUE(video->GetFlags() & 0x2);
    // The popup manager holds everything while the movie or the loading screen shows.
    CBXPopupManager* popups = GetPopupManager();
    ASSERT_NE(popups, nullptr);
    EXPECT_EQ(popups->GetMovieWindow(), video);
    EXPECT_EQ(popups->GetLoadingWindow(), GetGameScreen(GameScreen::Loading));
    EXPECT_TRUE(popups->MayShowPopups());
    video->Show();
    EXPECT_FALSE(popups->MayShowPopups());
    video->Hide(0);

    for (bool (*reached)() : {AreGameWindowsCreated, AreInitialWindowsCreated, IsCandidateSetupWndCreated,
                              AreSaveLoadWindowsCreated, AreOptionsWindowsCreated, AreCreditsWindowsCreated,
                              AreHighScoreWindowsCreated})
        EXPECT_TRUE(reached());
    EXPECT_NE(GetWorld(), nullptr);

    Shell().GameUninitialize();
    EXPECT_EQ(GetGameScreen(GameScreen::Main), nullptr);
    EXPECT_FALSE(AreGameWindowsCreated());
    Shell().ReadPreferences();
}

TEST(ShellGameWindows, TheFirstScreenFollowsTheStartOptions)
{
    struct Case {
        const char* name;
        int32_t quickStart;
        bool online;
        std::vector<int32_t> kinds;
    };
    const Case cases[] = {
        {"plain start: the intro movie, then the title menu", 0, false, {13, 0}},
        // (The campaign's candidate set-up after a quick start is played in the program's own test:
        // this installation ships no screens.)
        {"quick start without the world set-up's layout: the title menu, once", 1, false, {13, 0}},
        // Without the online service the online start ends on the title menu.
        {"online start without the service", 0, true, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell().m_quickStart = c.quickStart;
        GetTidewellLaunchData()->SetLoginAndHost(c.online ? "voter" : "", c.online ? "secret" : "", nullptr);
        GetTidewellLaunchData()->SetMultiplayer(c.online ? 1 : 0);
        const size_t logBefore = Log().size();
        StartGame(1);
        EXPECT_EQ(QueuedKinds(), c.kinds);
        if (c.kinds.front() == 13) {
            EXPECT_EQ(GetPopupManager()->GetRequest(0).data->caption, "Movies/BX2012_Intro.bik");
        }
        EXPECT_EQ(Shell().m_quickStart, 0);
        EXPECT_EQ(Log().find("the world set-up could not be prepared", logBefore) != std::string::npos, c.quickStart != 0);
        EXPECT_EQ(Shell().GetMapIconOnlyMode(), c.online ? 0 : 1);
        Shell().GameUninitialize();
        Shell().ReadPreferences();
    }
    GetTidewellLaunchData()->SetLoginAndHost("", "", nullptr);
    GetTidewellLaunchData()->SetMultiplayer(0);
    Shell().SetMapIconOnlyMode(0);
}

TEST(ShellGameWindows, TheMapEditorStartWithoutItsLayoutLeavesThePlayerAtTheTitleMenu)
{
    Shell().m_quickStart = 0;
    GetTidewellLaunchData()->SetMultiplayer(0);
    Shell().ParseCommandLine("-MAPEDITOR -W");
    EXPECT_EQ(Shell().GetMapEditorStart(), 1);
    StartGame();
    // This installation ships no screens: the intro movie and the title menu, with a log line.
    EXPECT_EQ(QueuedKinds(), (std::vector<int32_t>{13, 0}));
    EXPECT_NE(Log().find("could not be made"), std::string::npos);
    Shell().GameUninitialize();
    Shell().ReadPreferences();
    Shell().SetMapEditorStart(0);
}

} // namespace

// ---- The start of a campaign in the running program -------------------------------------------

// The program's flow services answer from the screens GameInitialize made: a campaign starts once
// the main screen and the map display are ready, and not before.
TEST(ShellGameFlow, TheStartWaitsForTheMainScreenAndTheMapDisplayThenStartsTheCampaign)
{
    Shell().m_quickStart = 0;
    GetTidewellLaunchData()->SetMultiplayer(0);
    StartGame();
    using R = IGameFlowServices::Readiness;
    IGameFlowServices& flow = GetGameFlowServices();
    auto* main = dynamic_cast<classEditFieldWin*>(GetGameScreen(GameScreen::Main));
    ASSERT_NE(main, nullptr);
    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    CProcessManager processes;
    std::vector<uint8_t> record(WorldSetupLayout::kSize, 0);
    auto* start = new CStartGameProcess(record.data(), record.size());
    processes.Attach(SmartPtr<CProcess>(start));
    auto step = [&] { processes.UpdateProcesses(250); };
    // An interview an earlier campaign left waiting for its window.
    ASSERT_NE(GetPopupManager(), nullptr);
    GetPopupManager()->QueuePopup(24, 0);

    // This installation ships no layouts: the main screen is asked for its layout and waits.
    EXPECT_EQ(flow.MainWindowState(), R::Loading);
    EXPECT_EQ(flow.MapDisplayState(), R::Missing);
    step();
    EXPECT_FALSE(start->HasStarted());

    // Its layout in: ready. Without a map display the start still waits, the screen hidden.
    auto records = std::make_shared<UiObjectRecordList>(1);
    (*records)[0].objId = "Panel";
    (*records)[0].type = 17;
    (*records)[0].width = (*records)[0].height = 10;
    main->SetUsesLayout(1);
    main->SetLayoutRecords(records);
    main->Show();
    EXPECT_FALSE(main->IsFirstShowPending());
    EXPECT_EQ(flow.MainWindowState(), R::Ready);
    step();
    EXPECT_FALSE(start->HasStarted());
    EXPECT_TRUE(main->GetFlags() & MWinFlag::Hidden);

    // A map display showing no map loads the world's and is ready the next time it is asked.
    auto* display = new CMapDisplay(MWin::GetRootWindow());
    world->SetStateMap(new CStateMap());   // the world holds the only reference
    EXPECT_EQ(flow.MapDisplayState(), R::Loading);
    EXPECT_EQ(display->GetLoadedStateMap(), world->GetStateMap());
    EXPECT_EQ(flow.MapDisplayState(), R::Ready);
    step();
    EXPECT_TRUE(start->HasStarted());
    EXPECT_NE(Log().find("******* GameStarted *******"), std::string::npos);
    // Shown before the start, the screen runs its first-show set-up again when next shown; the
    // waiting interview is gone.
    EXPECT_TRUE(main->IsFirstShowPending());
    const std::vector<int32_t> kinds = QueuedKinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 24), 0);

    // Another campaign's map is loaded anew.
    world->SetStateMap(new CStateMap());
    EXPECT_EQ(flow.MapDisplayState(), R::Loading);
    EXPECT_EQ(flow.MapDisplayState(), R::Ready);
    world->SetStateMap(nullptr);
    EXPECT_EQ(flow.MapDisplayState(), R::Ready);   // a world without a map has nothing to wait for

    // Hide-and-clear reaches the main screen however it was shown, with its effects.
    main->Show();
    CParticleEffectManager* effects = GetParticleEffectManager();
    ASSERT_NE(effects, nullptr);
    CParticleEffect* dust = nullptr;
    int32_t id = -1;
    ASSERT_EQ(effects->CreateEffect(ParticleEffectSettings("Dust"), D3DXVECTOR3(1, 2, 3), &dust, &id), 1);
    EXPECT_TRUE(dust->IsRunning());
    flow.HideMainWindowAndClearEffects();
    EXPECT_TRUE(main->GetFlags() & MWinFlag::Hidden);
    EXPECT_FALSE(dust->IsRunning());
    dust->Release();

    // The rest: without the online bridge the report does nothing; the restored game's panels
    // reset on the screen; the answers still left to their owners keep their defaults.
    flow.ReportStartToOnlineService();
    flow.ResetMainWindowPanels();
    EXPECT_FALSE(flow.TakeSoloRestartMark());
    EXPECT_FALSE(flow.IsPresentationSkipped());

    processes.RemoveAll(false);
    delete display;
    Shell().GameUninitialize();
    Shell().ReadPreferences();
}
