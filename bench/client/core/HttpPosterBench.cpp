// The transport's cost against the local HTTPS test service: PostText of a 2 KB request document
// and a 16 MiB DownloadToMemory through CHttpPoster (one object, so one connection, per
// exchange), beside the same through a bare libcurl easy handle kept alive and one made anew.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "client/core/CHttpPoster.h"
#include "platform/http/HttpText.h"
#include "support/HttpsClient.h"
#include "support/WebService.h"

namespace {

// Shared by the three post benchmarks, so their averages rest on the same number of exchanges.
constexpr int kPosts = 200;
// Kept low because five passes already move 80 MiB.
constexpr int kDownloads = 5;

// The text members are UTF-8, which the bare libcurl side uses as it is; the CHttpPoster side
// converts them to UTF-16 first.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    std::string document;            // about 2 KB
    std::string fileUrl;             // 16 MiB
};

// Runs the setup on the first call and hands out the same fixture afterwards. When the service
// does not start, the lambda returns early with the strings still empty; Ready() then stops the
// benchmarks before they use them.
Fixture& Shared()
{
    static std::once_flag once;
    static Fixture fixture;
    std::call_once(once, [] {
        // Done before the first request because libcurl reads its proxy from these variables, and
        // a proxy would distort or break transfers to the local service.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        fixture.service = std::make_unique<bxtest::WebService>();
        if (!fixture.service->running())
            return;
        fixture.service->seedAccount("bench", "pw");
        // The 1500 filler characters in LoginID bring the document up to the intended size; change
        // that number to measure another request size.
        fixture.document =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<QPLLoginRequest xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsdi=\"http://www.w3.org/2001/XMLSchema\">\n"
            "\t<TidewellReactorVersion>1.10.33</TidewellReactorVersion>\n\t<Demo>false</Demo>\n\t<ID>bench</ID>\n"
            "\t<TitleID>71</TitleID>\n\t<LoginID>bench" + std::string(1500, 'x') + "</LoginID>\n"
            "\t<Password><![CDATA[pw]]></Password>\n"
            "\t<Client>Ballotrix</Client>\n\t<SecurityMode>0</SecurityMode>\n\t<Version>1.0.0</Version>\n"
            "\t<InstalledVersion>1.0.0</InstalledVersion>\n\t<AutoCreateDefaultPlayer>false</AutoCreateDefaultPlayer>\n"
            "\t<DirectConnectListenerPort>0</DirectConnectListenerPort>\n</QPLLoginRequest>\n";
        // The 16 MiB body is the service's "huge" reply (filler with its Content-Length) to a small file's URL.
        Json::Value file;
        file["name"] = "big.bin";
        // Four base64 digits make a three-byte file. Its content does not matter, because the
        // reply set up below stands in for it.
        file["data_base64"] = "AAAA";
        fixture.fileUrl = fixture.service->control("file", file)["url"].asString();
        Json::Value huge;
        // 16 << 20 is 16,777,216 bytes.
        huge["size"] = 16 << 20;
        huge["count"] = 1000;
        fixture.service->fault("files", "huge", huge);
        CHttpPoster::SetCaFile(fixture.service->caFile().string());
    });
    return fixture;
}

bool Ready(benchmark::State& state, Fixture& f)
{
    // Tests the service itself, as this fixture has no client whose absence could signal a failed
    // setup. The pointer is checked first, so running() is not called through null.
    if (!f.service || !f.service->running()) {
        state.SkipWithError("the test service did not start");
        return false;
    }
    return true;
}

void BM_PostTextThroughPoster(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    // Converted before the loop, so turning the inputs into UTF-16 is not part of the measured
    // time.
    const std::u16string url = bxhttp::ToUtf16(f.service->serviceUrl());
    const std::u16string request = bxhttp::ToUtf16(f.document);
    for (auto _ : state) {
        // Declared inside the loop so that building and destroying the poster are timed along with
        // the exchange.
        CHttpPoster poster(u"bench", url, u"", u"");
        std::u16string reply;
        if (poster.PostText(request, reply) != 0) {
            state.SkipWithError("PostText failed");
            break;
        }
    }
    // Counts the UTF-8 size of the request, not its UTF-16 size and not the reply. PostBare()
    // counts the same way, so the byte rates can be compared.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.document.size()));
}

// Body of both bare benchmarks: the flag chooses between one client reused for the whole run and a
// separate exchange per pass. The difference between the two is roughly the price of setting up a
// connection and its TLS session.
void PostBare(benchmark::State& state, bool keepAlive)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    bxtest::HttpsRequest request;
    request.url = f.service->serviceUrl();
    request.body = f.document;
    request.caFile = f.service->caFile().string();
    bxtest::HttpsClient client;
    for (auto _ : state) {
        bxtest::HttpsReply reply = keepAlive ? client.perform(request) : bxtest::httpsExchange(request);
        if (!reply.ok() || reply.status != 200) {
            state.SkipWithError(reply.error.c_str());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.document.size()));
}

void BM_PostTextBareCurlKeptAlive(benchmark::State& state) { PostBare(state, true); }
void BM_PostTextBareCurlNewConnection(benchmark::State& state) { PostBare(state, false); }

void BM_Download16MiBThroughPoster(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    const std::u16string url = bxhttp::ToUtf16(f.fileUrl);
    int64_t bytes = 0;
    for (auto _ : state) {
        CHttpPoster poster(u"bench", url, u"", u"");
        // DownloadToMemory fills in the pointer and the length. The block then belongs to this
        // function, which must hand it back through FreeDownloadedBlock in the same pass or 16 MiB
        // would pile up with each one.
        void* block = nullptr;
        uint32_t length = 0;
        std::u16string status;
        if (poster.DownloadToMemory(&block, &length, status) != 0) {
            state.SkipWithError("DownloadToMemory failed");
            break;
        }
        // Adds up what really arrived instead of assuming the size; five full downloads give
        // 83,886,080 bytes.
        bytes += length;
        CHttpPoster::FreeDownloadedBlock(block);
    }
    state.SetBytesProcessed(bytes);
}

void BM_Download16MiBBareCurl(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f))
        return;
    bxtest::HttpsRequest request;
    request.url = f.fileUrl;
    // Named explicitly because this request has no body, unlike the posts above.
    request.method = "GET";
    request.caFile = f.service->caFile().string();
    int64_t bytes = 0;
    for (auto _ : state) {
        // A separate exchange per pass matches the poster benchmark, which also starts afresh for
        // each download.
        bxtest::HttpsReply reply = bxtest::httpsExchange(request);
        if (!reply.ok() || reply.status != 200) {
            state.SkipWithError(reply.error.c_str());
            break;
        }
        bytes += static_cast<int64_t>(reply.body.size());
    }
    state.SetBytesProcessed(bytes);
}

} // namespace

// Fixed iteration counts keep the library from choosing its own, which could differ between the
// variants being compared.
BENCHMARK(BM_PostTextThroughPoster)->Iterations(kPosts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostTextBareCurlKeptAlive)->Iterations(kPosts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostTextBareCurlNewConnection)->Iterations(kPosts)->Unit(benchmark::kMicrosecond);
// Milliseconds here and microseconds above: mind the unit when comparing the two groups.
BENCHMARK(BM_Download16MiBThroughPoster)->Iterations(kDownloads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download16MiBBareCurl)->Iterations(kDownloads)->Unit(benchmark::kMillisecond);
