// CSaveLoadWnd: the list is refilled each time the screen shows and after each save; nothing in
// the save folder is ever deleted except the save the player chose to delete.
#include "game/screens/CSaveLoadWnd.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CCustomListBox.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/COptionsWnd.h"
#include "game/screens/CSaveLoadEntryWnd.h"
#include "game/shell/GameScreens.h"
#include "game/shell/GameStrings.h"
#include "game/shell/MilestoneEvents.h"
#include "game/shell/SaveGameManager.h"

namespace {

// Lists the saved games and turns button clicks into calls on the save manager. Refresh rebuilds
// the rows, and selecting one copies its name into the name field; saving works from that field,
// loading and deleting from the selected row. Deleting and overwriting are asked about first, and
// the answer comes back to HandleEvent with the question's number. Frame updates recompute the
// buttons, because whether saving is possible changes while the computer opponent moves. Hide
// brings back the window in m_returnWindow.
CSaveLoadWnd* g_saveLoad = nullptr;

constexpr int32_t kOptionsKind = 7;
constexpr int32_t kMainScreenKind = 19;
constexpr int32_t kTitleMenuKind = 0;

// Bound by position in BindControls, so the order has to match the control numbers.
const char* const kNames[CSaveLoadWnd::kControlCount] = {"LoadSave_Button_1", "LoadSave_Name_Value",
                                                          "LoadSave_List_Back", "LoadSave_Button_4",
                                                          "LoadSave_Button_2", "LoadSave_Button_3"};

// Without string tables the key itself is shown, so a button still has a label.
const char* Text(const char* table, const char* key)
{
    StringTableManager* tables = GetStringTables();
    return tables ? tables->GetString(table, key) : key;
}

}   // namespace

CSaveLoadWnd::CSaveLoadWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("SaveLoadWnd");
    SetLayoutName("screens\\SaveLoadWnd.kvpack");
    SetUsesLayout(1);
    if (!g_saveLoad) g_saveLoad = this;
}

CSaveLoadWnd::~CSaveLoadWnd()
{
    StopFrameUpdates();
    if (g_saveLoad == this) g_saveLoad = nullptr;
}

CSaveLoadWnd* FindSaveLoadWnd() { return g_saveLoad; }

void CSaveLoadWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;   // no layout yet: initialised once it loads
    BindControls();
    classEditFieldWin::Initialize();
    // Started only now that the controls are bound, since each update goes to UpdateButtons.
    StartFrameUpdates();
}

void CSaveLoadWnd::BindControls()
{
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kNames[i], i);
    CreateControls();
    SetControlText(kDelete, Text("SaveLoadConfigsWnd", "DeleteBtn"));
    SetControlText(kBack, Text("SaveLoadConfigsWnd", "BackBtn"));
    SetControlText(kLoad, Text("SaveLoadConfigsWnd", "LoadBtn"));
    SetControlText(kSave, Text("SaveLoadConfigsWnd", "SaveBtn"));
    SetChildText("LoadSave_Screen_Title", Text("SaveLoadWnd", "WindowTitle"));
    SetChildText("LoadSave_Name_Title", Text("SaveLoadWnd", "NameLabel"));
    SetEntryText(kName, Text("SaveLoadWnd", "NewGame"), kNameLength);
    SetControlReadOnly(kName, 1);
    // The cast leaves null when the layout has no such list; the methods that use m_list test it
    // for that reason.
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kList));
    m_nameField = GetControl(kName);
}

CSaveLoadEntryWnd* CSaveLoadWnd::GetSelectedRow() const
{
    return m_list ? dynamic_cast<CSaveLoadEntryWnd*>(m_list->GetSelectedEntry()) : nullptr;
}

void CSaveLoadWnd::Show()
{
    classEditFieldWin::Show();
    classGame* game = GetGame();
    // A new name can be typed only while a campaign runs, since otherwise there is nothing to
    // save.
    SetControlReadOnly(kName, game && game->IsCampaignRunning() ? 0 : 1);
    // Read before Refresh, which clears the rows and with them this selection.
    if (CSaveLoadEntryWnd* row = GetSelectedRow()) SetEntryText(kName, row->GetSaveName().c_str(), kNameLength);
    Refresh();
    UpdateButtons();
}

// Each way of hiding the screen shows the window that opened it, after this one is gone. A caller
// that doesn't want that has to empty m_returnWindow first, as the load button does.
int32_t CSaveLoadWnd::Hide(int32_t notifyParent)
{
    const int32_t result = classEditFieldWin::Hide(notifyParent);
    if (m_returnWindow) m_returnWindow->Show();
    return result;
}

// The return window is tested for null before each comparison; otherwise an unset one would equal
// an options window that does not exist. Any other window, or none, leads to the title menu.
int32_t CSaveLoadWnd::GetReturnPopup() const
{
    if (m_returnWindow && m_returnWindow == FindOptionsWnd()) return kOptionsKind;
    if (m_returnWindow && m_returnWindow == GetGameScreen(GameScreen::Main)) return kMainScreenKind;
    return kTitleMenuKind;
}

