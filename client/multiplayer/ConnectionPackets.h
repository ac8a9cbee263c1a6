// The connection manager's packet handler: the network events and the facilitator's game
// notices, the player-id exchange that confirms a new connection between two players, the
// completeness check of the game's connections, kicks, and the delayed end of a session.
#pragma once

#include <cstdint>
#include <string>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/RakNetTypes.h"

struct MultiplayerPacket;
class PlayerConnectionData;

// Connection statuses of an entry (0: not connected).
constexpr uint32_t kStatusConnected = 1;
constexpr uint32_t kStatusDirect = 2;
constexpr uint32_t kStatusNAT = 3;
constexpr uint32_t kStatusProxy = 4;

// The status the user's side gives its entry: 4 after the proxy rung, 3 after NAT, else 2.
uint32_t OurConnectionStatus(const PlayerConnectionData& entry);

// Connects (status non-zero) or disconnects (0) the player; a null address keeps the entry's.
// On any thread: off the client thread the request is queued for the next pass.
void SetIsConnected(const RakNet::SystemAddress* address, int32_t playerID, uint32_t status);
// The entry at the address (dotted IP and port) is disconnected; any thread, as above.
void MarkDisconnectedByAddress(const RakNet::SystemAddress& address);
void MarkDisconnectedByGUID(const std::u16string& guid);
// Runs the requests other threads queued (the client thread, at each pass).
void DrainConnectionRequests();
// Drops queued requests and the session's flags (a new engine).
void ResetConnectionHandlerState();

bool CheckForNATComplete();
void SendNATPlayerIDPing(const RakNet::SystemAddress& address);
// The host's game hears once per guest and session that the guest cannot be reached (its own
// attempts gave up, or the guest's did and the facilitator passed that on): the game's NATFailed
// callback with the guest's id and address. Nothing on a guest's side.
void ReportGuestUnreachable(int32_t guestID, const std::u16string& address, uint32_t port);
// Ends the session at the client thread's next check and files the reason (0-6) for the
// disconnect message.
void DelayedShutdown(int32_t reason);
// A kick applied to the session: announced by the host when send is set, the player dropped,
// the session ended when the user is the one kicked. Any thread.
void OnPlayerKicked(uint32_t playerID, uint32_t action, uint32_t send);
// Registered with the client's exports: an attempt the game reports as failed.
void OnGameReportedAttemptFailed(const std::u16string& address, uint32_t port, int32_t playerID);

// A packet is from the facilitator when its address is the engine's server address.
bool IsFromFacilitator(const MultiplayerPacket& packet);
