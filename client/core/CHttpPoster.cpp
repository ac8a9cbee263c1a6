// CHttpPoster: session with the user's proxy, the URL's own port, verified HTTPS, authentication
// passes, status 200 only, and a body read in bounded chunks into the "ZuviredHTTPPoster" pool.
#include "client/core/CHttpPoster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "client/core/HttpTexts.h"
#include "client/core/KeptHttpSession.h"
#include "engine/foundation/MemManager.h"
#include "platform/http/HttpText.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Files.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Memory.h"

namespace {

// Stands in as the expected total when a reply announces no length: the progress callback then
// sees 1048576, and the first block is still held to kFirstCapacityLimit.
constexpr uint32_t kExpectedWithoutLength = 1048576;
constexpr uint32_t kFirstCapacityLimit = 64 << 10;   // a reply's announced length is not trusted for the first block
// ReadBody keeps its read size between these two bounds, and Grow also uses the lower one as the
// smallest block it asks for.
constexpr uint32_t kMinChunk = 16 << 10;
constexpr uint32_t kMaxChunk = 1 << 20;
// Size in characters of the stack buffers for the host and for the path with its query; a URL part
// that does not fit makes cracking fail.
constexpr size_t kMaxUrlPart = 1024;

// Scheme of each pass index: none, NTLM, Basic, Negotiate, Passport, Digest.
constexpr DWORD kSchemes[6] = {0, WINHTTP_AUTH_SCHEME_NTLM, WINHTTP_AUTH_SCHEME_BASIC, WINHTTP_AUTH_SCHEME_NEGOTIATE,
                               WINHTTP_AUTH_SCHEME_PASSPORT, WINHTTP_AUTH_SCHEME_DIGEST};

// Process-wide state, under one lock: the remembered proxy and the flags that stop trying.
struct ProxyState {
    std::mutex lock;
    // Cleared when no session could be opened through a named proxy; nothing sets it again, so
    // later sessions go straight to the default access type.
    bool tryProxy = true;
    // Cleared by the first failed automatic proxy lookup, so later exchanges in the process do not
    // pay for another one.
    bool autoDetect = true;
    // Filled together, and only after a session was opened with them. A non-empty server lets
    // OpenSession skip the user's proxy configuration.
    std::u16string server, bypass;
};

ProxyState& Proxies()
{
    static ProxyState state;
    return state;
}

// Atomics rather than a lock: each exchange loads a value once and keeps it, so a change made
// meanwhile affects later exchanges only.
struct Settings {
    std::atomic<int> timeoutMs{30000};
    std::atomic<uint32_t> maxReplyBytes{64u << 20};
};

Settings& LibrarySettings()
{
    static Settings settings;
    return settings;
}

// Every body comes from this pool; its users are on many threads, so every call holds the lock.
struct BodyPool {
    std::mutex lock;
    MemManager pool{"ZuviredHTTPPoster"};
};

BodyPool& Pool()
{
    static BodyPool* pool = new BodyPool;   // lives to the end of the process: blocks may outlive statics
    return *pool;
}

// Null returns before the lock is taken. DownloadToMemory relies on that after it has handed its
// block to the caller.
void FreeBlock(unsigned char*& block)
{
    if (!block)
        return;
    BodyPool& p = Pool();
    std::lock_guard<std::mutex> hold(p.lock);
    p.pool.FreeAs(&block);
}

// Makes the block hold at least needed bytes by doubling its capacity, so a long body is not
// resized for every chunk. With capacity 65536 and needed 70000 the new size is 131072. On failure
// block and capacity keep their old values, so the caller can still free what it has.
bool Grow(unsigned char*& block, uint32_t& capacity, uint32_t needed, uint32_t limit)
{
    // 64 bits, because doubling 2^31 would wrap to 0 in 32 bits and the loop would never end.
    uint64_t next = std::max<uint64_t>(capacity ? capacity : kMinChunk, kMinChunk);
    while (next < needed)
        next *= 2;
    // Doubling may overshoot the reply limit, so it is cut back to it, though never below needed.
    // Both are 32-bit values, which makes the later narrowing to uint32_t lossless.
    next = std::min<uint64_t>(next, std::max(limit, needed));
    BodyPool& p = Pool();
    std::lock_guard<std::mutex> hold(p.lock);
    void* v = block;
    if (p.pool.Resize(&v, static_cast<size_t>(next)) != 0)
        return false;
    block = static_cast<unsigned char*>(v);
    capacity = static_cast<uint32_t>(next);
    return true;
}

// Callers treat 0 as success, so a failed call that left no error code is reported as an internal
// error instead.
uint32_t LastError()
{
    uint32_t e = GetLastError();
    return e ? e : ERROR_WINHTTP_INTERNAL_ERROR;
}

} // namespace

