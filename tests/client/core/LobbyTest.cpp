// The lobby against the HTTPS test service: the game list and its replies, one game's
// description, the choice of character, creating games (the Server element's rules), joining
// them (the client's refusals and the service's), and trimming the player list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameConnectivityStandIn.h"
#include "SessionFixture.h"
#include "client/core/LastResponseTable.h"

using namespace clienttest;

namespace {

class Lobby : public SessionFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the lines below already use the client it provides.
        SessionFixture::SetUp();
        GameConnectivity().Reset();
        Connectivity() = FakeConnectivity();
        GetLastResponseTable().ClearAll();
        client->SetConnectionGUID(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
    }
    // Logs in as harriet (one player) and answers the player id.
    int32_t Host()
    {
        LogIn();
        return client->GetPlayerID();
    }
    // Seeds a game; fields as the service's seed takes them.
    int32_t SeedGame(Json::Value game)
    {
        Json::Value seed;
        seed["games"].append(game);
        // One game goes in, so its id is the first in the service's answer.
        return service.control("seed", seed)["games"][0].asInt();
    }
    std::string Scripted(const std::string& inner, const std::string& root = "QPLGetAvailableGamesResponse")
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><" + root + ">" + inner + "</" + root + ">";
    }
    void Script(const std::string& operation, const std::string& body)
    {
        // The scripted body answers one request only; the one after it gets the service's own
        // reply again. FailedListingsLeaveTheListEmpty relies on this.
        Json::Value script;
        script["body"] = body;
        service.script(operation, script);
    }
    ResponseDataRecord Filed(uint32_t id)
    {
        // Records are filed by operation id: the tests below look under 12 for creating a game and
        // 13 for joining one.
        ResponseDataRecord out;
        GetLastResponseTable().Copy(id, out);
        return out;
    }
};

// --- The game list -----------------------------------------------------------------------------

TEST_F(Lobby, ListingAsksForTheStatusAndGivesTheServicesGames)
{
    const int32_t host = Host();
    // The second name holds characters that XML must escape, so it comes back intact only if both
    // directions handle them.
    for (const char* name : {"First", "Second & <2>", "Third"}) {
        Json::Value g;
        g["HostPlayerID"] = host;
        g["GameName"] = name;
        g["GameStateID"] = 1;
        g["MaxPlayers"] = 4;
        SeedGame(g);
    }
    ASSERT_EQ(client->GetAvailableGames(7), 0);
    const std::vector<CQPL_GameData> games = client->CopyGameList();
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[1].GameName, u"Second & <2>");
    EXPECT_EQ(games[0].MaxPlayers, 4);
    const std::vector<std::string> bodies = Bodies(service, "GetAvailableGames");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(ElementNames(bodies[0]),
              (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "Token", "Version", "InstalledVersion",
                                        "GameStatus", "TitleIDs"}));
    // The call passed 7, yet the request carries 0 and all three games are listed.
    EXPECT_EQ(ElementText(bodies[0], "GameStatus"), "0");
    EXPECT_EQ(ElementText(bodies[0], "TitleID"), "77");
    // The seeded games have GameStateID 1, so this listing succeeds with nothing in it, and the
    // three games from before must not linger.
    ASSERT_EQ(client->GetAvailableGames(3), 0);
    EXPECT_TRUE(client->CopyGameList().empty());
}

TEST_F(Lobby, ListingReadsNestedGamesInOrderAndOnlyItsOwnTitle)
{
    Host();
    client->OwnTitle().TitleName = u"Before";
    // The second game sits inside a Group element and carries its id as an attribute. It must
    // still come out between its neighbours, with the address and port from its Server element.
    Script("GetAvailableGames",
           Scripted("<ResponseCode>0</ResponseCode><Games><Game><GameID>1</GameID><GameName>A</GameName></Game>"
                    "<Group><Game GameID=\"2\"><GameName>B</GameName><Server><Address>203.0.113.2</Address>"
                    "<Port>7002</Port></Server></Game></Group><Game><GameID>3</GameID></Game></Games>"
                    "<Titles><Title><TitleID>5</TitleID><TitleName>Other</TitleName></Title>"
                    "<Title><TitleID>77</TitleID><TitleName>Ours</TitleName></Title></Titles>"));
    ASSERT_EQ(client->GetAvailableGames(1), 0);
    std::vector<CQPL_GameData> games = client->CopyGameList();
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0].GameID, 1);
    EXPECT_EQ(games[1].GameID, 2);
    EXPECT_EQ(games[1].Address, u"203.0.113.2");
    EXPECT_EQ(games[1].Port, 7002);
    EXPECT_EQ(games[2].GameID, 3);
    // Title 5 comes first in the reply but is not the client's title, 77, so its name must not be
    // taken.
    EXPECT_EQ(client->OwnTitle().TitleName, u"Ours");

    // With only a foreign title in the reply, the name learned before stays.
    Script("GetAvailableGames", Scripted("<ResponseCode>0</ResponseCode><Titles><Title><TitleID>5</TitleID>"
                                         "<TitleName>Other</TitleName></Title></Titles>"));
    ASSERT_EQ(client->GetAvailableGames(1), 0);
    EXPECT_EQ(client->OwnTitle().TitleName, u"Ours");
}

