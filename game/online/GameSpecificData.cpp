// The game-specific data document: writer, world-setup reader and lobby rows.
#include "game/online/GameSpecificData.h"

#include <cstdio>
#include <cstring>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/CXMLPropertyBucketParser.h"
#include "engine/foundation/DebugLog.h"
#include "game/campaign/GameSetupData.h"
#include "platform/pugxml/XmlParser.h"

namespace GameSpecificData {
namespace {

// Byte offsets of four adjacent 32-bit values, matched by index with the element names below;
// Write and Read both loop over the pair, so the two arrays must keep the same order.
constexpr size_t kRandomOptions[4] = {24, 28, 32, 36};
constexpr const char* kRandomNames[4] = {"RandomPopulation", "RandomDemographics", "RandomWealth", "RandomImportance"};
constexpr size_t kScenarioImage = 400;
constexpr size_t kTextSize = 260;   // scenario, scenario image and every row text

// Assembles the value lowest byte first, so neither alignment nor the machine's byte order
// matters: 10 27 00 00 in hex reads as 10000. The offset is not checked; callers pass blocks of
// the full record size.
int32_t Get32(const std::vector<uint8_t>& block, size_t offset)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(block[offset + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

// The inverse of Get32. Going through unsigned makes the shifts well defined for negative values,
// which come back unchanged.
void Put32(std::vector<uint8_t>& block, size_t offset, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// At most size - 1 bytes, never ending inside a UTF-8 sequence, so the field stays terminated.
std::string Bounded(const std::string& text, size_t size)
{
    if (text.size() < size) return text;
    // With size 4, "ab" followed by a two-byte character is 4 bytes long. The cut starts at 3, on
    // that character's second byte, and steps back to 2, leaving "ab".
    size_t cut = size - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// Stops at the first zero byte; a field with none gives all of its bytes and never reads into the
// next one.
std::string GetField(const std::vector<uint8_t>& block, size_t offset, size_t size)
{
    const auto* at = block.data() + offset;
    const void* zero = std::memchr(at, 0, size);
    return std::string(reinterpret_cast<const char*>(at), zero ? static_cast<const uint8_t*>(zero) - at : size);
}

// Clears the whole field first, so no tail of a longer earlier text stays behind and the bounded
// text is always followed by a zero.
void PutField(std::vector<uint8_t>& block, size_t offset, size_t size, const std::string& text)
{
    const std::string bounded = Bounded(text, size);
    std::memset(block.data() + offset, 0, size);
    std::memcpy(block.data() + offset, bounded.data(), bounded.size());
}

// Taking the array by reference fixes its size at compile time: a field of another length does not
// compile.
void CopyText(char (&field)[kTextSize], const std::string& text)
{
    const std::string bounded = Bounded(text, kTextSize);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, bounded.data(), bounded.size());
}

void AddText(CXMLFileCreator& doc, pug::xml_node parent, const char* name, const std::string& text)
{
    // An empty text still gets its element, so a reader meets every field in its place.
    if (text.empty())
        doc.AddElement(name, parent);
    else
        doc.AddTextElement(parent, name, text.c_str());
}

// The document's root element and its candidate element read into buckets; false when the text
// is empty, too large or not a document with that root.
struct ParsedDocument {
    IXMLPropertyBucket root;
    IXMLPropertyBucket candidate;
};

// Checks run cheapest first, so an oversized text is dropped before it reaches the parser. A
// document without a Candidate element still succeeds with that bucket left empty, so callers then
// see default values for the candidate.
bool ParseDocument(const char* text, ParsedDocument& out)
{
    if (!text || !*text) return false;
    const size_t length = std::strlen(text);
    if (length > kMaxDocumentBytes) {
        TimeStampedLogLine("GameSpecificData of %zu bytes dropped", length);
        return false;
    }
    pug::xml_parser parser;
    if (!parser.parse(std::string_view(text, length))) {
        TimeStampedLogLine("GameSpecificData does not parse; dropped");
        return false;
    }
    const pug::xml_node root = parser.document().child("GameSpecificData");
    if (!root) {
        TimeStampedLogLine("GameSpecificData element missing; dropped");
        return false;
    }
    CXMLPropertyBucketParser rootWalker(&out.root);
    root.traverse(rootWalker);
    if (const pug::xml_node candidate = root.child("Candidate")) {
        CXMLPropertyBucketParser candidateWalker(&out.candidate);
        candidate.traverse(candidateWalker);
    }
    return true;
}

// A missing element reads as an empty text, so callers cannot tell it from one that is present but
// empty.
std::string Text(const IXMLPropertyBucket& bucket, const char* name)
{
    const char* text = bucket.GetString(name, nullptr);
    return text ? std::string(text) : std::string();
}

} // namespace

// Element names here must match those Read and ParseGameList look up. The record's size is checked
// first because the offsets used below are not checked one by one.
std::string Write(std::vector<uint8_t>& worldSetup, const GameSpecificDataContext& context)
{
    if (worldSetup.size() != WorldSetupLayout::kSize) return std::string();
    CXMLFileCreator doc("GameSpecificData", "UTF-8");
    const pug::xml_node root = doc.GetRoot();
    doc.AddIntElement(root, "StartingFunds", Get32(worldSetup, WorldSetupLayout::kStartingFunds));
    doc.AddIntElement(root, "CampaignLength", Get32(worldSetup, WorldSetupLayout::kCampaignLength));
    doc.AddIntElement(root, "GameSpeed", Get32(worldSetup, WorldSetupLayout::kGameSpeed));
    // The element is named WeekFrequency while the record's offset is kWeekLength; Read makes the
    // same pairing.
    doc.AddIntElement(root, "WeekFrequency", Get32(worldSetup, WorldSetupLayout::kWeekLength));
    AddText(doc, root, "Scenario", GetField(worldSetup, WorldSetupLayout::kScenarioName, kTextSize));
    AddText(doc, root, "ScenarioImage", GetField(worldSetup, kScenarioImage, kTextSize));
    AddText(doc, root, "Version", context.version);
    AddText(doc, root, "DataVersion", context.dataVersion);

    // Side 0 is the host's. The block is a decoded copy, so a change to it reaches the record only
    // through WriteCandidateSetupBlock.
    CandidateSetupBlock host = ReadCandidateSetupBlock(worldSetup.data(), 0);
    const pug::xml_node candidate = doc.AddElement("Candidate", root);
    doc.AddIntAttribute(candidate, "PlayerID", 0);
    AddText(doc, candidate, "CandidateID", host.candidateName);
    AddText(doc, candidate, "CandidateRunningMateID", host.runningMateName);
    // Both callbacks are tested before use, since calling an empty std::function throws. For a
    // candidate not known here the party text stays empty and its element is written empty.
    if (host.partyName.empty() && context.isKnownCandidate && context.partyName &&
        context.isKnownCandidate(host.candidateName)) {
        // Cut to the field's size before being stored, so the document written below and the
        // caller's record hold the same text.
        host.partyName = Bounded(context.partyName(host.party), CandidateSetupBlock::kNameSize);
        WriteCandidateSetupBlock(worldSetup.data(), 0, host);
    }
    AddText(doc, candidate, "Party", host.partyName);
    doc.AddIntElement(candidate, "PartyID", host.party);
    doc.AddIntElement(candidate, "HomeState", host.homeState);
    doc.AddIntElement(candidate, "RunningMateHomeState", host.runningMateState);

    for (int i = 0; i < 4; ++i) doc.AddIntElement(root, kRandomNames[i], Get32(worldSetup, kRandomOptions[i]));
    std::string text;
    // A serialising failure gives the same empty text as a record of the wrong size; a party name
    // filled in above stays in the caller's record.
    if (FAILED(doc.WriteToString(text))) return std::string();
    return text;
}

void Read(const char* document, std::vector<uint8_t>& worldSetup, const GameSpecificDataContext& context)
{
    // Sizes and zeroes the record before parsing, so a refused document leaves no values from an
    // earlier one.
    worldSetup.assign(WorldSetupLayout::kSize, 0);
    ParsedDocument parsed;
    if (!ParseDocument(document, parsed)) return;

    const IXMLPropertyBucket& root = parsed.root;
    // Missing numbers become 0 here and below. Values are stored as the document gives them, with
    // no range check at this point.
    Put32(worldSetup, WorldSetupLayout::kStartingFunds, root.GetInt("StartingFunds", 0));
    Put32(worldSetup, WorldSetupLayout::kCampaignLength, root.GetInt("CampaignLength", 0));
    Put32(worldSetup, WorldSetupLayout::kGameSpeed, root.GetInt("GameSpeed", 0));
    Put32(worldSetup, WorldSetupLayout::kWeekLength, root.GetInt("WeekFrequency", 0));
    PutField(worldSetup, WorldSetupLayout::kScenarioName, kTextSize, Text(root, "Scenario"));
    PutField(worldSetup, kScenarioImage, kTextSize, Text(root, "ScenarioImage"));
    for (int i = 0; i < 4; ++i) Put32(worldSetup, kRandomOptions[i], root.GetInt(kRandomNames[i], 0));

    // Every field of the cleared block is zero, as the record was cleared.
    CandidateSetupBlock host = ReadCandidateSetupBlock(worldSetup.data(), 0);
    const IXMLPropertyBucket& candidate = parsed.candidate;
    const std::string candidateId = Bounded(Text(candidate, "CandidateID"), CandidateSetupBlock::kNameSize);
    // The host's fields are taken together or not at all: an unknown id leaves names, party and
    // states zero, and only the log tells of it. With no callback set, a non-empty id counts as
    // unknown.
    if (!candidateId.empty() && context.isKnownCandidate && context.isKnownCandidate(candidateId)) {
        host.candidateName = candidateId;
        host.runningMateName = Bounded(Text(candidate, "CandidateRunningMateID"), CandidateSetupBlock::kNameSize);
        host.partyName = Bounded(Text(candidate, "Party"), CandidateSetupBlock::kNameSize);
        host.party = candidate.GetInt("PartyID", 0);
        host.homeState = candidate.GetInt("HomeState", 0);
        host.runningMateState = candidate.GetInt("RunningMateHomeState", 0);
        WriteCandidateSetupBlock(worldSetup.data(), 0, host);
    } else if (!candidateId.empty()) {
        TimeStampedLogLine("GameSpecificData names candidate \"%s\", unknown here", candidateId.c_str());
    }

    // Reached only after a document was accepted. The guest takes party 1 when the host's is 0,
    // and party 0 for any other value. An unknown host candidate left the host's party at 0, so
    // the guest then gets 1.
    if (context.onlineGuest) {
        CandidateSetupBlock guest = ReadCandidateSetupBlock(worldSetup.data(), 1);
        guest.playerName = Bounded(context.playerName, CandidateSetupBlock::kNameSize);
        guest.party = host.party == 0 ? 1 : 0;
        WriteCandidateSetupBlock(worldSetup.data(), 1, guest);
    }
}

// Appends to the rows already there; the caller clears the list if it wants a fresh one.
void ParseGameList(const _QPL_GameDataExA* games, uint32_t count,
                   std::vector<std::unique_ptr<CJoinGameDataHelper>>& rows)
{
    if (!games) return;
    // Room for the largest possible result; skipped games only leave some of it unused.
    rows.reserve(rows.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        const _QPL_GameDataExA& game = games[i];
        // A game with 2 of 2 players is skipped and one with 1 of 2 is kept, unless it is already
        // in progress.
        if (game.CurrentPlayers >= game.MaxPlayers || game.InProgress != 0) continue;

        auto row = std::make_unique<CJoinGameDataHelper>();
        JoinGameData& data = row->Data();
        ParsedDocument parsed;
        // A bad or missing document does not cost the game its row: the document's fields keep
        // their initial values, while names, address and id come from the service record below.
        if (ParseDocument(game.GameData, parsed)) {
            CopyText(data.scenarioImage, Text(parsed.root, "ScenarioImage"));
            data.numTurns = parsed.root.GetInt("CampaignLength", 0);
            data.gameSpeed = parsed.root.GetInt("GameSpeed", 0);
            data.startingFunds = parsed.root.GetInt("StartingFunds", 0);
            data.pingTime = parsed.root.GetInt("Ping", 0);
            CopyText(data.version, Text(parsed.root, "Version"));
            CopyText(data.dataVersion, Text(parsed.root, "DataVersion"));
            CopyText(data.candidateName, Text(parsed.candidate, "CandidateID"));
            CopyText(data.party, Text(parsed.candidate, "Party"));
        }
        // The service's pointers may be null, and a std::string cannot be built from null, so each
        // is replaced by an empty text first.
        CopyText(data.playerName, game.HostPlayerName ? game.HostPlayerName : "");
        CopyText(data.gameName, game.GameName ? game.GameName : "");
        // The scenario's name comes from the service record's map name, although the document has
        // a Scenario element too; only the image is taken from the document.
        CopyText(data.scenario, game.MapName ? game.MapName : "");
        char address[kTextSize];
        // snprintf cuts the text to the buffer and terminates it, so a long host text cannot
        // overrun; the port is at the end and would be lost first.
        std::snprintf(address, sizeof address, "%s:%u", game.HostIP ? game.HostIP : "", game.HostPort);
        CopyText(data.ipAddress, address);
        data.gameId = static_cast<int32_t>(game.GameID);
        data.isPrivate = game.IsPrivateGame != 0 ? 1 : 0;
        rows.push_back(std::move(row));
    }
}

} // namespace GameSpecificData
