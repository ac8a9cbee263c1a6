// Offline traffic of the peer: the entry of every received datagram, unconnected pings and
// pongs, and out-of-band messages.
#include <cstring>

#include "platform/raknet/OfflineMessage.h"
#include "platform/raknet/RakPeer.h"

namespace RakNet {

namespace {

// How long a sent ping waits for its pongs, and how many pings wait at most.
constexpr Time PING_ANSWER_WINDOW_MS = 30000;
constexpr size_t MAX_PENDING_PINGS = 256;

bool IsBroadcast(const SystemAddress& address)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&address.binaryAddress);
    return bytes[3] == 255;
}

} // namespace

bool ProcessIncomingDatagram(uint32_t binaryAddress, uint16_t port, const char* data, size_t length, RakPeer* peer,
                             unsigned socketIndex)
{
    // HandleIncomingDatagram reads data[0] without a length check of its own, so an empty datagram
    // has to stop here.
    if (!peer || !data || length == 0) return false;
    return peer->HandleIncomingDatagram(SystemAddress(binaryAddress, port), reinterpret_cast<const unsigned char*>(data),
                                        length, socketIndex);
}

// The first byte picks the handler, and the result tells whether that handler accepted the
// datagram. For an open connection request, data[1] is passed on only after
// IsOpenConnectionRequest has succeeded, as && stops before it otherwise.
bool RakPeer::HandleIncomingDatagram(const SystemAddress& sender, const unsigned char* data, size_t length,
                                     unsigned socketIndex)
{
    if (!IsActive()) return false;
    bool used = false;
    if (data[0] & 0x80) {
        // Connected datagrams, and only those, have the top bit of their first byte set.
        used = HandleConnectedDatagram(sender, data, length);
    } else if (data[0] == ID_OPEN_CONNECTION_REQUEST) {
        // Padded to its answer's length: a short one would draw more bytes than it cost.
        used = IsOpenConnectionRequest(data, length) &&
               HandleOpenConnectionRequest(sender, data[1], length, socketIndex);
    } else if (data[0] == ID_INCOMPATIBLE_PROTOCOL_VERSION) {
        // Its layout puts the version before the marker.
        if (length == 2 + OFFLINE_MARKER_SIZE + 16 &&
            std::memcmp(data + 2, OFFLINE_MESSAGE_MARKER, OFFLINE_MARKER_SIZE) == 0) {
            // The exact length test above guarantees that the 16 guid bytes are there, so the
            // result of Read needs no check.
            BitStream in(data, length, false);
            RakNetGUID guid;
            in.IgnoreBytes(2 + OFFLINE_MARKER_SIZE);
            in.Read(guid);
            used = HandleConnectionRefusal(sender, data[0], guid);
        }
    } else if (IsOfflineDatagram(data, length)) {
        {
            // The extra block releases the plugin mutex before the switch runs. The loop walks a
            // snapshot, and the m_peer test skips a plugin that an earlier plugin's callback has
            // detached meanwhile. A plugin that returns true ends the handling here, ahead of the
            // built-in cases.
            std::lock_guard<std::recursive_mutex> plugins(m_pluginMutex);
            for (PluginInterface* plugin : PluginSnapshot())
                if (plugin->m_peer == this && plugin->OnOfflineDatagram(data, length, sender, socketIndex))
                    return true;
        }
        // Each case checks the length before its handler runs, because the handlers skip their
        // fixed headers unchecked. Pings, pongs and out-of-band messages return straight away; the
        // connection answers break out so that FlushOutput runs for them.
        switch (data[0]) {
        case ID_UNCONNECTED_PING:
        case ID_UNCONNECTED_PING_OPEN_CONNECTIONS:
            return length >= UNCONNECTED_PING_SIZE && HandleUnconnectedPing(sender, data, length, socketIndex);
        case ID_UNCONNECTED_PONG_INTERNAL:
            return length >= UNCONNECTED_PONG_HEADER_SIZE && HandleUnconnectedPong(sender, data, length);
        case ID_OUT_OF_BAND_INTERNAL:
            // The extra byte is the message identifier, which HandleOutOfBand reads as message[0].
            return length >= OUT_OF_BAND_HEADER_SIZE + 1 && HandleOutOfBand(sender, data, length);
        case ID_OPEN_CONNECTION_REPLY:
            used = length == OFFLINE_HEADER_SIZE + 16 && HandleOpenConnectionReply(sender, data, length);
            break;
        case ID_ALREADY_CONNECTED:
        case ID_NO_FREE_INCOMING_CONNECTIONS:
            if (length == OFFLINE_HEADER_SIZE + 16) {
                BitStream in(data, length, false);
                RakNetGUID guid;
                in.IgnoreBytes(OFFLINE_HEADER_SIZE);
                in.Read(guid);
                used = HandleConnectionRefusal(sender, data[0], guid);
            }
            break;
        default:
            return false;
        }
    }
    // Reached by the connection handshake and connected traffic even when the datagram was not
    // used.
    FlushOutput();
    return used;
}

