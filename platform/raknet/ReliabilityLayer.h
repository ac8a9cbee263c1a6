// One connection's reliability layer: messages packed into numbered datagrams, acknowledgements of
// datagrams, resends after a measured round trip, duplicate suppression, ordering and sequencing
// channels, splitting of long messages and their reassembly, and the pacing of what is in flight.
//
// Datagram layout (integers big-endian):
//   u8 flags: 0x80 always (so no connected datagram is ever taken for an offline one),
//             0x40 acknowledgements follow, 0x20 messages follow; other bits 0
//   acknowledgements: u16 range count (1 or more), then per range u32 first, u32 last datagram
//   messages: u32 datagram number, then one or more messages, each:
//     u8 header: reliability (bits 0-2), 0x08 split; other bits 0
//     u16 payload length (1 or more)
//     reliable kinds: u32 message number
//     sequenced kinds: u8 channel, u32 sequence index
//     RELIABLE_ORDERED: u8 channel, u32 ordering index
//     split: u16 split id, u32 split index, u32 split count
//     the payload
//
// Pacing: a congestion window counts the datagrams in flight. It starts at 16, grows by one per
// acknowledged datagram up to a threshold and by one per window above it (up to 1024), and
// shrinks to three quarters (never below 16) once per round trip in which a datagram was lost: unacknowledged for its
// resend time-out, or passed by three later datagrams that were acknowledged. A new reliable message also waits while it would be more than half the receiver's
// window ahead of the oldest unacknowledged one.
//
// Bounds on what a peer can make us hold: message numbers at most RECEIVE_WINDOW ahead, ordering
// indices at most MAX_ORDER_AHEAD ahead per channel, at most MAX_SPLITS_IN_PROGRESS split messages
// of at most MAX_SPLIT_COUNT parts and MAX_MESSAGE_SIZE bytes, and MAX_HELD_BYTES held back in all.
// A datagram that would pass a bound is left unacknowledged from the refused message on (the
// sender sends it again later); one that breaks the layout is dropped whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/raknet/OfflineMessage.h"
#include "platform/raknet/PacketPriority.h"
#include "platform/raknet/RakNetTypes.h"

namespace RakNet {

// A message the layer sent or received, for the plugins' hook.
struct ReliabilityRecord {
    bool sent = false;
    uint32_t messageNumber = 0;
    uint32_t datagramNumber = 0;
    std::string data;
    Time time = 0;
    uint32_t splitId = 0;
    uint32_t splitIndex = 0;
    uint32_t splitCount = 0;
    uint32_t orderingIndex = 0;
    uint8_t orderingChannel = 0;
    uint8_t reliability = 0;
};

class ReliabilityLayer {
public:
    static constexpr size_t MAX_DATAGRAM_SIZE = MAX_OFFLINE_DATAGRAM_SIZE;
    static constexpr size_t MAX_MESSAGE_SIZE = 8u * 1024 * 1024;
    static constexpr uint32_t MAX_SPLIT_COUNT = 8192;
    static constexpr size_t MAX_SPLITS_IN_PROGRESS = 64;
    static constexpr uint32_t RECEIVE_WINDOW = 1u << 16;
    static constexpr uint32_t MAX_ORDER_AHEAD = 1u << 16;
    static constexpr size_t MAX_HELD_BYTES = 64u * 1024 * 1024;

    explicit ReliabilityLayer(Time now);

    // Queues a message; false (nothing queued) for an empty or too long message, an unknown
    // priority or reliability, or a channel past the last.
    bool Send(const unsigned char* data, size_t length, PacketPriority priority, PacketReliability reliability,
              unsigned channel, Time now);

    // Reads one received datagram; whole messages it completes, in delivery order, go to
    // 'delivered'. False when the layout is broken (nothing taken from it).
    bool HandleDatagram(const unsigned char* data, size_t length, Time now, std::vector<std::string>& delivered,
                        std::vector<ReliabilityRecord>* records);

    // The datagrams due now: acknowledgements, resends and queued messages as the window allows.
    void Update(Time now, std::vector<std::string>& datagrams, std::vector<ReliabilityRecord>* records);

