// The peer: start-up and shut-down, sockets at indices, the network thread, the packet queue,
// plugins and the clock.
#include "platform/raknet/RakPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <set>

#include "platform/raknet/OfflineMessage.h"

namespace RakNet {

namespace {

// Most datagrams one socket hands on in one pass, so that a flooded socket cannot starve the
// others or the plugins' updates.
constexpr int MAX_DATAGRAMS_PER_PASS = 256;

// Draws again if all four words come out as 0xFFFFFFFF, because that value stands for no GUID.
RakNetGUID DrawGuid()
{
    std::random_device random;
    RakNetGUID guid;
    do {
        for (uint32_t& word : guid.g) word = random();
    } while (guid == UNASSIGNED_RAKNET_GUID);
    return guid;
}

} // namespace

// The built-in UDP layer and the system clock make the peer usable without further set-up;
// LayerFor and SetClock fall back to them when nothing else is set.
RakPeer::RakPeer()
    : m_udpLayer(std::make_unique<UdpSocketLayer>()), m_receiveEvent([this] { Wake(); }), m_clock(&m_systemClock)
{
    ReadLocalAddresses();
    m_outOfBandIdentifiers.set();
}

RakPeer::~RakPeer()
{
    // The network thread has to end before the plugins are detached and the members it uses are
    // destroyed.
    Shutdown(0);
    std::lock_guard<std::recursive_mutex> guard(m_pluginMutex);
    while (!m_plugins.empty()) DetachPlugin(m_plugins.back());
}

// ---- start-up and shut-down ----

StartupResult RakPeer::Startup(unsigned maxConnections, int threadSleepMs, const SocketDescriptor* descriptors,
                               unsigned descriptorCount)
{
    std::lock_guard<std::mutex> lifecycle(m_lifecycleMutex);
    if (IsActive()) return RAKNET_ALREADY_STARTED;
    if (maxConnections == 0) return RAKNET_INVALID_MAX_CONNECTIONS;
    if (!descriptors || descriptorCount == 0) return RAKNET_INVALID_SOCKET_DESCRIPTORS;
    // All descriptors are checked before a socket opens, so a refused list changes nothing. An
    // empty place followed by a bound socket passes, with the socket at index 1; a list of empty
    // places alone does not.
    bool anySocket = false;
    for (unsigned i = 0; i < descriptorCount; ++i) {
        if (descriptors[i].kind != SocketDescriptor::BOUND_SOCKET && descriptors[i].kind != SocketDescriptor::EMPTY_PLACE)
            return RAKNET_INVALID_SOCKET_DESCRIPTORS;
        anySocket = anySocket || descriptors[i].kind == SocketDescriptor::BOUND_SOCKET;
    }
    if (!anySocket) return RAKNET_INVALID_SOCKET_DESCRIPTORS;

    // Read again because the interfaces may have changed since the peer was constructed.
    ReadLocalAddresses();
    {
        std::unique_lock<std::shared_mutex> sockets(m_socketMutex);
        m_sockets.assign(descriptorCount, SocketPlace());
        for (unsigned i = 0; i < descriptorCount; ++i) {
            if (descriptors[i].kind == SocketDescriptor::EMPTY_PLACE) continue;
            SocketLayer* layer = LayerFor(i);
            // A full hostAddress may lack a terminator. The zeroed copy is one byte longer, so the
            // layer gets a terminated string either way.
            char host[sizeof descriptors[i].hostAddress + 1] = {};
            std::memcpy(host, descriptors[i].hostAddress, sizeof descriptors[i].hostAddress);
            const int handle = layer->CreateBoundSocket(descriptors[i].port, host);
            // Saved at once, since the calls that follow may overwrite errno before it is compared
            // with EADDRINUSE.
            const int error = errno;
            SystemAddress bound;
            if (handle >= 0 && !layer->GetBoundAddress(handle, bound)) {
                layer->CloseSocket(handle);
                m_sockets[i].handle = -1;
                // CloseSockets locks m_socketMutex itself, so the lock held here has to go first
                // or the thread would block on itself. The handle closed above was not stored, so
                // it is not closed a second time.
                sockets.unlock();
                CloseSockets();
                return RAKNET_SOCKET_FAILED_TO_BIND;
            }
            if (handle < 0) {
                sockets.unlock();
                CloseSockets();
                return error == EADDRINUSE ? RAKNET_SOCKET_PORT_IN_USE : RAKNET_SOCKET_FAILED_TO_BIND;
            }
            m_sockets[i].handle = handle;
            m_sockets[i].bound = bound;
        }
    }

    {
        std::lock_guard<std::mutex> state(m_stateMutex);
        m_guid = DrawGuid();
        m_maximumConnections = maxConnections;
        m_pendingPings.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_remoteMutex);
        m_remoteSystems.clear();
        // One entry for each allowed connection, made afresh so that nothing of an earlier run
        // remains.
        m_remoteSystems.resize(maxConnections);
        m_remoteIndex.clear();
        m_requestedConnections.clear();
    }
    // Non-blocking, because the network thread reads the counter until a read fails and would
    // otherwise hang in that loop.
    int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {
        CloseSockets();
        return RAKNET_THREAD_FAILED;
    }
    {
        std::lock_guard<std::mutex> guard(m_wakeMutex);
        m_wakeDescriptor = wake;
    }
    // Plugins may send from OnStartup; what comes back waits for the network thread.
    m_stopThread.store(false);
    // Set before the OnStartup hooks run, as AdoptSocket and BindSocket refuse an inactive peer.
    m_active.store(true, std::memory_order_release);
    {
        std::lock_guard<std::recursive_mutex> plugins(m_pluginMutex);
        for (PluginInterface* plugin : PluginSnapshot())
            if (plugin->m_peer == this) plugin->OnStartup();
    }
    try {
        m_thread = std::thread(&RakPeer::NetworkThread, this, threadSleepMs);
    } catch (...) {
        // std::thread throws when the system cannot start a thread. The steps are undone so that a
        // later Startup can begin anew: the plugins hear OnShutdown while the sockets are still
        // open, then the wake descriptor and the sockets close.
        m_active.store(false);
        {
            std::lock_guard<std::recursive_mutex> plugins(m_pluginMutex);
            for (PluginInterface* plugin : PluginSnapshot())
                if (plugin->m_peer == this) plugin->OnShutdown();
        }
        {
            std::lock_guard<std::mutex> guard(m_wakeMutex);
            close(m_wakeDescriptor);
            m_wakeDescriptor = -1;
        }
        CloseSockets();
        return RAKNET_THREAD_FAILED;
    }
    return RAKNET_STARTED;
}

