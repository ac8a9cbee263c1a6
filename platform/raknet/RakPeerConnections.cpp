// The peer's connections: the handshake, the remote-system table, connected messages, pings and
// clock offsets, time-outs, closing, and sending through each system's reliability layer.
//
// Handshake (offline datagrams, then reliable messages of the new connection):
//   requester -> ID_OPEN_CONNECTION_REQUEST: id, protocol version, marker, zeros (exactly
//                OPEN_CONNECTION_REQUEST_SIZE bytes, no shorter than any answer)
//   acceptor  -> ID_OPEN_CONNECTION_REPLY, ID_ALREADY_CONNECTED, ID_NO_FREE_INCOMING_CONNECTIONS:
//                id, marker, acceptor's GUID; ID_INCOMPATIBLE_PROTOCOL_VERSION: id, our version,
//                marker, GUID
//   requester => ID_CONNECTION_REQUEST: id, requester's GUID, u64 requester time, password text
//   acceptor  => ID_CONNECTION_REQUEST_ACCEPTED: id, requester's address as seen, u16 system
//                index, u64 requester time echoed, u64 acceptor time; or ID_INVALID_PASSWORD: id
//   requester => ID_NEW_INCOMING_CONNECTION: id, acceptor's address as seen, u64 acceptor time
//                echoed, u64 requester time
// Connected: ID_CONNECTED_PING: id, u64 sender time; ID_CONNECTED_PONG: id, u64 ping time
// echoed, u64 responder time; ID_DISCONNECTION_NOTIFICATION: id.
#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/raknet/OfflineMessage.h"
#include "platform/raknet/RakPeer.h"

namespace RakNet {

namespace {

// An open-connection request we answered waits this long for the connection request.
constexpr Time UNVERIFIED_EXPIRY_MS = 10000;
// Idle connections are pinged this often (more often for short time-outs).
constexpr Time PING_INTERVAL_MS = 5000;
// Messages of a system that come before its confirmation, kept for after it.
constexpr size_t MAX_HELD_UNTIL_CONFIRMED = 4096;
// Room for the longest offline answer: one byte of id, one of version, the marker and the 16 bytes
// of a GUID. The other answers leave the version out and are one byte shorter.
constexpr size_t INCOMPATIBLE_SIZE = 2 + OFFLINE_MARKER_SIZE + 16;

// A quarter of the time-out, kept between 50 ms and PING_INTERVAL_MS, so several pings go out
// before silence ends a connection. A time-out of 10000 gives 2500; 30000 would give 7500 and is
// held to 5000; 100 would give 25 and is raised to 50.
Time PingInterval(Time timeout) { return std::clamp<Time>(timeout / 4, 50, PING_INTERVAL_MS); }

// Reads eight bytes with the most significant first, as WriteU64 stores them: 00 00 00 00 00 00 01
// 02 is 258. The caller must have checked that eight bytes are there.
uint64_t ReadU64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
    return v;
}

// Fills from the last byte backwards, taking the low eight bits each time, so the result does not
// depend on the byte order of the machine.
void WriteU64(unsigned char* p, uint64_t v)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(v);
        v >>= 8;
    }
}

} // namespace

// Runs with m_remoteMutex held by the calling handler. That mutex is not recursive, so the log
// function must not call back into peer methods that lock it, such as GetLastPing.
void RakPeer::LogRefusal(const SystemAddress& address, const char* why)
{
    if (m_refusalLog) m_refusalLog("Connection request from " + address.ToString(true) + " refused: " + why);
}

// ---- offline half of the handshake ----

void RakPeer::SendOfflineReply(unsigned char id, const SystemAddress& target, size_t requestLength,
                               unsigned socketIndex)
{
    BitStream reply(INCOMPATIBLE_SIZE);
    reply.Write(static_cast<uint8_t>(id));
    // The version byte sits between id and marker in this one answer, so here the marker starts
    // one byte later than in the others.
    if (id == ID_INCOMPATIBLE_PROTOCOL_VERSION) reply.Write(static_cast<uint8_t>(PROTOCOL_VERSION));
    reply.Write(OFFLINE_MESSAGE_MARKER, OFFLINE_MARKER_SIZE);
    reply.Write(GetMyGUID());
    // The sender's address is unproven at this stage, so the answer is measured against the length
    // of the request that caused it, and is dropped without a word if it does not fit.
    if (!OfflineAnswerFits(reply.GetNumberOfBytesUsed(), requestLength)) return;
    SendRawDatagram(reinterpret_cast<const char*>(reply.GetData()), reply.GetNumberOfBytesUsed(), target,
                    socketIndex);
}

// The format must take a string and then an int, for address and port; nothing checks this at run
// time. Text beyond 255 characters is cut off by snprintf. Like LogRefusal, it calls the log
// function while its callers hold m_remoteMutex.
void RakPeer::LogConnection(const char* format, const SystemAddress& address)
{
    if (!m_connectionLog) return;
    char line[256];
    std::snprintf(line, sizeof line, format, address.ToString(false).c_str(), static_cast<int>(address.port));
    m_connectionLog(line);
}

// Moves an entry into the state in which HandleConnectedMessage takes an acceptance or a password
// refusal. Setting weInitiatedTheConnection also takes the entry out of the count of
// IncomingInUse, which matters for an entry that began as the other side's request.
void RakPeer::SendConnectionRequest(RemoteSystem& remote, const std::string& password)
{
    remote.weInitiatedTheConnection = true;
    remote.connectMode = RemoteSystem::REQUESTED_CONNECTION;
    remote.password = password;
    BitStream out;
    out.Write(static_cast<uint8_t>(ID_CONNECTION_REQUEST));
    out.Write(GetMyGUID());
    // Our clock goes along because the acceptor echoes it: the difference on return is the first
    // round-trip sample of the connection.
    out.Write(static_cast<uint64_t>(GetTime()));
    out.WriteString(password);
    SendToRemote(remote, out.GetData(), out.GetNumberOfBytesUsed(), SYSTEM_PRIORITY, RELIABLE, 0);
}

