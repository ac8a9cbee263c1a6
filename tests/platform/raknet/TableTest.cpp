// The lightweight database's table and its serializer: rows and cells, queries with filters of
// every comparison, and readers that refuse broken or overlong bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/raknet/TableSerializer.h"

using namespace RakNet;
using DataStructures::Table;

namespace {

// Takes the column type apart from the value, which goes into the cell as a double whatever the
// type says. That lets a test ask with a type that disagrees with the column, as QueriesThatFail
// does with Name.
Table::FilterQuery Filter(const char* column, Table::ColumnType type, Table::FilterQueryType op, double value)
{
    Table::FilterQuery f;
    f.columnName = column;
    f.columnType = type;
    f.operation = op;
    f.cellValue.Set(value);
    return f;
}

// The value may be nullptr for the two emptiness tests, whose expected rows depend on the table's
// cell alone.
Table::FilterQuery TextFilter(const char* column, Table::FilterQueryType op, const char* value)
{
    Table::FilterQuery f;
    f.columnName = column;
    f.columnType = Table::STRING;
    f.operation = op;
    f.cellValue.Set(value);
    return f;
}

// Rows 10, 20, 30, 40 with Score 1..4 and Name "a".."d"; row 40 has no name.
Table Sample()
{
    Table t;
    // These helpers use EXPECT and not ASSERT because a fatal gtest assertion needs a function
    // that returns void, and this one returns a table.
    EXPECT_EQ(t.AddColumn("Score", Table::NUMERIC), 0u);
    EXPECT_EQ(t.AddColumn("Name", Table::STRING), 1u);
    EXPECT_EQ(t.AddColumn("Blob", Table::BINARY), 2u);
    EXPECT_EQ(t.AddColumn("Ptr", Table::POINTER), 3u);
    const char* names[] = {"a", "b", "c", nullptr};
    for (unsigned i = 0; i < 4; ++i) {
        Table::Row* row = t.AddRow(10 * (i + 1));
        EXPECT_NE(row, nullptr);
        row->cells[0].Set(double(i + 1));
        // Row 40 has a null name and skips the Set, so its cell 1 stays empty. The emptiness,
        // ordering and round trip tests rely on that one hole.
        if (names[i]) row->cells[1].Set(names[i]);
        // The length is given because the first byte is zero. Read as a C string, this value would
        // have length 0 and lose all three bytes.
        row->cells[2].Set("\0\1\2", 3);
        // The pointers run from 0x1000 to 0x4000. They are values to store and compare, and
        // nothing here follows them.
        row->cells[3].SetPtr(reinterpret_cast<void*>(uintptr_t(0x1000 * (i + 1))));
    }
    return t;
}

std::vector<unsigned> Ids(const Table& t)
{
    std::vector<unsigned> ids;
    // The ids come out in the order GetRows yields them. The tests compare against ascending
    // lists, so they also check that rows are kept sorted by id.
    for (const auto& [id, row] : t.GetRows()) ids.push_back(id);
    return ids;
}

} // namespace

TEST(Table, ColumnsRowsAndCells)
{
    Table t = Sample();
    EXPECT_EQ(t.AddColumn("Score", Table::NUMERIC), 0u);                        // same name and type: the same column
    EXPECT_EQ(t.AddColumn("Score", Table::STRING), Table::COLUMN_NOT_FOUND);    // same name, other type
    EXPECT_EQ(t.AddColumn("", Table::STRING), Table::COLUMN_NOT_FOUND);
    EXPECT_EQ(t.AddColumn(std::string(65, 'x'), Table::STRING), Table::COLUMN_NOT_FOUND);
    // 64 characters is the longest name taken. The index is 4 because Sample made columns 0 to 3
    // and the refused calls above used up no slot.
    EXPECT_EQ(t.AddColumn(std::string(64, 'x'), Table::STRING), 4u);
    EXPECT_TRUE(t.GetRowByID(10)->cells[4].isEmpty);                             // new column: empty in old rows
    EXPECT_EQ(t.AddRow(10), nullptr);                                           // id taken
    // The offered id is one past the highest, 40 + 1, and not the first gap, which would be 11.
    EXPECT_EQ(t.GetAvailableRowId(), 41u);
    Table::Cell cell;
    cell.Set("zz");
    EXPECT_TRUE(t.UpdateCell(20, 1, cell));
    EXPECT_EQ(t.GetCell(20, 1)->c, "zz");
    // Row 21 does not exist, and column 9 on the next line lies past the last index, 4. Either
    // miss makes the update return false.
    EXPECT_FALSE(t.UpdateCell(21, 1, cell));
    EXPECT_FALSE(t.UpdateCell(20, 9, cell));
    // Removing column 1 moves the later ones down, so Blob goes from index 2 to 1, and each row
    // drops from five cells to four. Column indexes kept from before a removal are stale.
    EXPECT_TRUE(t.RemoveColumn(1));
    EXPECT_EQ(t.ColumnIndex("Blob"), 1u);
    EXPECT_EQ(t.GetRowByID(20)->cells.size(), 4u);
    EXPECT_TRUE(t.RemoveRow(20));
    EXPECT_FALSE(t.RemoveRow(20));
    EXPECT_EQ(Ids(t), (std::vector<unsigned>{10, 30, 40}));
}

