// The facilitator availability check: version ping, the wait, and the readers of the answers.
#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"

#include <algorithm>
#include <new>

#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/multiplayer/MultiplayerMessages.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/raknet/BitStream.h"
#include "platform/raknet/MessageIdentifiers.h"
#include "platform/win32/Synch.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"

namespace {

// Asks one server, or a list of them, for its free connections with an out-of-band version ping
// and waits for the reply. The constructors pick the binding address and start a one-connection
// engine whose packet handler is the helper itself; Check then sends the pings and polls the
// engine. Replies travel through HandleEnginePacket and HandlePacket to TakeAnswer, which stores
// the count and the sender's address and sets m_done, the flag that ends the loop in Check. The
// two free functions at the end each build a helper for a single call.
constexpr const char16_t* kEngineName = u"GetAvailableConnectionsEngine";
constexpr const char16_t* kEngineVersion = u"1.10.33";

// Leading decimal digits of the text; none gives 0; a number past 32 bits is cut to the
// largest count (logged).
uint32_t ReadDecimalCount(const char* text, size_t length)
{
    uint64_t value = 0;
    bool clamped = false;
    for (size_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // Cutting back inside the loop keeps the 64-bit value from overflowing on a long run of
        // digits: 4294967296 becomes 4294967295, and a further 9 gives 42949672959, which is cut
        // again.
        if (value > 0xFFFFFFFFull) {
            value = 0xFFFFFFFFull;
            clamped = true;
        }
    }
    if (clamped) TimeStampedDebugMessage("Server count past 32 bits; taken as %lu", 0xFFFFFFFFul);
    return static_cast<uint32_t>(value);
}

} // namespace

CCheckForAvailableConnectionsHelper::CCheckForAvailableConnectionsHelper(const std::u16string& host, uint32_t port)
{
    // The binding address is chosen before CreateEngine, because that call already starts the
    // engine.
    ApplyMultipleIPProtection();
    SetServer(host, port);
    CreateEngine();
}

CCheckForAvailableConnectionsHelper::CCheckForAvailableConnectionsHelper(const std::vector<std::u16string>& hosts,
                                                                         const std::vector<uint32_t>& ports,
                                                                         uint32_t required)
    : m_hosts(hosts), m_ports(ports), m_required(required), m_list(true)
{
    ApplyMultipleIPProtection();
    CreateEngine();
}

CCheckForAvailableConnectionsHelper::~CCheckForAvailableConnectionsHelper()
{
    // The engine holds this object as its packet handler, so it is shut down while the helper's
    // members still exist.
    if (m_engine) m_engine->Shutdown(TRUE);
}

void CCheckForAvailableConnectionsHelper::CreateEngine()
{
    // A failed allocation leaves m_engine null instead of throwing; Check tests for that, and for
    // an engine that did not start, and then returns 0.
    m_engine.reset(new (std::nothrow) CMultiplayerEngine());
    if (!m_engine) return;
    m_engine->SetName(kEngineName);
    m_engine->SetVersion(kEngineVersion);
    m_engine->SetPacketHandler(this);
    MultiplayerStartupSettings settings;
    settings.role = MultiplayerStartupSettings::Client;
    settings.maximumConnections = 1;
    if (!m_engine->Startup(&settings))
        TimeStampedDebugMessage("%s: the engine did not start", m_engine->GetLogName());
}

void CCheckForAvailableConnectionsHelper::SetServer(const std::u16string& host, uint32_t port)
{
    m_host = host;
    m_hostUtf8 = ToUtf8(host.c_str());
    m_port = port ? port : kDefaultPort;
}

bool CCheckForAvailableConnectionsHelper::Ping(const std::u16string& host, uint32_t port)
{
    const std::string narrow = ToUtf8(host.c_str());
    TimeStampedDebugMessage("Ping server %s on port %lu", narrow.c_str(), static_cast<unsigned long>(port));
    RakNet::SystemAddress target;
    // The parse sees the port cut to 16 bits, so the full value is tested as well: 70000 would
    // otherwise pass as 4464.
    if (!ParseSystemAddress(target, narrow.c_str(), static_cast<uint16_t>(port)) || port == 0 || port > 65535)
        return false;
    target.SetPort(static_cast<uint16_t>(port));
    const std::string version = EngineTextToUtf8(m_engine->GetVersion());
    return m_engine->SendUnconnected(target, MP_MSG_VERSION_PING, version.data(), static_cast<uint32_t>(version.size()),
                                     0) != FALSE;
}

