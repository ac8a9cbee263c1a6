// The account's players and the current game's players: look-ups and updaters around the shared
// empty record, the XML text forms, GetPlayerInfo, SavePlayer and the local player update.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameConnectivityStandIn.h"
#include "SessionFixture.h"
#include "client/api/Norvask.h"

using namespace clienttest;

namespace {

// Adds to the base fixture what these tests share: characters put straight into the client's
// account list, a login with seeded players, and a listing of the dumped XML files. A character
// belongs to the account and a game player to the current game. The same id can be in both lists
// as two separate records, and much of what follows checks which of the two an operation reaches.
class Players : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        GameConnectivity().Reset();
        client->SetConnectionGUID(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
    }
    CQPL_PlayerData& AddCharacter(int32_t id, const std::u16string& name)
    {
        auto record = std::make_unique<CQPL_PlayerData>(id);
        record->PlayerName = name;
        // The reference is taken before the move, which leaves the local pointer empty. The record
        // itself stays where it is on the heap, so callers may keep the reference while more
        // characters are added, until the client drops the record.
        CQPL_PlayerData& out = *record;
        client->Characters().push_back(std::move(record));
        return out;
    }
    // Logs in with the players given (name, default) and answers their ids.
    std::vector<int> LogInWith(const std::vector<std::pair<std::string, bool>>& players)
    {
        Json::Value list(Json::arrayValue);
        for (const auto& [name, isDefault] : players)
            list.append(Player(name, isDefault));
        const Json::Value seeded = Seed(list);
        // An EXPECT, because a function that returns a value cannot use ASSERT. After a failed
        // login the ids are still returned and the test goes on.
        EXPECT_EQ(client->Login(), 0);
        service.requestLog(true);
        std::vector<int> ids;
        for (const Json::Value& id : seeded["players"])
            ids.push_back(id.asInt());
        return ids;
    }
    // Answers an empty list when the folder does not exist, since the directory iterator would
    // throw on a missing one. The order of the names is not defined, so callers should look for
    // prefixes and not positions.
    std::vector<std::string> DumpFiles()
    {
        std::vector<std::string> names;
        const std::filesystem::path folder = dir.path() / "Norvask";
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        return names;
    }
};

// Looks at the fields that the updaters under test could have written, and compares them with the
// defaults of a new record: port 6112, connected, no team.
bool IsUntouchedEmpty(const CQPL_PlayerData& p)
{
    return !p.HasIdentity() && p.IP.empty() && p.LocalIP.empty() && p.Port == 6112 && p.LocalPort == 6112 &&
           p.IsConnected == 1 && p.TeamID == 0;
}

// Look-ups return a reference, so a miss answers one shared empty record. An updater that wrote
// into it would make each later miss look like a real player with an address, which is why each
// answer is checked and the shared record once more at the end.
TEST_F(Players, UnknownIdsAnswerTheEmptyRecordAndNoUpdaterWritesIntoIt)
{
    AddCharacter(12, u"Harriet");
    client->SetPlayerID(12);
    CQPL_PlayerData ai(40);
    ai.PlayerName = u"Bot";
    ai.AIPlayer = 1;
    ASSERT_EQ(client->UpsertAIPlayer(ai, 1), 1);

    EXPECT_TRUE(IsUntouchedEmpty(client->FindCharacterById(999)));
    EXPECT_TRUE(IsUntouchedEmpty(client->FindCharacterByName(u"Nobody")));
    EXPECT_TRUE(IsUntouchedEmpty(client->FindCharacterByName(u"")));
    EXPECT_TRUE(IsUntouchedEmpty(client->FindGamePlayer(999)));
    EXPECT_TRUE(IsUntouchedEmpty(client->FindGamePlayerByName(u"Nobody")));
    EXPECT_TRUE(IsUntouchedEmpty(client->SetPlayerIsConnected(999, 0)));
    EXPECT_TRUE(IsUntouchedEmpty(client->SetPlayerAddress(999, u"203.0.113.9", 7001)));
    EXPECT_TRUE(IsUntouchedEmpty(client->SetPlayerLocalAddress(999, u"10.1.1.1", 7002)));
    // Id 0 stands for the user in the XML calls further down, but not here: although player 12 is
    // set, nothing is updated.
    EXPECT_TRUE(IsUntouchedEmpty(client->SetPlayerIsConnected(0, 0)));
    EXPECT_EQ(client->AddUserToCurrentGame(CQPL_PlayerData()), 0);
    // A named record is needed because this call takes a reference it can write to: for a stored
    // player it fills in the game id. The calls around it accept a temporary.
    CQPL_PlayerData nobody;
    EXPECT_EQ(client->UpsertAIPlayer(nobody, 1), 0);
    EXPECT_EQ(client->UpdateGamePlayerConnection(CQPL_PlayerData()), 0);
    EXPECT_EQ(client->SetPlayerConnectionData(999, {}), 0);
    EXPECT_TRUE(IsUntouchedEmpty(CQPL_GameData::EmptyPlayer()));
    // Nothing of that reached the real records.
    EXPECT_EQ(client->CurrentGame().GetPlayerCount(), 1u);
    EXPECT_EQ(client->FindCharacterById(12).IP, u"");
}