TEST_F(Lobby, FailedListingsLeaveTheListEmpty)
{
    const int32_t host = Host();
    Json::Value g;
    g["HostPlayerID"] = host;
    g["GameStateID"] = 1;
    SeedGame(g);
    struct Case {
        const char* what;
        std::string body;
        int expected;
    };
    // The codes tell the failures apart: 6 for a reply under another root element, 15 for text
    // that is not XML or lacks a ResponseCode, and 10 for an error code from the server.
    const Case cases[] = {
        {"no reply element", Scripted("<ResponseCode>0</ResponseCode><Game><GameID>4</GameID></Game>", "QPLOtherResponse"), 6},
        {"no ResponseCode", Scripted("<Games><Game><GameID>4</GameID></Game></Games>"), 15},
        {"not XML", "<html>portal", 15},
        {"a server error", Scripted("<ResponseCode>5002</ResponseCode><ResponseMessage>go</ResponseMessage>"), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good listing first, so that the list has a game in it and the empty list afterwards
        // can only come from the failed call.
        ASSERT_EQ(client->GetAvailableGames(0), 0);
        ASSERT_FALSE(client->CopyGameList().empty());
        Script("GetAvailableGames", c.body);
        EXPECT_EQ(client->GetAvailableGames(0), c.expected);
        EXPECT_TRUE(client->CopyGameList().empty());
    }
}

TEST_F(Lobby, GameInfoFillsTheGivenRecord)
{
    const int32_t host = Host();
    Json::Value g;
    g["HostPlayerID"] = host;
    g["GameName"] = "Info";
    g["GameStateID"] = 1;
    g["MapName"] = "usa";
    const int32_t id = SeedGame(g);
    CQPL_GameData out;
    ASSERT_EQ(client->GetGameInfo(static_cast<uint32_t>(id), out), 0);
    EXPECT_EQ(out.GameName, u"Info");
    EXPECT_EQ(out.MapName, u"usa");
    EXPECT_EQ(out.GameID, id);
    EXPECT_EQ(out.GetPlayerCount(), 1u);
    // The description went into the caller's record; asking about a game does not make it the
    // current one.
    EXPECT_EQ(client->CurrentGame().GameName, u"");
    // No game has this id, so the service answers with an error and the client reports 10, as for
    // a failed listing.
    EXPECT_EQ(client->GetGameInfo(static_cast<uint32_t>(id + 500), out), 10);
}

// --- The choice of character -------------------------------------------------------------------

TEST_F(Lobby, SelectingACharacterSwapsItIntoTheCurrentGame)
{
    for (const char* name : {"Ada", "Bea"}) {
        auto p = std::make_unique<CQPL_PlayerData>(name[0] == 'A' ? 1 : 2);
        p->PlayerName = Wide(name);
        client->Characters().push_back(std::move(p));
    }
    CQPL_GameData& game = client->CurrentGame();
    // The guest stands at index 0 throughout, which lets the checks below see that a swapped
    // character goes to the end.
    CQPL_PlayerData guest(9);
    guest.PlayerName = u"Guest";
    game.AddPlayer(guest);

    // With no previous player the id only changes.
    client->SelectCharacterById(1);
    EXPECT_EQ(client->GetPlayerID(), 1);
    EXPECT_EQ(game.GetPlayerCount(), 1u);

    client->FindGamePlayer(1).TeamID = 5;
    client->SelectCharacterByName(u"Bea");
    EXPECT_EQ(client->GetPlayerID(), 2);
    // Ada was the previous player and Bea takes over: the guest moves nowhere and Bea is appended.
    ASSERT_EQ(game.GetPlayerCount(), 2u);
    EXPECT_EQ(game.GetPlayerDataByIndex(0).PlayerID, 9);
    EXPECT_EQ(game.GetPlayerDataByIndex(1).PlayerName, u"Bea");

    // The active one again: its entry goes and a fresh copy of the character comes at the end.
    game.GetPlayerDataByID(2, 0).TeamID = 7;
    client->SelectCharacterById(2);
    ASSERT_EQ(game.GetPlayerCount(), 2u);
    EXPECT_EQ(game.GetPlayerDataByIndex(1).PlayerID, 2);
    // The 7 was written to the game's entry, not to the character, so the 0 shows that the entry
    // was replaced and not kept.
    EXPECT_EQ(game.GetPlayerDataByIndex(1).TeamID, 0);

    // Unknown ones change nothing.
    client->SelectCharacterById(44);
    client->SelectCharacterByName(u"Nobody");
    client->SelectCharacterByName(u"");
    EXPECT_EQ(client->GetPlayerID(), 2);
    EXPECT_EQ(game.GetPlayerCount(), 2u);
}

// --- Creating games ------------------------------------------------------------------------------

CQPL_GameData NewGame(int32_t host)
{
    // The name and the data contain the CDATA end mark as well as markup characters. HostIP with
    // HostPort and Address with Port are different pairs, so a test can tell which one a request
    // used.
    CQPL_GameData game;
    game.GameName = u"Night ]]> & <Iowa>";
    game.MapName = u"usa";
    game.HostPlayerID = host;
    game.HostPlayerName = u"Harriet";
    game.HostIP = u"198.51.100.7";
    game.HostPort = 6500;
    game.Address = u"203.0.113.90";
    game.Port = 7090;
    game.MaxPlayers = 4;
    game.GameData = u"turn=1&x=<y>]]>";
    return game;
}

TEST_F(Lobby, CreateGameServerElementByTheSwitchAndTheServerMode)
{
    struct Case {
        const char* what;
        int32_t multiplayer, mode, test;
        uint32_t facilitatorCapacity;
        int expected;
        std::string address, port;   // the Server element's, "" for none
    };
    // With Multiplayer on, the Server element names the facilitator, and creation fails with 29 if
    // none has room. With it off, the mode decides: 0 sends nothing unless TestServer is set,
    // which sends the game's Address and Port; 1 sends HostIP and HostPort; 2 sends nothing.
    const Case cases[] = {
        {"facilitator chosen", 1, 0, 0, 50, 0, "203.0.113.50", "6001"},
        {"no facilitator", 1, 0, 0, 0, 29, "", ""},
        {"mode 0", 0, 0, 0, 0, 0, "", ""},
        {"mode 0 test server", 0, 0, 1, 0, 0, "203.0.113.90", "7090"},
        {"mode 1", 0, 1, 0, 0, 0, "198.51.100.7", "6500"},
        {"mode 2", 0, 2, 0, 0, 0, "", ""},
    };
    // The only server the service offers, so the address expected in the first case can come from
    // nowhere else.
    Json::Value servers;
    Json::Value s;
    s["Address"] = "203.0.113.50";
    s["Port"] = 6001;
    servers["servers"].append(s);
    service.control("seed", servers);
    const int32_t host = Host();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Passing true empties the log, so the bodies read below belong to this case alone.
        service.requestLog(true);
        GameConnectivity().Reset();
        Connectivity().count = c.facilitatorCapacity;
        client->AppData().Multiplayer = c.multiplayer;
        client->AppData().GameServerMode = static_cast<uint32_t>(c.mode);
        client->AppData().TestServer = c.test;
        // A facilitator needs at least 10 connections to spare: the capacity of 50 passes and 0
        // does not.
        client->AppData().MinFacilitatorConnections = 10;
        CQPL_GameData game = NewGame(host);
        EXPECT_EQ(client->CreateGame(game), c.expected);
        const std::vector<std::string> bodies = Bodies(service, "CreateGame");
        // The refusal comes before anything is sent. The caller learns of it from the return value
        // and from the record filed under 12, which names the request since there was no reply.
        if (c.expected == 29) {
            EXPECT_TRUE(bodies.empty());
            const ResponseDataRecord filed = Filed(12);
            EXPECT_EQ(filed.ClientError, 29);
            EXPECT_EQ(filed.Message, u"No NAT Facilitator available.");
            EXPECT_EQ(filed.OperationName, u"QPLCreateGameRequest");
            EXPECT_EQ(client->GetLastOperationID(), 12u);
            continue;
        }
        ASSERT_EQ(bodies.size(), 1u);
        // ElementText gives an empty text for a missing element too, so the flag is what shows
        // that the element is absent.
        bool present = false;
        EXPECT_EQ(ElementText(bodies[0], "Address", &present), c.address);
        EXPECT_EQ(present, !c.address.empty());
        if (!c.address.empty()) {
            const std::vector<std::string> names = ElementNames(bodies[0]);
            EXPECT_EQ(names.back(), "Server");
            // The request has a Port of its own for the host, so the search starts at the Server
            // element.
            const size_t server = bodies[0].find("<Server>");
            const size_t port = bodies[0].find("<Port>", server);
            ASSERT_NE(port, std::string::npos);
            // The tag "<Port>" is 6 characters long. For port 6001 the five characters after it
            // must be "6001<", so a longer number such as 60012 would fail.
            EXPECT_EQ(bodies[0].substr(port + 6, c.port.size() + 1), c.port + "<");
        }
        if (c.multiplayer) {
            EXPECT_EQ(Connectivity().facilitator, "203.0.113.50:6001");
            EXPECT_EQ(GameConnectivity().endedSessions, std::vector<int>{3});
        }
        if (c.mode == 1) {
            EXPECT_EQ(client->CurrentGame().Address, u"198.51.100.7");
            EXPECT_EQ(client->CurrentGame().Port, 6500);
        }
    }
}

