// A special interest and the issues it cares about.
#include "game/content/CSpecialInterest.h"

// Quotes the plain cost to the group's own party or -1, double to others, and keeps issue values
// by tag, unknown tags reading 0.
int32_t CSpecialInterest::GetCost(int32_t party) const
{
    if (party == -1 || party == m_party) return m_cost;
    return m_cost * 2;
}

void CSpecialInterest::SetIssueValue(const char* tag, int32_t value)
{
    m_issueValues[tag ? tag : ""] = value;
}

int32_t CSpecialInterest::FindIssueValue(const char* tag) const
{
    auto it = m_issueValues.find(tag ? tag : "");
    return it == m_issueValues.end() ? 0 : it->second;
}