// These look-ups are not read-only: when the game lacks the player, a copy of the character is
// added to the game and returned. The player count is checked after each step to show when that
// happens.
TEST_F(Players, GameLookupsAddTheUsersCharacterWhenTheGameLacksIt)
{
    AddCharacter(12, u"Harriet").TeamID = 3;
    AddCharacter(13, u"Second");
    client->SetPlayerID(12);
    CQPL_PlayerData& mine = client->FindGamePlayer(12);
    EXPECT_EQ(mine.PlayerName, u"Harriet");
    EXPECT_EQ(mine.TeamID, 3);
    EXPECT_EQ(client->CurrentGame().GetPlayerCount(), 1u);
    // Another id of the account is no game player of the user's.
    EXPECT_FALSE(client->FindGamePlayer(13).HasIdentity());
    // The look-up by name goes further than the one by id. It also takes the account's other
    // character into the game, and the count rises to 2.
    EXPECT_EQ(client->FindGamePlayerByName(u"Second").PlayerID, 13);
    EXPECT_EQ(client->CurrentGame().GetPlayerCount(), 2u);
    // The address is compared, not the content: a repeated look-up returns the stored record
    // instead of adding another copy, and adding a second player has not moved the first.
    EXPECT_EQ(&client->FindGamePlayer(12), &mine);
}

TEST_F(Players, UpdatersReachTheGameAndTheCharacterAsTheirRulesSay)
{
    CQPL_PlayerData& me = AddCharacter(12, u"Harriet");
    // This character has the same id as the AI player added below, so the test can see whether an
    // update meant for the game also reaches the account.
    CQPL_PlayerData& other = AddCharacter(55, u"Bot");
    client->SetPlayerID(12);
    CQPL_GameData& game = client->CurrentGame();
    game.GameID = 900;
    game.HostIP = u"198.51.100.4";
    game.HostPort = 7000;

    CQPL_PlayerData update(12);
    update.TeamID = 4;
    // An update about the user goes to the game's record and to the character alike.
    ASSERT_EQ(client->AddUserToCurrentGame(update), 1);
    EXPECT_EQ(me.TeamID, 4);
    EXPECT_EQ(client->FindGamePlayer(12).TeamID, 4);

    CQPL_PlayerData ai(55);
    ai.PlayerName = u"Bot";
    ai.AIPlayer = 1;
    ASSERT_EQ(client->UpsertAIPlayer(ai, 1), 1);
    EXPECT_EQ(ai.GameID, 900);
    EXPECT_EQ(client->FindGamePlayer(55).IP, u"198.51.100.4");
    EXPECT_EQ(client->FindGamePlayer(55).Port, 7000);
    EXPECT_EQ(client->UpsertAIPlayer(ai, 1), 0);
    ai.TeamID = 9;
    EXPECT_EQ(client->UpsertAIPlayer(ai, 0), 1);
    EXPECT_EQ(client->FindGamePlayer(55).TeamID, 9);

    // The connected flag reaches a character only when it is not the user's.
    EXPECT_EQ(client->SetPlayerIsConnected(55, 0).IsConnected, 0);
    EXPECT_EQ(other.IsConnected, 0);
    // For the user's own id the game's record changes to 0 while the character stays connected,
    // the reverse of what happened with id 55.
    EXPECT_EQ(client->SetPlayerIsConnected(12, 0).IsConnected, 0);
    EXPECT_EQ(me.IsConnected, 1);

    // Addresses reach the character only for the user's id.
    EXPECT_EQ(client->SetPlayerAddress(12, u"203.0.113.5", 6200).IP, u"203.0.113.5");
    EXPECT_EQ(me.IP, u"203.0.113.5");
    EXPECT_EQ(me.Port, 6200);
    // Id 55 exists as a character as well, yet its address there stays empty.
    client->SetPlayerAddress(55, u"203.0.113.6", 6201);
    EXPECT_EQ(other.IP, u"");
    EXPECT_EQ(client->SetPlayerLocalAddress(12, u"10.0.0.5", 6300).LocalIP, u"10.0.0.5");
    EXPECT_EQ(me.LocalIP, u"10.0.0.5");
    EXPECT_EQ(me.LocalPort, 6300);
}

