// Fuzz target: the social network's replies as the client reads them (token texts, JSON with
// "error" or "id", the code page and the upload's reply).
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/online/SocialReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    std::string token, id;
    social::ReplyHasError(reply);
    if (social::ReadTokenText(reply, &token) && (token.empty() || token.find('&') != std::string::npos))
        __builtin_trap();
    if (social::ReadJsonId(reply, &id) && id.empty())
        __builtin_trap();
    social::IsAcceptableCode(reply);
    social::ReadUploadReply(reply);
    social::EscapeQueryValue(reply);
    return 0;
}
