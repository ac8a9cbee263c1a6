// This game's bridge: its login window fallback, its game document and lobby rows, the join that
// hands the host's world setup to the game, and the game and player messages between peers.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "game/online/BridgeMessages.h"
#include "game/online/CTidewellReactor.h"
#include "game/online/GameSpecificData.h"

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

protected:
    int32_t GetNetworkMode() const override;
    void OnGameCreated(uint32_t gameId, const std::string& hostToken) override;
    void OnGameJoined(uint32_t gameId) override;
    bool IsOnlineFlagSet() const override;
    void WriteGameDocument(std::vector<uint8_t>& worldSetup) override { BuildGameSpecificData(worldSetup); }
    std::string GetControllerGamePassword() const override;

private:
    GameSpecificDataContext DocumentContext() const;
    void RunOnMainThread(std::function<void()> work);

    std::thread::id m_mainThread;
    BridgeMessages::PlayerData m_receivedPlayer;   // texts the last read 136 points at
    std::vector<std::string> m_updateNames;        // names the last built arrays point at
};

