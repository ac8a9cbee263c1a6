// The game and player structures' conversions both ways: every form from the records, the
// caller's forms into the records with their set-field rules, the size rule with guard bytes
// and exact-size blocks, per-player update entries, connection entries, and their releases.
#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "client/api/GameStructures.h"
#include "client/core/PlayerStructures.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The structures' text fields are not const: literals go in through these.
char* T(const char* text) { return const_cast<char*>(text); }
// A literal must not be written to or released, so a text put in through this cast may only be
// read, replaced or cleared by the code under test.
char16_t* T(const char16_t* text) { return const_cast<char16_t*>(text); }

// The tests share nothing but this balance of live blocks. TearDown runs even after a failed
// ASSERT has left the test body early, so one early exit can report a second failure for the
// blocks it did not get to release.
class Structures : public ::testing::Test {
protected:
    void SetUp() override { before_ = BlockRegistry::LiveCount(); }
    // Every block a test made was given back.
    void TearDown() override { EXPECT_EQ(BlockRegistry::LiveCount(), before_); }
    // Taken at the start and compared at the end, so blocks that were already alive before the
    // test do not count against it.
    size_t before_ = 0;
};

// Related fields get different values, so that a mix-up shows: HostIP and Address differ, and so
// do Port 7001 and HostPort 6112. The tests compare against these literals, so a change here must
// be carried into them.
CQPL_GameData SampleGame()
{
    CQPL_GameData game;
    game.GameName = T(u"Rust Belt Ж");
    game.HostPlayerName = T(u"Harriet");
    game.HostIP = T(u"198.51.100.7");
    // The text holds both a bare ampersand and a finished entity. The tests expect both to reach
    // GameData unchanged, which would fail if the entity were decoded on the way.
    game.SetEscapedTextProperty(u"a & b &lt;");
    game.GameGUID = T(u"guid-1");
    game.GameToken = T(u"tok");
    game.Version = T(u"2.4.1");
    game.Address = T(u"203.0.113.20");
    game.Port = 7001;
    game.HostPlayerID = 501;
    game.HostPort = 6112;
    game.MaxPlayers = 6;
    game.GameID = 4412;
    game.Ranked = 0;
    game.MinimumGameTime = 7.5f;
    game.WinningTeamID = 2;
    game.ReadyToJoin = 1;
    game.GameStateID = 2;
    return game;
}

TEST_F(Structures, GameRecordIntoThePlainForms)
{
    const CQPL_GameData game = SampleGame();
    _QPL_GameDataA a;
    std::memset(&a, 0x5A, sizeof a);   // whatever the caller left there
    // The narrow plain form is written whole. Its old pointers are 0x5A garbage, so the conversion
    // must overwrite them without following or releasing them.
    ASSERT_EQ(ConvertGameRecordToA(game, &a), 1);
    // The Cyrillic letter is U+0416, one UTF-16 unit that becomes the two UTF-8 bytes D0 96.
    EXPECT_STREQ(a.GameName, "Rust Belt \xD0\x96");
    EXPECT_STREQ(a.GameData, "a & b &lt;");   // the plain form, as given
    EXPECT_STREQ(a.Password, "");             // empty texts are blocks too
    EXPECT_STREQ(a.MapName, "");
    EXPECT_EQ(a.HostPort, 6112u);
    EXPECT_EQ(a.GameID, 4412u);
    EXPECT_EQ(a.MinimumGameTime, 7.5f);
    EXPECT_EQ(a.WinningTeamID, 2u);
    // With 0 the texts are given back and the structure stays with its owner, here the stack. It
    // is also cleared, so a second release would find null pointers.
    EXPECT_EQ(ReleaseGameDataContents(&a, 0), 1);
    EXPECT_EQ(a.GameName, nullptr);
    EXPECT_EQ(a.GameID, 0u);

    // This structure comes from the library's allocator because the release below passes 1, which
    // gives back the structure along with its texts. Passing 1 for a stack structure would hand
    // over memory the library did not allocate.
    auto* w = static_cast<_QPL_GameDataW*>(AllocateArray(1, sizeof(_QPL_GameDataW)));
    ASSERT_EQ(ConvertGameRecordToW(game, w), 1);
    EXPECT_EQ(std::u16string(w->GameName), u"Rust Belt Ж");
    EXPECT_EQ(std::u16string(w->Version), u"2.4.1");
    EXPECT_EQ(ReleaseGameDataContents(w, 1), 1);

    // A null on either side gives 0. The second call names a structure whose texts are already
    // released, so nothing is left over for TearDown to count.
    EXPECT_EQ(ConvertGameRecordToA(game, nullptr), 0);
    EXPECT_EQ(ConvertGameDataExWToA(nullptr, &a), 0);
}

