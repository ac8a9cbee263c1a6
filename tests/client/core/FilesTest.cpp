// Files on the service against the HTTPS test service: the three upload requests and their
// replies, uploads through the uploader worker (chunks, resuming, faults, bounded retries, an
// unfinished worker deleted), downloads, protected addresses and where the logins may go.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SessionFixture.h"
#include "client/core/CHttpPoster.h"
#include "client/core/CQPL_FileUploaderThread.h"
#include "client/core/FileDataRecord.h"
#include "client/core/FileRequestRecord.h"
#include "client/core/LastResponseTable.h"
#include "client/core/LoginCipher.h"
#include "client/core/UploadStateRecord.h"

using namespace clienttest;

namespace {

// Drives a logged-in client against a local test service and checks both sides: what the client
// returns and files, and what the service logged and stored. Pattern makes repeatable bytes,
// MakeFile wraps them in a record, and CountingUploader sends such records while counting its
// callbacks in Reports. The Files fixture registers the client globally, shortens the retry delays
// and undoes both at the end. Scripts replace a reply's content and faults disturb the transfer,
// so a test sets them up before the call they should meet.
std::string Pattern(size_t n, unsigned seed = 7)
{
    std::string out(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<char>(x >> 24);
    }
    return out;
}

std::string Md5(const std::string& bytes) { return Narrow(FileDataRecord::Md5Hex(bytes.data(), bytes.size())); }

// The bytes live in the record, so the name need not exist on disk. The digest is filled in here
// because InitUpload announces it before any chunk goes out.
FileDataRecord MakeFile(const std::string& name, const std::string& bytes, uint32_t type = 2)
{
    FileDataRecord f;
    f.FileName = Wide(name);
    f.FileTypeID = type;
    f.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    f.MD5 = FileDataRecord::Md5Hex(bytes.data(), bytes.size());
    f.SetDesc(u"a save");
    return f;
}

// What an uploader reported, kept apart from the worker so it outlives it.
struct Reports {
    // Atomic, so that callbacks on another thread can count while the test reads.
    std::atomic<int> failed{0};
    std::atomic<int> uploaded{0};
    std::atomic<int> allDone{0};
};

// The Reports object must be declared before the worker and outlive it, because the last callback
// can come during destruction.
class CountingUploader : public CQPL_FileUploaderThread {
public:
    CountingUploader(const std::vector<FileDataRecord>& files, Reports& reports)
        : CQPL_FileUploaderThread(files, u"upload", u"test files"), m_reports(reports)
    {
    }
    // This call belongs in the most derived destructor. Once its body ends, virtual calls no
    // longer reach the overrides below, and a failure reported after that would not be counted.
    ~CountingUploader() override { FinishBeforeDestruction(); }
    void OnFileUploaded(FileDataRecord&) override { ++m_reports.uploaded; }
    void OnAllFilesUploaded() override { ++m_reports.allDone; }
    void OnUploadFailed() override { ++m_reports.failed; }

private:
    Reports& m_reports;
};

class Files : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // The table of filed responses is shared by the whole process, so entries from an earlier
        // test would otherwise still be there.
        GetLastResponseTable().ClearAll();
        SetQPLClient(client.get());
        CQPL_FileUploaderThread::RetryPolicy fast;
        // This is the number of posts that the bounded-retries test expects for one chunk. The
        // short delays keep those six attempts well under a second.
        fast.maxAttempts = 6;
        fast.firstDelayMs = 5;
        fast.maxDelayMs = 40;
        CQPL_FileUploaderThread::SetRetryPolicy(fast);
    }
    void TearDown() override
    {
        // The timeout and the retry policy are static settings. Without putting them back, the
        // 1500 ms of one test would carry over into the next.
        CHttpPoster::SetTimeoutMs(30000);
        CQPL_FileUploaderThread::SetRetryPolicy(CQPL_FileUploaderThread::RetryPolicy());
        // Must come before the base TearDown, so that the global pointer does not outlast the
        // client it names.
        SetQPLClient(nullptr);
        SessionFixture::TearDown();
    }
    // Runs the worker to its end (bounded) and answers its outcome; the worker stays for the test.
    CQPL_FileUploaderThread::Outcome Run(CQPL_FileUploaderThread& worker)
    {
        // A worker does nothing until it is resumed, which lets a test look at its file list
        // first.
        worker.Resume();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (worker.GetOutcome() == CQPL_FileUploaderThread::Outcome::Running &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // After 60 seconds this still answers Running, so the caller's comparison with Done or
        // Failed fails instead of the test hanging.
        return worker.GetOutcome();
    }
    // The chunk posts the service received: their headers by name.
    std::vector<Json::Value> Chunks()
    {
        // The log also holds the InitUpload, CompleteUpload and cancel requests. Only the posts
        // that carry file bytes have the operation "upload".
        std::vector<Json::Value> out;
        for (const Json::Value& entry : service.requestLog())
            if (entry["operation"].asString() == "upload")
                out.push_back(entry);
        return out;
    }
    static std::string Header(const Json::Value& entry, const std::string& name)
    {
        // Headers are logged as pairs of name and value. The name must match exactly, and an
        // absent header gives an empty string.
        for (const Json::Value& h : entry["headers"])
            if (h[0].asString() == name)
                return h[1].asString();
        return "";
    }
    Json::Value Uploads() { return service.control("state")["uploads"]; }
    ResponseDataRecord Filed(uint32_t id)
    {
        ResponseDataRecord out;
        GetLastResponseTable().Copy(id, out);
        return out;
    }
    void Script(const std::string& operation, const Json::Value& script) { service.script(operation, script); }
    std::string LastPath()
    {
        const Json::Value log = service.requestLog();
        return log.empty() ? std::string() : log[log.size() - 1]["path"].asString();
    }
};

