// The uploader's chunk loop against the HTTPS test service, which checks every chunk's range,
// token, method, digest and length and the whole file at completion.
#include "HttpPosterSupport.h"
#include "client/core/CHttpPoster.h"
#include "client/core/FileDataRecord.h"
#include "client/core/UploadChunks.h"
#include "engine/foundation/DebugLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using httptest::Wide;

namespace {

// Builds test bytes that show misplaced chunks. i * 131 alone repeats every 256 bytes, and 102400
// is a multiple of 256, so each chunk would start alike. The i / 251 term shifts the sequence:
// offsets 0, 102400 and 204800 hold 0, 151 and 47.
std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return data;
}

// Each test gets its own fixture object and so its own service. The CA file and timeout are static
// settings of CHttpPoster that outlive a test, which is why TearDown sets the timeout again.
class UploadChunksService : public ::testing::Test {
protected:
    static void SetUpTestSuite() { httptest::WithoutProxies(); }
    void SetUp() override
    {
        // A failed assertion here makes gtest skip the test body, though TearDown still runs.
        ASSERT_TRUE(service.running()) << service.why();
        CHttpPoster::SetCaFile(service.caFile().string());
        CHttpPoster::SetTimeoutMs(15000);
    }
    void TearDown() override { CHttpPoster::SetTimeoutMs(30000); }

    // Opens an upload of the bytes at the service and fills the state as InitUpload would.
    Json::Value Open(const FileDataRecord& file, UploadStateRecord& state, uint32_t bufferSize)
    {
        Json::Value open;
        open["name"] = "chunks.bin";
        open["size"] = file.Size;
        open["buffer_size"] = bufferSize;
        Json::Value upload = service.control("upload", open);
        // Reset comes before the assignments so that it can't undo them.
        state.Reset();
        state.BufferSize = bufferSize;
        state.UploadToken = Wide(upload["token"].asString());
        state.UploadURL = Wide(upload["url"].asString());
        return upload;
    }
    // The Content-Range lines of the chunk posts the service saw.
    std::vector<std::string> Ranges()
    {
        // Requests without a Content-Range header add nothing, so an empty result means no chunk
        // was posted. Ranges keep the order of the log.
        std::vector<std::string> ranges;
        for (const Json::Value& request : service.requestLog(true))
            for (const Json::Value& h : request["headers"])
                if (h[0].asString() == "Content-Range") ranges.push_back(h[1].asString());
        return ranges;
    }
    std::string Completed(const Json::Value& upload)
    {
        Json::Value body;
        body["upload_id"] = upload["upload_id"];
        Json::Value done = service.control("complete", body);
        std::u16string status;
        // The downloaded block belongs to this function, which copies it before freeing it. The
        // copy goes by length because the pattern contains zero bytes. A failed download yields a
        // text that can't equal the expected data.
        void* block = nullptr;
        uint32_t length = 0;
        CHttpPoster poster(u"Ballotrix test", Wide(done["url"].asString()), u"", u"");
        if (poster.DownloadToMemory(&block, &length, status) != 0) return "(no file)";
        std::string bytes(static_cast<char*>(block), length);
        CHttpPoster::FreeDownloadedBlock(block);
        return bytes;
    }

    bxtest::WebService service;
};

TEST_F(UploadChunksService, FilesGoInChunksOfTheBufferSizeAndArriveWhole)
{
    // Range ends are inclusive, so the last one is size - 1. For 250000 bytes, two full chunks of
    // 102400 leave 45200, sent as 204800-249999.
    struct Case {
        uint32_t size, bufferSize;
        std::vector<std::string> ranges;
    };
    const Case cases[] = {
        {100000, 102400, {"bytes 0-99999/100000"}},
        {250000, 102400, {"bytes 0-102399/250000", "bytes 102400-204799/250000", "bytes 204800-249999/250000"}},
        {256000, 102400, {"bytes 0-102399/256000", "bytes 102400-204799/256000", "bytes 204800-255999/256000"}},
        {1, 102400, {"bytes 0-0/1"}},
    };
    for (const Case& c : cases) {
        const std::string data = Pattern(c.size);
        FileDataRecord file;
        file.SetData(data.data(), static_cast<uint32_t>(data.size()));
        UploadStateRecord state;
        const Json::Value upload = Open(file, state, c.bufferSize);
        // The result is dropped on purpose: the call clears earlier requests so that Ranges() sees
        // this case's posts alone.
        service.requestLog(true);
        CHttpPoster poster(u"Ballotrix test", state.UploadURL, u"", u"");
        ASSERT_EQ(SendFileChunks(poster, u"Ballotrix test", file, state), 0u) << c.size;
        EXPECT_EQ(state.BytesReceived, c.size);
        EXPECT_EQ(Ranges(), c.ranges) << c.size;
        EXPECT_EQ(Completed(upload), data) << c.size;
    }
}

