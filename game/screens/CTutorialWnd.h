// The tutorial browser: the entries of the tutorial data file under their headings; the selected
// entry's title, text and movie beside the list, with Next and Previous to page through them.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class CTutorialEntry;
class CTutorialEntryWnd;
class classBinkWin;

class CTutorialWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kScreenTitle, kList, kFullscreenTitle, kFullscreenCheckbox, kDetailsTitle, kDetailsText, kBackBtn,
        kVideo, kNextBtn, kPreviousBtn, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 12;
    static constexpr const char* kRowLayout = "screens/TutorialEntryWnd.kvpack";

    explicit CTutorialWnd(MWin* parent);
    ~CTutorialWnd() override;

    // Rebuilds the rows from the tutorial list and selects the first selectable one.
    void FillList();
    // The row was selected: its details and movie.
    void OnSelect(CTutorialEntryWnd* row);
    // The first row after the position (forward) or before it that is not a heading; the row
    // count when there is none.
    int32_t FindSelectable(int32_t position, bool forward) const;

    CCustomListBox* GetList() const { return m_list; }
    classBinkWin* GetVideo() const { return m_video; }
    CTutorialEntry* GetShownEntry() const { return m_shown; }
    bool IsFullScreenVideo() const { return m_fullScreen; }

    void Initialize() override;
    void LoadLayout() override;
    int32_t IsReady() override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

private:
    // The entry's movie in the video window, looping with its sound.
    void PlayMovie(CTutorialEntry* entry);
    CTutorialEntryWnd* RowAt(int32_t index) const;
    int32_t IndexOf(CTutorialEntryWnd* row) const;
    void StepSelection(bool forward);
    void UpdatePaging(int32_t index);
    void ToggleFullScreen();

    CTutorialEntry* m_shown = nullptr;   // one reference
    CCustomListBox* m_list = nullptr;
    MWin* m_next = nullptr;
    MWin* m_previous = nullptr;
    MWin* m_modelView = nullptr;
    classBinkWin* m_video = nullptr;
    bool m_fullScreen = false;
    RECT m_videoRect{};
    int32_t m_rowPackQueued = 0;
};

CTutorialWnd* FindTutorialWnd();
