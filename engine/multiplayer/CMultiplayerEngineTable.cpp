// The multiplayer engine's lightweight-database game table: creating it, writing rows, queries
// and their replies, and the owner's list of row objects.
#include <cstring>
#include <algorithm>
#include <ctime>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/multiplayer/GameTableDescription.h"
#include "engine/multiplayer/IMPGameDataStruct.h"
#include "engine/foundation/DebugLog.h"
#include "platform/raknet/LightweightDatabaseClient.h"
#include "platform/raknet/LightweightDatabaseServer.h"

using DataStructures::Table;
using RakNet::SystemAddress;

// Moves game rows between row objects and a database table, in either of two roles. With a
// database client, updates and queries go to the server, and the reply comes back through
// ReadQueryReply into m_tableCopy; with a local database server, the same calls work on the table
// directly under its lock. Both paths end in RebuildGameList, which has UpdateGameData turn each
// table row into an object from m_rowFactory and append it to m_gameList. That list owns its
// objects and is guarded by m_gameListLock. A description filled here must exist before
// AddDatabaseTable can create the table.
void DescribeGameDataTable(GameTableDescription& description, const char* tableName, uint32_t count,
                           const char* const* names, const int32_t* types)
{
    description.tableName = tableName ? tableName : "";
    description.columnNames.clear();
    description.columnTypes.clear();
    for (uint32_t i = 0; names && types && i < count; ++i) {
        description.columnNames.push_back(names[i] ? names[i] : "");
        description.columnTypes.push_back(types[i]);
    }
}

// Does nothing unless this engine is started, listening and holds a database server. The lock
// spans both the creation and the columns, so code that takes the same lock cannot meet the table
// half built.
void CMultiplayerEngine::AddDatabaseTable(const GameTableDescription& description)
{
    if (!m_listening || !m_started || !m_databaseServer) return;
    m_databaseServer->LockTables();
    Table* table = m_databaseServer->AddTable(
        description.tableName.c_str(), description.allowRemoteQuery, description.allowRemoteUpdate,
        description.allowRemoteRemove, description.queryPassword, description.updatePassword, description.removePassword,
        description.oneRowPerSystemAddress, description.onlyUpdateOwnRows, description.removeRowOnPingFailure,
        description.removeRowOnDisconnect, description.autogenerateRowIds);
    // The count comes from columnNames alone, so columnTypes must hold at least as many entries. A
    // null table skips the columns but still reaches the unlock.
    if (table)
        for (uint32_t i = 0; i < description.GetColumnCount(); ++i)
            table->AddColumn(description.columnNames[i], static_cast<Table::ColumnType>(description.columnTypes[i]));
    m_databaseServer->UnlockTables();
}

namespace {

// strncpy leaves no terminator when the name fills the space, hence the explicit one: with size 4,
// "abcdef" becomes "abc". The size must be at least 1, because size - 1 would wrap at zero.
void CopyColumnName(char* out, size_t size, const char* name)
{
    std::strncpy(out, name ? name : "", size - 1);
    out[size - 1] = '\0';
}

} // namespace

