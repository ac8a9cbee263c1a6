// The release functions: the general rule, each row's exceptions, nested arrays, and what a
// caller's bad pointers get (a refusal, never a crash).
#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "client/api/Norvask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Takes the block from the library's own allocator, because the release functions refuse addresses
// that the registry did not hand out. Tests set just the members they care about and still have
// the rest walked on release, so they count on the block coming back zeroed.
template <class T>
T* NewBlock(size_t count = 1)
{
    return static_cast<T*>(AllocateArray(count, sizeof(T)));
}

// The live count before a test is a baseline, so blocks that were already live do not matter. A
// text or array that a release function skips fails the test in TearDown, even where the test body
// makes no check for it.
class Release : public ::testing::Test {
protected:
    void SetUp() override { before_ = BlockRegistry::LiveCount(); }
    // Every block a test made was given back.
    void TearDown() override { EXPECT_EQ(BlockRegistry::LiveCount(), before_); }
    size_t before_ = 0;
};

// Flag 0 releases what the elements point to and clears them, but leaves the array itself. The
// first list lives on the stack and could not be freed anyway; the second is a library block, so
// the test can query it afterwards.
TEST_F(Release, ExtendedListWithFlagZeroKeepsTheCallersArrayAndEachSize)
{
    _QPL_AchievementExA list[3];
    // Text members that are not set below must be null: the release looks at each text pointer,
    // and a leftover value would count as a foreign address.
    std::memset(list, 0, sizeof list);
    for (auto& a : list) {
        a.Size = sizeof a;
        a.Value = NewTextA("10");
        a.AchievementName = NewTextA("First win");
        a.AchievementID = 9;
    }
    // An element with Size 0 is treated as whole, so its texts are released too: the loop after
    // the call expects a null Value in all three elements.
    list[2].Size = 0; // a cleared element gets the full size back
    EXPECT_EQ(QPLFreeAchievementsListExA(list, 3, 0), 1);
    for (const auto& a : list) {
        EXPECT_EQ(a.Size, sizeof a);
        EXPECT_EQ(a.Value, nullptr);
        EXPECT_EQ(a.AchievementID, 0u);
    }

    auto* connections = NewBlock<_QPL_PlayerConnectionDataExW>(2);
    for (int i = 0; i < 2; ++i) {
        connections[i].Size = sizeof connections[i];
        connections[i].IP = NewTextW(u"192.168.0.2");
        connections[i].Port = 5000;
    }
    EXPECT_EQ(QPLFreePlayerConnectionDataListExW(connections, 2, 0), 1);
    EXPECT_EQ(connections[1].Size, sizeof(_QPL_PlayerConnectionDataExW));
    EXPECT_EQ(connections[1].IP, nullptr);
    EXPECT_EQ(connections[1].Port, 0u);
    EXPECT_EQ(BlockRegistry::Query(connections), BlockRegistry::State::Live);
    // The texts went with the first call and their pointers are null, so this call has just the
    // array left to free.
    EXPECT_EQ(QPLFreePlayerConnectionDataListExW(connections, 2, 1), 1);
}

TEST_F(Release, FieldsPastTheDeclaredSizeAreLeftAlone)
{
    _QPL_Response_DataExA data{};
    // The structure claims to end where ResponseCode begins. Message lies before that offset and
    // is released; WebServer lies beyond it and must keep its pointer.
    data.Size = offsetof(_QPL_Response_DataExA, ResponseCode);
    data.Message = NewTextA("ok");
    char* webServer = NewTextA("web-3");
    data.WebServer = webServer;
    EXPECT_EQ(QPLFreeResponseDataExA(&data, 0), 1);
    EXPECT_EQ(data.Message, nullptr);
    EXPECT_EQ(data.WebServer, webServer); // a later version's field: not the caller's to lose
    EXPECT_EQ(data.Size, offsetof(_QPL_Response_DataExA, ResponseCode));
    // WebServer is still a live library block, so it has to be released by hand here. Without this
    // line TearDown would count one block too many.
    EXPECT_EQ(QPLFreeStringA(webServer), 1);
}

