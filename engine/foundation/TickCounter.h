// Turns elapsed performance-counter time into discrete ticks at a chosen rate.
#pragma once

#include "engine/foundation/SBLinkedList.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>

class EventSem;

// Use: construct, InitializeTiming, choose the mode, set a rate, ResetTick; then regularly
// UpdateAll and, when IsTickPending, do the periodic work and ResetTick (or ClearTick). Counters
// linked after this one (through the list link) are updated by its UpdateAll. A counter
// belongs to one thread.
class TickCounter : public SBLinkedList {
public:
    static constexpr DWORD kDefaultRate = 30;
    static constexpr DWORD kCountdownCalls = 150;

    explicit TickCounter(int useEvent);
    ~TickCounter() override;

    void InitializeTiming();
    // true: event mode (a posted EventSem); false: counting mode (a pending count).
    void SetUseEvent(int useEvent);
    // E_INVALIDARG (logged, nothing changed) for a rate of 0.
    HRESULT SetTickRate(unsigned long rate);
    void SetSecondsPerTick(float seconds);
    void UpdateAll();
    int IsTickPending();
    void PostTick();
    void ClearTick();
    void ResetTick();
    unsigned long QuerySystemTick();
    void StartTickRateSetCountdown();
    void CancelTickRateSetCountdown();
    void CheckTickCountdown(unsigned long now);

    DWORD GetTickRate() const { return m_tickRate; }
    DWORD GetPendingCount() const { return m_pending; }
    int64_t GetInterval() const { return m_interval; }
    int64_t GetNextTick() const { return m_nextTick; }
    bool IsCountingMode() const { return (m_modeFlags & 1u) != 0; }

    // The performance-counter frequency read by the last InitializeTiming.
    static int64_t GetFrequency();

private:
    void ApplyRate(DWORD rate);

    DWORD m_startTick = 0;
    DWORD m_tickRate = kDefaultRate;
    DWORD m_countdown = 0;
    DWORD m_countdownStart = 0;
    EventSem* m_event = nullptr;
    DWORD m_modeFlags = 0;
    DWORD m_pending = 0;
    int64_t m_interval = 0;
    int64_t m_nextTick = 0;
};
