// A game in play against the HTTPS test service: UpdateGame's document, starting, cancelling and
// leaving a game, asking for a new host, match readiness and kicks, rematches and the results;
// the service refusing host-only operations from guests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameConnectivityStandIn.h"
#include "MatchConnectivityStandIn.h"
#include "SessionFixture.h"
#include "client/core/LastResponseTable.h"
#include "client/multiplayer/GameConnectivity.h"
#include "client/multiplayer/MatchConnectivity.h"

using namespace clienttest;

namespace {

// The element names directly under the first element of that name, in order.
std::vector<std::string> ChildNames(const std::string& body, const char* parent)
{
    // An unparsable body and a missing parent both give an empty list, the same answer as a parent
    // without children. Where the difference matters, a test also asks ElementText whether the
    // parent is there.
    std::vector<std::string> out;
    pug::xml_parser parser;
    if (!parser.parse(body))
        return out;
    const pug::xml_node node = parser.document().first_element_by_name(parent);
    // A missing parent starts the loop on a null node, which ends it at once. Text and comment
    // nodes between the elements are passed over by the is_element test.
    for (pug::xml_node c = node ? node.first_child() : pug::xml_node(); c; c = c.next_sibling())
        if (c.is_element())
            out.emplace_back(c.name());
    return out;
}

// Texts of every element of that name below the first element named parent.
std::vector<std::string> AllTexts(const std::string& body, const char* parent, const char* name)
{
    // Takes at most one text from each child of the parent, in document order, so with "Players"
    // as parent the entries line up with the player entries.
    std::vector<std::string> out;
    pug::xml_parser parser;
    if (!parser.parse(body))
        return out;
    const pug::xml_node list = parser.document().first_element_by_name(parent);
    for (pug::xml_node p = list ? list.first_child() : pug::xml_node(); p; p = p.next_sibling()) {
        const pug::xml_node v = p.first_element_by_name(name);
        // A child without the element, or with an empty one, adds an empty string, so later
        // entries keep their position. The null test is needed because a std::string must not be
        // built from a null pointer.
        out.emplace_back(v && v.child_value() ? v.child_value() : "");
    }
    return out;
}

size_t Count(const std::vector<std::string>& ops, const std::string& name)
{
    size_t n = 0;
    // The comparison counts as 1 or 0, so {"QuitGame", "CreateGame", "QuitGame"} gives 2 for
    // "QuitGame" and 0 for a name that is not there.
    for (const std::string& op : ops)
        n += op == name;
    return n;
}

class GamePlay : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // GameConnectivity() returns one static object for the whole process. Without the reset,
        // sessions ended in an earlier test would turn up in the exact lists compared here.
        GameConnectivity().Reset();
        MatchConnectivity().Reset();
        Connectivity() = FakeConnectivity();
        // The response table is reached through a global accessor as well. It is emptied so that a
        // record a test reads under 51 or 54 was filed by that test's own call.
        GetLastResponseTable().ClearAll();
        client->SetConnectionGUID(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
    }
    void TearDown() override
    {
        // The guest is a member, so without this it would live until the fixture's destructor,
        // which runs after the base has torn down.
        guest.reset();
        SessionFixture::TearDown();
    }
    // harriet hosts a new game on the service; answers its id.
    int32_t HostGame(int32_t maxPlayers = 4)
    {
        // Logs in on each call, so a test can host several games in a row. The player id is read
        // after that because the game names its host by it.
        LogIn();
        hostID = client->GetPlayerID();
        CQPL_GameData game;
        game.GameName = u"Debate night";
        game.MapName = u"Midwest";
        game.HostPlayerID = hostID;
        game.HostPlayerName = u"Harriet";
        game.MaxPlayers = maxPlayers;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that answers one. After a failure the caller still runs on, with
        // whatever GameID then holds.
        EXPECT_EQ(client->CreateGame(game), 0);
        // CreateGame writes the new id into the object it was given.
        return game.GameID;
    }
    // osgood, in a client of its own, joins the game.
    void GuestJoins(int32_t gameID)
    {
        Json::Value players(Json::arrayValue);
        players.append(Player("Osgood", true));
        // The account has to exist before the guest can log in. The id of its one player comes
        // from the service's answer and is what tests later compare with.
        guestID = service.seedAccount("osgood", "pw", players)["players"][0].asInt();
        guest = MakeClient(service, guestDir);
        guest->SetLogin(u"osgood", u"pw");
        // A failed ASSERT leaves just this helper; the test that called it goes on, possibly with
        // a guest that is not in the game.
        ASSERT_EQ(guest->Login(), 0);
        ASSERT_EQ(guest->JoinGame(static_cast<uint32_t>(gameID), u"", 2, 0, 0), 0);
        ASSERT_EQ(client->UpdateGame(), 0);   // the host learns of the guest
        // Drops the requests made so far from the log. UpdateGameSendsTheGameAndItsPlayersInOrder
        // counts on this: it expects exactly one UpdateGame body although this helper has just
        // sent one.
        service.requestLog(true);
    }
    void Script(const std::string& operation, const std::string& inner)
    {
        // Wraps the inner text in the operation's response element, so Script("CancelGame",
        // "<ResponseCode>5002</ResponseCode>") replies with that code inside
        // QPLCancelGameResponse. The inner text goes in unescaped and must be well-formed XML. A
        // reply with another root has to be scripted directly.
        Json::Value script;
        script["body"] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPL" + operation + "Response>" + inner +
                         "</QPL" + operation + "Response>";
        service.script(operation, script);
    }
    Json::Value ServiceGame(int32_t gameID)
    {
        // Asks the service for its own record of the game, independent of what either client
        // believes. An unknown id gives a null value, which is how the cancel test sees that a
        // game is gone.
        const Json::Value state = service.control("state");
        for (const Json::Value& g : state["games"])
            if (g["GameID"].asInt() == gameID)
                return g;
        return Json::Value();
    }

