// The clock the engine's timers read: the platform's, or one a test drives.
#include "engine/foundation/PerfClock.h"

#include "platform/win32/Time.h"

#include <atomic>

namespace {
// Gives the timers one place to read time from, either an installed source or the platform. Only
// the pointer is kept, so a source must outlive its use.
std::atomic<const PerfClockSource*> g_source{nullptr};
}  // namespace

void SetPerfClockSource(const PerfClockSource* source)
{
    g_source.store(source);
}

bool ReadPerformanceCounter(int64_t* now)
{
    if (!now) return false;
    const PerfClockSource* source = g_source.load();
    // Each function is replaced separately: a null member falls back to the platform, while a
    // failure of an installed one is returned as it is.
    if (source && source->counter) return source->counter(now);
    LARGE_INTEGER value{};
    if (!QueryPerformanceCounter(&value)) return false;
    *now = value.QuadPart;
    return true;
}

bool ReadPerformanceFrequency(int64_t* perSecond)
{
    if (!perSecond) return false;
    const PerfClockSource* source = g_source.load();
    if (source && source->frequency) return source->frequency(perSecond);
    LARGE_INTEGER value{};
    if (!QueryPerformanceFrequency(&value)) return false;
    *perSecond = value.QuadPart;
    return true;
}

DWORD ReadSystemTickCount()
{
    const PerfClockSource* source = g_source.load();
    if (source && source->tickCount) return source->tickCount();
    return GetTickCount();
}
