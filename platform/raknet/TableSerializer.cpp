// Tables, cells and filters to bytes and back.
#include "platform/raknet/TableSerializer.h"

#include <cstring>
#include <set>

namespace RakNet {

using DataStructures::Table;

namespace {

// Turns tables, cells and filters into a flat byte layout and back, keeping no state between
// calls. Tables and filters share the cell routines, and a cell does not carry its own type: the
// reader must be given the type the writer used, which comes from the column header or from the
// filter's type byte read earlier. Doubles travel as their raw 64 bits, so the value returns
// exactly. Readers give up with false at the first value that breaks the layout.
uint64_t DoubleBits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double BitsDouble(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Whole bytes only: a partial byte at the end is rounded away, so limits computed from this err on
// the low side.
size_t BytesLeft(const BitStream* in) { return in->GetNumberOfUnreadBits() / 8; }

} // namespace

void TableSerializer::SerializeCell(BitStream* out, const Table::Cell& cell, Table::ColumnType type)
{
    out->Write(static_cast<uint8_t>(cell.isEmpty ? 0 : 1));
    if (cell.isEmpty) return;
    switch (type) {
    case Table::NUMERIC: out->Write(DoubleBits(cell.i)); break;
    case Table::STRING:
    case Table::BINARY:
        out->Write(static_cast<uint32_t>(cell.c.size()));
        out->Write(cell.c.data(), cell.c.size());
        break;
    // Only the pointer's number is written, widened to 64 bits so the layout does not depend on
    // the platform's pointer size.
    case Table::POINTER: out->Write(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cell.ptr))); break;
    }
}

bool TableSerializer::DeserializeCell(BitStream* in, Table::Cell& cell, Table::ColumnType type)
{
    cell.Clear();
    uint8_t present = 0;
    // Any flag other than 0 or 1 means the stream is out of step with the layout.
    if (!in->Read(present) || present > 1) return false;
    if (!present) return true;
    switch (type) {
    case Table::NUMERIC: {
        uint64_t bits;
        if (!in->Read(bits)) return false;
        cell.Set(BitsDouble(bits));
        return true;
    }
    case Table::STRING:
    case Table::BINARY: {
        uint32_t length;
        // Compared before the string is allocated: a length of 4000000000 with 20 bytes left fails
        // here instead of claiming that memory.
        if (!in->Read(length) || length > BytesLeft(in)) return false;
        std::string bytes(length, '\0');
        if (!in->Read(bytes.data(), length)) return false;
        // Marks the cell present even for length 0, so a present but zero-length text does not
        // come back as an empty cell.
        cell.Set(bytes.data(), bytes.size());
        return true;
    }
    case Table::POINTER: {
        uint64_t value;
        if (!in->Read(value)) return false;
        cell.SetPtr(reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
        return true;
    }
    }
    return false;
}

// Peeks at the length, then goes back so that ReadString can read length and bytes together. An
// oversized name is thus refused before its text is read, and a bad length leaves the stream where
// the name began.
bool TableSerializer::ReadColumnName(BitStream* in, std::string& name)
{
    uint16_t length;
    const size_t start = in->GetReadOffset();
    if (!in->Read(length) || length == 0 || length > DataStructures::TABLE_MAX_COLUMN_NAME_LENGTH) {
        in->SetReadOffset(start);
        return false;
    }
    in->SetReadOffset(start);
    if (!in->ReadString(name) || name.find('\0') != std::string::npos) return false;
    return true;
}

// Columns go first because the reader needs their types to decode the cells. Cells are indexed by
// column without a size check, so every row must hold one cell per column; the table itself must
// not be null.
void TableSerializer::SerializeTable(const Table* table, BitStream* out)
{
    out->Write(static_cast<uint32_t>(table->GetColumnCount()));
    for (const Table::ColumnDescriptor& column : table->GetColumns()) {
        out->WriteString(column.columnName);
        out->Write(static_cast<uint8_t>(column.columnType));
    }
    out->Write(static_cast<uint32_t>(table->GetRowCount()));
    for (const auto& [id, row] : table->GetRows()) {
        out->Write(static_cast<uint32_t>(id));
        for (unsigned c = 0; c < table->GetColumnCount(); ++c)
            SerializeCell(out, row.cells[c], table->GetColumnType(c));
    }
}

bool TableSerializer::DeserializeTable(const unsigned char* data, size_t length, Table* table)
{
    if (!table) return false;
    table->Clear();
    if (!data && length) return false;
    BitStream in(data, length, false);
    return DeserializeTable(&in, table);
}

bool TableSerializer::DeserializeTable(BitStream* in, Table* table)
{
    if (!table) return false;
    table->Clear();
    auto fail = [&] {
        table->Clear();
        return false;
    };
    // With 11 bytes left after the count, at most 2 columns are accepted.
    uint32_t columns;
    // A column takes at least 4 bytes (length, one character, type).
    if (!in->Read(columns) || columns > DataStructures::TABLE_MAX_COLUMNS || columns > BytesLeft(in) / 4) return fail();
    for (uint32_t c = 0; c < columns; ++c) {
        std::string name;
        uint8_t type;
        if (!ReadColumnName(in, name) || !in->Read(type) || type > Table::POINTER) return fail();
        // AddColumn would return the existing index for a repeated name of the same type, so
        // duplicates have to be caught before it.
        if (table->ColumnIndex(name) != Table::COLUMN_NOT_FOUND) return fail();
        if (table->AddColumn(name, static_cast<Table::ColumnType>(type)) == Table::COLUMN_NOT_FOUND) return fail();
    }
    // With 3 columns a row needs at least 7 bytes, so 70 bytes left allow at most 10 rows. The
    // divisor stays at 4 even without columns.
    uint32_t rows;
    // A row takes at least its id and one byte per cell.
    if (!in->Read(rows) || rows > BytesLeft(in) / (4 + size_t(columns))) return fail();
    // Reused for every row: DeserializeCell clears each cell first, and AddRow copies them.
    std::vector<Table::Cell> cells(columns);
    for (uint32_t r = 0; r < rows; ++r) {
        uint32_t id;
        if (!in->Read(id)) return fail();
        for (uint32_t c = 0; c < columns; ++c)
            if (!DeserializeCell(in, cells[c], table->GetColumnType(c))) return fail();
        // AddRow returns null for an id already read, which makes a repeated row id a failure.
        if (!table->AddRow(id, cells)) return fail();
    }
    return true;
}

// columnIndex is not written, so the name alone identifies the column, and the reader refuses an
// empty name.
void TableSerializer::SerializeFilterQuery(BitStream* out, const Table::FilterQuery& filter)
{
    out->WriteString(filter.columnName);
    out->Write(static_cast<uint8_t>(filter.columnType));
    out->Write(static_cast<uint8_t>(filter.operation));
    SerializeCell(out, filter.cellValue, filter.columnType);
}

bool TableSerializer::DeserializeFilterQuery(BitStream* in, Table::FilterQuery& filter)
{
    uint8_t type, operation;
    if (!ReadColumnName(in, filter.columnName) || !in->Read(type) || type > Table::POINTER || !in->Read(operation) ||
        operation >= Table::QF_COUNT)
        return false;
    // Resetting the index leaves the name as the only way to find the column, so an index left in
    // a reused filter cannot play a part.
    filter.columnIndex = Table::COLUMN_NOT_FOUND;
    filter.columnType = static_cast<Table::ColumnType>(type);
    filter.operation = static_cast<Table::FilterQueryType>(operation);
    return DeserializeCell(in, filter.cellValue, filter.columnType);
}

} // namespace RakNet
