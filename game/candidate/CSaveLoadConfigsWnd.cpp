// CSaveLoadConfigsWnd: the list is rebuilt whenever the window shows, its mode changes while
// shown, and after every save; a delete removes only its own row, and only when the file went.
#include "game/candidate/CSaveLoadConfigsWnd.h"

#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FileIndex.h"
#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/ResourceTasks.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/shell/GameStrings.h"
#include "engine/ui/CCustomListBox.h"
#include "game/campaign/classGame.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateWnd.h"
#include "game/candidate/CSaveLoadConfigEntry.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameScreens.h"
#include "platform/win32/Files.h"

namespace {

// Lists, loads, saves and deletes candidate looks, with clicks, list selections and message box
// answers all arriving in HandleEvent. Delete, and Save over an existing file, first go through
// Ask; the work is done only when the Yes answer comes back with the question's number. Refresh
// gives each row the paths that loading and deleting use later, while saving takes its path from
// the typed name through GetEnteredPath. Reading and writing a look is left to the candidate
// editor's window. The list pointer stays null until Initialize has bound the controls, so its
// users test it.
CSaveLoadConfigsWnd* g_window = nullptr;

// Without string tables the key itself becomes the visible text.
const char* Text(const char* table, const char* key)
{
    StringTableManager* tables = GetStringTables();
    return tables ? tables->GetString(table, key) : key;
}

bool FileExists(const std::string& path)
{
    return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}   // namespace

// Same order as the Control enum, since BindControls uses the index as the control's number:
// "LoadSave_Button_4" stands at index 3 and so is kBack.
const char* const CSaveLoadConfigsWnd::kControlNames[kControlCount] = {
    "LoadSave_Button_1", "LoadSave_Name_Value", "LoadSave_List_Back",
    "LoadSave_Button_4", "LoadSave_Button_2",   "LoadSave_Button_3"};

CSaveLoadConfigsWnd::CSaveLoadConfigsWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("SaveLoadWnd");
    SetLayoutName("screens\\SaveLoadWnd.kvpack");
    SetUsesLayout(1);
    // A later window does not take the place of a registered one. Once the registered one is
    // destroyed the pointer is null until another window is constructed.
    if (!g_window) g_window = this;
}

CSaveLoadConfigsWnd::~CSaveLoadConfigsWnd()
{
    if (g_window == this) g_window = nullptr;
}

CSaveLoadConfigsWnd* FindSaveLoadConfigsWnd() { return g_window; }

MWin* CreateSaveLoadConfigsWnd(MWin* parent)
{
    auto* window = new CSaveLoadConfigsWnd(parent);
    window->LoadLayout();
    window->Hide(0);
    return window;
}

// Null and empty both mean "not set", and the getters then ask the shell.
void CSaveLoadConfigsWnd::SetFolders(const char* configFolder, const char* userDataFolder)
{
    m_configFolder = configFolder ? configFolder : "";
    m_userDataFolder = userDataFolder ? userDataFolder : "";
}

std::string CSaveLoadConfigsWnd::GetConfigFolder() const
{
    if (!m_configFolder.empty()) return m_configFolder;
    CBXShell* shell = GetBXShell();
    return shell ? shell->GetCandidateConfigsFolder() : "";
}

std::string CSaveLoadConfigsWnd::GetUserDataFolder() const
{
    if (!m_userDataFolder.empty()) return m_userDataFolder;
    CBXShell* shell = GetBXShell();
    const char* folder = shell ? shell->GetUserDataFolder() : nullptr;
    // A std::string must not be built from null, so a missing shell or folder becomes an empty
    // string.
    return folder ? folder : "";
}

void CSaveLoadConfigsWnd::LoadLayout()
{
    // The rows' pictures load with the window, so that the list draws whole from its first frame.
    AcquireLayoutRecords(kRowLayout);
    CDrawManager* draw = GetDrawManager();
    // The flag lets each window queue the row pictures once only, however often the layout is
    // loaded. Without a draw manager it stays 0, and IsReady does not wait for the pack.
    if (!m_rowPackQueued && draw && !IsTexturePackLoaded(kRowLayout)) {
        m_rowPackQueued = 1;
        if (auto* task = new (std::nothrow) CLoadTexturePack(kRowLayout, nullptr)) {
            // Our own reference keeps the task alive while it is questioned and queued; Release
            // gives up only that one.
            task->AddRef();
            if (!task->RefusesFollowUp()) draw->QueueTask(task);
            task->Release();
        }
    }
    classEditFieldWin::LoadLayout();
}

