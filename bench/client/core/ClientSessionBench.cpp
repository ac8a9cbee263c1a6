// The client's own cost against the local HTTPS test service: a keep-alive through the client
// (build, exchange, parse, read) beside bare libcurl posting the same bytes (a new handle per
// request, and one kept alive), from 1 and 4 threads; sendRequest beside CHttpPoster::PostText of
// the same text; the keep-alive's work without the network; and the last-response export with
// its release beside a copy of the slot's record.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "client/api/Norvask.h"
#include "client/core/CHttpPoster.h"
#include "client/core/LastResponseTable.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "engine/foundation/StringUtils.h"
#include "support/HttpsClient.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

// The request is held in two encodings: UTF-16 for sendRequest and PostText, UTF-8 for the bare
// libcurl posts. Members are destroyed in reverse order, so the client goes before its folder and
// the service.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    std::unique_ptr<bxtest::TempDir> dir;
    std::unique_ptr<QPL_CLIENT> client;
    std::u16string keepAlive;        // the client's keep-alive request
    std::string keepAliveUtf8;
};

// Runs the setup once, even when four benchmark threads arrive together: call_once holds the
// others back until the first has finished. If the service does not start, it returns early with
// no client, and Ready reports that.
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
        f.client = std::make_unique<QPL_CLIENT>();
        ClientAppData& a = f.client->AppData();
        a.ApplicationID = u"BXBENCH001";
        a.ServiceURL = ToUtf16(f.service->serviceUrl().c_str());
        a.ClientName = u"Ballotrix";
        a.Version = u"1.2.3";
        a.InstalledVersion = u"1.2.0";
        a.TitleID = 77;
        a.DataFolder = ToUtf16(f.dir->str().c_str());
        f.client->SetConnectionGUID(u"7D1C2B58-9A1E-4F2B-8C53-2E1F0A9B7C11");
        // One exchange takes place before the request text is captured, so the session fields
        // below are read from a client that has already been through a keep-alive.
        f.client->ConnectionKeepAlive();
        // The same fields in the same order as in BM_KeepAliveLocalWork; keep the two lists in
        // step.
        RequestDocument doc(u"ConnectionKeepAlive");
        doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
        using SF = QPL_CLIENT::SessionField;
        f.client->AddSessionFields(doc, {SF::Demo, SF::TitleID, SF::Token, SF::Version, SF::InstalledVersion,
                                         SF::PlayerID, SF::ID}, u"");
        doc.Serialize(f.keepAlive);
        f.keepAliveUtf8 = ToUtf8(f.keepAlive.c_str());
    });
    return f;
}

// Looks at the service only, since this fixture does not log in. Callers must return on false,
// because the client may be null then.
bool Ready(benchmark::State& state, Fixture& f)
{
    if (!f.service || !f.service->running()) {
        state.SkipWithError("the test service did not start");
        return false;
    }
    return true;
}

// With four threads, all of them call the one shared client at the same time, so any waiting on
// each other inside it shows up here. Each thread reports its own iterations and the library adds
// them up: 4 times 200 is 800 keep-alives.
void BM_KeepAliveThroughClient(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state)
        if (f.client->ConnectionKeepAlive() != 0) {
            state.SkipWithError("keep-alive failed");
            break;
        }
    state.SetItemsProcessed(state.iterations());
}

