// Characters through the exports against the HTTPS test service: created (selected or not),
// renamed, posted, refreshed, refused by the service or before anything is sent; game players
// removed with and without notice; the player-data-updated callback raised from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ExportSession.h"
#include "GameConnectivityStandIn.h"
#include "client/api/Norvask.h"
#include "client/multiplayer/PlayerDataUpdatedCallback.h"
#include "client/core/CQPL_PlayerData.h"

using namespace exporttest;

namespace {

// Both helpers read the client object directly, not through the exports, so a test can check what
// an export did against the client's own state.
class CharacterExports : public ExportSession {
protected:
    std::string CharacterName(int32_t id) { return clienttest::Narrow(client->FindCharacterById(id).PlayerName); }
    // Hands back the PlayerID of whatever the lookup returns; the tests treat 0 as no such
    // character, so they compare with 0 before relying on the id.
    int32_t IdOf(const std::u16string& name) { return client->FindCharacterByName(name).PlayerID; }
};

TEST_F(CharacterExports, CreatedCharactersJoinTheListAndAreSelectedWhenAsked)
{
    // The session starts with one character already active. Its id is kept so the test can tell
    // whether a later create changed the selection.
    const int32_t first = QPLGetUserPlayerID();
    _QPL_PlayerDataA plain{};
    char name[] = "Governor";
    char data[] = "campaign=7";
    plain.PlayerName = name;
    plain.PlayerData = data;
    plain.Default = 0;
    // The second argument asks for selection: 0 here must leave the first character active, while
    // 1 for Senator below must move the active id to the new one.
    ASSERT_EQ(QPLCreateCharacterA(&plain, 0), 1);
    const int32_t governor = IdOf(u"Governor");
    EXPECT_NE(governor, 0);
    EXPECT_NE(governor, first);
    EXPECT_EQ(QPLGetUserPlayerID(), first) << "not selected";
    EXPECT_EQ(clienttest::Narrow(client->FindCharacterById(governor).PlayerData), "campaign=7");

    _QPL_PlayerDataExW wide{};
    // An extended structure has to state its Size before the call; fields beyond that size are not
    // read, so a Size left at 0 would lose the name.
    wide.Size = sizeof(wide);
    char16_t senator[] = u"Senator";
    wide.PlayerName = senator;
    ASSERT_EQ(QPLCreateCharacterExW(&wide, 1), 1);
    const int32_t senatorID = IdOf(u"Senator");
    EXPECT_EQ(QPLGetUserPlayerID(), senatorID) << "selected";

    _QPL_PlayerDataW* list = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(QPLGetCharacterDataW(&list, &count), 1);
    // Three is the session's own character plus the two made here. The new ones follow it in the
    // order of their creation, which is why Governor is at 1 and Senator at 2.
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(Narrow(list[1].PlayerName), "Governor");
    EXPECT_EQ(Narrow(list[2].PlayerName), "Senator");
    // The list belongs to the caller once returned and is freed with the count it came with. This
    // has to come before the leak check below, which would otherwise count it.
    QPLFreePlayerDataListW(list, count);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"SavePlayer", "SavePlayer"}));
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(CharacterExports, RefusedOrShortStructuresCreateNothing)
{
    // No structure: an empty character, which the service refuses (no name).
    EXPECT_EQ(QPLCreateCharacterW(nullptr, 1), 0);
    EXPECT_EQ(client->GetCharacterCount(), 1u);
    EXPECT_NE(QPLGetUserPlayerID(), 0) << "the active character stays";

    // An extended structure whose Size ends before the name carries no name either.
    _QPL_PlayerDataExA shortOne{};
    char name[] = "Mayor";
    shortOne.PlayerName = name;
    // Four bytes cover the Size field alone. The name pointer is set in memory, yet it lies past
    // the stated end and must be ignored.
    shortOne.Size = sizeof(uint32_t);
    EXPECT_EQ(QPLCreateCharacterExA(&shortOne, 0), 0);
    EXPECT_EQ(client->GetCharacterCount(), 1u);
    EXPECT_EQ(Sent().size(), 2u) << "both were asked of the service";
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(CharacterExports, RenamedCharactersKeepTheirIdAndAnEmptyNameKeepsTheOld)
{
    const int32_t user = QPLGetUserPlayerID();
    ASSERT_EQ(QPLRenameCharacterW(static_cast<uint32_t>(user), u"Harriet the Bold"), 1);
    EXPECT_EQ(CharacterName(user), "Harriet the Bold");
    EXPECT_EQ(client->GetCharacterCount(), 1u);
    // An empty or null name is not an error: the call succeeds and still saves the player, with
    // the name it already had.
    ASSERT_EQ(QPLRenameCharacterA(static_cast<uint32_t>(user), ""), 1);
    EXPECT_EQ(CharacterName(user), "Harriet the Bold");
    ASSERT_EQ(QPLRenameCharacterA(static_cast<uint32_t>(user), nullptr), 1);
    // Three saves for three calls: the real rename, the empty name and the null name.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"SavePlayer", "SavePlayer", "SavePlayer"}));

    // The service's view: the characters read back from it carry the new name.
    ASSERT_EQ(client->GetPlayerInfo(0, 0), 0);
    EXPECT_EQ(CharacterName(user), "Harriet the Bold");

    EXPECT_EQ(QPLRenameCharacterA(0, "Nobody"), 0);
    EXPECT_EQ(QPLRenameCharacterA(424242, "Nobody"), 0);
    // Starts the log afresh, since the requests made so far would otherwise still be listed and
    // the empty check below could not hold.
    service.requestLog(true);
    EXPECT_EQ(QPLRenameCharacterW(424242, u"Nobody"), 0);
    EXPECT_TRUE(Sent().empty()) << "an id without a character sends nothing";
}

TEST_F(CharacterExports, PostedPlayersAreSavedAndTheUserJoinsTheGameFirst)
{
    const uint32_t user = static_cast<uint32_t>(QPLGetUserPlayerID());
    // The user must be absent at first, or the count of 1 after the post would not show that
    // posting added them.
    ASSERT_EQ(client->CurrentGame().GetPlayerCount(), 0u);
    _QPL_PlayerDataW posted{};
    char16_t data[] = u"wins=3";
    posted.PlayerID = user;
    posted.PlayerData = data;
    posted.TeamID = 2;
    ASSERT_EQ(QPLPostUpdatedPlayerDataW(&posted), 1);
    ASSERT_EQ(client->CurrentGame().GetPlayerCount(), 1u) << "the user joined the game";
    // The posted team has to reach the player entry that the same call created, so joining must
    // come before the posted values are applied.
    EXPECT_EQ(client->CurrentGame().GetPlayerDataByID(static_cast<int32_t>(user), 0).TeamID, 2);
    EXPECT_EQ(Sent(), std::vector<std::string>{"SavePlayer"});
    // The service kept the data: the character read back from it holds it.
    client->FindCharacterById(static_cast<int32_t>(user)).PlayerData = u"stale";
    // The local copy was just overwritten with a stale text, so finding wins=3 afterwards proves
    // the value came back from the service.
    ASSERT_EQ(QPLUpdateCharacterDataFromServer(user), 1);
    EXPECT_EQ(clienttest::Narrow(client->FindCharacterById(static_cast<int32_t>(user)).PlayerData), "wins=3");

    // PlayerID 0, a player the game lacks, an extended structure too short to hold the id: no request.
    service.requestLog(true);
    // Data and team stay as in the post that succeeded; the id is the one thing changed, so it
    // alone causes the refusal.
    posted.PlayerID = 0;
    EXPECT_EQ(QPLPostUpdatedPlayerDataW(&posted), 0);
    _QPL_PlayerDataA stranger{};
    // Unlike the user, another player who is not in the game is not added on posting, and the
    // count at the end stays 1.
    stranger.PlayerID = 424242;
    EXPECT_EQ(QPLPostUpdatedPlayerDataA(&stranger), 0);
    _QPL_PlayerDataExA shortOne{};
    // The id written next is valid, but a Size of 4 ends before it, so the call must act as if no
    // id was given.
    shortOne.Size = sizeof(uint32_t);
    shortOne.PlayerID = user;
    EXPECT_EQ(QPLPostUpdatedPlayerDataExA(&shortOne), 0);
    EXPECT_EQ(QPLPostUpdatedPlayerDataExW(nullptr), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(client->CurrentGame().GetPlayerCount(), 1u);
}

TEST_F(CharacterExports, CharactersAreRefreshedFromTheService)
{
    const int32_t user = QPLGetUserPlayerID();
    // Empties the local list without touching the selection, so the character found after the
    // refresh can only have been read from the service.
    client->Characters().clear();
    // An id of 0 asks for the whole account instead of one character.
    ASSERT_EQ(QPLUpdateCharacterDataFromServer(0), 1);
    ASSERT_EQ(client->GetCharacterCount(), 1u) << "the account's characters read anew";
    EXPECT_EQ(CharacterName(user), "Harriet");
    EXPECT_EQ(QPLGetUserPlayerID(), user);

    client->FindCharacterById(user).PlayerName = u"Stale";
    ASSERT_EQ(QPLUpdateCharacterDataFromServerByGameID(static_cast<uint32_t>(user), 31), 1);
    EXPECT_EQ(CharacterName(user), "Harriet");
    const std::vector<std::string> bodies = clienttest::Bodies(service, "GetPlayerInfo");
    // The first body is the account refresh and the second is the one by game id, so the game id
    // is looked for in bodies[1].
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_NE(bodies[1].find("<GameID>31</GameID>"), std::string::npos) << bodies[1];

    // A failed refresh must leave the list as it was, still with one character.
    EXPECT_EQ(QPLUpdateCharacterDataFromServer(424242), 0) << "a player the service does not know";
    EXPECT_EQ(client->GetCharacterCount(), 1u);
}

TEST_F(CharacterExports, RemovedPlayersLeaveTheGameAndTheOthersAreToldWhenAsked)
{
    const int32_t user = QPLGetUserPlayerID();
    Json::Value players(Json::arrayValue);
    players.append(Player("Rival", true));
    players.append(Player("Third", false));
    const Json::Value seeded = service.seedAccount("rival", "pw", players);
    // The ids come back in the order the players were appended: Rival first, then Third.
    const int32_t rival = seeded["players"][0].asInt();
    const int32_t third = seeded["players"][1].asInt();
    Json::Value seed;
    Json::Value game;
    game["HostPlayerID"] = user;
    game["GameName"] = "Primaries";
    game["GameStateID"] = 1;
    game["MaxPlayers"] = 4;
    game["PlayerIDs"].append(user);
    game["PlayerIDs"].append(rival);
    game["PlayerIDs"].append(third);
    seed["games"].append(game);
    const int32_t gameID = service.control("seed", seed)["games"][0].asInt();
    {
        // The client's game is filled by hand to match the one seeded at the service, using the id
        // the service gave it.
        CQPL_GameData& current = client->CurrentGame();
        current.GameID = gameID;
        current.HostPlayerID = user;
        for (auto [id, name] : {std::pair{rival, u"Rival"}, std::pair{third, u"Third"}}) {
            CQPL_PlayerData p(id);
            p.PlayerName = name;
            // Both start as connected, so a false flag in the notice can only come from the
            // removal.
            p.IsConnected = 1;
            current.AddPlayer(p);
        }
    }
    EXPECT_EQ(QPLRemovePlayerDataByID(static_cast<uint32_t>(third), 0), 1);
    EXPECT_TRUE(Sent().empty()) << "no notice asked";
    EXPECT_EQ(QPLRemovePlayerDataByID(static_cast<uint32_t>(third), 1), 0) << "already gone";

    ASSERT_EQ(QPLRemovePlayerDataByID(static_cast<uint32_t>(rival), 1), 1);
    const std::vector<std::string> bodies = clienttest::Bodies(service, "UpdateGame");
    // One update in total: neither the silent removal of Third nor the refused repeat sent a
    // notice.
    ASSERT_EQ(bodies.size(), 1u);
    // The flag is searched from Rival's name onward, as the body may hold flags of other players
    // before it.
    const size_t at = bodies[0].find("<PlayerName>Rival</PlayerName>");
    ASSERT_NE(at, std::string::npos) << bodies[0];
    const size_t flag = bodies[0].find("<IsConnected>", at);
    ASSERT_NE(flag, std::string::npos);
    // Twenty characters are the 13 of the opening tag, the 5 of false and the 2 that begin the
    // closing tag.
    EXPECT_EQ(bodies[0].substr(flag, 20), "<IsConnected>false</") << "marked not connected first";
    EXPECT_EQ(client->CurrentGame().GetPlayerDataByID(rival, 0).PlayerID, 0) << "removed after the notice";
    EXPECT_EQ(QPLRemovePlayerDataByID(0, 1), 0);
}

std::atomic<int> g_updates{0};
std::atomic<uint32_t> g_reason{0};
// Runs on whichever thread raises the event, four at once in the test below, so both values it
// writes are atomic.
void CountUpdate(uint32_t reason)
{
    g_reason = reason;
    ++g_updates;
}

TEST(PlayerDataUpdatedCallback, KeptWithoutAClientAndRaisedFromLibraryThreads)
{
    // The callback and the counters outlive a single test, so they are reset first to keep earlier
    // tests from affecting the counts.
    ClearPlayerDataUpdatedCallback();
    clienttest::GameConnectivity().Reset();
    SetQPLClient(nullptr);
    RaisePlayerDataUpdated();
    EXPECT_EQ(clienttest::GameConnectivity().defaultHandlerCalls, 1) << "no callback: the library's handler";

    QPLSetOnPlayerDataUpdatedCallback(&CountUpdate);
    QPLSetOnPlayerDataUpdatedCallback(nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            for (int j = 0; j < 25; ++j)
                RaisePlayerDataUpdated();
        });
    for (std::thread& t : threads)
        t.join();
    // Four threads raise 25 times each, which makes 100. The total is read after the joins, when
    // no thread can still be counting.
    EXPECT_EQ(g_updates, 100) << "null kept the callback";
    EXPECT_EQ(g_reason, 71u);
    // Still the single call from before the callback was set: once there is a callback, the
    // default handler is no longer used.
    EXPECT_EQ(clienttest::GameConnectivity().defaultHandlerCalls, 1);
    ClearPlayerDataUpdatedCallback();
}

} // namespace