uint32_t CCheckForAvailableConnectionsHelper::Check()
{
    m_freeConnections = 0;
    m_done = 0;
    // Starts as answered; the time-out below is the one place that clears it.
    m_answered = 1;
    if (!m_engine || !m_engine->IsStarted()) return 0;
    if (!m_list) {
        Ping(m_host, m_port);
    } else {
        if (m_required == 0) return 0;
        // Hosts and ports pair up by position, so the surplus of the longer list is ignored: three
        // hosts with two ports give two pings.
        const size_t count = std::min(m_hosts.size(), m_ports.size());
        // All pings go out before the wait, so the servers share one time-out and the first
        // sufficient reply wins.
        for (size_t i = 0; i < count; ++i) Ping(m_hosts[i], m_ports[i] ? m_ports[i] : kDefaultPort);
    }

    // Polls the engine 30 times a second, sleeping in between.
    const DWORD interval = 1000 / kPollsPerSecond;
    DWORD last = GetTickCount();
    uint64_t elapsed = 0;
    while (!m_done) {
        Sleep(interval);
        m_engine->ProcessPackets();
        const DWORD now = GetTickCount();
        // The unsigned difference stays right when the tick count wraps to 0: from 0xFFFFFFF0 to
        // 0x10 gives 32 ms.
        elapsed += now - last;
        last = now;
        // Tested before the time-out, so an answer read in the last poll still counts.
        if (m_done) break;
        if (elapsed >= m_timeoutMs) {
            m_answered = 0;
            TimeStampedDebugMessage("Recieved no response after %lu ms. Timeout.", static_cast<unsigned long>(elapsed));
            break;
        }
    }
    return m_freeConnections;
}

void CCheckForAvailableConnectionsHelper::HandleEnginePacket(RakNet::Packet* packet)
{
    if (packet && packet->data) HandlePacket(packet->data, packet->length, packet->systemAddress);
}

// Decides what a count means. With a single server any count ends the check, 0 included; with a
// list only a count of at least m_required does, and the others keep waiting. The chosen server is
// replaced by the address the reply came from, so GetHost then gives a numeric address even if a
// name was asked.
void CCheckForAvailableConnectionsHelper::TakeAnswer(uint32_t count, const RakNet::SystemAddress& sender)
{
    const std::string address = sender.ToString(false);
    std::u16string wide;
    Utf8ToWideString(address, wide);
    if (!m_list) {
        m_freeConnections = count;
        SetServer(wide, sender.GetPort());
        m_done = 1;
        return;
    }
    if (m_done) return;
    if (count >= m_required) {
        m_freeConnections = count;
        SetServer(wide, sender.GetPort());
        m_done = 1;
    } else {
        m_freeConnections = 0;
    }
}

bool CCheckForAvailableConnectionsHelper::HandlePacket(const uint8_t* data, size_t length,
                                                       const RakNet::SystemAddress& sender)
{
    if (!data || length == 0) return false;
    size_t offset = 0;
    if (data[0] == RakNet::ID_TIMESTAMP) {
        // A time-stamped packet carries the marker byte and 8 bytes of time before its real
        // identifier at offset 9, so it needs at least 10 bytes. With 12 bytes, bodyLength below
        // is 12 - 9 - 1 = 2.
        if (length < 10) return false;
        offset = 9;
    }
    const uint8_t identifier = data[offset];
    const uint8_t* body = data + offset + 1;
    const size_t bodyLength = length - offset - 1;
    switch (identifier) {
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        return true;
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
    case RakNet::ID_INCOMPATIBLE_PROTOCOL_VERSION:
    case MP_MSG_INCOMPATIBLE_VERSION:
        // A failure settles the check for a single server; in a list it concerns one server only,
        // and the others may still answer.
        if (!m_list) {
            m_freeConnections = 0;
            m_done = 1;
        }
        return true;
    case MP_MSG_VERSION_PONG: {
        if (m_list && m_done) return true;   // the first good answer stands
        m_freeConnections = 0;
        if (bodyLength == 0) {
            if (!m_list) m_done = 1;
            return true;
        }
        const uint32_t count = ReadDecimalCount(reinterpret_cast<const char*>(body), bodyLength);
        TimeStampedDebugMessage("Response from server %s on port %lu: Num Connections %lu", sender.ToString(false).c_str(),
                                static_cast<unsigned long>(sender.GetPort()), static_cast<unsigned long>(count));
        TakeAnswer(count, sender);
        return true;
    }
    case RakNet::ID_PONG: {
        // Without this test a late pong would reset the count of the server already chosen.
        if (m_list && m_done) return true;
        m_freeConnections = 0;
        // The peer's pong: its 64-bit send time, then the offline ping response as a text field.
        RakNet::BitStream in(body, bodyLength, false);
        uint64_t sendTime = 0;
        std::string text;
        // A pong without a readable text ends a single check with 0 free connections, while a list
        // goes on waiting.
        if (!in.Read(sendTime) || in.GetNumberOfUnreadBits() == 0 || !ReadEngineString(in, text)) {
            if (!m_list) m_done = 1;
            return true;
        }
        TakeAnswer(ReadDecimalCount(text.data(), text.size()), sender);
        return true;
    }
    default:
        return false;
    }
}

uint32_t GetAvailableConnections(const std::u16string& host, uint32_t port)
{
    CCheckForAvailableConnectionsHelper check(host, port);
    return check.Check();
}

int FindServerWithAvailableConnections(const std::vector<std::u16string>& hosts, const std::vector<uint32_t>& ports,
                                       uint32_t required, std::u16string& host, uint32_t& port)
{
    CCheckForAvailableConnectionsHelper check(hosts, ports, required);
    // On failure host and port keep the caller's values.
    if (check.Check() == 0) return 0;
    host = check.GetHost();
    port = check.GetPort();
    return 1;
}
