// The online-services bridge: library start-up, login, the game record and the game lifecycle.
#include "game/online/CTidewellReactor.h"

#include <cstdio>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/GameSetupData.h"
#include "game/online/RememberedLogin.h"

namespace {

// Both the lobby period and its accumulator are set to this value, so the first LobbyRefreshDue
// after a reset or a copied record is due at once.
constexpr uint32_t kLobbyPeriodMs = 2000;

// Constructing a std::string from a null pointer is undefined, and the library's text fields are
// plain pointers, so null is turned into an empty text here.
std::string TextOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

} // namespace

CTidewellReactor::CTidewellReactor(const char* applicationId, const char* applicationPassword,
                                   const char* applicationName, const char* executableName, const char* version,
                                   const char* currentFolder, const char* commonFolder, uint32_t productNumber)
    : m_version(TextOrEmpty(version))
{
    // The member initialisers leave the game record blank; this adds its defaults, such as one to
    // two players and an update frequency of 30.
    ResetGameState();

    _QPL_AppDataExA data{};
    data.Size = sizeof data;
    data.ApplicationName = applicationName;
    data.ClientName = executableName;
    data.Version = version;
    data.ApplicationFolder = currentFolder;
    data.DataFolder = commonFolder;
    data.Company = "Velmora";
    data.TitleID = productNumber;
    data.TestServer = m_overrideHost ? 1 : 0;
    data.MinFacilitatorConnections = 1;
    data.AutoCreateDefaultPlayer = 1;
    data.CheckGameVersions = 1;
    QPLInitializeClientExA(applicationId, applicationPassword, &data);

    _QPL_AppVersionExA installed{};
    installed.Size = sizeof installed;
    installed.Text = const_cast<char*>("1.00.003");
    installed.Major = 1;
    installed.Minor = 0;
    installed.Revision = 15;
    QPLSetInstalledAppVersionExA(&installed);
}

CTidewellReactor::~CTidewellReactor() { QPLUninitializeClient(); }

// Puts the game record, the lifecycle flags, the timers and the host address back to their
// defaults. The login, the characters, m_localAddressOverride and the host override are not
// touched, so they carry over from one game to the next.
void CTidewellReactor::ResetGameState()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_hosting = m_started = m_suspended = m_joined = false;
    for (std::string& text : m_game.texts) text.clear();
    // The accumulator starts full, so the first HostUpdate of a hosted game pushes at once instead
    // of waiting 30 seconds.
    m_hostUpdatePeriod = m_hostUpdateAccumulator = 30000;
    std::memset(m_game.numbers, 0, sizeof m_game.numbers);
    m_game.numbers[TidewellGameRecord::kMinPlayers] = 1;
    m_game.numbers[TidewellGameRecord::kMaxPlayers] = 2;
    m_game.numbers[TidewellGameRecord::kUpdateFrequency] = 30;
    m_lobbyPeriod = m_lobbyAccumulator = kLobbyPeriodMs;
    m_game.ranked = 1;
    m_game.isPrivateGame = m_game.inProgress = 0;
    m_hostAddress.clear();
    m_hostPort = 0;
    m_hostSystemAddress = RakNet::SystemAddress();
    // The host id is 0 by now, so this publishes false. It has to come after the numbers are
    // cleared, or IsHost would go on answering for the previous game.
    PublishHost();
}

// Takes no lock itself: callers hold m_lock, since two guarded values are compared. Call it after
// any change to the player id or the record's host id.
void CTidewellReactor::PublishHost()
{
    // Before a login and after a reset both ids are 0 and would compare equal; the first test
    // keeps a player who is not logged in from counting as host.
    m_isHost.store(m_playerId != 0 && m_playerId == m_game.numbers[TidewellGameRecord::kHostPlayerID]);
}

// ---- login -------------------------------------------------------------------------------

void CTidewellReactor::SetCredentials(const char* userName, const char* password)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_userName = TextOrEmpty(userName);
    m_password = TextOrEmpty(password);
}

// A stored user name is taken even when the password is missing or the load reports failure, but 1
// is returned only when both texts were present.
int32_t CTidewellReactor::LoadRememberedLogin()
{
    std::string user, password;
    const bool loaded = LoadRememberedLoginPair(user, password);
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!user.empty()) m_userName = user;
    if (!loaded || user.empty() || password.empty()) return 0;
    m_password = password;
    return 1;
}