    // Declared before the guest, so that the client using this directory is destroyed before the
    // directory object.
    bxtest::TempDir guestDir;
    std::unique_ptr<QPL_CLIENT> guest;
    // Both ids are 0 until HostGame and GuestJoins have run.
    int32_t hostID = 0, guestID = 0;
};

// --- UpdateGame --------------------------------------------------------------------------------

TEST_F(GamePlay, UpdateGameSendsTheGameAndItsPlayersInOrder)
{
    const int32_t gameID = HostGame();
    GuestJoins(gameID);
    {
        // The tests edit players and the current game under the client's players lock. The block
        // ends before UpdateGame, so the lock is not held by the test during the exchange.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        client->GetUserCharacter().TeamID = 4;   // taken as the host's team
        client->GetUserCharacter().EntityID = 0; // 0 keeps the game's entity
        client->CurrentGame().HostEntityID = 9;
        // A wrong game id is planted in the guest's entry. The request must still carry the real
        // id for both players, as the check of the GameID texts below shows.
        client->CurrentGame().GetPlayerDataByID(guestID, 0).GameID = 999;
    }
    // Makes the elapsed time non-zero first, so that the 0 afterwards shows that the exchange
    // reset it.
    client->AddTimeSinceLastExchange(5000);
    ASSERT_EQ(client->UpdateGame(), 0);
    EXPECT_EQ(client->GetTimeSinceLastExchange(), 0u);
    const std::vector<std::string> bodies = Bodies(service, "UpdateGame");
    ASSERT_EQ(bodies.size(), 1u);
    // Comparing whole vectors fixes the order of the elements as well as their presence; an added,
    // missing or moved element fails the test.
    EXPECT_EQ(ElementNames(bodies[0]), (std::vector<std::string>{"TidewellReactorVersion", "Demo", "InstalledVersion",
                                                                 "ID", "Token", "GameInfo", "Players",
                                                                 "SendingPlayerID"}));
    EXPECT_EQ(ChildNames(bodies[0], "GameInfo"),
              (std::vector<std::string>{"CurrentPlayers", "GameID", "GameName", "MapName", "HostPlayerID", "HostTeamID",
                                        "HostEntityID", "HostIP", "Port", "TitleID", "Ranked", "IsPrivateGame", "MinPlayers",
                                        "MaxPlayers", "TitleTypeID", "TitleMapID", "Version", "InstalledVersion",
                                        "GameToken"}));
    EXPECT_EQ(ElementText(bodies[0], "HostTeamID"), "4");
    EXPECT_EQ(ElementText(bodies[0], "HostEntityID"), "9");
    EXPECT_EQ(AllTexts(bodies[0], "Players", "GameID"),
              (std::vector<std::string>{std::to_string(gameID), std::to_string(gameID)}));
    EXPECT_EQ(ChildNames(bodies[0], "Player"),
              (std::vector<std::string>{"Default", "TitleID", "PlayerID", "PlayerName", "IsConnected", "GameID",
                                        "TeamID", "AllyID", "EntityID", "ChampionID", "Port", "AIPlayer",
                                        "VictoryCondition", "VictoryStatusID"}));
    // The team set on the user's character has reached the service's record too, not just the
    // request.
    EXPECT_EQ(ServiceGame(gameID)["HostTeamID"].asInt(), 4);
}

