// The game program's entry: single instance, Steam, the shell's start-up in its fixed order,
// and the main loop until the quit message.

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/NamedMutex.h"
#include "engine/foundation/Redaction.h"
#include "engine/foundation/StringUtils.h"
#include "engine/render/CDrawManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/ProgramLocale.h"
#include "game/shell/SteamPlatform.h"
#include "platform/http/WinHttp.h"
#include "platform/win32/Windows.h"

namespace {

// A launcher or script reads the status: 0 when the program ended as the player or the command
// line asked (a quit, a second start while the game runs, a command-line task done), another
// value when it could not run.
constexpr int kStatusDone = 0;
constexpr int kStatusFailed = 2;

// Ends the run early: an existing shell is left to the system.
int EarlyExit() { return kStatusDone; }

// A start that failed: the log says why, and so does standard error (read before the log exists).
int FailedStart(const char* why)
{
    DebugMessage("The game could not start: %s", why);
    std::fprintf(stderr, "The game could not start: %s\n", why);
    return kStatusFailed;
}

} // namespace

int WinMain(HINSTANCE instance, HINSTANCE, char* commandLine, int showCommand)
{
    NamedMutex instanceMutex("VelmoraGame", 1);
    if (instanceMutex.AlreadyExists()) return EarlyExit();

    SteamPlatform* steam = SteamPlatform::Instance();
    if (!steam || !steam->IsOk()) {
        MessageBoxA(nullptr, "Steamworks has failed to initialize. Make sure Steam is running and you are logged in.",
                    "Steamworks Error", MB_ICONWARNING);
        return FailedStart("Steamworks has failed to initialize.");
    }

    CBXShell* shell = CreateGameShell(commandLine);
    // No shell: the command line's data-version task is done.
    if (!shell) return EarlyExit();
    DeleteFileA(shell->GetDebugLogPath());
    shell->LogVersionBanner();
    if (!shell->CheckWorkingFolder(1)) return FailedStart("the program does not run from its installation folder.");
    shell->PreInitialize();
    shell->InitializeFacebook();
    InstallShellOnlineParts(*shell);

    UseProgramLocale();
    shell->GetCurrentFolder();

    DebugMessage("Entering WinMain");
    DebugMessage("******* Starting Game Shell *******");
    shell->ReadPreferences();
    if (!shell->ParseCommandLine(commandLine)) return EarlyExit();
    if (!CheckSystem(*shell)) return FailedStart("the system check failed.");
    shell->LoadStringTables();
    shell->ArmCrashReporter();
    shell->SetResourceFolders();
    if (shell->InitializeShellWindow(instance, showCommand) == E_FAIL) {
        DebugMessage("Shell Initialization failed");
        return FailedStart("the window or the display could not be set up.");
    }
    shell->CreateRootWindow();
    BxHttpGlobalSetUp();

    for (;;) {
        bool quit = false;
        CBasicGameShell::PumpMessagePass(&quit);
        if (quit) break;
        if (CDrawManager* drawManager = GetDrawManager(); drawManager && drawManager->IsDeviceLost()) shell->OnDeviceReset();
        if (!shell->IsQuitting()) shell->GameLoop();
    }

    DebugMessage("Main Shell terminating normally");
    BxHttpGlobalCleanUp();
    delete shell;
    SetGameShell(nullptr);
    return kStatusDone;
}

namespace {

// The command line as one text, each argument quoted when it holds a blank.
std::string JoinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!line.empty()) line.push_back(' ');
        const std::string argument(argv[i]);
        if (argument.find_first_of(" \t") != std::string::npos) line += "\"" + argument + "\"";
        else line += argument;
    }
    return line;
}

// The value after a secret option is wiped from the process's argument memory, so that other
// users' process listings do not show it.
void WipeSecretArguments(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (IsSecretName(argv[i])) {
            std::memset(argv[i + 1], '*', std::strlen(argv[i + 1]));
            ++i;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string commandLine = JoinArguments(argc, argv);
    WipeSecretArguments(argc, argv);
    const int result = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWDEFAULT);
    std::fill(commandLine.begin(), commandLine.end(), '\0');
    SteamPlatform::Shutdown();
    return result;
}
