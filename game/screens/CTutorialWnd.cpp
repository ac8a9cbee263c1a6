// CTutorialWnd: headings are rows too, so every step through the list skips them; a heading of
// type 1 is dimmed and cannot be picked with the mouse either.
#include "game/screens/CTutorialWnd.h"

#include <new>

#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/ResourceTasks.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/LayoutExpressions.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/classBinkWin.h"
#include "game/screens/CTutorialEntry.h"
#include "game/screens/CTutorialEntryWndHeader.h"
#include "game/screens/CTutorialEntryWndRegular.h"
#include "game/screens/ScreenConventions.h"
#include "game/screens/SetupSceneLink.h"
#include "game/screens/TutorialList.h"
#include "game/shell/CBXPopupManager.h"

namespace {
// Runs the tutorial browser: a list of rows on one side, the chosen entry's details and movie on
// the other. Initialize binds the layout's controls once, and OnShow rebuilds the rows and shows
// the first usable entry. After that a click or a Next/Previous step selects a row, and the list's
// notification leads through HandleEvent to OnSelect, which updates details, movie and paging
// buttons. m_shown keeps its own reference, so the shown entry does not depend on its row.
CTutorialWnd* g_tutorials = nullptr;
constexpr const char* kTable = "TutorialWnd";
constexpr int32_t kTitleMenuKind = 0;
} // namespace

// Initialize numbers the controls by their place here, so the order must match the Control enum:
// "Totorial_Video_Bink" at index 7 is kVideo.
const char* const CTutorialWnd::kControlNames[kControlCount] = {
    "Totorial_Screen_Title", "Totorial_List", "Totorial_Fullscreen_Title", "Totorial_Fullscreen_Checkbox",
    "Totorial_Details_Title", "Totorial_Details_Text", "Totorial_Back_Button", "Totorial_Video_Bink",
    "Totorial_Next_Button", "Totorial_Previous_Button"};

CTutorialWnd::CTutorialWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("TutorialWnd");
    SetLayoutName("screens/TotorialWnd.kvpack");
    SetUsesLayout(1);
    // The first window made stays the one FindTutorialWnd returns until it is destroyed.
    if (!g_tutorials) g_tutorials = this;
}

CTutorialWnd::~CTutorialWnd()
{
    if (m_shown) m_shown->Release();
    if (g_tutorials == this) g_tutorials = nullptr;
}

CTutorialWnd* FindTutorialWnd() { return g_tutorials; }

void CTutorialWnd::LoadLayout()
{
    // The layout's "Bink" object is the video window (a second registration changes nothing).
    RegisterUserType("Bink", &CreateBinkWindow);
    classEditFieldWin::LoadLayout();
    CDrawManager* draw = GetDrawManager();
    // Without a draw manager nothing is queued and the flag stays 0, so IsReady does not wait for
    // the pack.
    if (m_rowPackQueued || !draw || IsTexturePackLoaded(kRowLayout)) return;
    m_rowPackQueued = 1;
    auto* task = new (std::nothrow) CLoadTexturePack(kRowLayout, nullptr);
    if (!task) return;
    // This reference keeps the task alive through the hand-over; the Release below gives it back
    // whether or not the task was queued.
    task->AddRef();
    if (!task->RefusesFollowUp()) draw->QueueTask(task);
    task->Release();
}

int32_t CTutorialWnd::IsReady()
{
    if (!classEditFieldWin::IsReady()) return 0;
    // The rows' pictures come with the screen.
    if (m_rowPackQueued && GetResourceManager() && !IsTexturePackLoaded(kRowLayout)) return 0;
    return 1;
}

void CTutorialWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    // Returning before the base Initialize leaves the window uninitialized, so a later call can
    // try again once the records are there.
    if (!HasRecords()) return;
    // The names must be bound before CreateControls, as the lookups below go by these numbers.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    if (MWin* background = FindDescendant("Totorial_Background")) SetSize(background->GetWidth(), background->GetHeight());
    SetControlText(kScreenTitle, ScreenText(kTable, "ListBoxTitle"));
    SetControlText(kFullscreenTitle, ScreenText(kTable, "FullscreenTitle"));
    SetControlText(kBackBtn, ScreenText(kTable, "BackBtn"));
    SetControlText(kNextBtn, ScreenText(kTable, "NextBtn"));
    SetControlText(kPreviousBtn, ScreenText(kTable, "PreviousBtn"));

    m_modelView = FindDescendant("Totorial_Model_View");
    if (m_modelView) {
        m_modelView->Show();
        const SetupSceneLink& scene = GetSetupSceneLink();
        auto* view = dynamic_cast<CSceneViewWindow*>(m_modelView);
        // The shared scene is optional: without a scene view or a getScene callback the view is
        // left as the layout made it.
        if (CScene* shared = view && scene.getScene ? scene.getScene(0) : nullptr) {
            view->AttachScene(shared, nullptr, nullptr);
            view->Show();
            view->SetupCamera();
            view->SetAutoRotateSpeed(0.0f);
            const float direction[3] = {1.0f, -1.0f, 1.0f};
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            view->SetLight(direction, white);
        }
    }
    // A control that is absent or of another type leaves a null pointer, which the methods using
    // the list and video check for.
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kList));
    m_next = GetControl(kNextBtn);
    m_previous = GetControl(kPreviousBtn);
    SetControlDisabled(kPreviousBtn, 1, 1);
    if (m_list) m_list->SetColorARGB(0xFFFF0000u);
    SetControlVisible(kFullscreenCheckbox, 1, 0);
    SetControlVisible(kFullscreenTitle, 1, 0);
    m_video = dynamic_cast<classBinkWin*>(GetControl(kVideo));
    if (m_video) {
        m_video->Show();
    }
    classEditFieldWin::Initialize();
}