TEST_F(Lobby, CreateGameSendsTheGameAndTheCallerGetsTheCurrentGame)
{
    const int32_t host = Host();
    CQPL_PlayerData& me = client->FindCharacterById(host);
    // A score to lose: creating a game resets it for a character without an IP, as checked further
    // down.
    me.TeamScore = 4;
    CQPL_GameData game = NewGame(host);
    game.HostTeamID = 2;
    ASSERT_EQ(client->CreateGame(game), 0);
    const std::vector<std::string> bodies = Bodies(service, "CreateGame");
    ASSERT_EQ(bodies.size(), 1u);
    // The comparison covers order as well as presence. It also shows that neither Server nor
    // Password is sent for this game.
    EXPECT_EQ(ElementNames(bodies[0]),
              (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "Token", "GameName", "MapName",
                                        "HostPlayerID", "HostPlayerName", "HostTeamID", "HostEntityID", "HostIP",
                                        "Port", "TitleID", "Ranked", "Private", "MinPlayers", "MaxPlayers",
                                        "TitleTypeID", "TitleMapID", "Version", "InstalledVersion", "GameData",
                                        "HostDirectConnectEnabled"}));

    const CQPL_GameData& current = client->CurrentGame();
    EXPECT_NE(current.GameID, 0);
    EXPECT_EQ(current.TidewellVersion, u"1.10.33");
    EXPECT_EQ(current.GameName, u"Night ]]> & <Iowa>");
    EXPECT_EQ(current.GameData, u"turn=1&x=<y>]]>");
    // Comparing the written XML covers the fields that WriteXML puts out in one go: the caller's
    // record must have become a copy of the current game, including the id the service assigned.
    std::u16string mine, theirs;
    ASSERT_TRUE(game.WriteXML(mine));
    ASSERT_TRUE(current.WriteXML(theirs));
    EXPECT_EQ(mine, theirs);
    EXPECT_EQ(game.GameID, current.GameID);
    // The character was prepared and joined the game.
    CQPL_PlayerData& after = client->FindCharacterById(host);
    EXPECT_EQ(after.IP, u"198.51.100.7");
    EXPECT_EQ(after.Port, 6500);
    EXPECT_EQ(after.TeamScore, 0);
    EXPECT_EQ(after.GameID, current.GameID);
    // The team comes from the game's HostTeamID.
    EXPECT_EQ(after.TeamID, 2);
    // A lookup by id answers a record even if the player is missing, so the test for presence is
    // HasIdentity.
    EXPECT_TRUE(client->CurrentGame().GetPlayerDataByID(host, 0).HasIdentity());

    // The service stored the texts unchanged.
    CQPL_GameData stored;
    ASSERT_EQ(client->GetGameInfo(static_cast<uint32_t>(current.GameID), stored), 0);
    EXPECT_EQ(stored.GameName, u"Night ]]> & <Iowa>");
    EXPECT_EQ(stored.GameData, u"turn=1&x=<y>]]>");

    // Empty name and password are left out.
    CQPL_GameData bare = NewGame(host);
    bare.GameName.clear();
    // Private with no password: the Password element must be left out even then.
    bare.IsPrivateGame = 1;
    bare.Password.clear();
    // Drops the first CreateGame from the log, so that the body at index 0 is the one for this
    // game.
    service.requestLog(true);
    ASSERT_EQ(client->CreateGame(bare), 0);
    const std::string body = Bodies(service, "CreateGame").at(0);
    // Starts as true so that the false below must have been set by the lookup.
    bool present = true;
    ElementText(body, "GameName", &present);
    EXPECT_FALSE(present);
    ElementText(body, "Password", &present);
    EXPECT_FALSE(present);
}