// This function takes no flag: it releases the texts, zeroes the structure and does not try to
// free it, which is why a stack structure gets the result 1.
TEST_F(Release, PlainTournamentIsClearedNeverFreed)
{
    _QPL_TournamentDataA t{};
    t.TournamentName = NewTextA("Spring");
    t.ServerAddress = NewTextA("10.1.1.1");
    t.TournamentID = 4;
    EXPECT_EQ(QPLFreeTournamentDataA(&t), 1);
    _QPL_TournamentDataA zero{};
    // Comparing all the bytes catches any field the clearing might miss, not just the three set
    // above.
    EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0);
    EXPECT_EQ(QPLFreeTournamentDataA(&t), 1); // twice is harmless
    EXPECT_EQ(QPLFreeTournamentDataA(nullptr), 0);
}

// For these lists a count below one is a successful call that does nothing: it returns 1 and even
// the array stays. The plain lists in the next test differ, since there a count of 0 still frees
// the array.
TEST_F(Release, FriendsAndChatRoomsWithCountBelowOneReleaseNothing)
{
    auto* friends = NewBlock<_QPL_FriendA>(1);
    friends[0].AccountName = NewTextA("ally");
    EXPECT_EQ(QPLFreeFriendsListA(friends, 0), 1);
    EXPECT_EQ(QPLFreeFriendsListA(friends, -3), 1);
    EXPECT_EQ(BlockRegistry::Query(friends), BlockRegistry::State::Live);
    // The friend's name is still attached at this point. Had an earlier call dropped the pointer
    // without releasing the text, TearDown would find that block left over.
    EXPECT_EQ(QPLFreeFriendsListA(friends, 1), 1);
    EXPECT_EQ(BlockRegistry::Query(friends), BlockRegistry::State::Released);

    auto* rooms = NewBlock<_QPL_ChatRoomExW>(1);
    // Flag 1 asks for the array to be freed, yet the count of 0 wins. The next call can return 1
    // only because the array is still live.
    EXPECT_EQ(QPLFreeChatRoomsListExW(rooms, 0, 1), 1);
    EXPECT_EQ(QPLFreeChatRoomsListExW(rooms, 1, 1), 1);
}

TEST_F(Release, PlainListsWithCountZeroFreeOnlyTheArray)
{
    auto* games = NewBlock<_QPL_GameDataA>(2);
    // No query follows for this array; the count in TearDown is what shows that it was freed.
    EXPECT_EQ(QPLFreeGameDataListA(games, 0), 1);
    EXPECT_EQ(QPLFreeGameDataListA(nullptr, 3), 0);
    EXPECT_EQ(QPLFreeStringW(nullptr), 0);
    EXPECT_EQ(QPLFreeStringA(nullptr), 0);
}

// Builds a tree of thirteen allocations: the save and its name, the game with two texts, the
// player array with a text and an ID array for each of two players, and the file array with a name
// and its data. One call on the root has to find them all.
TEST_F(Release, SavedGameReleasesItsGamePlayersFilesAndTheirData)
{
    auto* save = NewBlock<_QPL_SavedGameDataExW>();
    save->Size = sizeof *save;
    save->Name = NewTextW(u"Ohio gambit");
    save->GameData = NewBlock<_QPL_GameDataExW>();
    save->GameData->Size = sizeof(_QPL_GameDataExW);
    save->GameData->GameName = NewTextW(u"g");
    save->GameData->ServerAddress = NewTextW(u"s");
    save->PlayerCount = 2;
    save->Players = NewBlock<_QPL_PlayerDataExW>(2);
    for (int i = 0; i < 2; ++i) {
        save->Players[i].Size = sizeof(_QPL_PlayerDataExW);
        save->Players[i].PlayerName = NewTextW(u"p");
        save->Players[i].SpecialtyItemIDs = NewBlock<uint32_t>(3);
        save->Players[i].NumSpecialtyItems = 3;
    }
    save->FileCount = 1;
    save->Files = NewBlock<_QPL_FileDataExW>(1);
    save->Files[0].Size = sizeof(_QPL_FileDataExW);
    save->Files[0].FileName = NewTextW(u"save.dat");
    // File data is raw bytes with no element type, so it is allocated directly as 64 elements of
    // one byte.
    save->Files[0].Data = AllocateArray(64, 1);
    save->Files[0].DataSize = 64;
    EXPECT_EQ(QPLFreeSavedGameDataExW(save, 1), 1);
    // TearDown checks that every block went back.
}

