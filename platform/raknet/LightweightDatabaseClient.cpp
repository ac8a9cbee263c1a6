// The lightweight database's client plugin.
#include "platform/raknet/LightweightDatabaseClient.h"

#include <cstring>
#include <string>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/RakPeer.h"
#include "platform/raknet/TableSerializer.h"

namespace RakNet {

using DataStructures::Table;

namespace {

bool WriteText(BitStream& out, const char* text, size_t limit)
{
    if (!text) return false;
    // Looking one character past the limit tells a text that just fits from a longer one without
    // scanning all of it. With a limit of 255, 255 characters pass, while 256 or more yield 256
    // and are refused.
    const size_t length = strnlen(text, limit + 1);
    if (length > limit) return false;
    out.WriteString(text, length);
    return true;
}

// A name within its fixed array: 1 to 64 characters and terminated there.
bool WriteColumnName(BitStream& out, const char* name, size_t arraySize)
{
    // A result equal to arraySize means that no terminator was found within the array.
    const size_t length = strnlen(name, arraySize);
    if (length == 0 || length >= arraySize || length > DataStructures::TABLE_MAX_COLUMN_NAME_LENGTH) return false;
    out.WriteString(name, length);
    return true;
}

bool IsDatabaseAnswer(unsigned char id)
{
    // Requests are not listed, so OnReceive lets them through to a server plugin on the same peer.
    return id == ID_DATABASE_QUERY_REPLY || id == ID_DATABASE_UNKNOWN_TABLE || id == ID_DATABASE_INCORRECT_PASSWORD ||
           id == ID_DATABASE_ROW_NOT_OWNED || id == ID_DATABASE_MALFORMED_REQUEST || id == ID_DATABASE_NOT_ALLOWED;
}

} // namespace

bool LightweightDatabaseClient::QueryTable(const char* tableName, const char* queryPassword,
                                           const char** columnNamesSubset, unsigned numColumnSubset,
                                           const DatabaseFilter* filters, unsigned numFilters, const unsigned* rowIds,
                                           unsigned numRowIDs, const SystemAddress& systemAddress, bool broadcast)
{
    // These are the limits HandleQuery enforces, so an oversized request fails here instead of
    // coming back as malformed.
    if (!GetPeer() || numFilters > DATABASE_MAX_FILTERS || numRowIDs > DATABASE_MAX_ROW_IDS ||
        numColumnSubset > DataStructures::TABLE_MAX_COLUMNS)
        return false;
    // A null column or row list counts as none, which selects all. A null filter list with a count
    // is refused instead, since dropping the filters would widen the result unnoticed.
    if (!columnNamesSubset) numColumnSubset = 0;
    if (!rowIds) numRowIDs = 0;
    if (!filters && numFilters) return false;
    BitStream out;
    out.Write(static_cast<uint8_t>(ID_DATABASE_QUERY_REQUEST));
    // Fields go out in the order HandleQuery reads them. A failure on the way just returns, and
    // the half-written stream is discarded unsent.
    if (!WriteText(out, tableName, DATABASE_MAX_TABLE_NAME_LENGTH) ||
        !WriteText(out, queryPassword ? queryPassword : "", DATABASE_MAX_PASSWORD_LENGTH))
        return false;
    out.Write(static_cast<uint16_t>(numColumnSubset));
    for (unsigned c = 0; c < numColumnSubset; ++c)
        if (!columnNamesSubset[c] ||
            !WriteColumnName(out, columnNamesSubset[c], DataStructures::TABLE_MAX_COLUMN_NAME_LENGTH + 1))
            return false;
    out.Write(static_cast<uint16_t>(numFilters));
    for (unsigned f = 0; f < numFilters; ++f) {
        if (!WriteColumnName(out, filters[f].columnName, sizeof filters[f].columnName) ||
            filters[f].columnType > Table::POINTER || filters[f].operation >= Table::QF_COUNT)
            return false;
        out.Write(static_cast<uint8_t>(filters[f].columnType));
        out.Write(static_cast<uint8_t>(filters[f].operation));
        // The type goes out ahead of the cell because the reader needs it to know how the cell is
        // laid out.
        TableSerializer::SerializeCell(&out, filters[f].cellValue, filters[f].columnType);
    }
    // Needs 32 bits: the limit of 65536 ids is one more than a 16-bit count can hold.
    out.Write(static_cast<uint32_t>(numRowIDs));
    for (unsigned r = 0; r < numRowIDs; ++r) out.Write(static_cast<uint32_t>(rowIds[r]));
    // Requests share ordered channel 0, so a query sent after an update to the same server is
    // handled after it and sees its effect.
    return GetPeer()->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, systemAddress, broadcast);
}

