// UpdateGame and PostGameResults with 2 and 8 players and GetAllAchievements with 500
// achievements from the local HTTPS test service, beside bare libcurl posting the very request
// the client sent plus a pugixml parse of the reply: the difference is the library's own cost.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/core/AchievementRecord.h"
#include "client/core/CHttpPoster.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/StringUtils.h"
#include "support/HttpsClient.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

std::string DecodeBase64(const std::string& in)
{
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : in) {
        const size_t v = digits.find(c);
        // Characters outside the alphabet are skipped, not rejected, which takes care of '='
        // padding and line breaks.
        if (v == std::string::npos)
            continue;
        // Written-out bits are not cleared. They move up and fall off the top of the unsigned
        // 32-bit value, and the 0xFF mask below hides those that remain. At most 12 bits are
        // pending here, so none still needed is lost.
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// One instance is shared by the benchmarks below. Members are destroyed in reverse order, so the
// client goes before the folder and the service it was set up with. A null client is the sign that
// setup did not finish.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    std::unique_ptr<bxtest::TempDir> dir;
    std::unique_ptr<QPL_CLIENT> client;
    std::map<int64_t, int32_t> games;        // players -> game id
    std::map<std::string, std::string> sent; // "<operation><players>" -> the request the client sent
};

// Gives the decoded body of the newest request in the service's log. The empty check matters:
// size() is unsigned, so size() - 1 on an empty log would wrap round to a huge index.
std::string LastBody(Fixture& f)
{
    const Json::Value log = f.service->requestLog(true);
    return log.empty() ? std::string() : DecodeBase64(log[log.size() - 1]["body_base64"].asString());
}

// Makes the seeded game for that player count the client's current game and reports whether the
// listing held exactly that many players. Pass 2 or 8: the map's operator[] would insert 0 for
// another count, and game id 0 would be requested.
bool Enter(Fixture& f, int64_t players)
{
    {
        // A listing adds to the players already held: start from an empty game.
        std::lock_guard<std::recursive_mutex> hold(f.client->PlayersLock());
        f.client->CurrentGame() = CQPL_GameData();
    }
    // The lock covers the reset above and is released before this call.
    const int result = f.client->GetGameInfo(static_cast<uint32_t>(f.games[players]), f.client->CurrentGame());
    if (result != 0 || f.client->CurrentGame().GetPlayerCount() != static_cast<uint32_t>(players))
        std::fprintf(stderr, "entering the game of %lld players: %d, %u listed\n", static_cast<long long>(players), result,
                     f.client->CurrentGame().GetPlayerCount());
    return result == 0 && f.client->CurrentGame().GetPlayerCount() == static_cast<uint32_t>(players);
}

// The first call does the whole setup and later calls get the same fixture. A plain return from
// the lambda still counts as done for call_once, so a failed setup is not tried again and Ready()
// reports it to every benchmark.
Fixture& Shared()
{
    static std::once_flag once;
    static Fixture f;
    std::call_once(once, [] {
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        f.service = std::make_unique<bxtest::WebService>();
        if (!f.service->running())
            return;
        f.dir = std::make_unique<bxtest::TempDir>();
        CHttpPoster::SetCaFile(f.service->caFile().string());
        // The port and the CA file come from the service just started, so the settings can be
        // filled in only once it is running.
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = f.service->port();
        settings.caFile = f.service->caFile().string();
        SetServiceSettings(settings);

        Json::Value players(Json::arrayValue);
        for (int i = 0; i < 8; ++i) {
            Json::Value p;
            p["PlayerName"] = "Delegate " + std::to_string(i);
            p["DefaultPlayer"] = i == 0;
            // Quotes, a '<' and a bare '&' mean this value cannot be put into an XML document as
            // it stands.
            p["PlayerData"] = "<stance economy=\"4\" & more/>";
            players.append(p);
        }
        const Json::Value ids = f.service->seedAccount("harriet", "s3cret", players)["players"];
        Json::Value seed;
        // The order 2, 8 is relied on below, where the new game ids are read back by position.
        for (int64_t count : {2, 8}) {
            Json::Value g;
            g["HostPlayerID"] = ids[0];
            g["GameName"] = "Convention of " + std::to_string(count);
            g["GameStateID"] = 1;
            g["MaxPlayers"] = 8;
            g["MapName"] = "usa";
            g["GameData"] = "<rules primaries=\"open\"/>";
            // The smaller game takes the first two ids and the larger takes all eight, so ids[0],
            // the host, is a player in both. The cast to int is needed because Json::Value's
            // operator[] has several integer overloads and an int64_t would be ambiguous.
            for (int64_t i = 0; i < count; ++i)
                g["PlayerIDs"].append(ids[static_cast<int>(i)]);
            seed["games"].append(g);
        }
        // Filed under "77", the TitleID the client is given below. The last one, 500, gets Value
        // "2500" and Quantity 3 (500 % 7).
        for (int i = 1; i <= 500; ++i) {
            Json::Value d;
            d["AchievementID"] = i;
            d["AchievementName"] = "Carried state #" + std::to_string(i);
            d["AchievementDescription"] = "Won a state by more than " + std::to_string(i) + " votes";
            d["Value"] = std::to_string(i * 5);
            d["Quantity"] = i % 7;
            d["AchievementData"] = "<progress step=\"" + std::to_string(i) + "\"/>";
            seed["achievements"]["77"].append(d);
        }
        const Json::Value given = f.service->control("seed", seed);
        f.games[2] = given["games"][0].asInt();
        f.games[8] = given["games"][1].asInt();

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
        // Dropping the client turns a failed login into the null that Ready() tests for.
        if (f.client->Login() != 0) {
            f.client.reset();
            return;
        }
        // One call of each records the request bare libcurl repeats.
        for (int64_t count : {2, 8}) {
            if (!Enter(f, count)) {
                f.client.reset();
                return;
            }
            f.service->requestLog(true);
            f.client->UpdateGame();
            // LastBody() takes the newest log entry, so it has to follow the call it records at
            // once; a request in between would be stored under this key instead.
            f.sent["UpdateGame" + std::to_string(count)] = LastBody(f);
            f.client->PostGameResults(1);
            // The key differs from the method's name and must match the one BM_RawPostGameResults
            // builds.
            f.sent["PostCompletedGame" + std::to_string(count)] = LastBody(f);
        }
        std::vector<AchievementRecord> list;
        f.client->GetAllAchievements(list);
        f.sent["GetAchievements"] = LastBody(f);
        f.service->requestLog(true);
    });
    return f;
}

