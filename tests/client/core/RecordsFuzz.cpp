// Fuzz target: documents of any shape into the game record, the player record's snapshot and
// the connection list; what they left goes out through the exported structures and back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/api/Norvask.h"
#include "client/core/CQPL_GameData.h"
#include "engine/foundation/StringUtils.h"

// Feeds the same input to the game record as a document and to a player as snapshot and connection
// list. What was parsed is written, read again, copied and passed through the structures. No
// result is checked: a fault shows as a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    CQPL_GameData game;
    // The conversion takes a C string, so input behind the first zero byte is not used.
    game.UpdateFromXML(ToUtf16(text.c_str()));
    std::u16string written;
    game.WriteXML(written);
    CQPL_GameData reread(game);
    // The copy already holds the game's contents, so its own document runs through the update of
    // existing data, not the filling of an empty record.
    reread.UpdateFromXML(written);
    reread.RemoveDisconnectedPlayers(0);

    _QPL_GameDataExA gameA{};
    gameA.Size = sizeof gameA;
    game.ConvertGameRecordToExA(&gameA);
    QPLFreeGameDataExA(&gameA, 0);
    _QPL_GameDataExW gameW{};
    gameW.Size = sizeof gameW;
    game.ConvertGameRecordToExW(&gameW);
    CQPL_GameData fromStructure;
    fromStructure.ConvertGameDataExWToRecord(&gameW);
    // Released only after fromStructure has read the texts.
    QPLFreeGameDataExW(&gameW, 0);
    for (uint32_t i = 0; i < game.GetPlayerCount(); ++i) {
        _QPL_PlayerDataExW playerW{};
        playerW.Size = sizeof playerW;
        game.GetPlayerDataByIndex(i).ConvertPlayerRecordsToExW(&playerW);
        fromStructure.UpdatePlayerFromStructure(&playerW);
        QPLFreePlayerDataExW(&playerW, 0);
        _QPL_PlayerDataExA playerA{};
        playerA.Size = sizeof playerA;
        game.GetPlayerDataByIndex(i).ConvertPlayerRecordsToExA(&playerA);
        QPLFreePlayerDataExA(&playerA, 0);
    }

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
    for (const PlayerConnectionData& entry : copy.GetConnections()) {
        _QPL_PlayerConnectionDataExW c{};
        c.Size = sizeof c;
        entry.ToConnectionDataEx(&c);
        // The structure is on the stack, so just its text is given back.
        QPLFreeStringW(c.IP);
    }
    return 0;
}
