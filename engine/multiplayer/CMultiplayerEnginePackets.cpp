// The multiplayer engine's sends, its packet pass with the network thread, its own handling of
// packets by identifier and the delivery of the rest to its owner.
#include <algorithm>
#include <cstring>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "platform/raknet/LightweightDatabaseClient.h"
#include "platform/win32/Threads.h"

using RakNet::BitStream;
using RakNet::Packet;
using RakNet::SystemAddress;

namespace {

// Builds and sends the engine's messages, and takes received packets through the engine's own
// handling and on to its owner. Messages begun with BeginMessage leave through SendBitStream,
// which can also queue a copy for the engine itself. Received packets gather in m_mainList, either
// straight from the peer or, in thread mode 0, through m_threadQueue under m_queueLock. ListPass
// then handles and frees them, and carries out a requested shutdown only once it is done with the
// packets.
constexpr char kEngineChannel = 5;
constexpr char kChatChannel = 6;

// Callers pass the priority as a plain integer, and relayed messages carry it from another system,
// so it is checked before the cast to RakNet's enum.
bool ValidPriority(int priority) { return priority >= 0 && priority < RakNet::NUMBER_OF_PRIORITIES; }

} // namespace

// --- Sending -------------------------------------------------------------------------------

bool CMultiplayerEngine::BeginMessage(BitStream& stream, uint8_t identifier) const
{
    if (!m_peer) return false;
    // RakNet wants the timestamp ahead of the message's own identifier, and converts the time to
    // the receiver's clock. With one byte for ID_TIMESTAMP and eight for the time, the identifier
    // lands at offset 9, so the receiving side asks GetMessageIdentifier instead of reading the
    // first byte.
    stream.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
    stream.Write(static_cast<uint64_t>(m_peer->GetTime()));
    stream.Write(identifier);
    return true;
}

// With broadcast set, RakNet takes the address as the one system to leave out, so
// UNASSIGNED_SYSTEM_ADDRESS with broadcast reaches every connected system. Without broadcast it is
// the only receiver.
bool CMultiplayerEngine::SendBitStream(const BitStream& stream, RakNet::PacketPriority priority,
                                       RakNet::PacketReliability reliability, int orderingChannel,
                                       const SystemAddress& address, bool broadcast, bool copyToSelf)
{
    if (!m_peer) return false;
    const bool sent = m_peer->Send(&stream, priority, reliability, static_cast<char>(orderingChannel), address, broadcast);
    const bool copied = copyToSelf && PushLocalPacket(stream);
    // The copy to ourselves counts: a loopback message with nobody connected still arrives.
    return sent || copied;
}

// Puts a copy of the stream at the back of the peer's receive queue, so it comes out of Receive
// like a packet from the network and takes the same path through HandlePacket. The unassigned
// system index marks it as not coming from a connected system, which for instance keeps
// MP_MSG_DATABASE_UPDATED from being relayed. Once pushed, the packet belongs to the peer until it
// is received.
bool CMultiplayerEngine::PushLocalPacket(const BitStream& stream)
{
    if (!m_peer || stream.GetNumberOfBytesUsed() == 0) return false;
    const unsigned size = static_cast<unsigned>(stream.GetNumberOfBytesUsed());
    Packet* packet = m_peer->AllocatePacket(size);
    if (!packet) return false;
    std::memcpy(packet->data, stream.GetData(), size);
    packet->length = size;
    packet->bitSize = size * 8;
    packet->systemAddress = GetInternalAddress();
    packet->guid = m_peer->GetMyGUID();
    packet->systemIndex = RakNet::UNASSIGNED_SYSTEM_INDEX;
    m_peer->PushBackPacket(packet, false);
    return true;
}

BOOL CMultiplayerEngine::SendGameData(const void* data, uint32_t length, int orderingChannel, BOOL loopback, int priority)
{
    if (!data || length == 0 || !m_peer || !ValidPriority(priority)) return FALSE;
    // The 16 spare bytes hold what precedes the data: 1 + 8 + 1 for the header and 4 for the
    // length make 14, so 100 bytes of data need 114 of the 116 reserved.
    BitStream stream(length + 16);
    BeginMessage(stream, MP_MSG_GENERIC_GAMEDATA_MSG);
    stream.Write(length);
    stream.Write(static_cast<const char*>(data), length);
    return SendBitStream(stream, static_cast<RakNet::PacketPriority>(priority), RakNet::RELIABLE_ORDERED, orderingChannel,
                         RakNet::UNASSIGNED_SYSTEM_ADDRESS, true, loopback != FALSE);
}

