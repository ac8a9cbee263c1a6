// The game program's entry: single instance, Steam, the shell's start-up in its fixed order,
// and the main loop until the quit message.
#include <curl/curl.h>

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
#include "platform/win32/Windows.h"

namespace {

// Ends the run early: every early exit answers 0 and leaves an existing shell to the system.
int EarlyExit() { return 0; }

} // namespace

int WinMain(HINSTANCE instance, HINSTANCE, char* commandLine, int showCommand)
{
    NamedMutex instanceMutex("VelmoraGame", 1);
    if (instanceMutex.AlreadyExists()) return EarlyExit();

    SteamPlatform* steam = SteamPlatform::Instance();
    if (!steam || !steam->IsOk()) {
        MessageBoxA(nullptr, "Steamworks has failed to initialize. Make sure Steam is running and you are logged in.",
                    "Steamworks Error", MB_ICONWARNING);
        return EarlyExit();
    }

    CBXShell* shell = CreateGameShell(commandLine);
    if (!shell) return EarlyExit();
    DeleteFileA(shell->GetDebugLogPath());
    shell->LogVersionBanner();
    if (!shell->CheckWorkingFolder(1)) return EarlyExit();
    shell->PreInitialize();
    shell->InitializeFacebook();
    InstallShellOnlineParts(*shell);

    UseProgramLocale();
    shell->GetCurrentFolder();

    DebugMessage("Entering WinMain");
    DebugMessage("******* Starting Game Shell *******");
    shell->ReadPreferences();
    if (!shell->ParseCommandLine(commandLine)) return EarlyExit();
    if (!CheckSystem(*shell)) return EarlyExit();
    shell->LoadStringTables();
    shell->ArmCrashReporter();
    shell->SetResourceFolders();
    if (shell->InitializeShellWindow(instance, showCommand) == E_FAIL) {
        DebugMessage("Shell Initialization failed");
        return EarlyExit();
    }
    shell->CreateRootWindow();
    curl_global_init(CURL_GLOBAL_ALL);

    for (;;) {
        bool quit = false;
        CBasicGameShell::PumpMessagePass(&quit);
        if (quit) break;
        if (CDrawManager* drawManager = GetDrawManager(); drawManager && drawManager->IsDeviceLost()) shell->OnDeviceReset();
        if (!shell->IsQuitting()) shell->GameLoop();
    }

    DebugMessage("Main Shell terminating normally");
    curl_global_cleanup();
    delete shell;
    SetGameShell(nullptr);
    return 1;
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
