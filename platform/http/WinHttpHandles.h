// The objects behind the layer's HINTERNET handles, and the registry that checks handles.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http/WinHttp.h"

namespace bxhttp {

enum class HandleKind { Session, Connect, Request };

struct HandleObject {
    explicit HandleObject(HandleKind k) : kind(k) {}
    virtual ~HandleObject() = default;
    HandleKind kind;
};

// Timeouts in milliseconds (0 or less: none), each a budget of its own phase: resolve (the
// host's name), connect (from the first socket to a connection ready for the request: TCP,
// proxy tunnel and TLS handshake), send and receive (the longest wait without progress).
struct Timeouts {
    int resolve = 0;
    int connect = 60000;
    int send = 30000;
    int receive = 30000;
};

struct Session : HandleObject {
    Session();
    ~Session() override;
    std::string agent;
    DWORD accessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
    std::string proxy;                 // WinHTTP form, as given to WinHttpOpen
    std::string bypass;
    Timeouts timeouts;
    CURLM* multi = nullptr;            // one connection cache per session
    std::mutex multiLock;              // every call on multi
    std::atomic<bool> aborted{false};
};

struct Connect : HandleObject {
    Connect() : HandleObject(HandleKind::Connect) {}
    std::shared_ptr<Session> session;
    std::string host;
    INTERNET_PORT port = 0;
    Timeouts timeouts;
};

struct Credentials {
    DWORD scheme = 0;                  // WINHTTP_AUTH_SCHEME_*, 0 for none
    std::string user, password;
};

struct Request : HandleObject {
    Request() : HandleObject(HandleKind::Request) {}
    ~Request() override;

    std::shared_ptr<Connect> connect;
    std::string verb, path;
    DWORD flags = 0;
    Timeouts timeouts;
    bool proxyOverride = false;        // WINHTTP_OPTION_PROXY was set
    DWORD proxyAccess = 0;
    std::string proxy, bypass;
    Credentials serverCredentials, proxyCredentials;
    int maxRedirects = 5;
    bool sendOnce = false;             // BxHttpSetSendOnce
    std::atomic<bool> aborted{false};

    // One exchange (reset by each send).
    CURL* easy = nullptr;
    bool inMulti = false;
    curl_slist* headerList = nullptr;
    std::string body;
    bool sent = false;                 // WinHttpSendRequest succeeded
    bool received = false;             // WinHttpReceiveResponse succeeded
    bool prerequestDone = false;       // connected (TLS included), request about to go out
    bool awaitingResponse = false;     // a request went out and no status line came back yet
    std::chrono::steady_clock::time_point started;        // the exchange was handed to libcurl
    std::atomic<int64_t> connectStartedNs{0};             // first socket made (the name resolved)
    curl_off_t uploaded = 0;
    bool statusSeen = false;
    long status = 0;
    std::string statusLine;
    std::vector<std::string> headerLines;   // the latest response's, without line ends
    size_t headerBytes = 0;
    bool headersComplete = false;
    std::string buffer;                // body bytes not yet read, from bufferStart
    size_t bufferStart = 0;
    bool paused = false;
    bool done = false;
    CURLcode result = CURLE_OK;
    DWORD failure = 0;                 // a WinHTTP error a callback decided on
    std::chrono::steady_clock::time_point lastActivity;
    std::string errorText;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    size_t Buffered() const { return buffer.size() - bufferStart; }
};

// libcurl's process-wide set-up, once.
void GlobalCurlInit();

// Registers an object and answers its handle.
HINTERNET RegisterHandle(std::shared_ptr<HandleObject> object);
// The object of a live handle of that kind; null with ERROR_INVALID_HANDLE or
// ERROR_WINHTTP_INCORRECT_HANDLE_TYPE set as the last error.
std::shared_ptr<HandleObject> FindHandle(HINTERNET handle);
std::shared_ptr<HandleObject> ReleaseHandle(HINTERNET handle);

// The WinHTTP error of a finished libcurl transfer.
DWORD WinHttpErrorFromCurl(CURLcode code, bool followedRedirect);

// The process-wide CA file (empty: the system's store).
std::string CaFile();

} // namespace bxhttp
