// The last step of a restore: the saved campaign replaces the running one, paused; a file that
// does not load sends the player back to the title menu with a word why.
#include "game/shell/ShellSaveGames.h"

#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CMessageBoxData.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameStrings.h"

namespace {

constexpr int32_t kTitleMenuPopup = 0;

std::string SaveGameText(const char* key)
{
    StringTableManager* strings = GetStringTables();
    const char* text = strings ? strings->GetString("SaveGame", key, true) : nullptr;
    return text ? text : key;
}

// A saved game that did not load: the title menu, and over it a box that says so.
void ReportRestoreFailure(const char* path)
{
    DebugMessage("The saved game %s could not be loaded.", path ? path : "");
    IGameFlowServices& services = GetGameFlowServices();
    services.HideLoadingWindow();
    services.HideMainWindowAndClearEffects();
    CBXPopupManager* popups = GetPopupManager();
    if (!popups) return;
    popups->QueueRequest(kTitleMenuPopup, nullptr, 0);
    auto* box = new CMessageBoxData();
    box->AddRef();
    box->SetTitle(SaveGameText("GameLoadFailedCaption").c_str());
    box->SetMessage(SaveGameText("GameLoadFailed").c_str());
    box->SetButtonSet(1);   // a notice: OK alone (an unset set leaves the box's buttons blank)
    box->icon = 3;          // the warning sign beside the text (1 information, 2 question)
    popups->QueueRequest(CBXPopupManager::kMessageBox, box, 0);
    box->Release();
}

} // namespace

bool StartRestoredGame(const char* path)
{
    classGame* game = GetGame();
    if (!game) {
        ReportRestoreFailure(path);
        return false;
    }
    IGameFlowServices& services = GetGameFlowServices();
    game->SetCampaignRunning(0);
    services.ClearInterviewWindowPending();
    game->SetMultiplayer(0, 0);
    game->SetGameState(0);
    if (CTurnIncrementProcess* clock = GetTurnIncrementProcess()) {
        clock->SetTurnBased(1);
        clock->SetActive(true);
    }
    classWorld* world = GetWorld();
    if (!world || !path || !world->LoadGame(path)) {
        ReportRestoreFailure(path);
        return false;
    }
    game->SetCampaignRunning(0);
    services.ClearTurnSuspension();
    services.ResetMainWindowPanels();
    DebugMessage("******* GameStarted *******");
    world->UpdateMapColors(-1);
    return true;
}
