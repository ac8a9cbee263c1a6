// The start and the end of the game's services: the resource folders, GameInitialize's fixed
// order, the loading of every XML data file and the release of what they made.
#include "game/shell/CBXShell.h"

#include <ctime>
#include <string>
#include <vector>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/CTimeBlock.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FileIndex.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/SoundManager.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CXFileMaterial.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/MWin.h"
#include "engine/ui/classToolTipWin.h"
#include "game/campaign/CampaignFlowServices.h"
#include "game/campaign/Unlockables.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateEditorViewWindow.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateScene.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/candidate/CandidatePortraits.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/ContentFactories.h"
#include "game/content/MapFileXML.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/scene/StartupUtilities.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/editor/CMapEditor.h"
#include "game/scene/CBXGameObjectManager.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CampaignUsers.h"
#include "game/shell/CBXShellFlowServices.h"
#include "game/shell/CBXShellWindowHost.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/GameScreens.h"
#include "game/shell/GameStrings.h"
#include "game/shell/MilestoneEvents.h"
#include "game/shell/Preferences.h"
#include "engine/ui/MWin.h"
#include "game/screens/ExtrasScreens.h"
#include "game/screens/FrontEndScreens.h"
#include "game/screens/CPrintShopTemplate.h"
#include "game/screens/TutorialList.h"
#include "game/screens/InGameScreens.h"
#include "game/shell/SaveGameManager.h"
#include "game/shell/ShellSaveGames.h"
#include "game/shell/ShellVideo.h"
#include "platform/win32/Windows.h"

namespace {

// The image, model and effect masks every graphics folder is indexed for, in this order.
constexpr const char* kGraphicsMasks[] = {"*.tga", "*.png", "*.dds", "*.x", "*.fx"};

// The material slot names model files refer to, with their slot numbers.
struct MaterialSlotName {
    const char* name;
    uint32_t slot;
};
constexpr MaterialSlotName kMaterialSlots[] = {
    {"DEFAULT", 0},       {"SCENE_DEFAULT", 0},     {"HAIR", 0},              {"FACIAL_HAIR", 1},
    {"SKIN", 2},          {"SHIRT", 3},             {"JACKET", 4},            {"ACCESSORY", 5},
    {"PANTS", 6},         {"SHOES", 7},             {"TRANSPARENCY", 8},      {"EYE_LEFT", 9},
    {"EYE_RIGHT", 10},    {"MOUTH", 11},            {"BEARD", 12},            {"SCENE_LEFT_PARTY", 1},
    {"SCENE_RIGHT_PARTY", 2}, {"SCENE_PARTY_LOGO", 3}, {"SCENE_LOGO", 4},     {"SCENE_TRANSPARENCY", 5},
    {"SCENE_TV_LOGO", 6}, {"SCENE_FLAG", 7},        {"SCENE_ISSUE", 8},       {"PARTY_COLOR", 1},
    {"ISSUE_IMAGE", 2},
};

CBXShellFlowServices* g_flowServices = nullptr;

// The program's own engine for network games; made idle, it opens no socket until a game starts it.
CMultiplayerEngine* MakeProgramEngine() { return new CMultiplayerEngine(); }

// The pictures of an installation, mods or user folder, keyed by their paths below it: the
// names of the folders it lies in never change a key.
void IndexGraphicsFolder(const std::string& root)
{
    AddResourceRootFolder(root.c_str());
    const std::string folder = root + "\\Gfx";
    for (const char* mask : kGraphicsMasks) AddResourceFolder(folder.c_str(), mask);
}

// Loads every "*xml" file directly in the folder (no subfolders), in the listing's order.
void LoadXmlFolder(const std::string& folder, bool fromMods)
{
    FileIndex index;
    // Keys by whole file name: two files that differ only in their extension both load.
    index.stripExtensions = false;
    index.AddFolder(folder.c_str(), "*xml", false, 0, false);
    const auto [first, last] = index.FindType(0);
    for (auto it = first; it != last; ++it) {
        const char* path = it->second.path.c_str();
        if (FAILED(LoadGenericXMLFile(path, nullptr, fromMods ? 1 : 0, nullptr)))
            DebugMessage("LoadXMLData Error loading file %s", path);
    }
}

// Whether a folder lies in (or is) the folder of files received from peers in online matches.
bool IsReceivedFilesFolder(const std::string& folder, const std::string& userFolder)
{
    const std::string received = userFolder + "\\Received";
    if (folder.size() < received.size()) return false;
    for (size_t i = 0; i < received.size(); ++i) {
        const char a = folder[i] == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(folder[i])));
        const char b = received[i] == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(received[i])));
        if (a != b) return false;
    }
    return folder.size() == received.size() || folder[received.size()] == '\\' || folder[received.size()] == '/';
}

} // namespace

void RegisterModelMaterialNames()
{
    ClearRegisteredMaterials();
    for (const MaterialSlotName& slot : kMaterialSlots) RegisterMaterialName(slot.name, slot.slot);
}

