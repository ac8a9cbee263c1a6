// The game's bridge to the online services: it initialises the client library, logs the player in,
// keeps a copy of the online game the player hosts or joined, lists the lobby and pushes the hosted
// game from a thread of its own, and carries the start, cancel, quit and results of a match.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "client/api/Norvask.h"
#include "platform/raknet/RakNetTypes.h"

// One character of the logged-in account.
struct TidewellCharacter {
    std::string name;
    std::string data;       // the record's player-data text
    uint32_t playerId = 0;
    uint32_t clanId = 0;
    uint32_t isDefault = 0;
};

// The bridge's copy of the service's game record (texts 0-9 owned here; the version is sent,
// never kept).
struct TidewellGameRecord {
    std::string texts[10];   // GameName, HostPlayerName, HostIP, Password, MapName, GameData,
                             // GameGUID, GameToken, StartTime, LastNotificationTime
    uint32_t numbers[9] = {};   // HostPlayerID, HostPort, MinPlayers, MaxPlayers, TitleTypeID,
                                // TitleMapID, CurrentPlayers, GameID, UpdateFrequency
    uint32_t ranked = 1, isPrivateGame = 0, inProgress = 0;

    enum Text { kGameName, kHostPlayerName, kHostIP, kPassword, kMapName, kGameData };
    enum Number { kHostPlayerID, kHostPort, kMinPlayers, kMaxPlayers, kTitleTypeID, kTitleMapID, kCurrentPlayers,
                  kGameID, kUpdateFrequency };
};

class CTidewellReactor {
public:
    // Initialises the client library for this application (the results are not needed: every
    // later call fails cleanly without a client). The password is never logged.
    CTidewellReactor(const char* applicationId, const char* applicationPassword, const char* applicationName,
                     const char* executableName, const char* version, const char* currentFolder,
                     const char* commonFolder, uint32_t productNumber);
    // Stops the reactor thread (bounded) and shuts the library down.
    virtual ~CTidewellReactor();
    CTidewellReactor(const CTidewellReactor&) = delete;
    CTidewellReactor& operator=(const CTidewellReactor&) = delete;

    // The fifteen operations, in this order.
    virtual int32_t Login();
    virtual void RefreshCharacters();
    virtual int32_t JoinGame(uint32_t gameId, const char* password, const char* gameData, int32_t ignored);
    virtual int32_t OnGameListReceived(_QPL_GameDataExA* list, uint32_t count) = 0;
    virtual int32_t SendGameData(const _QPL_GameDataA* record) = 0;
    virtual int32_t BroadcastGameData(int32_t ignored = 0);
    virtual int32_t ReadGameDataMessage(const uint8_t* bytes, uint32_t length, _QPL_GameDataA* record) = 0;
    virtual int32_t OnGameDataMessage(const uint8_t* bytes, uint32_t length);
    virtual int32_t SendPlayerData(const _QPL_PlayerDataA* record) = 0;
    virtual int32_t BroadcastPlayerData(int32_t ignored = 0);
    virtual int32_t ReadPlayerDataMessage(const uint8_t* bytes, uint32_t length, _QPL_PlayerDataA* record) = 0;
    virtual int32_t OnPlayerDataMessage(const uint8_t* bytes, uint32_t length);
    virtual int32_t CreateGame();
    virtual int32_t BuildPlayerUpdates(_QPL_Player_UpdateDataA** array, uint32_t* count) = 0;
    virtual int32_t BuildEndGameResults(_QPL_Player_EndGameDataA** array, uint32_t* count) = 0;

    // Credentials of the next login (never logged).
    void SetCredentials(const char* userName, const char* password);
    bool HasCredentials() const { return !m_userName.empty() && !m_password.empty(); }
    // The remembered login the library stored for this user; 1 when both texts were taken.
    int32_t LoadRememberedLogin();
    // Asks the service for the newest version information, then whether this one must update.
    int32_t IsUpdateRequired();

