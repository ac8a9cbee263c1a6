// The demographic data of a state and its category table.
#include "game/content/CStateInfo.h"

#include "game/content/ContentText.h"

namespace {

// Turns a category and a value index into one slot of the flat share array, using a fixed table of
// first slots, counts and IDs. Pairs outside the table read as 0 and writes to them are dropped.
// The object can also snapshot its changeable numbers and put them back later.
struct Category {
    int32_t first;
    int32_t count;
    const char* ids[6];
};

// Rows follow the order of StateCategory, and each first slot is the sum of the counts before it:
// age starts at 2 + 5 = 7, and the last row ends at 20 + 3 = 23, which is kShareSlots.
const Category kCategories[kCatCount] = {
    {0, 2, {"Male", "Female"}},
    {2, 5, {"White", "Black", "Hispanic", "Asian", "Other"}},
    {7, 4, {"18to29", "30to44", "45to59", "60plus"}},
    {11, 6, {"Under15", "15to30", "30to50", "50to75", "75to100", "100plus"}},
    {17, 3, {"Left", "Right", "Independent"}},
    {20, 3, {"Lib", "Mod", "Con"}},
};

bool Valid(int32_t category, int32_t index)
{
    return category >= 0 && category < kCatCount && index >= 0 && index < kCategories[category].count;
}

} // namespace

int32_t CStateInfo::CategoryFirstSlot(int32_t c) { return c >= 0 && c < kCatCount ? kCategories[c].first : -1; }

int32_t CStateInfo::CategoryCount(int32_t c) { return c >= 0 && c < kCatCount ? kCategories[c].count : 0; }

const char* CStateInfo::CategoryValueName(int32_t c, int32_t i) { return Valid(c, i) ? kCategories[c].ids[i] : nullptr; }

int32_t CStateInfo::CategoryIndexOf(int32_t c, const char* id)
{
    // A bad category counts 0 values, so the table is never indexed with it.
    for (int32_t i = 0; i < CategoryCount(c); ++i)
        if (content::SameName(kCategories[c].ids[i], id)) return i;
    return -1;
}

int32_t CStateInfo::GetShare(int32_t c, int32_t i) const
{
    return Valid(c, i) ? shares[static_cast<size_t>(kCategories[c].first + i)] : 0;
}

void CStateInfo::SetShare(int32_t c, int32_t i, int32_t value)
{
    if (Valid(c, i)) shares[static_cast<size_t>(kCategories[c].first + i)] = value;
}

void CStateInfo::KeepAsRead() { m_asRead = AsRead{wealth, votingPop, elecVotes, shares}; }

void CStateInfo::RestoreAsRead()
{
    // The snapshot is copied, not consumed, so it can be restored repeatedly.
    if (!m_asRead) return;
    wealth = m_asRead->wealth;
    votingPop = m_asRead->votingPop;
    elecVotes = m_asRead->elecVotes;
    shares = m_asRead->shares;
}
