// The game-specific data document: written (golden), read back into a world setup on a guest,
// documents from other hosts, and the lobby rows made from listed games.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "game/campaign/GameSetupData.h"
#include "game/online/GameSpecificData.h"

namespace {

// Copies the value byte by byte in the machine's own order, so the offset needs no alignment.
// There is no range check: the block must already hold offset + 4 bytes, which is why HostSetup
// sizes it to the full layout first.
void Put32(std::vector<uint8_t>& block, size_t offset, int32_t value)
{
    std::memcpy(block.data() + offset, &value, 4);
}

// Counterpart of Put32, with the same precondition: a block shorter than offset + 4 would be read
// past its end, so the tests assert the block size before calling it.
int32_t Get32(const std::vector<uint8_t>& block, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, block.data() + offset, 4);
    return value;
}

// Takes the text up to the first zero byte, so the field must be terminated. The length of the
// result therefore also shows whether a text stayed inside its field.
std::string Field(const std::vector<uint8_t>& block, size_t offset)
{
    return std::string(reinterpret_cast<const char*>(block.data() + offset));
}

// A host's setup: 5,000,000 funds, 10 weeks, speed 2, week frequency 3, random options 1 0 1 0.
std::vector<uint8_t> HostSetup(const std::string& party = "Federalist")
{
    // The zero fill matters: whatever is not set below stays 0 or an empty text, including the two
    // random options expected as 0.
    std::vector<uint8_t> block(WorldSetupLayout::kSize, 0);
    Put32(block, WorldSetupLayout::kStartingFunds, 5000000);
    Put32(block, WorldSetupLayout::kCampaignLength, 10);
    Put32(block, WorldSetupLayout::kGameSpeed, 2);
    // Set to a non-zero value although the document has no element for it, so that a guest reading
    // back 0 proves it did not travel.
    Put32(block, WorldSetupLayout::kDifficulty, 4);
    Put32(block, WorldSetupLayout::kWeekLength, 3);
    // Only offsets 24 and 32 are set, which gives the alternating 1 0 1 0 that the golden document
    // ends with.
    Put32(block, 24, 1);
    Put32(block, 32, 1);
    // The ampersand and angle brackets force escaping when written and unescaping when read back.
    std::strcpy(reinterpret_cast<char*>(block.data() + WorldSetupLayout::kScenarioName), "Classic & <Modern>");
    std::strcpy(reinterpret_cast<char*>(block.data() + 400), "Gfx\\Classic.png");
    CandidateSetupBlock host;
    host.playerName = "Harriet";
    // The word "secret" is a marker that the golden test searches for in the written document.
    host.candidateFile = "/home/harriet/secret.candidatexml";
    host.candidateName = "Whitlock";
    host.runningMateName = "Okafor";
    host.partyName = party;
    host.homeState = 12;
    host.runningMateState = 40;
    host.party = 1;
    WriteCandidateSetupBlock(block.data(), 0, host);
    return block;
}

// The same context serves both directions. The guest flag is set only where a document is read,
// and the player name is what the guest test expects in slot 1.
GameSpecificDataContext Context(bool guest = false)
{
    GameSpecificDataContext context;
    context.version = "1.00.003";
    context.dataVersion = "A1B2C3";
    // Okafor is not known here, yet the guest test expects that name back, so this lookup must not
    // filter running mates.
    context.isKnownCandidate = [](const std::string& id) { return id == "Whitlock" || id == "Thale"; };
    // Party 1 is called Whig here while HostSetup defaults to Federalist for the same id, so a
    // result shows whether the block's text or this lookup supplied it.
    context.partyName = [](int32_t party) { return party == 1 ? std::string("Whig") : std::string("Tory"); };
    context.onlineGuest = guest;
    context.playerName = "Gus";
    return context;
}

