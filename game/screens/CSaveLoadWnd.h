// The save and load screen: the saved games of the save folder, newest first; saving the running
// campaign under a typed name, loading a saved game, deleting one. The save manager does the
// saving, loading and listing; this screen only chooses names and files.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"
#include "platform/win32/WinTypes.h"

class CCustomListBox;
class classGame;
class CSaveLoadEntryWnd;

class CSaveLoadWnd : public classEditFieldWin {
public:
    enum Control : int32_t { kDelete, kName, kList, kBack, kLoad, kSave, kControlCount };
    static constexpr int32_t kPopupKind = 10;
    static constexpr int32_t kNameLength = 24;
    // The questions' first numbers, which come back with the Yes answer.
    static constexpr int32_t kAskDelete = 0;
    static constexpr int32_t kAskOverwrite = 5;

    explicit CSaveLoadWnd(MWin* parent);
    ~CSaveLoadWnd() override;

    void Initialize() override;
    void Show() override;
    // Hides the screen, then shows the window it returns to.
    int32_t Hide(int32_t notifyParent) override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // The window that opened the screen (the options screen, the main game screen or the title
    // menu); null: none.
    void SetReturnWindow(MWin* window) { m_returnWindow = window; }
    MWin* GetReturnWindow() const { return m_returnWindow; }
    // 7 (options) when it returns to the options screen, 19 to the main game screen, else 0.
    int32_t GetReturnPopup() const;

    // Refills the list from the save folder, newest first, and selects the first row.
    void Refresh();
    // The save manager's listing callback: one saved game.
    static void OnSaveFound(const char* subfolder, const char* name, const char* description, const SYSTEMTIME& time,
                            const char* path);
    void AddSaveEntry(const char* subfolder, const char* name, const char* description, const SYSTEMTIME& time,
                      const char* path);
    void SaveUnderEnteredName();
    // True when the selected save began to load (the load itself goes on over the next frames).
    bool LoadSelected();
    void DeleteSelected();
    // Sets the buttons' texts and states (every frame while shown).
    void UpdateButtons();
    // A single-player campaign's safe point for saving and loading: the computer opponent's
    // thread is paused, no week-end request is pending and no computer move is under way.
    static bool OpponentWaits(const classGame& game);

    CCustomListBox* GetList() const { return m_list; }
    CSaveLoadEntryWnd* GetSelectedRow() const;

private:
    void BindControls();
    void ReturnToCaller();
    void Ask(const char* textKey, int32_t first);

    CCustomListBox* m_list = nullptr;
    MWin* m_nameField = nullptr;
    MWin* m_returnWindow = nullptr;
};

// The save and load screen when it exists (the first one made), else null.
CSaveLoadWnd* FindSaveLoadWnd();