// Chooses the answer to a stranger's first datagram from the state of the table, and reserves an
// entry if there is room. It returns true on all its paths, also where the throttle leaves the
// request unanswered.
bool RakPeer::HandleOpenConnectionRequest(const SystemAddress& sender, unsigned char version, size_t length,
                                          unsigned socketIndex)
{
    // Checked before the table is touched, so a peer of another version takes no slot and does not
    // disturb an existing entry.
    if (version != PROTOCOL_VERSION) {
        SendOfflineReply(ID_INCOMPATIBLE_PROTOCOL_VERSION, sender, length, socketIndex);
        return true;
    }
    unsigned char reply = ID_NO_FREE_INCOMING_CONNECTIONS;
    {
        std::lock_guard<std::mutex> lock(m_remoteMutex);
        int index = FindRemote(sender);
        // A system refused before asks anew: its old entry only waited to repeat the refusal.
        if (index >= 0 && m_remoteSystems[index].refused) {
            CloseRemote(static_cast<unsigned>(index), false, ConnectionCloseReason::ClosedByUser);
            index = -1;
        }
        // NO_ACTION stands in for a missing entry, which keeps the tests below from indexing the
        // table with -1.
        const RemoteSystem::ConnectMode mode = index >= 0 ? m_remoteSystems[index].connectMode : RemoteSystem::NO_ACTION;
        // A connection that is still closing counts as connected here: its entry holds the address
        // until the close is done, so the requester is told so and has to ask again later.
        const bool connected = mode == RemoteSystem::CONNECTED || mode == RemoteSystem::DISCONNECT_ASAP;
        if (index >= 0 && !m_remoteSystems[index].weInitiatedTheConnection) {
            if (connected) {
                reply = ID_ALREADY_CONNECTED;
                LogConnection("ID_OPEN_CONNECTION_REQUEST - Sending ID_OPEN_CONNECTION_REPLY/ID_ALREADY_CONNECTED to %s:%i",
                              sender);
            } else {
                // The handshake is under way but our reply may have been lost. Repeating it from
                // the existing entry takes no second slot.
                reply = ID_OPEN_CONNECTION_REPLY;
                LogConnection("WARNING - ID_OPEN_CONNECTION_REQUEST - Sending repeat ID_OPEN_CONNECTION_REPLY to %s:%i",
                              sender);
            }
        } else if (index >= 0 && (connected || mode == RemoteSystem::REQUESTED_CONNECTION)) {
            // Our own request to this system crossed theirs. While ours is under way the reply
            // lets them go on too: two requesters settle which of them accepts when their
            // connection requests meet. A system we are connected to already learns so.
            reply = connected ? ID_ALREADY_CONNECTED : ID_OPEN_CONNECTION_REPLY;
            LogConnection(connected ? "ID_OPEN_CONNECTION_REQUEST - Sending ID_OPEN_CONNECTION_REPLY/ID_ALREADY_CONNECTED to %s:%i"
                                    : "WARNING - ID_OPEN_CONNECTION_REQUEST - Sending repeat ID_OPEN_CONNECTION_REPLY to %s:%i",
                          sender);
        } else {
            RemoteSystem* entry = nullptr;
            bool connectedRecently = false;
            // The limit covers entries still in the handshake as well as finished connections.
            // With a maximum of 2, one connected system and one that has only been answered fill
            // it, and a third gets ID_NO_FREE_INCOMING_CONNECTIONS.
            if (index < 0 && IncomingInUse() < GetMaximumIncomingConnections()) {
                entry = AssignRemoteSystem(sender, RemoteSystem::UNVERIFIED_SENDER, socketIndex, connectedRecently);
                LogConnection("ID_OPEN_CONNECTION_REQUEST - opening slot for user at %s:%i", sender);
            } else {
                LogConnection("ERROR - ID_OPEN_CONNECTION_REQUEST - No more open incoming connection slots - ignoring "
                              "connection request from %s:%i",
                              sender);
                LogRefusal(sender, "no free incoming connection");
            }
            // A throttled request gets no answer at all, so the requester keeps repeating it and a
            // later repeat can fall outside the window. A refusal would end its attempt at once.
            if (connectedRecently) {
                LogConnection("WARNING - ID_OPEN_CONNECTION_REQUEST - NOT Sending repeat ID_OPEN_CONNECTION_REPLY to "
                              "%s:%i, due to overuse",
                              sender);
                LogRefusal(sender, "too frequent");
                return true;
            }
            // The entry is also null when the limit allowed one more but the table had no inactive
            // slot; the requester gets the same answer for both.
            reply = entry ? ID_OPEN_CONNECTION_REPLY : ID_NO_FREE_INCOMING_CONNECTIONS;
            LogConnection("ID_OPEN_CONNECTION_REQUEST - Sending repeat ID_OPEN_CONNECTION_REPLY to %s:%i", sender);
        }
    }
    SendOfflineReply(reply, sender, length, socketIndex);
    return true;
}

// Turns a queued attempt into a table entry and sends the connection request over it. False means
// the datagram was no answer to anything we asked: its GUID could not be read or no attempt is
// queued for that address. True means it was dealt with, even if the attempt failed.
bool RakPeer::HandleOpenConnectionReply(const SystemAddress& sender, const unsigned char* data, size_t length)
{
    BitStream in(data, length, false);
    RakNetGUID guid;
    in.IgnoreBytes(OFFLINE_HEADER_SIZE);
    if (!in.Read(guid)) return false;
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    // Matching on the sender's address keeps unrequested replies from creating entries.
    const auto request = std::find_if(m_requestedConnections.begin(), m_requestedConnections.end(),
                                      [&](const RequestedConnection& r) { return r.address == sender; });
    if (request == m_requestedConnections.end()) {
        LogConnection("Recieved ID_OPEN_CONNECTION_REPLY from %s:%i, but we have no record of an request to them", sender);
        return false;
    }
    const int index = FindRemote(sender);
    RemoteSystem* remote = nullptr;
    if (index < 0) {
        LogConnection("Recieved ID_OPEN_CONNECTION_REPLY from %s:%i, and we're adding a new listing for them", sender);
        bool connectedRecently = false;
        // The entry takes over the socket the attempt was sent from, so the connection goes on
        // from the same local port the other side has already seen.
        remote = AssignRemoteSystem(sender, RemoteSystem::REQUESTED_CONNECTION, request->socketIndex, connectedRecently);
        if (connectedRecently) {
            // The attempt stays queued: its next open-connection request, after the throttle's
            // window, is answered anew instead of the attempt ending without a word.
            LogConnection("Ignoring too-frequent request from %s:%i", sender);
            return true;
        }
    } else {
        LogConnection("Recieved ID_OPEN_CONNECTION_REPLY from %s:%i, and we already have a listing for them (we may "
                      "already be connected to them)",
                      sender);
        // Their open-connection request crossed ours and we answered it: we ask as well, and
        // the two connection requests settle who accepts. An entry further on is left alone: a
        // repeated reply, or a connection already being made.
        RemoteSystem& existing = m_remoteSystems[index];
        if (existing.weInitiatedTheConnection || existing.connectMode != RemoteSystem::UNVERIFIED_SENDER) {
            // Without this the attempt would go on sending open-connection requests and finally
            // report a failure, although a connection to that system is already being made.
            m_requestedConnections.erase(request);
            return true;
        }
        // Still an incoming entry at this point; SendConnectionRequest below makes it one of ours.
        remote = &existing;
    }
    // Copied because the erase invalidates the iterator, while the time-out and password are still
    // needed afterwards.
    const RequestedConnection asked = *request;
    m_requestedConnections.erase(request);
    if (!remote) {
        LogConnection("Recieved ID_OPEN_CONNECTION_REPLY from %s:%i, but we appear to have no open slots available", sender);
        QueuePacket(sender, guid, ID_CONNECTION_ATTEMPT_FAILED);
        return true;
    }
    // Kept from the reply because the later acceptance message carries no GUID; plugins and
    // packets of this connection get the one stored here.
    remote->guid = guid;
    // Zero means the caller of Connect chose no time-out, and the entry keeps the default it was
    // given on creation.
    if (asked.timeout) remote->timeoutTime = asked.timeout;
    SendConnectionRequest(*remote, asked.password);
    LogConnection("Recieved ID_OPEN_CONNECTION_REPLY from %s:%i, sending ID_CONNECTION_REQUEST", sender);
    return true;
}