// Works in two stages. While the network thread still runs, connected systems get a notice and up
// to blockDurationMs to acknowledge it; then the thread is joined and what it used is torn down.
// m_lifecycleMutex keeps a Startup from running in between.
void RakPeer::Shutdown(unsigned blockDurationMs, unsigned char orderingChannel)
{
    // A hook on the network thread cannot wait for that thread to end.
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) return;
    std::lock_guard<std::mutex> lifecycle(m_lifecycleMutex);
    if (!IsActive()) return;
    {
        std::lock_guard<std::mutex> lock(m_remoteMutex);
        m_requestedConnections.clear();
        for (unsigned i = 0; i < m_remoteSystems.size(); ++i)
            if (m_remoteSystems[i].isActive && m_remoteSystems[i].connectMode == RemoteSystem::CONNECTED)
                BeginDisconnect(i, orderingChannel, LOW_PRIORITY);
        // Without a waiting time the notices cannot wait for earlier messages, so they are sent
        // right away.
        if (blockDurationMs == 0) SendPendingNotices();
    }
    FlushOutput();
    Wake();
    // The network thread goes on meanwhile: acknowledgements arrive, notices leave, and each
    // entry goes once its notice is acknowledged.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(blockDurationMs);
    // Measured on the steady clock and not the peer's own, since a ManualClock that nobody
    // advances would make this wait endless.
    while (blockDurationMs > 0 && std::chrono::steady_clock::now() < end) {
        bool waiting = false;
        {
            // Taken anew for each look and released before the sleep, because the network thread
            // needs this mutex in UpdateConnections to move the connections on.
            std::lock_guard<std::mutex> lock(m_remoteMutex);
            for (const RemoteSystem& remote : m_remoteSystems)
                waiting = waiting || (remote.isActive && remote.connectMode == RemoteSystem::DISCONNECT_ASAP);
        }
        if (!waiting) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (blockDurationMs > 0) {
        // Time is up: notices still waiting for earlier messages go now, once.
        std::lock_guard<std::mutex> lock(m_remoteMutex);
        SendPendingNotices();
    }
    m_active.store(false, std::memory_order_release);
    // The flag has to be set before Wake. In the other order the thread could wake, find no reason
    // to stop and go back to waiting in poll.
    m_stopThread.store(true);
    Wake();
    if (m_thread.joinable()) m_thread.join();
    {
        // Closed after the join because the network thread polls and reads this descriptor. The
        // lock keeps a Wake on another thread from writing to a number that is already closed and
        // perhaps reused.
        std::lock_guard<std::mutex> guard(m_wakeMutex);
        close(m_wakeDescriptor);
        m_wakeDescriptor = -1;
    }
    {
        std::lock_guard<std::mutex> lock(m_remoteMutex);
        // Takes in every entry still left, including those that were not yet connected and those
        // whose notice was not acknowledged in time.
        for (unsigned i = 0; i < m_remoteSystems.size(); ++i)
            CloseRemote(i, true, ConnectionCloseReason::ClosedByUser);
        m_remoteSystems.clear();
        m_remoteIndex.clear();
    }
    FlushOutput();
    {
        std::lock_guard<std::recursive_mutex> plugins(m_pluginMutex);
        for (PluginInterface* plugin : PluginSnapshot())
            if (plugin->m_peer == this) plugin->OnShutdown();
    }
    CloseSockets();
    m_receiveEvent.Clear();
    std::deque<Packet*> queued;
    {
        std::lock_guard<std::mutex> packets(m_packetMutex);
        // Swapped out so that the packets are freed without the lock. Packets that Receive has
        // already handed out are not in the queue and remain the caller's to deallocate.
        queued.swap(m_packets);
    }
    for (Packet* packet : queued) DeallocatePacket(packet);
    std::lock_guard<std::mutex> state(m_stateMutex);
    m_pendingPings.clear();
    m_maximumConnections = 0;
}

