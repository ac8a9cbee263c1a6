// Requests per second the HTTPS test service answers on loopback: Login exchanges (about 600
// bytes each way) on kept-alive connections, one connection per client thread.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "support/HttpsClient.h"
#include "support/WebService.h"

namespace {

// Starts one service for all benchmark threads. With Threads(4) several threads arrive here
// together, and call_once makes the later ones wait until the service exists and its account is
// seeded.
bxtest::WebService& sharedService()
{
    static std::once_flag once;
    static std::unique_ptr<bxtest::WebService> service;
    std::call_once(once, [] {
        service = std::make_unique<bxtest::WebService>();
        service->seedAccount("bench", "pw");
    });
    return *service;
}

// The LoginID and Password must match the account seeded in sharedService, "bench" and "pw".
const char* kLogin =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<QPLLoginRequest xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsdi=\"http://www.w3.org/2001/XMLSchema\">\n"
    "\t<TidewellReactorVersion>1.10.33</TidewellReactorVersion>\n\t<Demo>false</Demo>\n\t<ID>bench</ID>\n"
    "\t<TitleID>71</TitleID>\n\t<LoginID>bench</LoginID>\n\t<Password><![CDATA[pw]]></Password>\n"
    "\t<Client>Ballotrix</Client>\n\t<SecurityMode>0</SecurityMode>\n\t<Version>1.0.0</Version>\n"
    "\t<InstalledVersion>1.0.0</InstalledVersion>\n\t<AutoCreateDefaultPlayer>false</AutoCreateDefaultPlayer>\n"
    "\t<DirectConnectListenerPort>0</DirectConnectListenerPort>\n</QPLLoginRequest>\n";

// Each thread runs this function with a client of its own, and that client lives across the whole
// loop so that its connection can be reused. The request is built once, outside the timed part.
void BM_LoginKeptAlive(benchmark::State& state)
{
    bxtest::WebService& service = sharedService();
    if (!service.running()) {
        state.SkipWithError(service.why().c_str());
        return;
    }
    bxtest::HttpsClient client;
    bxtest::HttpsRequest request;
    request.url = service.serviceUrl();
    request.body = kLogin;
    request.caFile = service.caFile().string();
    for (auto _ : state) {
        bxtest::HttpsReply reply = client.perform(request);
        if (!reply.ok() || reply.status != 200) {
            state.SkipWithError(reply.error.c_str());
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        benchmark::DoNotOptimize(reply.body.data());
    }
    // The library adds up the counters of all threads and divides by the elapsed time. Four
    // threads with 300 logins each in 3 seconds give 1200 / 3 = 400 requests/s.
    state.counters["requests/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoginKeptAlive)->Threads(1)->Threads(4)->UseRealTime()->MinTime(3.0);

} // namespace