int32_t CSaveLoadConfigsWnd::IsReady()
{
    if (m_rowPackQueued && GetResourceManager() && !IsTexturePackLoaded(kRowLayout)) return 0;
    return classEditFieldWin::IsReady();
}

void CSaveLoadConfigsWnd::Initialize()
{
    // Can be called repeatedly: LoadLayout runs only when there are no records yet, and the
    // controls are bound before the base class initialises.
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;   // no layout yet: initialised once it loads
    BindControls();
    classEditFieldWin::Initialize();
}

void CSaveLoadConfigsWnd::BindControls()
{
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    SetControlText(kDelete, Text("SaveLoadConfigsWnd", "DeleteBtn"));
    SetControlText(kBack, Text("SaveLoadConfigsWnd", "BackBtn"));
    SetControlText(kLoad, Text("SaveLoadConfigsWnd", "LoadBtn"));
    SetControlText(kSave, Text("SaveLoadConfigsWnd", "SaveBtn"));
    SetChildText("LoadSave_Screen_Title", Text("SaveLoadConfigsWnd", "WindowTitle"));
    SetChildText("LoadSave_Name_Title", Text("SaveLoadConfigsWnd", "NameLabel"));
    SetEntryText(kName, kNewName, kNameLength);
    SetControlReadOnly(kName, 1);
    // Null when the layout's control is not a custom list box; the window then works without rows.
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kList));
}

CSaveLoadConfigEntry* CSaveLoadConfigsWnd::GetSelectedRow() const
{
    return m_list ? dynamic_cast<CSaveLoadConfigEntry*>(m_list->GetSelectedEntry()) : nullptr;
}

void CSaveLoadConfigsWnd::SetMode(int32_t mode)
{
    if (mode < 0 || mode > 1) return;
    m_mode = mode;
    // A hidden window only stores the mode; OnShow applies it at the next showing.
    if (IsInitialized() && !IsHiddenInTree()) OnShow();
}

void CSaveLoadConfigsWnd::Refresh()
{
    if (!m_list) return;
    m_list->Clear();
    const std::string thumbnails = GetUserDataFolder() + "\\Gfx\\Candidates\\";
    const std::string folder = GetConfigFolder();
    if (!folder.empty()) {
        // Only the folder's own files of the extension; whatever else lies there is not listed,
        // and a name that reads oddly is listed as it stands.
        FileIndex index;
        index.AddFolder(folder.c_str(), "*.candidatecfgxml", true, FILEINDEX_TAG_ALL, false);
        const FileIndex::Range files = index.FindType(FILEINDEX_TAG_ALL);
        for (auto it = files.first; it != files.second; ++it) {
            const std::string path = it->second.path;
            auto* row = new CSaveLoadConfigEntry(m_list);
            const size_t slash = path.find_last_of("\\/");
            std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            const size_t dot = name.find_last_of('.');
            // Only the last extension goes, so "A.B.candidatecfgxml" looks for its thumbnail as
            // "A.B.png".
            if (dot != std::string::npos) name.erase(dot);
            row->SetContent(path.c_str(), (thumbnails + name + ".png").c_str());
            // Sends the row's messages to this window's HandleEvent.
            row->SetMessageTarget(this);
            m_list->AddEntry(row, 0, 0);
        }
    }
    m_list->Relayout();
    m_list->Sort(&CompareConfigEntriesByName, 0);
}

void CSaveLoadConfigsWnd::OnShow()
{
    // Must come first, as SelectFirst below needs the new rows. Load mode writes no name here; the
    // field is filled when a Selected message reaches HandleEvent. Save mode puts kNewName back
    // each time, dropping what was typed before.
    Refresh();
    if (m_mode == kLoadMode) {
        if (m_list) m_list->SelectFirst();
        SetControlReadOnly(kName, 1);
        SetControlDisabled(kLoad, 0, 0);
        SetControlDisabled(kSave, 1, 1);
    } else {
        SetControlReadOnly(kName, 0);
        SetEntryText(kName, kNewName, kNameLength);
        SetControlDisabled(kLoad, 1, 1);
        SetControlDisabled(kSave, 0, 0);
    }
}

std::string CSaveLoadConfigsWnd::GetEnteredPath()
{
    std::string path;
    const char* typed = GetEntryText(kName);
    const std::string folder = GetConfigFolder();
    if (folder.empty() || !MakeSafeFileName(typed, path, 1, folder.c_str(), kExtension)) return {};
    // A name of blanks alone would leave a file named only by its extension.
    const size_t slash = path.find_last_of("\\/");
    // Relies on the path ending in kExtension, 16 characters long. For
    // "Looks\Anna.candidatecfgxml", 26 characters with the slash at 5, the length is 26 - 5 - 1 -
    // 16 = 4, giving "Anna". Without a slash npos + 1 wraps to 0 and the sum still holds.
    const std::string name = path.substr(slash + 1, path.size() - slash - 1 - std::char_traits<char>::length(kExtension));
    if (name.find_first_not_of(' ') == std::string::npos) return {};
    return path;
}

