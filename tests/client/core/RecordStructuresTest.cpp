// The player and game records against the exported structures: the fields each direction
// takes, the Size rule (never a byte past Size), texts never null, UTF-8 in the ExA forms,
// the privacy and password steps, and the player list's structure updates.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "client/core/BlockRegistry.h"
#include "client/api/Norvask.h"
#include "client/core/CQPL_GameData.h"

namespace {

// A zero-filled heap block of exactly size bytes seen as structure S, Size set: a field
// touched past it is an overrun the address sanitizer reports.
template <class S>
struct ShortBlock {
    // The block starts zeroed, so a field the test does not set reads as 0 or null. The size must
    // be at least four bytes, because the Size word is copied into the block at once.
    explicit ShortBlock(size_t size) : bytes(static_cast<unsigned char*>(std::calloc(1, size)), &std::free)
    {
        // Size goes in through memcpy to the first four bytes, which relies on Size being the
        // first member of S and a 32-bit value.
        const uint32_t declared = static_cast<uint32_t>(size);
        std::memcpy(bytes.get(), &declared, sizeof declared);
    }
    // The pointer refers to fewer bytes than sizeof(S). Only members that lie wholly inside the
    // block may be touched, and the structure must not be copied as a whole.
    S* get() { return reinterpret_cast<S*>(bytes.get()); }
    // The release exports take the library's blocks or full structures only: the texts of
    // a short caller block go back one by one.
    void FreeTexts(std::initializer_list<char16_t* S::*> texts)
    {
        // Pointers to members name the texts, so one helper serves any wide structure. Each
        // pointer is nulled after its release, so a block that is converted into again holds no
        // stale address.
        for (char16_t* S::*text : texts) {
            EXPECT_EQ(QPLFreeStringW(get()->*text), 1);
            get()->*text = nullptr;
        }
    }
    // This owns the bytes alone, not the texts a conversion hangs into them. A test must call
    // FreeTexts before the block goes, or TearDown counts those texts as left behind.
    std::unique_ptr<unsigned char, void (*)(void*)> bytes;
};

// A full structure filled with a marker byte, Size set to size.
template <class S>
S Marked(uint32_t size)
{
    // Every byte is the marker until a conversion overwrites it, pointers included. The result is
    // therefore fit as an output structure only: read as input, its pointers would lead nowhere.
    // The variable itself is full size, so a write past Size shows as a changed marker and not as
    // an overrun.
    S s;
    std::memset(&s, 0xAB, sizeof s);
    s.Size = size;
    return s;
}

// Four 0xAB bytes read as one 32-bit field. A field that still equals this after a conversion was
// not written.
constexpr uint32_t kMarker = 0xABABABABu;

// Releases go through the exports: every block the conversions made comes back.
class RecordStructures : public ::testing::Test {
protected:
    // The count is taken before each test and compared with itself afterwards, so blocks that were
    // already alive do not fail a test.
    void SetUp() override { m_live = BlockRegistry::LiveCount(); }
    void TearDown() override { EXPECT_EQ(BlockRegistry::LiveCount(), m_live) << "a block was left behind"; }

private:
    size_t m_live = 0;
};

// The numbers are nonzero and differ from field to field, so a value that lands in the wrong place
// or is reset shows up. Tests compare against them directly, for example 270 for the condition and
// 6 for ChampionID, so a change here has to be followed there.
CQPL_PlayerData SamplePlayer()
{
    // The constructor argument is the PlayerID, which the conversions hand out as 42.
    CQPL_PlayerData p(42);
    p.PlayerName = u"Zoë";
    p.IP = u"198.51.100.7";
    p.LocalIP = u"192.168.1.7";
    p.VictoryConditionName = u"Electoral";
    // The text holds both an entity and "]]>", the sequence that ends a CDATA section, so a
    // conversion that escaped or cut it would be noticed.
    p.PlayerData = u"<GameSpecificData><Name>A &amp; B ]]> C</Name></GameSpecificData>";
    p.GameVersion = u"1.10";
    p.TeamID = 3;
    p.VictoryCondition = 270;
    p.Score = 99;
    p.Port = 6300;
    p.AllyID = 4;
    p.VictoryStatusID = 5;
    p.ChampionID = 6;
    p.MMGroupRank = 7;
    p.TotalPlaytime = 3600;
    p.AIPlayer = 1;
    return p;
}

// Runs one record through three sizes: a full structure, a full variable whose Size stops early,
// and a heap block that really ends early. The first checks values, the second that fields behind
// Size keep the marker, the third that no byte outside is touched.
TEST_F(RecordStructures, PlayerRecordIntoExWWritesEveryFieldItsSizeHolds)
{
    CQPL_PlayerData p = SamplePlayer();
    p.GameVersion.clear();
    p.VictoryConditionName.clear();

    _QPL_PlayerDataExW full{};
    full.Size = sizeof full;
    p.ConvertPlayerRecordsToExW(&full);
    EXPECT_EQ(std::u16string(full.PlayerName), u"Zoë");
    EXPECT_EQ(std::u16string(full.PlayerData), p.PlayerData);
    ASSERT_NE(full.GameVersion, nullptr);   // empty texts are empty blocks, never null
    EXPECT_EQ(full.GameVersion[0], u'\0');
    ASSERT_NE(full.VictoryConditionName, nullptr);
    EXPECT_EQ(full.PlayerID, 42u);
    EXPECT_EQ(full.VictoryCondition, 270u);
    // SamplePlayer does not set this field, so the 1 is what a new record starts with.
    EXPECT_EQ(full.Default, 1u);
    EXPECT_EQ(full.Port, 6300u);
    EXPECT_EQ(full.TotalPlaytime, 3600u);
    EXPECT_EQ(full.SpecialtyItemIDs, nullptr);   // no items: no array
    EXPECT_EQ(full.NumSpecialtyItems, 0u);
    EXPECT_EQ(full.Reserved, 0u);
    EXPECT_EQ(full.ChampionID, 6u);
    EXPECT_EQ(full.MMGroupRank, 7u);
    // The second argument 0 releases the texts and arrays but not the structure, which lives on
    // the stack here. Structures obtained from AllocateArray are released with 1, which gives back
    // the block as well.
    EXPECT_EQ(QPLFreePlayerDataExW(&full, 0), 1);

    // A structure that ends after AllyID gets AllyID and nothing behind it; Reserved is never written.
    _QPL_PlayerDataExW shorter = Marked<_QPL_PlayerDataExW>(offsetof(_QPL_PlayerDataExW, VictoryStatusID));
    // The vector is a temporary that dies at the end of this statement, so the record has to copy
    // the items. Reading 13 from the third place further down confirms it.
    p.SetSpecialtyItemIDs(std::vector<int32_t>{11, 12, 13}.data(), 3);
    p.ConvertPlayerRecordsToExW(&shorter);
    EXPECT_EQ(shorter.AllyID, 4u);
    EXPECT_EQ(shorter.VictoryStatusID, kMarker);
    EXPECT_EQ(shorter.ChampionID, kMarker);
    EXPECT_EQ(shorter.MMGroupRank, kMarker);
    EXPECT_EQ(shorter.Reserved, kMarker);
    // The asserted count guards the next line: with fewer than three items, index 2 would lie
    // outside the array.
    ASSERT_EQ(shorter.NumSpecialtyItems, 3u);
    EXPECT_EQ(shorter.SpecialtyItemIDs[2], 13u);
    EXPECT_EQ(QPLFreePlayerDataExW(&shorter, 0), 1);

    // A caller's block that ends inside the base part: only what fits, no byte past it.
    ShortBlock<_QPL_PlayerDataExW> block(offsetof(_QPL_PlayerDataExW, Score));
    p.ConvertPlayerRecordsToExW(block.get());
    EXPECT_EQ(block.get()->VictoryCondition, 270u);
    using P = _QPL_PlayerDataExW;
    // Only these three texts lie before Score. If the conversion had allocated another one without
    // room to store it, the live count in TearDown would differ.
    block.FreeTexts({&P::PlayerName, &P::IP, &P::VictoryConditionName});

    // A null structure is ignored, so the test only has to get past this call.
    p.ConvertPlayerRecordsToExW(nullptr);
}

// The structure comes from AllocateArray and not from the stack, because the release at the end is
// asked to free the structure itself too.
TEST_F(RecordStructures, PlayerRecordIntoExAConvertsTextsToUtf8)
{
    CQPL_PlayerData p = SamplePlayer();
    // 0xD800 is the first half of a surrogate pair and has no second half here, so it encodes no
    // character. The replacement U+FFFD is the three bytes EF BF BD in UTF-8.
    p.IP = std::u16string(1, char16_t(0xD800));   // a lone surrogate becomes U+FFFD, as code page 65001 does
    auto* out = static_cast<_QPL_PlayerDataExA*>(AllocateArray(1, sizeof(_QPL_PlayerDataExA)));
    ASSERT_NE(out, nullptr);
    out->Size = sizeof *out;
    p.ConvertPlayerRecordsToExA(out);
    // The letter ë is U+00EB, which UTF-8 writes as the two bytes C3 AB.
    EXPECT_STREQ(out->PlayerName, "Zo\xC3\xAB");
    EXPECT_STREQ(out->PlayerData, "<GameSpecificData><Name>A &amp; B ]]> C</Name></GameSpecificData>");
    EXPECT_STREQ(out->GameVersion, "1.10");
    EXPECT_STREQ(out->IP, "\xEF\xBF\xBD");
    EXPECT_EQ(out->AIPlayer, 1u);
    EXPECT_EQ(out->MMGroupRank, 7u);
    EXPECT_EQ(QPLFreePlayerDataExA(out, 1), 1);
}

// Starts from a filled record and applies a structure that mixes usable values with ones that mean
// "not given". What counts as not given depends on the field: zero keeps an ID but replaces a
// score, and null keeps the name but empties the game data.
TEST_F(RecordStructures, PlayerStructureIntoRecordFollowsTheInputRules)
{
    CQPL_PlayerData r = SamplePlayer();
    // These three have no counterpart in the structure. They get nonzero values so that a
    // conversion which rebuilt the record instead of updating it would be caught.
    r.LocalPort = 7000;
    r.ConnectionMode = 2;
    r.GamesStarted = 9;
    r.SetSpecialtyItemIDs(std::vector<int32_t>{1, 2}.data(), 2);

    _QPL_PlayerDataExW in{};
    in.Size = sizeof in;
    in.PlayerName = nullptr;           // kept
    // The structure's text members point to non-const characters, so a literal cannot be assigned
    // directly and a local array stands in between.
    char16_t emptyIP[] = u"";
    in.IP = emptyIP;                   // kept
    in.VictoryConditionName = nullptr; // emptied
    in.PlayerData = nullptr;           // emptied
    in.PlayerID = 0;                   // kept
    in.TeamID = 8;
    // Zero is a real victory condition, as the second pass below shows, so the value that means
    // "not given" is all ones, which is -1 when read as signed.
    in.VictoryCondition = 0xFFFFFFFFu; // kept
    in.Score = 0;                      // set: 0 is a score
    in.IsConnected = 0;
    in.Port = 6112;
    in.SpecialtyItemIDs = nullptr;     // kept
    // A count without an array must not make the conversion read items; the pointer decides, and
    // the stored 1 and 2 stay.
    in.NumSpecialtyItems = 5;
    in.AllyID = 0;                     // kept
    in.ChampionID = 5;
    in.MMGroupRank = 0;                // set
    char16_t version[] = u"2.0";
    in.GameVersion = version;
    r.SetFromPlayerDataExW(&in);

    EXPECT_EQ(r.PlayerName, u"Zoë");
    EXPECT_EQ(r.IP, u"198.51.100.7");
    EXPECT_EQ(r.VictoryConditionName, u"");
    EXPECT_EQ(r.PlayerData, u"");
    EXPECT_EQ(r.PlayerID, 42);
    EXPECT_EQ(r.TeamID, 8);
    EXPECT_EQ(r.VictoryCondition, 270);
    EXPECT_EQ(r.Score, 0);
    EXPECT_EQ(r.IsConnected, 0);
    EXPECT_EQ(r.Port, 6112);
    EXPECT_EQ(r.GetSpecialtyItemIDs(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(r.AllyID, 4);
    EXPECT_EQ(r.ChampionID, 5);
    EXPECT_EQ(r.MMGroupRank, 0);
    EXPECT_EQ(r.GameVersion, u"2.0");
    // Values the structure has no place for stay as they were.
    EXPECT_EQ(r.LocalIP, u"192.168.1.7");
    EXPECT_EQ(r.LocalPort, 7000);
    EXPECT_EQ(r.ConnectionMode, 2);
    EXPECT_EQ(r.GamesStarted, 9);
    // The snapshot follows the record.
    EXPECT_NE(r.GetXmlSnapshot().find(u"<TeamID>8</TeamID>"), std::u16string::npos);

    // The second pass reuses the same structure with the formerly missing values filled in, so the
    // fields that were kept before must now change: three new items, condition 0 instead of 270,
    // and player 77 instead of 42.
    uint32_t items[] = {21, 22, 23};
    in.SpecialtyItemIDs = items;
    in.NumSpecialtyItems = 3;
    in.VictoryCondition = 0;
    in.PlayerID = 77;
    r.SetFromPlayerDataExW(&in);
    EXPECT_EQ(r.GetSpecialtyItemIDs(), (std::vector<int32_t>{21, 22, 23}));
    EXPECT_EQ(r.VictoryCondition, 0);
    EXPECT_EQ(r.PlayerID, 77);

    r.SetFromPlayerDataExW(nullptr);
    EXPECT_EQ(r.PlayerID, 77);
}

// The input direction has the same limit as the output direction. The blocks are allocated to the
// exact size, so reading one field too many is an overrun and not just a wrong value.
TEST_F(RecordStructures, PlayerStructureReadsNothingPastItsSize)
{
    // Ends before AllyID: the extension words behind the block are never read.
    ShortBlock<_QPL_PlayerDataExW> before(offsetof(_QPL_PlayerDataExW, AllyID));
    before.get()->Score = 12;
    CQPL_PlayerData r = SamplePlayer();
    r.SetFromPlayerDataExW(before.get());
    EXPECT_EQ(r.Score, 12);
    // ChampionID and MMGroupRank lie behind the end of the block and must come through with the
    // sample values 6 and 7.
    EXPECT_EQ(r.ChampionID, 6);
    EXPECT_EQ(r.MMGroupRank, 7);

    // Ends inside the base part: the fields behind it keep their values.
    ShortBlock<_QPL_PlayerDataExW> base(offsetof(_QPL_PlayerDataExW, Score));
    base.get()->TeamID = 9;
    r.SetFromPlayerDataExW(base.get());
    EXPECT_EQ(r.TeamID, 9);
    // The 12 comes from the previous block. Zero is accepted as a score, so treating the absent
    // field as zero would have replaced it.
    EXPECT_EQ(r.Score, 12);

    _QPL_PlayerDataExW full{};
    full.ChampionID = 5;   // Size 0 counts as the whole structure
    r.SetFromPlayerDataExW(&full);
    EXPECT_EQ(r.ChampionID, 5);
}

// The update and end-of-game structures follow the same keep, empty and Size rules as the full
// player structure. The steps share one record, so each expectation builds on what the earlier
// ones left in it.
TEST_F(RecordStructures, UpdateAndResultStructuresIntoRecord)
{
    CQPL_PlayerData r = SamplePlayer();
    char16_t data[] = u"<turn n=\"3\"/>";

    ShortBlock<_QPL_Player_UpdateDataExW> update(offsetof(_QPL_Player_UpdateDataExW, AllyID));
    update.get()->IsConnected = 0;
    update.get()->PlayerData = data;
    update.get()->TeamID = 0;   // kept
    update.get()->EntityID = 31;
    r.SetFromPlayerUpdateDataExW(update.get());
    EXPECT_EQ(r.IsConnected, 0);
    EXPECT_EQ(r.PlayerData, data);
    EXPECT_EQ(r.TeamID, 3);
    EXPECT_EQ(r.EntityID, 31);
    EXPECT_EQ(r.AllyID, 4);   // beyond the structure

    _QPL_Player_UpdateDataExW fullUpdate{};
    fullUpdate.Size = sizeof fullUpdate;
    fullUpdate.AllyID = 14;
    // The sample record has AIPlayer 1, so the 0 read back below shows that zero is a value for
    // this flag, unlike for AllyID or ChampionID.
    fullUpdate.AIPlayer = 0;
    r.SetFromPlayerUpdateDataExW(&fullUpdate);
    EXPECT_EQ(r.AllyID, 14);
    EXPECT_EQ(r.ChampionID, 6);   // 0 keeps
    EXPECT_EQ(r.AIPlayer, 0);
    EXPECT_EQ(r.PlayerData, u"");   // null empties

    _QPL_Player_EndGameDataExW result{};
    // The variable is a whole structure, but its declared Size stops before VictoryStatusID. The 2
    // stored there is present in memory and must still be ignored, so the record keeps 5.
    result.Size = offsetof(_QPL_Player_EndGameDataExW, VictoryStatusID);
    result.VictoryConditionName = nullptr;
    // All ones means "no condition given" here too, and the record stays at 270.
    result.VictoryCondition = 0xFFFFFFFFu;
    result.Score = 0;
    result.TeamScore = 250;
    result.FavorPointsEarnedInGame = 3;
    result.PlayerData = data;
    result.AllyID = 15;
    result.VictoryStatusID = 2;   // beyond Size
    r.SetFromPlayerEndGameDataExW(&result);
    EXPECT_EQ(r.VictoryConditionName, u"");
    EXPECT_EQ(r.VictoryCondition, 270);
    EXPECT_EQ(r.Score, 0);
    EXPECT_EQ(r.TeamScore, 250);
    EXPECT_EQ(r.FavorPointsEarnedInGame, 3);
    EXPECT_EQ(r.PlayerData, data);
    EXPECT_EQ(r.AllyID, 15);
    EXPECT_EQ(r.VictoryStatusID, 5);
    EXPECT_NE(r.GetXmlSnapshot().find(u"<AllyID>15</AllyID>"), std::u16string::npos);

    // Null structures leave the record alone; the team score of 250 from the step before is the
    // witness.
    r.SetFromPlayerUpdateDataExW(nullptr);
    r.SetFromPlayerEndGameDataExW(nullptr);
    EXPECT_EQ(r.TeamScore, 250);
}

// Converts a filled entry and a default one into neighbouring elements of one array, which is then
// released as a list.
TEST_F(RecordStructures, ConnectionEntryIntoItsStructure)
{
    PlayerConnectionData entry;
    entry.PlayerID = 12;
    entry.SetAddress(u"203.0.113.5", 6112);
    entry.SetConnectionStatus(3);
    entry.IsPending = 0;
    auto* list = static_cast<_QPL_PlayerConnectionDataExW*>(AllocateArray(2, sizeof(_QPL_PlayerConnectionDataExW)));
    ASSERT_NE(list, nullptr);
    // Each element carries its own Size, and the conversion works on one element at a time, so
    // both have to be set.
    list[0].Size = list[1].Size = sizeof *list;
    entry.ToConnectionDataEx(&list[0]);
    PlayerConnectionData().ToConnectionDataEx(&list[1]);
    EXPECT_EQ(list[0].PlayerID, 12u);
    EXPECT_EQ(std::u16string(list[0].IP), u"203.0.113.5");
    EXPECT_EQ(list[0].Port, 6112u);
    // The field carries the connection status itself, 3 here, and is not reduced to 0 or 1.
    EXPECT_EQ(list[0].IsConnected, 3u);
    EXPECT_EQ(list[0].NATFailed, 0u);
    ASSERT_NE(list[1].IP, nullptr);
    EXPECT_EQ(list[1].IP[0], u'\0');
    entry.ToConnectionDataEx(nullptr);
    // The arguments are the list, its two elements, and 1 to release the array along with the
    // texts inside it.
    EXPECT_EQ(QPLFreePlayerConnectionDataListExW(list, 2, 1), 1);
}

// A game with most fields filled and one player in it. HostIP, MapName and the two time texts are
// not set, which lets the tests see how empty texts come out beside filled ones.
CQPL_GameData SampleGame()
{
    CQPL_GameData g;
    g.GameName = u"Ann & Bob's ]]> race";
    g.HostPlayerName = u"Ann";
    g.Password = u"secret";
    g.IsPrivateGame = 1;
    g.SetEscapedTextProperty(u"<GameSpecificData><Name>A &amp; B</Name></GameSpecificData>");
    g.GameGUID = u"{guid}";
    g.GameToken = u"token";
    g.Version = u"1.10.33";
    g.GameID = 4711;
    g.HostPort = 6300;
    g.MinimumGameTime = 7.5f;
    g.WinningTeamID = 2;
    g.Address = u"203.0.113.10";
    g.Port = 6500;
    g.ReadyToJoin = 1;
    g.GameStateID = 3;
    g.AddPlayer(SamplePlayer());
    return g;
}

// First a new record shows the starting values and that all twelve texts are present. Then a
// filled game goes into a block that ends before the server fields, and into a marked structure
// that ends between them.
TEST_F(RecordStructures, GameRecordIntoExWByItsSize)
{
    const CQPL_GameData fresh;
    _QPL_GameDataExW full{};
    full.Size = sizeof full;
    fresh.ConvertGameRecordToExW(&full);
    const char16_t* texts[] = {full.GameName, full.HostPlayerName, full.HostIP, full.Password, full.MapName,
                               full.GameData, full.GameGUID, full.GameToken, full.StartTime,
                               full.LastNotificationTime, full.Version, full.ServerAddress};
    for (const char16_t* t : texts) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t[0], u'\0');
    }
    // From here on the numbers are what a new record starts with: ranked, one to two players, one
    // current player, an update every 20 and a minimum time of 5.
    EXPECT_EQ(full.Ranked, 1u);
    EXPECT_EQ(full.MinPlayers, 1u);
    EXPECT_EQ(full.MaxPlayers, 2u);
    EXPECT_EQ(full.CurrentPlayers, 1u);
    EXPECT_EQ(full.UpdateFrequency, 20u);
    EXPECT_EQ(full.MinimumGameTime, 5.0f);
    EXPECT_EQ(full.Size, sizeof full);
    EXPECT_EQ(QPLFreeGameDataExW(&full, 0), 1);

    const CQPL_GameData g = SampleGame();
    // A caller built against the structure without the server fields: a block that ends
    // after WinningTeamID is filled to its end and not a byte further.
    ShortBlock<_QPL_GameDataExW> base(offsetof(_QPL_GameDataExW, ServerAddress));
    g.ConvertGameRecordToExW(base.get());
    EXPECT_EQ(std::u16string(base.get()->GameData), g.GameData);   // the plain form
    EXPECT_EQ(std::u16string(base.get()->GameName), g.GameName);
    EXPECT_EQ(base.get()->WinningTeamID, 2u);
    EXPECT_EQ(base.get()->MinimumGameTime, 7.5f);
    using G = _QPL_GameDataExW;
    // These are the eleven texts in front of ServerAddress. The block has no room for the twelfth,
    // so there is none to release.
    base.FreeTexts({&G::GameName, &G::HostPlayerName, &G::HostIP, &G::Password, &G::MapName, &G::GameData, &G::GameGUID,
                    &G::GameToken, &G::StartTime, &G::LastNotificationTime, &G::Version});

    // Size stops before ReadyToJoin, so the server address and port are filled while ReadyToJoin
    // and GameStateID keep the marker.
    _QPL_GameDataExW server = Marked<_QPL_GameDataExW>(offsetof(_QPL_GameDataExW, ReadyToJoin));
    g.ConvertGameRecordToExW(&server);
    EXPECT_EQ(std::u16string(server.ServerAddress), u"203.0.113.10");
    EXPECT_EQ(server.ServerPort, 6500u);
    EXPECT_EQ(server.ReadyToJoin, kMarker);
    EXPECT_EQ(server.GameStateID, kMarker);
    EXPECT_EQ(QPLFreeGameDataExW(&server, 0), 1);

    g.ConvertGameRecordToExW(nullptr);
}

TEST_F(RecordStructures, GameRecordIntoExAWithUtf8Texts)
{
    CQPL_GameData g = SampleGame();
    g.MapName = u"Île-de-France";
    auto* out = static_cast<_QPL_GameDataExA*>(AllocateArray(1, sizeof(_QPL_GameDataExA)));
    ASSERT_NE(out, nullptr);
    out->Size = sizeof *out;
    g.ConvertGameRecordToExA(out);
    // Î is U+00CE, the bytes C3 8E in UTF-8. The letter l is no hex digit, so the escape ends
    // before it.
    EXPECT_STREQ(out->MapName, "\xC3\x8Ele-de-France");
    EXPECT_STREQ(out->GameName, "Ann & Bob's ]]> race");
    EXPECT_STREQ(out->GameData, "<GameSpecificData><Name>A &amp; B</Name></GameSpecificData>");
    EXPECT_STREQ(out->HostIP, "");
    EXPECT_STREQ(out->ServerAddress, "203.0.113.10");
    EXPECT_EQ(out->GameStateID, 3u);
    EXPECT_EQ(out->CurrentPlayers, 1u);
    EXPECT_EQ(QPLFreeGameDataExA(out, 1), 1);
}

// One case of the structure-to-record direction: what the structure says, what the record
// held, what it holds afterwards.
struct PrivacyCase {
    uint32_t isPrivate;
    // Null and the empty text are separate cases, since a caller can pass either. The conversion
    // is expected to treat them alike.
    const char16_t* given;     // null: no password pointer
    const char16_t* stored;
    int32_t wantPrivate;
    const char16_t* wantPassword;
};

// The private flag is looked at together with both passwords. Flag 0 clears the password whatever
// was given; flag 1 takes a given text, else the stored one, and falls back to public when neither
// exists.
TEST_F(RecordStructures, PrivacyAndPasswordSteps)
{
    const PrivacyCase cases[] = {
        {0, u"given", u"stored", 0, u""},          // public: no password
        {0, nullptr, u"", 0, u""},
        {1, nullptr, u"", 0, u""},                 // private without any password: public
        {1, u"", u"", 0, u""},
        {1, u"given", u"", 1, u"given"},
        {1, u"given", u"stored", 1, u"given"},
        {1, nullptr, u"stored", 1, u"stored"},     // the stored password stays
        {1, u"", u"stored", 1, u"stored"},
    };
    for (const PrivacyCase& c : cases) {
        CQPL_GameData g;
        g.Password = c.stored;
        // The starting record is consistent: it is private exactly when it holds a password.
        g.IsPrivateGame = c.stored[0] != 0;
        // The structure needs a writable pointer, so the text is copied into a local string that
        // outlives the conversion.
        std::u16string given = c.given ? c.given : u"";
        _QPL_GameDataExW in{};
        in.Size = sizeof in;
        in.IsPrivateGame = c.isPrivate;
        in.Password = c.given ? given.data() : nullptr;
        g.ConvertGameDataExWToRecord(&in);
        // Adds the case to the message of a failing expectation, since all rows run through the
        // same two checks.
        SCOPED_TRACE(testing::Message() << "private " << c.isPrivate << " given " << (c.given ? "text" : "null")
                                        << " stored " << (c.stored[0] ? "yes" : "no"));
        EXPECT_EQ(g.IsPrivateGame, c.wantPrivate);
        EXPECT_EQ(g.Password, c.wantPassword);
    }
}

// Fields fall into groups: some are taken even when zero, some are kept when zero or null, and the
// token and version stay the record's own whatever the structure says.
TEST_F(RecordStructures, GameStructureIntoRecordTakesWhatTheApplicationMaySet)
{
    CQPL_GameData g = SampleGame();
    // Deliberately different from the 30000 expected below, so the check shows that the interval
    // was derived again from UpdateFrequency: 30 times 1000.
    g.UpdateIntervalMs = 20000;
    char16_t token[] = u"forged";
    char16_t version[] = u"9.9";
    char16_t map[] = u"Midwest";
    _QPL_GameDataExW in{};
    in.Size = sizeof in;
    in.GameName = nullptr;       // kept
    in.GameID = 0;               // kept
    in.GameData = nullptr;       // emptied, with its escaped form
    in.GameToken = token;        // never taken
    in.Version = version;        // never taken
    in.MapName = map;
    in.Ranked = 0;               // taken
    in.HostPort = 0;             // kept
    in.MaxPlayers = 6;
    in.UpdateFrequency = 30;
    in.MinimumGameTime = 0.0f;   // taken
    in.IsPrivateGame = 1;
    in.ServerAddress = nullptr;  // kept
    in.ServerPort = 7000;
    in.ReadyToJoin = 0;
    in.GameStateID = 0;
    g.ConvertGameDataExWToRecord(&in);
    EXPECT_EQ(g.GameName, u"Ann & Bob's ]]> race");
    EXPECT_EQ(g.GameID, 4711);
    EXPECT_EQ(g.GameData, u"");
    EXPECT_EQ(g.EscapedGameData, u"");
    EXPECT_EQ(g.GameToken, u"token");
    EXPECT_EQ(g.Version, u"1.10.33");
    EXPECT_EQ(g.MapName, u"Midwest");
    EXPECT_EQ(g.Ranked, 0);
    EXPECT_EQ(g.HostPort, 6300);
    EXPECT_EQ(g.MaxPlayers, 6);
    EXPECT_EQ(g.UpdateFrequency, 30);
    EXPECT_EQ(g.UpdateIntervalMs, 30000);
    EXPECT_EQ(g.MinimumGameTime, 0.0f);
    EXPECT_EQ(g.Address, u"203.0.113.10");
    EXPECT_EQ(g.Port, 7000);
    EXPECT_EQ(g.ReadyToJoin, 0);
    EXPECT_EQ(g.GameStateID, 0);
    EXPECT_EQ(g.GetPlayerCount(), 1u);   // players are not touched
    EXPECT_EQ(g.GetPlayerDataByIndex(0).PlayerID, 42);

    // A structure without the server fields: none of them is read.
    ShortBlock<_QPL_GameDataExW> base(offsetof(_QPL_GameDataExW, ServerAddress));
    // The block is zero apart from Size and this field. The port must still be 7000 afterwards,
    // since ServerPort lies behind the end of the block.
    base.get()->WinningTeamID = 8;
    g.ConvertGameDataExWToRecord(base.get());
    EXPECT_EQ(g.WinningTeamID, 8);
    EXPECT_EQ(g.Port, 7000);
    ShortBlock<_QPL_GameDataExW> server(offsetof(_QPL_GameDataExW, ReadyToJoin));
    char16_t address[] = u"203.0.113.99";
    server.get()->ServerAddress = address;
    g.ConvertGameDataExWToRecord(server.get());
    EXPECT_EQ(g.Address, u"203.0.113.99");
    EXPECT_EQ(g.GameStateID, 0);

    g.ConvertGameDataExWToRecord(nullptr);
    EXPECT_EQ(g.Address, u"203.0.113.99");
}

// Guards against escaping once too often or too seldom on the way. The data already contains
// markup and an entity, so one missing or extra step would change the text that comes out.
TEST_F(RecordStructures, GameTextsSurviveStructuresAndTheDocument)
{
    // A document holding an entity and a text holding "]]>": ExW in, the game's document out
    // and back, ExW out again, unchanged.
    std::u16string data = u"<GameSpecificData><Name>A &amp; B</Name><Note>x]]>y</Note></GameSpecificData>";
    std::u16string name = u"Ann & Bob's ]]> race";
    _QPL_GameDataExW in{};
    in.Size = sizeof in;
    in.GameName = name.data();
    in.GameData = data.data();
    CQPL_GameData g;
    g.GameGUID = u"{guid}";
    g.GameToken = u"token";
    g.GameID = 5;
    g.ConvertGameDataExWToRecord(&in);
    EXPECT_EQ(g.GameData, data);   // stored as given
    // The escaped form treats the stored text as plain characters, so the ampersand of "&amp;" is
    // escaped again and becomes "&amp;amp;".
    EXPECT_NE(g.EscapedGameData.find(u"A &amp;amp; B"), std::u16string::npos);

    std::u16string xml;
    ASSERT_TRUE(g.WriteXML(xml));
    CQPL_GameData back;
    // The reading record starts out new, so the texts compared below can only have come from the
    // document.
    ASSERT_TRUE(back.UpdateFromXML(xml));
    _QPL_GameDataExW out{};
    out.Size = sizeof out;
    back.ConvertGameRecordToExW(&out);
    EXPECT_EQ(std::u16string(out.GameData), data);
    EXPECT_EQ(std::u16string(out.GameName), name);
    EXPECT_EQ(QPLFreeGameDataExW(&out, 0), 1);
}

// Builds a structure that passes as a connected player with no victory condition. The name is not
// copied, so the caller's array must live as long as the structure is used.
_QPL_PlayerDataExW PlayerStructure(uint32_t id, char16_t* name)
{
    _QPL_PlayerDataExW s{};
    s.Size = sizeof s;
    s.PlayerID = id;
    s.PlayerName = name;
    s.VictoryCondition = 0xFFFFFFFFu;
    s.Default = 1;
    s.IsConnected = 1;
    return s;
}

// Walks one player list through refused, added and updated entries and then through updates by
// name. The steps depend on their order, because later checks use the names and scores the earlier
// ones left.
TEST_F(RecordStructures, PlayerListTakesStructures)
{
    CQPL_GameData g;
    // A new game counts one current player. Starting from 0 makes the counter comparable with the
    // list as it grows to 1 and then 2.
    g.CurrentPlayers = 0;
    char16_t ann[] = u"Ann";
    char16_t annLower[] = u"ann";
    char16_t empty[] = u"";

    _QPL_PlayerDataExW noId = PlayerStructure(0, ann);
    _QPL_PlayerDataExW noName = PlayerStructure(5, nullptr);
    _QPL_PlayerDataExW emptyName = PlayerStructure(5, empty);
    g.UpdatePlayerFromStructure(&noId);
    g.UpdatePlayerFromStructure(&noName);
    g.UpdatePlayerFromStructure(&emptyName);
    g.UpdatePlayerFromStructure(nullptr);
    EXPECT_EQ(g.GetPlayerCount(), 0u);

    _QPL_PlayerDataExW first = PlayerStructure(5, ann);
    first.Score = 10;
    g.UpdatePlayerFromStructure(&first);
    ASSERT_EQ(g.GetPlayerCount(), 1u);
    EXPECT_EQ(g.CurrentPlayers, 1);
    // The reference is used until player 6 is added and not after, so the test does not depend on
    // whether adding moves the stored players.
    CQPL_PlayerData& added = g.GetPlayerDataByIndex(0);
    EXPECT_EQ(added.PlayerName, u"Ann");
    EXPECT_EQ(added.Score, 10);
    EXPECT_FALSE(added.GetXmlSnapshot().empty());

    _QPL_PlayerDataExW again = PlayerStructure(5, annLower);
    again.Score = 11;
    g.UpdatePlayerFromStructure(&again);   // same id: updated in place, the name follows
    ASSERT_EQ(g.GetPlayerCount(), 1u);
    // The same address shows that the entry was changed where it stands and not removed and added
    // again.
    EXPECT_EQ(&g.GetPlayerDataByIndex(0), &added);
    EXPECT_EQ(added.Score, 11);
    EXPECT_EQ(added.PlayerName, u"ann");
    // The name matches the one player 5 had at first, but the ID is new, so this adds a second
    // player.
    _QPL_PlayerDataExW other = PlayerStructure(6, ann);
    g.UpdatePlayerFromStructure(&other);
    EXPECT_EQ(g.GetPlayerCount(), 2u);
    EXPECT_EQ(g.CurrentPlayers, 2);

    // By name, exactly: "Ann" is player 6 now, not player 5 ("ann").
    _QPL_Player_UpdateDataExW update{};
    update.Size = sizeof update;
    update.PlayerName = ann;
    update.TeamID = 2;
    g.ApplyPlayerUpdateByName(&update);
    EXPECT_EQ(g.GetPlayerDataByID(6, 0).TeamID, 2);
    EXPECT_EQ(g.GetPlayerDataByID(5, 0).TeamID, 0);
    // The update structure was zeroed and IsConnected takes zero as a value, so an update that
    // leaves it unset marks the player as disconnected.
    EXPECT_EQ(g.GetPlayerDataByID(6, 0).IsConnected, 0);

    _QPL_Player_EndGameDataExW result{};
    result.Size = sizeof result;
    result.PlayerName = annLower;
    result.VictoryCondition = 1;
    result.Score = 300;
    g.ApplyEndGameDataByName(&result);
    EXPECT_EQ(g.GetPlayerDataByID(5, 0).Score, 300);
    EXPECT_EQ(g.GetPlayerDataByID(6, 0).Score, 0);

    // Nameless structures and unknown names change nobody, nameless players included.
    CQPL_PlayerData nameless(9);
    // Player 9 has an empty name, so a lookup that accepted an empty or null name could match it.
    g.AddPlayer(nameless);
    char16_t bob[] = u"Bob";
    result.PlayerName = bob;
    g.ApplyEndGameDataByName(&result);
    result.PlayerName = empty;
    g.ApplyEndGameDataByName(&result);
    update.PlayerName = nullptr;
    g.ApplyPlayerUpdateByName(&update);
    g.ApplyPlayerUpdateByName(nullptr);
    g.ApplyEndGameDataByName(nullptr);
    // The rejected structures still carry a score of 300 and team 2, so zeros here show that
    // neither reached the player.
    EXPECT_EQ(g.GetPlayerDataByID(9, 0).Score, 0);
    EXPECT_EQ(g.GetPlayerDataByID(9, 0).TeamID, 0);
}

} // namespace
