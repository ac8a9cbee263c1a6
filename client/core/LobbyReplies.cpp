// Readers of the player and game-list replies.
#include "client/core/LobbyReplies.h"

#include <set>
#include <string>

#include "client/core/RecordXml.h"
#include "client/core/SocialReplies.h"
#include "engine/foundation/DebugLog.h"

// Turns parsed player and game-list documents into plain reply structs for a caller to apply. Both
// readers take the header first, then look for the element that holds their data and stop early
// when it is missing, so a reply without data still yields its header. Entries are capped in
// number, and each is loaded through a property bucket built from its element.
void ReadPlayersReply(pug::xml_node document, int32_t titleID, int32_t requestedID, PlayersReply& out)
{
    out.header = ReadReplyHeader(document);
    const pug::xml_node list = FindFirstElement(document, "Players");
    if (!list)
        return;
    std::set<int32_t> seen;
    CPropertyBucket bucket;
    for (pug::xml_node element = list.first_child(); element; element = element.next_sibling()) {
        if (!element.is_element() || std::string(element.name()) != "Player")
            continue;
        // Counts accepted players, so ignored repeats do not use up the limit.
        if (out.players.size() == records::kMaxGamePlayers) {
            TimeStampedDebugMessage("GetPlayerInfo: more than %zu players, the rest ignored", records::kMaxGamePlayers);
            break;
        }
        CQPL_PlayerData::BuildPlayerBucket(element, bucket);
        auto player = std::make_unique<CQPL_PlayerData>();
        player->LoadFromXML(element, bucket, titleID, 0, 0, 0);
        // A player without an id cannot be told apart from the empty record, and a second
        // record of one id would shadow the first in every look-up.
        if (player->PlayerID == 0 || !seen.insert(player->PlayerID).second) {
            TimeStampedDebugMessage("GetPlayerInfo: a player without an id or with id %d again, ignored",
                                    player->PlayerID);
            continue;
        }
        // The first player sets the fallback and each default one replaces it: ids 5, 7 (default),
        // 9 give 5, then 7, and stay at 7.
        if (out.players.empty() || player->Default)
            out.fallbackID = player->PlayerID;
        // Taken before the push, so the current size is the index this player is about to get;
        // SIZE_MAX still means no match.
        if (player->PlayerID == requestedID && out.matched == SIZE_MAX)
            out.matched = out.players.size();
        out.players.push_back(std::move(player));
        // Pushed together with the player, so one index serves both vectors.
        out.elements.push_back(element);
    }
}

void ReadGameListReply(pug::xml_node document, uint32_t titleID, GameListReply& out)
{
    out.header = ReadReplyHeader(document);
    const pug::xml_node response = FindFirstElement(document, "QPLGetAvailableGamesResponse");
    if (!response)
        return;
    out.hasResponse = true;

    bool cut = false;
    const std::vector<pug::xml_node> games = records::FindElements(response, "Game", kMaxListedGames, &cut);
    if (cut)
        TimeStampedDebugMessage("GetAvailableGames: more than %zu games, the rest ignored", kMaxListedGames);
    out.games.resize(games.size());
    CPropertyBucket bucket;
    for (size_t i = 0; i < games.size(); ++i) {
        // The bucket is reused, so values of the previous game must go first.
        bucket.Clear();
        // The game's own values: its players, titles and games inside it are not its fields.
        records::BuildBucket(games[i], bucket, {"Server", "Player", "Players", "Game", "Title", "Titles"}, true);
        out.games[i].ApplyGameInfo(games[i], bucket);
    }

    const std::vector<pug::xml_node> titles = records::FindElements(response, "Title", kMaxListedTitles, &cut);
    for (const pug::xml_node& element : titles) {
        TitleDataRecord title;
        title.Read(element);
        // An id of 0 never matches, even when the client's own titleID is 0. The loop runs on
        // after a match, so a later one replaces it.
        if (title.TitleID != 0 && static_cast<uint32_t>(title.TitleID) == titleID) {
            out.ownTitle = title;
            out.hasOwnTitle = true;
        }
    }
}