TEST_F(GamePlay, UpdateGameLeavesOutPortsWithTheMultiplayerSwitchAndEmptyPartsAlways)
{
    HostGame();
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        client->CurrentGame().Address = u"198.51.100.7";
        client->CurrentGame().Port = 6001;
    }
    client->AppData().Multiplayer = 1;
    ASSERT_EQ(client->UpdateGame(), 0);
    std::string body = Bodies(service, "UpdateGame").back();
    // With the switch on, the port travels in the Server element and is absent from the player
    // entry.
    EXPECT_EQ(ChildNames(body, "Server"), (std::vector<std::string>{"Address", "Port"}));
    EXPECT_EQ(ElementText(body, "Port"), "6001");   // the server's, no game or player Port before it
    for (const std::string& names : ChildNames(body, "Player"))
        EXPECT_NE(names, "Port");

    client->AppData().Multiplayer = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        // Address is the one server field cleared here; the test leaves Port alone. An empty
        // address is thus enough to drop the Server element.
        client->CurrentGame().Address.clear();
        // The host is the single player of this game, so removing it leaves the list empty and the
        // Players element is left out.
        client->CurrentGame().RemovePlayerByID(hostID, __FILE__, __LINE__);
    }
    service.requestLog(true);
    client->UpdateGame();
    body = Bodies(service, "UpdateGame").back();
    // Both flags start as true, so the checks below hold only if ElementText has set them to
    // false.
    bool players = true, server = true;
    ElementText(body, "Players", &players);
    ElementText(body, "Server", &server);
    EXPECT_FALSE(players);
    EXPECT_FALSE(server);
    service.takeProblems();   // a host missing from its own players is not the service's concern here
}

TEST_F(GamePlay, UpdateGameGivesMinusOneWithoutAReplyOrResponseCode)
{
    HostGame();
    // A well-formed reply in the right element that lacks ResponseCode. It gives -1, yet the time
    // since the last exchange still goes back to 0.
    Script("UpdateGame", "<GameToken>t</GameToken>");
    client->AddTimeSinceLastExchange(5000);
    EXPECT_EQ(client->UpdateGame(), -1);
    EXPECT_EQ(client->GetTimeSinceLastExchange(), 0u);
    // Here the connection closes before any reply, which ends in the same -1.
    service.fault("UpdateGame", "close_before_reply");
    EXPECT_EQ(client->UpdateGame(), -1);
}

// --- Start, cancel, quit ------------------------------------------------------------------------

TEST_F(GamePlay, StartGameByAGuestSendsNothingAndTheHostSetsMaxPlayersInAClosedGame)
{
    const int32_t gameID = HostGame(6);
    GuestJoins(gameID);
    // The guest's start succeeds locally: it returns 0 and marks the game as started without a
    // request.
    ASSERT_EQ(guest->StartGame(), 0);
    EXPECT_EQ(guest->IsGameStarted(), 1);
    EXPECT_TRUE(Bodies(service, "StartGame").empty());

    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        client->CurrentGame().GameStateID = 2;
        // Three differs both from the maximum of 6 and from the two players who joined, so a
        // MaxPlayers of 3 after the start can only have come from CurrentPlayers.
        client->CurrentGame().CurrentPlayers = 3;
    }
    // A closed game is as large as the players it holds once it starts (a reply without a game
    // description leaves that in place).
    Script("StartGame", "<ResponseCode>0</ResponseCode>");
    ASSERT_EQ(client->StartGame(), 0);
    EXPECT_EQ(client->IsGameStarted(), 1);
    EXPECT_EQ(client->CurrentGame().MaxPlayers, 3);
    // Starting a game that has already started sends a second request and succeeds again.
    ASSERT_EQ(client->StartGame(), 0);
    const std::vector<std::string> bodies = Bodies(service, "StartGame");
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(ElementNames(bodies[1]), (std::vector<std::string>{"TidewellReactorVersion", "Demo", "InstalledVersion",
                                                                 "ID", "Token", "GameID", "GameToken", "PlayerID"}));
    EXPECT_EQ(ServiceGame(gameID)["GameStateID"].asInt(), 3);
    std::lock_guard<std::mutex> hold(GameConnectivity().lock);
    // One entry is from the guest's start and two are from the host's. The guest's session ends
    // even though it sent nothing.
    EXPECT_EQ(GameConnectivity().endedSessions, (std::vector<int>{kEndSessionStart, kEndSessionStart, kEndSessionStart}));
}

