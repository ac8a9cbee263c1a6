// Turns elapsed performance-counter time into discrete ticks at a chosen rate.
#include "engine/foundation/TickCounter.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/EventSem.h"
#include "engine/foundation/PerfClock.h"

#include <atomic>

namespace {
// Posts one tick for each interval the performance counter has passed since m_nextTick, either as
// a count in m_pending or through an EventSem, as bit 0 of m_modeFlags decides. All counters share
// this frequency, which InitializeTiming stores and the rate setters turn into m_interval.
// InitializeTiming also zeroes the interval, so it has to run before a rate is chosen. UpdateAll
// serves its own counter and those linked after it, and the owner then polls IsTickPending and
// clears.
std::atomic<int64_t> g_frequency{0};
}  // namespace

int64_t TickCounter::GetFrequency()
{
    return g_frequency.load();
}

TickCounter::TickCounter(int useEvent)
{
    SetUseEvent(useEvent);
}

TickCounter::~TickCounter()
{
    SetUseEvent(0);
}

void TickCounter::InitializeTiming()
{
    int64_t frequency = 0;
    if (ReadPerformanceFrequency(&frequency)) g_frequency.store(frequency);
    else DebugMessage("*** QueryPerformanceFrequency returned FALSE ***");
    int64_t now = 0;
    ReadPerformanceCounter(&now);
    m_nextTick = now;
    m_interval = 0;
    m_pending = 0;
    m_startTick = ReadSystemTickCount();
}

void TickCounter::SetUseEvent(int useEvent)
{
    if (useEvent) {
        m_modeFlags &= ~1u;
        delete m_event;
        m_event = new EventSem();
    } else {
        m_modeFlags |= 1u;
        delete m_event;
        m_event = nullptr;
    }
}

void TickCounter::ApplyRate(DWORD rate)
{
    // The rate must not be 0, which both callers ensure. A frequency of 10000000 at rate 30 gives
    // 333333 counts, the fraction being dropped. m_nextTick stays as it was, so the old due time
    // holds until ResetTick.
    m_interval = g_frequency.load() / static_cast<int64_t>(rate);
    m_tickRate = rate;
    m_pending = 0;
}

HRESULT TickCounter::SetTickRate(unsigned long rate)
{
    if (rate == 0 || rate > 0xFFFFFFFFul) {
        DebugMessage("TickCounter::SetTickRate: refused a rate of %lu ticks per second", rate);
        return E_INVALIDARG;
    }
    ApplyRate(static_cast<DWORD>(rate));
    return S_OK;
}

void TickCounter::SetSecondsPerTick(float seconds)
{
    const double interval = static_cast<double>(g_frequency.load()) * static_cast<double>(seconds);
    // Negative, NaN or absurd values give no interval (a tick on every update) instead of
    // undefined behaviour in the conversion.
    m_interval = (interval >= 0.0 && interval < 9.2e18) ? static_cast<int64_t>(interval) : 0;
    m_pending = 0;
    m_tickRate = 0;
}

void TickCounter::UpdateAll()
{
    int64_t now = 0;
    ReadPerformanceCounter(&now);
    for (SBLinkedList* node = this; node; node = node->GetNext()) {
        auto* counter = static_cast<TickCounter*>(node);
        if (counter->m_interval <= 0) {
            counter->m_nextTick = now;
            counter->PostTick();
            continue;
        }
        if (now <= counter->m_nextTick) continue;
        // Every whole interval that has passed posts its own tick.
        do {
            // With m_nextTick at 1000, an interval of 100 and now at 1250, three ticks are posted
            // and m_nextTick ends at 1300.
            counter->m_nextTick += counter->m_interval;
            counter->PostTick();
        } while (now > counter->m_nextTick);
    }
}

int TickCounter::IsTickPending()
{
    if (m_modeFlags & 1u) return m_pending != 0;
    return m_event ? m_event->IsPosted() : FALSE;
}

void TickCounter::PostTick()
{
    if (m_modeFlags & 1u) ++m_pending;
    else if (m_event) m_event->Post();
}

void TickCounter::ClearTick()
{
    if (m_modeFlags & 1u) m_pending = 0;
    else if (m_event) m_event->Reset();
}

void TickCounter::ResetTick()
{
    ClearTick();
    int64_t now = 0;
    ReadPerformanceCounter(&now);
    // The next tick is due one full interval from now, so intervals missed before this call are
    // dropped.
    m_nextTick = now + m_interval;
}

unsigned long TickCounter::QuerySystemTick()
{
    // The 32-bit difference survives a wrap: a start of 0xFFFFFFF0 and a reading of 0x10 give 32.
    return static_cast<DWORD>(ReadSystemTickCount() - m_startTick);
}

void TickCounter::StartTickRateSetCountdown()
{
    m_countdown = kCountdownCalls;
    m_countdownStart = 0;
}

void TickCounter::CancelTickRateSetCountdown()
{
    m_countdown = 0;
}

void TickCounter::CheckTickCountdown(unsigned long now)
{
    if (m_countdown == 0) return;
    // Until a nonzero start time is held, a call only records it and uses up none of the
    // countdown.
    if (m_countdownStart == 0) {
        m_countdownStart = static_cast<DWORD>(QuerySystemTick());
        return;
    }
    if (--m_countdown != 0) return;
    DWORD rate = static_cast<DWORD>(static_cast<DWORD>(now) - m_countdownStart) / kCountdownCalls;
    if (rate < kDefaultRate) rate = kDefaultRate;
    ApplyRate(rate);
}
