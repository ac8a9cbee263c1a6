/*
 * Turns the lobby's two records into work for the multiplayer engine and the lobby window. A count
 * of games becomes a table query on the engine; a table reply is parsed, made into row objects by
 * the engine and passed to the window through gameListReceiver. The two paths share no state here,
 * and neither waits for the other. Delivery needs a receiver with both functions filled in and a
 * lobby that says it is shown; ownership of the rows then passes to the window.
 */
#include "game/shell/LobbyRecords.h"

#include <memory>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/LANMultiplayerEngineHolder.h"
#include "engine/foundation/DebugLog.h"
#include "game/campaign/classGame.h"
#include "platform/raknet/LightweightDatabaseClient.h"

namespace LobbyRecords {

// The count serves as a yes or no: 1 and 40 both lead to the same single query. The result is what
// the engine answers to the query call; the rows themselves are not available on return.
bool QueryGameTable(CMultiplayerEngine* engine, uint32_t announcedGames)
{
    if (!engine || announcedGames == 0) return false;
    return engine->QueryDatabaseTable(GetGameDataTableName(), GetGameDataTableKey(), 0, nullptr, nullptr);
}

bool DeliverGameList(CMultiplayerEngine* engine, const std::vector<uint8_t>& reply)
{
    // Works on a copy of the receiver, so the pointers tested here are the same ones called below,
    // even if the window clears gameListReceiver in between. Both pointers are tested before
    // isShown is called.
    const GameListReceiver lobby = gameListReceiver;
    if (!engine || !lobby.isShown || !lobby.takeRows || !lobby.isShown()) return false;
    DataStructures::Table table;
    RakNet::DatabaseQueryReply header;
    // Parsing comes before any call on the engine, so an unreadable reply is dropped whole and the
    // list the lobby already shows is left alone.
    if (!RakNet::LightweightDatabaseClient::ReadQueryReply(reply.data(), reply.size(), header, table)) {
        DebugMessage("Lobby game list dropped: not a readable table (%u bytes).", static_cast<unsigned>(reply.size()));
        return false;
    }
    // These raw pointers belong to this function once the engine has filled the vector; the loop
    // below must either wrap or delete each one.
    std::vector<IMPGameDataStruct*> made;
    int32_t ownRow = engine->GetOwnRowId();   // a copy: the engine's own row stays as it is
    engine->UpdateGameData(table, CreateJoinGameDataHelper, made, ownRow);
    std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
    for (IMPGameDataStruct* row : made) {
        // The window takes CJoinGameDataHelper rows, while the engine hands back the base type. A
        // row of another type is deleted here, since nothing else would free it; a null entry also
        // lands in that branch, where delete does nothing.
        if (auto* helper = dynamic_cast<CJoinGameDataHelper*>(row))
            rows.emplace_back(helper);
        else
            delete row;
    }
    // Called even when no row was kept, so the window receives an empty list rather than no news.
    lobby.takeRows(std::move(rows));
    return true;
}

} // namespace LobbyRecords