TEST_F(GamePlay, TheServiceRefusesHostOperationsFromGuests)
{
    const int32_t gameID = HostGame();
    GuestJoins(gameID);
    // The client refuses by itself: -1, the game kept, and no request in the log.
    EXPECT_EQ(guest->CancelGame(), -1);
    EXPECT_EQ(guest->CurrentGame().GameID, gameID);
    EXPECT_TRUE(Bodies(service, "CancelGame").empty());
    // The same request sent around the client's own test.
    for (const char* op : {"CancelGame", "StartGame"}) {
        const std::string request = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><QPL") + op +
            "Request xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsdi=\"http://www.w3.org/2001/XMLSchema\">"
            "<TidewellReactorVersion>1.10.33</TidewellReactorVersion><Demo>false</Demo><ID>x</ID><Token>" +
            Narrow(guest->GetToken()) + "</Token><GameID>" + std::to_string(gameID) + "</GameID><PlayerID>" +
            std::to_string(guestID) + "</PlayerID></QPL" + op + "Request>";
        std::u16string reply;
        guest->Generic(Wide(std::string("QPL") + op + "Request"), Wide(request), Wide(std::string("QPL") + op + "Response"),
                       reply);
        // The replies are searched as text for the service's refusal code 5009. The streamed op
        // names the operation whose check failed.
        EXPECT_NE(Narrow(reply).find("<ResponseCode>5009</ResponseCode>"), std::string::npos) << op;
    }
    // A kick goes by the session's game role too.
    const std::string kick = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPLKickPlayerRequest xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsdi=\"http://www.w3.org/2001/XMLSchema\">"
        "<TidewellReactorVersion>1.10.33</TidewellReactorVersion><Demo>false</Demo><ID>x</ID><Token>" +
        Narrow(guest->GetToken()) + "</Token><GameID>" + std::to_string(gameID) + "</GameID><PlayerID>" +
        std::to_string(hostID) + "</PlayerID><Action>1</Action></QPLKickPlayerRequest>";
    // The PlayerID in the kick is the host, the one to be removed, so the refusal has to rest on
    // the guest's token.
    std::u16string reply;
    guest->Generic(u"QPLKickPlayerRequest", Wide(kick), u"QPLKickPlayerResponse", reply);
    EXPECT_NE(Narrow(reply).find("<ResponseCode>5009</ResponseCode>"), std::string::npos);
    // The refused requests have changed nothing: the state is still 1 and both players are still
    // in the game.
    EXPECT_EQ(ServiceGame(gameID)["GameStateID"].asInt(), 1);
    EXPECT_EQ(ServiceGame(gameID)["PlayerIDs"].size(), 2u);
    service.takeProblems();   // the hand-made requests leave out what the shapes want
}

TEST_F(GamePlay, CancelResetsTheHostsGameEvenWhenTheExchangeFails)
{
    const int32_t gameID = HostGame();
    ASSERT_EQ(client->CancelGame(), 0);
    EXPECT_EQ(client->CurrentGame().GameID, 0);
    EXPECT_TRUE(ServiceGame(gameID).isNull());

    const int32_t second = HostGame();
    // HostGame does not stop the test when creating fails. Without a real id here, finding 0 after
    // the cancel would prove nothing.
    ASSERT_NE(second, 0);
    Script("CancelGame", "<ResponseCode>5002</ResponseCode>");
    // The service's code 5002 comes back as the client's 10, as it does for ReplaceHost and the
    // results. The game is reset all the same, so the next case has to host another one.
    EXPECT_EQ(client->CancelGame(), 10);
    EXPECT_EQ(client->CurrentGame().GameID, 0);
    const int32_t third = HostGame();
    service.fault("CancelGame", "close_before_reply");
    EXPECT_NE(client->CancelGame(), 0);
    EXPECT_EQ(client->CurrentGame().GameID, 0);
    EXPECT_NE(third, 0);
    std::lock_guard<std::mutex> hold(GameConnectivity().lock);
    EXPECT_EQ(GameConnectivity().endedSessions.back(), kEndSessionCancel);
}