// --- The three requests ------------------------------------------------------------------------

TEST_F(Files, InitUploadDescribesTheFileAndReadsWhereTheChunksGo)
{
    LogIn();
    const std::string bytes = Pattern(1000);
    // The name has a Windows folder in front so that the request body can show that the folder was
    // removed.
    FileDataRecord file = MakeFile("C:\\Saves\\save.dat", bytes);
    UploadStateRecord state;
    ASSERT_EQ(client->InitUpload(file, state), 0);
    EXPECT_NE(Narrow(state.UploadURL).find("/upload/"), std::string::npos);
    EXPECT_FALSE(state.UploadToken.empty());
    EXPECT_EQ(state.BufferSize, 102400u);
    EXPECT_EQ(state.BytesReceived, 0u);

    const std::string body = Bodies(service, "InitUpload").at(0);
    EXPECT_NE(body.find("<MD5><![CDATA[" + Md5(bytes) + "]]></MD5>"), std::string::npos) << body;
    EXPECT_EQ(ElementText(body, "ServerID"), "0");
    EXPECT_EQ(ElementText(body, "AccountID"), std::to_string(accountID));
    EXPECT_EQ(ElementText(body, "FileName"), "save.dat");   // never the local folder
    EXPECT_EQ(ElementText(body, "NewFileOverwrite"), "true");

    // BufferSize 0 keeps the default; BytesReceived resumes, also at 0.
    Json::Value keep;
    // "set" changes single fields of the service's normal reply, so the address and the token are
    // still the real ones.
    keep["set"]["BufferSize"] = 0;
    keep["set"]["BytesReceived"] = 400;
    Script("InitUpload", keep);
    UploadStateRecord resumed;
    resumed.BufferSize = 102400;
    ASSERT_EQ(client->InitUpload(file, resumed), 0);
    EXPECT_EQ(resumed.BufferSize, 102400u);
    EXPECT_EQ(resumed.BytesReceived, 400u);
}