CHttpPoster::CHttpPoster(const std::u16string& userAgent, const std::u16string& url, const std::u16string& userName,
                         const std::u16string& password)
    : m_userAgent(userAgent)
    , m_url(url)
    , m_userName(userName)
    , m_password(password)
{
    CrackUrl();
}

CHttpPoster::~CHttpPoster()
{
    CloseHandles();
}

// Splits m_url into host, path, port and scheme. The constructor cannot return an error, so a
// failure is stored in m_urlError and each exchange answers with it before touching the network.
void CHttpPoster::CrackUrl()
{
    CloseHandles();
    char16_t host[kMaxUrlPart];
    char16_t path[kMaxUrlPart];
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    // On input the lengths give the buffers' room; on return they give the characters written,
    // which is what the assignments below use.
    parts.dwHostNameLength = kMaxUrlPart;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = kMaxUrlPart;
    m_urlValid = WinHttpCrackUrl(m_url.c_str(), static_cast<DWORD>(m_url.size()), 0, &parts) != FALSE;
    if (!m_urlValid) {
        m_urlError = LastError();
        return;
    }
    m_host.assign(host, parts.dwHostNameLength);
    m_path.assign(path, parts.dwUrlPathLength);
    m_port = parts.nPort;   // the URL's own port (443 or 80 when it names none)
    m_secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
}

// The connection is closed before the session it was made from. Clearing both members makes a
// second call harmless; a session borrowed from m_kept is not held here and is not closed.
void CHttpPoster::CloseHandles()
{
    std::lock_guard<std::mutex> hold(m_abortLock);
    if (m_connection)
        WinHttpCloseHandle(m_connection);
    if (m_session)
        WinHttpCloseHandle(m_session);
    m_connection = m_session = nullptr;
}

// The flag is set under the same lock that guards m_request. If no request is published yet,
// ExchangeOn finds the flag when it publishes one; if one is in flight, it is aborted here. The
// flag is not reset, so the object stays aborted.
void CHttpPoster::Abort()
{
    std::lock_guard<std::mutex> hold(m_abortLock);
    m_aborted = true;
    if (m_request)
        BxHttpAbortRequest(m_request);
}

