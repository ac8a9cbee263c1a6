// Stand-ins for the world's tests and benchmark: the online-service bridge, which the campaign's
// end-of-game code reaches (no online game here).
#include "game/online/CTidewellReactor.h"

bool CTidewellReactor::Login() { return false; }
bool CTidewellReactor::FetchAchievements(std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::CancelGame() { return false; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
CTidewellReactor* FindTidewellReactor() { return nullptr; }
