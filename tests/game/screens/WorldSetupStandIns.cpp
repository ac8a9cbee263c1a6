// Stand-ins beside the controller's for the world setup screen's test: the game room's publish,
// the bridge's player name, and the string tables the game's stand-ins answer.
#include <string>

#include "engine/foundation/StringTableManager.h"
#include "game/online/CGameSetupWnd.h"
#include "game/online/CTidewellReactor.h"
#include "game/shell/GameStrings.h"
#include "tests/game/campaign/GameStandIns.h"

int g_publishedSettings = 0;

void CGameSetupWnd::PublishGameSettings() { ++g_publishedSettings; }
std::string CTidewellReactor::GetPlayerName() const { return {}; }   // no bridge is made here
void SetStringTables(StringTableManager* manager) { standins::g_strings = manager; }

// The bridge's calls of the title menu; the stand-in game has no bridge (GetTidewellReactor
// answers none), so these are never reached. The title menu's own test brings a bridge instead.
#ifndef BX_RECORDING_BRIDGE
bool CTidewellReactor::IsStarted() const { return false; }
bool CTidewellReactor::IsHosting() const { return false; }
bool CTidewellReactor::HasJoined() const { return false; }
int32_t CTidewellReactor::QuitGame() { return 0; }
int32_t CTidewellReactor::PostIncompleteGame() { return 0; }
int32_t CTidewellReactor::IsUpdateRequired() { return 1; }
void CTidewellReactor::ResetGameState() {}
#endif
