// The game record: property names and their text rules, reset, copies and the XML form.
#include "client/core/CQPL_GameData.h"

#include <charconv>
#include <map>

#include "client/core/RecordXml.h"
#include "client/core/TextUtils.h"
#include "engine/foundation/CPropertyBucket.h"
#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/XmlText.h"

namespace {

// Maps property names to the fields of a game and moves the whole record to and from XML. Each
// table row gives a name its code, its text rule and, where the rule needs one, the field to
// write; UpdatePropertyTyped finds the row and applies the rule. UpdateFromXML collects the
// GameInfo properties in a bucket, sends them through that same path and then rebuilds the
// players, which need the game's id by then. WriteXML names the fields itself instead of using the
// table, so a new field has to be added in both places. The plain fields sit in the QPLGameFields
// base and the players in m_players.
enum class GameRule { Text, Integer, IntegerAlways, Truth, Float, Frequency, EscapedPair, Ignored };

using GameText = std::u16string QPLGameFields::*;
using GameNumber = int32_t QPLGameFields::*;

// Text rows set only the text pointer and number rows only the number pointer. Both are null for
// Float, EscapedPair and Ignored, whose cases in UpdatePropertyTyped must not follow them.
struct GameProperty {
    int32_t code;
    const char16_t* name;
    GameRule rule;
    GameText text;
    GameNumber number;
};

// Pastes the u prefix onto the literal, so "GameName" becomes u"GameName", and takes the field's
// address as a member pointer that works on any game.
#define BX_GT(code, name, field) {code, u##name, GameRule::Text, &QPLGameFields::field, nullptr}
#define BX_GN(code, name, rule, field) {code, u##name, GameRule::rule, nullptr, &QPLGameFields::field}

// Every name the table knows; aliases share their field's code.
const GameProperty kGameProperties[] = {
    BX_GT(0, "GameName", GameName), BX_GN(1, "GameID", Integer, GameID),
    BX_GN(2, "RematchGameID", Integer, RematchGameID), BX_GT(3, "GameGUID", GameGUID),
    BX_GT(4, "GameToken", GameToken), BX_GT(5, "Version", Version), BX_GT(6, "InstalledVersion", InstalledVersion),
    BX_GT(7, "TidewellVersion", TidewellVersion), BX_GN(8, "GameType", Integer, GameType),
    BX_GN(9, "Ranked", Truth, Ranked), BX_GN(10, "IsPrivateGame", Truth, IsPrivateGame),
    BX_GT(11, "Password", Password), BX_GT(12, "MapName", MapName), BX_GN(13, "TitleMapID", Integer, TitleMapID),
    BX_GN(13, "MapID", Integer, TitleMapID), BX_GT(14, "HostPlayerName", HostPlayerName),
    BX_GN(15, "HostPlayerID", Integer, HostPlayerID), BX_GN(16, "HostTeamID", Integer, HostTeamID),
    BX_GN(17, "HostEntityID", Integer, HostEntityID), {18, u"HostAllyID", GameRule::Ignored, nullptr, nullptr},
    {19, u"HostChampionID", GameRule::Ignored, nullptr, nullptr}, BX_GN(20, "HostPort", Integer, HostPort),
    BX_GT(21, "HostIP", HostIP), {22, u"GameData", GameRule::EscapedPair, nullptr, nullptr},
    BX_GT(23, "Address", Address), BX_GT(23, "ServerAddress", Address), BX_GN(24, "Port", Integer, Port),
    BX_GN(24, "ServerPort", Integer, Port), BX_GN(25, "MinPlayers", Integer, MinPlayers),
    BX_GN(26, "MaxPlayers", Integer, MaxPlayers), BX_GN(27, "CurrentPlayers", Integer, CurrentPlayers),
    BX_GN(28, "TitleTypeID", Integer, TitleTypeID), BX_GN(28, "GameTypeID", Integer, TitleTypeID),
    BX_GN(29, "UpdateFrequency", Frequency, UpdateFrequency), BX_GN(30, "WinningTeamID", Integer, WinningTeamID),
    BX_GN(31, "QuickStartType", Integer, QuickStartType), BX_GN(32, "InProgress", Truth, InProgress),
    {33, u"MinimumGameTime", GameRule::Float, nullptr, nullptr}, BX_GT(34, "StartTime", StartTime),
    BX_GT(35, "LastNotificationTime", LastNotificationTime), BX_GN(36, "MatchTypeID", Integer, MatchTypeID),
    BX_GN(37, "ReadyToJoin", Truth, ReadyToJoin), BX_GN(38, "GameStateID", IntegerAlways, GameStateID),
};

#undef BX_GT
#undef BX_GN

// Built once, on the first call; the language makes that first initialisation thread-safe. The map
// holds pointers into the constant table, which lives as long as the program. If a name were
// listed twice, emplace would keep the earlier row.
const std::map<std::u16string, const GameProperty*, WStringLessNoCaseOrder>& GameNameMap()
{
    static const auto map = [] {
        std::map<std::u16string, const GameProperty*, WStringLessNoCaseOrder> m;
        for (const GameProperty& p : kGameProperties) m.emplace(p.name, &p);
        return m;
    }();
    return map;
}

const GameProperty* FindGameProperty(const std::u16string& name)
{
    if (name.empty()) return nullptr;
    const auto& map = GameNameMap();
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

// Decimal floating point (fraction and exponent); no digits give 0.
float ParseFloat(const std::u16string& text)
{
    // from_chars needs plain chars and accepts neither leading blanks nor a plus sign, so both are
    // handled here. The text is cut at the first non-ASCII character and whatever follows the
    // number is ignored: " +2.5e1x" gives 25.
    std::string ascii;
    for (char16_t c : text) {
        if (c > 0x7F) break;
        ascii += static_cast<char>(c);
    }
    size_t i = ascii.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos) return 0.0f;
    if (ascii[i] == '+') ++i;
    double value = 0.0;
    const auto [end, error] = std::from_chars(ascii.data() + i, ascii.data() + ascii.size(), value, std::chars_format::general);
    (void)end;
    // A value beyond the range of double, such as "1e999", counts as 0 rather than as the largest
    // number.
    if (error == std::errc::result_out_of_range) return 0.0f;
    if (error != std::errc()) return 0.0f;
    return static_cast<float>(value);
}

} // namespace

