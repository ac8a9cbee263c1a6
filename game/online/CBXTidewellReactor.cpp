// This game's bridge: login fallback, game document, lobby rows, join, messages 135 and 136 and
// the player arrays handed to the library.
#include "game/online/CBXTidewellReactor.h"

#include <cstring>
#include <filesystem>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/MultiplayerMessages.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/RegistryUtils.h"
#include "engine/foundation/VLCrashReporter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/Preferences.h"
#include "platform/raknet/BitStream.h"
#include "platform/raknet/PacketPriority.h"
#include "platform/raknet/RakClock.h"
#include "platform/win32/Profile.h"
#include "platform/win32/Registry.h"

namespace {

constexpr const char* kApplicationId = "CMP_BX2008";
// The service's password of this application; a deployment replaces it in the preferences.
constexpr const char* kDefaultApplicationPassword = "5170^rKtzwpe";
constexpr uint32_t kProductNumber = 2008;
constexpr int kMessageChannel = 3;

// A null C string becomes an empty one, since constructing std::string from null is undefined.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// The preference wins only when it holds text; a missing preferences file, a missing key and an
// empty value all fall back to the built-in constant.
std::string ApplicationPassword()
{
    if (PrefsFile* prefs = GetPreferences()) {
        const BXString text = prefs->ReadString("Online", "ApplicationPassword", "");
        if (!text.empty()) return text;
    }
    return kDefaultApplicationPassword;
}

struct ShellTexts {
    std::string title, executable, version, current, common;
};

// Without a shell the title and both folders stay empty; executable and version still get a value.
ShellTexts ReadShellTexts()
{
    ShellTexts texts;
    texts.executable = "Ballotrix.exe";
    if (CBasicGameShell* shell = GetGameShell()) {
        texts.title = Text(shell->GetTitle());
        texts.version = Text(shell->GetVersion());
        texts.current = Text(shell->GetCurrentFolder());
        texts.common = Text(shell->GetCommonAppDataFolder());
    }
    // The service refuses a client without a version: the installed version stands in.
    if (texts.version.empty()) texts.version = "1.00.003";
    return texts;
}

// Filled once, on the first call, so the shell must exist by then and later changes to it are not
// seen. The static also keeps the strings alive behind the c_str() pointers that the constructor
// passes to its base class.
const ShellTexts& StartTexts()
{
    static const ShellTexts texts = ReadShellTexts();
    return texts;
}

} // namespace

// One table shared by the bridge and its static callbacks, and filled from outside. A hook may be
// unset, so test it before calling it, as the users here do.
TidewellShellServices& CBXTidewellReactor::Services()
{
    static TidewellShellServices services;
    return services;
}

// Must run on the main thread: the constructing thread is stored as m_mainThread, and
// RunOnMainThread and BuildPlayerUpdates compare against it to decide whether game objects may be
// touched directly.
CBXTidewellReactor::CBXTidewellReactor()
    : CTidewellReactor(kApplicationId, ApplicationPassword().c_str(), StartTexts().title.c_str(),
                       StartTexts().executable.c_str(), StartTexts().version.c_str(), StartTexts().current.c_str(),
                       StartTexts().common.c_str(), kProductNumber),
      m_mainThread(std::this_thread::get_id())
{
    if (CBasicGameShell* shell = GetGameShell(); shell && shell->GetUserDataFolder()) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(shell->GetUserDataFolder()) / "TidewellReactor" / "temp",
                                            ignored);
    }
    // These are static functions without a bridge pointer; each looks the bridge up when it is
    // called and copes with finding none.
    QPLSetOnAttemptNATConnectCallbackA(&CBXTidewellReactor::OnAttemptNATConnectCallback);
    QPLSetOnNATCompleteCallbackA(&CBXTidewellReactor::OnNATCompleteCallback);
    QPLSetNATFailedCallbackA(&CBXTidewellReactor::OnNATFailedCallback);
    if (VLCrashReporter* reporter = VLCrashReporter::GetCurrentReporter())
        reporter->SetAfterDumpCallback(&CBXTidewellReactor::UploadCrashReport);
    UseFacilitatorWhenSet();
    // The port this game's host listens on, which its listed game names: a guest's direct road
    // aims there (a guest whose own setting differs would miss it otherwise).
    if (PrefsFile* prefs = GetPreferences()) {
        // Only 1 to 65535 is taken over. A setting of 0, a negative one or 70000 leaves m_port at
        // the value it already had, while an absent setting gives 6112.
        const int32_t port = prefs->ReadInt("Multiplayer", "DefaultDefaultServerPort", 6112);
        if (port > 0 && port <= 65535) m_port = static_cast<uint32_t>(port);
    }
    int useLocal = 0;
    // Only the value 1 switches the override on. It needs the game and its engine to exist
    // already; without them m_localAddressOverride stays empty and SendPlayerData sends the
    // address from the record.
    ReadRegistryDword(&useLocal, HKEY_LOCAL_MACHINE, "Software\\Velmora\\Ballotrix", "UseLocalIP", 0);
    if (useLocal == 1) {
        if (classGame* game = GetGame(); game && game->GetMultiplayerEngine()) {
            if (const char* local = game->GetMultiplayerEngine()->GetLocalAddress(0)) m_localAddressOverride = local;
        }
    }
}

