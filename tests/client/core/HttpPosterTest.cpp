// CHttpPoster against the HTTPS test service: posts and downloads, progress, status texts,
// authentication passes, time-outs and failures with their codes, bounds on hostile replies.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "HttpPosterSupport.h"
#include "client/core/CHttpPoster.h"
#include "client/core/HttpTexts.h"
#include "platform/http/HttpText.h"
#include "platform/http/WinInet.h"
#include "support/TempDir.h"

using httptest::Wide;

namespace {

// Drives CHttpPoster against a local HTTPS service whose faults and scripted replies are set
// through a control channel, then checks the returned code, the reply or status text, and what the
// service logged. A result of 0 means success; otherwise the text argument carries a message for
// the failure. The poster's CA file, time-out and size limit are static, so the fixture sets them
// up before a test and puts the limits back afterwards. The last test needs plain HTTP and brings
// a small socket listener of its own.
constexpr uint32_t kFail = CHttpPoster::kStatusFailure;

// Binds to port 0 so that the system picks a free port, reads the number back and closes the
// socket again. Nothing listens there afterwards, so a connection is refused. The port is free
// just for the moment, so ask for it right before use.
int ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

std::string Narrow(const std::u16string& text)
{
    return bxhttp::ToUtf8(text.c_str(), text.size());
}

// Collects 6 bits per character and emits a byte once 8 are there. For "TQ==", T is 19 and Q is
// 16: 19 * 64 + 16 = 1232 with 12 bits, and 1232 >> 4 = 77, which is 'M'. The 4 bits left over are
// dropped.
std::string Base64Decode(const std::string& text)
{
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : text) {
        int d = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
              : c == '+' ? 62 : c == '/' ? 63 : -1;
        // Skips padding, line breaks and other characters outside the alphabet.
        if (d < 0)
            continue;
        // Old bits are shifted out of the top of v. That is harmless, as it is unsigned and the
        // mask below takes just the 8 newest whole bits.
        v = (v << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return out;
}

struct Progress {
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    // Counts calls from 0: with 1 the first call is answered 1 and the second 0. The default of -1
    // lets a download run to its end.
    int stopAfter = -1;      // answer 0 on that call
};
// The callback has no parameter for a context, so it finds its record here. Being thread_local,
// the pointer must be set on the thread that runs the callback, and before the download starts.
thread_local Progress* g_progress = nullptr;

int RecordProgress(uint32_t received, uint32_t expected, double, int)
{
    g_progress->calls.emplace_back(received, expected);
    // The call is recorded before this comparison, so the size already includes it.
    return g_progress->stopAfter >= 0 && static_cast<int>(g_progress->calls.size()) > g_progress->stopAfter ? 0 : 1;
}

class HttpPoster : public ::testing::Test {
protected:
    // Runs once, ahead of the suite's first request, because the transport's proxy choice lasts
    // for the whole process.
    static void SetUpTestSuite() { httptest::WithoutProxies(); }

    void SetUp() override
    {
        ASSERT_TRUE(service.running()) << service.why();
        CHttpPoster::SetCaFile(service.caFile().string());
        CHttpPoster::SetTimeoutMs(15000);
    }
    void TearDown() override
    {
        // These settings are static and would otherwise carry over into the next test, such as the
        // 700 ms used for the time-out case.
        CHttpPoster::SetTimeoutMs(30000);
        CHttpPoster::SetMaxReplyBytes(0);
    }

    std::u16string Url() const { return Wide(service.serviceUrl()); }
    CHttpPoster Poster(const std::u16string& url, const std::u16string& user = u"", const std::u16string& password = u"")
    {
        return CHttpPoster(u"Ballotrix test", url, user, password);
    }
    Json::Value SeedUnicode()
    {
        Json::Value account;
        // The texts mix characters of two, three and four bytes in UTF-8; the emoji takes two
        // units in UTF-16. Errors in either direction of the conversion therefore show.
        account["login"] = "zoë";
        account["password"] = "pässwörd 東京";
        account["username"] = "Zoë Ünicode 東京 😀";
        Json::Value seed;
        seed["accounts"].append(account);
        return service.control("seed", seed);
    }

    bxtest::WebService service;
};

} // namespace

TEST_F(HttpPoster, PostTextCarriesUnicodeBothWays)
{
    SeedUnicode();
    std::u16string request = Wide(httptest::LoginDocument("zoë", "pässwörd 東京"));
    std::u16string reply;
    CHttpPoster poster = Poster(Url());
    EXPECT_EQ(poster.GetPort(), service.port());
    ASSERT_EQ(poster.PostText(request, reply), 0u) << Narrow(reply);
    EXPECT_NE(reply.find(u"<ResponseCode>0</ResponseCode>"), std::u16string::npos) << Narrow(reply);
    EXPECT_NE(reply.find(u"Zoë Ünicode 東京 😀"), std::u16string::npos) << Narrow(reply);
    // Read before the second post, as exactly one request is expected. The service logs the raw
    // body in Base64, so the comparison is byte for byte.
    Json::Value log = service.requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(Base64Decode(log[0]["body_base64"].asString()), httptest::LoginDocument("zoë", "pässwörd 東京"));
    EXPECT_EQ(log[0]["path"].asString(), "/production/2011-11-09/service.ashx");

    // PostString takes and returns UTF-8, so the same document goes out without a wide copy on the
    // caller's side.
    std::string narrowReply;
    ASSERT_EQ(Poster(Url()).PostString(httptest::LoginDocument("zoë", "pässwörd 東京"), narrowReply), 0u);
    EXPECT_NE(narrowReply.find("Zoë Ünicode 東京 😀"), std::string::npos);
}

TEST_F(HttpPoster, PostBytesSendsTheUploadHeaderBlockExactly)
{
    Json::Value open;
    open["name"] = "chunk.bin";
    open["size"] = 10;
    Json::Value upload = service.control("upload", open);
    const std::string token = upload["token"].asString();
    // One header per line, separated by a bare line feed. Range, length and MD5 describe the ten
    // bytes posted below, so a change to the body means changing these too.
    const std::u16string headers = u"UserAgent: Ballotrix test\nContent-Range: bytes 0-9/10\nMethod: NCISUpload\nToken: "
                                   + Wide(token)
                                   + u"\nMD5: 781E5E245D69B566979B86E28D23F2C7\nContent-Type: application/octet-stream\n"
                                     u"Content-Length: 10";
    std::u16string reply;
    ASSERT_EQ(Poster(Wide(upload["url"].asString())).PostBytes(headers, "0123456789", 10, reply), 0u) << Narrow(reply);
    EXPECT_NE(reply.find(u"<Code>0</Code>"), std::u16string::npos) << Narrow(reply);
    Json::Value log = service.requestLog();
    ASSERT_EQ(log.size(), 1u);
    std::vector<std::string> sent;
    // Host and User-Agent are left out because they are not part of the block passed in.
    // "UserAgent" without the hyphen is a different header and stays in the comparison, which also
    // checks the order.
    for (const Json::Value& h : log[0]["headers"])
        if (h[0].asString() != "Host" && h[0].asString() != "User-Agent")
            sent.push_back(h[0].asString() + ": " + h[1].asString());
    std::vector<std::string> expected = {"UserAgent: Ballotrix test", "Content-Range: bytes 0-9/10", "Method: NCISUpload",
                                         "Token: " + token, "MD5: 781E5E245D69B566979B86E28D23F2C7",
                                         "Content-Type: application/octet-stream", "Content-Length: 10"};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(Base64Decode(log[0]["body_base64"].asString()), "0123456789");
}

TEST_F(HttpPoster, DownloadsReportProgressAndFillThePoolBlock)
{
    std::string data;
    // Adds numbered lines until at least 700000 bytes are there. As the lines differ, a lost or
    // swapped piece would break the comparison, and the size gives more than one progress call.
    for (int i = 0; data.size() < 700000; ++i)
        data += std::to_string(i * 7919) + "\n";
    const std::u16string url = Wide(httptest::ServeFile(service, data));

    Progress progress;
    g_progress = &progress;
    CHttpPoster poster = Poster(url);
    poster.SetProgressCallback(RecordProgress);
    void* block = nullptr;
    uint32_t length = 0;
    std::u16string status;
    ASSERT_EQ(poster.DownloadToMemory(&block, &length, status), 0u) << Narrow(status);
    ASSERT_EQ(length, data.size());
    EXPECT_EQ(std::string(static_cast<char*>(block), length), data);
    // The block belongs to the caller after a successful download and goes back through the
    // poster's own release function.
    CHttpPoster::FreeDownloadedBlock(block);
    ASSERT_GE(progress.calls.size(), 2u);
    // The first call comes with nothing received yet, the last one with the full size.
    EXPECT_EQ(progress.calls.front(), std::make_pair(0u, static_cast<uint32_t>(data.size())));
    EXPECT_EQ(progress.calls.back(), std::make_pair(static_cast<uint32_t>(data.size()), static_cast<uint32_t>(data.size())));

    // Without Content-Length the body is read to its end, with 1 MiB expected.
    service.fault("files", "no_length");
    // Clears the recorded calls in place, so g_progress still points at the same object.
    progress = {};
    bxtest::TempDir dir;
    const std::string file = (dir.path() / "download.bin").string();
    ASSERT_EQ(poster.DownloadToFile(Wide(file), status), 0u) << Narrow(status);
    EXPECT_EQ(progress.calls.front(), std::make_pair(0u, 1048576u));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), data);

    // A callback answering 0 stops with E_ABORT.
    progress = {};
    progress.stopAfter = 1;
    // The pointer still holds the address of the block freed above. Setting it to null lets the
    // check below show that an aborted download hands out nothing.
    block = nullptr;
    EXPECT_EQ(poster.DownloadToMemory(&block, &length, status), CHttpPoster::kAborted);
    EXPECT_EQ(block, nullptr);
    // progress is a local, so the global pointer must not outlive it.
    g_progress = nullptr;
    service.takeProblems();   // the service's writes after the client left are recorded as errors
}

