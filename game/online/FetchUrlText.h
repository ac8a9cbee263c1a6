// The game's own WinHTTP client (POST only, 8-bit texts, 10-second time-outs, the default proxy,
// replies gathered in the "ZuviredHTTPPoster" pool) and the fetch-a-URL-into-a-text operation
// the social-network client makes its requests with.
#pragma once

#include <cstdint>
#include <string>

#include "platform/http/WinHttp.h"

class HttpPoster {
public:
    // Failure numbers besides the WinHTTP ones.
    static constexpr uint32_t kStatusFailure = 0x80004005u;   // a status other than 200, not accepted
    static constexpr uint32_t kTimeoutMs = 10000;

    // acceptAnyStatus: the body of any status is the reply. authenticate: a 401 is answered once
    // with Basic credentials (only over HTTPS, and only when a user name is given).
    HttpPoster(const char* userAgent, const char* url, const char* userName, const char* password,
               bool acceptAnyStatus, bool authenticate);
    ~HttpPoster();
    HttpPoster(const HttpPoster&) = delete;
    HttpPoster& operator=(const HttpPoster&) = delete;

    // 0 with the reply's body, or an error number; on failure the reply holds a description of
    // the error when there was no body to give.
    uint32_t Post(const std::string& body, std::string* reply);

    // Program start: makes the pool replies grow in (made on first use otherwise).
    static void CreateReplyPool();
    // The certificate authorities trusted (PEM file); empty trusts the system's store.
    static void SetCaFile(const std::string& path);
    static std::string GetCaFile();
    // Longer replies fail with 12184 (16 MiB by default).
    static void SetMaxReplyBytes(uint32_t bytes);
    // A text naming the error number, for replies and logs.
    static std::string DescribeError(uint32_t error);

private:
    uint32_t Exchange(const std::string& body, std::string* reply);
    uint32_t ReadBody(HINTERNET request, std::string* reply);

    std::string m_userAgent, m_url, m_userName, m_password;
    bool m_acceptAnyStatus, m_authenticate;
    HINTERNET m_session = nullptr;
    HINTERNET m_connection = nullptr;
};

// POSTs an empty body to the URL (no user agent, no credentials, any status accepted) and gives
// the reply's body; on failure an empty text or the error's description.
void FetchUrlText(const char* url, std::string* reply);
// The URL without its query and fragment: what may be logged of a URL that carries tokens.
std::string UrlForLog(const std::string& url);