TEST_F(Structures, ShortGameStructureIsWrittenAndReleasedOnlyAsFarAsItsSize)
{
    const CQPL_GameData game = SampleGame();
    // The guard lies directly behind the structure, so a write that runs past its end changes a
    // known byte instead of unrelated stack memory.
    struct Guarded {
        _QPL_GameDataExA data;
        unsigned char guard[16];
    } g;
    // The order matters: everything is filled with 0xA5 first, then only the part that Size will
    // cover is zeroed. ServerAddress is left as a garbage pointer, which a release that ignored
    // Size would try to give back.
    std::memset(&g, 0xA5, sizeof g);
    std::memset(&g.data, 0, offsetof(_QPL_GameDataExA, ServerAddress));
    // Set after the zeroing, which would otherwise wipe it, and before the conversion, which reads
    // it to know how far it may write.
    g.data.Size = offsetof(_QPL_GameDataExA, ServerAddress);
    game.ConvertGameRecordToExA(&g.data);
    EXPECT_STREQ(g.data.GameName, "Rust Belt \xD0\x96");
    EXPECT_EQ(g.data.WinningTeamID, 2u);
    // Fields 28 to 31 and what lies behind the structure are untouched.
    const auto* tail = reinterpret_cast<const unsigned char*>(&g.data) + g.data.Size;
    // The data member sits at offset 0 of the guarded block, so one index serves both. The loop
    // runs from the first byte behind Size through the rest of the structure to the last guard
    // byte.
    for (size_t i = g.data.Size; i < sizeof g; ++i, ++tail)
        ASSERT_EQ(*tail, 0xA5) << i;
    // Its release leaves ServerAddress (not a block of the library) alone.
    EXPECT_EQ(ReleaseGameDataExContents(&g.data, 0), 1);
    // The covered part is cleared, but Size survives, so the structure still says how far it
    // reaches and can be filled or released again.
    EXPECT_EQ(g.data.GameName, nullptr);
    EXPECT_EQ(g.data.Size, offsetof(_QPL_GameDataExA, ServerAddress));
    // The first loop moved this pointer to the end of the block, so it has to be set again before
    // the second pass.
    tail = reinterpret_cast<const unsigned char*>(&g.data) + g.data.Size;
    for (size_t i = g.data.Size; i < sizeof g; ++i, ++tail)
        ASSERT_EQ(*tail, 0xA5) << i;
}

// These conversions go from one caller form to another without a record between them. They set the
// target's Size themselves and carry a null text over as null, whereas a conversion from a record
// turns an empty text into an empty block.
TEST_F(Structures, CallerFormsIntoExW)
{
    _QPL_GameDataA a{};
    a.GameName = T("Ohio");
    // A markup character in the game data must arrive as it is, because escaping belongs to the
    // record and not to this step.
    a.GameData = T("x < y");
    a.MaxPlayers = 4;
    a.MinimumGameTime = 3.25f;
    _QPL_GameDataExW w{};
    ASSERT_EQ(ConvertGameDataAToExW(&a, &w), 1);
    // The target began with Size 0, so this value was written by the conversion.
    EXPECT_EQ(w.Size, sizeof w);
    EXPECT_EQ(std::u16string(w.GameName), u"Ohio");
    EXPECT_EQ(std::u16string(w.GameData), u"x < y");
    EXPECT_EQ(w.HostIP, nullptr);   // null stays null
    EXPECT_EQ(w.MaxPlayers, 4u);
    EXPECT_EQ(w.MinimumGameTime, 3.25f);
    EXPECT_EQ(ReleaseGameDataExContents(&w, 0), 1);

    // An ExA source whose Size ends before ServerAddress gives no server fields.
    _QPL_GameDataExA exA{};
    // HostPort lies before this limit and arrives as 9. GameStateID lies behind it, so its 2 is
    // ignored and the target gets 0.
    exA.Size = offsetof(_QPL_GameDataExA, ServerAddress);
    exA.ServerAddress = T("203.0.113.1");   // behind its Size: never read
    exA.GameStateID = 2;
    exA.HostPort = 9;
    // The release keeps Size, so the target is blanked fully here. Otherwise the next check of its
    // fields could be met by what the previous conversion left.
    w = {};
    ASSERT_EQ(ConvertGameDataExAToExW(&exA, &w), 1);
    EXPECT_EQ(w.HostPort, 9u);
    EXPECT_EQ(w.ServerAddress, nullptr);
    EXPECT_EQ(w.GameStateID, 0u);
    EXPECT_EQ(ReleaseGameDataExContents(&w, 0), 1);

    _QPL_GameDataW plainW{};
    plainW.Password = T(u"pw");
    w = {};
    ASSERT_EQ(ConvertGameDataWToExW(&plainW, &w), 1);
    EXPECT_EQ(std::u16string(w.Password), u"pw");
    EXPECT_EQ(ReleaseGameDataExContents(&w, 0), 1);
    EXPECT_EQ(ConvertGameDataWToExW(nullptr, &w), 0);
}