void CSaveLoadWnd::ReturnToCaller()
{
    Hide(1);
    PresentPopup(GetReturnPopup(), nullptr);
}

void CSaveLoadWnd::OnSaveFound(const char* subfolder, const char* name, const char* description,
                               const SYSTEMTIME& time, const char* path)
{
    // Forwards to the first screen made, and drops the save when there is none.
    if (g_saveLoad) g_saveLoad->AddSaveEntry(subfolder, name, description, time, path);
}

void CSaveLoadWnd::AddSaveEntry(const char* subfolder, const char* name, const char* description,
                                const SYSTEMTIME& time, const char* path)
{
    if (!m_list) return;
    auto* row = new CSaveLoadEntryWnd(m_list);
    // The row gets its data and its message target before it joins the list.
    row->SetSave(name, description, time, path, subfolder);
    row->SetMessageTarget(this);
    m_list->AddEntry(row, 0, 0);
}

void CSaveLoadWnd::Refresh()
{
    if (!m_list) return;
    // Emptied first, or every showing would add the same saves again.
    m_list->Clear();
    // The manager lists only saves it can read and skips the rest; it deletes nothing.
    if (SaveGameManager* saves = GetSaveGameManager())
        saves->EnumerateSaves([this](const char* subfolder, const char* name, const char* dateText,
                                     const SYSTEMTIME& time, const char* path) {
            AddSaveEntry(subfolder, name, dateText, time, path);
        });
    m_list->Relayout();
    m_list->Sort(&CompareSaveTimes, 0);
    // Selected only after the sort, so that the choice follows the sorted order and not the order
    // in which the manager found the files.
    m_list->SelectFirst();
}

bool CSaveLoadWnd::OpponentWaits(const classGame& game)
{
    // The computer opponent of a single-player game holds (or sits paused) while the player plays
    // the week: nothing of its turn is half done, so the campaign can be written (or replaced)
    // then. Once either side asked to end the week, or a move of its token still runs, it is not.
    CAIThread* opponent = game.GetAIThread();
    // All conditions must hold together: an opponent thread exists, it is suspended or holding,
    // neither side has asked to end the week, and no computer move is under way. A game without
    // that thread never counts as waiting.
    return opponent && (opponent->IsSuspended() || opponent->IsHoldingForPlayer()) && !game.IsWeekRequested(0) &&
           !game.IsWeekRequested(1) &&
           !game.IsComputerMoveUnderWay();
}

// Chooses between three states: a running campaign that can be saved now, a running one that has
// to wait, and none running. It runs at each frame update, so each branch sets both text and
// disabled state of save and load and leaves nothing over from the branch before.
void CSaveLoadWnd::UpdateButtons()
{
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    const bool running = game && game->IsCampaignRunning();
    const bool empty = !m_list || m_list->GetEntryCount() == 0;
    // The test of running comes first because it also proves that game is not null. The opponent
    // matters only when the game is neither multiplayer nor has week-end flag 1 set.
    if (running && (game->IsMultiplayer() || game->GetWeekEndFlag(1) || OpponentWaits(*game))) {
        SetControlText(kSave, Text("SaveGame", "SaveBtn"));
        SetControlDisabled(kSave, 0, 0);
        SetControlText(kLoad, Text("SaveGame", "LoadBtn"));
        SetControlDisabled(kLoad, empty ? 1 : 0, empty ? 1 : 0);
    } else if (running) {
        // The computer opponent is still making its moves: saving now would catch it midway.
        SetControlText(kSave, Text("SaveGame", "WaitBtn"));
        SetControlText(kLoad, Text("SaveGame", "WaitBtn"));
        SetControlDisabled(kSave, 1, 1);
        SetControlDisabled(kLoad, 1, 1);
    } else {
        SetControlText(kSave, Text("SaveLoadConfigsWnd", "SaveBtn"));
        SetControlDisabled(kSave, 1, 1);
        // With no campaign running, a save can still be loaded, but only once the game windows
        // exist.
        if (AreGameWindowsCreated()) {
            SetControlText(kLoad, Text("SaveLoadConfigsWnd", "LoadBtn"));
            SetControlDisabled(kLoad, empty ? 1 : 0, empty ? 1 : 0);
        } else {
            SetControlText(kLoad, Text("SaveGame", "WaitBtn"));
            SetControlDisabled(kLoad, 1, 1);
        }
    }
    SetControlDisabled(kDelete, empty ? 1 : 0, empty ? 1 : 0);
    // Has to come last, since it overrides the branch that enabled saving: in week 10 of 10 the
    // save button is disabled, whatever the opponent does.
    if (running && world && world->GetCurrentWeek() >= world->GetLastWeek()) SetControlDisabled(kSave, 1, 1);
}