// Sends the changed cells to the server when there is a database client; otherwise writes the
// row's values straight into the local table. A null peer, row or table name ends the call at
// once.
void CMultiplayerEngine::UpdateDatabaseRecord(const char* tableName, const char* password, IMPGameDataStruct* row)
{
    if (!m_peer || !row || !tableName) return;
    const SystemAddress server = GetServerAddress();
    // Returning before the change marks are cleared keeps them on the row, so a later call can
    // still send these changes.
    if (m_databaseClient && !m_peer->IsConnected(server)) return;
    // Read now because ResetUpdatePriority runs before the value is handed to SendDatabaseUpdated.
    const uint32_t priority = row->GetUpdatePriority();
    TimeStampedDebugMessage("UpdateDatabaseRecord with row ID %lu and priority %lu",
                            static_cast<unsigned long>(static_cast<uint32_t>(row->GetRowId())),
                            static_cast<unsigned long>(priority));
    const bool hasRowId = row->GetRowId() != -1;

    if (m_databaseClient) {
        // Two of the permitted cells are kept free for the system address and GUID. With 3 changed
        // cells the vector has 5 entries: 0 to 2 for the row, 3 for the address, 4 for the GUID.
        const uint32_t changed = std::min<uint32_t>(row->GetChangedCellCount(), RakNet::DATABASE_MAX_CELL_UPDATES - 2);
        std::vector<RakNet::DatabaseCellUpdate> cells(changed + 2);
        unsigned char address[8], guid[16];
        RakNet::LightweightDatabaseServer::EncodeSystemAddress(m_peer->GetExternalID(server), address);
        RakNet::LightweightDatabaseServer::EncodeSystemGuid(m_peer->GetMyGUID(), guid);
        cells[changed].columnType = Table::BINARY;
        CopyColumnName(cells[changed].columnName, sizeof cells[changed].columnName, RakNet::SYSTEM_ADDRESS_COLUMN_NAME);
        cells[changed].cellValue.Set(reinterpret_cast<const char*>(address), sizeof address);
        cells[changed + 1].columnType = Table::BINARY;
        CopyColumnName(cells[changed + 1].columnName, sizeof cells[changed + 1].columnName, RakNet::SYSTEM_GUID_COLUMN_NAME);
        cells[changed + 1].cellValue.Set(reinterpret_cast<const char*>(guid), sizeof guid);
        uint32_t next = 0;
        // The bound on next keeps row cells from running over the two system cells, even if more
        // columns report a change than GetChangedCellCount announced.
        for (uint32_t i = 0; i < row->GetColumnCount() && next < changed; ++i) {
            if (!row->IsCellChanged(i)) continue;
            RakNet::DatabaseCellUpdate& cell = cells[next++];
            const int32_t type = row->GetColumnType(i);
            cell.columnType = static_cast<Table::ColumnType>(type);
            CopyColumnName(cell.columnName, sizeof cell.columnName, row->GetColumnName(i));
            switch (type) {
            case Table::NUMERIC: cell.cellValue.Set(row->GetNumeric(i)); break;
            case Table::STRING: cell.cellValue.Set(row->GetString(i) ? row->GetString(i) : ""); break;
            case Table::BINARY: {
                uint32_t length = 0;
                const void* data = row->GetBinary(i, length);
                // A null pointer is sent with length 0, whatever length GetBinary reported.
                cell.cellValue.Set(static_cast<const char*>(data), data ? length : 0);
                break;
            }
            default: cell.cellValue.SetPtr(row->GetPointer(i)); break;
            }
        }
        // Cells the row named but did not fill leave the list (the system cells move up).
        if (next < changed) {
            // With 3 cells announced and 2 found, entry 2 is erased and the address and GUID move
            // to places 2 and 3, leaving 4 cells to send.
            cells.erase(cells.begin() + next, cells.begin() + changed);
        }
        // A row the server does not hold is made only from the whole row: changed cells alone
        // (after the server dropped the whole one, or after it restarted) would make a row
        // without its id and name that every other system then reads.
        const bool whole = row->GetChangedCellCount() >= row->GetColumnCount();
        // The values are already copied into cells, so the marks can go. The changed count had to
        // be read first: a row that tracks its changes would report none after this.
        row->SetAllCellsChanged(false);
        row->ResetUpdatePriority();
        if (!row->GetAddressText()[0]) row->SetAddressText(GetInternalAddress().ToString(true).c_str());
        // A row without an id passes false and 0, so that -1 is not cast to 4294967295 and taken
        // for a real id.
        m_databaseClient->UpdateRow(tableName, password ? password : "",
                                    whole ? RakNet::RUM_UPDATE_OR_ADD_ROW : RakNet::RUM_UPDATE_EXISTING_ROW, hasRowId,
                                    hasRowId ? static_cast<unsigned>(row->GetRowId()) : 0, cells.data(),
                                    static_cast<unsigned>(cells.size()), server, false);
        SendDatabaseUpdated(priority);
        return;
    }

    // The local table is addressed by row id, so a row still at -1 cannot be written here.
    if (!m_databaseServer || !hasRowId) return;
    m_databaseServer->LockTables();
    Table* table = m_databaseServer->GetTable(tableName);
    if (table) {
        const unsigned id = static_cast<unsigned>(row->GetRowId());
        Table::Row* stored = table->GetRowByID(id);
        if (!stored) stored = table->AddRow(id);
        if (!stored) {
            TimeStampedDebugMessage("UpdateDatabaseRecord - failed to add row");
        } else {
            // The table's columns drive this loop, not the row's, and change marks are neither
            // consulted nor cleared: each column is asked for by name.
            for (unsigned c = 0; c < table->GetColumnCount(); ++c) {
                if (c >= stored->cells.size()) {
                    TimeStampedDebugMessage("UpdateDatabaseRecord - Adding cell failed");
                    continue;
                }
                const char* name = table->ColumnName(c);
                Table::Cell& cell = stored->cells[c];
                switch (table->GetColumnType(c)) {
                case Table::NUMERIC: cell.Set(row->GetNumericByName(name)); break;
                case Table::STRING: {
                    const char* text = row->GetStringByName(name);
                    // Null text leaves the stored cell as it was, as null binary data does below;
                    // numeric cells are overwritten on every call.
                    if (text) cell.Set(text);
                    break;
                }
                case Table::BINARY: {
                    uint32_t length = 0;
                    const void* data = row->GetBinaryByName(name, length);
                    if (data) cell.Set(static_cast<const char*>(data), length);
                    break;
                }
                default: cell.SetPtr(row->GetPointerByName(name)); break;
                }
            }
        }
    }
    m_databaseServer->UnlockTables();
}

