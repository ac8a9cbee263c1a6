// The game operations' common reply: result code, game token, game information and players,
// applied to the client's current game and to the user's character.
#include "client/core/QPL_CLIENT.h"

#include <string>
#include <vector>

#include "client/core/ClientErrors.h"
#include "client/core/RecordXml.h"
#include "client/core/ServiceReplies.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/XmlNodeText.h"
#include "platform/win32/Debug.h"

int32_t QPL_CLIENT::GetCurrentTournamentID() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_currentTournamentID;
}

CQPL_PlayerData& QPL_CLIENT::FindCharacterById(int32_t playerID)
{
    for (const auto& character : m_characters)
        if (character && character->PlayerID == playerID) return *character;
    return CQPL_GameData::EmptyPlayer();
}

int QPL_CLIENT::ReadGameResponse(const std::u16string& responseName, const std::u16string& reply)
{
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    return ReadGameResponse(m_currentGame, responseName, reply);
}

int QPL_CLIENT::ReadGameResponse(CQPL_GameData& game, const std::u16string& responseName, const std::u16string& reply)
{
    if (reply.empty()) return -1;
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser)) return -1;
    DumpXml(responseName, reply);
    const pug::xml_node document = parser.document();

    std::u16string codeText;
    int32_t code = -1;
    if (!GetChildElementText(document, u"ResponseCode", codeText) || !ParseResponseCodeText(codeText, code))
        return -1;
    const int result = MapServerResponseCode(code);
    std::u16string message;
    if (result != 0 && GetChildElementText(document, u"ResponseMessage", message)) {
        std::string line;
        FormatString(line, "\n%s\n", ToUtf8(message.c_str()).c_str());
        OutputDebugStringA(line.c_str());
    }

    std::u16string token;
    if (GetChildElementText(document, u"GameToken", token) && !token.empty()) game.GameToken = token;

    const std::string rootName = ToUtf8(responseName.c_str());
    const pug::xml_node root = rootName.empty() ? pug::xml_node() : document.first_element_by_name(rootName.c_str());
    if (!root || !root.first_child()) return result;

    const pug::xml_node info = root.child("GameInfo");
    if (info && info.first_child()) {
        CPropertyBucket properties;
        records::BuildBucket(info, properties, {}, true);
        game.ApplyGameInfo(info, properties);
        if (m_appData.GameServerMode == 1 && game.Port > 0) game.HostPort = game.Port;
    }

    // A join reply for a game that has not started yet shows the players waiting; the game's
    // own list is built as they connect.
    const bool joinReply = responseName.find(u"Join") != std::u16string::npos;
    const bool joinForm = joinReply && game.GameStateID != 2;

    std::vector<pug::xml_node> players;
    for (pug::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (!child.is_element() || std::string(child.name()) != "Player") continue;
        if (players.size() == records::kMaxGamePlayers) {
            TimeStampedDebugMessage("ReadGameResponse: more than %zu players, the rest ignored", records::kMaxGamePlayers);
            break;
        }
        players.push_back(child);
    }
    if (m_appData.UseNATFacilitator != 0 && players.size() >= 2)
        game.CurrentPlayers = static_cast<int32_t>(players.size());
    // Adding a player recounts the list; the count the reply stated stands.
    const int32_t currentPlayers = game.CurrentPlayers;

    const int32_t tournamentID = GetCurrentTournamentID();
    const int32_t activePlayerID = GetPlayerID();
    const int32_t titleID = static_cast<int32_t>(m_appData.TitleID);
    CPropertyBucket bucket;
    for (const pug::xml_node& element : players) {
        if (!element.first_child()) continue;
        CQPL_PlayerData::BuildPlayerBucket(element, bucket);
        const int32_t playerID = records::ParseLong(records::ElementText(element.child("PlayerID")));
        // A player without an id, or one the list has no room for, is read and dropped: the
        // shared empty record is never written.
        CQPL_PlayerData* target = nullptr;
        if (!joinForm && playerID != 0) {
            CQPL_PlayerData& found = game.GetPlayerDataByID(playerID, 1);
            if (found.PlayerID == playerID) target = &found;
        }
        if (!target) {
            CQPL_PlayerData scratch;
            scratch.LoadFromXML(element, bucket, titleID, game.GameID, tournamentID, joinReply ? 1 : 0);
            continue;
        }
        if (tournamentID == 0) {
            target->Reset();
            target->PlayerID = playerID;
        }
        target->LoadFromXML(element, bucket, titleID, game.GameID, tournamentID, joinReply ? 1 : 0);
        if (activePlayerID != 0 && target->PlayerID == activePlayerID) {
            target->IsConnected = 1;
            // The character takes what the reply says of the player and nothing of the reset
            // record: a whole copy would carry its defaults (port 6112, no connections, score 0)
            // over the character's own values.
            CQPL_PlayerData& character = FindCharacterById(activePlayerID);
            if (character.HasIdentity()) {
                character.LoadFromXML(element, bucket, titleID, game.GameID, tournamentID, joinReply ? 1 : 0);
                character.IsConnected = 1;
                character.RefreshXmlSnapshot();
            }
        }
    }
    game.CurrentPlayers = currentPlayers;
    return result;
}
