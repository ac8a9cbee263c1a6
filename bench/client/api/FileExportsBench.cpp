// The saved-game and download exports against the local HTTPS test service: a list of 100 saved
// games (each with its game, 2 players and 2 files) through QPLGetSaveGameListExA and its release
// beside QPL_CLIENT::GetSavedGameList into records alone, and the marshalling alone; a 16 MiB
// download into memory through QPLRequestFileDownloadExA beside DownloadFileFromURL alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>

#include "client/core/BlockRegistry.h"
#include "client/api/Norvask.h"
#include "client/api/SavedGameStructures.h"
#include "client/core/CHttpPoster.h"
#include "client/core/FileRequestRecord.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/SavedGameDataRecord.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/StringUtils.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

// Measures saved-game lists and one large download, each through the export and through the client
// member beneath it. Shared builds the fixture once: it starts the service, seeds an account,
// uploads files, seeds saves that refer to both, and finally logs in and registers the client. The
// benchmarks depend on that order, since the saves need the account and file ids the service
// returned. The list benchmarks leave their records inside the client, and the marshalling
// benchmark reads them from there.
constexpr int kSaves = 100;
// 16 * 1048576 = 16777216 bytes; both download benchmarks compare the received length with it.
constexpr uint32_t kDownloadBytes = 16u << 20;

// The URL is kept here because a request structure further down points into its characters. The
// client is declared after the service and the folder, so it is destroyed before them.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    std::unique_ptr<bxtest::TempDir> dir;
    std::unique_ptr<QPL_CLIENT> client;
    std::string bigURL;
};

// Registers a file with the service and returns the id from the reply. The content travels once
// with a repeat count, so even the large file needs only a tiny request.
int AddFile(bxtest::WebService& service, const char* name, int type, const char* base64, int repeat)
{
    Json::Value file;
    file["name"] = name;
    file["type"] = type;
    file["data_base64"] = base64;
    file["repeat"] = repeat;
    return service.control("file", file)["file_id"].asInt();
}

// Runs the setup on the first call only. If the service does not start or the login fails, the
// lambda returns early, call_once still regards it as done, and every benchmark then finds a null
// client.
Fixture& Shared()
{
    static std::once_flag once;
    static Fixture f;
    std::call_once(once, [] {
        // Removed first, so that no proxy from the caller's environment can come between the
        // client and the loopback service.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        f.service = std::make_unique<bxtest::WebService>();
        if (!f.service->running())
            return;
        f.dir = std::make_unique<bxtest::TempDir>();
        // Makes the service's own CA file known, since its certificate has to be verified against
        // that authority.
        CHttpPoster::SetCaFile(f.service->caFile().string());
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = f.service->port();
        settings.caFile = f.service->caFile().string();
        SetServiceSettings(settings);

        Json::Value seed;
        Json::Value account;
        account["login"] = "harriet";
        account["password"] = "s3cret";
        Json::Value player;
        player["PlayerName"] = "Harriet";
        player["DefaultPlayer"] = true;
        account["players"].append(player);
        seed["accounts"].append(account);
        // The id is taken from the reply because the service assigns it; each save below names it
        // as its owner.
        const int id = f.service->control("seed", seed)["accounts"][0]["account_id"].asInt();
        // Uploaded once and shared: all 100 saves refer to the same two file ids.
        const int saveFile = AddFile(*f.service, "save.dat", 2, "c2F2ZWQgZ2FtZQ==", 100);
        const int picture = AddFile(*f.service, "shot.png", 5, "cGljdA==", 100);
        Json::Value saves;
        for (int i = 0; i < kSaves; ++i) {
            Json::Value save;
            save["SavedGameID"] = 100 + i;
            save["GameID"] = 900 + i;
            save["AccountID"] = id;
            save["Name"] = "Before the debate " + std::to_string(i);
            save["Description"] = "October, week " + std::to_string(i);
            save["CreateDate"] = "2026-10-01T12:00:00";
            save["GameInfo"]["GameName"] = "Campaign of 1948";
            save["GameInfo"]["MapName"] = "United States";
            save["GameInfo"]["MaxPlayers"] = 2;
            for (int p = 0; p < 2; ++p) {
                Json::Value player;
                // Gives each save its own pair of ids: save 0 has 7000 and 7001, save 3 has 7006
                // and 7007, and save 99 ends at 7199, so none repeats.
                player["PlayerID"] = 7000 + 2 * i + p;
                player["PlayerName"] = p ? "Computer" : "Harriet";
                save["Players"].append(player);
            }
            save["Files"].append(saveFile);
            save["Files"].append(picture);
            saves["saved_games"].append(save);
        }
        // A second seed, sent after the first because its saves carry the account and file ids
        // obtained above.
        f.service->control("seed", saves);
        // 16 MiB: 12 bytes of Base64 (9 bytes) would not divide it, so 8 bytes 2 MiB times.
        const int big = AddFile(*f.service, "big.bin", 3, "MDEyMzQ1Njc=", int(kDownloadBytes / 8));
        f.bigURL = f.service->origin() + "/files/" + std::to_string(big);

        f.client = std::make_unique<QPL_CLIENT>();
        ClientAppData& a = f.client->AppData();
        a.ApplicationName = u"BXBENCH001";
        a.ServiceURL = ToUtf16(f.service->serviceUrl().c_str());
        a.ClientName = u"Ballotrix";
        a.Version = u"1.2.3";
        a.InstalledVersion = u"1.2.0";
        a.TitleID = 77;
        a.DataFolder = ToUtf16(f.dir->str().c_str());
        f.client->SetConnectionGUID(u"7D1C2B58-9A1E-4F2B-8C53-2E1F0A9B7C11");
        f.client->SetLogin(u"harriet", u"s3cret");
        // A non-zero result is a failure; resetting the client lets Ready report it later.
        if (f.client->Login() != 0) {
            f.client.reset();
            return;
        }
        // Registered only after a successful login. The exports reach the client this way, while
        // the fixture keeps ownership.
        SetQPLClient(f.client.get());
    });
    return f;
}

