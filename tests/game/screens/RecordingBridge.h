// A bridge for the title menu's test: its game flags set by the test, its quit and cancel
// recorded with the controller's state at the moment of the call (no online service here).
#pragma once

#include <string>
#include <vector>

#include "game/online/CTidewellReactor.h"

class RecordingBridge : public CTidewellReactor {
public:
    RecordingBridge() : CTidewellReactor("", "", "", "", "", "", "", 0) {}
    void SetGame(bool hosting, bool joined, bool started)
    {
        m_hosting = hosting;
        m_joined = joined;
        m_started = started;
    }
    int32_t OnGameListReceived(_QPL_GameDataExA*, uint32_t) override { return 0; }
    int32_t SendGameData(const _QPL_GameDataA*) override { return 0; }
    int32_t ReadGameDataMessage(const uint8_t*, uint32_t, _QPL_GameDataA*) override { return 0; }
    int32_t SendPlayerData(const _QPL_PlayerDataA*) override { return 0; }
    int32_t ReadPlayerDataMessage(const uint8_t*, uint32_t, _QPL_PlayerDataA*) override { return 0; }
    int32_t BuildPlayerUpdates(_QPL_Player_UpdateDataA**, uint32_t*) override { return 0; }
    int32_t BuildEndGameResults(_QPL_Player_EndGameDataA**, uint32_t*) override { return 0; }

    struct Call {
        std::string name;                          // "QuitGame", "CancelGame" or "PostIncompleteGame"
        bool campaignRunning, multiplayer;         // the controller's flags at the call
        size_t engineShutdowns;                    // the engine's shut-downs before the call
    };
    static std::vector<Call>& Calls();
    // What the engine has been asked so far (the test's engine counts its shut-downs here).
    static size_t& EngineShutdowns();
    // The update query's answer (1: an update is required) and how often it was asked.
    static int32_t& UpdateRequired();
    static int& UpdateQueries();
};

// The bridge GetTidewellReactor and FindTidewellReactor answer; null (no bridge) by default.
void SetRecordingBridge(RecordingBridge* bridge);
