// How the peer sends a message: its priority among queued messages and what delivery it is
// promised.
#pragma once

namespace RakNet {

// Higher priorities leave first; messages of one ordering channel keep their order whatever
// their priorities.
enum PacketPriority {
    SYSTEM_PRIORITY = 0,
    HIGH_PRIORITY = 1,
    MEDIUM_PRIORITY = 2,
    LOW_PRIORITY = 3,
    NUMBER_OF_PRIORITIES = 4,
};

enum PacketReliability {
    UNRELIABLE = 0,            // may be lost or duplicated
    UNRELIABLE_SEQUENCED = 1,  // may be lost; an older one after a newer one of its channel is dropped
    RELIABLE = 2,              // arrives exactly once, in any order
    RELIABLE_ORDERED = 3,      // arrives exactly once, in order within its channel
    RELIABLE_SEQUENCED = 4,    // arrives at most once; only ever newer than the last of its channel
    NUMBER_OF_RELIABILITIES = 5,
};

// Ordering channels (0-31): each keeps its own order and never holds up another.
constexpr unsigned NUMBER_OF_ORDERED_STREAMS = 32;

} // namespace RakNet
