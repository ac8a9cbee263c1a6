// The interval timer on the engine's performance clock.
#include "client/core/HighResTimer.h"

#include "engine/foundation/PerfClock.h"

void StartHighResTimer(HighResTimer& timer)
{
    timer = HighResTimer{};
    ReadPerformanceFrequency(&timer.frequency);
    // The first interval starts here; without this call the frequency stays 0 and elapsed times
    // read as 0.
    ReadPerformanceCounter(&timer.previous);
    timer.current = timer.previous;
}

double GetElapsedSecondsHighRes(HighResTimer& timer)
{
    ReadPerformanceCounter(&timer.current);
    timer.elapsedTicks = timer.current - timer.previous;
    timer.elapsedSeconds = timer.frequency > 0 ? static_cast<double>(timer.elapsedTicks) / static_cast<double>(timer.frequency) : 0.0;
    // At 10,000,000 ticks per second, 169,000 ticks are 0.0169 seconds and 16 milliseconds.
    timer.elapsedMilliseconds = static_cast<int32_t>(timer.elapsedSeconds * 1000.0);
    // Reusing the same reading leaves no gap between intervals.
    timer.previous = timer.current;
    return timer.elapsedSeconds;
}
