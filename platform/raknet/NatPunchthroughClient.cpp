// NAT punchthrough, the players' side.
#include "platform/raknet/NatPunchthroughClient.h"

#include <algorithm>
#include <cstring>

#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/NatPunchthroughDebugInterface.h"
#include "platform/raknet/RakPeer.h"

namespace RakNet {

namespace {

// Most sessions a facilitator may offer us at once.
constexpr size_t MAX_OFFERS = 64;
// How long an offered session waits for its start.
constexpr Time OFFER_LIFETIME = 15000;
// Most attempts at once (ours and those we are the target of).
constexpr size_t MAX_ATTEMPTS = 64;

// These four answers each end a request before any punching. OnReceive matches them to an attempt
// by the target's GUID, so the set must hold just the identifiers whose message reads as a
// NatTargetAnswer.
bool IsFacilitatorAnswer(unsigned char id)
{
    return id == ID_NAT_TARGET_NOT_CONNECTED || id == ID_NAT_TARGET_UNRESPONSIVE ||
           id == ID_NAT_CONNECTION_TO_TARGET_LOST || id == ID_NAT_ALREADY_IN_PROGRESS;
}

} // namespace

// Adds up the same times StartPunching lays out, so the two must change together. With 2 internal
// addresses, 3 sends per port, 50 ms apart and 100 ms after them, the internal part is 2*3*50+100
// = 400 ms. With a range of 2 there are 3 ports: 3*3*50 of sends, two waits of 200 and a final 300
// make 1150 more, 1550 in all. A real schedule can be shorter, since StartPunching drops duplicate
// addresses and stops at port 65535.
Time NatPunchthroughClient::ScheduleLength(const PunchthroughConfiguration& c, size_t internalCount)
{
    Time t = 0;
    if (internalCount) t += internalCount * c.UDP_SENDS_PER_PORT * c.TIME_BETWEEN_PUNCH_ATTEMPTS_INTERNAL +
                            c.INTERNAL_IP_WAIT_AFTER_ATTEMPTS;
    const Time ports = c.MAX_PREDICTIVE_PORT_RANGE + 1;
    t += ports * c.UDP_SENDS_PER_PORT * c.TIME_BETWEEN_PUNCH_ATTEMPTS_EXTERNAL +
         c.MAX_PREDICTIVE_PORT_RANGE * c.EXTERNAL_IP_WAIT_BETWEEN_PORTS + c.EXTERNAL_IP_WAIT_AFTER_ALL_ATTEMPTS;
    return t;
}

// Lines are delivered under the same mutex, so once this returns no call on the previous interface
// is still running.
void NatPunchthroughClient::SetDebugInterface(NatPunchthroughDebugInterface* debugInterface)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_debug = debugInterface;
}

// RunCallbacks works on a copy, so a call already under way may still reach the previous callback
// after this returns.
void NatPunchthroughClient::SetFailureCallback(NatPunchthroughFailureCallback callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = std::move(callback);
}

// Done attempts stay in the list for a while to answer late punches, but have already succeeded
// and are not counted.
size_t NatPunchthroughClient::GetAttemptCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_attempts.begin(), m_attempts.end(),
                                             [](const Attempt& a) { return a.state != Attempt::Done; }));
}

// Callers hold m_mutex, which is not recursive: an interface that calls back into a locking method
// such as GetAttemptCount would deadlock.
void NatPunchthroughClient::Debug(const std::string& line)
{
    if (m_debug) m_debug->OnClientMessage(line.c_str());
}

// Needs m_mutex held. A system counts if OpenNAT has sent a request through it or if we opened the
// connection to it; one that connected to us does not count by that alone.
bool NatPunchthroughClient::IsFacilitator(const SystemAddress& address) const
{
    return m_facilitators.count(address) || m_outgoing.count(address);
}