TEST_F(Players, XmlTextFormsRoundTripAndRefuseWhatIsNotThePlayer)
{
    AddCharacter(12, u"Harriet").PlayerData = u"mine";
    client->SetPlayerID(12);

    std::u16string xml;
    // Id 0 asks for the user's own player, here 12. An id that is held nowhere answers 0, as the
    // call with 77 shows.
    ASSERT_EQ(client->GetPlayerDataAsXML(0, xml), 1);
    CQPL_PlayerData back;
    back.SetXmlSnapshot(xml.c_str());
    EXPECT_EQ(back.PlayerName, u"Harriet");
    EXPECT_EQ(client->GetPlayerDataAsXML(77, xml), 0);

    // Another player's text, with every character XML treats specially, lands unchanged.
    CQPL_PlayerData source(55);
    source.PlayerName = u"A & <B>";
    source.PlayerData = u"x]]>y<z&w";
    source.TeamID = 6;
    std::u16string text;
    ASSERT_EQ(source.WriteXmlText(text), 1);
    // Player 55 is not in the game yet, so the update adds it. The id in the call and the one
    // inside the text have to agree.
    ASSERT_EQ(client->UpdatePlayerDataFromXML(55, text), 1);
    const CQPL_PlayerData& stored = client->FindGamePlayer(55);
    EXPECT_EQ(stored.PlayerName, u"A & <B>");
    EXPECT_EQ(stored.PlayerData, u"x]]>y<z&w");
    EXPECT_EQ(stored.TeamID, 6);
    std::u16string again;
    ASSERT_EQ(client->GetPlayerDataAsXML(55, again), 1);
    // Equal bytes show that storing the text changed no other field either.
    EXPECT_EQ(again, text);

    // A text about another id, or no player document at all, stores nothing.
    EXPECT_EQ(client->UpdatePlayerDataFromXML(56, text), 0);
    EXPECT_EQ(client->UpdatePlayerDataFromXML(55, u"<Player><PlayerName>cut"), 0);
    EXPECT_EQ(client->UpdatePlayerDataFromXML(55, u""), 0);
    EXPECT_FALSE(client->FindGamePlayer(56).HasIdentity());

    // The user's own text goes into the character.
    CQPL_PlayerData mine(12);
    mine.PlayerName = u"Harriet";
    mine.PlayerData = u"<changed/>";
    ASSERT_EQ(mine.WriteXmlText(text), 1);
    // Id 0 accepts the text because the PlayerID in it is the user's own, 12.
    ASSERT_EQ(client->UpdatePlayerDataFromXML(0, text), 1);
    EXPECT_EQ(client->FindCharacterById(12).PlayerData, u"<changed/>");
}

