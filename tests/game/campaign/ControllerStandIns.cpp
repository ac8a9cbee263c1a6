// Stand-ins for the screens, the lobby, the online bridge and the scheduled processes that the
// game controller's keyboard commands, connection handling and campaign schedules call; each
// records what it was asked.
#include "tests/game/campaign/ControllerStandIns.h"

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "game/online/CLobbyWnd.h"
#include "game/online/CTidewellReactor.h"
#include "game/map/CMapDisplay.h"
#include "game/screens/CMainWnd.h"
#include "game/shell/StateDetailsPopup.h"
#include "game/shell/CInterviewProcess.h"
#include "game/shell/CPoliticalActivistProcess.h"
#include "tests/game/shell/ShellWindowFill.h"

namespace controllerstandins {
std::vector<ScheduledActivist> g_activists;
std::vector<ScheduledInterview> g_interviews;
MainScreen g_main;
Lobby g_lobby;
}  // namespace controllerstandins

using namespace controllerstandins;

CSaveProcess::CSaveProcess(int type) : CProcess(type) {}
bool CSaveProcess::Save(SaveWriter&) { return false; }
bool CSaveProcess::Load(SaveReader&) { return false; }

CInterviewProcess::CInterviewProcess() : CSaveProcess(kProcessType) {}
CInterviewProcess::~CInterviewProcess() = default;
void CInterviewProcess::Set(int32_t week, int32_t state, int32_t side, const char* secondText, const char* forumName)
{
    m_week = week;
    m_state = state;
    m_side = side;
    m_secondText = secondText ? secondText : "";
    m_forumName = forumName ? forumName : "";
    g_interviews.push_back({week, state, side, m_secondText, m_forumName});
}
void CInterviewProcess::OnUpdate(unsigned long ms) { CProcess::OnUpdate(ms); }
bool CInterviewProcess::Save(SaveWriter&) { return false; }
bool CInterviewProcess::Load(SaveReader&) { return false; }

CPoliticalActivistProcess::CPoliticalActivistProcess() : CSaveProcess(kProcessType) {}
CPoliticalActivistProcess::~CPoliticalActivistProcess() = default;
void CPoliticalActivistProcess::Set(int32_t startWeek, int32_t state, int32_t activistType)
{
    m_startWeek = startWeek;
    m_state = state;
    m_type = activistType;
    g_activists.push_back({startWeek, state, activistType});
}
void CPoliticalActivistProcess::OnUpdate(unsigned long ms) { CProcess::OnUpdate(ms); }
bool CPoliticalActivistProcess::Save(SaveWriter&) { return false; }
bool CPoliticalActivistProcess::Load(SaveReader&) { return false; }

bool CMainWnd::IsShown() const { return g_main.shown; }
int32_t CMainWnd::SetMapMode(uint32_t mode)
{
    g_main.mapModes.push_back(static_cast<int32_t>(mode));
    return 1;
}
void CMainWnd::SetMapViewButton(uint32_t mode) { g_main.viewButtons.push_back(static_cast<int32_t>(mode)); }
int32_t CMainWnd::GetSelectedState() const { return g_main.selectedState; }
void CMainWnd::ToggleChatBox(int32_t balloon) { g_main.chatBalloons.push_back(balloon); }
CMainWnd* FindMainWnd()
{
    // The screen itself is never built here: the stand-ins above answer for its operations and
    // touch none of its members, so a place of its size is all they are called on.
    alignas(CMainWnd) static unsigned char window[sizeof(CMainWnd)];
    return g_main.exists ? reinterpret_cast<CMainWnd*>(window) : nullptr;
}

// No map display exists in these tests.
void MapDisplaySelectState(int32_t, bool) {}

void QueueStateDetailsPopup(int32_t state, classPlayer* viewer) { g_main.stateDetails.push_back({state, viewer}); }

#ifndef BX_REAL_LOBBY
bool CLobbyWnd::IsShown() const { return g_lobby.shown; }
bool CLobbyWnd::IsHostingLANServer() const { return g_lobby.hostingLAN; }
void CLobbyWnd::OnConnected() { ++g_lobby.connections; }
void CLobbyWnd::PromptLANServerShutdown() { ++g_lobby.prompts; }
void CLobbyWnd::UpdatePing(const char*, uint32_t) {}
void CLobbyWnd::RememberServer(const char*, uint32_t) {}
void CLobbyWnd::RefreshRows(std::vector<std::unique_ptr<CJoinGameDataHelper>>) {}
CLobbyWnd* FindLobbyWnd()
{
    // The window itself is never built here: the stand-ins above touch none of its members.
    alignas(CLobbyWnd) static unsigned char window[sizeof(CLobbyWnd)];
    return g_lobby.exists ? reinterpret_cast<CLobbyWnd*>(window) : nullptr;
}
#endif

namespace {
// The program fills in the shell's table at its start-up; here with the stand-ins above (or the
// real lobby).
const bool g_windowsLinked = (shellwindowfill::MainScreenKeys(), shellwindowfill::Lobby(), true);
}  // namespace

// The campaign's bridge stand-in (WorldStandIns.cpp) reports no bridge; these complete it.
std::string CTidewellReactor::GetGameHostName() const { return {}; }


void controllerstandins::Reset()
{
    g_activists.clear();
    g_interviews.clear();
    g_main = MainScreen();
    g_lobby = Lobby();
}
