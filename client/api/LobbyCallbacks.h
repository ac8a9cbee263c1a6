// The lobby's callback slots (game data updated, matchmaking response, tournament match
// response), kept by the library apart from the client: a program may set them before the
// client exists, and every client made afterwards receives them.
#pragma once

#include <cstdint>

class QPL_CLIENT;

using LobbyNoticeCallback = void (*)(uint32_t value);

// A null callback keeps the slot's earlier one; the client of the moment receives the new one.
void SetGameDataUpdatedSlot(LobbyNoticeCallback callback);
void SetMatchmakingResponseSlot(LobbyNoticeCallback callback);
void SetTournamentMatchResponseSlot(LobbyNoticeCallback callback);
// Hands the filled slots to a new client (the initialisation calls it).
void ApplyLobbyCallbacks(QPL_CLIENT& client);