// The library connects an online game's players through a NAT facilitator (the service names
// it) only when the installation's settings ask for it ("Online" / "NATFacilitator" of
// Data/Default.ini, 0 by default): otherwise a guest reaches the host at the address the service
// lists.
void CBXTidewellReactor::UseFacilitatorWhenSet()
{
    // The path of the settings file is built from the shell's current folder, so without a shell
    // or that folder the facilitator stays off.
    CBasicGameShell* shell = GetGameShell();
    if (!shell || !shell->GetCurrentFolder()) return;
    const std::string defaults = std::string(shell->GetCurrentFolder()) + "\\Data\\Default.ini";
    if (GetPrivateProfileIntA("Online", "NATFacilitator", 0, defaults.c_str()) != 1) return;
    _QPL_GameConnectionSettingsExA settings{};
    // The structure starts zeroed, so fields not named here go to the library as 0; Size tells it
    // which layout it is given.
    settings.Size = sizeof settings;
    settings.UseNATFacilitator = 1;
    settings.MinFacilitatorConnections = 1;
    QPLInitializeGameConnectionSettingsExA(&settings);
    m_throughFacilitator = true;
    TimeStampedLogLine("Online games connect through a NAT facilitator");
}

CBXTidewellReactor::~CBXTidewellReactor()
{
    // The crash reporter is not owned by the bridge and can outlive it, so the hook is taken out
    // before the rest is torn down.
    if (VLCrashReporter* reporter = VLCrashReporter::GetCurrentReporter())
        reporter->SetAfterDumpCallback(nullptr);
    OnSignedOut();
    if (CBasicGameShell* shell = GetGameShell(); shell && shell->GetUserDataFolder()) {
        std::error_code ignored;
        const auto temp = std::filesystem::path(shell->GetUserDataFolder()) / "Norvask" / "temp";
        for (const auto& entry : std::filesystem::directory_iterator(temp, ignored))
            if (entry.is_regular_file(ignored)) std::filesystem::remove(entry.path(), ignored);
    }
}

// On the main thread the work runs inside this call, under whatever locks the caller holds; from
// another thread it is handed to the hook and may run after the caller has returned. So the work
// must capture values, not references to locals. With no hook it is dropped, and the caller is not
// told.
void CBXTidewellReactor::RunOnMainThread(std::function<void()> work)
{
    if (std::this_thread::get_id() == m_mainThread) {
        work();
    } else if (Services().runOnMainThread) {
        Services().runOnMainThread(std::move(work));
    } else {
        TimeStampedLogLine("Bridge: no process manager to run main-thread work; skipped");
    }
}

// ---- login -------------------------------------------------------------------------------