// The server answers only refusals; a successful removal, or one of a row already gone, brings no
// packet back.
bool LightweightDatabaseClient::RemoveRow(const char* tableName, const char* removePassword, unsigned rowId,
                                          const SystemAddress& systemAddress, bool broadcast)
{
    if (!GetPeer()) return false;
    BitStream out;
    out.Write(static_cast<uint8_t>(ID_DATABASE_REMOVE_ROW));
    if (!WriteText(out, tableName, DATABASE_MAX_TABLE_NAME_LENGTH) ||
        !WriteText(out, removePassword ? removePassword : "", DATABASE_MAX_PASSWORD_LENGTH))
        return false;
    out.Write(static_cast<uint32_t>(rowId));
    return GetPeer()->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, systemAddress, broadcast);
}

bool LightweightDatabaseClient::UpdateRow(const char* tableName, const char* updatePassword, RowUpdateMode updateMode,
                                          bool hasRowId, unsigned rowId, const DatabaseCellUpdate* cellUpdates,
                                          unsigned numCellUpdates, const SystemAddress& systemAddress, bool broadcast)
{
    if (!GetPeer() || numCellUpdates > DATABASE_MAX_CELL_UPDATES || (!cellUpdates && numCellUpdates) ||
        updateMode > RUM_ADD_NEW_ROW)
        return false;
    BitStream out;
    out.Write(static_cast<uint8_t>(ID_DATABASE_UPDATE_ROW));
    if (!WriteText(out, tableName, DATABASE_MAX_TABLE_NAME_LENGTH) ||
        !WriteText(out, updatePassword ? updatePassword : "", DATABASE_MAX_PASSWORD_LENGTH))
        return false;
    out.Write(static_cast<uint8_t>(updateMode));
    out.Write(static_cast<uint8_t>(hasRowId ? 1 : 0));
    // Written even when hasRowId is false, to keep the layout fixed; the server then finds or
    // generates the id itself. A successful update gets no answer, so a generated id has to be
    // learned through a query.
    out.Write(static_cast<uint32_t>(rowId));
    out.Write(static_cast<uint16_t>(numCellUpdates));
    for (unsigned c = 0; c < numCellUpdates; ++c) {
        const DatabaseCellUpdate& cell = cellUpdates[c];
        if (!WriteColumnName(out, cell.columnName, sizeof cell.columnName) || cell.columnType > Table::POINTER)
            return false;
        out.Write(static_cast<uint8_t>(cell.columnType));
        TableSerializer::SerializeCell(&out, cell.cellValue, cell.columnType);
    }
    return GetPeer()->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, systemAddress, broadcast);
}

bool LightweightDatabaseClient::ReadQueryReply(const unsigned char* data, size_t length, DatabaseQueryReply& header,
                                               Table& table)
{
    // Both outputs are reset first, so a failed read leaves nothing from an earlier reply. The
    // header may still hold this reply's values if only its table turns out broken.
    table.Clear();
    header = DatabaseQueryReply();
    // The 17 bytes are the identifier and four 32-bit fields, so the reads below cannot run short
    // and go unchecked.
    if (!data || length < DATABASE_QUERY_REPLY_HEADER_SIZE || data[0] != ID_DATABASE_QUERY_REPLY) return false;
    BitStream in(data, length, false);
    uint32_t low = 0, high = 0;
    in.IgnoreBytes(1);
    in.Read(header.tickCount);
    in.Read(header.rowCount);
    in.Read(low);
    in.Read(high);
    // The halves arrive low first: low 5 and high 1 give 4294967301.
    header.fileTime = (uint64_t(high) << 32) | low;
    if (!TableSerializer::DeserializeTable(&in, &table)) return false;
    // The count in the header must be the table's.
    if (table.GetRowCount() != header.rowCount) {
        table.Clear();
        return false;
    }
    return true;
}

// This only screens the answers. A query reply goes on to the application, which passes it to
// ReadQueryReply itself.
PluginReceiveResult LightweightDatabaseClient::OnReceive(Packet* packet)
{
    if (!packet || packet->length == 0 || !IsDatabaseAnswer(packet->data[0])) return PluginReceiveResult::Continue;
    if (packet->systemIndex == UNASSIGNED_SYSTEM_INDEX) return PluginReceiveResult::ConsumedAndFree;
    // Checks the header's length alone; a damaged table behind it is not noticed until
    // ReadQueryReply runs.
    if (packet->data[0] == ID_DATABASE_QUERY_REPLY && packet->length < DATABASE_QUERY_REPLY_HEADER_SIZE)
        return PluginReceiveResult::ConsumedAndFree;
    return PluginReceiveResult::Continue;
}

} // namespace RakNet
