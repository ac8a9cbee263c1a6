// The lightweight database's in-memory table.
#include "platform/raknet/Table.h"

#include <cstring>

namespace DataStructures {

// Keeps typed columns beside a map of rows sorted by id. Rows carry one cell per column in column
// order, so adding or removing a column edits every row in the same call, and code that changes a
// Row directly must keep that count. Cells are emptied before a new value goes in, so a cell holds
// one kind of value at a time. Query checks its arguments first, then runs each chosen row through
// PassesFilter and copies the wanted cells into a second table.
void Table::Cell::Set(const char* text)
{
    Clear();
    if (!text) return;
    isEmpty = false;
    c.assign(text);
}

// Null with length 0 gives a present value of no bytes, while null with a greater length leaves
// the cell empty. Zero bytes inside the data are kept, where the text overload stops at the first
// one.
void Table::Cell::Set(const char* data, size_t length)
{
    Clear();
    if (!data && length) return;
    isEmpty = false;
    c.assign(data ? data : "", length);
}

// Compares every value field whatever the column's type. This works because each setter clears the
// others first: after Set(5), c is empty and ptr is null. A present 0 still differs from an empty
// cell through isEmpty.
bool Table::Cell::operator==(const Cell& other) const
{
    return isEmpty == other.isEmpty && i == other.i && c == other.c && ptr == other.ptr;
}

unsigned Table::AddColumn(const std::string& columnName, ColumnType columnType)
{
    // TableSerializer's reader applies the same limits on names and types, so a column accepted
    // here can also be read back.
    if (columnName.empty() || columnName.size() > TABLE_MAX_COLUMN_NAME_LENGTH || columnType > POINTER ||
        columnName.find('\0') != std::string::npos)
        return COLUMN_NOT_FOUND;
    const unsigned existing = ColumnIndex(columnName);
    if (existing != COLUMN_NOT_FOUND) return m_columns[existing].columnType == columnType ? existing : COLUMN_NOT_FOUND;
    if (m_columns.size() >= TABLE_MAX_COLUMNS) return COLUMN_NOT_FOUND;
    m_columns.push_back(ColumnDescriptor{columnName, columnType});
    // Existing rows grow with the table so the new index is valid in each of them: with 3 columns
    // before, the new cell and the returned index are both 3.
    for (auto& [id, row] : m_rows) row.cells.emplace_back();
    return static_cast<unsigned>(m_columns.size() - 1);
}

// Later columns move down by one in the descriptors and in every row alike: after removing column
// 1, the former column 2 is column 1. Indices kept by a caller must be looked up again.
bool Table::RemoveColumn(unsigned columnIndex)
{
    if (columnIndex >= m_columns.size()) return false;
    m_columns.erase(m_columns.begin() + columnIndex);
    for (auto& [id, row] : m_rows) row.cells.erase(row.cells.begin() + columnIndex);
    return true;
}

unsigned Table::ColumnIndex(const std::string& columnName) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].columnName == columnName) return static_cast<unsigned>(i);
    return COLUMN_NOT_FOUND;
}

const char* Table::ColumnName(unsigned index) const
{
    return index < m_columns.size() ? m_columns[index].columnName.c_str() : nullptr;
}

Table::ColumnType Table::GetColumnType(unsigned index) const
{
    return index < m_columns.size() ? m_columns[index].columnType : NUMERIC;
}

Table::Row* Table::AddRow(unsigned rowId)
{
    // try_emplace leaves a row that already has this id untouched. Map nodes do not move, so the
    // returned pointer stays valid until that row is removed or the table is cleared.
    auto [it, added] = m_rows.try_emplace(rowId, m_columns.size());
    return added ? &it->second : nullptr;
}

Table::Row* Table::AddRow(unsigned rowId, const std::vector<Cell>& initialCells)
{
    // Checked before the insert, so a wrong cell count leaves no row behind.
    if (initialCells.size() != m_columns.size()) return nullptr;
    Row* row = AddRow(rowId);
    if (row) row->cells = initialCells;
    return row;
}

bool Table::RemoveRow(unsigned rowId) { return m_rows.erase(rowId) != 0; }

void Table::RemoveRows(const std::vector<unsigned>& rowIds)
{
    for (unsigned id : rowIds) m_rows.erase(id);
}

Table::Row* Table::GetRowByID(unsigned rowId)
{
    auto it = m_rows.find(rowId);
    return it == m_rows.end() ? nullptr : &it->second;
}

const Table::Row* Table::GetRowByID(unsigned rowId) const
{
    auto it = m_rows.find(rowId);
    return it == m_rows.end() ? nullptr : &it->second;
}

bool Table::UpdateCell(unsigned rowId, unsigned columnIndex, const Cell& value)
{
    Row* row = GetRowByID(rowId);
    if (!row || columnIndex >= m_columns.size()) return false;
    row->cells[columnIndex] = value;
    return true;
}

const Table::Cell* Table::GetCell(unsigned rowId, unsigned columnIndex) const
{
    const Row* row = GetRowByID(rowId);
    return row && columnIndex < row->cells.size() ? &row->cells[columnIndex] : nullptr;
}