// A session with the user's proxy (remembered for the process) or none.
HINTERNET CHttpPoster::OpenSession()
{
    // The lock is held until the session is open, so threads starting together do not each query
    // the configuration: the first stores a working proxy and the next ones use it.
    HINTERNET session = nullptr;
    ProxyState& proxies = Proxies();
    std::lock_guard<std::mutex> hold(proxies.lock);
    if (proxies.tryProxy) {
        if (!proxies.server.empty()) {
            session = WinHttpOpen(m_userAgent.c_str(), WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxies.server.c_str(),
                                  proxies.bypass.c_str(), 0);
        } else {
            WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
            if (WinHttpGetIEProxyConfigForCurrentUser(&config)) {
                // Both texts are needed. A configuration with a proxy but no bypass list leaves
                // session null and ends in the default access type below.
                if (config.lpszProxy && config.lpszProxyBypass) {
                    session = WinHttpOpen(m_userAgent.c_str(), WINHTTP_ACCESS_TYPE_NAMED_PROXY, config.lpszProxy,
                                          config.lpszProxyBypass, 0);
                    if (session) {
                        // Copied before the configuration's strings are freed; those belong to
                        // this function once the query has succeeded.
                        proxies.server = config.lpszProxy;
                        proxies.bypass = config.lpszProxyBypass;
                    }
                }
                if (config.lpszAutoConfigUrl) GlobalFree(config.lpszAutoConfigUrl);
                if (config.lpszProxy) GlobalFree(config.lpszProxy);
                if (config.lpszProxyBypass) GlobalFree(config.lpszProxyBypass);
            }
        }
    }
    // Reached when proxies are no longer tried, when none is configured, or when opening with one
    // failed. A remembered server text is not erased, so RememberedProxy can still name it after
    // proxies were given up.
    if (!session) {
        proxies.tryProxy = false;
        session = WinHttpOpen(m_userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    }
    return session;
}

// Opens the object's own session and connection once; later exchanges of the same object reuse
// them until CloseHandles.
uint32_t CHttpPoster::OpenConnection()
{
    if (m_connection)
        return 0;
    HINTERNET session = OpenSession();
    if (!session)
        return LastError();
    {
        std::lock_guard<std::mutex> hold(m_abortLock);
        m_session = session;
    }
    HINTERNET connection = WinHttpConnect(m_session, m_host.c_str(), m_port, 0);
    if (!connection)
        return LastError();
    std::lock_guard<std::mutex> hold(m_abortLock);
    m_connection = connection;
    return 0;
}

// Chooses the session for one exchange: the kept one when it can be borrowed, otherwise the
// object's own. The reply block belongs to the caller when the result is 0; on an HTTP status
// failure statusText holds the status text.
uint32_t CHttpPoster::Exchange(const char16_t* verb, const std::u16string& headers, const void* body, uint32_t length,
                               Body& reply, std::u16string& statusText)
{
    if (m_aborted)
        return ERROR_WINHTTP_OPERATION_CANCELLED;
    if (!m_urlValid)
        return m_urlError;
    // The callback lets the kept session be opened with the same proxy rules as an own one.
    HINTERNET kept = m_kept ? m_kept->Acquire(m_userAgent, [this] { return OpenSession(); }) : nullptr;
    if (!kept) {
        if (uint32_t error = OpenConnection())
            return error;
        return ExchangeOn(m_session, m_connection, verb, headers, body, length, reply, statusText);
    }
    uint32_t result;
    // A connection made on the borrowed session lives for this exchange only and is closed before
    // the session is given back.
    if (HINTERNET connection = WinHttpConnect(kept, m_host.c_str(), m_port, 0)) {
        result = ExchangeOn(kept, connection, verb, headers, body, length, reply, statusText);
        WinHttpCloseHandle(connection);
    } else {
        result = LastError();
    }
    // Reached on success and failure alike, since a kept session that is not released would stay
    // borrowed.
    m_kept->Release(kept);
    return result;
}

uint32_t CHttpPoster::ExchangeOn(HINTERNET session, HINTERNET connection, const char16_t* verb,
                                 const std::u16string& headers, const void* body, uint32_t length, Body& reply,
                                 std::u16string& statusText)
{
    // The refresh flag asks caches on the way for a fresh copy instead of a stored one.
    HINTERNET request = WinHttpOpenRequest(connection, verb, m_path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES,
                                           WINHTTP_FLAG_REFRESH | (m_secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request)
        return LastError();
    {
        std::lock_guard<std::mutex> hold(m_abortLock);
        // Publishing the request and testing the flag under one lock closes the gap after the
        // first test in Exchange: an Abort that came in between found no request and could only
        // set the flag.
        m_request = request;
        if (m_aborted)
            BxHttpAbortRequest(request);
    }
    const int t = LibrarySettings().timeoutMs.load();
    // The same value serves as the resolve, connect, send and receive time-out, so a whole
    // exchange may take longer than t.
    WinHttpSetTimeouts(request, t, t, t, t);
    BxHttpSetSendOnce(request, m_repeatable ? FALSE : TRUE);
    bool detect;
    {
        // The flag is copied and the lock dropped, because the proxy lookup below may wait on the
        // network and would hold up other exchanges.
        std::lock_guard<std::mutex> hold(Proxies().lock);
        detect = Proxies().autoDetect;
    }
    if (detect) {
        WINHTTP_AUTOPROXY_OPTIONS options{};
        options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
        options.fAutoLogonIfChallenged = TRUE;
        WINHTTP_PROXY_INFO info{};
        if (WinHttpGetProxyForUrl(session, m_url.c_str(), &options, &info)) {
            // The proxy found for this URL overrides the session's for this request alone; it is
            // not remembered in ProxyState.
            WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info);
            if (info.lpszProxy) GlobalFree(info.lpszProxy);
            if (info.lpszProxyBypass) GlobalFree(info.lpszProxyBypass);
        } else {
            std::lock_guard<std::mutex> hold(Proxies().lock);
            Proxies().autoDetect = false;
        }
    }
    uint32_t result = SendAndReceive(request, headers, body, length, reply, statusText);
    {
        // Cleared before the handle is closed, so an Abort from another thread cannot reach a
        // closed request.
        std::lock_guard<std::mutex> hold(m_abortLock);
        m_request = nullptr;
    }
    WinHttpCloseHandle(request);
    // A body cut short by an error or by the progress callback is dropped here, which is why the
    // public methods free the block only on result 0.
    if (result != 0)
        FreeBlock(reply.data), reply.length = reply.capacity = 0;
    return result;
}

uint32_t CHttpPoster::SendAndReceive(HINTERNET request, const std::u16string& headers, const void* body,
                                     uint32_t length, Body& reply, std::u16string& statusText)
{
    // Asked for as the old transport did; the layer verifies certificates regardless.
    DWORD security = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE |
                     SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID;
    WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &security, sizeof security);

    // Holds the latest failure, returned when no scheme is left to try.
    uint32_t last = 0;
    DWORD supported = 0, first = 0, target = WINHTTP_AUTH_TARGET_SERVER;
    bool ok = false;
    // The first pass carries no credentials. A 401 or 407 fills supported and target, and the
    // later passes try only the schemes offered, in table order: if Basic and Digest are offered,
    // NTLM is skipped, Basic is sent, and Digest follows only if Basic is refused too.
    for (int index = m_firstScheme; index < 6 && !ok; ++index) {
        if (index > 0) {
            if (!(supported & kSchemes[index]))
                continue;
            // Credentials go only over a verified TLS connection, never in the clear.
            if (!m_secure)
                return ERROR_WINHTTP_LOGIN_FAILURE;
            if (!WinHttpSetCredentials(request, target, kSchemes[index], m_userName.c_str(), m_password.c_str(), nullptr))
                return LastError();
        }
        if (!WinHttpSendRequest(request, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                                static_cast<DWORD>(headers.size()), const_cast<void*>(body), length, length, 0))
            return LastError();
        if (!WinHttpReceiveResponse(request, nullptr)) {
            last = LastError();
            if (last == ERROR_WINHTTP_OPERATION_CANCELLED)
                return last;
            // Without an earlier challenge supported is still 0, so every remaining scheme is
            // skipped and this error is returned. After a challenge the next offered scheme is
            // tried.
            continue;
        }
        DWORD status = 0, size = sizeof status;
        if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status, &size,
                                 WINHTTP_NO_HEADER_INDEX))
            return LastError();
        if (status == 200) {
            ok = true;
        } else if (status == 401 || status == 407) {
            // A refused login is a login failure, never an empty reply.
            last = ERROR_WINHTTP_LOGIN_FAILURE;
            // The answer also says whether the server or a proxy asked, so the next pass sets the
            // credentials for the right one.
            if (!WinHttpQueryAuthSchemes(request, &supported, &first, &target) || !m_secure)
                return ERROR_WINHTTP_LOGIN_FAILURE;
        } else {
            GetHttpStatusText(status, statusText);
            return kStatusFailure;
        }
    }
    if (!ok)
        return last;
    return ReadBody(request, reply);
}

