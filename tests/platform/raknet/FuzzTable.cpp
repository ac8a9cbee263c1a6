// The table serializer's reader over any bytes: it either refuses them, leaving the table
// empty, or reads a table that writes back to bytes it reads again to the same table.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/raknet/TableSerializer.h"

using namespace RakNet;
using DataStructures::Table;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Table table;
    if (!TableSerializer::DeserializeTable(data, size, &table)) {
        if (table.GetColumnCount() || table.GetRowCount()) abort();
        return 0;
    }
    BitStream out;
    TableSerializer::SerializeTable(&table, &out);
    Table again;
    if (!TableSerializer::DeserializeTable(out.GetData(), out.GetNumberOfBytesUsed(), &again)) abort();
    if (again.GetColumnCount() != table.GetColumnCount() || again.GetRowCount() != table.GetRowCount()) abort();
    for (const auto& [id, row] : table.GetRows()) {
        const Table::Row* other = again.GetRowByID(id);
        if (!other) abort();
        for (unsigned c = 0; c < table.GetColumnCount(); ++c) {
            // NaN never equals itself: compare the bytes the cell would write.
            BitStream a, b;
            TableSerializer::SerializeCell(&a, row.cells[c], table.GetColumnType(c));
            TableSerializer::SerializeCell(&b, other->cells[c], table.GetColumnType(c));
            if (a.GetNumberOfBytesUsed() != b.GetNumberOfBytesUsed() ||
                memcmp(a.GetData(), b.GetData(), a.GetNumberOfBytesUsed()) != 0)
                abort();
        }
    }
    // Filters read from the same bytes never break a query.
    BitStream in(data, size, false);
    Table::FilterQuery filter;
    if (TableSerializer::DeserializeFilterQuery(&in, filter)) {
        Table result;
        table.Query({}, {filter}, {}, &result);
    }
    return 0;
}
