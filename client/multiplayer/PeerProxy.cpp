// The peer proxy's tables, its registrations and the header on the way out and in.
#include "client/multiplayer/PeerProxy.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/foundation/DebugLog.h"

namespace {

// Lets players who cannot reach each other directly exchange datagrams through a player connected
// to both. One table holds the known players and another the directly connected ones; a link ties
// a known player to a connected one by index. Outbound datagrams get a header, and a routed
// destination is replaced by its relay's address. Inbound datagrams are forwarded, dropped, or
// handed on without the header and with the original player's address. One mutex guards tables,
// ids and logging settings, and private helpers expect it to be held already.
uint32_t ReadU32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The counterpart of ReadU32, lowest byte first: 0x01020304 is written as 04 03 02 01. Working
// byte by byte keeps the format independent of the machine's byte order and of alignment.
void WriteU32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}

std::string Narrow(const std::u16string& text)
{
    std::string out;
    // A character outside ASCII becomes '?', which no dotted address contains, so the text fails
    // to parse instead of turning into some other address.
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

} // namespace

PeerProxy& PeerProxy::Instance()
{
    // Built on the first call; C++ guarantees that simultaneous first calls construct it only
    // once.
    static PeerProxy proxy;
    return proxy;
}

PeerProxy::Address PeerProxy::MakeAddress(const char* dotted, u_short port)
{
    Address a;
    // inet_addr gives the address in network byte order, and INADDR_NONE for text it cannot parse;
    // Register turns that value away. The port stays in host order until it is needed for sending.
    a.address = static_cast<ULONG>(inet_addr(dotted));
    a.port = port;
    return a;
}

std::string PeerProxy::ToText(const Address& address)
{
    const auto* b = reinterpret_cast<const unsigned char*>(&address.address);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

void PeerProxy::SetLogSink(LogSink sink, void* context)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Sink and context change together under the mutex, so a log line cannot reach the new sink
    // with the old context.
    m_sink = sink;
    m_sinkContext = context;
}

// Takes no lock itself; its callers here hold m_mutex while it reads the sink. The sink therefore
// runs under that mutex and must not call back into a method that locks it, since std::mutex is
// not recursive and the call would deadlock.
void PeerProxy::Log(const char* format, ...) const
{
    char line[512];
    va_list args;
    va_start(args, format);
    // Longer lines are cut to 511 characters and stay terminated.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (m_sink) m_sink(m_sinkContext, line);
    else TimeStampedDebugMessage("%s", line);
}

// ---- registration ----

int PeerProxy::FindById(const Tables& tables, uint32_t id) const
{
    // 0 marks a free entry, so searching for it would make no sense as a player.
    if (id == 0) return -1;
    unsigned seen = 0;
    // Free entries are skipped without being counted, and the scan ends once count used entries
    // have been seen. This needs count to match the number of entries whose id is not 0.
    for (unsigned i = 0; i < TABLE_SIZE && seen < tables.count; ++i) {
        if (tables.entries[i].playerId == 0) continue;
        ++seen;
        if (tables.entries[i].playerId == id) return static_cast<int>(i);
    }
    return -1;
}

int PeerProxy::FindByAddress(const Tables& tables, const Address& address) const
{
    unsigned seen = 0;
    for (unsigned i = 0; i < TABLE_SIZE && seen < tables.count; ++i) {
        if (tables.entries[i].playerId == 0) continue;
        ++seen;
        // If several players share an address, the one at the lowest index is found.
        if (tables.entries[i].address == address) return static_cast<int>(i);
    }
    return -1;
}

bool PeerProxy::Register(Table table, const Address& address, uint32_t playerId)
{
    const bool players = table == Table::Players;
    const std::string text = ToText(address);
    if (playerId == 0 || address.address == INADDR_NONE) {
        Log("Proxying-Via-Peer: %s ERROR - Unable to register player %u at %s:%u - not a player id and IPv4 address.",
            players ? "(REGISTERING PLAYER)" : "(REGISTERING CONNECTED PLAYER)", playerId, text.c_str(), address.port);
        return false;
    }
    Tables& tables = TablesOf(table);
    const int found = FindById(tables, playerId);
    // A known id keeps its index, links and routing, and only its address is updated. The index
    // matters because links and relays refer to connected players by it.
    if (found >= 0) {
        Entry& entry = tables.entries[found];
        if (!(entry.address == address)) {
            Log(players ? "Proxying-Via-Peer: (REGISTERING PLAYER) Re-Registering player # %u at %s:%u"
                        : "Proxying-Via-Peer: (REGISTERING CONNECTED PLAYER) Re-Registering player # %u at %s:%u",
                playerId, text.c_str(), address.port);
            entry.address = address;
        }
        return true;
    }
    for (unsigned i = 0; i < TABLE_SIZE; ++i) {
        Entry& entry = tables.entries[i];
        if (entry.playerId != 0) continue;
        Log(players ? "Proxying-Via-Peer: (REGISTERING PLAYER) Registering player # %u at %s:%u (At index %u)"
                    : "Proxying-Via-Peer: (REGISTERING CONNECTED PLAYER) Registering player # %u at %s:%u (At index %u)",
            playerId, text.c_str(), address.port, i);
        // Starts from a fresh entry, so address and id are the only values set here.
        entry = Entry();
        entry.address = address;
        entry.playerId = playerId;
        // Has to go with setting the id, because both searches stop after count used entries.
        ++tables.count;
        return true;
    }
    Log(players ? "Proxying-Via-Peer: (REGISTERING PROXY) ERROR - Unable to create routing entry for player %u - routing "
                  "table full."
                : "Proxying-Via-Peer: (REGISTERING CONNECTED PROXY) ERROR - Unable to create routing entry for player %u "
                  "- routing table full.",
        playerId);
    return false;
}

