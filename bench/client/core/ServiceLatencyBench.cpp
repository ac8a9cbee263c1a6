// Per-operation latency of the client's service operations against the local HTTPS test service:
// game info, login (with the account profile), create, and join (game info then the join itself)
// through QPL_CLIENT, beside bare libcurl posting the same documents to the same URLs on one
// kept connection. Each reports its median ("median_ms") besides the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ClientTestSupport.h"
#include "client/core/CHttpPoster.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceEndpoints.h"
#include "support/HttpsClient.h"

namespace {

// Members are destroyed in reverse order of declaration, so the clients go before their
// directories, and the service goes last.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    std::unique_ptr<bxtest::TempDir> hostDir, guestDir;
    std::unique_ptr<QPL_CLIENT> host, guest;
    // Assigned as the last step of the set-up; zero therefore means that some earlier step failed,
    // and Ready() relies on that.
    int32_t gameID = 0;
    // What the client sent for each operation (URL and document), posted again by bare libcurl.
    std::vector<bxtest::HttpsRequest> gameInfo, login, create, join;
};

// The requests the service received since the log was last cleared, as bare libcurl requests.
std::vector<bxtest::HttpsRequest> Sent(const bxtest::WebService& service)
{
    // Passing true to requestLog empties the log as it is read, so each call returns just the
    // requests of the operation that ran since the previous one.
    std::vector<bxtest::HttpsRequest> out;
    for (const Json::Value& entry : service.requestLog(true)) {
        bxtest::HttpsRequest request;
        request.url = entry["origin"].asString() + entry["path"].asString();
        // The log holds bodies as base64; decoding gives back the bytes the client sent. Request
        // headers are not carried over.
        request.body = clienttest::DecodeBase64(entry["body_base64"].asString());
        request.caFile = service.caFile().string();
        out.push_back(request);
    }
    return out;
}

std::unique_ptr<QPL_CLIENT> MakeClient(const Fixture& f, const bxtest::TempDir& dir, const char16_t* login)
{
    // Host and guest share the connection GUID and the password and differ in login name and
    // directory. The password must match the one given to seedAccount in Shared().
    auto client = clienttest::MakeClient(*f.service, dir);
    client->SetConnectionGUID(u"7D1C2B58-9A1E-4F2B-8C53-2E1F0A9B7C11");
    client->SetLogin(login, u"s3cret");
    return client;
}

Fixture& Shared()
{
    // An early return from the set-up still counts as done for call_once, so a failed start is not
    // tried again; each benchmark then finds the fixture incomplete and skips itself.
    static std::once_flag once;
    static Fixture f;
    std::call_once(once, [] {
        // libcurl honours these variables, and a proxy would come between the benchmark and the
        // service on 127.0.0.1.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        f.service = std::make_unique<bxtest::WebService>();
        if (!f.service->running())
            return;
        f.hostDir = std::make_unique<bxtest::TempDir>();
        f.guestDir = std::make_unique<bxtest::TempDir>();
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = f.service->port();
        settings.caFile = f.service->caFile().string();
        // Must precede MakeClient and the first login, so that the clients' requests go to the
        // local port and check against its certificate file.
        SetServiceSettings(settings);
        for (const char* name : {"harriet", "osgood"}) {
            Json::Value players(Json::arrayValue);
            Json::Value p;
            p["PlayerName"] = name;
            p["DefaultPlayer"] = true;
            players.append(p);
            f.service->seedAccount(name, "s3cret", players);
        }
        f.host = MakeClient(f, *f.hostDir, u"harriet");
        f.guest = MakeClient(f, *f.guestDir, u"osgood");
        if (f.guest->Login() != 0)
            return;
        // Drops the guest's login from the log, so that f.login holds the host's exchanges alone.
        f.service->requestLog(true);
        if (f.host->Login() != 0)
            return;
        f.login = Sent(*f.service);
        CQPL_GameData game;
        game.GameName = u"Debate night";
        game.MapName = u"Midwest";
        game.HostPlayerID = f.host->GetPlayerID();
        game.MaxPlayers = 8;
        // After success game.GameID identifies the new game; the game info, the join and the later
        // benchmarks all use it.
        if (f.host->CreateGame(game) != 0)
            return;
        f.create = Sent(*f.service);
        CQPL_GameData info;
        if (f.host->GetGameInfo(static_cast<uint32_t>(game.GameID), info) != 0)
            return;
        f.gameInfo = Sent(*f.service);
        // Runs after the game info has been taken from the log, so f.join holds what the guest
        // sent for this one call.
        if (f.guest->JoinGame(static_cast<uint32_t>(game.GameID), u"", 2, 0, 0) != 0)
            return;
        f.join = Sent(*f.service);
        f.gameID = game.GameID;
    });
    return f;
}