// Logs in with the stored credentials, then records the player's id and name. A refused login
// returns 0 and leaves the previous id and name as they were.
int32_t CTidewellReactor::Login()
{
    std::string user, password;
    {
        // The credentials are copied so that the library's login call runs without m_lock;
        // accessors on other threads then need not wait for it.
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        user = m_userName;
        password = m_password;
    }
    if (QPLClientLoginA(user.c_str(), password.c_str()) == 0) return 0;
    const auto id = static_cast<uint32_t>(QPLGetUserPlayerID());
    _QPL_PlayerDataA* record = nullptr;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_playerId = id;
    // The id has just changed, so the published host flag must be worked out again under the same
    // lock.
    PublishHost();
    // The name is optional: if no record comes back, or it has no name, the old name stays and the
    // login still counts as successful.
    if (QPLGetUserPlayerDataA(&record) && record) {
        if (record->PlayerName) m_playerName = record->PlayerName;
        QPLFreePlayerDataA(record);
    }
    return 1;
}

// Builds the new list without the lock and swaps it in at the end, so readers see either the old
// list or the complete new one. If the library call fails, the list becomes empty.
void CTidewellReactor::RefreshCharacters()
{
    std::vector<TidewellCharacter> characters;
    _QPL_PlayerDataA* records = nullptr;
    uint32_t count = 0;
    if (QPLGetCharacterDataA(&records, &count) && records && count != 0) {
        for (uint32_t i = 0; i < count; ++i) {
            TidewellCharacter entry;
            // The texts are copied into strings because the library's records are released right
            // after the loop.
            entry.name = TextOrEmpty(records[i].PlayerName);
            entry.data = TextOrEmpty(records[i].PlayerData);
            entry.playerId = records[i].PlayerID;
            entry.clanId = records[i].ClanID;
            entry.isDefault = records[i].Default;
            characters.push_back(std::move(entry));
        }
        QPLFreePlayerDataListA(records, count);
    }
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_characters = std::move(characters);
}

int32_t CTidewellReactor::IsUpdateRequired()
{
    // The refresh is requested before the question, so that the answer can rest on newer version
    // information.
    QPLRequestVersionInfoRefresh();
    return QPLIsAppUpdateRequired(1);
}

// ---- the game record ---------------------------------------------------------------------

void CTidewellReactor::FillGameData(_QPL_GameDataA& view)
{
    std::memset(&view, 0, sizeof view);
    // The order here must match the order of TidewellGameRecord's texts and of the array in
    // CopyFromGameData. A swapped pair would silently send one text as another.
    char** texts[10] = {&view.GameName, &view.HostPlayerName, &view.HostIP, &view.Password, &view.MapName,
                        &view.GameData, &view.GameGUID, &view.GameToken, &view.StartTime, &view.LastNotificationTime};
    for (int i = 0; i < 10; ++i) *texts[i] = m_game.texts[i].data();
    view.Version = m_version.data();
    uint32_t* numbers[9] = {&view.HostPlayerID, &view.HostPort, &view.MinPlayers, &view.MaxPlayers, &view.TitleTypeID,
                            &view.TitleMapID, &view.CurrentPlayers, &view.GameID, &view.UpdateFrequency};
    for (int i = 0; i < 9; ++i) *numbers[i] = m_game.numbers[i];
    view.Ranked = m_game.ranked;
    view.IsPrivateGame = m_game.isPrivateGame;
    view.InProgress = m_game.inProgress;
}

// Replaces the whole record with the library's, so local edits to its texts, numbers and flags are
// lost. It locks again when HostUpdate calls it with m_lock held, which works because the mutex is
// recursive.
void CTidewellReactor::CopyFromGameData(const _QPL_GameDataA& record)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const char* texts[10] = {record.GameName, record.HostPlayerName, record.HostIP, record.Password,
                             record.MapName, record.GameData, record.GameGUID, record.GameToken,
                             record.StartTime, record.LastNotificationTime};
    for (int i = 0; i < 10; ++i) m_game.texts[i] = TextOrEmpty(texts[i]);
    const uint32_t numbers[9] = {record.HostPlayerID, record.HostPort, record.MinPlayers, record.MaxPlayers,
                                 record.TitleTypeID, record.TitleMapID, record.CurrentPlayers, record.GameID,
                                 record.UpdateFrequency};
    // The local array must have the same nine entries, in the same order, as m_game.numbers, since
    // the copy is a plain block of bytes.
    std::memcpy(m_game.numbers, numbers, sizeof numbers);
    m_game.ranked = record.Ranked;
    m_game.isPrivateGame = record.IsPrivateGame;
    m_game.inProgress = record.InProgress;
    // The frequency is in seconds and the timers in milliseconds: 30 gives 30000. The accumulator
    // is filled too, which makes the next host update due at once unless the caller clears it, as
    // HostUpdate does.
    m_hostUpdatePeriod = m_hostUpdateAccumulator = record.UpdateFrequency * 1000u;
    m_lobbyPeriod = m_lobbyAccumulator = kLobbyPeriodMs;
    // The record may name another host, so the flag is compared again once the numbers are in
    // place.
    PublishHost();
}