// Takes the last key of the sorted map: ids 2 and 7 give 8. With the top id in use, adding 1 would
// wrap to 0, so gaps are searched instead: 0, 1, 3 and the top id give 2.
unsigned Table::GetAvailableRowId() const
{
    if (m_rows.empty()) return 0;
    const unsigned last = m_rows.rbegin()->first;
    if (last != 0xFFFFFFFFu) return last + 1;
    // The top id is taken: the first gap from 0.
    unsigned id = 0;
    for (const auto& entry : m_rows) {
        if (entry.first != id) break;
        ++id;
    }
    return id;
}

void Table::Clear()
{
    m_rows.clear();
    m_columns.clear();
}

bool Table::PassesFilter(const Cell& cell, ColumnType type, const FilterQuery& filter)
{
    switch (filter.operation) {
    case QF_IS_EMPTY: return cell.isEmpty;
    case QF_NOT_EMPTY: return !cell.isEmpty;
    default: break;
    }
    // An empty cell equals only an empty value and is otherwise unordered.
    if (cell.isEmpty || filter.cellValue.isEmpty) {
        // Two empty sides pass QF_EQUAL but not QF_GREATER_THAN_EQ or QF_LESS_THAN_EQ. An empty
        // cell against the value 5 passes only QF_NOT_EQUAL.
        const bool same = cell.isEmpty == filter.cellValue.isEmpty;
        if (filter.operation == QF_EQUAL) return same;
        if (filter.operation == QF_NOT_EQUAL) return !same;
        return false;
    }
    int order = 0;
    switch (type) {
    case NUMERIC: order = cell.i < filter.cellValue.i ? -1 : cell.i > filter.cellValue.i ? 1 : 0; break;
    case STRING:
    case BINARY: {
        // The order is by bytes, with a prefix before the longer string: ab comes before abc, and
        // 10 before 9.
        const int r = cell.c.compare(filter.cellValue.c);
        order = r < 0 ? -1 : r > 0 ? 1 : 0;
        break;
    }
    case POINTER: {
        // Compared as integers, because C++ leaves the order of pointers into unrelated objects
        // unspecified.
        const auto a = reinterpret_cast<uintptr_t>(cell.ptr), b = reinterpret_cast<uintptr_t>(filter.cellValue.ptr);
        order = a < b ? -1 : a > b ? 1 : 0;
        break;
    }
    }
    switch (filter.operation) {
    case QF_EQUAL: return order == 0;
    case QF_NOT_EQUAL: return order != 0;
    case QF_GREATER_THAN: return order > 0;
    case QF_GREATER_THAN_EQ: return order >= 0;
    case QF_LESS_THAN: return order < 0;
    case QF_LESS_THAN_EQ: return order <= 0;
    default: return false;
    }
}

Table::QueryResult Table::Query(const std::vector<unsigned>& columnIndices, const std::vector<FilterQuery>& filters,
                                const std::vector<unsigned>& rowIds, Table* result) const
{
    // Refused before the clear, which would otherwise wipe the very rows being queried.
    if (!result || result == this) return QUERY_BAD_FILTER;
    result->Clear();
    if (filters.size() > TABLE_MAX_FILTERS) return QUERY_BAD_FILTER;
    // Every filter resolved and checked before any row is looked at.
    std::vector<unsigned> filterColumns;
    filterColumns.reserve(filters.size());
    for (const FilterQuery& filter : filters) {
        if (filter.operation >= QF_COUNT || filter.columnName.size() > TABLE_MAX_COLUMN_NAME_LENGTH)
            return QUERY_BAD_FILTER;
        const unsigned column = filter.columnName.empty() ? filter.columnIndex : ColumnIndex(filter.columnName);
        if (column >= m_columns.size()) return QUERY_UNKNOWN_COLUMN;
        // The column's type decides which field of the filter's value PassesFilter reads; with
        // another type it would compare a field the caller never set.
        if (m_columns[column].columnType != filter.columnType) return QUERY_TYPE_MISMATCH;
        filterColumns.push_back(column);
    }
    std::vector<unsigned> columns = columnIndices;
    if (columns.empty())
        for (unsigned i = 0; i < m_columns.size(); ++i) columns.push_back(i);
    for (unsigned column : columns)
        if (column >= m_columns.size()) return QUERY_UNKNOWN_COLUMN;
    // sources[n] is this table's column behind result column n: asking for 2, 0, 2 gives sources
    // 2, 0.
    std::vector<unsigned> sources;
    for (unsigned column : columns) {
        // A column asked for twice is copied once.
        if (result->ColumnIndex(m_columns[column].columnName) != COLUMN_NOT_FOUND) continue;
        result->m_columns.push_back(m_columns[column]);
        sources.push_back(column);
    }
    auto take = [&](unsigned id, const Row& row) {
        for (size_t f = 0; f < filters.size(); ++f)
            if (!PassesFilter(row.cells[filterColumns[f]], m_columns[filterColumns[f]].columnType, filters[f])) return;
        Row copy;
        copy.cells.reserve(sources.size());
        for (unsigned source : sources) copy.cells.push_back(row.cells[source]);
        // emplace ignores an id already present, so an id listed twice in rowIds yields one row.
        result->m_rows.emplace(id, std::move(copy));
    };
    if (rowIds.empty()) {
        for (const auto& [id, row] : m_rows) take(id, row);
    } else {
        for (unsigned id : rowIds)
            if (const Row* row = GetRowByID(id)) take(id, *row);
    }
    return QUERY_OK;
}

} // namespace DataStructures