int32_t CBXTidewellReactor::Login()
{
    // Stored credentials come first, then a remembered login, and only when both are missing is
    // the player asked. That road returns 0 at once: nobody is signed in yet, and the window's
    // answer is not waited for.
    if (!HasCredentials() && !LoadRememberedLogin()) {
        if (Services().showLoginWindow)
            Services().showLoginWindow();
        else
            TimeStampedLogLine("Bridge: no login window to ask for credentials");
        return 0;
    }
    if (!CTidewellReactor::Login()) return 0;
    const std::string name = GetPlayerName();
    std::string nickPassword;
    if (PrefsFile* prefs = GetPreferences()) {
        // An empty name is not written, so it cannot wipe the name stored earlier.
        if (!name.empty()) prefs->WriteString("SetupOptions", "PlayerName", name.c_str());
        nickPassword = prefs->ReadString("SetupOptions", "IRCNickPassword", "");
    }
    // Runs only after the base class has signed in, because the name comes from that login.
    // OnSignedIn follows last, when preferences and chat identity are already set.
    QPLSetIRCUserInfoA(name.c_str(), name.c_str(), name.c_str(), nickPassword.c_str());
    OnSignedIn();
    return 1;
}

// ---- the document ------------------------------------------------------------------------

GameSpecificDataContext CBXTidewellReactor::DocumentContext() const
{
    // Gathers what GameSpecificData needs from the running game, so that writing and reading a
    // document use the same context. The two lambdas look up the candidate list and the world when
    // they are called, not here, and answer false or an empty name when those are missing.
    GameSpecificDataContext context;
    context.version = m_version;
    if (Services().dataVersion) context.dataVersion = Services().dataVersion();
    context.isKnownCandidate = [](const std::string& id) {
        CCandidateFileList* list = CCandidateFileList::Get();
        classCandidateFromFile* found = list ? list->FindCandidate(id.c_str()) : nullptr;
        // Only the fact that the candidate exists is wanted, so the reference is given back at
        // once; afterwards the pointer is compared with null but never followed.
        if (found) found->Release();
        return found != nullptr;
    };
    context.partyName = [](int32_t party) {
        classWorld* world = GetWorld();
        return world ? world->GetPartyName(party) : std::string();
    };
    classGame* game = GetGame();
    // Mode 2 is the guest, as set in OnGameJoined; a host gets 3 in OnGameCreated.
    context.onlineGuest = game && game->GetNetworkMode() == 2;
    context.playerName = GetPlayerName();
    return context;
}

// The document is written before m_lock is taken, so the lock covers just the assignment and not
// the calls into candidate list and world that the context makes.
void CBXTidewellReactor::BuildGameSpecificData(std::vector<uint8_t>& worldSetup)
{
    const std::string document = GameSpecificData::Write(worldSetup, DocumentContext());
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_game.texts[TidewellGameRecord::kGameData] = document;
}

// The inner block copies the document out and then drops m_lock, so parsing works on a private
// copy while other threads may replace the stored one.
void CBXTidewellReactor::ParseGameSpecificData(std::vector<uint8_t>& worldSetup)
{
    std::string document;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        document = m_game.texts[TidewellGameRecord::kGameData];
    }
    GameSpecificData::Read(document.c_str(), worldSetup, DocumentContext());
}

// ---- controller hooks --------------------------------------------------------------------

int32_t CBXTidewellReactor::GetNetworkMode() const
{
    classGame* game = GetGame();
    return game ? game->GetNetworkMode() : 0;
}

std::string CBXTidewellReactor::GetControllerGamePassword() const
{
    classGame* game = GetGame();
    return game ? game->GetGamePassword() : std::string();
}

bool CBXTidewellReactor::IsOnlineFlagSet() const
{
    return Services().onlineFlag ? Services().onlineFlag() : false;
}