TEST_F(Lobby, ACharacterThatHasAnIPKeepsItsValues)
{
    Json::Value players(Json::arrayValue);
    Json::Value p = Player("Ivy", true);
    // This address differs from the game's HostIP and HostPort. In the test above a character
    // without an address received those and lost its score; here all three values must stay.
    p["IP"] = "192.0.2.1";
    p["Port"] = 6111;
    p["TeamScore"] = 3;
    players.append(p);
    const int32_t ivy = service.seedAccount("ivy", "pw", players)["players"][0].asInt();
    client->SetLogin(u"ivy", u"pw");
    ASSERT_EQ(client->Login(), 0);
    CQPL_GameData game = NewGame(ivy);
    ASSERT_EQ(client->CreateGame(game), 0);
    const CQPL_PlayerData& kept = client->FindCharacterById(ivy);
    EXPECT_EQ(kept.IP, u"192.0.2.1");
    EXPECT_EQ(kept.Port, 6111);
    EXPECT_EQ(kept.TeamScore, 3);
}

// --- Joining games -------------------------------------------------------------------------------

class Joining : public Lobby {
protected:
    // A second account whose player hosts the games the tests join.
    int32_t OtherHost()
    {
        Json::Value players(Json::arrayValue);
        players.append(Player("Osgood", true));
        return service.seedAccount("osgood", "pw", players)["players"][0].asInt();
    }
};

