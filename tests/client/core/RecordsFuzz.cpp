// Fuzz target: documents of any shape into the player record's snapshot and connection list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/CQPL_PlayerData.h"
#include "engine/foundation/StringUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    CQPL_PlayerData player(3);
    player.SetXmlSnapshot(ToUtf16(text.c_str()).c_str());
    player.RefreshXmlSnapshot();
    CQPL_PlayerData again;
    again.SetXmlSnapshot(player.GetXmlSnapshot().c_str());

    player.SetConnectionDataXmlUtf8(text.c_str());
    player.WriteConnectionDataXml();
    CQPL_PlayerData copy(player);
    copy.RemoveIdleConnections();
    copy.LoadConnectionDataXml();
    return 0;
}