// Chooses the address under which the host is reached, the override when one is set and otherwise
// the record's, and keeps it both as text with a port and in parsed form.
void CTidewellReactor::TakeHostAddress(const _QPL_GameDataExA& record)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_overrideHost) {
        m_hostAddress = m_overrideAddress;
        m_hostPort = m_overridePort;
    } else {
        m_hostAddress = TextOrEmpty(record.HostIP);
        m_hostPort = record.HostPort;
    }
    // "host:port" carries its own port; otherwise the record's port.
    RakNet::SystemAddress address;
    // The port is set before parsing, so that one inside the text can replace it. m_hostPort
    // itself keeps the value chosen above.
    address.SetPort(static_cast<uint16_t>(m_hostPort));
    // A text that cannot be parsed leaves the default, unassigned address, not a half-filled one
    // that holds just a port.
    m_hostSystemAddress = address.FromString(m_hostAddress.c_str()) ? address : RakNet::SystemAddress();
}

// Remembers the address for HostOnlineGame, which advertises it as the host's. A null or empty
// text keeps the earlier one.
void CTidewellReactor::TakeAddressOverride(const char* address)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (address && *address && m_localAddressOverride != address) m_localAddressOverride = address;
}

// ---- hosting -----------------------------------------------------------------------------

int32_t CTidewellReactor::HostOnlineGame(std::vector<uint8_t>& worldSetup)
{
    ResetGameState();
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (!m_localAddressOverride.empty()) m_game.texts[TidewellGameRecord::kHostIP] = m_localAddressOverride;
        // The fixed offsets read below lie within the block only if it has exactly this size, so
        // the check must stay ahead of them.
        if (worldSetup.size() != WorldSetupLayout::kSize) return 0;
        const CandidateSetupBlock host = ReadCandidateSetupBlock(worldSetup.data(), 0);
        const char* gameName = reinterpret_cast<const char*>(worldSetup.data() + WorldSetupLayout::kGameName);
        m_game.texts[TidewellGameRecord::kGameName] =
            std::string(gameName, strnlen(gameName, WorldSetupLayout::kGameNameSize));
        m_game.numbers[TidewellGameRecord::kMinPlayers] = 2;
        m_game.numbers[TidewellGameRecord::kMaxPlayers] = 2;
        m_game.numbers[TidewellGameRecord::kTitleTypeID] = host.party != 0 ? 2 : 3;
        const char* scenario = reinterpret_cast<const char*>(worldSetup.data() + WorldSetupLayout::kScenarioName);
        m_game.texts[TidewellGameRecord::kMapName] = std::string(scenario, strnlen(scenario, 260));
        m_game.numbers[TidewellGameRecord::kTitleMapID] = ScenarioCode(m_game.texts[TidewellGameRecord::kMapName]);
        m_game.texts[TidewellGameRecord::kHostPlayerName] = host.playerName;
        m_game.numbers[TidewellGameRecord::kHostPlayerID] = m_playerId;
        m_game.numbers[TidewellGameRecord::kHostPort] = m_port;
        // The host id was set to this player's, so IsHost turns true here, before the service has
        // accepted the game, provided the player is logged in.
        PublishHost();
        m_game.texts[TidewellGameRecord::kPassword] = GetControllerGamePassword();
        // The private flag follows the password: an empty one, which the base class supplies,
        // makes the game public.
        m_game.isPrivateGame = m_game.texts[TidewellGameRecord::kPassword].empty() ? 0 : 1;
        // Called last so that the hook finds the other fields filled in; the document it writes is
        // then part of what CreateGame sends.
        WriteGameDocument(worldSetup);
    }
    return CreateGame();
}

