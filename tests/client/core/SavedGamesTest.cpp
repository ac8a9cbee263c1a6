// Saved games against the HTTPS test service: the paged list, loading one into the current
// game, fetching and deleting one, and a save through the saved-game worker.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "OverlayMessageWindowStandIn.h"
#include "SessionFixture.h"
#include "client/core/CQPL_FileUploaderThread.h"
#include "client/core/CQPL_SaveGameThread.h"
#include "client/core/SavedGameDataRecord.h"

using namespace clienttest;

namespace {

// Runs the client's saved-game calls against the test service and checks both sides: what the
// client holds afterwards and what the service received. Tests log in first, then seed saves,
// script replies or set faults, and then make the calls. Uploads run on a worker thread in the
// client's saved-game slot, so a test has to wait for it with AwaitSave before it reads the
// result, the request bodies or the texts shown. Those texts collect in the shared Overlay()
// object, and taking them also empties it.
class SavedGames : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // The worker finds its client through this global; without it the save would never be
        // recorded.
        SetQPLClient(client.get());
        // The texts outlive a single test, so leftovers are dropped here.
        Overlay().Take();
    }
    void TearDown() override
    {
        // Cleared before the base class frees the client, so the global never points at a freed
        // one.
        SetQPLClient(nullptr);
        SessionFixture::TearDown();
    }
    void SeedSaves(int count, Json::Value extra = Json::objectValue)
    {
        Json::Value seed;
        for (int i = 0; i < count; ++i) {
            Json::Value save = extra;
            // Save i gets id 100 + i and game 900 + i. The client's calls name the game, so 900
            // means the first save.
            save["SavedGameID"] = 100 + i;
            save["GameID"] = 900 + i;
            save["AccountID"] = accountID;
            save["Name"] = "save " + std::to_string(i);
            seed["saved_games"].append(save);
        }
        service.control("seed", seed);
    }
    void Script(const std::string& operation, const std::string& body)
    {
        Json::Value script;
        script["body"] = body;
        service.script(operation, script);
    }
    // Waits (bounded) until the client's save-game worker has ended.
    void AwaitSave()
    {
        // Polling the outcome first puts a bound of 30 seconds on a stuck upload; Wait then sees
        // the thread itself end, after which its fields can be read without a race.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        CThread* worker = client->ThreadInSlot(QPL_CLIENT::kSavedGameSlot);
        ASSERT_NE(worker, nullptr);
        auto* save = static_cast<CQPL_FileUploaderThread*>(worker);
        while (save->GetOutcome() == CQPL_FileUploaderThread::Outcome::Running && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(worker->Wait());
    }
    static FileDataRecord File(const std::string& name, uint32_t type, size_t size)
    {
        FileDataRecord f;
        f.FileName = Wide(name);
        f.FileTypeID = type;
        // The fill letter follows the type: type 2 gives 'c' and type 5 gives 'f'.
        const std::string bytes(size, static_cast<char>('a' + type));
        f.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return f;
    }
};

