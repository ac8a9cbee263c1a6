// The engine's application object: the main window and its input, the display settings, the
// folders, the timers and the process manager of the one running game.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/SmartPtr.h"
#include "platform/win32/WinTypes.h"

class CProcess;
class CProcessManager;
class TickCounter;
class VLCrashReporter;

// The one shell, reached through GetGameShell(). Each folder text is computed at its first
// request and then returned unchanged. The game's shell (CBXShell) supplies the operations the
// base leaves open; there is exactly one game, so the program entry calls them on CBXShell and
// the base reaches the few it needs through the hooks below.
class CBasicGameShell {
public:
    CBasicGameShell();
    ~CBasicGameShell();
    CBasicGameShell(const CBasicGameShell&) = delete;
    CBasicGameShell& operator=(const CBasicGameShell&) = delete;

    // ---- Folders and paths ---------------------------------------------------------------
    // The process's current folder at the first request (the installation folder).
    const char* GetCurrentFolder();
    // The data folder followed by the language folder and a backslash ("Data\English\").
    const char* GetLanguageDataFolder();
    const char* GetEnglishDataFolder();
    const char* GetDataFolder();
    // The per-user game folder under the documents folder ("My Games\<game>").
    const char* GetUserDataFolder();
    // The current folder followed by "\Mods", created when missing.
    const char* GetModsFolder();
    const char* GetSaveFolder();
    const char* GetCommonAppDataFolder();
    const char* GetInstallPath();                 // registry "Path"; empty when missing
    const char* GetLanguage();
    const char* GetDebugLogPath();
    const char* GetPrefsPath();
    const char* GetSettingsKey();
    const char* GetWindowTitle();
    const char* GetTitle() const { return m_title.c_str(); }
    const char* GetGameFolderName() const { return m_gameFolderName.c_str(); }
    const char* GetVersion() const { return m_version.c_str(); }
    const char* GetOperatingSystemText() const { return m_operatingSystem.c_str(); }
    void SetOperatingSystemText(const char* text) { m_operatingSystem = text ? text : ""; }

    // Answers 1 when "binkw32.dll" is in the current folder, or after moving to the installation
    // path that holds it; else logs, shows a box when asked, and answers 0.
    int CheckWorkingFolder(int showBox);

    // ---- The main loop ----------------------------------------------------------------------
    // One pass of the main loop's message handling: with a budget of 40, at most 39 queued
    // messages are translated and dispatched; the next stays queued for the following pass.
    // Sets quit (and stops) when the quit message is taken. The number of messages handled.
    static constexpr int kMessagesPerPass = 40;
    static int PumpMessagePass(bool* quit);

    // ---- Processes, lock, quitting --------------------------------------------------------
    void AttachProcess(CProcess* process);      // dropped without a process manager
    void KillProcessesOfType(int type);
    CProcessManager* GetProcessManager() const { return m_processManager; }
    void SetProcessManager(CProcessManager* manager) { m_processManager = manager; }   // owned from then on
    int IsUILocked() const { return m_uiLocked; }
    void SetUILocked(int on) { m_uiLocked = on; }
    // Sets the quitting flag and posts WM_CLOSE to the main window.
    void RequestQuit();
    int IsQuitting() const { return m_quitting; }
    void ToggleFrameRateDisplay() { m_frameRateDisplay = m_frameRateDisplay == 0 ? 1 : 0; }

    // ---- Window and input (the window procedure hands every message here) -----------------
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND GetWindowHandle() const { return m_mainWindow; }
    void GetMousePosition(int16_t* x, int16_t* y) const;
    int16_t GetWheelDelta() const { return m_wheelValue; }
    // The modifier word of the last mouse message (Ctrl 0x4000, Shift 0x8000).
    uint16_t GetModifierWord() const { return m_modifiers; }
    int32_t GetScreenShotFormat() const { return m_screenShotFormat; }
    int32_t GetClientWidth() const { return m_width; }
    int32_t GetClientHeight() const { return m_height; }
    // Key codes of the window toolkit for a virtual key (0x1FF for every other key).
    static uint32_t TranslateVirtualKey(WPARAM virtualKey);
    void UpdateMousePosition(int16_t x, int16_t y);
    void UpdateClientRect();
    void RefreshCursor();
    void SetWindowCursor(HCURSOR cursor);
    void SetDrawOwnCursor(int on);
    int UsesDrawnCursor() const { return m_drawOwnCursor; }

    // ---- Timers ---------------------------------------------------------------------------
    void InitTimers();
    float GetFrameSeconds();
    float GetFramesPerSecond();
    TickCounter* GetTickCounter() const { return m_tickCounter; }

    // ---- Checksums, crash reporter ---------------------------------------------------------
    // Whether the data hash equals the expected data checksum exactly (computed first when empty).
    int IsDataHashValid();
    const std::string& GetDataHashText() const { return m_dataHash; }
    void ArmCrashReporter();