std::vector<SystemAddress> NatPunchthroughClient::OwnInternalAddresses() const
{
    std::vector<SystemAddress> addresses;
    RakPeer* peer = GetPeer();
    if (!peer) return addresses;
    // A socket bound to one address is reachable there only, so that address is the whole answer.
    // Bound to all interfaces, the address is zero and the loop pairs each local IP with the bound
    // port instead.
    const SystemAddress bound = peer->GetBoundAddress(0);
    if (bound.binaryAddress != 0) {
        addresses.push_back(bound);
        return addresses;
    }
    for (unsigned i = 0; i < peer->GetNumberOfAddresses() && addresses.size() < MAX_INTERNAL_ADDRESSES; ++i) {
        // Loopback is left out because on the other player's machine it would mean that machine
        // itself.
        SystemAddress a(peer->GetLocalIP(i).c_str(), bound.port);
        if (a.IsAssigned() && !a.IsLoopback()) addresses.push_back(a);
    }
    return addresses;
}

// Returns true once the request is sent and the attempt stored; the outcome comes later as a
// packet, and failures also through the callback. A false return carries a result packet only for
// "already in progress", which also stands for a full attempt list.
bool NatPunchthroughClient::OpenNAT(const RakNetGUID& destination, const SystemAddress& facilitator)
{
    RakPeer* peer = GetPeer();
    if (!peer || !peer->IsConnected(facilitator) || destination == peer->GetMyGUID() ||
        destination == UNASSIGNED_RAKNET_GUID)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A lingering success to this target would otherwise take up a slot, and its removal lets the
    // application punch again straight after succeeding.
    m_attempts.erase(std::remove_if(m_attempts.begin(), m_attempts.end(),
                                    [&](const Attempt& a) { return a.state == Attempt::Done && a.target == destination; }),
                     m_attempts.end());
    // Attempts where we are the target do not block a request of our own to the same system.
    const bool running = std::any_of(m_attempts.begin(), m_attempts.end(),
                                     [&](const Attempt& a) { return a.requester && a.target == destination; });
    if (running || m_attempts.size() >= MAX_ATTEMPTS) {
        Debug("OpenNAT to " + destination.ToString() + ": already in progress");
        PushResult(ID_NAT_ALREADY_IN_PROGRESS, destination, UNASSIGNED_SYSTEM_ADDRESS);
        return false;
    }
    NatPunchthroughRequest request;
    request.target = destination;
    request.internalAddresses = OwnInternalAddresses();
    BitStream out;
    request.Write(out);
    // The mutex stays held from the send until the attempt is stored, so a fast answer handled on
    // another thread waits in OnReceive and then finds its attempt.
    if (!peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, facilitator, false)) return false;
    m_facilitators.insert(facilitator);
    Attempt attempt;
    attempt.target = destination;
    attempt.facilitator = facilitator;
    // This first deadline covers the facilitator's answer only; StartPunching replaces it with the
    // end of the schedule.
    attempt.deadline = peer->GetTime() + FACILITATOR_ANSWER_TIMEOUT;
    m_attempts.push_back(attempt);
    Debug("OpenNAT to " + destination.ToString() + " through " + facilitator.ToString());
    return true;
}

// Queues a locally made packet in the layout of a facilitator's answer, so the application reads
// the target's GUID the same way in both cases. The address is where the target was reached on
// success, its external address (if known) on failure, and unassigned for "already in progress".
void NatPunchthroughClient::PushResult(unsigned char id, const RakNetGUID& target, const SystemAddress& address)
{
    RakPeer* peer = GetPeer();
    if (!peer) return;
    BitStream out;
    NatTargetAnswer answer;
    answer.id = id;
    answer.target = target;
    answer.Write(out);
    Packet* packet = peer->AllocatePacket(static_cast<unsigned>(out.GetNumberOfBytesUsed()));
    std::memcpy(packet->data, out.GetData(), out.GetNumberOfBytesUsed());
    packet->systemAddress = address;
    packet->guid = target;
    peer->PushBackPacket(packet, false);
}

