// WinHTTP sessions, connections and requests on libcurl's multi interface: a request's transfer
// is driven only while a call waits on it, so reads are bounded and any wait can be cancelled.
#include "platform/http/WinHttp.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/http/AuthChallenge.h"
#include "platform/http/HttpText.h"
#include "platform/http/WinHttpHandles.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Memory.h"

namespace bxhttp {

namespace {

// OnBody tests this before it appends, so the buffer can pass 1048576 bytes by up to one chunk; it
// is the point where reading stops, not a hard cap on memory.
constexpr size_t kPauseAt = 1 << 20;          // body bytes buffered before the transfer pauses
// Well under kPauseAt, so a paused transfer resumes only after the reader has drained most of the
// buffer (below 262144 bytes) and does not switch between paused and running on every read.
constexpr size_t kResumeBelow = 256 << 10;
// Both header limits count from the latest status line, since OnHeader starts the counts again
// there; a chain of redirects does not add up.
constexpr size_t kMaxHeaderLines = 256;       // per response
constexpr size_t kMaxHeaderBytes = 64 << 10;
constexpr int kPollMs = 50;                   // how soon a wait notices a cancellation
constexpr long kSendOnceMaxIdleSeconds = 4;   // the longest idle time of a connection a send-once request reuses

// Guards g_handles only. It is held just for the lookup or change itself, never during a transfer
// or while an object is destroyed.
std::mutex g_registryLock;
// Maps a handle, which is the object's own address, to one owning reference. Calls take a further
// reference through FindHandle, so an object outlives its entry while a call still uses it.
std::unordered_map<void*, std::shared_ptr<HandleObject>> g_handles;

// Guards the text that CaFileSetting returns. A std::mutex has a constexpr constructor, so it can
// be locked even before this file's dynamic initialisation has run.
std::mutex g_settingsLock;
// Made on first use: the library sets it while it loads, possibly before this file's own
// static objects are constructed.
std::string& CaFileSetting()
{
    static std::string caFile;
    return caFile;
}

// Used for scheme and header names, which compare without case. The cast to unsigned char is
// needed because tolower is undefined for negative values, which a byte above 127 would be where
// char is signed.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Removes spaces and tabs only, at both ends; a text made of nothing else becomes empty.
std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Splits on any of the separators, dropping empty pieces.
std::vector<std::string> Split(const std::string& s, const char* separators)
{
    std::vector<std::string> parts;
    size_t i = 0;
    // The last piece ends at s.size(), after which i becomes s.size() + 1 and the loop stops.
    // Pieces are trimmed before the empty test, so "a; ;b" split on ";" gives "a" and "b".
    while (i <= s.size()) {
        size_t j = s.find_first_of(separators, i);
        if (j == std::string::npos)
            j = s.size();
        std::string piece = Trim(s.substr(i, j - i));
        if (!piece.empty())
            parts.push_back(piece);
        i = j + 1;
    }
    return parts;
}

// Lets a BOOL function set the last error and return FALSE in one statement.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The proxy of a WinHTTP proxy list for a scheme, as a libcurl proxy URL ("" for none).
std::string ProxyFor(const std::string& list, bool secure)
{
    std::string fallback;
    const std::string wanted = secure ? "https" : "http";
    for (const std::string& entry : Split(list, "; \t")) {
        std::string server = entry;
        std::string scheme;
        size_t eq = entry.find('=');
        if (eq != std::string::npos) {
            scheme = Lower(entry.substr(0, eq));
            server = entry.substr(eq + 1);
        }
        // A server that names its own protocol keeps it; the others are taken as plain HTTP
        // proxies.
        if (server.find("://") == std::string::npos)
            server = "http://" + server;
        if (scheme == wanted)
            return server;
        // Only the first bare server counts, and it is used only when no entry names the wanted
        // scheme. An entry for some other scheme is never a fallback.
        if (scheme.empty() && fallback.empty())
            fallback = server;
    }
    return fallback;
}

// A WinHTTP bypass list as libcurl's no-proxy list ("<local>" has no libcurl form and is left out).
std::string NoProxyFor(const std::string& bypass)
{
    std::string out;
    for (std::string entry : Split(bypass, ";, \t")) {
        if (entry == "<local>")
            continue;
        // libcurl matches a domain by its ending and knows no "*." form, so "*.corp;<local>;intra"
        // becomes ".corp,intra".
        if (entry.rfind("*.", 0) == 0)
            entry = entry.substr(1);
        if (!out.empty())
            out += ',';
        out += entry;
    }
    return out;
}

// libcurl calls this once for each header line, including those of interim, redirect and
// authentication responses. Returning anything but n ends the transfer, so the real reason is
// first put in r->failure, which EndError prefers to libcurl's generic write error.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* r = static_cast<Request*>(user);
    const size_t n = size * count;
    r->lastActivity = std::chrono::steady_clock::now();
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // A status line starts a new response, so what an earlier response left is dropped and queries
    // see the latest one only. Clearing awaitingResponse tells OnPrerequest that the request was
    // answered, which lets a send-once request follow a redirect.
    if (line.rfind("HTTP/", 0) == 0) {
        r->awaitingResponse = false;
        r->headerLines.clear();
        r->headerBytes = 0;
        r->statusSeen = true;
        r->statusLine = line;
        size_t sp = line.find(' ');
        // In "HTTP/1.1 200 OK" the first space is at 8; strtol reads from 9 and stops at the next
        // space, giving 200. Without a space the status is 0.
        r->status = sp == std::string::npos ? 0 : std::strtol(line.c_str() + sp + 1, nullptr, 10);
        return n;
    }
    // The bytes counted include the line ends and the closing blank line, but not the status line,
    // which returned above.
    r->headerBytes += n;
    if (r->headerBytes > kMaxHeaderBytes) {
        r->failure = ERROR_WINHTTP_HEADER_SIZE_OVERFLOW;
        return 0;
    }
    if (line.empty()) {
        // The blank line settles only a 2xx response. After any other status libcurl may go on to
        // a further response, so those count as complete when body bytes reach OnBody or when the
        // transfer ends.
        if (r->status >= 200 && r->status < 300)
            r->headersComplete = true;
        return n;
    }
    if (r->headerLines.size() >= kMaxHeaderLines) {
        r->failure = ERROR_WINHTTP_HEADER_COUNT_EXCEEDED;
        return 0;
    }
    r->headerLines.push_back(line);
    return n;
}

// Collects body bytes for WinHttpReadData. Unread bytes start at bufferStart; the part before it
// has already been handed out and is removed only now and then.
size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* r = static_cast<Request*>(user);
    const size_t n = size * count;
    r->lastActivity = std::chrono::steady_clock::now();
    // Body bytes reach this callback only for a response libcurl will not follow with another, so
    // its headers are final whatever the status.
    r->headersComplete = true;
    // On a pause libcurl keeps this chunk and delivers it again after resuming, so it must not be
    // appended here as well. WinHttpReadData lifts the pause.
    if (r->Buffered() >= kPauseAt) {
        r->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // Moving the unread bytes to the front only when at least half the buffer is used up keeps the
    // copying small compared with the bytes read. With 1000 bytes held and 500 read, the other 500
    // move once.
    if (r->bufferStart > 0 && r->bufferStart >= r->buffer.size() / 2) {
        r->buffer.erase(0, r->bufferStart);
        r->bufferStart = 0;
    }
    r->buffer.append(data, n);
    return n;
}

// Records upload progress, which WinHttpSendRequest compares with the body size. Only a changed
// count is activity, because libcurl also calls this when nothing moves and the idle limit would
// otherwise never be reached. Received bytes are noted by OnHeader and OnBody instead.
int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto* r = static_cast<Request*>(user);
    static_cast<void>(dlnow);
    if (ulnow != r->uploaded) {
        r->uploaded = ulnow;
        r->lastActivity = std::chrono::steady_clock::now();
    }
    return 0;
}

