// Stand-ins of the action-mode test program alone: the candidate set-up screen's accessor, the
// icon manager with the icons of the test, and the online bridge calls the controller reaches.
#include "tests/game/campaign/ActionModeStandIns.h"

#include "game/map/CMapIconManager.h"
#include "game/online/CTidewellReactor.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/shell/MapIconTarget.h"

using namespace actionmodestandins;

// The screen is a real window, which this program never builds: storage of its size on which
// only the stand-in's Hide and check are called.
CCandidateSetupWnd* FindCandidateSetupWnd()
{
    alignas(CCandidateSetupWnd) static unsigned char storage[sizeof(CCandidateSetupWnd)];
    return g_windowsExist ? reinterpret_cast<CCandidateSetupWnd*>(storage) : nullptr;
}
void CCandidateSetupWnd::CheckForValidCandidates() {}

// The icon manager holds the icons of g_icons: only its address is handed around (the real
// manager is the map display's), so no manager is built.
CMapIconManager* GetMapIconManager()
{
    alignas(CMapIconManager) static unsigned char storage[sizeof(CMapIconManager)];
    return g_iconManagerExists ? reinterpret_cast<CMapIconManager*>(storage) : nullptr;
}
bool ApplyAddIconRecord(CMapIconManager&, const GameMessageIcon& icon)
{
    g_icons[icon.iconId] = icon;
    return true;
}
bool SetMapIconShown(CMapIconManager&, int32_t iconId, bool shown)
{
    const auto it = g_icons.find(iconId);
    if (it == g_icons.end()) return false;
    if (shown) it->second.flags |= MAP_ICON_DATA::kShown;
    else it->second.flags &= ~MAP_ICON_DATA::kShown;
    return true;
}
bool FindMapIconRecord(CMapIconManager&, int32_t iconId, GameMessageIcon& out)
{
    const auto it = g_icons.find(iconId);
    if (it == g_icons.end()) return false;
    out = it->second;
    return true;
}
bool DeleteMapIconRecord(CMapIconManager&, int32_t iconId) { return g_icons.erase(iconId) != 0; }

// The campaign's bridge stand-in (WorldStandIns.cpp) reports no bridge; these complete it.
std::string CTidewellReactor::GetGameHostName() const { return {}; }
