// InternetCheckConnection: a plain TCP connection to the URL's server, with a bounded wait.
#include "platform/http/WinInet.h"

#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/http/HttpText.h"
#include "platform/http/WinHttp.h"
#include "platform/http/WinHttpHandles.h"
#include "platform/win32/Errors.h"

namespace {

// Milliseconds for one connection check. Atomic because the setter may run on one thread while
// another is checking; a check reads it twice, so a change in between can give its two limits
// different values.
std::atomic<int> g_checkTimeoutMs{30000};

// Only the host and port of the URL matter here: an https URL without a port is tried as plain TCP
// to port 443, and its path is dropped. Failures leave their number in the last error.
BOOL Check(const std::u16string& url)
{
    // Zeroed, so the parts not asked for have length 0 and are skipped; the port comes back
    // regardless.
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    char16_t host[1024];
    parts.lpszHostName = host;
    parts.dwHostNameLength = 1024;
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
        return FALSE;
    std::string name = bxhttp::ToUtf8(host);
    // A colon in the host means an IPv6 literal, which needs brackets to keep it apart from the
    // port: ::1 with port 443 becomes [::1]:443.
    if (name.find(':') != std::string::npos)
        name = "[" + name + "]";
    // A TCP connection only: the "http" scheme keeps libcurl from starting TLS.
    std::string target = "http://" + name + ":" + std::to_string(parts.nPort) + "/";
    // No session need exist yet, so libcurl's process-wide set-up has to be ensured before the
    // first easy handle.
    bxhttp::GlobalCurlInit();
    CURL* easy = curl_easy_init();
    if (!easy) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
    // The transfer ends once the connection stands; no HTTP request is sent.
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    // Keeps libcurl from using signals for its timeouts, which would be process-wide in a threaded
    // program.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // An empty string, unlike null, also turns off proxies named in the environment, so the server
    // itself is reached.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(g_checkTimeoutMs.load()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(g_checkTimeoutMs.load()));
    CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    if (result != CURLE_OK) {
        DWORD error = bxhttp::WinHttpErrorFromCurl(result, false);
        // An internal error would tell the caller nothing about the connection, so it becomes
        // "cannot connect"; other numbers, such as a timeout, pass through.
        SetLastError(error == ERROR_WINHTTP_INTERNAL_ERROR ? ERROR_INTERNET_CANNOT_CONNECT : error);
        return FALSE;
    }
    return TRUE;
}

} // namespace

void BxHttpSetConnectionCheckTimeout(int milliseconds)
{
    // Zero must not reach libcurl, where a total timeout of 0 means no limit; 0 or less restores
    // 30 seconds.
    g_checkTimeoutMs = milliseconds > 0 ? milliseconds : 30000;
}

BOOL InternetCheckConnectionW(LPCWSTR url, DWORD flags, DWORD reserved)
{
    static_cast<void>(flags);
    if (!url || !*url || reserved != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Check(url);
}

BOOL InternetCheckConnectionA(LPCSTR url, DWORD flags, DWORD reserved)
{
    if (!url || !*url) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Null has to be ruled out before this conversion; the reserved argument is left to the wide
    // version to check.
    std::u16string wide = bxhttp::ToUtf16(url);
    return InternetCheckConnectionW(wide.c_str(), flags, reserved);
}

// The plain request calls, on the WinHTTP subset. The texts are 8-bit (UTF-8) here.
DWORD InternetAttemptConnect(DWORD reserved)
{
    // Reports success without touching the network.
    static_cast<void>(reserved);
    return ERROR_SUCCESS;
}

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags)
{
    static_cast<void>(flags);
    const std::u16string wideAgent = bxhttp::ToUtf16(agent ? agent : "");
    if (accessType == INTERNET_OPEN_TYPE_PROXY) {
        const std::u16string name = bxhttp::ToUtf16(proxy ? proxy : "");
        const std::u16string bypass = bxhttp::ToUtf16(proxyBypass ? proxyBypass : "");
        return WinHttpOpen(wideAgent.c_str(), WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.c_str(), bypass.c_str(), 0);
    }
    // Any type other than direct or named proxy becomes the default type, which uses no proxy in
    // this layer.
    return WinHttpOpen(wideAgent.c_str(),
                       accessType == INTERNET_OPEN_TYPE_DIRECT ? WINHTTP_ACCESS_TYPE_NO_PROXY
                                                               : WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
}

HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT serverPort, LPCSTR userName,
                           LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context)
{
    static_cast<void>(flags);
    static_cast<void>(context);
    // Credentials are refused rather than silently dropped, since the connection has no place for
    // them; null and empty both count as none.
    if (service != INTERNET_SERVICE_HTTP || !serverName || (userName && *userName) || (password && *password)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::u16string server = bxhttp::ToUtf16(serverName);
    return WinHttpConnect(internet, server.c_str(), serverPort, 0);
}

HINTERNET HttpOpenRequestA(HINTERNET connect, LPCSTR verb, LPCSTR objectName, LPCSTR version, LPCSTR referrer,
                           LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context)
{
    static_cast<void>(version);
    static_cast<void>(referrer);
    static_cast<void>(acceptTypes);
    static_cast<void>(context);
    const std::u16string wideVerb = bxhttp::ToUtf16(verb && *verb ? verb : "GET");
    const std::u16string object = bxhttp::ToUtf16(objectName && *objectName ? objectName : "/");
    // Only these two flags are translated; others are dropped without an error.
    DWORD winHttpFlags = (flags & INTERNET_FLAG_SECURE) ? WINHTTP_FLAG_SECURE : 0;
    if (flags & INTERNET_FLAG_RELOAD)
        winHttpFlags |= WINHTTP_FLAG_REFRESH;
    return WinHttpOpenRequest(connect, wideVerb.c_str(), object.c_str(), nullptr, WINHTTP_NO_REFERER,
                              WINHTTP_DEFAULT_ACCEPT_TYPES, winHttpFlags);
}

// Sends and then waits for the final response's headers, so on TRUE the status and body can be
// read at once.
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength)
{
    std::u16string wideHeaders;
    if (headers) {
        // With an explicit length the headers need no terminator.
        const size_t length = headersLength == static_cast<DWORD>(-1) ? std::strlen(headers) : headersLength;
        wideHeaders = bxhttp::ToUtf16(std::string(headers, length));
    }
    // The length is counted again after conversion, because UTF-8 bytes and UTF-16 units differ: a
    // two-byte letter becomes one unit. The body is complete here, so its length is also the
    // total.
    if (!WinHttpSendRequest(request, wideHeaders.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : wideHeaders.c_str(),
                            static_cast<DWORD>(wideHeaders.size()), optional, optionalLength, optionalLength, 0))
        return FALSE;
    return WinHttpReceiveResponse(request, nullptr);
}

BOOL InternetQueryDataAvailable(HINTERNET request, LPDWORD available, DWORD flags, DWORD_PTR context)
{
    static_cast<void>(flags);
    static_cast<void>(context);
    return WinHttpQueryDataAvailable(request, available);
}

BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read)
{
    return WinHttpReadData(request, buffer, toRead, read);
}

// Handles from these calls are WinHTTP handles, so one close serves sessions, connections and
// requests.
BOOL InternetCloseHandle(HINTERNET handle)
{
    return WinHttpCloseHandle(handle);
}