    // When the oldest datagram in flight is due again; the largest time when none is in flight.
    Time NextResendTime() const;
    // Reliable messages queued or unacknowledged.
    bool HasUnacknowledged() const;
    bool HasQueued() const;
    // Acknowledgements owed to the sender.
    bool OwesAcknowledgements() const { return !m_pendingAcks.empty(); }
    Time GetLastReceiveTime() const { return m_lastReceive; }
    Time GetLastSendTime() const { return m_lastSend; }
    // Smoothed round trip in ms (0 before the first measurement).
    double GetRoundTrip() const { return m_srtt; }
    size_t GetDatagramsInFlight() const { return m_inFlight.size(); }
    uint64_t GetResendCount() const { return m_resends; }

private:
    struct OutMessage {
        std::string payload;
        uint8_t reliability = 0;
        uint8_t channel = 0;
        uint8_t priority = 0;
        bool split = false;
        uint16_t splitId = 0;
        uint32_t splitIndex = 0;
        uint32_t splitCount = 0;
        uint32_t messageNumber = 0;
        uint32_t orderingIndex = 0;      // sequence index for the sequenced kinds
        bool numbered = false;           // messageNumber assigned (sent once)
    };
    struct InFlight {
        Time sent = 0;
        std::vector<uint32_t> messageNumbers;
    };
    struct InMessage {
        uint8_t reliability = 0;
        bool split = false;
        uint16_t length = 0;
        uint32_t messageNumber = 0;
        uint8_t channel = 0;
        uint32_t orderingIndex = 0;
        uint16_t splitId = 0;
        uint32_t splitIndex = 0;
        uint32_t splitCount = 0;
        const unsigned char* payload = nullptr;
    };
    struct Assembly {
        uint32_t count = 0;
        uint32_t received = 0;
        size_t bytes = 0;
        uint8_t reliability = 0;
        uint8_t channel = 0;
        uint32_t orderingIndex = 0;
        std::vector<std::string> parts;
    };
    enum class Accept { Taken, Refused };

    static size_t HeaderSize(const OutMessage& message);
    Accept TakeMessage(const InMessage& message, std::vector<std::string>& delivered);
    Accept Deliver(uint8_t reliability, uint8_t channel, uint32_t orderingIndex, std::string&& payload,
                   std::vector<std::string>& delivered);
    void HandleAcks(const std::vector<std::pair<uint32_t, uint32_t>>& ranges, Time now);
    void SampleRoundTrip(double sample);
    Time ResendTimeout() const;
    bool NextMessage(OutMessage& out, size_t room, bool& blocked);
    void WriteMessage(std::string& datagram, const OutMessage& message) const;

    // Sending.
    std::deque<OutMessage> m_queues[NUMBER_OF_PRIORITIES];
    std::deque<uint32_t> m_resendQueue;                 // message numbers due again
    std::map<uint32_t, OutMessage> m_unacked;           // by message number
    std::map<uint32_t, InFlight> m_inFlight;            // by datagram number
    uint32_t m_nextDatagram = 0;
    uint32_t m_nextMessageNumber = 0;
    uint32_t m_nextOrdering[NUMBER_OF_ORDERED_STREAMS] = {};
    uint32_t m_nextSequence[NUMBER_OF_ORDERED_STREAMS] = {};
    uint16_t m_nextSplitId = 0;
    double m_window = 16;
    double m_threshold = 256;
    uint32_t m_recoveryPoint = 0;
    uint32_t m_highestAcked = 0;
    bool m_haveAcked = false;
    double m_srtt = 0;
    double m_rttVar = 0;
    bool m_haveRoundTrip = false;
    unsigned m_backoff = 1;
    Time m_lastSend = 0;
    uint64_t m_resends = 0;

    // Receiving.
    std::vector<uint32_t> m_pendingAcks;
    std::unordered_set<uint32_t> m_seenDatagrams;
    std::deque<uint32_t> m_seenOrder;
    uint32_t m_receiveBase = 0;
    std::unordered_set<uint32_t> m_receivedAhead;
    uint32_t m_expectedOrdering[NUMBER_OF_ORDERED_STREAMS] = {};
    std::map<uint32_t, std::string> m_held[NUMBER_OF_ORDERED_STREAMS];
    uint32_t m_lastSequence[NUMBER_OF_ORDERED_STREAMS] = {};
    bool m_sequenceSeen[NUMBER_OF_ORDERED_STREAMS] = {};
    std::unordered_map<uint16_t, Assembly> m_assemblies;
    size_t m_heldBytes = 0;
    Time m_lastReceive = 0;
};

} // namespace RakNet