// Compared as a whole string, so element order, tabs, line ends and the final newline all count.
// The host's player name and difficulty have no element.
const char* const kGolden =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<GameSpecificData>\n"
    "\t<StartingFunds>5000000</StartingFunds>\n"
    "\t<CampaignLength>10</CampaignLength>\n"
    "\t<GameSpeed>2</GameSpeed>\n"
    "\t<WeekFrequency>3</WeekFrequency>\n"
    "\t<Scenario>Classic &amp; &lt;Modern&gt;</Scenario>\n"
    "\t<ScenarioImage>Gfx\\Classic.png</ScenarioImage>\n"
    "\t<Version>1.00.003</Version>\n"
    "\t<DataVersion>A1B2C3</DataVersion>\n"
    "\t<Candidate PlayerID=\"0\">\n"
    "\t\t<CandidateID>Whitlock</CandidateID>\n"
    "\t\t<CandidateRunningMateID>Okafor</CandidateRunningMateID>\n"
    "\t\t<Party>Federalist</Party>\n"
    "\t\t<PartyID>1</PartyID>\n"
    "\t\t<HomeState>12</HomeState>\n"
    "\t\t<RunningMateHomeState>40</RunningMateHomeState>\n"
    "\t</Candidate>\n"
    "\t<RandomPopulation>1</RandomPopulation>\n"
    "\t<RandomDemographics>0</RandomDemographics>\n"
    "\t<RandomWealth>1</RandomWealth>\n"
    "\t<RandomImportance>0</RandomImportance>\n"
    "</GameSpecificData>\n";

TEST(GameSpecificData, WritesTheDocumentInItsOrder)
{
    std::vector<uint8_t> block = HostSetup();
    const std::string document = GameSpecificData::Write(block, Context());
    EXPECT_EQ(document, kGolden);
    // Nothing of the host's local candidate file travels.
    EXPECT_EQ(document.find("secret"), std::string::npos);
}
TEST(GameSpecificData, AnEmptyPartyTakesTheWorldsNameOfItsPartyId)
{
    // Party id stays 1 and Whitlock is a known candidate, so the empty text is filled through the
    // context's lookup: 1 gives "Whig".
    std::vector<uint8_t> block = HostSetup("");
    const std::string document = GameSpecificData::Write(block, Context());
    EXPECT_NE(document.find("<Party>Whig</Party>"), std::string::npos);
    EXPECT_EQ(ReadCandidateSetupBlock(block.data(), 0).partyName, "Whig");   // the host's own block changed

    // A candidate unknown here keeps its empty party text.
    std::vector<uint8_t> unknown = HostSetup("");
    // Reading, changing and rewriting slot 0 alters just the candidate name, so the unknown
    // candidate is the sole difference from the case above.
    CandidateSetupBlock host = ReadCandidateSetupBlock(unknown.data(), 0);
    host.candidateName = "Nobody";
    WriteCandidateSetupBlock(unknown.data(), 0, host);
    EXPECT_NE(GameSpecificData::Write(unknown, Context()).find("<Party />"), std::string::npos);
}

TEST(GameSpecificData, GuestReadsTheHostsSetupAndTakesTheOtherParty)
{
    // The guest is expected to get party 0 unless the host holds it, and then 1. Host party 2
    // therefore also gives 0.
    struct Case {
        int32_t hostParty;
        int32_t guestParty;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 0}}) {
        std::vector<uint8_t> host = HostSetup();
        CandidateSetupBlock first = ReadCandidateSetupBlock(host.data(), 0);
        first.party = c.hostParty;
        WriteCandidateSetupBlock(host.data(), 0, first);
        const std::string document = GameSpecificData::Write(host, Context());

        std::vector<uint8_t> guest(12, 0xEE);   // any size: the reader clears it to a whole block
        GameSpecificData::Read(document.c_str(), guest, Context(true));
        ASSERT_EQ(guest.size(), WorldSetupLayout::kSize);
        EXPECT_EQ(Get32(guest, WorldSetupLayout::kStartingFunds), 5000000);
        EXPECT_EQ(Get32(guest, WorldSetupLayout::kCampaignLength), 10);
        EXPECT_EQ(Get32(guest, WorldSetupLayout::kGameSpeed), 2);
        EXPECT_EQ(Get32(guest, WorldSetupLayout::kWeekLength), 3);
        EXPECT_EQ(Get32(guest, WorldSetupLayout::kDifficulty), 0);   // not carried
        EXPECT_EQ(Get32(guest, 24), 1);
        EXPECT_EQ(Get32(guest, 32), 1);
        EXPECT_EQ(Field(guest, WorldSetupLayout::kScenarioName), "Classic & <Modern>");
        EXPECT_EQ(Field(guest, 400), "Gfx\\Classic.png");
        const CandidateSetupBlock read = ReadCandidateSetupBlock(guest.data(), 0);
        EXPECT_EQ(read.candidateName, "Whitlock");
        EXPECT_EQ(read.runningMateName, "Okafor");
        // The text is kept even for party ids 0 and 2, because a party name that is not empty is
        // not replaced from the id.
        EXPECT_EQ(read.partyName, "Federalist");
        EXPECT_EQ(read.party, c.hostParty);
        EXPECT_EQ(read.homeState, 12);
        EXPECT_EQ(read.runningMateState, 40);
        // HostSetup fills both this and the player name, but neither is in the document, so the
        // guest's cleared block keeps them empty.
        EXPECT_EQ(read.candidateFile, "");
        EXPECT_EQ(read.playerName, "");
        // Slot 1 belongs to the guest and is filled from its own context, not from the document.
        const CandidateSetupBlock second = ReadCandidateSetupBlock(guest.data(), 1);
        EXPECT_EQ(second.playerName, "Gus");
        EXPECT_EQ(second.party, c.guestParty) << c.hostParty;
    }
}

