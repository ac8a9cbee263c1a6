// Files through the client against the local HTTPS test service: a 20 MB upload through the
// uploader worker beside bare libcurl posting the same chunks, and a 20 MB DownloadFileFromURL
// beside a bare libcurl GET. Reported as bytes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/core/CHttpPoster.h"
#include "client/core/CQPL_FileUploaderThread.h"
#include "client/core/FileDataRecord.h"
#include "client/core/FileRequestRecord.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/StringUtils.h"
#include "support/HttpsClient.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

// Twenty million bytes, counted in decimal. In chunks of 102400 that makes 196 posts: 195 full
// ones and a last one of 32000 bytes.
constexpr uint32_t kFileBytes = 20u * 1000u * 1000u;
constexpr uint32_t kChunkBytes = 102400;

// Posts one chunk of the upload the service opened, as the uploader would; true when accepted.
bool PostChunk(bxtest::HttpsClient& curl, const bxtest::WebService& service, const Json::Value& upload,
               const std::string& data, uint32_t offset)
{
    // The offset must lie inside the data, because the unsigned subtraction would wrap beyond its
    // end. At offset 19968000 only 32000 bytes are left, so the last chunk is shorter.
    const uint32_t length = std::min<uint32_t>(kChunkBytes, static_cast<uint32_t>(data.size()) - offset);
    bxtest::HttpsRequest request;
    request.url = upload["url"].asString();
    request.caFile = service.caFile().string();
    request.body.assign(data, offset, length);
    // The range names its last byte inclusively, hence the minus 1: the first chunk is "bytes
    // 0-102399/20000000". The MD5 covers this chunk alone, not the whole file.
    request.headers = {"Content-Range: bytes " + std::to_string(offset) + "-" + std::to_string(offset + length - 1) + "/" +
                           std::to_string(data.size()),
                       "Method: NCISUpload", "Token: " + upload["token"].asString(),
                       "MD5: " + ToUtf8(FileDataRecord::Md5Hex(data.data() + offset, length).c_str()),
                       "Content-Type: application/octet-stream"};
    const bxtest::HttpsReply reply = curl.perform(request);
    // A completed exchange is not enough: the service gives its verdict in the body, and only a
    // Code of 0 there means the chunk was taken.
    return reply.ok() && reply.body.find("<Code>0</Code>") != std::string::npos;
}

// The upload counter is kept here and not in a benchmark, so file names stay unique across both
// upload benchmarks and across repeated calls of either.
struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    std::unique_ptr<bxtest::TempDir> dir;
    std::unique_ptr<QPL_CLIENT> client;
    std::string data;
    FileDataRecord file;
    std::string downloadURL;
    int upload = 0;
};

// Prepares the service, a logged-in client and one finished 20 MB file on the service for the
// download benchmarks. It happens once, on the first call and outside the timed loops; later calls
// return the same fixture, whether or not the setup succeeded.
Fixture& Shared()
{
    static std::once_flag once;
    static Fixture f;
    std::call_once(once, [] {
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        f.data.resize(kFileBytes);
        // A repeatable pattern: the product wraps at 32 bits and its top byte is kept. It gives 0,
        // 158 and 60 for the first three positions, so the contents are the same on every run
        // without being one repeated byte.
        for (uint32_t i = 0; i < kFileBytes; ++i) f.data[i] = static_cast<char>((i * 2654435761u) >> 24);
        f.service = std::make_unique<bxtest::WebService>();
        if (!f.service->running())
            return;
        f.dir = std::make_unique<bxtest::TempDir>();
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
        // The account must exist before Login below, which uses the same name and password.
        f.service->seedAccount("harriet", "s3cret", players);
        f.client = std::make_unique<QPL_CLIENT>();
        ClientAppData& a = f.client->AppData();
        a.ApplicationName = u"BXBENCH001";
        a.ServiceURL = ToUtf16(f.service->serviceUrl().c_str());
        a.ClientName = u"Ballotrix";
        a.Version = u"1.2.3";
        a.InstalledVersion = u"1.2.0";
        a.TitleID = 77;
        a.DataFolder = ToUtf16(f.dir->str().c_str());
        f.client->SetLogin(u"harriet", u"s3cret");
        // A failed login drops the client, which is how Ready learns of it.
        if (f.client->Login() != 0) {
            f.client.reset();
            return;
        }
        SetQPLClient(f.client.get());
        f.file.FileTypeID = 2;
        f.file.SetData(f.data.data(), kFileBytes);
        // The file to download goes up in chunks: one control request could not carry it.
        Json::Value open;
        open["name"] = "download.bin";
        open["size"] = kFileBytes;
        // The answer ties the steps together: PostChunk takes the url and token from it, and the
        // closing call needs its upload_id.
        const Json::Value upload = f.service->control("upload", open);
        bxtest::HttpsClient curl;
        for (uint32_t offset = 0; offset < kFileBytes; offset += kChunkBytes)
            if (!PostChunk(curl, *f.service, upload, f.data, offset))
                return;
        Json::Value complete;
        complete["upload_id"] = upload["upload_id"];
        // The address is known only after the upload has been completed, so this has to follow the
        // last chunk.
        f.downloadURL = f.service->control("complete", complete)["url"].asString();
    });
    return f;
}