// Goes out as a raw datagram since no connection to the other player exists yet, and from socket
// 0, the one whose bound port OwnInternalAddresses announces: the NAT mapping opened must be that
// socket's.
void NatPunchthroughClient::SendPunch(const Attempt& attempt, const SystemAddress& to, bool heardYou)
{
    RakPeer* peer = GetPeer();
    if (!peer || !IsPunchableAddress(to)) return;
    NatPunch punch;
    punch.session = attempt.session;
    punch.sender = peer->GetMyGUID();
    punch.heardYou = heardYou;
    BitStream out;
    punch.Write(out);
    peer->SendRawDatagram(reinterpret_cast<const char*>(out.GetData()), out.GetNumberOfBytesUsed(), to, 0);
}

// Lays out the whole schedule at once in absolute times; Update sends each step when due. With a
// start at 1500, one internal address, 2 sends 50 ms apart and a 100 ms wait, internal punches
// fall at 1500 and 1550 and external ones begin at 1700. Called with m_mutex held.
void NatPunchthroughClient::StartPunching(Attempt& attempt, const NatConnectAtTime& message, Time now)
{
    const PunchthroughConfiguration& c = m_configuration;
    attempt.state = Attempt::Punching;
    attempt.session = message.session;
    attempt.external = message.otherExternal;
    // A retried attempt comes through here a second time, so the steps and position of its first
    // round must go.
    attempt.steps.clear();
    attempt.nextStep = 0;
    // A start in the past (a slow facilitator, a clock estimate off) begins now.
    Time t = std::max<Time>(message.startTime, now);
    // Filtering out duplicates and the external address keeps a long list from delaying the
    // external punches with repeated sends.
    std::vector<SystemAddress> internal;
    for (const SystemAddress& a : message.otherInternal)
        if (IsPunchableAddress(a) && !a.IsLoopback() && a != message.otherExternal &&
            std::find(internal.begin(), internal.end(), a) == internal.end())
            internal.push_back(a);
    for (const SystemAddress& a : internal)
        for (unsigned s = 0; s < c.UDP_SENDS_PER_PORT; ++s) {
            attempt.steps.push_back(Step{t, a});
            t += c.TIME_BETWEEN_PUNCH_ATTEMPTS_INTERNAL;
        }
    if (!internal.empty()) t += c.INTERNAL_IP_WAIT_AFTER_ATTEMPTS;
    // Some NATs give each new destination the next port up, so ports above the reported one are
    // tried too. The bound is inclusive: a range of 5 from port 40000 covers 40000 to 40005.
    for (unsigned k = 0; k <= c.MAX_PREDICTIVE_PORT_RANGE; ++k) {
        SystemAddress to = message.otherExternal;
        // The sum is taken in 32 bits so it cannot wrap. From port 65534, k = 0 and 1 are punched
        // and k = 2 gives 65536, which ends the loop.
        if (uint32_t(to.port) + k > 65535) break;
        to.port = static_cast<uint16_t>(to.port + k);
        for (unsigned s = 0; s < c.UDP_SENDS_PER_PORT; ++s) {
            attempt.steps.push_back(Step{t, to});
            t += c.TIME_BETWEEN_PUNCH_ATTEMPTS_EXTERNAL;
        }
        if (k < c.MAX_PREDICTIVE_PORT_RANGE) t += c.EXTERNAL_IP_WAIT_BETWEEN_PORTS;
    }
    // The last punches still need time to be answered, so the attempt outlives its final step.
    attempt.deadline = t + c.EXTERNAL_IP_WAIT_AFTER_ALL_ATTEMPTS;
    Debug("Punching " + attempt.target.ToString() + " (session " + std::to_string(attempt.session) + ", " +
          (attempt.requester ? "requester" : "target") + "): external " + attempt.external.ToString() + ", " +
          std::to_string(internal.size()) + " internal, starting in " + std::to_string(message.startTime > now ? message.startTime - now : 0) +
          " ms");
}

// The attempt is kept as Done rather than erased, because the other side may still be punching and
// needs our answers to finish. Update sends no further steps for it and erases it at the new
// deadline. Only the requester's application is told.
void NatPunchthroughClient::Succeed(Attempt& attempt, const SystemAddress& at, Time now)
{
    attempt.state = Attempt::Done;
    attempt.deadline = now + LINGER_AFTER_SUCCESS;
    Debug("Punchthrough to " + attempt.target.ToString() + " succeeded at " + at.ToString());
    if (attempt.requester) PushResult(ID_NAT_PUNCHTHROUGH_SUCCEEDED, attempt.target, at);
}