TEST_F(Files, InitUploadRefusesRepliesItCannotUse)
{
    LogIn();
    FileDataRecord file = MakeFile("save.dat", Pattern(10));
    struct Case {
        const char* what;
        Json::Value script;
    };
    std::vector<Case> cases;
    Json::Value tiny;
    // 3 and 4294967295 lie on either side of the accepted range. A tiny buffer would split a file
    // into countless posts, and a huge one would defeat the chunking.
    tiny["set"]["BufferSize"] = 3;
    cases.push_back({"a buffer of 3 bytes", tiny});
    Json::Value huge;
    huge["set"]["BufferSize"] = "4294967295";
    cases.push_back({"a buffer of 4 GiB", huge});
    Json::Value junk;
    // Unlike the file type "2x" in a property list, a number with trailing text is refused here.
    // Reading it as 12 would resume at the wrong place.
    junk["set"]["BytesReceived"] = "12abc";
    cases.push_back({"junk BytesReceived", junk});
    Json::Value html;
    html["body"] = "<html><body>proxy</body>";
    cases.push_back({"no XML reply", html});
    Json::Value refused;
    refused["code"] = 5002;
    refused["message"] = "gone";
    cases.push_back({"a refusal", refused});
    for (const Case& c : cases) {
        Script("InitUpload", c.script);
        UploadStateRecord state;
        // A refused reply must not change the state at all. The token set here and the initial
        // buffer size have to survive each case, including those where other fields of the reply
        // were good.
        state.UploadToken = u"kept";
        EXPECT_NE(client->InitUpload(file, state), 0) << c.what;
        EXPECT_EQ(state.UploadToken, u"kept") << c.what;
        EXPECT_EQ(state.BufferSize, 102400u) << c.what;
    }
    // BytesReceived past the file is kept and read as the whole file by the chunk sender.
    Json::Value past;
    // The file has only 10 bytes, yet this reply is accepted and the number is stored as it came.
    past["set"]["BytesReceived"] = 99999;
    Script("InitUpload", past);
    UploadStateRecord state;
    ASSERT_EQ(client->InitUpload(file, state), 0);
    EXPECT_EQ(state.BytesReceived, 99999u);
}

TEST_F(Files, CompleteAndCancelReadTheirReplies)
{
    LogIn();
    FileDataRecord file = MakeFile("save.dat", Pattern(10));
    file.FileID = 77;
    UploadStateRecord state;
    state.UploadToken = u"tok";
    // The reply has no FileID, so the record must keep its 77 while it takes the new address.
    Json::Value noID;
    noID["code"] = 0;
    noID["fields"]["DownloadURL"] = "https://127.0.0.1/files/9";
    // The scripted reply stands in for the service's own check, so the made-up token gets through.
    // The cancel further down is not scripted and meets the real check.
    Script("CompleteUpload", noID);
    ASSERT_EQ(client->CompleteUpload(file, state), 0);
    EXPECT_EQ(file.FileID, 77u);
    EXPECT_EQ(file.DownloadURL, u"https://127.0.0.1/files/9");
    const std::string body = Bodies(service, "CompleteUpload").at(0);
    EXPECT_EQ(ElementText(body, "UploadToken"), "tok");
    EXPECT_EQ(ElementText(body, "PublicAccess"), "false");

    // An unknown token is refused by the service; the request is filed under its own name.
    EXPECT_NE(client->CancelFileUpload(state), 0);
    EXPECT_EQ(Filed(62).OperationName, u"QPLCancelFileUploadRequest");
}

// --- The uploader worker -----------------------------------------------------------------------

TEST_F(Files, A250000ByteFileGoesInThreeCheckedChunks)
{
    LogIn();
    const std::string bytes = Pattern(250000);
    Reports reports;
    {
        // The inner block ends the worker's life before the counts are read. A failed count of 0
        // afterwards shows that destroying a finished worker reports no failure.
        CountingUploader worker({MakeFile("big.dat", bytes)}, reports);
        ASSERT_EQ(Run(worker), CQPL_FileUploaderThread::Outcome::Done);
        EXPECT_NE(worker.Files().at(0).FileID, 0u);
        EXPECT_NE(Narrow(worker.Files().at(0).DownloadURL).find("/files/"), std::string::npos);
    }
    EXPECT_EQ(reports.uploaded, 1);
    EXPECT_EQ(reports.allDone, 1);
    EXPECT_EQ(reports.failed, 0);

    const std::vector<Json::Value> chunks = Chunks();
    ASSERT_EQ(chunks.size(), 3u);
    // The end of a range is inclusive, so the first chunk of 102400 bytes ends at 102399 and the
    // next starts at 102400. The last one holds 250000 - 204800 = 45200 bytes.
    const char* ranges[] = {"bytes 0-102399/250000", "bytes 102400-204799/250000", "bytes 204800-249999/250000"};
    const size_t lengths[] = {102400, 102400, 45200};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Header(chunks[i], "Content-Range"), ranges[i]);
        EXPECT_EQ(Header(chunks[i], "Method"), "NCISUpload");
        // This header carries the digest of the single chunk. The digest of the whole file is
        // checked separately below, on what the service put together.
        EXPECT_EQ(Header(chunks[i], "MD5"), Md5(bytes.substr(i * 102400, lengths[i])));
        EXPECT_EQ(chunks[i]["length"].asUInt64(), lengths[i]);
    }
    const Json::Value upload = Uploads()[0];
    EXPECT_EQ(upload["md5"].asString(), Md5(bytes));
    EXPECT_FALSE(upload["file_id"].isNull());
    const std::vector<std::string> ops = Operations(service);
    // The order is part of the contract: the first request obtains the address and the token, and
    // the last one closes the upload after all chunks.
    EXPECT_EQ(ops.front(), "InitUpload");
    EXPECT_EQ(ops.back(), "CompleteUpload");
}

