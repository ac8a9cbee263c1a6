// The connection ladder: one pass over the facilitator's NAT table per tick of the client thread,
// keeping one connection entry per other player and climbing from direct connections through
// NAT punchthrough to a UDP proxy server, and the choice of the next rung after a failure.
#pragma once

#include <cstdint>
#include <string>

#include "platform/raknet/BitStream.h"

class PlayerConnectionData;

// The user's mode against the player's published one (logged when the player's wins).
int32_t EffectiveConnectionMode(int32_t userMode, int32_t playerMode, int32_t playerID);
// Gives the player up: between guests the entry is marked, between a guest and the host the
// facilitator is told which guest failed.
void OnNATFailed(int32_t playerID);
// MP_MSG_NAT_FAILED naming the guest; false (nothing written) for guest id 0 or a bad address.
bool BuildNATFailedMessage(RakNet::BitStream& out, uint32_t titleID, uint32_t gameID, uint32_t guestID,
                           const std::u16string& guestIP, int32_t guestPort);
// Pings the entry's local, then its external address.
void PingEntryAddresses(const PlayerConnectionData& entry);
// Marks the user's row's connections changed (rebuilt first when asked) and copies them into the
// user's record of the current game.
void PublishUserConnections(bool rebuild);
// Asks the facilitator for the table at the next pass (its notice of a change arrived).
void RequestTableQuery();