// Needs m_remoteMutex, which Shutdown holds at both calls. Clearing noticePending makes a second
// call pass over the entry, so a notice is not sent twice from here.
void RakPeer::SendPendingNotices()
{
    const Time now = GetTime();
    for (unsigned i = 0; i < m_remoteSystems.size(); ++i) {
        RemoteSystem& remote = m_remoteSystems[i];
        if (!remote.isActive || !remote.noticePending) continue;
        const unsigned char notice = ID_DISCONNECTION_NOTIFICATION;
        SendToRemote(remote, &notice, 1, LOW_PRIORITY, RELIABLE_ORDERED, remote.noticeChannel);
        remote.noticePending = false;
        // Flushed here because Shutdown may stop the network thread right afterwards, leaving no
        // further pass to do it.
        FlushRemote(i, now);
    }
}

void RakPeer::CloseSockets()
{
    // The exclusive lock waits for SendRawDatagram, which holds the shared lock during its send,
    // so a handle is not closed in the middle of one.
    std::unique_lock<std::shared_mutex> sockets(m_socketMutex);
    // A socket that is not owned stays open for whoever supplied it; the peer just forgets its
    // place.
    for (unsigned i = 0; i < m_sockets.size(); ++i)
        if (m_sockets[i].handle >= 0 && m_sockets[i].owned) LayerFor(i)->CloseSocket(m_sockets[i].handle);
    m_sockets.clear();
}

void RakPeer::Wake()
{
    std::lock_guard<std::mutex> guard(m_wakeMutex);
    // There is no descriptor before Startup or after Shutdown, so a call then does nothing.
    if (m_wakeDescriptor < 0) return;
    // An eventfd takes an eight-byte count. Several wakes before the next pass add up and are
    // drained together.
    const uint64_t one = 1;
    ssize_t written = write(m_wakeDescriptor, &one, sizeof one);
    (void)written;  // a full counter already wakes the thread
}