TEST_F(Files, AnInterruptedUploadResumesWhereTheServiceStands)
{
    LogIn();
    const std::string bytes = Pattern(250000, 3);
    // Plants an unfinished upload on the service. Name, size, digest and account are those the
    // worker will announce, so that the service can recognise the file and answer with the bytes
    // it already holds.
    Json::Value open;
    open["name"] = "big.dat";
    open["size"] = 250000;
    open["md5"] = Md5(bytes);
    open["account_id"] = accountID;
    Json::Value held;
    {
        // 204800 bytes are exactly two chunks of 102400, so one chunk should remain.
        const std::string first = bytes.substr(0, 204800);
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string b64;
        // Base64 by hand: three bytes form a 24-bit number, which is cut into four 6-bit indexes
        // into the alphabet. 204800 leaves a remainder of 2 when divided by 3, so the last group
        // ends in one "=".
        for (size_t i = 0; i < first.size(); i += 3) {
            uint32_t v = static_cast<uint8_t>(first[i]) << 16;
            if (i + 1 < first.size()) v |= static_cast<uint8_t>(first[i + 1]) << 8;
            if (i + 2 < first.size()) v |= static_cast<uint8_t>(first[i + 2]);
            b64 += alphabet[(v >> 18) & 63];
            b64 += alphabet[(v >> 12) & 63];
            b64 += i + 1 < first.size() ? alphabet[(v >> 6) & 63] : '=';
            b64 += i + 2 < first.size() ? alphabet[v & 63] : '=';
        }
        open["received_base64"] = b64;
    }
    service.control("upload", open);
    Reports reports;
    CountingUploader worker({MakeFile("big.dat", bytes)}, reports);
    ASSERT_EQ(Run(worker), CQPL_FileUploaderThread::Outcome::Done);
    const std::vector<Json::Value> chunks = Chunks();
    // More than one chunk would mean that the worker started over. The digest check then shows
    // that the planted part and the new part fit together.
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(Header(chunks[0], "Content-Range"), "bytes 204800-249999/250000");
    EXPECT_EQ(Uploads()[0]["md5"].asString(), Md5(bytes));
}

TEST_F(Files, RefusedDroppedAndSlowChunksAreSentAgain)
{
    LogIn();
    // Must be shorter than the 4 second delay below, or the slow reply would simply be waited for
    // and no resend would happen.
    CHttpPoster::SetTimeoutMs(1500);
    // Each fault serves one chunk post, in this order.
    Json::Value status;
    status["status"] = 500;
    service.fault("upload", "status", status);
    service.fault("upload", "close_before_reply");
    service.fault("upload", "non_xml");
    Json::Value slow;
    slow["seconds"] = 4;
    service.fault("upload", "delay_headers", slow);
    const std::string bytes = Pattern(250000, 11);
    Reports reports;
    CountingUploader worker({MakeFile("big.dat", bytes)}, reports);
    ASSERT_EQ(Run(worker), CQPL_FileUploaderThread::Outcome::Done);
    // Three chunks plus one resend for each of the four faults. Even if all four hit the same
    // chunk, its fifth attempt is still within the limit of 6.
    EXPECT_EQ(Chunks().size(), 3u + 4u);
    EXPECT_EQ(Uploads()[0]["md5"].asString(), Md5(bytes));
    // Although seven posts were made, the service counts each chunk once.
    EXPECT_EQ(Uploads()[0]["chunks"].asInt(), 3);
}