void CQPL_GameData::Reset()
{
    // Assigning a fresh base object brings back the default of every plain field, including those
    // added to QPLGameFields later.
    static_cast<QPLGameFields&>(*this) = QPLGameFields();
    m_players.clear();
}

void CQPL_GameData::CopyFrom(const CQPL_GameData& source)
{
    // Without this check, copying a game onto itself would clear the very players it is about to
    // copy.
    if (&source == this) return;
    static_cast<QPLGameFields&>(*this) = source;
    m_players.clear();
    m_players.reserve(source.m_players.size());
    // Each player becomes an object of its own, so the two games share none; pointers to this
    // game's former players are no longer valid.
    for (const auto& p : source.m_players) m_players.push_back(std::make_unique<CQPL_PlayerData>(*p));
}

// Gives the field's code, not the row's position: "MapID" and "TitleMapID" both give 13. An
// unknown name gives -1.
int32_t CQPL_GameData::GetPropertyIndex(const std::u16string& name)
{
    const GameProperty* p = FindGameProperty(name);
    return p ? p->code : -1;
}

// Returns 0 only for a name the table does not know. A known name gives 1 even if its value was
// ignored or left the field as it was, so the result does not prove a change.
int32_t CQPL_GameData::UpdatePropertyTyped(const std::u16string& name, const std::u16string& value)
{
    const GameProperty* p = FindGameProperty(name);
    if (!p) return 0;
    switch (p->rule) {
    case GameRule::Text:
        if (!value.empty()) this->*p->text = value;
        break;
    case GameRule::Integer:
        // A parsed 0 keeps the old number, so this rule can never set a field back to 0.
        // GameStateID has IntegerAlways for that reason, and the Truth rule also always writes, so
        // a flag can be cleared.
        if (const int32_t n = records::ParseLong(value)) this->*p->number = n;
        break;
    case GameRule::IntegerAlways:
        this->*p->number = records::ParseLong(value);
        break;
    case GameRule::Truth:
        this->*p->number = records::ParseTruth(value);
        break;
    case GameRule::Float:
        MinimumGameTime = ParseFloat(value);
        break;
    case GameRule::Frequency:
        // Goes through the setter, not the row's number pointer, so that the interval in
        // milliseconds follows the seconds.
        if (const int32_t n = records::ParseLong(value)) SetUpdateFrequency(n);
        break;
    case GameRule::EscapedPair:
        SetEscapedTextProperty(value);
        break;
    case GameRule::Ignored:
        break;
    }
    return 1;
}

