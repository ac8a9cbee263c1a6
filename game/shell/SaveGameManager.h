// The save-game file manager: where saved games live, writing them safely through a temporary
// file, rotating the automatic saves and listing the saves for the load screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

class PrefsFile;

// Main thread only. Names given to the manager (typed by the player or taken from the string
// tables) are made safe for the file system before they become paths, so no name reaches outside
// the save folder.
class SaveGameManager {
public:
    using FileCallback = std::function<int32_t(const char* fullPath)>;
    // (subfolder or null, name without extension, date text, last-write time, full path)
    using EnumerateCallback =
        std::function<void(const char* subfolder, const char* name, const char* dateText, const SYSTEMTIME& time,
                            const char* fullPath)>;

    // A save shorter than this is not a saved game.
    static constexpr long long kMinSaveBytes = 1000;
    static constexpr size_t kMaxPath = 260;
    static constexpr uint32_t kMinAutoSaveInterval = 1;
    static constexpr uint32_t kMaxAutoSaveInterval = 10;

    struct SaveEntry {
        std::string subfolder;   // empty in the save folder itself
        std::string name;
        std::string dateText;
        SYSTEMTIME time{};
        uint64_t writeTime = 0;   // last-write time, for ordering
        std::string path;
    };

    SaveGameManager();
    ~SaveGameManager();
    SaveGameManager(const SaveGameManager&) = delete;
    SaveGameManager& operator=(const SaveGameManager&) = delete;

    // A null text is ignored.
    void SetExtension(const char* extension);
    void SetFolder(const char* folder);
    void SetAutoSaveName(const char* name);
    void SetPreviousAutoSaveName(const char* name);
    void SetEndGameSaveName(const char* name);
    void SetSaveCallback(FileCallback callback) { m_saveCallback = std::move(callback); }
    void SetLoadCallback(FileCallback callback) { m_loadCallback = std::move(callback); }

    const std::string& GetExtension() const { return m_extension; }
    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetAutoSaveName() const { return m_autoSaveName; }
    const std::string& GetPreviousAutoSaveName() const { return m_previousAutoSaveName; }
    const std::string& GetEndGameSaveName() const { return m_endGameSaveName; }

    void SetAutoSaveEnabled(bool on) { m_autoSaveEnabled = on ? 1 : 0; }
    bool IsAutoSaveEnabled() const { return m_autoSaveEnabled != 0; }
    void SetKeepPreviousAutoSave(bool on) { m_keepPreviousAutoSave = on ? 1 : 0; }
    // Kept within 1..10 (a hand-edited settings file may hold anything).
    void SetAutoSaveInterval(int64_t weeks);
    uint32_t GetAutoSaveInterval() const { return m_autoSaveInterval; }
    // "GameOptions": "AutoSave" (default 1) and "TurnsBeforeAutoSaving" (default 3).
    void ReadSettings(PrefsFile& prefs);

    // folder\subfolder\name+extension (without a subfolder folder\name+extension), the name and
    // the subfolder made safe; false (and empty) for an empty name or a path over 260 characters.
    bool BuildPath(const char* subfolder, const char* name, std::string& out) const;

    // Writes through "~name": the save callback writes the temporary file, which then replaces
    // the target in one rename; with a backup name an existing target is first moved there. The
    // callback's result; 0 when it failed (the old save untouched, the temporary file kept).
    int32_t Save(const char* name, const char* subfolder = nullptr, const char* backupName = nullptr);
    // 0 when automatic saves are off; else Save under the auto-save name, rotating the previous
    // one when keepPreviousAutoSave is set.
    int32_t AutoSave(const char* subfolder = nullptr);
    int32_t Load(const char* name, const char* subfolder = nullptr);
    int32_t LoadFromPath(const char* fullPath);
    bool Exists(const char* name, const char* subfolder = nullptr) const;
    bool Delete(const char* name, const char* subfolder = nullptr);

    // Every valid save of the folder and its subfolders (at least 1000 bytes, readable, not the
    // "~" file of a failed save), newest first.
    std::vector<SaveEntry> ListSaves() const;
    // The callback for every valid save, newest first.
    void EnumerateSaves(const EnumerateCallback& callback) const;
    // The newest valid save's path (kept until the next call), or null.
    const char* FindNewestSave();
    // The file's last-write time (local) and "%04d-%02d-%02d %02d:%02d:%02d:%02d"; a zero time
    // and an empty text when the file cannot be read.
    static bool FormatFileTime(const char* path, SYSTEMTIME& time, std::string& text);

private:
    bool IsValidSave(const std::string& path) const;
    void CollectFolder(const std::string& folder, const char* subfolder, std::vector<SaveEntry>& out,
                       std::vector<std::string>* subfolders) const;

    int32_t m_keepPreviousAutoSave = 1;
    int32_t m_autoSaveEnabled = 1;
    uint32_t m_autoSaveInterval = 3;
    std::string m_extension = ".sav";
    std::string m_folder;   // empty until configured: a manager without one saves nowhere
    std::string m_autoSaveName = "AutoSave";
    std::string m_previousAutoSaveName = "PreviousAutoSave";
    std::string m_endGameSaveName = "EndGameSave";
    std::string m_newestSavePath;
    FileCallback m_saveCallback;
    FileCallback m_loadCallback;
};

// The one manager of the program (the shell creates and configures it); null when none.
SaveGameManager* GetSaveGameManager();
void SetSaveGameManager(SaveGameManager* manager);

// The save manager with the campaign world's writer and reader as its callbacks; a loaded game's
// candidate setup blocks then go to the controller (SetCandidateInfo / SetOpponentInfo) while a
// main window exists.
void InstallWorldSaveCallbacks(SaveGameManager& manager);
// The game's configuration of the manager: the folder "<user folder>\Saves" (created when
// missing), ".BX3Save", the names of string table "SaveGame" ("AutoSave", "PreviousAutoSave",
// "EndGameSave"), the "GameOptions" settings when prefs is given, and the world's callbacks.
void ConfigureGameSaveManager(SaveGameManager& manager, const char* userDataFolder, PrefsFile* prefs);

// The dispatcher's auto-save case, once both players asked to end the week: counts the week and,
// when automatic saves are on and the count reaches a multiple of the interval, starts the count
// again and, when maySave (a single-player campaign with weeks left), auto-saves. True when a
// save was written (the ticker then shows "SaveGame" "GameAutoSaved").
bool RunWeeklyAutoSave(uint32_t& weeksSinceAutoSave, bool maySave);
