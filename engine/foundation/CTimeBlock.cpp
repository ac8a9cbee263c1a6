// Scoped profiling timer reporting to the debugger output.
#include "engine/foundation/CTimeBlock.h"

#include "engine/foundation/PerfClock.h"
#include "platform/win32/Debug.h"

#include <cstdio>

// Times a scope: construction takes the start count, and destruction calls Report, which sends the
// time elapsed since then to the debugger output. The name is kept as a pointer, so it must stay
// valid until the block ends.
CTimeBlock::CTimeBlock(const char* name) : m_name(name)
{
    ReadPerformanceFrequency(&m_frequency);
    ReadPerformanceCounter(&m_start);
    m_last = m_start;
}

CTimeBlock::~CTimeBlock()
{
    Report();
    m_text.clear();
}

void CTimeBlock::Report()
{
    ReadPerformanceCounter(&m_last);
    // The start never moves, so a repeated Report gives the total so far.
    const double seconds = m_frequency > 0 ? static_cast<double>(m_last - m_start) / static_cast<double>(m_frequency) : 0.0;
    if (FormatResult(seconds)) OutputDebugStringA(m_text.c_str());
}

std::string CTimeBlock::GetText()
{
    return m_text;
}

bool CTimeBlock::FormatResult(double seconds)
{
    m_text.clear();
    double value = seconds;
    const char* unit = "s";
    if (seconds < 0.000001) {
        value = seconds * 1000000000.0;
        unit = "ns";
    } else if (seconds < 0.001) {
        value = seconds * 1000000.0;
        unit = "us";
    } else if (seconds < 1.0) {
        value = seconds * 1000.0;
        unit = "ms";
    }
    char text[256];
    const int n = std::snprintf(text, sizeof text, "%s %0.2lf%s\n", m_name ? m_name : "", value, unit);
    // snprintf returns the length it wanted, which a long name can push past the buffer; the copy
    // is then capped at 255 characters.
    if (n > 0) m_text.assign(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
    return !m_text.empty();
}
