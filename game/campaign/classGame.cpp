// The game controller's campaign half: flags, accessors, the campaign clock and the computer
// opponent's thread.
#include "game/campaign/classGame.h"

#include <cstring>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/SoundManager.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/Preferences.h"
#include "platform/win32/WinUser.h"

namespace {

classGame* g_game = nullptr;

uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

classGame* GetGame() { return g_game; }

bool CreateGame()
{
    if (g_game) return false;
    g_game = new classGame();
    return true;
}

void DestroyGame()
{
    delete g_game;
    g_game = nullptr;
}

const char* GetGameDataTableKey() { return ""; }

classGame::classGame() = default;

classGame::~classGame()
{
    StopAIThread();
    // Threads that outlived their grace period stay allocated: they may still run.
}

uint8_t classGame::SetMultiplayer(int mp, int host)
{
    m_multiplayer = mp ? 1 : 0;
    m_host = (mp && host) ? 1 : 0;
    return m_host;
}

void classGame::SetPlayerList(const std::vector<std::string>& names)
{
    std::lock_guard<std::mutex> guard(m_lobbyLock);
    m_lobbyUsers = names;
}

std::vector<std::string> classGame::GetPlayerList()
{
    std::lock_guard<std::mutex> guard(m_lobbyLock);
    return m_lobbyUsers;
}

void classGame::SetWeekEndFlag(int32_t side, uint8_t on)
{
    if (side == 0 || side == 1) m_weekEndFlags[side] = on;
}

void classGame::SetLeaderAtCheckpoint(int32_t i, uint8_t side)
{
    if (i >= 0 && i < 4) m_leaderAtCheckpoints[i] = side;
}

void classGame::SetCurrentMusicName(const char* name)
{
    std::memset(m_music, 0, sizeof m_music);
    if (name) std::strncpy(m_music, name, sizeof m_music - 1);
}

void classGame::StopAIThread()
{
    CAIThread* thread = m_aiThread;
    if (!thread) return;
    m_aiThread = nullptr;
    thread->StopThread();
    if (thread->IsRunning(kAIStopGraceMs)) {
        // Still running after its grace: ask again and keep the object, which the thread may
        // still be using; it is reclaimed at exit.
        DebugMessage("The computer opponent's thread did not stop within %lu ms; asked again.", kAIStopGraceMs);
        thread->StopThread();
        m_abandonedThreads.push_back(thread);
        return;
    }
    delete thread;
}

void classGame::StartAIThreadIfNeeded()
{
    if (m_aiThread || m_multiplayer) return;
    classWorld* world = GetWorld();
    if (!world) return;
    for (int32_t side = 0; side < 2; ++side) {
        classPlayer* p = world->GetPlayer(side);
        if (p && p->GetController() == 1) {
            m_aiThread = new CAIThread(p);
            // A player who ended the week before the opponent came (a match that goes on
            // against the computer) is not asked again.
            if (IsWeekRequested(1 - side)) m_aiThread->LetPlay(world->GetCurrentWeek());
            m_aiThread->Resume();
            return;
        }
    }
}

void classGame::SetCampaignRunning(int on)
{
    // The main screen says so at each of its refreshes: a campaign that runs already is not
    // started again, or the clock and the opponent the election stopped would come back.
    if (on && m_campaignRunning) return;
    if (m_campaignRunning) m_campaignEnded = on == 0 ? 1 : 0;
    else if (on) m_campaignEnded = 0;
    m_campaignRunning = on ? 1 : 0;
    if (!on && m_multiplayer) {
        m_multiplayer = m_host = 0;
        m_networkMode = 0;
    }
    if (CTurnIncrementProcess* clock = GetTurnIncrementProcess()) clock->SetActive(on != 0);
    if (!on) StopAIThread();
    else StartAIThreadIfNeeded();
}

void classGame::ContinueAgainstComputer()
{
    if (!m_campaignRunning || m_aiThread) return;
    classWorld* world = GetWorld();
    m_requestBlock = 1;
    // The network game is over.
    if (m_engine) m_engine->Shutdown();
    m_campaignEnded = 1;
    m_campaignRunning = 0;
    m_multiplayer = m_host = 0;
    m_networkMode = 0;
    CTurnIncrementProcess* clock = GetTurnIncrementProcess();
    if (clock) clock->SetActive(false);
    StopAIThread();
    if (world) {
        const int32_t other = 1 - static_cast<int32_t>(world->GetActivePlayer());
        if (classPlayer* p = world->GetPlayer(other)) p->SetController(1);
    }
    if (clock) clock->SetTurnBased(1);
    SetCampaignRunning(1);
    m_requestBlock = 0;
}

void classGame::OnPlayerQuitCount()
{
    if (m_playersConnected > 1) --m_playersConnected;
}

bool classGame::IsShowNewsEnabled() const
{
    PrefsFile* prefs = GetPreferences();
    // One default wherever the key is read (a missing key is written back with it): the shipped
    // settings' 1.
    return prefs && prefs->ReadInt("GameOptions", "ShowNews", 1) == 1;
}

bool classGame::IsShowHelpOnStartGame() const
{
    PrefsFile* prefs = GetPreferences();
    return prefs && prefs->ReadInt("GameOptions", "ShowHelpOnStartGame", 0) == 1;
}

bool classGame::AcceptsIssueSyncFrom(bool fromHost) const
{
    // Only a guest takes issue data, and only from its host, before the campaign starts.
    if (!fromHost || !m_multiplayer || m_host) {
        DebugMessage("GAMESYNCISSUEDATA refused: not sent by the host of this game.");
        return false;
    }
    if (m_campaignRunning) {
        DebugMessage("GAMESYNCISSUEDATA refused: a campaign is running.");
        return false;
    }
    return true;
}

bool classGame::CheckIssueSyncRecord(const uint8_t* record, size_t received, bool fromHost, uint32_t& dataLength) const
{
    dataLength = 0;
    if (!record || received < 12) {
        DebugMessage("GAMESYNCISSUEDATA refused: %zu bytes is too short.", received);
        return false;
    }
    if (!AcceptsIssueSyncFrom(fromHost)) return false;
    const uint32_t length = ReadLE32(record + 8);
    if (length > received - 12) {
        DebugMessage("GAMESYNCISSUEDATA refused: length %u exceeds the %zu bytes received.", length, received - 12);
        return false;
    }
    dataLength = length;
    return true;
}

void classGame::QuitFromCampaign()
{
    // The music groups of the campaign (4) and its ambience (2).
    if (SoundManager* sound = GetSoundManager()) {
        sound->StopCategory(4);
        sound->StopCategory(2);
    }
    if (m_campaignRunning) m_campaignEnded = 1;
    m_campaignRunning = 0;
    if (m_multiplayer) {
        m_multiplayer = m_host = 0;
        m_networkMode = 0;
    }
    if (CTurnIncrementProcess* clock = GetTurnIncrementProcess()) clock->SetActive(false);
    StopAIThread();
    // It takes the world lock itself, only round the world's own changes.
    if (classWorld* world = GetWorld()) world->EndCurrentGame();
    if (m_mainWindow) PostMessageA(m_mainWindow, WM_CLOSE, 0, 0);
}

void classGame::SetLobbyFlag(int32_t on)
{
    if (m_lobbyFlag && !on && m_multiplayer) {
        m_multiplayer = m_host = 0;
        if (m_engine) m_engine->Shutdown();
    }
    m_lobbyFlag = on;
}

