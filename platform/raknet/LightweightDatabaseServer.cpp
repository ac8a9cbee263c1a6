// The lightweight database's server plugin.
#include "platform/raknet/LightweightDatabaseServer.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/RakPeer.h"
#include "platform/raknet/TableSerializer.h"

namespace RakNet {

using DataStructures::Table;

namespace {

bool ReadText(BitStream& in, std::string& text, size_t limit)
{
    // The limit is inclusive, as in the client's WriteText: 255 bytes pass and 256 fail.
    return in.ReadString(text) && text.size() <= limit;
}

bool IsSystemColumn(const std::string& name)
{
    return name == SYSTEM_ADDRESS_COLUMN_NAME || name == SYSTEM_GUID_COLUMN_NAME;
}

// 100-ns intervals since 1601-01-01, as Windows keeps calendar time.
uint64_t FileTimeNow()
{
    // The 134774 days between 1601-01-01 and 1970-01-01, in milliseconds; it assumes that
    // system_clock counts from the Unix epoch.
    constexpr uint64_t EPOCH_DIFFERENCE_MS = 11644473600000ull;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // One millisecond is 10000 units of 100 ns, so the Unix epoch itself becomes
    // 116444736000000000.
    return (static_cast<uint64_t>(ms) + EPOCH_DIFFERENCE_MS) * 10000ull;
}

} // namespace

// Registers a table and returns its inner Table, which the server's own code can fill directly.
// The plugin keeps ownership: the pointer holds until RemoveTable or Clear. A null, empty,
// overlong or already used name gives null and changes nothing.
Table* LightweightDatabaseServer::AddTable(const char* tableName, bool allowRemoteQuery, bool allowRemoteUpdate,
                                           bool allowRemoteRemove, const char* queryPassword,
                                           const char* updatePassword, const char* removePassword,
                                           bool oneRowPerSystemAddress, bool onlyUpdateOwnRows,
                                           bool removeRowOnPingFailure, bool removeRowOnDisconnect,
                                           bool autogenerateRowIDs)
{
    if (!tableName) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::string name(tableName);
    if (name.empty() || name.size() > DATABASE_MAX_TABLE_NAME_LENGTH || m_tables.count(name)) return nullptr;
    auto table = std::make_unique<DatabaseTable>();
    table->name = name;
    table->allowRemoteQuery = allowRemoteQuery;
    table->allowRemoteUpdate = allowRemoteUpdate;
    table->allowRemoteRemove = allowRemoteRemove;
    // A std::string must not be assigned a null pointer, so a missing password is stored as empty
    // text.
    table->queryPassword = queryPassword ? queryPassword : "";
    table->updatePassword = updatePassword ? updatePassword : "";
    table->removePassword = removePassword ? removePassword : "";
    table->oneRowPerSystemAddress = oneRowPerSystemAddress;
    table->onlyUpdateOwnRows = onlyUpdateOwnRows;
    table->removeRowOnPingFailure = removeRowOnPingFailure;
    table->removeRowOnDisconnect = removeRowOnDisconnect;
    table->autogenerateRowIDs = autogenerateRowIDs;
    // Both system columns exist before any row can be added, because WriteSystemCells looks them
    // up by name for each row it stamps.
    table->table.AddColumn(SYSTEM_ADDRESS_COLUMN_NAME, Table::BINARY);
    table->table.AddColumn(SYSTEM_GUID_COLUMN_NAME, Table::BINARY);
    // Taken before the move, which leaves the local pointer null. The table itself stays where it
    // is on the heap, so the address remains valid inside the map.
    Table* result = &table->table;
    m_tables.emplace(name, std::move(table));
    return result;
}

// The caller must hold m_mutex for as long as it uses the result, since RemoveTable and Clear
// destroy the entry.
LightweightDatabaseServer::DatabaseTable* LightweightDatabaseServer::Find(const std::string& name)
{
    auto it = m_tables.find(name);
    return it == m_tables.end() ? nullptr : it->second.get();
}

// The lock covers the lookup and ends on return. A null or unknown name gives null.
Table* LightweightDatabaseServer::GetTable(const char* tableName)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    DatabaseTable* table = tableName ? Find(tableName) : nullptr;
    return table ? &table->table : nullptr;
}