HRESULT CBXShell::SetResourceFolders()
{
    const HRESULT created = CreateResourceManager();
    if (FAILED(created)) return created;
    const HRESULT based = SetResourceBaseFolder("gfx");
    if (FAILED(based)) {
        DebugError("Could not set resource manager base directory");
        return based;
    }
    IndexGraphicsFolder(GetCurrentFolder());
    return based;
}

void CBXShell::GameInitialize()
{
    CTimeBlock block("GameInitialize: ");
    PrefsFile* prefs = GetPreferences();
    auto readInt = [prefs](const char* section, const char* key, int32_t fallback) {
        return prefs ? prefs->ReadInt(section, key, fallback) : fallback;
    };

    if (FAILED(CreateResourceManager()) || FAILED(SetResourceBaseFolder("gfx")))
        DebugError("Could not set resource manager base directory");
    if (FAILED(InitializeAnimationManager())) DebugError("Failed to create Global Animation Manager");
    ResetCandidateManager();
    StartMapEffects();
    InstallContentFactories();
    CreateTutorialList();
    CreatePrintShopTemplateList();
    InstallGameObjectManager();
    // Candidate parts find their batches and the creator's services through the scene's hooks.
    RegisterCandidateGraphicServices();

    DebugMessage("Initializing sound card.");
    if (!GetSoundManager()) new SoundManager();
    SoundManager* sound = GetSoundManager();
    sound->SetRedistDirectory("Miles");
    sound->Startup();

    DebugMessage("initailizing bink");
    // A machine without a sound device still has its movies: they play silent.
    if (!SetUpVideoSound(sound->GetDigitalDriver())) DebugMessage("Movies play without sound.");
    RegisterVideoFolder((std::string(GetCurrentFolder()) + "\\Movies\\*.bik").c_str());

    RegisterLayoutPacks("Screens", true);

    m_modsEnabled = readInt("GameOptions", "EnableMods", 0);
    m_startModsEnabled = m_modsEnabled;
    if (m_modsEnabled) {
        const std::string mods = GetModsFolder();
        if (StringTableManager* strings = GetStringTables()) strings->LoadTables((mods + "/Data/*.str").c_str());
        RegisterVideoFolder((mods + "\\Movies\\*.bik").c_str());
        RegisterLayoutPacks((mods + "\\Screens").c_str(), true);
        IndexGraphicsFolder(mods);
    }
    IndexGraphicsFolder(GetUserDataFolder());

    const int32_t musicVolume = readInt("Sound", "MusicVolume", 70);
    sound->SetMusicVolumePercent(musicVolume);
    sound->SetEventMusicVolumePercent(readInt("Sound", "EventMusicVolume", musicVolume));
    sound->SetSfxVolumePercent(readInt("Sound", "SFXVolume", 60));
    sound->SetMusicEnabled(readInt("Sound", "Music", 1) != 0);
    sound->SetEventMusicEnabled(readInt("Sound", "EventMusic", 1) != 0);
    sound->SetSfxEnabled(readInt("Sound", "Sfx", 1) != 0);
    sound->BuildCatalogue(nullptr);
    if (m_modsEnabled) sound->BuildCatalogue(GetModsFolder());

    QueueFrameRateSprite();
    CCandidateFileList::Create();
    LoadXMLData();
    LoadMapList(&GameMapList());
    ComputeDataHash();

    m_gfxForceTnL = readInt("Video", "GfxForceTnL", 0);
    m_gfxForceNoBump = readInt("Video", "GfxForceNoBump", 0);
    m_throttle = readInt("Video", "GfxThrottleFrameRate", 1);
    m_gfxForceNoPointSprites = readInt("Video", "GfxForceNoPointSprites", 0);
    m_gfxDisableDOF = readInt("Video", "GfxDisableDOF", 1);

    LoadCampaignUsers(GetUserDataFolder());
    CreateGame();
    // An engine provided beforehand (a test's) is kept.
    if (!MultiplayerEngineFactorySlot()) SetMultiplayerEngineFactory(&MakeProgramEngine);
    if (classGame* game = GetGame()) game->Init(GetMainWindowHandle());
    if (!m_processManager) m_processManager = new CProcessManager();
    SetHandOverProcessManager(m_processManager);
    EnableHandOverChains(true);
    if (classGame* game = GetGame()) InstallTurnIncrementProcess(game, m_processManager);
    if (!g_flowServices) g_flowServices = new CBXShellFlowServices();
    SetGameFlowServices(g_flowServices);
    CreateMilestoneEvents();
    if (!GetPopupManager()) SetPopupManager(new CBXPopupManager());
    SetGamePopupQueue(GetPopupManager());

    const unsigned long seed = static_cast<unsigned long>(std::time(nullptr));
    GlobalMersenneTwister().Seed(seed);
    srand(static_cast<unsigned int>(seed));

    RegisterModelMaterialNames();

    RefreshCandidateConfigIndex();
    // The creator's backdrop is built once the content is in; stock candidates without a
    // portrait file get one drawn from their appearance.
    if (CCandidateScene* setup = GetCandidateScene(CCandidateScene::kSetup)) {
        static_cast<CCandidateSetupScene*>(setup)->Build();
        setup->Release();
    }
    RegisterCandidatePortraitService();
    LoadUnlockableTagValues(prefs);
    StartWindowToolkit();
    InstallRootWindowEvents();
    if (m_onlineParts.initialize) m_onlineParts.initialize(*this);
    // A layout holding the map editor's view makes it (the MAPEDITOR start's screen does).
    RegisterMapEditorUserType();
    // The creator's backdrop view of the editor, the candidate setup and the title menu.
    RegisterCandidateEditorViewWindow();
    // The online start of the first screen needs the online parts.
    CreateGameWindows();
    // The front end: title menu, world setup, loading screen and message box.
    InstallFrontEndScreens(MWin::GetRootWindow(), GetPopupManager());
    InstallExtrasScreens(MWin::GetRootWindow(), GetPopupManager());
    InstallScreenHooks();
    m_gameInitialised = 1;
}

