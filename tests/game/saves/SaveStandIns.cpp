// Stand-ins of the saved-game tests for what the campaign reaches outside the model.
// The online-services bridge is not part of these tests: there never is one.
#include <cstdint>
#include <vector>

#include "game/online/CTidewellReactor.h"

int32_t CTidewellReactor::GetPlayerAchievements(std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::CancelGame() { return 0; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
CTidewellReactor* FindTidewellReactor() { return nullptr; }