TEST_F(Joining, TheClientRefusesBeforeAnyRequest)
{
    const int32_t me = Host();
    const int32_t other = OtherHost();
    // The first three texts are the versions seeded for the game, state is its GameStateID, and
    // listed puts the player among the game's players beforehand.
    struct Case {
        const char* what;
        const char* version;
        const char* installed;
        const char* reactor;
        int state;
        bool listed;
        int expected;
        const char16_t* text;
    };
    // One match is enough between the game version and the installed version, but a different
    // reactor version refuses even when both match. A game in state 2 admits only players already
    // listed in it. The refusals are 37 for versions and 42 for access.
    const Case cases[] = {
        {"both versions differ", "9.9", "9.0", "", 1, false, 37, u"Game versions do not match."},
        {"the game version matches", "1.2.3", "9.0", "", 1, false, 0, nullptr},
        {"the installed version matches", "9.9", "1.2.0", "", 1, false, 0, nullptr},
        {"another reactor", "1.2.3", "1.2.0", "2.0.0", 1, false, 37, u"Tidewell reactor versions do not match."},
        {"closed, not listed", "1.2.3", "1.2.0", "1.10.33", 2, false, 42, u"Sorry, you do not have access to this game."},
        {"closed, listed", "1.2.3", "1.2.0", "1.10.33", 2, true, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value g;
        g["HostPlayerID"] = other;
        g["GameStateID"] = c.state;
        g["MaxPlayers"] = 4;
        // Empty texts are left out of the seed instead of being sent as empty versions.
        if (*c.version) g["GameVersion"] = c.version;
        if (*c.installed) g["InstalledVersion"] = c.installed;
        if (*c.reactor) g["TidewellVersion"] = c.reactor;
        if (c.listed) g["PlayerIDs"].append(me);
        const int32_t id = SeedGame(g);
        // Clears what the previous case filed, so a record found under 13 is from this join.
        GetLastResponseTable().ClearAll();
        service.requestLog(true);
        EXPECT_EQ(client->JoinGame(static_cast<uint32_t>(id), u"", 1, 2, 3), c.expected);
        const std::vector<std::string> joins = Bodies(service, "JoinGame");
        // A refused join leaves no JoinGame request in the service's log; the reason is filed
        // under the response's name with the client's own text.
        if (c.expected != 0) {
            EXPECT_TRUE(joins.empty());
            const ResponseDataRecord filed = Filed(13);
            EXPECT_EQ(filed.ClientError, c.expected);
            EXPECT_EQ(filed.Message, c.text);
            EXPECT_EQ(filed.OperationName, u"QPLJoinGameResponse");
            EXPECT_EQ(client->GetLastOperationID(), 13u);
        } else {
            ASSERT_EQ(joins.size(), 1u);
            EXPECT_EQ(ElementNames(joins[0]),
                      (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "Token", "GameID", "PlayerID",
                                                "TeamID", "EntityID", "ChampionID", "Version", "InstalledVersion",
                                                "DirectConnectEnabled"}));
            EXPECT_TRUE(client->CurrentGame().GetPlayerDataByID(me, 0).HasIdentity());
        }
    }
}