// Ends a queued attempt and passes the refusal's id to the user as a one-byte packet. With no
// attempt queued for the sender it returns false and changes nothing, so a stray or repeated
// refusal is not reported.
bool RakPeer::HandleConnectionRefusal(const SystemAddress& sender, unsigned char id, const RakNetGUID& guid)
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    const auto request = std::find_if(m_requestedConnections.begin(), m_requestedConnections.end(),
                                      [&](const RequestedConnection& r) { return r.address == sender; });
    if (request == m_requestedConnections.end()) return false;
    m_requestedConnections.erase(request);
    QueuePacket(sender, guid, id);
    return true;
}

// Only queues the attempt; UpdateConnections sends the datagrams. True therefore means "queued",
// and the outcome comes later as a packet. It refuses an address that already has an attempt or an
// entry in any state, including one that is still closing.
bool RakPeer::Connect(const char* host, uint16_t port, const char* password, int passwordLength,
                      unsigned socketIndex, unsigned attempts, unsigned intervalMs, Time timeoutMs)
{
    SystemAddress target(0u, port);
    // A null password is fine with length 0. Zero attempts are refused here because
    // UpdateConnections would otherwise report failure without having sent a single request.
    if (!IsActive() || !host || attempts == 0 || passwordLength < 0 || (!password && passwordLength > 0) ||
        !target.SetBinaryAddress(host) || port == 0 || GetSocket(socketIndex) < 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_remoteMutex);
        if (FindRemote(target) >= 0) return false;
        for (const RequestedConnection& r : m_requestedConnections)
            if (r.address == target) return false;
        RequestedConnection request;
        request.address = target;
        // Taken by length rather than up to a terminator, so a password may contain zero bytes.
        request.password.assign(password ? password : "", static_cast<size_t>(passwordLength));
        request.socketIndex = socketIndex;
        request.attempts = attempts;
        request.interval = intervalMs;
        // Due at once, so the next pass of the network thread sends the first request without
        // waiting for an interval.
        request.nextAttempt = GetTime();
        request.timeout = timeoutMs;
        m_requestedConnections.push_back(std::move(request));
    }
    Wake();
    return true;
}

// Covers both stages of an attempt: still queued, or already an entry waiting for acceptance. It
// queues no packet and sends no notice, and an established connection is left as it is. Requires
// that m_remoteMutex is not held by the caller.
void RakPeer::CancelConnectionAttempt(const SystemAddress& target)
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    m_requestedConnections.erase(std::remove_if(m_requestedConnections.begin(), m_requestedConnections.end(),
                                                [&](const RequestedConnection& r) { return r.address == target; }),
                                 m_requestedConnections.end());
    const int index = FindRemote(target);
    if (index >= 0 && m_remoteSystems[index].connectMode == RemoteSystem::REQUESTED_CONNECTION)
        CloseRemote(static_cast<unsigned>(index), false, ConnectionCloseReason::ClosedByUser);
}

// ---- the table ----

RemoteSystem* RakPeer::AssignRemoteSystem(const SystemAddress& address, RemoteSystem::ConnectMode mode,
                                          unsigned socketIndex, bool& connectedRecently)
{
    // Lets the caller tell a throttled request from a full table, since both return null. Callers
    // stay silent or retry for the first and report for the second.
    connectedRecently = false;
    const Time now = GetTime();
    // The window is per IP address, with ports ignored, and entries we initiated count too. With a
    // window of 100 and an entry made at 5000, a request at 5060 is refused and one at 5100
    // passes. Closed entries are reset and no longer count.
    if (m_throttleMs > 0) {
        for (const RemoteSystem& remote : m_remoteSystems) {
            if (!remote.isActive || remote.systemAddress.binaryAddress != address.binaryAddress) continue;
            // The first comparison guards the subtraction: Time is unsigned, so a connection time
            // later than now would wrap to a huge difference.
            if (now >= remote.connectionTime && now - remote.connectionTime < m_throttleMs) {
                LogConnection("WARNING - Ignoring too-frequent request from %s:%i", address);
                connectedRecently = true;
                return nullptr;
            }
        }
    }
    for (unsigned i = 0; i < m_remoteSystems.size(); ++i) {
        RemoteSystem& remote = m_remoteSystems[i];
        if (remote.isActive) continue;
        // Starts from a blank entry so that no ping history, held messages or flags of the slot's
        // last user carry over.
        remote = RemoteSystem();
        remote.isActive = true;
        remote.systemAddress = address;
        remote.connectMode = mode;
        remote.connectionTime = now;
        remote.socketIndex = socketIndex;
        remote.timeoutTime = m_defaultTimeout;
        // A new layer for each connection: message numbers and unacknowledged data of an earlier
        // one must not reach this one.
        remote.reliability = std::make_unique<ReliabilityLayer>(now);
        remote.lastPingSent = now;
        // Map and table must change together; CloseRemote does the opposite step. Callers look the
        // address up first, because a second entry for the same address would take over the map
        // key and leave the older slot unreachable by address.
        m_remoteIndex[address] = i;
        return &remote;
    }
    return nullptr;
}

// Takes no lock itself, since its callers already hold m_remoteMutex. Returns -1 for an address
// without an entry; an index found may belong to an entry in any stage, so callers check
// connectMode themselves.
int RakPeer::FindRemote(const SystemAddress& address) const
{
    const auto it = m_remoteIndex.find(address);
    return it == m_remoteIndex.end() ? -1 : static_cast<int>(it->second);
}

// Counts slots taken, not connections: entries in the handshake and those still closing are
// included, unlike in NumberOfIncomingConnections. Needs m_remoteMutex held.
unsigned RakPeer::IncomingInUse() const
{
    unsigned count = 0;
    for (const RemoteSystem& remote : m_remoteSystems)
        if (remote.isActive && !remote.weInitiatedTheConnection) ++count;
    return count;
}

// Counts both directions, but leaves out handshakes and connections that are closing.
unsigned RakPeer::NumberOfConnections() const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    unsigned count = 0;
    for (const RemoteSystem& remote : m_remoteSystems)
        if (remote.isActive && remote.connectMode == RemoteSystem::CONNECTED) ++count;
    return count;
}

unsigned RakPeer::NumberOfIncomingConnections() const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    unsigned count = 0;
    for (const RemoteSystem& remote : m_remoteSystems)
        if (remote.isActive && remote.connectMode == RemoteSystem::CONNECTED && !remote.weInitiatedTheConnection)
            ++count;
    return count;
}

// A queued attempt has no table entry yet, so it is looked for separately and first. The default
// case of the switch covers the handshake states, which count only with includeInProgress.
bool RakPeer::IsConnected(const SystemAddress& address, bool includeInProgress, bool includeDisconnecting) const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    if (includeInProgress)
        for (const RequestedConnection& r : m_requestedConnections)
            if (r.address == address) return true;
    const int index = FindRemote(address);
    if (index < 0) return false;
    switch (m_remoteSystems[index].connectMode) {
    case RemoteSystem::CONNECTED: return true;
    case RemoteSystem::DISCONNECT_ASAP: return includeDisconnecting;
    case RemoteSystem::NO_ACTION: return false;
    default: return includeInProgress;
    }
}

