// Fuzz target: host command lines of any bytes through the library's option table into its
// settings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/QPLClientSettings.h"
#include "engine/foundation/StringUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    QPLClientSettings settings;
    settings.TestServer = size % 2;
    settings.SetCommandLine(ToUtf16(bytes.c_str()));
    settings.ApplyCommandLineOptions();
    // The NAT choice counts only in test mode, and a host name is cut to its buffer.
    if (!settings.TestServer && (!settings.NATServer.empty() || settings.NATServerPort != 0))
        __builtin_trap();
    if (settings.NATServer.size() > 259)
        __builtin_trap();
    return 0;
}
