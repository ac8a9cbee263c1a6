// The shell's name for the poster of its version request: the WinINet client.
#include "game/online/HTTPPoster.h"

#include "game/online/InternetPoster.h"

HTTPPoster::HTTPPoster(const char* name, const char* address) : m_name(name ? name : ""), m_address(address ? address : "") {}

HTTPPoster::~HTTPPoster() = default;

uint32_t HTTPPoster::Post(const char* request, std::string* reply)
{
    InternetPoster poster(m_name.c_str(), m_address.c_str());
    return poster.Post(request, reply);
}
