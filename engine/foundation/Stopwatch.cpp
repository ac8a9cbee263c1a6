// Measures the time between successive laps.
#include "engine/foundation/Stopwatch.h"

#include "engine/foundation/PerfClock.h"

Stopwatch::Stopwatch()
{
    ReadPerformanceFrequency(&m_frequency);
    ReadPerformanceCounter(&m_last);
}

double Stopwatch::Lap()
{
    int64_t now = 0;
    ReadPerformanceCounter(&now);
    m_delta = now - m_last;
    m_last = now;
    // A zero frequency gives 0 seconds instead of a division by zero. With 10,000,000 counts per
    // second, 25,000 counts give 0.0025 s, cut to 2 ms.
    m_seconds = m_frequency > 0 ? static_cast<double>(m_delta) / static_cast<double>(m_frequency) : 0.0;
    m_milliseconds = static_cast<uint32_t>(m_seconds * 1000.0);
    return m_seconds;
}