TEST_F(HttpPoster, EmptyBodiesAndUnwritableFiles)
{
    const std::u16string url = Wide(httptest::ServeFile(service, "fresh"));
    bxtest::TempDir dir;
    const std::string file = (dir.path() / "old.bin").string();
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the download opens the file.
    std::ofstream(file) << "old contents";
    std::u16string status;
    service.fault("files", "empty_200");
    ASSERT_EQ(Poster(url).DownloadToFile(Wide(file), status), 0u);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "") << "an old file must not pass as the download";
    // The folders in between do not exist, so the file cannot be created, and that has a code of
    // its own.
    EXPECT_EQ(Poster(url).DownloadToFile(Wide((dir.path() / "no" / "such" / "folder.bin").string()), status),
              CHttpPoster::kCannotWrite);

    // Starts with text in it to show that an empty reply replaces the old value and still counts
    // as success.
    std::u16string reply = u"stale";
    service.script("Login", [] { Json::Value s; s["body"] = ""; return s; }());
    EXPECT_EQ(Poster(Url()).PostText(Wide(httptest::LoginDocument("a", "b")), reply), 0u);
    EXPECT_EQ(reply, u"");
}

TEST_F(HttpPoster, OnlyStatus200Succeeds)
{
    const std::string document = httptest::LoginDocument("a", "b");
    struct Case {
        int status;
        const char16_t* text;
    } cases[] = {
        {500, u"The server encountered an unexpected condition that prevented it from fulfilling the request."},
        {404, u"The server has not found anything that matches the requested URL."},
        {503, u"The service is temporarily overloaded."},
    };
    // A status other than 200 gives the common failure code, and the caller receives the built-in
    // sentence for that status instead of a body.
    for (const Case& c : cases) {
        Json::Value options;
        options["status"] = c.status;
        service.fault("Login", "status", options);
        std::u16string reply;
        EXPECT_EQ(Poster(Url()).PostText(Wide(document), reply), kFail) << c.status;
        EXPECT_EQ(reply, c.text);
    }
}

