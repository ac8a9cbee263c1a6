// The lobby's callback slots and their setters; the client's pollers raise the notices.
#include "client/api/LobbyCallbacks.h"

#include <atomic>

#include "client/api/Norvask.h"
#include "client/core/QPL_CLIENT.h"

namespace {

// Keeps three callbacks in atomics that live independently of the client. Each setter stores its
// callback and, if there is a client, passes it on at once; ApplyLobbyCallbacks hands the stored
// ones to a client made later. The setters turn null away, so a slot once filled can be given
// another callback but not emptied.
std::atomic<LobbyNoticeCallback> g_gameDataUpdated{nullptr};
std::atomic<LobbyNoticeCallback> g_matchmakingResponse{nullptr};
std::atomic<LobbyNoticeCallback> g_tournamentMatchResponse{nullptr};

} // namespace

void SetGameDataUpdatedSlot(LobbyNoticeCallback callback)
{
    if (!callback)
        return;
    // Stored before the client is looked up, so a client whose initialisation reads the slots
    // after this point gets the new callback even if the lookup finds none. The other two setters
    // keep the same order.
    g_gameDataUpdated.store(callback);
    if (QPL_CLIENT* client = GetQPLClient())
        client->SetGameDataUpdatedCallback(callback);
}

void SetMatchmakingResponseSlot(LobbyNoticeCallback callback)
{
    if (!callback)
        return;
    g_matchmakingResponse.store(callback);
    if (QPL_CLIENT* client = GetQPLClient())
        client->SetMatchmakingCallback(callback);
}

void SetTournamentMatchResponseSlot(LobbyNoticeCallback callback)
{
    if (!callback)
        return;
    g_tournamentMatchResponse.store(callback);
    if (QPL_CLIENT* client = GetQPLClient())
        client->SetTournamentMatchCallback(callback);
}

void ApplyLobbyCallbacks(QPL_CLIENT& client)
{
    // The client's setters ignore null, so empty slots leave the overlay's handler in place.
    client.SetGameDataUpdatedCallback(g_gameDataUpdated.load());
    client.SetMatchmakingCallback(g_matchmakingResponse.load());
    client.SetTournamentMatchCallback(g_tournamentMatchResponse.load());
}

QPL_API void QPLSetOnGameDataUpdatedCallback(QPL_LobbyNoticeCallback callback) { SetGameDataUpdatedSlot(callback); }
QPL_API void QPLSetOnMatchmakingResponseCallback(QPL_LobbyNoticeCallback callback)
{
    SetMatchmakingResponseSlot(callback);
}
QPL_API void QPLSetOnTournamentRequestMatchResponseCallback(QPL_LobbyNoticeCallback callback)
{
    SetTournamentMatchResponseSlot(callback);
}
