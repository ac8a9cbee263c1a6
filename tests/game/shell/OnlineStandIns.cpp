// Stand-ins of the online-service bridge and the lobby window for the shell's tests: no online
// game runs in them and no lobby is shown.
#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "game/online/CLobbyWnd.h"
#include "game/online/CTidewellReactor.h"

int32_t CTidewellReactor::GetPlayerAchievements(std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::CancelGame() { return 0; }
bool CTidewellReactor::IsHosting() const { return false; }
bool CTidewellReactor::HasJoined() const { return false; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
CTidewellReactor* FindTidewellReactor() { return nullptr; }
std::string CTidewellReactor::GetGameHostName() const { return std::string(); }

// No lobby window: a local-network connection takes the controller's own path.

bool CLobbyWnd::IsShown() const { return false; }
bool CLobbyWnd::IsHostingLANServer() const { return false; }
void CLobbyWnd::OnConnected() {}
void CLobbyWnd::PromptLANServerShutdown() {}
void CLobbyWnd::UpdatePing(const char*, uint32_t) {}
void CLobbyWnd::RememberServer(const char*, uint32_t) {}
void CLobbyWnd::RefreshRows(std::vector<std::unique_ptr<CJoinGameDataHelper>>) {}
CLobbyWnd* FindLobbyWnd() { return nullptr; }
