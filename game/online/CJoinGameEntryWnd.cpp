// The lobby's game rows.
#include "game/online/CJoinGameEntryWnd.h"

#include <cstring>

#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"
#include "engine/foundation/StringUtils.h"
#include "engine/ui/WindowLayoutLoader.h"

namespace {

// A text field of a record from elsewhere, terminated inside its field.
void Terminate(char* field) { field[sizeof(JoinGameData::playerName) - 1] = '\0'; }

// A missing table or entry gives an empty string, which LobbyStatText takes as the sign to show
// the bare number instead.
std::string TableText(const char* table, const char* key)
{
    StringTableManager* tables = GetStringTables();
    const char* text = tables ? tables->GetString(table, key, true) : nullptr;
    return text ? text : std::string();
}

// Orders by bytes, so upper and lower case differ; the result is brought to -1, 0 or 1.
int32_t CompareText(const char* a, const char* b)
{
    const int result = std::strcmp(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Comparing instead of subtracting keeps the order right for values far apart, where a difference
// would overflow.
int32_t CompareNumber(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}   // namespace

std::string LobbyStatText(const char* name, int32_t value)
{
    // The key is the name with the value appended: "GameSpeed" and 2 look up "GameSpeed2". The
    // cast prints a negative value as unsigned, so -1 becomes 4294967295.
    const std::string number = std::to_string(static_cast<uint32_t>(value));
    const std::string text = TableText("StatDescriptionText", (std::string(name) + number).c_str());
    return text.empty() ? number : text;
}

const char* const CJoinGameEntryWnd::kControlNames[kControlCount] = {
    "GameNameTitle", "PingTitle", "PartyNameTitle", "Lobby_Scenario_Title", "Lobby_Turns_Title", "GameSpeedTitle",
    "PlayerTitle"};

CJoinGameEntryWnd::CJoinGameEntryWnd(MWin* list) : CCustomListBoxEntry(list)
{
    SetName("JoinGameEntryWnd");
    SetLayoutName(kLayout);
    SetUsesLayout(1);
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    CreateControls();
    // Read after CreateControls, when the control exists; Refresh returns to this colour when a
    // reused row's data match again.
    if (MWin* name = GetControl(kGameName)) m_normalColor = name->GetTextColor();
    InitJoinGameData(m_data);
}

int32_t CJoinGameEntryWnd::TurnsForLength(int32_t code)
{
    switch (code) {
    case 0: return 21;
    case 2: return 81;
    case 3: return 121;
    default: return 41;
    }
}

int32_t CJoinGameEntryWnd::ClampSpeed(int32_t speed) { return speed < 0 || speed > 4 ? 2 : speed; }

void CJoinGameEntryWnd::Fill(const JoinGameData& record, const std::string& address, const std::string& version,
                             const std::string& dataVersion)
{
    m_data = record;
    // The end is taken from playerName's size for each field, so a field added here must have that
    // same length. Cutting comes first because the comparisons and the hash below read these texts
    // up to their terminator.
    for (char* field : {m_data.playerName, m_data.candidateName, m_data.gameName, m_data.scenario, m_data.scenarioImage,
                        m_data.party, m_data.ipAddress, m_data.version, m_data.dataVersion, m_data.gamePassword})
        Terminate(field);
    // A row carries no password, whatever its sender put there.
    std::memset(m_data.gamePassword, 0, sizeof(m_data.gamePassword));
    // Funds and length stay as sent: TurnsForLength has a default for unknown codes and
    // LobbyStatText falls back to the number.
    m_data.gameSpeed = ClampSpeed(m_data.gameSpeed);
    m_address = address;
    m_hasData = true;
    m_versionMatch = version == m_data.version;
    m_dataMatch = dataVersion == m_data.dataVersion;
    m_inList = true;
    m_identity = HashStringNoCase(m_data.ipAddress, 0);
    // Rows are reused for other games, so a ping measured for the previous one must go.
    m_ping = -1;
    Refresh();
}

void CJoinGameEntryWnd::Clear()
{
    // The texts on screen are left alone; readers of the row go by HasData.
    m_inList = false;
    m_hasData = false;
}

void CJoinGameEntryWnd::Refresh()
{
    SetControlText(kGameName, m_data.gameName);
    SetControlTextColor(kGameName, m_dataMatch ? m_normalColor : kOtherDataColor);
    SetControlText(kPing, "-");
    SetControlText(kParty, m_data.party);
    SetControlText(kFunds, LobbyStatText("StartingFunds", m_data.startingFunds).c_str());
    SetControlText(kTurns,
                   (std::to_string(TurnsForLength(m_data.numTurns)) + " " + TableText("Common", "Turns")).c_str());
    SetControlText(kSpeed, LobbyStatText("GameSpeed", m_data.gameSpeed).c_str());
    SetControlText(kPlayer, m_data.playerName);
}

void CJoinGameEntryWnd::ShowPing(uint32_t replyTime)
{
    // Unsigned subtraction survives a wrap of the clock: a request at 0xFFFFFFF0 answered at 0x10
    // gives 32. A reply time before the request wraps to a huge value and is capped at 999999.
    const uint32_t elapsed = replyTime - m_requestTime;
    m_ping = elapsed > 999999u ? 999999 : static_cast<int32_t>(elapsed);
    SetControlText(kPing, (std::to_string(m_ping) + " " + TableText("Common", "PingUnits")).c_str());
}

int32_t CJoinGameEntryWnd::Compare(const CJoinGameEntryWnd* a, const CJoinGameEntryWnd* b, int32_t column)
{
    if (!a->m_hasData || !b->m_hasData) return a->m_hasData == b->m_hasData ? 0 : (a->m_hasData ? -1 : 1);
    const JoinGameData& x = a->m_data;
    const JoinGameData& y = b->m_data;
    // The numbers follow the lobby's sort buttons, from which CLobbyWnd derives the column by
    // subtraction.
    switch (column) {
    case 0: return CompareText(x.playerName, y.playerName);
    case 1: return CompareText(x.gameName, y.gameName);
    case 2: return CompareNumber(x.startingFunds, y.startingFunds);
    case 3: return CompareText(x.party, y.party);
    case 4: return CompareNumber(x.numTurns, y.numTurns);
    case 5: return CompareNumber(x.gameSpeed, y.gameSpeed);
    case 6:
        // Rows still waiting for their reply follow those with one.
        if ((a->m_ping < 0) != (b->m_ping < 0)) return a->m_ping < 0 ? 1 : -1;
        return CompareNumber(a->m_ping, b->m_ping);
    default: return 0;
    }
}
