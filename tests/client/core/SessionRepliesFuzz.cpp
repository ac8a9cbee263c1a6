// Fuzz target: the exchange's reply header and the session upkeep replies, and the
// redaction of dumps, on replies of any shape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceReplies.h"
#include "client/core/XmlRedaction.h"
#include "engine/foundation/StringUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u16string reply = ToUtf16(std::string(reinterpret_cast<const char*>(data), size).c_str());
    ReadReplyHeader(reply);
    QPL_CLIENT::ReadResponseCode(reply);
    ReadKeepAliveReply(reply);
    ReadTokenReply(reply);
    const ServerListReply servers = ReadServerListReply(reply, 6000);
    if (servers.addresses.size() != servers.ports.size() || servers.addresses.size() > kMaxListedServers)
        __builtin_trap();
    RedactXmlSecrets(reply);
    int32_t code = 0;
    ParseResponseCodeText(reply, code);
    return 0;
}
