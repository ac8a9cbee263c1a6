// The program's game room: made with its services filled from the game controller, the world,
// the bridge and the shell, and shown as its popup kind (the request's option word is the
// network mode; mode 3 hosts).
#include <cstring>
#include <vector>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/LANMultiplayerEngineHolder.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/SoundManager.h"
#include "engine/ui/CPopupManager.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/classCandidateFromFile.h"
#include "game/online/CGameSetupWnd.h"
#include "game/online/CTidewellReactor.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CandidateSetupScreens.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CStartGameWaitProcess.h"
#include "game/shell/GameRoomNotices.h"
#include "game/shell/GameScreens.h"
#include "game/shell/MilestoneEvents.h"
#include "platform/win32/Windows.h"

namespace {

// The process type that startGame clears before it attaches a new wait process.
constexpr int kStartProcessType = 10;
// The trailing backslash matters, because resolvePortrait appends the file name directly.
constexpr const char* kPortraitFolder = "Gfx\\Candidate_Images\\";

// Fills a fixed-size record field and always terminates it. Text that is too long is cut:
// "Campaign" in an 8-byte field becomes "Campaig". For shorter text strncpy fills the remainder
// with zeros, so no old bytes stay in the record. The size must be at least 1, since size - 1 is
// used both as the limit and as an index.
void CopyField(char* field, size_t size, const std::string& text)
{
    std::strncpy(field, text.c_str(), size - 1);
    field[size - 1] = '\0';
}

// Builds the table of callbacks through which the room reaches the rest of the program. No lambda
// captures anything: each looks up the game, world, engine or shell when it is called, so the
// table can be made before those exist and stays usable after they are replaced. When the object
// is absent, an action does nothing and a query answers with false, zero, null or empty text.
GameRoomServices MakeServices()
{
    GameRoomServices s;
    s.worldSetup = []() -> uint8_t* {
        classWorld* world = GetWorld();
        return world ? world->GetWorldSetup() : nullptr;
    };
    s.online = [] {
        classGame* game = GetGame();
        return game && game->HasReturnWindow();   // set by the online login
    };
    s.networkMode = [] {
        classGame* game = GetGame();
        return game ? game->GetNetworkMode() : 0;
    };
    s.multiplayer = [] {
        classGame* game = GetGame();
        return game && game->IsMultiplayer();
    };
    s.makeMultiplayerHost = [] {
        if (classGame* game = GetGame()) game->SetMultiplayer(1, 1);
    };
    // The bridge hook is optional, so it is tested before the call; with none installed the
    // request is dropped.
    s.recreateOnlineGame = [] {
        if (const GameRoomBridgeHooks& bridge = GetGameRoomBridgeHooks(); bridge.relistGame) bridge.relistGame();
    };
    s.requestReadyStatus = [](int32_t slot, int32_t ready) {
        // Any nonzero value is reduced to 1 before the narrowing. A plain cast to uint8_t would
        // turn 256 into 0 and report a ready player as not ready.
        if (classGame* game = GetGame()) game->RequestReadyStatus(slot, static_cast<uint8_t>(ready ? 1 : 0));
    };
    s.sendOpponentInfo = [](const CandidateSetupBlock& block) {
        if (classGame* game = GetGame()) game->SetOpponentInfo(block);
    };
    s.sendCandidateInfo = [](const CandidateSetupBlock& block) {
        if (classGame* game = GetGame()) game->SetCandidateInfo(block);
    };
    // On false the caller's record is left untouched. On success the fields are filled before
    // Release, because the candidate must not be used once this reference is gone. The party goes
    // out as decimal text of its number, so 1 becomes "1".
    s.findCandidate = [](const std::string& id, GameRoomCandidate& found) {
        CCandidateFileList* list = CCandidateFileList::Get();
        classCandidateFromFile* candidate = list ? list->FindCandidate(id.c_str()) : nullptr;
        if (!candidate) return false;
        found.fullName = candidate->GetFullName();
        found.portrait = candidate->GetImagePath();
        found.party = std::to_string(candidate->GetPoliticalParty());
        candidate->Release();
        return true;
    };
    // Returns the path only if it names an existing file; a missing file or a folder gives an
    // empty string. The folder is relative, so the result depends on the process's current
    // directory. An empty name resolves to the folder itself and is therefore rejected by the
    // directory test.
    s.resolvePortrait = [](const std::string& name) {
        const std::string path = std::string(kPortraitFolder) + name;
        const DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? path : std::string();
    };
    s.stateCount = [] {
        classWorld* world = GetWorld();
        return world ? world->GetStateCount() : 0;
    };
    // The result lies in 0 to below - 1, so 5 gives 0 to 4. Zero or a negative limit returns 0
    // without drawing a number, which also keeps a negative value from becoming a huge unsigned
    // one.
    s.randomBelow = [](int32_t below) {
        // Drawn on the guest alone: the game rules' generator must stay in step on both machines.
        return below > 0 ? static_cast<int32_t>(CosmeticMersenneTwister().RandomBelow(static_cast<unsigned long>(below)))
                         : 0;
    };
    s.gameWindowsCreated = [] { return AreGameWindowsCreated(); };
    s.candidateSetupExists = [] { return FindCandidateSetupWnd() != nullptr; };
    s.checkValidCandidates = [] { CheckCandidatesForGameRoom(); };
    s.broadcastLocalCandidate = [] {
        if (classGame* game = GetGame()) game->BroadcastLocalCandidate();
    };
    s.loadSetupOptions = [] {
        if (classGame* game = GetGame()) game->LoadSetupOptions();
    };
    // The scene link may have no camera callback set, in which case the room opens without a
    // camera move.
    s.moveSceneCamera = [] {
        if (const SetupSceneLink& scene = GetSetupSceneLink(); scene.setCamera) scene.setCamera("Cam_Options", 0.75f);
    };
    s.engineExists = [] {
        classGame* game = GetGame();
        return game && game->GetMultiplayerEngine();
    };
    s.sendLobbyChat = [](const std::string& line) {
        classGame* game = GetGame();
        CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
        // The length sent leaves out the terminating zero: "hello" goes out with length 5.
        if (engine) engine->SendLobbyChat(line.c_str(), static_cast<uint32_t>(line.size()));
    };
    s.playSound = [](const char* name) {
        if (SoundManager* sound = GetSoundManager()) sound->Play(name, 1, 1);
    };
    s.guitarPluck = [] {
        if (classGame* game = GetGame()) game->PlayGuitarPluck(-1);
    };
    s.queuePopup = [](int32_t kind, int32_t option) {
        if (CBXPopupManager* popups = GetPopupManager()) popups->QueuePopup(kind, option);
    };
    s.messageBox = [](const std::string& title, const std::string& text) {
        CMessageBox::QueueMessage(nullptr, text.c_str(), title.c_str(), MB_OK, 0, 0, 0);
    };
    // The notices set up in CreateGameSetupWnd take 0 for the host and other numbers for the
    // guest; the 1 here follows the same numbering.
    s.kickOpponent = [] {
        if (classGame* game = GetGame()) game->KickPlayer(1);
    };
    s.openCandidateSetupForScenario = [] {
        if (classGame* game = GetGame()) game->OpenCandidateSetupForScenario(false);
    };
    s.openCandidateSetupWithData = [] {
        if (classGame* game = GetGame()) game->OpenCandidateSetupWithData();
    };
    s.openWorldSetup = [] {
        if (classGame* game = GetGame()) game->OpenWorldSetup();
    };
    s.returnToLobby = [] {
        if (classGame* game = GetGame()) game->ReturnToLobby();
    };
    s.ownPlayerQuits = [](int32_t side) {
        if (classGame* game = GetGame()) game->OnPlayerQuit(side);
    };
    // Start processes left from an earlier attempt are ended first; killing them after the attach
    // could take the new one too if it shares their type. The bridge is told to start before the
    // wait process is attached. Without a shell there is no wait process, but the music and bridge
    // steps still run.
    s.startGame = [] {
        CBXShell* shell = GetBXShell();
        if (shell) shell->KillProcessesOfType(kStartProcessType);
        if (classGame* game = GetGame()) game->PickAmbientMusic(false);
        if (CTidewellReactor* bridge = FindTidewellReactor()) bridge->StartGame();
        if (shell) shell->AttachProcess(new CStartGameWaitProcess());
    };
    s.setWorldSetupData = [](const uint8_t* record) {
        if (classGame* game = GetGame()) game->SetWorldSetupData(record);
    };
    s.buildGameSpecificData = [](const uint8_t* record) {
        if (const GameRoomBridgeHooks& bridge = GetGameRoomBridgeHooks(); bridge.buildGameDocument)
            bridge.buildGameDocument(record);
    };
    s.databaseClient = [] {
        classGame* game = GetGame();
        CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
        return engine && engine->GetDatabaseClient();
    };
    // Copies the room's row into a fixed-size JoinGameData and hands it to the engine as a
    // database update. The record is initialised first so that fields not set here hold defined
    // values. Text longer than its column is cut by CopyField. With no engine nothing is written.
    s.writeLanRow = [](const GameRoomRow& row) {
        classGame* game = GetGame();
        CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
        if (!engine) return;
        JoinGameData record;
        InitJoinGameData(record);
        CopyField(record.playerName, sizeof record.playerName, row.playerName);
        CopyField(record.candidateName, sizeof record.candidateName, row.candidateName);
        CopyField(record.gameName, sizeof record.gameName, row.gameName);
        CopyField(record.scenario, sizeof record.scenario, row.scenario);
        CopyField(record.scenarioImage, sizeof record.scenarioImage, row.scenarioImage);
        CopyField(record.party, sizeof record.party, row.party);
        CopyField(record.ipAddress, sizeof record.ipAddress, row.address);
        record.pingTime = 0;
        record.gameSpeed = row.gameSpeed;
        record.numTurns = row.numTurns;
        record.startingFunds = row.startingFunds;
        CopyField(record.version, sizeof record.version, row.version);
        CopyField(record.dataVersion, sizeof record.dataVersion, row.dataVersion);
        record.gameId = 0;
        // The flag is stored as exactly 0 or 1.
        record.isPrivate = row.isPrivate ? 1 : 0;
        // The password column stays empty: the host checks a private game's password itself.
        CJoinGameDataHelper helper(record);
        engine->UpdateDatabaseRecord(GetGameDataTableName(), "", &helper);
    };
    s.hasGamePassword = [] {
        classGame* game = GetGame();
        return game && game->HasGamePassword();
    };
    // Turning the guard off sets an empty password. Reading the password through game needs no
    // check of its own, since engine can only be non-null when game is.
    s.guardHostedGame = [](bool on) {
        classGame* game = GetGame();
        CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
        if (engine) engine->SetIncomingPassword(on ? game->GetGamePassword() : std::string());
    };
    s.markSoloRestart = [] {
        if (classGame* game = GetGame()) game->SetSoloRestartMark(1);
    };
    s.campaignRunning = [] {
        classGame* game = GetGame();
        return game && game->IsCampaignRunning();
    };
    s.soloRestartMarked = [] {
        classGame* game = GetGame();
        return game && game->GetSoloRestartMark() != 0;
    };
    s.clearSoloRestart = [] {
        if (classGame* game = GetGame()) game->ClearSoloRestartMark();
    };
    // Takes this machine out of a network game, from the outside in: the online service, then the
    // engine, then the game's and the world's own network state. HasReturnWindow marks an online
    // game, so a local network game skips the service step. Without a game the function returns at
    // once and leaves the world as it is.
    s.endNetworkGame = [] {
        classGame* game = GetGame();
        if (!game) return;
        // The host has gone from the service's game too: left there, this player stays listed
        // as one of its players. Called with no lock of the game's held.
        if (game->HasReturnWindow()) {
            CTidewellReactor* bridge = FindTidewellReactor();
            // QuitGame is sent only when the bridge reports a joined game, so a player who never
            // got that far sends nothing.
            if (bridge && bridge->HasJoined()) bridge->QuitGame();
        }
        // As when the host leaves the shown room: the engine restarts ready for the lobby.
        if (CMultiplayerEngine* engine = game->GetMultiplayerEngine()) engine->RequestShutdown(TRUE, TRUE);
        // Multiplayer flags and network mode go back to 0 together, so the services above no
        // longer report a network game to the room.
        game->SetMultiplayer(0, 0);
        game->SetNetworkMode(0);
        if (classWorld* world = GetWorld()) {
            // Player 0 is the local player of a single-player campaign, so the world must not keep
            // the guest's number.
            world->SetActivePlayer(0);
            world->SetNetworkRole(0);
        }
    };
    s.localAddress = [] {
        classGame* game = GetGame();
        CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
        const char* address = engine ? engine->GetLocalAddress(0) : nullptr;
        // The engine may return null, and a std::string must not be built from a null pointer, so
        // null becomes empty text.
        return std::string(address ? address : "");
    };
    s.versionText = [] {
        CBXShell* shell = GetBXShell();
        return shell ? std::string(shell->GetVersion()) : std::string();
    };
    s.dataVersionText = [] {
        CBXShell* shell = GetBXShell();
        return shell ? std::string(shell->GetDataHashText()) : std::string();
    };
    return s;
}

} // namespace

