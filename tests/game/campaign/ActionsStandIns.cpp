// Stand-in for the online service, which the action tests run without: never reachable.
#include "game/online/CTidewellReactor.h"

bool CTidewellReactor::Login() { return false; }
bool CTidewellReactor::FetchAchievements(std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::CancelGame() { return false; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
CTidewellReactor* FindTidewellReactor() { return nullptr; }
