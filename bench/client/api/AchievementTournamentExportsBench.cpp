// Achievements and tournament rankings through the exports against the local HTTPS test service:
// QPLGetAllAchievementsExA of 200 achievements with its release beside QPL_CLIENT::GetAllAchievements
// into records, and QPLGetTournamentPlayerRankingsExA of 100 players beside the member call; the
// marshalling alone (records already held) gives its share of each round trip.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

#include "client/core/AchievementRecord.h"
#include "client/core/BlockRegistry.h"
#include "client/api/Norvask.h"
#include "client/api/RecordListResult.h"
#include "client/core/CHttpPoster.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/StringUtils.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

// Times the achievement and ranking lists on three paths: the client member that fills records,
// the export that hands out an array, and the conversion of records fetched beforehand. Each
// benchmark begins with Shared, whose first call starts the service, seeds it, logs a client in
// and registers that client for the exports; Ready then turns a failed setup into a skipped
// benchmark. The counts defined here size the seeded data and are compared again in the loops that
// fetch, so a short or empty answer cannot pass for a fast run.
constexpr uint32_t kAchievements = 200;
constexpr uint32_t kPlayers = 100;
constexpr uint32_t kTournament = 41;

// Members are destroyed in reverse order, so the client goes first, while the service and the
// folder it was given still exist. A null client marks a failed setup.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    std::unique_ptr<bxtest::TempDir> dir;
    std::unique_ptr<QPL_CLIENT> client;
};

// Sets up once, for whichever benchmark comes first. An early return from the lambda still counts
// as done for call_once, so a failed start is not tried again and later callers get the same
// fixture without a client. The lambda uses f without capturing it because f is static.
Fixture& Shared()
{
    static std::once_flag once;
    static Fixture f;
    std::call_once(once, [] {
        // Cleared before any request is made: an HTTP library that honours these variables could
        // otherwise send the loopback traffic to a proxy.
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
        // Host, port and CA file have to be in place before the client below is built and logs in.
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
        for (uint32_t i = 1; i <= kAchievements; ++i) {
            Json::Value a;
            a["AchievementID"] = int(i);
            a["AchievementName"] = "Carried district " + std::to_string(i);
            a["AchievementDescription"] = "Win the district in a close race";
            a["AchievementImageURL"] = "https://127.0.0.1/img/" + std::to_string(i) + ".png";
            a["Value"] = "25";
            a["PointsEarned"] = 10;
            // Filed under the text 77, the same number the client gets as its TitleID below.
            seed["achievements"]["77"].append(a);
        }
        Json::Value t;
        t["TournamentID"] = kTournament;
        t["TournamentName"] = "Spring Primaries";
        for (uint32_t i = 0; i < kPlayers; ++i) {
            Json::Value p;
            p["PlayerID"] = 20000 + int(i);
            p["PlayerName"] = "Ranked " + std::to_string(i);
            p["TournamentPlayerID"] = 30000 + int(i);
            // Multiplied first, then reduced: player 71 gets 497, player 72 gets 504 % 500 = 4, so
            // the points do not simply rise with the index.
            p["EarnedFavorPoints"] = int(i * 7 % 500);
            p["GamesWon"] = int(i % 9);
            t["Players"].append(p);
        }
        seed["tournaments"].append(t);
        // Has to precede the login, because the account that logs in is part of this seed.
        f.service->control("seed", seed);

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
        // Zero is success for the client's members. On failure the client is dropped, which is
        // what Ready looks for.
        if (f.client->Login() != 0) {
            f.client.reset();
            return;
        }
        // The exports take no client argument, so they need one registered. Only a raw pointer is
        // passed; the fixture stays the owner.
        SetQPLClient(f.client.get());
    });
    return f;
}

// SkipWithError marks the run but does not leave the benchmark function, so the caller has to
// return when this gives false.
bool Ready(benchmark::State& state, Fixture& f)
{
    if (!f.client) {
        state.SkipWithError("the test service did not start or the login failed");
        return false;
    }
    return true;
}

void BM_AchievementsIntoRecords(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state) {
        std::vector<AchievementRecord> list;
        // The list is new in each iteration, so its growth and destruction are part of the
        // measured time.
        if (f.client->GetAllAchievements(list) != 0 || list.size() != kAchievements) {
            state.SkipWithError("GetAllAchievements failed");
            break;
        }
    }
}

void BM_AchievementsExportExA(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state) {
        _QPL_AchievementExA* array = nullptr;
        uint32_t count = 0;
        // The export reports success as 1, where the member call reports it as 0.
        if (QPLGetAllAchievementsExA(&array, &count) != 1 || count != kAchievements) {
            state.SkipWithError("the export failed");
            break;
        }
        QPLFreeAchievementsListExA(array, count, 1);
    }
}

void BM_AchievementsMarshalExA(benchmark::State& state)
{
    Fixture& f = Shared();
    std::vector<AchievementRecord> list;
    // Ready is tested first, so a missing client is never dereferenced. The fetch happens before
    // the loop and stays out of the timing.
    if (!Ready(state, f) || f.client->GetAllAchievements(list) != 0)
        return;
    for (auto _ : state) {
        _QPL_AchievementExA* array = nullptr;
        uint32_t count = 0;
        // HandOut gets the same two output pointers as the export and a function that fills one
        // structure from one record; the array then goes through the exported release, so that
        // cost is counted here too.
        recordlist::HandOut(list, kAchievementExA, &array, &count,
                            [](const AchievementRecord& r, _QPL_AchievementExA& out) { recordlist::FillExtended(r, out); });
        QPLFreeAchievementsListExA(array, count, 1);
    }
}

void BM_RankingsIntoRecords(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state) {
        std::vector<CQPL_PlayerData> list;
        // The same 0 and kPlayers go to the export below, so both paths ask for the same rankings.
        if (f.client->GetTournamentPlayerRankings(kTournament, 0, kPlayers, list) != 0 || list.size() != kPlayers) {
            state.SkipWithError("GetTournamentPlayerRankings failed");
            break;
        }
    }
}

void BM_RankingsExportExA(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state) {
        _QPL_PlayerDataExA* array = nullptr;
        uint32_t count = 0;
        if (QPLGetTournamentPlayerRankingsExA(kTournament, 0, kPlayers, &array, &count) != 1 || count != kPlayers) {
            state.SkipWithError("the export failed");
            break;
        }
        QPLFreePlayerDataListExA(array, count, 1);
    }
}

void BM_RankingsMarshalExA(benchmark::State& state)
{
    Fixture& f = Shared();
    std::vector<CQPL_PlayerData> list;
    if (!Ready(state, f) || f.client->GetTournamentPlayerRankings(kTournament, 0, kPlayers, list) != 0)
        return;
    for (auto _ : state) {
        _QPL_PlayerDataExA* array = nullptr;
        uint32_t count = 0;
        recordlist::HandOut(list, kPlayerDataExA, &array, &count, [](const CQPL_PlayerData& r, _QPL_PlayerDataExA& out) {
            // Size is set before the conversion, the order the other extended structures in these
            // benchmarks keep as well.
            out.Size = sizeof out;
            r.ConvertPlayerRecordsToExA(&out);
        });
        QPLFreePlayerDataListExA(array, count, 1);
    }
}

} // namespace

// A fixed count bounds the number of round trips; the two marshalling benchmarks make no request
// in their loops and leave the count to the library.
BENCHMARK(BM_AchievementsIntoRecords)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AchievementsExportExA)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AchievementsMarshalExA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankingsIntoRecords)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankingsExportExA)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankingsMarshalExA)->Unit(benchmark::kMicrosecond);
