// NAT punchthrough's facilitator.
#include "platform/raknet/NatPunchthroughServer.h"

#include <algorithm>

#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/RakPeer.h"

namespace RakNet {

// Pairs two connected players by holding a session from the request until the target's answer.
// OnReceive hands a request to HandleRequest, which opens the session and queries the target, and
// the target's reply to HandleBoundAddresses, which closes it and sends both sides their start
// message. Sessions that never get that far are ended by Update on timeout, by OnClosedConnection
// when either side leaves, or by OnShutdown. The public methods take m_mutex, which guards the
// sessions and the id counter; the private helpers run with it already held and must not lock it
// again.
size_t NatPunchthroughServer::GetSessionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions.size();
}

// Reads no session state itself; callers pass fields of a session by reference, so they must call
// this before erasing that session.
void NatPunchthroughServer::Answer(unsigned char id, const SystemAddress& to, const RakNetGUID& target)
{
    RakPeer* peer = GetPeer();
    if (!peer) return;
    NatTargetAnswer answer;
    answer.id = id;
    answer.target = target;
    BitStream out;
    answer.Write(out);
    peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false);
}

PluginReceiveResult NatPunchthroughServer::OnReceive(Packet* packet)
{
    if (!packet || packet->length == 0) return PluginReceiveResult::Continue;
    const unsigned char id = packet->data[0];
    // Other identifiers are left to whoever comes next. The three named here end as
    // ConsumedAndFree even when malformed or ignored.
    if (id != ID_NAT_PUNCHTHROUGH_REQUEST && id != ID_NAT_RESPOND_BOUND_ADDRESSES && id != ID_NAT_CLIENT_READY)
        return PluginReceiveResult::Continue;
    RakPeer* peer = GetPeer();
    // Ready notices need nothing from us: sessions never wait for one.
    if (!peer || id == ID_NAT_CLIENT_READY || packet->systemIndex == UNASSIGNED_SYSTEM_INDEX)
        return PluginReceiveResult::ConsumedAndFree;
    BitStream in(packet->data, packet->length, false);
    in.IgnoreBytes(1);
    const Time now = peer->GetTime();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (id == ID_NAT_PUNCHTHROUGH_REQUEST) HandleRequest(packet, in, now);
    else HandleBoundAddresses(packet, in, now);
    return PluginReceiveResult::ConsumedAndFree;
}

void NatPunchthroughServer::HandleRequest(const Packet* packet, BitStream& in, Time now)
{
    NatPunchthroughRequest request;
    if (!request.Read(in)) return;
    RakPeer* peer = GetPeer();
    const SystemAddress target = peer->GetSystemAddressFromGuid(request.target);
    // An unknown GUID, the requester's own GUID and a target that is no longer connected all draw
    // the same answer, and no session is opened.
    if (!target.IsAssigned() || request.target == packet->guid || !peer->IsConnected(target))
        return Answer(ID_NAT_TARGET_NOT_CONNECTED, packet->systemAddress, request.target);
    // The pair is matched in both directions: while A's request for B is open, B's request for A
    // is refused too, so two sessions never punch the same pair at once.
    const bool busy = std::any_of(m_sessions.begin(), m_sessions.end(), [&](const auto& entry) {
        const Session& s = entry.second;
        return (s.requester == packet->systemAddress && s.target == target) ||
               (s.requester == target && s.target == packet->systemAddress);
    });
    if (busy || m_sessions.size() >= MAX_SESSIONS)
        return Answer(ID_NAT_ALREADY_IN_PROGRESS, packet->systemAddress, request.target);
    Session session;
    session.requester = packet->systemAddress;
    session.requesterGuid = packet->guid;
    session.requesterInternal = request.internalAddresses;
    session.target = target;
    session.targetGuid = request.target;
    session.deadline = now + TARGET_ANSWER_TIMEOUT;
    uint32_t id = m_nextSession++;
    // After 0xFFFFFFFF the counter wraps to 0; that value is skipped, and the session gets 1.
    if (id == 0) id = m_nextSession++;
    m_sessions.emplace(id, session);
    NatSessionQuery query;
    query.session = id;
    BitStream out;
    query.Write(out);
    peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false);
}

void NatPunchthroughServer::HandleBoundAddresses(const Packet* packet, BitStream& in, Time now)
{
    NatBoundAddresses answer;
    if (!answer.Read(in)) return;
    auto it = m_sessions.find(answer.session);
    // Only the session's target answers for it.
    if (it == m_sessions.end() || it->second.target != packet->systemAddress) return;
    // Copied because the erase below destroys the entry. With the session gone, a repeated answer
    // from the target finds nothing and starts no second round.
    const Session session = it->second;
    m_sessions.erase(it);
    RakPeer* peer = GetPeer();
    const int pingRequester = peer->GetLastPing(session.requester), pingTarget = peer->GetLastPing(packet->systemAddress);
    // The start must lie beyond the slower side's ping so that both hear of it in time. Pings of
    // 40 and 120 at time 10000 give 10000 + 120 + 100 = 10220; the 0 keeps a negative ping from
    // pulling the start earlier.
    const Time slower = static_cast<Time>(std::max({pingRequester, pingTarget, 0}));
    NatConnectAtTime toRequester;
    toRequester.startTime = now + slower + START_MARGIN;
    toRequester.session = answer.session;
    toRequester.other = session.targetGuid;
    toRequester.otherExternal = session.target;
    toRequester.otherInternal = answer.internalAddresses;
    toRequester.requester = true;
    // Start time and session number stay as copied, since both sides must share them; the four
    // fields set below are mirrored.
    NatConnectAtTime toTarget = toRequester;
    toTarget.other = session.requesterGuid;
    toTarget.otherExternal = session.requester;
    toTarget.otherInternal = session.requesterInternal;
    toTarget.requester = false;
    BitStream a, b;
    toRequester.Write(a);
    toTarget.Write(b);
    peer->Send(&a, HIGH_PRIORITY, RELIABLE_ORDERED, 0, session.requester, false);
    peer->Send(&b, HIGH_PRIORITY, RELIABLE_ORDERED, 0, session.target, false);
}

void NatPunchthroughServer::Update(Time now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        // A request taken at 1000 has its deadline at 6000 and is answered by the first Update at
        // or after that.
        if (now >= it->second.deadline) {
            Answer(ID_NAT_TARGET_UNRESPONSIVE, it->second.requester, it->second.targetGuid);
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
}

void NatPunchthroughServer::OnClosedConnection(const SystemAddress& address, const RakNetGUID& /*guid*/,
                                               ConnectionCloseReason /*reason*/)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->second.target == address) {
            Answer(ID_NAT_CONNECTION_TO_TARGET_LOST, it->second.requester, it->second.targetGuid);
            it = m_sessions.erase(it);
        } else if (it->second.requester == address) {
            // With the requester gone there is nobody to tell, so the session ends silently; a
            // late answer from the target is then ignored.
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
}

void NatPunchthroughServer::OnShutdown()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions.clear();
}

} // namespace RakNet
