// The campaign clock: counts real milliseconds and sends one GAMEMSG_TURN per tick interval,
// moving the week on when its time has run out (real time) or when the players asked for it.
#include "game/shell/CTurnIncrementProcess.h"

#include <vector>

#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"

namespace {

CTurnIncrementProcess* g_clock = nullptr;
SmartPtr<CProcess> g_clockHandle;

void SendTurnRecord(int32_t tick, int32_t week, float fraction)
{
    GameMessage msg;
    MakeGameMessage(GAMEMSG_TURN, msg);
    msg.payload = TurnPayload{week, tick, fraction};
    const std::vector<uint8_t> bytes = WriteGameMessage(msg);
    if (!bytes.empty()) SendHostGameMessage20(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace

CTurnIncrementProcess::CTurnIncrementProcess() : CProcess(4, false) {}

void CTurnIncrementProcess::SetWeekLength(int32_t milliseconds)
{
    m_weekLength = milliseconds;
    m_weekTimeLeft = milliseconds;
}

void CTurnIncrementProcess::SetTickInterval(int32_t milliseconds)
{
    m_tickInterval = milliseconds;
    m_tickCountdown = milliseconds;
}

void CTurnIncrementProcess::SetTurnBased(uint8_t on) { m_turnBased = on; }
void CTurnIncrementProcess::RequestWeekEnd() { m_weekEndRequested = 1; }
void CTurnIncrementProcess::SetGameController(classGame* controller) { m_controller = controller; }
void CTurnIncrementProcess::SetTurnSender(TurnSender sender) { m_sender = std::move(sender); }

void CTurnIncrementProcess::OnInitialize()
{
    if (!m_controller) {
        Kill();
        return;
    }
    m_weekTimeLeft = m_weekLength;
    m_tickCountdown = m_tickInterval;
}

void CTurnIncrementProcess::Send(int32_t tick, int32_t week, float fraction)
{
    m_lastSentTick = tick;
    if (m_sender)
        m_sender(tick, week, fraction);
    else
        SendTurnRecord(tick, week, fraction);
}

void CTurnIncrementProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead() || !m_controller) return;
    // The turn suspension (a campaign being set up, a game handed to the computer) holds the
    // clock: no tick goes out and none of the week's time or a week-end request is used up.
    if (m_controller->AreRequestsBlocked()) return;
    // Frames are short; a longer value than a week is still one step of the clock.
    const int32_t elapsed = ms > 0x3fffffffUL ? 0x3fffffff : static_cast<int32_t>(ms);
    m_tickCountdown -= elapsed;
    const int32_t tick = m_controller->GetGameState() + 1;
    classWorld* world = GetWorld();
    const int32_t week = world ? static_cast<int32_t>(world->GetCurrentWeek()) : 0;

    if (m_turnBased) {
        // Both players asked for the week's end: it goes out at once, its tick the next one as
        // ever; waiting for the tick's time would only hold both of them (up to a tick interval)
        // with nothing to show. The ticks that follow count from here. While the tick sent last
        // is still on its way (a busy message queue) the end waits for the tick's time as ever:
        // at once it would carry the same tick number again.
        if (m_weekEndRequested && (m_tickCountdown <= 0 || tick != m_lastSentTick)) {
            if (m_tickCountdown > 0) m_tickCountdown = 0;
            Send(tick, week + 1, static_cast<float>(tick));
            m_tickCountdown += m_tickInterval;
            m_weekEndRequested = 0;
            return;
        }
        if (m_tickCountdown > 0) return;
        Send(tick, week, static_cast<float>(tick));
        m_tickCountdown += m_tickInterval;
        return;
    }

    m_weekTimeLeft -= elapsed;
    if (m_tickCountdown > 0) return;
    if (m_weekEndRequested && static_cast<float>(m_weekTimeLeft) > 0.1f * static_cast<float>(m_weekLength))
        m_weekTimeLeft = 0;
    if (m_weekTimeLeft > 0) {
        const float fraction =
            m_weekLength > 0 ? 1.0f - static_cast<float>(m_weekTimeLeft) / static_cast<float>(m_weekLength) : 0.0f;
        Send(tick, week, fraction);
        m_tickCountdown += m_tickInterval;
    } else {
        Send(tick, week + 1, 0.0f);
        m_tickCountdown += m_tickInterval;
        m_weekTimeLeft += m_weekLength;
        m_weekEndRequested = 0;
    }
}

CTurnIncrementProcess* GetTurnIncrementProcess() { return g_clock; }

CTurnIncrementProcess* InstallTurnIncrementProcess(classGame* controller, CProcessManager* manager)
{
    if (g_clock) return g_clock;
    auto* clock = new CTurnIncrementProcess();
    clock->SetGameController(controller);
    clock->SetTickInterval(250);
    clock->SetWeekLength(60000);
    clock->SetActive(false);
    g_clockHandle = SmartPtr<CProcess>(clock);
    g_clock = clock;
    if (manager) manager->Attach(g_clockHandle);
    return clock;
}

void ReleaseTurnIncrementProcess(CProcessManager* manager)
{
    if (!g_clock) return;
    if (manager) manager->Remove(g_clockHandle);
    g_clock = nullptr;
    g_clockHandle.Reset();
}
