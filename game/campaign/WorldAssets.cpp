// The world's asset list: one row per map icon the campaign added, found and removed by icon.
#include <algorithm>

#include "game/campaign/classWorld.h"

namespace {

// Keeps one row per map icon, stamped with its creation tick and the week it was added. Adding
// refuses an icon that already has a row, so find and remove can stop at the first match.
// FindAsset returns a pointer into the list itself, not to be kept across later changes.
auto OfIcon(int32_t iconId)
{
    // Captured by value, because the predicate is used after this function has returned.
    return [iconId](const CAsset& row) { return row.iconId == iconId; };
}

}  // namespace

bool classWorld::AddAsset(int32_t iconId, int32_t creationTick)
{
    if (FindAsset(iconId)) return false;
    CAsset& row = m_assets.emplace_back();
    row.Set(creationTick, static_cast<int32_t>(m_currentWeek));
    row.SetIconId(iconId);
    return true;
}

const CAsset* classWorld::FindAsset(int32_t iconId) const
{
    auto found = std::find_if(m_assets.begin(), m_assets.end(), OfIcon(iconId));
    return found == m_assets.end() ? nullptr : &*found;
}

bool classWorld::RemoveAsset(int32_t iconId)
{
    auto found = std::find_if(m_assets.begin(), m_assets.end(), OfIcon(iconId));
    if (found == m_assets.end()) return false;
    m_assets.erase(found);
    return true;
}

void classWorld::ClearAssets() { m_assets.clear(); }
