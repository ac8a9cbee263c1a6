// What the client's game operations ask of the connectivity side: the end of a connection
// session, the peer-routing table, the peers' "other players connected" message and the
// library's own handler of player-data changes.
#pragma once

#include <cstdint>
#include <string>

#include "client/core/ClientConnectivity.h"   // the reasons of EndConnectionSession

// Ends the connection manager's running session (at most once per session) with the reason.
void EndConnectionSession(int reason);
// True when the peer-routing table routes the player through another peer.
bool IsPlayerRoutedThroughPeer(int32_t playerID);
// Tells the addressee (at address:port) that the relay is directly connected to the connected player.
void SendOtherPlayersConnected(int32_t relayID, int32_t addresseeID, const std::u16string& address, int32_t port,
                               int32_t connectedID);
