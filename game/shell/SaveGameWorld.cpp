// The save manager's link to the campaign world: its callbacks and the game's configuration.
#include "game/shell/SaveGameManager.h"

#include <string>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/SmartPtr.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CStartGameWaitProcess.h"
#include "game/shell/GameStrings.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/SavedProcesses.h"
#include "platform/win32/PathResolver.h"

// Connects the save manager to the campaign world and gives it the game's folder, extension and
// save names. Configuration ends by installing the callbacks, so a single configure call does
// both. Saves and loads then pass through the manager into the world, while the load hooks hand
// setup blocks to the controller and replace the old game's processes.
void InstallWorldSaveCallbacks(SaveGameManager& manager)
{
    manager.SetSaveCallback([](const char* path) {
        // Looked up on each call, so a world replaced after installation is still found; without
        // one the 0 reports failure.
        classWorld* world = GetWorld();
        return world ? world->SaveGame(path) : 0;
    });
    manager.SetLoadCallback([](const char* path) {
        classWorld* world = GetWorld();
        return world ? world->LoadGame(path) : 0;
    });
    LoadedGameHooks hooks;
    hooks.candidateSetup = [](int32_t side, const uint8_t* bytes) {
        classGame* game = GetGame();
        if (!game || !game->GetMainWindowHandle()) return;
        CandidateSetupBlock block;
        block.Read(bytes);
        // Side 0 is the candidate; any other value goes to the opponent.
        if (side == 0) game->SetCandidateInfo(block);
        else game->SetOpponentInfo(block);
    };
    hooks.ensureMapIcons = &EnsureMapIconManager;
    hooks.loaded = [] {
        CProcessManager* manager = GetHandOverProcessManager();
        if (!manager) return;
        // The running game's scheduled processes end with it; the loaded game waits for its start.
        manager->RemoveProcessesOfType(CStartGameWaitProcess::kProcessType);
        // Loaded invitations of this type wait in a separate pending list, so they survive this.
        manager->RemoveProcessesOfType(14);
        manager->Attach(SmartPtr<CProcess>(new CStartGameWaitProcess));
    };
    SetLoadedGameHooks(hooks);
    InstallSavedProcessesHandler();
}

void ConfigureGameSaveManager(SaveGameManager& manager, const char* userDataFolder, PrefsFile* prefs)
{
    // Without a folder text the manager keeps its current one, which is empty in a new manager.
    if (userDataFolder && *userDataFolder) {
        const std::string folder = std::string(userDataFolder) + "\\Saves";
        bx::path::CreateFolders(folder.c_str());
        manager.SetFolder(folder.c_str());
    }
    manager.SetExtension(".BX3Save");
    // Without string tables the names already set stay in use.
    if (StringTableManager* strings = GetStringTables()) {
        manager.SetAutoSaveName(strings->GetString("SaveGame", "AutoSave", true));
        manager.SetPreviousAutoSaveName(strings->GetString("SaveGame", "PreviousAutoSave", true));
        manager.SetEndGameSaveName(strings->GetString("SaveGame", "EndGameSave", true));
    }
    if (prefs) manager.ReadSettings(*prefs);
    InstallWorldSaveCallbacks(manager);
}
