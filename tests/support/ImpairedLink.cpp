/*
 * The constructor builds the two namespaces and devices step by step and, once all of it stands,
 * starts the thread that runs Carry. That thread reads packets from each device, drops some, and
 * parks the rest with a due time and the opposite device as target until they are written out. The
 * cut methods and the counters are used from other threads, so they share the link state with
 * Carry under m_mutex. The destructor must end the thread before it closes the descriptors the
 * thread polls.
 */
#include "tests/support/ImpairedLink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace bxtest {

// A failed step leaves m_ok false and m_why set and returns without throwing, so the destructor
// still runs and removes whatever had been made.
ImpairedLink::ImpairedLink(const std::string& prefix, const std::string& addressA, const std::string& addressB,
                           Settings settings)
    : m_settings(settings), m_random(settings.seed)
{
    const std::string id = std::to_string(getpid());
    m_names[0] = prefix + id + "a";
    m_names[1] = prefix + id + "b";
    if (geteuid() != 0 || !Run("command -v ip >/dev/null 2>&1") || access("/dev/net/tun", R_OK | W_OK) != 0) {
        m_why = "a user-space link needs root, iproute2 and /dev/net/tun";
        return;
    }
    const std::string addresses[2] = {addressA, addressB};
    for (int i = 0; i < 2; ++i) {
        // Device names of their own, so that two such links may exist at once.
        m_devices[i] = "t" + id + (i == 0 ? "a" : "b");
        if (!Run("ip netns add " + m_names[i])) {
            m_why = "the network namespaces could not be made here";
            return;
        }
        m_tun[i] = open("/dev/net/tun", O_RDWR | O_CLOEXEC | O_NONBLOCK);
        ifreq request{};
        // IFF_NO_PI leaves out the extra header before each packet, so the bytes read from one
        // device can be written to the other unchanged.
        request.ifr_flags = IFF_TUN | IFF_NO_PI;
        std::strncpy(request.ifr_name, m_devices[i].c_str(), IFNAMSIZ - 1);
        if (m_tun[i] < 0 || ioctl(m_tun[i], TUNSETIFF, &request) != 0) {
            m_why = "no TUN device could be made here";
            return;
        }
        // The device keeps its file once moved: this process carries its packets from outside.
        if (!Run("ip link set " + m_devices[i] + " netns " + m_names[i]) ||
            !Run("ip -n " + m_names[i] + " addr add " + addresses[i] + "/24 dev " + m_devices[i]) ||
            !Run("ip -n " + m_names[i] + " link set " + m_devices[i] + " up") ||
            !Run("ip -n " + m_names[i] + " link set lo up")) {
            m_why = "the TUN devices could not be set up in the namespaces";
            return;
        }
    }
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_why = "no pipe";
        return;
    }
    m_ok = true;
    // Started last, so a joinable thread tells the destructor that setup reached its end.
    m_carrier = std::thread([this] { Carry(); });
}

ImpairedLink::~ImpairedLink()
{
    if (m_carrier.joinable()) {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_stop = true;
        }
        // The byte ends a poll at once; without it the thread could sleep for up to 100 ms before
        // seeing m_stop.
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(m_wake[1], &byte, 1);
        m_carrier.join();
    }
    for (int fd : {m_tun[0], m_tun[1], m_wake[0], m_wake[1]})
        if (fd >= 0) close(fd);
    for (const std::string& name : m_names)
        if (!name.empty()) Run("ip netns del " + name + " 2>/dev/null");
}

void ImpairedLink::CutFor(std::chrono::milliseconds outage)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    // A later call replaces the earlier end, even with a sooner one. Held packets are judged when
    // due: with an outage of 100 ms, one due in 200 ms still gets through.
    m_downUntil = Clock::now() + outage;
}

void ImpairedLink::CutForGood()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_downForGood = true;
}

bool ImpairedLink::IsDown() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return DownAt(Clock::now());
}