TEST_F(GamePlay, QuitLeavesTheQueueFirstAndSendQuitLeavesTheGameAlone)
{
    const int32_t gameID = HostGame();
    GuestJoins(gameID);
    // SendQuitGame tells the service, whose player list drops from two to one, but the guest's
    // client keeps its current game.
    ASSERT_EQ(guest->SendQuitGame(), 0);
    EXPECT_EQ(guest->CurrentGame().GameID, gameID);
    EXPECT_EQ(ServiceGame(gameID)["PlayerIDs"].size(), 1u);

    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        // This status together with the tournament id below makes QuitGame leave a queue first.
        // The tournament id selects the tournament queue, and the quick game queue must not be
        // asked.
        client->GetUserCharacter().MMStatus = 1;
    }
    client->SetCurrentTournamentID(41);
    service.requestLog(true);
    client->QuitGame();
    const std::vector<std::string> ops = Operations(service);
    // A fatal check, because the two lines after it index the list.
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0], "RemoveFromTournamentQueue");
    EXPECT_EQ(ops[1], "QuitGame");
    EXPECT_EQ(client->CurrentGame().GameID, 0);
    EXPECT_EQ(Count(ops, "RemoveFromQuickGameQueue"), 0u);
    std::lock_guard<std::mutex> hold(GameConnectivity().lock);
    EXPECT_EQ(GameConnectivity().endedSessions.back(), kEndSessionQuit);
    service.takeProblems();
}

// --- ReplaceHost --------------------------------------------------------------------------------

TEST_F(GamePlay, ReplaceHostByTheHostIsRefusedWithoutARequest)
{
    HostGame();
    // The client answers 41 by itself and files the refusal under operation 51, as if a reply had
    // come, so the message can be read from the response table.
    EXPECT_EQ(client->ReplaceHost(), 41);
    EXPECT_TRUE(Bodies(service, "ReplaceHost").empty());
    EXPECT_EQ(client->GetLastOperationID(), 51u);
    ResponseDataRecord filed;
    GetLastResponseTable().Copy(51, filed);
    EXPECT_EQ(filed.Message, u"Host is already connected.");
    EXPECT_EQ(filed.ClientError, 41);
    EXPECT_EQ(filed.OperationName, u"QPLReplaceHostRequest");
}

TEST_F(GamePlay, ReplaceHostAfterTheHostLeftMakesTheGuestTheHost)
{
    const int32_t gameID = HostGame();
    GuestJoins(gameID);
    // The same 41 as the local refusal, but this request does go out, so the log holds two
    // ReplaceHost bodies by the end and the test reads the last.
    EXPECT_EQ(guest->ReplaceHost(), 41);   // the service: the host is still there
    ASSERT_EQ(client->SendQuitGame(), 0);
    ASSERT_EQ(guest->ReplaceHost(), 0);
    EXPECT_EQ(guest->CurrentGame().HostPlayerID, guestID);
    EXPECT_EQ(ServiceGame(gameID)["HostPlayerID"].asInt(), guestID);
    const std::string body = Bodies(service, "ReplaceHost").back();
    EXPECT_EQ(ElementText(body, "InProgress"), "true");
    // No address is set in this game, so Server carries the port alone.
    EXPECT_EQ(ChildNames(body, "Server"), (std::vector<std::string>{"Port"}));
    // The guest has not refreshed its game since the host left, so its request still lists both
    // players.
    EXPECT_EQ(ChildNames(body, "Players").size(), 2u);
}

TEST_F(GamePlay, ReplaceHostReadsTheResponseElementAlone)
{
    const int32_t gameID = HostGame();
    GuestJoins(gameID);
    {
        std::lock_guard<std::recursive_mutex> hold(guest->PlayersLock());
        // Player 7 is added to the guest's own list only. The scripted reply gives just the new
        // host's id and IP, so team 3, entity 8 and the name must be filled in from this entry.
        CQPL_PlayerData seven(7);
        seven.PlayerName = u"Seven";
        seven.TeamID = 3;
        seven.EntityID = 8;
        guest->CurrentGame().AddOrUpdatePlayer(seven);
    }
    Script("ReplaceHost", "<ResponseCode>0</ResponseCode><HostPlayerID>7</HostPlayerID><HostIP>203.0.113.9</HostIP>");
    ASSERT_EQ(guest->ReplaceHost(), 0);
    const CQPL_GameData& game = guest->CurrentGame();
    EXPECT_EQ(game.HostPlayerID, 7);
    EXPECT_EQ(game.HostTeamID, 3);
    EXPECT_EQ(game.HostEntityID, 8);
    EXPECT_EQ(game.HostPlayerName, u"Seven");
    EXPECT_EQ(game.HostIP, u"203.0.113.9");

    // Script would add the proper response element, so this body is built by hand. Its code 0 sits
    // under another root and must not be taken as success: the result is 6.
    service.script("ReplaceHost", [] {
        Json::Value s;
        s["body"] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Other><ResponseCode>0</ResponseCode></Other>";
        return s;
    }());
    EXPECT_EQ(guest->ReplaceHost(), 6);
    Script("ReplaceHost", "<ResponseCode>5002</ResponseCode>");
    EXPECT_EQ(guest->ReplaceHost(), 10);
}