// The game asked for exists at the service alone, while the current game has another id and name.
// A fetch that loaded into the current game would overwrite "Mine".
TEST_F(Players, GameXmlOfAnotherGameIsFetchedIntoATemporaryRecord)
{
    const std::vector<int> ids = LogInWith({{"Harriet", true}});
    Json::Value games;
    Json::Value g;
    g["HostPlayerID"] = ids[0];
    g["GameName"] = "Elsewhere & <there>";
    g["GameStateID"] = 1;
    games["games"].append(g);
    const int gameID = service.control("seed", games)["games"][0].asInt();
    client->CurrentGame().GameName = u"Mine";
    client->CurrentGame().GameID = 5;

    std::u16string xml;
    ASSERT_EQ(client->GetGameDataAsXML(0, xml), 1);
    CQPL_GameData read;
    // The update runs first, so the second condition sees the name it has read. Either a true
    // result or the right name is enough, and the next line then insists on the name.
    ASSERT_TRUE(read.UpdateFromXML(xml) || read.GameName == u"Mine");
    EXPECT_EQ(read.GameName, u"Mine");

    ASSERT_EQ(client->GetGameDataAsXML(gameID, xml), 1);
    CQPL_GameData other;
    other.UpdateFromXML(xml);
    EXPECT_EQ(other.GameName, u"Elsewhere & <there>");
    EXPECT_EQ(other.GameID, gameID);
    EXPECT_EQ(client->CurrentGame().GameName, u"Mine");
    // A game that the service does not know answers 0.
    EXPECT_EQ(client->GetGameDataAsXML(gameID + 1000, xml), 0);
}