// Gives code outside this file the same services the room gets; each call builds a fresh table.
GameRoomServices ProgramGameRoomServices() { return MakeServices(); }

// Makes the room once, hidden, and connects it to the game's notices and the popup manager. A
// later call returns the existing window and repeats none of that wiring.
MWin* CreateGameSetupWnd(MWin* parent)
{
    if (CGameSetupWnd* existing = FindGameSetupWnd()) return existing;
    auto* room = new CGameSetupWnd(parent, MakeServices());
    static_cast<classEditFieldWin*>(room)->Hide(0);
    // What the other player sends reaches the room through the game's receipt.
    GameRoomNotices& notices = GetGameRoomNotices();
    // Like the other notices, this finds the room again on each call instead of capturing the
    // pointer, so a message that arrives after the window is gone is ignored. OnShow runs first,
    // then the difficulty is set again from the stored setting.
    notices.settingsReceived = [] {
        if (CGameSetupWnd* shown = FindGameSetupWnd()) {
            shown->OnShow();
            shown->SetDifficulty(shown->Setting(WorldSetupLayout::kDifficulty));
        }
    };
    // A newly joined player has not seen the settings yet, so the room publishes them again.
    notices.playerJoined = [] {
        if (CGameSetupWnd* shown = FindGameSetupWnd()) shown->PublishGameSettings();
    };
    // Side 0 refreshes the host's candidate; any other value counts as the guest.
    notices.candidateReceived = [](int32_t side) {
        if (CGameSetupWnd* shown = FindGameSetupWnd()) side == 0 ? shown->ShowHostCandidate() : shown->ShowGuestCandidate();
    };
    notices.readyReceived = [](int32_t slot, int32_t ready) {
        if (CGameSetupWnd* shown = FindGameSetupWnd()) slot == 0 ? shown->SetHostReady(ready) : shown->SetGuestReady(ready);
    };
    notices.chatReceived = [](const char* text) {
        if (CGameSetupWnd* shown = FindGameSetupWnd()) shown->AppendChat(text);
    };
    // True only for a room that both exists and is visible; a hidden room counts as not shown.
    notices.roomShown = [] {
        CGameSetupWnd* shown = FindGameSetupWnd();
        return shown && shown->IsShown();
    };
    if (CBXPopupManager* popups = GetPopupManager())
        popups->SetKindWindow(CGameSetupWnd::kPopupKind, room, [](const PopupRequest& request, classEditFieldWin& window) {
            // The manager passes the window as its base type, so the cast checks that it really is
            // the room. The request's option goes on as the network mode: a request queued with
            // option 3 opens the room as host.
            if (auto* opened = dynamic_cast<CGameSetupWnd*>(&window)) opened->OpenForNetworkMode(request.option);
            return 1;
        });
    return room;
}