// Destroys the rows and the ownership records with the table, so pointers obtained from AddTable
// or GetTable are dangling afterwards. False means there was no such table.
bool LightweightDatabaseServer::RemoveTable(const char* tableName)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return tableName && m_tables.erase(tableName) != 0;
}

void LightweightDatabaseServer::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_tables.clear();
}

unsigned LightweightDatabaseServer::GetTableCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return static_cast<unsigned>(m_tables.size());
}

// Packs an address into the fixed 8 bytes of a system cell. The port goes low byte first whatever
// the host: 60000 is 0xEA60 and gives 0x60, 0xEA. The last two bytes are zeroed so that equal
// addresses give equal cells.
void LightweightDatabaseServer::EncodeSystemAddress(const SystemAddress& address, unsigned char out[8])
{
    std::memcpy(out, &address.binaryAddress, 4);   // kept in network order
    out[4] = static_cast<unsigned char>(address.port & 0xFF);
    out[5] = static_cast<unsigned char>(address.port >> 8);
    out[6] = out[7] = 0;
}

void LightweightDatabaseServer::EncodeSystemGuid(const RakNetGUID& guid, unsigned char out[16])
{
    // Each 32-bit word goes out low byte first on any host: 0x11223344 becomes 44 33 22 11. The
    // word order stays as it is.
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b) out[w * 4 + b] = static_cast<unsigned char>(guid.g[w] >> (8 * b));
}

// Takes the three request kinds and passes everything else on. A request is consumed whether it
// succeeds or not, so the application does not see it.
PluginReceiveResult LightweightDatabaseServer::OnReceive(Packet* packet)
{
    if (!packet || packet->length == 0) return PluginReceiveResult::Continue;
    const unsigned char id = packet->data[0];
    if (id != ID_DATABASE_QUERY_REQUEST && id != ID_DATABASE_UPDATE_ROW && id != ID_DATABASE_REMOVE_ROW)
        return PluginReceiveResult::Continue;
    // Only a connected system is heard: an out-of-band message could claim any address.
    if (packet->systemIndex == UNASSIGNED_SYSTEM_INDEX) return PluginReceiveResult::ConsumedAndFree;
    BitStream in(packet->data, packet->length, false);
    in.IgnoreBytes(1);
    // Held for the whole request. Find, PruneOwners and the handlers rely on it and take no lock
    // themselves.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (id == ID_DATABASE_QUERY_REQUEST) HandleQuery(packet, in);
    else if (id == ID_DATABASE_UPDATE_ROW) HandleUpdate(packet, in);
    else HandleRemove(packet, in);
    return PluginReceiveResult::ConsumedAndFree;
}

void LightweightDatabaseServer::Answer(const Packet* packet, const BitStream& answer)
{
    // Goes to the requester alone and is dropped when the plugin has no peer. The ordered channel
    // delivers the answers in the order the requests were handled.
    if (RakPeer* peer = GetPeer())
        peer->Send(&answer, HIGH_PRIORITY, RELIABLE_ORDERED, 0, packet->systemAddress, false);
}

void LightweightDatabaseServer::AnswerTable(const Packet* packet, unsigned char id, const std::string& table)
{
    BitStream out;
    out.Write(static_cast<uint8_t>(id));
    out.WriteString(table);
    Answer(packet, out);
}