// The address is read here and captured by value together with the token, because the queued work
// may run after this call has ended.
void CBXTidewellReactor::OnGameCreated(uint32_t gameId, const std::string& hostToken)
{
    const RakNet::SystemAddress host = GetHostSystemAddress();
    TimeStampedLogLine("Hosting online game %u", gameId);
    RunOnMainThread([hostToken, host] {
        classGame* game = GetGame();
        if (!game) return;
        // The game becomes a network host before the token is looked at, so an empty token or an
        // engine that does not start costs only the token request, not the hosting.
        game->SetMultiplayer(1, 1);
        game->SetNetworkMode(3);
        if (hostToken.empty()) return;   // the game data could not be read: no host token
        CMultiplayerEngine* engine = game->GetMultiplayerEngine();
        if (!engine || !host.IsAssigned()) return;
        // The engine can send nothing before it is started. One that already runs is left alone,
        // and a failed start ends the work without sending.
        if (!engine->IsStarted() && !engine->Startup()) return;
        engine->SendUnconnected(host, MP_MSG_REQUEST_HOST_TOKEN, hostToken.data(),
                                static_cast<uint32_t>(hostToken.size()), 0);
    });
}

void CBXTidewellReactor::OnGameJoined(uint32_t gameId)
{
    TimeStampedLogLine("Joined online game %u", gameId);
    RunOnMainThread([] {
        if (classGame* game = GetGame()) game->SetNetworkMode(2);
    });
}

// ---- joining and listing -----------------------------------------------------------------

int32_t CBXTidewellReactor::JoinGame(uint32_t gameId, const char* password, const char* gameData, int32_t ignored)
{
    // The base class makes the join with the service. If it is refused, the service's message is
    // shown when there is one, and 0 is returned before preferences or world setup are touched.
    if (!CTidewellReactor::JoinGame(gameId, password, gameData, ignored)) {
        _QPL_Response_DataExA* response = nullptr;
        if (QPLGetLastResponseDataExA(13, &response) && response) {
            // Text copies the message into a string of its own, so freeing the response on the
            // next line does not pull it away from the box.
            if (Services().messageBox) Services().messageBox("Errors", "Error", Text(response->Message));
            QPLFreeResponseDataExA(response, 1);
        }
        return 0;
    }
    std::vector<uint8_t> setup;
    ParseGameSpecificData(setup);
    // Block 0 is the host's candidate. It has to be read here, because the std::move below hands
    // the setup away and leaves nothing dependable in it.
    const CandidateSetupBlock host = ReadCandidateSetupBlock(setup.data(), 0);
    if (PrefsFile* prefs = GetPreferences())
        prefs->WriteString("SetupOptions", "OpponentName", host.party == 1 ? "DesmondWhitlock" : "GarrisonThale");
    if (Services().postWorldSetup)
        Services().postWorldSetup(std::move(setup));
    else
        TimeStampedLogLine("Bridge: no main window to hand the world setup to");
    const std::string address = GetHostAddress();
    TimeStampedLogLine("Attempting to join game with host address %s", address.c_str());
    // A host the service lists no address for is reached through the NAT path only (its complete
    // callback connects, its failed callback returns to the lobby): a direct join towards no
    // address would fail at once, send the player back to the lobby and stop the engine.
    if (address.empty()) {
        TimeStampedLogLine("Bridge: no host address listed: the connection is left to the NAT path");
        return 1;
    }
    // The result 1 means that the service accepted the join, not that the host was reached: it is
    // also returned on the NAT path above and when no joinHost hook is set.
    if (Services().joinHost)
        Services().joinHost(address, GetHostPort());
    else
        TimeStampedLogLine("Bridge: no process manager for the join process");
    return 1;
}

// Gives an empty string for a game that is not in the latest list or whose document was empty or
// too long. The result is a copy, since the next list replaces the whole map.
std::string CBXTidewellReactor::GetListedGameData(uint32_t gameId) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const auto found = m_listedDocuments.find(gameId);
    return found != m_listedDocuments.end() ? found->second : std::string();
}

