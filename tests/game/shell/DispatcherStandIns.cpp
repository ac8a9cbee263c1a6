// Stand-ins of the dispatcher's tests.
#include "tests/game/shell/DispatcherStandIns.h"

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "game/campaign/CampaignOperations.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"

namespace dispatchstandins {
// Replaces the week step, the map-icon functions and the network engine with versions that tests
// steer and observe through shared globals. A test sets the switches and the icon manager pointer,
// runs the dispatcher, then reads back the counter, the sent bytes or the manager's lists. These
// functions add to that state but never reset it.
int g_weeksProcessed = 0;
bool g_realWeekPass = false;
// Not owned: a test that points this at a local manager must set it back to nullptr before that
// manager is destroyed.
CMapIconManager* g_iconManager = nullptr;
bool g_engineConnected = true;
std::vector<std::vector<uint8_t>> g_engineSent;
}  // namespace dispatchstandins

void ProcessWeek(classWorld& world)
{
    ++dispatchstandins::g_weeksProcessed;
    if (dispatchstandins::g_realWeekPass) world.ProcessWeek();
}

CMapIconManager* GetMapIconManager() { return dispatchstandins::g_iconManager; }
bool ApplyAddIconRecord(CMapIconManager& manager, const GameMessageIcon& icon)
{
    // Applying id 77 twice logs {77, 77} but leaves one icon, the later one, so the log reveals
    // repeats.
    manager.appliedIconIds.push_back(icon.iconId);
    manager.icons[icon.iconId] = icon;
    return true;
}
bool FindMapIconRecord(CMapIconManager& manager, int32_t iconId, GameMessageIcon& out)
{
    auto found = manager.icons.find(iconId);
    if (found == manager.icons.end()) return false;
    out = found->second;
    return true;
}
bool SetMapIconShown(CMapIconManager& manager, int32_t iconId, bool shown)
{
    auto found = manager.icons.find(iconId);
    if (found == manager.icons.end()) return false;
    if (shown) found->second.flags |= MAP_ICON_DATA::kShown;
    else found->second.flags &= ~MAP_ICON_DATA::kShown;
    return true;
}
bool DeleteMapIconRecord(CMapIconManager& manager, int32_t iconId)
{
    // Logged before the erase, so an unknown id is recorded even though the result is false.
    manager.deletedIconIds.push_back(iconId);
    return manager.icons.erase(iconId) != 0;
}

BOOL StandInEngine::IsConnectedToServer(BOOL) { return dispatchstandins::g_engineConnected; }
BOOL StandInEngine::SendGameData(const void* data, uint32_t length, int, BOOL, int)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copies the bytes, so the record outlives the caller's buffer.
    dispatchstandins::g_engineSent.emplace_back(bytes, bytes + length);
    return TRUE;
}
