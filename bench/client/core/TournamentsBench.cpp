// A waiting poller's cost (process CPU per minute and requests per minute while the service
// keeps answering "still waiting" at a 1-second interval), for the quick-start and the tournament
// queue; GetTournamentPlayerRankings with 1,000 rows beside bare libcurl posting the same request
// plus a pugixml parse of the same reply.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <time.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "client/core/CHttpPoster.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceEndpoints.h"
#include "client/core/ServiceReplies.h"
#include "client/core/TournamentReplies.h"
#include "engine/foundation/StringUtils.h"
#include "support/HttpsClient.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

using SF = QPL_CLIENT::SessionField;

// Used for the seeded rows, the number requested, the row checks and the per-row counters, so
// these change together.
constexpr int kRankingRows = 1000;
constexpr int kTournament = 41;
// A separate id lets the slow-polling tournament stand beside the other in one seeded service.
constexpr int kIdleTournament = 43;
// At the 1-second interval a window holds about 10 requests, so one request more or less moves the
// per-minute figure by about 6.
constexpr int kPollSeconds = 10;   // one bounded window per poller

// A null client is the sign of a failed set-up, which is why the benchmarks test that member and
// nothing else. The rankings request is filled in only after a successful login.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    std::unique_ptr<bxtest::TempDir> dir;
    std::unique_ptr<QPL_CLIENT> client;
    std::string rankingsRequest;   // UTF-8
};

Fixture& Shared()
{
    static std::once_flag once;
    // Never destroyed: at exit libcurl's and the TLS library's state may already be gone, so the
    // client must not say goodbye then; the service ends with this process.
    static Fixture& f = *new Fixture;
    std::call_once(once, [] {
        // Cleared before any transfer, because libcurl would otherwise route the local requests
        // through a configured proxy.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        f.service = std::make_unique<bxtest::WebService>();
        if (!f.service->running())
            return;
        f.dir = std::make_unique<bxtest::TempDir>();
        // The certificate file is given to the poster directly as well as through the service
        // settings, both before the client exists.
        CHttpPoster::SetCaFile(f.service->caFile().string());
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
        f.service->seedAccount("harriet", "s3cret", players);
        Json::Value seed;
        Json::Value t;
        t["TournamentID"] = kTournament;
        t["TournamentName"] = "Spring Primaries";
        // In seconds: the service tells a waiting player to ask again after 1 second, which sets
        // the request rate of the tournament poller.
        t["GetMatchUpdateFrequency"] = 1;
        t["MatchPlayers"] = 3;   // one player never gets a match
        Json::Value team;
        team["TeamID"] = 1;
        Json::Value entity;
        // Entity 11 in team 1 is what the tournament pollers pass to JoinTournament, and what
        // every ranking row refers to.
        entity["EntityID"] = 11;
        entity["TeamID"] = 1;
        team["Entities"].append(entity);
        t["Teams"].append(team);
        for (int i = 0; i < kRankingRows; ++i) {
            Json::Value row;
            row["PlayerID"] = 20000 + i;
            row["PlayerName"] = "Delegate " + std::to_string(i);
            row["TournamentPlayerID"] = 30000 + i;
            // Spreads the points without random numbers, so each run sees the same data: rows 1, 2
            // and 3 get 2919, 838 and 3757. The order of the rows is thus not the order of the
            // points.
            row["EarnedFavorPoints"] = (i * 7919) % 5000;
            row["CurrentFavorPoints"] = i % 100;
            row["GamesWon"] = i % 13;
            row["GamesLost"] = i % 11;
            row["EntityID"] = 11;
            row["TeamID"] = 1;
            t["Players"].append(row);
        }
        seed["tournaments"].append(t);
        // The same tournament polled once an hour: what the poll passes cost between requests.
        Json::Value idle = t;
        // The copy was taken after the teams were filled, so entity 11 in team 1 can join here as
        // well; only the members set below differ.
        idle["TournamentID"] = kIdleTournament;
        // With 3600 seconds between polls, no repeat request falls due inside the 10-second
        // window.
        idle["GetMatchUpdateFrequency"] = 3600;
        // The ranking rows are dropped because the rankings benchmarks ask for the other
        // tournament.
        idle["Players"] = Json::arrayValue;
        seed["tournaments"].append(idle);
        // Gives the quick-start queue the same conditions: a poll each second, and 3 players
        // needed, so a single client keeps waiting.
        seed["title_configuration"]["QuickStartFrequency"] = 1;
        seed["title_configuration"]["QuickStartPlayers"] = 3;
        // Both tournaments and the title settings go over in one message, so this must come after
        // the whole value is built.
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
        if (f.client->Login() != 0) {
            // Removing the client turns a refused login into the one failure sign the benchmarks
            // look for.
            f.client.reset();
            return;
        }
        // Built by hand so that bare libcurl can post the same request as the client. It needs the
        // token, so it cannot be prepared before the login.
        RequestDocument doc(u"GetTournamentPlayerRankings");
        doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
        f.client->AddSessionFields(doc, {SF::Demo, SF::ID, SF::Version, SF::InstalledVersion, SF::Token},
                                   f.client->GetToken());
        doc.Long(u"TitleID", 77);
        doc.Long(u"TournamentID", kTournament);
        // Offset 0 with 1,000 rows asks for the full ranking in a single reply.
        doc.Long(u"Offset", 0);
        doc.Long(u"RowsToReturn", kRankingRows);
        std::u16string text;
        doc.Serialize(text);
        // UTF-8 matches the charset in the Content-Type header that the bare requests send.
        f.rankingsRequest = ToUtf8(text.c_str());
    });
    return f;
}