TEST_F(Files, RetriesAreBoundedThenTheUploadIsCancelledAndReported)
{
    LogIn();
    Json::Value status;
    status["status"] = 503;
    // Far more failures than the allowed attempts, so that the worker has to give up.
    status["count"] = 100;
    service.fault("upload", "status", status);
    Reports reports;
    {
        CountingUploader worker({MakeFile("big.dat", Pattern(5000))}, reports);
        ASSERT_EQ(Run(worker), CQPL_FileUploaderThread::Outcome::Failed);
        EXPECT_EQ(reports.failed, 0);   // reported when the worker goes
    }
    // 5000 bytes fit into one chunk, so the number of posts equals the number of attempts,
    // maxAttempts = 6.
    EXPECT_EQ(Chunks().size(), 6u);
    // Read after the block has ended, because the failure is reported only during destruction.
    // Moving this check inside would find 0.
    EXPECT_EQ(reports.failed, 1);
    const std::vector<std::string> ops = Operations(service);
    EXPECT_EQ(ops.back(), "CancelFileUpload");
    EXPECT_TRUE(Uploads()[0]["cancelled"].asBool());
    // Only six of the 100 faults were used up, so the rest are cleared away.
    service.control("clear");
}

TEST_F(Files, AWorkerDeletedMidUploadCancelsAndReportsOnce)
{
    LogIn();
    Json::Value slow;
    // Longer than the 5 seconds allowed for the deletion below, so a destructor that waited for
    // the reply would fail the test.
    slow["seconds"] = 8;
    slow["count"] = 10;
    service.fault("upload", "delay_headers", slow);
    Reports reports;
    // Held by pointer so that the test can choose the moment of deletion.
    auto worker = std::make_unique<CountingUploader>(std::vector<FileDataRecord>{MakeFile("big.dat", Pattern(300000))},
                                                     reports);
    worker->Resume();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits until the service has logged a chunk, so that the deletion hits a post in flight and
    // not a worker that has yet to start.
    while (Chunks().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(Chunks().empty());
    const auto started = std::chrono::steady_clock::now();
    worker.reset();
    // The chunk in flight is abandoned, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Cancelling and reporting belong together: the service is told to drop the upload, and the
    // owner hears of the failure exactly once.
    EXPECT_EQ(reports.failed, 1);
    EXPECT_EQ(Operations(service).back(), "CancelFileUpload");
    service.control("clear");
}

TEST_F(Files, FilesThatCannotBeReadAreLeftOutAndEmptyFilesCompleteAtOnce)
{
    LogIn();
    const std::string path = (dir.path() / "third.dat").string();
    const std::string third = Pattern(3000, 5);
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(third.data(), 1, third.size(), f);
        std::fclose(f);
    }
    FileDataRecord missing;
    missing.FileName = Wide((dir.path() / "missing.dat").string());
    // Claims 10 bytes but has none in memory and no file on disk. This is the record that the
    // worker leaves out.
    missing.Size = 10;
    FileDataRecord fromDisk;
    // Carries only a name, so its bytes and its digest have to come from the file written above.
    fromDisk.FileName = Wide(path);
    FileDataRecord empty;
    // Nothing on disk has this name either, but its size is 0, so there is nothing to read and the
    // record stays in the list.
    empty.FileName = u"empty.dat";
    Reports reports;
    CountingUploader worker({MakeFile("first.dat", Pattern(100000)), missing, fromDisk, empty}, reports);
    // Checked before Run, which shows that unreadable files are dropped when the worker is built.
    ASSERT_EQ(worker.Files().size(), 3u);
    ASSERT_EQ(Run(worker), CQPL_FileUploaderThread::Outcome::Done);
    EXPECT_EQ(reports.uploaded, 3);
    const std::vector<Json::Value> chunks = Chunks();
    // The other two files are smaller than 102400 bytes and need one chunk each. The empty one
    // still counts among the three uploaded.
    ASSERT_EQ(chunks.size(), 2u);   // the empty file sends none
    EXPECT_EQ(Header(chunks[0], "Content-Range"), "bytes 0-99999/100000");
    EXPECT_EQ(Header(chunks[1], "Content-Range"), "bytes 0-2999/3000");
    EXPECT_EQ(Header(chunks[1], "MD5"), Md5(third));
}