TEST_F(SavedGames, PagesAccumulateAndCountWhatIsLeft)
{
    LogIn();
    SeedSaves(25);
    SavedGameListQuery query;
    query.PageSize = 10;
    // A start value that no page yields, so a count left unwritten is noticed.
    uint32_t left = 99;
    ASSERT_EQ(client->GetSavedGameList(&left, query), 0);
    // 25 saves less one page of 10.
    EXPECT_EQ(left, 15u);
    EXPECT_EQ(client->SavedGames().size(), 10u);
    EXPECT_NE(Narrow(query.Reply).find("QPLGetSavedGameListResponse"), std::string::npos);
    query.Page = 2;
    ASSERT_EQ(client->GetSavedGameList(&left, query), 0);
    EXPECT_EQ(left, 5u);
    ASSERT_EQ(client->SavedGames().size(), 20u);
    // Page 2 was appended behind entries 0 to 9, so its first save sits at index 10.
    EXPECT_EQ(client->SavedGames()[10].Name, u"save 10");
    const std::string body = Bodies(service, "GetSavedGameList").at(1);
    EXPECT_EQ(ElementText(body, "Page"), "2");
    EXPECT_EQ(ElementText(body, "PageSize"), "10");

    // A page number times a page size past 32 bits lists nothing more, never a wrapped count.
    query.Page = 0x10000;
    // The product is 2^32, which is 0 in 32 bits; a wrapped count would claim that all 25 saves
    // are left.
    query.PageSize = 0x10000;
    ASSERT_EQ(client->GetSavedGameList(&left, query), 0);
    EXPECT_EQ(left, 0u);

    // Page 1 of a reply without SavedGames empties the list.
    Script("GetSavedGameList", "<?xml version=\"1.0\"?><QPLGetSavedGameListResponse><ResponseCode>0</ResponseCode>"
                               "</QPLGetSavedGameListResponse>");
    query.Page = 1;
    ASSERT_EQ(client->GetSavedGameList(nullptr, query), 0);
    EXPECT_TRUE(client->SavedGames().empty());

    // A failed exchange keeps the list and the last raw reply.
    query.PageSize = 10;
    // The scripted reply served one request only, so this page comes from the seeded saves and
    // fills the list with the ten entries that must survive the failure below.
    ASSERT_EQ(client->GetSavedGameList(nullptr, query), 0);
    const std::u16string kept = query.Reply;
    // A read lost on the kept connection goes once more on a new one: both must drop to fail.
    Json::Value twice;
    twice["count"] = 2;
    service.fault("GetSavedGameList", "close_before_reply", twice);
    EXPECT_NE(client->GetSavedGameList(nullptr, query), 0);
    EXPECT_EQ(client->SavedGames().size(), 10u);
    EXPECT_EQ(query.Reply, kept);
}

TEST_F(SavedGames, RepliesWithoutTheirElementOrCodeAreRefused)
{
    LogIn();
    SavedGameDataRecord record;
    Script("GetSavedGame", "<?xml version=\"1.0\"?><Other><ResponseCode>0</ResponseCode></Other>");
    // The element is checked before the code: a ResponseCode of 0 under the wrong element still
    // gives 6, while the right element without a code gives 15.
    EXPECT_EQ(client->GetSavedGame(5, record), 6);
    Script("DeleteSavedGame", "<?xml version=\"1.0\"?><QPLDeleteSavedGameResponse/>");
    EXPECT_EQ(client->DeleteSavedGame(5), 15);
    Script("DeleteSavedGame", "<?xml version=\"1.0\"?><Other><ResponseCode>0</ResponseCode></Other>");
    EXPECT_EQ(client->DeleteSavedGame(5), 6);
    SeedSaves(1);
    EXPECT_EQ(client->DeleteSavedGame(900), 0);
    // The deletion is confirmed by a lookup that must now fail.
    EXPECT_NE(client->GetSavedGame(900, record), 0);
}

TEST_F(SavedGames, LoadingReplacesTheCurrentGameAndConnectsTheUser)
{
    LogIn();
    const int32_t me = client->GetPlayerID();
    Json::Value extra;
    extra["GameInfo"]["GameName"] = "Campaign of 1948";
    // Deliberately fewer than the four players added below.
    extra["GameInfo"]["MaxPlayers"] = 2;
    Json::Value p;
    p["PlayerID"] = me;
    p["PlayerName"] = "Harriet";
    extra["Players"].append(p);
    p["PlayerID"] = 8001;
    p["PlayerName"] = "Guest One";
    extra["Players"].append(p);
    p["PlayerID"] = 8002;
    p["PlayerName"] = "Guest Two";
    extra["Players"].append(p);
    p["PlayerID"] = 8003;
    p["PlayerName"] = "Computer";
    // The same value is reused for each player and append stores a copy, so this flag marks the
    // computer player alone.
    p["AIPlayer"] = "true";
    extra["Players"].append(p);
    SeedSaves(1, extra);
    // A stale name, to show that loading overwrites the current game.
    client->CurrentGame().GameName = u"something else";
    SavedGameDataRecord record;
    ASSERT_EQ(client->LoadGame(900, record), 0);
    EXPECT_EQ(record.Name, u"save 0");
    EXPECT_EQ(record.PlayerIDs.size(), 4u);
    EXPECT_EQ(client->CurrentGame().GameName, u"Campaign of 1948");
    // The save says 2 but lists four players, and the loaded game has room for them all.
    EXPECT_EQ(client->CurrentGame().MaxPlayers, 4);
    EXPECT_EQ(client->CurrentGame().GetPlayerCount(), 4u);
    EXPECT_FALSE(client->CurrentGame().GameToken.empty());
    EXPECT_EQ(client->CurrentGame().GetPlayerDataByID(me, 0).IsConnected, 1);

    // A GameToken without a SavedGame is still taken.
    Script("LoadGame", "<?xml version=\"1.0\"?><QPLLoadGameResponse><ResponseCode>0</ResponseCode>"
                       "<GameToken>T-42</GameToken></QPLLoadGameResponse>");
    ASSERT_EQ(client->LoadGame(900, record), 0);
    EXPECT_EQ(client->CurrentGame().GameToken, u"T-42");
}

