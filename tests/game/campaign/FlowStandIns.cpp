// Stand-ins for the flow tests: the online-service bridge (no online game in these tests).
#include "game/online/CTidewellReactor.h"

int32_t CTidewellReactor::GetPlayerAchievements(std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::CancelGame() { return 0; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
CTidewellReactor* FindTidewellReactor() { return nullptr; }
