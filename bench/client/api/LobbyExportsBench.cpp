// The lobby exports against the local HTTPS test service: QPLGetGameDataExA and its release for
// a game of 8 players beside the record's conversion alone, and QPLGetAvailableGamesListExA of
// 200 games with its release beside QPL_CLIENT::GetAvailableGames alone; the differences are
// the marshalling's share.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>

#include "client/api/GameStructures.h"
#include "client/api/Norvask.h"
#include "client/core/CHttpPoster.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/StringUtils.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

// Compares handing games out through the exports with the work beneath them, for one detailed game
// and for a long list. Shared seeds the service with the games for the list, logs in, and then
// fills the client's current game by hand, so the single-game benchmarks need no join or launch
// first. The current game is guarded by the client's players lock: the setup takes it for writing,
// and the conversion benchmark holds it while it reads.
constexpr uint32_t kGames = 200;
constexpr uint32_t kPlayers = 8;

// The client comes last and is thus destroyed first, before the folder and the service it uses.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    std::unique_ptr<bxtest::TempDir> dir;
    std::unique_ptr<QPL_CLIENT> client;
};

// One setup for the whole program. A failed start or login leaves the client null for good,
// because call_once does not run the lambda again after a normal return.
Fixture& Shared()
{
    static std::once_flag once;
    static Fixture f;
    std::call_once(once, [] {
        // Done before the service and the client exist, so neither picks up a proxy for the
        // loopback address.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        f.service = std::make_unique<bxtest::WebService>();
        if (!f.service->running())
            return;
        f.dir = std::make_unique<bxtest::TempDir>();
        CHttpPoster::SetCaFile(f.service->caFile().string());
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = f.service->port();
        settings.caFile = f.service->caFile().string();
        // Takes effect before the client is created, so its first request already goes to the
        // local port.
        SetServiceSettings(settings);

        Json::Value seed;
        Json::Value account;
        account["login"] = "harriet";
        account["password"] = "s3cret";
        Json::Value player;
        player["PlayerName"] = "Ada";
        player["DefaultPlayer"] = true;
        account["players"].append(player);
        seed["accounts"].append(account);
        seed["title_configuration"]["GameGUIDs"] = true;
        // The reply lists the ids of the created players for each account; the first one becomes
        // the host of every seeded game.
        const int host = f.service->control("seed", seed)["accounts"][0]["players"][0].asInt();
        Json::Value games;
        for (uint32_t i = 0; i < kGames; ++i) {
            Json::Value g;
            g["GameName"] = "Campaign " + std::to_string(i);
            g["HostPlayerID"] = host;
            // Each listed game holds just its host, although it has room for 8, so the list
            // benchmark measures many small games.
            g["PlayerIDs"].append(host);
            g["GameStateID"] = 1;
            g["MaxPlayers"] = 8;
            g["MapName"] = "United States";
            g["GameData"] = "<rules turns=\"52\" electoral=\"true\"/>";
            g["GameVersion"] = "1.2.3";
            g["TitleID"] = 77;
            games["games"].append(g);
        }
        // Needs the host id from the first reply, hence a second call.
        f.service->control("seed", games);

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
        if (f.client->Login() != 0) {
            f.client.reset();
            return;
        }
        // Lets the exports find this client; the fixture remains its owner.
        SetQPLClient(f.client.get());
        // The current game: a full campaign of 8 players.
        std::lock_guard<std::recursive_mutex> hold(f.client->PlayersLock());
        // A reference to the client's own record: what is written here is what the single-game
        // benchmarks convert.
        CQPL_GameData& game = f.client->CurrentGame();
        game.GameName = u"Election night";
        game.HostPlayerName = u"Ada";
        game.MapName = u"United States";
        game.GameData = u"<rules turns=\"52\" electoral=\"true\"/>";
        game.GameGUID = u"6A1C0000-0000-4000-8000-000000000001";
        game.GameToken = u"game-1-token";
        game.MaxPlayers = kPlayers;
        game.GameID = 1;
        for (uint32_t i = 0; i < kPlayers; ++i) {
            CQPL_PlayerData p;
            p.PlayerName = u"Candidate " + ToUtf16(std::to_string(i).c_str());
            p.PlayerID = int32_t(9000 + i);
            // Alternates the teams: players 0, 2, 4 and 6 get team 1, the others team 2, while the
            // ids run from 9000 to 9007.
            p.TeamID = int32_t(i % 2 + 1);
            game.AddPlayer(p);
        }
    });
    return f;
}

// Puts the setup's failure on the benchmark that asked. It is the caller's duty to return on false
// before it touches the null client.
bool Ready(benchmark::State& state, Fixture& f)
{
    if (!f.client) {
        state.SkipWithError("the test service did not start or the login failed");
        return false;
    }
    return true;
}

void BM_GameDataExA_Export(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state) {
        _QPL_GameDataExA* data = nullptr;
        // The export hands back a structure it allocated, so the release below passes 1 to give
        // back the structure along with its texts.
        if (QPLGetGameDataExA(&data) != 1) {
            state.SkipWithError("the export failed");
            break;
        }
        QPLFreeGameDataExA(data, 1);
    }
}

// The record's own conversion into a structure the caller holds, and its texts given back.
void BM_GameDataExA_ConversionAlone(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // Taken once, outside the loop: the cost of locking stays out of the timing, and the reference
    // below remains valid against threads that take the same lock.
    std::lock_guard<std::recursive_mutex> hold(f.client->PlayersLock());
    const CQPL_GameData& game = f.client->CurrentGame();
    for (auto _ : state) {
        _QPL_GameDataExA data{};
        data.Size = sizeof data;
        // Fills a structure on the stack, so compared with the export there is no allocation of
        // the structure itself.
        game.ConvertGameRecordToExA(&data);
        ReleaseGameDataExContents(&data, 0);
    }
}

void BM_GamesList200_Export(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state) {
        _QPL_GameDataExA* list = nullptr;
        uint32_t count = 0;
        // The count has to match the 200 seeded games, so an incomplete list ends the run instead
        // of looking fast.
        if (QPLGetAvailableGamesListExA(&list, &count) != 1 || count != kGames) {
            state.SkipWithError("the export failed");
            break;
        }
        QPLFreeGameDataListExA(list, count, 1);
    }
}

void BM_GamesList200_MemberAlone(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // No release is needed here, since the member hands nothing to the caller but a status.
    for (auto _ : state)
        if (f.client->GetAvailableGames(0) != 0) {
            state.SkipWithError("GetAvailableGames failed");
            break;
        }
}

} // namespace

BENCHMARK(BM_GameDataExA_Export)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameDataExA_ConversionAlone)->Unit(benchmark::kMicrosecond);
// Each iteration of the list benchmarks is a request to the service, so their count is fixed at
// 100; the single-game benchmarks let the library choose.
BENCHMARK(BM_GamesList200_Export)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GamesList200_MemberAlone)->Iterations(100)->Unit(benchmark::kMicrosecond);