// One record runs through all the steps, so each step starts from what the one before left. The
// fields follow three rules: null or 0 keeps the stored value, some flags are taken even when 0,
// and the token and version are not accepted from a caller.
TEST_F(Structures, CallerFormsIntoTheGameRecord)
{
    CQPL_GameData game = SampleGame();
    // A start value other than the 15 given below, so the change can be seen.
    game.UpdateFrequency = 20;
    _QPL_GameDataA a{};
    a.GameName = nullptr;   // keeps the name
    a.MaxPlayers = 0;       // keeps the maximum
    a.Ranked = 0;           // always taken
    a.InProgress = 1;
    a.GameToken = T("other");  // never taken
    a.Version = T("9.9");
    a.UpdateFrequency = 15;
    a.IsPrivateGame = 1;    // no password given, none stored: public
    a.GameData = T("turn=5");
    // The sample's Ranked is already 0. It is raised to 1 here so that the caller's 0 has
    // something to overwrite.
    game.Ranked = 1;
    ASSERT_EQ(ConvertGameDataAToRecord(&a, game), 1);
    EXPECT_EQ(game.GameName, u"Rust Belt Ж");
    EXPECT_EQ(game.MaxPlayers, 6);
    EXPECT_EQ(game.Ranked, 0);
    EXPECT_EQ(game.InProgress, 1);
    EXPECT_EQ(game.GameToken, u"tok");
    EXPECT_EQ(game.Version, u"2.4.1");
    EXPECT_EQ(game.UpdateFrequency, 15);
    // The interval is derived from the frequency: 15 seconds times 1000 gives 15000 milliseconds.
    // The two must change together.
    EXPECT_EQ(game.UpdateIntervalMs, 15000);
    // The private flag depends on a password being present. The caller asked for 1, but neither
    // the input nor the record has a password, so the stored result is 0.
    EXPECT_EQ(game.IsPrivateGame, 0);
    EXPECT_EQ(game.GameData, u"turn=5");

    // A text holding an entity is the plain text all the same; its escaped form escapes it.
    _QPL_GameDataW w{};
    w.GameData = T(u"a & b &lt;");
    w.IsPrivateGame = 1;
    // The flag and the password arrive in the same call, and this time the game stays private.
    w.Password = T(u"secret");
    ASSERT_EQ(ConvertGameDataWToRecord(&w, game), 1);
    EXPECT_EQ(game.GameData, u"a & b &lt;");
    // Every ampersand is escaped, including the one that begins the entity. Unescaping once
    // therefore gives back the caller's text and not a less-than sign.
    EXPECT_EQ(game.EscapedGameData, u"a &amp; b &amp;lt;");
    EXPECT_EQ(game.IsPrivateGame, 1);
    EXPECT_EQ(game.Password, u"secret");

    // A short ExA input leaves the server, its port, ReadyToJoin and GameStateID.
    auto* exA = static_cast<_QPL_GameDataExA*>(std::malloc(offsetof(_QPL_GameDataExA, ServerAddress)));
    // The block ends exactly where Size says, so a read of ServerAddress or anything after it
    // would leave the allocation, which a memory checker can catch.
    std::memset(exA, 0, offsetof(_QPL_GameDataExA, ServerAddress));
    exA->Size = offsetof(_QPL_GameDataExA, ServerAddress);
    exA->HostTeamID = 3;
    ASSERT_EQ(ConvertGameDataExAToRecord(exA, game), 1);
    std::free(exA);
    EXPECT_EQ(game.HostTeamID, 3);
    EXPECT_EQ(game.Address, u"203.0.113.20");
    EXPECT_EQ(game.Port, 7001);
    EXPECT_EQ(game.ReadyToJoin, 1);
    EXPECT_EQ(game.GameStateID, 2);

    // A full one takes them (ReadyToJoin and GameStateID always).
    _QPL_GameDataExA full{};
    full.Size = sizeof full;
    full.ServerAddress = T("192.0.2.1");
    // A port of 0 keeps 7001 even though the address beside it is replaced.
    full.ServerPort = 0;
    ASSERT_EQ(ConvertGameDataExAToRecord(&full, game), 1);
    EXPECT_EQ(game.Address, u"192.0.2.1");
    EXPECT_EQ(game.Port, 7001);
    // Both fields were left at zero in the full structure and still overwrite the stored 1 and 2.
    // A caller with a full Size must fill them in or lose the stored values.
    EXPECT_EQ(game.ReadyToJoin, 0);
    EXPECT_EQ(game.GameStateID, 0);

    EXPECT_EQ(ConvertGameDataExAToRecord(nullptr, game), 0);
}