// Covers a structure embedded by value (CurrentTitle) beside an array of the same type (MyTitles),
// each with arrays of its own. The elements of MyTitles, TitleTypes and LaunchCommands are left
// without a Size, and their texts must be released all the same.
TEST_F(Release, AccountReleasesItsCurrentTitleAndMyTitles)
{
    auto* account = NewBlock<_QPL_AccountDataExA>();
    account->Size = sizeof *account;
    account->AccountName = NewTextA("me");
    // An empty text is still a block of its own and has to be released like any other.
    account->ReservedText3 = NewTextA("");
    account->CurrentTitle.Size = sizeof(_QPL_TitleDataExA);
    account->CurrentTitle.TitleName = NewTextA("Ballotrix");
    account->CurrentTitle.TitleTypeCount = 1;
    account->CurrentTitle.TitleTypes = NewBlock<_QPL_TitleTypeDataExA>(1);
    account->CurrentTitle.TitleTypes[0].TitleTypeName = NewTextA("ranked");
    account->MyTitleCount = 2;
    account->MyTitles = NewBlock<_QPL_TitleDataExA>(2);
    account->MyTitles[1].LaunchCommandCount = 1;
    account->MyTitles[1].LaunchCommands = NewBlock<_QPL_LaunchCommandExA>(1);
    account->MyTitles[1].LaunchCommands[0].Command = NewTextA("run");
    EXPECT_EQ(QPLFreeAccountDataExA(account, 0), 1);
    // Reading the account here is valid because flag 0 kept its block. The second call, with flag
    // 1, then frees the block itself.
    EXPECT_EQ(account->Size, sizeof *account);
    EXPECT_EQ(account->MyTitles, nullptr);
    EXPECT_EQ(QPLFreeAccountDataExA(account, 1), 1);
}

TEST_F(Release, UpdatedGameReleasesPlayersAndKeepsTheCount)
{
    _QPL_Updated_GameDataA game{};
    game.GameName = NewTextA("g");
    game.PlayerCount = 2;
    game.Players = NewBlock<_QPL_PlayerDataA>(2);
    game.Players[0].PlayerName = NewTextA("a");
    game.Players[1].GameVersion = NewTextA("1.0");
    EXPECT_EQ(QPLFreeUpdatedGameDataA(&game, 0), 1);
    EXPECT_EQ(game.GameName, nullptr);
    // The count stays at 2 although the array is gone, so code that reads a released game must
    // test Players and not rely on PlayerCount.
    EXPECT_EQ(game.PlayerCount, 2u);
    EXPECT_EQ(game.Players, nullptr);

    // A player count of 0: the player pointer is not followed.
    _QPL_PlayerDataA callers{};
    game.Players = &callers;
    // The count has to be reset by hand, since the call above left it at 2. With 2, the stack
    // player would be taken for an array to release.
    game.PlayerCount = 0;
    EXPECT_EQ(QPLFreeUpdatedGameDataA(&game, 0), 1);
    EXPECT_EQ(game.Players, &callers);
}

TEST_F(Release, UpdatedPlayersReleaseTheirConnections)
{
    auto* players = NewBlock<_QPL_Updated_PlayerDataW>(2);
    players[0].PlayerName = NewTextW(u"a");
    players[0].ConnectionCount = 2;
    players[0].Connections = NewBlock<_QPL_PlayerConnectionDataW>(2);
    players[0].Connections[1].IP = NewTextW(u"10.0.0.9");
    // The second player has no texts or connections, just a number, which shows that clearing
    // reaches elements with nothing to release.
    players[1].TeamID = 3;
    EXPECT_EQ(QPLFreeUpdatedPlayerDataListW(players, 2, 0), 1);
    EXPECT_EQ(players[0].Connections, nullptr);
    EXPECT_EQ(players[1].TeamID, 0u);
    // A count of 0 is refused here with 0, even with flag 1, while the friends and chat room lists
    // answer 1. The array survives the refusal, so the next call can free it.
    EXPECT_EQ(QPLFreeUpdatedPlayerDataListW(players, 0, 1), 0);
    EXPECT_EQ(QPLFreeUpdatedPlayerDataListW(players, 2, 1), 1);
}