TEST_F(Players, GetPlayerInfoForTheAccountReplacesTheCharactersAndFallsBack)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, bool>> players;
        size_t expected;   // index of the player that becomes current
    };
    const Case cases[] = {
        {"the default player", {{"Ada", false}, {"Bea", true}, {"Cy", false}}, 1},
        {"the first when none is default", {{"Ada", false}, {"Bea", false}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with an empty service and a new client. The identifier has to be set
        // again, because the one from SetUp went to the earlier client.
        service.control("clear");
        client = MakeClient(service, dir);
        client->SetConnectionGUID(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
        Json::Value list(Json::arrayValue);
        for (const auto& [name, isDefault] : c.players)
            list.append(Player(name, isDefault));
        // The number of players makes the login differ from row to row: acct3, then acct2.
        const std::string login = std::string("acct") + std::to_string(c.players.size());
        const Json::Value seeded = service.seedAccount(login, "pw", list);
        client->SetLogin(Wide(login), u"pw");
        ASSERT_EQ(client->Login(), 0);
        // The list is emptied and the current id is set to one that the reply will not hold. Both
        // must then come from the reply: the characters from its list, and the current player from
        // its default flag or, failing that, its first entry.
        client->Characters().clear();
        client->SetPlayerID(424242);   // a player the account no longer has
        service.requestLog(true);

        ASSERT_EQ(client->GetPlayerInfo(0, 0), 0);
        ASSERT_EQ(client->GetCharacterCount(), c.players.size());
        EXPECT_EQ(client->GetPlayerID(), seeded["players"][static_cast<int>(c.expected)].asInt());
        const std::vector<std::string> bodies = Bodies(service, "GetPlayerInfo");
        ASSERT_EQ(bodies.size(), 1u);
        // The names are compared as a whole list, so an added, missing or moved element in the
        // request fails the test.
        EXPECT_EQ(ElementNames(bodies[0]),
                  (std::vector<std::string>{"TidewellReactorVersion", "Demo", "ID", "Version", "InstalledVersion",
                                            "Token", "GameID", "PlayerID", "TitleID"}));
    }
}

TEST_F(Players, GetPlayerInfoForOnePlayerCopiesIntoTheCharacterAndTheGame)
{
    const std::vector<int> ids = LogInWith({{"Harriet", true}});
    CQPL_PlayerData renamed(ids[0]);
    renamed.PlayerName = u"Harriet II";
    renamed.PlayerData = u"]]><&";
    // Saving is used here to give the service new values. The save also changes the local records,
    // and for that reason the old values are put back before the fetch.
    ASSERT_EQ(client->SavePlayer(renamed), 0);
    // Put the old values back locally; the service holds the new ones.
    CQPL_PlayerData& character = client->FindCharacterById(ids[0]);
    character.PlayerName = u"Harriet";
    character.PlayerData = u"";
    client->FindGamePlayer(ids[0]).PlayerName = u"Harriet";

    // The character is read through the reference taken earlier, so the fetch has to update the
    // record in place and not replace it.
    ASSERT_EQ(client->GetPlayerInfo(ids[0], 0), 0);
    EXPECT_EQ(character.PlayerName, u"Harriet II");
    EXPECT_EQ(character.PlayerData, u"]]><&");
    EXPECT_EQ(client->FindGamePlayer(ids[0]).PlayerName, u"Harriet II");
    EXPECT_EQ(client->GetCharacterCount(), 1u);

    // A reply without players changes nothing; a server error is returned mapped.
    Json::Value script;
    // The script makes the service leave the Players element out of its reply. The call still
    // succeeds, and the characters stay, which would not be so if the list were emptied before the
    // reply was read.
    script["omit"].append("Players");
    service.script("GetPlayerInfo", script);
    character.PlayerName = u"Kept";
    EXPECT_EQ(client->GetPlayerInfo(0, 0), 0);
    EXPECT_EQ(client->GetCharacterCount(), 1u);
    EXPECT_EQ(character.PlayerName, u"Kept");
    // The service has no player with this id. The caller sees 12, the same result as for a reply
    // that lacks the player asked for.
    EXPECT_EQ(client->GetPlayerInfo(987654, 0), 12);
}

// A reply to a question about one player that does not hold that player leaves its records as
// they were and answers "not found"; one that holds it among others takes only its record.
TEST_F(Players, GetPlayerInfoTakesOnlyTheAskedPlayerFromTheReply)
{
    const int32_t me = LogInWith({{"Harriet", true}})[0];
    const int32_t stranger = me + 1000;
    // Names are put into the text unescaped, so the rows have to use names without markup
    // characters.
    auto player = [](int32_t id, const std::string& name, int port) {
        return "<Player><PlayerID>" + std::to_string(id) + "</PlayerID><PlayerName>" + name +
               "</PlayerName><Port>" + std::to_string(port) + "</Port></Player>";
    };
    struct Case {
        const char* what;
        std::string players;
        int result;
        std::u16string name;   // the asked player's name afterwards, in its records and handed back
        int32_t port;
    };
    // The last row puts a stranger in front of the player asked for. A client that took the first
    // entry would store Mallory and port 9999 instead of Hattie and 7200.
    const Case cases[] = {
        {"only another player", player(stranger, "Mallory", 9999), 12, u"Harriet", 7100},
        {"no player", "", 12, u"Harriet", 7100},
        {"another player first", player(stranger, "Mallory", 9999) + player(me, "Hattie", 7200), 0, u"Hattie", 7200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CQPL_PlayerData& character = client->FindCharacterById(me);
        CQPL_PlayerData& inGame = client->FindGamePlayer(me);
        ASSERT_TRUE(character.HasIdentity());
        ASSERT_TRUE(inGame.HasIdentity());
        // Both records are set back before each row, since a successful row changes them.
        for (CQPL_PlayerData* record : {&character, &inGame}) {
            record->PlayerName = u"Harriet";
            record->Port = 7100;
        }
        Json::Value script;
        script["body"] = "<?xml version=\"1.0\"?><QPLGetPlayerInfoResponse><ResponseCode>0</ResponseCode><Players>" +
                         c.players + "</Players></QPLGetPlayerInfoResponse>";
        service.script("GetPlayerInfo", script);
        CQPL_PlayerData fetched;
        // The third argument receives the player that was found. On failure it stays a new record,
        // with id 0 and no name, as the last two checks expect.
        EXPECT_EQ(client->GetPlayerInfo(me, 0, &fetched), c.result);
        EXPECT_EQ(client->GetCharacterCount(), 1u);
        EXPECT_FALSE(client->FindCharacterById(stranger).HasIdentity());
        for (CQPL_PlayerData* record : {&character, &inGame}) {
            EXPECT_EQ(record->PlayerID, me);
            EXPECT_EQ(record->PlayerName, c.name);
            EXPECT_EQ(record->Port, c.port);
        }
        EXPECT_EQ(fetched.PlayerID, c.result == 0 ? me : 0);
        EXPECT_EQ(fetched.PlayerName, c.result == 0 ? c.name : u"");
    }
}

// A reply, text or structure about a player the client holds changes only what it names: the
// rest keeps the record's own values, never the empty record's (port 6112, no score).
TEST_F(Players, HeldRecordsTakeOnlyTheFieldsAnUpdateCarries)
{
    const int32_t me = LogInWith({{"Harriet", true}})[0];
    CQPL_PlayerData& character = client->FindCharacterById(me);
    ASSERT_TRUE(character.HasIdentity());
    ASSERT_TRUE(client->FindGamePlayer(me).HasIdentity());
    CQPL_PlayerData ai(55);
    ai.PlayerName = u"Bot";
    ai.AIPlayer = 1;
    ASSERT_EQ(client->UpsertAIPlayer(ai, 1), 1);
    auto text = [](int32_t id, const std::string& fields) {
        return Wide("<Player><PlayerID>" + std::to_string(id) + "</PlayerID>" + fields + "</Player>");
    };
    // The structure holds a bare pointer to this text, so the string has to outlive each update
    // that reads the structure.
    std::u16string name = u"Harriet";
    _QPL_PlayerDataExW data{};
    data.Size = sizeof(data);
    data.PlayerID = static_cast<uint32_t>(me);
    data.PlayerName = name.data();
    // A structure cannot leave a field out, so it carries the port and score that the records are
    // expected to keep. LocalPort stays 0 through the empty initializer, and that 0 must count as
    // "not given" and leave 7101 and 7102 alone.
    data.Port = 7100;
    data.Score = 55;
    struct Case {
        const char* what;
        // The ways of updating return different success values, 0 or 1, so each row turns its own
        // into a plain yes or no.
        std::function<bool()> update;
        int32_t id;
        int32_t port;
    };
    const Case cases[] = {
        {"the service's answer without a port", [&] { return client->GetPlayerInfo(me, 0) == 0; }, me, 7100},
        {"the user's text", [&] { return client->UpdatePlayerDataFromXML(0, text(me, "<TeamID>4</TeamID>")) == 1; }, me, 7100},
        {"the user's text with a port", [&] { return client->UpdatePlayerDataFromXML(me, text(me, "<Port>7200</Port>")) == 1; }, me, 7200},
        {"another player's text", [&] { return client->UpdatePlayerDataFromXML(55, text(55, "<TeamID>4</TeamID>")) == 1; }, 55, 7100},
        {"the user's structure", [&] { return client->UpdatePlayerData(&data) == 1; }, me, 7100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CQPL_PlayerData& inGame = client->FindGamePlayer(c.id);
        ASSERT_TRUE(inGame.HasIdentity());
        for (CQPL_PlayerData* record : {&character, &inGame}) {
            record->Port = 7100;
            record->Score = 55;
        }
        // The two records get different local ports, so an update that copied one whole record
        // over the other would be noticed.
        character.LocalPort = 7102;
        inGame.LocalPort = 7101;
        ASSERT_TRUE(c.update());
        EXPECT_EQ(inGame.Port, c.port);
        EXPECT_EQ(inGame.Score, 55);
        EXPECT_EQ(inGame.LocalPort, 7101);
        // The character is the user's, so it is not checked for player 55, whose update concerns
        // the game's record alone.
        if (c.id == me) {
            EXPECT_EQ(character.Port, c.port);
            EXPECT_EQ(character.Score, 55);
            EXPECT_EQ(character.LocalPort, 7102);
        }
    }
}

TEST_F(Players, SavePlayerNewAndExistingAndTheWrongReply)
{
    const std::vector<int> ids = LogInWith({{"Harriet", true}});
    CQPL_PlayerData fresh;
    fresh.PlayerName = u"Cleo";
    fresh.Default = 0;
    fresh.PlayerData = u"a]]>b<c&d";
    // A record without an id is saved as a new player, and the id given by the service is written
    // back into the caller's record. The operation id tells the two cases apart: 8 for a new
    // player here, 9 for an existing one below.
    ASSERT_EQ(client->SavePlayer(fresh), 0);
    EXPECT_EQ(client->GetLastOperationID(), 8u);
    ASSERT_EQ(client->GetCharacterCount(), 2u);
    EXPECT_NE(fresh.PlayerID, 0);
    EXPECT_EQ(client->FindCharacterByName(u"Cleo").PlayerID, fresh.PlayerID);
    std::vector<std::string> bodies = Bodies(service, "SavePlayer");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(ElementNames(bodies[0]),
              (std::vector<std::string>{"TidewellReactorVersion", "Demo", "InstalledVersion", "ID", "Token", "PlayerID",
                                        "DefaultPlayer", "PlayerName", "TitleID", "ConnectionSpeed", "PlayerData"}));
    EXPECT_EQ(ElementText(bodies[0], "PlayerID"), "0");
    EXPECT_EQ(ElementText(bodies[0], "ConnectionSpeed"), "0");
    EXPECT_NE(bodies[0].find("<PlayerData><![CDATA["), std::string::npos);

    // The service stored the data exactly.
    ASSERT_EQ(client->GetPlayerInfo(0, 0), 0);
    EXPECT_EQ(client->FindCharacterByName(u"Cleo").PlayerData, u"a]]>b<c&d");

    CQPL_PlayerData rename(ids[0]);
    rename.PlayerName = u"Hattie";
    // Saving a known id changes the character and the game's record and adds no third character.
    ASSERT_EQ(client->SavePlayer(rename), 0);
    EXPECT_EQ(client->GetLastOperationID(), 9u);
    EXPECT_EQ(client->FindCharacterById(ids[0]).PlayerName, u"Hattie");
    EXPECT_EQ(client->FindGamePlayer(ids[0]).PlayerName, u"Hattie");
    EXPECT_EQ(client->GetCharacterCount(), 2u);

    Json::Value script;
    // The reply reports code 0 and holds a well-formed player, but its root element belongs to
    // another operation. It has to be refused with 6 before any of its content is stored.
    script["body"] = "<?xml version=\"1.0\"?><QPLSomethingElseResponse><ResponseCode>0</ResponseCode>"
                     "<PlayerInfo><PlayerID>31337</PlayerID><PlayerName>Intruder</PlayerName></PlayerInfo>"
                     "</QPLSomethingElseResponse>";
    service.script("SavePlayer", script);
    CQPL_PlayerData another;
    another.PlayerName = u"Dot";
    EXPECT_EQ(client->SavePlayer(another), 6);
    EXPECT_EQ(client->GetCharacterCount(), 2u);
    EXPECT_FALSE(client->FindCharacterById(31337).HasIdentity());

    // A web page in place of a reply gives a different result, 15, from the well-formed reply of
    // the wrong kind, and it too leaves the list alone.
    Json::Value page;
    page["body"] = "<html><body>portal</body></html>";
    service.script("SavePlayer", page);
    EXPECT_EQ(client->SavePlayer(another), 15);
    EXPECT_EQ(client->GetCharacterCount(), 2u);
}

TEST_F(Players, UpdatePlayerDataIsLocalAndDumpsWithTheFlag)
{
    CQPL_PlayerData& me = AddCharacter(12, u"Harriet");
    client->SetPlayerID(12);
    // Called for its side effect: the look-up puts the user's character into the game, so that the
    // update below finds both records.
    client->FindGamePlayer(12);
    client->SetOutputDebugXML(true);

    _QPL_PlayerDataExW data{};
    data.Size = sizeof(data);
    data.PlayerID = 12;
    // The pointer is valid but the name is empty, which is refused just like a null structure. A
    // refused update writes no dump files either, although the debug flag is on.
    std::u16string empty;
    data.PlayerName = empty.data();
    EXPECT_EQ(client->UpdatePlayerData(&data), 0);
    EXPECT_EQ(client->UpdatePlayerData(nullptr), 0);
    EXPECT_TRUE(DumpFiles().empty());

    std::u16string name = u"Harriet";
    data.PlayerName = name.data();
    data.TeamID = 8;
    EXPECT_EQ(client->UpdatePlayerData(&data), 1);
    EXPECT_EQ(me.TeamID, 8);
    EXPECT_EQ(client->FindGamePlayer(12).TeamID, 8);
    const std::vector<std::string> files = DumpFiles();
    int requests = 0, responses = 0;
    for (const std::string& f : files) {
        // rfind with position 0 tests whether the name starts with the prefix, and the true or
        // false result is added as 1 or 0. Matching by prefix leaves the rest of the file name
        // open.
        requests += f.rfind("QPLUpdatePlayerDataRequest", 0) == 0;
        responses += f.rfind("QPLUpdatePlayerDataResponse", 0) == 0;
    }
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(responses, 1);
    // The dumps are named like a request and a response, yet nothing went to the service: the
    // update is carried out in the client alone.
    EXPECT_TRUE(service.requestLog().empty());
}

} // namespace
