/*
 * Drives a separate engine against the players' programs and reports how they react. Each attempt
 * starts a fresh engine, pumps its packet passes until an awaited outcome or a time limit, and
 * stops it again. Packets reach the test through Record, which keeps their identifiers in the
 * file-wide g_received; that list is emptied at each start, so attempts must run one after
 * another. Await and AwaitValue only service the step pipe, not the engine.
 */
#include "tests/game/online/match/StrangerPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "platform/raknet/OfflineMessage.h"

namespace match {

namespace {

constexpr uint8_t kWholePacket = 4;

// What the engine passed on since the last start (the first identifier of each packet, a time
// stamp skipped).
std::vector<uint8_t> g_received;

int Record(const MultiplayerPacket* packet)
{
    if (!packet || !packet->data || packet->length == 0) return 0;
    uint8_t identifier = packet->data[0];
    // Index 9 is the byte after the one-byte identifier and an eight-byte time, hence the need for
    // at least ten bytes. A shorter time-stamped packet is recorded under the time stamp's own
    // identifier.
    if (identifier == kPacketTimestamp && packet->length > 9) identifier = packet->data[9];
    g_received.push_back(identifier);
    return 1;
}

bool Received(uint8_t identifier) { return std::find(g_received.begin(), g_received.end(), identifier) != g_received.end(); }

}  // namespace

std::vector<std::vector<uint8_t>> PacketSeeds(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty result instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the packet order the same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<std::vector<uint8_t>> packets;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Two bytes are the minimum because the first is dropped: the rest must not be empty, as
        // SendOutOfBand reads packet[0].
        if (bytes.size() >= 2 && (bytes[0] & kWholePacket)) packets.emplace_back(bytes.begin() + 1, bytes.end());
    }
    return packets;
}

StrangerPeer::StrangerPeer() = default;

StrangerPeer::~StrangerPeer() { StopEngine(); }

bool StrangerPeer::Await(const std::string& step, std::chrono::seconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // Read comes first in the condition, so lines already waiting are filed before the step is
    // looked up. If the other end closes right after telling the step, Read returns false, but the
    // check after the loop still finds it.
    while (m_pipe.Read() && !m_pipe.Heard(step) && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{m_pipe.Input(), POLLIN, 0};
        // Sleeps until input arrives, but at most 100 ms, so that the deadline is looked at again
        // even on a silent pipe.
        poll(&fd, 1, 100);
    }
    if (!m_pipe.Heard(step)) ADD_FAILURE() << "the stranger never heard \"" << step << "\"";
    return m_pipe.Heard(step);
}

std::string StrangerPeer::AwaitValue(const std::string& key, std::chrono::seconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (m_pipe.Read() && !m_pipe.HasValue(key) && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{m_pipe.Input(), POLLIN, 0};
        poll(&fd, 1, 100);
    }
    if (!m_pipe.HasValue(key)) ADD_FAILURE() << "the stranger never heard the value of \"" << key << "\"";
    return m_pipe.Value(key);
}

