// The online screens and bridge as the online processes' test sees them: a lobby window that
// records the rows handed to it, no bridge.
#include "tests/game/shell/OnlineProcessStandIns.h"

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "game/online/CLobbyWnd.h"
#include "game/online/CTidewellReactor.h"
#include "tests/game/shell/ShellWindowFill.h"

namespace onlineprocessstandins {
Lobby g_lobby;
}  // namespace onlineprocessstandins

using onlineprocessstandins::g_lobby;

int32_t CTidewellReactor::GetPlayerAchievements(std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::PostAchievements(const std::vector<uint32_t>&) { return 0; }
int32_t CTidewellReactor::CancelGame() { return 0; }
CTidewellReactor* GetTidewellReactor() { return nullptr; }
CTidewellReactor* FindTidewellReactor() { return nullptr; }
std::string CTidewellReactor::GetGameHostName() const { return std::string(); }

bool CLobbyWnd::IsShown() const { return g_lobby.exists; }
bool CLobbyWnd::IsHostingLANServer() const { return false; }
void CLobbyWnd::OnConnected() {}
void CLobbyWnd::PromptLANServerShutdown() {}
void CLobbyWnd::UpdatePing(const char*, uint32_t) {}
void CLobbyWnd::RememberServer(const char*, uint32_t) {}
void CLobbyWnd::RefreshRows(std::vector<std::unique_ptr<CJoinGameDataHelper>> rows)
{
    std::vector<std::string> names;
    for (const auto& row : rows) names.emplace_back(row->GetData().gameName);
    g_lobby.refreshes.push_back(std::move(names));
}
CLobbyWnd* FindLobbyWnd()
{
    // The window itself is never built here: the stand-ins above touch none of its members.
    alignas(CLobbyWnd) static unsigned char lobby[sizeof(CLobbyWnd)];
    return g_lobby.exists ? reinterpret_cast<CLobbyWnd*>(lobby) : nullptr;
}

namespace {
// The program fills in the shell's table at its start-up; here with the stand-ins above.
const bool g_lobbyLinked = (shellwindowfill::Lobby(), true);
}  // namespace