uint32_t CTidewellReactor::ScenarioCode(const std::string& scenario)
{
    // Only the first letter counts, and its case matters: a name starting with 'D' gives 2, one
    // starting with 'd' gives 0, as does an empty name.
    switch (scenario.empty() ? '\0' : scenario[0]) {
    case 'A': return 1;
    case 'D': return 2;
    case 'T': return 3;
    case 'C': return 4;
    default: return 0;
    }
}

// Registers the record with the service, reads back what the library now holds for it, then tells
// the game and lets the reactor thread run. Once the service has accepted the game the result is
// 1, even if a later read fails; the hook then gets id 0 and an empty token.
int32_t CTidewellReactor::CreateGame()
{
    _QPL_GameDataA view;
    {
        // The lock covers both the filling and the library call, because the view points into
        // m_game's strings.
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        FillGameData(view);
        if (QPLCreateGameA(&view) == 0) return 0;
        m_hostUpdatePeriod = m_hostUpdateAccumulator = m_game.numbers[TidewellGameRecord::kUpdateFrequency] * 1000u;
        m_hosting = true;
        m_lobbyPeriod = m_lobbyAccumulator = kLobbyPeriodMs;
    }
    uint32_t gameId = 0;
    std::string token;
    _QPL_GameDataExA* record = nullptr;
    if (QPLGetGameDataExA(&record) && record) {
        gameId = record->GameID;
        TakeHostAddress(*record);
        char text[32];
        // The host token is the player id and the game id joined by a semicolon: player 7 in game
        // 42 gives "7;42".
        std::snprintf(text, sizeof text, "%u;%u", m_playerId, gameId);
        token = text;
        QPLFreeGameDataExA(record, 1);
    }
    // The view's texts point into the record: copy through a snapshot of the library's record.
    _QPL_GameDataA* current = nullptr;
    if (QPLGetGameDataA(&current) && current) {
        CopyFromGameData(*current);
        QPLFreeGameDataA(current);
    }
    // The hook is called after this function has released m_lock, and before the thread is
    // resumed, so its setup precedes the pushes of the resumed thread.
    OnGameCreated(gameId, token);
    ResumeReactorThread();
    return 1;
}

// Adds up elapsed time and pushes the game with its players once a period has passed. It returns 0
// when not hosting or when the push failed, and 1 when suspended, not yet due or done. Time spent
// suspended is not counted.
int32_t CTidewellReactor::HostUpdate(uint32_t elapsedMs)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_hosting) return 0;
    if (m_suspended) return 1;
    m_hostUpdateAccumulator += elapsedMs;
    // With the accumulator starting at 30000, a first tick of 16 ms makes 30016 and pushes at
    // once; after that a full 30000 ms must add up again.
    if (m_hostUpdateAccumulator < m_hostUpdatePeriod) return 1;

    _QPL_Player_UpdateDataA* players = nullptr;
    uint32_t count = 0;
    int32_t result = 1;
    if (BuildPlayerUpdates(&players, &count)) {
        _QPL_GameDataA* current = nullptr;
        if (QPLGetGameDataA(&current) && current) {
            // A shallow copy lets GameData point at the bridge's own text while the library's
            // record stays unchanged, so the library later frees just its own pointers.
            _QPL_GameDataA copy = *current;
            copy.GameData = m_game.texts[TidewellGameRecord::kGameData].data();
            result = QPLUpdateGameA(&copy, players, count);
            QPLFreeGameDataA(current);
            current = nullptr;
            if (QPLGetGameDataA(&current) && current) {
                // Must follow the update call: it reassigns the string that copy.GameData points
                // to.
                CopyFromGameData(*current);
                QPLFreeGameDataA(current);
            }
        } else {
            result = 0;
        }
        // BuildPlayerUpdates hands over ownership, so its implementations must allocate the array
        // with new[].
        delete[] players;
    }
    // CopyFromGameData has just filled the accumulator; without clearing it here, after the copy,
    // the next tick would push again. A failed push also waits a full period before the next try.
    m_hostUpdateAccumulator = 0;
    return result != 0 ? 1 : 0;
}

int32_t CTidewellReactor::StartGame()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (m_started) return 1;
        // Makes the next HostUpdate due at once, so the service need not wait out the period to
        // hear of the start.
        m_hostUpdateAccumulator = m_hostUpdatePeriod;
    }
    if (QPLStartGame() == 0) return 0;
    // The flags are set only after the library has agreed, so a failed start can be tried again. A
    // repeated call after success returns 1 above without asking the library.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_started = true;
    m_game.inProgress = 1;
    return 1;
}