TEST_F(Structures, BadCallerStructuresGiveADocumentedResult)
{
    CQPL_GameData game = SampleGame();
    // Sizes of 1 and 3 bytes cover no field: nothing is read, nothing changes.
    for (uint32_t size : {1u, 3u}) {
        // Four bytes hold the Size field and nothing else, so reading any further field would run
        // off the block.
        auto* tiny = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t)));
        *tiny = size;
        // A Size too small for any field counts as success with nothing to take. It is a null
        // structure that gives 0.
        EXPECT_EQ(ConvertGameDataExAToRecord(reinterpret_cast<const _QPL_GameDataExA*>(tiny), game), 1);
        std::free(tiny);
    }
    EXPECT_EQ(game.Ranked, 0);
    EXPECT_EQ(game.GameName, u"Rust Belt Ж");
    // A huge Size counts as the structure's own size.
    _QPL_GameDataExA huge{};
    // The stated size is capped at the real one. Without the cap, the conversion would read far
    // behind the structure.
    huge.Size = 0xFFFFFFFFu;
    // The byte C3 opens a two-byte sequence, but 28 is an ordinary bracket and cannot continue it.
    // C3 alone becomes U+FFFD and the bracket is kept, so the text after the bad byte is not lost.
    huge.GameName = T("Huge \xC3\x28 name");   // invalid UTF-8
    _QPL_GameDataExW w{};
    ASSERT_EQ(ConvertGameDataExAToExW(&huge, &w), 1);
    ASSERT_NE(w.GameName, nullptr);
    EXPECT_EQ(std::u16string(w.GameName), u"Huge \uFFFD( name");
    EXPECT_EQ(w.Size, sizeof w);
    EXPECT_EQ(ReleaseGameDataExContents(&w, 0), 1);
}

TEST_F(Structures, GameArraysAndParameterStructures)
{
    const CQPL_GameData game = SampleGame();
    auto* list = static_cast<_QPL_GameDataExW*>(AllocateArray(2, sizeof(_QPL_GameDataExW)));
    for (int i = 0; i < 2; ++i) {
        // Each element needs its own Size before it is filled, because the record writes only as
        // far as that value reaches.
        list[i].Size = sizeof list[i];
        game.ConvertGameRecordToExW(&list[i]);
    }
    // With 0 the contents of both elements go and the array remains readable, so the next two
    // checks may still look into it.
    EXPECT_EQ(ReleaseGameDataExArray(list, 2, 0), 1);
    EXPECT_EQ(list[1].GameName, nullptr);
    EXPECT_EQ(list[1].Size, sizeof list[1]);
    // The second release meets elements whose texts are already null. It still succeeds and, with
    // 1, gives back the array itself.
    EXPECT_EQ(ReleaseGameDataExArray(list, 2, 1), 1);
    auto* plain = static_cast<_QPL_GameDataA*>(AllocateArray(2, sizeof(_QPL_GameDataA)));
    // Only the first element is filled. The release walks both, so it has to cope with one that is
    // still as the allocator handed it out.
    ConvertGameRecordToA(game, &plain[0]);
    EXPECT_EQ(ReleaseGameDataArray(plain, 2), 1);

    _QPL_Server_DataExA server{};
    server.Size = sizeof server;
    // The address goes in as UTF-16 and comes out as a narrow block owned by the structure, which
    // is why it is released below.
    FillServerData(u"203.0.113.9", 7001, &server);
    EXPECT_STREQ(server.Address, "203.0.113.9");
    EXPECT_EQ(server.Port, 7001u);
    EXPECT_EQ(QPLFreeServerDataExA(&server, 0), 1);

    _QPL_JoinGameParamsExW join{};   // Size 0: not consulted
    join.GameID = 4412;
    join.TeamID = 2;
    join.ChampionID = 8;
    JoinGameParams params;
    ASSERT_TRUE(ReadJoinGameParams(&join, params));
    // The null password becomes an empty text in the parameters, so code that uses them does not
    // have to test for null.
    EXPECT_EQ(params.Password, u"");
    EXPECT_EQ(params.ChampionID, 8u);

    // The values are positional, beginning with Size. Size stops before ChampionID, so the 99 is
    // present in memory but does not count, and the option reads as 0.
    _QPL_QuickStartOptionsExA quick{offsetof(_QPL_QuickStartOptionsExA, ChampionID), 4, 2, 1, 99};
    QuickStartOptions options;
    ASSERT_TRUE(ReadQuickStartOptions(&quick, options));
    EXPECT_EQ(options.MatchTypeID, 1u);
    EXPECT_EQ(options.ChampionID, 0u);
    // Only Size changes; the same 99 now lies inside it and is taken.
    quick.Size = sizeof quick;
    ASSERT_TRUE(ReadQuickStartOptions(&quick, options));
    EXPECT_EQ(options.ChampionID, 99u);
    EXPECT_FALSE(ReadQuickStartOptions(static_cast<const _QPL_QuickStartOptionsExA*>(nullptr), options));
}

