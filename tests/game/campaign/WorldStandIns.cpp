// Stand-ins for the world's tests and benchmark: the online-service bridge, which the campaign's
// end-of-game code reaches (no online game here).
#include "game/online/CTidewellReactor.h"

int32_t CTidewellReactor::GetPlayerAchievements(std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::CancelGame() { return 0; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
// Counts the controller's look-ups of the bridge: without a bridge object this is how a test sees
// that the controller went to it.
int g_standInBridgeLookups = 0;
CTidewellReactor* FindTidewellReactor()
{
    ++g_standInBridgeLookups;
    return nullptr;
}
