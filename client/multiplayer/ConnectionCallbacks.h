// The program's connection and NAT callbacks as the library keeps them, and the calls with which
// the connection layer and the client's player check raise each event (on their own threads).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "client/api/Norvask.h"

// The facilitator cannot be reached: the program's callback, else the overlay's message.
void RaiseFacilitatorUnavailable();
// The facilitator speaks another version: the program's callback, else the overlay's message.
void RaiseIncompatibleVersions();
// The facilitator connection was lost: the program's callback when there is one.
void RaiseDisconnectFromFacilitator();
// A NAT connection to the current game's player is about to be attempted: the first callback
// set of A, W, ExA and ExW gets the player and the attached bytes; nothing for a player the game
// lacks (or without a client).
void RaiseAttemptNATConnect(int32_t playerID, const void* data, uint32_t length);
// The NAT connection to the player completed; the program's answer (1: connected in-game), or 1
// when it registered no callback.
int32_t RaiseNATComplete(int32_t playerID, const std::u16string& peerAddress, uint32_t peerPort,
                         const std::u16string& ownAddress, uint32_t ownPort, uint32_t socket);
// Whether the program is already connected to the peer; 0 without a callback.
int32_t RaiseIsConnected(int32_t playerID, const std::u16string& address, uint32_t port);
// NAT punchthrough to the player failed.
void RaiseNATFailed(int32_t playerID, const std::u16string& address, uint32_t port);

// What the connection layer does with an attempt the program reports as failed; it registers
// this when it starts (no handler: the report changes nothing).
using ConnectionAttemptFailedHandler = void (*)(const std::u16string& address, uint32_t port, int32_t playerID);
void SetConnectionAttemptFailedHandler(ConnectionAttemptFailedHandler handler);
// Every slot emptied (the library's shut-down, tests).
void ClearConnectionCallbacks();

// The slots: written by the program's thread through the exports, read by the library's threads.
struct ConnectionCallbackSlots {
    std::atomic<QPL_VoidCallback> facilitatorUnavailable{nullptr};
    std::atomic<QPL_VoidCallback> incompatibleVersions{nullptr};
    std::atomic<QPL_VoidCallback> disconnectFromFacilitator{nullptr};
    std::atomic<QPL_AttemptNATConnectCallbackA> attemptA{nullptr};
    std::atomic<QPL_AttemptNATConnectCallbackW> attemptW{nullptr};
    std::atomic<QPL_AttemptNATConnectCallbackExA> attemptExA{nullptr};
    std::atomic<QPL_AttemptNATConnectCallbackExW> attemptExW{nullptr};
    std::atomic<QPL_NATCompleteCallbackA> completeA{nullptr};
    std::atomic<QPL_NATCompleteCallbackW> completeW{nullptr};
    std::atomic<QPL_IsConnectedCallbackA> isConnectedA{nullptr};
    std::atomic<QPL_IsConnectedCallbackW> isConnectedW{nullptr};
    std::atomic<QPL_NATFailedCallbackA> failedA{nullptr};
    std::atomic<QPL_NATFailedCallbackW> failedW{nullptr};
    std::atomic<ConnectionAttemptFailedHandler> attemptFailed{nullptr};
};
ConnectionCallbackSlots& GetConnectionCallbackSlots();
