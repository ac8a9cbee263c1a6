// The online play's screens (lobby, game room) are not part of the program yet:
// none is found, so nothing is refreshed or published. The online screens' work deletes this file.
#include "game/online/CGameSetupWnd.h"
#include "game/online/CLobbyWnd.h"

CLobbyWnd* FindLobbyWnd() { return nullptr; }
CGameSetupWnd* FindGameSetupWnd() { return nullptr; }
void CGameSetupWnd::PublishGameSettings() {}

// What the online bridge's hook-up asks of the absent lobby and game room (never reached: neither
// window is found).
#include "engine/Multiplayer/CJoinGameDataHelper.h"

bool CGameSetupWnd::IsShown() const { return false; }
void CGameSetupWnd::Hide() {}
void CGameSetupWnd::ClearGameRoom() {}
void CLobbyWnd::RefreshRows(std::vector<std::unique_ptr<CJoinGameDataHelper>>) {}
