// Helpers of the multiplayer engine's tests: captured log lines, free ports, packets pushed into
// an engine's peer and waiting for a condition.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/DebugLog.h"

namespace mp_test {

// Every time-stamped log line while it lives.
class LogCapture {
public:
    LogCapture()
    {
        SetDebugLogPath("");   // lines are written, no file opens
        SetConsoleEchoStream(&m_stream);
        SetConsoleDebugEcho(true);
    }
    ~LogCapture()
    {
        SetConsoleDebugEcho(false);
        SetConsoleEchoStream(nullptr);
        SetDebugLogPath(static_cast<const char*>(nullptr));
    }
    std::string Text() const { return m_stream.str(); }
    bool Has(const std::string& text) const { return Text().find(text) != std::string::npos; }
    size_t Count(const std::string& text) const
    {
        const std::string all = Text();
        size_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    void Clear() { m_stream.str(""); }

private:
    std::ostringstream m_stream;
};

// A UDP port nobody holds right now.
inline uint16_t FreeUdpPort()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(s);
    return ntohs(a.sin_port);
}

// Pushes a packet of these bytes into the engine's receive queue as if it came from 'from'.
inline void Inject(CMultiplayerEngine& engine, const std::vector<uint8_t>& bytes,
                   RakNet::SystemAddress from = RakNet::SystemAddress(htonl(0x7F000001), 4000), uint16_t index = 0)
{
    RakNet::Packet* packet = engine.GetPeer()->AllocatePacket(static_cast<unsigned>(bytes.size()));
    if (!bytes.empty()) std::memcpy(packet->data, bytes.data(), bytes.size());
    packet->length = static_cast<uint32_t>(bytes.size());
    packet->bitSize = packet->length * 8;
    packet->systemAddress = from;
    packet->systemIndex = index;
    engine.GetPeer()->PushBackPacket(packet, false);
}

// Runs 'step' until 'done' holds or the bound passes.
inline bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step = {}, int boundMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (std::chrono::steady_clock::now() < end) {
        if (step) step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Time-stamped message bytes: 25, eight time bytes, identifier, body.
inline std::vector<uint8_t> Stamped(uint8_t identifier, const std::vector<uint8_t>& body = {})
{
    std::vector<uint8_t> bytes = {25, 0, 0, 0, 0, 0, 0, 0, 1, identifier};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

} // namespace mp_test
