// Tables, cells and filters to bytes and back, for the lightweight database's messages.
//
// Layout (integers big-endian, through BitStream):
//   table:  u32 column count, per column: text name (u16 length, bytes), u8 type;
//           u32 row count, per row: u32 id, then one cell per column
//   cell:   u8 1 present / 0 empty; present: NUMERIC f64 bits as u64, STRING and BINARY u32
//           length and the bytes, POINTER u64
//   filter: text column name, u8 column type, u8 comparison, cell of that type
// Every reader checks each count against the bytes left before it allocates, so a message can
// never make it hold more than a small multiple of its own size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/Table.h"

namespace RakNet {

class TableSerializer {
public:
    static void SerializeTable(const DataStructures::Table* table, BitStream* out);
    // Reads a whole table into 'table' (cleared first; left empty on failure). False for a
    // broken or truncated layout, bad names or types, duplicate names or ids.
    static bool DeserializeTable(const unsigned char* data, size_t length, DataStructures::Table* table);
    static bool DeserializeTable(BitStream* in, DataStructures::Table* table);

    static void SerializeCell(BitStream* out, const DataStructures::Table::Cell& cell,
                              DataStructures::Table::ColumnType type);
    static bool DeserializeCell(BitStream* in, DataStructures::Table::Cell& cell,
                                DataStructures::Table::ColumnType type);

    static void SerializeFilterQuery(BitStream* out, const DataStructures::Table::FilterQuery& filter);
    static bool DeserializeFilterQuery(BitStream* in, DataStructures::Table::FilterQuery& filter);

    // A column name: 1 to TABLE_MAX_COLUMN_NAME_LENGTH bytes, no zero byte.
    static bool ReadColumnName(BitStream* in, std::string& name);
};

} // namespace RakNet
