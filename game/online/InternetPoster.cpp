// InternetPoster: check the connection, open, connect to the URL's port, POST, read to the end.
#include "game/online/InternetPoster.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/http/HttpText.h"
#include "platform/win32/Errors.h"

namespace {

// Post reports success as 0, so a failed call that left no error code must still yield a nonzero
// value.
uint32_t LastError()
{
    const uint32_t error = GetLastError();
    return error ? error : ERROR_WINHTTP_INTERNAL_ERROR;
}

} // namespace

InternetPoster::InternetPoster(const char* userAgent, const char* url)
    : m_userAgent(userAgent ? userAgent : "")
    , m_url(url ? url : "")
{
    // WinHttpCrackUrl takes UTF-16, while the WinINet calls in Post take narrow strings, so the
    // text is widened here and its parts are turned back into UTF-8 below.
    const std::u16string wide = bxhttp::ToUtf16(m_url);
    char16_t host[kMaxUrlPart];
    char16_t path[kMaxUrlPart];
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    // Going in, the two lengths give the room in the buffers; after success they hold the lengths
    // of the parts found, which is how much ToUtf8 converts.
    parts.dwHostNameLength = kMaxUrlPart;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = kMaxUrlPart;
    m_urlValid = !m_url.empty() && WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts);
    if (m_urlValid) {
        m_host = bxhttp::ToUtf8(host, parts.dwHostNameLength);
        m_path = bxhttp::ToUtf8(path, parts.dwUrlPathLength);
        m_port = parts.nPort;
        m_secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    }
}

InternetPoster::~InternetPoster()
{
    // The connection was opened from the session handle, so it is closed before the session.
    if (m_connection)
        InternetCloseHandle(m_connection);
    if (m_internet)
        InternetCloseHandle(m_internet);
}

uint32_t InternetPoster::Post(const char* body, std::string* reply)
{
    if (reply)
        reply->clear();
    if (!m_urlValid)
        return ERROR_INTERNET_INVALID_URL;
    // Session and connection are kept for later posts. While no session is open, each call repeats
    // the reachability checks, so posting again is enough to retry after a failure.
    if (!m_internet) {
        if (InternetAttemptConnect(0) != ERROR_SUCCESS)
            return ERROR_NOT_CONNECTED;
        if (!InternetCheckConnectionA(m_url.c_str(), FLAG_ICC_FORCE_CONNECTION, 0))
            return ERROR_NOT_CONNECTED;
        m_internet = InternetOpenA(m_userAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        if (!m_internet)
            return LastError();
    }
    if (!m_connection) {
        m_connection = InternetConnectA(m_internet, m_host.c_str(), m_port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        if (!m_connection)
            return LastError();
    }
    // The reload flag bypasses the cache, so the reply comes from the server and not from an
    // earlier post.
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH |
                        (m_secure ? INTERNET_FLAG_SECURE : 0);
    HINTERNET request = HttpOpenRequestA(m_connection, "POST", m_path.c_str(), nullptr, nullptr, nullptr, flags, 0);
    if (!request)
        return LastError();
    const DWORD length = body ? static_cast<DWORD>(std::strlen(body)) : 0;
    uint32_t result = 0;
    if (!HttpSendRequestA(request, nullptr, 0, const_cast<char*>(body ? body : ""), length)) {
        result = LastError();
    } else {
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request, &available, 0, 0)) {
            result = LastError();
        } else {
            // The first announcement sizes the buffer, within bounds: a reply says nothing we trust.
            std::vector<char> buffer(std::clamp<DWORD>(available, 512, 64 << 10) + 1);
            // The reply gathers here and reaches the caller only once the last read has succeeded;
            // a failed or oversized one leaves *reply empty.
            std::string text;
            for (;;) {
                DWORD read = 0;
                if (!InternetReadFile(request, buffer.data(), static_cast<DWORD>(buffer.size() - 1), &read)) {
                    result = LastError();
                    break;
                }
                // A successful read of zero bytes marks the end of the reply.
                if (read == 0)
                    break;
                // The limit itself is allowed: with 1,048,000 bytes held, a read of 576 makes
                // 1,048,576 and is kept, while a read of 577 ends in the error.
                if (text.size() + read > kMaxReplyBytes) {
                    result = ERROR_WINHTTP_RESPONSE_DRAIN_OVERFLOW;
                    break;
                }
                text.append(buffer.data(), read);
            }
            if (result == 0 && reply)
                *reply = std::move(text);
        }
    }
    InternetCloseHandle(request);
    return result;
}
