// The connection list's requests for fresh player information: one worker thread asks the
// service for each player of a changed player list, so that the thread that reported the change
// (the multiplayer client thread) never waits on the service, and rebuilds the rows when the
// answers are in.
#pragma once

#include <cstdint>
#include <vector>

// Replaces the players still to ask for (a newer list wins) and wakes the worker.
void RequestPlayerInfo(const std::vector<int32_t>& playerIDs, int32_t gameID);
// Stops the worker after the request in flight and waits for it (before the client goes).
void StopPlayerInfoRequests();
// True while requests are queued or in flight (tests).
bool PlayerInfoRequestsPending();
