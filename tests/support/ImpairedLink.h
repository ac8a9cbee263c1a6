// Two machines on one bad link, made in user space so that it needs no queueing discipline of the
// kernel's: two network namespaces, each with a TUN device holding one IPv4 address on a /24, and
// a thread of this process carrying every IP packet from one device to the other. Seeded, it
// loses a share of the packets, holds each of the others back by a delay with jitter (so that
// packets close together arrive out of order), and can cut the link off entirely for a while or
// for good. Programs address each other by the namespaces' addresses as on a plain link. Needs
// root, iproute2 and /dev/net/tun; ok() is false (and the test skips) where they are missing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace bxtest {

class ImpairedLink {
public:
    struct Settings {
        double loss = 0.10;      // share of packets lost, each way
        int delayMs = 200;       // each packet held back this long ...
        int jitterMs = 50;       // ... give or take up to this much
        uint32_t seed = 1;
    };
    struct Counts {
        uint64_t carried = 0;    // packets delivered
        uint64_t lost = 0;       // dropped by the loss share
        uint64_t cut = 0;        // dropped while the link was down
        uint64_t reordered = 0;  // delivered before a packet read earlier the same way
    };

    ImpairedLink(const std::string& prefix, const std::string& addressA, const std::string& addressB,
                 Settings settings);
    ~ImpairedLink();
    ImpairedLink(const ImpairedLink&) = delete;
    ImpairedLink& operator=(const ImpairedLink&) = delete;

    bool ok() const { return m_ok; }
    const std::string& why() const { return m_why; }
    // The namespace of machine 0 (A) or 1 (B), for starting programs in it.
    const std::string& name(int machine) const { return m_names[machine]; }

    // Every packet dropped from now until the time has passed (the link comes back by itself).
    void CutFor(std::chrono::milliseconds outage);
    // Every packet dropped from now on.
    void CutForGood();
    bool IsDown() const;
    Counts GetCounts() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Held {
        Clock::time_point due;
        uint64_t order;          // reading order, per direction
        int to;                  // the device it leaves by
        std::vector<uint8_t> bytes;
    };

    void Carry();
    bool DownAt(Clock::time_point now) const;
    static bool Run(const std::string& command);

    Settings m_settings;
    std::string m_names[2];
    std::string m_devices[2];
    int m_tun[2] = {-1, -1};
    int m_wake[2] = {-1, -1};   // a pipe that ends the carrier's wait
    bool m_ok = false;
    std::string m_why;

    mutable std::mutex m_mutex;
    std::mt19937 m_random;
    std::vector<Held> m_held;
    uint64_t m_nextOrder[2] = {0, 0};
    uint64_t m_lastDelivered[2] = {0, 0};
    bool m_anyDelivered[2] = {false, false};
    Clock::time_point m_downUntil{};
    bool m_downForGood = false;
    Counts m_counts;
    bool m_stop = false;
    std::thread m_carrier;
};

}  // namespace bxtest
