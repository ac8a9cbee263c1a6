// The game's small WinINet client: posts one body to one URL and reads the whole reply (the
// shell's version request). The URL's scheme and port decide: "http://" is plain HTTP,
// "https://" is TLS with the certificate checked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/http/WinInet.h"

class InternetPoster {
public:
    static constexpr size_t kMaxUrlPart = 1024;      // host and path are cut to this many characters
    static constexpr uint32_t kMaxReplyBytes = 1 << 20;

    InternetPoster(const char* userAgent, const char* url);
    ~InternetPoster();
    InternetPoster(const InternetPoster&) = delete;
    InternetPoster& operator=(const InternetPoster&) = delete;

    // 0 with the reply's body; 2250 (ERROR_NOT_CONNECTED) when the server cannot be reached, and
    // then no session is opened; otherwise the error of the call that failed.
    uint32_t Post(const char* body, std::string* reply);

    bool IsOpen() const { return m_internet != nullptr; }
    const std::string& GetHost() const { return m_host; }
    const std::string& GetPath() const { return m_path; }
    INTERNET_PORT GetPort() const { return m_port; }
    bool IsSecure() const { return m_secure; }

private:
    std::string m_userAgent;
    std::string m_url;
    std::string m_host;
    std::string m_path;
    INTERNET_PORT m_port = 0;
    bool m_secure = false;
    bool m_urlValid = false;
    HINTERNET m_internet = nullptr;
    HINTERNET m_connection = nullptr;
};
