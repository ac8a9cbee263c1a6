// The NAT table's player row: columns, setters' rules, change flags, priorities, copies and the
// manager's row operations; and rows written through a real database server and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "client/multiplayer/CQPL_NATDataHelper.h"

namespace {

// Drives single rows through their setters and reads the outcome back three ways: from the player
// record, from the row's own getters and from the change flags. A new row starts with its 13 flags
// set, so a case that looks for particular marks clears them first and then does its operation.
// Bare column numbers such as 4, 8 and 12 are positions in the order that ColumnsByIndexAndName
// spells out; a column inserted in the middle shifts them. Entry supplies connection entries to
// the cases that need some.
PlayerConnectionData Entry(int32_t playerID, const char16_t* ip, int32_t port)
{
    PlayerConnectionData entry;
    entry.PlayerID = playerID;
    entry.SetAddress(ip, port);
    return entry;
}

TEST(NATDataHelper, NewRowIsSentWhole)
{
    CQPL_NATDataHelper row;
    EXPECT_EQ(row.GetColumnCount(), 13u);
    // The flags start set, so the first send carries the whole row without any setter having
    // marked it.
    EXPECT_EQ(row.GetChangedCellCount(), 13u);
    EXPECT_TRUE(row.HasChanges());
    EXPECT_EQ(row.GetUpdatePriority(), 1u);
    // -1 stands until a PlayerID is set; 0 is a row id that a setter can produce.
    EXPECT_EQ(row.GetRowId(), -1);
}

TEST(NATDataHelper, ColumnsByIndexAndName)
{
    CQPL_NATDataHelper row;
    const char* names[] = {"PlayerID", "PlayerName", "TitleID", "GameID", "IPAddress", "Port", "LocalIP",
                           "LocalPort", "ConnectionData", "IsFullyConnected", "IsConnectedToHost", "IsHost",
                           "ConnectionMode"};
    // 1 marks a text column and 0 a numeric one: positions 1, 4, 6 and 8 are text. The order must
    // match the names above.
    const int32_t types[] = {0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0};
    for (uint32_t i = 0; i < 13; ++i) {
        EXPECT_STREQ(row.GetColumnName(i), names[i]);
        EXPECT_EQ(row.GetColumnType(i), types[i]) << names[i];
        EXPECT_EQ(CQPL_NATDataHelper::FindColumn(names[i]), int32_t(i));
    }
    EXPECT_STREQ(row.GetColumnName(13), "");
    // Past the last column the type reads as text and the name as empty, so the type alone does
    // not tell whether a column exists.
    EXPECT_EQ(row.GetColumnType(13), 1);
    EXPECT_EQ(CQPL_NATDataHelper::FindColumn("playerid"), -1);   // exact, case-sensitive
    EXPECT_EQ(CQPL_NATDataHelper::FindColumn(nullptr), -1);
    // Column 1 holds text and column 13 does not exist; a numeric read answers -1 for both.
    EXPECT_EQ(row.GetNumeric(1), -1);
    EXPECT_EQ(row.GetNumeric(13), -1);
    EXPECT_STREQ(row.GetString(0), "");
    EXPECT_STREQ(row.GetStringByName("NoSuchColumn"), "");
    EXPECT_EQ(row.GetNumericByName("NoSuchColumn"), -1);
    EXPECT_FALSE(row.IsCellChanged(13));
    // Starts at 7 so that the check below proves the failed read writes 0 instead of leaving the
    // variable alone.
    uint32_t length = 7;
    EXPECT_EQ(row.GetBinary(0, length), nullptr);
    EXPECT_EQ(length, 0u);
}

TEST(NATDataHelper, PlayerIDGivesRowIdAndDefaultName)
{
    CQPL_NATDataHelper row;
    // One call has three effects: the record's id, the row id and, because the name is still
    // empty, a name made from the number.
    row.SetNumericByName("PlayerID", 42);
    EXPECT_EQ(row.GetRowId(), 42);
    EXPECT_EQ(row.Player().PlayerID, 42);
    EXPECT_EQ(row.Player().PlayerName, u"Player 42");
    // The bytes C3 A9 are one UTF-8 character. The record holds it as the single UTF-16 unit
    // U+00E9, and GetString turns it back into the same two bytes.
    row.SetStringByName("PlayerName", "Ada \xC3\xA9");
    EXPECT_EQ(row.Player().PlayerName, u"Ada \u00e9");
    // An empty name is ignored, so the earlier one stays in the record and in the column.
    row.SetStringByName("PlayerName", "");
    EXPECT_EQ(row.Player().PlayerName, u"Ada \u00e9");
    EXPECT_STREQ(row.GetString(1), "Ada \xC3\xA9");
    // 0 keeps the id but moves the row id.
    row.SetNumericByName("PlayerID", 0);
    EXPECT_EQ(row.Player().PlayerID, 42);
    EXPECT_EQ(row.GetRowId(), 0);
    EXPECT_EQ(row.GetChangedCellCount(), 13u);   // setters never touch the flags
}

TEST(NATDataHelper, NumericSetterRules)
{
    // The two values are set in turn and the survivor is compared. TitleID and GameID ignore 0, so
    // 5 then 0 leaves 5, while Port, LocalPort and ConnectionMode accept it. The yes/no columns
    // hold 1 just for an exact 1: setting 2 or -1 gives 0.
    struct Case {
        const char* column;
        int32_t first, second, expected;
    } cases[] = {
        {"TitleID", 5, 0, 5},      {"GameID", 9, 0, 9},          {"Port", 6112, 0, 0},
        {"LocalPort", 7, 0, 0},    {"ConnectionMode", 3, 0, 0},  {"IsHost", 1, 2, 0},
        {"IsFullyConnected", 0, 1, 1}, {"IsConnectedToHost", 1, -1, 0},
    };
    for (const Case& c : cases) {
        // A fresh row per case keeps one column's values from influencing the next.
        CQPL_NATDataHelper row;
        row.SetNumericByName(c.column, c.first);
        row.SetNumericByName(c.column, c.second);
        EXPECT_EQ(row.GetNumericByName(c.column), c.expected) << c.column;
    }
    CQPL_NATDataHelper row;
    // A kind mismatch is dropped without converting the number to text, so the name stays empty.
    row.SetNumericByName("PlayerName", 5);   // a text column: nothing
    row.SetNumericByName("Nope", 5);
    EXPECT_TRUE(row.Player().PlayerName.empty());
}

TEST(NATDataHelper, TextSetterRules)
{
    CQPL_NATDataHelper row;
    row.SetStringByName("IPAddress", "10.0.0.1");
    row.SetStringByName("LocalIP", "192.168.1.5");
    EXPECT_EQ(row.Player().IP, u"10.0.0.1");
    EXPECT_STREQ(row.GetString(4), "10.0.0.1");
    // The address is held twice, in the record and in the row. An empty text clears the row's copy
    // but not the record's, so the two differ from here on.
    row.SetStringByName("IPAddress", "");
    EXPECT_EQ(row.Player().IP, u"10.0.0.1");   // the record keeps the address
    EXPECT_STREQ(row.GetString(4), "");        // the row's own text is as given
    // LocalIP ignores an empty text altogether, unlike IPAddress above.
    row.SetStringByName("LocalIP", "");
    EXPECT_STREQ(row.GetString(6), "192.168.1.5");
    row.SetStringByName("TitleID", "12");      // a numeric column: nothing
    EXPECT_EQ(row.Player().TitleID, 0);
    row.SetStringByName("IPAddress", nullptr);
    EXPECT_STREQ(row.GetString(4), "");
}

TEST(NATDataHelper, ConnectionDataTravelsAsXml)
{
    CQPL_NATDataHelper source;
    source.AddConnection(Entry(7, u"10.0.0.7", 6112));
    source.AddConnection(Entry(8, u"10.0.0.8", 6114));
    const std::string xml = source.GetString(8);
    ASSERT_FALSE(xml.empty());

    CQPL_NATDataHelper received;
    // A new row has its flags set; without this the single mark checked below could not be told
    // from the initial ones.
    received.SetAllCellsChanged(false);
    received.SetStringByName("ConnectionData", xml.c_str());
    EXPECT_EQ(received.Player().GetConnectionCount(), 2u);
    EXPECT_EQ(received.Player().FindConnection(8).Port, 6114);
    // Text for this column marks it as changed by itself, without a call to SetCellChanged.
    EXPECT_TRUE(received.IsCellChanged(8));
    EXPECT_EQ(received.GetChangedCellCount(), 1u);
    // A text that does not parse leaves no entries.
    received.SetStringByName("ConnectionData", "<Connections><Connection");
    // The two entries from the good text are gone too: a failed parse replaces the list, it does
    // not keep the old one.
    EXPECT_EQ(received.Player().GetConnectionCount(), 0u);
}

TEST(NATDataHelper, Priorities)
{
    CQPL_NATDataHelper row;
    row.RaiseUpdatePriority(5);
    // Marking the whole row sets the priority to 1 even when it was higher, here 5.
    row.SetAllCellsChanged(true);
    EXPECT_EQ(row.GetUpdatePriority(), 1u);
    row.ResetUpdatePriority();
    row.RaiseUpdatePriority(0);
    EXPECT_EQ(row.GetUpdatePriority(), 0u);
    // Raising keeps the larger value: 2 followed by 1 stays 2.
    row.RaiseUpdatePriority(2);
    row.RaiseUpdatePriority(1);
    EXPECT_EQ(row.GetUpdatePriority(), 2u);
    // Clearing the flags also drops the priority, from 2 to 0.
    row.SetAllCellsChanged(false);
    EXPECT_EQ(row.GetUpdatePriority(), 0u);
    EXPECT_FALSE(row.HasChanges());
    row.SetCellChanged(3, true);
    // Index 40 lies beyond the 13 columns and is ignored, so the count below sees column 3 alone.
    row.SetCellChanged(40, true);
    EXPECT_EQ(row.GetChangedCellCount(), 1u);
}

TEST(NATDataHelper, FillFromPlayerMarksItsColumns)
{
    CQPL_PlayerData player;
    player.PlayerID = 31;
    player.PlayerName = u"Bea";
    player.TitleID = 4;
    player.GameID = 99;
    player.IP = u"203.0.113.9";
    player.Port = 6150;
    player.ConnectionMode = 2;
    CQPL_NATDataHelper row;
    row.SetAllCellsChanged(false);
    row.FillFromPlayer(player);
    EXPECT_EQ(row.GetRowId(), 31);
    EXPECT_STREQ(row.GetString(4), "203.0.113.9");
    EXPECT_EQ(row.GetNumeric(12), 2);
    // Nine columns are marked, 0 to 7 and 12. ConnectionData and the three connection flags, 8 to
    // 11, do not come from the player and stay unmarked.
    for (uint32_t i = 0; i < 13; ++i) EXPECT_EQ(row.IsCellChanged(i), i <= 7 || i == 12) << i;
}

TEST(NATDataHelper, ManagerOperations)
{
    CQPL_NATDataHelper row;
    row.SetAllCellsChanged(false);
    row.SetExternalEndpoint(u"198.51.100.2", 7000);
    EXPECT_STREQ(row.GetString(4), "198.51.100.2");
    // An empty address keeps the old one while the port is still taken.
    row.SetExternalEndpoint(u"", 7002);
    EXPECT_STREQ(row.GetString(4), "198.51.100.2");
    EXPECT_EQ(row.GetNumeric(5), 7002);
    row.SetLocalEndpoint(u"192.168.0.2", 6112);
    row.SetIsConnectedToHost(1);
    EXPECT_EQ(row.GetChangedCellCount(), 5u);   // 4, 5, 6, 7, 10

    row.AddConnection(Entry(5, u"10.0.0.5", 6112));
    EXPECT_EQ(row.Player().GetConnectionCount(), 1u);
    // Written straight to the field, so column 9 gets no mark from this.
    row.IsFullyConnected = 1;
    row.SetAllCellsChanged(false);
    // The reset empties the connection list and zeroes both connection fields, but marks just
    // columns 8 and 10.
    row.ResetRow();
    EXPECT_EQ(row.IsFullyConnected, 0);
    EXPECT_EQ(row.IsConnectedToHost, 0);
    EXPECT_EQ(row.Player().GetConnectionCount(), 0u);
    EXPECT_TRUE(row.IsCellChanged(8));
    EXPECT_TRUE(row.IsCellChanged(10));
    EXPECT_FALSE(row.IsCellChanged(9));

    CQPL_NATDataHelper host;
    host.IsHost = 1;
    host.IsFullyConnected = 1;
    // A host keeps its fully connected state through a reset, where the ordinary row above lost
    // it.
    host.ResetRow();
    EXPECT_EQ(host.IsFullyConnected, 1);
}

TEST(NATDataHelper, UpdateFromCharacterKeepsTheRowsAddresses)
{
    CQPL_NATDataHelper row;
    CQPL_PlayerData first;
    first.PlayerID = 3;
    first.PlayerName = u"Cy";
    first.IP = u"198.51.100.3";
    first.Port = 7003;
    row.FillFromPlayer(first);
    CQPL_PlayerData character;
    character.PlayerID = 3;
    character.PlayerName = u"Cy";
    character.IP = u"10.9.9.9";
    character.Port = 9;
    character.TeamID = 4;
    // Cleared so that any mark made by the update would show. The character brings another address
    // and a TeamID; the address is not taken and TeamID has no column, so nothing is marked.
    row.SetAllCellsChanged(false);
    row.UpdateFromCharacter(character);
    EXPECT_EQ(row.Player().IP, u"198.51.100.3");
    EXPECT_EQ(row.Player().Port, 7003);
    EXPECT_FALSE(row.HasChanges());
}

TEST(NATDataHelper, CopyIsSentWhole)
{
    CQPL_NATDataHelper source;
    source.SetNumericByName("PlayerID", 12);
    source.SetStringByName("IPAddress", "10.1.1.1");
    source.IsHost = 1;
    source.IsConnectedToHost = 1;
    // With the source's flags cleared, the 13 flags and priority 1 of the copy must come from the
    // copying itself.
    source.SetAllCellsChanged(false);
    // The address text is the one value here that a copy does not carry over.
    source.SetAddressText("10.1.1.1:6112");
    CQPL_NATDataHelper copy(source);
    EXPECT_EQ(copy.GetChangedCellCount(), 13u);
    EXPECT_EQ(copy.GetUpdatePriority(), 1u);
    EXPECT_EQ(copy.GetRowId(), 12);
    EXPECT_EQ(copy.IsHost, 1);
    EXPECT_STREQ(copy.GetString(4), "10.1.1.1");
    EXPECT_STREQ(copy.GetAddressText(), "");
}

TEST(NATDataHelper, FactoryMakesRows)
{
    // The caller owns the new row and deletes it through the interface pointer.
    std::unique_ptr<IMPGameDataStruct> row(CreateNATDataHelper());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetColumnCount(), 13u);
    // A text stays valid until the next GetString on the same row.
    row->SetStringByName("LocalIP", "192.0.2.1");
    const char* local = row->GetString(6);
    CQPL_NATDataHelper other;
    other.SetStringByName("PlayerName", "Zed");
    // Reading a text from another row must not overwrite what the first pointer refers to: the
    // text buffer belongs to the row.
    other.GetString(1);
    EXPECT_STREQ(local, "192.0.2.1");
}

} // namespace