TEST(GameSpecificData, DocumentsFromOtherHostsAreBounded)
{
    // Far longer than the 260 bytes checked below, so an unbounded copy would show.
    const std::string longText(5000, 'x');
    struct Case {
        const char* name;
        std::string document;
        int32_t funds;
        std::string candidate;
    };
    // Numbers beyond 32 bits clamp to the nearest limit: 99999999999 becomes INT32_MAX. Unclosed
    // XML yields nothing, not even the 5 already seen. An unknown candidate is dropped while the
    // funds of 7 beside it are kept. The huge document is well formed and also holds funds of 7,
    // but its size of over 70,000 characters makes the reader ignore all of it.
    const Case cases[] = {
        {"empty", "", 0, ""},
        {"not XML", "<GameSpecificData><StartingFunds>5", 0, ""},
        {"other root", "<Other><StartingFunds>5</StartingFunds></Other>", 0, ""},
        {"past 32 bits", "<GameSpecificData><StartingFunds>99999999999</StartingFunds></GameSpecificData>",
         INT32_MAX, ""},
        {"negative past 32 bits", "<GameSpecificData><StartingFunds>-99999999999</StartingFunds></GameSpecificData>",
         INT32_MIN, ""},
        {"unknown candidate",
         "<GameSpecificData><StartingFunds>7</StartingFunds><Candidate><CandidateID>Zed</CandidateID>"
         "<PartyID>1</PartyID></Candidate></GameSpecificData>",
         7, ""},
        {"known candidate",
         "<GameSpecificData><Candidate><CandidateID>Thale</CandidateID></Candidate></GameSpecificData>", 0, "Thale"},
        {"long texts", "<GameSpecificData><Scenario>" + longText + "</Scenario><Candidate><CandidateID>" + longText +
                           "</CandidateID></Candidate></GameSpecificData>",
         0, ""},
        {"huge", "<GameSpecificData><StartingFunds>7</StartingFunds><X>" + std::string(70000, 'y') +
                     "</X></GameSpecificData>",
         0, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block;
        GameSpecificData::Read(c.document.c_str(), block, Context(true));
        // Fatal on purpose, since the reads below index into the block. Even an empty document
        // must leave a whole one.
        ASSERT_EQ(block.size(), WorldSetupLayout::kSize) << c.name;
        EXPECT_EQ(Get32(block, WorldSetupLayout::kStartingFunds), c.funds) << c.name;
        const CandidateSetupBlock host = ReadCandidateSetupBlock(block.data(), 0);
        EXPECT_EQ(host.candidateName, c.candidate) << c.name;
        // The unknown candidate case carries PartyID 1, so a 0 here shows that the party is
        // dropped together with the name.
        if (c.candidate.empty()) {
            EXPECT_EQ(host.party, 0) << c.name;
        }
        // Texts stay inside their fields, terminated.
        EXPECT_LT(Field(block, WorldSetupLayout::kScenarioName).size(), 260u) << c.name;
    }
}

// Builds one listed game. The pointers are stored without copying, so the name and document passed
// in must outlive the result.
_QPL_GameDataExA Listed(const char* name, uint32_t current, uint32_t max, uint32_t inProgress, const char* document)
{
    _QPL_GameDataExA game{};
    game.Size = sizeof game;
    game.GameName = const_cast<char*>(name);
    game.HostPlayerName = const_cast<char*>("Harriet");
    game.HostIP = const_cast<char*>("198.51.100.4");
    game.HostPort = 6112;
    // A non-empty password, so that the blank one expected in the row shows it was not copied.
    game.Password = const_cast<char*>("hunter2");
    // Differs from the document's scenario, "Classic & <Modern>", so the row's "Classic" can be
    // traced to the listing.
    game.MapName = const_cast<char*>("Classic");
    game.GameData = const_cast<char*>(document);
    game.CurrentPlayers = current;
    game.MaxPlayers = max;
    game.InProgress = inProgress;
    // Above INT32_MAX (2147483647), to check that the id keeps all 32 bits; the row's value is
    // cast back to unsigned for the comparison.
    game.GameID = 4000000000u;
    game.IsPrivateGame = 1;
    return game;
}

TEST(GameSpecificData, LobbyRowsOnlyForOpenGamesAndWithoutPasswords)
{
    std::vector<uint8_t> block = HostSetup();
    // Kept in a local because the games below hold pointers into it.
    const std::string document = GameSpecificData::Write(block, Context());
    const _QPL_GameDataExA games[] = {
        Listed("open", 1, 2, 0, document.c_str()),
        Listed("full", 2, 2, 0, document.c_str()),
        Listed("started", 1, 2, 1, document.c_str()),
        Listed("no document", 1, 2, 0, nullptr),
        Listed("broken", 1, 2, 0, "<GameSpecificData><GameSpeed>"),
    };
    std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
    GameSpecificData::ParseGameList(games, 5, rows);
    // Of five games, "full" (2 of 2 players) and "started" are left out, leaving three. The check
    // is fatal because rows 0 to 2 are indexed next.
    ASSERT_EQ(rows.size(), 3u);
    const JoinGameData& open = rows[0]->GetData();
    EXPECT_STREQ(open.gameName, "open");
    EXPECT_STREQ(open.playerName, "Harriet");
    EXPECT_STREQ(open.candidateName, "Whitlock");
    EXPECT_STREQ(open.scenario, "Classic");
    EXPECT_STREQ(open.scenarioImage, "Gfx\\Classic.png");
    EXPECT_STREQ(open.party, "Federalist");
    EXPECT_STREQ(open.ipAddress, "198.51.100.4:6112");
    EXPECT_EQ(open.pingTime, 0);
    EXPECT_EQ(open.gameSpeed, 2);
    EXPECT_EQ(open.numTurns, 10);
    EXPECT_EQ(open.startingFunds, 5000000);
    EXPECT_STREQ(open.version, "1.00.003");
    EXPECT_STREQ(open.dataVersion, "A1B2C3");
    EXPECT_EQ(static_cast<uint32_t>(open.gameId), 4000000000u);
    EXPECT_EQ(open.isPrivate, 1);
    EXPECT_STREQ(open.gamePassword, "");
    // With the two closed games gone, "no document" and "broken" move up to rows 1 and 2 in list
    // order. A missing or unreadable document does not hide a game: its document fields are blank
    // or 0, while name and address still come from the listing.
    for (size_t i : {1u, 2u}) {
        const JoinGameData& bare = rows[i]->GetData();
        EXPECT_STREQ(bare.gameName, i == 1 ? "no document" : "broken");
        EXPECT_STREQ(bare.candidateName, "");
        EXPECT_EQ(bare.gameSpeed, 0);
        EXPECT_STREQ(bare.ipAddress, "198.51.100.4:6112");
    }
    rows.clear();
    // A null list with a count of 5 must add nothing, so the pointer has to be checked before the
    // count is used. Clearing the rows first makes any addition visible.
    GameSpecificData::ParseGameList(nullptr, 5, rows);
    EXPECT_TRUE(rows.empty());
}

}  // namespace
