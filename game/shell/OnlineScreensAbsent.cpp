// The online play's game room is not part of the program yet: it is not found, so nothing is
// refreshed or published. The online screens' work deletes this file.
#include "game/online/CGameSetupWnd.h"

CGameSetupWnd* FindGameSetupWnd() { return nullptr; }
void CGameSetupWnd::PublishGameSettings() {}

// What the online bridge's hook-up asks of the absent game room (never reached: it is not found).

bool CGameSetupWnd::IsShown() const { return false; }
void CGameSetupWnd::Hide() {}
void CGameSetupWnd::ClearGameRoom() {}