// Slots are reused, so an index kept from a closed connection may later name another system. An
// active entry is returned whatever its stage.
SystemAddress RakPeer::GetSystemAddressFromIndex(unsigned index) const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    if (index >= m_remoteSystems.size() || !m_remoteSystems[index].isActive) return UNASSIGNED_SYSTEM_ADDRESS;
    return m_remoteSystems[index].systemAddress;
}

int RakPeer::GetIndexFromSystemAddress(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    return FindRemote(address);
}

// The unassigned address stands for this peer itself. An entry whose GUID has not yet arrived
// still gives the value it was created with.
RakNetGUID RakPeer::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    if (address == UNASSIGNED_SYSTEM_ADDRESS) return GetMyGUID();
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    const int index = FindRemote(address);
    return index < 0 ? UNASSIGNED_RAKNET_GUID : m_remoteSystems[index].guid;
}

SystemAddress RakPeer::GetSystemAddressFromGuid(const RakNetGUID& guid) const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    for (const RemoteSystem& remote : m_remoteSystems)
        if (remote.isActive && remote.guid == guid) return remote.systemAddress;
    return UNASSIGNED_SYSTEM_ADDRESS;
}

// On entry count is the capacity of systems, on return the number found. With five connections and
// a count of 3, three addresses are written and count stays 3; with a null systems the capacity is
// ignored and count becomes 5.
bool RakPeer::GetConnectionList(SystemAddress* systems, unsigned short* count) const
{
    if (!count) return false;
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    unsigned short found = 0;
    for (const RemoteSystem& remote : m_remoteSystems) {
        if (!remote.isActive || remote.connectMode != RemoteSystem::CONNECTED) continue;
        if (systems && found >= *count) break;
        if (systems) systems[found] = remote.systemAddress;
        ++found;
    }
    *count = found;
    return true;
}

// Gives the address under which the other side sees us, learned from its handshake message. For
// the unassigned target the first entry that knows one answers; behind a network address
// translator different systems may report different values.
SystemAddress RakPeer::GetExternalID(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    for (const RemoteSystem& remote : m_remoteSystems) {
        if (!remote.isActive || !remote.myExternalSystemAddress.IsAssigned()) continue;
        if (target == UNASSIGNED_SYSTEM_ADDRESS || remote.systemAddress == target)
            return remote.myExternalSystemAddress;
    }
    return UNASSIGNED_SYSTEM_ADDRESS;
}

// The unassigned target sets the default and overwrites the time-out of all active entries,
// including those set one by one. An unknown address is ignored. An attempt queued with its own
// time-out still applies that when its reply arrives.
void RakPeer::SetTimeoutTime(Time timeoutMs, const SystemAddress& target)
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    if (target == UNASSIGNED_SYSTEM_ADDRESS) {
        m_defaultTimeout = timeoutMs;
        for (RemoteSystem& remote : m_remoteSystems)
            if (remote.isActive) remote.timeoutTime = timeoutMs;
        return;
    }
    const int index = FindRemote(target);
    if (index >= 0) m_remoteSystems[index].timeoutTime = timeoutMs;
}

// Falls back to the default for an address without an entry, which includes the unassigned one.
Time RakPeer::GetTimeoutTime(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    const int index = FindRemote(target);
    return index < 0 ? m_defaultTimeout : m_remoteSystems[index].timeoutTime;
}

// Zero switches the throttle off. The window is read when an entry is about to be made, so a
// change leaves existing connections alone.
void RakPeer::SetConnectionThrottle(Time windowMs)
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    m_throttleMs = windowMs;
}

Time RakPeer::GetConnectionThrottle() const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    return m_throttleMs;
}

// Locked because the handlers call the function with the same mutex held, so it cannot be replaced
// in the middle of a call. An empty function turns logging off.
void RakPeer::SetConnectionLog(std::function<void(const std::string&)> log)
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    m_connectionLog = std::move(log);
}

void RakPeer::SetRefusalLog(std::function<void(const std::string&)> log)
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    m_refusalLog = std::move(log);
}

// Null or a length of zero or less clears the password, after which just those requests that carry
// an empty one match. Connections already made are not checked again.
void RakPeer::SetIncomingPassword(const char* password, int length)
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    if (!password || length <= 0) m_incomingPassword.clear();
    else m_incomingPassword.assign(password, static_cast<size_t>(length));
}

std::string RakPeer::GetIncomingPassword() const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    return m_incomingPassword;
}

// The mean of the samples still in the ring, rounded down: 40, 50 and 61 give 50. Returns -1
// without an entry or before the first sample, which also keeps the division from having a zero
// divisor.
int RakPeer::GetAveragePing(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    const int index = FindRemote(address);
    if (index < 0 || m_remoteSystems[index].pingCount == 0) return -1;
    const RemoteSystem& remote = m_remoteSystems[index];
    // Until the ring has filled, just its first pingCount slots hold samples; after that all do,
    // and their order does not matter for a sum.
    const unsigned n = std::min(remote.pingCount, RemoteSystem::PING_HISTORY);
    Time sum = 0;
    for (unsigned i = 0; i < n; ++i) sum += remote.pings[i];
    return static_cast<int>(sum / n);
}

int RakPeer::GetLastPing(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    const int index = FindRemote(address);
    if (index < 0 || m_remoteSystems[index].pingCount == 0) return -1;
    const RemoteSystem& remote = m_remoteSystems[index];
    // pingCount is the number written so far, so the newest sample is one before the next slot to
    // write, wrapped round the ring.
    return static_cast<int>(remote.pings[(remote.pingCount - 1) % RemoteSystem::PING_HISTORY]);
}

// The minimum over the whole life of the connection, so it can be lower than anything still in the
// ring.
int RakPeer::GetLowestPing(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    const int index = FindRemote(address);
    if (index < 0 || m_remoteSystems[index].pingCount == 0) return -1;
    return static_cast<int>(m_remoteSystems[index].lowestPing);
}

// Their clock minus ours, in milliseconds. An unknown address gives 0, which cannot be told from
// clocks that agree.
int64_t RakPeer::GetClockDifferential(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    const int index = FindRemote(address);
    return index < 0 ? 0 : m_remoteSystems[index].clockOffset;
}

// Takes one round-trip sample, from the handshake or a pong, and derives the clock offset from it.
// remoteTime is the other clock when it answered, assumed to be half a round trip ago. Sent at
// 1000 and back at 1040 with remoteTime 5020: their clock is now about 5020 + 20 = 5040, so the
// offset is 4000.
void RakPeer::RecordPing(RemoteSystem& remote, Time roundTrip, uint64_t remoteTime, Time now)
{
    remote.pings[remote.pingCount % RemoteSystem::PING_HISTORY] = roundTrip;
    remote.lowestPing = remote.pingCount == 0 ? roundTrip : std::min(remote.lowestPing, roundTrip);
    ++remote.pingCount;
    // The sample of the shortest round trip tells the offset best; a slightly longer one still
    // replaces it, so that drifting clocks are followed.
    if (roundTrip <= remote.offsetPing + 2 || remote.offsetPing == ~Time(0)) {
        // Holds the round trip of the sample last used, not the minimum, so it can creep upwards:
        // after 40, samples of 42 and 44 are both taken, but 47 is then refused. The separate test
        // for ~0 above is needed because adding 2 to that start value wraps to 1.
        remote.offsetPing = roundTrip;
        remote.clockOffset = static_cast<int64_t>(remoteTime + roundTrip / 2) - static_cast<int64_t>(now);
    }
}

