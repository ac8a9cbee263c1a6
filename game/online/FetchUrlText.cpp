// HttpPoster on the WinHTTP layer: one session per poster, the URL's scheme and port, verified
// HTTPS, and a body read in bounded chunks into the "ZuviredHTTPPoster" pool.
#include "game/online/FetchUrlText.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "engine/foundation/MemManager.h"
#include "platform/http/HttpText.h"
#include "platform/win32/Errors.h"

namespace {

// Length in characters of the host and path buffers in Exchange; a URL with a longer part fails to
// split and the post ends with that error.
constexpr size_t kMaxUrlPart = 1024;
// Lower bound of one read, and also the smallest block a PoolBuffer asks for.
constexpr uint32_t kMinChunk = 16 << 10;
constexpr uint32_t kMaxChunk = 1 << 20;

// Atomic because the limit may be changed while another thread is reading a reply; ReadBody loads
// it once, so a change affects only later replies.
std::atomic<uint32_t> g_maxReplyBytes{16u << 20};

// Replies come from several threads (the main thread's fetches, the upload thread): every call
// on the pool holds the lock.
struct ReplyPool {
    std::mutex lock;
    MemManager pool{"ZuviredHTTPPoster"};
};

ReplyPool& Pool()
{
    static ReplyPool* pool = new ReplyPool;   // kept to the process's end: no block outlives it
    return *pool;
}

// A growing block of the pool, freed when it goes.
class PoolBuffer {
public:
    // Runs on each way out of ReadBody, so a reply that breaks off or grows too long returns its
    // block too. The lock is skipped when nothing was ever appended.
    ~PoolBuffer()
    {
        if (!m_data)
            return;
        std::lock_guard<std::mutex> hold(Pool().lock);
        Pool().pool.FreeAs(&m_data);
    }
    // Grows by doubling, so a long reply needs few resizes: with 16384 bytes held and full, one
    // more byte asks for 32768. The new size is computed in 64 bits so doubling cannot wrap. The
    // caller checks the reply limit before appending.
    bool Append(const char* bytes, uint32_t count)
    {
        if (m_length + count > m_capacity) {
            uint64_t next = std::max<uint64_t>(m_capacity, kMinChunk);
            while (next < static_cast<uint64_t>(m_length) + count)
                next *= 2;
            std::lock_guard<std::mutex> hold(Pool().lock);
            // Resize works through a void pointer, so a local carries the address; the members
            // change only after success and keep describing the old block otherwise.
            void* v = m_data;
            if (Pool().pool.Resize(&v, static_cast<size_t>(next)) != 0)
                return false;
            m_data = static_cast<char*>(v);
            m_capacity = static_cast<uint32_t>(next);
        }
        std::memcpy(m_data + m_length, bytes, count);
        m_length += count;
        return true;
    }
    uint32_t Length() const { return m_length; }
    std::string Text() const { return m_data ? std::string(m_data, m_length) : std::string(); }

private:
    char* m_data = nullptr;
    uint32_t m_length = 0, m_capacity = 0;
};

// Callers treat 0 as success, so a failed call that recorded no error is given a non-zero number
// here.
uint32_t LastError()
{
    const uint32_t error = GetLastError();
    return error ? error : ERROR_WINHTTP_INTERNAL_ERROR;
}

} // namespace

// Null texts become empty ones, and nothing is opened yet: the session and connection are made by
// the first Exchange.
HttpPoster::HttpPoster(const char* userAgent, const char* url, const char* userName, const char* password,
                       bool acceptAnyStatus, bool authenticate)
    : m_userAgent(userAgent ? userAgent : "")
    , m_url(url ? url : "")
    , m_userName(userName ? userName : "")
    , m_password(password ? password : "")
    , m_acceptAnyStatus(acceptAnyStatus)
    , m_authenticate(authenticate)
{
}

// The connection was opened from the session, so it is closed first. Either handle may be null if
// no post got that far.
HttpPoster::~HttpPoster()
{
    if (m_connection)
        WinHttpCloseHandle(m_connection);
    if (m_session)
        WinHttpCloseHandle(m_session);
    std::fill(m_password.begin(), m_password.end(), '\0');
}