// Posts the captured bytes and checks only the transfer and the status 200. The reply is not
// parsed, so the distance to BM_KeepAliveThroughClient holds the client's building, parsing and
// reading.
void KeepAliveBare(benchmark::State& state, bool keptAlive)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    bxtest::HttpsRequest request;
    request.url = f.service->serviceUrl();
    request.body = f.keepAliveUtf8;
    request.caFile = f.service->caFile().string();
    // Local to the call, so each benchmark thread has its own handle and shares no connection with
    // the others.
    bxtest::HttpsClient client;
    for (auto _ : state) {
        // perform reuses the handle for all iterations, while httpsExchange stands alone for each
        // request.
        bxtest::HttpsReply reply = keptAlive ? client.perform(request) : bxtest::httpsExchange(request);
        if (!reply.ok() || reply.status != 200) {
            state.SkipWithError(reply.error.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_KeepAliveBareCurlNewHandle(benchmark::State& state) { KeepAliveBare(state, false); }
void BM_KeepAliveBareCurlKeptAlive(benchmark::State& state) { KeepAliveBare(state, true); }

// The text is ready beforehand, so building it is not timed. The reply's expected root name goes
// along, and 24 is the number under which the last-response benchmarks below look.
void BM_SendRequest(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    std::u16string reply;
    for (auto _ : state)
        if (f.client->sendRequest(f.keepAlive, reply, u"QPLConnectionKeepAliveResponse", 24, u"") != 0) {
            state.SkipWithError("sendRequest failed");
            break;
        }
}

void BM_PostTextSameText(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    std::u16string reply;
    for (auto _ : state) {
        // A new poster for each request, so constructing and destroying it is part of the figure.
        CHttpPoster poster(u"BXBENCH001", f.client->AppData().ServiceURL, u"", u"");
        if (poster.PostText(f.keepAlive, reply) != 0) {
            state.SkipWithError("PostText failed");
            break;
        }
    }
}

// Everything of a keep-alive but the network: the request built and serialised, the reply's
// header and fields read.
void BM_KeepAliveLocalWork(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // A fixed successful reply, with ResponseCode 0, takes the place of the exchange, so the loop
    // never waits for the service.
    const std::u16string reply =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QPLConnectionKeepAliveResponse><ResponseCode>0</ResponseCode>"
        u"<ResponseMessage>OK</ResponseMessage><WebServer>bx-test-service</WebServer>"
        u"<ID>7D1C2B58-9A1E-4F2B-8C53-2E1F0A9B7C11</ID><ConnectFrequency>300</ConnectFrequency>"
        u"</QPLConnectionKeepAliveResponse>";
    using SF = QPL_CLIENT::SessionField;
    for (auto _ : state) {
        RequestDocument doc(u"ConnectionKeepAlive");
        doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
        f.client->AddSessionFields(doc, {SF::Demo, SF::TitleID, SF::Token, SF::Version, SF::InstalledVersion,
                                         SF::PlayerID, SF::ID}, f.client->GetToken());
        std::u16string text;
        doc.Serialize(text);
        int32_t code;
        std::u16string message, server;
        // Header and fields are read by two separate calls, each of which is handed the whole
        // reply text.
        f.client->ParseResponseHeader(reply, code, message, server);
        benchmark::DoNotOptimize(ReadKeepAliveReply(reply));
    }
}

// Each round fetches the structure and frees it again, so nothing piles up. BM_LastResponseCopy
// reads the same number 24, and the difference between them is the price of the exported form.
void BM_LastResponseExport(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state) {
        _QPL_Response_DataExA* data = nullptr;
        QPLGetLastResponseDataExA(24, &data);
        QPLFreeResponseDataExA(data, 1);
    }
}

void BM_LastResponseCopy(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    for (auto _ : state) {
        // Declared inside the loop, so each copy goes into an empty record and its destruction is
        // timed as well.
        ResponseDataRecord record;
        GetLastResponseTable().Copy(24, record);
        benchmark::DoNotOptimize(record);
    }
}

} // namespace

// Real time is needed here: a thread waiting for a reply uses hardly any CPU time, so CPU time
// would hide most of the exchange. The three keep-alive rows share iterations and thread counts so
// that they can be compared.
BENCHMARK(BM_KeepAliveThroughClient)->Iterations(200)->Threads(1)->Threads(4)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeepAliveBareCurlNewHandle)->Iterations(200)->Threads(1)->Threads(4)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeepAliveBareCurlKeptAlive)->Iterations(200)->Threads(1)->Threads(4)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendRequest)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostTextSameText)->Iterations(200)->Unit(benchmark::kMicrosecond);
// From here on nothing in the loops goes to the service, so the library may choose the number of
// iterations.
BENCHMARK(BM_KeepAliveLocalWork)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LastResponseExport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LastResponseCopy)->Unit(benchmark::kMicrosecond);