// --- Match readiness and kicks ------------------------------------------------------------------

TEST_F(GamePlay, MatchReadyWithOneHumanNeedsNoFacilitatorButTheHostStillUpdates)
{
    HostGame();
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        CQPL_PlayerData computer(9001);
        computer.PlayerName = u"Computer";
        computer.AIPlayer = 1;
        client->CurrentGame().AddOrUpdatePlayer(computer);
        // CurrentPlayers says 2, but one of them is a computer player. Asking for no facilitator
        // shows that humans are what counts.
        client->CurrentGame().CurrentPlayers = 2;
    }
    client->AppData().Multiplayer = 1;
    service.takeProblems();
    EXPECT_EQ(client->OnMatchReady(), 0);
    EXPECT_TRUE(Connectivity().asked.empty());
    EXPECT_EQ(Connectivity().engineConnects, 0);
    // Hosting sends no UpdateGame, so this one comes from OnMatchReady.
    EXPECT_EQ(Bodies(service, "UpdateGame").size(), 1u);
    std::lock_guard<std::mutex> hold(MatchConnectivity().lock);
    EXPECT_EQ(MatchConnectivity().endedAttempts, (std::vector<int>{kConnectionAttemptLobby}));
    service.takeProblems();
}

TEST_F(GamePlay, MatchReadyWithTwoHumansPicksTheHostsFacilitatorForBoth)
{
    const int32_t gameID = HostGame();
    GuestJoins(gameID);
    Json::Value seed;
    Json::Value server;
    server["Address"] = "192.0.2.44";
    server["Port"] = 6010;
    seed["servers"].append(server);
    // Gives the service one server to offer. The host is expected to pick it, keep its address in
    // the current game and pass it on to the service.
    service.control("seed", seed);
    Connectivity().count = 100;
    client->AppData().Multiplayer = 1;
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        client->CurrentGame().CurrentPlayers = 2;
    }
    ASSERT_EQ(client->OnMatchReady(), 0);
    EXPECT_EQ(Connectivity().facilitator, "192.0.2.44:6010");
    EXPECT_EQ(client->CurrentGame().Address, u"192.0.2.44");
    EXPECT_EQ(ServiceGame(gameID)["ServerAddress"].asString(), "192.0.2.44");

    guest->AppData().Multiplayer = 1;
    // The guest has to fetch the game again to learn the address that the host has chosen.
    ASSERT_EQ(guest->GetGameInfo(static_cast<uint32_t>(gameID), guest->CurrentGame()), 0);
    Connectivity().facilitator.clear();
    service.requestLog(true);
    guest->OnMatchReady();
    EXPECT_EQ(Connectivity().facilitator, "192.0.2.44:6010");
    // The guest uses the address but sends no update; that is left to the host.
    EXPECT_TRUE(Bodies(service, "UpdateGame").empty());
}

TEST_F(GamePlay, KickPlayer)
{
    const int32_t gameID = HostGame();
    GuestJoins(gameID);
    client->AppData().Multiplayer = 1;
    EXPECT_EQ(guest->KickPlayer(static_cast<uint32_t>(hostID), 1), -1);
    EXPECT_TRUE(Bodies(service, "KickPlayer").empty());

    ASSERT_EQ(client->KickPlayer(static_cast<uint32_t>(guestID), 2), 0);
    const std::vector<std::string> bodies = Bodies(service, "KickPlayer");
    ASSERT_EQ(bodies.size(), 1u);
    // The raw text is compared because the two spaces after the element name, and the one before
    // the closing bracket of the end tag, would be lost in parsing.
    EXPECT_NE(bodies[0].find("<QPLKickPlayerRequest  xmlns"), std::string::npos) << bodies[0];
    EXPECT_NE(bodies[0].find("</QPLKickPlayerRequest >"), std::string::npos);
    EXPECT_EQ(ElementText(bodies[0], "Action"), "2");
    EXPECT_EQ(ServiceGame(gameID)["PlayerIDs"].size(), 1u);
    // Kicked again: the service refuses, the connection goes all the same.
    EXPECT_NE(client->KickPlayer(static_cast<uint32_t>(guestID), 3), 0);
    {
        std::lock_guard<std::mutex> hold(MatchConnectivity().lock);
        // Each pair is the player and the action passed to KickPlayer. The second is recorded
        // although the service refused that kick. The enclosing block releases the lock before the
        // next client call.
        EXPECT_EQ(MatchConnectivity().kicked,
                  (std::vector<std::pair<int32_t, uint32_t>>{{guestID, 2u}, {guestID, 3u}}));
    }
    // Kicking oneself is leaving.
    service.requestLog(true);
    client->KickPlayer(static_cast<uint32_t>(hostID), 1);
    EXPECT_EQ(Count(Operations(service), "QuitGame"), 1u);
    EXPECT_EQ(client->CurrentGame().GameID, 0);
}

