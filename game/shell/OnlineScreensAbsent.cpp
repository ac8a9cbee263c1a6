// The online play's screens (lobby, ladder panel, game room) are not part of the program yet:
// none is found, so nothing is refreshed or published. The online screens' work deletes this file.
#include "game/online/CGameSetupWnd.h"
#include "game/online/CLobbyWnd.h"
#include "game/screens/CLadderSetupWnd.h"

CLobbyWnd* FindLobbyWnd() { return nullptr; }
CLadderSetupWnd* FindLadderSetupWnd() { return nullptr; }
void CLadderSetupWnd::RefreshLadder() {}
CGameSetupWnd* FindGameSetupWnd() { return nullptr; }
void CGameSetupWnd::PublishGameSettings() {}