// ---- sending ----

bool RakPeer::SendToRemote(RemoteSystem& remote, const unsigned char* data, size_t length, PacketPriority priority,
                           PacketReliability reliability, unsigned channel)
{
    // Hands the message to the reliability layer; datagrams leave when FlushRemote runs. It does
    // not look at connectMode, because the handshake needs it before the connection stands. Needs
    // m_remoteMutex held.
    return remote.reliability->Send(data, length, priority, reliability, channel, GetTime());
}

// Queues a user's message for one connected system, or for all of them except address when
// broadcasting. A broadcast returns true even if nobody is connected or one system's layer
// declines the message; a single send returns false in those cases.
bool RakPeer::Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
                   char orderingChannel, const SystemAddress& address, bool broadcast)
{
    // Through unsigned char, so a negative value becomes a number from 128 to 255 and meets the
    // range check below as such.
    const unsigned channel = static_cast<unsigned char>(orderingChannel);
    // The length is tested before data[0] is read. Ids claimed by IsConnectionLevelMessage are
    // kept from users because the receiving peer would act on them itself instead of delivering
    // them.
    if (!IsActive() || !data || length <= 0 || static_cast<size_t>(length) > ReliabilityLayer::MAX_MESSAGE_SIZE ||
        IsConnectionLevelMessage(static_cast<unsigned char>(data[0])) || priority < SYSTEM_PRIORITY ||
        priority >= NUMBER_OF_PRIORITIES || reliability < UNRELIABLE || reliability >= NUMBER_OF_RELIABILITIES ||
        channel >= NUMBER_OF_ORDERED_STREAMS)
        return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    {
        std::lock_guard<std::mutex> lock(m_remoteMutex);
        if (broadcast) {
            for (RemoteSystem& remote : m_remoteSystems)
                if (remote.isActive && remote.connectMode == RemoteSystem::CONNECTED && remote.systemAddress != address)
                    SendToRemote(remote, bytes, static_cast<size_t>(length), priority, reliability, channel);
        } else {
            const int index = FindRemote(address);
            if (index < 0 || m_remoteSystems[index].connectMode != RemoteSystem::CONNECTED) return false;
            if (!SendToRemote(m_remoteSystems[index], bytes, static_cast<size_t>(length), priority, reliability,
                              channel))
                return false;
        }
    }
    // After the lock's scope, so that the woken network thread need not wait for this one to
    // release it.
    Wake();
    return true;
}

bool RakPeer::Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
                   char orderingChannel, const SystemAddress& address, bool broadcast)
{
    // The size is tested before the cast to int, which a very large stream would not fit. An empty
    // stream is refused by the other overload.
    if (!bitStream || bitStream->GetNumberOfBytesUsed() > ReliabilityLayer::MAX_MESSAGE_SIZE) return false;
    return Send(reinterpret_cast<const char*>(bitStream->GetData()), static_cast<int>(bitStream->GetNumberOfBytesUsed()),
                priority, reliability, orderingChannel, address, broadcast);
}

// Lets the layer produce what is due and sends it from the connection's own socket. Records are
// collected just when plugins are attached, as nobody else reads them. Needs m_remoteMutex held
// and an active entry, since an inactive one has no layer.
void RakPeer::FlushRemote(unsigned index, Time now)
{
    RemoteSystem& remote = m_remoteSystems[index];
    std::vector<std::string> datagrams;
    std::vector<ReliabilityRecord> records;
    remote.reliability->Update(now, datagrams, m_hasPlugins.load() ? &records : nullptr);
    for (const std::string& datagram : datagrams)
        SendRawDatagram(datagram.data(), datagram.size(), remote.systemAddress, remote.socketIndex);
    QueueRecords(remote, records);
}

// ---- closing ----

void RakPeer::CloseRemote(unsigned index, bool report, ConnectionCloseReason reason)
{
    RemoteSystem& remote = m_remoteSystems[index];
    if (!remote.isActive) return;
    // wasConnected is set together with the queued NewConnection, so plugins hear of a close just
    // for connections they were told about. Handshakes that fail end without a call.
    if (report && remote.wasConnected) {
        Output out;
        out.kind = Output::ClosedConnection;
        out.address = remote.systemAddress;
        out.guid = remote.guid;
        out.reason = reason;
        m_output.push_back(std::move(out));
    }
    // The map key must go first: the reset below blanks systemAddress. Callers holding a reference
    // to the entry must queue any packet that needs its address or GUID before closing it.
    m_remoteIndex.erase(remote.systemAddress);
    remote = RemoteSystem();
}

// Starts an orderly close: the user can send no more, but messages already queued still go out.
// UpdateConnections sends the notice once they are acknowledged, and removes the entry once the
// notice is. Plugins are told now rather than at the end.
void RakPeer::BeginDisconnect(unsigned index, unsigned char channel, PacketPriority priority)
{
    RemoteSystem& remote = m_remoteSystems[index];
    if (remote.wasConnected) {
        Output out;
        out.kind = Output::ClosedConnection;
        out.address = remote.systemAddress;
        out.guid = remote.guid;
        out.reason = ConnectionCloseReason::ClosedByUser;
        m_output.push_back(std::move(out));
    }
    // Cleared because the close has just been reported; otherwise CloseRemote could report it a
    // second time.
    remote.wasConnected = false;
    remote.connectMode = RemoteSystem::DISCONNECT_ASAP;
    remote.noticePending = true;
    // A channel out of range falls back to 0 instead of failing the close.
    remote.noticeChannel = channel < NUMBER_OF_ORDERED_STREAMS ? channel : 0;
    remote.noticePriority = priority;
}

// Also drops a queued attempt to the address. With notify a connected system is closed in order,
// and one already closing is left to finish. Without notify, or during the handshake, the entry
// goes at once and the other side finds out by its own time-out.
void RakPeer::CloseConnection(const SystemAddress& target, bool notify, unsigned char orderingChannel,
                              PacketPriority priority)
{
    {
        std::lock_guard<std::mutex> lock(m_remoteMutex);
        m_requestedConnections.erase(
            std::remove_if(m_requestedConnections.begin(), m_requestedConnections.end(),
                           [&](const RequestedConnection& r) { return r.address == target; }),
            m_requestedConnections.end());
        const int index = FindRemote(target);
        if (index >= 0) {
            if (notify && m_remoteSystems[index].connectMode == RemoteSystem::CONNECTED)
                BeginDisconnect(static_cast<unsigned>(index), orderingChannel,
                                priority >= SYSTEM_PRIORITY && priority < NUMBER_OF_PRIORITIES ? priority
                                                                                               : LOW_PRIORITY);
            else if (m_remoteSystems[index].connectMode != RemoteSystem::DISCONNECT_ASAP || !notify)
                CloseRemote(static_cast<unsigned>(index), true, ConnectionCloseReason::ClosedByUser);
        }
    }
    // Must stay outside the block above: FlushOutput locks m_remoteMutex itself, after the plugin
    // mutex.
    FlushOutput();
    Wake();
}

