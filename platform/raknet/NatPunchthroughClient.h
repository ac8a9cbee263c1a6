// NAT punchthrough, the players' side: asks a facilitator (a NatPunchthroughServer both players
// are connected to) to open a path to another player by GUID. The facilitator hands both sides
// each other's external and internal addresses and a common start time; from then on both send
// punches: first to each internal address, then to the external port and up to
// MAX_PREDICTIVE_PORT_RANGE ports beyond it. A side that hears the other answers; a side whose
// punch was answered has a path both ways.
//
// Results, to the side that called OpenNAT only (so that one side connects):
//   ID_NAT_PUNCHTHROUGH_SUCCEEDED  systemAddress the punched address, guid the target; data the
//                                  identifier and the target's GUID
//   ID_NAT_PUNCHTHROUGH_FAILED     the same with the target's external address (unassigned when
//                                  unknown), after the whole schedule ran without answer
//   ID_NAT_TARGET_NOT_CONNECTED, ID_NAT_TARGET_UNRESPONSIVE, ID_NAT_CONNECTION_TO_TARGET_LOST,
//   ID_NAT_ALREADY_IN_PROGRESS     from the facilitator (or, for a second OpenNAT to a target
//                                  being punched, from this plugin): the target's GUID after the
//                                  identifier
// The failure callback runs for every failure of an attempt (71, 67, 68, 69), on the thread
// that found it (the peer's network thread), without the plugin's lock: it must not block.
//
// Facilitator messages are heard only from a facilitator: a system given to OpenNAT, or one
// this peer connected to itself; others, and punches of no session of ours, are dropped.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/raknet/NatPunchthroughMessages.h"
#include "platform/raknet/PluginInterface.h"

namespace RakNet {

class NatPunchthroughDebugInterface;

// Punch timing, in ms; the values below are those the plugin starts with.
struct PunchthroughConfiguration {
    Time TIME_BETWEEN_PUNCH_ATTEMPTS_INTERNAL = 50;
    Time TIME_BETWEEN_PUNCH_ATTEMPTS_EXTERNAL = 125;
    unsigned UDP_SENDS_PER_PORT = 5;
    Time INTERNAL_IP_WAIT_AFTER_ATTEMPTS = 250;
    unsigned MAX_PREDICTIVE_PORT_RANGE = 3;
    Time EXTERNAL_IP_WAIT_BETWEEN_PORTS = 1000;
    Time EXTERNAL_IP_WAIT_AFTER_ALL_ATTEMPTS = 1000;
    bool retryOnFailure = true;     // one new request to the facilitator after a failed schedule
};

// Address text (dotted, no port), port, the target's GUID text.
using NatPunchthroughFailureCallback = std::function<void(const char* address, unsigned short port, const char* guid)>;

class NatPunchthroughClient : public PluginInterface {
public:
    // How long a facilitator may take to start an attempt before it fails.
    static constexpr Time FACILITATOR_ANSWER_TIMEOUT = 15000;
    // How long a finished attempt still answers the other side's punches.
    static constexpr Time LINGER_AFTER_SUCCESS = 3000;

    NatPunchthroughClient() = default;
    NatPunchthroughClient(const NatPunchthroughClient&) = delete;
    NatPunchthroughClient& operator=(const NatPunchthroughClient&) = delete;

    // Asks the facilitator for a punchthrough to 'destination'. False when the plugin is not
    // attached, the facilitator is not connected or the target is our own GUID; false too, with
    // ID_NAT_ALREADY_IN_PROGRESS queued, while an attempt to the target is running (or 64
    // attempts are).
    bool OpenNAT(const RakNetGUID& destination, const SystemAddress& facilitator);

    // Change before OpenNAT; an attempt keeps the timing it started with.
    PunchthroughConfiguration* GetPunchthroughConfiguration() { return &m_configuration; }
    void SetDebugInterface(NatPunchthroughDebugInterface* debugInterface);
    void SetFailureCallback(NatPunchthroughFailureCallback callback);

    // Attempts running (for tests).
    size_t GetAttemptCount() const;

    // The longest an attempt's punching lasts under 'configuration' with 'internalCount'
    // internal addresses to try, from its start to its failure.
    static Time ScheduleLength(const PunchthroughConfiguration& configuration, size_t internalCount);

    void Update(Time now) override;
    PluginReceiveResult OnReceive(Packet* packet) override;
    bool OnOfflineDatagram(const unsigned char* data, size_t length, const SystemAddress& sender,
                           unsigned socketIndex) override;
    void OnNewConnection(const SystemAddress& address, const RakNetGUID& guid, bool incoming) override;
    void OnClosedConnection(const SystemAddress& address, const RakNetGUID& guid, ConnectionCloseReason reason) override;
    void OnShutdown() override;

private:
    struct Step {
        Time at;
        SystemAddress to;
    };
    struct Attempt {
        enum State { Requested, Punching, Done } state = Requested;
        RakNetGUID target;
        SystemAddress facilitator;
        bool requester = true;
        bool retried = false;
        uint32_t session = 0;
        SystemAddress external = UNASSIGNED_SYSTEM_ADDRESS;
        std::vector<Step> steps;
        size_t nextStep = 0;
        Time deadline = 0;          // Requested: the facilitator's; Punching: failure; Done: forgotten
    };
    struct Offer {
        SystemAddress facilitator;
        uint32_t session;
        Time until;
    };
    struct Failure {
        std::string address;
        unsigned short port;
        std::string guid;
        // Set for a failure whose result packet is ours to make (a facilitator's answer goes
        // on to the application as it came).
        bool pushResult = false;
        RakNetGUID target;
        SystemAddress external;
    };

    bool IsFacilitator(const SystemAddress& address) const;
    std::vector<SystemAddress> OwnInternalAddresses() const;
    void StartPunching(Attempt& attempt, const NatConnectAtTime& message, Time now);
    void SendPunch(const Attempt& attempt, const SystemAddress& to, bool heardYou);
    void Succeed(Attempt& attempt, const SystemAddress& at, Time now);
    // Ends a failed schedule: a retry through the facilitator, or the failure reported.
    void Fail(Attempt& attempt, Time now, std::vector<Failure>& failures, bool& keep);
    void PushResult(unsigned char id, const RakNetGUID& target, const SystemAddress& address);
    void Debug(const std::string& line);
    // The failure callback for each failure, then its result packet: whoever reads the packet
    // finds the failure already reported.
    void RunCallbacks(const std::vector<Failure>& failures);

    mutable std::mutex m_mutex;
    PunchthroughConfiguration m_configuration;
    NatPunchthroughDebugInterface* m_debug = nullptr;
    NatPunchthroughFailureCallback m_callback;
    std::vector<Attempt> m_attempts;
    std::vector<Offer> m_offers;
    std::set<SystemAddress> m_facilitators;     // given to OpenNAT
    std::set<SystemAddress> m_outgoing;         // systems we connected to
};

} // namespace RakNet