TEST_F(UploadChunksService, NothingLeftMeansNoPost)
{
    const std::string data = Pattern(5000);
    FileDataRecord file;
    file.SetData(data.data(), 5000);
    UploadStateRecord state;
    Open(file, state, 102400);
    // In 32-bit arithmetic 5000 - 0xFFFFFFF0 wraps to 5016, so a plain subtraction would find
    // bytes still to send. The offset must come back as the file size instead.
    state.BytesReceived = 0xFFFFFFF0u;   // past the size: the service holds everything
    service.requestLog(true);
    CHttpPoster poster(u"Ballotrix test", state.UploadURL, u"", u"");
    EXPECT_EQ(SendFileChunks(poster, u"Ballotrix test", file, state), 0u);
    EXPECT_EQ(state.BytesReceived, 5000u);
    EXPECT_TRUE(Ranges().empty());

    // An empty record succeeds without a post even though its state was never opened at the
    // service.
    FileDataRecord empty;
    UploadStateRecord emptyState;
    EXPECT_EQ(SendFileChunks(poster, u"Ballotrix test", empty, emptyState), 0u);
    EXPECT_TRUE(Ranges().empty());
}

TEST_F(UploadChunksService, RefusedChunkKeepsItsOffsetAndLogsTheMessage)
{
    bxtest::TempDir dir;
    const std::string logPath = (dir.path() / "debug.err").string();
    SetDebugLogPath(logPath.c_str());

    const std::string data = Pattern(250000);
    FileDataRecord file;
    file.SetData(data.data(), 250000);
    UploadStateRecord state;
    const Json::Value upload = Open(file, state, 102400);
    // The valid token is kept because the state's copy is overwritten for the refused attempt.
    const std::u16string token = state.UploadToken;
    CHttpPoster poster(u"Ballotrix test", state.UploadURL, u"", u"");

    state.UploadToken = u"not-the-token";
    EXPECT_EQ(SendFileChunks(poster, u"Ballotrix test", file, state), kChunkRefused);
    EXPECT_EQ(state.BytesReceived, 0u);
    service.takeProblems();   // the refused chunk is recorded as a violation on purpose
    // The log path is a global setting, so it is cleared before the temporary directory goes away
    // at the end of the test.
    SetDebugLogPath(static_cast<const char*>(nullptr));
    const std::string log = bxtest::readFile(logPath);
    // The newlines on both sides require the service's message to stand on a line of its own.
    EXPECT_NE(log.find("\nToken header 'not-the-token' does not name this upload\n"), std::string::npos) << log;

    // The same range goes again with the right token and the file completes whole.
    service.requestLog(true);
    state.UploadToken = token;
    EXPECT_EQ(SendFileChunks(poster, u"Ballotrix test", file, state), 0u);
    EXPECT_EQ(Ranges().front(), "bytes 0-102399/250000");
    EXPECT_EQ(Completed(upload), data);
}

TEST_F(UploadChunksService, RecordShorterThanItsSizeSendsNothing)
{
    const std::string data = Pattern(1000);
    FileDataRecord file;
    file.SetData(data.data(), 1000);
    // The record still holds 1000 bytes, so reading by Size would run 4000 bytes past them. The
    // mismatch must be reported with the offset still at 0.
    file.Size = 5000;   // as a service reply could claim
    UploadStateRecord state;
    CHttpPoster poster(u"Ballotrix test", Wide(service.origin() + "/upload/none"), u"", u"");
    EXPECT_EQ(SendFileChunks(poster, u"Ballotrix test", file, state), kChunkDataShort);
    EXPECT_EQ(state.BytesReceived, 0u);
}

}  // namespace