    // The game's own handlers of what the base does not know (set by the game's shell).
    struct Hooks {
        void (*computeDataHash)(CBasicGameShell& shell) = nullptr;
        void (*onActivateApp)(CBasicGameShell& shell, int active) = nullptr;
        void (*gameUninitialize)(CBasicGameShell& shell) = nullptr;
        void (*shutdownGraphics)(CBasicGameShell& shell) = nullptr;
    };

protected:
    friend class ShellTestAccess;
    // ---- Input handlers ----------------------------------------------------------------------
    void OnCreate(HWND window);
    void OnClose(HWND window);
    void OnActivateApp(int active);
    LRESULT OnKey(uint32_t eventCode, WPARAM virtualKey);
    LRESULT OnChar(WPARAM character);
    LRESULT OnMouseMove(WPARAM keyState, LPARAM position);
    LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseButtonDown(uint32_t pressCode, HWND window, WPARAM keyState, LPARAM position);
    LRESULT OnMouseButtonUp(uint32_t releaseCode, uint32_t clickCode, WPARAM keyState, LPARAM position);
    LRESULT OnMouseDoubleClick(uint32_t doubleClickCode, WPARAM keyState, LPARAM position);
    void UpdateModifiers(WPARAM keyState);
    uint32_t KeyModifiers(WPARAM virtualKey) const;
    LRESULT RouteMouse(uint32_t eventCode, int16_t x, int16_t y);

public:
    // ---- Fields (the defaults are those of construction) -------------------------------------
    DWORD m_mainThreadId = 0;
    uint32_t m_requiredDirectXVersion = 0x90003;   // 9.0c
    int32_t m_minWidth = 1024, m_minHeight = 768;
    int32_t m_colourDepth = 32;
    int32_t m_useScreenSize = 0;
    TickCounter* m_tickCounter = nullptr;           // owned
    float m_accumulator = 0.0f;                     // seconds not yet handed to the update step
    int64_t m_frameReading = 0, m_frameDelta = 0, m_frequency = 0, m_previousReading = 0;
    int64_t m_fpsReading = 0, m_fpsDelta = 0, m_fpsPrevious = 0;
    uint32_t m_fpsFrames = 0;
    float m_fpsValue = 0.0f;
    int32_t m_adapterIndex = -1;
    int32_t m_frameRateDisplay = 0;
    int32_t m_softwareVertexProcessing = 0;
    CProcessManager* m_processManager = nullptr;    // owned
    int32_t m_appActive = 1;
    int32_t m_quitting = 0;
    int32_t m_gameLoopInitialised = 0;
    int32_t m_gameInitialised = 0;
    int32_t m_fullscreen = 1;
    int32_t m_uiLocked = 0;
    int32_t m_renderThread = 0;
    int32_t m_localizedData = 1;
    int32_t m_quickStart = 0;
    HWND m_mainWindow = nullptr, m_createWindow = nullptr;
    HDC m_deviceContext = nullptr;
    HINSTANCE m_instance = nullptr;
    RECT m_clientRect{};
    HCURSOR m_currentCursor = nullptr, m_arrowCursor = nullptr;
    uint16_t m_iconResource = 0;
    int32_t m_mouseCaptured = 0;
    int32_t m_requireFvfCaps = 1, m_requireVertexShader11 = 1, m_requirePixelShader20 = 1;
    int32_t m_gfxForceTnL = 0, m_gfxForceNoBump = 0, m_gfxForceNoPointSprites = 0, m_gfxDisableDOF = 0;
    int32_t m_linearFilter = 1;
    int32_t m_multisampleEnabled = 1;
    int32_t m_drawOwnCursor = 1;
    int32_t m_commandLineX = 0, m_commandLineY = 0;
    int32_t m_multisample = 4;
    int32_t m_windowX = 0, m_windowY = 0;
    int32_t m_width = 1024, m_height = 768;
    int32_t m_resolutionIndex = -1;
    int32_t m_buttonDown = 0;
    uint16_t m_modifiers = 0;
    int32_t m_mouseMoved = 1;
    int16_t m_mouseX = 0, m_mouseY = 0;
    int16_t m_screenX = 0, m_screenY = 0;
    int16_t m_pressX = 0, m_pressY = 0;
    int16_t m_wheelValue = 0;
    int16_t m_wheelAccumulation = 0;
    uint32_t m_wheelKeyState = 0;
    int32_t m_screenShotFormat = 0;
    std::string m_version, m_operatingSystem, m_buildDate, m_title, m_gameFolderName, m_windowTitle;
    std::string m_dataFolder = "Data\\", m_languageDataFolder, m_englishDataFolder, m_userFolder, m_commonAppDataFolder;
    std::string m_saveFolder, m_newestSaveGame, m_modsFolder, m_currentFolder, m_installPath, m_debugLogPath;
    std::string m_prefsPath, m_settingsKey, m_splashImage = "gfx\\SplashScreen.png";
    std::string m_dataHash, m_expectedDataHash;
    VLCrashReporter* m_crashReporter = nullptr;     // owned
    float m_timeScale = 1.0f;
    Hooks m_hooks;
};

// The global shell accessor; null before the shell exists and after it is deleted.
CBasicGameShell* GetGameShell();
void SetGameShell(CBasicGameShell* shell);

// The window procedure of the main window's class: hands every message to the shell.
LRESULT CALLBACK ShellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
