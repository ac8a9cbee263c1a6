// The saved-game exports against the HTTPS test service: the two limits, saves started through
// the exports, paged lists in both forms and as XML, loading and deleting, and the release of
// everything a saved game owns.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "ExportSession.h"
#include "client/api/Norvask.h"
#include "client/core/CQPL_FileUploaderThread.h"

using namespace exporttest;
using clienttest::Narrow;
using clienttest::Bodies;
using clienttest::ElementText;

namespace {

// Drives the saved-game exports end to end: a test seeds the service through its control calls or
// starts a save, calls the flat exports, then checks the request bodies the service received and
// the records handed back. The session, client and account come from the base fixture and are
// shared by the helpers and tests. A save runs on a worker thread, so AwaitSave must come between
// starting it and reading the bodies it sent. Lists, loaded games and XML strings go back through
// their matching free export before the leak count is compared with zero.
class SavedGameExports : public ExportSession {
protected:
    // count saves of game ids 900.. with game data, two players and two files each.
    void SeedSaves(int count)
    {
        // The two files are stored once and their ids go into every seeded save, so the saves
        // share file ids while each record handed out still has its own file array. The same JSON
        // value is reused, with all three fields overwritten for the picture.
        Json::Value file;
        file["name"] = "save.dat";
        file["type"] = 2;
        file["data_base64"] = "c2F2ZWQgZ2FtZQ==";   // "saved game", 10 bytes
        const int saveFile = service.control("file", file)["file_id"].asInt();
        file["name"] = "shot.png";
        file["type"] = 5;
        file["data_base64"] = "cGljdA==";           // "pict", 4 bytes
        const int picture = service.control("file", file)["file_id"].asInt();
        Json::Value seed;
        for (int i = 0; i < count; ++i) {
            Json::Value save;
            // The saved game id and the game id differ on purpose. The tests load and delete by
            // the 900 range, so an export that sent the wrong one of the two would find nothing.
            save["SavedGameID"] = 100 + i;
            save["GameID"] = 900 + i;
            save["AccountID"] = accountID;
            save["Name"] = "save " + std::to_string(i);
            save["Description"] = "week " + std::to_string(i);
            save["GameInfo"]["GameName"] = "Campaign " + std::to_string(i);
            save["GameInfo"]["MaxPlayers"] = 2;
            for (int p = 0; p < 2; ++p) {
                Json::Value player;
                // Player ids do not repeat between saves: save 0 has 7000 and 7001, save 1 has
                // 7002 and 7003. A player attached to the wrong save therefore shows up by its id.
                player["PlayerID"] = 7000 + 2 * i + p;
                player["PlayerName"] = "Player " + std::to_string(p);
                save["Players"].append(player);
            }
            save["Files"].append(saveFile);
            save["Files"].append(picture);
            seed["saved_games"].append(save);
        }
        service.control("seed", seed);
    }
    static _QPL_LibraryListRequestParamsExA Params(uint32_t page, uint32_t pageSize)
    {
        _QPL_LibraryListRequestParamsExA p{};
        p.Size = sizeof p;
        p.OrderBy = 1;
        p.SortDirection = 1;
        p.Page = page;
        p.PageSize = pageSize;
        return p;
    }
    // Call it only after a save export has returned 1, since it expects a worker in the saved-game
    // slot and casts it without a type check. The assertions here return from this helper only;
    // the calling test goes on after a failure.
    void AwaitSave()
    {
        auto* worker = static_cast<CQPL_FileUploaderThread*>(client->ThreadInSlot(QPL_CLIENT::kSavedGameSlot));
        ASSERT_NE(worker, nullptr);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polls every 5 ms while the outcome is Running, for at most 30 seconds, and the Wait
        // below then has to report success.
        while (worker->GetOutcome() == CQPL_FileUploaderThread::Outcome::Running &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(worker->Wait());
    }
};

TEST_F(SavedGameExports, LimitsHoldWithOrWithoutAClient)
{
    EXPECT_EQ(QPLGetMaxFileDescriptionLength(), 255u);
    EXPECT_EQ(QPLGetLibraryMaxPageSize(), 100u);
    // Without a client the two limits keep their values, while load and delete return 0.
    SetQPLClient(nullptr);
    EXPECT_EQ(QPLGetMaxFileDescriptionLength(), 255u);
    EXPECT_EQ(QPLGetLibraryMaxPageSize(), 100u);
    _QPL_SavedGameDataExA* loaded = nullptr;
    EXPECT_EQ(QPLLoadGameExA(900, &loaded), 0);
    EXPECT_EQ(QPLDeleteSaveGame(900), 0);
}

TEST_F(SavedGameExports, ASaveUploadsItsFilesWithTheirDescriptionsCut)
{
    const std::string bytes(3000, 's');
    const std::string picture(500, 'p');
    const std::string longDesc(300, 'd');
    _QPL_FileDataExA files[2]{};
    files[0].Size = sizeof files[0];
    files[0].FileName = const_cast<char*>("save.dat");
    files[0].Desc = const_cast<char*>(longDesc.c_str());
    files[0].FileTypeID = 2;
    files[0].DataSize = static_cast<uint32_t>(bytes.size());
    files[0].Data = const_cast<char*>(bytes.data());
    // Copies the size, type and data fields of the first entry, so every field that differs must
    // be set again below. The null description checks that a file without one is accepted.
    files[1] = files[0];
    files[1].FileName = const_cast<char*>("shot.png");
    files[1].Desc = nullptr;
    files[1].FileTypeID = 5;
    files[1].DataSize = static_cast<uint32_t>(picture.size());
    files[1].Data = const_cast<char*>(picture.data());
    _QPL_SaveGameOptionsExA options{sizeof options, "Before the debate", "October", 1};

    // Refusals: no files, a count with a null array, no options.
    EXPECT_EQ(QPLSaveGameWithOptionsExA(&options, files, 0), 0);
    EXPECT_EQ(QPLSaveGameWithOptionsExA(&options, nullptr, 2), 0);
    EXPECT_EQ(QPLSaveGameWithOptionsExA(nullptr, files, 2), 0);
    EXPECT_EQ(QPLSaveGameExW(u"x", u"y", nullptr, 3), 0);

    // Holds back the upload reply for a second so that the first save is surely still running when
    // the second is tried. Without the delay a quick upload could finish first and the refusal
    // would not be tested.
    Json::Value slow;
    slow["seconds"] = 1;
    service.fault("upload", "delay_headers", slow);
    // The save takes its game id from the client's current game, not from an argument, so it is
    // set before the save starts.
    client->CurrentGame().GameID = 4242;
    ASSERT_EQ(QPLSaveGameWithOptionsExA(&options, files, 2), 1);
    EXPECT_EQ(QPLSaveGameExA("again", "", files, 2), 0);   // the first still runs
    AwaitSave();

    const std::vector<std::string> completes = Bodies(service, "CompleteUpload");
    ASSERT_EQ(completes.size(), 2u);
    // The description has 300 characters and the limit is 255, so the last 45 must be missing from
    // the request.
    EXPECT_EQ(ElementText(completes[0], "Desc"), longDesc.substr(0, 255));
    EXPECT_EQ(ElementText(completes[0], "Size"), "3000");
    const std::vector<std::string> saves = Bodies(service, "SaveGame");
    // Exactly one request also shows that the refused second save sent nothing.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(ElementText(saves[0], "Name"), "Before the debate");
    EXPECT_EQ(ElementText(saves[0], "Description"), "October");
    EXPECT_EQ(ElementText(saves[0], "GameID"), "4242");
    EXPECT_NE(ElementText(saves[0], "ImageFileID"), "0");
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(SavedGameExports, PagesAccumulateAndEverySavedGameOwnsItsParts)
{
    SeedSaves(130);
    // Zero for page and page size asks for the defaults: the request carries page 1 and size 100.
    // Of 130 saves, 100 come back and 30 remain.
    _QPL_LibraryListRequestParamsExA params = Params(0, 0);
    _QPL_SavedGameDataExA* list = nullptr;
    uint32_t count = 0, remaining = 0;
    ASSERT_EQ(QPLGetSaveGameListExA(&params, &list, &count, &remaining), 1);
    std::string body = Bodies(service, "GetSavedGameList").back();
    EXPECT_EQ(ElementText(body, "Page"), "1");
    EXPECT_EQ(ElementText(body, "PageSize"), "100");
    ASSERT_EQ(count, 100u);
    EXPECT_EQ(remaining, 30u);
    EXPECT_EQ(QPLFreeSavedGameDataListExA(list, count, 1), 1);

    // A page size of 500 is lowered to the limit of 100, so page 2 holds saves 100 to 129.
    params = Params(2, 500);
    _QPL_LibraryListRequestParamsExW wideParams{};
    // The narrow and wide parameter structures share one layout, so the bytes can be copied
    // across.
    std::memcpy(&wideParams, &params, sizeof params);
    _QPL_SavedGameDataExW* wide = nullptr;
    ASSERT_EQ(QPLGetSaveGameListExW(&wideParams, &wide, &count, &remaining), 1);
    body = Bodies(service, "GetSavedGameList").back();
    EXPECT_EQ(ElementText(body, "Page"), "2");
    EXPECT_EQ(ElementText(body, "PageSize"), "100");
    ASSERT_EQ(count, 130u);   // both pages
    EXPECT_EQ(remaining, 0u);
    // The list starts with page 1 again, so index 129 is the last save of page 2, and its second
    // player has id 7000 + 258 + 1 = 7259.
    const _QPL_SavedGameDataExW& last = wide[129];
    EXPECT_EQ(last.Size, sizeof last);
    EXPECT_EQ(Narrow(last.Name), "save 129");
    EXPECT_EQ(Narrow(last.Description), "week 129");
    EXPECT_EQ(last.AccountID, static_cast<uint32_t>(accountID));
    ASSERT_NE(last.GameData, nullptr);
    EXPECT_EQ(last.GameData->Size, sizeof(_QPL_GameDataExW));
    EXPECT_EQ(Narrow(last.GameData->GameName), "Campaign 129");
    ASSERT_EQ(last.PlayerCount, 2u);
    ASSERT_NE(last.Players, nullptr);
    EXPECT_EQ(last.Players[1].Size, sizeof(_QPL_PlayerDataExW));
    EXPECT_EQ(last.Players[1].PlayerID, 7000u + 2 * 129 + 1);
    ASSERT_EQ(last.FileCount, 2u);
    for (uint32_t i = 0; i < last.FileCount; ++i) {
        EXPECT_EQ(last.Files[i].Size, sizeof(_QPL_FileDataExW));
        // A listed file carries its size and a download address but no contents.
        EXPECT_EQ(last.Files[i].Data, nullptr);
        EXPECT_NE(Narrow(last.Files[i].DownloadURL), "");
    }
    EXPECT_EQ(last.Files[0].DataSize, 10u);
    EXPECT_EQ(last.Files[1].DataSize, 4u);
    EXPECT_EQ(last.Files[1].FileTypeID, 5u);
    EXPECT_EQ(Narrow(last.Files[0].Desc), "");   // texts are never null
    EXPECT_EQ(QPLFreeSavedGameDataListExW(wide, count, 1), 1);

    // A page number times a page size past 32 bits leaves nothing to come.
    params = Params(0x7FFFFFFF, 100);
    // Starts at a value other than zero so that the check proves the export wrote it.
    remaining = 99;
    ASSERT_EQ(QPLGetSaveGameListExA(&params, &list, &count, &remaining), 1);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(QPLFreeSavedGameDataListExA(list, count, 1), 1);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(SavedGameExports, AnEmptyListAndTheXmlForms)
{
    _QPL_LibraryListRequestParamsExA params = Params(1, 10);
    // A pointer that is not null and counts of 5 show that an empty result is written out as null
    // and zeros, with the call still returning 1.
    _QPL_SavedGameDataExA* list = reinterpret_cast<_QPL_SavedGameDataExA*>(&params);
    uint32_t count = 5, remaining = 5;
    ASSERT_EQ(QPLGetSaveGameListExA(&params, &list, &count, &remaining), 1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(QPLGetSaveGameListExA(nullptr, &list, &count, &remaining), 0);
    EXPECT_EQ(QPLGetSaveGameListExA(&params, nullptr, &count, &remaining), 0);

    SeedSaves(3);
    char* xml = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(QPLGetSaveGameListAsXMLA(&params, &xml, &length, &remaining), 1);
    ASSERT_NE(xml, nullptr);
    // The length leaves out the terminating zero.
    EXPECT_EQ(length, std::strlen(xml));
    EXPECT_NE(std::string(xml).find("<QPLGetSavedGameListResponse"), std::string::npos);
    EXPECT_NE(std::string(xml).find("save 2"), std::string::npos);
    EXPECT_EQ(QPLFreeStringA(xml), 1);
    _QPL_LibraryListRequestParamsExW wideParams{};
    std::memcpy(&wideParams, &params, sizeof params);
    char16_t* wide = nullptr;
    // Length and remaining count may be null; the string pointer may not, as the last call shows.
    ASSERT_EQ(QPLGetSaveGameListAsXMLW(&wideParams, &wide, nullptr, nullptr), 1);
    EXPECT_NE(Narrow(wide).find("save 0"), std::string::npos);
    EXPECT_EQ(QPLFreeStringW(wide), 1);
    EXPECT_EQ(QPLGetSaveGameListAsXMLW(&wideParams, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(SavedGameExports, LoadingAndDeleting)
{
    SeedSaves(2);
    _QPL_SavedGameDataExA* loaded = nullptr;
    ASSERT_EQ(QPLLoadGameExA(901, &loaded), 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Str(loaded->Name), "save 1");
    ASSERT_NE(loaded->GameData, nullptr);
    EXPECT_EQ(Str(loaded->GameData->GameName), "Campaign 1");
    EXPECT_EQ(loaded->PlayerCount, 2u);
    EXPECT_EQ(loaded->FileCount, 2u);
    EXPECT_EQ(Str(loaded->Files[0].FileName), "save.dat");
    EXPECT_EQ(QPLFreeSavedGameDataExA(loaded, 1), 1);

    // Only a marker that is not null, compared and never followed, to show that a failed load
    // leaves the caller's pointer alone.
    _QPL_SavedGameDataExW* wide = reinterpret_cast<_QPL_SavedGameDataExW*>(&loaded);
    _QPL_SavedGameDataExW* const before = wide;
    EXPECT_EQ(QPLLoadGameExW(999, &wide), 0);   // no such saved game: left as it was
    EXPECT_EQ(wide, before);
    EXPECT_EQ(QPLLoadGameExW(900, nullptr), 0);

    EXPECT_EQ(QPLDeleteSaveGame(900), 1);
    // The first delete removed the save, so repeating it fails.
    EXPECT_EQ(QPLDeleteSaveGame(900), 0);
    EXPECT_EQ(Leaked(), 0u);
    service.takeProblems();
}

} // namespace
