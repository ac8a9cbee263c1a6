// Measures the time between successive laps (the engine's polling threads).
#pragma once

#include <cstdint>

class Stopwatch {
public:
    Stopwatch();

    double Lap();                               // seconds since the previous lap (or construction)
    double GetLastSeconds() const { return m_seconds; }
    uint32_t GetLastMilliseconds() const { return m_milliseconds; }

private:
    int64_t m_last = 0;
    int64_t m_delta = 0;
    int64_t m_frequency = 0;
    double m_seconds = 0.0;
    uint32_t m_milliseconds = 0;
};
