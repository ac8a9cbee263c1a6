// The uploader's chunk loop against the local HTTPS test service: 10 MB in 100 KB chunks beside
// one PostBytes of the same bytes (both checked by the service, digest included), and the
// digest's cost per chunk.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>

#include "client/core/CHttpPoster.h"
#include "client/core/FileDataRecord.h"
#include "client/core/UploadChunks.h"
#include "engine/foundation/StringUtils.h"
#include "support/WebService.h"

namespace {

// Times moving one 10 MB buffer to a local HTTPS service, cut into chunks or as a single post, and
// separately the MD5 of one chunk's worth of bytes. Shared builds the buffer and starts the
// service once, on first use, and the benchmarks all read that one fixture. Each upload iteration
// opens a new upload through Open with the timer paused, then sends with it running, so the
// opening exchange stays out of the figures.
constexpr uint32_t kFileBytes = 10u * 1000u * 1000u;
// At this limit the file divides into 97 full chunks and a last one of 67200 bytes, 98 in all.
constexpr uint32_t kChunkBytes = 102400;

struct Fixture {
    std::unique_ptr<bxtest::WebService> service;
    FileDataRecord file;
};

Fixture& Shared()
{
    static std::once_flag once;
    static Fixture fixture;
    std::call_once(once, [] {
        // Done before the service starts, since a proxy named in the environment could otherwise
        // come between the poster and the local service.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        std::string data(kFileBytes, '\0');
        // The product wraps modulo 2^32 and its top byte is kept, so bytes 0, 1 and 2 are 0, 158
        // and 60. The content varies, yet it is the same in every run.
        for (uint32_t i = 0; i < kFileBytes; ++i) data[i] = static_cast<char>((i * 2654435761u) >> 24);
        fixture.file.SetData(data.data(), kFileBytes);
        fixture.service = std::make_unique<bxtest::WebService>();
        if (fixture.service->running()) CHttpPoster::SetCaFile(fixture.service->caFile().string());
    });
    return fixture;
}

// Opens an upload of the whole file at the service with that chunk limit.
UploadStateRecord Open(Fixture& f, uint32_t bufferSize)
{
    Json::Value open;
    open["name"] = "bench.bin";
    open["size"] = kFileBytes;
    open["buffer_size"] = bufferSize;
    const Json::Value upload = f.service->control("upload", open);
    UploadStateRecord state;
    // The same limit goes to the service as buffer_size and into the record, so both sides agree
    // on the chunk size.
    state.BufferSize = bufferSize;
    state.UploadToken = ToUtf16(upload["token"].asString().c_str());
    state.UploadURL = ToUtf16(upload["url"].asString().c_str());
    return state;
}

void BM_UploadInChunks(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.service || !f.service->running()) {
        state.SkipWithError("the test service did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        UploadStateRecord upload = Open(f, kChunkBytes);
        f.service->requestLog(true);
        state.ResumeTiming();
        CHttpPoster poster(u"Ballotrix bench", upload.UploadURL, u"", u"");
        if (SendFileChunks(poster, u"Ballotrix bench", f.file, upload) != 0) state.SkipWithError("a chunk failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
}
// The count is fixed at three, as each iteration moves the whole file. Wall time is used because
// waiting on the connection costs little CPU time.
BENCHMARK(BM_UploadInChunks)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OnePostBytes(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.service || !f.service->running()) {
        state.SkipWithError("the test service did not start");
        return;
    }
    // Computed once outside the loop, so the digest is no part of this benchmark's time.
    const std::u16string md5 = FileDataRecord::Md5Hex(f.file.GetData(), kFileBytes);
    for (auto _ : state) {
        state.PauseTiming();
        UploadStateRecord upload = Open(f, kFileBytes);
        f.service->requestLog(true);
        state.ResumeTiming();
        CHttpPoster poster(u"Ballotrix bench", upload.UploadURL, u"", u"");
        const std::u16string headers =
            FormatChunkHeaders(u"Ballotrix bench", 0, kFileBytes, kFileBytes, upload.UploadToken, md5);
        std::u16string reply;
        // Success takes both a zero result from the post and a reply in which the service accepts
        // the data.
        if (poster.PostBytes(headers, f.file.GetData(), kFileBytes, reply) != 0 || !ReadChunkReply(reply).accepted)
            state.SkipWithError("the post failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_OnePostBytes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Needs only the buffer, which Shared fills before starting the service, so there is no check that
// the service runs.
void BM_ChunkDigest(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(FileDataRecord::Md5Hex(f.file.GetData(), kChunkBytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kChunkBytes);
}
BENCHMARK(BM_ChunkDigest)->Unit(benchmark::kMicrosecond);

}  // namespace
