// Stand-ins of the dispatcher's tests: the multiplayer engine, the campaign operations still to
// be built and the map-icon manager, with counters the tests read.
#pragma once

#include <cstdint>
#include <vector>

class CMapIconManager {
public:
    std::vector<int32_t> appliedIconIds;
};

namespace dispatchstandins {
extern int32_t g_fundRaiserAmount;
extern int g_weeksProcessed;
extern CMapIconManager* g_iconManager;
extern bool g_engineConnected;
extern std::vector<std::vector<uint8_t>> g_engineSent;
}  // namespace dispatchstandins