BOOL CMultiplayerEngine::SendLobbyChat(const char* text, uint32_t length)
{
    if (!text || length == 0 || !m_peer) return FALSE;
    BitStream stream;
    BeginMessage(stream, MP_MSG_LOBBY_CHAT_MSG);
    WriteEngineString(stream, text, length);
    // In the Peer role the sender's own line comes back through its receive queue; in other roles
    // no local copy is made.
    return SendBitStream(stream, RakNet::MEDIUM_PRIORITY, RakNet::RELIABLE_ORDERED, kChatChannel,
                         RakNet::UNASSIGNED_SYSTEM_ADDRESS, true, m_settings.role == MultiplayerStartupSettings::Peer);
}

BOOL CMultiplayerEngine::SendGameChat(const char* text, uint32_t length, const SystemAddress& target)
{
    if (!text || length == 0 || !m_peer) return FALSE;
    BitStream stream;
    BeginMessage(stream, MP_MSG_GAME_CHAT);
    WriteEngineString(stream, text, length);
    // An unassigned target means everyone. A line to a single system is always copied to the
    // sender, while a line to all is copied only in the Peer role.
    const bool toAll = !target.IsAssigned();
    const bool copy = toAll ? m_settings.role == MultiplayerStartupSettings::Peer : true;
    return SendBitStream(stream, RakNet::MEDIUM_PRIORITY, RakNet::RELIABLE_ORDERED, kChatChannel, target, toAll, copy);
}

BOOL CMultiplayerEngine::SendSimpleMessage(uint8_t identifier, BOOL toServer, BOOL loopback, int priority)
{
    if (!m_peer || !ValidPriority(priority)) return FALSE;
    BitStream stream;
    BeginMessage(stream, identifier);
    // The address and the broadcast flag must change together: to the server it is a send to one
    // address, otherwise a broadcast that leaves nobody out.
    return SendBitStream(stream, static_cast<RakNet::PacketPriority>(priority), RakNet::RELIABLE_ORDERED, kEngineChannel,
                         toServer ? GetServerAddress() : RakNet::UNASSIGNED_SYSTEM_ADDRESS, !toServer, loopback != FALSE);
}

void CMultiplayerEngine::SendDatabaseUpdated(uint32_t updatePriority)
{
    if (!m_peer) return;
    BitStream stream;
    BeginMessage(stream, MP_MSG_DATABASE_UPDATED);
    stream.Write(updatePriority);
    if (m_noticeData.GetNumberOfBitsUsed()) {
        // Writing one stream into another reads the source from its read pointer onwards. A
        // rewound copy gives the whole notice each time and leaves m_noticeData's own read
        // position alone, so it can be sent again.
        BitStream notice(m_noticeData);
        notice.ResetReadPointer();
        stream.Write(notice);
    }
    SendBitStream(stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, kEngineChannel, GetServerAddress(), false, false);
}

BOOL CMultiplayerEngine::SendUnconnected(const SystemAddress& target, uint8_t identifier, const void* data,
                                         uint32_t length, uint32_t socketIndex)
{
    if (!m_peer) return FALSE;
    // Null data is sent with length 0 whatever length says, so the identifier can go out alone.
    return m_peer->SendOutOfBand(target, identifier, static_cast<const char*>(data), data ? length : 0, socketIndex);
}

BOOL CMultiplayerEngine::SendEngineMessage(uint8_t message, int32_t value)
{
    if (!m_peer) return FALSE;
    BitStream stream;
    BeginMessage(stream, message);
    stream.Write(value);
    return SendBitStream(stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, kEngineChannel,
                         RakNet::UNASSIGNED_SYSTEM_ADDRESS, true, false);
}

// --- Network thread ------------------------------------------------------------------------

void CMultiplayerEngine::EnableNetworkThread(int mode)
{
    // Enabling again first ends the running thread and frees what was queued under the old mode;
    // only then may m_threadMode change, because both the thread and DeallocateLists decide by it.
    // No thread is started here: that is left to StartNetworkThread.
    if (m_threadEnabled) {
        if (m_thread) {
            m_thread->Stop(1);
            m_thread.reset();
        }
        m_threadCreated = false;
        DeallocateLists();
    }
    m_threadEnabled = true;
    m_threadMode = mode;
}

