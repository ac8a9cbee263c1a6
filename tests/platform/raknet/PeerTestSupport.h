// Helpers of the peer's tests: a socket layer that records what the peer sends, and waiting for
// packets.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/OfflineMessage.h"
#include "platform/raknet/RakPeer.h"

namespace raknet_test {

// Real sockets; sends are recorded and, when 'passThrough', also sent.
class CapturingSocketLayer : public RakNet::UdpSocketLayer {
public:
    struct Sent {
        std::string data;
        RakNet::SystemAddress to;
    };
    explicit CapturingSocketLayer(bool passThrough = false) : m_passThrough(passThrough) {}

    int SendTo(int socket, const char* data, size_t length, uint32_t binaryAddress, uint16_t port) override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_sent.push_back(Sent{std::string(data, length), RakNet::SystemAddress(binaryAddress, port)});
        }
        return m_passThrough ? UdpSocketLayer::SendTo(socket, data, length, binaryAddress, port) : 0;
    }
    std::vector<Sent> TakeSent()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<Sent> sent;
        sent.swap(m_sent);
        return sent;
    }

private:
    bool m_passThrough;
    std::mutex m_mutex;
    std::vector<Sent> m_sent;
};

// A whole open-connection request for the protocol version.
inline std::string OpenConnectionRequest(unsigned char version = RakNet::RakPeer::PROTOCOL_VERSION)
{
    RakNet::BitStream request;
    RakNet::WriteOpenConnectionRequest(request, version);
    return std::string(reinterpret_cast<const char*>(request.GetData()), request.GetNumberOfBytesUsed());
}

// The next packet of 'peer', waiting up to 'timeoutMs'; null when none came.
inline RakNet::Packet* WaitForPacket(RakNet::RakPeer& peer, int timeoutMs = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (RakNet::Packet* packet = peer.Receive()) return packet;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
    return nullptr;
}

// Starts 'peer' on one loopback socket on a port the system picks; returns that port (0 on failure).
inline uint16_t StartOnLoopback(RakNet::RakPeer& peer, unsigned maxConnections = 4)
{
    RakNet::SocketDescriptor descriptor(0, "127.0.0.1");
    if (peer.Startup(maxConnections, 5, &descriptor, 1) != RakNet::RAKNET_STARTED) return 0;
    return peer.GetBoundAddress(0).port;
}

} // namespace raknet_test