TEST_F(SavedGames, LoadingGivesTheCharacterOnlyWhatTheSaveSaysOfTheUser)
{
    LogIn();
    const int32_t me = client->GetPlayerID();
    // A reference into the client's characters, read again after each load, so the checks see the
    // client's own data and not a copy.
    CQPL_PlayerData& character = client->FindCharacterById(me);
    ASSERT_TRUE(character.HasIdentity());
    struct Case {
        const char* port;   // the saved player's Port, or none
        int32_t expected;
    };
    // Without a saved port the character keeps 7100; with "7200" it takes that.
    for (const Case& c : {Case{nullptr, 7100}, Case{"7200", 7200}}) {
        // Set again in each round, because the load before may have changed them.
        character.Port = 7100;
        character.LocalPort = 7101;
        character.Score = 55;
        Json::Value extra;
        Json::Value p;
        p["PlayerID"] = me;
        p["TeamID"] = 3;
        if (c.port)
            p["Port"] = c.port;
        extra["Players"].append(p);
        SeedSaves(1, extra);
        SavedGameDataRecord record;
        ASSERT_EQ(client->LoadGame(900, record), 0);
        const std::string label = c.port ? c.port : "no port";
        EXPECT_EQ(character.Port, c.expected) << label;
        EXPECT_EQ(character.TeamID, 3) << label;
        // The save says nothing of LocalPort and Score, so both must come through the load
        // unchanged.
        EXPECT_EQ(character.LocalPort, 7101) << label;
        EXPECT_EQ(character.Score, 55) << label;
        EXPECT_EQ(character.IsConnected, 1) << label;
    }
}

TEST_F(SavedGames, ASaveUploadsItsFilesAndRecordsThem)
{
    LogIn();
    client->CurrentGame().GameID = 4242;
    // The order of the files matters: the checks below use index 0 for the save file and index 1
    // for the first picture. The last argument is the quiet flag, and a result of 1 means that the
    // upload was started.
    ASSERT_EQ(client->StartSaveGameUpload(u"Before the convention", u"July",
                                          {File("save.dat", 2, 150000), File("first.png", 5, 2000),
                                           File("second.png", 5, 1000)}, 0), 1);
    AwaitSave();
    auto* worker = static_cast<CQPL_SaveGameThread*>(client->ThreadInSlot(QPL_CLIENT::kSavedGameSlot));
    EXPECT_EQ(worker->GetSaveResult(), 0);
    const std::vector<std::string> saves = Bodies(service, "SaveGame");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(ElementText(saves[0], "ActionID"), "4");
    EXPECT_EQ(ElementText(saves[0], "GameID"), "4242");
    EXPECT_EQ(ElementText(saves[0], "SaveGameFileID"), std::to_string(worker->Files()[0].FileID));
    // Of two pictures the first is recorded as the image; the second is uploaded but not named in
    // the save.
    EXPECT_EQ(ElementText(saves[0], "ImageFileID"), std::to_string(worker->Files()[1].FileID));
    // The game had no save yet, so this one is new.
    EXPECT_EQ(ElementText(saves[0], "IsSaveGameFileUpdated"), "false");
    EXPECT_EQ(ElementText(saves[0], "Name"), "Before the convention");
    EXPECT_EQ(ElementText(saves[0], "Description"), "July");
    EXPECT_EQ(Overlay().Take(), std::vector<std::string>{"Save game succeeded."});
    ASSERT_EQ(client->SavedGames().size(), 1u);
    // The save file and the one recorded picture.
    EXPECT_EQ(client->SavedGames()[0].Files.size(), 2u);

    // The same game again updates its save; a quiet save shows nothing.
    ASSERT_EQ(client->StartSaveGameUpload(u"", u"", {File("save.dat", 2, 100)}, 1), 1);
    AwaitSave();
    EXPECT_EQ(ElementText(Bodies(service, "SaveGame").at(1), "IsSaveGameFileUpdated"), "true");
    // No picture was uploaded, so the id stays at its initial 0.
    EXPECT_EQ(ElementText(Bodies(service, "SaveGame").at(1), "ImageFileID"), "0");
    EXPECT_TRUE(Overlay().Take().empty());
}

