// The game's bridge to the online services (declared here for its callers; the bridge itself
// is built with the online play).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTidewellReactor {
public:
    // Logs in with the remembered account; true on success.
    bool Login();
    // The number of every achievement record the service holds for the user, in its order;
    // false when the fetch failed.
    bool FetchAchievements(std::vector<uint32_t>& numbers);
    // Posts one achievement record per number; true on success.
    bool PostAchievements(const std::vector<uint32_t>& numbers);
    // Cancels the online-service game; true on success.
    bool CancelGame();
    // Network connection of an online-service game: the host reports the game under way, the
    // guest that it joined; the host's name as the service gives it.
    void ReportGameUnderway();
    void ReportPlayerJoined();
    std::string GetGameHostName() const;
    // Asks the service for the newest version information; IsAppUpdateRequired (refresh 1)
    // answers 1 when the platform reports that this version must be updated.
    void RequestVersionInfoRefresh();
    int IsAppUpdateRequired(int refresh);
};

// The bridge, created on first use.
CTidewellReactor* GetTidewellReactor();
// The bridge when it exists, else null (never creates it).
CTidewellReactor* FindTidewellReactor();