// libcurl calls this when a connection is ready and just before a request goes out on it. Setting
// prerequestDone moves Pump from the set-up budgets to the idle limit.
int OnPrerequest(void* user, char*, char*, int, int)
{
    auto* r = static_cast<Request*>(user);
    // libcurl sends a request again on a new connection when a reused one closes before any
    // answer; the service may have acted on the first one, so a send-once request ends here.
    // (A redirect or an authentication pass follows an answer and goes on.)
    if (r->sendOnce && r->awaitingResponse) {
        r->failure = ERROR_WINHTTP_CONNECTION_ERROR;
        return CURL_PREREQFUNC_ABORT;
    }
    r->awaitingResponse = true;
    r->prerequestDone = true;
    r->lastActivity = std::chrono::steady_clock::now();
    return CURL_PREREQFUNC_OK;
}

// The first socket of an exchange is made once the name is resolved: the connect budget runs
// from here.
int OnSocket(void* user, curl_socket_t, curlsocktype)
{
    auto* r = static_cast<Request*>(user);
    int64_t unset = 0;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    // Zero means that no socket was made yet. The exchange succeeds only from zero, so further
    // sockets, such as those for a second address or a redirect, do not restart the connect
    // budget.
    r->connectStartedNs.compare_exchange_strong(unset, now);
    return CURL_SOCKOPT_OK;
}

// Before the request goes out: the resolve budget until the first socket, then the connect
// budget (TCP, proxy tunnel, TLS handshake), each on its own.
bool SetUpPhaseExpired(const Request& r)
{
    using namespace std::chrono;
    // A budget of zero or less means no limit. With 5000 ms to resolve and 60000 ms to connect, a
    // name resolved after 3 seconds leaves until second 63, while one still unresolved at second 5
    // has expired.
    const auto now = steady_clock::now();
    const int64_t socketNs = r.connectStartedNs.load();
    if (socketNs == 0)
        return r.timeouts.resolve > 0 && now - r.started >= milliseconds(r.timeouts.resolve);
    const steady_clock::time_point socketAt{duration_cast<steady_clock::duration>(nanoseconds(socketNs))};
    return r.timeouts.connect > 0 && now - socketAt >= milliseconds(r.timeouts.connect);
}

// Takes the transfer out of the session's multi handle; a second call does nothing. It locks
// multiLock, which is not recursive, so it must not be called with that lock held.
void Detach(Request& r)
{
    if (r.inMulti) {
        std::lock_guard<std::mutex> hold(r.connect->session->multiLock);
        curl_multi_remove_handle(r.connect->session->multi, r.easy);
        r.inMulti = false;
    }
}

// Clears what one exchange left so that a request can be sent again. Settings stay: timeouts,
// proxy, credentials, the redirect limit, the send-once mark and also the aborted flag, so a
// cancelled request stays cancelled.
void ResetExchange(Request& r)
{
    // This must come first: libcurl reads the header list and the body in place, so neither may be
    // freed or changed while the transfer is still attached.
    Detach(r);
    if (r.headerList) {
        curl_slist_free_all(r.headerList);
        r.headerList = nullptr;
    }
    r.body.clear();
    r.sent = r.received = r.prerequestDone = r.awaitingResponse = false;
    r.connectStartedNs = 0;
    r.uploaded = 0;
    r.statusSeen = false;
    r.status = 0;
    r.statusLine.clear();
    r.headerLines.clear();
    r.headerBytes = 0;
    r.headersComplete = false;
    r.buffer.clear();
    r.bufferStart = 0;
    r.paused = false;
    r.done = false;
    r.result = CURLE_OK;
    r.failure = 0;
    r.errorBuffer[0] = 0;
}

// Either flag is enough, so aborting a session ends the waits of all its requests.
// WinHttpSendRequest also asks this before it starts anything.
bool Cancelled(const Request& r)
{
    return r.aborted.load() || r.connect->session->aborted.load();
}

// The error of a transfer that ended badly.
DWORD EndError(Request& r)
{
    // An error noted by the callbacks or by Pump is more exact than the curl code, which in those
    // cases says only that a callback stopped the transfer.
    if (r.failure)
        return r.failure;
    long redirects = 0;
    curl_easy_getinfo(r.easy, CURLINFO_REDIRECT_COUNT, &redirects);
    bool redirecting = redirects > 0;
    // The redirect count can still be zero when the first redirect itself was refused, so a last
    // status in the 3xx range also counts as redirecting.
    if (!redirecting && r.statusSeen && r.status >= 300 && r.status < 400)
        redirecting = true;
    // libcurl reports a broken chunked coding as a receive error; it is an unparsable response.
    if (r.result == CURLE_RECV_ERROR && std::strstr(r.errorBuffer, "chunk"))
        return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    return WinHttpErrorFromCurl(r.result, redirecting);
}

// Drives the transfer until ready() holds or the transfer ends; 0, or the WinHTTP error.
template <class Ready>
DWORD Pump(Request& r, int idleLimitMs, Ready ready)
{
    // The multi handle belongs to the session, so a wait on one request also moves the session's
    // other transfers along.
    Session& session = *r.connect->session;
    // The idle time starts afresh with each wait; time the caller spends between two calls does
    // not count against the limit.
    r.lastActivity = std::chrono::steady_clock::now();
    for (;;) {
        // Asked at the top of each round, after every poll. The outcome is stored in the request
        // as well as returned, so a later call sees a finished transfer and reports the same
        // error.
        if (Cancelled(r)) {
            Detach(r);
            r.done = true;
            r.result = CURLE_ABORTED_BY_CALLBACK;
            r.failure = ERROR_WINHTTP_OPERATION_CANCELLED;
            return ERROR_WINHTTP_OPERATION_CANCELLED;
        }
        {
            // The lock covers performing and reading the messages together. The callbacks run
            // inside curl_multi_perform, so they must not take it themselves.
            std::lock_guard<std::mutex> hold(session.multiLock);
            int running = 0;
            if (curl_multi_perform(session.multi, &running) != CURLM_OK)
                return ERROR_WINHTTP_INTERNAL_ERROR;
            int queued = 0;
            // A completion is reported only once and may belong to another request of the session.
            // It is therefore stored in its owner, found through CURLOPT_PRIVATE, where that
            // request's next wait will find it.
            while (CURLMsg* message = curl_multi_info_read(session.multi, &queued)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Request* owner = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
                if (owner) {
                    owner->done = true;
                    owner->result = message->data.result;
                }
            }
        }
        // What already arrived is given before a failure that followed it.
        if (ready())
            return 0;
        if (r.done && r.result != CURLE_OK) {
            Detach(r);
            return EndError(r);
        }
        // A transfer that ended well returns 0 even though ready() never held. Callers must look
        // at what they got: no buffered bytes means the end of the body, and no status line means
        // there was no valid response.
        if (r.done) {
            Detach(r);
            return 0;
        }
        auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - r.lastActivity).count();
        // Before the request goes out only the set-up budgets apply, afterwards only the idle
        // limit. That limit measures silence, not total time: at 30000 ms, a body sending
        // something every 20 seconds never runs out.
        if ((r.prerequestDone && idleLimitMs > 0 && idle >= idleLimitMs) || (!r.prerequestDone && SetUpPhaseExpired(r))) {
            Detach(r);
            r.done = true;
            r.result = CURLE_OPERATION_TIMEDOUT;
            r.failure = ERROR_WINHTTP_TIMEOUT;
            return ERROR_WINHTTP_TIMEOUT;
        }
        std::lock_guard<std::mutex> hold(session.multiLock);
        // The poll returns on socket activity, on a wakeup or after kPollMs, so the checks above
        // run again at least about every 50 ms even on a silent connection.
        curl_multi_poll(session.multi, nullptr, 0, kPollMs, nullptr);
    }
}