// SkipWithError marks the run as failed but does not leave the benchmark function, so callers must
// return when this gives false.
bool Ready(benchmark::State& state, Fixture& f)
{
    if (!f.client)
        state.SkipWithError("the test service did not start, the login failed or a game was not entered");
    return f.client != nullptr;
}

void BM_UpdateGame(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // The client is shared, and an earlier run may have left the other game current. Entering
    // happens before the loop, so it is not timed.
    if (!Enter(f, state.range(0))) {
        state.SkipWithError("the game could not be entered");
        return;
    }
    for (auto _ : state)
        if (f.client->UpdateGame() != 0) {
            // After SkipWithError a range-for loop over the state must be left by hand, hence the
            // break.
            state.SkipWithError("UpdateGame failed");
            break;
        }
    f.service->requestLog(true);
}

void BM_PostGameResults(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    if (!Enter(f, state.range(0))) {
        state.SkipWithError("the game could not be entered");
        return;
    }
    // The argument 1 is the one used when the request was recorded, so the raw benchmark repeats
    // the same kind of post.
    for (auto _ : state)
        if (f.client->PostGameResults(1) != 0) {
            state.SkipWithError("PostGameResults failed");
            break;
        }
    f.service->requestLog(true);
}

void BM_GetAllAchievements(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    std::vector<AchievementRecord> list;
    for (auto _ : state) {
        // Makes the size check speak for this pass alone. clear() keeps the capacity, so later
        // passes need not grow the vector again.
        list.clear();
        if (f.client->GetAllAchievements(list) != 0 || list.size() != 500) {
            state.SkipWithError("GetAllAchievements failed");
            break;
        }
    }
    f.service->requestLog(true);
}

// The request the client sent for the key, posted by bare libcurl, its reply parsed by pugixml.
void RawCurl(benchmark::State& state, const std::string& key, const char* countedElement, size_t expected)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // Made once outside the loop, so its connection can be kept from pass to pass.
    bxtest::HttpsClient curl;
    bxtest::HttpsRequest request;
    request.url = f.service->serviceUrl();
    // An unknown key would insert and post an empty body, so the keys built by the three callers
    // must equal those stored in Shared().
    request.body = f.sent[key];
    request.caFile = f.service->caFile().string();
    request.headers = {"Content-Type: text/xml; charset=utf-8"};
    for (auto _ : state) {
        const bxtest::HttpsReply reply = curl.perform(request);
        pugi::xml_document doc;
        if (!reply.ok() || !doc.load_buffer(reply.body.data(), reply.body.size())) {
            state.SkipWithError("post or parse failed");
            break;
        }
        // "//Player" matches at any depth. This count runs inside the timed loop and is therefore
        // part of the raw figure; it also shows that the reply really carries the expected
        // content.
        size_t found = 0;
        for (pugi::xpath_node n : doc.select_nodes((std::string("//") + countedElement).c_str()))
            found += n.node() ? 1 : 0;
        if (found != expected) {
            state.SkipWithError("the reply does not hold what the client's did");
            break;
        }
    }
    f.service->requestLog(true);
}

void BM_RawUpdateGame(benchmark::State& state)
{
    // For Arg(2) the key is "UpdateGame2" and the reply must hold two Player elements.
    RawCurl(state, "UpdateGame" + std::to_string(state.range(0)), "Player", static_cast<size_t>(state.range(0)));
}

void BM_RawPostGameResults(benchmark::State& state)
{
    // One ResponseCode is expected whatever the number of players.
    RawCurl(state, "PostCompletedGame" + std::to_string(state.range(0)), "ResponseCode", 1);
}

void BM_RawGetAchievements(benchmark::State& state) { RawCurl(state, "GetAchievements", "Achievement", 500); }

} // namespace

// Only 2 and 8 have a seeded game and recorded requests, so a new Arg needs both added in Shared()
// first.
BENCHMARK(BM_UpdateGame)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawUpdateGame)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PostGameResults)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawPostGameResults)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GetAllAchievements)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawGetAchievements)->Unit(benchmark::kMillisecond)->MinTime(1.0);
