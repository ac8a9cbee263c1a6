// A match about to be played: the facilitator the players meet through once the match is ready,
// and the host removing a player from the game.
#include "client/core/QPL_CLIENT.h"

#include <string>

#include "client/core/ClientErrors.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "client/core/ClientConnectivity.h"
#include "engine/foundation/DebugLog.h"

namespace {

using SF = QPL_CLIENT::SessionField;

// Handles the two steps around the start of a match: choosing and joining the NAT facilitator, and
// the host's removal of a player. Both compare the user's id with the current game's HostPlayerID
// to decide what the user may do. Values of the current game are copied out under m_playersLock
// and used after it is released, so the lock is not held during an exchange with the service.
constexpr uint32_t kOperationKickPlayer = 20;

} // namespace

// Ends the lobby's connection attempt and, when more than one human plays, connects to a
// facilitator. The host picks a new one and stores it in the current game before calling
// UpdateGame; the other players use the address their copy of the game holds. Only the host's
// result can be other than 0.
int QPL_CLIENT::OnMatchReady()
{
    TimeStampedDebugMessage("QPL_CLIENT::OnMatchReady");
    bool host = false;
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        host = GetPlayerID() == m_currentGame.HostPlayerID;
    }
    if (m_appData.Multiplayer != 0) {
        GetClientConnectivity().EndConnectionAttempt(kConnectionAttemptLobby);
        uint32_t players = 0, computers = 0;
        std::u16string address;
        int32_t port = 0;
        {
            std::lock_guard<std::recursive_mutex> hold(m_playersLock);
            // A negative count is taken as 0 before the conversion, which would otherwise turn it
            // into a huge unsigned number.
            players = m_currentGame.CurrentPlayers > 0 ? static_cast<uint32_t>(m_currentGame.CurrentPlayers) : 0;
            computers = m_currentGame.CountAIPlayers(0);
            address = m_currentGame.Address;
            port = m_currentGame.Port;
        }
        // A list holding more computers than the game counts players has no humans, not billions.
        const uint32_t humans = players > computers ? players - computers : 0;
        TimeStampedDebugMessage("NumPlayers: %lu NumAIPlayers: %lu NumHumanPlayers: %lu", static_cast<unsigned long>(players),
                                static_cast<unsigned long>(computers), static_cast<unsigned long>(humans));
        // One human among computers has nobody to connect to: 4 players with 3 computers leave 1
        // human, and no facilitator is used.
        if (humans > 1) {
            if (host) {
                std::u16string chosen;
                uint32_t chosenPort = kDefaultFacilitatorPort;
                // If no facilitator can be chosen, the game keeps the address it had and the
                // connection is still tried with the facilitator set earlier.
                if (SelectNATFacilitator(chosen, &chosenPort, m_appData.MinFacilitatorConnections) && !chosen.empty()) {
                    SetNATFacilitator(chosen, chosenPort);
                    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
                    m_currentGame.Address = chosen;
                    if (chosenPort != 0)
                        m_currentGame.Port = static_cast<int32_t>(chosenPort);
                }
            } else {
                SetNATFacilitator(address, static_cast<uint32_t>(port));
            }
            ConnectToNATFacilitator(0);
        }
    }
    return host ? UpdateGame() : 0;
}

// Kicking oneself is leaving: the call becomes QuitGame, and this holds for any player, host or
// not. Removing someone else is for the host alone; others get -1 and nothing is sent.
int QPL_CLIENT::KickPlayer(uint32_t playerID, uint32_t action)
{
    const int32_t id = static_cast<int32_t>(playerID);
    if (id == GetPlayerID())
        return QuitGame();
    int32_t gameID = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        if (GetPlayerID() != m_currentGame.HostPlayerID)
            return -1;
        gameID = m_currentGame.GameID;
    }
    const std::u16string token = GetToken();
    RequestDocument doc(u"KickPlayer", u" ");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::Token}, token);
    doc.Long(u"GameID", gameID);
    doc.Long(u"PlayerID", id);
    doc.Long(u"Action", static_cast<int32_t>(action));
    std::u16string request, reply;
    // Stays -1 if the request cannot be serialized; otherwise sendRequest's result replaces it,
    // and then the service's own code where the reply has one.
    int result = -1;
    if (doc.Serialize(request)) {
        DumpXml(doc.RequestName(), request);
        result = sendRequest(request, reply, doc.ResponseName(), kOperationKickPlayer, u"");
        if (result == 0) {
            pug::xml_parser parser;
            if (ParseReplyDocument(reply, parser)) {
                DumpXml(doc.ResponseName(), reply);
                const ReplyHeader header = ReadReplyHeader(parser.document());
                if (header.hasCode)
                    result = MapServerResponseCode(header.code);
            }
        }
    }
    // The player goes from the connections whatever the service said.
    if (m_appData.Multiplayer != 0)
        GetClientConnectivity().RemoveKickedPlayer(id, action);
    return result;
}