bool RakPeer::HandleUnconnectedPing(const SystemAddress& sender, const unsigned char* data, size_t length,
                                    unsigned socketIndex)
{
    // This kind of ping is answered only while an incoming slot is free: with a maximum of 8, 7 in
    // use gets a pong and 8 gets none. The lambda confines m_remoteMutex to the count, so it is no
    // longer held when m_stateMutex is taken below.
    if (data[0] == ID_UNCONNECTED_PING_OPEN_CONNECTIONS &&
        [this] {
            std::lock_guard<std::mutex> lock(m_remoteMutex);
            return IncomingInUse();
        }() >= GetMaximumIncomingConnections())
        return false;
    BitStream in(data, length, false);
    uint64_t sendTime = 0;
    in.IgnoreBytes(OFFLINE_HEADER_SIZE);
    // The sender's time goes back unchanged, since the pinging side recognises its own ping by
    // that value.
    in.Read(sendTime);

    BitStream pong(UNCONNECTED_PONG_HEADER_SIZE + MAX_OFFLINE_PING_RESPONSE);
    WriteOfflineHeader(pong, ID_UNCONNECTED_PONG_INTERNAL);
    pong.Write(sendTime);
    {
        // One lock covers the guid and the response text, so SetOfflinePingResponse cannot replace
        // the string between the data() and size() calls.
        std::lock_guard<std::mutex> state(m_stateMutex);
        pong.Write(m_guid);
        pong.Write(m_pingResponse.data(), m_pingResponse.size());
    }
    // Weighs the finished pong against the length of the ping that asked for it; if it does not
    // fit, nothing is sent and the ping counts as unused.
    if (!OfflineAnswerFits(pong.GetNumberOfBytesUsed(), length)) return false;
    SendRawDatagram(reinterpret_cast<const char*>(pong.GetData()), pong.GetNumberOfBytesUsed(), sender, socketIndex);
    return true;
}

bool RakPeer::HandleUnconnectedPong(const SystemAddress& sender, const unsigned char* data, size_t length)
{
    BitStream in(data, length, false);
    uint64_t sendTime = 0;
    RakNetGUID guid;
    in.IgnoreBytes(OFFLINE_HEADER_SIZE);
    if (!in.Read(sendTime) || !in.Read(guid)) return false;
    {
        // Only answers to our own pings reach the application: the echoed time must be that of
        // a ping sent within the window, to the sender's address or to a broadcast address.
        const Time now = GetTime();
        std::lock_guard<std::mutex> state(m_stateMutex);
        // Ping appends entries as it sends, so dropping from the front until one is still inside
        // the window is enough. A ping sent at 1000 still counts at 31000 and is dropped at 31001.
        while (!m_pendingPings.empty() && now - m_pendingPings.front().sendTime > PING_ANSWER_WINDOW_MS)
            m_pendingPings.pop_front();
        bool asked = false;
        // A matching entry stays in the list, because one broadcast ping can draw pongs from many
        // hosts. The port is not compared, so a pong from another port of the pinged address
        // matches too.
        for (const PendingPing& ping : m_pendingPings) {
            if (ping.sendTime == sendTime &&
                (ping.target.binaryAddress == sender.binaryAddress || IsBroadcast(ping.target))) {
                asked = true;
                break;
            }
        }
        if (!asked) return false;
    }
    // Cannot wrap below zero, as the caller has checked the length against the header size. A pong
    // without response text gives 0 and a packet of 9 bytes; 20 bytes of text give 29.
    const size_t responseLength = length - UNCONNECTED_PONG_HEADER_SIZE;
    Packet* packet = AllocatePacket(static_cast<unsigned>(1 + 8 + responseLength));
    BitStream out(packet->length);
    out.Write(static_cast<uint8_t>(ID_PONG));
    out.Write(sendTime);
    // The application's packet holds the identifier, the echoed time and the response text. The
    // offline marker is left out, and the guid travels in packet->guid instead.
    out.Write(data + UNCONNECTED_PONG_HEADER_SIZE, responseLength);
    std::memcpy(packet->data, out.GetData(), packet->length);
    packet->systemAddress = sender;
    packet->guid = guid;
    DeliverFromNetwork(packet);
    return true;
}

bool RakPeer::HandleOutOfBand(const SystemAddress& sender, const unsigned char* data, size_t length)
{
    BitStream in(data, length, false);
    RakNetGUID guid;
    in.IgnoreBytes(OFFLINE_HEADER_SIZE);
    in.Read(guid);
    // The message proper starts with its own identifier, and the packet is copied from there, so
    // the application sees it laid out like any other message.
    const unsigned char* message = data + OUT_OF_BAND_HEADER_SIZE;
    const size_t messageLength = length - OUT_OF_BAND_HEADER_SIZE;
    // The same test that SendOutOfBand applies, made again on arrival. It has released
    // m_stateMutex by the time m_remoteMutex is taken for the log, so the two are not held
    // together here.
    if (const char* refusal = OutOfBandDropReason(message[0])) {
        std::lock_guard<std::mutex> lock(m_remoteMutex);
        if (m_refusalLog)
            m_refusalLog("Out-of-band message " + std::to_string(message[0]) + " from " + sender.ToString(true) +
                         " dropped: " + refusal);
        return false;
    }
    Packet* packet = AllocatePacket(static_cast<unsigned>(messageLength));
    std::memcpy(packet->data, message, messageLength);
    // Address and guid are simply what the datagram stated. No system index is set here, and
    // plugins such as the database ones look at that index to tell unconnected senders apart.
    packet->systemAddress = sender;
    packet->guid = guid;
    DeliverFromNetwork(packet);
    return true;
}