// --- Rematch ------------------------------------------------------------------------------------

TEST_F(GamePlay, RematchWithoutOthersIsANewGame)
{
    const int32_t gameID = HostGame();
    service.requestLog(true);
    // The list names the host alone, so there is nobody to rematch with. The call becomes a plain
    // CreateGame, filed as operation 12 and not as the rematch's 54, without quitting the old
    // game.
    const uint32_t own = static_cast<uint32_t>(hostID);
    ASSERT_EQ(client->RequestRematch(&own, 1), 0);
    EXPECT_EQ(Count(Operations(service), "QuitGame"), 0u);
    const std::string body = Bodies(service, "CreateGame").back();
    bool present = true;
    ElementText(body, "RematchGameID", &present);
    EXPECT_FALSE(present);
    EXPECT_NE(client->CurrentGame().GameID, gameID);
    EXPECT_EQ(client->GetLastOperationID(), 12u);
}

TEST_F(GamePlay, RematchWithTwoPlayersLeavesTheOldGameAndNamesIt)
{
    const int32_t gameID = HostGame();
    GuestJoins(gameID);
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        // Player 777 is in the host's old game but not among the ids passed, so it must not be
        // carried into the new game.
        CQPL_PlayerData gone(777);
        gone.PlayerName = u"Gone";
        client->CurrentGame().AddOrUpdatePlayer(gone);
    }
    const uint32_t ids[] = {static_cast<uint32_t>(hostID), static_cast<uint32_t>(guestID)};
    ASSERT_EQ(client->RequestRematch(ids, 2), 0);
    const std::vector<std::string> ops = Operations(service);
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0], "QuitGame");
    EXPECT_EQ(ops[1], "CreateGame");
    EXPECT_EQ(ElementText(Bodies(service, "CreateGame")[0], "RematchGameID"), std::to_string(gameID));
    EXPECT_EQ(client->GetLastOperationID(), 54u);
    const int32_t rematch = client->CurrentGame().GameID;
    ASSERT_NE(rematch, gameID);
    EXPECT_FALSE(client->CurrentGame().GetPlayerDataByID(777, 0).PlayerID == 777);
    // The players taken over must carry the new game's id, not the one they had in the old game.
    for (uint32_t i = 0; i < client->CurrentGame().GetPlayerCount(); ++i)
        EXPECT_EQ(client->CurrentGame().GetPlayerDataByIndex(i).GameID, rematch);
    EXPECT_EQ(ServiceGame(rematch)["RematchGameID"].asInt(), gameID);

    // The guest follows: it leaves the old game and joins the new one; the champion goes along but
    // is not kept.
    service.requestLog(true);
    // Of the numbers passed, 5 becomes the guest's team and 99 goes out as ChampionID in the
    // JoinGame request. The check at the end shows that 99 does not stay in the user's character.
    ASSERT_EQ(guest->JoinRematch(ids, static_cast<uint32_t>(rematch), u"", 2, 5, 6, 99), 0);
    EXPECT_EQ(Operations(service)[0], "QuitGame");
    EXPECT_EQ(ElementText(Bodies(service, "JoinGame")[0], "ChampionID"), "99");
    EXPECT_EQ(guest->CurrentGame().GameID, rematch);
    EXPECT_EQ(guest->CurrentGame().RematchGameID, gameID);
    std::lock_guard<std::recursive_mutex> hold(guest->PlayersLock());
    EXPECT_NE(guest->GetUserCharacter().ChampionID, 99);
    EXPECT_EQ(guest->GetUserCharacter().TeamID, 5);
    service.takeProblems();   // the old game's QuitGame after the host already left it
}

