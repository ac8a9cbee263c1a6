// Stand-ins of the dispatcher's tests: the multiplayer engine, the campaign operations still to
// be built and the map-icon manager, with counters the tests read.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"

#include <map>

#include "game/shell/GameMessages.h"

class CMapIconManager {
public:
    std::vector<int32_t> appliedIconIds;
    std::map<int32_t, GameMessageIcon> icons;
    std::vector<int32_t> deletedIconIds;
};

// Records what it is asked to send in dispatchstandins::g_engineSent.
class StandInEngine : public CMultiplayerEngine {
public:
    BOOL IsConnectedToServer(BOOL includeInProgress) override;
    BOOL SendGameData(const void* data, uint32_t length, int orderingChannel, BOOL loopback, int priority) override;
    void Shutdown() override {}   // holds no session
};

namespace dispatchstandins {
extern int g_weeksProcessed;
extern bool g_realWeekPass;   // when set, a week change also runs the world's own week pass
extern CMapIconManager* g_iconManager;
extern bool g_engineConnected;
extern std::vector<std::vector<uint8_t>> g_engineSent;
}  // namespace dispatchstandins