void LightweightDatabaseServer::AnswerRequest(const Packet* packet, unsigned char id, unsigned char request,
                                              const std::string& table)
{
    BitStream out;
    out.Write(static_cast<uint8_t>(id));
    // The same refusal identifiers serve several request kinds, so this byte tells the client
    // which kind was turned down.
    out.Write(static_cast<uint8_t>(request));
    out.WriteString(table);
    Answer(packet, out);
}

void LightweightDatabaseServer::AnswerRow(const Packet* packet, const std::string& table, unsigned rowId)
{
    BitStream out;
    out.Write(static_cast<uint8_t>(ID_DATABASE_ROW_NOT_OWNED));
    out.WriteString(table);
    out.Write(static_cast<uint32_t>(rowId));
    Answer(packet, out);
}

// Reads the whole request before looking at the table. The checks then run from table name through
// permission and password to columns, and the first that fails decides the one answer sent.
void LightweightDatabaseServer::HandleQuery(Packet* packet, BitStream& in)
{
    std::string tableName, password;
    uint16_t columnCount = 0, filterCount = 0;
    uint32_t rowCount = 0;
    // The && chain stops at the first failed read or broken limit, and ok then keeps the later
    // loops from running on counts that were not properly read.
    bool ok = ReadText(in, tableName, DATABASE_MAX_TABLE_NAME_LENGTH) &&
              ReadText(in, password, DATABASE_MAX_PASSWORD_LENGTH) && in.Read(columnCount) &&
              columnCount <= DataStructures::TABLE_MAX_COLUMNS;
    std::vector<std::string> columnNames;
    for (unsigned c = 0; ok && c < columnCount; ++c) {
        std::string name;
        ok = TableSerializer::ReadColumnName(&in, name);
        if (ok) columnNames.push_back(std::move(name));
    }
    ok = ok && in.Read(filterCount) && filterCount <= DATABASE_MAX_FILTERS;
    std::vector<Table::FilterQuery> filters;
    for (unsigned f = 0; ok && f < filterCount; ++f) {
        Table::FilterQuery filter;
        ok = TableSerializer::DeserializeFilterQuery(&in, filter);
        if (ok) filters.push_back(std::move(filter));
    }
    // Each id takes 32 bits, so a count larger than the remaining bits can hold is refused before
    // the loop: 100 unread bits allow at most 3 ids.
    ok = ok && in.Read(rowCount) && rowCount <= DATABASE_MAX_ROW_IDS && rowCount <= in.GetNumberOfUnreadBits() / 32;
    std::vector<unsigned> rowIds;
    for (uint32_t r = 0; ok && r < rowCount; ++r) {
        uint32_t id;
        ok = in.Read(id);
        rowIds.push_back(id);
    }
    if (!ok) return AnswerRequest(packet, ID_DATABASE_MALFORMED_REQUEST, ID_DATABASE_QUERY_REQUEST, tableName);
    DatabaseTable* table = Find(tableName);
    if (!table) return AnswerTable(packet, ID_DATABASE_UNKNOWN_TABLE, tableName);
    // Permission comes before the password, so a table closed to queries gives the same answer
    // whatever password was sent.
    if (!table->allowRemoteQuery) return AnswerRequest(packet, ID_DATABASE_NOT_ALLOWED, ID_DATABASE_QUERY_REQUEST, tableName);
    if (password != table->queryPassword) return AnswerTable(packet, ID_DATABASE_INCORRECT_PASSWORD, tableName);
    std::vector<unsigned> columns;
    // Names become column indexes in the order requested; one unknown name refuses the whole
    // query. Without names the list stays empty, which stands for all columns.
    for (const std::string& name : columnNames) {
        const unsigned index = table->table.ColumnIndex(name);
        if (index == Table::COLUMN_NOT_FOUND)
            return AnswerRequest(packet, ID_DATABASE_MALFORMED_REQUEST, ID_DATABASE_QUERY_REQUEST, tableName);
        columns.push_back(index);
    }
    // The matches are collected in a separate table, so the row count and the serialized rows
    // below come from the same result.
    Table result;
    if (table->table.Query(columns, filters, rowIds, &result) != Table::QUERY_OK)
        return AnswerRequest(packet, ID_DATABASE_MALFORMED_REQUEST, ID_DATABASE_QUERY_REQUEST, tableName);
    BitStream out;
    const uint64_t fileTime = FileTimeNow();
    out.Write(static_cast<uint8_t>(ID_DATABASE_QUERY_REPLY));
    // Cut to 32 bits, so the value wraps around about every 49.7 days of milliseconds.
    out.Write(static_cast<uint32_t>(GetPeer() ? GetPeer()->GetTime() : 0));
    // ReadQueryReply compares this with the row count of the table that follows and rejects the
    // reply if they differ, so both must come from the same result.
    out.Write(static_cast<uint32_t>(result.GetRowCount()));
    out.Write(static_cast<uint32_t>(fileTime & 0xFFFFFFFFu));
    out.Write(static_cast<uint32_t>(fileTime >> 32));
    TableSerializer::SerializeTable(&result, &out);
    Answer(packet, out);
}