bool RakPeer::Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections, unsigned socketIndex)
{
    // The port is set first and SetBinaryAddress then fills in the address from the text; a null
    // or unusable host gives false before anything is sent.
    SystemAddress target(0u, port);
    if (!host || !target.SetBinaryAddress(host)) return false;
    return Ping(target, onlyReplyOnAcceptingConnections, socketIndex);
}

bool RakPeer::Ping(const SystemAddress& target, bool onlyReplyOnAcceptingConnections, unsigned socketIndex)
{
    if (!IsActive() || !target.IsAssigned()) return false;
    const Time now = GetTime();
    BitStream ping(UNCONNECTED_PING_SIZE);
    WriteOfflineHeader(ping, onlyReplyOnAcceptingConnections ? ID_UNCONNECTED_PING_OPEN_CONNECTIONS : ID_UNCONNECTED_PING);
    ping.Write(static_cast<uint64_t>(now));
    {
        // The ping is recorded before it is sent, so a pong that arrives at once on another thread
        // already finds its entry. When a 257th entry is added the oldest gives way, and pongs to
        // that one are then ignored.
        std::lock_guard<std::mutex> state(m_stateMutex);
        ping.Write(m_guid);
        m_pendingPings.push_back(PendingPing{now, target});
        while (m_pendingPings.size() > MAX_PENDING_PINGS) m_pendingPings.pop_front();
    }
    return SendRawDatagram(reinterpret_cast<const char*>(ping.GetData()), ping.GetNumberOfBytesUsed(), target,
                           socketIndex);
}

void RakPeer::SetOfflinePingResponse(const char* data, unsigned length)
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    // A null pointer clears the response. Zeroing the length first keeps assign from reading past
    // the empty literal. Longer text is cut to the maximum rather than refused.
    if (!data) length = 0;
    if (length > MAX_OFFLINE_PING_RESPONSE) length = MAX_OFFLINE_PING_RESPONSE;
    m_pingResponse.assign(data ? data : "", length);
}

void RakPeer::SetOutOfBandIdentifiers(const std::vector<MessageID>& identifiers)
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    // The new list replaces the old one entirely; identifiers left out of it are refused from now
    // on, both when sending and when receiving.
    m_outOfBandIdentifiers.reset();
    for (MessageID identifier : identifiers) m_outOfBandIdentifiers.set(identifier);
}

const char* RakPeer::OutOfBandDropReason(MessageID identifier) const
{
    // Null means the identifier may pass. The general rule comes first and the set given to
    // SetOutOfBandIdentifiers second, so that set cannot admit what OutOfBandRefusal turns down.
    if (const char* refusal = OutOfBandRefusal(identifier)) return refusal;
    std::lock_guard<std::mutex> state(m_stateMutex);
    return m_outOfBandIdentifiers.test(identifier) ? nullptr : "its owner takes it on a connection only";
}

std::string RakPeer::GetOfflinePingResponse() const
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    // The copy is made while the lock is held, so the caller's string is unaffected by later
    // changes.
    return m_pingResponse;
}

bool RakPeer::SendOutOfBand(const char* host, uint16_t port, MessageID identifier, const char* data, unsigned length,
                            unsigned socketIndex)
{
    SystemAddress target(0u, port);
    if (!host || !target.SetBinaryAddress(host)) return false;
    return SendOutOfBand(target, identifier, data, length, socketIndex);
}

bool RakPeer::SendOutOfBand(const SystemAddress& target, MessageID identifier, const char* data, unsigned length,
                            unsigned socketIndex)
{
    // A non-null drop reason is a refusal, so it reads as true here. Null data is accepted only
    // together with a length of 0, which sends the bare identifier.
    if (!IsActive() || OutOfBandDropReason(identifier) || length > MAX_OUT_OF_BAND_DATA || (!data && length))
        return false;
    // The 1 is for the identifier, which the receiver expects right after the header: 10 bytes of
    // data take the header size plus 11.
    BitStream message(OUT_OF_BAND_HEADER_SIZE + 1 + length);
    WriteOfflineHeader(message, ID_OUT_OF_BAND_INTERNAL);
    message.Write(GetMyGUID());
    message.Write(static_cast<uint8_t>(identifier));
    message.Write(data, length);
    return SendRawDatagram(reinterpret_cast<const char*>(message.GetData()), message.GetNumberOfBytesUsed(), target,
                           socketIndex);
}

} // namespace RakNet