int32_t CTidewellReactor::CancelGame()
{
    // The thread is paused first, so that it does not go on listing or pushing a game that is
    // being cancelled.
    PauseReactorThread();
    // The service takes a cancel from the game's host only: a guest leaving before the start
    // quits the game, or it stays one of its players and keeps the host's only seat taken.
    if (HasJoined() && !IsHost()) return QuitGame();
    return QPLCancelGame() != 0 ? 1 : 0;
}

int32_t CTidewellReactor::QuitGame()
{
    PauseReactorThread();
    const int32_t result = QPLQuitGame();
    // The local state is cleared even when the library reports a failure; the result still tells
    // the caller about it.
    ResetGameState();
    return result != 0 ? 1 : 0;
}

int32_t CTidewellReactor::PostIncompleteGame()
{
    // Results come from the host; for a guest there is nothing to post, which counts as success.
    if (!IsHost()) return 1;
    PauseReactorThread();
    _QPL_Player_EndGameDataA* players = nullptr;
    uint32_t count = 0;
    // On success the array belongs to this method and must come from new[], as with
    // BuildPlayerUpdates.
    if (!BuildEndGameResults(&players, &count)) return 0;
    const int32_t result = QPLPostIncompleteGameA(players, count, nullptr);
    delete[] players;
    return result;
}

int32_t CTidewellReactor::PostAchievements(const std::vector<uint32_t>& ids)
{
    if (ids.empty()) return 0;
    std::vector<_QPL_AchievementA> records(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        std::memset(&records[i], 0, sizeof records[i]);
        records[i].AchievementID = ids[i];
    }
    return QPLPostAchievementsA(records.data(), static_cast<uint32_t>(records.size())) != 0 ? 1 : 0;
}

int32_t CTidewellReactor::GetPlayerAchievements(std::vector<uint32_t>& ids)
{
    ids.clear();
    _QPL_AchievementA* records = nullptr;
    uint32_t count = 0;
    // Asked by the own player's id: the library's by-name form finds only a player of the current
    // game by a name, and the game has no name to give it, so it never answered.
    uint32_t playerId = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        playerId = m_playerId;
    }
    // 0 means not logged in or a failed call. A player without achievements gets 1 and an empty
    // list, so callers can tell the two apart.
    if (playerId == 0 || QPLGetPlayerAchievementsByIDA(&records, &count, playerId) == 0) return 0;
    for (uint32_t i = 0; i < count && records; ++i) ids.push_back(records[i].AchievementID);
    if (records) QPLFreeAchievementsListA(records, count);
    return 1;
}

// ---- listing and joining -----------------------------------------------------------------

int32_t CTidewellReactor::ListGames(_QPL_GameDataExA** list)
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (m_hosting || m_started || !list) return 0;
    }
    uint32_t count = 0;
    if (QPLGetAvailableGamesListExA(list, &count) == 0) {
        *list = nullptr;
        return 0;
    }
    return static_cast<int32_t>(count);
}

bool CTidewellReactor::LobbyRefreshDue(uint32_t elapsedMs)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_lobbyAccumulator += elapsedMs;
    if (m_lobbyAccumulator < m_lobbyPeriod) return false;
    // Any excess is dropped rather than carried over: 1990 ms plus a tick of 16 gives 2006, which
    // is due, and counting restarts from 0, not 6.
    m_lobbyAccumulator = 0;
    return true;
}

void CTidewellReactor::ListGamesSoon()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // A full accumulator makes the next LobbyRefreshDue true even with no time elapsed. It is
        // set before the resume, so the woken thread finds it.
        m_lobbyAccumulator = m_lobbyPeriod;
    }
    ResumeReactorThread();
}

int32_t CTidewellReactor::FetchGameInfo(uint32_t gameId)
{
    _QPL_GameDataA* record = nullptr;
    if (QPLGetGameInfoA(gameId, &record) == 0 || !record) return 0;
    CopyFromGameData(*record);
    QPLFreeGameDataA(record);
    return 1;
}