TEST_F(Joining, ARefusalFilesTheMessageFilesText)
{
    // Supplies another text for the refusal of a closed game, the one that reads "Sorry, you do
    // not have access to this game." in the test above.
    dir.write("Messages/Norvask.xml",
              "<Messages><ErrorMessages Language=\"English\"><Error ID=\"DoNotHaveAccessToGame\">"
              "<Message>Kein Zugang.</Message></Error></ErrorMessages></Messages>");
    client->AppData().RegistryKey = u"Software\\BxTest\\LobbyApp";
    client->AppData().MessageFolder = Wide((dir.path() / "Messages").string());
    // Loading comes after the folder is set, since that is where the file lies, and before the
    // join that needs the text.
    client->LoadLocalizedMessages();
    Host();
    Json::Value g;
    g["HostPlayerID"] = OtherHost();
    g["GameStateID"] = 2;
    // A matching version, so that the closed state is the only ground for refusing.
    g["GameVersion"] = "1.2.3";
    const int32_t id = SeedGame(g);
    EXPECT_EQ(client->JoinGame(static_cast<uint32_t>(id), u"", 0, 0, 0), 42);
    EXPECT_EQ(Filed(13).Message, u"Kein Zugang.");
    // No reply came from the service for this refusal, so the same text fills the Reply field too.
    EXPECT_EQ(Filed(13).Reply, u"Kein Zugang.");
}

TEST_F(Joining, AGatheringGameTakesTheCharacterAndAServerErrorIsNotRead)
{
    const int32_t me = Host();
    const int32_t other = OtherHost();
    Json::Value g;
    g["HostPlayerID"] = other;
    g["GameStateID"] = 1;
    g["MaxPlayers"] = 4;
    g["Private"] = true;
    g["Password"] = "p]]>&<";
    g["GameVersion"] = "1.2.3";
    const int32_t id = SeedGame(g);

    // The wrong password: the service refuses, the character is not added.
    EXPECT_EQ(client->JoinGame(static_cast<uint32_t>(id), u"wrong", 1, 2, 3), 18);
    // The game has already become the current one by the time the service refuses; only the player
    // is held back.
    EXPECT_EQ(client->CurrentGame().GameID, id);
    EXPECT_FALSE(client->CurrentGame().GetPlayerDataByID(me, 0).HasIdentity());

    ASSERT_EQ(client->JoinGame(static_cast<uint32_t>(id), u"p]]>&<", 4, 5, 6), 0);
    const CQPL_PlayerData& joined = client->CurrentGame().GetPlayerDataByID(me, 0);
    ASSERT_TRUE(joined.HasIdentity());
    // The last three arguments of JoinGame are the team, the entity and the champion, in this
    // order.
    EXPECT_EQ(joined.TeamID, 4);
    EXPECT_EQ(joined.EntityID, 5);
    EXPECT_EQ(joined.ChampionID, 6);
    EXPECT_EQ(client->CurrentGame().Password, u"p]]>&<");
    EXPECT_EQ(client->CurrentGame().IsPrivateGame, 1);
    EXPECT_TRUE(client->CurrentGame().GetPlayerDataByID(other, 0).HasIdentity());
}