// Stamps a row with the identity given as owner, which need not be the system whose request is
// being handled; HandleUpdate decides which one it is.
void LightweightDatabaseServer::WriteSystemCells(DatabaseTable& table, unsigned rowId, const Owner& owner)
{
    unsigned char address[8], guid[16];
    EncodeSystemAddress(owner.address, address);
    EncodeSystemGuid(owner.guid, guid);
    Table::Cell cell;
    cell.Set(reinterpret_cast<const char*>(address), sizeof address);
    table.table.UpdateCell(rowId, table.table.ColumnIndex(SYSTEM_ADDRESS_COLUMN_NAME), cell);
    cell.Set(reinterpret_cast<const char*>(guid), sizeof guid);
    table.table.UpdateCell(rowId, table.table.ColumnIndex(SYSTEM_GUID_COLUMN_NAME), cell);
}

// Works in stages: parse everything, check the table's permissions, check each cell, settle which
// row is meant, and only then write. Refusals are sent before any cell is written. Success is
// silent.
void LightweightDatabaseServer::HandleUpdate(Packet* packet, BitStream& in)
{
    std::string tableName, password;
    uint8_t mode = 0, hasRowId = 0;
    uint32_t rowId = 0;
    uint16_t cellCount = 0;
    bool ok = ReadText(in, tableName, DATABASE_MAX_TABLE_NAME_LENGTH) &&
              ReadText(in, password, DATABASE_MAX_PASSWORD_LENGTH) && in.Read(mode) && mode <= RUM_ADD_NEW_ROW &&
              in.Read(hasRowId) && hasRowId <= 1 && in.Read(rowId) && in.Read(cellCount) &&
              cellCount <= DATABASE_MAX_CELL_UPDATES;
    struct Update {
        std::string name;
        Table::ColumnType type;
        Table::Cell cell;
    };
    std::vector<Update> updates;
    for (unsigned c = 0; ok && c < cellCount; ++c) {
        Update update;
        uint8_t type = 0;
        // The type is range-checked before DeserializeCell uses it to decide how to read the
        // value.
        ok = TableSerializer::ReadColumnName(&in, update.name) && in.Read(type) && type <= Table::POINTER;
        update.type = static_cast<Table::ColumnType>(type);
        ok = ok && TableSerializer::DeserializeCell(&in, update.cell, update.type);
        if (ok) updates.push_back(std::move(update));
    }
    if (!ok) return AnswerRequest(packet, ID_DATABASE_MALFORMED_REQUEST, ID_DATABASE_UPDATE_ROW, tableName);
    DatabaseTable* table = Find(tableName);
    if (!table) return AnswerTable(packet, ID_DATABASE_UNKNOWN_TABLE, tableName);
    if (!table->allowRemoteUpdate) return AnswerRequest(packet, ID_DATABASE_NOT_ALLOWED, ID_DATABASE_UPDATE_ROW, tableName);
    if (password != table->updatePassword) return AnswerTable(packet, ID_DATABASE_INCORRECT_PASSWORD, tableName);

    // Every cell checked before anything changes; the system cells are the server's to write.
    std::vector<std::pair<unsigned, const Table::Cell*>> cells;
    for (const Update& update : updates) {
        // Skipped rather than refused, so a client may send back a queried row with these two
        // cells included; its values for them are ignored.
        if (IsSystemColumn(update.name)) continue;
        const unsigned column = table->table.ColumnIndex(update.name);
        // A single unknown column or differing type turns down the whole update, so a row is not
        // left half changed.
        if (column == Table::COLUMN_NOT_FOUND || table->table.GetColumnType(column) != update.type)
            return AnswerRequest(packet, ID_DATABASE_MALFORMED_REQUEST, ID_DATABASE_UPDATE_ROW, tableName);
        // Points into updates, which therefore must not be altered or go out of scope until the
        // cells have been written.
        cells.emplace_back(column, &update.cell);
    }

    // Has to come before the ownership checks: a leftover entry would make ownedBySender report a
    // row that no longer exists, and would keep its former owner from adding a new one.
    PruneOwners(*table);
    const Owner sender{packet->systemAddress, packet->guid};
    // Searches by address alone and yields the first match. The pointer refers to a key inside
    // owners, so it is good only until that entry is erased.
    auto ownedBySender = [&]() -> const unsigned* {
        for (const auto& [id, owner] : table->owners)
            if (owner.address == sender.address) return &id;
        return nullptr;
    };
    bool adding = false;
    if (!hasRowId) {
        // A request without an id can mean an existing row only when each system has at most one.
        // Otherwise own stays null, and the mode decides between refusal and a new row.
        const unsigned* own = table->oneRowPerSystemAddress ? ownedBySender() : nullptr;
        if (own && mode != RUM_ADD_NEW_ROW) {
            rowId = *own;
        } else if (mode == RUM_UPDATE_EXISTING_ROW) {
            return AnswerRequest(packet, ID_DATABASE_NOT_ALLOWED, ID_DATABASE_UPDATE_ROW, tableName);
        } else if (!table->autogenerateRowIDs) {
            return AnswerRequest(packet, ID_DATABASE_MALFORMED_REQUEST, ID_DATABASE_UPDATE_ROW, tableName);
        } else {
            // A sender that already has its one row also gets here with RUM_ADD_NEW_ROW; the check
            // under adding below then turns it down.
            rowId = table->table.GetAvailableRowId();
            adding = true;
        }
    } else {
        // With an id, the row's existence is set against the mode. If row 7 is missing, modes 0
        // and 2 add it and mode 1 is refused; if it exists, modes 0 and 1 update it and mode 2 is
        // refused.
        adding = table->table.GetRowByID(rowId) == nullptr;
        if (adding ? mode == RUM_UPDATE_EXISTING_ROW : mode == RUM_ADD_NEW_ROW)
            return AnswerRequest(packet, ID_DATABASE_NOT_ALLOWED, ID_DATABASE_UPDATE_ROW, tableName);
    }
    if (adding) {
        // Tested before AddRow so that a refusal leaves no empty row behind. The id in the answer
        // is the one that would have been added, not that of the row the sender already has.
        if (table->oneRowPerSystemAddress && ownedBySender()) return AnswerRow(packet, tableName, rowId);
        if (!table->table.AddRow(rowId))
            return AnswerRequest(packet, ID_DATABASE_NOT_ALLOWED, ID_DATABASE_UPDATE_ROW, tableName);
        // Recorded only once the row exists. This is the one place where ownership begins, so rows
        // added through the Table pointer have no owner.
        table->owners[rowId] = sender;
    } else if (table->onlyUpdateOwnRows) {
        auto owner = table->owners.find(rowId);
        // A row the server's own side made belongs to no remote system.
        if (owner == table->owners.end() || owner->second.address != sender.address)
            return AnswerRow(packet, tableName, rowId);
    }
    for (const auto& [column, cell] : cells) table->table.UpdateCell(rowId, column, *cell);
    // The system cells name whoever added the row, even when another system updates it. A row
    // without an owner is stamped with the sender instead, but gets no entry in owners, so this
    // gives the sender no ownership.
    auto owner = table->owners.find(rowId);
    WriteSystemCells(*table, rowId, owner != table->owners.end() ? owner->second : sender);
}