bool CMultiplayerEngine::StartNetworkThread()
{
    if (!m_threadEnabled) return false;
    if (!m_thread) {
        m_thread = std::make_unique<CThread>(&CMultiplayerEngine::NetworkThreadProc, this, 0, 0, 0);
        m_thread->SetName(m_logName.c_str());
        // Set only after m_thread holds the new object. The thread may already be running inside
        // the constructor, and it waits for this flag before it reads m_thread.
        m_threadCreated = true;
    } else if (m_thread->IsSuspended()) {
        m_thread->Resume();
    }
    return m_thread != nullptr;
}

bool CMultiplayerEngine::OnNetworkThread() const
{
    return m_thread && m_thread->GetThreadID() == GetCurrentThreadId();
}

bool CMultiplayerEngine::StopNetworkThread(bool pause)
{
    if (!m_threadEnabled) return false;
    // A thread of mode 1 runs the whole pass: it is held too, unless the call comes from the
    // thread itself (a shut-down its own pass requested).
    if (m_thread && !OnNetworkThread()) {
        // A paused thread keeps its object, and StartNetworkThread resumes it; a stopped one is
        // destroyed, and the next start creates another.
        if (pause) {
            m_thread->Pause();
        } else {
            m_thread->Stop(1);
            m_thread.reset();
            m_threadCreated = false;
        }
    }
    // Comes after the thread is held, as it could otherwise queue more packets behind the
    // clean-up.
    DeallocateLists();
    return true;
}

void CMultiplayerEngine::DeallocateLists()
{
    // The queue is swapped out under the lock and its packets are freed outside it, so the lock is
    // held only briefly.
    std::vector<Packet*> queued;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        queued.swap(m_threadQueue);
    }
    // m_mainList has no lock and belongs to the thread that runs ListPass. In mode 0 that is not
    // the network thread, which must therefore leave the list alone when it gets here.
    if (!OnNetworkThread() || m_threadMode == 1) {
        queued.insert(queued.end(), m_mainList.begin(), m_mainList.end());
        m_mainList.clear();
    }
    for (Packet* packet : queued)
        if (m_peer) m_peer->DeallocatePacket(packet);
}

unsigned CMultiplayerEngine::NetworkThreadProc(void* data)
{
    auto* engine = static_cast<CMultiplayerEngine*>(data);
    while (!engine->m_threadCreated.load()) Sleep(0);
    // Safe to read only after the wait above, since m_thread is assigned after the thread has been
    // constructed.
    CThread* thread = engine->m_thread.get();
    for (;;) {
        if (thread->isStopEventSignaled(0)) break;
        if (thread->isPauseEventSignaled(0)) {
            thread->SetIsReadyToPause(1);
            continue;
        }
        if (engine->m_started.load()) {
            // In mode 1 the whole pass runs here, so the owner's handler and callbacks are called
            // on the network thread. In mode 0 this thread only fills m_threadQueue, and the owner
            // has to call ProcessPackets to get anything handled.
            if (engine->m_threadMode == 1)
                engine->ProcessPackets();
            else
                engine->ReceiveIntoQueue();
        }
        // Asked again after the pass, so that a stop or pause requested meanwhile doesn't first
        // wait out the sleep.
        if (thread->isStopEventSignaled(0)) break;
        if (thread->isPauseEventSignaled(0)) {
            thread->SetIsReadyToPause(1);
            continue;
        }
        Sleep(30);
    }
    return 0;
}

bool CMultiplayerEngine::ReceiveIntoQueue()
{
    if (!m_threadEnabled || !m_peer || !m_started) return false;
    std::vector<Packet*> taken;
    while (Packet* packet = m_peer->Receive()) taken.push_back(packet);
    // The peer was drained before the lock is taken, so ProcessPackets waits at most for this
    // append. Appending at the end keeps the order of arrival.
    if (!taken.empty()) {
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_threadQueue.insert(m_threadQueue.end(), taken.begin(), taken.end());
    }
    return true;
}

// --- Packet pass ---------------------------------------------------------------------------

