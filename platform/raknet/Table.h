// The lightweight database's in-memory table: typed columns, rows keyed by a 32-bit id, and
// queries over chosen columns and rows with comparison filters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace DataStructures {

// Longest column name, in characters.
constexpr size_t TABLE_MAX_COLUMN_NAME_LENGTH = 64;
// Most filters one query applies.
constexpr size_t TABLE_MAX_FILTERS = 256;
// Most columns one table holds.
constexpr size_t TABLE_MAX_COLUMNS = 1024;

class Table {
public:
    enum ColumnType : uint8_t { NUMERIC = 0, STRING = 1, BINARY = 2, POINTER = 3 };
    static constexpr unsigned COLUMN_NOT_FOUND = 0xFFFFFFFFu;

    // One value. Text and binary cells keep their bytes in 'c' (a text without terminator); a
    // cell never set is empty.
    struct Cell {
        bool isEmpty = true;
        double i = 0;           // NUMERIC
        std::string c;          // STRING, BINARY
        void* ptr = nullptr;    // POINTER: the caller's, never dereferenced here

        void Clear() { *this = Cell(); }
        void Set(double value) { Clear(); isEmpty = false; i = value; }
        void Set(int value) { Set(static_cast<double>(value)); }
        void Set(unsigned value) { Set(static_cast<double>(value)); }
        void Set(const char* text);                       // STRING; null empties the cell
        void Set(const char* data, size_t length);        // BINARY (or STRING bytes)
        void SetPtr(void* pointer) { Clear(); isEmpty = false; ptr = pointer; }
        int GetInt() const { return static_cast<int>(i); }
        bool operator==(const Cell& other) const;
    };

    struct ColumnDescriptor {
        std::string columnName;
        ColumnType columnType = NUMERIC;
    };

    struct Row {
        std::vector<Cell> cells;        // one per column, in column order
        Row() = default;
        explicit Row(size_t columns) : cells(columns) {}
    };

    // How a filter compares a row's cell with its value.
    enum FilterQueryType : uint8_t {
        QF_EQUAL = 0,
        QF_NOT_EQUAL,
        QF_GREATER_THAN,
        QF_GREATER_THAN_EQ,
        QF_LESS_THAN,
        QF_LESS_THAN_EQ,
        QF_IS_EMPTY,
        QF_NOT_EMPTY,
        QF_COUNT
    };

    // A filter: the column by name (or, with an empty name, by index), the type the caller takes
    // that column to have, the comparison and the value compared with.
    struct FilterQuery {
        std::string columnName;
        unsigned columnIndex = COLUMN_NOT_FOUND;
        ColumnType columnType = NUMERIC;
        FilterQueryType operation = QF_EQUAL;
        Cell cellValue;
    };

    enum QueryResult {
        QUERY_OK = 0,
        QUERY_UNKNOWN_COLUMN,       // a column asked for or filtered on is not in the table
        QUERY_TYPE_MISMATCH,        // a filter's type differs from its column's
        QUERY_BAD_FILTER,           // an unknown comparison, a name too long, too many filters
    };

    Table() = default;

    // A column at the end; its cell stays empty in every row. Adding a name that exists returns
    // its index when the type is the same, COLUMN_NOT_FOUND otherwise, as for an empty or too long
    // name, an unknown type or a full table.
    unsigned AddColumn(const std::string& columnName, ColumnType columnType);
    bool RemoveColumn(unsigned columnIndex);
    unsigned ColumnIndex(const std::string& columnName) const;
    const char* ColumnName(unsigned index) const;        // null past the end
    ColumnType GetColumnType(unsigned index) const;      // NUMERIC past the end
    unsigned GetColumnCount() const { return static_cast<unsigned>(m_columns.size()); }
    const std::vector<ColumnDescriptor>& GetColumns() const { return m_columns; }

    // A new row with every cell empty (or the given cells, which must match the column count);
    // null when the id is taken.
    Row* AddRow(unsigned rowId);
    Row* AddRow(unsigned rowId, const std::vector<Cell>& initialCells);
    bool RemoveRow(unsigned rowId);
    void RemoveRows(const std::vector<unsigned>& rowIds);
    Row* GetRowByID(unsigned rowId);
    const Row* GetRowByID(unsigned rowId) const;
    unsigned GetRowCount() const { return static_cast<unsigned>(m_rows.size()); }
    // Rows in the order of their ids.
    const std::map<unsigned, Row>& GetRows() const { return m_rows; }
    // False for an unknown row or column.
    bool UpdateCell(unsigned rowId, unsigned columnIndex, const Cell& value);
    const Cell* GetCell(unsigned rowId, unsigned columnIndex) const;
    // The smallest id above every row's (0 for an empty table).
    unsigned GetAvailableRowId() const;

    // Every row and every column gone.
    void Clear();

    // Copies into 'result' the chosen columns (all when 'columnIndices' is empty, in the order
    // given otherwise) of the chosen rows (all when 'rowIds' is empty; unknown ids are skipped)
    // that pass every filter. A filter names its column by name, or by index when the name is
    // empty. 'result' is cleared first; on failure it stays empty.
    QueryResult Query(const std::vector<unsigned>& columnIndices, const std::vector<FilterQuery>& filters,
                      const std::vector<unsigned>& rowIds, Table* result) const;

    // Whether 'cell' of a column of 'type' passes 'filter'.
    static bool PassesFilter(const Cell& cell, ColumnType type, const FilterQuery& filter);

private:
    std::vector<ColumnDescriptor> m_columns;
    std::map<unsigned, Row> m_rows;
};

} // namespace DataStructures