ImpairedLink::Counts ImpairedLink::GetCounts() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_counts;
}

// Callers hold m_mutex. m_downUntil starts at the clock's epoch, so a new link is up.
bool ImpairedLink::DownAt(Clock::time_point now) const { return m_downForGood || now < m_downUntil; }

void ImpairedLink::Carry()
{
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::uniform_int_distribution<int> jitter(-m_settings.jitterMs, m_settings.jitterMs);
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        int waitMs = 100;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            if (m_stop) return;
            const auto now = Clock::now();
            // Sleep until the earliest due packet, at most 100 ms. Overdue packets are clamped to
            // 0 because a negative timeout would make poll wait without end.
            for (const Held& held : m_held)
                waitMs = std::min<int>(
                    waitMs, static_cast<int>(std::max<int64_t>(
                                0, std::chrono::duration_cast<std::chrono::milliseconds>(held.due - now).count())));
        }
        pollfd fds[3] = {{m_tun[0], POLLIN, 0}, {m_tun[1], POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        poll(fds, 3, waitMs);

        for (int from = 0; from < 2; ++from) {
            // The descriptors are non-blocking, so this drains the device until read has nothing
            // left.
            for (;;) {
                const ssize_t n = read(m_tun[from], buffer.data(), buffer.size());
                if (n <= 0) break;
                std::lock_guard<std::mutex> hold(m_mutex);
                const auto now = Clock::now();
                const uint64_t order = m_nextOrder[from]++;
                if (DownAt(now)) {
                    ++m_counts.cut;
                } else if (share(m_random) < m_settings.loss) {
                    ++m_counts.lost;
                } else {
                    // With 200 and 50 the delay is 150 to 250 ms. A packet read at 0 ms and held
                    // for 250 is overtaken by one read at 10 ms and held for 150, which is due at
                    // 160. The floor of 0 matters when the jitter exceeds the delay.
                    const auto delay = std::chrono::milliseconds(std::max(0, m_settings.delayMs + jitter(m_random)));
                    m_held.push_back(Held{now + delay, order, 1 - from,
                                          std::vector<uint8_t>(buffer.begin(), buffer.begin() + n)});
                }
            }
        }

        std::vector<Held> due;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            const auto now = Clock::now();
            auto firstLater = std::partition(m_held.begin(), m_held.end(), [&](const Held& h) { return h.due <= now; });
            due.assign(std::make_move_iterator(m_held.begin()), std::make_move_iterator(firstLater));
            m_held.erase(m_held.begin(), firstLater);
            // partition does not keep order, so the due packets are sorted by time before they
            // leave.
            std::sort(due.begin(), due.end(), [](const Held& a, const Held& b) { return a.due < b.due; });
            // What is on its way when the link goes down is lost with it.
            const bool down = DownAt(now);
            for (Held& held : due) {
                const int from = 1 - held.to;
                if (down) {
                    ++m_counts.cut;
                    // Empty bytes mark the packet as cut for the write loop below; a read of 0
                    // bytes is never held, so the mark is unambiguous.
                    held.bytes.clear();
                    continue;
                }
                // m_lastDelivered keeps the highest order seen each way. Orders 0, 2, 1, 3 count
                // one reordering, for packet 1, which also counts as carried.
                if (m_anyDelivered[from] && held.order < m_lastDelivered[from])
                    ++m_counts.reordered;
                else
                    m_lastDelivered[from] = held.order;
                m_anyDelivered[from] = true;
                ++m_counts.carried;
            }
        }
        // Writing happens without the mutex, so callers of the cut and count methods do not wait
        // for the devices.
        for (const Held& held : due) {
            if (held.bytes.empty()) continue;
            [[maybe_unused]] const ssize_t written = write(m_tun[held.to], held.bytes.data(), held.bytes.size());
        }
    }
}

bool ImpairedLink::Run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace bxtest