void CMultiplayerEngine::ProcessPackets()
{
    // In mode 0 the network thread is the one that calls Receive, and this side only moves its
    // queue over. In the other cases the packets are taken from the peer directly below.
    if (m_threadEnabled && m_threadMode == 0) {
        if (!m_peer || !m_started) return;
        {
            std::lock_guard<std::mutex> guard(m_queueLock);
            m_mainList.insert(m_mainList.end(), m_threadQueue.begin(), m_threadQueue.end());
            m_threadQueue.clear();
        }
        ListPass();
        return;
    }
    if (!m_peer || !m_started) return;
    while (Packet* packet = m_peer->Receive()) m_mainList.push_back(packet);
    ListPass();
}

void CMultiplayerEngine::ListPass()
{
    CRakPeerWrapper* peer = m_peer.get();
    if (!m_mainList.empty() && peer) {
        // Of several query replies in one pass only the last is handled, and it goes ahead of the
        // other packets. With A, R1, B, R2 in the list, R2 is handled, R1 and R2 are freed, and
        // then A and B follow. The replies leave m_mainList before the handling, so a
        // DeallocateLists called from a handler can't free them a second time.
        if (m_onlyLatestQueryReply) {
            std::vector<Packet*> replies;
            for (Packet* packet : m_mainList)
                if (GetMessageIdentifier(packet->data, packet->length, nullptr) == RakNet::ID_DATABASE_QUERY_REPLY)
                    replies.push_back(packet);
            if (!replies.empty()) {
                m_mainList.erase(std::remove_if(m_mainList.begin(), m_mainList.end(),
                                                [&replies](Packet* p) {
                                                    return std::find(replies.begin(), replies.end(), p) != replies.end();
                                                }),
                                 m_mainList.end());
                HandlePacket(replies.back());
                for (Packet* packet : replies) peer->DeallocatePacket(packet);
            }
        }
        // Handlers may call back into the engine. With the packets moved to a local list, a nested
        // pass or a DeallocateLists sees only m_mainList and can't disturb this loop or free its
        // packets.
        std::vector<Packet*> list;
        list.swap(m_mainList);
        for (size_t i = 0; i < list.size(); ++i) {
            // Once a handler has asked for a shutdown, the rest is freed unhandled: if the second
            // of five packets asks, the third to fifth are dropped.
            if (m_requestedShutdown) {
                for (size_t j = i; j < list.size(); ++j) peer->DeallocatePacket(list[j]);
                break;
            }
            HandlePacket(list[i]);
            peer->DeallocatePacket(list[i]);
        }
    }
    // Done here rather than in the handler that asked, because that handler and the loop still use
    // the packet and the peer. It also stands outside the test for packets, so a request made
    // between passes is met even when nothing has arrived.
    if (m_requestedShutdown) {
        Shutdown(m_notifyOnShutdown == 1 ? TRUE : FALSE);
        m_requestedShutdown = FALSE;
        if (m_restartAfterShutdown) {
            Startup(nullptr);
            m_restartAfterShutdown = FALSE;
        }
    }
}

bool CMultiplayerEngine::HandlePacket(Packet* packet, std::string* nameOut)
{
    if (!packet) return true;
    bool timestamped = false;
    const uint8_t identifier = GetMessageIdentifier(packet->data, packet->length, &timestamped);
    std::string name;
    const int64_t custom = GetCustomMessageIdentifier(packet->data, packet->length);
    // The owner's callback names a custom message only when its number could be read; a negative
    // result falls back to the general name.
    if (identifier == MP_MSG_CUSTOM && m_customNameCallback && custom >= 0)
        m_customNameCallback(static_cast<uint32_t>(custom), name);
    else
        name = GetMessageName(identifier);
    TimeStampedDebugMessage("Message received by %s: %s from %s  GUID: %s", m_logName.c_str(), name.c_str(),
                            packet->systemAddress.ToString(true).c_str(), packet->guid.ToString().c_str());
    if (nameOut) *nameOut = name;
    // Identifiers above MP_MSG_REQUEST_REHOST go straight to the owner. For the rest,
    // HandleInternalMessage decides by its result whether the owner sees the packet.
    if (identifier > MP_MSG_REQUEST_REHOST || !HandleInternalMessage(packet)) DeliverPacket(packet, timestamped, identifier);
    return true;
}

