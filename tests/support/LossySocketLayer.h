// A socket layer for tests of the reliable-UDP peer: it wraps another layer and, seeded, drops,
// duplicates, reorders and delays the datagrams sent through it; delayed ones leave on time from
// a thread of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/SocketLayer.h"

namespace bx_test {

// One mutex covers the settings, the random draws, the held datagrams and the counters, and it is
// also held while datagrams are passed to the inner layer's SendTo. Held ones are released from
// three places: the thread, SendTo and Receive.
class LossySocketLayer : public RakNet::SocketLayer {
public:
    struct Settings {
        double drop = 0;          // share of datagrams lost
        double duplicate = 0;     // share sent twice
        double delay = 0;         // share held back (and so reordered)
        unsigned maxDelayMs = 20; // longest hold
        uint32_t seed = 1;
    };

    // Without an inner layer the object's own UDP layer is used. A layer passed in is not owned
    // and must outlive this object.
    explicit LossySocketLayer(Settings settings, RakNet::SocketLayer* inner = nullptr)
        : m_settings(settings), m_inner(inner ? inner : &m_udp), m_random(settings.seed),
          m_releaser([this] { ReleaseLoop(); })
    {
    }
    // Datagrams still held and not yet due when the thread ends are discarded.
    ~LossySocketLayer() override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_releaser.join();
    }

    // Every datagram is lost while set (a system gone silent).
    void SetSilent(bool silent)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_silent = silent;
    }
    // Applies to later sends: due times already drawn stay, and the seed is not used again because
    // m_random is seeded only in the constructor.
    void SetSettings(const Settings& settings)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_settings = settings;
    }
    uint64_t Dropped() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_dropped;
    }
    // Counts calls of SendTo, including dropped and held datagrams; a duplicate adds nothing.
    uint64_t Sent() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_sent;
    }
    size_t LargestDatagram() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_largest;
    }

    int CreateBoundSocket(uint16_t port, const char* hostAddress) override
    {
        return m_inner->CreateBoundSocket(port, hostAddress);
    }
    // The shares apply one after another. With drop 0.1, delay 0.2 and duplicate 0.5, about 100 of
    // 1000 datagrams are dropped, 180 of the other 900 are held, and 360 of the 720 sent at once
    // go out twice. Dropped and held datagrams return 0; otherwise the result is that of the first
    // inner send.
    int SendTo(int socket, const char* data, size_t length, uint32_t binaryAddress, uint16_t port) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        ++m_sent;
        m_largest = std::max(m_largest, length);
        std::uniform_real_distribution<double> unit(0, 1);
        int result = 0;
        if (m_silent || unit(m_random) < m_settings.drop) {
            ++m_dropped;
        } else if (unit(m_random) < m_settings.delay) {
            // The lower bound of 1 keeps the range valid when maxDelayMs is 0.
            std::uniform_int_distribution<unsigned> hold(1, std::max(1u, m_settings.maxDelayMs));
            // The bytes are copied because the caller's buffer need not outlast this call.
            m_held.push_back(Held{std::string(data, length), socket, binaryAddress, port,
                                  now + std::chrono::milliseconds(hold(m_random))});
        } else {
            result = m_inner->SendTo(socket, data, length, binaryAddress, port);
            if (unit(m_random) < m_settings.duplicate) m_inner->SendTo(socket, data, length, binaryAddress, port);
        }
        // Runs after the new datagram has gone, so an older one that is due now leaves behind it.
        ReleaseDue(now);
        return result;
    }
    int Receive(int socket, RakNet::RakPeer* peer, unsigned socketIndex, int& error) override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            ReleaseDue(std::chrono::steady_clock::now());
        }
        // The mutex is free again here, so however long the inner call takes, senders and the
        // release thread carry on.
        return m_inner->Receive(socket, peer, socketIndex, error);
    }
    int GetWaitDescriptor(int socket) override { return m_inner->GetWaitDescriptor(socket); }
    bool GetBoundAddress(int socket, RakNet::SystemAddress& address) override
    {
        return m_inner->GetBoundAddress(socket, address);
    }
    void CloseSocket(int socket) override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // Held datagrams of this socket go first: the system may give the same number to a new
            // socket, and a late release would then leave through the wrong one.
            std::vector<Held> kept;
            for (Held& held : m_held)
                if (held.socket != socket) kept.push_back(std::move(held));
            m_held.swap(kept);
        }
        m_inner->CloseSocket(socket);
    }

private:
    struct Held {
        std::string data;
        int socket;
        uint32_t address;
        uint16_t port;
        std::chrono::steady_clock::time_point due;
    };
    // Held datagrams leave on time, as a slow path would deliver them.
    void ReleaseLoop()
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        while (!m_stop) {
            // The wait gives up the mutex, so senders get in between passes. An early wake-up does
            // no harm, as ReleaseDue checks each due time.
            m_wake.wait_for(guard, std::chrono::milliseconds(1));
            ReleaseDue(std::chrono::steady_clock::now());
        }
    }
    // The caller holds m_mutex. Datagrams due in the same pass leave in the order they were held,
    // not by due time: with A due at 15 and B at 5, a pass at 16 sends A first, while one at 10
    // sends B alone.
    void ReleaseDue(std::chrono::steady_clock::time_point now)
    {
        for (size_t i = 0; i < m_held.size();) {
            if (m_held[i].due <= now) {
                m_inner->SendTo(m_held[i].socket, m_held[i].data.data(), m_held[i].data.size(), m_held[i].address,
                                m_held[i].port);
                // Erasing moves the next entry to position i, so i stays where it is.
                m_held.erase(m_held.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }

    Settings m_settings;
    RakNet::UdpSocketLayer m_udp;
    RakNet::SocketLayer* m_inner;
    mutable std::mutex m_mutex;
    std::mt19937 m_random;
    std::vector<Held> m_held;
    bool m_silent = false;
    uint64_t m_dropped = 0;
    uint64_t m_sent = 0;
    size_t m_largest = 0;
    bool m_stop = false;
    std::condition_variable m_wake;
    std::thread m_releaser;     // last: starts once everything else is made
};

} // namespace bx_test