// ---- received connected traffic ----

bool RakPeer::HandleConnectedDatagram(const SystemAddress& sender, const unsigned char* data, size_t length)
{
    // Held for the whole datagram, so the entry cannot be closed or its slot reused by another
    // thread between messages. Results are therefore put in m_output instead of being delivered
    // here.
    std::lock_guard<std::mutex> lock(m_remoteMutex);
    const int found = FindRemote(sender);
    if (found < 0) return false;
    const unsigned index = static_cast<unsigned>(found);
    const Time now = GetTime();
    std::vector<std::string> delivered;
    std::vector<ReliabilityRecord> records;
    if (!m_remoteSystems[index].reliability->HandleDatagram(data, length, now, delivered,
                                                            m_hasPlugins.load() ? &records : nullptr))
        return false;
    // Queued ahead of the messages, so plugins see the records of a datagram before the packets it
    // completed.
    QueueRecords(m_remoteSystems[index], records);
    for (std::string& message : delivered) {
        // A message can close the entry, as a disconnection notice does, which blanks the slot.
        // Messages behind it in the same batch are then dropped, since they no longer have a
        // connection or a layer.
        if (!m_remoteSystems[index].isActive || m_remoteSystems[index].systemAddress != sender) break;
        HandleConnectedMessage(index, std::move(message), now);
    }
    return true;
}

// Acts on one message according to its id and the entry's connectMode; what does not suit the
// state is ignored, which makes repeated handshake messages harmless. Needs m_remoteMutex held.
// The data pointer refers to the message's own bytes, so the message may be moved from only as the
// last step.
void RakPeer::HandleConnectedMessage(unsigned index, std::string&& message, Time now)
{
    RemoteSystem& remote = m_remoteSystems[index];
    const unsigned char* data = reinterpret_cast<const unsigned char*>(message.data());
    const size_t length = message.size();
    BitStream in(data, length, false);
    in.IgnoreBytes(1);
    switch (data[0]) {
    case ID_CONNECTED_PING: {
        uint64_t sent = 0;
        if (!in.Read(sent)) return;
        BitStream pong(17);
        pong.Write(static_cast<uint8_t>(ID_CONNECTED_PONG));
        pong.Write(sent);
        pong.Write(static_cast<uint64_t>(now));
        // Unreliable, because a pong that was lost and sent again would show the resend delay as
        // part of the round trip.
        SendToRemote(remote, pong.GetData(), pong.GetNumberOfBytesUsed(), SYSTEM_PRIORITY, UNRELIABLE, 0);
        return;
    }
    case ID_CONNECTED_PONG: {
        uint64_t sent = 0, theirs = 0;
        // An echoed time later than now cannot be one we sent, and would wrap the unsigned
        // subtraction below to a huge round trip.
        if (!in.Read(sent) || !in.Read(theirs) || sent > now || remote.connectMode != RemoteSystem::CONNECTED) return;
        RecordPing(remote, now - sent, theirs, now);
        return;
    }
    case ID_CONNECTION_REQUEST: {
        // Once accepted, refused or connected, a further request changes nothing.
        if (remote.connectMode != RemoteSystem::UNVERIFIED_SENDER && remote.connectMode != RemoteSystem::REQUESTED_CONNECTION)
            return;
        RakNetGUID guid;
        uint64_t theirTime = 0;
        std::string password;
        if (!in.Read(guid) || !in.Read(theirTime) || !in.ReadString(password)) return;
        // With GUIDs 5 and 9, peer 9 receives the request of 5, finds 5 less than its own and
        // accepts; peer 5 receives the request of 9 and returns. Just one of the two crossed
        // requests goes on.
        if (remote.connectMode == RemoteSystem::REQUESTED_CONNECTION) {
            // Both sides asked at once. The greater GUID gives way and accepts; the lesser keeps
            // asking and ignores this request. Without a free incoming slot nobody gives way and
            // both attempts end as failed at their time-out.
            if (!(guid < GetMyGUID()) || guid == UNASSIGNED_RAKNET_GUID) return;
            // Tested while the entry still counts as ours. With a maximum of 1 and none in use
            // this passes; after the next line the entry would count itself and be turned away.
            if (IncomingInUse() >= GetMaximumIncomingConnections()) return;
            remote.weInitiatedTheConnection = false;
            remote.connectMode = RemoteSystem::UNVERIFIED_SENDER;
        }
        // Compared in full whatever the first difference, so timing tells nothing of it.
        unsigned char difference = password.size() != m_incomingPassword.size();
        // A difference in length is already recorded, so running over the received text is enough;
        // bytes beyond ours are compared with 0. Ours "abc" against "abd" leaves 7 from the last
        // byte, and "ab" fails by its length alone.
        for (size_t i = 0; i < password.size(); ++i)
            difference |= static_cast<unsigned char>(password[i] ^
                                                     (i < m_incomingPassword.size() ? m_incomingPassword[i] : 0));
        if (difference || guid == GetMyGUID() || guid == UNASSIGNED_RAKNET_GUID) {
            const unsigned char refusal = ID_INVALID_PASSWORD;
            SendToRemote(remote, &refusal, 1, SYSTEM_PRIORITY, RELIABLE, 0);
            // The entry stays until the refusal is acknowledged or times out. noticePending is not
            // set here, so UpdateConnections then closes it without a disconnection notice.
            remote.connectMode = RemoteSystem::DISCONNECT_ASAP;
            remote.refused = true;
            LogRefusal(remote.systemAddress, difference ? "wrong password" : "its identity is this peer's or none");
            return;
        }
        remote.guid = guid;
        // Not connected yet: the user hears of this system when its confirmation arrives, which
        // shows that our acceptance reached it.
        remote.connectMode = RemoteSystem::HANDLING_CONNECTION_REQUEST;
        BitStream accepted;
        accepted.Write(static_cast<uint8_t>(ID_CONNECTION_REQUEST_ACCEPTED));
        accepted.Write(remote.systemAddress);
        accepted.Write(static_cast<uint16_t>(index));
        accepted.Write(theirTime);
        accepted.Write(static_cast<uint64_t>(now));
        SendToRemote(remote, accepted.GetData(), accepted.GetNumberOfBytesUsed(), SYSTEM_PRIORITY, RELIABLE_ORDERED, 0);
        return;
    }
    case ID_CONNECTION_REQUEST_ACCEPTED: {
        if (remote.connectMode != RemoteSystem::REQUESTED_CONNECTION) return;
        SystemAddress external;
        uint16_t theirIndex = 0;
        uint64_t ourTime = 0, theirTime = 0;
        // Everything is read and checked before the entry changes, so a short or impossible
        // message leaves the handshake where it was.
        if (!in.Read(external) || !in.Read(theirIndex) || !in.Read(ourTime) || !in.Read(theirTime) || ourTime > now)
            return;
        remote.myExternalSystemAddress = external;
        // This side is connected from here on and may send at once. Its messages on other channels
        // can overtake the confirmation below, which is why the acceptor has heldUntilConfirmed.
        remote.connectMode = RemoteSystem::CONNECTED;
        remote.wasConnected = true;
        RecordPing(remote, now - ourTime, theirTime, now);
        BitStream confirmation;
        confirmation.Write(static_cast<uint8_t>(ID_NEW_INCOMING_CONNECTION));
        confirmation.Write(remote.systemAddress);
        confirmation.Write(theirTime);
        confirmation.Write(static_cast<uint64_t>(now));
        SendToRemote(remote, confirmation.GetData(), confirmation.GetNumberOfBytesUsed(), SYSTEM_PRIORITY,
                     RELIABLE_ORDERED, 0);
        Output out;
        out.kind = Output::NewConnection;
        out.address = remote.systemAddress;
        out.guid = remote.guid;
        out.incoming = false;
        // Queued before the packet, so plugins know of the connection by the time the user gets
        // the acceptance message.
        m_output.push_back(std::move(out));
        QueuePacket(&remote, index, remote.systemAddress, message);
        return;
    }
    case ID_NEW_INCOMING_CONNECTION: {
        // Valid once, in answer to our acceptance; a repeat finds the entry already CONNECTED.
        if (remote.connectMode != RemoteSystem::HANDLING_CONNECTION_REQUEST) return;
        SystemAddress external;
        uint64_t ourTime = 0, theirTime = 0;
        if (!in.Read(external) || !in.Read(ourTime) || !in.Read(theirTime) || ourTime > now) return;
        remote.myExternalSystemAddress = external;
        remote.connectMode = RemoteSystem::CONNECTED;
        remote.wasConnected = true;
        RecordPing(remote, now - ourTime, theirTime, now);
        Output out;
        out.kind = Output::NewConnection;
        out.address = remote.systemAddress;
        out.guid = remote.guid;
        out.incoming = true;
        m_output.push_back(std::move(out));
        QueuePacket(&remote, index, remote.systemAddress, message);
        // The held messages follow the confirmation in the order they came, so the user sees no
        // data from a system before the packet that announces it. The swap also leaves the entry's
        // list empty.
        std::vector<std::string> held;
        held.swap(remote.heldUntilConfirmed);
        for (const std::string& early : held) QueuePacket(&remote, index, remote.systemAddress, early);
        return;
    }
    case ID_INVALID_PASSWORD:
        if (remote.connectMode != RemoteSystem::REQUESTED_CONNECTION) return;
        // Sends the acknowledgement while the layer still exists. The refusing side keeps its
        // entry until that arrives or its time-out passes.
        FlushRemote(index, now);
        QueuePacket(remote.systemAddress, remote.guid, ID_INVALID_PASSWORD);
        CloseRemote(index, false, ConnectionCloseReason::ClosedByUser);
        return;
    case ID_DISCONNECTION_NOTIFICATION: {
        // Acknowledged before the entry goes, so that the sender need not wait for its time-out.
        FlushRemote(index, now);
        const RemoteSystem::ConnectMode mode = remote.connectMode;
        if (mode == RemoteSystem::CONNECTED) {
            QueuePacket(remote.systemAddress, remote.guid, ID_DISCONNECTION_NOTIFICATION);
            CloseRemote(index, true, ConnectionCloseReason::DisconnectionNotification);
        } else if (mode == RemoteSystem::REQUESTED_CONNECTION) {
            QueuePacket(remote.systemAddress, remote.guid, ID_CONNECTION_ATTEMPT_FAILED);
            CloseRemote(index, false, ConnectionCloseReason::DisconnectionNotification);
        } else {
            // An entry still in an incoming handshake, or one we are closing ourselves, goes
            // without a packet: the user either never heard of it or asked for the close.
            CloseRemote(index, false, ConnectionCloseReason::DisconnectionNotification);
        }
        return;
    }
    default:
        // These ids are ones a user takes as coming from this peer itself, so a remote system must
        // not be able to have them delivered.
        if (IsPeerNotification(data[0])) return;
        // Data before the confirmation is held up to MAX_HELD_UNTIL_CONFIRMED messages; beyond
        // that, and in the other states, it is dropped.
        if (remote.connectMode == RemoteSystem::CONNECTED) {
            QueuePacket(&remote, index, remote.systemAddress, message);
        } else if (remote.connectMode == RemoteSystem::HANDLING_CONNECTION_REQUEST &&
                   remote.heldUntilConfirmed.size() < MAX_HELD_UNTIL_CONFIRMED) {
            remote.heldUntilConfirmed.push_back(std::move(message));
        }
        return;
    }
}