// The number in first comes back with the yes answer and tells HandleEvent which question was
// meant. Without a message box nothing is asked, and so nothing is deleted or overwritten.
void CSaveLoadWnd::Ask(const char* textKey, int32_t first)
{
    if (CMessageBox* box = FindMessageBox())
        box->Ask(this, Text("SaveGame", textKey), Text("SaveGame", "AreYouSure"), CMessageBox::kYesNo, 2, first, 0);
}

// The list is read again only after a successful save, so that the new file gets its row. A
// missing manager, a missing name and a failed save all end in the same debug message.
void CSaveLoadWnd::SaveUnderEnteredName()
{
    SaveGameManager* saves = GetSaveGameManager();
    const char* name = GetEntryText(kName);
    if (saves && name && saves->Save(name)) {
        Refresh();
        return;
    }
    EchoDebugMessage("Failed to save.\n");
}

bool CSaveLoadWnd::LoadSelected()
{
    CSaveLoadEntryWnd* row = GetSelectedRow();
    SaveGameManager* saves = GetSaveGameManager();
    if (!row || !saves) return false;
    // An empty subfolder stands for the save folder itself and is passed as null.
    return saves->Load(row->GetSaveName().c_str(), row->GetSubfolder().empty() ? nullptr : row->GetSubfolder().c_str()) != 0;
}

void CSaveLoadWnd::DeleteSelected()
{
    CSaveLoadEntryWnd* row = GetSelectedRow();
    SaveGameManager* saves = GetSaveGameManager();
    if (!row || !m_list || !saves) return;
    // Deleted through the manager, which keeps the name inside the save folder.
    if (!saves->Delete(row->GetSaveName().c_str(), row->GetSubfolder().empty() ? nullptr : row->GetSubfolder().c_str())) {
        // The file is still there: so is its row, and the player is told.
        EchoDebugMessage("Failed to delete the saved game %s.\n", row->GetPath().c_str());
        if (CMessageBox* box = FindMessageBox())
            box->Ask(nullptr, Text("SaveGame", "DeleteFailed"), Text("SaveGame", "DeleteFailedCaption"),
                     CMessageBox::kOk, 1, 0, 0);
        return;
    }
    // Taken before the row is removed, as it can't be looked up afterwards.
    const int32_t position = m_list->IndexOfEntry(row);
    m_list->RemoveEntry(row);
    const int32_t count = m_list->GetEntryCount();
    if (count > 0) {
        // The selection stays at the same position, now held by the following row, or moves to the
        // new last one: of five rows, deleting index 1 selects index 1 again, while deleting index
        // 4 leaves four rows and selects index 3.
        const int32_t next = position < count ? position : count - 1;
        m_list->SelectEntry(m_list->GetEntries()[static_cast<size_t>(next)], 1);
    } else {
        m_list->ClearSelection();
        SetEntryText(kName, Text("SaveLoadWnd", "NewGame"), kNameLength);
    }
}

int32_t CSaveLoadWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    switch (code) {
    case MWinMsg::FrameUpdate:
        UpdateButtons();
        return 1;
    case CustomListMsg::Selected:
        // Copies the name so that the save button would write over the chosen game, after asking.
        if (CSaveLoadEntryWnd* row = GetSelectedRow()) SetEntryText(kName, row->GetSaveName().c_str(), kNameLength);
        return 0;
    case CMessageBox::kAnswerYes:
        // A yes to any other question is taken as handled but changes nothing.
        if (static_cast<int32_t>(first) == kAskDelete) {
            DeleteSelected();
        } else if (static_cast<int32_t>(first) == kAskOverwrite) {
            // The name is read from the field at the time of the answer.
            SaveUnderEnteredName();
            ReturnToCaller();
        }
        return 1;
    case MWinMsg::KeyDown:
        return 1;
    case MWinMsg::ButtonClicked:
        break;
    default:
        return 0;
    }
    switch (static_cast<int32_t>(codeWord & 0xFFFF)) {
    case kDelete:
        if (m_list && m_list->GetEntryCount() > 0) Ask("DeleteGame", kAskDelete);
        break;
    case kBack:
        ReturnToCaller();
        break;
    case kLoad:
        if (m_list && m_list->GetEntryCount() > 0) {
            if (LoadSelected()) {
                // The loading game took the screens over and closed the menus: the window that
                // opened this one is not brought back over it (a load that fails later goes back
                // to the title menu by itself).
                MWin* const returnWindow = m_returnWindow;
                m_returnWindow = nullptr;
                Hide(1);
                // Put back after the hiding, so that the next Hide returns to that window as
                // usual.
                m_returnWindow = returnWindow;
            } else {
                // After a failed load the return window is still set, so this Hide shows it again.
                Hide(1);
            }
        }
        break;
    case kSave: {
        SaveGameManager* saves = GetSaveGameManager();
        const char* name = GetEntryText(kName);
        // Only a name already in use needs the question; a new one is saved at once.
        if (saves && name && saves->Exists(name))
            Ask("OverwriteGame", kAskOverwrite);
        else
            SaveUnderEnteredName();
        ReturnToCaller();
        break;
    }
    default:
        break;
    }
    return 1;
}
