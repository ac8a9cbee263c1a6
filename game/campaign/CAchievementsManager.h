// Achievement numbers waiting to be posted to the online service, and those the service says
// the user has earned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CAchievementsManager {
public:
    CAchievementsManager() = default;
    virtual ~CAchievementsManager() = default;
    CAchievementsManager(const CAchievementsManager&) = delete;
    CAchievementsManager& operator=(const CAchievementsManager&) = delete;

    // Refills the earned list from the online service (empty without the service or when the
    // fetch fails), sorted ascending; its length.
    virtual size_t RefreshEarned();
    // Posts the pending numbers (less those the manager drops once earned) and empties the
    // pending list whatever the post's result; 0.
    virtual int32_t PostPending();
    virtual std::string GetAchievementName(uint32_t number) = 0;
    virtual std::string GetAchievementDescription(uint32_t number) = 0;
    virtual bool Reset() = 0;
    virtual void CheckEndOfGame(bool final) = 0;
    virtual bool DropWhenEarned(uint32_t number) = 0;

    void AddPending(uint32_t number) { m_pending.push_back(number); }
    const std::vector<uint32_t>& GetPending() const { return m_pending; }
    const std::vector<uint32_t>& GetEarned() const { return m_earned; }

protected:
    std::vector<uint32_t> m_pending;
    std::vector<uint32_t> m_earned;
};