void CQPL_GameData::SetUpdateFrequency(int32_t seconds)
{
    UpdateFrequency = seconds;
    // Multiplied as unsigned because signed overflow is undefined. 30 seconds give 30000; above
    // 2147483 seconds the product no longer fits, and 3000000 wraps to -1294967296.
    UpdateIntervalMs = static_cast<int32_t>(static_cast<uint32_t>(seconds) * 1000u);
}

void CQPL_GameData::SetEscapedTextProperty(const std::u16string& value)
{
    GameData = value;
    // The escaped form is derived from GameData and must be renewed with it; code that assigns
    // GameData directly leaves the old escaped text behind.
    EscapeXmlText(GameData, EscapedGameData);
}

void CQPL_GameData::SetHostPlayerName(const char16_t* name)
{
    if (name && *name) HostPlayerName = name;
}

bool CQPL_GameData::WriteXML(std::u16string& out) const
{
    // Cleared first, so a writer without a root leaves an empty text and not the caller's old one.
    out.clear();
    CXMLFileCreator writer(u"QPLGameData", u"utf-8", false);
    const pug::xml_node root = writer.GetRoot();
    if (!root) return false;
    writer.AddAttribute(root, u"xmlns:xsi", u"http://www.w3.org/2001/XMLSchema-instance");
    writer.AddAttribute(root, u"xmlns:xsdi", u"http://www.w3.org/2001/XMLSchema");
    const pug::xml_node info = writer.AddElement(u"GameInfo", root);
    writer.AddTextElement(info, u"GameName", GameName.c_str(), pug::node_cdata);
    writer.AddLongElement(info, u"GameID", GameID);
    writer.AddLongElement(info, u"RematchGameID", RematchGameID);
    writer.AddTextElement(info, u"GameGUID", GameGUID.c_str());
    writer.AddTextElement(info, u"GameToken", GameToken.c_str());
    writer.AddBoolElement(info, u"IsPrivateGame", IsPrivateGame);
    writer.AddTextElement(info, u"Password", Password.c_str(), pug::node_cdata);
    writer.AddLongElement(info, u"HostPlayerID", HostPlayerID);
    writer.AddLongElement(info, u"HostTeamID", HostTeamID);
    writer.AddLongElement(info, u"HostEntityID", HostEntityID);
    writer.AddTextElement(info, u"HostIP", HostIP.c_str());
    writer.AddLongElement(info, u"HostPort", HostPort);
    writer.AddBoolElement(info, u"Ranked", Ranked);
    writer.AddLongElement(info, u"CurrentPlayers", CurrentPlayers);
    writer.AddLongElement(info, u"MinPlayers", MinPlayers);
    writer.AddLongElement(info, u"MaxPlayers", MaxPlayers);
    writer.AddLongElement(info, u"GameType", GameType);
    writer.AddLongElement(info, u"TitleTypeID", TitleTypeID);
    writer.AddLongElement(info, u"TitleMapID", TitleMapID);
    writer.AddLongElement(info, u"QuickStartType", QuickStartType);
    writer.AddLongElement(info, u"MatchTypeID", MatchTypeID);
    writer.AddFloatElement(info, u"MinimumGameTime", MinimumGameTime);
    writer.AddTextElement(info, u"GameVersion", Version.c_str());
    writer.AddTextElement(info, u"InstalledVersion", InstalledVersion.c_str());
    writer.AddTextElement(info, u"TidewellVersion", TidewellVersion.c_str());
    writer.AddTextElement(info, u"GameData", GameData.c_str(), pug::node_cdata);
    writer.AddTextElement(info, u"LastNotificationTime", LastNotificationTime.c_str());
    writer.AddTextElement(info, u"StartTime", StartTime.c_str());
    // The millisecond interval is not written, nor is the escaped form of GameData: on reading,
    // the property rules derive both again.
    writer.AddLongElement(info, u"UpdateFrequency", UpdateFrequency);
    writer.AddBoolElement(info, u"InProgress", InProgress);
    writer.AddLongElement(info, u"WinningTeamID", WinningTeamID);
    writer.AddLongElement(info, u"GameStateID", GameStateID);
    writer.AddLongElement(info, u"IsReadyToJoin", ReadyToJoin);
    // The port goes out only together with an address; a game with a Port but no Address writes
    // neither.
    if (!Address.empty()) {
        const pug::xml_node server = writer.AddElement(u"Server", info);
        writer.AddTextElement(server, u"Address", Address.c_str());
        writer.AddLongElement(server, u"Port", Port);
    }
    if (!m_players.empty()) {
        // The players' WriteXml is handed the writer but no parent node, so the Players element
        // has to be made current first.
        writer.SetCurrent(writer.AddElement(u"Players", root));
        for (const auto& p : m_players) p->WriteXml(writer, 0);
    }
    writer.WriteToString(out);
    return !out.empty();
}

