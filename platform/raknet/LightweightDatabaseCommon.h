// What the lightweight database's client and server share: the records a caller fills, the
// message layouts and their limits.
//
// Messages (after the identifier byte; integers big-endian, texts as BitStream::WriteString):
//   ID_DATABASE_QUERY_REQUEST  text table, text query password, u16 column count, column names,
//                              u16 filter count, filters (TableSerializer), u32 row id count, ids
//   ID_DATABASE_UPDATE_ROW     text table, text update password, u8 RowUpdateMode, u8 has row id,
//                              u32 row id, u16 cell count, per cell: text column name, u8 type, cell
//   ID_DATABASE_REMOVE_ROW     text table, text remove password, u32 row id
// Answers:
//   ID_DATABASE_QUERY_REPLY    u32 the server's tick count (ms), u32 row count, u32 low and u32
//                              high half of the server's time as a Windows file time, then the
//                              serialized table (from byte 17 of the message)
//   ID_DATABASE_UNKNOWN_TABLE, ID_DATABASE_INCORRECT_PASSWORD   text table
//   ID_DATABASE_ROW_NOT_OWNED  text table, u32 row id
//   ID_DATABASE_MALFORMED_REQUEST, ID_DATABASE_NOT_ALLOWED   u8 the request's identifier, text table
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/raknet/Table.h"

namespace RakNet {

enum RowUpdateMode : uint8_t {
    RUM_UPDATE_OR_ADD_ROW = 0,
    RUM_UPDATE_EXISTING_ROW = 1,
    RUM_ADD_NEW_ROW = 2,
};

// The cells the server writes itself into every row a remote system creates or updates.
inline constexpr const char* SYSTEM_ADDRESS_COLUMN_NAME = "__SystemAddress";   // 8 bytes
inline constexpr const char* SYSTEM_GUID_COLUMN_NAME = "__SystemGuid";         // 16 bytes

constexpr size_t DATABASE_MAX_CELL_UPDATES = 255;
constexpr size_t DATABASE_MAX_FILTERS = DataStructures::TABLE_MAX_FILTERS;
constexpr size_t DATABASE_MAX_ROW_IDS = 65536;
constexpr size_t DATABASE_MAX_TABLE_NAME_LENGTH = 255;
constexpr size_t DATABASE_MAX_PASSWORD_LENGTH = 255;
constexpr size_t DATABASE_QUERY_REPLY_HEADER_SIZE = 17;

// A filter of a query: the column name is zero-terminated within its array.
struct DatabaseFilter {
    DataStructures::Table::Cell cellValue;
    DataStructures::Table::FilterQueryType operation = DataStructures::Table::QF_EQUAL;
    DataStructures::Table::ColumnType columnType = DataStructures::Table::NUMERIC;
    char columnName[DataStructures::TABLE_MAX_COLUMN_NAME_LENGTH + 1] = {};
};

// One cell of a row update: the column name is zero-terminated within its array.
struct DatabaseCellUpdate {
    DataStructures::Table::Cell cellValue;
    DataStructures::Table::ColumnType columnType = DataStructures::Table::NUMERIC;
    char columnName[DataStructures::TABLE_MAX_COLUMN_NAME_LENGTH + 1] = {};
};

} // namespace RakNet
