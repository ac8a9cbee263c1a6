// Fuzz target for what the transport reads out of replies: the header block (the announced
// length, the challenges of a 401/407), the body's UTF-8 as text, and URLs that replies hand out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/core/CHttpPoster.h"
#include "platform/http/AuthChallenge.h"
#include "platform/http/HttpText.h"
#include "platform/http/WinHttp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The body as text: the decoded form has no lone surrogates, so it survives a round trip.
    const std::u16string text = bxhttp::ToUtf16(input);
    if (bxhttp::ToUtf16(bxhttp::ToUtf8(text.c_str(), text.size())) != text)
        std::abort();

    // The header block: the announced length and the challenges.
    uint32_t length = 0;
    CHttpPoster::ExpectedLength(text, &length);
    std::vector<std::string> values;
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(start, end - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            values.push_back(line.substr(colon + 1));
        start = end + 1;
    }
    DWORD first = 0;
    const DWORD supported = bxhttp::ParseAuthSchemes(values, &first);
    if ((first & ~supported) != 0 || (supported && !first))
        std::abort();

    // The first line as a URL, cracked into the transport's fixed buffers.
    const std::u16string url = text.substr(0, text.find(u'\n'));
    char16_t host[1024], path[1024];
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = 1024;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 1024;
    if (WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
        if (parts.dwHostNameLength == 0 || parts.dwHostNameLength >= 1024 || parts.dwUrlPathLength >= 1024
            || host[parts.dwHostNameLength] != 0 || path[parts.dwUrlPathLength] != 0)
            std::abort();
    }
    return 0;
}