// In the client role this only sends the request: result is not filled, and the rows arrive later
// through ReadQueryReply. In the server role the answer is ready on return.
bool CMultiplayerEngine::QueryDatabaseTable(const char* tableName, const char* queryPassword, uint32_t filterCount,
                                            const RakNet::DatabaseFilter* filters, Table* result)
{
    if (!tableName || (filterCount && !filters)) return false;
    // Checked ahead of the role split, so the limit holds for local queries as well as remote
    // ones.
    if (filterCount > RakNet::DATABASE_MAX_FILTERS) {
        TimeStampedDebugMessage("%s: query of %s with %lu filters refused", m_logName.c_str(), tableName,
                                static_cast<unsigned long>(filterCount));
        return false;
    }
    if (m_databaseClient) {
        if (!m_peer) return false;
        return m_databaseClient->QueryTable(tableName, queryPassword ? queryPassword : "", nullptr, 0, filters, filterCount,
                                            nullptr, 0, m_peer->GetSystemAddressFromIndex(0), false);
    }
    if (!m_databaseServer) return false;
    char name[256];
    std::strncpy(name, tableName, sizeof name - 1);
    name[sizeof name - 1] = '\0';
    bool ok = true;
    m_databaseServer->LockTables();
    Table* table = m_databaseServer->GetTable(name);
    std::vector<Table::FilterQuery> queries;
    if (!table) ok = false;
    for (uint32_t i = 0; ok && i < filterCount; ++i) {
        // The not-found test comes first in the condition below, so GetColumnType is not called
        // with an index that names no column.
        const unsigned column = table->ColumnIndex(filters[i].columnName);
        // A filter that does not fit its column would widen the answer: the query fails instead.
        if (column == Table::COLUMN_NOT_FOUND || table->GetColumnType(column) != filters[i].columnType) {
            TimeStampedDebugMessage("%s: query of %s refused: filter on \"%s\" does not match the table", m_logName.c_str(),
                                    name, filters[i].columnName);
            ok = false;
            break;
        }
        Table::FilterQuery query;
        query.columnName = filters[i].columnName;
        query.columnType = filters[i].columnType;
        query.operation = filters[i].operation;
        query.cellValue = filters[i].cellValue;
        queries.push_back(std::move(query));
    }
    // A caller that passes its own table gets the rows there, and the engine's copy and game list
    // stay untouched.
    Table* into = result ? result : &m_tableCopy;
    if (ok && table->Query({}, queries, {}, into) != Table::QUERY_OK) {
        TimeStampedDebugMessage("%s: query of %s failed", m_logName.c_str(), name);
        ok = false;
    }
    m_databaseServer->UnlockTables();
    // The rebuild works on the engine's copy, so it can wait until the database lock is released
    // and row objects are not created under it.
    if (ok && !result && m_rowFactory) RebuildGameList(m_tableCopy);
    return ok;
}

