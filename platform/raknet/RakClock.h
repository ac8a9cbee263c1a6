// Time for the peer: a monotonic millisecond clock, and the clock object each peer reads, which
// a test can replace to drive every interval and time-out of the peer and its plugins.
#pragma once

#include <atomic>
#include <cstdint>

namespace RakNet {

// Milliseconds of the system's monotonic clock (never goes back; unrelated to calendar time).
uint64_t GetTime();

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds; never smaller than an earlier answer. Called from any thread.
    virtual uint64_t Now() const = 0;
};

// GetTime().
class SystemClock : public Clock {
public:
    uint64_t Now() const override;
};

// A clock that moves only when told to: for tests.
class ManualClock : public Clock {
public:
    explicit ManualClock(uint64_t start = 0) : m_now(start) {}
    uint64_t Now() const override { return m_now.load(std::memory_order_acquire); }
    void Advance(uint64_t milliseconds) { m_now.fetch_add(milliseconds, std::memory_order_acq_rel); }
    // Setting a time earlier than the current one is ignored: a clock never goes back.
    void Set(uint64_t milliseconds);

private:
    std::atomic<uint64_t> m_now;
};

} // namespace RakNet