// Reads the body to its end into one growing pool block. The size limit is checked twice: against
// the announced length before anything is read, and against the bytes that really arrive, as a
// reply may announce none.
uint32_t CHttpPoster::ReadBody(HINTERNET request, Body& reply)
{
    const uint32_t limit = LibrarySettings().maxReplyBytes.load();
    uint32_t expected = kExpectedWithoutLength;
    std::u16string raw;
    DWORD size = 0;
    // The first query only asks for the size in bytes; the second fills the buffer.
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size, nullptr);
    if (size) {
        raw.resize(size / sizeof(char16_t) + 1);
        if (WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, raw.data(), &size, nullptr)) {
            raw.resize(size / sizeof(char16_t));
            uint32_t announced = 0;
            if (ExpectedLength(raw, &announced)) {
                if (announced > limit)
                    return ERROR_WINHTTP_RESPONSE_DRAIN_OVERFLOW;
                expected = announced;
            }
        }
    }
    // Reported once before the first read, so the callback can stop a download before any of the
    // body is stored.
    if (m_progress && m_progress(0, expected, 0.0, 0) == 0)
        return kAborted;
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available))
        return LastError();
    // The bytes ready now set the read size for the whole body: 5000 gives 16384, and 3000000
    // gives 1048576.
    const uint32_t chunkSize = std::clamp<uint32_t>(available, kMinChunk, kMaxChunk);
    std::string chunk(chunkSize + 1, '\0');
    uint32_t received = 0;
    for (;;) {
        DWORD read = 0;
        if (!WinHttpReadData(request, chunk.data(), chunkSize, &read))
            return LastError();
        // A read of 0 bytes marks the end. An empty body ends here at once, with no block
        // allocated and length 0.
        if (read == 0)
            break;
        // The sum is taken in 64 bits; once it passes, received + read is at most limit and cannot
        // wrap in the 32-bit sums below.
        if (static_cast<uint64_t>(received) + read > limit)
            return ERROR_WINHTTP_RESPONSE_DRAIN_OVERFLOW;
        if (received + read > reply.capacity) {
            // Only the first block looks at the expected length. With 200 bytes announced and
            // read, want is 200 and Grow gives 16384; with 10 MiB announced, want is 65536.
            uint32_t want = reply.capacity ? 0 : std::min(expected, kFirstCapacityLimit);
            if (!Grow(reply.data, reply.capacity, std::max(received + read, want), limit))
                return ERROR_NOT_ENOUGH_MEMORY;
        }
        std::memcpy(reply.data + received, chunk.data(), read);
        received += read;
        reply.length = received;
        if (m_progress && m_progress(received, expected, 0.0, 0) == 0)
            return kAborted;
    }
    return 0;
}