bool PeerProxy::RegisterPlayer(const std::string& address, u_short port, uint32_t playerId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Register(Table::Players, MakeAddress(address.c_str(), port), playerId);
}

bool PeerProxy::RegisterPlayer(const std::u16string& address, u_short port, uint32_t playerId)
{
    return RegisterPlayer(Narrow(address), port, playerId);
}

bool PeerProxy::RegisterConnectedPlayer(const std::string& address, u_short port, uint32_t playerId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int routed = FindById(m_players, playerId);
    // A player already reached through a relay is not entered as directly connected. The call then
    // returns false without a log line.
    if (routed >= 0 && m_players.entries[routed].routing) return false;
    return Register(Table::ConnectedPlayers, MakeAddress(address.c_str(), port), playerId);
}

bool PeerProxy::RegisterConnectedPlayer(const std::u16string& address, u_short port, uint32_t playerId)
{
    return RegisterConnectedPlayer(Narrow(address), port, playerId);
}

bool PeerProxy::RegisterLink(uint32_t targetId, int64_t relayId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (targetId == 0) return false;
    // -1 stands for the host; the 64-bit parameter keeps it apart from every 32-bit player id.
    if (relayId == -1) {
        if (m_hostId == 0) {
            Log("Proxying-Via-Peer: (REGISTERING LINK) ERROR - No host player specified, cannot create link with host to "
                "player %u",
                targetId);
            return false;
        }
        relayId = m_hostId;
    }
    // Checked before the cast below, which would otherwise turn 4294967297 into player 1.
    if (relayId <= 0 || relayId > int64_t(UINT32_MAX)) return false;
    return RegisterLinkLocked(targetId, static_cast<uint32_t>(relayId));
}

// The caller holds m_mutex. A link needs a target that is not directly connected but is listed in
// m_players, and a relay that is directly connected; each failed condition returns before anything
// is changed.
bool PeerProxy::RegisterLinkLocked(uint32_t targetId, uint32_t relayId)
{
    if (FindById(m_connected, targetId) >= 0) {
        Log("Proxying-Via-Peer: (REGISTERING LINK) Already connected directly to player %u, so skipping building "
            "connection graph for them, even though it was just requested.",
            targetId);
        return false;
    }
    const int relay = FindById(m_connected, relayId);
    if (relay < 0) {
        Log("Proxying-Via-Peer: (REGISTERING LINK) ERROR - Not connected to player %u, cannot link to player %u using "
            "them.",
            relayId, targetId);
        return false;
    }
    const int target = FindById(m_players, targetId);
    if (target < 0) {
        Log("Proxying-Via-Peer: (REGISTERING LINK) Could not find listing for player id %u, therefore cannot build a "
            "link to them.",
            targetId);
        return false;
    }
    Entry& entry = m_players.entries[target];
    for (unsigned i = 0; i < MAX_LINKS; ++i) {
        // Links are indexes into m_connected, filled from the front, with a negative value for a
        // free place. A relay already listed ends the loop, so linkCount does not count it twice.
        if (entry.links[i] == relay) break;
        if (entry.links[i] < 0) {
            entry.links[i] = relay;
            ++entry.linkCount;
            break;
        }
    }
    // The first relay stays the one used for sending. Later links leave it alone, but
    // InspectInbound accepts datagrams coming through them as well.
    if (entry.relay < 0) entry.relay = relay;
    return true;
}

