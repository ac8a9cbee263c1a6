// The game's shell: its identity and folders, preferences, command line, string tables,
// display set-up, the per-frame tick and the start and end of the game's services.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CProcessManager.h"
#include "game/shell/CBasicGameShell.h"

class CModelViewWindow;
class CMonitorList;
class classEditFieldWin;
class FacebookShellOperations;
class CSpriteWrapper;
class CTidewellLaunchData;
class ParticleEffectSettings;

class CBXShell : public CBasicGameShell {
public:
    // Gives the shell the game's identity, points the debug log at the user folder and creates
    // the user's folders.
    CBXShell();
    ~CBXShell();

    // The user folder followed by "\Candidates" (created by the shell's constructor).
    const char* GetCandidatesFolder();
    const char* GetCandidateConfigsFolder() const { return m_candidateConfigsFolder.c_str(); }
    const char* GetCandidatePackagesFolder() const { return m_candidatePackagesFolder.c_str(); }
    // The "MapIconOnlyMode" display setting: non-zero while the map shows its icons as flat
    // pictures without three-dimensional objects.
    int32_t GetMapIconOnlyMode();
    void SetMapIconOnlyMode(int32_t on) { m_iconOnly = on; }
    int32_t GetDrawOutlines() const { return m_outlines; }
    int32_t GetThrottle() const { return m_throttle; }
    // Mods as the options now say, and as the program started with (what is loaded).
    int32_t GetModsEnabled() const { return m_modsEnabled; }
    int32_t GetStartModsEnabled() const { return m_startModsEnabled; }
    void SetModsEnabled(int32_t on) { m_modsEnabled = on; }

    // ---- Start-up, in the order the program entry calls them ------------------------------
    void LogVersionBanner();
    int32_t PreInitialize() { return 0; }
    void InitializeFacebook();
    // Opens "Prefs.ini" (writing every default when it is new or the installation asks for a
    // reset) and reads what the shell needs at start.
    void ReadPreferences();
    // Nonzero when start-up goes on.
    int ParseCommandLine(const char* commandLine);
    HRESULT LoadStringTables();
    HRESULT SetResourceFolders();
    // Registers the window class, creates and shows the main window, sets up Direct3D.
    HRESULT InitializeShellWindow(HINSTANCE instance, int showCommand);
    HRESULT CreateRootWindow();

    // ---- The frame ----------------------------------------------------------------------------
    void GameLoop();
    void GameLoopInitialize();
    void GameInitialize();
    // Reads every XML data file: the installation's, the mods', the language's and those of the
    // user folder's subfolders (except files received from peers).
    void LoadXMLData();
    void GameUninitializeBody();
    void GameUninitialize();
    // What the map, the candidate set-up and the key maps ask of the windows and the controller
    // around them, installed once the popup manager and the screens exist; taken away before they go.
    void InstallScreenHooks();
    void RemoveScreenHooks();
    // The sound's answer to the window losing and regaining the focus: the music pauses and resumes.
    static void OnAppActivated(CBasicGameShell& shell, int active);
    HRESULT OnDeviceReset();
    void OnDeviceLost();
    void ShutdownGraphics();
    // The layout pack manager that the screens' layouts are read through; S_OK or E_FAIL.
    HRESULT CreatePackManager();

    // ---- The game's screens and the first screen --------------------------------------------
    // Milestone events, the campaign world, the two creation passes, then the first screen.
    void CreateGameWindows();
    // The full-screen movie window and the front end's screens, hidden; then the in-game
    // windows, each timed. The render thread runs at the end of the second pass.
    void CreateInitialScreens();
    void CreateMainWindows();
    // The QUICKSTART option's campaign, once: 0 when the option is not (or no longer) set.
    int StartQuickGame();
    // The online start when the launch data asks for it, else the map editor, else a quick
    // start, else the intro movie followed by the title menu.
    void StartFirstScreen();
    void StartOnline(CTidewellLaunchData& launch);
    // The MAPEDITOR option: the map editor's screen, with its map chooser open, instead of the
    // title menu; 0 when the option is not set or the screen could not be made.
    int StartMapEditor();
    void SetMapEditorStart(int32_t on) { m_mapEditor = on; }
    int32_t GetMapEditorStart() const { return m_mapEditor; }

    // ---- Map effects ------------------------------------------------------------------------
    // A fresh particle effect manager and map animation manager, and the shell's makers of the
    // processes that play map animations; Stop takes them away again (after the processes).
    void StartMapEffects();
    void StopMapEffects();
    // A particle effect at the position; false without the particle system or with 255 running.
    bool StartParticleEffect(const ParticleEffectSettings& effect, const float position[3]);

    // ---- Fonts and the frame rate ---------------------------------------------------------------
    // Registers the shipped font files of "fonts" and makes the frame-rate font of the game's face.
    void LoadFonts();
    // Takes the game's face off the font manager again and drops the frame-rate sprite.
    void UnloadFonts();
    // The frame-rate sprite is made by the render thread (nothing when there is one already).
    void QueueFrameRateSprite();
    void ReleaseFrameRateSprite();
    // The frames per second in black at the top left, while the display is switched on (1).
    void DrawFrameRate();
    bool HasFrameRateSprite() const { return m_frameRateSprite != nullptr; }

    // ---- Display set-up ---------------------------------------------------------------------
    HRESULT InitializeDirect3D(int createDevice);
    HRESULT InitializeD3DDrawManager();
    // The draw manager's device creation; answers negative on failure, may change both values.
    HRESULT SetUpDrawManager(HWND window, int32_t width, int32_t height, int32_t* windowed, int32_t* multisample);
    void SetResolution(int32_t width, int32_t height);