TEST_F(Structures, PlayerUpdateEntries)
{
    CQPL_GameData game;
    // The game starts empty, and this call adds the player and returns a reference into the game.
    // The checks below therefore see what the update calls write without fetching the player
    // again.
    CQPL_PlayerData& osgood = game.GetPlayerDataByID(502, 1);
    osgood.PlayerName = T(u"Osgood");
    osgood.TeamID = 2;
    osgood.AllyID = 5;
    // A separate record with the same id and name. One update entry can reach both it and the
    // game's player, and each is matched by name on its own.
    CQPL_PlayerData character(502);
    character.PlayerName = T(u"Osgood");
    character.TeamID = 2;

    _QPL_Player_UpdateDataA entry{};
    entry.PlayerName = T("Osgood");
    entry.IsConnected = 0;
    entry.PlayerData = nullptr;   // clears
    entry.TeamID = 0;             // keeps
    entry.EntityID = 6;
    // Given a value just before the call so that the clearing by a null PlayerData is visible.
    osgood.PlayerData = T(u"old");
    ApplyPlayerUpdateDataA(&entry, game, &character);
    EXPECT_EQ(osgood.IsConnected, 0);
    EXPECT_EQ(osgood.PlayerData, u"");
    EXPECT_EQ(osgood.TeamID, 2);
    EXPECT_EQ(osgood.EntityID, 6);
    EXPECT_EQ(character.EntityID, 6);

    // Another letter case: the character takes it, the game's player does not.
    _QPL_Player_UpdateDataW other{};
    other.PlayerName = T(u"OSGOOD");
    other.TeamID = 3;
    other.AIPlayer = 1;
    // The two matches differ: the game compares names exactly, while the character's comparison
    // ignores letter case. Only the character gets team 3.
    ApplyPlayerUpdateDataW(&other, game, &character);
    EXPECT_EQ(osgood.TeamID, 2);
    EXPECT_EQ(character.TeamID, 3);
    EXPECT_EQ(character.AIPlayer, 1);

    // An ExA entry short of AllyID and ChampionID leaves them; a full one sets them.
    _QPL_Player_UpdateDataExA ex{};
    ex.Size = offsetof(_QPL_Player_UpdateDataExA, AllyID);
    ex.PlayerName = T("Osgood");
    ex.AllyID = 9;
    ex.ChampionID = 4;
    // A null character is accepted, and the entry then reaches only the game's player.
    ApplyPlayerUpdateDataExA(&ex, game, nullptr);
    EXPECT_EQ(osgood.AllyID, 5);
    // Nothing has set this field yet, so 0 shows that the 4 behind Size was not read.
    EXPECT_EQ(osgood.ChampionID, 0);
    ex.Size = sizeof ex;
    ApplyPlayerUpdateDataExA(&ex, game, nullptr);
    EXPECT_EQ(osgood.AllyID, 9);
    EXPECT_EQ(osgood.ChampionID, 4);

    // No match: no player is added.
    _QPL_Player_UpdateDataExW nobody{};
    nobody.Size = sizeof nobody;
    nobody.PlayerName = T(u"Nobody");
    ApplyPlayerUpdateDataExW(&nobody, game, &character);
    // A null entry is ignored, and the game and the character stay as they were.
    ApplyPlayerUpdateDataExW(nullptr, game, &character);
    EXPECT_EQ(game.GetPlayerCount(), 1u);
}

