// Stand-ins of the asset tests: the map-icon manager's record calls on a plain table, the map
// display, and the shell and screen calls the dispatcher and the controller reach.
#include "tests/game/campaign/AssetsStandIns.h"

#include "game/map/CMapDisplay.h"
#include "game/screens/CMainWnd.h"
#include "game/shell/StateDetailsPopup.h"
#include "game/shell/MapIconTarget.h"

namespace assetstandins {
bool g_mapDisplayExists = false;
std::vector<std::pair<int32_t, bool>> g_selectedStates;
}  // namespace assetstandins

bool ApplyAddIconRecord(CMapIconManager& manager, const GameMessageIcon& icon)
{
    if (manager.refuseAdds) return false;
    manager.icons[icon.iconId] = icon;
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

bool FindMapIconRecord(CMapIconManager& manager, int32_t iconId, GameMessageIcon& out)
{
    auto found = manager.icons.find(iconId);
    if (found == manager.icons.end()) return false;
    out = found->second;
    return true;
}

bool DeleteMapIconRecord(CMapIconManager& manager, int32_t iconId) { return manager.icons.erase(iconId) != 0; }

int32_t FindMapIconIdByOwner(CMapIconManager& manager, int32_t owner)
{
    for (const auto& [id, icon] : manager.icons)
        if (icon.ownerId == owner) return id;
    return -1;
}

void MapDisplaySelectState(int32_t state, bool sound)
{
    if (assetstandins::g_mapDisplayExists) assetstandins::g_selectedStates.emplace_back(state, sound);
}

// No main screen: the keys that need it do nothing here.
bool CMainWnd::IsShown() const { return false; }
int32_t CMainWnd::SetMapMode(uint32_t) { return 0; }
void CMainWnd::SetMapViewButton(uint32_t) {}
int32_t CMainWnd::GetSelectedState() const { return -1; }
void CMainWnd::ToggleChatBox(int32_t) {}
CMainWnd* FindMainWnd() { return nullptr; }
void QueueStateDetailsPopup(int32_t, classPlayer*) {}