TEST_F(SavedGames, ASecondSaveWhileOneRunsIsRefusedAndAFailedSaveIsReported)
{
    LogIn();
    Json::Value slow;
    slow["seconds"] = 2;
    // Holds the first upload for two seconds, so that it is still running when the second is asked
    // for.
    service.fault("upload", "delay_headers", slow);
    ASSERT_EQ(client->StartSaveGameUpload(u"one", u"", {File("save.dat", 2, 1000)}, 0), 1);
    EXPECT_EQ(client->StartSaveGameUpload(u"two", u"", {File("save.dat", 2, 1000)}, 0), 0);
    // Waits for "one": the refused call left the slot as it was.
    AwaitSave();

    Json::Value refused;
    refused["code"] = 5302;
    refused["message"] = "no";
    service.script("SaveGame", refused);
    // Drops the text of the first save, so that the next check sees only the refusal.
    Overlay().Take();
    ASSERT_EQ(client->StartSaveGameUpload(u"three", u"", {File("save.dat", 2, 1000)}, 0), 1);
    AwaitSave();
    EXPECT_EQ(Overlay().Take(), std::vector<std::string>{"Save game failed. Please try again."});
    // A quiet save that the service refuses shows nothing, then or when the next save replaces it.
    service.script("SaveGame", refused);
    ASSERT_EQ(client->StartSaveGameUpload(u"quiet", u"", {File("save.dat", 2, 1000)}, 1), 1);
    AwaitSave();
    EXPECT_NE(static_cast<CQPL_SaveGameThread*>(client->ThreadInSlot(QPL_CLIENT::kSavedGameSlot))->GetSaveResult(), 0);
    EXPECT_TRUE(Overlay().Take().empty());

    // An unfinished save is cancelled and reported when the next save replaces it.
    Json::Value failing;
    failing["status"] = 500;
    // Far more failures than the two attempts allowed below, so the upload cannot get through.
    failing["count"] = 50;
    service.fault("upload", "status", failing);
    CQPL_FileUploaderThread::RetryPolicy fast;
    fast.maxAttempts = 2;
    fast.firstDelayMs = 1;
    // The policy is shared by all uploaders, hence the default put back at the end of the test.
    CQPL_FileUploaderThread::SetRetryPolicy(fast);
    ASSERT_EQ(client->StartSaveGameUpload(u"four", u"", {File("save.dat", 2, 1000)}, 0), 1);
    AwaitSave();
    // Running out of attempts shows nothing yet, since the save could still be resumed or
    // replaced.
    EXPECT_TRUE(Overlay().Take().empty());
    // Lifts the fault, so that save "five" can go through.
    service.control("clear");
    ASSERT_EQ(client->StartSaveGameUpload(u"five", u"", {File("save.dat", 2, 1000)}, 1), 1);
    // Save "five" is quiet, so this text can only belong to "four", which it replaced.
    EXPECT_EQ(Overlay().Take(), std::vector<std::string>{"Save game failed. Please try again."});
    AwaitSave();
    CQPL_FileUploaderThread::SetRetryPolicy(CQPL_FileUploaderThread::RetryPolicy());
    const std::vector<std::string> ops = Operations(service);
    EXPECT_NE(std::find(ops.begin(), ops.end(), "CancelFileUpload"), ops.end());
}

} // namespace