bool Ready(benchmark::State& state, Fixture& f)
{
    // The service pointer is tested first because the other checks go through it or depend on it.
    // running() is asked again in case the service has stopped since the set-up.
    if (!f.service || !f.service->running() || f.gameID == 0) {
        state.SkipWithError("the test service or its game did not start");
        return false;
    }
    return true;
}

// Times each request by hand and reports the median beside the mean.
template <class Body>
void Timed(benchmark::State& state, Body body)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A failed exchange ends the run before its time is recorded, so it cannot distort the
        // median.
        if (!body()) {
            state.SkipWithError("the exchange failed");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // The benchmarks are registered with UseManualTime, so this value is what the library
        // reports as the iteration's time.
        state.SetIterationTime(took.count());
        ms.push_back(took.count() * 1000.0);
    }
    // Nothing was measured if the first exchange failed, and the index below would then be out of
    // range.
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    // With 300 samples this is index 150, the 151st smallest; for an even count the upper of the
    // two middle values is used, with no averaging.
    state.counters["median_ms"] = ms[ms.size() / 2];
}

void BM_GameInfoThroughClient(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    Timed(state, [&] {
        CQPL_GameData out;
        return f.host->GetGameInfo(static_cast<uint32_t>(f.gameID), out) == 0;
    });
}

void BM_LoginThroughClient(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    Timed(state, [&] { return f.host->Login() == 0; });
}

void BM_CreateThroughClient(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // Each pass creates one more game on the service, so the number of games there grows during
    // the run.
    Timed(state, [&] {
        CQPL_GameData game;
        game.GameName = u"Town hall";
        game.MapName = u"Midwest";
        game.HostPlayerID = f.host->GetPlayerID();
        game.MaxPlayers = 8;
        return f.host->CreateGame(game) == 0;
    });
}

void BM_JoinThroughClient(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // The guest joined this same game during set-up, so the timed calls are repeated joins by one
    // player.
    Timed(state, [&] { return f.guest->JoinGame(static_cast<uint32_t>(f.gameID), u"", 2, 0, 0) == 0; });
}

// The member pointer selects which recorded operation to replay, so one function serves all four
// bare benchmarks. The chosen list must hold at least one request, because the first is sent as a
// warm-up.
void Bare(benchmark::State& state, std::vector<bxtest::HttpsRequest> Fixture::*exchanges)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    bxtest::HttpsClient client;
    // The connection is made before the timing starts, as the client's would be.
    if (client.perform((f.*exchanges).front()).status != 200) {
        state.SkipWithError("the first exchange failed");
        return;
    }
    Timed(state, [&] {
        // One sample covers the whole operation: if two requests were recorded, both are posted in
        // order and their times add up. The first bad reply fails the sample.
        for (const bxtest::HttpsRequest& request : f.*exchanges) {
            const bxtest::HttpsReply reply = client.perform(request);
            if (!reply.ok() || reply.status != 200)
                return false;
        }
        return true;
    });
}

void BM_GameInfoBareCurlKept(benchmark::State& state) { Bare(state, &Fixture::gameInfo); }
void BM_LoginBareCurlKept(benchmark::State& state) { Bare(state, &Fixture::login); }
void BM_CreateBareCurlKept(benchmark::State& state) { Bare(state, &Fixture::create); }
void BM_JoinBareCurlKept(benchmark::State& state) { Bare(state, &Fixture::join); }

} // namespace

// The fixed count gives each median the same 300 samples. Each client benchmark is followed by its
// bare counterpart, so the two results print next to each other.
BENCHMARK(BM_GameInfoThroughClient)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameInfoBareCurlKept)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginThroughClient)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginBareCurlKept)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateThroughClient)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateBareCurlKept)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinThroughClient)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinBareCurlKept)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