// The first call to Pool constructs it, so calling this at program start settles when that
// happens; later calls change nothing.
void HttpPoster::CreateReplyPool() { Pool(); }

namespace {
std::mutex g_caLock;
std::string g_caFile;
} // namespace

void HttpPoster::SetCaFile(const std::string& path)
{
    // Held across both steps, so that with two callers the remembered path and the one given to
    // the HTTP layer are the same.
    std::lock_guard<std::mutex> hold(g_caLock);
    g_caFile = path;
    BxHttpSetCaFile(path.c_str());
}

std::string HttpPoster::GetCaFile()
{
    std::lock_guard<std::mutex> hold(g_caLock);
    return g_caFile;
}

// Zero restores the 16 MiB default; it does not mean unlimited.
void HttpPoster::SetMaxReplyBytes(uint32_t bytes) { g_maxReplyBytes = bytes ? bytes : (16u << 20); }

// The number always appears, so an error without a text of its own can still be told apart. A
// time-out reads "HTTP error 12002: the request timed out"; the certificate errors share one
// sentence and differ only by number.
std::string HttpPoster::DescribeError(uint32_t error)
{
    const char* what = "the request failed";
    switch (error) {
    case ERROR_WINHTTP_TIMEOUT: what = "the request timed out"; break;
    case ERROR_WINHTTP_INVALID_URL: what = "the URL is not valid"; break;
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: what = "the URL's scheme is not HTTP or HTTPS"; break;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: what = "the server name could not be resolved"; break;
    case ERROR_WINHTTP_CANNOT_CONNECT: what = "the server could not be reached"; break;
    case ERROR_WINHTTP_CONNECTION_ERROR: what = "the connection was reset"; break;
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: what = "the server's reply was not understood"; break;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: what = "the server's certificate was not accepted"; break;
    case ERROR_WINHTTP_RESPONSE_DRAIN_OVERFLOW: what = "the reply is too long"; break;
    case ERROR_WINHTTP_LOGIN_FAILURE: what = "the server refused the login"; break;
    case kStatusFailure: what = "the server answered with an error status"; break;
    default: break;
    }
    return "HTTP error " + std::to_string(error) + ": " + what;
}

// Works on a local text, so the caller's reply is replaced on each call and never keeps an old
// body. An empty body on success stays empty; only a failure gets the description.
uint32_t HttpPoster::Post(const std::string& body, std::string* reply)
{
    std::string text;
    const uint32_t result = Exchange(body, &text);
    if (result != 0 && text.empty())
        text = DescribeError(result);
    if (reply)
        *reply = std::move(text);
    return result;
}

