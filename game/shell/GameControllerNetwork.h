// The multiplayer engine's packet callback of the game controller.
#pragma once

struct MultiplayerPacket;

// Turns an engine packet into controller calls: game data (109) goes through the receipt's
// checks to the dispatcher; connection events update the network game. 0 for a null packet (or
// no controller), else 1.
int OnMultiplayerPacket(const MultiplayerPacket* packet);