TEST(Table, QueriesWithEveryComparison)
{
    const Table t = Sample();
    struct Case {
        Table::FilterQuery filter;
        std::vector<unsigned> rows;
    } cases[] = {
        {Filter("Score", Table::NUMERIC, Table::QF_EQUAL, 2), {20}},
        {Filter("Score", Table::NUMERIC, Table::QF_NOT_EQUAL, 2), {10, 30, 40}},
        {Filter("Score", Table::NUMERIC, Table::QF_GREATER_THAN, 2), {30, 40}},
        {Filter("Score", Table::NUMERIC, Table::QF_GREATER_THAN_EQ, 2), {20, 30, 40}},
        {Filter("Score", Table::NUMERIC, Table::QF_LESS_THAN, 2), {10}},
        {Filter("Score", Table::NUMERIC, Table::QF_LESS_THAN_EQ, 2), {10, 20}},
        {TextFilter("Name", Table::QF_IS_EMPTY, nullptr), {40}},
        {TextFilter("Name", Table::QF_NOT_EMPTY, nullptr), {10, 20, 30}},
        {TextFilter("Name", Table::QF_GREATER_THAN, "a"), {20, 30}},       // the empty cell is unordered
        {TextFilter("Name", Table::QF_NOT_EQUAL, "b"), {10, 30, 40}},
    };
    for (const Case& c : cases) {
        Table result;
        // The empty row list means that every row is considered, since the expected ids come from
        // the filter alone.
        ASSERT_EQ(t.Query({}, {c.filter}, {}, &result), Table::QUERY_OK);
        // All cases share this line, so the message names the column and the operation of the one
        // that failed.
        EXPECT_EQ(Ids(result), c.rows) << c.filter.columnName << " op " << int(c.filter.operation);
    }
    // Two filters, chosen columns in the order asked, chosen rows (unknown ids skipped).
    Table result;
    // Score above 1 leaves rows 20, 30 and 40, and the name test drops 40. Of the ids asked for,
    // 10 fails on its score and 99 does not exist, so 20 and 30 remain, in id order and not in the
    // order asked.
    ASSERT_EQ(t.Query({1, 0}, {Filter("Score", Table::NUMERIC, Table::QF_GREATER_THAN, 1),
                               TextFilter("Name", Table::QF_NOT_EMPTY, nullptr)},
                      {30, 20, 99, 10}, &result),
              Table::QUERY_OK);
    EXPECT_EQ(Ids(result), (std::vector<unsigned>{20, 30}));
    ASSERT_EQ(result.GetColumnCount(), 2u);
    // Asking for columns {1, 0} puts Name at 0 and Score at 1 in the result. Cell indexes there
    // follow the request, not the source table.
    EXPECT_STREQ(result.ColumnName(0), "Name");
    EXPECT_EQ(result.GetCell(30, 0)->c, "c");
    EXPECT_EQ(result.GetCell(30, 1)->i, 3);
}

TEST(Table, QueriesThatFail)
{
    const Table t = Sample();
    Table result;
    // The leftover column shows that a failed query empties the result: the count must be 0 after
    // the first failure.
    result.AddColumn("stale", Table::NUMERIC);
    // A filter whose type is not its column's fails the query, as do unknown columns and too many filters.
    EXPECT_EQ(t.Query({}, {Filter("Name", Table::NUMERIC, Table::QF_EQUAL, 1)}, {}, &result), Table::QUERY_TYPE_MISMATCH);
    EXPECT_EQ(result.GetColumnCount(), 0u);
    EXPECT_EQ(t.Query({}, {Filter("Nope", Table::NUMERIC, Table::QF_EQUAL, 1)}, {}, &result), Table::QUERY_UNKNOWN_COLUMN);
    EXPECT_EQ(t.Query({7}, {}, {}, &result), Table::QUERY_UNKNOWN_COLUMN);
    // 257 is one filter over the limit of 256. NOT_EMPTY on Score holds for all four rows, so the
    // same list cut to 256 must return them all.
    std::vector<Table::FilterQuery> many(257, Filter("Score", Table::NUMERIC, Table::QF_NOT_EMPTY, 0));
    EXPECT_EQ(t.Query({}, many, {}, &result), Table::QUERY_BAD_FILTER);
    many.resize(256);
    EXPECT_EQ(t.Query({}, many, {}, &result), Table::QUERY_OK);
    EXPECT_EQ(result.GetRowCount(), 4u);
}

