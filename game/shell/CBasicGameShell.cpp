// The shell's construction, folders, working-folder check, processes and timers.
#include "game/shell/CBasicGameShell.h"

#include <cstdio>
#include <cstring>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "engine/foundation/RegistryUtils.h"
#include "engine/foundation/TickCounter.h"
#include "engine/foundation/VLCrashReporter.h"
#include "platform/win32/Windows.h"

namespace {

// The folder, created when missing (an existing one is no error).
void MakeFolder(const std::string& path)
{
    // CreateDirectoryA makes only the last folder of a path, so callers must create the parent
    // folders first, one level at a time.
    CreateDirectoryA(path.c_str(), nullptr);
}

} // namespace

CBasicGameShell::CBasicGameShell()
{
    m_mainThreadId = GetCurrentThreadId();
    m_tickCounter = new TickCounter(0);
}

CBasicGameShell::~CBasicGameShell()
{
    // The processes go first, while the tick counter and the global shell pointer are still valid
    // for their clean-up. The global pointer is cleared last, and only when it still names this
    // shell.
    delete m_processManager;
    delete m_tickCounter;
    delete m_crashReporter;
    if (GetGameShell() == this) SetGameShell(nullptr);
}

const char* CBasicGameShell::GetCurrentFolder()
{
    // Read once and kept: a later change of the process's folder no longer shows here or in
    // GetModsFolder. CheckWorkingFolder may change that folder, so it has to run before the first
    // request.
    if (m_currentFolder.empty()) {
        char buffer[MAX_PATH] = {};
        if (GetCurrentDirectoryA(MAX_PATH, buffer) > 0) m_currentFolder = buffer;
    }
    return m_currentFolder.c_str();
}

const char* CBasicGameShell::GetInstallPath()
{
    // A missing registry value leaves the text empty, so the next call reads the registry again.
    if (m_installPath.empty()) {
        char buffer[MAX_PATH] = {};
        if (ReadRegistryString(buffer, MAX_PATH, HKEY_LOCAL_MACHINE, GetSettingsKey(), "Path")) m_installPath = buffer;
    }
    return m_installPath.c_str();
}

const char* CBasicGameShell::GetDataFolder() { return m_dataFolder.c_str(); }

// Settles the language once for the process. A registry value counts only when a folder of that
// name exists under the data folder: "French" needs "Data\French", otherwise the answer is
// "English" and the registry keeps its value. When the value is missing or empty, "English" is
// written back.
const char* CBasicGameShell::GetLanguage()
{
    static std::string language;
    if (language.empty()) {
        language = "English";
        char value[MAX_PATH] = {};
        const bool found = ReadRegistryString(value, MAX_PATH, HKEY_LOCAL_MACHINE, GetSettingsKey(), "Language");
        if (found && value[0]) {
            const std::string folder = m_dataFolder + value;
            const DWORD attributes = GetFileAttributesA(folder.c_str());
            // The invalid result has all bits set and would pass the directory test by itself, so
            // it is ruled out first.
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) language = value;
        } else {
            WriteRegistryString(language.c_str(), HKEY_LOCAL_MACHINE, GetSettingsKey(), "Language");
        }
    }
    return language.c_str();
}

const char* CBasicGameShell::GetLanguageDataFolder()
{
    if (m_languageDataFolder.empty()) m_languageDataFolder = m_dataFolder + GetLanguage() + "\\";
    return m_languageDataFolder.c_str();
}

const char* CBasicGameShell::GetEnglishDataFolder()
{
    if (m_englishDataFolder.empty()) m_englishDataFolder = m_dataFolder + "English\\";
    return m_englishDataFolder.c_str();
}

const char* CBasicGameShell::GetUserDataFolder()
{
    if (m_userFolder.empty()) {
        char documents[MAX_PATH] = {};
        // On failure the member stays empty, so the caller gets an empty text and the next call
        // tries again.
        if (!SHGetSpecialFolderPathA(nullptr, documents, CSIDL_PERSONAL, TRUE)) return m_userFolder.c_str();
        // The outer folder is made before the game's own folder, which cannot be created without
        // it. m_gameFolderName must be set before the first request, as the result is kept.
        const std::string games = std::string(documents) + "\\My Games";
        MakeFolder(games);
        m_userFolder = games + "\\" + m_gameFolderName;
        MakeFolder(m_userFolder);
    }
    return m_userFolder.c_str();
}

