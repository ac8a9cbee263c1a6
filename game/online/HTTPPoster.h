// The online bridge's HTTP poster, as the shell names it: the game's WinINet client (InternetPoster)
// posting one request text to one address and collecting the reply text.
#pragma once

#include <cstdint>
#include <string>

class HTTPPoster {
public:
    // name: how the poster names itself to the server.
    HTTPPoster(const char* name, const char* address);
    ~HTTPPoster();
    HTTPPoster(const HTTPPoster&) = delete;
    HTTPPoster& operator=(const HTTPPoster&) = delete;

    // 0 with the reply, or a Windows error code (ERROR_NOT_CONNECTED without a connection).
    uint32_t Post(const char* request, std::string* reply);

private:
    std::string m_name;
    std::string m_address;
};
