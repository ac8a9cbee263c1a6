// The client's connectivity as the library builds it: the connection manager, the facilitator
// check, the peers' routing and the overlay of client/multiplayer, and the program's callbacks.
#pragma once

// Installs it for every client the library makes (the start-up does, before it makes one).
void InstallLibraryConnectivity();
