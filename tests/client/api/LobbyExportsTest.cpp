// The lobby through the exports against the HTTPS test service: the games list, the current game
// read and changed locally, one game fetched, creating and joining in every form, the quick match,
// the server list and the game control of host and guest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "LobbyExportSession.h"
#include "client/api/LobbyRandom.h"
#include "client/api/Norvask.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"

using namespace exporttest;
using lobbytest::LobbyExports;

namespace {

// Drives the exported lobby functions through a logged-in client and checks the results from
// several sides: the structure handed back, a copy of the current game from Current(), and the
// request the service received, through Element() and Sent(). Sent() also empties its record, so a
// bare call to it marks the point from which later requests count. Structures and strings an
// export returns are released with the free function of the same form before Leaked() is expected
// to be 0. Out pointers are often preset to the fixture's own address, which shows whether a call
// wrote to them.
TEST_F(LobbyExports, EmptyListFilterAndRefreshFrequency)
{
    EXPECT_EQ(QPLGetRefreshAvailableGamesListFrequency(), 30) << "no list asked for yet";
    // A non-null start value and a count of 7 prove that the call itself writes null and 0 for an
    // empty list.
    _QPL_GameDataExA* list = reinterpret_cast<_QPL_GameDataExA*>(this);
    uint32_t count = 7;
    ASSERT_EQ(QPLGetAvailableGamesListExA(&list, &count), 1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(QPLFreeGameDataListExA(list, count, 1), 0);
    EXPECT_EQ(QPLGetAvailableGamesListExA(nullptr, &count), 0);
    EXPECT_EQ(QPLGetAvailableGamesListExA(&list, nullptr), 0);

    _QPL_GameDataA* plain = nullptr;
    // 7 and 4 lie above 3 and go out as "0"; 2 goes out unchanged. The lists are empty, so there
    // is nothing to free between rounds.
    for (uint32_t filter : {7u, 4u, 2u}) {
        ASSERT_EQ(QPLGetAvailableGamesListFilteredA(&plain, &count, filter), 1);
        EXPECT_EQ(Element("GetAvailableGames", "GameStatus"), filter > 3 ? "0" : std::to_string(filter));
    }
    EXPECT_EQ(QPLGetRefreshAvailableGamesListFrequency(), 30) << "the reply named no title of ours";

    Json::Value seed, title;
    title["TitleID"] = 77;
    title["TitleName"] = "Ballotrix";
    title["GetAvailableGamesFrequency"] = 12;
    seed["title_configuration"]["Titles"].append(title);
    service.control("seed", seed);
    // The new frequency is already on the service, but a null out pointer is refused before any
    // request, so the client still holds 30. The valid call further down brings the 12.
    ASSERT_EQ(QPLGetAvailableGamesListW(nullptr, &count), 0);
    EXPECT_EQ(QPLGetRefreshAvailableGamesListFrequency(), 30) << "a refused call asks nothing";
    _QPL_GameDataW* wide = nullptr;
    ASSERT_EQ(QPLGetAvailableGamesListW(&wide, &count), 1);
    EXPECT_EQ(QPLGetRefreshAvailableGamesListFrequency(), 12);
    EXPECT_EQ(Leaked(), 0u);
}

// The same three games are read in four forms. The exports answer in seeding order, which the
// fixed indexes below rely on.
TEST_F(LobbyExports, ListInEveryFormWithSizesSet)
{
    const int32_t other = OtherPlayer("osgood", "Osgood");
    OpenGame("First", other);
    // The markup characters must survive the trip through XML, and 6 players sets this game apart
    // from the default of 4.
    OpenGame("Second & <2>", other, 6);
    OpenGame("Third", other);

    _QPL_GameDataA* a = nullptr;
    _QPL_GameDataW* w = nullptr;
    _QPL_GameDataExA* exA = nullptr;
    _QPL_GameDataExW* exW = nullptr;
    uint32_t na = 0, nw = 0, nexa = 0, nexw = 0;
    ASSERT_EQ(QPLGetAvailableGamesListA(&a, &na), 1);
    ASSERT_EQ(QPLGetAvailableGamesListW(&w, &nw), 1);
    ASSERT_EQ(QPLGetAvailableGamesListExA(&exA, &nexa), 1);
    ASSERT_EQ(QPLGetAvailableGamesListExW(&exW, &nexw), 1);
    ASSERT_EQ(na, 3u);
    ASSERT_EQ(nw, 3u);
    ASSERT_EQ(nexa, 3u);
    ASSERT_EQ(nexw, 3u);
    EXPECT_EQ(Str(a[1].GameName), "Second & <2>");
    EXPECT_EQ(a[1].MaxPlayers, 6u);
    EXPECT_EQ(Narrow(w[2].GameName), "Third");
    // Size exists in the extended forms, where it must hold the full native size. Matching ids
    // show that the forms describe the same games.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(exA[i].Size, sizeof(_QPL_GameDataExA));
        EXPECT_EQ(exW[i].Size, sizeof(_QPL_GameDataExW));
        EXPECT_NE(exA[i].GameID, 0u);
        EXPECT_EQ(exA[i].GameID, exW[i].GameID);
        EXPECT_EQ(exA[i].GameID, a[i].GameID);
    }
    // A GUID in text form is 32 hex digits and 4 hyphens.
    EXPECT_EQ(Str(exA[0].GameGUID).size(), 36u);
    EXPECT_EQ(QPLFreeGameDataListA(a, na), 1);
    EXPECT_EQ(QPLFreeGameDataListW(w, nw), 1);
    EXPECT_EQ(QPLFreeGameDataListExA(exA, nexa, 1), 1);
    EXPECT_EQ(QPLFreeGameDataListExW(exW, nexw, 1), 1);
    EXPECT_EQ(Leaked(), 0u);
}

// Follows one current game through a run of local changes, so later expectations depend on earlier
// calls.
TEST_F(LobbyExports, CurrentGameLocalUpdatesAndProperties)
{
    EXPECT_EQ(QPLGetUpdateFrequencyInSeconds(), 20);
    EXPECT_EQ(QPLGetGameDataA(nullptr), 0);
    EXPECT_EQ(QPLUpdateGameDataA(nullptr), 0);
    EXPECT_EQ(QPLUpdateGameDataExW(nullptr), 0);

    // Zeroing leaves the unset text pointers null.
    _QPL_GameDataA in{};
    char name[] = "Campaign night";
    in.GameName = name;
    in.MaxPlayers = 5;
    in.UpdateFrequency = 15;
    in.Ranked = 0;
    ASSERT_EQ(QPLUpdateGameDataA(&in), 1);
    // The structure's 15 replaces the default of 20 read at the start.
    EXPECT_EQ(QPLGetUpdateFrequencyInSeconds(), 15);

    // The answer tells whether the name is known, not whether a value was stored: MaxPlayers stays
    // at the 5 set above.
    EXPECT_EQ(QPLUpdateGameDataIntPropertyA("MaxPlayers", 0), 1) << "a known name answers 1 even when 0 is not stored";
    EXPECT_EQ(Current().MaxPlayers, 5);
    EXPECT_EQ(QPLUpdateGameDataIntPropertyW(u"maxplayers", 8), 1) << "names are matched without case";
    EXPECT_EQ(Current().MaxPlayers, 8);
    EXPECT_EQ(QPLUpdateGameDataStringPropertyA("NoSuchProperty", "x"), 0);
    EXPECT_EQ(QPLUpdateGameDataStringPropertyA("", "x"), 0);
    EXPECT_EQ(QPLUpdateGameDataStringPropertyA(nullptr, "x"), 0);
    // An overlong name is treated like an unknown one, whereas the 100000-unit value below is
    // stored whole.
    EXPECT_EQ(QPLUpdateGameDataStringPropertyW(std::u16string(5000, u'N').c_str(), u"x"), 0);
    EXPECT_EQ(QPLUpdateGameDataStringPropertyA("MapName", "Ohio"), 1);
    EXPECT_EQ(QPLUpdateGameDataStringPropertyA("MapName", ""), 1) << "an empty text stores nothing";
    EXPECT_EQ(Current().MapName, u"Ohio");
    EXPECT_EQ(QPLUpdateGameDataStringPropertyW(u"MapName", std::u16string(100000, u'm').c_str()), 1);
    EXPECT_EQ(Current().MapName.size(), 100000u);

    // The value is not simply tested for nonzero: 2 stores 0, while 10 and 19 store 1. The order
    // matters too: 2 follows 10 and 0 follows 1, so Ranked has to fall from 1 to 0 each time,
    // proving that a false value is stored, unlike a zero integer.
    for (const auto& [value, expected] : std::vector<std::pair<uint32_t, int32_t>>{
             {10, 1}, {2, 0}, {1, 1}, {0, 0}, {19, 1}}) {
        ASSERT_EQ(QPLUpdateGameDataBooleanPropertyA("Ranked", value), 1);
        EXPECT_EQ(Current().Ranked, expected) << value;
    }
    // 7.25 is exact in binary, so narrowing it to float loses nothing.
    EXPECT_EQ(QPLUpdateGameDataFloatPropertyW(u"MinimumGameTime", 7.25), 1);
    EXPECT_FLOAT_EQ(Current().MinimumGameTime, 7.25f);
    // 1e300 is far beyond the range of float; the test asks that the call accepts it and does not
    // check what is stored.
    EXPECT_EQ(QPLUpdateGameDataFloatPropertyA("MinimumGameTime", 1e300), 1);
    // The value is 4294967301, too large for 32 bits. Just the acceptance is checked.
    EXPECT_EQ(QPLUpdateGameDataInt64PropertyA("TitleMapID", 4294967296LL + 5), 1);
    EXPECT_EQ(QPLUpdateGameDataInt64PropertyA("TitleTypeID", 0), 1);
    EXPECT_EQ(Current().TitleTypeID, 0) << "0 is not stored";
    EXPECT_EQ(QPLUpdateGameDataStringPropertyA("HostAllyID", "4"), 1) << "accepted, nothing stored";

    _QPL_GameDataExW* out = nullptr;
    // The structure must show the last stored values: 8 from the property call and 15 from the
    // first update.
    ASSERT_EQ(QPLGetGameDataExW(&out), 1);
    EXPECT_EQ(out->Size, sizeof(_QPL_GameDataExW));
    EXPECT_EQ(Narrow(out->GameName), "Campaign night");
    EXPECT_EQ(out->MaxPlayers, 8u);
    EXPECT_EQ(out->UpdateFrequency, 15u);
    EXPECT_EQ(QPLFreeGameDataExW(out, 1), 1);
    _QPL_GameDataW* plain = nullptr;
    ASSERT_EQ(QPLGetGameDataW(&plain), 1);
    EXPECT_EQ(plain->MaxPlayers, 8u);
    EXPECT_EQ(QPLFreeGameDataW(plain), 1);
    EXPECT_TRUE(Sent().empty()) << "local exports send nothing";
    EXPECT_EQ(Leaked(), 0u);
}

// Writes the current game as XML, fetches another game's XML, then loads the first text back into
// an emptied game.
TEST_F(LobbyExports, XmlOfTheCurrentGameAndBack)
{
    char* xml = reinterpret_cast<char*>(this);
    uint32_t length = 5;
    // Id 0 asks for the current game, and there is none before the create below.
    EXPECT_EQ(QPLGetGameDataAsXMLA(0, &xml, &length), 0) << "no game joined yet";
    EXPECT_EQ(QPLGetGameDataAsXMLA(0, &xml, nullptr), 0);
    EXPECT_EQ(QPLUpdateGameDataFromXMLA(nullptr), 0);
    EXPECT_EQ(QPLUpdateGameDataFromXMLA(""), 0);
    EXPECT_EQ(QPLUpdateGameDataFromXMLW(u"<QPLGameData><GameInfo>"), 0) << "a cut document changes nothing";

    _QPL_GameDataA in{};
    char name[] = "Xml & friends";
    in.GameName = name;
    ASSERT_EQ(QPLCreateGameA(&in), 1);
    // A copy, so it can still be compared after the current game is reset.
    const CQPL_GameData created = Current();
    ASSERT_NE(created.GameID, 0);
    // Drops the requests made by the create, so the empty check further down covers just the XML
    // calls.
    Sent();
    xml = nullptr;
    ASSERT_EQ(QPLGetGameDataAsXMLA(0, &xml, &length), 1);
    ASSERT_NE(xml, nullptr);
    // The length leaves out the terminator; for the wide form it counts 16-bit units, not bytes.
    EXPECT_EQ(length, std::strlen(xml));
    const std::string text = xml;
    EXPECT_NE(text.find("Xml & friends"), std::string::npos) << text;
    EXPECT_NE(text.find(clienttest::Narrow(created.GameGUID)), std::string::npos) << text;

    char16_t* wide = nullptr;
    uint32_t units = 0;
    // Naming the current game by its own id works like 0 and needs no request.
    ASSERT_EQ(QPLGetGameDataAsXMLW(static_cast<uint32_t>(created.GameID), &wide, &units), 1);
    EXPECT_EQ(units, std::char_traits<char16_t>::length(wide));
    EXPECT_TRUE(Sent().empty()) << "the current game is written without a request";

    // Another game is fetched; the current game stays.
    const uint32_t other = OpenGame("Elsewhere", OtherPlayer("osgood", "Osgood"));
    char* otherXml = nullptr;
    ASSERT_EQ(QPLGetGameDataAsXMLA(other, &otherXml, &length), 1);
    EXPECT_NE(std::string(otherXml).find("Elsewhere"), std::string::npos);
    // One request is enough for a foreign game. Seeding the player and the game goes straight to
    // the service and does not appear here.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GetGameInfo"}));
    char* none = nullptr;
    // A failed fetch must hand out no string, so there is nothing to free.
    EXPECT_EQ(QPLGetGameDataAsXMLA(999999, &none, &length), 0);
    EXPECT_EQ(none, nullptr);

    // The text read back into a reset game.
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        client->CurrentGame().Reset();
    }
    // This is the text obtained before the reset, so it must not be freed until after this call.
    EXPECT_EQ(QPLUpdateGameDataFromXMLA(xml), 1);
    EXPECT_EQ(Current().GameID, created.GameID);
    EXPECT_EQ(Current().GameName, u"Xml & friends");
    QPLFreeStringA(xml);
    QPLFreeStringW(wide);
    QPLFreeStringA(otherXml);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(LobbyExports, GameInfoLeavesTheCurrentGameAndTheOutOnFailure)
{
    const uint32_t id = OpenGame("Looked at", OtherPlayer("osgood", "Osgood"));
    _QPL_GameDataExA* info = nullptr;
    ASSERT_EQ(QPLGetGameInfoExA(id, &info), 1);
    EXPECT_EQ(info->Size, sizeof(_QPL_GameDataExA));
    EXPECT_EQ(Str(info->GameName), "Looked at");
    // Looking at a game does not enter it: id 0 means there is still no current game.
    EXPECT_EQ(Current().GameID, 0);
    QPLFreeGameDataExA(info, 1);
    _QPL_GameDataA* kept = reinterpret_cast<_QPL_GameDataA*>(this);
    // On failure the out pointer keeps its old value, unlike the quick match, which nulls it. A
    // caller must go by the return value here.
    EXPECT_EQ(QPLGetGameInfoA(999999, &kept), 0);
    EXPECT_EQ(kept, reinterpret_cast<_QPL_GameDataA*>(this));
    EXPECT_EQ(QPLGetGameInfoW(id, nullptr), 0);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(LobbyExports, CreateTakesTheActiveCharacterAsHost)
{
    {
        // FindCharacterById gives a reference into the client's own data, so the lock is held for
        // as long as it is written.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        CQPL_PlayerData& me = client->FindCharacterById(Me());
        me.TeamID = 3;
        me.EntityID = 9;
    }
    _QPL_GameDataA in{};
    char name[] = "Hosted";
    in.GameName = name;
    // 0 leaves the host open; the request must then carry the active character's id and name,
    // together with the team 3 and entity 9 set above.
    in.HostPlayerID = 0;
    in.MaxPlayers = 4;
    ASSERT_EQ(QPLCreateGameA(&in), 1);
    EXPECT_EQ(Element("CreateGame", "HostPlayerID"), std::to_string(Me()));
    EXPECT_EQ(Element("CreateGame", "HostPlayerName"), "Harriet");
    EXPECT_EQ(Element("CreateGame", "HostTeamID"), "3");
    EXPECT_EQ(Element("CreateGame", "HostEntityID"), "9");
    EXPECT_EQ(Current().HostPlayerID, Me());
    EXPECT_EQ(QPLIsHostPlayer(), 1);

    // A null structure is an empty game; the caller's own host values stay.
    ASSERT_EQ(QPLCreateGameW(nullptr), 1);
    EXPECT_EQ(Element("CreateGame", "HostTeamID"), "3");
    _QPL_GameDataExW ex{};
    ex.Size = sizeof ex;
    // A nonzero team in the structure wins over the character's 3.
    ex.HostTeamID = 5;
    ASSERT_EQ(QPLCreateGameExW(&ex), 1);
    EXPECT_EQ(Element("CreateGame", "HostTeamID"), "5");
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(LobbyExports, JoiningInEveryForm)
{
    const int32_t host = OtherPlayer("osgood", "Osgood");
    const uint32_t open = OpenGame("Open", host, 8);
    ASSERT_EQ(QPLJoinGameA(open, nullptr, 2, 4), 1);
    // The plain form has no champion parameter, so the request carries 0.
    EXPECT_EQ(Element("JoinGame", "ChampionID"), "0");
    EXPECT_EQ(Element("JoinGame", "TeamID"), "2");
    EXPECT_EQ(Element("JoinGame", "EntityID"), "4");
    EXPECT_EQ(Current().GameID, static_cast<int32_t>(open));
    // Joining the game one is already in, with an empty instead of a null password, also succeeds.
    ASSERT_EQ(QPLJoinGameW(open, u"", 0, 0), 1);

    Json::Value secret;
    secret["GameName"] = "Secret";
    secret["HostPlayerID"] = host;
    secret["GameStateID"] = 1;
    secret["MaxPlayers"] = 4;
    secret["Private"] = true;
    secret["Password"] = "sesame";
    secret["GameVersion"] = "1.2.3";
    const uint32_t closed = SeedGame(secret);
    // The refused join comes first, so the later success is due to the password and not to an
    // earlier entry.
    EXPECT_EQ(QPLJoinGameA(closed, "wrong", 0, 0), 0);
    ASSERT_EQ(QPLJoinGameA(closed, "sesame", 0, 0), 1);

    // The extended forms read every field, whatever the Size says.
    _QPL_JoinGameParamsExW params{};
    // If Size were honoured, 4 would cut off the fields set below; the champion 8 must reach the
    // service all the same.
    params.Size = 4;
    params.GameID = open;
    params.Password = u"";
    params.TeamID = 6;
    params.EntityID = 7;
    params.ChampionID = 8;
    ASSERT_EQ(QPLJoinGameExW(&params), 1);
    EXPECT_EQ(Element("JoinGame", "ChampionID"), "8");
    EXPECT_EQ(Element("JoinGame", "TeamID"), "6");
    // Size stays 0 here, and the join still goes through.
    _QPL_JoinGameParamsExA paramsA{};
    paramsA.GameID = closed;
    paramsA.Password = "sesame";
    ASSERT_EQ(QPLJoinGameExA(&paramsA), 1);
    EXPECT_EQ(QPLJoinGameExA(nullptr), 0);
    EXPECT_EQ(QPLJoinGameExW(nullptr), 0);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(LobbyExports, QuickMatchTakesTheOnlyOpenGameWithRoom)
{
    // Game 11 is full with 2 of 2 players and game 12 is private, which leaves 13. The reply is
    // scripted 7 times: six for the loop and one for the extended call after it.
    ScriptList("<Game><GameID>11</GameID><GameName>Full</GameName><MaxPlayers>2</MaxPlayers>"
               "<CurrentPlayers>2</CurrentPlayers></Game>"
               "<Game><GameID>12</GameID><GameName>Private</GameName><MaxPlayers>4</MaxPlayers>"
               "<CurrentPlayers>1</CurrentPlayers><IsPrivateGame>true</IsPrivateGame><Password>x</Password></Game>"
               "<Game><GameID>13</GameID><GameName>Third</GameName><MaxPlayers>4</MaxPlayers>"
               "<CurrentPlayers>1</CurrentPlayers></Game>",
               7);
    for (uint32_t seed : {1u, 2u, 3u, 42u, 1000u, 77777u}) {
        // Different seeds vary the order in which games are tried; the choice must be 13 whatever
        // the order.
        SeedLobbyRandom(seed);
        _QPL_GameDataA* chosen = nullptr;
        // The second argument is 0, so the game is chosen without being joined; the test that
        // passes 1 expects a JoinGame request.
        ASSERT_EQ(QPLQuickMatchA(&chosen, 0, 0, 0), 1) << seed;
        EXPECT_EQ(chosen->GameID, 13u) << seed;
        EXPECT_EQ(Str(chosen->GameName), "Third");
        QPLFreeGameDataA(chosen);
    }
    EXPECT_EQ(Element("GetAvailableGames", "GameStatus"), "1");
    _QPL_GameDataExW* ex = nullptr;
    ASSERT_EQ(QPLQuickMatchExW(&ex, 0, 0, 0), 1);
    EXPECT_EQ(ex->Size, sizeof(_QPL_GameDataExW));
    QPLFreeGameDataExW(ex, 1);

    // Nothing fits: the structure is given back and the out pointer nulled.
    ScriptList("<Game><GameID>11</GameID><MaxPlayers>2</MaxPlayers><CurrentPlayers>2</CurrentPlayers></Game>", 1);
    // Starts non-null, so the null below must come from the failing call.
    _QPL_GameDataExA* none = reinterpret_cast<_QPL_GameDataExA*>(this);
    EXPECT_EQ(QPLQuickMatchExA(&none, 1, 0, 0), 0);
    EXPECT_EQ(none, nullptr);
    ScriptList("", 1);
    _QPL_GameDataW* empty = reinterpret_cast<_QPL_GameDataW*>(this);
    EXPECT_EQ(QPLQuickMatchW(&empty, 0, 0, 0), 0);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(QPLQuickMatchW(nullptr, 0, 0, 0), 0);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(LobbyExports, QuickMatchOrderIsUniform)
{
    // 4000 draws over 4 positions give about 1000 each. The standard deviation is about 27, so a
    // margin of 150 is wide, and the fixed seed makes the run repeatable.
    std::vector<int> first(4, 0);
    SeedLobbyRandom(5);
    for (int i = 0; i < 4000; ++i)
        ++first[ShuffledPositions(4)[0]];
    for (int n : first)
        EXPECT_NEAR(n, 1000, 150);
    // The smallest inputs: no positions give an empty order, and one gives just 0.
    EXPECT_TRUE(ShuffledPositions(0).empty());
    EXPECT_EQ(ShuffledPositions(1), std::vector<uint32_t>{0});
}

TEST_F(LobbyExports, QuickMatchJoinsTheChosenGame)
{
    const uint32_t open = OpenGame("Room", OtherPlayer("osgood", "Osgood"));
    _QPL_GameDataExA* chosen = nullptr;
    // The arguments after the out pointer are join, team 3 and entity 5. There is none for the
    // champion, so the request carries 0.
    ASSERT_EQ(QPLQuickMatchExA(&chosen, 1, 3, 5), 1);
    EXPECT_EQ(chosen->GameID, open);
    EXPECT_EQ(Element("JoinGame", "GameID"), std::to_string(open));
    EXPECT_EQ(Element("JoinGame", "TeamID"), "3");
    EXPECT_EQ(Element("JoinGame", "EntityID"), "5");
    EXPECT_EQ(Element("JoinGame", "ChampionID"), "0");
    EXPECT_EQ(Current().GameID, static_cast<int32_t>(open));
    QPLFreeGameDataExA(chosen, 1);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(LobbyExports, ServerListSkipsLoopbackAndFillsThePort)
{
    // An empty list is a success that writes nothing, unlike the games list, which nulls its outs.
    // A caller therefore has to set both variables before the call.
    _QPL_Server_DataExA* kept = reinterpret_cast<_QPL_Server_DataExA*>(this);
    uint32_t count = 9;
    ASSERT_EQ(QPLRequestServerListExA(&kept, &count, 7000), 1);
    EXPECT_EQ(kept, reinterpret_cast<_QPL_Server_DataExA*>(this)) << "an empty list leaves the outs";
    EXPECT_EQ(count, 9u);

    Json::Value seed;
    for (const auto& [address, port] : std::vector<std::pair<std::string, int>>{
             {"127.0.0.1", 7100}, {"203.0.113.5", 0}, {"203.0.113.6", 7001}}) {
        Json::Value s;
        s["Address"] = address;
        // The second server is seeded without a port, so the 7000 passed by the caller must fill
        // in; the third keeps its own 7001.
        if (port)
            s["Port"] = port;
        seed["servers"].append(s);
    }
    service.control("seed", seed);
    _QPL_Server_DataExW* servers = nullptr;
    ASSERT_EQ(QPLRequestServerListExW(&servers, &count, 7000), 1);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(servers[0].Size, sizeof(_QPL_Server_DataExW));
    EXPECT_EQ(Narrow(servers[0].Address), "203.0.113.5");
    EXPECT_EQ(servers[0].Port, 7000u);
    EXPECT_EQ(Narrow(servers[1].Address), "203.0.113.6");
    EXPECT_EQ(servers[1].Port, 7001u);
    EXPECT_EQ(QPLFreeServerDataExListW(servers, count, 1), 1);
    EXPECT_EQ(QPLRequestServerListExA(nullptr, &count, 0), 0);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(LobbyExports, GuestUpdateWarnsAndStillSends)
{
    const int32_t host = OtherPlayer("osgood", "Osgood");
    const uint32_t id = OpenGame("Guested", host);
    ASSERT_EQ(QPLJoinGameA(id, nullptr, 0, 0), 1);
    // Clears the join from the record, so the UpdateGame expected below stands alone.
    Sent();
    // Turns on the debug lines the test reads from stderr. It is set before the call and removed
    // afterwards so that later tests run without it.
    setenv("BX_DEBUG_OUTPUT", "1", 1);
    testing::internal::CaptureStderr();
    _QPL_Player_UpdateDataA entries[2] = {};
    char mine[] = "harriet";   // the character's name in another case: the character only
    char data[] = "<ready/>";
    entries[0].PlayerName = mine;
    entries[0].PlayerData = data;
    entries[0].TeamID = 4;
    // An entry without a name must be tolerated next to a valid one.
    entries[1].PlayerName = nullptr;
    QPLUpdateGameA(nullptr, entries, 2);
    const std::string lines = testing::internal::GetCapturedStderr();
    unsetenv("BX_DEBUG_OUTPUT");
    const std::string expected = "QPLUpdateGame called by player who is not the host: " + std::to_string(Me()) +
                                 " host is " + std::to_string(host);
    EXPECT_NE(lines.find(expected), std::string::npos) << lines;
    EXPECT_EQ(Sent(), (std::vector<std::string>{"UpdateGame"}));
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        // The user has two records, the character and the player entry within the game. The name
        // "harriet" reaches the first despite its case, but not the second.
        EXPECT_EQ(client->FindCharacterById(Me()).TeamID, 4);
        EXPECT_NE(client->FindGamePlayer(Me()).TeamID, 4) << "the game's player of another case stays";
    }
    // Null arrays with a count, and the extended forms.
    EXPECT_EQ(QPLUpdateGameExW(nullptr, nullptr, 1000000), QPLUpdateGameExA(nullptr, nullptr, 5));
    EXPECT_EQ(QPLStartGame(), 1) << "a guest's start sends nothing and succeeds";
    EXPECT_EQ(QPLCancelGame(), 0) << "a guest cannot cancel";
    // This export answers with an error number, so 0 is success and -1 a failure, the reverse of
    // the 1 and 0 used by the calls above.
    EXPECT_EQ(QPLKickPlayer(static_cast<uint32_t>(host), 1), -1) << "a guest kicks nobody: the error number";
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(LobbyExports, HostControlsKicksAndLeaves)
{
    ASSERT_EQ(QPLCreateGameA(nullptr), 1);
    const uint32_t id = static_cast<uint32_t>(Current().GameID);
    const int32_t guest = OtherPlayer("osgood", "Osgood");
    // The guest joins on the service's side.
    bxtest::TempDir otherDir;
    // A second client with its own directory plays the guest, since the exports work on the one
    // client of the fixture. Its core methods return 0 on success, while exports such as
    // QPLCreateGameA return 1.
    std::unique_ptr<QPL_CLIENT> other = clienttest::MakeClient(service, otherDir);
    other->SetLogin(u"osgood", u"pw");
    ASSERT_EQ(other->Login(), 0);
    ASSERT_EQ(other->JoinGame(id, u"", 0, 0, 0), 0);
    Sent();

    _QPL_GameDataA settings{};
    char map[] = "Midwest";
    settings.MapName = map;
    EXPECT_EQ(QPLUpdateGameA(&settings, nullptr, 0), 1);
    // The host's update must also change the local copy of the game.
    EXPECT_EQ(Current().MapName, u"Midwest");
    EXPECT_EQ(QPLKickPlayer(static_cast<uint32_t>(guest), 2), 0) << "success is 0 here";
    EXPECT_EQ(Element("KickPlayer", "Action"), "2");
    EXPECT_EQ(QPLStartGame(), 1);
    EXPECT_EQ(QPLKickPlayer(static_cast<uint32_t>(Me()), 0), 0) << "the own id leaves the game";
    std::vector<std::string> sent = Sent();
    // Searches the record because the start and the kick have left requests there too.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "QuitGame"), sent.end());
    EXPECT_EQ(Current().GameID, 0);
    // The game was already left through the kick, so both calls run without a current game.
    EXPECT_EQ(QPLQuitGame(), QPLQuitGame()) << "leaving twice: the same answer, no crash";
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(LobbyExports, CancelAndReplaceHost)
{
    ASSERT_EQ(QPLCreateGameA(nullptr), 1);
    // 0 means that no role was taken over, which is also the answer while another host is present.
    EXPECT_EQ(QPLReplaceHost(), 0) << "the user already hosts";
    EXPECT_EQ(QPLCancelGame(), 1);
    EXPECT_EQ(Current().GameID, 0);

    // The host of a joined game leaves: the guest takes the host role over.
    bxtest::TempDir otherDir;
    // This second client hosts the game, so that its host can really leave it later.
    std::unique_ptr<QPL_CLIENT> other = clienttest::MakeClient(service, otherDir);
    const int32_t host = OtherPlayer("osgood", "Osgood");
    other->SetLogin(u"osgood", u"pw");
    ASSERT_EQ(other->Login(), 0);
    CQPL_GameData hosted;
    hosted.HostPlayerID = host;
    ASSERT_EQ(other->CreateGame(hosted), 0);
    uint32_t id = 0;
    {
        // The lock belongs to the client being read, here the other one; Current() would read the
        // fixture's client instead.
        std::lock_guard<std::recursive_mutex> hold(other->PlayersLock());
        id = static_cast<uint32_t>(other->CurrentGame().GameID);
    }
    ASSERT_EQ(QPLJoinGameA(id, nullptr, 0, 0), 1);
    EXPECT_EQ(QPLReplaceHost(), 0) << "the host is still in the game";
    // The order is the point: the same ReplaceHost call fails before the host quits and succeeds
    // after.
    ASSERT_EQ(other->QuitGame(), 0);
    EXPECT_EQ(QPLReplaceHost(), 1);
    // The takeover must also show locally, in the host id and in QPLIsHostPlayer.
    EXPECT_EQ(Current().HostPlayerID, Me());
    EXPECT_EQ(QPLIsHostPlayer(), 1);
    EXPECT_EQ(Leaked(), 0u);
}

} // namespace