void CBXShell::LoadXMLData()
{
    const std::string english = GetEnglishDataFolder();
    const std::string language = GetLanguageDataFolder();
    const std::string user = GetUserDataFolder();
    if (language != english && m_localizedData) m_loadLanguageFolder = 1;

    LoadXmlFolder(GetDataFolder(), false);
    LoadXmlFolder(english, false);
    if (m_modsEnabled) LoadXmlFolder(GetModsFolder(), true);
    if (m_loadLanguageFolder) LoadXmlFolder(language, false);

    CCandidateFileList* candidates = CCandidateFileList::Get();
    if (candidates) candidates->TakeBaseSnapshot();

    // Files a peer sent during an online match are read only by the match that received them:
    // they never become part of the player's own data.
    FileIndex folders;
    std::vector<BXString> subfolders;
    folders.ListSubfolders(user.c_str(), subfolders);
    for (const BXString& folder : subfolders) {
        if (IsReceivedFilesFolder(folder, user)) continue;
        LoadXmlFolder(folder, false);
    }

    FinishCandidateDefinitions();
}

void CBXShell::GameUninitializeBody()
{
    DebugMessage("GameUninitialize start");
    DeleteWorld();
    CCandidateFileList::Destroy();
    DebugMessage("GameUninitialize end");
}

void CBXShell::GameUninitialize()
{
    if (classGame* game = GetGame()) game->SetCampaignRunning(0);
    if (m_onlineParts.uninitialize) m_onlineParts.uninitialize(*this);
    RemoveScreenHooks();
    RemoveRootWindowEvents();
    RemoveInGameScreens();
    // The root window deletes the screens: the popup manager and the flow forget them first.
    if (CBXPopupManager* popups = GetPopupManager()) {
        popups->SetKindWindow(CBXPopupManager::kMovieKind, nullptr);
        popups->SetLoadingWindow(nullptr);
    }
    ForgetGameScreens();
    RemoveFrontEndScreens();
    RemoveExtrasScreens();
    // The templates own poster windows: they go while the toolkit still exists.
    DestroyPrintShopTemplateList();
    DestroyToolTipWindow();
    StopWindowToolkit();
    // The queued requests release their payloads while the candidates they hold still exist.
    SetGamePopupQueue(nullptr);
    delete GetPopupManager();
    CloseMilestoneEvents();
    GameUninitializeBody();
    ReleaseCandidateScenes();
    if (m_processManager) {
        m_processManager->RemoveAll(false);
        ReleaseTurnIncrementProcess(m_processManager);
        EnableHandOverChains(false);
        SetHandOverProcessManager(nullptr);
        delete m_processManager;
        m_processManager = nullptr;
    }
    // After the processes: an animation process that ends gives its strip back to the manager.
    StopMapEffects();
    // The game-message route and the engine go with the controller.
    if (classGame* game = GetGame()) game->Shutdown();
    DestroyGame();
    CloseCampaignUsers();
    SetGameFlowServices(nullptr);
    delete g_flowServices;
    g_flowServices = nullptr;
    ReleaseMapList();
    if (SaveGameManager* saves = GetSaveGameManager()) {
        SetSaveGameManager(nullptr);
        delete saves;
    }
    ShutdownVideoSound();
    delete GetSoundManager();
    if (StringTableManager* strings = GetStringTables()) {
        SetStringTables(nullptr);
        delete strings;
    }
    if (PrefsFile* prefs = GetPreferences()) {
        SetPreferences(nullptr);
        delete prefs;
    }
    UnloadFonts();
    ReleaseCandidateRegistries(1);
    DebugMessage("GameUninitialize end");
}