// ---- output ----

void RakPeer::QueuePacket(const RemoteSystem* remote, unsigned index, const SystemAddress& from,
                          const std::string& bytes)
{
    Packet* packet = AllocatePacket(static_cast<unsigned>(bytes.size()));
    std::memcpy(packet->data, bytes.data(), bytes.size());
    packet->systemAddress = from;
    // Just a packet tied to an entry has a clock offset to apply. With an offset of 4000 a stamp
    // of 5040 becomes 1040. A negative offset works as well, since the unsigned subtraction wraps
    // to the right result. Nine bytes are the id and the stamp.
    if (remote) {
        packet->guid = remote->guid;
        packet->systemIndex = static_cast<SystemIndex>(index);
        // A time stamp of the sender's clock becomes one of ours.
        if (bytes.size() >= 9 && packet->data[0] == ID_TIMESTAMP)
            WriteU64(packet->data + 1, ReadU64(packet->data + 1) - static_cast<uint64_t>(remote->clockOffset));
    }
    // Delivery waits for FlushOutput because m_remoteMutex is held here and plugins may call back
    // into the peer.
    Output out;
    out.kind = Output::PacketOut;
    out.packet = packet;
    m_output.push_back(std::move(out));
}

// For events that are nothing but an id. Address and GUID are passed by value of the moment, so
// the packet stays meaningful after the entry has been closed.
void RakPeer::QueuePacket(const SystemAddress& from, const RakNetGUID& guid, unsigned char id)
{
    Packet* packet = AllocatePacket(1);
    packet->data[0] = id;
    packet->systemAddress = from;
    packet->guid = guid;
    Output out;
    out.kind = Output::PacketOut;
    out.packet = packet;
    m_output.push_back(std::move(out));
}

// Address and socket are copied into the output because the entry may be gone by the time
// FlushOutput runs. The records are moved from and should not be read afterwards.
void RakPeer::QueueRecords(const RemoteSystem& remote, std::vector<ReliabilityRecord>& records)
{
    for (ReliabilityRecord& record : records) {
        Output out;
        out.kind = Output::Reliability;
        out.address = remote.systemAddress;
        out.socketIndex = remote.socketIndex;
        out.record = std::move(record);
        m_output.push_back(std::move(out));
    }
}