void LightweightDatabaseServer::HandleRemove(Packet* packet, BitStream& in)
{
    std::string tableName, password;
    uint32_t rowId = 0;
    if (!ReadText(in, tableName, DATABASE_MAX_TABLE_NAME_LENGTH) ||
        !ReadText(in, password, DATABASE_MAX_PASSWORD_LENGTH) || !in.Read(rowId))
        return AnswerRequest(packet, ID_DATABASE_MALFORMED_REQUEST, ID_DATABASE_REMOVE_ROW, tableName);
    DatabaseTable* table = Find(tableName);
    if (!table) return AnswerTable(packet, ID_DATABASE_UNKNOWN_TABLE, tableName);
    if (!table->allowRemoteRemove) return AnswerRequest(packet, ID_DATABASE_NOT_ALLOWED, ID_DATABASE_REMOVE_ROW, tableName);
    if (password != table->removePassword) return AnswerTable(packet, ID_DATABASE_INCORRECT_PASSWORD, tableName);
    // Drops entries for rows that are gone, so the lookup below finds an owner only for a row that
    // exists.
    PruneOwners(*table);
    if (!table->table.GetRowByID(rowId)) return;   // gone already: nothing to say
    auto owner = table->owners.find(rowId);
    // With onlyUpdateOwnRows set, a row without an owner cannot be removed remotely at all.
    // Without the flag, permission and password are enough.
    if (table->onlyUpdateOwnRows && (owner == table->owners.end() || owner->second.address != packet->systemAddress))
        return AnswerRow(packet, tableName, rowId);
    table->table.RemoveRow(rowId);
    // The record goes together with the row; otherwise a later row with the same id would inherit
    // this owner until overwritten.
    if (owner != table->owners.end()) table->owners.erase(owner);
}