// Waits for body bytes; 0 with none buffered means the body ended whole.
DWORD WaitForData(Request& r)
{
    // Bytes already buffered are handed out first, even when the transfer has since failed; the
    // error shows only once they are used up.
    if (r.Buffered() > 0)
        return 0;
    if (!r.done)
        return Pump(r, r.timeouts.receive, [&] { return r.Buffered() > 0; });
    // An ended transfer is not driven again. Its stored result gives the same answer on every
    // later call.
    return r.result == CURLE_OK ? 0 : EndError(r);
}

// Builds the header list: the caller's lines exactly, and removals of libcurl's own Content-Type,
// Accept and Expect when the caller gave none. False for a line that is not "Name: value".
bool BuildHeaders(Request& r, const std::string& text)
{
    bool contentType = false, accept = false, expect = false;
    // Split drops blank lines, so a trailing line break does no harm, and an empty text adds only
    // the three removals below.
    for (const std::string& raw : Split(text, "\r\n")) {
        size_t colon = raw.find(':');
        // On a bad line the entries added so far stay in r.headerList; the next ResetExchange or
        // the destructor frees them.
        if (colon == std::string::npos || colon == 0)
            return false;
        std::string name = Lower(Trim(raw.substr(0, colon)));
        contentType |= name == "content-type";
        accept |= name == "accept";
        expect |= name == "expect";
        r.headerList = curl_slist_append(r.headerList, raw.c_str());
    }
    // For libcurl an entry with a name and nothing after the colon removes its own header of that
    // name instead of sending an empty one.
    if (!contentType)
        r.headerList = curl_slist_append(r.headerList, "Content-Type:");
    if (!accept)
        r.headerList = curl_slist_append(r.headerList, "Accept:");
    if (!expect)
        r.headerList = curl_slist_append(r.headerList, "Expect:");
    return true;
}

// Gives 0 for an unknown scheme or for several schemes combined; WinHttpSetCredentials uses that
// to refuse them.
unsigned long CurlAuth(DWORD scheme)
{
    switch (scheme) {
    case WINHTTP_AUTH_SCHEME_BASIC: return CURLAUTH_BASIC;
    case WINHTTP_AUTH_SCHEME_NTLM: return CURLAUTH_NTLM;
    case WINHTTP_AUTH_SCHEME_DIGEST: return CURLAUTH_DIGEST;
    case WINHTTP_AUTH_SCHEME_NEGOTIATE: return CURLAUTH_NEGOTIATE;
    default: return 0;
    }
}

// Turns the settings of the request, its connection and its session into libcurl options. It
// expects an easy handle that was just reset, and r.body and r.headerList already filled. Many
// options point into r, so r must stay in place until the transfer is detached.
void Configure(Request& r)
{
    CURL* e = r.easy;
    const Connect& c = *r.connect;
    const Session& s = *c.session;
    const bool secure = (r.flags & WINHTTP_FLAG_SECURE) != 0;
    // A host with a colon is an IPv6 literal. It needs brackets in a URL, or its colons would be
    // read as the start of the port.
    std::string host = c.host.find(':') != std::string::npos ? "[" + c.host + "]" : c.host;
    // Port 0 stands for the scheme's default, 443 when secure and 80 otherwise.
    INTERNET_PORT port = c.port ? c.port : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
    std::string url = (secure ? "https://" : "http://") + host + ":" + std::to_string(port) + r.path;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Pump gets from an easy handle back to its Request through this pointer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &r);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r.errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that began on HTTPS may be redirected only to HTTPS; one that began on HTTP may
    // move to either.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(r.maxRedirects));
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string ca = CaFile();
    if (!ca.empty())
        curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
    if (!s.agent.empty())
        curl_easy_setopt(e, CURLOPT_USERAGENT, s.agent.c_str());
    if (r.verb == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.verb == "HEAD") {
        // For HEAD libcurl must be told to expect no body, or it would wait for the length the
        // headers announce.
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (r.verb == "POST")
            curl_easy_setopt(e, CURLOPT_POST, 1L);
        else
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
        // A POST always sets its data, even an empty one; without it libcurl would ask its read
        // callback for the body. Other verbs get these options only when there is a body.
        if (r.verb == "POST" || !r.body.empty()) {
            // The explicit size lets the body hold zero bytes. libcurl does not copy
            // CURLOPT_POSTFIELDS, so r.body must not change until the transfer is detached.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.c_str());
        }
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, r.headerList);
    // Proxy: the request's own, else the session's named proxy; never libcurl's reading of the environment.
    std::string proxyList, bypass;
    // A request's own proxy option replaces the session's entirely: with any access type but the
    // named proxy, both lists stay empty and the request goes direct.
    if (r.proxyOverride && r.proxyAccess == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
        proxyList = r.proxy;
        bypass = r.bypass;
    } else if (!r.proxyOverride && s.accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
        proxyList = s.proxy;
        bypass = s.bypass;
    }
    std::string proxy = ProxyFor(proxyList, secure);
    // An empty string turns proxies off, while a null pointer would make libcurl look at the
    // environment variables.
    curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
    std::string noProxy = NoProxyFor(bypass);
    curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.empty() ? nullptr : noProxy.c_str());
    // Keeps the proxy's answer to CONNECT away from OnHeader, which would otherwise take its 200
    // for the finished response of the server.
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (r.serverCredentials.scheme) {
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, CurlAuth(r.serverCredentials.scheme));
        curl_easy_setopt(e, CURLOPT_USERNAME, r.serverCredentials.user.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, r.serverCredentials.password.c_str());
    }
    if (r.proxyCredentials.scheme) {
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, CurlAuth(r.proxyCredentials.scheme));
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, r.proxyCredentials.user.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, r.proxyCredentials.password.c_str());
    }
    // libcurl's own bound covers resolve and connect together; each phase's budget is kept
    // apart while the transfer is driven (SetUpPhaseExpired).
    long connectMs = 0;
    // The bound is the sum, so it never cuts a phase short before its own budget: 5000 ms to
    // resolve and 60000 ms to connect give 65000.
    if (r.timeouts.connect > 0)
        connectMs = r.timeouts.connect + (r.timeouts.resolve > 0 ? r.timeouts.resolve : 0);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, OnSocket);
    curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, &r);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
    // Progress reports are off by default, and OnProgress would not be called without this.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &r);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, OnPrerequest);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &r);
    // Few servers close an idle connection sooner; one that did would fail a send-once request.
    if (r.sendOnce)
        curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, kSendOnceMaxIdleSeconds);
}

