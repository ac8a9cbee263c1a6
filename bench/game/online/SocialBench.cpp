// Social posting against the local HTTPS test service: a 2048x2048 PNG through the upload thread
// beside a bare libcurl multipart post of the same file; 100 FetchUrlText calls beside 100
// requests on one bare libcurl handle; one second of the waiting state at 60 ticks a second.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <zlib.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "engine/foundation/PrefsFile.h"
#include "game/online/FacebookClient.h"
#include "game/online/FetchUrlText.h"
#include "support/HttpsClient.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

// Tallies the outcome of uploads for the client it is set on through SetShell. The counts are
// atomic, so one thread may raise them while another reads them. The authorisation callbacks do
// nothing, because the setup in Shared reads the client's state instead.
struct Counter : FacebookShellLink {
    std::atomic<int> posted{0}, failed{0};
    void OnFacebookAuthorized() override {}
    void OnFacebookAuthorizationEnded() override {}
    void OnFacebookAuthorizationTimeout() override {}
    void OnFacebookPostSucceeded() override { ++posted; }
    void OnFacebookPostFailed() override { ++failed; }
};

// Appends one PNG chunk: length, type, data and checksum. The type must hold at least four
// characters, since exactly four are copied from it.
void Chunk(std::string& png, const char* type, const std::string& data)
{
    // The length counts the data alone, without the type or the checksum. The 13 bytes of IHDR
    // data give 13, and an empty IEND gives 0.
    const uint32_t length = static_cast<uint32_t>(data.size());
    // PNG numbers go most significant byte first, so a length of 13 is written as 00 00 00 0D
    // whatever the machine's byte order.
    for (int shift = 24; shift >= 0; shift -= 8)
        png += static_cast<char>((length >> shift) & 0xFF);
    // The checksum covers the type and the data but not the length, so these two are joined before
    // crc32 runs.
    const std::string body = std::string(type, 4) + data;
    png += body;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        png += static_cast<char>((crc >> shift) & 0xFF);
}

// An RGB picture of noise over a gradient: about as hard to compress as a rendered snapshot.
std::string MakePng(int size)
{
    // Holds the rows before compression, each one lead byte and three bytes a pixel. A size of
    // 2048 makes 2048 * (1 + 3 * 2048) = 12,584,960 bytes.
    std::string raw;
    // The fixed seed gives the same noise on each run, so the file to upload does not change
    // between measurements.
    std::mt19937 noise(7);
    for (int y = 0; y < size; ++y) {
        // Each PNG row starts with its filter type; 0 means the bytes follow unfiltered.
        raw += '\0';
        for (int x = 0; x < size; ++x) {
            // Scales the column to a byte without reaching 255: in a 2048 picture the last column
            // gives 2047 * 255 / 2048 = 254.
            raw += static_cast<char>(x * 255 / size);
            raw += static_cast<char>(y * 255 / size);
            // Only the low six bits are kept, so the blue channel is noise from 0 to 63 while red
            // and green stay smooth.
            raw += static_cast<char>(noise() & 0x3F);
        }
    }
    // compress2 takes the buffer's capacity in this variable and leaves the packed length there.
    // compressBound gives the worst case, so the output fits even if the data does not shrink.
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
              raw.size(), 6);
    // Cuts off the unused tail, which would otherwise end up inside the IDAT chunk.
    packed.resize(packedSize);
    std::string header;
    for (uint32_t v : {static_cast<uint32_t>(size), static_cast<uint32_t>(size)})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += static_cast<char>((v >> shift) & 0xFF);
    // Bit depth 8 and colour type 2 (RGB), then the default compression, filter and interlace
    // methods. The explicit length of 5 matters, because a plain C string would stop at the first
    // zero byte.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}

// What the benchmarks share. They check ready before using the rest, since it stays false if the
// service does not run or the authorisation does not complete.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    bxtest::TempDir dir;
    std::unique_ptr<PrefsFile> prefs;
    std::unique_ptr<FacebookClient> client;
    Counter shell;
    std::string picture;
    std::string uploadUrl;
    bool ready = false;
};

// Builds the fixture on the first call. Each benchmark calls this ahead of its timing loop, so the
// setup is not measured.
Fixture& Shared()
{
    static std::once_flag once;
    static Fixture f;
    std::call_once(once, [] {
        f.service = std::make_unique<bxtest::WebService>();
        // A normal return still counts as done for call_once, so the setup is not tried again and
        // the later benchmarks skip too.
        if (!f.service->running())
            return;
        Json::Value identity;
        identity["app_id"] = "123456789012345";
        identity["app_secret"] = "5e717385ec13faae215c4a73ecc1e230";
        // The service is given the same application identity that Configure hands to the client
        // below.
        f.service->control("social", identity);
        HttpPoster::SetCaFile(f.service->caFile().string());
        f.prefs = std::make_unique<PrefsFile>((f.dir / "Prefs.ini").string().c_str(), false);
        f.client = std::make_unique<FacebookClient>();
        const std::string origin = f.service->origin();
        f.client->Configure((origin + "/bx2012/savedata.aspx").c_str(), (origin + "/bx2012/getdata.aspx").c_str(), "-1",
                            "-2", "123456789012345", "5e717385ec13faae215c4a73ecc1e230");
        f.client->SetNetworkOrigins(origin, origin);
        f.client->SetShell(&f.shell);
        f.client->SetSettings(f.prefs.get());
        const std::string ca = f.service->caFile().string();
        // The second function plays the player's browser: it requests the page and then follows
        // one redirect itself. A reply without a Location header ends the visit.
        f.client->SetPlatform([] { return uint64_t{1}; }, [ca](const char* url) {
            bxtest::HttpsRequest request;
            request.url = url;
            request.method = "GET";
            request.caFile = ca;
            bxtest::HttpsReply reply = bxtest::httpsExchange(request);
            const size_t at = reply.headers.find("Location: ");
            if (at == std::string::npos)
                return;
            // "Location: " is ten characters long, and the address runs from there to the carriage
            // return that ends the header line.
            request.url = reply.headers.substr(at + 10, reply.headers.find('\r', at) - at - 10);
            bxtest::httpsExchange(request);
        });
        f.client->StartAuthorization();
        // Each tick passes more than a second of client time without sleeping. At most five are
        // tried, and the loop stops as soon as the client leaves the waiting state.
        for (int i = 0; i < 5 && f.client->GetState() == FacebookClient::kWaiting; ++i)
            f.client->Tick(1.1f);
        const std::string token = f.prefs->ReadString("FacebookSettings", "FacebookUserAccessToken", "");
        // The bare libcurl post needs the user id and token that the authorisation produced, so
        // this address can only be built after the ticks above.
        f.uploadUrl = origin + "/" + f.client->GetUserId() + "/photos?method=post&access_token=" + token + "&message=bench";
        f.picture = f.dir.write("Snapshots/Bench_Facebook.png", MakePng(2048)).string();
        f.ready = f.client->GetState() == FacebookClient::kAuthorized;
    });
    return f;
}

