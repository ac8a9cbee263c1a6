// The UDP forwarder of a proxy server: for each pair of users one local UDP port per direction;
// what one user sends to its port leaves from the other port to the other user, and back. Raw
// datagrams are never inspected beyond their sender. Each direction has a waiting thread that
// ends the forwarding after a quiet period; the owner's update removes ended forwardings.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/RakClock.h"
#include "platform/raknet/RakNetTypes.h"

namespace RakNet {

class UDPForwarder {
public:
    static constexpr Time MAX_TIMEOUT_MS = 600000;
    static constexpr Time DEFAULT_QUIET_MS = 300000;
    static constexpr size_t MAX_DATAGRAM = 1492;
    static constexpr Time LONG_OPEN_MS = 900000;   // open longer than 15 minutes: counted apart

    UDPForwarder();
    // Stops every waiting thread and closes every port.
    virtual ~UDPForwarder();
    UDPForwarder(const UDPForwarder&) = delete;
    UDPForwarder& operator=(const UDPForwarder&) = delete;

    // Opens (or replaces) the two directions of a pair: 'sourceToDestPort' is the local port the
    // source sends to, 'destToSourcePort' the one the destination sends to. A direction forwards
    // nothing for 'timeoutMs' (1..600000) ends. False, with its line, on a bad argument or a
    // port that could not be opened; a half-made pair is then taken by the next update.
    bool StartForwarding(Time timeoutMs, uint16_t& sourceToDestPort, uint16_t& destToSourcePort,
                         const SystemAddress& source, const SystemAddress& destination);
    // Removes the directions whose waiting thread has ended (the owner's periodic update).
    void RemoveEndedForwardings();
    // Stops and removes every direction.
    void ClearForwardings();

    // Every line of the forwarder (null: none). Lines marked verbose are written only with
    // SetVerbose (the program's /logforwarding).
    void SetLog(std::function<void(const std::string&)> log);
    void SetVerbose(bool verbose) { m_verbose.store(verbose); }
    // The time source of the quiet periods (the peer's clock); null: the system clock. It must
    // outlive the forwarder's use of it.
    void SetClock(const Clock* clock);
    // How long a waiting thread sleeps at most before it looks at the clock again; 0 (the
    // default): the quiet period itself. Tests that drive a manual clock shorten it.
    void SetWaitSliceMs(Time ms) { m_waitSlice.store(ms); }

    // Directions in the table (ended ones included) and their waiting threads still running.
    size_t GetForwardingCount() const;
    size_t GetRunningCount() const;
    // Removals of forwardings that had been open longer than 15 minutes, in this process.
    static uint32_t GetLongOpenRemovalCount();

protected:
    // A non-blocking UDP socket bound to an ephemeral port on every interface; -1 on failure.
    virtual int OpenForwardingSocket();

private:
    struct Entry;
    using Key = std::pair<SystemAddress, SystemAddress>;

    uint16_t AddForwardingEntry(const SystemAddress& source, const SystemAddress& destination, Time timeoutMs);
    // Position of the key in the sorted table, and whether it is there.
    size_t LowerBound(const Key& key) const;
    Entry* Find(const Key& key) const;
    // Takes the entry out of the table, unpairs it and tells its thread to stop; it is reaped
    // (socket closed, thread joined) by the next update. Exclusive lock held.
    void Retire(size_t index);
    void Insert(std::unique_ptr<Entry> entry);
    void WaitThread(Entry* entry);
    void ForwardDatagram(Entry* entry);
    void DestroyEntry(std::unique_ptr<Entry>& entry);
    void Log(const std::string& line) const;
    void Verbose(const std::string& line) const;
    Time Now() const;

    mutable std::shared_mutex m_lock;                    // the table and the pairing
    std::vector<std::unique_ptr<Entry>> m_table;          // sorted by (source, destination)
    std::vector<std::unique_ptr<Entry>> m_retired;        // stopped, waiting to be reaped
    std::function<void(const std::string&)> m_log;
    std::atomic<bool> m_verbose{false};
    std::atomic<const Clock*> m_clock{nullptr};
    SystemClock m_systemClock;
    std::atomic<Time> m_waitSlice{0};
};

} // namespace RakNet