// Takes over the list: it is freed here on each path, also when no hook wants the rows and the
// result is 0. Rows and documents are therefore built first. The rows go to the deliverGameRows
// hook, the documents stay behind for GetListedGameData.
int32_t CBXTidewellReactor::OnGameListReceived(_QPL_GameDataExA* list, uint32_t count)
{
    std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
    std::map<uint32_t, std::string> documents;
    if (list && count) {
        GameSpecificData::ParseGameList(list, count, rows);
        for (uint32_t i = 0; i < count; ++i) {
            const char* document = list[i].GameData;
            if (!document) continue;
            // Counting stops one byte past the limit, which is enough to tell a document of
            // exactly kMaxDocumentBytes, which is kept, from a longer one, which is left out. No
            // more than that is scanned even if the terminator is far away.
            const size_t length = strnlen(document, GameSpecificData::kMaxDocumentBytes + 1);
            if (length > 0 && length <= GameSpecificData::kMaxDocumentBytes)
                documents[list[i].GameID] = std::string(document, length);
        }
    }
    {
        // The new map is built without the lock and replaces the old one whole. An empty or null
        // list therefore clears the documents of the previous one.
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_listedDocuments = std::move(documents);
    }
    if (list) QPLFreeGameDataListExA(list, count, 1);
    if (!Services().deliverGameRows) return 0;
    Services().deliverGameRows(std::move(rows));
    return 1;
}

// ---- messages between peers --------------------------------------------------------------

namespace {

bool SendToPeers(const std::vector<uint8_t>& bytes)
{
    classGame* game = GetGame();
    CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
    if (!engine) return false;
    // With the broadcast flag set, RakNet takes the address as the one peer to leave out, so an
    // unassigned address leaves out nobody. Ordering holds only within a channel, so messages 135
    // and 136 share one to arrive in the order they were sent.
    RakNet::BitStream stream(bytes.data(), bytes.size(), true);
    return engine->SendBitStream(stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, kMessageChannel,
                                 RakNet::SystemAddress(), true, false);
}

} // namespace

// Flattens the library's record into the message's arrays, where the position alone tells a field.
// ReadGameDataMessage lists the same fields in the same order, so a change here must be made there
// too. Slot 3 is kept as an empty text so that the later texts do not shift. Returns 0 for a null
// record or a failed send.
int32_t CBXTidewellReactor::SendGameData(const _QPL_GameDataA* record)
{
    if (!record) return 0;
    BridgeMessages::GameData message;
    const char* texts[10] = {record->GameName, record->HostPlayerName, record->HostIP, nullptr /* never sent */,
                             record->MapName, record->GameData, record->GameGUID, record->GameToken,
                             record->StartTime, record->LastNotificationTime};
    for (int i = 0; i < 10; ++i) message.texts[i] = Text(texts[i]);
    const uint32_t numbers[9] = {record->HostPlayerID, record->HostPort, record->MinPlayers, record->MaxPlayers,
                                 record->TitleTypeID, record->TitleMapID, record->CurrentPlayers, record->GameID,
                                 record->UpdateFrequency};
    std::memcpy(message.numbers, numbers, sizeof numbers);
    message.flags[0] = static_cast<uint8_t>(record->Ranked);
    message.flags[1] = static_cast<uint8_t>(record->IsPrivateGame);
    message.flags[2] = static_cast<uint8_t>(record->InProgress);
    return SendToPeers(BridgeMessages::WriteGameData(RakNet::GetTime(), message)) ? 1 : 0;
}

