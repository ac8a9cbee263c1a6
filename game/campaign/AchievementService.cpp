// The achievement service in use.
#include "game/campaign/AchievementService.h"

namespace {
IAchievementService* g_service = nullptr;
}  // namespace

void SetAchievementService(IAchievementService* service) { g_service = service; }
IAchievementService* GetAchievementService() { return g_service; }