// Replaces the table copy with the reply and rebuilds the game list from it. A reply that cannot
// be read leaves the copy empty and the game list as it was.
bool CMultiplayerEngine::ReadQueryReply(const uint8_t* data, size_t length)
{
    m_tableCopy.Clear();
    RakNet::DatabaseQueryReply header;
    if (!RakNet::LightweightDatabaseClient::ReadQueryReply(data, length, header, m_tableCopy)) {
        TimeStampedDebugMessage("%s: broken ID_DATABASE_QUERY_REPLY dropped", m_logName.c_str());
        m_tableCopy.Clear();
        return false;
    }
    // The milliseconds between 1601, where file time starts, and 1970, where time_t starts. File
    // time counts units of 100 nanoseconds, so dividing by 10000 gives milliseconds. Earlier
    // stamps are logged as 00:00:00.
    constexpr uint64_t kEpochDifferenceMs = 11644473600000ull;
    const uint64_t ms = header.fileTime / 10000;
    int hour = 0, minute = 0, second = 0, milli = 0;
    if (ms >= kEpochDifferenceMs) {
        const time_t seconds = static_cast<time_t>((ms - kEpochDifferenceMs) / 1000);
        tm calendar{};
        if (localtime_r(&seconds, &calendar)) {
            hour = calendar.tm_hour;
            minute = calendar.tm_min;
            second = calendar.tm_sec;
        }
        // The epoch difference is a whole number of seconds, so the remainder needs no
        // subtraction: 5250 ms after 1970 gives second 5 and 250 here.
        milli = static_cast<int>(ms % 1000);
    }
    TimeStampedDebugMessage("ID_DATABASE_QUERY_REPLY RECIEVED, numofplayers %i tickcount %i (Server Timestamp: %02i:%02i:%02i.%04i)",
                            static_cast<int>(header.rowCount), static_cast<int>(header.tickCount), hour, minute, second,
                            milli);
    RebuildGameList(m_tableCopy);
    return true;
}

void CMultiplayerEngine::RebuildGameList(const Table& table)
{
    // UpdateGameData only appends, so without this clearing the new objects join those from
    // earlier rebuilds. Clearing happens even when there is no factory to refill the list.
    if (m_clearBeforeRebuild) ClearGameList();
    if (!m_rowFactory) return;
    std::lock_guard<std::recursive_mutex> guard(m_gameListLock);
    UpdateGameData(table, m_rowFactory, m_gameList, m_ownRowId);
    m_listUpdated = TRUE;
}

// Deletes the row objects themselves, so pointers taken from the list earlier must not be used
// afterwards.
void CMultiplayerEngine::ClearGameList()
{
    std::lock_guard<std::recursive_mutex> guard(m_gameListLock);
    for (IMPGameDataStruct* row : m_gameList) delete row;
    m_gameList.clear();
    m_listUpdated = FALSE;
}

