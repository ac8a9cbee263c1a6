// A named set of a candidate's stances.
#include "game/content/CIssueStanceMap.h"

#include <cstring>

#include "game/content/ContentText.h"

// Keeps, for each issue tag, one record of 101 floats: the candidate's position in slot 0 and a
// per-state addition in the slots after it; loading fills the positions, and GetStance adds the
// two up.
CIssueStanceMap::CIssueStanceMap(const char* name)
{
    SetName(name, true);
}

CIssueStanceMap::CIssueStanceMap(const CIssueStanceMap& other) : CDataDefObject(), m_entries(other.m_entries)
{
    SetName(other.GetName().c_str(), true);
}

CIssueStanceMap::Record CIssueStanceMap::MakeRecord(float position)
{
    // Value-initialised, so every state addition starts at 0.
    Record record{};
    record[0] = position;
    return record;
}

bool CIssueStanceMap::SetElement(const char* name, const char* value)
{
    if (!name || !value) return false;
    if (std::strcmp(name, "InternalName") == 0) return true;
    m_entries[name] = MakeRecord(static_cast<float>(content::LeadingInt(value)));
    return true;
}

float CIssueStanceMap::GetStance(const char* tag, int stateIndex) const
{
    auto it = m_entries.find(content::Upper(tag));
    if (it == m_entries.end()) return 0.0f;
    float value = it->second[0];
    // Position 3 with an addition of 0.5 for state 4, held in slot 5, gives 3.5.
    if (stateIndex >= 0 && stateIndex < kStates) value += it->second[1 + stateIndex];
    return value;
}

void CIssueStanceMap::SetStance(const char* tag, const Record& record)
{
    m_entries[content::Upper(tag)] = record;
}
