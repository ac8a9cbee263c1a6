// What the game-flow processes need of the windows, the map display, the shell and the online
// bridge, which come with their own subsystems: each installs its answers here. Without them the
// processes wait (the start needs its windows) or do nothing for the missing part.
#pragma once

#include <cstdint>
#include <string>

class IGameFlowServices {
public:
    enum class Readiness { Missing, Loading, Ready };
    virtual ~IGameFlowServices() = default;

    // The milestone "BXGameWindowsCreated" of the screens.
    virtual bool AreGameWindowsCreated() { return false; }
    // The game controller's plans of a new campaign: one interview process per invitation, and
    // the random campaign events.
    virtual void ScheduleInterviews() {}
    virtual void PlanRandomEvents() {}
    // The main window and the map display; a window that exists but has not begun loading starts
    // its loading when asked.
    virtual Readiness MainWindowState() { return Readiness::Missing; }
    virtual void HideMainWindowAndClearEffects() {}
    virtual Readiness MapDisplayState() { return Readiness::Missing; }
    // The online bridge's report of the start (only a guest of an online game; once per game).
    virtual void ReportStartToOnlineService() {}
    // The world's game ends: a started game of the online service still held by the bridge is
    // reported incomplete by its host (unless its election was held) and quit.
    virtual void LeaveOnlineGame() {}
    virtual void MarkTopLevelWindows() {}
    // The controller's solo-restart mark: a game started while it is set is played alone.
    virtual bool TakeSoloRestartMark() { return false; }
    virtual void ClearInterviewWindowPending() {}
    virtual void ClearTurnSuspension() {}
    virtual void SetWorldActionMode(int32_t /*mode*/) {}
    // The help pad's tutorial tip (-1: none).
    virtual void ShowTutorialTip(int32_t /*tip*/) {}
    virtual void HideLoadingWindow() {}
    // The load of a saved game: the game set-up window, the title menu and the options window
    // hide when they exist.
    virtual void HideSetupScreens() {}
    // A restored game: the main window's activist cards are cleared and hidden, its turn
    // counter hidden.
    virtual void ResetMainWindowPanels() {}
    // Starts the saved game of the file (the load screens' restore); false when it failed.
    virtual bool StartRestoredGame(const std::string& /*fileName*/) { return false; }
    // The campaign world's skip-presentation mark: election night's flights and tints end at once.
    virtual bool IsPresentationSkipped() { return false; }
    // The shell's user-interface lock: while set, the root window ignores user input.
    virtual void SetUserInterfaceLock(bool /*on*/) {}
};

// The services in use; a default set (nothing ready, nothing done) when none was installed.
// Main thread only.
void SetGameFlowServices(IGameFlowServices* services);
IGameFlowServices& GetGameFlowServices();