// False for a refused name too, so Save then goes straight to SaveUnderEnteredName, which turns it
// down with the sound.
bool CSaveLoadConfigsWnd::ConfigExists() { return FileExists(GetEnteredPath()); }

void CSaveLoadConfigsWnd::SaveUnderEnteredName()
{
    // Worked out afresh from the field, so after the overwrite question the text at the time of
    // the Yes counts.
    const std::string path = GetEnteredPath();
    if (path.empty()) {
        EchoDebugMessage("Nothing saved: the name of the look is empty.\n");
        if (classGame* game = GetGame()) game->PlayErrorSound();
        return;
    }
    if (CCandidateWnd* editor = FindCandidateWnd()) editor->SaveConfig(path.c_str());
    Refresh();
}

void CSaveLoadConfigsWnd::LoadSelected()
{
    CSaveLoadConfigEntry* row = GetSelectedRow();
    CCandidateWnd* editor = FindCandidateWnd();
    if (!row || !editor) return;
    editor->LoadConfig(row->GetPath().c_str(), 1);
}

// Acts on the row selected when the answer arrives. The row's strings are needed up to the
// thumbnail's deletion, so RemoveEntry comes last.
void CSaveLoadConfigsWnd::DeleteSelected()
{
    CSaveLoadConfigEntry* row = GetSelectedRow();
    if (!row || !m_list) return;
    // Readers ask for a look by its name (a candidate's) as well as by its path.
    ForgetCandidateConfigFile(row->GetConfigName().c_str());
    ForgetCandidateConfigFile(row->GetPath().c_str());
    // A failed delete matters only if the file is still there; when it had already gone, the
    // thumbnail and row are removed as usual.
    if (!DeleteFileA(row->GetPath().c_str()) && FileExists(row->GetPath())) {
        // The look is still there: so is its row, and the player is told.
        EchoDebugMessage("Failed to delete the saved look %s.\n", row->GetPath().c_str());
        if (CMessageBox* box = FindMessageBox())
            box->Ask(nullptr, Text("Errors", "DeleteConfigFailed"), Text("Errors", "DeleteConfigFailedCaption"),
                     CMessageBox::kOk, 1, 0, 0);
        return;
    }
    if (FileExists(row->GetThumbnail())) DeleteFileA(row->GetThumbnail().c_str());
    m_list->RemoveEntry(row);
}

void CSaveLoadConfigsWnd::Ask(const char* textKey, int32_t first)
{
    // Without a message box no question appears and the action does not happen.
    if (CMessageBox* box = FindMessageBox())
        box->Ask(this, Text("SaveLoadConfigsWnd", textKey), Text("SaveLoadConfigsWnd", "AreYouSure"),
                 CMessageBox::kYesNo, 2, first, 0);
}

int32_t CSaveLoadConfigsWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    // The number tells the questions apart: 0 deletes, 5 overwrites, another does nothing.
    if (code == CMessageBox::kAnswerYes) {
        if (static_cast<int32_t>(first) == kAskDelete) DeleteSelected();
        else if (static_cast<int32_t>(first) == kAskOverwrite) SaveUnderEnteredName();
        return 1;
    }
    if (code == CustomListMsg::Selected) {
        // In save mode this makes picking a row the way to choose its name for overwriting.
        if (CSaveLoadConfigEntry* row = GetSelectedRow()) SetEntryText(kName, row->GetConfigName().c_str(), kNameLength);
        return 0;
    }
    if (code != MWinMsg::ButtonClicked) return 0;
    // The low 16 bits carry the number of the clicked control, as bound in BindControls.
    switch (static_cast<int32_t>(codeWord & 0xFFFF)) {
    case kDelete:
        Ask("DeleteConfig", kAskDelete);
        break;
    case kBack:
        Hide(1);
        break;
    case kLoad:
        // The window closes even when no row was selected and nothing was loaded; Save, by
        // contrast, leaves it open.
        LoadSelected();
        Hide(1);
        break;
    case kSave:
        if (ConfigExists()) Ask("OverwriteFile", kAskOverwrite);
        else SaveUnderEnteredName();
        break;
    default:
        break;
    }
    return 1;
}
