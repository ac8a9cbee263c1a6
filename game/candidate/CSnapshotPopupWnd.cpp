// CSnapshotPopupWnd: the popup holds the four textures only between SetSnapshots and Save or
// Cancel; the save tasks hold their own, so the files are written after the popup closed.
#include "game/candidate/CSnapshotPopupWnd.h"

#include <cstdio>
#include <new>

#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/ResourceTasks.h"
#include "game/candidate/CSnapshotPopupTask.h"
#include "game/scene/CandidateWindowKeys.h"
#include "game/shell/CBXShell.h"

namespace {

// Runs the popup that previews freshly rendered snapshots and turns them into files. ShowSnapshots
// is the way in: the snapshot process calls it with four textures, and it proposes a name, takes
// references and shows the window. HandleEvent routes a button click to Save or Cancel, and both
// end in Close, which drops the references and hides the window. g_popup, set by the first popup
// constructed, is shared by the static receiver, the key query and FindSnapshotPopupWnd.
CSnapshotPopupWnd* g_popup = nullptr;

const char* Text(const char* key)
{
    StringTableManager* tables = GetStringTables();
    // Without string tables the key itself is the text, so the button still reads "Save".
    return tables ? tables->GetString("SnapshotPopupWnd", key) : key;
}

bool PopupShown() { return g_popup && !g_popup->IsHiddenInTree(); }

}   // namespace

// Indexed by Control: BindControls gives entry i the id i, so this order must follow the enum.
const char* const CSnapshotPopupWnd::kControlNames[kControlCount] = {"Picture_Save_Button", "Picture_Delete_Button",
                                                                      "Picture_Popup_Picture", "Picture_Name_Value"};
// Indexed by Texture; each format takes the folder first and the name second, as GetPath passes
// them.
const char* const CSnapshotPopupWnd::kPathFormats[kTextureCount] = {
    "%s\\Snapshots\\%s_Min.png", "%s\\Snapshots\\%s_Mid.png", "%s\\Snapshots\\%s_Max.png", "%s\\Snapshots\\%s_Icon.jpg"};

CSnapshotPopupWnd::CSnapshotPopupWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("SnapshotPopupWnd");
    SetLayoutName("SnapshotPopupWnd.kvpack");
    SetUsesLayout(1);
    LoadLayout();
    // Only the first popup registers; a later one leaves the key query and the receiver pointing
    // at the first.
    if (!g_popup) {
        g_popup = this;
        GetCandidateWindowKeyTargets().snapshotPopupShown = &PopupShown;
        CSnapshotPopupProcess::SetReceiver(&CSnapshotPopupWnd::ShowSnapshots);
    }
}

CSnapshotPopupWnd::~CSnapshotPopupWnd()
{
    ReleaseSnapshots();
    // Only the registered popup withdraws the two callbacks, so destroying another one does not
    // cut off the one in use.
    if (g_popup == this) {
        g_popup = nullptr;
        GetCandidateWindowKeyTargets().snapshotPopupShown = nullptr;
        CSnapshotPopupProcess::SetReceiver(nullptr);
    }
}

CSnapshotPopupWnd* FindSnapshotPopupWnd() { return g_popup; }

void CSnapshotPopupWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    // With no layout even after the second try, nothing is bound and the base is not initialised.
    if (!HasRecords()) return;
    BindControls();
    classEditFieldWin::Initialize();
}

void CSnapshotPopupWnd::BindControls()
{
    // The ids are tied to the names before CreateControls runs; the same ids come back in the low
    // word of a click.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    SetControlText(kSave, Text("Save"));
    SetControlText(kCancel, Text("Cancel"));
}

void CSnapshotPopupWnd::OnShow()
{
    // The editor's keys would otherwise move the frame or take another snapshot underneath.
    if (CKeyMapManager* keys = GetKeyMapManager()) {
        keys->DeactivateMap("CandidateWndKeys");
        keys->DeactivateMap("CandidateWndSnapshotKeys");
    }
    RefreshCandidateWindowKeys();
}

CTextureWrapper* CSnapshotPopupWnd::GetSnapshot(int32_t which) const
{
    // The pointer is borrowed: no reference is added, and Close or a new SetSnapshots may end its
    // life.
    return which >= 0 && which < kTextureCount ? m_textures[which] : nullptr;
}