double ProcessCpuSeconds()
{
    // This clock adds up the CPU time of all threads in the process, so a poller on its own thread
    // is counted. Seconds and nanoseconds are joined: 2 s and 500,000,000 ns give 2.5.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

size_t Requests(const bxtest::WebService& service, const std::string& operation)
{
    size_t n = 0;
    // Read without clearing, so the count covers everything logged since MeasurePoller last
    // emptied the log; only an exact operation name counts.
    for (const Json::Value& entry : service.requestLog())
        n += entry["operation"].asString() == operation ? 1 : 0;
    return n;
}

// The whole process sleeps but for the poller: its CPU over the window is the poller's.
template <class Start, class Stop>
void MeasurePoller(benchmark::State& state, const char* operation, Start start, Stop stop)
{
    Fixture& f = Shared();
    if (!f.client) {
        state.SkipWithError("the test service did not start or the login failed");
        return;
    }
    for (auto _ : state) {
        // Zero means the queue was entered. The start functions return -1 for a missing client,
        // which ends up here as well.
        if (start() != 0) {
            state.SkipWithError("the queue could not be entered");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // past the start-up exchanges
        // Emptied after the pause, so the first requests made on entering the queue do not raise
        // the measured rate.
        f.service->requestLog(true);
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(kPollSeconds));
        // Taken straight after the sleep, before the log is fetched, so the cost of counting
        // requests stays out of the poller's figure.
        const double cpu = ProcessCpuSeconds() - cpu0;
        // The measured length is used instead of 10, because a sleep may last longer than asked.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const size_t sent = Requests(*f.service, operation);
        // Leaves the queue after all readings are taken, so what that costs or sends is not
        // counted.
        stop();
        // Scales the window to a minute: 0.05 CPU seconds over 10 seconds become 0.05 * 1000 * 60
        // / 10 = 300 ms.
        state.counters["cpu_ms_per_minute"] = cpu * 1000.0 * 60.0 / seconds;
        state.counters["requests_per_minute"] = static_cast<double>(sent) * 60.0 / seconds;
    }
}

void BM_WaitingQuickStartPoller(benchmark::State& state)
{
    // The pointer may be null after a failed set-up. MeasurePoller then skips before calling
    // either function, and the stop function runs only after a successful start, so it makes no
    // check of its own.
    QPL_CLIENT* client = Shared().client.get();
    MeasurePoller(state, "GetQuickStartGame", [client] { return client ? client->StartQuickStart(0, 0, 0, 0) : -1; },
                  [client] { client->RemoveFromQuickGameQueue(); });
}

void BM_WaitingTournamentPoller(benchmark::State& state)
{
    QPL_CLIENT* client = Shared().client.get();
    MeasurePoller(state, "GetTournamentMatch", [client] { return client ? client->JoinTournament(kTournament, 11, 1) : -1; },
                  [client] { client->RemoveFromTournamentQueue(); });
}

// No poller at all: what the rest of the process costs over the same window.
void BM_NoPoller(benchmark::State& state)
{
    // Subtract this result from the others to get a poller's own share. The start reports success
    // without entering a queue, and the operation name serves just to fill the request counter.
    MeasurePoller(state, "GetTournamentMatch", [] { return 0; }, [] {});
}

void BM_IdleTournamentPoller(benchmark::State& state)
{
    // Compared with BM_NoPoller, this shows what keeping a poller alive costs when it has almost
    // nothing to send.
    QPL_CLIENT* client = Shared().client.get();
    MeasurePoller(state, "GetTournamentMatch",
                  [client] { return client ? client->JoinTournament(kIdleTournament, 11, 1) : -1; },
                  [client] { client->RemoveFromTournamentQueue(); });
}

void BM_GetTournamentPlayerRankings(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.client) {
        state.SkipWithError("the test service did not start or the login failed");
        return;
    }
    std::vector<CQPL_PlayerData> rows;
    for (auto _ : state) {
        // Emptied so that the size check sees this call's rows alone; clear() keeps the vector's
        // capacity.
        rows.clear();
        if (f.client->GetTournamentPlayerRankings(kTournament, 0, kRankingRows, rows) != 0 ||
            rows.size() != static_cast<size_t>(kRankingRows)) {
            state.SkipWithError("GetTournamentPlayerRankings failed");
            break;
        }
    }
    // Inverting the rate gives seconds per row: 10 iterations in 0.02 s are 10,000 rows, or
    // 0.000002 s each.
    state.counters["per_row"] = benchmark::Counter(kRankingRows * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RawCurlAndPugixml(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.client) {
        state.SkipWithError("the test service did not start or the login failed");
        return;
    }
    // One client for all passes, so that the connection can be kept, as it can be for the client
    // being compared.
    bxtest::HttpsClient curl;
    bxtest::HttpsRequest request;
    request.url = f.service->serviceUrl();
    request.body = f.rankingsRequest;
    request.caFile = f.service->caFile().string();
    request.headers = {"Content-Type: text/xml; charset=utf-8"};
    for (auto _ : state) {
        const bxtest::HttpsReply reply = curl.perform(request);
        pugi::xml_document doc;
        // The reply is tested first, so a failed transfer is never handed to the parser.
        if (!reply.ok() || !doc.load_buffer(reply.body.data(), reply.body.size())) {
            state.SkipWithError("post or parse failed");
            break;
        }
        size_t rows = 0;
        // pugixml returns an empty node for a missing child, so an unexpected reply yields zero
        // rows here and fails the count below. Rows without a PlayerID are not counted.
        for (pugi::xml_node r : doc.child("QPLGetTournamentPlayerRankingsResponse")
                                    .child("TournamentPlayerRankings")
                                    .children("TournamentPlayerRanking"))
            rows += r.child("PlayerID") ? 1 : 0;
        if (rows != static_cast<size_t>(kRankingRows)) {
            state.SkipWithError("wrong number of rows");
            break;
        }
    }
    state.counters["per_row"] = benchmark::Counter(kRankingRows * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The reader alone on the same reply, parsed once: the rest of the library's cost is the exchange.
void BM_ReadRankingsReply(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.client) {
        state.SkipWithError("the test service did not start or the login failed");
        return;
    }
    bxtest::HttpsClient curl;
    bxtest::HttpsRequest request;
    request.url = f.service->serviceUrl();
    request.body = f.rankingsRequest;
    request.caFile = f.service->caFile().string();
    request.headers = {"Content-Type: text/xml; charset=utf-8"};
    // Posted once, outside the loop, which removes the network from this measurement.
    const bxtest::HttpsReply reply = curl.perform(request);
    // Declared outside the loop because each pass reads from the document it holds.
    pug::xml_parser parser;
    if (!reply.ok() || !ParseReplyDocument(ToUtf16(reply.body.c_str()), parser)) {
        state.SkipWithError("post or parse failed");
        return;
    }
    std::vector<CQPL_PlayerData> rows;
    for (auto _ : state) {
        rows.clear();
        // The parsed document is read again on each pass, while rows is emptied first; 77 is the
        // title id the request was made with.
        ReadRankingsReply(parser.document(), 77, rows);
        if (rows.size() != static_cast<size_t>(kRankingRows)) {
            state.SkipWithError("wrong number of rows");
            break;
        }
    }
    state.counters["per_row"] = benchmark::Counter(kRankingRows * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// One iteration is a full window. More would only lengthen the run, since each one overwrites the
// counters of the one before. The baseline comes first, before any poller has been started.
BENCHMARK(BM_NoPoller)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_WaitingQuickStartPoller)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_WaitingTournamentPoller)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_IdleTournamentPoller)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
// At least 2 seconds of measuring smooths out the variation between exchanges; the client and bare
// versions get the same minimum so that they compare fairly.
BENCHMARK(BM_GetTournamentPlayerRankings)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawCurlAndPugixml)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadRankingsReply)->Unit(benchmark::kMillisecond)->MinTime(1.0);
