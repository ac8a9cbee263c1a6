// Fuzz target: documents of any shape into the game record, the player record's snapshot and
// the connection list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/CQPL_GameData.h"
#include "engine/foundation/StringUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    CQPL_GameData game;
    game.UpdateFromXML(ToUtf16(text.c_str()));
    std::u16string written;
    game.WriteXML(written);
    CQPL_GameData reread(game);
    reread.UpdateFromXML(written);
    reread.RemoveDisconnectedPlayers(0);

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