// Either turns the attempt back into a request, once, with keep true, or leaves keep false so that
// the caller erases it. Failures are only collected here, as m_mutex is held and the user's
// callback must run without it.
void NatPunchthroughClient::Fail(Attempt& attempt, Time now, std::vector<Failure>& failures, bool& keep)
{
    keep = false;
    RakPeer* peer = GetPeer();
    if (attempt.requester && m_configuration.retryOnFailure && !attempt.retried && peer &&
        peer->IsConnected(attempt.facilitator)) {
        // The internal addresses are gathered afresh, since the interfaces may have changed since
        // the first request.
        NatPunchthroughRequest request;
        request.target = attempt.target;
        request.internalAddresses = OwnInternalAddresses();
        BitStream out;
        request.Write(out);
        if (peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, attempt.facilitator, false)) {
            Debug("Punchthrough to " + attempt.target.ToString() + " failed; asking again");
            attempt.retried = true;
            attempt.state = Attempt::Requested;
            attempt.steps.clear();
            attempt.deadline = now + FACILITATOR_ANSWER_TIMEOUT;
            keep = true;
            return;
        }
    }
    Debug("Punchthrough to " + attempt.target.ToString() + " failed");
    // As the target we did not ask for this punchthrough, so the failure is only logged.
    if (!attempt.requester) return;
    // The external address is unknown if no start ever arrived; the callback then gets an empty
    // address and port 0.
    const bool known = attempt.external.IsAssigned();
    failures.push_back(Failure{known ? attempt.external.ToString(false) : std::string(),
                               static_cast<unsigned short>(known ? attempt.external.port : 0),
                               attempt.target.ToString(), true, attempt.target, attempt.external});
}

// Must be called without m_mutex: the callback may then call OpenNAT or even replace itself, and
// the lock is taken here to copy it. For each failure the callback runs before the result packet
// is queued.
void NatPunchthroughClient::RunCallbacks(const std::vector<Failure>& failures)
{
    if (failures.empty()) return;
    NatPunchthroughFailureCallback callback;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_callback;
    }
    for (const Failure& f : failures) {
        if (callback) callback(f.address.c_str(), f.port, f.guid.c_str());
        if (f.pushResult) PushResult(ID_NAT_PUNCHTHROUGH_FAILED, f.target, f.external);
    }
}

void NatPunchthroughClient::Update(Time now)
{
    std::vector<Failure> failures;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_attempts.begin(); it != m_attempts.end();) {
            Attempt& a = *it;
            bool keep = true;
            if (a.state == Attempt::Punching) {
                // Sends everything due, so a late call catches up in one burst: with steps at
                // 1500, 1550 and 1600, a call at 1570 sends the first two.
                while (a.nextStep < a.steps.size() && a.steps[a.nextStep].at <= now)
                    SendPunch(a, a.steps[a.nextStep++].to, false);
                if (now >= a.deadline) Fail(a, now, failures, keep);
            } else if (a.state == Attempt::Requested) {
                if (now >= a.deadline) {
                    a.retried = true;   // the facilitator is not answering: no retry through it
                    Fail(a, now, failures, keep);
                }
            } else {
                // A finished attempt has only its linger time left.
                keep = now < a.deadline;
            }
            it = keep ? std::next(it) : m_attempts.erase(it);
        }
        // Sessions offered to us whose start did not come in time are dropped, which frees room
        // under MAX_OFFERS.
        m_offers.erase(std::remove_if(m_offers.begin(), m_offers.end(), [&](const Offer& o) { return now >= o.until; }),
                       m_offers.end());
    }
    RunCallbacks(failures);
}

