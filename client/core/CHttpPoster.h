// The client library's HTTP transport: one object serves one URL for one exchange (posts of
// request documents and upload chunks, downloads), over the WinHTTP layer, HTTPS verified.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/http/WinHttp.h"

class KeptHttpSession;

// Progress: (bytes received, bytes expected, 0.0, 0); 0 stops the download with E_ABORT.
using HttpProgressCallback = int (*)(uint32_t received, uint32_t expected, double, int);

class CHttpPoster {
public:
    // Every result is 0, a Windows or WinHTTP error code, E_FAIL (an HTTP status other than 200),
    // E_ABORT (the progress callback stopped) or 2 (a download that cannot be written).
    static constexpr uint32_t kStatusFailure = 0x80004005u;
    static constexpr uint32_t kAborted = 0x80004004u;
    static constexpr uint32_t kCannotWrite = 2;

    CHttpPoster(const std::u16string& userAgent, const std::u16string& url, const std::u16string& userName,
                const std::u16string& password);
    ~CHttpPoster();
    CHttpPoster(const CHttpPoster&) = delete;
    CHttpPoster& operator=(const CHttpPoster&) = delete;

    // POST of the text as UTF-8; the reply's bytes read as UTF-8 (invalid sequences become U+FFFD).
    uint32_t PostText(const std::u16string& request, std::u16string& reply);
    // POST of the bytes without extra headers; the reply's bytes as they came.
    uint32_t PostString(const std::string& body, std::string& reply);
    // POST with extra header lines ("\n" between lines) and a body; the reply read as UTF-8.
    uint32_t PostBytes(const std::u16string& headers, const void* body, uint32_t length, std::u16string& reply);
    // GET into the file (replaced; an empty body leaves an empty file).
    uint32_t DownloadToFile(const std::u16string& path, std::u16string& status);
    // GET into a block of the "ZuviredHTTPPoster" pool, which the caller frees with
    // FreeDownloadedBlock; *body is null when the body was empty or the download failed.
    uint32_t DownloadToMemory(void** body, uint32_t* length, std::u16string& status);

    void SetProgressCallback(HttpProgressCallback callback) { m_progress = callback; }
    // Exchanges borrow the kept session (and its kept-alive connection) when it is free. One the
    // service must not receive twice is never sent again by the transport (see BxHttpSetSendOnce);
    // the poster's own resends (authentication passes) follow an answer and stay.
    void UseKeptSession(KeptHttpSession* kept, bool repeatable)
    {
        m_kept = kept;
        m_repeatable = repeatable;
    }
    // Stops the exchange in flight (within about 50 ms) and every later one of this object; any thread.
    void Abort();

    const std::u16string& GetHost() const { return m_host; }
    const std::u16string& GetPath() const { return m_path; }
    INTERNET_PORT GetPort() const { return m_port; }
    bool IsSecure() const { return m_secure; }

    // Library settings, process-wide.
    static void SetCaFile(const std::string& path);            // PEM authorities; empty: the system's store
    static void SetTimeoutMs(int milliseconds);                // the four time-outs; 30000 by default
    static int GetTimeoutMs();
    static void SetMaxReplyBytes(uint32_t bytes);              // longer replies fail with 12184; 64 MiB by default
    static uint32_t GetMaxReplyBytes();
    // Frees a block DownloadToMemory handed out (null is ignored).
    static void FreeDownloadedBlock(void* block);
    // A block of the same pool holding a copy of the bytes, for downloads read back from a
    // file; null when length is 0 or memory ran out.
    static void* CopyToDownloadedBlock(const void* bytes, uint32_t length);
    // The decimal number after "Content-Length: " in raw reply headers, when there is one
    // (values past 32 bits saturate at 0xFFFFFFFF).
    static bool ExpectedLength(const std::u16string& rawHeaders, uint32_t* length);
    // The proxy the process remembered ("" when none) and whether proxies are still tried.
    static std::u16string RememberedProxy();
    static bool ProxyStillTried();

private:
    struct Body {
        unsigned char* data = nullptr;   // pool block
        uint32_t length = 0;
        uint32_t capacity = 0;
    };

    void CrackUrl();
    HINTERNET OpenSession();
    uint32_t OpenConnection();
    uint32_t Exchange(const char16_t* verb, const std::u16string& headers, const void* body, uint32_t length,
                      Body& reply, std::u16string& statusText);
    uint32_t ExchangeOn(HINTERNET session, HINTERNET connection, const char16_t* verb, const std::u16string& headers,
                        const void* body, uint32_t length, Body& reply, std::u16string& statusText);
    uint32_t SendAndReceive(HINTERNET request, const std::u16string& headers, const void* body, uint32_t length,
                            Body& reply, std::u16string& statusText);
    uint32_t ReadBody(HINTERNET request, Body& reply);
    void CloseHandles();

    std::u16string m_userAgent;
    std::u16string m_url;
    std::u16string m_userName, m_password;
    std::u16string m_host;               // at most 1024 characters
    std::u16string m_path;               // path and query, at most 1024 characters
    INTERNET_PORT m_port = 0;
    bool m_urlValid = false;
    uint32_t m_urlError = 0;
    HINTERNET m_session = nullptr;
    HINTERNET m_connection = nullptr;
    HINTERNET m_request = nullptr;       // the request in flight, for Abort
    KeptHttpSession* m_kept = nullptr;
    bool m_repeatable = true;
    bool m_secure = false;
    HttpProgressCallback m_progress = nullptr;
    int m_firstScheme = 0;
    std::mutex m_abortLock;              // m_request against Abort from another thread
    std::atomic<bool> m_aborted{false};
};