template <typename Done>
bool StrangerPeer::Pump(Done done, std::chrono::seconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // Packets are handled on this thread, so the condition can change only through ProcessPackets
    // here. It is tested before the first pass, and once more after the loop for an outcome that
    // came with the last one.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        m_engine->ProcessPackets();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

bool StrangerPeer::StartEngine(uint16_t ownPort, const std::string& host, uint16_t hostPort, const std::string& password)
{
    // The old engine must stop before the list is cleared, or its last packets could be taken for
    // answers to the new attempt.
    StopEngine();
    g_received.clear();
    m_engine = std::make_unique<CMultiplayerEngine>();
    m_engine->SetName("StrangerEngine");
    m_engine->SetPacketCallback(&Record);
    m_engine->SetConnectionPassword(password);
    MultiplayerStartupSettings settings;
    settings.role = MultiplayerStartupSettings::Client;
    settings.ports.push_back(ownPort);
    // SendOutOfBand passes an empty host: the engine then runs with no server to connect to.
    if (!host.empty()) settings.AddServer(host.c_str(), hostPort, 0);
    return m_engine->Startup(&settings) != FALSE;
}

void StrangerPeer::StopEngine()
{
    // Makes a second call harmless, which StartEngine and the destructor rely on.
    if (!m_engine) return;
    m_engine->Shutdown(TRUE);
    m_engine.reset();
}

bool StrangerPeer::AskWithPassword(const std::string& host, uint16_t hostPort, uint16_t ownPort, const std::string& password)
{
    if (!StartEngine(ownPort, host, hostPort, password)) return false;
    // Being accepted or giving up ends the wait early as well, so the refusal is asked for again
    // afterwards: only that outcome returns true.
    const bool refused =
        Pump([&] { return m_engine->WasPasswordRefused() || m_engine->HasGivenUp() || Received(kPacketConnectionRequestAccepted); },
             std::chrono::seconds(30)) &&
        m_engine->WasPasswordRefused();
    StopEngine();
    return refused;
}

StrangerPeer::Join StrangerPeer::JoinWith(const std::string& host, uint16_t hostPort, uint16_t ownPort,
                                          const std::string& password, const std::vector<std::vector<uint8_t>>& packets)
{
    Join join;
    if (!StartEngine(ownPort, host, hostPort, password)) return join;
    join.accepted = Pump([&] { return Received(kPacketConnectionRequestAccepted) || m_engine->HasGivenUp(); },
                         std::chrono::seconds(30)) &&
                    Received(kPacketConnectionRequestAccepted);
    if (join.accepted) {
        const RakNet::SystemAddress server = m_engine->GetServerAddress();
        for (const std::vector<uint8_t>& packet : packets)
            join.sent += m_engine->GetPeer()->Send(reinterpret_cast<const char*>(packet.data()), static_cast<int>(packet.size()),
                                                   RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, server, false)
                             ? 1
                             : 0;
        // Either a notice of disconnection or a lost connection counts as closed; if neither comes
        // within 60 seconds, closed stays false.
        join.closed = Pump([&] { return Received(kPacketDisconnectionNotification) || Received(kPacketConnectionLost); },
                           std::chrono::seconds(60));
    }
    StopEngine();
    return join;
}

StrangerPeer::OutOfBand StrangerPeer::SendOutOfBand(const std::string& address, uint16_t ownPort,
                                                    const std::vector<std::vector<uint8_t>>& packets)
{
    OutOfBand result;
    RakNet::SystemAddress target;
    // The address is checked before the engine starts, so one that does not parse or has port 0
    // returns zero counts without opening anything.
    if (!ParseSystemAddress(target, address.c_str(), 0) || target.GetPort() == 0 || !StartEngine(ownPort, "", 0, ""))
        return result;
    // Written by hand: the stranger's own peer refuses to send what no receiver takes out of
    // band, and the players' peers must be seen dropping it.
    RakNet::RakPeer* peer = m_engine->GetPeer();
    int pingRequests = 0;
    for (const std::vector<uint8_t>& packet : packets) {
        RakNet::BitStream datagram;
        RakNet::WriteOfflineHeader(datagram, RakNet::ID_OUT_OF_BAND_INTERNAL);
        datagram.Write(peer->GetMyGUID());
        datagram.Write(packet.data(), packet.size());
        if (peer->SendRawDatagram(reinterpret_cast<const char*>(datagram.GetData()), datagram.GetNumberOfBytesUsed(), target, 0)) {
            ++result.sent;
            // Only requests that were really sent are counted, so the wait below never expects a
            // reply to a failed send. With no request sent, 0 >= 0 holds at once and Pump returns
            // without a pass.
            if (packet[0] == MP_MSG_REQUEST_AVERAGE_PING) ++pingRequests;
        }
    }
    auto answers = [] { return static_cast<int>(std::count(g_received.begin(), g_received.end(), MP_MSG_RETURN_AVERAGE_PING)); };
    Pump([&] { return answers() >= pingRequests; }, std::chrono::seconds(30));
    result.pingsAnswered = answers();
    StopEngine();
    return result;
}

}  // namespace match