// Parses into a local message first, so a malformed one changes neither m_game nor the caller's
// record. Then the texts go into m_game under the lock, and the record is filled from both.
int32_t CBXTidewellReactor::ReadGameDataMessage(const uint8_t* bytes, uint32_t length, _QPL_GameDataA* record)
{
    BridgeMessages::GameData message;
    if (!record || !BridgeMessages::ReadGameData(bytes, length, message)) return 0;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Only the host's copy is taken, and never a password: a guest's join was checked by the
    // service with the password the player typed.
    const uint32_t sender = message.numbers[TidewellGameRecord::kHostPlayerID];
    // While m_game has no host id yet (0), a message with any host id is taken. Afterwards the ids
    // must agree: with host 7 stored, a message naming 9 is dropped.
    if (m_game.numbers[TidewellGameRecord::kHostPlayerID] != 0 && sender != m_game.numbers[TidewellGameRecord::kHostPlayerID]) {
        TimeStampedLogLine("Game-data message names host %u, not the game's host; dropped", sender);
        return 0;
    }
    for (int i = 0; i < 10; ++i)
        if (i != TidewellGameRecord::kPassword) m_game.texts[i] = message.texts[i];
    // The texts must be in m_game before FillGameData runs. Password and Version are cleared after
    // it, so whatever it put there does not reach the caller.
    std::memset(record, 0, sizeof *record);
    FillGameData(*record);
    record->Password = nullptr;
    record->Version = nullptr;
    uint32_t* numbers[9] = {&record->HostPlayerID, &record->HostPort, &record->MinPlayers, &record->MaxPlayers,
                            &record->TitleTypeID, &record->TitleMapID, &record->CurrentPlayers, &record->GameID,
                            &record->UpdateFrequency};
    // The numbers are taken from the message, as the loop above copied only the texts into m_game.
    for (int i = 0; i < 9; ++i) *numbers[i] = message.numbers[i];
    record->Ranked = message.flags[0];
    record->IsPrivateGame = message.flags[1];
    record->InProgress = message.flags[2];
    return 1;
}

// Sends this player's record with the side it plays, again by position: the seven numbers must
// keep the order that ReadPlayerDataMessage uses.
int32_t CBXTidewellReactor::SendPlayerData(const _QPL_PlayerDataA* record)
{
    if (!record) return 0;
    BridgeMessages::PlayerData message;
    message.texts[0] = Text(record->PlayerName);
    // The local address chosen in the constructor replaces the recorded one, so peers on the same
    // network get an address they can reach.
    message.texts[1] = m_localAddressOverride.empty() ? Text(record->IP) : m_localAddressOverride;
    message.texts[2] = Text(record->VictoryConditionName);
    const uint32_t numbers[7] = {record->TitleID, record->PlayerID, record->GameID, record->TeamID,
                                 record->ClanID, record->VictoryCondition, record->Score};
    std::memcpy(message.numbers, numbers, sizeof numbers);
    message.flags[0] = static_cast<uint8_t>(record->Default);
    message.flags[1] = static_cast<uint8_t>(record->IsConnected);
    classWorld* world = GetWorld();
    // Without a world the side is 0, and a receiver drops such a record because it accepts only
    // side 1.
    message.side = world ? static_cast<int32_t>(world->GetActivePlayer()) : 0;
    return SendToPeers(BridgeMessages::WritePlayerData(RakNet::GetTime(), message)) ? 1 : 0;
}

