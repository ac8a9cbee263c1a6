// How an engine in the database-server role creates a game table: rights, passwords, row
// options, name and typed columns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameTableDescription {
    uint8_t allowRemoteQuery = 1, allowRemoteUpdate = 1, allowRemoteRemove = 1;
    char queryPassword[32] = {}, updatePassword[32] = {}, removePassword[32] = {};
    uint8_t oneRowPerSystemAddress = 1, onlyUpdateOwnRows = 1, removeRowOnPingFailure = 1, removeRowOnDisconnect = 1,
            autogenerateRowIds = 1;
    std::string tableName;
    std::vector<std::string> columnNames;
    std::vector<int32_t> columnTypes;   // 0 numeric, 1 text, 2 binary, 3 pointer

    // Back to the initial state: every flag set, no passwords, no name, no columns.
    void Release() { *this = GameTableDescription(); }
    uint32_t GetColumnCount() const { return static_cast<uint32_t>(columnNames.size()); }
};

// Names the table and copies the columns of a row type (names and types, 'count' of each).
void DescribeGameDataTable(GameTableDescription& description, const char* tableName, uint32_t count,
                           const char* const* names, const int32_t* types);
