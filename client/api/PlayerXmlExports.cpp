// A player as XML text through the exports, and a player updated or added from such a text.
#include "client/api/Norvask.h"

#include <string>

#include "client/core/ExportConventions.h"
#include "client/core/QPL_CLIENT.h"

namespace {

// Shared by both text forms, with C deduced from the export's xml parameter. The outputs are reset
// first, so every later failure leaves null and 0.
template <class C>
int32_t PlayerAsXml(uint32_t playerID, C** xml, uint32_t* length)
{
    if (!xml || !length)
        return 0;
    *xml = nullptr;
    *length = 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    std::u16string text;
    // An empty text counts as a failure, so an answer of 1 always comes with some XML.
    if (!client->GetPlayerDataAsXML(static_cast<int32_t>(playerID), text) || text.empty())
        return 0;
    // TextResult reports a signed length, so it goes through a local, and *length is set only on
    // success.
    int32_t written = 0;
    if (!TextResult(text, xml, &written))
        return 0;
    *length = static_cast<uint32_t>(written);
    return 1;
}

// Both update exports arrive here with their text already 16-bit. Player id 0 and an empty text
// are refused before the client is asked.
int32_t PlayerFromXml(uint32_t playerID, const std::u16string& xml)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || playerID == 0 || xml.empty())
        return 0;
    return client->UpdatePlayerDataFromXML(static_cast<int32_t>(playerID), xml) ? 1 : 0;
}

} // namespace

QPL_API int32_t QPLGetPlayerDataAsXMLA(uint32_t playerID, char** xml, uint32_t* length)
{
    return PlayerAsXml(playerID, xml, length);
}
QPL_API int32_t QPLGetPlayerDataAsXMLW(uint32_t playerID, char16_t** xml, uint32_t* length)
{
    return PlayerAsXml(playerID, xml, length);
}
QPL_API int32_t QPLUpdatePlayerDataFromXMLA(uint32_t playerID, const char* xml)
{
    return PlayerFromXml(playerID, TextArg(xml));
}
QPL_API int32_t QPLUpdatePlayerDataFromXMLW(uint32_t playerID, const char16_t* xml)
{
    return PlayerFromXml(playerID, TextArg(xml));
}