// AllyID, VictoryStatusID, ChampionID and MMGroupRank are the four fields found only in the
// extended forms. Each has its own nonzero value, so the tests can tell a kept field from a
// cleared one.
CQPL_PlayerData SamplePlayer()
{
    CQPL_PlayerData player(501);
    player.PlayerName = T(u"Harriet");
    player.TeamID = 1;
    player.Score = 40;
    player.VictoryCondition = 3;
    player.AllyID = 7;
    player.VictoryStatusID = 2;
    player.ChampionID = 11;
    player.MMGroupRank = 5;
    player.PlayerData = T(u"p & q");
    const int32_t items[] = {31, 32, 33};
    // The array ends with this function while the tests read the ids later, so the record has to
    // hold its own copy.
    player.SetSpecialtyItemIDs(items, 3);
    return player;
}

TEST_F(Structures, PlayerRecordIntoEveryForm)
{
    const CQPL_PlayerData player = SamplePlayer();
    _QPL_PlayerDataA a;
    // Starting from garbage makes the check that Reserved is 0 mean something: the conversion must
    // write that field and not skip it.
    std::memset(&a, 0x77, sizeof a);
    ASSERT_EQ(ConvertPlayerRecordToA(player, &a), 1);
    EXPECT_STREQ(a.PlayerName, "Harriet");
    EXPECT_STREQ(a.PlayerData, "p & q");
    // The sample sets no IP, and an empty record text still becomes a block with an empty string
    // in it.
    EXPECT_STREQ(a.IP, "");
    ASSERT_EQ(a.NumSpecialtyItems, 3u);
    EXPECT_EQ(a.SpecialtyItemIDs[2], 33u);
    EXPECT_EQ(a.Reserved, 0u);
    EXPECT_EQ(ReleasePlayerDataContents(&a, 0), 1);   // the item array goes with it
    EXPECT_EQ(a.SpecialtyItemIDs, nullptr);

    _QPL_PlayerDataW w{};
    ASSERT_EQ(ConvertPlayerRecordToW(player, &w), 1);
    EXPECT_EQ(w.Reserved, 0u);
    EXPECT_EQ(ReleasePlayerDataContents(&w, 0), 1);

    _QPL_PlayerDataExW exW{};
    // The record's own method trusts this Size and needs it beforehand. The structure-to-structure
    // conversion below sets its target's Size itself.
    exW.Size = sizeof exW;
    player.ConvertPlayerRecordsToExW(&exW);
    exW.Reserved = 0;
    _QPL_PlayerDataExA exA{};
    ASSERT_EQ(ConvertPlayerDataExWToExA(&exW, &exA), 1);
    EXPECT_EQ(exA.Size, sizeof exA);
    EXPECT_STREQ(exA.PlayerName, "Harriet");
    EXPECT_EQ(exA.MMGroupRank, 5u);
    EXPECT_EQ(exA.Reserved, 0u);
    ASSERT_EQ(exA.NumSpecialtyItems, 3u);
    // Both structures are released separately further down. A shared array would be given back
    // twice.
    EXPECT_NE(exA.SpecialtyItemIDs, exW.SpecialtyItemIDs);   // duplicated
    _QPL_PlayerDataA fromEx{};
    ASSERT_EQ(ConvertPlayerDataExWToA(&exW, &fromEx), 1);
    EXPECT_EQ(fromEx.TeamID, 1u);
    _QPL_PlayerDataW fromExW{};
    ASSERT_EQ(ConvertPlayerDataExWToW(&exW, &fromExW), 1);
    EXPECT_EQ(std::u16string(fromExW.PlayerData), u"p & q");
    // Four structures were filled and each owns its texts and item array, so each needs its own
    // release before TearDown compares the counts.
    ReleasePlayerDataExContents(&exW, 0);
    ReleasePlayerDataExContents(&exA, 0);
    ReleasePlayerDataContents(&fromEx, 0);
    ReleasePlayerDataContents(&fromExW, 0);
    EXPECT_EQ(ConvertPlayerDataExWToA(nullptr, &fromEx), 0);
}