// Messages of the punchthrough are consumed here, except a facilitator's answer that ends one of
// our requests, which goes on to the application.
PluginReceiveResult NatPunchthroughClient::OnReceive(Packet* packet)
{
    if (!packet || packet->length == 0) return PluginReceiveResult::Continue;
    unsigned char id = packet->data[0];
    // A timestamped message carries its own identifier after the timestamp's identifier and 8
    // bytes of time, at index 9.
    if (id == ID_TIMESTAMP && packet->length > 9) id = packet->data[9];
    const bool natMessage = id == ID_NAT_GET_MOST_RECENT_PORT || id == ID_NAT_CONNECT_AT_TIME ||
                            IsFacilitatorAnswer(id) || id == ID_NAT_PUNCHTHROUGH_FAILED ||
                            id == ID_NAT_PUNCHTHROUGH_SUCCEEDED;
    if (!natMessage) return PluginReceiveResult::Continue;
    RakPeer* peer = GetPeer();
    // Results are ours to make; facilitator messages come only from a connected facilitator.
    if (!peer || id == ID_NAT_PUNCHTHROUGH_FAILED || id == ID_NAT_PUNCHTHROUGH_SUCCEEDED ||
        packet->systemIndex == UNASSIGNED_SYSTEM_INDEX)
        return PluginReceiveResult::ConsumedAndFree;
    const Time now = peer->GetTime();
    BitStream in(packet->data, packet->length, false);
    // Filled under the lock and reported after it is released.
    std::vector<Failure> failures;
    PluginReceiveResult result = PluginReceiveResult::ConsumedAndFree;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!IsFacilitator(packet->systemAddress)) {
            Debug("Ignored " + std::string(GetMessageIdentifierName(id)) + " from " + packet->systemAddress.ToString() +
                  ", no facilitator of ours");
            return PluginReceiveResult::ConsumedAndFree;
        }
        if (id == ID_NAT_GET_MOST_RECENT_PORT) {
            NatSessionQuery query;
            // This Read is given the stream past the identifier, unlike the other messages here,
            // which are read from the start.
            in.IgnoreBytes(1);
            if (query.Read(in) && m_offers.size() < MAX_OFFERS) {
                // The session is remembered because a later start naming us as the target is
                // accepted only if it matches an offer from the same facilitator.
                m_offers.push_back(Offer{packet->systemAddress, query.session, now + OFFER_LIFETIME});
                NatBoundAddresses answer;
                answer.session = query.session;
                answer.internalAddresses = OwnInternalAddresses();
                BitStream out;
                answer.Write(out);
                peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, packet->systemAddress, false);
            }
        } else if (id == ID_NAT_CONNECT_AT_TIME) {
            NatConnectAtTime message;
            if (message.Read(in) && IsPunchableAddress(message.otherExternal)) {
                Attempt* attempt = nullptr;
                if (message.requester) {
                    // Our own request is matched by target and facilitator, and must still be
                    // waiting; a repeated start finds it Punching and is ignored.
                    for (Attempt& a : m_attempts)
                        if (a.state == Attempt::Requested && a.requester && a.target == message.other &&
                            a.facilitator == packet->systemAddress)
                            attempt = &a;
                } else {
                    auto offer = std::find_if(m_offers.begin(), m_offers.end(), [&](const Offer& o) {
                        return o.facilitator == packet->systemAddress && o.session == message.session;
                    });
                    if (offer != m_offers.end() && m_attempts.size() < MAX_ATTEMPTS) {
                        // An offer serves for one start only, so a repeat of the same message
                        // cannot create a second attempt.
                        m_offers.erase(offer);
                        Attempt a;
                        a.requester = false;
                        a.target = message.other;
                        a.facilitator = packet->systemAddress;
                        m_attempts.push_back(a);
                        // The pointer is taken after push_back, which may move the elements, and
                        // holds because nothing is added before StartPunching uses it.
                        attempt = &m_attempts.back();
                    }
                }
                if (attempt) StartPunching(*attempt, message, now);
                else Debug("Ignored a start of session " + std::to_string(message.session) + " we did not ask for");
            }
        } else {
            NatTargetAnswer answer;
            auto it = m_attempts.end();
            if (answer.Read(in))
                it = std::find_if(m_attempts.begin(), m_attempts.end(), [&](const Attempt& a) {
                    return a.state == Attempt::Requested && a.requester && a.target == answer.target &&
                           a.facilitator == packet->systemAddress;
                });
            if (it != m_attempts.end()) {
                Debug(std::string(GetMessageIdentifierName(id)) + " for " + answer.target.ToString());
                // An "already in progress" answer reaches the application as a packet but does not
                // run the failure callback.
                if (id != ID_NAT_ALREADY_IN_PROGRESS) failures.push_back(Failure{std::string(), 0, answer.target.ToString()});
                // A refusal ends the attempt at once, without the retry that Fail would make.
                m_attempts.erase(it);
                // The application reads the target's GUID from the data.
                packet->guid = answer.target;
                result = PluginReceiveResult::Continue;
            }
        }
    }
    RunCallbacks(failures);
    return result;
}