// Finds a request for the public calls and sets the last error when it returns null. The reference
// it returns keeps the request alive for the whole call, even if another thread closes the handle
// meanwhile.
std::shared_ptr<Request> FindRequest(HINTERNET handle)
{
    auto object = FindHandle(handle);
    if (!object)
        return nullptr;
    if (object->kind != HandleKind::Request) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return std::static_pointer_cast<Request>(object);
}

// Copies a text into a caller's buffer (bytes), with the Windows rules for a short buffer.
BOOL StoreText(const std::string& text, LPVOID buffer, LPDWORD bufferLength)
{
    if (!bufferLength)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string wide = ToUtf16(text);
    // Lengths are in bytes, not characters. "OK" needs 6 with its terminator: a short buffer fails
    // and reports 6, a success reports 4, without the terminator.
    const DWORD need = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
    if (!buffer || *bufferLength < need) {
        *bufferLength = need;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, wide.c_str(), need);
    *bufferLength = need - sizeof(char16_t);
    return TRUE;
}

// The index-th value of a header of the latest response (names compared without case).
bool HeaderValue(const Request& r, const std::string& name, DWORD index, std::string& value)
{
    // The index counts only lines with this name, from zero: with two Set-Cookie lines, index 1
    // gives the second and index 2 finds nothing.
    const std::string wanted = Lower(name);
    DWORD seen = 0;
    for (const std::string& line : r.headerLines) {
        size_t colon = line.find(':');
        if (colon == std::string::npos || Lower(Trim(line.substr(0, colon))) != wanted)
            continue;
        if (seen++ == index) {
            value = Trim(line.substr(colon + 1));
            return true;
        }
    }
    return false;
}

// Each message has its own flag, owned by the caller, so one message does not silence another.
void LogOnce(std::once_flag& once, const char* text)
{
    std::call_once(once, [text] { OutputDebugStringA(text); });
}

} // namespace

// libcurl's global set-up has to come before its first handle. The multi handle can be null when
// memory is short; WinHttpOpen checks for that.
Session::Session()
    : HandleObject(HandleKind::Session)
{
    GlobalCurlInit();
    multi = curl_multi_init();
}

// Each request holds its connection and through it the session, so by now every request is gone
// and has detached its transfer from this multi handle.
Session::~Session()
{
    if (multi)
        curl_multi_cleanup(multi);
}

// The order matters: the transfer leaves the multi handle first, then the header list it was
// reading is freed, then the easy handle. The connect member is released only after this body, so
// the session is still there for Detach.
Request::~Request()
{
    Detach(*this);
    if (headerList)
        curl_slist_free_all(headerList);
    if (easy)
        curl_easy_cleanup(easy);
}

// Safe to call repeatedly and from several threads: the first call does the work and the others
// wait for it. Session's constructor calls it too, so an explicit set-up is optional.
void GlobalCurlInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The address serves as the handle. It is unique among registered objects because the registry
// keeps each one alive until ReleaseHandle.
HINTERNET RegisterHandle(std::shared_ptr<HandleObject> object)
{
    HINTERNET handle = object.get();
    std::lock_guard<std::mutex> hold(g_registryLock);
    g_handles[handle] = std::move(object);
    return handle;
}

