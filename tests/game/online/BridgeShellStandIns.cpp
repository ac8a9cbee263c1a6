// The shell parts the bridge's tests run without: the common data folder (the model's
// stand-ins answer the other folders) and the lobby window.
#include "game/shell/CBasicGameShell.h"

const char* CBasicGameShell::GetCommonAppDataFolder() { return nullptr; }


// No lobby window is shown in the bridge's tests.
#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "game/online/CLobbyWnd.h"

bool CLobbyWnd::IsShown() const { return false; }
bool CLobbyWnd::IsHostingLANServer() const { return false; }
void CLobbyWnd::OnConnected() {}
void CLobbyWnd::PromptLANServerShutdown() {}
void CLobbyWnd::UpdatePing(const char*, uint32_t) {}
void CLobbyWnd::RememberServer(const char*, uint32_t) {}
void CLobbyWnd::RefreshRows(std::vector<std::unique_ptr<CJoinGameDataHelper>>) {}
CLobbyWnd* FindLobbyWnd() { return nullptr; }
