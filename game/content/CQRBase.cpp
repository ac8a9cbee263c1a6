// Questions and responses of the interviews.
#include "game/content/CQRBase.h"

#include <algorithm>

#include "game/content/ContentText.h"

// Implements the parts of interview questions and responses that need upper-casing or bounds
// checks, so that tags, keys and issues compare alike whatever case the file used.
void CQuestion::AddResponse(const char* tag)
{
    std::string upper = content::Upper(tag);
    if (std::find(m_responses.begin(), m_responses.end(), upper) == m_responses.end())
        m_responses.push_back(upper);
}

std::string CQuestion::GetKey() const { return content::Upper((m_forum + GetTag()).c_str()); }

int8_t CResponse::GetAttribMin(int attribute) const
{
    // A negative index yields 0 too, which can't be told from a limit never set.
    return attribute >= 0 && attribute < kAttributes ? m_min[attribute] : 0;
}

int8_t CResponse::GetAttribMax(int attribute) const
{
    return attribute >= 0 && attribute < kAttributes ? m_max[attribute] : 0;
}

void CResponse::SetAttribMin(int attribute, int8_t value)
{
    if (attribute >= 0 && attribute < kAttributes) m_min[attribute] = value;
}

void CResponse::SetAttribMax(int attribute, int8_t value)
{
    if (attribute >= 0 && attribute < kAttributes) m_max[attribute] = value;
}

void CResponse::AddModifier(const ResponseModifier& record)
{
    ResponseModifier upper = record;
    upper.issue = content::Upper(record.issue.c_str());
    // Upper-casing first makes "Taxes" and "TAXES" the same issue, so the later record overwrites
    // the earlier one in its old position and each issue appears once.
    for (ResponseModifier& existing : m_modifiers) {
        if (existing.issue == upper.issue) {
            existing = upper;
            return;
        }
    }
    m_modifiers.push_back(upper);
}

// Forum "Town" and tag "r1" give "TOWNR1", with no separator.
std::string CResponse::GetKey() const { return content::Upper((m_forum + GetTag()).c_str()); }
