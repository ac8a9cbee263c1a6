// The NAT table's player row: column mapping, change flags and the manager's row operations.
#include "client/multiplayer/CQPL_NATDataHelper.h"

#include <cstring>
#include <map>
#include <new>

#include "client/core/TextConversion.h"
#include "engine/foundation/CPropertyBucket.h"
#include "engine/foundation/StringUtils.h"

// Presents one player record plus three connection flags as a table row of 13 cells, reachable by
// column number or by name. Names are turned into numbers by FindColumn, and switches on the
// number lead to the field of m_player, the flag or the separately kept IP text. Next to the
// values the row keeps a changed flag per cell and an update priority. The operations from
// FillFromPlayer on change fields and mostly mark the affected cells themselves, while the setters
// by name leave the marking to their caller, apart from the connection data.
const char* const kNATTableName = "QPL_NAT_DataTable";
const char* const kNATTablePassword = "";

namespace {

// The position in this array is the column number that FindColumn returns and the switches below
// compare with, so the order must match the column constants and kColumnTypes.
const char* const kColumnNames[CQPL_NATDataHelper::kColumnCount] = {
    "PlayerID", "PlayerName", "TitleID", "GameID", "IPAddress", "Port", "LocalIP", "LocalPort",
    "ConnectionData", "IsFullyConnected", "IsConnectedToHost", "IsHost", "ConnectionMode",
};
// 1 stands at the columns GetString serves (1, 4, 6 and 8), 0 at those GetNumeric serves.
const int32_t kColumnTypes[CQPL_NATDataHelper::kColumnCount] = {0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0};

// Compares the characters. The default order of const char* compares addresses, so a caller's own
// copy of a name would not be found.
struct NameLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

const std::map<const char*, int32_t, NameLess>& ColumnMap()
{
    // Filled once, on the first call, and then shared by all rows. The keys point at the literals
    // in kColumnNames, so they stay valid.
    static const std::map<const char*, int32_t, NameLess> map = [] {
        std::map<const char*, int32_t, NameLess> filled;
        for (uint32_t i = 0; i < CQPL_NATDataHelper::kColumnCount; ++i) filled.emplace(kColumnNames[i], int32_t(i));
        return filled;
    }();
    return map;
}

// Exactly 1 counts as true; 2 or -1 gives 0.
int32_t TruthValue(int32_t value) { return value == 1 ? 1 : 0; }

} // namespace

CQPL_NATDataHelper::CQPL_NATDataHelper()
{
    ColumnMap();
    // A new row starts with its 13 cells marked as changed.
    for (int32_t& flag : m_changed) flag = 1;
}

CQPL_NATDataHelper::CQPL_NATDataHelper(const CQPL_NATDataHelper& other) : CQPL_NATDataHelper()
{
    FillFromPlayer(other.m_player);
    // The flags are not part of the player record that FillFromPlayer copies, so they are taken
    // over one by one.
    IsFullyConnected = other.IsFullyConnected;
    IsConnectedToHost = other.IsConnectedToHost;
    IsHost = other.IsHost;
    // Must follow FillFromPlayer, which derives the text from the IP; the source's text may differ
    // after SetStringByName.
    m_ipText = other.m_ipText;
    // The copy counts as wholly changed, whatever the source's flags were.
    SetAllCellsChanged(true);
}

IMPGameDataStruct* CreateNATDataHelper()
{
    // Gives null when the memory for the row cannot be had, so the result needs a test before use.
    return new (std::nothrow) CQPL_NATDataHelper();
}

int32_t CQPL_NATDataHelper::FindColumn(const char* name)
{
    // -1 matches none of the column cases, so the setters by name ignore null and unknown names.
    // Case matters: "port" is not "Port".
    if (!name) return -1;
    const auto& map = ColumnMap();
    const auto found = map.find(name);
    return found == map.end() ? -1 : found->second;
}

void CQPL_NATDataHelper::SetNumericByName(const char* name, int32_t value)
{
    switch (FindColumn(name)) {
    case PlayerIDColumn:
        if (value != 0) m_player.PlayerID = value;
        if (m_player.PlayerName.empty()) {
            // A row without a name gets one from its id: 42 gives "Player 42". The cast to
            // unsigned prints -1 as 4294967295. A name already there is kept.
            std::string text;
            FormatString(text, "Player %lu", static_cast<unsigned long>(static_cast<uint32_t>(value)));
            AssignUtf8CString(m_player.PlayerName, text.c_str());
        }
        SetRowId(value);
        break;
    case TitleIDColumn:
        // Zero leaves the stored id alone, as for the GameID; the ports and the connection mode
        // take any value, zero included.
        if (value != 0) m_player.TitleID = value;
        break;
    case GameIDColumn:
        if (value != 0) m_player.GameID = value;
        break;
    case PortColumn: m_player.Port = value; break;
    case LocalPortColumn: m_player.LocalPort = value; break;
    case ConnectionModeColumn: m_player.ConnectionMode = value; break;
    case IsFullyConnectedColumn: IsFullyConnected = TruthValue(value); break;
    case IsConnectedToHostColumn: IsConnectedToHost = TruthValue(value); break;
    case IsHostColumn: IsHost = TruthValue(value); break;
    default: break;   // unknown names and text columns
    }
}

