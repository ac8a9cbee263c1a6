// The saved configurations window of the candidate editor: the candidate looks
// (".candidatecfgxml") of the player's configuration folder, each with its portrait thumbnail,
// to load one into the editor (load mode), save the editor's look under a typed name (save
// mode) or delete one. It shares the saved-game screen's layout and name ("SaveLoadWnd").
//
// Names typed here become file names through MakeSafeFileName (spaces kept), always inside the
// configuration folder. An empty name (or one that leaves nothing) saves nothing: Save is refused
// with the error sound, as the editor would otherwise save under the candidate's own name.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class CSaveLoadConfigEntry;

class CSaveLoadConfigsWnd : public classEditFieldWin {
public:
    enum Control : int32_t { kDelete, kName, kList, kBack, kLoad, kSave, kControlCount };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kSaveMode = 0;
    static constexpr int32_t kLoadMode = 1;
    static constexpr int32_t kNameLength = 100;
    static constexpr const char* kNewName = "NewConfig";
    static constexpr const char* kExtension = ".candidatecfgxml";
    static constexpr const char* kRowLayout = "screens/SaveLoadConfigEntry.kvpack";
    // The questions' first numbers, which come back with the Yes answer.
    static constexpr int32_t kAskDelete = 0;
    static constexpr int32_t kAskOverwrite = 5;

    explicit CSaveLoadConfigsWnd(MWin* parent);
    ~CSaveLoadConfigsWnd() override;

    void Initialize() override;
    // Reads the row layout too and has its pictures loaded; not ready until they are.
    void LoadLayout() override;
    int32_t IsReady() override;
    // Refills the list, then sets the field and buttons for the mode.
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // 1 load, 0 save; anything else is ignored. A shown window takes the mode at once.
    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_mode; }

    // The configuration folder and the user data folder (thumbnails under "\Gfx\Candidates\");
    // empty: the shell's.
    void SetFolders(const char* configFolder, const char* userDataFolder);
    std::string GetConfigFolder() const;
    std::string GetUserDataFolder() const;

    // Every configuration of the folder, names descending without regard to case.
    void Refresh();
    // The typed name as a path in the configuration folder; empty when the name leaves nothing.
    std::string GetEnteredPath();
    bool ConfigExists();
    void SaveUnderEnteredName();
    void LoadSelected();
    void DeleteSelected();

    CCustomListBox* GetList() const { return m_list; }
    CSaveLoadConfigEntry* GetSelectedRow() const;

private:
    void BindControls();
    void Ask(const char* textKey, int32_t first);

    int32_t m_mode = kSaveMode;
    CCustomListBox* m_list = nullptr;
    int32_t m_rowPackQueued = 0;
    std::string m_configFolder;
    std::string m_userDataFolder;
};

// The window the shell made (the first one made), else null.
CSaveLoadConfigsWnd* FindSaveLoadConfigsWnd();
