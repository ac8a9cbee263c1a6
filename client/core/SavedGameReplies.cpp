// Readers of the saved-game replies.
#include "client/core/SavedGameReplies.h"

#include "client/core/FileReplies.h"
#include "client/core/RecordXml.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/XmlNodeText.h"

#include <cstring>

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
    if (GetChildElementText(response, u"TotalSavedGamesAvailable", totalText))
        out.hasTotal = ParseUnsigned32(totalText, out.total);
    const pug::xml_node list = response.first_element_by_name("SavedGames");
    if (!list)
        return;
    bool cut = false;
    for (const pug::xml_node& element : records::FindElements(list, "SavedGame", kMaxSavedGamesPerPage, &cut)) {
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
    GetChildElementText(document, u"GameToken", out.gameToken);
    const pug::xml_node response = document.first_element_by_name(responseName);
    if (!response)
        return;
    out.hasResponse = true;
    const pug::xml_node saved = response.first_element_by_name("SavedGame");
    if (!saved)
        return;
    out.hasSavedGame = true;
    if (record)
        record->ReadFromXML(saved);
}