TEST_F(Release, OnlineStatusWithFlagZeroZeroesBothFields)
{
    _QPL_OnlineStatusA status{3, NewTextA("away")};
    EXPECT_EQ(QPLFreeOnlineStatusMessageA(&status, 0), 1);
    // The number is cleared along with the pointer: it goes from 3 to 0.
    EXPECT_EQ(status.OnlineStatus, 0);
    EXPECT_EQ(status.StatusMessage, nullptr);
}

// The function takes the address of the caller's pointer, so that it can null it once the array is
// gone. A repeated call then sees null and returns 0 instead of meeting a released address.
TEST_F(Release, UserListNullsTheCallersPointer)
{
    auto** names = NewBlock<char*>(2);
    names[0] = NewTextA("x");
    names[1] = NewTextA("y");
    char** list = names;
    // A refused count leaves the list as it was; the call with count 2 below still finds both
    // names.
    EXPECT_EQ(QPLFreeIRCUserListA(&list, 0), 0);
    EXPECT_EQ(QPLFreeIRCUserListA(nullptr, 2), 0);
    EXPECT_EQ(QPLFreeIRCUserListA(&list, 2), 1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(QPLFreeIRCUserListA(&list, 2), 0);
}

TEST_F(Release, DownloadedBlockPointerIsNulledEvenForABlockThePoolNeverGaveOut)
{
    char mine[16] = "not a download";
    void* block = mine;
    // The pointer is nulled even though the block was not released, so a caller loses its only
    // handle to a foreign block unless it keeps another, as this test does with its array.
    QPLFreeDownloadedBlock(&block); // the pool logs it and keeps it
    EXPECT_EQ(block, nullptr);
    EXPECT_STREQ(mine, "not a download");
    // By now the pointer holds null. This call and the next cover both kinds of null: a null block
    // and a null address of the block.
    QPLFreeDownloadedBlock(&block);
    QPLFreeDownloadedBlock(nullptr);
}

// A foreign pointer makes a call return 0, but what the library owns in the same structure may
// already be released by then. Each part below therefore checks the state after the refusal and
// then that the call succeeds once the foreign pointer is removed.
TEST_F(Release, SecondReleaseAndForeignPointersAreRefused)
{
    auto* game = NewBlock<_QPL_GameDataExA>();
    game->Size = sizeof *game;
    game->GameName = NewTextA("g");
    EXPECT_EQ(QPLFreeGameDataExA(game, 1), 1);
    EXPECT_EQ(QPLFreeGameDataExA(game, 1), 0);
    EXPECT_EQ(QPLFreeGameDataExA(game, 0), 0); // its memory is gone: not even read

    char* text = NewTextA("t");
    EXPECT_EQ(QPLFreeStringA(text), 1);
    EXPECT_EQ(QPLFreeStringA(text), 0);

    // Memory from malloc is unknown to the registry. This one text plays the foreign pointer in
    // each case below, so it must stay intact until the std::free at the end.
    char* mine = static_cast<char*>(std::malloc(8));
    std::strcpy(mine, "mine");
    EXPECT_EQ(QPLFreeStringA(mine), 0);
    _QPL_GameDataA stack{};
    stack.GameName = mine;
    EXPECT_EQ(QPLFreeGameDataA(&stack), 0); // always freed, but not ours: untouched
    EXPECT_EQ(stack.GameName, mine);
    _QPL_GameDataExA own{};
    own.Size = sizeof own;
    own.GameName = mine;
    own.Password = NewTextA("library");
    own.ServerPort = 7;
    EXPECT_EQ(QPLFreeGameDataExA(&own, 0), 0); // a field the library never handed out
    EXPECT_EQ(own.GameName, mine);
    EXPECT_EQ(own.Password, nullptr); // the library's text of the same call is released
    EXPECT_EQ(own.ServerPort, 7u);    // and the structure is not cleared
    EXPECT_STREQ(mine, "mine");
    // With the foreign pointer gone the same call completes: it returns 1 and now clears the
    // structure, so ServerPort drops from 7 to 0.
    own.GameName = nullptr;
    EXPECT_EQ(QPLFreeGameDataExA(&own, 0), 1);
    EXPECT_EQ(own.ServerPort, 0u);

    // Deeper down: an element of a nested array, and an entry of a user list.
    auto* saved = NewBlock<_QPL_SavedGameDataExA>();
    saved->Size = sizeof *saved;
    saved->PlayerCount = 2;
    saved->Players = NewBlock<_QPL_PlayerDataExA>(2);
    saved->Players[0].PlayerName = NewTextA("p0");
    saved->Players[1].PlayerName = mine;
    // One foreign text inside a nested array is enough to keep the outer block, although flag 1
    // asked for it to be freed. The first player's text is released nevertheless.
    EXPECT_EQ(QPLFreeSavedGameDataExA(saved, 1), 0);
    EXPECT_EQ(BlockRegistry::Query(saved), BlockRegistry::State::Live);
    EXPECT_EQ(saved->Players[0].PlayerName, nullptr);
    EXPECT_EQ(saved->Players[1].PlayerName, mine);
    saved->Players[1].PlayerName = nullptr;
    EXPECT_EQ(QPLFreeSavedGameDataExA(saved, 1), 1);

    auto** users = NewBlock<char*>(2);
    users[0] = NewTextA("nick");
    users[1] = mine;
    EXPECT_EQ(QPLFreeIRCUserListA(&users, 2), 0);
    // An assertion that stops the test, because the next lines read through the pointer. On
    // refusal the list pointer is kept; it is nulled only when the whole release succeeds, as the
    // last call shows.
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users[0], nullptr);
    EXPECT_EQ(users[1], mine);
    users[1] = nullptr;
    EXPECT_EQ(QPLFreeIRCUserListA(&users, 2), 1);
    EXPECT_EQ(users, nullptr);
    EXPECT_STREQ(mine, "mine"); // the foreign text was never freed
    std::free(mine);
}