// True means the datagram was a punch and is used up, even when malformed or stray. A plain punch
// is answered with heardYou set; receiving heardYou proves that both directions work. Between A
// and B: A punches, B answers heardYou, A confirms once and succeeds, and B succeeds on that
// confirmation.
bool NatPunchthroughClient::OnOfflineDatagram(const unsigned char* data, size_t length, const SystemAddress& sender,
                                              unsigned /*socketIndex*/)
{
    if (length == 0 || data[0] != ID_NAT_PUNCH) return false;
    RakPeer* peer = GetPeer();
    NatPunch punch;
    if (!peer || !punch.Read(data, length)) return true;
    const Time now = peer->GetTime();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Session and sender must both match. A Requested attempt is skipped because it has no current
    // session: none yet, or that of a failed round.
    auto it = std::find_if(m_attempts.begin(), m_attempts.end(), [&](const Attempt& a) {
        return a.state != Attempt::Requested && a.session == punch.session && a.target == punch.sender;
    });
    if (it == m_attempts.end()) return true;   // a stray punch
    Attempt& attempt = *it;
    if (!punch.heardYou) {
        Debug("Punch from " + sender.ToString() + ": answering");
        // The answer goes to the address the punch came from, which may differ from the scheduled
        // ones if the NAT chose another port. Done attempts answer too.
        SendPunch(attempt, sender, true);
    } else if (attempt.state != Attempt::Done) {
        // Our punch got through and theirs did: tell them once, then report.
        SendPunch(attempt, sender, true);
        Succeed(attempt, sender, now);
    }
    return true;
}

void NatPunchthroughClient::OnNewConnection(const SystemAddress& address, const RakNetGUID& /*guid*/, bool incoming)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only connections we opened make the other end a possible facilitator; see IsFacilitator.
    if (!incoming) m_outgoing.insert(address);
}

void NatPunchthroughClient::OnClosedConnection(const SystemAddress& address, const RakNetGUID& /*guid*/,
                                               ConnectionCloseReason /*reason*/)
{
    std::vector<Failure> failures;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outgoing.erase(address);
        m_facilitators.erase(address);
        m_offers.erase(std::remove_if(m_offers.begin(), m_offers.end(),
                                      [&](const Offer& o) { return o.facilitator == address; }),
                       m_offers.end());
        // Attempts still waiting for that facilitator have lost it.
        const Time now = GetPeer() ? GetPeer()->GetTime() : 0;
        for (auto it = m_attempts.begin(); it != m_attempts.end();) {
            bool keep = true;
            // Attempts already punching go on, as they have all the addresses they need.
            if (it->state == Attempt::Requested && it->facilitator == address) {
                // Marks the retry as spent so that Fail does not send a new request to the
                // facilitator that just went.
                it->retried = true;
                Fail(*it, now, failures, keep);
            }
            it = keep ? std::next(it) : m_attempts.erase(it);
        }
    }
    RunCallbacks(failures);
}

// Running attempts are dropped without a failure callback or result packet; the callback and debug
// interface stay set.
void NatPunchthroughClient::OnShutdown()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_attempts.clear();
    m_offers.clear();
    m_facilitators.clear();
    m_outgoing.clear();
}

} // namespace RakNet
