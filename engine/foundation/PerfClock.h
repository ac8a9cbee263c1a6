// The clock the engine's timers read: the platform's performance counter and tick count,
// which a test can replace with a clock it drives.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>

struct PerfClockSource {
    bool (*counter)(int64_t* now);          // performance-counter value
    bool (*frequency)(int64_t* perSecond);  // counts per second
    DWORD (*tickCount)();                   // milliseconds since some start
};

// Null restores the platform's clock.
void SetPerfClockSource(const PerfClockSource* source);

bool ReadPerformanceCounter(int64_t* now);
bool ReadPerformanceFrequency(int64_t* perSecond);
DWORD ReadSystemTickCount();