// ---- sockets ----

SocketLayer* RakPeer::LayerFor(unsigned index) const
{
    // The index's own layer comes first, then the peer-wide one, then the built-in one. The caller
    // has to hold m_socketMutex, shared or exclusive; it is not locked here because that would
    // lock it twice.
    if (index < m_indexLayers.size() && m_indexLayers[index]) return m_indexLayers[index];
    return m_layer ? m_layer : m_udpLayer.get();
}

bool RakPeer::SetSocketLayer(SocketLayer* layer)
{
    std::unique_lock<std::shared_mutex> sockets(m_socketMutex);
    // Open sockets are used and closed through LayerFor, so switching the layer on a running peer
    // would pass their handles to a layer that did not create them.
    if (IsActive()) return false;
    m_layer = layer;
    return true;
}

bool RakPeer::SetSocketLayer(unsigned index, SocketLayer* layer)
{
    std::unique_lock<std::shared_mutex> sockets(m_socketMutex);
    // A single index may change on a running peer as long as no socket is open there. The index
    // may lie beyond the present sockets, which prepares it for a later BindSocket or AdoptSocket.
    if (index < m_sockets.size() && m_sockets[index].handle >= 0) return false;
    if (index >= m_indexLayers.size()) m_indexLayers.resize(index + 1, nullptr);
    m_indexLayers[index] = layer;
    return true;
}

SocketLayer* RakPeer::GetSocketLayer(unsigned index) const
{
    std::shared_lock<std::shared_mutex> sockets(m_socketMutex);
    return LayerFor(index);
}

bool RakPeer::PlaceSocket(unsigned index, int handle, bool owned, SocketLayer* layer)
{
    SystemAddress bound;
    if (!layer->GetBoundAddress(handle, bound)) return false;
    {
        std::unique_lock<std::shared_mutex> sockets(m_socketMutex);
        // The callers made their checks without holding this lock throughout. In between the peer
        // may have shut down, the index may have been taken or its layer replaced, so all of it is
        // tested again before the handle is stored.
        if (!IsActive() || LayerFor(index) != layer) return false;
        if (index < m_sockets.size() && m_sockets[index].handle >= 0) return false;
        // The same handle at two indices would be polled twice and, if owned, closed twice.
        for (const SocketPlace& place : m_sockets)
            if (place.handle == handle) return false;
        // With 2 places and index 4 the list grows to 5, with default places at 2 and 3.
        if (index >= m_sockets.size()) m_sockets.resize(index + 1);
        m_sockets[index].handle = handle;
        m_sockets[index].owned = owned;
        m_sockets[index].bound = bound;
    }
    // The network thread may be waiting in poll on the old list; waking it makes it build a new
    // one that includes this socket.
    Wake();
    return true;
}

bool RakPeer::AdoptSocket(unsigned index, int socketHandle, bool owned)
{
    if (socketHandle < 0 || !IsActive() || GetSocket(index) >= 0) return false;
    // On failure the handle is not closed, so it stays with the caller whatever 'owned' says.
    return PlaceSocket(index, socketHandle, owned, GetSocketLayer(index));
}

bool RakPeer::BindSocket(unsigned index, const SocketDescriptor& descriptor)
{
    if (descriptor.kind != SocketDescriptor::BOUND_SOCKET || !IsActive() || GetSocket(index) >= 0) return false;
    SocketLayer* layer = GetSocketLayer(index);
    char host[sizeof descriptor.hostAddress + 1] = {};
    std::memcpy(host, descriptor.hostAddress, sizeof descriptor.hostAddress);
    const int handle = layer->CreateBoundSocket(descriptor.port, host);
    if (handle < 0) return false;
    if (!PlaceSocket(index, handle, true, layer)) {
        // PlaceSocket closes nothing when it fails, so the socket created here is closed here,
        // through the layer that made it.
        layer->CloseSocket(handle);
        return false;
    }
    return true;
}

unsigned RakPeer::GetSocketCount() const
{
    std::shared_lock<std::shared_mutex> sockets(m_socketMutex);
    return static_cast<unsigned>(m_sockets.size());
}