// Reports a failed setup as an error on the benchmark. The caller must still return, because
// SkipWithError does not end the function.
bool Ready(benchmark::State& state, Fixture& f)
{
    if (!f.client) {
        state.SkipWithError("the test service did not start or the login failed");
        return false;
    }
    return true;
}

void BM_SavedGamesIntoRecords(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state) {
        SavedGameListQuery query;
        uint32_t left = 0;
        // The call returns only a status; the records themselves stay in the client and are read
        // back through SavedGames.
        if (f.client->GetSavedGameList(&left, query) != 0 || f.client->SavedGames().size() != kSaves) {
            state.SkipWithError("GetSavedGameList failed");
            break;
        }
    }
}

void BM_SaveGameListExA(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // Built once outside the loop, so each call sends the same request. The first member is the
    // structure's own size.
    _QPL_LibraryListRequestParamsExA params{sizeof params, 0, 1, 1, 1, 100, 0};
    for (auto _ : state) {
        _QPL_SavedGameDataExA* list = nullptr;
        uint32_t count = 0, remaining = 0;
        // All outputs are fresh in each iteration, and the count must equal the number of seeded
        // saves; anything else ends the run with an error.
        if (QPLGetSaveGameListExA(&params, &list, &count, &remaining) != 1 || count != kSaves) {
            state.SkipWithError("the export failed");
            break;
        }
        QPLFreeSavedGameDataListExA(list, count, 1);
    }
}

// The marshalling alone, over the records the client already holds.
void BM_MarshalSavedGamesExA(benchmark::State& state)
{
    Fixture& f = Shared();
    SavedGameListQuery query;
    if (!Ready(state, f) || f.client->GetSavedGameList(nullptr, query) != 0)
        return;
    // A reference into the client's own list, not a copy, so nothing in the loop may fetch the
    // list again.
    const std::vector<SavedGameDataRecord>& saves = f.client->SavedGames();
    for (auto _ : state) {
        // Allocated as one array, because the exported list release below takes the array and a
        // count, just as it does for the export's result.
        auto* list = static_cast<_QPL_SavedGameDataExA*>(AllocateArray(saves.size(), sizeof(_QPL_SavedGameDataExA)));
        for (size_t i = 0; i < saves.size(); ++i) {
            // Set for each element before its conversion, since every structure in the array
            // carries its own size.
            list[i].Size = sizeof list[i];
            ConvertSavedGameRecord(saves[i], &list[i]);
        }
        QPLFreeSavedGameDataListExA(list, uint32_t(saves.size()), 1);
    }
}

// Progress callback that ignores its arguments and answers 1. Both download benchmarks use it, so
// its cost is the same on either side.
int32_t Quiet(uint32_t, uint32_t, double, int32_t) { return 1; }

void BM_DownloadFileFromURL(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state) {
        // A new record for each download, so no data from the previous iteration can satisfy the
        // size check.
        FileRequestRecord record;
        record.URL = ToUtf16(f.bigURL.c_str());
        record.ProgressCallback = &Quiet;
        if (f.client->DownloadFileFromURL(record) != 0 || record.GetDataSize() != kDownloadBytes) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    // The cast keeps the product in 64 bits: in 32 unsigned bits 256 iterations of 16 MiB would
    // already wrap to 0. Ten iterations give 167772160 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * kDownloadBytes);
}

void BM_RequestFileDownloadExA(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // Borrows the characters of bigURL, which is assigned during setup and left alone afterwards,
    // so the pointer holds for the whole loop.
    _QPL_FileRequestExA request{sizeof request, f.bigURL.c_str(), nullptr, nullptr, 0, 0, &Quiet};
    for (auto _ : state) {
        void* block = nullptr;
        uint32_t length = 0;
        if (QPLRequestFileDownloadExA(&request, &block, &length) != 1 || length != kDownloadBytes) {
            state.SkipWithError("the export failed");
            break;
        }
        // Takes the address of the pointer, unlike the list releases, which take the pointer
        // itself.
        QPLFreeDownloadedBlock(&block);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kDownloadBytes);
}

} // namespace

BENCHMARK(BM_SavedGamesIntoRecords)->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveGameListExA)->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarshalSavedGamesExA)->Unit(benchmark::kMicrosecond);
// Ten iterations already move 160 MiB, so the count is fixed instead of being left to the
// library's search for a stable time.
BENCHMARK(BM_DownloadFileFromURL)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequestFileDownloadExA)->Iterations(10)->Unit(benchmark::kMillisecond);
