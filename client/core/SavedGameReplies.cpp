// Readers of the saved-game replies.
#include "client/core/SavedGameReplies.h"

#include "client/core/FileReplies.h"
#include "client/core/RecordXml.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/XmlNodeText.h"

#include <cstring>

// Parses saved-game replies into result structures and records. Each reader parses the text into
// its own document and narrows down towards the saved games, returning at the first level that is
// absent; the has flags show how far the first two readers got. Those two read the header before
// looking for the response element, so it is filled even when that element is absent. They do not
// clear the result first, so a caller needs to pass a fresh one.
void ReadSavedGameListReply(const std::u16string& reply, SavedGameListReply& out)
{
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser))
        return;
    const pug::xml_node document = parser.document();
    out.header = ReadReplyHeader(document);
    const pug::xml_node response = document.first_element_by_name("QPLGetSavedGameListResponse");
    if (!response)
        return;
    out.hasResponse = true;
    std::u16string totalText;
    // hasTotal takes the parser's verdict, so a total that is present but unreadable is not
    // mistaken for a real 0.
    if (GetChildElementText(response, u"TotalSavedGamesAvailable", totalText))
        out.hasTotal = ParseUnsigned32(totalText, out.total);
    const pug::xml_node list = response.first_element_by_name("SavedGames");
    if (!list)
        return;
    bool cut = false;
    for (const pug::xml_node& element : records::FindElements(list, "SavedGame", kMaxSavedGamesPerPage, &cut)) {
        // The entry is appended before it is read, so an element with no usable fields still
        // yields a record and positions match the reply.
        out.savedGames.emplace_back();
        out.savedGames.back().ReadFromXML(element);
    }
    if (cut)
        DebugMessage("GetSavedGameList: more than %zu saved games on one page, the rest ignored\n", kMaxSavedGamesPerPage);
}

void ReadSavedGameReply(const std::u16string& reply, const char* responseName, SavedGameReply& out,
                        SavedGameDataRecord* record)
{
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser))
        return;
    const pug::xml_node document = parser.document();
    out.header = ReadReplyHeader(document);
    // Searched from the document, not from the response element, so the token is kept even when
    // the named response is absent.
    GetChildElementText(document, u"GameToken", out.gameToken);
    const pug::xml_node response = document.first_element_by_name(responseName);
    if (!response)
        return;
    out.hasResponse = true;
    const pug::xml_node saved = response.first_element_by_name("SavedGame");
    if (!saved)
        return;
    out.hasSavedGame = true;
    // A null record is allowed: the flags above still tell whether a saved game was present.
    if (record)
        record->ReadFromXML(saved);
}

bool ReadSavedGamePlayer(const std::u16string& reply, const char* responseName, int32_t gameID,
                         CQPL_PlayerData& character)
{
    // An id of 0 would match entries whose PlayerID parses as 0, so a character without an id
    // finds nothing.
    if (character.PlayerID == 0)
        return false;
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser))
        return false;
    const pug::xml_node response = parser.document().first_element_by_name(responseName);
    const pug::xml_node saved = response ? response.first_element_by_name("SavedGame") : pug::xml_node();
    // An absent level passes an empty node on, so the single test below covers a missing response,
    // SavedGame or Players.
    const pug::xml_node players = saved ? records::FindFirstElements(saved, {"Players"})[0] : pug::xml_node();
    if (!players)
        return false;
    // The same entries, in the same order and number, as the game record takes.
    bool found = false;
    size_t seen = 0;
    CPropertyBucket bucket;
    for (pug::xml_node player = players.first_child(); player && seen < records::kMaxGamePlayers;
         player = player.next_sibling()) {
        if (!player.is_element() || std::strcmp(player.name(), "Player") != 0)
            continue;
        // Counted before the id is compared, so the limit applies to Player entries whether they
        // match or not.
        ++seen;
        if (records::ParseLong(records::ElementText(player.child("PlayerID"))) != character.PlayerID)
            continue;
        CQPL_PlayerData::BuildPlayerBucket(player, bucket);
        character.LoadFromXML(player, bucket, 0, gameID, 0, 0);
        // The loop continues after a match, so a later entry with the same id is loaded over the
        // earlier one.
        found = true;
    }
    return found;
}