// Keeps the accepted message in m_receivedPlayer and lets the caller's record point into it. The
// strings belong to the bridge: the caller must not free them, and they last only until the next
// accepted player message.
int32_t CBXTidewellReactor::ReadPlayerDataMessage(const uint8_t* bytes, uint32_t length, _QPL_PlayerDataA* record)
{
    BridgeMessages::PlayerData message;
    if (!record || !BridgeMessages::ReadPlayerData(bytes, length, message)) return 0;
    // The guest's side is 1; a host's own record never comes this way.
    if (message.side != 1) {
        TimeStampedLogLine("Player-data message for side %d dropped", message.side);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Stored before any pointer is taken, since the pointers below must lead into the member and
    // not into the local message.
    m_receivedPlayer = std::move(message);
    if (classWorld* world = GetWorld()) {
        uint8_t* block = world->GetWorldSetup() + WorldSetupLayout::kCandidateBlock[1];
        const std::string& name = m_receivedPlayer.texts[0];
        // One byte of the name field is left for the terminator, so a name of kNameSize characters
        // loses its last one. Clearing the field first supplies that zero and removes the rest of
        // a longer earlier name.
        const size_t n = std::min(name.size(), CandidateSetupBlock::kNameSize - 1);
        std::memset(block, 0, CandidateSetupBlock::kNameSize);
        std::memcpy(block, name.data(), n);
    }
    std::memset(record, 0, sizeof *record);
    record->PlayerName = m_receivedPlayer.texts[0].data();
    record->IP = m_receivedPlayer.texts[1].data();
    record->VictoryConditionName = m_receivedPlayer.texts[2].data();
    uint32_t* numbers[7] = {&record->TitleID, &record->PlayerID, &record->GameID, &record->TeamID,
                            &record->ClanID, &record->VictoryCondition, &record->Score};
    for (int i = 0; i < 7; ++i) *numbers[i] = m_receivedPlayer.numbers[i];
    record->Default = m_receivedPlayer.flags[0];
    record->IsConnected = m_receivedPlayer.flags[1];
    return 1;
}

// ---- player arrays -----------------------------------------------------------------------

void CBXTidewellReactor::TakePlayerSnapshot()
{
    // Reads the game objects into a local without holding m_lock and swaps the result in under it.
    // It belongs on the main thread, which owns those objects; other threads then see either the
    // old snapshot or the new one, never a mixture.
    PlayerSnapshot players;
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    players.running = game && game->IsCampaignRunning() && world;
    if (players.running) {
        for (int side = 0; side < 2; ++side) {
            const classPlayer* player = world->GetPlayer(side);
            if (player) players.names[side] = player->GetName();
            // Controller 1 is reported as 0; the other values give 1.
            players.connected[side] = player && player->GetController() == 1 ? 0 : 1;
        }
    }
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_players = std::move(players);
}

// Hands the library an array of two entries made with new[], which passes to the caller. The names
// inside it are not part of that: they point into m_updateNames and last until this method or
// BuildEndGameResults is called again.
int32_t CBXTidewellReactor::BuildPlayerUpdates(_QPL_Player_UpdateDataA** array, uint32_t* count)
{
    if (!array || !count) return 0;
    *array = nullptr;
    *count = 0;
    // Only the main thread may look at the players, so a call from another thread reports the
    // snapshot taken last.
    if (std::this_thread::get_id() == m_mainThread) TakePlayerSnapshot();
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // No running campaign is not a failure: the result is 1 with a null array and a count of 0.
    if (!m_players.running) return 1;
    m_updateNames.assign(m_players.names, m_players.names + 2);
    auto* entries = new _QPL_Player_UpdateDataA[2]();
    for (int side = 0; side < 2; ++side) {
        entries[side].PlayerName = m_updateNames[side].data();
        entries[side].IsConnected = m_players.connected[side];
    }
    *array = entries;
    *count = 2;
    return 1;
}

// Unlike BuildPlayerUpdates this reads the world directly instead of a snapshot, and without a
// world it returns 0 with the outputs already cleared. The array again passes to the caller, while
// the names stay in m_updateNames.
int32_t CBXTidewellReactor::BuildEndGameResults(_QPL_Player_EndGameDataA** array, uint32_t* count)
{
    if (!array || !count) return 0;
    *array = nullptr;
    *count = 0;
    classWorld* world = GetWorld();
    if (!world) return 0;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Both strings exist before the loop takes pointers; growing the vector inside it could move
    // the first name and leave entry 0 pointing at freed memory.
    m_updateNames.assign(2, std::string());
    auto* entries = new _QPL_Player_EndGameDataA[2]();
    for (int side = 0; side < 2; ++side) {
        const int32_t score = world->ComputeFinalScore(side, false, true);
        const classPlayer* player = world->GetPlayer(side);
        // The votes won are reported in the VictoryCondition field, beside the computed score; a
        // missing player counts 0 votes and keeps an empty name.
        const int32_t reported = player ? player->GetElectoralVotesWon() : 0;
        if (player) m_updateNames[side] = player->GetName();
        // Taken after the name is assigned, because the assignment can give the string a new
        // buffer.
        entries[side].PlayerName = m_updateNames[side].data();
        entries[side].VictoryCondition = static_cast<uint32_t>(reported);
        entries[side].Score = static_cast<uint32_t>(score);
    }
    *array = entries;
    *count = 2;
    return 1;
}
