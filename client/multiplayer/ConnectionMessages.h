// The messages the library shows the user itself, in the overlay's notice window, when online
// play fails and the game registered no callback for the case.
#pragma once

#include <cstdint>
#include <string>

// The reasons of a delayed shutdown of the multiplayer client.
enum DisconnectReason : int32_t {
    kDisconnectKicked = 0,
    kDisconnectNATFailed = 1,
    kDisconnectIncompatibleVersion = 2,
    kDisconnectGameStarted = 3,
    kDisconnectGameCancelled = 4,
    kDisconnectBanned = 5,
    kDisconnectFailedMatch = 6,
};
// The last-response entry where the delayed shutdown files its reason (second number).
constexpr uint32_t kOperationAutomaticNATShutdown = 48;

// "NoNATFacilitator" (declared for the client in ConnectionManager.h too).
void ReportNoNATFacilitator();
// "IncompatibleVersion".
void ReportIncompatibleVersion();
// The message of the latest disconnect reason; nothing without a client or once the game started.
void ShowDisconnectMessage();
// The text ShowDisconnectMessage would show for a reason (empty outside 0-6).
std::u16string DisconnectMessageText(int32_t reason);
// "NATFailed" with the player's, the game's and the host's names; nothing for a player the
// current game lacks.
void ReportNATFailed(uint32_t playerID);
