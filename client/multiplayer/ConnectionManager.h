// The connection manager of the client library: the multiplayer client that reaches the NAT
// facilitator, as the client object starts and steers it.
#pragma once

#include <cstdint>
#include <string>

// Stores the facilitator the manager's engine connects to (address as 8-bit text).
void SetConnectionManagerFacilitator(const std::string& address, uint32_t port);
// True while the manager's engine runs.
bool IsConnectionManagerEngineRunning();
// Asks the running engine to connect to the stored facilitator; true on success.
bool ConnectConnectionManagerToFacilitator();
// Starts the multiplayer client thread; non-zero when it started.
int InitializeMultiplayerClient(int rejoin);
// Shows the localized "NoNATFacilitator" message to the user.
void ReportNoNATFacilitator();