// A null client stands for both a service that did not start and a failed login. Benchmarks must
// return on false, before they touch the client.
bool Ready(benchmark::State& state, Fixture& f)
{
    if (!f.client) {
        state.SkipWithError("the test service did not start or the login failed");
        return false;
    }
    return true;
}

// Covers the whole life of an upload in each iteration: copying the record, creating the worker,
// starting it with Resume and waiting for its outcome.
void BM_UploadThroughWorker(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f)) return;
    for (auto _ : state) {
        // A name of its own each time: the service would resume an upload of the same file.
        FileDataRecord file = f.file;
        file.FileName = ToUtf16(("worker" + std::to_string(++f.upload) + ".bin").c_str());
        CQPL_FileUploaderThread worker({file}, u"bench", u"");
        worker.Resume();
        // Polls for the end, sleeping 200 microseconds at a time, so the measured time can run
        // past the real end by about one such pause. Any outcome other than Done counts as a
        // failure.
        while (worker.GetOutcome() == CQPL_FileUploaderThread::Outcome::Running)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (worker.GetOutcome() != CQPL_FileUploaderThread::Outcome::Done) {
            state.SkipWithError("the upload failed");
            break;
        }
    }
    // The 64-bit multiplication matters for large counts: three iterations make 60000000 bytes,
    // but 300 would already make 6000000000, more than 32 bits hold.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
}

// Opens an upload and posts its chunks over a single handle that is kept for all iterations. The
// opening request is timed too, but unlike in the fixture no closing "complete" call follows.
void BM_UploadRawCurl(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f)) return;
    bxtest::HttpsClient curl;
    // The chunk digests are the client's work too: taken in the loop, as the worker does.
    for (auto _ : state) {
        Json::Value open;
        open["name"] = "raw" + std::to_string(++f.upload) + ".bin";
        open["size"] = kFileBytes;
        const Json::Value upload = f.service->control("upload", open);
        for (uint32_t offset = 0; offset < kFileBytes; offset += kChunkBytes)
            if (!PostChunk(curl, *f.service, upload, f.data, offset)) {
                // Returns instead of breaking, because a break here would leave only the chunk
                // loop and the next upload would start. No byte count is reported in this case.
                state.SkipWithError("a chunk was refused");
                return;
            }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
}

void BM_DownloadFileFromURL(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f)) return;
    for (auto _ : state) {
        // A new record for each download, so the size check below cannot be met by data from an
        // earlier round.
        FileRequestRecord record;
        record.URL = ToUtf16(f.downloadURL.c_str());
        record.ProgressCallback = nullptr;
        // Success needs both the return value 0 and the full 20000000 bytes, so a download cut
        // short does not count as a fast one.
        if (f.client->DownloadFileFromURL(record) != 0 || record.GetDataSize() != kFileBytes) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
}

// The same address and the same size check as in BM_DownloadFileFromURL, with the request prepared
// once and one handle kept for all rounds.
void BM_DownloadRawCurl(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!Ready(state, f)) return;
    bxtest::HttpsClient curl;
    bxtest::HttpsRequest request;
    request.url = f.downloadURL;
    // Set explicitly, since this request has no body to post, unlike the chunk uploads, which
    // leave the method alone.
    request.method = "GET";
    request.caFile = f.service->caFile().string();
    for (auto _ : state) {
        const bxtest::HttpsReply reply = curl.perform(request);
        if (!reply.ok() || reply.body.size() != kFileBytes) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
}

// Each iteration moves 20 MB, so the counts are fixed and small: 60 MB for each upload benchmark
// and 100 MB for each download one. Real time is used because the worker does its work on another
// thread while the measured one mostly sleeps.
BENCHMARK(BM_UploadThroughWorker)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_UploadRawCurl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DownloadFileFromURL)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_DownloadRawCurl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
