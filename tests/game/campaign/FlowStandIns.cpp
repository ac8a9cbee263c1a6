// Stand-ins for the flow tests: the online-service bridge (no online game in these tests).
#include "game/online/CTidewellReactor.h"

bool CTidewellReactor::Login() { return false; }
bool CTidewellReactor::FetchAchievements(std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::CancelGame() { return false; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
CTidewellReactor* FindTidewellReactor() { return nullptr; }
