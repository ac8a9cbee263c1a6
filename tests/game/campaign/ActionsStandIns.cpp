// Stand-in for the online service, which the action tests run without: never reachable.
#include "game/online/CTidewellReactor.h"

int32_t CTidewellReactor::GetPlayerAchievements(std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::CancelGame() { return 0; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
CTidewellReactor* FindTidewellReactor() { return nullptr; }
