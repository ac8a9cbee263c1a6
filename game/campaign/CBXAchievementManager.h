// The game's achievement manager: names and descriptions of the achievements, and the
// achievements a won campaign earns, decided at its end.
#pragma once

#include <cstdint>
#include <string>

#include "game/campaign/CAchievementsManager.h"

// Threads: main thread only (the dispatcher, the end-of-election process and the world).
class CBXAchievementManager : public CAchievementsManager {
public:
    // The one manager, created on the first call; null only when memory is exhausted.
    static CBXAchievementManager* Instance();
    // The manager when it exists (never creates it).
    static CBXAchievementManager* Existing();

    // Text "Achievement<n>" / "AchievementDescription<n>" of string table "Achievements".
    std::string GetAchievementName(uint32_t number) override;
    std::string GetAchievementDescription(uint32_t number) override;
    // The last seen week becomes -1; true.
    bool Reset() override;
    // With final false it only follows the week; with final true, after a won election, it
    // awards every end-of-game achievement whose condition holds.
    void CheckEndOfGame(bool final) override;
    bool DropWhenEarned(uint32_t) override { return false; }

    int32_t GetLastSeenWeek() const { return m_lastSeenWeek; }

private:
    CBXAchievementManager() = default;

    int32_t m_lastSeenWeek = -1;
};

// The manager's end-of-game check with the flag; 0.
int32_t CheckEndOfGameAchievements(bool final);
// The manager's Reset when the manager exists, else 0 (the manager is not created).
int32_t ResetAchievements();
