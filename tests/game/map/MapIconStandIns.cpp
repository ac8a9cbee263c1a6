// Stand-ins of the map icon programs: the shell's icon-only switch and a main screen that does
// nothing with what the shell asks of it.
#include "tests/game/map/MapIconStandIns.h"

#include "game/campaign/CBXMessageData.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/StateDetailsPopup.h"
#include "game/shell/CBXShell.h"

int32_t g_mapIconOnly = 0;

namespace {
// The screen itself is never built here: the stand-ins below answer for its operations and
// touch none of its members, so a place of its size is all they are called on.
alignas(CMainWnd) unsigned char g_main[sizeof(CMainWnd)];
}  // namespace

int32_t CBXShell::GetMapIconOnlyMode() { return g_mapIconOnly; }
CMainWnd* FindMainWnd() { return reinterpret_cast<CMainWnd*>(g_main); }
bool CMainWnd::IsShown() const { return true; }
int32_t CMainWnd::SetMapMode(uint32_t) { return 0; }
void CMainWnd::SetMapViewButton(uint32_t) {}
int32_t CMainWnd::GetSelectedState() const { return -1; }
void CMainWnd::ToggleChatBox(int32_t) {}
void QueueStateDetailsPopup(int32_t, classPlayer*) {}
void QueueScreenError(const char*, const char*) {}
CBXMessageData::CBXMessageData() : playerIndex(-1), stateIndex(-1) {}
CBXMessageData::~CBXMessageData() = default;
void CBXMessageData::SetObject(int32_t player) { playerIndex = player; }
void CBXMessageData::SetId(int32_t state) { stateIndex = state; }
// The popup manager's screens: none here.
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