// Returns true when the engine has used the packet up and the owner must not see it, and false
// when it is still to be delivered, even if the engine has already acted on it.
bool CMultiplayerEngine::HandleInternalMessage(Packet* packet)
{
#if BX_WIDE
    // The proxy server's coordinators: a login once connected, a reconnect once gone.
    struct ProxyEvents {
        // The work sits in a destructor so that it happens at whichever return is taken, after the
        // switch has updated the engine's state.
        CMultiplayerEngine* engine;
        Packet* packet;
        ~ProxyEvents() { engine->HandleProxyConnectionEvent(packet); }
    } proxyEvents{this, packet};
#endif
    const uint8_t identifier = GetMessageIdentifier(packet->data, packet->length, nullptr);
    if (packet->length == 0) return false;
    const bool fromConnected = packet->systemIndex != RakNet::UNASSIGNED_SYSTEM_INDEX;
    if (RakNet::IsConnectionLevelMessage(identifier)) return true;
    switch (identifier) {
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        m_gaveUp = FALSE;
        m_attemptCount = 0;
        // A client may knock at its server by two roads at once (an online guest: the host's
        // listed address, and the library's proxy after NAT traversal). Whichever connects is the
        // server from then on, so that the host's packets are known as the host's.
        if (m_settings.role == MultiplayerStartupSettings::Client && m_peer) {
            const SystemAddress server = GetServerAddress();
            // Nothing changes if the accept came from the named server itself, or if the named
            // server is still connected.
            if (server.IsAssigned() && !(packet->systemAddress == server) && !m_peer->IsConnected(server, false)) {
                TimeStampedDebugMessage("%s: the server is reached at %s", m_logName.c_str(),
                                        packet->systemAddress.ToString(true).c_str());
                const std::string host = packet->systemAddress.ToString(false);
                std::lock_guard<std::mutex> hold(m_serverLock);
                // Unless the owner named another server meanwhile.
                if (m_serverAddress == server) {
                    m_serverAddress = packet->systemAddress;
                    m_serverHost = host;
                }
            }
        }
        // Has to follow the change of server above, because the request goes to whatever
        // GetServerAddress returns now.
        if (!m_listening && !m_databaseClient)
            SendSimpleMessage(MP_MSG_JOINED_GAME_REQUEST_DATA, TRUE, FALSE, RakNet::MEDIUM_PRIORITY);
        return false;
    case RakNet::ID_INVALID_PASSWORD:
        // The host refused the password: trying again cannot help.
        m_gaveUp = TRUE;
        m_passwordRefused = true;
        // With the count at the limit, an ID_CONNECTION_ATTEMPT_FAILED that still arrives gives up
        // instead of connecting again.
        m_attemptCount = m_attemptLimit;
        return false;
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED: {
        // With a limit of 3, the first and second failures are retried and kept from the owner;
        // the third sets m_gaveUp and is delivered, so the owner learns of the failure once.
        ++m_attemptCount;
        if (m_attemptCount >= m_attemptLimit) {
            m_gaveUp = TRUE;
            return false;
        }
        if (m_peer) {
            // Again from the socket the attempt left from: a server reached through a substitute
            // socket (a forked port's local proxy) answers no other.
            const ServerRecord server = Server();
            const unsigned index = packet->systemAddress == server.address ? server.socketIndex : 0;
            const std::string host = packet->systemAddress.ToString(false);
            m_peer->Connect(host.c_str(), packet->systemAddress.GetPort(), PasswordData(), PasswordLength(), index, 7, 500);
        }
        return true;
    }
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
        if (m_listening)
            TimeStampedDebugMessage("Notification: Disconnected from %s (CONNECTION ACTIVITY)",
                                    packet->systemAddress.ToString(true).c_str());
        return false;
    case RakNet::ID_CONNECTION_LOST:
        if (m_listening)
            TimeStampedDebugMessage("Lost connection to %s (CONNECTION ACTIVITY)", packet->systemAddress.ToString(true).c_str());
        return false;
    case RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED:
        // The owner sees the success message only if ConnectTo fails to start the connection.
        return ConnectTo(packet->systemAddress, -1, FALSE) != FALSE;
    case RakNet::ID_DATABASE_QUERY_REPLY:
        ReadQueryReply(packet->data, packet->length);
        return false;
    case MP_MSG_DATABASE_UPDATED:
        // Only what a connected system sent is passed on (an unconnected sender could otherwise
        // make a listening engine send to everyone).
        if (m_listening && !m_noRelay && fromConnected && m_peer) {
            // The packet goes on unchanged, its original timestamp header included. As the
            // broadcast leaves nobody out, the sender gets its own notice back as well.
            m_peer->Send(reinterpret_cast<const char*>(packet->data), static_cast<int>(packet->length),
                         RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, kEngineChannel,
                         RakNet::UNASSIGNED_SYSTEM_ADDRESS, true);
        }
        return false;
    case MP_MSG_CLIENT_TO_CLIENT:
        // An engine that doesn't listen leaves the message to its owner. A listening one uses it
        // up even when the relay drops it.
        if (!m_listening) return false;
        RelayClientToClient(packet);
        return true;
    default:
        return false;
    }
}