void CTutorialWnd::OnShow()
{
    FillList();
    const SetupSceneLink& scene = GetSetupSceneLink();
    if (scene.setCamera) scene.setCamera("Cam_Options", 0.75f);
}

CTutorialEntryWnd* CTutorialWnd::RowAt(int32_t index) const
{
    // Out of range includes the row count, FindSelectable's answer for "none", so its result can
    // be passed straight in.
    if (!m_list || index < 0 || index >= m_list->GetEntryCount()) return nullptr;
    // The cast relies on FillList, which adds only rows derived from CTutorialEntryWnd.
    return static_cast<CTutorialEntryWnd*>(m_list->GetEntries()[static_cast<size_t>(index)]);
}

int32_t CTutorialWnd::IndexOf(CTutorialEntryWnd* row) const
{
    return m_list && row ? m_list->IndexOfEntry(row) : -1;
}

int32_t CTutorialWnd::FindSelectable(int32_t position, bool forward) const
{
    const int32_t count = m_list ? m_list->GetEntryCount() : 0;
    // With the rows heading, A, B, heading, C, going forward from 2 gives 4, while going back from
    // 1 meets only the heading and gives 5, the count. Position -1 going forward starts at row 0.
    for (int32_t i = forward ? position + 1 : position - 1; i >= 0 && i < count; i += forward ? 1 : -1) {
        const CTutorialEntryWnd* row = RowAt(i);
        if (row && row->GetEntry() && !row->GetEntry()->IsHeading()) return i;
    }
    return count;
}

void CTutorialWnd::FillList()
{
    if (!m_list) return;
    m_list->Clear();
    for (CTutorialEntry* entry : TutorialList::GetEntries()) {
        CTutorialEntryWnd* row = entry->IsHeading() ? static_cast<CTutorialEntryWnd*>(new CTutorialEntryWndHeader(m_list))
                                                    : new CTutorialEntryWndRegular(m_list);
        row->SetEntry(entry);
        m_list->AddEntry(row, 0, 0);
        // Disabling the row is also what makes the fallback search below pass over a type 1
        // heading.
        if (!entry->IsSelectable()) row->SetDisabled(1, 1);
    }

    SetControlDisabled(kPreviousBtn, 1, 1);
    // The first entry; a list of headings only gets its first heading that can be selected.
    CTutorialEntryWnd* first = RowAt(FindSelectable(-1, true));
    for (int32_t i = 0; i < m_list->GetEntryCount() && !first; ++i)
        if (CTutorialEntryWnd* row = RowAt(i); row && !row->IsDisabled()) first = row;
    if (first) {
        // Unlike StepSelection this passes 0, and the details, m_shown and the movie are set by
        // hand below.
        m_list->SelectEntry(first, 0);
        if (CTutorialEntry* entry = first->GetEntry()) {
            // The entry the details show is the shown one, as after a click on its row.
            entry->AddRef();
            if (m_shown) m_shown->Release();
            m_shown = entry;
            SetControlText(kDetailsTitle, entry->GetTitle().c_str());
            SetControlText(kDetailsText, entry->GetDetails().c_str());
            // The first entry plays as a clicked one does: its details beside a black box would
            // look like a movie that failed.
            PlayMovie(entry);
        }
    }
    m_list->Relayout();
    SetControlDisabled(kNextBtn, m_list->GetEntryCount() < 2 ? 1 : 0, 1);
}

void CTutorialWnd::UpdatePaging(int32_t index)
{
    const int32_t count = m_list ? m_list->GetEntryCount() : 0;
    if (count <= 1) {
        SetControlDisabled(kNextBtn, 1, 1);
        SetControlDisabled(kPreviousBtn, 1, 1);
        return;
    }
    // "None" is the row count in both directions, hence the same test twice. With heading, A, B
    // and A selected, Next finds row 2 and stays enabled; Previous finds only the heading, gets 3
    // and is disabled.
    SetControlDisabled(kNextBtn, FindSelectable(index, true) >= count ? 1 : 0, 1);
    SetControlDisabled(kPreviousBtn, FindSelectable(index, false) >= count ? 1 : 0, 1);
}