void CQPL_GameData::ApplyGameInfo(pug::xml_node gameInfo, const CPropertyBucket& properties)
{
    for (const auto& [name, value] : properties.GetEntries()) {
        // The writer's own names for Version and ReadyToJoin read back too.
        if (CompareNoCase(name, u"GameVersion") == 0) {
            UpdatePropertyTyped(u"Version", value);
        } else if (CompareNoCase(name, u"IsReadyToJoin") == 0) {
            UpdatePropertyTyped(u"ReadyToJoin", value);
        } else {
            // The result is dropped on purpose of tolerance: an element the table does not know
            // changes nothing and does not stop the rest.
            UpdatePropertyTyped(name, value);
        }
    }
    const pug::xml_node server = gameInfo.first_element_by_name("Server");
    if (!server) return;
    // Read after the flat properties, so a Server element's address replaces one given as
    // "Address" or "ServerAddress". An empty address or a port of 0 keeps what is there.
    const std::u16string address = records::ElementText(server.first_element_by_name("Address"));
    if (!address.empty()) Address = address;
    if (const int32_t port = records::ParseLong(records::ElementText(server.first_element_by_name("Port")))) Port = port;
}

bool CQPL_GameData::UpdateFromXML(const std::u16string& xml)
{
    if (xml.empty()) return false;
    // Nodes are only handles into this document, so it has to stay in scope until the last player
    // is loaded.
    pug::xml_parser document;
    // A text that does not parse is left alone: a cut document never half-updates a game.
    if (!records::ParseDocument(xml, document, u"CQPL_GameData::UpdateFromXML")) return false;
    const pug::xml_node top = document.document();

    // Assigned even when the text is empty, unlike the GameInfo properties, so the token of an
    // earlier document is not kept by default.
    GameToken = records::ElementText(top.first_element_by_name("GameToken"));
    bool found = false;
    if (const pug::xml_node info = top.first_element_by_name("GameInfo")) {
        found = true;
        // A CDATA value holding "]]>" arrives split: the bucket joins the pieces.
        CPropertyBucket properties;
        records::BuildBucket(info, properties, {}, true);
        ApplyGameInfo(info, properties);
    }

    // The old players go even when the document lists none; CurrentPlayers then keeps the number
    // GameInfo gave it.
    m_players.clear();
    // Players of the game only: a "Player" inside a player (a familiarity entry) is not one.
    bool cut = false;
    const std::vector<pug::xml_node> elements = records::FindElements(top, "Player", records::kMaxGamePlayers, &cut);
    if (cut) TimeStampedDebugMessage("CQPL_GameData::UpdateFromXML: more than %zu players, the rest ignored", records::kMaxGamePlayers);
    if (!elements.empty()) {
        found = true;
        CPropertyBucket bucket;
        for (const pug::xml_node& element : elements) {
            auto player = std::make_unique<CQPL_PlayerData>();
            CQPL_PlayerData::BuildPlayerBucket(element, bucket);
            // GameID is this game's field, so GameInfo must have been applied before the players
            // are loaded.
            player->LoadFromXML(element, bucket, 0, GameID, 0, 0);
            m_players.push_back(std::move(player));
        }
        // The players actually loaded outrank the document's own number: a CurrentPlayers of 5
        // beside three Player elements ends as 3.
        CurrentPlayers = static_cast<int32_t>(m_players.size());
    }
    if (!found) return false;
    // Tests the merged record, not the document alone: a game that already has GameID 7 keeps it
    // when the text gives none. False here does not undo anything, as the fields and players have
    // already been changed.
    return !GameGUID.empty() && !GameToken.empty() && GameID != 0;
}