// libcurl takes any return other than the full byte count as a failed write, and without a
// callback it would print the reply to standard output.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_UploadThread2048Png(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.ready)
        return state.SkipWithError("the service or the authorisation failed");
    for (auto _ : state) {
        f.client->StartUpload(f.picture, "bench");
        // Waiting here puts the whole upload inside the iteration and keeps one upload from
        // overlapping the next.
        f.client->WaitForUpload();
    }
    // The tally belongs to the shared fixture and is not reset, so it is checked once after the
    // loop.
    if (f.shell.failed)
        state.SkipWithError("an upload failed");
    // Opening at the end makes tellg return the file's size.
    state.counters["png_bytes"] = static_cast<double>(std::ifstream(f.picture, std::ios::binary | std::ios::ate).tellg());
}
// Real time is used because the posting happens off this thread, where its CPU time would not be
// counted.
BENCHMARK(BM_UploadThread2048Png)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_BareCurlMultipart2048Png(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.ready)
        return state.SkipWithError("the service or the authorisation failed");
    const std::string ca = f.service->caFile().string();
    for (auto _ : state) {
        // A new handle has no open connection to reuse, so each post pays for its own connection
        // and TLS handshake.
        CURL* easy = curl_easy_init();
        curl_mime* form = curl_mime_init(easy);
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, "image");
        // The file is read while the transfer runs, so reading it from disk is part of the
        // measured time.
        curl_mime_filedata(part, f.picture.c_str());
        curl_easy_setopt(easy, CURLOPT_URL, f.uploadUrl.c_str());
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, form);
        if (curl_easy_perform(easy) != CURLE_OK)
            state.SkipWithError("the bare post failed");
        // The handle does not own the form. It must stay alive through the transfer and be freed
        // separately.
        curl_mime_free(form);
        curl_easy_cleanup(easy);
    }
}
BENCHMARK(BM_BareCurlMultipart2048Png)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_FetchUrlText100(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.ready)
        return state.SkipWithError("the service failed");
    const std::string url = f.service->origin() + "/bx2012/getdata.aspx?state=bench";
    std::string reply;
    // One iteration is 100 calls, so the reported time must be divided by 100 for a single
    // request.
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            FetchUrlText(url.c_str(), &reply);
    // Only the last of the replies is compared; it must be the second of the two reply codes given
    // to Configure.
    if (reply != "-2")
        state.SkipWithError("unexpected reply");
}
BENCHMARK(BM_FetchUrlText100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_BareCurlHandle100(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.ready)
        return state.SkipWithError("the service failed");
    const std::string url = f.service->origin() + "/bx2012/getdata.aspx?state=bench";
    const std::string ca = f.service->caFile().string();
    for (auto _ : state) {
        // One handle serves all 100 requests, so libcurl can keep the connection open between
        // them; a new handle starts each iteration afresh.
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
        // Setting this option turns the request into a POST.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
        for (int i = 0; i < 100; ++i)
            curl_easy_perform(easy);
        curl_easy_cleanup(easy);
    }
}
BENCHMARK(BM_BareCurlHandle100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One second of waiting for the player at 60 frames: 59 ticks that only count, one that polls.
void BM_WaitingSecondAt60Ticks(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.ready)
        return state.SkipWithError("the service failed");
    // Uses a client and a preferences file of its own, because the shared client has already left
    // the waiting state.
    FacebookClient waiting;
    waiting.Configure((f.service->origin() + "/bx2012/savedata.aspx").c_str(),
                      (f.service->origin() + "/bx2012/getdata.aspx").c_str(), "-1", "-2", "123456789012345",
                      "5e717385ec13faae215c4a73ecc1e230");
    waiting.SetNetworkOrigins(f.service->origin(), f.service->origin());
    PrefsFile prefs((f.dir / "Waiting.ini").string().c_str(), false);
    waiting.SetSettings(&prefs);
    // The page opener does nothing, so nobody signs in and the client has a reason to stay
    // waiting.
    waiting.SetPlatform([] { return uint64_t{2}; }, [](const char*) {});
    waiting.StartAuthorization();
    for (auto _ : state)
        for (int i = 0; i < 60; ++i)
            waiting.Tick(1.0f / 59.0f);
    // Had the client stopped waiting, the later ticks would have measured some other state.
    if (waiting.GetState() != FacebookClient::kWaiting)
        state.SkipWithError("the client left the waiting state");
}
BENCHMARK(BM_WaitingSecondAt60Ticks)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
