// The UDP forwarder: a sorted table of directions, one port and one waiting thread each.
#include "platform/raknet/UDPForwarder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/raknet/UDPProxyCommon.h"

namespace RakNet {

namespace {

// Relays UDP datagrams between two systems that each talk to a local port. StartForwarding makes
// one entry per direction, each with its own socket and thread, and crosses them so that what
// arrives on one socket leaves through the other. WaitThread polls; ForwardDatagram learns the
// sender's real port, holds data until both sides have spoken, then sends. m_lock guards the
// sorted table: shared for lookups and sending, exclusive for changes. A thread that ends only
// clears its running flag; RemoveEndedForwardings or ClearForwardings must follow to join it and
// close its descriptors.
std::atomic<uint32_t> g_longOpenRemovals{0};

std::string Host(const SystemAddress& address) { return address.ToString(false); }

} // namespace

// One direction of a pair. It is owned by m_table, then possibly by m_retired, and last by a local
// list that destroys it. Its thread uses a raw pointer to it, so it must not be freed before that
// thread is joined.
struct UDPForwarder::Entry {
    SystemAddress source;
    SystemAddress destination;
    // Set when the pair starts and on each forwarding. Datagrams that are dropped or held back do
    // not move it, so they do not count as activity.
    std::atomic<Time> lastForwarded{0};
    // Owned by this entry and closed in DestroyEntry, while writeSocket is only borrowed from the
    // paired entry.
    int readSocket = -1;
    int writeSocket = -1;           // the paired entry's read socket; -1 while unpaired
    uint16_t localPort = 0;
    std::atomic<Time> timeout{DEFAULT_QUIET_MS};
    Entry* paired = nullptr;        // guarded by the forwarder's lock
    // Set once a datagram has come from the source's IP address; from then on the source port is
    // fixed.
    std::atomic<bool> sourceConfirmed{false};
    // Set by the paired entry's thread when its own source is confirmed, meaning the other user
    // has spoken.
    std::atomic<bool> reciprocated{false};
    // True from just before the thread starts until its last statement; false marks the entry as
    // ready for removal.
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    int wakeDescriptor = -1;        // an eventfd: tells the waiting thread to look at 'stop'
    Time created = 0;
    std::atomic<uint64_t> bytes{0};
    std::thread thread;
};

UDPForwarder::UDPForwarder() = default;

// Threads use the table and the lock, and destroying a std::thread that is still joinable ends the
// process, so all of them are joined before the members go.
UDPForwarder::~UDPForwarder() { ClearForwardings(); }

void UDPForwarder::SetLog(std::function<void(const std::string&)> log)
{
    std::unique_lock lock(m_lock);
    m_log = std::move(log);
}

// Null returns to the system clock. The clock is not owned and running threads read it at any
// moment, so it must stay alive as long as they may use it.
void UDPForwarder::SetClock(const Clock* clock) { m_clock.store(clock); }

Time UDPForwarder::Now() const
{
    const Clock* clock = m_clock.load();
    return clock ? clock->Now() : m_systemClock.Now();
}

// Many callers hold m_lock here, some exclusively, so the callback must not call back into a
// method of this forwarder that takes the lock.
void UDPForwarder::Log(const std::string& line) const
{
    if (m_log) m_log(line);
}

void UDPForwarder::Verbose(const std::string& line) const
{
    if (m_verbose.load() && m_log) m_log(line);
}

// The counter is shared by all forwarders in the process and is not reset when one is cleared.
uint32_t UDPForwarder::GetLongOpenRemovalCount() { return g_longOpenRemovals.load(); }

size_t UDPForwarder::GetForwardingCount() const
{
    std::shared_lock lock(m_lock);
    return m_table.size();
}

// Looks at the table only: a retired entry whose thread is still winding down is not counted.
size_t UDPForwarder::GetRunningCount() const
{
    std::shared_lock lock(m_lock);
    size_t count = 0;
    for (const auto& entry : m_table) count += entry->running.load() ? 1 : 0;
    return count;
}

int UDPForwarder::OpenForwardingSocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // A larger receive buffer is only a wish: the result is not checked, since the socket works
    // with the default size too.
    const int buffer = 262144;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system choose a free port, which AddForwardingEntry then reads back with
    // getsockname.
    any.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Returns the first position whose (source, destination) pair is not below the key, or the table's
// size. The entry there may have another key, so callers compare it themselves. Needs m_lock held
// and the table in order.
size_t UDPForwarder::LowerBound(const Key& key) const
{
    const auto it = std::lower_bound(m_table.begin(), m_table.end(), key, [](const std::unique_ptr<Entry>& e, const Key& k) {
        return std::make_pair(e->source, e->destination) < k;
    });
    return static_cast<size_t>(it - m_table.begin());
}

UDPForwarder::Entry* UDPForwarder::Find(const Key& key) const
{
    const size_t at = LowerBound(key);
    if (at < m_table.size() && m_table[at]->source == key.first && m_table[at]->destination == key.second)
        return m_table[at].get();
    return nullptr;
}

// Expects the key to be absent from the table and the lock held exclusively. Entries after the new
// one shift by one, so indices taken earlier are stale, while Entry pointers stay valid.
void UDPForwarder::Insert(std::unique_ptr<Entry> entry)
{
    const size_t at = LowerBound({entry->source, entry->destination});
    m_table.insert(m_table.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

// Takes an entry out of use without waiting for its thread, which may itself be waiting for the
// lock the caller holds exclusively. The entry goes to m_retired and is joined later, outside the
// lock.
void UDPForwarder::Retire(size_t index)
{
    std::unique_ptr<Entry> entry = std::move(m_table[index]);
    m_table.erase(m_table.begin() + static_cast<std::ptrdiff_t>(index));
    // The partner borrowed this entry's read socket for writing. It has to forget it before the
    // socket is closed, or it could send through a descriptor number reused for something else.
    if (Entry* paired = entry->paired) {
        paired->paired = nullptr;
        paired->writeSocket = -1;
        entry->paired = nullptr;
    }
    entry->writeSocket = -1;
    entry->stop.store(true);
    // Makes poll return at once. Without it a quiet thread would see the stop flag only when its
    // wait ran out, up to the full timeout later.
    if (entry->wakeDescriptor >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(entry->wakeDescriptor, &one, sizeof one);
    }
    m_retired.push_back(std::move(entry));
}

// Joins before closing, so the thread never polls a closed or reused descriptor. A running thread
// may need m_lock to finish, so call this without the lock unless the entry has no thread yet.
void UDPForwarder::DestroyEntry(std::unique_ptr<Entry>& entry)
{
    if (entry->thread.joinable()) entry->thread.join();
    if (entry->readSocket >= 0) ::close(entry->readSocket);
    if (entry->wakeDescriptor >= 0) ::close(entry->wakeDescriptor);
    entry.reset();
}

// Returns the new local port, or 0 when no entry was made. An entry with the same key is retired
// first, so its replacement gets a fresh socket and port. The caller holds the lock exclusively;
// the thread is started later, by StartForwarding.
uint16_t UDPForwarder::AddForwardingEntry(const SystemAddress& source, const SystemAddress& destination, Time timeoutMs)
{
    const Key key{source, destination};
    size_t at = LowerBound(key);
    if (at < m_table.size() && m_table[at]->source == source && m_table[at]->destination == destination) {
        Log("UDPForwarder - Replacing forwarding...");
        Retire(at);
        at = LowerBound(key);
    }
    if (Find(key)) {
        Log(FormatProxyLine("UDPForwarder - Adding of forwarding entry ALREADY EXISTED for user at %s:%i (to be used by "
                            "%s:%i), as duplicate addresses were found at index %i - [%i forwards active]",
                            Host(destination).c_str(), destination.port, Host(source).c_str(), source.port, -1,
                            static_cast<int>(m_table.size())));
        return 0;
    }
    auto entry = std::make_unique<Entry>();
    entry->source = source;
    entry->destination = destination;
    entry->timeout = timeoutMs;
    entry->readSocket = OpenForwardingSocket();
    if (entry->readSocket < 0) return 0;
    entry->wakeDescriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    // DestroyEntry closes whichever descriptors were opened. No thread exists yet, so nothing is
    // joined under the lock.
    if (entry->wakeDescriptor < 0 || ::getsockname(entry->readSocket, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
        DestroyEntry(entry);
        return 0;
    }
    entry->localPort = ntohs(bound.sin_port);
    // Copied now because the next insert moves the entry away.
    const uint16_t port = entry->localPort;
    const size_t before = m_table.size();
    Insert(std::move(entry));
    const size_t found = LowerBound(key);
    Log(FormatProxyLine("UDPForwarder - Adding forwarding entry to user at %s:%i on port %i (to be used by %s:%i) at "
                        "index %i (planned at %i) - [%i forwards active (previously %i)]",
                        Host(destination).c_str(), destination.port, port, Host(source).c_str(), source.port,
                        static_cast<int>(found), static_cast<int>(at), static_cast<int>(m_table.size()),
                        static_cast<int>(before)));
    return port;
}

// Adds both directions, pairs them and starts their threads under one exclusive lock, so no thread
// sees a half-made pair: ForwardDatagram needs the lock before it reads the pairing.
bool UDPForwarder::StartForwarding(Time timeoutMs, uint16_t& sourceToDestPort, uint16_t& destToSourcePort,
                                   const SystemAddress& source, const SystemAddress& destination)
{
    std::unique_lock lock(m_lock);
    Log("UDPForwarder - StartForwarding");
    // A pair of one system with itself, or with port 0, cannot be forwarded.
    if (timeoutMs == 0 || timeoutMs > MAX_TIMEOUT_MS || source == UNASSIGNED_SYSTEM_ADDRESS ||
        destination == UNASSIGNED_SYSTEM_ADDRESS || source == destination || source.port == 0 || destination.port == 0) {
        Log("UDPForwarder - StartForwarding FAILED");
        return false;
    }
    sourceToDestPort = AddForwardingEntry(source, destination, timeoutMs);
    destToSourcePort = AddForwardingEntry(destination, source, timeoutMs);
    const bool firstNew = sourceToDestPort != 0;
    const bool secondNew = destToSourcePort != 0;
    Entry* forward = Find({source, destination});
    Entry* backward = Find({destination, source});
    // An entry left alone in the table here has no thread and running is false, so the next
    // RemoveEndedForwardings collects it.
    if (!forward || !backward) {
        const int first = forward ? static_cast<int>(LowerBound({source, destination})) : -1;
        const int second = backward ? static_cast<int>(LowerBound({destination, source})) : -1;
        Log(FormatProxyLine("UDPForwarder - StartForwarding FAILED 4 [%i %i]", first, second));
        return false;
    }
    if (!firstNew) {
        sourceToDestPort = forward->localPort;
        if (sourceToDestPort == 0) {
            Log("UDPForwarder - StartForwarding FAILED 5a");
            return false;
        }
    }
    if (!secondNew) {
        destToSourcePort = backward->localPort;
        if (destToSourcePort == 0) {
            Log("UDPForwarder - StartForwarding FAILED 5b");
            return false;
        }
    }
    // Both directions start from the same time, so the idle timeout counts from now even if
    // nothing is ever forwarded.
    const Time now = Now();
    for (Entry* entry : {forward, backward}) {
        entry->lastForwarded.store(now);
        entry->created = now;
        entry->bytes.store(0);
        entry->timeout = timeoutMs;
    }
    // Each side sends through the other's socket. If A sends to port 4001 and B to port 4002, A's
    // data reaches B from port 4002, the same port B sends to, and B's data reaches A from 4001.
    forward->writeSocket = backward->readSocket;
    backward->writeSocket = forward->readSocket;
    forward->paired = backward;
    backward->paired = forward;
    for (Entry* entry : {forward, backward}) {
        if (entry->running.load()) continue;
        if (entry->thread.joinable()) entry->thread.join();   // an ended thread of an earlier pair
        // Set before the thread exists. Set afterwards, it could overwrite the false of a thread
        // that had already ended, and the entry would never be removed.
        entry->running.store(true);
        try {
            entry->thread = std::thread([this, entry] { WaitThread(entry); });
        } catch (const std::system_error&) {
            // Without a thread the entry counts as ended, and the next RemoveEndedForwardings
            // takes it out.
            entry->running.store(false);
        }
    }
    return true;
}

// Runs until the entry is stopped or has forwarded nothing for its timeout. It does not remove the
// entry, since a thread cannot join itself.
void UDPForwarder::WaitThread(Entry* entry)
{
    const uint16_t port = entry->localPort;
    if (m_verbose.load(std::memory_order_relaxed)) Verbose(FormatProxyLine("Beginning waiting on port %i", port));
    for (;;) {
        if (m_verbose.load(std::memory_order_relaxed)) Verbose(FormatProxyLine("Waiting on port %i", port));
        Time wait = entry->timeout.load();
        const Time slice = m_waitSlice.load();
        // A shorter slice makes the thread compare Now() more often, which matters when a clock
        // set with SetClock runs differently from poll's real time. With a timeout of 30000 and a
        // slice of 1000 it looks every second.
        if (slice != 0 && slice < wait) wait = slice;
        pollfd fds[2] = {{entry->readSocket, POLLIN, 0}, {entry->wakeDescriptor, POLLIN, 0}};
        // poll takes an int, so longer waits are cut to its maximum; the idle check below decides
        // whether the time is really up.
        const int ready = ::poll(fds, 2, static_cast<int>(std::min<Time>(wait, 0x7FFFFFFF)));
        if (entry->stop.load()) break;
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR))) {
            if (m_verbose.load(std::memory_order_relaxed)) Verbose(FormatProxyLine("Got signal on port %i", port));
            ForwardDatagram(entry);
        } else {
            // Reached when poll ran out or was interrupted, so the elapsed time is measured again.
            // The first comparison keeps a clock that stepped back from counting as idle time.
            const Time now = Now();
            const Time last = entry->lastForwarded.load();
            if (now >= last && now - last >= entry->timeout.load()) {
                if (m_verbose.load(std::memory_order_relaxed)) Verbose(FormatProxyLine("Timed-out on port %i", port));
                break;
            }
            if (m_verbose.load(std::memory_order_relaxed)) Verbose(FormatProxyLine("Timed-out, but running again on port %i", port));
            if (m_verbose.load(std::memory_order_relaxed)) Verbose(FormatProxyLine("Got signal on port %i", port));
            // The read does not block, so with nothing waiting this returns and the loop polls
            // again.
            ForwardDatagram(entry);
        }
        if (entry->stop.load()) break;
    }
    // Must stay the last use of the entry's state. From here another thread may take the entry for
    // destruction, which still waits for this thread in join.
    entry->running.store(false);
}

// Trace of a new pair: A speaks first, which confirms A's entry and marks B's as reciprocated, but
// A's datagram is held back. B's first datagram finds its entry reciprocated, is sent on, and
// marks A's entry in turn. From A's next datagram on, both directions flow.
void UDPForwarder::ForwardDatagram(Entry* entry)
{
    char data[MAX_DATAGRAM];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    // MSG_TRUNC makes recvfrom return the datagram's full length even when it did not fit, which
    // is how the next test recognises an oversized one.
    const ssize_t received = ::recvfrom(entry->readSocket, data, sizeof data, MSG_DONTWAIT | MSG_TRUNC,
                                        reinterpret_cast<sockaddr*>(&from), &size);
    // A datagram longer than the buffer is an error, as a truncated receive is.
    if (received <= 0 || static_cast<size_t>(received) > sizeof data) return;
    const SystemAddress sender(from.sin_addr.s_addr, ntohs(from.sin_port));
    const uint16_t port = entry->localPort;

    bool rekey = false;
    // A datagram that confirmed its source before the other user spoke stays held back, as
    // its line says, even when the other user speaks a moment later.
    bool heldBack = false;
    {
        std::shared_lock lock(m_lock);
        const bool matched = sender == entry->source;
        if (m_verbose.load(std::memory_order_relaxed)) Verbose(FormatProxyLine(matched ? "UDPForwarder - Recieved %i bytes of data from user at %s:%i through our port "
                                          "%i - incoming address matched expected"
                                        : "UDPForwarder - Recieved %i bytes of data from user at %s:%i through our port "
                                          "%i - incoming address did not match expected",
                                static_cast<int>(received), Host(sender).c_str(), sender.port, port));
        // Until the source is confirmed only the IP address has to match, as the port seen here
        // can differ from the expected one, for instance behind a NAT.
        if (!entry->sourceConfirmed.load() && !entry->stop.load() &&
            sender.binaryAddress == entry->source.binaryAddress) {
            if (sender.port == entry->source.port) {
                entry->sourceConfirmed.store(true);
                heldBack = !entry->reciprocated.load();
                Log(FormatProxyLine(!heldBack
                                        ? "UDPForwarder - Registering localport %i with user at %s:%i (No change) - "
                                          "reciprocated!"
                                        : "UDPForwarder - Registering localport %i with user at %s:%i (No change) - "
                                          "not yet reciprocated",
                                    port, Host(sender).c_str(), sender.port));
                if (entry->paired) entry->paired->reciprocated.store(true);
            } else {
                // A new port changes the entry's sort key, which needs the exclusive lock. A
                // shared lock cannot be upgraded, so the work waits until this one is released.
                rekey = true;
            }
        }
    }
    if (rekey) {
        std::unique_lock lock(m_lock);
        // Looked at again: the entry may have been stopped or confirmed meanwhile.
        if (!entry->sourceConfirmed.load() && !entry->stop.load() &&
            sender.binaryAddress == entry->source.binaryAddress) {
            entry->sourceConfirmed.store(true);
            heldBack = !entry->reciprocated.load();
            Log(FormatProxyLine(!heldBack
                                    ? "UDPForwarder - Registering localport %i with user at %s:%i (ADDRESS UPDATED) - "
                                      "reciprocated!"
                                    : "UDPForwarder - Registering localport %i with user at %s:%i (ADDRESS UPDATED) - "
                                      "not yet reciprocated",
                                port, Host(sender).c_str(), sender.port));
            // Both entries leave the table before their addresses change, because LowerBound
            // relies on the order. The unique_ptrs only move, so entry and its partner stay at the
            // same address.
            std::vector<std::unique_ptr<Entry>> moving;
            for (Entry* e : {entry, entry->paired}) {
                if (!e) continue;
                for (size_t i = 0; i < m_table.size(); ++i) {
                    if (m_table[i].get() == e) {
                        moving.push_back(std::move(m_table[i]));
                        m_table.erase(m_table.begin() + static_cast<std::ptrdiff_t>(i));
                        break;
                    }
                }
            }
            // With 5000 expected and 6200 seen, this entry's source and the partner's destination
            // both become port 6200, so replies go to the port the user really sends from.
            entry->source.port = sender.port;
            Entry* paired = entry->paired;
            if (paired) {
                paired->destination = sender;
                paired->reciprocated.store(true);
            }
            for (auto& moved : moving) {
                const Key key{moved->source, moved->destination};
                const size_t at = LowerBound(key);
                // The updated key may already belong to another forwarding. That one gives way,
                // since the table holds each key once.
                if (at < m_table.size() && m_table[at]->source == key.first && m_table[at]->destination == key.second) {
                    Log(moved.get() == entry ? "UDPForwarder - Replacing forwarding on address update (src)..."
                                             : "UDPForwarder - Replacing forwarding on address update (dest)...");
                    Retire(at);
                }
                Insert(std::move(moved));
            }
        }
    }

    // Held until the send is done. Clearing writeSocket takes the lock exclusively and comes
    // before the partner's socket is closed, so the descriptor stays open during sendto.
    std::shared_lock lock(m_lock);
    if (heldBack || (entry->sourceConfirmed.load() && !entry->reciprocated.load())) return;   // the other user has not spoken yet
    // Drops datagrams from anyone but the confirmed source, and all of them once the partner is
    // gone.
    if (sender != entry->source || entry->writeSocket < 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = entry->destination.binaryAddress;
    to.sin_port = htons(entry->destination.port);
    const uint16_t writePort = entry->paired ? entry->paired->localPort : 0;
    // The forwarding's time is taken before its datagram leaves: whoever sees the datagram
    // arrive sees a time no later than its own.
    const Time forwardedAt = Now();
    ssize_t sent = 0;
    // Only a result of 0 repeats the send. An error ends the loop, and the datagram is not tried
    // again.
    do {
        if (m_verbose.load(std::memory_order_relaxed)) Verbose(FormatProxyLine("UDPForwarder - Sending %i bytes of data on to %s:%i through our port %i",
                                static_cast<int>(received), Host(entry->destination).c_str(), entry->destination.port,
                                writePort));
        sent = ::sendto(entry->writeSocket, data, static_cast<size_t>(received), MSG_DONTWAIT,
                        reinterpret_cast<sockaddr*>(&to), sizeof to);
    } while (sent == 0);
    entry->lastForwarded.store(forwardedAt);
    entry->bytes.fetch_add(static_cast<uint64_t>(received));
}

// Entries whose threads have ended are collected under the lock and destroyed after it is
// released. Nothing in this code calls it on its own, so the owner must do so for idle entries to
// give up their ports.
void UDPForwarder::RemoveEndedForwardings()
{
    std::vector<std::unique_ptr<Entry>> removed;
    {
        std::unique_lock lock(m_lock);
        // The index does not advance after a removal, because the next entry has moved into its
        // place.
        for (size_t i = 0; i < m_table.size();) {
            Entry* entry = m_table[i].get();
            if (entry->running.load()) {
                ++i;
                continue;
            }
            const Time last = entry->lastForwarded.load();
            // Measures up to the last forwarding, not up to now: created at 10000 and last used at
            // 70000 gives 60 seconds. A clock that stepped back gives 0.
            const Time open = last >= entry->created ? last - entry->created : 0;
            const int remaining = static_cast<int>(m_table.size()) - 1;
            if (open > LONG_OPEN_MS) {
                const uint32_t count = ++g_longOpenRemovals;
                Log(FormatProxyLine("UDPForwarder - Removing stale forwarding on port %i (Open more than 15 minutes - %i so "
                                    "far) (Open %u seconds, %u bytes sent) - [%i forwards active]",
                                    entry->localPort, static_cast<int>(count), static_cast<unsigned>(open / 1000),
                                    static_cast<unsigned>(entry->bytes.load()), remaining));
            } else {
                Log(FormatProxyLine("UDPForwarder - Removing stale forwarding on port %i (Open %u seconds, %u bytes sent) "
                                    "- [%i forwards active]",
                                    entry->localPort, static_cast<unsigned>(open / 1000),
                                    static_cast<unsigned>(entry->bytes.load()), remaining));
            }
            // The partner may still be running. It stays in the table but has nowhere to write, so
            // it forwards nothing more.
            if (Entry* paired = entry->paired) {
                paired->paired = nullptr;
                paired->writeSocket = -1;
                entry->paired = nullptr;
            }
            removed.push_back(std::move(m_table[i]));
            m_table.erase(m_table.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Retired entries still winding down stay for a later call, so this one does not wait for
        // them.
        for (size_t i = 0; i < m_retired.size();) {
            if (m_retired[i]->running.load()) {
                ++i;
                continue;
            }
            removed.push_back(std::move(m_retired[i]));
            m_retired.erase(m_retired.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (auto& entry : removed) DestroyEntry(entry);
}

// Retires everything, working from the back so that no entries shift, and takes over earlier
// retired entries too. The joins come after the lock is released, because a thread inside
// ForwardDatagram may need it before it can end.
void UDPForwarder::ClearForwardings()
{
    std::vector<std::unique_ptr<Entry>> removed;
    {
        std::unique_lock lock(m_lock);
        while (!m_table.empty()) Retire(m_table.size() - 1);
        removed.swap(m_retired);
    }
    // Every thread has been woken with its stop flag: the joins are short.
    for (auto& entry : removed) DestroyEntry(entry);
}

} // namespace RakNet