void LightweightDatabaseServer::PruneOwners(DatabaseTable& table)
{
    // Rows the server's own side removed through GetTable leave no owner behind.
    for (auto it = table.owners.begin(); it != table.owners.end();)
        it = table.table.GetRowByID(it->first) ? std::next(it) : table.owners.erase(it);
}

// Applies each table's own clean-up flags when a connection ends. Rows are found through owners,
// so rows from the server's side are left alone.
void LightweightDatabaseServer::OnClosedConnection(const SystemAddress& address, const RakNetGUID& /*guid*/,
                                                   ConnectionCloseReason reason)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto& [name, table] : m_tables) {
        // removeRowOnDisconnect covers any reason for the close, including a lost connection.
        // removeRowOnPingFailure alone acts on ConnectionLost and keeps the rows after other
        // closes.
        const bool remove = table->removeRowOnDisconnect ||
                            (reason == ConnectionCloseReason::ConnectionLost && table->removeRowOnPingFailure);
        // The owner entries stay as well, so a system that returns with an equal address still
        // owns its rows.
        if (!remove) continue;
        for (auto it = table->owners.begin(); it != table->owners.end();) {
            if (it->second.address == address) {
                // The row must be removed first, because erase invalidates the iterator that holds
                // its id. The loop goes on through all entries, since one system may own several
                // rows.
                table->table.RemoveRow(it->first);
                it = table->owners.erase(it);
            } else {
                ++it;
            }
        }
    }
}

} // namespace RakNet
