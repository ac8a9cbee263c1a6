// Reader of the Login reply.
#include "client/core/LoginReply.h"

#include "client/core/RecordXml.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/XmlNodeText.h"

namespace {

// Characters taken from one reply; a hostile reply of tiny Player elements would otherwise
// cost a record each.
constexpr size_t kMaxCharacters = records::kMaxListEntries;

} // namespace

// Clamps in 64 bits before multiplying, so the product cannot wrap: 45 gives 45000, -3 gives 0,
// and 5000000 is cut to 4294967 and gives 4294967000.
uint32_t SecondsTextToMs(const std::u16string& text)
{
    const int64_t seconds = records::ParseLong(text);
    const int64_t limit = UINT32_MAX / 1000;
    return static_cast<uint32_t>((seconds < 0 ? 0 : seconds > limit ? limit : seconds) * 1000);
}

LoginReply ReadLoginReply(const std::u16string& reply, int32_t titleID)
{
    LoginReply out;
    pug::xml_parser parser;
    // A text that does not parse returns the defaults with parsed still false, which tells it
    // apart from a reply that merely lacks values.
    if (!ParseReplyDocument(reply, parser))
        return out;
    out.parsed = true;
    const pug::xml_node document = parser.document();
    out.header = ReadReplyHeader(document);
    // An element that is present but yields no text still counts as a token, hence the second
    // test.
    out.hasToken = GetChildElementText(document, u"Token", out.token) || !document.first_element_by_name("Token").empty();

    const pug::xml_node configuration = document.first_element_by_name("TitleConfiguration");
    // An element without children counts as no configuration, and the values below keep their
    // defaults.
    if (!configuration.empty() && !configuration.first_child().empty()) {
        out.hasConfiguration = true;
        std::u16string text;
        // An empty text leaves the interval at 0, the same as a missing element.
        if (GetChildElementText(configuration, u"RefreshLoginFrequency", text) && !text.empty())
            out.refreshMs = SecondsTextToMs(text);
        if (GetChildElementText(configuration, u"ConnectFrequency", text) && !text.empty())
            out.keepAliveMs = SecondsTextToMs(text);
        out.hasNewsURL = !configuration.first_element_by_name("NewsRssURL").empty();
        GetChildElementText(configuration, u"NewsRssURL", out.newsURL);
        // Presence is recorded apart from the value, so a limit of 0 differs from none given.
        if (!configuration.first_element_by_name("MaximumPlayersPerAccount").empty()) {
            out.hasMaximumPlayers = true;
            GetChildElementText(configuration, u"MaximumPlayersPerAccount", text);
            out.maximumPlayers = records::ParseLong(text);
        }
    }
    GetChildElementText(document, u"Email", out.email);
    GetChildElementText(document, u"UserName", out.userName);

    // Player elements nested in a character (its familiarity list) are not characters.
    bool cut = false;
    const std::vector<pug::xml_node> players = records::FindElements(document, "Player", kMaxCharacters, &cut);
    if (cut)
        TimeStampedDebugMessage("Login: more than %zu characters, the rest ignored", kMaxCharacters);
    CPropertyBucket bucket;
    for (const pug::xml_node element : players) {
        // Unlike ReadPlayersReply, this loop drops neither repeated ids nor an id of 0; each
        // element found becomes a character.
        auto character = std::make_unique<CQPL_PlayerData>();
        bucket.Clear();
        CQPL_PlayerData::BuildPlayerBucket(element, bucket);
        character->LoadFromXML(element, bucket, titleID, 0, 0, 0);
        // The first character is active until a flagged one replaces it: ids 3, 8 (flagged), 9 end
        // at 8. While the id is still 0, the next character takes over.
        if (out.activePlayerID == 0 || character->Default)
            out.activePlayerID = character->PlayerID;
        out.characters.push_back(std::move(character));
    }

    // Same presence rule as for the token: an empty element sets the flag.
    out.hasAvatarURL = GetChildElementText(document, u"AvatarImageURL", out.avatarURL) ||
                       !document.first_element_by_name("AvatarImageURL").empty();
    return out;
}