// Looks the value up without dereferencing it, so an unknown or closed handle gives null and
// ERROR_INVALID_HANDLE rather than an access to freed memory.
std::shared_ptr<HandleObject> FindHandle(HINTERNET handle)
{
    std::lock_guard<std::mutex> hold(g_registryLock);
    auto it = g_handles.find(handle);
    if (it == g_handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

// Hands the registry's reference to the caller, so a destructor, which may take a session's
// multiLock and call libcurl, runs after the registry lock is released. It sets no last error;
// WinHttpCloseHandle does.
std::shared_ptr<HandleObject> ReleaseHandle(HINTERNET handle)
{
    std::lock_guard<std::mutex> hold(g_registryLock);
    auto it = g_handles.find(handle);
    if (it == g_handles.end())
        return nullptr;
    auto object = std::move(it->second);
    g_handles.erase(it);
    return object;
}

// Returns a copy, so the caller can use the text after the lock is released and while another
// thread changes the setting.
std::string CaFile()
{
    std::lock_guard<std::mutex> hold(g_settingsLock);
    return CaFileSetting();
}

} // namespace bxhttp

using namespace bxhttp;

void BxHttpGlobalSetUp()
{
    GlobalCurlInit();
}

// Call this after the last session is gone. GlobalCurlInit does its work once per process and
// would not set libcurl up again for a session opened later.
void BxHttpGlobalCleanUp()
{
    curl_global_cleanup();
}

// Configure reads the setting at each send, so a change applies to the next request sent and not
// to one already running. Null clears it, which leaves libcurl's default certificates in use.
void BxHttpSetCaFile(const char* path)
{
    std::lock_guard<std::mutex> hold(g_settingsLock);
    CaFileSetting() = path ? path : "";
}

// Ends the waits of all requests of a session, from any thread. The flag is never taken back here,
// so later sends on the session fail as cancelled too.
BOOL BxHttpAbortSession(HINTERNET handle)
{
    auto object = FindHandle(handle);
    if (!object)
        return FALSE;
    if (object->kind != HandleKind::Session)
        return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    auto session = std::static_pointer_cast<Session>(object);
    // The flag goes up before the wakeup, so a woken Pump finds it set. The wakeup takes no
    // multiLock, because the polling thread holds that lock; curl_multi_wakeup is made to be
    // called from other threads.
    session->aborted = true;
    curl_multi_wakeup(session->multi);
    return TRUE;
}

BOOL BxHttpAbortRequest(HINTERNET handle)
{
    auto r = FindRequest(handle);
    if (!r)
        return FALSE;
    r->aborted = true;
    // The poll is shared by the session, so this may wake a wait on another request; that one
    // finds its own flags unset and polls again.
    curl_multi_wakeup(r->connect->session->multi);
    return TRUE;
}

// Set this before WinHttpSendRequest: Configure reads it there to limit the age of a reused
// connection, and OnPrerequest reads it to refuse a repeated send.
BOOL BxHttpSetSendOnce(HINTERNET handle, BOOL once)
{
    auto r = FindRequest(handle);
    if (!r)
        return FALSE;
    r->sendOnce = once != FALSE;
    return TRUE;
}

HINTERNET WinHttpOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxyName, LPCWSTR proxyBypass, DWORD flags)
{
    static_cast<void>(flags);
    auto session = std::make_shared<Session>();
    if (!session->multi) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    session->agent = ToUtf8(agent);
    session->accessType = accessType;
    // A named proxy needs a server. The other access types are only stored, and Configure then
    // uses no session proxy.
    if (accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
        session->proxy = ToUtf8(proxyName);
        session->bypass = ToUtf8(proxyBypass);
        if (session->proxy.empty()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    return RegisterHandle(session);
}

// Builds the proxy settings from the environment variables, in the list form that ProxyFor reads
// back. Fields without a value stay null, and having no proxy at all is still a success.
BOOL WinHttpGetIEProxyConfigForCurrentUser(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* config)
{
    if (!config)
        return Fail(ERROR_INVALID_PARAMETER);
    *config = {};
    // The lower-case name wins; one that is set but empty counts as missing, so the upper-case
    // name is tried.
    auto variable = [](const char* lower, const char* upper) {
        const char* v = std::getenv(lower);
        if (!v || !*v)
            v = std::getenv(upper);
        return std::string(v ? v : "");
    };
    auto server = [](std::string v) {
        v = Trim(v);
        while (!v.empty() && v.back() == '/')
            v.pop_back();
        return v;
    };
    // The texts go to the caller, who frees them with GlobalFree as for the Windows call, so they
    // must come from GlobalAlloc.
    auto globalText = [](const std::string& text) -> LPWSTR {
        std::u16string wide = ToUtf16(text);
        auto* block = static_cast<LPWSTR>(GlobalAlloc(0, (wide.size() + 1) * sizeof(char16_t)));
        if (block)
            std::memcpy(block, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
        return block;
    };
    // With both variables set the result looks like "https=p1:81;http=p2:80". A closing slash is
    // dropped first, so "p1:81/" is listed as "p1:81".
    std::string https = server(variable("https_proxy", "HTTPS_PROXY"));
    std::string http = server(variable("http_proxy", "HTTP_PROXY"));
    std::string proxy;
    if (!https.empty())
        proxy = "https=" + https;
    if (!http.empty())
        proxy += (proxy.empty() ? "" : ";") + std::string("http=") + http;
    std::string bypass;
    for (const std::string& entry : Split(variable("no_proxy", "NO_PROXY"), ", \t"))
        bypass += (bypass.empty() ? "" : ";") + entry;
    if (!proxy.empty())
        config->lpszProxy = globalText(proxy);
    if (!bypass.empty())
        config->lpszProxyBypass = globalText(bypass);
    return TRUE;
}

// The order is resolve, connect, send, receive, in milliseconds. Zero and -1 both mean no limit to
// the waits here; anything lower is refused before a value is stored.
BOOL WinHttpSetTimeouts(HINTERNET handle, int resolveTimeout, int connectTimeout, int sendTimeout, int receiveTimeout)
{
    if (resolveTimeout < -1 || connectTimeout < -1 || sendTimeout < -1 || receiveTimeout < -1)
        return Fail(ERROR_INVALID_PARAMETER);
    auto object = FindHandle(handle);
    if (!object)
        return FALSE;
    // Connections and requests copy their parent's values when they are made, so a change on a
    // session or a connection reaches only what is opened from it afterwards.
    Timeouts t{resolveTimeout, connectTimeout, sendTimeout, receiveTimeout};
    switch (object->kind) {
    case HandleKind::Session: static_cast<Session&>(*object).timeouts = t; break;
    case HandleKind::Connect: static_cast<Connect&>(*object).timeouts = t; break;
    case HandleKind::Request: static_cast<Request&>(*object).timeouts = t; break;
    }
    return TRUE;
}

BOOL WinHttpCrackUrl(LPCWSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTS* parts)
{
    static_cast<void>(flags);
    if (!url || !parts || parts->dwStructSize < sizeof(URL_COMPONENTS))
        return Fail(ERROR_INVALID_PARAMETER);
    // A length of zero means that the URL is terminated.
    const size_t length = urlLength ? urlLength : WideLength(url);
    const std::u16string text(url, length);
    size_t colon = text.find(u"://");
    if (colon == std::u16string::npos || colon == 0)
        return Fail(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
    std::string scheme = Lower(ToUtf8(text.data(), colon));
    INTERNET_SCHEME schemeNumber;
    INTERNET_PORT port;
    if (scheme == "http") {
        schemeNumber = INTERNET_SCHEME_HTTP;
        port = INTERNET_DEFAULT_HTTP_PORT;
    } else if (scheme == "https") {
        schemeNumber = INTERNET_SCHEME_HTTPS;
        port = INTERNET_DEFAULT_HTTPS_PORT;
    } else {
        return Fail(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
    }
    // All positions are kept as offsets into the whole URL, so that parts can be returned as
    // pointers into it. With scheme "http" and authority "u:p@host:81", colon is 4, the authority
    // starts at 7, the password at 9 and the host at 11.
    const size_t authorityStart = colon + 3;
    size_t authorityEnd = text.find_first_of(u"/?#", authorityStart);
    if (authorityEnd == std::u16string::npos)
        authorityEnd = text.size();
    std::u16string authority = text.substr(authorityStart, authorityEnd - authorityStart);
    size_t userStart = std::u16string::npos, userLen = 0, passStart = std::u16string::npos, passLen = 0;
    size_t hostStart = authorityStart;
    // The last '@' ends the user information, so a password may contain one; the first ':' within
    // it parts the user name from the password.
    size_t at = authority.rfind(u'@');
    if (at != std::u16string::npos) {
        std::u16string info = authority.substr(0, at);
        size_t c = info.find(u':');
        userStart = authorityStart;
        userLen = c == std::u16string::npos ? info.size() : c;
        if (c != std::u16string::npos) {
            passStart = authorityStart + c + 1;
            passLen = info.size() - c - 1;
        }
        hostStart = authorityStart + at + 1;
    }
    std::u16string hostPort = text.substr(hostStart, authorityEnd - hostStart);
    size_t hostLen = hostPort.size();
    size_t hostOffset = hostStart;
    // A bracketed host is an IPv6 literal whose own colons are not port separators. The brackets
    // are left out of the result, so with ']' at index 4 the host has 3 characters; Configure puts
    // them back.
    if (!hostPort.empty() && hostPort[0] == u'[') {
        size_t close = hostPort.find(u']');
        if (close == std::u16string::npos)
            return Fail(ERROR_WINHTTP_INVALID_URL);
        hostOffset = hostStart + 1;
        hostLen = close - 1;
        if (close + 1 < hostPort.size() && hostPort[close + 1] != u':')
            return Fail(ERROR_WINHTTP_INVALID_URL);
        hostPort = hostPort.substr(close + 1);
        if (!hostPort.empty())
            hostPort = hostPort.substr(0);
        size_t pc = hostPort.find(u':');
        if (pc != std::u16string::npos) {
            std::string digits = ToUtf8(hostPort.data() + pc + 1, hostPort.size() - pc - 1);
            // At most five digits keeps strtoul far from overflow, and the test below limits the
            // value to 1 to 65535. A colon with nothing after it is an error, not the default
            // port.
            if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
                return Fail(ERROR_WINHTTP_INVALID_URL);
            unsigned long p = std::strtoul(digits.c_str(), nullptr, 10);
            if (p == 0 || p > 65535)
                return Fail(ERROR_WINHTTP_INVALID_URL);
            port = static_cast<INTERNET_PORT>(p);
        }
    } else {
        size_t pc = hostPort.rfind(u':');
        if (pc != std::u16string::npos) {
            std::string digits = ToUtf8(hostPort.data() + pc + 1, hostPort.size() - pc - 1);
            if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
                return Fail(ERROR_WINHTTP_INVALID_URL);
            unsigned long p = std::strtoul(digits.c_str(), nullptr, 10);
            if (p == 0 || p > 65535)
                return Fail(ERROR_WINHTTP_INVALID_URL);
            port = static_cast<INTERNET_PORT>(p);
            hostLen = pc;
        }
    }
    if (hostLen == 0)
        return Fail(ERROR_WINHTTP_INVALID_URL);
    // Percent signs are refused as well, so an escaped host name is rejected rather than decoded.
    for (size_t i = 0; i < hostLen; ++i) {
        char16_t ch = text[hostOffset + i];
        if (ch <= u' ' || ch == u'"' || ch == u'<' || ch == u'>' || ch == u'\\' || ch == u'%')
            return Fail(ERROR_WINHTTP_INVALID_URL);
    }
    size_t pathStart = authorityEnd;
    size_t extraStart = text.find_first_of(u"?#", pathStart);
    if (extraStart == std::u16string::npos)
        extraStart = text.size();
    size_t pathLen = extraStart - pathStart;
    size_t extraLen = text.size() - extraStart;
    // For a path "/a" and a query "?b", a zero length here makes the path 4 characters long;
    // otherwise it has 2 and the extra part gets the other 2.
    if (parts->dwExtraInfoLength == 0)
        pathLen += extraLen;   // the query stays in the path when not asked for apart

    // Each part: copy into the caller's buffer, or point into the URL.
    struct Part { LPWSTR* pointer; DWORD* length; size_t start; size_t count; };
    Part list[] = {
        {&parts->lpszScheme, &parts->dwSchemeLength, 0, colon},
        {&parts->lpszHostName, &parts->dwHostNameLength, hostOffset, hostLen},
        {&parts->lpszUserName, &parts->dwUserNameLength, userStart, userLen},
        {&parts->lpszPassword, &parts->dwPasswordLength, passStart, passLen},
        {&parts->lpszUrlPath, &parts->dwUrlPathLength, pathStart, pathLen},
        {&parts->lpszExtraInfo, &parts->dwExtraInfoLength, extraStart, extraLen},
    };
    // All caller buffers are checked before any is written, so a short one does not leave some
    // parts copied and others not. The size reported for it includes the terminator, unlike the
    // lengths reported on success.
    for (const Part& p : list) {
        if (*p.length == 0 || !*p.pointer)
            continue;
        if (*p.length < p.count + 1) {
            *p.length = static_cast<DWORD>(p.count + 1);
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
    }
    for (const Part& p : list) {
        // On input a length of zero means the part is not wanted, and its pointer is left alone.
        if (*p.length == 0)
            continue;
        const bool present = p.start != std::u16string::npos;
        // Without a buffer the caller gets a pointer into its own URL. Such a part is not
        // terminated, so it must be used with its length, and only while the URL lives.
        if (!*p.pointer) {
            *p.pointer = present ? const_cast<LPWSTR>(url) + p.start : nullptr;
        } else {
            // A part missing from the URL gives an empty text: only the terminator is written and
            // the length becomes 0.
            if (present)
                std::memcpy(*p.pointer, text.data() + p.start, p.count * sizeof(char16_t));
            (*p.pointer)[present ? p.count : 0] = 0;
        }
        *p.length = present ? static_cast<DWORD>(p.count) : 0;
    }
    parts->nScheme = schemeNumber;
    parts->nPort = port;
    return TRUE;
}

// Opens no connection; it only records where to go. libcurl connects when a request is sent, so an
// unreachable host shows up there.
HINTERNET WinHttpConnect(HINTERNET sessionHandle, LPCWSTR serverName, INTERNET_PORT serverPort, DWORD reserved)
{
    static_cast<void>(reserved);
    auto object = FindHandle(sessionHandle);
    if (!object)
        return nullptr;
    if (object->kind != HandleKind::Session) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    std::string host = ToUtf8(serverName);
    if (host.empty()) {
        SetLastError(ERROR_WINHTTP_INVALID_URL);
        return nullptr;
    }
    auto connect = std::make_shared<Connect>();
    // The connection owns a reference to its session, so the session stays alive even when its
    // handle is closed first.
    connect->session = std::static_pointer_cast<Session>(object);
    connect->host = host;
    connect->port = serverPort;
    connect->timeouts = connect->session->timeouts;
    return RegisterHandle(connect);
}

HINTERNET WinHttpOpenRequest(HINTERNET connectHandle, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                             LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags)
{
    static_cast<void>(version);
    static_cast<void>(referrer);
    static_cast<void>(acceptTypes);
    auto object = FindHandle(connectHandle);
    if (!object)
        return nullptr;
    if (object->kind != HandleKind::Connect) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    auto request = std::make_shared<Request>();
    request->connect = std::static_pointer_cast<Connect>(object);
    request->verb = verb && *verb ? ToUtf8(verb) : "GET";
    // A missing path becomes "/", and one without a leading slash gets it: "a" becomes "/a".
    request->path = objectName && *objectName ? ToUtf8(objectName) : "/";
    if (request->path[0] != '/')
        request->path = "/" + request->path;
    // A space or line break would end the path early inside the request line, so such a path is
    // refused instead of escaped.
    for (char ch : request->path)
        if (static_cast<unsigned char>(ch) <= ' ') {
            SetLastError(ERROR_WINHTTP_INVALID_URL);
            return nullptr;
        }
    // A verb other than GET, HEAD and POST goes into the request line as it stands, so only
    // letters are let through.
    for (char ch : request->verb)
        if (!std::isalpha(static_cast<unsigned char>(ch))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    request->flags = flags;
    request->timeouts = request->connect->timeouts;
    request->easy = curl_easy_init();
    if (!request->easy) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return RegisterHandle(request);
}

// Does no automatic detection: with valid arguments and a known handle it always reports that
// detection failed, and info is left untouched.
BOOL WinHttpGetProxyForUrl(HINTERNET session, LPCWSTR url, WINHTTP_AUTOPROXY_OPTIONS* options, WINHTTP_PROXY_INFO* info)
{
    if (!url || !options || !info)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!FindHandle(session))
        return FALSE;
    return Fail(ERROR_WINHTTP_AUTODETECTION_FAILED);
}

BOOL WinHttpSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    auto object = FindHandle(handle);
    if (!object)
        return FALSE;
    // Copying the bytes puts no alignment demand on the caller's buffer. On false the output keeps
    // its value.
    auto dword = [&](DWORD& out) {
        if (!buffer || bufferLength < sizeof(DWORD))
            return false;
        std::memcpy(&out, buffer, sizeof(DWORD));
        return true;
    };
    // Timeouts can be set on all three kinds of handle, so the right set is picked before the
    // option is known.
    Timeouts* timeouts = nullptr;
    if (object->kind == HandleKind::Session)
        timeouts = &static_cast<Session&>(*object).timeouts;
    else if (object->kind == HandleKind::Connect)
        timeouts = &static_cast<Connect&>(*object).timeouts;
    else
        timeouts = &static_cast<Request&>(*object).timeouts;
    DWORD value = 0;
    switch (option) {
    case WINHTTP_OPTION_RESOLVE_TIMEOUT:
    case WINHTTP_OPTION_CONNECT_TIMEOUT:
    case WINHTTP_OPTION_SEND_TIMEOUT:
    case WINHTTP_OPTION_RECEIVE_TIMEOUT:
        if (!dword(value))
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        (option == WINHTTP_OPTION_RESOLVE_TIMEOUT   ? timeouts->resolve
         : option == WINHTTP_OPTION_CONNECT_TIMEOUT ? timeouts->connect
         : option == WINHTTP_OPTION_SEND_TIMEOUT    ? timeouts->send
                                                    : timeouts->receive) = static_cast<int>(value);
        return TRUE;
    // Accepted so that callers written for Windows go on, but without effect: Configure always
    // turns certificate and host name checks on. The first non-zero value is logged.
    case WINHTTP_OPTION_SECURITY_FLAGS: {
        if (object->kind != HandleKind::Request)
            return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
        if (!dword(value))
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        static std::once_flag once;
        if (value)
            LogOnce(once, "WinHTTP: certificate errors are never ignored; the security flags are not applied\n");
        return TRUE;
    }
    case WINHTTP_OPTION_PROXY: {
        if (object->kind != HandleKind::Request)
            return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
        if (!buffer || bufferLength < sizeof(WINHTTP_PROXY_INFO))
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        const auto* info = static_cast<const WINHTTP_PROXY_INFO*>(buffer);
        auto& r = static_cast<Request&>(*object);
        // Set for every access type, so a request can also use this to go direct although its
        // session names a proxy.
        r.proxyOverride = true;
        r.proxyAccess = info->dwAccessType;
        r.proxy = ToUtf8(info->lpszProxy);
        r.bypass = ToUtf8(info->lpszProxyBypass);
        return TRUE;
    }
    case WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS:
        if (object->kind != HandleKind::Request)
            return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
        if (!dword(value))
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        // The limit is cut to 10, so 50 becomes 10; 0 makes Configure turn redirects off.
        static_cast<Request&>(*object).maxRedirects = static_cast<int>(std::min<DWORD>(value, 10));
        return TRUE;
    // Accepted without effect; the protocols a redirect may lead to are fixed in Configure.
    case WINHTTP_OPTION_REDIRECT_POLICY:
        return TRUE;
    default:
        return Fail(ERROR_WINHTTP_INVALID_OPTION);
    }
}

// Stores the credentials for the next WinHttpSendRequest and contacts nobody. After a 401 or 407
// the caller picks a scheme with WinHttpQueryAuthSchemes, sets it here and sends again. Server and
// proxy credentials are separate, and both survive the resend.
BOOL WinHttpSetCredentials(HINTERNET handle, DWORD authTargets, DWORD authScheme, LPCWSTR userName, LPCWSTR password,
                           LPVOID params)
{
    static_cast<void>(params);
    auto r = FindRequest(handle);
    if (!r)
        return FALSE;
    if (!CurlAuth(authScheme) || (authTargets != WINHTTP_AUTH_TARGET_SERVER && authTargets != WINHTTP_AUTH_TARGET_PROXY))
        return Fail(ERROR_INVALID_PARAMETER);
    Credentials& c = authTargets == WINHTTP_AUTH_TARGET_SERVER ? r->serverCredentials : r->proxyCredentials;
    c.scheme = authScheme;
    c.user = ToUtf8(userName);
    c.password = ToUtf8(password);
    return TRUE;
}

// Starts a new exchange and returns once the request is out or an answer has begun. The same
// handle can be sent again; whatever remained of the last response is dropped.
BOOL WinHttpSendRequest(HINTERNET handle, LPCWSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength,
                        DWORD totalLength, DWORD_PTR context)
{
    static_cast<void>(context);
    auto r = FindRequest(handle);
    if (!r)
        return FALSE;
    if (totalLength < optionalLength || (optionalLength && !optional))
        return Fail(ERROR_INVALID_PARAMETER);
    if (totalLength > optionalLength)
        return Fail(ERROR_NOT_SUPPORTED);   // bodies written later (WinHttpWriteData) are not part of this layer
    if (Cancelled(*r))
        return Fail(ERROR_WINHTTP_OPERATION_CANCELLED);
    ResetExchange(*r);
    std::string headerText;
    // A length of -1 means that the header text is terminated; otherwise exactly that many
    // characters are read.
    if (headers)
        headerText = headersLength == static_cast<DWORD>(-1) ? ToUtf8(headers) : ToUtf8(headers, headersLength);
    if (!BuildHeaders(*r, headerText))
        return Fail(ERROR_WINHTTP_INVALID_HEADER);
    if (optionalLength)
        r->body.assign(static_cast<const char*>(optional), optionalLength);
    // The transfer was detached by ResetExchange, so its options can be cleared; the connections
    // live in the multi handle and stay usable. Configure comes after the body is assigned because
    // libcurl keeps a pointer to it.
    curl_easy_reset(r->easy);
    Configure(*r);
    {
        std::lock_guard<std::mutex> hold(r->connect->session->multiLock);
        if (curl_multi_add_handle(r->connect->session->multi, r->easy) != CURLM_OK)
            return Fail(ERROR_WINHTTP_INTERNAL_ERROR);
        r->inMulti = true;
    }
    r->started = std::chrono::steady_clock::now();
    const size_t bodySize = r->body.size();
    DWORD error = Pump(*r, r->timeouts.send, [&] {
        // A server may answer before it has read the whole body, so a status line is enough.
        // Otherwise the request must be out with all its bytes; for an empty body that holds as
        // soon as OnPrerequest ran.
        return r->statusSeen || (r->prerequestDone && static_cast<size_t>(r->uploaded) >= bodySize);
    });
    if (error)
        return Fail(error);
    r->sent = true;
    return TRUE;
}

// Waits for the final response's headers. Only after it succeeds do the query and read calls work,
// and it in turn needs a successful WinHttpSendRequest.
BOOL WinHttpReceiveResponse(HINTERNET handle, LPVOID reserved)
{
    static_cast<void>(reserved);
    auto r = FindRequest(handle);
    if (!r)
        return FALSE;
    if (!r->sent)
        return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    // A 401 without a body never sets headersComplete, because it is not 2xx and OnBody is not
    // called. The wait then ends when the transfer does, and Pump returns 0.
    DWORD error = Pump(*r, r->timeouts.receive, [&] { return r->headersComplete; });
    if (error)
        return Fail(error);
    if (!r->statusSeen)
        return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
    r->received = true;
    return TRUE;
}

BOOL WinHttpQueryHeaders(HINTERNET handle, DWORD infoLevel, LPCWSTR name, LPVOID buffer, LPDWORD bufferLength,
                         LPDWORD index)
{
    auto r = FindRequest(handle);
    if (!r)
        return FALSE;
    if (!r->received)
        return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    const bool number = (infoLevel & WINHTTP_QUERY_FLAG_NUMBER) != 0;
    // The low 16 bits name the header and the flags sit above them.
    const DWORD level = infoLevel & 0xFFFF;
    const DWORD wanted = index ? *index : 0;
    std::string value;
    switch (level) {
    case WINHTTP_QUERY_STATUS_CODE:
        value = std::to_string(r->status);
        break;
    case WINHTTP_QUERY_STATUS_TEXT: {
        // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the text is "Not Found". A
        // status line without a second space gives an empty text.
        size_t first = r->statusLine.find(' ');
        size_t second = first == std::string::npos ? std::string::npos : r->statusLine.find(' ', first + 1);
        value = second == std::string::npos ? "" : r->statusLine.substr(second + 1);
        break;
    }
    case WINHTTP_QUERY_RAW_HEADERS_CRLF:
        value = r->statusLine + "\r\n";
        for (const std::string& line : r->headerLines)
            value += line + "\r\n";
        value += "\r\n";
        break;
    case WINHTTP_QUERY_CONTENT_LENGTH:
    case WINHTTP_QUERY_CONTENT_TYPE:
    case WINHTTP_QUERY_LOCATION:
    case WINHTTP_QUERY_WWW_AUTHENTICATE:
    case WINHTTP_QUERY_PROXY_AUTHENTICATE:
    case WINHTTP_QUERY_CUSTOM: {
        std::string headerName = level == WINHTTP_QUERY_CONTENT_LENGTH     ? "Content-Length"
                                 : level == WINHTTP_QUERY_CONTENT_TYPE     ? "Content-Type"
                                 : level == WINHTTP_QUERY_LOCATION         ? "Location"
                                 : level == WINHTTP_QUERY_WWW_AUTHENTICATE ? "WWW-Authenticate"
                                 : level == WINHTTP_QUERY_PROXY_AUTHENTICATE ? "Proxy-Authenticate"
                                                                             : ToUtf8(name);
        if (headerName.empty())
            return Fail(ERROR_INVALID_PARAMETER);
        if (!HeaderValue(*r, headerName, wanted, value))
            return Fail(ERROR_WINHTTP_HEADER_NOT_FOUND);
        if (index)
            ++*index;
        break;
    }
    default:
        return Fail(ERROR_WINHTTP_INVALID_QUERY_REQUEST);
    }
    if (number) {
        if (!buffer || !bufferLength || *bufferLength < sizeof(DWORD)) {
            if (bufferLength)
                *bufferLength = sizeof(DWORD);
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        std::string digits = Trim(value);
        // Ten digits fit easily in 64 bits, so the conversion cannot overflow; the test after it
        // refuses what a DWORD cannot hold, such as 4294967296.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 10)
            return Fail(ERROR_WINHTTP_INVALID_QUERY_REQUEST);
        unsigned long long n = std::strtoull(digits.c_str(), nullptr, 10);
        if (n > 0xFFFFFFFFull)
            return Fail(ERROR_WINHTTP_INVALID_QUERY_REQUEST);
        DWORD out = static_cast<DWORD>(n);
        std::memcpy(buffer, &out, sizeof out);
        *bufferLength = sizeof(DWORD);
        return TRUE;
    }
    return StoreText(value, buffer, bufferLength);
}

BOOL WinHttpQueryAuthSchemes(HINTERNET handle, LPDWORD supportedSchemes, LPDWORD firstScheme, LPDWORD authTarget)
{
    auto r = FindRequest(handle);
    if (!r)
        return FALSE;
    if (!supportedSchemes || !firstScheme || !authTarget)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!r->received)
        return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    const bool proxy = r->status == 407;
    if (r->status != 401 && !proxy)
        return Fail(ERROR_WINHTTP_HEADER_NOT_FOUND);
    std::vector<std::string> values;
    std::string value;
    // A server may offer its schemes in several header lines, so all of them are gathered, in
    // order, until HeaderValue finds no more.
    for (DWORD i = 0; HeaderValue(*r, proxy ? "Proxy-Authenticate" : "WWW-Authenticate", i, value); ++i)
        values.push_back(value);
    DWORD first = 0;
    const DWORD supported = ParseAuthSchemes(values, &first);
    if (!supported)
        return Fail(ERROR_WINHTTP_HEADER_NOT_FOUND);
    *supportedSchemes = supported;
    *firstScheme = first;
    *authTarget = proxy ? WINHTTP_AUTH_TARGET_PROXY : WINHTTP_AUTH_TARGET_SERVER;
    return TRUE;
}

// Waits until at least one byte is buffered. Success with a count of 0 means that the body has
// ended.
BOOL WinHttpQueryDataAvailable(HINTERNET handle, LPDWORD available)
{
    auto r = FindRequest(handle);
    if (!r)
        return FALSE;
    if (!r->received)
        return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    if (DWORD error = WaitForData(*r))
        return Fail(error);
    if (available)
        *available = static_cast<DWORD>(std::min<size_t>(r->Buffered(), 0xFFFFFFFFu));
    return TRUE;
}

// Gives what is buffered, up to toRead, and does not wait to fill the caller's buffer. It waits
// only when nothing is there; success with 0 bytes read after asking for some is the end of the
// body.
BOOL WinHttpReadData(HINTERNET handle, LPVOID buffer, DWORD toRead, LPDWORD read)
{
    auto r = FindRequest(handle);
    if (!r)
        return FALSE;
    if (!read || (!buffer && toRead))
        return Fail(ERROR_INVALID_PARAMETER);
    *read = 0;
    if (!r->received)
        return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    if (toRead)
        if (DWORD error = WaitForData(*r))
            return Fail(error);
    const size_t n = std::min<size_t>(r->Buffered(), toRead);
    std::memcpy(buffer, r->buffer.data() + r->bufferStart, n);
    r->bufferStart += n;
    if (r->bufferStart == r->buffer.size()) {
        r->buffer.clear();
        r->bufferStart = 0;
    }
    // Resuming while some bytes may remain means that a wait for data, which starts only on an
    // empty buffer, never waits on a paused transfer.
    if (r->paused && r->Buffered() < kResumeBelow) {
        // The mark is cleared before the call, because curl_easy_pause may deliver the held chunk
        // through OnBody at once and OnBody may set it again.
        r->paused = false;
        std::lock_guard<std::mutex> hold(r->connect->session->multiLock);
        curl_easy_pause(r->easy, CURLPAUSE_CONT);
    }
    *read = static_cast<DWORD>(n);
    return TRUE;
}

// Drops the registry's reference, so the handle is unknown from here on. The object itself goes
// when its last user does: a running call, or for sessions and connections whatever was opened
// from them.
BOOL WinHttpCloseHandle(HINTERNET handle)
{
    auto object = ReleaseHandle(handle);
    if (!object)
        return Fail(ERROR_INVALID_HANDLE);
    if (object->kind == HandleKind::Request) {
        auto& r = static_cast<Request&>(*object);
        // A call still waiting on this request in another thread ends as cancelled; its own
        // reference keeps the request valid until it returns.
        r.aborted = true;
        curl_multi_wakeup(r.connect->session->multi);
    }
    return TRUE;
}