// Logs in, joins, then fetches the game's record and the host's address before telling the game.
// The joined flag is cleared at the start, so any failure on the way leaves it false.
int32_t CTidewellReactor::JoinGame(uint32_t gameId, const char* password, const char* gameData, int32_t)
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_joined = false;
    }
    // The login also refreshes the player id, which the host flag is compared with when the
    // fetched record is copied in.
    if (!Login()) return 0;
    const int32_t result = QPLJoinGameA(gameId, password, 0, 0);
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_game.texts[TidewellGameRecord::kGameData] = TextOrEmpty(gameData);
    }
    if (result == 0) return 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_joined = true;
    }
    FetchGameInfo(gameId);
    _QPL_GameDataExA* record = nullptr;
    if (QPLGetGameDataExA(&record) && record) {
        TakeHostAddress(*record);
        QPLFreeGameDataExA(record, 1);
    }
    // Comes after TakeHostAddress, so that the hook can already read the host's address.
    OnGameJoined(gameId);
    return result;
}

// ---- messages between peers --------------------------------------------------------------

int32_t CTidewellReactor::BroadcastGameData(int32_t)
{
    _QPL_GameDataA* record = nullptr;
    if (QPLGetGameDataA(&record) == 0 || !record) return 0;
    const int32_t result = SendGameData(record);
    QPLFreeGameDataA(record);
    return result;
}

int32_t CTidewellReactor::OnGameDataMessage(const uint8_t* bytes, uint32_t length)
{
    // The record starts zeroed, so fields that ReadGameDataMessage leaves alone reach the library
    // as 0 or null. The result goes to the library; m_game is not changed here.
    _QPL_GameDataA record{};
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!ReadGameDataMessage(bytes, length, &record)) return 0;
    return QPLUpdateGameDataA(&record) != 0 ? 1 : 0;
}

int32_t CTidewellReactor::BroadcastPlayerData(int32_t)
{
    _QPL_PlayerDataA* record = nullptr;
    if (QPLGetUserPlayerDataA(&record) == 0 || !record) return 0;
    // The player's own address is remembered before sending, so SendPlayerData can already use it
    // and a later HostOnlineGame can advertise it.
    TakeAddressOverride(record->IP);
    const int32_t result = SendPlayerData(record);
    QPLFreePlayerDataA(record);
    return result != 0 ? 1 : 0;
}

int32_t CTidewellReactor::OnPlayerDataMessage(const uint8_t* bytes, uint32_t length)
{
    _QPL_PlayerDataA record{};
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!ReadPlayerDataMessage(bytes, length, &record)) return 0;
    return QPLUpdatePlayerDataA(&record) != 0 ? 1 : 0;
}

// ---- small accessors ---------------------------------------------------------------------

bool CTidewellReactor::IsHost() const { return m_isHost.load(); }

// Changes just the bridge's copy, which the next copied record overwrites. HostUpdate sends the
// library's record with GameData replaced, so this number is not part of its pushes.
void CTidewellReactor::SetMaxPlayers(uint32_t n)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_game.numbers[TidewellGameRecord::kMaxPlayers] = n;
}

void CTidewellReactor::SetAdvertisedAddress(const char* text)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_game.texts[TidewellGameRecord::kHostIP] = TextOrEmpty(text);
}

// A null or empty text turns the override off, and port 0 becomes 6112. It takes effect at the
// next TakeHostAddress, when a game is created or joined; an address already taken stays.
void CTidewellReactor::SetHostAddressOverride(const char* text, uint32_t port)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_overrideHost = text && *text;
    m_overrideAddress = TextOrEmpty(text);
    m_overridePort = port != 0 ? port : 6112;
}

std::string CTidewellReactor::GetPlayerName() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_playerName;
}

std::string CTidewellReactor::GetGameHostName() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_game.texts[TidewellGameRecord::kHostPlayerName];
}

// The copy is made under one lock, so its fields belong together; separate getter calls could
// straddle an update by the reactor thread.
TidewellGameRecord CTidewellReactor::GetGameRecord() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_game;
}

std::vector<TidewellCharacter> CTidewellReactor::GetCharacters() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_characters;
}

std::string CTidewellReactor::GetHostAddress() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_hostAddress;
}

// This is the record's or the override's port, even when the address text carries one of its own;
// GetHostSystemAddress has the parsed result.
uint32_t CTidewellReactor::GetHostPort() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_hostPort;
}

RakNet::SystemAddress CTidewellReactor::GetHostSystemAddress() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_hostSystemAddress;
}

bool CTidewellReactor::IsHosting() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_hosting;
}

bool CTidewellReactor::IsStarted() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_started;
}

// Set by JoinGame and not by CreateGame, which is why CancelGame can use it to tell a guest from a
// host.
bool CTidewellReactor::HasJoined() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_joined;
}
