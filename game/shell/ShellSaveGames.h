// The shell's save-game operations: the save manager's callbacks (write the campaign, restore a
// saved game through the delayed restore process), quick save, the automatic save's load and
// the last step of a restore.
#pragma once

#include <cstdint>

class SaveGameManager;

// True while a campaign world exists with weeks left (its current week below its last): the
// only campaign the save callback writes.
bool CampaignCanBeSaved();
// Save callback: writes the campaign into the file while CampaignCanBeSaved(); 1 when written,
// 0 otherwise (nothing written).
int32_t SaveCampaignFile(const char* path);
// Load callback: hides the set-up screens and the main window, then attaches a restore process
// for the file with a 2000 ms delay to the shell's process manager; 1, or 0 without a file name
// or a process manager.
int32_t LoadCampaignFile(const char* path);
// The world's callbacks and hooks (InstallWorldSaveCallbacks), then the two above in place of
// the world's own writer and reader.
void InstallShellSaveCallbacks(SaveGameManager& manager);

// Restores the automatic save ("SaveGame" "AutoSave" in the manager's folder) through the load
// callback; 0 without a save manager or without that save.
int32_t LoadAutoSave();
// Saves under ("SaveGame", "QuickSave"); when that succeeds the ticker shows ("SaveGame",
// "GameQuickSaved"). The save's result, 0 without a save manager.
int32_t QuickSave();

// The restore process's last step: the running campaign stops, the saved campaign of the file is
// loaded as a single-player game with the turn clock turn-based and running, and waits paused
// for its start. False (no game controller, or a file that does not load): the player is told
// and the title menu opens; the running game, if any, stays stopped.
bool StartRestoredGame(const char* path);
