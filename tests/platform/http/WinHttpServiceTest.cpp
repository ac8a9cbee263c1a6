// The WinHTTP layer against the HTTPS test service: headers sent exactly, status and raw headers,
// authentication schemes, bounded chunked reading, time-outs, cancellation and hostile replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/http/WinHttp.h"
#include "platform/win32/Errors.h"
#include "support/WebService.h"

namespace {

// Turns each byte into one UTF-16 unit, which is correct for ASCII. The hosts, numbers and file
// paths passed through it here are all ASCII.
std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits, padding the last group with
// '='. "Man" gives "TWFu", "Ma" gives "TWE=" and "M" gives "TQ==".
std::string Base64(const std::string& data)
{
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Adding to i instead of subtracting from the unsigned size keeps the test right for data
    // shorter than two bytes.
    for (; i + 2 < data.size(); i += 3) {
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and spoil the bits of its neighbours.
        unsigned v = (static_cast<unsigned char>(data[i]) << 16) | (static_cast<unsigned char>(data[i + 1]) << 8)
                     | static_cast<unsigned char>(data[i + 2]);
        for (int k = 18; k >= 0; k -= 6)
            out += table[(v >> k) & 63];
    }
    // One or two bytes are left over here. Empty data, or a length divisible by three, skips this
    // and gets no padding.
    if (i < data.size()) {
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size())
            v |= static_cast<unsigned char>(data[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < data.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// An error of zero means the whole exchange succeeded. After a failed read, status, rawHeaders and
// the part of the body already received are still filled in, and failedAt names the call that gave
// up.
struct Outcome {
    DWORD error = 0;              // the first failure's code
    const char* failedAt = "";
    DWORD status = 0;
    std::u16string rawHeaders;
    std::string body;
};

// The defaults describe a plain GET on loopback, but port stays 0 until the caller sets it. A
// credentialScheme of 0 sends no credentials, and timeoutMs is applied to each of the four phases
// separately.
struct Exchange {
    std::string host = "127.0.0.1";
    int port = 0;
    std::u16string verb = u"GET";
    std::u16string path = u"/";
    std::u16string headers;
    std::string body;
    int timeoutMs = 15000;
    DWORD readSize = 1000;
    DWORD credentialScheme = 0;
    std::u16string user, password;
};

// One exchange through the layer: open, connect, request, send, receive, query, read all.
Outcome RunExchange(const Exchange& x, HINTERNET* sessionOut = nullptr)
{
    Outcome o;
    HINTERNET session = WinHttpOpen(u"bx-test", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
    if (sessionOut)
        *sessionOut = session;
    WinHttpSetTimeouts(session, x.timeoutMs, x.timeoutMs, x.timeoutMs, x.timeoutMs);
    HINTERNET connect = WinHttpConnect(session, Wide(x.host).c_str(), static_cast<INTERNET_PORT>(x.port), 0);
    HINTERNET request = WinHttpOpenRequest(connect, x.verb.c_str(), x.path.c_str(), nullptr, nullptr, nullptr,
                                           WINHTTP_FLAG_SECURE | WINHTTP_FLAG_REFRESH);
    // Must be called straight after the failing call: a later call, the closing of the handles
    // included, could replace the thread's last error.
    auto fail = [&](const char* where) {
        o.error = GetLastError();
        o.failedAt = where;
    };
    if (x.credentialScheme)
        WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_SERVER, x.credentialScheme, x.user.c_str(), x.password.c_str(), nullptr);
    // The total length equals the length of the data passed here, so the whole body goes out with
    // this call and no separate write follows. The cast is needed because the API takes a
    // non-const pointer, and empty headers are passed as null.
    if (!WinHttpSendRequest(request, x.headers.empty() ? nullptr : x.headers.c_str(), static_cast<DWORD>(x.headers.size()),
                            const_cast<char*>(x.body.data()), static_cast<DWORD>(x.body.size()),
                            static_cast<DWORD>(x.body.size()), 0)) {
        fail("send");
    } else if (!WinHttpReceiveResponse(request, nullptr)) {
        fail("receive");
    } else {
        DWORD size = sizeof o.status;
        WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &o.status, &size, nullptr);
        // The first query has no buffer and fails on purpose to learn the size. Sizes are in
        // bytes, so they are halved for 16-bit characters. The first size includes the terminator
        // and the second does not, so the second resize cuts it off.
        size = 0;
        WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size, nullptr);
        o.rawHeaders.resize(size / 2);
        if (WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, o.rawHeaders.data(), &size, nullptr))
            o.rawHeaders.resize(size / 2);
        std::string chunk(x.readSize, '\0');
        for (;;) {
            DWORD read = 0;
            if (!WinHttpReadData(request, chunk.data(), x.readSize, &read)) {
                fail("read");
                break;
            }
            // A successful read of zero bytes is the end of the body, whereas a lost connection is
            // reported by a failed read above.
            if (read == 0)
                break;
            // The count decides what is appended, because a read may fill less than the chunk and
            // the data may contain zero bytes.
            o.body.append(chunk.data(), read);
        }
    }
    // Handles are closed from the innermost outwards, on the failing paths too.
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connect);
    WinHttpCloseHandle(session);
    return o;
}