int RakPeer::GetSocket(unsigned index) const
{
    std::shared_lock<std::shared_mutex> sockets(m_socketMutex);
    return index < m_sockets.size() ? m_sockets[index].handle : -1;
}

void RakPeer::GetSockets(std::vector<int>& out) const
{
    std::shared_lock<std::shared_mutex> sockets(m_socketMutex);
    out.clear();
    // Empty places are passed on too, so that a position in 'out' is the socket's index.
    for (const SocketPlace& place : m_sockets) out.push_back(place.handle);
}

SystemAddress RakPeer::GetBoundAddress(unsigned index) const
{
    std::shared_lock<std::shared_mutex> sockets(m_socketMutex);
    if (index >= m_sockets.size() || m_sockets[index].handle < 0) return UNASSIGNED_SYSTEM_ADDRESS;
    return m_sockets[index].bound;
}

bool RakPeer::SetSocketOwned(unsigned index, bool owned)
{
    std::unique_lock<std::shared_mutex> sockets(m_socketMutex);
    if (index >= m_sockets.size() || m_sockets[index].handle < 0) return false;
    // CloseSockets reads this flag, so setting it to false keeps the handle open beyond Shutdown.
    m_sockets[index].owned = owned;
    return true;
}

bool RakPeer::IsSocketOwned(unsigned index) const
{
    std::shared_lock<std::shared_mutex> sockets(m_socketMutex);
    return index < m_sockets.size() && m_sockets[index].handle >= 0 && m_sockets[index].owned;
}

bool RakPeer::SendRawDatagram(const char* data, size_t length, const SystemAddress& target, unsigned socketIndex)
{
    if (!data || length == 0 || !target.IsAssigned()) return false;
    std::shared_lock<std::shared_mutex> sockets(m_socketMutex);
    if (socketIndex >= m_sockets.size() || m_sockets[socketIndex].handle < 0) return false;
    // The address goes out in network byte order and the port in host byte order, as SystemAddress
    // stores them; the layer answers 0 for success.
    return LayerFor(socketIndex)->SendTo(m_sockets[socketIndex].handle, data, length, target.binaryAddress,
                                         target.port) == 0;
}

// ---- identity and addresses ----

RakNetGUID RakPeer::GetMyGUID() const
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    return m_guid;
}

SystemAddress RakPeer::GetInternalID(const SystemAddress& target) const
{
    // Just the unassigned address asks for the peer's own address; for any other target the answer
    // is the unassigned address.
    if (target != UNASSIGNED_SYSTEM_ADDRESS) return UNASSIGNED_SYSTEM_ADDRESS;
    SystemAddress own = UNASSIGNED_SYSTEM_ADDRESS;
    {
        std::shared_lock<std::shared_mutex> sockets(m_socketMutex);
        for (const SocketPlace& place : m_sockets) {
            if (place.handle >= 0) {
                own = place.bound;
                break;
            }
        }
    }
    // A socket bound to all interfaces reports an address that others cannot send to. The first
    // local address takes its place and the bound port is kept.
    if (own.IsAssigned() && own.binaryAddress == htonl(INADDR_ANY)) {
        std::lock_guard<std::mutex> state(m_stateMutex);
        in_addr first;
        if (!m_localAddresses.empty() && inet_pton(AF_INET, m_localAddresses[0].c_str(), &first) == 1)
            own.binaryAddress = first.s_addr;
    }
    return own;
}

void RakPeer::ReadLocalAddresses()
{
    std::vector<std::string> others, loopbacks;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            // Interfaces may be listed without an address, so the pointer is tested before the
            // family is read. Those that are down or not IPv4 are left out.
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP)) continue;
            char text[INET_ADDRSTRLEN];
            const in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
            if (!inet_ntop(AF_INET, &address, text, sizeof text)) continue;
            std::vector<std::string>& into = (entry->ifa_flags & IFF_LOOPBACK) ? loopbacks : others;
            if (std::find(into.begin(), into.end(), text) == into.end()) into.push_back(text);
        }
        freeifaddrs(list);
    }
    // Loopback addresses go last, so index 0, which GetInternalID uses, is another address
    // whenever the machine has one.
    others.insert(others.end(), loopbacks.begin(), loopbacks.end());
    if (others.empty()) others.push_back("127.0.0.1");
    // The list is built without the lock and swapped in at the end, so readers see either the old
    // list or the new one.
    std::lock_guard<std::mutex> state(m_stateMutex);
    m_localAddresses.swap(others);
}

