// Scoped profiling timer: reports the time between construction and destruction to the
// debugger output.
#pragma once

#include <cstdint>
#include <string>

class CTimeBlock {
public:
    explicit CTimeBlock(const char* name);   // the name is kept, not copied
    ~CTimeBlock();

    virtual void Report();
    virtual std::string GetText();
    // "%s %0.2lf%s\n" with the name, the value and the unit (ns, us, ms, s); true when not empty.
    virtual bool FormatResult(double seconds);

    CTimeBlock(const CTimeBlock&) = delete;
    CTimeBlock& operator=(const CTimeBlock&) = delete;

private:
    const char* m_name;
    int64_t m_frequency = 0;
    int64_t m_start = 0;
    int64_t m_last = 0;
    std::string m_text;
};
