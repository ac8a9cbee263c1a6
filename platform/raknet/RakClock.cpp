// The monotonic clock and the manual clock for tests.
#include "platform/raknet/RakClock.h"

#include <chrono>

namespace RakNet {

// Supplies real time from the steady clock and a manual clock that threads can move forward
// without a lock.
uint64_t GetTime()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t SystemClock::Now() const { return GetTime(); }

void ManualClock::Set(uint64_t milliseconds)
{
    uint64_t current = m_now.load(std::memory_order_acquire);
    // A failed exchange reloads current, so the loop also ends when another thread has stored a
    // later time: asking for 50 when 80 is stored changes nothing.
    while (milliseconds > current &&
           !m_now.compare_exchange_weak(current, milliseconds, std::memory_order_acq_rel)) {
    }
}

} // namespace RakNet
