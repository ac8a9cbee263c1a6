// The options screen and in-game menu: three columns of option rows (video, audio, game), each
// change applied at once where the running game can take it and written to the preferences;
// from the title menu only Back shows, in a game quick save, save and load, main menu and done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class COptionsEntryWnd;

class COptionsWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kQuickSave, kSaveLoad, kMainMenu, kDone, kBack, kBottomRight, kColumn1, kColumn2, kColumn3, kModelView,
        kBackgroundSheet, kControlCount
    };
    enum Option : int32_t {
        kResolution = 1, kMultisample = 2, kHardwareCursor = 5, kDrawOutlines = 8, kIconScaleRate = 9,
        kMusicVolume = 10, kEventMusicVolume = 11, kSfxVolume = 12, kAutoSave = 13, kAutoSaveInterval = 14,
        kShowNews = 15, kShowHelp = 16, kSnapBack = 17, kBobbling = 19, kOptionSlots = 20
    };
    static constexpr int32_t kPopupKind = 7;
    static constexpr int32_t kColumnCount = 3;
    static constexpr const char* kCamera = "Cam_Options";

    explicit COptionsWnd(MWin* parent);
    ~COptionsWnd() override;

    void Initialize() override;
    void Show() override;
    void OnShow() override;
    void OnHide() override;
    void LoadLayout() override;
    int32_t IsReady() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Applies one option's row value and writes it to the preferences.
    void OptionChanged(int32_t optionId);
    // Sets a yes/no row (the newspaper keeps "ShowNews" in step through it); with notify the
    // change is applied and written.
    void SetYesNoValue(int32_t optionId, int32_t value, int32_t notify);
    // -1 when the row is missing or of another kind.
    int32_t GetSliderValue(int32_t optionId) const;
    int32_t GetSpinnerValue(int32_t optionId) const;
    // 0 when the row is missing or of another kind.
    int32_t GetYesNoValue(int32_t optionId) const;

    COptionsEntryWnd* GetRow(int32_t optionId) const;
    CCustomListBox* GetColumn(int32_t column) const;
    // Whether the screen returns to the title menu (it was opened from there).
    bool IsFromTitleMenu() const;
    // The restart notice is shown once per run; tests start a new "run".
    static bool WasRestartNoticeShown();
    static void ResetRestartNotice();

    // The layouts of the four row kinds, loaded before the screen's own.
    static const char* const kRowLayouts[4];

private:
    // The line-up behind the sheet is framed for 16:10: a narrower display sees the same width
    // (its right figure whole) rather than cutting the figure at the display's edge, and the
    // line-up stands beside the sheet, clear of it, on a display too narrow for it there.
    void FitViewWidth();

    struct Column {
        CCustomListBox* list = nullptr;
        int32_t used = 0;
        int32_t capacity = 0;
        bool full = false;
    };
    void BindControls();
    void PrepareView();
    void BuildRows();
    void AddSection(const char* key);
    void AddSlider(int32_t id, const char* label, const char* description, int32_t value, int32_t maximum,
                   int32_t notches);
    void AddYesNo(int32_t id, const char* label, const char* description, int32_t value);
    void AddSpinner(int32_t id, const char* label, const char* description, const std::vector<std::string>& items,
                    int32_t selection);
    void BuildResolutionList(std::vector<std::string>& items, int32_t& selection);
    void AddMultisampleRow();
    // Puts a row into the first column with room (the maker builds it there); false when none
    // had room (the row is destroyed).
    template <class Make>
    bool Place(Make make);
    void Register(COptionsEntryWnd* row);
    std::string NextBullet();
    void ShowRestartNotice();
    bool InRestartList(int32_t optionId) const;
    void LeaveMultiplayerGame();

    Column m_columns[kColumnCount];
    COptionsEntryWnd* m_rows[kOptionSlots] = {};
    std::vector<int32_t> m_restartList;
    std::vector<size_t> m_resolutionModes;   // item -> position in the draw manager's list
    int32_t m_currentResolution = 0;
    char m_bulletLetter = 'A';
    bool m_rowsBuilt = false;
    // The shared setup camera's field of view before this screen widened it (0: not widened);
    // closing the screen restores it and centres the camera's picture again.
    float m_framedFieldOfView = 0.0f;
};

// The options screen when it exists (the first one made), else null.
COptionsWnd* FindOptionsWnd();
