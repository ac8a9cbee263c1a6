// The achievement service over the online-services bridge: the bridge is looked up at each call,
// so the lists are empty and nothing is posted while there is no bridge.
#pragma once

#include "game/campaign/AchievementService.h"

class OnlineAchievementService : public IAchievementService {
public:
    bool FetchEarned(std::vector<uint32_t>& out) override;
    void Post(const std::vector<uint32_t>& numbers) override;
};
