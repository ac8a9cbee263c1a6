// GetAvailableGames with 1, 100 and 1,000 games from the local HTTPS test service, beside bare
// libcurl posting the same request plus a pugixml parse of the same reply: the difference is
// the library's own cost, reported per game.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <mutex>

#include "client/core/CHttpPoster.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/StringUtils.h"
#include "support/HttpsClient.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

using SF = QPL_CLIENT::SessionField;

// Each game count lives under a title of its own, so one listing gives exactly that many.
uint32_t TitleFor(int64_t games) { return 100u + static_cast<uint32_t>(games == 1 ? 1 : games == 100 ? 2 : 3); }

// Requests are kept as UTF-8 because bare libcurl posts bytes. A null client means that setup
// failed; the benchmarks test for it before they touch the map.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    std::unique_ptr<bxtest::TempDir> dir;
    std::unique_ptr<QPL_CLIENT> client;
    std::map<int64_t, std::string> requests;   // UTF-8 request per game count
};

// Setup happens once, on the first call, and is not repeated after a failure. Its order matters:
// service, settings, seeded games, login, and last the request texts, which need the login's
// token.
Fixture& Shared()
{
    static std::once_flag once;
    static Fixture f;
    std::call_once(once, [] {
        // Cleared first, since libcurl would otherwise pick up a proxy from the environment for
        // the local address.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        f.service = std::make_unique<bxtest::WebService>();
        if (!f.service->running())
            return;
        f.dir = std::make_unique<bxtest::TempDir>();
        CHttpPoster::SetCaFile(f.service->caFile().string());
        // Starts from the defaults and replaces just the host, port and CA file, so other settings
        // keep their default values.
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = f.service->port();
        settings.caFile = f.service->caFile().string();
        SetServiceSettings(settings);

        Json::Value players(Json::arrayValue);
        Json::Value p;
        p["PlayerName"] = "Harriet";
        p["DefaultPlayer"] = true;
        players.append(p);
        // The id the service gave the single player; it hosts every game seeded below.
        const int host = f.service->seedAccount("harriet", "s3cret", players)["players"][0].asInt();
        for (int64_t count : {1, 100, 1000}) {
            // Made anew for each count. Declared outside the loop, it would still hold the earlier
            // games and send them again with the next batch, and the listings would come out too
            // long.
            Json::Value seed;
            for (int64_t i = 0; i < count; ++i) {
                Json::Value g;
                g["HostPlayerID"] = host;
                g["GameName"] = "Campaign night #" + std::to_string(i);
                g["GameStateID"] = 1;
                g["MaxPlayers"] = 4;
                // TitleFor() gives 101 for 1 game, 102 for 100 and 103 for 1000, so a listing
                // limited to one title returns one batch.
                g["TitleID"] = TitleFor(count);
                g["MapName"] = "usa";
                g["GameVersion"] = "1.2.3";
                g["HostPlayerName"] = "Harriet";
                seed["games"].append(g);
            }
            f.service->control("seed", seed);
        }

        f.client = std::make_unique<QPL_CLIENT>();
        ClientAppData& a = f.client->AppData();
        a.ApplicationName = u"BXBENCH001";
        a.ServiceURL = ToUtf16(f.service->serviceUrl().c_str());
        a.ClientName = u"Ballotrix";
        a.Version = u"1.2.3";
        a.InstalledVersion = u"1.2.0";
        // Used for the login; BM_GetAvailableGames replaces it with the title of its own batch.
        a.TitleID = 77;
        a.DataFolder = ToUtf16(f.dir->str().c_str());
        f.client->SetConnectionGUID(u"7D1C2B58-9A1E-4F2B-8C53-2E1F0A9B7C11");
        f.client->SetLogin(u"harriet", u"s3cret");
        if (f.client->Login() != 0) {
            // Leaves the null client that both benchmarks check for.
            f.client.reset();
            return;
        }
        // These texts carry the session token, so they can be built only after Login() has
        // succeeded.
        for (int64_t count : {1, 100, 1000}) {
            RequestDocument doc(u"GetAvailableGames");
            doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
            f.client->AddSessionFields(doc, {SF::Demo, SF::ID, SF::Token, SF::Version, SF::InstalledVersion},
                                       f.client->GetToken());
            // The same status, 0, that BM_GetAvailableGames passes to the client, so both sides
            // ask for the same games.
            doc.Long(u"GameStatus", 0);
            // The last argument puts TitleID inside a TitleIDs group instead of directly under the
            // root.
            doc.Long(u"TitleID", static_cast<int32_t>(TitleFor(count)), doc.Group(u"TitleIDs"));
            std::u16string text;
            doc.Serialize(text);
            f.requests[count] = ToUtf8(text.c_str());
        }
    });
    return f;
}

// Times the client's whole path, from building the request to the finished game list.
void BM_GetAvailableGames(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.client) {
        state.SkipWithError("the test service did not start or the login failed");
        return;
    }
    const int64_t games = state.range(0);
    // Chooses which batch the listing returns. The client is shared between runs, so this must be
    // set again for each one, before the loop.
    f.client->AppData().TitleID = TitleFor(games);
    for (auto _ : state)
        if (f.client->GetAvailableGames(0) != 0 || f.client->CopyGameList().size() != static_cast<size_t>(games)) {
            state.SkipWithError("GetAvailableGames failed");
            break;
        }
    state.counters["games"] = static_cast<double>(games);
    // A rate that is then inverted gives seconds per game. With 1000 games, 50 iterations and 2
    // seconds of measured time: 50,000 games, 25,000 per second, inverted 0.00004 s, or 40
    // microseconds per game.
    state.counters["per_game"] = benchmark::Counter(static_cast<double>(games) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RawCurlAndPugixml(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.client) {
        state.SkipWithError("the test service did not start or the login failed");
        return;
    }
    const int64_t games = state.range(0);
    // Lives across the passes so the connection can be reused and its setup does not weigh on
    // every pass.
    bxtest::HttpsClient curl;
    bxtest::HttpsRequest request;
    request.url = f.service->serviceUrl();
    request.body = f.requests[games];
    request.caFile = f.service->caFile().string();
    request.headers = {"Content-Type: text/xml; charset=utf-8"};
    for (auto _ : state) {
        const bxtest::HttpsReply reply = curl.perform(request);
        pugi::xml_document doc;
        if (!reply.ok() || !doc.load_buffer(reply.body.data(), reply.body.size())) {
            state.SkipWithError("post or parse failed");
            break;
        }
        // Walks the games in the parsed reply. In pugixml child() on a null node gives another
        // null node, so a reply of a different shape yields an empty range and 0, which the check
        // below turns into an error.
        size_t listed = 0;
        for (pugi::xml_node g : doc.child("QPLGetAvailableGamesResponse").child("Games").children("Game"))
            listed += g ? 1 : 0;
        if (listed != static_cast<size_t>(games)) {
            state.SkipWithError("wrong number of games");
            break;
        }
    }
    state.counters["games"] = static_cast<double>(games);
    // Same formula as in BM_GetAvailableGames, so subtracting the two per_game values gives the
    // library's share for one game.
    state.counters["per_game"] = benchmark::Counter(static_cast<double>(games) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// The arguments must be the seeded counts. Arg(50), for example, would map to title 103, list 1000
// games and fail the size check.
BENCHMARK(BM_GetAvailableGames)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawCurlAndPugixml)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