TEST_F(GamePlay, RematchWithoutAFacilitatorIsRefusedByName)
{
    const int32_t gameID = HostGame();
    GuestJoins(gameID);
    const uint32_t ids[] = {static_cast<uint32_t>(hostID), static_cast<uint32_t>(guestID)};
    client->AppData().Multiplayer = 1;
    // No server was seeded, so the rematch stops before anything is created. Both refusals in this
    // test return 29 under operation 54; just the filed message tells them apart.
    EXPECT_EQ(client->RequestRematch(ids, 2), 29);
    EXPECT_EQ(client->GetLastOperationID(), 54u);
    ResponseDataRecord filed;
    GetLastResponseTable().Copy(54, filed);
    EXPECT_EQ(filed.Message, u"No NAT Facilitator available.");
    client->AppData().Multiplayer = 0;
    client->AppData().GameServerMode = 0;
    EXPECT_EQ(client->RequestRematch(ids, 2), 29);
    GetLastResponseTable().Copy(54, filed);
    EXPECT_EQ(filed.Message, u"No available game servers.");
    EXPECT_TRUE(Bodies(service, "CreateGame").empty());
    service.takeProblems();
}

// --- Results ------------------------------------------------------------------------------------

TEST_F(GamePlay, ResultsFillVictoryStatusOnlyWhereUnsetAndKeepIt)
{
    const int32_t gameID = HostGame();
    GuestJoins(gameID);
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        CQPL_GameData& game = client->CurrentGame();
        // With team 2 as winner, the host (team 2, status unset) gets 3 and the guest (team 5,
        // unset) gets 1. The third player is also in team 2 but already has 7 and keeps it, hence
        // "3", "1", "7".
        game.WinningTeamID = 2;
        game.GameData = u"final & <tally>";
        game.GetPlayerDataByID(hostID, 0).TeamID = 2;
        game.GetPlayerDataByID(guestID, 0).TeamID = 5;
        CQPL_PlayerData third(4242);
        third.PlayerName = u"Third";
        third.TeamID = 2;
        third.VictoryStatusID = 7;
        game.AddOrUpdatePlayer(third);
    }
    // An argument of 1 posts the results as PostCompletedGame; the 0 further down posts
    // PostIncompleteGame.
    ASSERT_EQ(client->PostGameResults(1), 0);
    const std::string body = Bodies(service, "PostCompletedGame").back();
    EXPECT_EQ(AllTexts(body, "Players", "VictoryStatusID"), (std::vector<std::string>{"3", "1", "7"}));
    EXPECT_EQ(ElementText(body, "TournamentID"), "0");
    // The computed status is also written back to the host's current game.
    EXPECT_EQ(client->CurrentGame().GetPlayerDataByID(guestID, 0).VictoryStatusID, 1);
    EXPECT_EQ(client->GetLastOperationID(), 21u);
    const Json::Value results = ServiceGame(gameID)["Results"][std::to_string(hostID)];
    EXPECT_TRUE(results["Completed"].asBool());
    // The ampersand and angle brackets arrive unchanged, so the text was escaped in the request.
    EXPECT_EQ(results["GameData"].asString(), "final & <tally>");

    {
        std::lock_guard<std::recursive_mutex> hold(guest->PlayersLock());
        // Without a winning team the unset statuses stay 0. There are two entries because the
        // third player was added to the host's list alone.
        guest->CurrentGame().WinningTeamID = 0;
    }
    ASSERT_EQ(guest->PostGameResults(0), 0);
    EXPECT_EQ(AllTexts(Bodies(service, "PostIncompleteGame").back(), "Players", "VictoryStatusID"),
              (std::vector<std::string>{"0", "0"}));
}

TEST_F(GamePlay, ResultsOfAGameWithoutPlayersAndRepliesWithoutCode)
{
    HostGame();
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        client->CurrentGame().RemovePlayerByID(hostID, __FILE__, __LINE__);
    }
    Script("PostCompletedGame", "<ResponseCode>0</ResponseCode>");
    ASSERT_EQ(client->PostGameResults(1), 0);
    const std::string body = Bodies(service, "PostCompletedGame").back();
    // Starts as false so that ElementText has to find the element. The check is needed because
    // ChildNames would also be empty without it. Unlike UpdateGame, the results send an empty
    // Players element.
    bool present = false;
    ElementText(body, "Players", &present);
    EXPECT_TRUE(present);
    EXPECT_TRUE(ChildNames(body, "Players").empty());
    // A page without ResponseCode is no sign that the results arrived.
    Script("PostCompletedGame", "<Anything>ok</Anything>");
    EXPECT_EQ(client->PostGameResults(1), 15);
    Script("PostCompletedGame", "<ResponseCode>5002</ResponseCode><ResponseMessage>gone</ResponseMessage>");
    // A reply with a code is judged by it, so 5002 gives 10, while the reply without one gave 15.
    EXPECT_EQ(client->PostGameResults(1), 10);
}

} // namespace