void CTutorialWnd::OnSelect(CTutorialEntryWnd* row)
{
    CTutorialEntry* entry = row ? row->GetEntry() : nullptr;
    // The new reference comes before the old one is released, because a second click on the shown
    // row passes the same entry.
    if (entry) entry->AddRef();
    if (m_shown) m_shown->Release();
    m_shown = entry;
    if (entry) {
        SetControlText(kDetailsTitle, entry->GetTitle().c_str());
        SetControlText(kDetailsText, entry->GetDetails().c_str());
        PlayMovie(entry);
    }
    UpdatePaging(IndexOf(row));
}

void CTutorialWnd::PlayMovie(CTutorialEntry* entry)
{
    if (!m_video || !entry) return;
    // Choosing the same entry again closes its movie and opens it anew.
    m_video->CloseMovie();
    m_video->SetLoop(1);
    m_video->SetHoldAtEnd(0);
    // A missing movie leaves the window's own empty look.
    m_video->OpenMovie(entry->GetMovie().c_str(), 30, 1, 1);
}

void CTutorialWnd::StepSelection(bool forward)
{
    if (!m_list) return;
    const int32_t count = m_list->GetEntryCount();
    // With nothing selected this is -1: a forward step then takes the first entry, a backward one
    // finds none.
    const int32_t from = IndexOf(static_cast<CTutorialEntryWnd*>(m_list->GetSelectedEntry()));
    const int32_t to = FindSelectable(from, forward);
    if (to >= count) return;
    CTutorialEntryWnd* row = RowAt(to);
    m_list->SelectEntry(row, 1);   // the details follow through the notification
    const int32_t top = m_list->GetTopIndex();
    // Scrolls only when the row is off the page: with top row 4 and 10 rows a page, rows 4 to 13
    // are in view and row 14 scrolls.
    if (to < top || to >= top + m_list->GetRowsPerPage()) m_list->ScrollToEntry(row);
    if (!forward && to > 0) {
        // Keep the heading above the entry in view.
        const CTutorialEntryWnd* above = RowAt(to - 1);
        // Stepping back to row 3 with its heading at 2 and the top at 3 scrolls by 2 - 3 = -1,
        // which brings the heading in.
        if (above && above->GetEntry() && above->GetEntry()->IsHeading() && m_list->GetTopIndex() > to - 1)
            m_list->ScrollBy((to - 1) - m_list->GetTopIndex());
    }
    UpdatePaging(to);
}

void CTutorialWnd::ToggleFullScreen()
{
    if (!m_video) return;
    m_fullScreen = !m_fullScreen;
    if (m_fullScreen) {
        // The layout position is saved only on entering full screen, as corners: a 320 by 240
        // video at 40, 60 is kept as 40, 60, 360, 300, and leaving takes the size back from the
        // differences.
        m_videoRect = RECT{m_video->GetX(), m_video->GetY(), m_video->GetX() + m_video->GetWidth(),
                           m_video->GetY() + m_video->GetHeight()};
        const RECT own = GetRect();
        // The video is placed relative to this window, so the window's own offset is cancelled: at
        // 100, 50 the video goes to -100, -50.
        m_video->SetPosition(static_cast<int16_t>(-own.left), static_cast<int16_t>(-own.top));
        m_video->SetSize(static_cast<int16_t>(GetLayoutScreenSize().cx), static_cast<int16_t>(GetLayoutScreenSize().cy));
    } else {
        m_video->SetPosition(static_cast<int16_t>(m_videoRect.left), static_cast<int16_t>(m_videoRect.top));
        m_video->SetSize(static_cast<int16_t>(m_videoRect.right - m_videoRect.left),
                         static_cast<int16_t>(m_videoRect.bottom - m_videoRect.top));
    }
}

int32_t CTutorialWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    // The low 16 bits of the code word hold the control number, comparable with the Control enum.
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (code) {
    case MWinMsg::MouseMove:
    case MWinMsg::LeftClick:
    case MWinMsg::RightClick:
        return 1;
    case 0x8405: {
        auto* row = dynamic_cast<CTutorialEntryWnd*>(reinterpret_cast<MWin*>(second));
        // A window that is not a tutorial row, or a row not in this list, is answered but changes
        // nothing.
        if (row && IndexOf(row) >= 0) OnSelect(row);
        return 1;
    }
    case MWinMsg::ButtonClicked:
        switch (index) {
        case kBackBtn:
            // Without a popup manager no menu is requested, but the window still hides.
            if (CBXPopupManager* popups = GetPopupManager()) popups->QueueRequest(kTitleMenuKind, nullptr, 0);
            Hide(1);
            break;
        case kNextBtn:
            // The disabled state set by the paging code is checked here too, so a click event from
            // a disabled button takes no step.
            if (m_next && !m_next->IsDisabled()) StepSelection(true);
            break;
        case kPreviousBtn:
            if (m_previous && !m_previous->IsDisabled()) StepSelection(false);
            break;
        case kFullscreenCheckbox:
            ToggleFullScreen();
            break;
        default:
            break;
        }
        return 1;
    default:
        return 0;
    }
}