TEST_F(Joining, TheServiceEnforcesClosedGamesOnARequestSentStraightThrough)
{
    Host();
    Json::Value g;
    g["HostPlayerID"] = OtherHost();
    g["GameStateID"] = 2;
    const int32_t id = SeedGame(g);
    // JoinGame would refuse a closed game by itself, so the request is written by hand and sent
    // through Generic, which puts the service's own rule to the test. The token and player id are
    // the logged-in client's.
    const std::string request =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPLJoinGameRequest xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsdi=\"http://www.w3.org/2001/XMLSchema\"><TidewellReactorVersion>1.10.33</TidewellReactorVersion>"
        "<Demo>false</Demo><Token>" + Narrow(client->GetToken()) + "</Token><GameID>" + std::to_string(id) +
        "</GameID><PlayerID>" + std::to_string(client->GetPlayerID()) + "</PlayerID><TeamID>0</TeamID><EntityID>0</EntityID>"
        "<ChampionID>0</ChampionID><DirectConnectEnabled>false</DirectConnectEnabled></QPLJoinGameRequest>";
    std::u16string reply;
    // The exchange itself succeeds and gives 0; the refusal shows only in the response code inside
    // the reply.
    ASSERT_EQ(client->Generic(u"QPLJoinGameRequest", Wide(request), u"QPLJoinGameResponse", reply), 0);
    EXPECT_EQ(QPL_CLIENT::ReadResponseCode(reply), 5133);
}