uint32_t CHttpPoster::PostText(const std::u16string& request, std::u16string& reply)
{
    reply.clear();
    std::string body = bxhttp::ToUtf8(request.c_str(), request.size());
    Body answer;
    // reply doubles as the status text: after an HTTP status failure it already holds that text,
    // and other errors get theirs below.
    uint32_t result = Exchange(u"POST", u"", body.data(), static_cast<uint32_t>(body.size()), answer, reply);
    if (result == 0) {
        reply = bxhttp::ToUtf16(std::string(reinterpret_cast<const char*>(answer.data), answer.length));
        FreeBlock(answer.data);
    } else if (reply.empty()) {
        GetWinHttpErrorText(result, reply);
    }
    return result;
}

uint32_t CHttpPoster::PostString(const std::string& body, std::string& reply)
{
    reply.clear();
    Body answer;
    std::u16string status;
    uint32_t result = Exchange(u"POST", u"", body.data(), static_cast<uint32_t>(body.size()), answer, status);
    if (result == 0) {
        reply.assign(reinterpret_cast<const char*>(answer.data), answer.length);
        FreeBlock(answer.data);
    } else {
        if (status.empty())
            GetWinHttpErrorText(result, status);
        // Failure text is UTF-16 and is converted, so reply holds either the raw body or a UTF-8
        // message; only the result tells them apart.
        reply = bxhttp::ToUtf8(status.c_str(), status.size());
    }
    return result;
}

uint32_t CHttpPoster::PostBytes(const std::u16string& headers, const void* body, uint32_t length, std::u16string& reply)
{
    reply.clear();
    Body answer;
    uint32_t result = Exchange(u"POST", headers, body, length, answer, reply);
    if (result == 0) {
        reply = bxhttp::ToUtf16(std::string(reinterpret_cast<const char*>(answer.data), answer.length));
        FreeBlock(answer.data);
    } else if (reply.empty()) {
        GetWinHttpErrorText(result, reply);
    }
    return result;
}

uint32_t CHttpPoster::DownloadToFile(const std::u16string& path, std::u16string& status)
{
    status.clear();
    Body answer;
    uint32_t result = Exchange(u"GET", u"", nullptr, 0, answer, status);
    // The old file is touched only after a complete download; a failed exchange leaves it as it
    // was.
    if (result == 0) {
        // Even an empty body replaces the file: an old file must not pass as the new download.
        DeleteFileW(path.c_str());
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            result = kCannotWrite;
        } else {
            DWORD written = 0;
            // A short write counts as a failure too. An empty body skips the write and leaves the
            // newly created empty file.
            if (answer.length && (!WriteFile(file, answer.data, answer.length, &written, nullptr) || written != answer.length))
                result = kCannotWrite;
            CloseHandle(file);
            // Removes a partly written file, after the handle is closed because it was opened
            // without delete sharing.
            if (result)
                DeleteFileW(path.c_str());
        }
        FreeBlock(answer.data);
    }
    // Runs on success as well, so status has a text for result 0 and for kCannotWrite.
    if (status.empty())
        GetWinHttpErrorText(result, status);
    return result;
}