TEST_F(HttpPoster, ChallengesAreAnsweredNtlmFirstThenBasic)
{
    Json::Value auth;
    auth["user"] = "app-id";
    auth["password"] = "app-secret";
    auth["scopes"].append("service");
    auth["offer"].append("NTLM");
    auth["offer"].append("Basic");
    service.control("auth", auth);
    const std::u16string request = Wide(httptest::LoginDocument("nobody", "x"));

    std::u16string reply;
    ASSERT_EQ(Poster(Url(), u"app-id", u"app-secret").PostText(request, reply), 0u) << Narrow(reply);
    EXPECT_NE(reply.find(u"<ResponseCode>5001</ResponseCode>"), std::u16string::npos) << Narrow(reply);
    std::vector<std::string> schemes;
    for (const Json::Value& entry : service.requestLog(true))
        schemes.push_back(entry["credentials"].isNull() ? "none" : entry["credentials"]["scheme"].asString());
    // At least three and not exactly three, because an NTLM exchange can take more than one
    // message before the client turns to Basic. The first request goes out without credentials.
    ASSERT_GE(schemes.size(), 3u);
    EXPECT_EQ(schemes.front(), "none");
    EXPECT_EQ(schemes[1], "NTLM");
    EXPECT_EQ(schemes.back(), "Basic");

    // Wrong credentials: a login failure, never an empty reply.
    EXPECT_EQ(Poster(Url(), u"app-id", u"wrong").PostText(request, reply), 12015u);
    EXPECT_EQ(reply, u"The login attempt failed.");
    service.requestLog(true);
}

