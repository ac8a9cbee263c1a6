// The online half of the achievement manager: the earned list and the posting of pending
// numbers through the achievement service the program installed.
#include "game/campaign/CAchievementsManager.h"

#include <algorithm>

#include "game/campaign/AchievementService.h"

size_t CAchievementsManager::RefreshEarned()
{
    m_earned.clear();
    if (IAchievementService* service = GetAchievementService()) {
        std::vector<uint32_t> numbers;
        if (service->FetchEarned(numbers)) m_earned = std::move(numbers);
    }
    std::sort(m_earned.begin(), m_earned.end());
    return m_earned.size();
}

int32_t CAchievementsManager::PostPending()
{
    if (m_pending.empty()) return 0;
    size_t n = m_earned.size();
    if (n == 0) n = RefreshEarned();
    if (n != 0) {
        for (size_t i = 0; i < m_pending.size();) {
            const uint32_t number = m_pending[i];
            if (DropWhenEarned(number) && std::binary_search(m_earned.begin(), m_earned.end(), number))
                m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }
    if (!m_pending.empty()) {
        if (IAchievementService* service = GetAchievementService()) service->Post(m_pending);
    }
    m_pending.clear();
    return 0;
}