void CQPL_NATDataHelper::SetStringByName(const char* name, const char* text)
{
    // Null is treated as empty text, and empty text leaves the stored name and addresses
    // unchanged.
    if (!text) text = "";
    std::u16string wide;
    switch (FindColumn(name)) {
    case PlayerNameColumn:
        AssignUtf8CString(wide, text);
        if (!wide.empty()) m_player.PlayerName = wide;
        break;
    case IPAddressColumn:
        // Keeps the bytes as given, which GetString later returns without converting the address
        // back.
        m_ipText = text;
        AssignUtf8CString(wide, text);
        if (!wide.empty()) m_player.IP = wide;
        break;
    case LocalIPColumn:
        AssignUtf8CString(wide, text);
        if (!wide.empty()) m_player.LocalIP = wide;
        break;
    case ConnectionDataColumn:
        m_player.SetConnectionDataXmlUtf8(text);
        // The text has just been set, so it is not rebuilt; this marks the cell as changed.
        PublishConnectionData(false);
        break;
    default: break;   // unknown names and numeric columns
    }
}

int32_t CQPL_NATDataHelper::GetNumeric(uint32_t index) const
{
    switch (index) {
    case PlayerIDColumn: return m_player.PlayerID;
    case TitleIDColumn: return m_player.TitleID;
    case GameIDColumn: return m_player.GameID;
    case PortColumn: return m_player.Port;
    case LocalPortColumn: return m_player.LocalPort;
    case IsFullyConnectedColumn: return IsFullyConnected;
    case IsConnectedToHostColumn: return IsConnectedToHost;
    case IsHostColumn: return IsHost;
    case ConnectionModeColumn: return m_player.ConnectionMode;
    // -1 can also be the real value of a cell such as the port, so it does not prove that the
    // column is wrong.
    default: return -1;   // text columns and indexes past the last column
    }
}

int32_t CQPL_NATDataHelper::GetNumericByName(const char* name) const
{
    const int32_t column = FindColumn(name);
    return column < 0 ? -1 : GetNumeric(static_cast<uint32_t>(column));
}

const char* CQPL_NATDataHelper::GetString(uint32_t index) const
{
    // The converted columns share m_stringBuffer, so a pointer returned for the name shows the
    // local IP once that column has been read. Copy the text before the next call. The IP address
    // comes from m_ipText and is not affected by reads.
    switch (index) {
    case PlayerNameColumn: AssignWideCStringAsUtf8(m_stringBuffer, m_player.PlayerName.c_str()); break;
    case LocalIPColumn: AssignWideCStringAsUtf8(m_stringBuffer, m_player.LocalIP.c_str()); break;
    case ConnectionDataColumn: AssignWideCStringAsUtf8(m_stringBuffer, m_player.GetConnectionDataXml().c_str()); break;
    case IPAddressColumn: return m_ipText.c_str();
    default: m_stringBuffer.clear(); break;
    }
    return m_stringBuffer.c_str();
}

const char* CQPL_NATDataHelper::GetStringByName(const char* name) const
{
    const int32_t column = FindColumn(name);
    if (column < 0) {
        // An unknown name also overwrites the shared buffer, ending the use of a pointer returned
        // earlier. The result is an empty text, not null.
        m_stringBuffer.clear();
        return m_stringBuffer.c_str();
    }
    return GetString(static_cast<uint32_t>(column));
}

const char* const* CQPL_NATDataHelper::GetColumnNames() const { return kColumnNames; }
const int32_t* CQPL_NATDataHelper::GetColumnTypes() const { return kColumnTypes; }

const char* CQPL_NATDataHelper::GetColumnName(uint32_t index) const
{
    return index < kColumnCount ? kColumnNames[index] : "";
}

int32_t CQPL_NATDataHelper::GetColumnType(uint32_t index) const
{
    // An index past the end is reported as text, which agrees with GetString giving an empty text
    // for it.
    return index < kColumnCount ? kColumnTypes[index] : kTextType;
}