TEST_F(Structures, PlayerInputRules)
{
    CQPL_PlayerData record = SamplePlayer();
    // The inputs are unsigned as in the caller's structure, and the wanted values are signed as in
    // the record.
    struct Case {
        const char* what;
        uint32_t playerID, teamID, score, victory;
        int32_t wantPlayerID, wantTeamID, wantScore, wantVictory;
    };
    // The rows share one record and their order matters. The second row expects victory 0, not the
    // sample's 3, because the first row has just set it to 0 and all bits set means keep. Its
    // player id is still 501 because neither row gave one.
    const Case cases[] = {
        {"zeros keep ids, set the score and the victory", 0, 0, 0, 0, 501, 1, 0, 0},
        {"all bits keep the victory condition", 0, 4, 9, 0xFFFFFFFFu, 501, 4, 9, 0},
        {"set", 777, 2, 3, 6, 777, 2, 3, 6},
    };
    for (const Case& c : cases) {
        _QPL_PlayerDataA a{};
        a.PlayerID = c.playerID;
        a.TeamID = c.teamID;
        a.Score = c.score;
        a.VictoryCondition = c.victory;
        ASSERT_EQ(ConvertPlayerDataAToRecord(&a, record), 1) << c.what;
        EXPECT_EQ(record.PlayerID, c.wantPlayerID) << c.what;
        EXPECT_EQ(record.TeamID, c.wantTeamID) << c.what;
        EXPECT_EQ(record.Score, c.wantScore) << c.what;
        EXPECT_EQ(record.VictoryCondition, c.wantVictory) << c.what;
        EXPECT_EQ(record.PlayerName, u"Harriet") << c.what;   // a null name keeps it
    }
    // Three ids replace the list; a count with a null array gives none (the list stays).
    const uint32_t ids[] = {5, 6, 7};
    _QPL_PlayerDataW w{};
    w.SpecialtyItemIDs = const_cast<uint32_t*>(ids);
    w.NumSpecialtyItems = 3;
    ASSERT_EQ(ConvertPlayerDataWToRecord(&w, record), 1);
    EXPECT_EQ(record.GetSpecialtyItemIDs(), (std::vector<int32_t>{5, 6, 7}));
    w.SpecialtyItemIDs = nullptr;
    // The large count must not be used without an array behind it: a reader that trusted it would
    // follow a null pointer. The three ids set just before remain.
    w.NumSpecialtyItems = 1000000;
    ASSERT_EQ(ConvertPlayerDataWToRecord(&w, record), 1);
    EXPECT_EQ(record.GetNumSpecialtyItems(), 3u);
    EXPECT_EQ(ConvertPlayerDataWToRecord(nullptr, record), 0);

    // A short ExA input (an exact-size block) leaves the four extended fields.
    const size_t shortSize = offsetof(_QPL_PlayerDataExA, AllyID);
    // Allocated without the four extended fields, so reading AllyID would already leave the block.
    auto* exA = static_cast<_QPL_PlayerDataExA*>(std::malloc(shortSize));
    std::memset(exA, 0, shortSize);
    exA->Size = static_cast<uint32_t>(shortSize);
    exA->PlayerName = T("Hattie");
    ASSERT_EQ(ConvertPlayerDataExAToRecord(exA, record), 1);
    std::free(exA);
    EXPECT_EQ(record.PlayerName, u"Hattie");
    EXPECT_EQ(record.AllyID, 7);
    EXPECT_EQ(record.VictoryStatusID, 2);
    EXPECT_EQ(record.ChampionID, 11);
    EXPECT_EQ(record.MMGroupRank, 5);

    // A null text into ExW stays null.
    _QPL_PlayerDataA plain{};
    plain.PlayerName = T("Abe");
    _QPL_PlayerDataExW exW{};
    ASSERT_EQ(ConvertPlayerDataAToExW(&plain, &exW), 1);
    EXPECT_EQ(std::u16string(exW.PlayerName), u"Abe");
    EXPECT_EQ(exW.IP, nullptr);
    // The narrow source points at a literal and is not released; only the converted copy owns
    // blocks.
    ReleasePlayerDataExContents(&exW, 0);
}