    // ---- Data version --------------------------------------------------------------------------
    void ComputeDataHash();
    const std::string& GetDataHash();

    // ---- Game services ----------------------------------------------------------------------
    // 1 when the online service says this version must be updated (0 without the service).
    int IsAppUpdateRequired();
    // Asks the version service at the address: 0 with the version (the reply's text after its
    // first "=", without its last "." part), 2 on a failure or a reply without "=", 3 when
    // there is no connection.
    int QueryLatestVersion(const char* address, std::string* version);
    static bool ParseVersionReply(const std::string& reply, std::string* version);
    // The newest saved game's path (empty without one).
    void GetNewestSaveGame(std::string& path);
    void FindProcessesOfType(int type, ProcessList& out);
    // The map's outlines and icon scale as the player last chose them. The shell only keeps
    // them: whoever changes one also switches the map, its objects and the figures (the scale
    // factor is 1 - (5 - rate) / 25), as ReadPreferences does at start.
    void SetDrawOutlines(int32_t on) { m_outlines = on; }
    void SetMapIconScaleRate(float rate) { m_mapIconScaleRate = rate; }
    int32_t GetMapIconScaleRate() const { return static_cast<int32_t>(m_mapIconScaleRate); }

    // Deletes a file of the user folder only; 1 when it deleted.
    int DeleteUserFile(const char* path);
    // Imports a candidate file or package named on the command line; 1 when none was named.
    int ImportCandidateFile(const char* path);

    // ---- Online play and social posting (CBXShellSocial.cpp, CBXShellOnline.cpp) -----------
    // The social client's hand-overs (any thread; they only start processes, except the
    // time-out, which the client's tick calls on the main thread).
    void OnFacebookAuthorized();
    void OnFacebookAuthorizationEnded();
    void OnFacebookAuthorizationTimeout();
    void OnFacebookPostSucceeded();
    void OnFacebookPostFailed();
    // Authorised: the posting window shows; otherwise the authorisation starts and the notice
    // (popup 43) stands in front of the caller until it ends.
    void ShowFacebookWindow(classEditFieldWin* caller);
    // The posting and notice windows under the root window, and the operations the client
    // reports through; later calls do nothing.
    void CreateFacebookWindows();
    FacebookShellOperations* GetFacebookOperations() const { return m_facebook; }
    // Waits for an upload under way, unhooks the client and drops the operations (shut-down).
    void ReleaseFacebookOperations();
    // The program's online and social parts, installed by the program's entry (the shell's
    // tests run without them): after GameInitialize, once per frame with the elapsed seconds,
    // and first thing in GameUninitialize.
    struct OnlineParts {
        void (*initialize)(CBXShell& shell) = nullptr;
        void (*frame)(CBXShell& shell, float seconds) = nullptr;
        void (*uninitialize)(CBXShell& shell) = nullptr;
    };
    void SetOnlineParts(const OnlineParts& parts) { m_onlineParts = parts; }
    const OnlineParts& GetOnlineParts() const { return m_onlineParts; }

    // ---- The social snapshot (CBXShellSocial.cpp) -----------------------------------------------
    // Captures the view's rectangle (layout units) into the snapshot's textures on the render
    // thread, then opens the posting window with them; 1 when the capture was queued.
    int32_t CreateFacebookSnapshotTextures(CModelViewWindow* view, int32_t left, int32_t top, int32_t right,
                                           int32_t bottom);

private:
    FacebookShellOperations* m_facebook = nullptr;   // owned; lives to the shell's end
    OnlineParts m_onlineParts;
    std::string m_candidatesFolder, m_candidateConfigsFolder, m_candidatePackagesFolder;
    int32_t m_throttle = 1;
    int32_t m_outlines = 1;
    int32_t m_iconOnly = 0;
    int32_t m_mapEditor = 0;
    float m_mapIconScaleRate = 5.0f;
    int32_t m_enableToolTips = 1;
    uint32_t m_garbageCollectionCounter = 0;
    int32_t m_modsEnabled = 0, m_startModsEnabled = 0;
    int32_t m_loadLanguageFolder = 0;
    CSpriteWrapper* m_frameRateSprite = nullptr;   // one reference, written by the render thread
    std::string m_privateFontFace;
};

// The global shell as the game's shell; null when there is none.
CBXShell* GetBXShell();

// The shell factory: the one game shell, created at the first call; null in the hash-only
// mode (the command line holds the word "/hash"), which writes "hash.txt" first.
CBXShell* CreateGameShell(const char* commandLine);

// The main window of the global shell (every game-message sender posts to it), and its latest
// wheel value, which the map reads when it zooms; none and 0 without a shell.
HWND GetMainWindowHandle();
int16_t GetMainWheelDelta();

// The program's online and social parts: the bridge's shell services, the social windows, the
// client's frame tick and the bridge's end (CBXShellOnline.cpp).
void InstallShellOnlineParts(CBXShell& shell);

// Hides every top-level window under the shell's root window.
void HideAllGameWindows();
// The material names the models refer to (a map object's "PARTY_COLOR" takes its side's colour,
// a candidate's "SKIN" its skin), in place of any registered before: part of the start-up.
void RegisterModelMaterialNames();
// The start-up system check: 0 when the program must end (DirectX too old), else 1.
int CheckSystem(CBasicGameShell& shell);