// --- Where the logins go -----------------------------------------------------------------------

TEST_F(Files, ChunksCarryTheLoginOnlyToTheServiceItself)
{
    LogIn();
    Json::Value auth;
    auth["user"] = "harriet";
    auth["password"] = "s3cret";
    // Makes the service demand a login for chunk posts, so the upload can only finish if the
    // client presents one.
    auth["scopes"].append("upload");
    service.control("auth", auth);
    Reports reports;
    {
        CountingUploader worker({MakeFile("a.dat", Pattern(2000))}, reports);
        ASSERT_EQ(Run(worker), CQPL_FileUploaderThread::Outcome::Done);
    }
    bool presented = false;
    // One post with a valid login is enough. Posts without one do not count against it.
    for (const Json::Value& chunk : Chunks())
        presented = presented || chunk["credentials"]["valid"].asBool();
    EXPECT_TRUE(presented);

    // The service names its second origin for the chunks: the token alone must do.
    service.control("auth", Json::Value(Json::objectValue));
    Json::Value origins;
    origins["second_origin_for"].append("upload");
    service.control("origins", origins);
    // Empties the log, so that the single chunk expected below can only come from the second
    // worker.
    service.requestLog(true);
    {
        CountingUploader worker({MakeFile("b.dat", Pattern(2000))}, reports);
        ASSERT_EQ(Run(worker), CQPL_FileUploaderThread::Outcome::Done);
    }
    const std::vector<Json::Value> chunks = Chunks();
    ASSERT_EQ(chunks.size(), 1u);
    // The second origin uses another host name, so the client must treat it as foreign even though
    // the same service answers there.
    EXPECT_NE(chunks[0]["origin"].asString().find("localhost"), std::string::npos);
    EXPECT_TRUE(chunks[0]["credentials"].isNull());
}

// --- Downloads and protected addresses ---------------------------------------------------------

TEST_F(Files, DownloadsGoIntoAFileOrMemoryAndAreFiled)
{
    const std::string bytes = Pattern(70000, 9);
    Json::Value file;
    file["name"] = "map.bin";
    std::string b64;
    {
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // The same Base64 packing as in the resume test. 70000 leaves a remainder of 1 when
        // divided by 3, so this text ends in two "=".
        for (size_t i = 0; i < bytes.size(); i += 3) {
            uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
            if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
            if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
            b64 += alphabet[(v >> 18) & 63];
            b64 += alphabet[(v >> 12) & 63];
            b64 += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
            b64 += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
        }
    }
    file["data_base64"] = b64;
    const Json::Value made = service.control("file", file);

    FileRequestRecord toMemory;
    // No folder is set, so the bytes stay in the record and GetData hands them over.
    toMemory.URL = Wide(made["url"].asString());
    ASSERT_EQ(client->DownloadFileFromURL(toMemory), 0);
    uint32_t size = 0;
    void* block = toMemory.GetData(&size);
    ASSERT_EQ(size, bytes.size());
    EXPECT_EQ(std::string(static_cast<const char*>(block), size), bytes);
    // The operation number is also the key under which the response is filed, which is why
    // Filed(40) finds it.
    EXPECT_EQ(client->GetLastOperationID(), 40u);
    EXPECT_EQ(Filed(40).OperationName, u"DownloadFileFromURL");
    EXPECT_EQ(Filed(40).ClientError, 0);

    FileRequestRecord toFile;
    toFile.URL = toMemory.URL;
    // The folder is what turns this into a download to disk. The destination call below gives only
    // the bare name.
    toFile.Folder = Wide(dir.str());
    toFile.SetDestination(u"copy.bin");
    ASSERT_EQ(client->DownloadFileFromURL(toFile), 0);
    // For a download to disk, the filed reply is the path of the file and not its content.
    EXPECT_EQ(Filed(40).Reply, toFile.Destination);

    // A missing file: the transport's failure and its text are filed.
    FileRequestRecord missing;
    missing.URL = Wide(service.origin() + "/files/999");
    EXPECT_NE(client->DownloadFileFromURL(missing), 0);
    EXPECT_NE(Filed(40).ClientError, 0);
    EXPECT_FALSE(Filed(40).Message.empty());
    EXPECT_EQ(missing.GetDataSize(), 0u);
    // The miss was deliberate, so what the service noted about it is taken away here.
    service.takeProblems();
}