bool PeerProxy::ActivateLink(uint32_t playerId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int found = FindById(m_players, playerId);
    if (found < 0) {
        Log("Proxying-Via-Peer: (ACTIVATING LINK) ERROR - Could not activate routing link for player %u, as that player "
            "was not found in player list",
            playerId);
        return false;
    }
    Entry& entry = m_players.entries[found];
    // Repeated activation succeeds without another log line.
    if (entry.routing) return true;
    if (entry.relay >= 0) Log("Proxying-Via-Peer: (ACTIVATING LINK) Routing now enabled for player %u", playerId);
    else
        Log("Proxying-Via-Peer: (ACTIVATING LINK) Routing now enabled for player %u, however we do not yet have a proxy "
            "designated for them",
            playerId);
    // Set even while no relay is known. FindRoute and WriteHeader ask for both, so the destination
    // is left unchanged until a link supplies the relay.
    entry.routing = true;
    return true;
}

void PeerProxy::SetOurPlayerId(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ourId = id;
}

void PeerProxy::SetHostPlayerId(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hostId = id;
}

void PeerProxy::SetDatagramLogging(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logDatagrams = on;
}

void PeerProxy::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both tables must be emptied together, because the entries of m_players hold indexes into
    // m_connected. The log sink and the datagram logging switch are kept.
    m_players = Tables();
    m_connected = Tables();
    m_ourId = 0;
    m_hostId = 0;
}

bool PeerProxy::FindPlayerById(Table table, uint32_t id, Address* address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int found = FindById(TablesOf(table), id);
    // Written only on success, and a null pointer lets the caller ask merely whether the player is
    // known.
    if (found >= 0 && address) *address = TablesOf(table).entries[found].address;
    return found >= 0;
}

bool PeerProxy::FindPlayerByAddress(Table table, const Address& address, uint32_t* id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int found = FindByAddress(TablesOf(table), address);
    if (found >= 0 && id) *id = TablesOf(table).entries[found].playerId;
    return found >= 0;
}

bool PeerProxy::FindRoute(const Address& destination, Address& relay, uint32_t& destinationId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int found = FindByAddress(m_players, destination);
    if (found < 0) return false;
    const Entry& entry = m_players.entries[found];
    // Both conditions are needed: routing may be on before a relay is known, and a relay may be
    // known before routing is switched on. The output parameters are untouched when there is no
    // route.
    if (!entry.routing || entry.relay < 0) return false;
    relay = m_connected.entries[entry.relay].address;
    destinationId = entry.playerId;
    return true;
}

// ---- datagrams ----

void PeerProxy::WriteHeader(char* header, Address& destination, uint8_t kind, size_t dataLength) const
{
    // Everything not written later stays 0. A datagram for a direct destination thus carries
    // source and destination id 0, which the receiver takes as one that was not relayed.
    std::memset(header, 0, HEADER_SIZE);
    header[0] = static_cast<char>(kind);
    std::lock_guard<std::mutex> lock(m_mutex);
    const int found = FindByAddress(m_players, destination);
    if (found < 0) return;
    const Entry& entry = m_players.entries[found];
    if (!entry.routing || entry.relay < 0) return;
    const Entry& relay = m_connected.entries[entry.relay];
    // Byte 0 holds the kind, bytes 4 to 7 the source id and bytes 8 to 11 the destination id.
    // InspectInbound reads the same places, so the two must change together.
    WriteU32(header + 4, m_ourId);
    WriteU32(header + 8, entry.playerId);
    if (m_logDatagrams)
        Log("Proxying-Via-Peer: Rerouting %zu bytes of traffic ment for Player %u (%s:%u) using Player %u (%s:%u) (We "
            "are Player %u)",
            dataLength, entry.playerId, ToText(destination).c_str(), destination.port, relay.playerId,
            ToText(relay.address).c_str(), relay.address.port, m_ourId);
    // Last, because the lookup and the log line need the original destination. The caller then
    // sends to the relay, which finds the real target in the header.
    destination = relay.address;
}

void PeerProxy::PrepareOutbound(char* datagram, size_t length, Address& destination, uint8_t kind) const
{
    // The buffer must already begin with HEADER_SIZE bytes reserved for the header, as whatever is
    // there is overwritten. A shorter or null buffer leaves both it and the destination as they
    // were.
    if (!datagram || length < HEADER_SIZE) return;
    WriteHeader(datagram, destination, kind, length - HEADER_SIZE);
}

std::vector<char> PeerProxy::PrepareOutbound(const char* data, size_t length, Address& destination, uint8_t kind) const
{
    std::vector<char> out(HEADER_SIZE + length);
    // Skipped for an empty payload, so data may be null then; the result is just the header.
    if (length) std::memcpy(out.data() + HEADER_SIZE, data, length);
    WriteHeader(out.data(), destination, kind, length);
    return out;
}