// Appends one new object per table row; the list's owner must delete them. An ownRowId of -1 means
// not yet known, and once set it is left alone here.
void CMultiplayerEngine::UpdateGameData(const Table& table, MultiplayerRowFactory factory,
                                        std::vector<IMPGameDataStruct*>& list, int32_t& ownRowId)
{
    if (!factory) return;
    list.reserve(list.size() + table.GetRowCount());
    TimeStampedDebugMessage("UpdateGameData table with %lu rows", static_cast<unsigned long>(table.GetRowCount()));
    const SystemAddress own = GetInternalAddress();
    for (const auto& [key, row] : table.GetRows()) {
        IMPGameDataStruct* object = factory();
        if (!object) continue;
        object->SetRowId(static_cast<int32_t>(key));
        for (unsigned c = 0; c < table.GetColumnCount() && c < row.cells.size(); ++c) {
            const char* name = table.ColumnName(c);
            const Table::Cell& cell = row.cells[c];
            // The two system columns are recognised by name before the type switch; otherwise they
            // would reach the object as ordinary cells.
            if (std::strcmp(name, RakNet::SYSTEM_ADDRESS_COLUMN_NAME) == 0) {
                // Four address bytes and two port bytes are needed; longer cells are accepted and
                // the rest ignored. The continue skips this column, not the row.
                if (cell.isEmpty || cell.c.size() < 6) continue;
                const auto* bytes = reinterpret_cast<const unsigned char*>(cell.c.data());
                SystemAddress address;
                std::memcpy(&address.binaryAddress, bytes, 4);
                // The port is stored low byte first: bytes 0x34, 0x12 give 0x1234.
                address.port = static_cast<uint16_t>(bytes[4] | (bytes[5] << 8));
                object->SetSystemAddress(address);
                object->SetAddressText(address.ToString(true).c_str());
                if (ownRowId == -1 && own.IsAssigned() && address == own) ownRowId = static_cast<int32_t>(key);
            } else if (std::strcmp(name, RakNet::SYSTEM_GUID_COLUMN_NAME) == 0) {
                if (cell.isEmpty || cell.c.size() != 16) continue;
                const auto* bytes = reinterpret_cast<const unsigned char*>(cell.c.data());
                RakNet::RakNetGUID guid;
                // Builds four 32-bit words, low byte first, independent of the machine's byte
                // order: 01 02 03 04 becomes 0x04030201.
                for (int w = 0; w < 4; ++w)
                    guid.g[w] = uint32_t(bytes[4 * w]) | (uint32_t(bytes[4 * w + 1]) << 8) |
                                (uint32_t(bytes[4 * w + 2]) << 16) | (uint32_t(bytes[4 * w + 3]) << 24);
                object->SetGuidText(guid.ToString().c_str());
            } else {
                switch (table.GetColumnType(c)) {
                case Table::NUMERIC: {
                    const double value = cell.isEmpty ? 0.0 : cell.i;
                    // Casting a double outside the int32_t range is undefined, so such values, and
                    // NaN, which fails both comparisons, become 0. Fractions are cut: 7.9 gives 7.
                    const int32_t number = (value >= -2147483648.0 && value <= 2147483647.0) ? static_cast<int32_t>(value) : 0;
                    object->SetNumericByName(name, number);
                    break;
                }
                case Table::STRING:
                    // Going through c_str() ends the text at its first zero byte. Empty cells are
                    // not passed on, so the object keeps its initial value.
                    if (!cell.isEmpty && !cell.c.empty()) object->SetStringByName(name, std::string(cell.c.c_str()).c_str());
                    break;
                case Table::BINARY:
                    if (!cell.isEmpty && !cell.c.empty())
                        object->SetBinaryByName(name, cell.c.data(), static_cast<uint32_t>(cell.c.size()));
                    break;
                default: object->SetPointerByName(name, cell.ptr); break;
                }
            }
        }
        list.push_back(object);
    }
}