// Each test gets a service of its own, so request logs and injected faults do not carry over from
// one test to the next.
class WinHttpService : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.running()) << service.why();
        // The setting belongs to no session handle, and the certificates test points it elsewhere,
        // so it is made anew before each test.
        BxHttpSetCaFile(service.caFile().c_str());
    }

    // A file the service serves; its path.
    std::u16string File(const std::string& data)
    {
        // The service takes the content as Base64 inside JSON, which lets it hold arbitrary bytes,
        // and answers with the number that forms the path.
        Json::Value body;
        body["name"] = "data.bin";
        body["data_base64"] = Base64(data);
        return u"/files/" + Wide(std::to_string(service.control("file", body)["file_id"].asInt()));
    }

    // Fills in what varies between tests. Callers change the returned value, such as its headers
    // or time-out, before running it.
    Exchange Get(const std::u16string& path)
    {
        Exchange x;
        x.port = service.port();
        x.path = path;
        return x;
    }

    bxtest::WebService service;
};

} // namespace

TEST_F(WinHttpService, HeadersGoOutExactlyAndTheBodyIsReadInChunks)
{
    std::string data;
    // Builds a little over 3 MB of counting text. A lost, repeated or swapped chunk changes it,
    // which a run of one character would hide, and with 1000-byte reads it takes more than 3000
    // rounds.
    for (int i = 0; data.size() < (3u << 20); ++i)
        data += std::to_string(i) + ",";
    Exchange x = Get(File(data));
    // The lines end in a bare newline, a full CRLF and nothing at all, and all three headers must
    // still arrive separately. "UserAgent" without a hyphen is a header of its own and must not be
    // merged with the real "User-Agent".
    x.headers = u"X-One: 1\nX-Two: two words\r\nUserAgent: agent";
    Outcome o = RunExchange(x);
    ASSERT_EQ(o.error, 0u) << o.failedAt;
    EXPECT_EQ(o.status, 200u);
    EXPECT_EQ(o.rawHeaders.rfind(u"HTTP/1.1 200", 0), 0u);
    EXPECT_NE(o.rawHeaders.find(u"\r\nContent-Length: " + Wide(std::to_string(data.size())) + u"\r\n"), std::u16string::npos);
    // The raw headers end with the empty line that closes them, which also shows that no
    // terminator was left in the string.
    EXPECT_EQ(o.rawHeaders.substr(o.rawHeaders.size() - 4), u"\r\n\r\n");
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 3 MB. The sizes
    // are shown instead.
    EXPECT_TRUE(o.body == data) << o.body.size() << " of " << data.size();

    Json::Value log = service.requestLog();
    // One entry shows that the layer sent the request once, and that storing the file through
    // control is not logged as a request.
    ASSERT_EQ(log.size(), 1u);
    std::vector<std::string> names;
    for (const Json::Value& h : log[0]["headers"]) {
        names.push_back(h[0].asString());
        if (h[0].asString() == "X-Two")
            EXPECT_EQ(h[1].asString(), "two words");
    }
    // The caller gave none of these, so the layer must not add them by itself.
    for (const char* added : {"Content-Type", "Accept", "Expect"})
        EXPECT_EQ(std::count(names.begin(), names.end(), added), 0) << added;
    // A count of exactly one catches a header sent twice as well as a missing one. User-Agent and
    // Host are not among the caller's headers, so the layer has to supply them.
    for (const char* given : {"X-One", "X-Two", "UserAgent", "User-Agent", "Host"})
        EXPECT_EQ(std::count(names.begin(), names.end(), given), 1) << given;
}