TEST_F(HttpPoster, TransportFailuresCarryTheirWinHttpCodes)
{
    const std::u16string request = Wide(httptest::LoginDocument("a", "b"));
    std::u16string reply;
    // The service holds its headers back for 3 seconds, well past these 700 ms, so the time-out is
    // certain to come first.
    CHttpPoster::SetTimeoutMs(700);
    Json::Value delay;
    delay["seconds"] = 3;
    service.fault("Login", "delay_headers", delay);
    EXPECT_EQ(Poster(Url()).PostText(request, reply), 12002u);
    EXPECT_EQ(reply, u"The request has timed out.");

    // Raised again so that the following failures end with their own codes and not with a
    // time-out.
    CHttpPoster::SetTimeoutMs(5000);
    // The .invalid domain is reserved and does not resolve, so this does not depend on a real
    // host.
    EXPECT_EQ(Poster(u"https://no-such-host.invalid/service.ashx").PostText(request, reply), 12007u);
    EXPECT_EQ(reply, u"The server name cannot be resolved.");
    EXPECT_EQ(Poster(u"https://127.0.0.1:" + Wide(std::to_string(ClosedPort())) + u"/x").PostText(request, reply), 12029u);
    EXPECT_EQ(reply, u"Connection to the server failed.");
    EXPECT_EQ(Poster(u"gopher://127.0.0.1/").PostText(request, reply), 12006u);

    Json::Value toHttp;
    // Leads from https to http, which the transport must refuse with 12156 instead of following.
    toHttp["location"] = "http://127.0.0.1:" + std::to_string(service.port()) + "/production/2011-11-09/service.ashx";
    service.fault("Login", "redirect", toHttp);
    EXPECT_EQ(Poster(Url()).PostText(request, reply), 12156u);
    Json::Value flood;
    flood["lines"] = 2000;
    service.fault("Login", "header_flood", flood);
    EXPECT_EQ(Poster(Url()).PostText(request, reply), 12181u);
    service.fault("Login", "close_mid_reply");
    EXPECT_EQ(Poster(Url()).PostText(request, reply), 12030u);
    service.takeProblems();
    service.requestLog(true);
}