uint32_t CHttpPoster::DownloadToMemory(void** body, uint32_t* length, std::u16string& status)
{
    status.clear();
    // Cleared first, so every failure leaves the caller with null and 0.
    if (body) *body = nullptr;
    if (length) *length = 0;
    Body answer;
    uint32_t result = Exchange(u"GET", u"", nullptr, 0, answer, status);
    if (result == 0) {
        // Ownership passes to the caller and the local pointer is cleared, which turns the
        // FreeBlock below into a no-op. With a null body the block is freed and only its length is
        // reported.
        if (body && answer.length) {
            *body = answer.data;
            answer.data = nullptr;
        }
        if (length) *length = answer.length;
        FreeBlock(answer.data);
    }
    if (status.empty())
        GetWinHttpErrorText(result, status);
    return result;
}

// Finds the first exact, case-sensitive match and reads the digits after it. Without a digit it
// returns false and leaves *length alone.
bool CHttpPoster::ExpectedLength(const std::u16string& rawHeaders, uint32_t* length)
{
    const size_t at = rawHeaders.find(u"Content-Length: ");
    if (at == std::u16string::npos)
        return false;
    uint64_t n = 0;
    // 16 is the length of the searched text, its trailing space included.
    size_t i = at + 16;
    bool digits = false;
    while (i < rawHeaders.size() && rawHeaders[i] >= u'0' && rawHeaders[i] <= u'9') {
        // Capping at every digit keeps n * 10 + 9 far inside 64 bits however long the number is:
        // 4294967296 comes out as 4294967295.
        n = std::min<uint64_t>(n * 10 + (rawHeaders[i++] - u'0'), 0xFFFFFFFFull);
        digits = true;
    }
    if (digits && length)
        *length = static_cast<uint32_t>(n);
    return digits;
}

void CHttpPoster::SetCaFile(const std::string& path)
{
    BxHttpSetCaFile(path.c_str());
}

// Zero or a negative value restores the default.
void CHttpPoster::SetTimeoutMs(int milliseconds)
{
    LibrarySettings().timeoutMs = milliseconds > 0 ? milliseconds : 30000;
}

int CHttpPoster::GetTimeoutMs() { return LibrarySettings().timeoutMs; }

// Zero restores the default of 67108864 bytes; it does not mean unlimited.
void CHttpPoster::SetMaxReplyBytes(uint32_t bytes)
{
    LibrarySettings().maxReplyBytes = bytes ? bytes : (64u << 20);
}

uint32_t CHttpPoster::GetMaxReplyBytes()
{
    return LibrarySettings().maxReplyBytes.load();
}

// The block must come from this pool. Only the local copy of the pointer is passed on, so the
// caller's own pointer still holds the old address.
void CHttpPoster::FreeDownloadedBlock(void* block)
{
    auto* p = static_cast<unsigned char*>(block);
    FreeBlock(p);
}

void* CHttpPoster::CopyToDownloadedBlock(const void* bytes, uint32_t length)
{
    if (!bytes || length == 0)
        return nullptr;
    unsigned char* block = nullptr;
    {
        BodyPool& p = Pool();
        std::lock_guard<std::mutex> hold(p.lock);
        if (FAILED(p.pool.AllocateAs(&block, length)))
            return nullptr;
    }
    // Copied after the lock is released, since no other thread knows the new block yet.
    std::memcpy(block, bytes, length);
    return block;
}

// Returns a copy made under the lock, as another thread may be storing a proxy.
std::u16string CHttpPoster::RememberedProxy()
{
    std::lock_guard<std::mutex> hold(Proxies().lock);
    return Proxies().server;
}

bool CHttpPoster::ProxyStillTried()
{
    std::lock_guard<std::mutex> hold(Proxies().lock);
    return Proxies().tryProxy;
}