void CQPL_NATDataHelper::SetCellChanged(uint32_t index, bool changed)
{
    // Clearing a single cell leaves m_updatePriority as it is, even when no changed cell remains.
    if (index < kColumnCount) m_changed[index] = changed ? 1 : 0;
}

uint32_t CQPL_NATDataHelper::GetChangedCellCount() const
{
    uint32_t count = 0;
    // The comparison adds 1 or 0 per cell.
    for (int32_t flag : m_changed) count += flag != 0;
    return count;
}

void CQPL_NATDataHelper::SetAllCellsChanged(bool changed)
{
    for (int32_t& flag : m_changed) flag = changed ? 1 : 0;
    // Replaces the priority outright: one raised to 3 drops to 1 when all cells are marked, and to
    // 0 when they are cleared.
    m_updatePriority = changed ? 1 : 0;
}

void CQPL_NATDataHelper::RaiseUpdatePriority(uint32_t priority)
{
    // Can only go up here, so a weaker request does not undo a stronger one.
    if (priority > m_updatePriority) m_updatePriority = priority;
}

void CQPL_NATDataHelper::RefreshIPText()
{
    // m_ipText is a UTF-8 copy of m_player.IP, so code that assigns the IP has to call this
    // afterwards.
    if (m_player.IP.empty())
        m_ipText.clear();
    else
        AssignWideCStringAsUtf8(m_ipText, m_player.IP.c_str());
}

void CQPL_NATDataHelper::FillFromPlayer(const CQPL_PlayerData& record)
{
    m_player.CopyFrom(record, 1);
    SetRowId(m_player.PlayerID);
    RefreshIPText();
    // Relies on the column order: 0 to 7 are PlayerID to LocalPort. With ConnectionMode that marks
    // nine cells; the connection data and the three flags are left as they were.
    for (uint32_t column = PlayerIDColumn; column <= LocalPortColumn; ++column) MarkChanged(column);
    MarkChanged(ConnectionModeColumn);
}

void CQPL_NATDataHelper::UpdateFromCharacter(const CQPL_PlayerData& character)
{
    CPropertyBucket bucket;
    // Collects the differences in a bucket first, so that unwanted keys can be taken out before
    // anything reaches the row. With the IP removed, m_ipText needs no refresh.
    if (!m_player.CollectChangedFields(character, &bucket)) return;
    // The addresses are the row's own (what the facilitator and the peers saw), never the
    // character's.
    for (const char16_t* key : {u"IP", u"LocalIP", u"Port", u"LocalPort"}) bucket.RemoveProperty(key);
    m_player.LoadFromBucket(bucket, 0, 0, 0, 0);
}

void CQPL_NATDataHelper::SetExternalEndpoint(const std::u16string& ip, int32_t port)
{
    // An empty address keeps the old one, but the port is taken in any case. Both cells are marked
    // even if nothing differs.
    if (!ip.empty()) m_player.IP = ip;
    m_player.Port = port;
    RefreshIPText();
    MarkChanged(IPAddressColumn);
    MarkChanged(PortColumn);
}

void CQPL_NATDataHelper::SetLocalEndpoint(const std::u16string& ip, int32_t port)
{
    // Follows the same rule as the external address. No text copy needs refreshing, since
    // GetString converts LocalIP on each read.
    if (!ip.empty()) m_player.LocalIP = ip;
    m_player.LocalPort = port;
    MarkChanged(LocalIPColumn);
    MarkChanged(LocalPortColumn);
}

void CQPL_NATDataHelper::SetIsConnectedToHost(int32_t value)
{
    // Stored as passed, without the reduction to 0 or 1 that setting it by name applies.
    IsConnectedToHost = value;
    m_player.MarkSelfInLobby();
    MarkChanged(IsConnectedToHostColumn);
}

void CQPL_NATDataHelper::ResetRow()
{
    // A host keeps its fully connected state through a reset; any other row loses it.
    if (!IsHost) IsFullyConnected = 0;
    m_player.ClearConnections();
    IsConnectedToHost = 0;
    m_player.MarkSelfInLobby();
    MarkChanged(IsConnectedToHostColumn);
    MarkChanged(ConnectionDataColumn);
}

void CQPL_NATDataHelper::AddConnection(const PlayerConnectionData& entry)
{
    m_player.AddOrUpdateConnection(entry);
    // Passes false, so WriteConnectionDataXml is not called from here and the cell is just marked.
    PublishConnectionData(false);
}

void CQPL_NATDataHelper::PublishConnectionData(bool rebuild)
{
    // The rebuild comes before the mark, so the cell is flagged when its new text is in place.
    if (rebuild) m_player.WriteConnectionDataXml();
    MarkChanged(ConnectionDataColumn);
}