TEST_F(HttpPoster, CertificatesOfAnotherNameFailBeforeAnythingIsSent)
{
    bxtest::WebService other(bxtest::WebService::Certificate::OtherName);
    ASSERT_TRUE(other.running()) << other.why();
    std::u16string reply;
    // The other service answers on loopback under a name its certificate does not carry.
    std::u16string url = u"https://127.0.0.1:" + Wide(std::to_string(other.port())) + u"/production/2011-11-09/service.ashx";
    EXPECT_EQ(Poster(url, u"app", u"secret").PostText(Wide(httptest::LoginDocument("a", "b")), reply), 12175u);
    // The empty log is the real point: the handshake fails before the request is written, so
    // neither the document nor the credentials reach the other service.
    EXPECT_EQ(other.requestLog().size(), 0u);
}

TEST_F(HttpPoster, RepliesOverTheLimitAllocateNoMoreThanIt)
{
    CHttpPoster::SetMaxReplyBytes(1 << 20);
    const std::u16string url = Wide(httptest::ServeFile(service, "x"));
    Json::Value huge;
    // 2^32 is one more than a 32-bit length can hold. Cut to 32 bits it would become 0 and slip
    // under the 1 MiB limit.
    huge["size"] = 4294967296.0;
    service.fault("files", "huge", huge);
    void* block = nullptr;
    uint32_t length = 0;
    std::u16string status;
    EXPECT_EQ(Poster(url).DownloadToMemory(&block, &length, status), 12184u);
    EXPECT_EQ(block, nullptr);
    service.fault("files", "endless");
    EXPECT_EQ(Poster(url).DownloadToMemory(&block, &length, status), 12184u);
    EXPECT_EQ(status, u"The response exceeded an internal size limit.");
    EXPECT_EQ(block, nullptr);
    service.takeProblems();
}

TEST_F(HttpPoster, InvalidUtf8BecomesReplacementCharacters)
{
    Json::Value script;
    // The length is 12: 3 for "ok ", 2 stray bytes, 5 for " end " and 2 more. ff and fe cannot
    // begin a character and give one replacement each; e6 9d is the start of a three-byte
    // character cut short and gives a single one.
    script["body_base64"] = httptest::Base64(std::string("ok \xff\xfe end \xe6\x9d", 12));
    service.script("Login", script);
    std::u16string reply;
    ASSERT_EQ(Poster(Url()).PostText(Wide(httptest::LoginDocument("a", "b")), reply), 0u);
    EXPECT_EQ(reply, u"ok \uFFFD\uFFFD end \uFFFD");
}

TEST_F(HttpPoster, AbortFromAnotherThreadEndsTheExchange)
{
    Json::Value delay;
    // The delay and the fixture's 15 second time-out both lie beyond the 5 seconds allowed below,
    // so a quick return can come from the abort alone.
    delay["seconds"] = 10;
    service.fault("Login", "delay_headers", delay);
    CHttpPoster poster = Poster(Url());
    // The thread uses the poster by reference, so it is joined before the poster goes out of
    // scope.
    std::thread aborter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        poster.Abort();
    });
    std::u16string reply;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(poster.PostText(Wide(httptest::LoginDocument("a", "b")), reply), 12017u);
    aborter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(poster.PostText(u"later", reply), 12017u) << "an aborted object stays aborted";
    service.takeProblems();
    service.requestLog(true);
}

TEST_F(HttpPoster, ConnectionCheckReachesTheRunningService)
{
    // A bound for the check's own wait, separate from the time-out set on CHttpPoster.
    BxHttpSetConnectionCheckTimeout(3000);
    EXPECT_TRUE(InternetCheckConnectionW(Wide(service.origin() + "/").c_str(), FLAG_ICC_FORCE_CONNECTION, 0));
    // Same host and form of address, but nothing listens on the port, so the answer has to come
    // from a real connection attempt.
    std::u16string closed = u"https://127.0.0.1:" + Wide(std::to_string(ClosedPort())) + u"/";
    EXPECT_FALSE(InternetCheckConnectionW(closed.c_str(), FLAG_ICC_FORCE_CONNECTION, 0));
    service.takeProblems();
}

