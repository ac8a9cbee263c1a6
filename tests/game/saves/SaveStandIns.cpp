// Stand-ins of the saved-game tests for what the campaign reaches outside the model.
// The online-services bridge is not part of these tests: there never is one.
#include <cstdint>
#include <vector>

#include "game/online/CTidewellReactor.h"

bool CTidewellReactor::Login() { return false; }
bool CTidewellReactor::FetchAchievements(std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return false; }
bool CTidewellReactor::CancelGame() { return false; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
CTidewellReactor* FindTidewellReactor() { return nullptr; }