// Delivers what the handlers queued, in order. The plugin mutex is taken first and held
// throughout, so two threads cannot deliver their batches out of turn; it is recursive, so a
// plugin may call CloseConnection, which comes back here. The caller must not hold m_remoteMutex.
void RakPeer::FlushOutput()
{
    std::lock_guard<std::recursive_mutex> plugins(m_pluginMutex);
    std::vector<Output> output;
    {
        std::lock_guard<std::mutex> lock(m_remoteMutex);
        // Taking the whole queue at once lets m_remoteMutex go before any callback runs, so
        // plugins can use Send and the other locking methods.
        output.swap(m_output);
    }
    for (Output& out : output) {
        if (out.kind == Output::PacketOut) {
            DeliverFromNetwork(out.packet);
            continue;
        }
        for (PluginInterface* plugin : PluginSnapshot()) {
            // A callback may have detached this plugin after the snapshot was taken; then it no
            // longer belongs to this peer and is skipped.
            if (plugin->m_peer != this) continue;
            if (out.kind == Output::NewConnection) {
                plugin->OnNewConnection(out.address, out.guid, out.incoming);
            } else if (out.kind == Output::ClosedConnection) {
                plugin->OnClosedConnection(out.address, out.guid, out.reason);
            } else {
                ReliabilityMessage message;
                message.packetNumber = out.record.messageNumber;
                message.frameNumber = out.record.datagramNumber;
                // Points into the queued record, which lives just until this loop ends; a plugin
                // that wants the bytes later must copy them.
                message.data = reinterpret_cast<const unsigned char*>(out.record.data.data());
                message.bitLength = static_cast<BitSize_t>(out.record.data.size() * 8);
                message.time = out.record.time;
                message.localAddress = GetBoundAddress(out.socketIndex);
                message.remoteAddress = out.address;
                message.splitPacketId = out.record.splitId;
                message.splitPacketIndex = out.record.splitIndex;
                message.splitPacketCount = out.record.splitCount;
                message.orderingIndex = out.record.orderingIndex;
                message.orderingChannel = out.record.orderingChannel;
                message.reliability = out.record.reliability;
                plugin->OnReliabilityMessage(message, out.record.sent);
            }
        }
    }
}

// ---- the network thread's pass ----

Time RakPeer::UpdateConnections(Time now)
{
    // The earliest resend time over all entries, or ~0 if there is none; attempts, pings and
    // time-outs do not enter into it. The function reads and changes the table without locking, so
    // the caller must hold m_remoteMutex, and deliver the queued output with FlushOutput after
    // releasing it.
    Time due = ~Time(0);
    // Our own attempts: the open-connection request again, or the attempt has failed.
    for (auto it = m_requestedConnections.begin(); it != m_requestedConnections.end();) {
        if (now < it->nextAttempt) {
            ++it;
            continue;
        }
        // Tested when the next attempt falls due, so the last request also gets a full interval to
        // be answered. With 3 attempts 500 ms apart, requests go out at 0, 500 and 1000 and the
        // failure is reported at 1500.
        if (it->sent >= it->attempts) {
            QueuePacket(it->address, UNASSIGNED_RAKNET_GUID, ID_CONNECTION_ATTEMPT_FAILED);
            it = m_requestedConnections.erase(it);
            continue;
        }
        BitStream request(OPEN_CONNECTION_REQUEST_SIZE);
        WriteOpenConnectionRequest(request, PROTOCOL_VERSION);
        SendRawDatagram(reinterpret_cast<const char*>(request.GetData()), request.GetNumberOfBytesUsed(), it->address,
                        it->socketIndex);
        ++it->sent;
        // Counted from now, not from the planned time, so a late pass shifts the rest instead of
        // sending several requests in a burst.
        it->nextAttempt = now + it->interval;
        ++it;
    }

    for (unsigned i = 0; i < m_remoteSystems.size(); ++i) {
        RemoteSystem& remote = m_remoteSystems[i];
        if (!remote.isActive) continue;
        const Time lastReceive = remote.reliability->GetLastReceiveTime();
        // The first test protects the unsigned subtraction. With a time-out of 10000 and the last
        // datagram at 2000, the entry is dropped by the first pass after 12000.
        if (now > lastReceive && now - lastReceive > remote.timeoutTime) {
            switch (remote.connectMode) {
            case RemoteSystem::CONNECTED:
                QueuePacket(remote.systemAddress, remote.guid, ID_CONNECTION_LOST);
                CloseRemote(i, true, ConnectionCloseReason::ConnectionLost);
                break;
            case RemoteSystem::REQUESTED_CONNECTION:
                QueuePacket(remote.systemAddress, remote.guid, ID_CONNECTION_ATTEMPT_FAILED);
                CloseRemote(i, false, ConnectionCloseReason::ConnectionLost);
                break;
            // Nothing to tell the user: an incoming handshake was not yet announced, and an
            // orderly close was reported when it began.
            default: CloseRemote(i, false, ConnectionCloseReason::ConnectionLost); break;
            }
            // The entry is blank now and has no reliability layer, so the steps below must not run
            // for it.
            continue;
        }
        // Measured from the creation of the entry, not from the last datagram, so a system that
        // keeps sending without asking for the connection cannot hold a slot. A time-out shorter
        // than the expiry takes precedence.
        if (remote.connectMode == RemoteSystem::UNVERIFIED_SENDER &&
            now - remote.connectionTime > std::min(UNVERIFIED_EXPIRY_MS, remote.timeoutTime)) {
            CloseRemote(i, false, ConnectionCloseReason::ConnectionLost);
            continue;
        }
        // Passed twice in an orderly close. First, when the user's messages are acknowledged, the
        // notice is queued; it then counts as unacknowledged itself, and when that clears the
        // entry is removed. If the other side is silent, the time-out above ends the wait.
        if (remote.connectMode == RemoteSystem::DISCONNECT_ASAP && !remote.reliability->HasUnacknowledged()) {
            if (!remote.noticePending) {
                CloseRemote(i, false, ConnectionCloseReason::ClosedByUser);
                continue;
            }
            const unsigned char notice = ID_DISCONNECTION_NOTIFICATION;
            SendToRemote(remote, &notice, 1, static_cast<PacketPriority>(remote.noticePriority), RELIABLE_ORDERED,
                         remote.noticeChannel);
            remote.noticePending = false;
        }
        // Goes by the last ping sent, whatever other traffic there is, so round trip and clock
        // offset stay fresh on a busy connection too.
        if (remote.connectMode == RemoteSystem::CONNECTED && now - remote.lastPingSent >= PingInterval(remote.timeoutTime)) {
            BitStream ping(9);
            ping.Write(static_cast<uint8_t>(ID_CONNECTED_PING));
            ping.Write(static_cast<uint64_t>(now));
            SendToRemote(remote, ping.GetData(), ping.GetNumberOfBytesUsed(), SYSTEM_PRIORITY, UNRELIABLE, 0);
            remote.lastPingSent = now;
        }
        // Comes last so that notices and pings queued in this pass leave in it, along with
        // messages queued by Send and resends that are due.
        FlushRemote(i, now);
        due = std::min(due, remote.reliability->NextResendTime());
    }
    return due;
}

} // namespace RakNet