unsigned RakPeer::GetNumberOfAddresses() const
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    return static_cast<unsigned>(m_localAddresses.size());
}

std::string RakPeer::GetLocalIP(unsigned index) const
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    return index < m_localAddresses.size() ? m_localAddresses[index] : std::string();
}

// ---- packets ----

Packet* RakPeer::AllocatePacket(unsigned dataSize)
{
    Packet* packet = new Packet;
    // An empty packet still gets one byte, so data points to real storage while length stays 0.
    packet->data = new unsigned char[dataSize ? dataSize : 1];
    packet->length = dataSize;
    packet->bitSize = dataSize * 8;
    return packet;
}

void RakPeer::DeallocatePacket(Packet* packet)
{
    if (!packet) return;
    // The data is freed with delete[], so a buffer put in its place must come from new[] or have
    // deleteData set to false.
    if (packet->deleteData) delete[] packet->data;
    delete packet;
}

Packet* RakPeer::Receive()
{
    std::lock_guard<std::mutex> packets(m_packetMutex);
    if (m_packets.empty()) return nullptr;
    // The packet now belongs to the caller, who gives it back through DeallocatePacket.
    Packet* packet = m_packets.front();
    m_packets.pop_front();
    return packet;
}

void RakPeer::PushBackPacket(Packet* packet, bool pushAtHead)
{
    if (!packet) return;
    std::lock_guard<std::mutex> packets(m_packetMutex);
    // A packet put at the head is the next one Receive returns, ahead of those already waiting.
    if (pushAtHead) m_packets.push_front(packet);
    else m_packets.push_back(packet);
}

void RakPeer::DeliverFromNetwork(Packet* packet)
{
    {
        std::lock_guard<std::recursive_mutex> plugins(m_pluginMutex);
        // Plugins see the packet in the order they were attached, and the first to consume it ends
        // the walk. After that the packet must not be touched here, as it is freed or in the
        // plugin's hands.
        for (PluginInterface* plugin : PluginSnapshot()) {
            if (plugin->m_peer != this) continue;
            switch (plugin->OnReceive(packet)) {
            case PluginReceiveResult::Continue: break;
            case PluginReceiveResult::ConsumedAndFree: DeallocatePacket(packet); return;
            case PluginReceiveResult::ConsumedAndKept: return;
            }
        }
    }
    PushBackPacket(packet, false);
}

// ---- clock and plugins ----

void RakPeer::SetClock(Clock* clock)
{
    // Null goes back to the system clock. The pointer alone is stored, so a given clock has to
    // outlive its use by the peer.
    m_clock.store(clock ? clock : &m_systemClock, std::memory_order_release);
}

// Returns a copy because a hook may attach or detach plugins while the caller walks the list. The
// callers already hold m_pluginMutex, which works because it is recursive, and they compare m_peer
// to pass over a plugin detached in the meantime.
std::vector<PluginInterface*> RakPeer::PluginSnapshot()
{
    std::lock_guard<std::recursive_mutex> plugins(m_pluginMutex);
    return m_plugins;
}

void RakPeer::AttachPlugin(PluginInterface* plugin)
{
    // A plugin belongs to one peer at a time; attaching it again, here or to another peer, is
    // ignored until it is detached.
    if (!plugin || plugin->m_peer) return;
    std::lock_guard<std::recursive_mutex> plugins(m_pluginMutex);
    // Set before OnAttach so that the hook can already use GetPeer.
    plugin->m_peer = this;
    m_plugins.push_back(plugin);
    m_hasPlugins.store(true);
    plugin->OnAttach();
}

void RakPeer::DetachPlugin(PluginInterface* plugin)
{
    if (!plugin) return;
    std::lock_guard<std::recursive_mutex> plugins(m_pluginMutex);
    const auto it = std::find(m_plugins.begin(), m_plugins.end(), plugin);
    if (it == m_plugins.end()) return;
    m_plugins.erase(it);
    m_hasPlugins.store(!m_plugins.empty());
    // Runs while m_peer is still set, so the hook can reach the peer one last time.
    plugin->OnDetach();
    plugin->m_peer = nullptr;
}

