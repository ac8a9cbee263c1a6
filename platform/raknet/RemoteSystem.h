// One entry of the peer's remote-system table: a system connected, connecting or being
// disconnected, with its reliability layer, its time-out, its ping and its clock offset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/raknet/RakNetTypes.h"
#include "platform/raknet/ReliabilityLayer.h"

namespace RakNet {

struct RemoteSystem {
    enum ConnectMode {
        NO_ACTION,
        DISCONNECT_ASAP,                // our disconnection notice is queued: gone once acknowledged
        REQUESTED_CONNECTION,           // we sent ID_CONNECTION_REQUEST
        HANDLING_CONNECTION_REQUEST,    // we accepted; waiting for ID_NEW_INCOMING_CONNECTION
        UNVERIFIED_SENDER,              // answered its open-connection request; waiting for its request
        CONNECTED,
    };
    static constexpr unsigned PING_HISTORY = 8;

    bool isActive = false;
    SystemAddress systemAddress;
    SystemAddress myExternalSystemAddress;      // our address as this system sees it
    RakNetGUID guid;
    bool weInitiatedTheConnection = false;
    ConnectMode connectMode = NO_ACTION;
    bool wasConnected = false;                  // reached CONNECTED (so its closing is reported)
    bool refused = false;                       // its request was refused; kept to resend the refusal
    bool noticePending = false;                 // DISCONNECT_ASAP: notice not queued yet
    unsigned char noticeChannel = 0;
    int noticePriority = 3;
    Time connectionTime = 0;                    // when the entry was assigned
    unsigned socketIndex = 0;
    Time timeoutTime = 0;
    std::unique_ptr<ReliabilityLayer> reliability;
    std::string password;                       // what we send with our connection request
    Time lastPingSent = 0;
    Time pings[PING_HISTORY] = {};
    unsigned pingCount = 0;
    Time lowestPing = 0;
    int64_t clockOffset = 0;                    // its clock minus ours
    Time offsetPing = ~Time(0);                 // round trip of the sample clockOffset came from
    std::vector<std::string> heldUntilConfirmed; // its messages that came before its confirmation
};

} // namespace RakNet
