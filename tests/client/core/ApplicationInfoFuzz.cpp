// Fuzz target: application-information replies of any bytes through the reader and into the
// version slots.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/ApplicationInfoReply.h"
#include "client/core/QPLClientSettings.h"
#include "engine/foundation/StringUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ApplicationInfoReply read = ReadApplicationInfoReply(ToUtf16(bytes.c_str()));
    QPLClientSettings settings;
    FileAnnouncedVersions(settings, read.versions);
    settings.ComputeLatestVersion();
    (void)settings.GetLatestVersion();
    (void)settings.BestVersionForServerType(1);
    return 0;
}