TEST_F(WinHttpService, ChallengeSchemesAndCredentials)
{
    Json::Value auth;
    auth["user"] = "app";
    auth["password"] = "pa55";
    auth["scopes"].append("files");
    // The order of the offers matters: NTLM comes first, so it must be reported as the first
    // scheme, while the supported set combines both bits.
    auth["offer"].append("NTLM");
    auth["offer"].append("Basic");
    service.control("auth", auth);
    const std::u16string path = File("secret bytes");

    HINTERNET session = WinHttpOpen(u"bx-test", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
    HINTERNET connect = WinHttpConnect(session, u"127.0.0.1", static_cast<INTERNET_PORT>(service.port()), 0);
    HINTERNET request = WinHttpOpenRequest(connect, u"GET", path.c_str(), nullptr, nullptr, nullptr, WINHTTP_FLAG_SECURE);
    // Sent without credentials, this must still succeed as a call. A 401 is an ordinary reply
    // whose status is queried, not a transport error.
    ASSERT_TRUE(WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0));
    ASSERT_TRUE(WinHttpReceiveResponse(request, nullptr));
    DWORD status = 0, size = sizeof status;
    ASSERT_TRUE(WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status, &size, nullptr));
    EXPECT_EQ(status, 401u);
    // The target starts at 99 so that a call which leaves it unwritten is noticed.
    DWORD supported = 0, first = 0, target = 99;
    ASSERT_TRUE(WinHttpQueryAuthSchemes(request, &supported, &first, &target));
    EXPECT_EQ(supported, static_cast<DWORD>(WINHTTP_AUTH_SCHEME_NTLM | WINHTTP_AUTH_SCHEME_BASIC));
    EXPECT_EQ(first, static_cast<DWORD>(WINHTTP_AUTH_SCHEME_NTLM));
    EXPECT_EQ(target, static_cast<DWORD>(WINHTTP_AUTH_TARGET_SERVER));
    // The same request handle, sent again with credentials.
    ASSERT_TRUE(WinHttpSetCredentials(request, target, WINHTTP_AUTH_SCHEME_BASIC, u"app", u"pa55", nullptr));
    // The second send must discard the first reply, so that the status and body read afterwards
    // belong to the new one.
    ASSERT_TRUE(WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0));
    ASSERT_TRUE(WinHttpReceiveResponse(request, nullptr));
    // The size is both input and output, so it is set again before the buffer is reused.
    size = sizeof status;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status, &size, nullptr);
    EXPECT_EQ(status, 200u);
    char buffer[64];
    DWORD read = 0;
    // The 12 bytes fit easily in the buffer, and a single read is expected to deliver them all.
    ASSERT_TRUE(WinHttpReadData(request, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "secret bytes");
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connect);
    WinHttpCloseHandle(session);
}

