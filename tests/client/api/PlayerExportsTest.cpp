// The user, the characters and the current game's players through the exports, against the
// HTTPS test service: empty-player answers, the local update and its refusals, connection entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ExportSession.h"
#include "client/api/Norvask.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/PlayerConnectionData.h"

using namespace exporttest;

namespace {

// Runs the exports against the client that the ExportSession fixture provides, and checks both
// what is handed out and what the client keeps. State is set up through the exports or straight on
// client->Characters() and client->CurrentGame(), then read back, often in the other text width.
// What an export hands out goes to its matching release export before Leaked() is compared with 0,
// and an empty Sent() shows that the calls were answered without a request. The last test takes
// the client away and therefore stands outside the fixture.
class PlayerExports : public ExportSession {};

// The values a look-up that finds nobody answers.
template <class S>
void ExpectEmptyPlayer(const S& p)
{
    // Id 0 is what tells a caller that nobody was found. The fields below hold non-zero values
    // even then, so a structure that was merely zeroed would fail here.
    EXPECT_EQ(p.PlayerID, 0u);
    EXPECT_EQ(p.Port, 6112u);
    EXPECT_EQ(p.Default, 1u);
    EXPECT_EQ(p.IsConnected, 1u);
    EXPECT_EQ(p.VictoryCondition, 0xFFFFFFFFu);
}

TEST_F(PlayerExports, UserAndCharactersInEveryForm)
{
    const int32_t user = QPLGetUserPlayerID();
    ASSERT_NE(user, 0);
    EXPECT_EQ(QPLGetUserAccountID(), accountID);
    EXPECT_EQ(QPLIsHostPlayer(), 0) << "no game is current, the user is no host";

    _QPL_PlayerDataA* me = nullptr;
    ASSERT_EQ(QPLGetUserPlayerDataA(&me), 1);
    EXPECT_EQ(Str(me->PlayerName), "Harriet");
    EXPECT_EQ(static_cast<int32_t>(me->PlayerID), user);
    QPLFreePlayerDataA(me);

    _QPL_PlayerDataExW* list = nullptr;
    // Starts at a wrong value, so the 1 checked below must have been written by the export.
    uint32_t count = 9;
    ASSERT_EQ(QPLGetCharacterDataExW(&list, &count), 1);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].Size, sizeof(_QPL_PlayerDataExW));
    EXPECT_EQ(Narrow(list[0].PlayerName), "Harriet");
    QPLFreePlayerDataListExW(list, count, 1);

    _QPL_PlayerDataExA* byID = nullptr;
    ASSERT_EQ(QPLGetCharacterDataByIDExA(static_cast<uint32_t>(user), &byID), 1);
    EXPECT_EQ(Str(byID->PlayerName), "Harriet");
    QPLFreePlayerDataExA(byID, 1);

    // The answer is the id of the active character, not a success flag, so a caller learns of a
    // failed choice by comparing ids.
    EXPECT_EQ(QPLSelectCharacterByID(999999), user) << "an unknown id keeps the active character";
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(PlayerExports, NoCharactersGiveNothingAndTheEmptyPlayer)
{
    // The list and the active id are separate state, and both must go for the client to have no
    // user.
    client->Characters().clear();
    client->SetPlayerID(0);
    // A non-null start value that is not dereferenced here: finding null afterwards proves that
    // the export wrote the out pointer on failure.
    _QPL_PlayerDataA* list = reinterpret_cast<_QPL_PlayerDataA*>(this);
    uint32_t count = 5;
    EXPECT_EQ(QPLGetCharacterDataA(&list, &count), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(QPLIsHostPlayer(), 1) << "no character and no game: both ids are 0";

    _QPL_PlayerDataW* me = nullptr;
    // Unlike the list form above, the single look-up succeeds with nobody there. It hands out a
    // structure holding the empty player, which has to be released like any other.
    ASSERT_EQ(QPLGetUserPlayerDataW(&me), 1);
    ExpectEmptyPlayer(*me);
    EXPECT_EQ(Narrow(me->PlayerName), "");
    QPLFreePlayerDataW(me);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(PlayerExports, GamePlayersByIdAndAsList)
{
    _QPL_PlayerDataA* none = nullptr;
    ASSERT_EQ(QPLGetPlayerDataA(424242, &none), 1);
    ExpectEmptyPlayer(*none);
    EXPECT_EQ(Str(none->PlayerName), "");
    QPLFreePlayerDataA(none);

    _QPL_PlayerDataExA* list = nullptr;
    uint32_t count = 0;
    // Asked after the failed look-up of 424242, so it also shows that an unknown id leaves no
    // record in the game.
    EXPECT_EQ(QPLGetPlayerDataListExA(&list, &count), 0) << "the game holds nobody yet";

    // The user's own id brings the user's character into the game.
    const uint32_t user = static_cast<uint32_t>(QPLGetUserPlayerID());
    _QPL_PlayerDataW* me = nullptr;
    ASSERT_EQ(QPLGetPlayerDataW(user, &me), 1);
    EXPECT_EQ(Narrow(me->PlayerName), "Harriet");
    QPLFreePlayerDataW(me);
    // The same call answered 0 before; the look-up by the user's id in between is what made the
    // difference.
    ASSERT_EQ(QPLGetPlayerDataListExA(&list, &count), 1);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].Size, sizeof(_QPL_PlayerDataExA));
    EXPECT_EQ(list[0].PlayerID, user);
    QPLFreePlayerDataListExA(list, count, 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(PlayerExports, LocalUpdateStoresAndSendsNothing)
{
    _QPL_PlayerDataA in{};
    char name[] = "Rival";
    in.PlayerName = name;
    // The two refusals take turns: first a good name with id 0, then a good id with no name. Each
    // field is thus shown to be required by itself.
    in.PlayerID = 0;
    // The refusal text is looked for on stderr with this variable set. Both calls must lie between
    // the start and the end of the capture, and the variable is cleared afterwards so that later
    // tests do not inherit it.
    setenv("BX_DEBUG_OUTPUT", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(QPLUpdatePlayerDataA(&in), 0);
    in.PlayerID = 77;
    in.PlayerName = nullptr;
    EXPECT_EQ(QPLUpdatePlayerDataA(&in), 0);
    const std::string lines = testing::internal::GetCapturedStderr();
    unsetenv("BX_DEBUG_OUTPUT");
    EXPECT_NE(lines.find("QPLUpdatePlayerData: player data passed in is not valid. PlayerName: Rival"),
              std::string::npos) << lines;
    EXPECT_NE(lines.find("PlayerName: null"), std::string::npos) << lines;

    in.PlayerName = name;
    in.TeamID = 3;
    // Player 77 was not in the game, so this update adds it; the look-up below finds it under that
    // id.
    EXPECT_EQ(QPLUpdatePlayerDataA(&in), 1);
    EXPECT_TRUE(Sent().empty());
    _QPL_PlayerDataExW* got = nullptr;
    ASSERT_EQ(QPLGetPlayerDataExW(77, &got), 1);
    EXPECT_EQ(Narrow(got->PlayerName), "Rival");
    EXPECT_EQ(got->TeamID, 3u);
    QPLFreePlayerDataExW(got, 1);

    // An extended structure too short to hold the id and name is refused, not read past.
    _QPL_PlayerDataExW shortOne{};
    // With 8-byte pointers this is 4 + 8 = 12 bytes. Name and id are both filled in below, so only
    // Size can be the reason for the refusal.
    shortOne.Size = sizeof(uint32_t) + sizeof(shortOne.PlayerName);
    char16_t wide[] = u"Rival";
    shortOne.PlayerName = wide;
    shortOne.PlayerID = 77;
    EXPECT_EQ(QPLUpdatePlayerDataExW(&shortOne), 0);
    shortOne.Size = sizeof(shortOne);
    // Differs from the 3 stored earlier, so the check below cannot pass on the old value.
    shortOne.TeamID = 5;
    EXPECT_EQ(QPLUpdatePlayerDataExW(&shortOne), 1);
    EXPECT_EQ(client->CurrentGame().GetPlayerDataByID(77, 0).TeamID, 5);
    EXPECT_EQ(QPLUpdatePlayerDataW(nullptr), 0);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(PlayerExports, ConnectionEntriesOfAGamePlayer)
{
    _QPL_PlayerConnectionDataW* array = reinterpret_cast<_QPL_PlayerConnectionDataW*>(this);
    uint32_t count = 4;
    EXPECT_EQ(QPLGetConnectionDataW(55, &array, &count), 0) << "not in the game";
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(QPLGetConnectionDataW(55, nullptr, &count), 0);

    CQPL_PlayerData player(55);
    player.PlayerName = u"Peer";
    client->CurrentGame().AddPlayer(player);
    // A player without connections is a success with a null array, while a player outside the game
    // answered 0 above. Callers must not take 1 to mean that the array can be read.
    EXPECT_EQ(QPLGetConnectionDataW(55, &array, &count), 1);
    EXPECT_EQ(array, nullptr);

    PlayerConnectionData a;
    a.PlayerID = 66;
    a.SetAddress(u"10.0.0.2", 6200);
    PlayerConnectionData b;
    b.PlayerID = 67;
    b.SetAddress(u"10.0.0.3", 6201);
    // The entry is added through what the look-up returns, and it must reach the game's own
    // record: the export below reads it from there.
    client->CurrentGame().GetPlayerDataByID(55, 0).AddOrUpdateConnection(a);
    client->CurrentGame().GetPlayerDataByID(55, 0).AddOrUpdateConnection(b);
    _QPL_PlayerConnectionDataExA* ex = nullptr;
    ASSERT_EQ(QPLGetConnectionDataExA(55, &ex, &count), 1);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(ex[0].Size, sizeof(_QPL_PlayerConnectionDataExA));
    // Entry 1 is the one added second, so the order of adding is kept.
    EXPECT_EQ(ex[1].PlayerID, 67u);
    EXPECT_EQ(Str(ex[1].IP), "10.0.0.3");
    EXPECT_EQ(ex[1].Port, 6201u);
    QPLFreePlayerConnectionDataListExA(ex, count, 1);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(PlayerExports, ComputerPlayersAndProperties)
{
    _QPL_PlayerDataA bot{};
    char name[] = "Bot";
    bot.PlayerName = name;
    // The id is still 0 here, which the ordinary update refuses; computer players are told apart
    // by name. The AIPlayer value of 1 seen below comes from the export, as only the name was
    // filled in.
    EXPECT_EQ(QPLAddAIPlayerA(&bot), 1);
    EXPECT_EQ(QPLAddAIPlayerA(&bot), 0) << "one name, one player";
    EXPECT_EQ(client->CurrentGame().GetPlayerDataByName(u"Bot").AIPlayer, 1);
    bot.TeamID = 4;
    EXPECT_EQ(QPLUpdateAIPlayerA(&bot), 1);
    EXPECT_EQ(client->CurrentGame().GetPlayerDataByName(u"Bot").TeamID, 4);
    EXPECT_EQ(QPLRemoveAIPlayerW(u"bot"), 0) << "names compare exactly";
    EXPECT_EQ(QPLRemoveAIPlayerW(u"Bot"), 1);

    const uint32_t user = static_cast<uint32_t>(QPLGetUserPlayerID());
    EXPECT_EQ(QPLUpdatePlayerDataBooleanPropertyA(0, "IsConnected", 1), 1);
    // Id 0 stands for the user here. The call answers 1 although 2 is stored as 0, and because 1
    // was passed just before, the 0 read below stems from this call.
    EXPECT_EQ(QPLUpdatePlayerDataBooleanPropertyA(0, "IsConnected", 2), 1);
    EXPECT_EQ(client->CurrentGame().GetPlayerDataByID(static_cast<int32_t>(user), 0).IsConnected, 0)
        << "2 is no truth value";
    EXPECT_EQ(QPLUpdatePlayerDataIntPropertyW(user, u"TeamScore", 12), 1);
    EXPECT_EQ(client->FindCharacterById(static_cast<int32_t>(user)).TeamScore, 12) << "mirrored in the character";
    EXPECT_EQ(QPLUpdatePlayerDataStringPropertyA(user, "NoSuchProperty", "x"), 0);
    EXPECT_EQ(QPLUpdatePlayerDataStringPropertyA(user, nullptr, "x"), 0);
    EXPECT_EQ(QPLUpdatePlayerDataFloatPropertyA(user, "", 1.5), 0);
    EXPECT_EQ(QPLSelectCharacterByNameA("Nobody"), static_cast<int32_t>(user));
    EXPECT_TRUE(Sent().empty());
}

TEST(PlayerExportsWithoutClient, AnswerZeroAndWriteNullOuts)
{
    SetQPLClient(nullptr);
    EXPECT_EQ(QPLGetUserPlayerID(), 0);
    // The same export answers 1 when a client exists and both ids are 0, so this 0 comes from the
    // missing client.
    EXPECT_EQ(QPLIsHostPlayer(), 0);
    _QPL_PlayerDataA* one = nullptr;
    EXPECT_EQ(QPLGetPlayerDataA(1, &one), 0);
    EXPECT_EQ(one, nullptr);
    _QPL_PlayerDataW* list = reinterpret_cast<_QPL_PlayerDataW*>(&one);
    uint32_t count = 3;
    EXPECT_EQ(QPLGetPlayerDataListW(&list, &count), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0u);
}

} // namespace
