// This game's bridge: its login window fallback, its game document and lobby rows, the join that
// hands the host's world setup to the game, and the game and player messages between peers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "game/online/BridgeMessages.h"
#include "game/online/CTidewellReactor.h"
#include "game/online/GameSpecificData.h"
#include "engine/foundation/BxChar.h"
#include "platform/dbghelp/DbgHelp.h"

class CJoinGameDataHelper;

// What the bridge asks of the shell's parts that deliver its results on the main thread (the
// popup manager, the shell's processes, the main window). The shell fills them at start-up; an
// empty entry means that part is missing: the bridge logs it and the operation reports failure.
struct TidewellShellServices {
    std::function<void()> showLoginWindow;   // popup kind 5 with option 4
    // A CRefreshGameDataProcess handing the rows to the lobby window.
    std::function<void(std::vector<std::unique_ptr<CJoinGameDataHelper>>)> deliverGameRows;
    // GAMEMSG_WORLDSETUP posted to the main window as message 1524 (the receiver owns it).
    std::function<void(std::vector<uint8_t> worldSetup)> postWorldSetup;
    // A CJoinGameProcess connecting to the host.
    std::function<void(const std::string& host, uint32_t port)> joinHost;
    // A message box (popup manager) with a string-table title key and a text.
    std::function<void(const char* table, const char* titleKey, const std::string& text)> messageBox;
    // Runs work on the main thread (a process attached to the shell's process manager).
    std::function<void(std::function<void()>)> runOnMainThread;
    // The game controller's online flag (its return window); read by the reactor thread.
    std::function<bool()> onlineFlag;
    // The data version text of the loaded data files.
    std::function<std::string()> dataVersion;
    // A box whose text is the string table's entry formatted with the arguments (the shell's
    // checked formatter), titled by another entry.
    std::function<void(const char* titleTable, const char* titleKey, const char* textTable, const char* textKey,
                       std::vector<std::string> arguments)>
        textBox;
    // A CBXConnectionProcess: connects the controller's engine (started with the role and NAT
    // setting given; the library's substitute socket, -1 for none, or else the own external
    // port, added as a socket) to the peer, on the main thread. The process owns the socket.
    std::function<void(const std::string& peer, uint32_t peerPort, uint32_t ownPort, int32_t role, int32_t natEnabled,
                       int socket)>
        connectPeer;
    // A failed NAT connection while the game room is shown: the host's room is cleared
    // (CGameSetupWnd::ClearGameRoom), a guest returns to the lobby (classGame::ReturnToLobby).
    std::function<void(bool host)> leaveGameRoom;
};

// One remote player the library made reachable.
struct TidewellPeerAddress {
    uint32_t playerId = 0;
    RakNet::SystemAddress address;
};

class CBXTidewellReactor : public CTidewellReactor {
public:
    // The game's application record; the application password is the setting "Online" /
    // "ApplicationPassword" of the preferences when present (never logged).
    CBXTidewellReactor();
    ~CBXTidewellReactor() override;

    int32_t Login() override;
    int32_t JoinGame(uint32_t gameId, const char* password, const char* gameData, int32_t ignored) override;
    int32_t OnGameListReceived(_QPL_GameDataExA* list, uint32_t count) override;
    int32_t SendGameData(const _QPL_GameDataA* record) override;
    int32_t ReadGameDataMessage(const uint8_t* bytes, uint32_t length, _QPL_GameDataA* record) override;
    int32_t SendPlayerData(const _QPL_PlayerDataA* record) override;
    int32_t ReadPlayerDataMessage(const uint8_t* bytes, uint32_t length, _QPL_PlayerDataA* record) override;
    int32_t BuildPlayerUpdates(_QPL_Player_UpdateDataA** array, uint32_t* count) override;
    int32_t BuildEndGameResults(_QPL_Player_EndGameDataA** array, uint32_t* count) override;

    // The game document of the world-setup block into the game record, and back.
    void BuildGameSpecificData(std::vector<uint8_t>& worldSetup);
    void ParseGameSpecificData(std::vector<uint8_t>& worldSetup);

    static TidewellShellServices& Services();

    // Whether the installation connects online games through the library's NAT facilitator
    // (read at the bridge's start): a host the service lists without an address is reached so.
    bool ConnectsThroughFacilitator() const { return m_throughFacilitator; }

    // The game document a game of the last listing carried (empty for a game not listed or a
    // document past the reader's bound): what a join of that game hands on as its game data.
    std::string GetListedGameData(uint32_t gameId) const;

    // The campaign's two players as the main thread sees them (the shell's frame takes it):
    // the host updates of the reactor thread send this copy and never read the campaign.
    void TakePlayerSnapshot();

    // The peer table: an entry per player id ("host:port" texts carry their own port); false
    // for an address that does not parse (the table is unchanged).
    bool SetPeerAddress(uint32_t playerId, const char* address, uint32_t port);
    std::vector<TidewellPeerAddress> GetPeerAddresses() const;

    // The crash reporter's after-dump callback (installed by the constructor): the archive is
    // uploaded with "Unhandled exception at '<module>' + 0x<offset>" and the exception's name;
    // an archive that cannot be read is not uploaded.
    static void UploadCrashReport(EXCEPTION_POINTERS* pointers, const BXCHAR* archivePath, const BXCHAR* timeStamp);
    // An earlier run's archive handed over before anyone signed in is uploaded at the first
    // login (the service takes uploads from a signed-in player only); the bridge's end forgets it.
    static void OnSignedIn();
    static void OnSignedOut();
    // The published name of an exception code; "UNKNOWN_EXCEPTION" for any other.
    static const char* ExceptionNameOf(uint32_t code);

    // The client library's connection callbacks (run on the library's threads).
    static void OnAttemptNATConnectCallback(const _QPL_PlayerDataA* player, const void* data, uint32_t length);
    static int32_t OnNATCompleteCallback(const char* peerAddress, uint32_t peerPort, const char* ownAddress,
                                         uint32_t ownPort, uint32_t playerId, uint32_t ignored);
    static void OnNATFailedCallback(uint32_t playerId, const char* ignoredAddress, uint32_t ignoredPort);

protected:
    int32_t GetNetworkMode() const override;
    void OnGameCreated(uint32_t gameId, const std::string& hostToken) override;
    void OnGameJoined(uint32_t gameId) override;
    bool IsOnlineFlagSet() const override;
    void WriteGameDocument(std::vector<uint8_t>& worldSetup) override { BuildGameSpecificData(worldSetup); }
    std::string GetControllerGamePassword() const override;

private:
    GameSpecificDataContext DocumentContext() const;
    void UseFacilitatorWhenSet();
    void RunOnMainThread(std::function<void()> work);

    std::thread::id m_mainThread;
    bool m_throughFacilitator = false;   // set before the reactor thread starts
    BridgeMessages::PlayerData m_receivedPlayer;   // texts the last read 136 points at
    std::vector<std::string> m_updateNames;        // names the last built arrays point at
    struct PlayerSnapshot {
        bool running = false;   // the controller's campaign runs
        std::string names[2];
        uint32_t connected[2] = {};
    } m_players;                                   // under m_lock
    std::map<uint32_t, std::string> m_listedDocuments;   // the last listing's, under m_lock
    mutable std::mutex m_peerLock;                 // the library's threads write the table
    std::vector<TidewellPeerAddress> m_peers;
};