TEST(HttpTexts, BuiltInTextsOfCodesAndStatuses)
{
    struct Case {
        uint32_t code;
        const char16_t* text;
    } errors[] = {
        {12002, u"The request has timed out."},
        {12007, u"The server name cannot be resolved."},
        {12029, u"Connection to the server failed."},
        {12152, u"The server response cannot be parsed."},
        {12183, u"Overflow condition wass encountered in the course of parsing chunked encoding."},
        {99999, u"WinHTTP function returned error code 99999"},
    };
    // The last entry, 99999, has no text of its own and gets a sentence built around the number.
    for (const Case& c : errors) {
        std::u16string text;
        GetWinHttpErrorText(c.code, text);
        EXPECT_EQ(text, c.text) << c.code;
    }
    // A status without a text leaves the caller's string alone, so it needs a sensible value
    // beforehand.
    std::u16string text = u"unchanged";
    GetHttpStatusText(999, text);
    EXPECT_EQ(text, u"unchanged");
    GetHttpStatusText(404, text);
    EXPECT_EQ(text, u"The server has not found anything that matches the requested URL.");
    // A Windows code: the system's own text when it has one.
    GetWinHttpErrorText(8, text);
    EXPECT_FALSE(text.empty());
    // The message must come without a line break, as it is used as a single line of text.
    EXPECT_EQ(text.find(u"\r\n"), std::u16string::npos);
}

namespace {

// A plain-HTTP listener that answers every request with 401 (offering Basic) and keeps what it got.
class PlainChallenger {
public:
    // Binds to a port chosen by the system and listens before the thread starts, so a client can
    // connect as soon as the constructor returns. The thread serves one connection at a time.
    PlainChallenger()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listen, 4);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                int client = accept(m_listen, nullptr, nullptr);
                // Accept fails once the destructor has shut the listener down, and that ends the
                // thread.
                if (client < 0)
                    return;
                std::string head;
                char buffer[4096];
                // A head may arrive in several pieces, so reading goes on to the blank line that
                // ends it. If the client leaves early, what came so far is kept.
                while (head.find("\r\n\r\n") == std::string::npos) {
                    ssize_t got = recv(client, buffer, sizeof buffer, 0);
                    if (got <= 0)
                        break;
                    head.append(buffer, static_cast<size_t>(got));
                }
                {
                    // The head is stored before the answer is sent. Once the client has seen the
                    // 401, heads() already includes its request and the test needs no waiting.
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_heads.push_back(head);
                }
                const char* reply = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                                    "Content-Length: 0\r\nConnection: close\r\n\r\n";
                // MSG_NOSIGNAL keeps a client that has already left from ending the test program
                // with SIGPIPE.
                send(client, reply, std::strlen(reply), MSG_NOSIGNAL);
                close(client);
            }
        });
    }
    ~PlainChallenger()
    {
        // Shutdown wakes the thread blocked in accept, which closing the descriptor alone need not
        // do. The join comes last, so the members outlive the thread's use of them.
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        m_thread.join();
    }
    int port() const { return m_port; }
    // Returns a copy made under the lock, as the thread may add another head at any time.
    std::vector<std::string> heads()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_heads;
    }

private:
    int m_listen = -1;
    int m_port = 0;
    std::mutex m_lock;
    std::vector<std::string> m_heads;
    std::thread m_thread;
};

} // namespace

TEST(HttpPosterPlain, CredentialsNeverGoOutOverPlainHttp)
{
    // This test does not use the HttpPoster fixture, so it clears the proxy variables itself.
    httptest::WithoutProxies();
    PlainChallenger server;
    CHttpPoster poster(u"agent", u"http://127.0.0.1:" + Wide(std::to_string(server.port())) + u"/service", u"app",
                       u"secret");
    std::u16string reply;
    EXPECT_EQ(poster.PostText(u"<x/>", reply), 12015u);
    EXPECT_EQ(reply, u"The login attempt failed.");
    std::vector<std::string> heads = server.heads();
    // Exactly one request: the offer of Basic is not taken up although the poster has a user and
    // password. The caller sees the same login failure as with wrong credentials.
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].find("Authorization"), std::string::npos) << heads[0];
}