const char* CBasicGameShell::GetCommonAppDataFolder()
{
    if (m_commonAppDataFolder.empty()) {
        char shared[MAX_PATH] = {};
        if (SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, shared) != S_OK) return m_commonAppDataFolder.c_str();
        char maker[MAX_PATH + 16];
        std::snprintf(maker, sizeof maker, "%s\\Velmora", shared);
        MakeFolder(maker);
        // The title passes through MakeSafeFileName because it becomes a folder name here. It must
        // be set before the first call.
        std::string safe;
        MakeSafeFileName(m_title.c_str(), safe, 1, nullptr, nullptr);
        m_commonAppDataFolder = std::string(maker) + "\\" + safe;
        MakeFolder(m_commonAppDataFolder);
    }
    return m_commonAppDataFolder.c_str();
}

const char* CBasicGameShell::GetSaveFolder()
{
    if (m_saveFolder.empty()) {
        m_saveFolder = std::string(GetUserDataFolder()) + "\\Saves";
        MakeFolder(m_saveFolder);
    }
    return m_saveFolder.c_str();
}

const char* CBasicGameShell::GetModsFolder()
{
    if (m_modsFolder.empty()) {
        m_modsFolder = std::string(GetCurrentFolder()) + "\\Mods";
        MakeFolder(m_modsFolder);
    }
    return m_modsFolder.c_str();
}

const char* CBasicGameShell::GetDebugLogPath()
{
    if (m_debugLogPath.empty()) m_debugLogPath = std::string(GetUserDataFolder()) + "\\debug.err";
    return m_debugLogPath.c_str();
}

const char* CBasicGameShell::GetPrefsPath()
{
    if (m_prefsPath.empty()) m_prefsPath = std::string(GetUserDataFolder()) + "\\Prefs.ini";
    return m_prefsPath.c_str();
}

const char* CBasicGameShell::GetSettingsKey()
{
    // Built from the title at the first request and then kept, so the title must be set before
    // anything reads the registry through GetInstallPath or GetLanguage.
    if (m_settingsKey.empty()) m_settingsKey = "SOFTWARE\\Velmora\\TalmoretNet\\" + m_title;
    return m_settingsKey.c_str();
}

const char* CBasicGameShell::GetWindowTitle()
{
    if (m_windowTitle.empty()) m_windowTitle = m_title + " " + m_version + " ";
    return m_windowTitle.c_str();
}

// Looks for one known library file as the sign of the right folder. When the current folder lacks
// it, the installation path from the registry is tried, and the process moves there only if the
// file is present. If the current folder cannot be read at all, the check passes.
int CBasicGameShell::CheckWorkingFolder(int showBox)
{
    char current[MAX_PATH] = {};
    if (GetCurrentDirectoryA(MAX_PATH, current) == 0) return 1;
    // The 16 extra characters hold the backslash, the 11-character file name and the closing zero,
    // even after a folder of full length.
    char marker[MAX_PATH + 16];
    std::snprintf(marker, sizeof marker, "%s\\%s", current, "binkw32.dll");
    if (PathFileExistsA(marker)) return 1;
    char text[MAX_PATH + 64];
    std::snprintf(text, sizeof text, "Incorrect working directory %s", current);
    // The text goes in as an argument, not as the format, because a folder name may contain a
    // percent sign.
    EchoDebugMessage("%s", text);
    const char* install = GetInstallPath();
    if (install[0]) {
        std::snprintf(marker, sizeof marker, "%s\\%s", install, "binkw32.dll");
        if (PathFileExistsA(marker) && SetCurrentDirectoryA(install)) return 1;
    }
    if (showBox) MessageBoxA(nullptr, text, "Error", MB_ICONEXCLAMATION);
    return 0;
}