// Runs one request from URL to body. The session and connection are kept in members and reused by
// later posts, which is possible because the URL is fixed at construction; the request handle is
// made anew each time.
uint32_t HttpPoster::Exchange(const std::string& body, std::string* reply)
{
    const std::u16string url = bxhttp::ToUtf16(m_url);
    char16_t host[kMaxUrlPart];
    char16_t path[kMaxUrlPart];
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // The length fields go in as buffer capacities and come back as the actual lengths, which is
    // why the host and path strings below are built from pointer and length.
    parts.lpszHostName = host;
    parts.dwHostNameLength = kMaxUrlPart;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = kMaxUrlPart;
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
        return LastError();
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (!m_session) {
        const std::u16string agent = bxhttp::ToUtf16(m_userAgent);
        m_session = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0);
        if (!m_session)
            return LastError();
        const int t = static_cast<int>(kTimeoutMs);
        if (!WinHttpSetTimeouts(m_session, t, t, t, t))
            return LastError();
    }
    if (!m_connection) {
        m_connection = WinHttpConnect(m_session, std::u16string(host, parts.dwHostNameLength).c_str(), parts.nPort, 0);
        if (!m_connection)
            return LastError();
    }
    // From here on failures leave the loop with break instead of returning, so the single close
    // after it covers them.
    HINTERNET request = WinHttpOpenRequest(m_connection, u"POST", std::u16string(path, parts.dwUrlPathLength).c_str(),
                                           nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                           WINHTTP_FLAG_REFRESH | (secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request)
        return LastError();
    uint32_t result = 0;
    // The second pass exists only to resend with credentials. A 401, then credentials, then a 200
    // reads the body on pass 1; a second 401 is handled like any other status. Every other outcome
    // ends on the pass where it occurs.
    for (int pass = 0; pass < 2; ++pass) {
        // The whole body goes with the send, so the optional length and the total length are
        // equal. The cast is there because the API takes a non-const pointer.
        if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, const_cast<char*>(body.data()),
                                static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0) ||
            !WinHttpReceiveResponse(request, nullptr)) {
            result = LastError();
            break;
        }
        DWORD status = 0, size = sizeof status;
        if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status,
                                 &size, WINHTTP_NO_HEADER_INDEX)) {
            result = LastError();
            break;
        }
        // Credentials go only over verified TLS, and only once.
        if (status == 401 && pass == 0 && m_authenticate && secure && !m_userName.empty()) {
            const std::u16string user = bxhttp::ToUtf16(m_userName);
            std::u16string password = bxhttp::ToUtf16(m_password);
            const BOOL set = WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC,
                                                   user.c_str(), password.c_str(), nullptr);
            // The wide copy is overwritten before the result is looked at, so both outcomes pass
            // through it.
            std::fill(password.begin(), password.end(), u'\0');
            if (!set) {
                result = LastError();
                break;
            }
            // Goes round to send the same request again, now with the credentials set on it.
            continue;
        }
        // Only 200 counts as success here, so even a 204 fails unless any status is accepted. A
        // 401 gets its own number so that DescribeError can name the refused login.
        if (status != 200 && !m_acceptAnyStatus) {
            result = status == 401 ? ERROR_WINHTTP_LOGIN_FAILURE : kStatusFailure;
            break;
        }
        result = ReadBody(request, reply);
        break;
    }
    WinHttpCloseHandle(request);
    return result;
}

// The reply is assigned only after the last chunk, so a failure midway leaves it untouched and
// Post supplies the description instead of a partial body.
uint32_t HttpPoster::ReadBody(HINTERNET request, std::string* reply)
{
    const uint32_t limit = g_maxReplyBytes.load();
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available))
        return LastError();
    // The amount first available only sizes the read buffer: 5000 bytes give a 16384-byte chunk, 3
    // MiB give 1 MiB. Longer replies simply take more rounds.
    const uint32_t chunkSize = std::clamp<uint32_t>(available, kMinChunk, kMaxChunk);
    std::string chunk(chunkSize, '\0');
    PoolBuffer gathered;
    for (;;) {
        DWORD read = 0;
        if (!WinHttpReadData(request, chunk.data(), chunkSize, &read))
            return LastError();
        // A successful read of zero bytes marks the end of the body.
        if (read == 0)
            break;
        // Tested before the bytes are stored, with a 64-bit sum that cannot wrap. A reply of
        // exactly the limit passes; one byte more fails.
        if (static_cast<uint64_t>(gathered.Length()) + read > limit)
            return ERROR_WINHTTP_RESPONSE_DRAIN_OVERFLOW;
        if (!gathered.Append(chunk.data(), read))
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    *reply = gathered.Text();
    return 0;
}

// Post's error number is dropped here, so a failure reaches the caller only as the description in
// the text. A poster lives for one call, so its connection is not reused.
void FetchUrlText(const char* url, std::string* reply)
{
    HttpPoster poster("", url, "", "", true, false);
    std::string text;
    poster.Post(std::string(), &text);
    if (reply)
        *reply = std::move(text);
}

// "page?x=1" and "page#top" both become "page?...", the mark showing that something was cut; a URL
// with neither is returned whole.
std::string UrlForLog(const std::string& url)
{
    const size_t cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut) + "?...";
}
