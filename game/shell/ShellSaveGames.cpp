// The shell's save-game operations.
#include "game/shell/ShellSaveGames.h"

#include <string>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/SmartPtr.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classWorld.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CRestoreGameProcess.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameStrings.h"
#include "game/shell/SaveGameManager.h"

namespace {

// Connects the save manager to the campaign. Saving writes the world straight into the file, while
// loading only attaches a delayed process, so a 1 from a load means that the restore is under way,
// not that the file was read. The automatic load and the quick save take their save's name from
// the string tables before they ask the manager for it.
constexpr int32_t kRestoreDelayMs = 2000;

// The text of the "SaveGame" table, the key itself when the tables or the key are missing.
std::string SaveGameText(const char* key)
{
    StringTableManager* strings = GetStringTables();
    const char* text = strings ? strings->GetString("SaveGame", key, true) : nullptr;
    return text ? text : key;
}

} // namespace

bool CampaignCanBeSaved()
{
    const classWorld* world = GetWorld();
    // The last week itself no longer counts: with a last week of 10, week 9 can be saved and week
    // 10 cannot.
    return world && world->GetCurrentWeek() < world->GetLastWeek();
}

int32_t SaveCampaignFile(const char* path)
{
    if (!path || !CampaignCanBeSaved()) return 0;
    return GetWorld()->SaveGame(path) ? 1 : 0;
}

int32_t LoadCampaignFile(const char* path)
{
    CProcessManager* processes = GetHandOverProcessManager();
    if (!path || !*path || !processes) return 0;
    IGameFlowServices& services = GetGameFlowServices();
    services.HideSetupScreens();
    services.HideMainWindowAndClearEffects();
    processes->Attach(SmartPtr<CProcess>(new CRestoreGameProcess(path, kRestoreDelayMs)));
    return 1;
}

void InstallShellSaveCallbacks(SaveGameManager& manager)
{
    // This call must come first: made after the two setters, it would put the world's own writer
    // and reader back.
    InstallWorldSaveCallbacks(manager);
    manager.SetSaveCallback(SaveCampaignFile);
    manager.SetLoadCallback(LoadCampaignFile);
}

int32_t LoadAutoSave()
{
    SaveGameManager* saves = GetSaveGameManager();
    if (!saves) return 0;
    // The table names the save; the restore needs the file it names in the save folder.
    const std::string name = SaveGameText("AutoSave");
    // Asked before LoadCampaignFile, which hides the screens without looking for the file; a
    // missing save leaves them as they are.
    if (!saves->Exists(name.c_str())) return 0;
    std::string path;
    if (!saves->BuildPath(nullptr, name.c_str(), path)) return 0;
    return LoadCampaignFile(path.c_str());
}

int32_t QuickSave()
{
    SaveGameManager* saves = GetSaveGameManager();
    if (!saves) return 0;
    const int32_t saved = saves->Save(SaveGameText("QuickSave").c_str());
    if (saved) PresentTicker(SaveGameText("GameQuickSaved"));
    return saved;
}