void PeerProxy::InspectInbound(const char*& data, size_t& length, SOCKET socket, Address& sender, bool& consumed,
                               uint8_t& kind)
{
    consumed = false;
    kind = KIND_ENGINE;
    // Too short to hold a header, so it is left as it is, with the engine kind and not consumed.
    if (!data || length < HEADER_SIZE) return;
    kind = static_cast<uint8_t>(data[0]);
    const uint32_t sourceId = ReadU32(data + 4), destinationId = ReadU32(data + 8);
    const size_t payload = length - HEADER_SIZE;
    const std::string senderText = ToText(sender);
    std::unique_lock<std::mutex> lock(m_mutex);
    // A destination id means the sender asks us to pass the datagram on. It is marked consumed
    // before the checks, so a refused request is dropped and not handed to the caller.
    if (destinationId != 0) {
        consumed = true;
        const int destination = FindById(m_connected, destinationId);
        const int source = FindById(m_connected, sourceId);
        if (destination < 0 || source < 0) return;
        // Only the source itself may ask us to relay in its name.
        if (!(m_connected.entries[source].address == sender)) {
            Log("Proxying-Via-Peer: ERROR - Relay request for player %u came from %s:%u, not from that player; dropped.",
                sourceId, senderText.c_str(), sender.port);
            return;
        }
        // Copied while the lock is held, because the table may change once it is released.
        const Address to = m_connected.entries[destination].address;
        if (m_logDatagrams) {
            sockaddr_in local{};
            int localLength = sizeof local;
            getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localLength);
            Log("Proxying-Via-Peer: %zu bytes read from %s:%u (PlayerID# %u) destined for %s:%u (PlayerID# %u), via our "
                "port %u. Forwarding data.",
                payload, senderText.c_str(), sender.port, sourceId, ToText(to).c_str(), to.port, destinationId,
                ntohs(local.sin_port));
        }
        // Released before copying and sending, so the socket call does not keep other threads from
        // the tables.
        lock.unlock();
        std::vector<char> forward(data, data + length);
        std::memset(forward.data() + 1, 0, 3);
        // Clearing the destination id makes the receiver treat the datagram as meant for itself,
        // while the source id stays to name the origin. From player 7 to player 9 through us, the
        // ids arrive as 7 and 9 and leave as 7 and 0.
        std::memset(forward.data() + 8, 0, 4);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(to.port);
        target.sin_addr.s_addr = to.address;
        sendto(socket, forward.data(), static_cast<int>(forward.size()), 0, reinterpret_cast<sockaddr*>(&target),
               sizeof target);
        return;
    }
    // Moves the caller's view past the header without copying, so data still points into the
    // caller's buffer.
    const auto strip = [&] {
        data += HEADER_SIZE;
        length -= HEADER_SIZE;
    };
    // No source id means the datagram came directly, so the sender's address is already the right
    // one.
    if (sourceId == 0) {
        strip();
        return;
    }
    const int source = FindById(m_players, sourceId);
    if (source < 0) {
        Log("Proxying-Via-Peer: ERROR - Packet recieved from player id %u, but we have no record of them", sourceId);
        strip();
        return;
    }
    Entry& entry = m_players.entries[source];
    const int relay = FindByAddress(m_connected, sender);
    bool isLink = false;
    // The test for relay >= 0 is essential: a search that found nothing gives -1, which could
    // otherwise equal a free link place and pass as a link.
    for (unsigned i = 0; i < MAX_LINKS && relay >= 0; ++i) isLink = isLink || entry.links[i] == relay;
    // A datagram speaks for a player only when it comes through a relay we linked to that player.
    if (!isLink) {
        if (relay < 0)
            Log("Proxying-Via-Peer: (ADDING PROXY) ERROR - Could not reciprocate proxy to player %u, as we could not "
                "find a connected player at %s:%u (where the proxied message came from).",
                sourceId, senderText.c_str(), sender.port);
        else
            Log("Proxying-Via-Peer: ERROR - Packet for player %u came through %s:%u, which is no link of theirs; dropped.",
                sourceId, senderText.c_str(), sender.port);
        consumed = true;
        return;
    }
    const Address origin = entry.address;
    if (m_logDatagrams)
        Log("Proxying-Via-Peer: Recieved %zu bytes of from %s:%u, sent via peer-proxy, that were originally from %s:%u "
            "(Player %u)",
            payload, senderText.c_str(), sender.port, ToText(origin).c_str(), origin.port, sourceId);
    // The first accepted datagram through a relay switches routing on for our replies as well, so
    // both directions work without a separate ActivateLink call.
    if (!entry.routing) {
        const Entry& via = m_connected.entries[relay];
        Log("Proxying-Via-Peer: (ADDING PROXY) Reciprocating proxy to player %u at %s:%u, via player %u at %s:%u.",
            sourceId, ToText(origin).c_str(), origin.port, via.playerId, senderText.c_str(), sender.port);
        // A relay chosen earlier is kept, even if this datagram came through another link.
        if (entry.relay < 0) entry.relay = relay;
        entry.routing = true;
    }
    // The caller sees the address registered for the player, not the relay's. Sending a reply to
    // it leads WriteHeader back to the relay.
    sender = origin;
    strip();
}