TEST_F(Joining, KeepListedPlayersTrimsTheListAroundTheUser)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> ids;
        std::vector<int32_t> expected;   // the game's player ids afterwards, in order
    };
    // The user is 12 and the game holds 20, 21, 12 and 30. Ids not in the game are passed over,
    // the rest follow the order of the list and not of the game, and the user is put first if the
    // list leaves them out.
    const Case cases[] = {
        {"none of them in the game", {70, 71}, {12}},
        {"others kept, the user first", {30, 20}, {12, 30, 20}},
        {"the user among them", {20, 12}, {20, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new client for each case, since trimming changes both the game and the character's
        // links.
        client = MakeClient(service, dir);
        auto me = std::make_unique<CQPL_PlayerData>(12);
        me->PlayerName = u"Harriet";
        PlayerConnectionData link;
        link.PlayerID = 21;
        link.SetAddress(u"203.0.113.21", 6221);
        link.SetSystemGUID(u"g21");
        me->AddOrUpdateConnection(link);
        link.PlayerID = 20;
        link.SetAddress(u"203.0.113.20", 6220);
        me->AddOrUpdateConnection(link);
        // Taken before the pointer is moved into the list: the move hands over ownership but
        // leaves the object where it is, so the reference stays valid.
        CQPL_PlayerData& character = *me;
        client->Characters().push_back(std::move(me));
        client->SetPlayerID(12);
        for (int32_t id : {20, 21, 12, 30}) {
            CQPL_PlayerData p(id);
            p.PlayerName = u"P" + Wide(std::to_string(id));
            client->CurrentGame().AddPlayer(p);
        }
        client->KeepListedPlayers(c.ids.data(), static_cast<uint32_t>(c.ids.size()));
        std::vector<int32_t> got;
        for (uint32_t i = 0; i < client->CurrentGame().GetPlayerCount(); ++i)
            got.push_back(client->CurrentGame().GetPlayerDataByIndex(i).PlayerID);
        EXPECT_EQ(got, c.expected);
        // The link to the dropped player 21 is gone; the one to a kept player stays.
        EXPECT_EQ(character.FindConnection(21).PlayerID, 0);
        // The first case drops player 20 as well, so there the link to 20 must go too. A missing
        // link is answered with a PlayerID of 0.
        const bool keeps20 = std::find(c.expected.begin(), c.expected.end(), 20) != c.expected.end();
        EXPECT_EQ(character.FindConnection(20).PlayerID, keeps20 ? 20 : 0);
    }
    // A null list with a count of 3 must not be read; getting past this call is the whole check.
    client->KeepListedPlayers(nullptr, 3);
}

// --- One kept connection ------------------------------------------------------------------------

// The client port of each request the service received for the operation, in order.
std::vector<int> ClientPorts(const bxtest::WebService& service, const std::string& operation)
{
    std::vector<int> ports;
    // Reading without the argument leaves the log as it is, so the ports of several operations can
    // be taken from the same log.
    for (const Json::Value& entry : service.requestLog())
        if (entry["operation"].asString() == operation)
            ports.push_back(entry["client_port"].asInt());
    return ports;
}

TEST_F(Lobby, ExchangesShareOneKeptConnectionAndAReadLostOnItIsAskedAgain)
{
    const int32_t host = Host();
    Json::Value g;
    g["HostPlayerID"] = host;
    g["GameName"] = "Town hall";
    g["GameStateID"] = 1;
    g["MaxPlayers"] = 4;
    const int32_t gameID = SeedGame(g);
    for (int i = 0; i < 5; ++i) {
        CQPL_GameData out;
        ASSERT_EQ(client->GetGameInfo(static_cast<uint32_t>(gameID), out), 0);
    }
    const std::vector<int> ports = ClientPorts(service, "GetGameInfo");
    ASSERT_EQ(ports.size(), 5u);
    // A new connection would normally come from a new client port, so five equal ports mean that
    // one connection was reused.
    EXPECT_EQ(std::count(ports.begin(), ports.end(), ports[0]), 5) << "every exchange on one connection";

    // A read may reach the service twice: when the kept connection drops before the answer, it
    // goes again on a new connection and the caller sees the answer.
    service.requestLog(true);
    // The fault hits one request only, which lets the repeated one succeed.
    service.fault("GetGameInfo", "close_before_reply");
    CQPL_GameData out;
    EXPECT_EQ(client->GetGameInfo(static_cast<uint32_t>(gameID), out), 0);
    EXPECT_EQ(out.GameName, u"Town hall");
    const std::vector<int> again = ClientPorts(service, "GetGameInfo");
    ASSERT_EQ(again.size(), 2u);
    // The first attempt used the kept connection and the second a new one, while the caller saw a
    // single successful call.
    EXPECT_EQ(again[0], ports[0]);
    EXPECT_NE(again[1], ports[0]);
}

TEST_F(Joining, AGameCreatedOrJoinedOnAKeptConnectionThatDropsReachesTheServiceOnce)
{
    const int32_t host = Host();
    Json::Value g;
    g["HostPlayerID"] = OtherHost();
    // The version matches, so the join below is not refused by the client before it reaches the
    // service.
    g["GameVersion"] = "1.2.3";
    g["GameName"] = "Town hall";
    g["GameStateID"] = 1;
    g["MaxPlayers"] = 4;
    const int32_t seeded = SeedGame(g);
    service.requestLog(true);

    // The service creates the game, then the connection drops before its answer.
    service.fault("CreateGame", "close_before_reply");
    CQPL_GameData game;
    game.GameName = u"Debate night";
    game.HostPlayerID = host;
    game.MaxPlayers = 4;
    // The caller gets an error although the service did create the game. Sending it again would
    // make a second one, so the failure is passed on.
    EXPECT_NE(client->CreateGame(game), 0);
    const std::vector<int> creates = ClientPorts(service, "CreateGame");
    ASSERT_EQ(creates.size(), 1u);
    // Counts the games of that name on the service itself; a comparison adds 0 or 1, and a resent
    // request would show as 2.
    int named = 0;
    const Json::Value state = service.control("state");
    for (const Json::Value& each : state["games"])
        named += each["GameName"].asString() == "Debate night";
    EXPECT_EQ(named, 1);

    // The connection the next exchange makes is kept again; a join dropped on it is not resent.
    CQPL_GameData out;
    // The drop ended the earlier connection, so this read sets up the one that the join then uses.
    ASSERT_EQ(client->GetGameInfo(static_cast<uint32_t>(seeded), out), 0);
    service.fault("JoinGame", "close_before_reply");
    EXPECT_NE(client->JoinGame(static_cast<uint32_t>(seeded), u"", 2, 0, 0), 0);
    const std::vector<int> reads = ClientPorts(service, "GetGameInfo");
    const std::vector<int> joins = ClientPorts(service, "JoinGame");
    ASSERT_EQ(joins.size(), 1u);
    ASSERT_FALSE(reads.empty());
    // The last read and the join share a port, so the drop happened on a reused connection, the
    // very case in which GetGameInfo is asked again and a join must not be.
    EXPECT_EQ(joins[0], reads.back()) << "the join went on the kept connection";
}

} // namespace