void CSnapshotPopupWnd::ReleaseSnapshots()
{
    // Iterates by reference so that the members themselves become null; a second call, such as the
    // destructor's after Close, then releases nothing twice.
    for (CTextureWrapper*& texture : m_textures) {
        if (texture) texture->Release();
        texture = nullptr;
    }
}

void CSnapshotPopupWnd::SetSnapshots(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max,
                                     CTextureWrapper* icon)
{
    if (!IsInitialized()) Initialize();
    SetControlGraphic(kPicture, max, 1);
    CTextureWrapper* given[kTextureCount] = {min, mid, max, icon};
    // The new references are taken before the old ones go: a texture passed in again could
    // otherwise reach count zero in ReleaseSnapshots.
    for (CTextureWrapper* texture : given)
        if (texture) texture->AddRef();
    ReleaseSnapshots();
    for (int32_t i = 0; i < kTextureCount; ++i) m_textures[i] = given[i];
}

void CSnapshotPopupWnd::SetFileName(const char* text)
{
    if (!IsInitialized()) Initialize();
    SetEntryText(kName, text ? text : "", 0);
}

std::string CSnapshotPopupWnd::GetPath(int32_t which)
{
    if (which < 0 || which >= kTextureCount) return {};
    // A folder set on the popup wins over the shell's; with neither, the path starts at
    // "\Snapshots".
    std::string folder = m_userDataFolder;
    if (folder.empty())
        if (CBXShell* shell = GetBXShell())
            if (const char* user = shell->GetUserDataFolder()) folder = user;
    std::string name;
    MakeSafeFileName(GetEntryText(kName), name, 1, nullptr, nullptr);
    // The fixed text is at most 20 characters ("\Snapshots\" 11, "_Icon.jpg" 9), so 32 leaves room
    // for the terminator. Folder "D:\Data" and name "Pic" give 42 bytes, of which the icon path
    // uses 30.
    std::string path(folder.size() + name.size() + 32, '\0');
    const int written = std::snprintf(path.data(), path.size(), kPathFormats[which], folder.c_str(), name.c_str());
    // Cuts the buffer to the characters written; a formatting error gives an empty path.
    path.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return path;
}

void CSnapshotPopupWnd::Close()
{
    SetControlImage(kPicture, nullptr, 0);
    ReleaseSnapshots();
    // Hidden before the key refresh, so that PopupShown already answers false if it is asked.
    Hide(1);
    RefreshCandidateWindowKeys();
}

void CSnapshotPopupWnd::Save()
{
    if (CDrawManager* draw = GetDrawManager()) {
        // Tasks and paths are made before Close drops the textures. A null texture or a failed
        // allocation skips just that picture.
        for (int32_t i = 0; i < kTextureCount; ++i) {
            if (!m_textures[i]) continue;
            auto* task = new (std::nothrow) CSaveTextureToFileTask(m_textures[i], GetPath(i).c_str());
            if (task) draw->QueueTask(task);
        }
    }
    Close();
}

void CSnapshotPopupWnd::Cancel() { Close(); }

void CSnapshotPopupWnd::ShowSnapshots(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max,
                                      CTextureWrapper* icon)
{
    CSnapshotPopupWnd* popup = g_popup;
    // Without a popup the textures are ignored; no reference has been taken, so none is owed.
    if (!popup) return;
    std::string name = Text("FileName");
    AppendUniqueSuffix(name);
    popup->SetFileName(name.c_str());
    popup->SetSnapshots(min, mid, max, icon);
    popup->BringToFront(1);
    popup->Show();
}

int32_t CSnapshotPopupWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    switch (MWinMsg::CodeOf(codeWord)) {
    case MWinMsg::ButtonClicked: {
        // The low 16 bits of the code word carry the control id, comparable with kSave and
        // kCancel.
        const int32_t index = static_cast<int32_t>(codeWord & 0xFFFF);
        if (index == kSave) Save();
        else if (index == kCancel) Cancel();
        return 1;
    }
    case MWinMsg::MouseMove:
    case MWinMsg::LeftClick:
    case MWinMsg::RightClick:
        return 1;
    default:
        return 0;
    }
}