TEST_F(WinHttpService, HostileRepliesFailWithTheirCodes)
{
    // The body is large so that a reply broken off in the middle still has much left to send.
    const std::u16string path = File(std::string(200000, 'z'));
    Json::Value flood, wide, badChunk, toHttp, loop;
    // The two floods reach different limits. 400 lines are too many by count, while 40 lines of
    // 4000 characters are few but come to about 160,000 characters.
    flood["lines"] = 400;
    wide["lines"] = 40;
    wide["width"] = 4000;
    badChunk["bad_size"] = true;
    // Leads from HTTPS to plain HTTP on the same port. The redirect must be refused, not followed
    // without encryption.
    toHttp["location"] = "http://127.0.0.1:" + std::to_string(service.port()) + "/files/1";
    // Points the file back at itself 50 times, so the layer has to give up on its own limit before
    // the redirects run out.
    loop["location"] = std::string(path.begin(), path.end());
    loop["count"] = 50;
    // Pairs an injected fault with the error code it must produce. Some kinds appear twice because
    // their options lead to different outcomes or to the same code by another route.
    struct Case {
        const char* kind;
        Json::Value options;
        DWORD error;
    } cases[] = {
        {"header_flood", flood, ERROR_WINHTTP_HEADER_COUNT_EXCEEDED},
        {"header_flood", wide, ERROR_WINHTTP_HEADER_SIZE_OVERFLOW},
        {"close_before_reply", Json::objectValue, ERROR_WINHTTP_CONNECTION_ERROR},
        {"close_mid_reply", Json::objectValue, ERROR_WINHTTP_CONNECTION_ERROR},
        {"false_length", Json::objectValue, ERROR_WINHTTP_CONNECTION_ERROR},
        {"chunked", badChunk, ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
        {"redirect", toHttp, ERROR_WINHTTP_REDIRECT_FAILED},
        {"redirect", loop, ERROR_WINHTTP_REDIRECT_FAILED},
    };
    for (const Case& c : cases) {
        service.fault("files", c.kind, c.options);
        Outcome o = RunExchange(Get(path));
        // Only the code is compared. The call in which it appears may differ from one fault to
        // another, so it is just shown in the message.
        EXPECT_EQ(o.error, c.error) << c.kind << " failed at " << o.failedAt;
        // Removes the fault before the next case, so that two of them cannot act on one request.
        service.control("clear");
    }
    service.takeProblems();   // the service's writes to a client that left are recorded as errors
}

TEST_F(WinHttpService, ReadsWithoutLengthToTheEnd)
{
    const std::string data(300000, 'n');
    const std::u16string path = File(data);
    // With no length given, the closing of the connection marks the end of the body and must count
    // as success. The false_length case above differs because a promised length was not met.
    service.fault("files", "no_length");
    Outcome o = RunExchange(Get(path));
    EXPECT_EQ(o.error, 0u) << o.failedAt;
    EXPECT_EQ(o.body.size(), data.size());
    // Without options the chunks are well formed, in contrast to the bad_size case, and their
    // framing must not appear in the body.
    Json::Value chunked;
    service.fault("files", "chunked", chunked);
    o = RunExchange(Get(path));
    EXPECT_EQ(o.error, 0u) << o.failedAt;
    EXPECT_EQ(o.body.size(), data.size());
}

TEST_F(WinHttpService, SlowRepliesTimeOutAndWaitsCanBeCancelled)
{
    const std::u16string path = File("late");
    Json::Value delay;
    // Four seconds is well beyond the 500 ms budget set below, so the time-out has to come first.
    delay["seconds"] = 4;
    service.fault("files", "delay_headers", delay);
    Exchange x = Get(path);
    x.timeoutMs = 500;
    Outcome o = RunExchange(x);
    EXPECT_EQ(o.error, static_cast<DWORD>(ERROR_WINHTTP_TIMEOUT)) << o.failedAt;

    // A trickle that keeps arriving is no time-out.
    Json::Value trickle;
    trickle["chunk"] = 1;
    trickle["interval"] = 0.1;
    service.fault("files", "trickle", trickle);
    o = RunExchange(x);
    EXPECT_EQ(o.error, 0u) << o.failedAt;
    EXPECT_EQ(o.body, "late");

    // Another thread cancels the wait.
    delay["seconds"] = 8;
    service.fault("files", "delay_headers", delay);
    HINTERNET session = nullptr;
    // Carries the session handle from the worker to the canceller, which polls until it is no
    // longer null.
    std::atomic<HINTERNET> shared{nullptr};
    std::thread canceller([&] {
        while (!shared.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Leaves the worker time to get from opening the session to waiting for the delayed reply,
        // so the abort meets a call that is already blocked.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(BxHttpAbortSession(shared.load()));
    });
    // With 30 seconds allowed and the reply held back for 8, neither a time-out nor the reply can
    // end the wait before the abort does.
    x.timeoutMs = 30000;
    auto started = std::chrono::steady_clock::now();
    std::thread worker([&] {
        HINTERNET s = WinHttpOpen(u"bx-test", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
        shared = s;
        HINTERNET c = WinHttpConnect(s, u"127.0.0.1", static_cast<INTERNET_PORT>(service.port()), 0);
        HINTERNET r = WinHttpOpenRequest(c, u"GET", path.c_str(), nullptr, nullptr, nullptr, WINHTTP_FLAG_SECURE);
        // The last error belongs to the thread, so it is read here in the worker. The main thread
        // looks at o only after joining it.
        if (!WinHttpSendRequest(r, nullptr, 0, nullptr, 0, 0, 0) || !WinHttpReceiveResponse(r, nullptr))
            o.error = GetLastError();
        else
            o.error = 0;
        WinHttpCloseHandle(r);
        WinHttpCloseHandle(c);
        WinHttpCloseHandle(s);
    });
    worker.join();
    canceller.join();
    static_cast<void>(session);
    EXPECT_EQ(o.error, static_cast<DWORD>(ERROR_WINHTTP_OPERATION_CANCELLED));
    // Five seconds lies below the 8-second delay, so passing means the abort ended the wait and
    // not the arrival of the reply.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    service.requestLog(true);
}

namespace {

// A loopback port that listens and never accepts: the kernel completes the TCP handshake,
// then nothing answers (no TLS handshake, no reading past the socket buffers).
class StalledPort {
public:
    StalledPort()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the kernel for any free one.
        // getsockname then tells which was chosen.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Any failure leaves port_ at 0, which the test checks before use. A socket that was
        // opened is still closed by the destructor.
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 4) != 0
            || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~StalledPort()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// One stalled phase with its budgets. The short budget appears twice, once in its phase's place
// and once in budget, and the two must agree for the time check to mean anything.
struct PhaseCase {
    const char* phase;            // the phase that stalls
    int resolve, connect, send, receive;   // budgets in ms; the stalled phase's is short
    bool secure;
    size_t bodyBytes;
    const char* failsIn;          // the call that reports the time-out
    int budget;                   // the stalled phase's budget
};

} // namespace

// Each phase has a budget of its own: a stalled phase ends after its own budget, never after
// the sum with an earlier one (the handshake once fell into resolve + connect). The receive
// phase's is SlowRepliesTimeOutAndWaitsCanBeCancelled.
TEST(WinHttpPhases, EachPhaseTimesOutInItsOwnBudget)
{
    StalledPort stalled;
    ASSERT_NE(stalled.port(), 0);
    // Serves as the budget of the phases that should not stall and as the upper bound on the time
    // taken.
    const int longBudget = 10000;
    const PhaseCase cases[] = {
        // Accepted by the kernel, the TLS handshake never answered.
        {"connect (TLS handshake)", longBudget, 300, longBudget, longBudget, true, 0, "send", 300},
        // A plain connection whose peer never reads: the body stops going out.
        {"send", longBudget, longBudget, 300, longBudget, false, 32u << 20, "send", 300},
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.phase);
        // Connects without a proxy, so that a proxy setting on the machine cannot come between the
        // test and the stalled port.
        HINTERNET session = WinHttpOpen(u"bx-test", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
        ASSERT_TRUE(WinHttpSetTimeouts(session, c.resolve, c.connect, c.send, c.receive));
        HINTERNET connect = WinHttpConnect(session, u"127.0.0.1", static_cast<INTERNET_PORT>(stalled.port()), 0);
        HINTERNET request = WinHttpOpenRequest(connect, u"POST", u"/", nullptr, nullptr, nullptr,
                                               c.secure ? WINHTTP_FLAG_SECURE : 0);
        // 32 MB is far more than the socket buffers take, so the send blocks once they are full.
        // The handshake case needs no body.
        std::string body(c.bodyBytes, 'b');
        // Opening the handles does no network work. The connection and handshake happen inside the
        // send, so the clock starts just before it.
        const auto started = std::chrono::steady_clock::now();
        const char* failedAt = "";
        if (!WinHttpSendRequest(request, nullptr, 0, body.data(), static_cast<DWORD>(body.size()),
                                static_cast<DWORD>(body.size()), 0))
            failedAt = "send";
        else if (!WinHttpReceiveResponse(request, nullptr))
            failedAt = "receive";
        // Read at once, before the clock and the checks can disturb it.
        const DWORD error = GetLastError();
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_STREQ(failedAt, c.failsIn);
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_WINHTTP_TIMEOUT));
        // Together the bounds show which budget ran out. A wait of 300 ms passes, but a long
        // budget added to it would give 10,300 ms and fail the upper bound.
        EXPECT_GE(took, std::chrono::milliseconds(c.budget));
        EXPECT_LT(took, std::chrono::milliseconds(longBudget));
        WinHttpCloseHandle(request);
        WinHttpCloseHandle(connect);
        WinHttpCloseHandle(session);
    }
}

TEST(WinHttpServiceCertificates, AnotherNameOrAnUnknownAuthorityIsRefusedBeforeSending)
{
    bxtest::WebService other(bxtest::WebService::Certificate::OtherName);
    ASSERT_TRUE(other.running()) << other.why();
    // The service's own authority is accepted here, so the name in the certificate is the one
    // thing left to refuse.
    BxHttpSetCaFile(other.caFile().c_str());
    Exchange x;
    x.port = other.port();
    // The exchange carries a body, so that a request sent before the certificate check would have
    // something to give away. The same exchange is used for all three attempts.
    x.verb = u"POST";
    x.body = "<secret/>";
    Outcome o = RunExchange(x);
    EXPECT_EQ(o.error, static_cast<DWORD>(ERROR_WINHTTP_SECURE_FAILURE)) << o.failedAt;

    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    // This service has the usual certificate, but the authority file does not exist. The
    // connection must be refused, not continued without a check.
    BxHttpSetCaFile("/nonexistent/ca.pem");
    x.port = service.port();
    o = RunExchange(x);
    EXPECT_EQ(o.error, static_cast<DWORD>(ERROR_WINHTTP_SECURE_FAILURE)) << o.failedAt;
    // A real bundle of public authorities does not contain the test service's own, so its
    // certificate must still be refused.
    BxHttpSetCaFile("/etc/ssl/certs/ca-certificates.crt");
    o = RunExchange(x);
    EXPECT_EQ(o.error, static_cast<DWORD>(ERROR_WINHTTP_SECURE_FAILURE)) << o.failedAt;
    // The empty logs show that no request reached either service: the refusals came before the
    // POST and its body were sent.
    EXPECT_EQ(service.requestLog().size(), 0u);
    EXPECT_EQ(other.requestLog().size(), 0u);
}