void CMultiplayerEngine::RelayClientToClient(Packet* packet)
{
    ClientToClientMessage message;
    if (!ReadClientToClient(packet->data, packet->length, message)) {
        TimeStampedDebugMessage("%s: malformed MP_MSG_CLIENT_TO_CLIENT from %s dropped", m_logName.c_str(),
                                packet->systemAddress.ToString(true).c_str());
        return;
    }
    SystemAddress target;
    const bool parsed = ParseSystemAddress(target, message.target.c_str(),
                                           static_cast<uint16_t>(GetMultiplayerEngineSettings().databasePort));
    // The relay serves the systems of this engine only: a sender may not bounce traffic off it
    // to any address it names.
    if (packet->systemIndex == RakNet::UNASSIGNED_SYSTEM_INDEX || !parsed || !m_peer || !m_peer->IsConnected(target) ||
        !ValidPriority(static_cast<int>(message.priority)) || message.orderingChannel >= RakNet::NUMBER_OF_ORDERED_STREAMS) {
        TimeStampedDebugMessage("%s: MP_MSG_CLIENT_TO_CLIENT from %s to \"%s\" dropped: no such system here",
                                m_logName.c_str(), packet->systemAddress.ToString(true).c_str(), message.target.c_str());
        return;
    }
    BitStream out;
    // The target gets an ordinary timestamped message under the inner identifier, but coming from
    // this engine's address. Each block follows its own length, which is written even when it is
    // 0, so the reader can find the second block: with a first block of 3 bytes, the second starts
    // at 1 + 8 + 1 + 4 + 3 + 4 = 21.
    out.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
    // The time the sender gave is passed on, so the target measures from the first send and not
    // from the relay.
    out.Write(message.timestamped ? message.time : static_cast<uint64_t>(m_peer->GetTime()));
    out.Write(static_cast<uint8_t>(message.innerIdentifier & 0xFF));
    out.Write(static_cast<uint32_t>(message.firstBlock.size()));
    if (!message.firstBlock.empty()) out.Write(message.firstBlock.data(), message.firstBlock.size());
    out.Write(static_cast<uint32_t>(message.secondBlock.size()));
    if (!message.secondBlock.empty()) out.Write(message.secondBlock.data(), message.secondBlock.size());
    m_peer->Send(&out, static_cast<RakNet::PacketPriority>(message.priority), RakNet::RELIABLE_ORDERED,
                 static_cast<char>(message.orderingChannel), target, false);
}

void CMultiplayerEngine::DeliverPacket(Packet* packet, bool timestamped, uint8_t identifier)
{
    // Only one receiver gets the packet: the handler if set, else the packet callback, else the
    // data callback. ListPass frees the packet after this returns, so a receiver has to copy
    // whatever it wants to keep.
    if (m_packetHandler) {
        m_packetHandler->HandleEnginePacket(packet);
    } else if (m_packetCallback) {
        MultiplayerPacket delivered;
        delivered.data = packet->data;
        delivered.length = packet->length;
        delivered.systemSlot = packet->systemIndex;
        const SystemAddress server = GetServerAddress();
        // Never true on a listening engine or while no server is known. The comparison uses the
        // current server address, which an accepted connection may have changed.
        delivered.fromHost = !m_listening && server.IsAssigned() && packet->systemAddress == server;
        delivered.senderAddress = packet->systemAddress;
        delivered.senderGuid = packet->guid;
        m_packetCallback(&delivered);
    } else if (packet->data && packet->length && m_dataCallback) {
        m_dataCallback(packet->systemIndex, timestamped ? TRUE : FALSE, identifier, packet->data, packet->length);
    }
}