TEST_F(Release, CountsLargerThanTheArrayAreCutToIt)
{
    auto* teams = NewBlock<_QPL_TeamDataExW>(2);
    teams[1].TeamName = NewTextW(u"blue");
    // The block holds two teams, so the walk must stop after two however large the count is; going
    // on to 1000000 would read far past the end.
    EXPECT_EQ(QPLFreeTeamDataListExW(teams, 1000000, 0), 1);
    EXPECT_EQ(teams[1].TeamName, nullptr);
    EXPECT_EQ(QPLFreeTeamDataListExW(teams, 2, 1), 1);

    auto* message = NewBlock<_QPL_MessageDataA>();
    // The same cut applies to a count stored inside a structure: 500 is claimed and one message
    // exists. That message's author name must still be released, which TearDown confirms.
    message->MessageCount = 500;
    message->Messages = NewBlock<_QPL_MessageA>(1);
    message->Messages[0].Author.AccountName = NewTextA("author");
    EXPECT_EQ(QPLFreeMessageDataA(message), 1);
}

} // namespace

namespace {

// The record of released addresses is bounded: the latest releases are known as such, whatever
// came before, however many blocks a caller goes through; an address handed out again is live.
TEST_F(Release, TheLatestReleasesAreKnownAndTheRecordStaysBounded)
{
    // Sixteen releases more than the record can hold push out the sixteen oldest. Blocks 0 to 15
    // are forgotten and block 16 is the oldest one still remembered, which the queries below check
    // on both sides of the border.
    const size_t count = BlockRegistry::kReleasedWindow + 16;
    std::vector<void*> blocks(count);
    for (void*& block : blocks) block = BlockRegistry::Allocate(1);   // all live at once: distinct addresses
    for (void* block : blocks) ASSERT_TRUE(BlockRegistry::Release(block, "test"));
    EXPECT_EQ(BlockRegistry::Query(blocks.front()), BlockRegistry::State::Unknown);
    EXPECT_EQ(BlockRegistry::Query(blocks[15]), BlockRegistry::State::Unknown);
    EXPECT_EQ(BlockRegistry::Query(blocks[16]), BlockRegistry::State::Released);
    EXPECT_EQ(BlockRegistry::Query(blocks.back()), BlockRegistry::State::Released);
    EXPECT_FALSE(BlockRegistry::Release(blocks.back(), "test"));   // a second release is refused

    // The allocator may or may not return one of the addresses released above. The expectations
    // hold either way: the block is Live now and Released after the next call.
    void* again = BlockRegistry::Allocate(1);
    EXPECT_EQ(BlockRegistry::Query(again), BlockRegistry::State::Live);
    ASSERT_TRUE(BlockRegistry::Release(again, "test"));
    EXPECT_EQ(BlockRegistry::Query(again), BlockRegistry::State::Released);
}

} // namespace
