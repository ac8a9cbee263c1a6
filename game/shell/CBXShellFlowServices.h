// The game-flow services of the running program: the campaign's answers, the shell's lock, and
// the main window, the map display and the online bridge the start of a campaign waits for.
#pragma once

#include <string>

#include "game/campaign/CampaignFlowServices.h"

class CBXShellFlowServices : public CampaignFlowServices {
public:
    void SetUserInterfaceLock(bool on) override;
    bool StartRestoredGame(const std::string& fileName) override;
    void HideSetupScreens() override;
    void ShowTutorialTip(int32_t tip) override;
    bool AreGameWindowsCreated() override;
    void HideLoadingWindow() override;

    // The main screen: a screen whose layout was never asked for starts loading it here.
    Readiness MainWindowState() override;
    void HideMainWindowAndClearEffects() override;
    // The map display: ready once it shows the campaign world's state map; a display showing
    // none, or an earlier campaign's, loads the world's here (a world without one: ready).
    Readiness MapDisplayState() override;
    // The online bridge reports the start once per game (it keeps its own mark).
    void ReportStartToOnlineService() override;
    void LeaveOnlineGame() override;
    // A restored game: no activist cards, no turn counter.
    void ResetMainWindowPanels() override;
    // A campaign starts: every screen under the root (and the screens inside it) runs its
    // first-show set-up again when it next shows.
    void MarkTopLevelWindows() override;
    // The interviews still waiting for the interview window (an earlier campaign's forum slots
    // would open the wrong one) are dropped.
    void ClearInterviewWindowPending() override;
};