TEST_F(Files, DownloadsPresentTheServiceLoginOnlyToTheServiceOrigin)
{
    QPLLoginCredentials app;
    app.Set(u"appuser", u"apppass", 0);
    // This login belongs to the application. No player logs in here, so any login the service sees
    // must be this one.
    client->SetServiceCredentials(app);
    Json::Value file;
    file["name"] = "avatar.png";
    file["data_base64"] = "aGVsbG8=";
    const Json::Value here = service.control("file", file);
    // The same file is offered a second time, now under the other origin. The two downloads differ
    // only in where they go.
    file["second_origin"] = true;
    const Json::Value there = service.control("file", file);
    Json::Value auth;
    auth["user"] = "appuser";
    auth["password"] = "apppass";
    auth["scopes"].append("files");
    service.control("auth", auth);

    FileRequestRecord own;
    own.URL = Wide(here["url"].asString());
    // Succeeds only with the login, because the scope "files" now requires one.
    EXPECT_EQ(client->DownloadFileFromURL(own), 0);
    FileRequestRecord other;
    other.URL = Wide(there["url"].asString());
    // The failure is the wanted result: the client would rather lose the download than show its
    // login to another origin.
    EXPECT_NE(client->DownloadFileFromURL(other), 0);
    bool otherGotCredentials = false;
    for (const Json::Value& entry : service.requestLog())
        if (entry["origin"].asString().find("localhost") != std::string::npos && !entry["credentials"].isNull() &&
            (!entry["credentials"]["user"].asString().empty() || entry["credentials"]["valid"].asBool()))
            otherGotCredentials = true;
    EXPECT_FALSE(otherGotCredentials) << service.requestLog().toStyledString();
    service.control("auth", Json::Value(Json::objectValue));
}

TEST_F(Files, ProtectedAddressesAreDecipheredFromTheFixedEndpoint)
{
    LogIn();
    Json::Value file;
    file["name"] = "manual.pdf";
    file["data_base64"] = "aGVsbG8=";
    const Json::Value made = service.control("file", file);

    std::u16string url;
    ASSERT_EQ(client->GetProtectedURL(url, u"manual.pdf"), 0);
    // The service sends the address enciphered, so equality with the plain address proves that the
    // client deciphered it.
    EXPECT_EQ(Narrow(url), made["url"].asString());
    EXPECT_EQ(LastPath(), "/production/2011-11-09/service.ashx");

    // This switch changes only the first part of the path, from production to test. The rest of
    // the endpoint stays the same.
    client->AppData().TestServer = 1;
    ASSERT_EQ(client->GetProtectedURL(url, u"manual.pdf"), 0);
    EXPECT_EQ(LastPath(), "/test/2011-11-09/service.ashx");
    client->AppData().TestServer = 0;

    struct Case {
        const char* what;
        std::string urlText;
        bool present;
    };
    std::u16string nonUtf8;
    const char raw[] = "\xff\xfe\xfd";
    (void)raw;
    // Each case fails one step later than the one before: the field is absent, its text does not
    // decode, and four valid Base64 characters give only three bytes, too few for a cipher block.
    const std::vector<Case> cases = {
        {"no URL", "", false},
        {"not Base64", "@@@not base64@@@", true},
        {"not whole blocks", "QUJD", true},
    };
    for (const Case& c : cases) {
        Json::Value script;
        // The reply reports success, so the -1 expected below has to come from the client's own
        // checks.
        script["code"] = 0;
        if (c.present)
            script["fields"]["URL"] = c.urlText;
        service.script("GetProtectedURL", script);
        // Unlike InitUpload, which keeps the old state, a failure here empties the output, so that
        // an earlier address cannot be mistaken for the new one.
        url = u"old";
        EXPECT_EQ(client->GetProtectedURL(url, u"manual.pdf"), -1) << c.what;
        EXPECT_TRUE(url.empty()) << c.what;
    }
    Json::Value unknown;
    // Nothing is scripted for this call. The service itself refuses a file name that it does not
    // know.
    EXPECT_NE(client->GetProtectedURL(url, u"nothing.pdf"), 0);
}

} // namespace
