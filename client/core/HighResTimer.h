// The interval timer with which the client library's threads pace their loops.
#pragma once

#include <cstdint>

// Owned by the one thread that uses it.
struct HighResTimer {
    int64_t current = 0;              // counter reading of the last call (performance-counter ticks)
    int64_t elapsedTicks = 0;         // ticks between the last two readings
    int64_t frequency = 0;            // ticks per second
    int64_t previous = 0;             // the reading the next interval starts from
    double elapsedSeconds = 0.0;      // of the last interval
    int32_t elapsedMilliseconds = 0;  // of the last interval, truncated toward zero
};

// Fills the frequency and takes the first reading.
void StartHighResTimer(HighResTimer& timer);
// Takes a new reading, stores the interval since the previous one and makes the new reading
// the previous; answers the interval's seconds (0 while the frequency is unknown).
double GetElapsedSecondsHighRes(HighResTimer& timer);