void CBasicGameShell::AttachProcess(CProcess* process)
{
    if (!process) return;
    // Wrapped before the manager is tested, so the process is held by a smart pointer on both
    // paths, also when there is no manager to take it.
    SmartPtr<CProcess> held(process);
    if (m_processManager) m_processManager->Attach(held);
}

void CBasicGameShell::KillProcessesOfType(int type)
{
    if (m_processManager) m_processManager->RemoveProcessesOfType(type);
}

// The flag is set at once, while the closing itself happens later, when the posted message reaches
// OnClose. Without a main window only the flag changes.
void CBasicGameShell::RequestQuit()
{
    m_quitting = 1;
    if (m_mainWindow) PostMessageA(m_mainWindow, WM_CLOSE, 0, 0);
}

void CBasicGameShell::GetMousePosition(int16_t* x, int16_t* y) const
{
    if (x) *x = m_mouseX;
    if (y) *y = m_mouseY;
}

// Must run before the two frame timing methods give useful values: they divide by m_frequency, and
// answer without dividing while it is 0 or less.
void CBasicGameShell::InitTimers()
{
    m_tickCounter->InitializeTiming();
    m_tickCounter->SetUseEvent(0);
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency)) DebugError("*** Call to QueryPerformanceFrequency failed ***");
    m_frequency = frequency.QuadPart;
    // The 64-bit frequency is logged as two 32-bit halves in hexadecimal, high half first:
    // 10000000 appears as "0 989680".
    DebugMessage("Timer Frequency is %x %x", static_cast<unsigned>(static_cast<uint64_t>(m_frequency) >> 32),
                 static_cast<unsigned>(m_frequency & 0xFFFFFFFF));
}

// Returns the time since the previous call, scaled by m_timeScale, and moves the reference reading
// forward. Call it once per frame: a second call in the same frame would take part of the next
// frame's time.
float CBasicGameShell::GetFrameSeconds()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    m_frameReading = now.QuadPart;
    m_frameDelta = m_frameReading - m_previousReading;
    m_previousReading = m_frameReading;
    if (m_frequency <= 0) return 0.0f;
    // Divided in double precision and narrowed only afterwards, since a float cannot hold large
    // counter values exactly.
    const float seconds = static_cast<float>(static_cast<double>(m_frameDelta) / static_cast<double>(m_frequency));
    return seconds * m_timeScale;
}

// Counts one frame per call and renews the value only once more than 2 seconds have passed; until
// then the previous value is returned. For example, 150 calls in 2.5 seconds give 60, and then
// count and start time begin anew.
float CBasicGameShell::GetFramesPerSecond()
{
    ++m_fpsFrames;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    m_fpsReading = now.QuadPart;
    m_fpsDelta = m_fpsReading - m_fpsPrevious;
    if (m_frequency <= 0) return m_fpsValue;
    const float seconds = static_cast<float>(static_cast<double>(m_fpsDelta) / static_cast<double>(m_frequency));
    if (seconds > 2.0f) {
        m_fpsValue = static_cast<float>(m_fpsFrames) / seconds;
        m_fpsFrames = 0;
        m_fpsPrevious = m_fpsReading;
    }
    return m_fpsValue;
}

int CBasicGameShell::IsDataHashValid()
{
    // The hook is expected to store its result in m_dataHash. While that stays empty, each call
    // runs the hook again; once filled, the hash is reused.
    if (m_dataHash.empty() && m_hooks.computeDataHash) m_hooks.computeDataHash(*this);
    return m_dataHash == m_expectedDataHash ? 1 : 0;
}

void CBasicGameShell::ArmCrashReporter()
{
    // Made once; later calls keep the first reporter. The title, version and game folder name must
    // be set by then, because they are passed on here and the folder paths built from them are
    // kept from this point.
    if (m_crashReporter) return;
    m_crashReporter = new VLCrashReporter(m_gameFolderName.c_str(), m_version.c_str(), GetDebugLogPath(),
                                          GetCommonAppDataFolder(), "");
}
