// The lightweight database's client plugin: queries a server's table, adds, updates and removes
// its rows. Answers arrive as packets (LightweightDatabaseCommon.h); ReadQueryReply reads one.
#pragma once

#include <cstdint>

#include "platform/raknet/LightweightDatabaseCommon.h"
#include "platform/raknet/PluginInterface.h"
#include "platform/raknet/Table.h"

namespace RakNet {

// The header of an ID_DATABASE_QUERY_REPLY.
struct DatabaseQueryReply {
    uint32_t tickCount = 0;        // the server's clock, ms
    uint32_t rowCount = 0;
    uint64_t fileTime = 0;         // the server's calendar time as a Windows file time
};

class LightweightDatabaseClient : public PluginInterface {
public:
    // Each sends one request, reliable and ordered on channel 0, to 'systemAddress' (or, with
    // 'broadcast', to every connected system but it). False, nothing sent, when the plugin is
    // not attached, a text is null or too long, a column name is empty, unterminated in its
    // array or too long, or there are more cells or filters than a message may carry.
    // Columns: null or none for all; rows: null or none for all.
    bool QueryTable(const char* tableName, const char* queryPassword, const char** columnNamesSubset,
                    unsigned numColumnSubset, const DatabaseFilter* filters, unsigned numFilters,
                    const unsigned* rowIds, unsigned numRowIDs, const SystemAddress& systemAddress, bool broadcast);
    bool RemoveRow(const char* tableName, const char* removePassword, unsigned rowId,
                   const SystemAddress& systemAddress, bool broadcast);
    bool UpdateRow(const char* tableName, const char* updatePassword, RowUpdateMode updateMode, bool hasRowId,
                   unsigned rowId, const DatabaseCellUpdate* cellUpdates, unsigned numCellUpdates,
                   const SystemAddress& systemAddress, bool broadcast);

    // Reads a query reply's header and table; false (table empty) for anything else or a broken one.
    static bool ReadQueryReply(const unsigned char* data, size_t length, DatabaseQueryReply& header,
                               DataStructures::Table& table);

    // Database answers from a system that is not connected (an out-of-band message could claim
    // any identifier) are dropped; everything else goes on to the application.
    PluginReceiveResult OnReceive(Packet* packet) override;
};

} // namespace RakNet