TEST(TableSerializer, RoundTripAndEveryTruncation)
{
    const Table t = Sample();
    BitStream out;
    TableSerializer::SerializeTable(&t, &out);
    Table back;
    ASSERT_TRUE(TableSerializer::DeserializeTable(out.GetData(), out.GetNumberOfBytesUsed(), &back));
    ASSERT_EQ(back.GetColumnCount(), t.GetColumnCount());
    for (unsigned c = 0; c < t.GetColumnCount(); ++c) {
        EXPECT_STREQ(back.ColumnName(c), t.ColumnName(c));
        EXPECT_EQ(back.GetColumnType(c), t.GetColumnType(c));
    }
    // This check is fatal so that each id looked up in the loop below is known to exist in the
    // copy.
    ASSERT_EQ(Ids(back), Ids(t));
    for (const auto& [id, row] : t.GetRows())
        for (unsigned c = 0; c < t.GetColumnCount(); ++c) EXPECT_TRUE(back.GetRowByID(id)->cells[c] == row.cells[c]);
    // Every shorter prefix is refused and leaves the table empty.
    for (size_t n = 0; n < out.GetNumberOfBytesUsed(); ++n) {
        // The table still holds the full copy when the loop starts, so the counts of 0 show that a
        // refused read also clears what was there before.
        EXPECT_FALSE(TableSerializer::DeserializeTable(out.GetData(), n, &back)) << n;
        EXPECT_EQ(back.GetColumnCount(), 0u);
        EXPECT_EQ(back.GetRowCount(), 0u);
    }
}

TEST(TableSerializer, RefusesCountsAndNamesTheBytesCannotHold)
{
    // The bytes are a 4-byte column count, high byte first, then for each column a 2-byte name
    // length, the name and a type byte. A 4-byte row count follows, then for each row a 4-byte id
    // and a presence byte per cell. In the third case the present cell claims 0x7F000000 bytes and
    // only 'x' is left.
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"a billion columns", {0x40, 0, 0, 0, 0, 1, 'a', 0, 0, 0, 0, 0}},
        {"a billion rows", {0, 0, 0, 1, 0, 1, 'a', 0, 0x40, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"a cell longer than the rest", {0, 0, 0, 1, 0, 1, 'a', 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0x7F, 0, 0, 0, 'x'}},
        {"an empty column name", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"an unknown type", {0, 0, 0, 1, 0, 1, 'a', 9, 0, 0, 0, 0}},
        {"two columns of one name", {0, 0, 0, 2, 0, 1, 'a', 0, 0, 1, 'a', 0, 0, 0, 0, 0}},
        {"two rows of one id", {0, 0, 0, 1, 0, 1, 'a', 0, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 0, 5, 0}},
        {"a presence byte of 2", {0, 0, 0, 1, 0, 1, 'a', 0, 0, 0, 0, 1, 0, 0, 0, 5, 2}},
    };
    for (const Case& c : cases) {
        Table t;
        EXPECT_FALSE(TableSerializer::DeserializeTable(c.bytes.data(), c.bytes.size(), &t)) << c.what;
        EXPECT_EQ(t.GetColumnCount(), 0u) << c.what;
    }
    // One column with a name of 65 bytes, one over the limit. The five zeros added below are its
    // type byte and a row count of 0, so nothing but the name length is wrong.
    std::vector<unsigned char> longName = {0, 0, 0, 1, 0, 65};
    longName.insert(longName.end(), 65, 'n');
    longName.insert(longName.end(), {0, 0, 0, 0, 0});
    Table t;
    EXPECT_FALSE(TableSerializer::DeserializeTable(longName.data(), longName.size(), &t));
    // Index 5 is the low byte of the name length. Lowering it to 64 and erasing one 'n' keeps
    // length and name in step, so the accepted read shows that the length alone caused the
    // refusal.
    longName[5] = 64;
    longName.erase(longName.begin() + 6);
    EXPECT_TRUE(TableSerializer::DeserializeTable(longName.data(), longName.size(), &t));
}
