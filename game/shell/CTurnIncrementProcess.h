// The campaign clock process: one GAMEMSG_TURN per tick interval, moving the week on in real
// time or, in turn-based mode, only when the players ask for it.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/CProcessManager.h"

class classGame;

// CProcess::SetActive pauses and resumes the clock. Main thread only (the process manager's).
class CTurnIncrementProcess : public CProcess {
public:
    // Where the turn records go; the default sends GAMEMSG_TURN through the host-scope sender.
    using TurnSender = std::function<void(int32_t tick, int32_t week, float fraction)>;

    CTurnIncrementProcess();        // process type 4, inactive, all fields 0
    void SetWeekLength(int32_t milliseconds);
    void SetTickInterval(int32_t milliseconds);
    void SetTurnBased(uint8_t on);
    void RequestWeekEnd();
    void SetGameController(classGame* controller);

    // Turn clock.
    void OnUpdate(unsigned long ms) override;
    void OnInitialize() override;
    void SetTurnSender(TurnSender sender);
    int32_t GetWeekLength() const { return m_weekLength; }
    int32_t GetTickInterval() const { return m_tickInterval; }
    int32_t GetTickCountdown() const { return m_tickCountdown; }
    int32_t GetWeekTimeLeft() const { return m_weekTimeLeft; }
    bool IsTurnBased() const { return m_turnBased != 0; }
    bool IsWeekEndRequested() const { return m_weekEndRequested != 0; }

private:
    void Send(int32_t tick, int32_t week, float fraction);

    int32_t m_weekLength = 0;
    int32_t m_tickInterval = 0;
    int32_t m_tickCountdown = 0;
    int32_t m_weekTimeLeft = 0;
    uint8_t m_turnBased = 0;
    uint8_t m_weekEndRequested = 0;
    int32_t m_lastSentTick = 0;   // equal to the tick to send while the last one is not applied yet
    classGame* m_controller = nullptr;
    TurnSender m_sender;
};

// The one clock of the process, null before game initialisation.
CTurnIncrementProcess* GetTurnIncrementProcess();
// Game initialisation: creates the clock (250 ms ticks, 60000 ms weeks, inactive) for the
// controller and attaches it to the manager; a second call returns the first clock.
CTurnIncrementProcess* InstallTurnIncrementProcess(classGame* controller, CProcessManager* manager);
// Detaches and drops the clock (shut-down).
void ReleaseTurnIncrementProcess(CProcessManager* manager);
