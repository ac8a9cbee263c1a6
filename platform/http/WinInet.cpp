// InternetCheckConnection: a plain TCP connection to the URL's server, with a bounded wait.
#include "platform/http/WinInet.h"

#include <curl/curl.h>

#include <atomic>
#include <string>

#include "platform/http/HttpText.h"
#include "platform/http/WinHttp.h"
#include "platform/http/WinHttpHandles.h"
#include "platform/win32/Errors.h"

namespace {

std::atomic<int> g_checkTimeoutMs{30000};

BOOL Check(const std::u16string& url)
{
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    char16_t host[1024];
    parts.lpszHostName = host;
    parts.dwHostNameLength = 1024;
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
        return FALSE;
    std::string name = bxhttp::ToUtf8(host);
    if (name.find(':') != std::string::npos)
        name = "[" + name + "]";
    // A TCP connection only: the "http" scheme keeps libcurl from starting TLS.
    std::string target = "http://" + name + ":" + std::to_string(parts.nPort) + "/";
    bxhttp::GlobalCurlInit();
    CURL* easy = curl_easy_init();
    if (!easy) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(g_checkTimeoutMs.load()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(g_checkTimeoutMs.load()));
    CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    if (result != CURLE_OK) {
        DWORD error = bxhttp::WinHttpErrorFromCurl(result, false);
        SetLastError(error == ERROR_WINHTTP_INTERNAL_ERROR ? ERROR_INTERNET_CANNOT_CONNECT : error);
        return FALSE;
    }
    return TRUE;
}

} // namespace

void BxHttpSetConnectionCheckTimeout(int milliseconds)
{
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
    std::u16string wide = bxhttp::ToUtf16(url);
    return InternetCheckConnectionW(wide.c_str(), flags, reserved);
}
