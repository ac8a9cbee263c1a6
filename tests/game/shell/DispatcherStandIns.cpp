// Stand-ins of the dispatcher's tests.
#include "tests/game/shell/DispatcherStandIns.h"

#include "engine/Multiplayer/CMultiplayerEngine.h"
#include "game/campaign/CampaignOperations.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"

namespace dispatchstandins {
int32_t g_fundRaiserAmount = 120;
int g_weeksProcessed = 0;
CMapIconManager* g_iconManager = nullptr;
bool g_engineConnected = true;
std::vector<std::vector<uint8_t>> g_engineSent;
}  // namespace dispatchstandins

int32_t CollectFundRaiser(classWorld&, int32_t) { return dispatchstandins::g_fundRaiserAmount; }
void ProcessWeek(classWorld&) { ++dispatchstandins::g_weeksProcessed; }

CMapIconManager* GetMapIconManager() { return dispatchstandins::g_iconManager; }
bool ApplyAddIconRecord(CMapIconManager& manager, const GameMessageIcon& icon)
{
    manager.appliedIconIds.push_back(icon.iconId);
    return true;
}

BOOL CMultiplayerEngine::IsConnectedToServer(BOOL) { return dispatchstandins::g_engineConnected; }
BOOL CMultiplayerEngine::SendGameData(const void* data, uint32_t length, int, BOOL, int)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    dispatchstandins::g_engineSent.emplace_back(bytes, bytes + length);
    return TRUE;
}
