// The achievement service over the online-services bridge.
#include "game/online/OnlineAchievementService.h"

#include <utility>

#include "game/online/CTidewellReactor.h"

bool OnlineAchievementService::FetchEarned(std::vector<uint32_t>& out)
{
    CTidewellReactor* reactor = FindTidewellReactor();
    if (!reactor) return false;
    // The service answers a user's list only after a login.
    reactor->Login();
    std::vector<uint32_t> numbers;
    if (!reactor->GetPlayerAchievements(numbers)) return false;
    out = std::move(numbers);
    return true;
}

void OnlineAchievementService::Post(const std::vector<uint32_t>& numbers)
{
    if (CTidewellReactor* reactor = FindTidewellReactor()) reactor->PostAchievements(numbers);
}
