// The join-list row: columns, name map and field access.
#include "engine/multiplayer/CJoinGameDataHelper.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

namespace {

// Gives one join-list record a table-like face, with columns reached by index or by name. Names go
// through one process-wide map to an index, which two switches turn into a pointer to the matching
// number or text member of m_data; setters and getters work through that pointer. The positions in
// this list, the type list and the case numbers of the switches must agree, so a column cannot be
// moved in one place alone. Building a helper fills the map, and the mutex guards the map and its
// fill count.
const char* const kColumnNames[CJoinGameDataHelper::kColumnCount] = {
    "PlayerName", "CandidateName", "GameName", "Scenario", "ScenarioImage", "Party", "IPAddress", "PingTime",
    "GameSpeed", "NumTurns", "StartingFunds", "Version", "DataVersion", "GameID", "IsPrivate", "GamePassword",
};
// 1 marks a text column and 0 a number: the zeros at 7 to 10, 13 and 14 are the cases of
// NumericField, the ones those of TextField.
const int32_t kColumnTypes[CJoinGameDataHelper::kColumnCount] = {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1};

std::mutex g_nameMapMutex;
std::map<std::string, int32_t> g_nameMap;
uint32_t g_nameMapFills = 0;

void FillNameMap()
{
    std::lock_guard<std::mutex> guard(g_nameMapMutex);
    // Later helpers find the map filled and leave, so the count stays at 1 however many are built.
    if (!g_nameMap.empty()) return;
    for (uint32_t i = 0; i < CJoinGameDataHelper::kColumnCount; ++i) g_nameMap[kColumnNames[i]] = static_cast<int32_t>(i);
    ++g_nameMapFills;
}

} // namespace

void InitJoinGameData(JoinGameData& record)
{
    record = JoinGameData();
    record.header = 260;
}

CJoinGameDataHelper::CJoinGameDataHelper()
{
    InitJoinGameData(m_data);
    FillNameMap();
}

CJoinGameDataHelper::CJoinGameDataHelper(const JoinGameData& record) : m_data(record) { FillNameMap(); }

int32_t CJoinGameDataHelper::ColumnIndex(const char* name)
{
    if (!name) return -1;
    std::lock_guard<std::mutex> guard(g_nameMapMutex);
    // Names match with regard to case. Until the first helper has been built the map is empty and
    // each lookup gives -1.
    const auto found = g_nameMap.find(name);
    return found == g_nameMap.end() ? -1 : found->second;
}

uint32_t CJoinGameDataHelper::NameMapFills()
{
    std::lock_guard<std::mutex> guard(g_nameMapMutex);
    return g_nameMapFills;
}

const int32_t* CJoinGameDataHelper::NumericField(uint32_t index) const
{
    switch (index) {
    case 7: return &m_data.pingTime;
    case 8: return &m_data.gameSpeed;
    case 9: return &m_data.numTurns;
    case 10: return &m_data.startingFunds;
    case 13: return &m_data.gameId;
    case 14: return &m_data.isPrivate;
    default: return nullptr;
    }
}
int32_t* CJoinGameDataHelper::NumericField(uint32_t index)
{
    // Casting the const away is allowed because this overload runs on a non-const helper, and it
    // keeps the case list in one place.
    return const_cast<int32_t*>(static_cast<const CJoinGameDataHelper*>(this)->NumericField(index));
}

const char* CJoinGameDataHelper::TextField(uint32_t index) const
{
    switch (index) {
    case 0: return m_data.playerName;
    case 1: return m_data.candidateName;
    case 2: return m_data.gameName;
    case 3: return m_data.scenario;
    case 4: return m_data.scenarioImage;
    case 5: return m_data.party;
    case 6: return m_data.ipAddress;
    case 11: return m_data.version;
    case 12: return m_data.dataVersion;
    case 15: return m_data.gamePassword;
    default: return nullptr;
    }
}
char* CJoinGameDataHelper::TextField(uint32_t index)
{
    return const_cast<char*>(static_cast<const CJoinGameDataHelper*>(this)->TextField(index));
}

void CJoinGameDataHelper::SetNumericByName(const char* name, int32_t value)
{
    const int32_t index = ColumnIndex(name);
    if (index < 0) return;
    // A text column gives a null field here, so writing a number to it by name changes nothing.
    if (int32_t* field = NumericField(static_cast<uint32_t>(index))) *field = value;
}

void CJoinGameDataHelper::SetStringByName(const char* name, const char* text)
{
    const int32_t index = ColumnIndex(name);
    if (index < 0) return;
    if (char* field = TextField(static_cast<uint32_t>(index))) CopyText(field, text);
}

int32_t CJoinGameDataHelper::GetNumeric(uint32_t index) const
{
    const int32_t* field = NumericField(index);
    // -1 also stands for a text column or an index out of range, so a stored -1 looks the same.
    return field ? *field : -1;
}

int32_t CJoinGameDataHelper::GetNumericByName(const char* name) const
{
    const int32_t index = ColumnIndex(name);
    return index < 0 ? -1 : GetNumeric(static_cast<uint32_t>(index));
}

// Points into the record itself, so it lasts as long as the helper and shows later changes; null
// for a number column.
const char* CJoinGameDataHelper::GetString(uint32_t index) const { return TextField(index); }

const char* CJoinGameDataHelper::GetStringByName(const char* name) const
{
    const int32_t index = ColumnIndex(name);
    return index < 0 ? nullptr : GetString(static_cast<uint32_t>(index));
}

const char* const* CJoinGameDataHelper::GetColumnNames() const { return kColumnNames; }
const int32_t* CJoinGameDataHelper::GetColumnTypes() const { return kColumnTypes; }

const char* CJoinGameDataHelper::GetColumnName(uint32_t index) const
{
    return index < kColumnCount ? kColumnNames[index] : nullptr;
}

int32_t CJoinGameDataHelper::GetColumnType(uint32_t index) const { return index < kColumnCount ? kColumnTypes[index] : -1; }

// The caller owns the result and has to check for null, which nothrow gives when there is no
// memory for the helper.
IMPGameDataStruct* CreateJoinGameDataHelper() { return new (std::nothrow) CJoinGameDataHelper(); }