    // Game lifecycle. setup: the world-setup block of the host's game.
    int32_t HostOnlineGame(std::vector<uint8_t>& worldSetup);
    int32_t HostUpdate(uint32_t elapsedMs);
    int32_t ListGames(_QPL_GameDataExA** list);
    int32_t FetchGameInfo(uint32_t gameId);
    int32_t StartGame();
    int32_t CancelGame();
    int32_t QuitGame();
    int32_t PostIncompleteGame();
    int32_t PostAchievements(const std::vector<uint32_t>& ids);
    // The id of every achievement record the service holds for the user, in its order (the
    // records' texts belong to the library and are released before this returns).
    int32_t GetPlayerAchievements(std::vector<uint32_t>& ids);
    bool IsHost() const;
    void SetMaxPlayers(uint32_t n);
    void SetAdvertisedAddress(const char* text);
    void SetHostAddressOverride(const char* text, uint32_t port);
    // Inline, so the game controller's receipt reaches them without linking the bridge.
    void SetHostSystemAddress(const RakNet::SystemAddress& address)
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_hostSystemAddress = address;
    }
    uint32_t GetGameId() const
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        return m_game.numbers[TidewellGameRecord::kGameID];
    }
    // Whether the reactor thread may list now: accumulates elapsed time against the 2000 ms period.
    bool LobbyRefreshDue(uint32_t elapsedMs);
    // The player asked for the lobby now: the reactor thread lists at its next tick, whatever is
    // left of the period (and is resumed when it was paused).
    void ListGamesSoon();
    void ResetGameState();
    // The scenario code of a scenario name's first letter: A 1, D 2, T 3, C 4, else 0.
    static uint32_t ScenarioCode(const std::string& scenario);

    // Accessors.
    std::string GetPlayerName() const;
    uint32_t GetPlayerId() const
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        return m_playerId;
    }
    std::string GetGameHostName() const;
    TidewellGameRecord GetGameRecord() const;
    std::vector<TidewellCharacter> GetCharacters() const;
    const std::string& GetLocalAddressOverride() const { return m_localAddressOverride; }
    std::string GetHostAddress() const;
    uint32_t GetHostPort() const;
    RakNet::SystemAddress GetHostSystemAddress() const;
    bool IsHosting() const;
    bool IsStarted() const;
    bool HasJoined() const;

    // The reactor thread's clock (milliseconds, any origin); tests step it by hand.
    static void SetClock(std::function<uint64_t()> clock);

protected:
    // A _QPL_GameDataA view of the record (texts point into it; text 10 at the version).
    void FillGameData(_QPL_GameDataA& view);
    // Copies texts 0-9, numbers and flags from a library record; the timers follow its
    // UpdateFrequency.
    void CopyFromGameData(const _QPL_GameDataA& record);
    void TakeHostAddress(const _QPL_GameDataExA& record);
    // The game's side of creating and joining: the controller's network mode and game id, and
    // the host-token request to the host's address. The base class has no game controller.
    virtual int32_t GetNetworkMode() const { return 0; }
    virtual void OnGameCreated(uint32_t /*gameId*/, const std::string& /*hostToken*/) {}
    virtual void OnGameJoined(uint32_t /*gameId*/) {}
    // Whether the reactor thread may work (the controller's online flag).
    virtual bool IsOnlineFlagSet() const { return true; }
    // The host's game document into the record's GameData, and the controller's game password.
    virtual void WriteGameDocument(std::vector<uint8_t>& /*worldSetup*/) {}
    virtual std::string GetControllerGamePassword() const { return std::string(); }
    // The game's player-data texts of the local player (the override replaces the address).
    void TakeAddressOverride(const char* address);

    friend unsigned ReactorThreadProc(void*);

    mutable std::recursive_mutex m_lock;   // the game record, flags, timers and texts below
    std::string m_playerName;
    uint32_t m_playerId = 0;
    std::string m_userName, m_password;
    std::string m_localAddressOverride;
    uint32_t m_port = 6112;
    std::string m_version;
    TidewellGameRecord m_game;
    std::string m_hostAddress;
    uint32_t m_hostPort = 0;
    RakNet::SystemAddress m_hostSystemAddress;
    bool m_overrideHost = false;
    std::string m_overrideAddress;
    uint32_t m_overridePort = 0;
    uint32_t m_hostUpdatePeriod = 30000, m_hostUpdateAccumulator = 30000;
    uint32_t m_lobbyPeriod = 2000, m_lobbyAccumulator = 2000;
    bool m_hosting = false, m_started = false, m_suspended = false, m_joined = false, m_noConnect = false;
    std::vector<TidewellCharacter> m_characters;
    // Whether this player hosts, republished under m_lock whenever the player id or the record's
    // host id changes: the library's callbacks read it while the library holds its own locks,
    // and taking m_lock there would invert the order of a main thread calling the library
    // under m_lock.
    std::atomic<bool> m_isHost{false};
    void PublishHost();
};

// The bridge, created (with its paused reactor thread) on first use.
CTidewellReactor* GetTidewellReactor();
// The bridge when it exists, else null (never creates it).
CTidewellReactor* FindTidewellReactor();
// Destroys the bridge at shut-down.
void DestroyTidewellReactor();
// Starts or pauses the reactor thread; see the lobby window and the game lifecycle.
int32_t ResumeReactorThread();
int32_t PauseReactorThread();