TEST_F(Structures, ConnectionEntriesInEveryFormInTheRecordsOrder)
{
    CQPL_PlayerData player(501);
    // The ids are deliberately out of order. Sorted output would begin with 3, so finding 9 first
    // proves that the order of insertion is kept.
    for (int32_t id : {9, 3, 12}) {
        PlayerConnectionData entry;
        entry.PlayerID = id;
        entry.SetAddress((u"10.0.0." + std::u16string(1, char16_t(u'0' + id % 10))).c_str(), 6000 + id);
        entry.IsPending = id == 3;
        player.AddOrUpdateConnection(entry);
    }
    _QPL_PlayerConnectionDataA* a = nullptr;
    uint32_t count = 0;
    // The type of the pointer selects the form. The call allocates the array, sets the count, and
    // leaves the caller to release both the array and its texts.
    ASSERT_EQ(ConvertPlayerConnections(player, &a, &count), 1);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(a[0].PlayerID, 9u);
    EXPECT_EQ(a[1].PlayerID, 3u);
    EXPECT_EQ(a[1].IsPending, 1u);
    EXPECT_STREQ(a[2].IP, "10.0.0.2");
    EXPECT_EQ(a[2].Port, 6012u);
    EXPECT_EQ(ReleaseConnectionDataArrayA(a, count), 1);

    _QPL_PlayerConnectionDataW* w = nullptr;
    ASSERT_EQ(ConvertPlayerConnections(player, &w, &count), 1);
    EXPECT_EQ(std::u16string(w[0].IP), u"10.0.0.9");
    EXPECT_EQ(ReleaseConnectionDataArrayW(w, count), 1);

    _QPL_PlayerConnectionDataExA* exA = nullptr;
    ASSERT_EQ(ConvertPlayerConnections(player, &exA, &count), 1);
    EXPECT_EQ(exA[2].Size, sizeof exA[2]);
    EXPECT_EQ(exA[2].PlayerID, 12u);
    EXPECT_EQ(ReleaseConnectionDataExArray(exA, count, 1), 1);

    _QPL_PlayerConnectionDataExW* exW = nullptr;
    ASSERT_EQ(ConvertPlayerConnections(player, &exW, &count), 1);
    _QPL_PlayerConnectionDataExA one{};
    // Entry 1 is the one with id 3. The copy has its own address text, so it is released apart
    // from the list it came from.
    ASSERT_EQ(ConvertConnectionDataExWToExA(&exW[1], &one), 1);
    EXPECT_EQ(one.Size, sizeof one);
    EXPECT_STREQ(one.IP, "10.0.0.3");
    EXPECT_EQ(ReleaseConnectionDataExContents(&one, 0), 1);
    _QPL_PlayerConnectionDataW plainW{};
    ASSERT_EQ(ConvertConnectionDataExWToW(&exW[0], &plainW), 1);
    EXPECT_EQ(plainW.Port, 6009u);
    _QPL_PlayerConnectionDataA plainA{};
    ASSERT_EQ(ConvertConnectionDataExWToA(&exW[0], &plainA), 1);
    EXPECT_STREQ(plainA.IP, "10.0.0.9");
    // These two structures live on the stack and own a single block each, the address, so that
    // block is given straight back to the registry.
    BlockRegistry::Release(plainW.IP, "test");
    BlockRegistry::Release(plainA.IP, "test");
    EXPECT_EQ(ReleaseConnectionDataExArray(exW, count, 0), 1);
    EXPECT_EQ(exW[0].IP, nullptr);
    EXPECT_EQ(ReleaseConnectionDataExArray(exW, count, 1), 1);

    CQPL_PlayerData none(4);
    // The pointer still holds the array released just above and the count is still 3. Having no
    // connections is a success that must overwrite both, or the caller would be left with a
    // dangling list.
    ASSERT_EQ(ConvertPlayerConnections(none, &exW, &count), 1);
    EXPECT_EQ(exW, nullptr);
    EXPECT_EQ(count, 0u);
}

// Ownership is three levels deep here: the list, each player's name and connection array, and each
// connection's address. The release has to go inwards first, since giving back an outer block
// would lose the pointers to the inner ones.
TEST_F(Structures, UpdatedPlayersReleaseTheirConnectionsInTheNarrowForm)
{
    auto* players = static_cast<_QPL_Updated_PlayerDataA*>(AllocateArray(2, sizeof(_QPL_Updated_PlayerDataA)));
    for (int i = 0; i < 2; ++i) {
        players[i].PlayerName = NewTextA("p");
        // The release relies on this count to find the addresses; one too small would leave the
        // rest alive.
        players[i].ConnectionCount = 2;
        players[i].Connections =
            static_cast<_QPL_PlayerConnectionDataA*>(AllocateArray(2, sizeof(_QPL_PlayerConnectionDataA)));
        players[i].Connections[0].IP = NewTextA("10.0.0.1");
        players[i].Connections[1].IP = NewTextA("10.0.0.2");
    }
    // This one call must return nine blocks: a name, a connection array and two addresses for each
    // of the two players, plus the list itself, which goes because of the final 1.
    EXPECT_EQ(QPLFreeUpdatedPlayerDataListA(players, 2, 1), 1);
}

} // namespace