// ---- the network thread ----

void RakPeer::NetworkThread(int threadSleepMs)
{
    // At least 1 ms: with 0 poll would return at once and the thread would spin, and a negative
    // time-out would wait without limit.
    const int sleep = threadSleepMs < 1 ? 1 : threadSleepMs;
    int timeout = sleep;
    struct Watched {
        int socket;
        unsigned index;
        SocketLayer* layer;
    };
    std::vector<pollfd> descriptors;
    std::vector<Watched> watched;
    std::set<int> invalid;     // descriptors poll rejected; left out until the next change
    while (!m_stopThread.load()) {
        // The list is rebuilt on each pass to pick up sockets placed meanwhile. The wake
        // descriptor takes slot 0, so watched[k] goes with descriptors[k + 1].
        descriptors.assign(1, pollfd{m_wakeDescriptor, POLLIN, 0});
        watched.clear();
        {
            // Held just while the list is built and not during poll, so that placing a socket does
            // not have to wait for the time-out.
            std::shared_lock<std::shared_mutex> sockets(m_socketMutex);
            for (unsigned i = 0; i < m_sockets.size(); ++i) {
                const int socket = m_sockets[i].handle;
                if (socket < 0) continue;
                SocketLayer* layer = LayerFor(i);
                // A redirect changes just the descriptor that is waited on; Receive is still
                // called with the socket itself.
                const int redirect = m_receiveEvent.GetRedirect(socket);
                const int descriptor = redirect >= 0 ? redirect : layer->GetWaitDescriptor(socket);
                if (descriptor < 0 || invalid.count(descriptor)) continue;
                descriptors.push_back(pollfd{descriptor, POLLIN, 0});
                watched.push_back(Watched{socket, i, layer});
            }
        }
        const int ready = poll(descriptors.data(), descriptors.size(), timeout);
        // A time-out gives 0 and an interrupted wait gives -1. Both skip the sockets and go on to
        // the connections and plugins.
        if (ready > 0) {
            if (descriptors[0].revents & POLLIN) {
                uint64_t count;
                // Without draining the counter, poll would report the wake descriptor as readable
                // on every later pass.
                while (read(m_wakeDescriptor, &count, sizeof count) > 0) {
                }
                // A wake may mean that a socket was placed, possibly under a number rejected
                // before, so all of them get another try.
                invalid.clear();
            }
            for (size_t k = 0; k < watched.size() && !m_stopThread.load(); ++k) {
                const short events = descriptors[k + 1].revents;
                if (events & POLLNVAL) {
                    // The descriptor is not open. If it stayed in the list, poll would return at
                    // once on each pass.
                    invalid.insert(descriptors[k + 1].fd);
                    continue;
                }
                // poll reports errors and hang-ups without being asked. They go to Receive as
                // well, since reading a UDP socket clears a pending error that would otherwise
                // keep ending the wait.
                if (!(events & (POLLIN | POLLERR | POLLHUP))) continue;
                int error = 0;
                for (int n = 0; n < MAX_DATAGRAMS_PER_PASS; ++n)
                    if (watched[k].layer->Receive(watched[k].socket, this, watched[k].index, error) == 0) break;
            }
        }
        const Time now = GetTime();
        // With a sleep of 30 and now at 1000, a due time of 1010 makes the next time-out 10, one
        // of 1000 or earlier makes it 1, and one of 5000 leaves it at 30.
        Time due;
        {
            std::lock_guard<std::mutex> lock(m_remoteMutex);
            due = UpdateConnections(now);
        }
        // A resend due before the next pass wakes the thread in time for it.
        timeout = due <= now ? 1 : due - now < static_cast<Time>(sleep) ? static_cast<int>(due - now) : sleep;
        FlushOutput();
        std::lock_guard<std::recursive_mutex> plugins(m_pluginMutex);
        for (PluginInterface* plugin : PluginSnapshot())
            if (plugin->m_peer == this) plugin->Update(now);
    }
}

} // namespace RakNet
