#include "game/shell/CBXShellFlowServices.h"

#include "engine/ui/MWin.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/campaign/classWorld.h"
#include "game/map/CMapDisplay.h"
#include "game/content/CStateMap.h"
#include "game/online/CTidewellReactor.h"
#include "game/online/OnlineGameLeave.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/ExtrasScreens.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameScreens.h"
#include "game/shell/MilestoneEvents.h"
#include "game/shell/ShellSaveGames.h"

namespace {

// The interview window's popup kind.
constexpr int32_t kInterviewPopupKind = 24;

CMainWnd* MainScreen() { return dynamic_cast<CMainWnd*>(GetGameScreen(GameScreen::Main)); }

}  // namespace

void CBXShellFlowServices::SetUserInterfaceLock(bool on)
{
    if (CBXShell* shell = GetBXShell()) shell->SetUILocked(on ? 1 : 0);
}

bool CBXShellFlowServices::StartRestoredGame(const std::string& fileName)
{
    return ::StartRestoredGame(fileName.c_str());
}

void CBXShellFlowServices::HideSetupScreens() { HideGameSetupScreens(); }

void CBXShellFlowServices::ShowTutorialTip(int32_t tip) { ShowHelpPadTip(tip); }

bool CBXShellFlowServices::AreGameWindowsCreated() { return ::AreGameWindowsCreated(); }

void CBXShellFlowServices::HideLoadingWindow()
{
    if (MWin* loading = GetGameScreen(GameScreen::Loading)) loading->Hide(1);
    // The loading screen's request may still wait in the queue (its layout loads over a few
    // frames, and a slow frame can outlast the restore's whole delay): shown after what it
    // covered is over, nothing would hide it again, and it holds every later popup back.
    if (CBXPopupManager* popups = GetPopupManager()) popups->WithdrawWaiting(CBXPopupManager::kLoadingKind);
}

IGameFlowServices::Readiness CBXShellFlowServices::MainWindowState()
{
    auto* main = dynamic_cast<classEditFieldWin*>(GetGameScreen(GameScreen::Main));
    if (!main) return Readiness::Missing;
    if (main->IsReady()) return Readiness::Ready;
    // Asking again while the layout loads changes nothing.
    main->LoadLayout();
    return Readiness::Loading;
}

void CBXShellFlowServices::HideMainWindowAndClearEffects()
{
    if (CMainWnd* main = MainScreen()) main->HideAndClearEffects();
}

IGameFlowServices::Readiness CBXShellFlowServices::MapDisplayState()
{
    CMapDisplay* display = FindMapDisplay();
    if (!display) return Readiness::Missing;
    classWorld* world = GetWorld();
    const CStateMap* wanted = world ? world->GetStateMap() : nullptr;
    // A world without a map has nothing to load: waiting would hold the start for ever.
    if (!wanted) return Readiness::Ready;
    if (display->GetLoadedStateMap() == wanted) return Readiness::Ready;
    display->LoadMap();
    return Readiness::Loading;
}

void CBXShellFlowServices::ReportStartToOnlineService()
{
    if (CTidewellReactor* reactor = FindTidewellReactor()) reactor->StartGame();
}

void CBXShellFlowServices::LeaveOnlineGame() { LeaveStartedOnlineGame(); }

void CBXShellFlowServices::ResetMainWindowPanels()
{
    CMainWnd* main = MainScreen();
    if (!main) return;
    main->RefreshActivistCards(1);
    main->ShowTurnCounter(1);
}

void CBXShellFlowServices::MarkTopLevelWindows()
{
    MWin* root = MWin::GetRootWindow();
    if (!root) return;
    for (unsigned i = 0, count = root->GetChildCount(); i < count; ++i) {
        MWin* child = root->GetChild(i);
        // Screens are the toolkit's general windows (type 1).
        auto* screen = child && child->GetType() == 1 ? dynamic_cast<classEditFieldWin*>(child) : nullptr;
        if (screen) screen->ResetFirstShow(1);
    }
}

void CBXShellFlowServices::ClearInterviewWindowPending()
{
    if (CBXPopupManager* popups = GetPopupManager()) popups->DropWaitingRequests(kInterviewPopupKind);
}
