// CMessageBox: the button texts come from the table "MessageBox"; the answer goes to the window
// that asked, found again by its id so that an asker closed meanwhile gets nothing.
#include "game/screens/CMessageBox.h"

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CMessageData.h"
#include "engine/ui/CPopupManager.h"
#include "game/screens/CMessageBoxData.h"
#include "game/screens/MainScreenBlocked.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameStrings.h"

namespace {

// The box that FindMessageBox returns: the first one constructed, until its destructor clears the
// pointer. A second box made meanwhile is not registered.
CMessageBox* g_box = nullptr;

// Falls back to the key itself when there are no string tables, so a button then reads "OK" or
// "CANCEL".
const char* ButtonText(const char* key)
{
    StringTableManager* tables = GetStringTables();
    return tables ? tables->GetString("MessageBox", key) : key;
}

// Icon numbers are offsets from kNoIconState: icon 2 gives kNoIconState + 2, while 0 and every
// negative number give kNoIconState itself.
uint32_t IconState(int32_t icon)
{
    return icon < 0 ? CMessageBox::kNoIconState : CMessageBox::kNoIconState + static_cast<uint32_t>(icon);
}

// The window still in the tree under that id, or null.
MWin* StillThere(MWin* window, uint16_t id)
{
    // The window pointer may be stale, so it is only compared, never dereferenced. A different
    // window now found under the id fails the comparison and gives null.
    MWin* root = MWin::GetRootWindow();
    if (!window || !root) return nullptr;
    return root->FindById(id) == window ? window : nullptr;
}

} // namespace

CMessageBox::CMessageBox(MWin* parent) : classEditFieldWin(parent)
{
    SetName("MessageBox");
    SetLayoutName("screens\\MessageBox.kvpack");
    SetUsesLayout(1);
    if (!g_box) g_box = this;
}

CMessageBox::~CMessageBox()
{
    ReleaseSource();
    if (g_box == this) g_box = nullptr;
}

CMessageBox* FindMessageBox() { return g_box; }

void CMessageBox::SetBlockedQuery(bool (*query)()) { MainScreenBlockedHook() = query; }

void CMessageBox::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;   // no layout yet: initialised once it loads
    // The names are tied to their indexes before CreateControls, and GetControl can fetch the
    // buttons only after it.
    SetControlName("Background", kBackground);
    SetControlName("CloseBtn", kCloseBtn);
    SetControlName("WindowTitle", kWindowTitle);
    SetControlName("IconPictureBox", kIconPictureBox);
    SetControlName("DialogueTitle", kDialogueTitle);
    SetControlName("NoBtn", kNoBtn);
    SetControlName("YesBtn", kYesBtn);
    CreateControls();
    m_yes = GetControl(kYesBtn);
    m_no = GetControl(kNoBtn);
    classEditFieldWin::Initialize();
}

// Packs the question into a CMessageBoxData and queues it as a popup; the texts reach the controls
// later, in ReceiveMessageData. The question is dropped without an answer when the main screen is
// blocked or there is no popup manager.
void CMessageBox::Ask(MWin* owner, const char* text, const char* title, uint32_t buttons, int32_t icon, int32_t first,
                      int32_t second)
{
    if (IsMainScreenBlocked()) return;
    CBXPopupManager* popups = GetPopupManager();
    if (!popups) return;
    auto* data = new CMessageBoxData;
    data->AddRef();
    data->ownerWindow = owner;
    data->ownerId = owner ? owner->GetId() : 0;
    data->first = first;
    data->second = second;
    data->SetMessage(text);
    data->SetTitle(title);
    data->icon = icon;
    data->SetButtonSet(buttons == kOk ? 1 : 2);
    // kOk gives set 1; kOkCancel gives set 2 with variant 0; any other value gives set 2 with
    // variant 1, the Yes/No texts.
    data->secondButtonVariant = buttons == kOk || buttons == kOkCancel ? 0 : 1;
    PopupRequest request = PopupRequest::InitWithKind(kPopupKind);
    request.SetData(data);
    popups->QueueNext(request);
    // Gives up the reference taken above, so data must not be used here after the request is
    // queued.
    data->Release();
}

// Has no asker, so the answer goes to the box's parent, with command and value1 as its two
// parameters. Without a box the message is lost.
void CMessageBox::QueueMessage(HWND, const char* text, const char* caption, uint32_t buttons, uint32_t command,
                               uint32_t value1, uint32_t)
{
    if (CMessageBox* box = FindMessageBox())
        box->Ask(nullptr, text, caption, buttons, buttons == kOk ? 1 : 2, static_cast<int32_t>(command),
                 static_cast<int32_t>(value1));
}

bool CMessageBox::ShowFor(CMessageData* data)
{
    if (!IsReady()) {
        LoadLayout();
        if (!IsReady()) return false;
    }
    // ReceiveMessageData consumes one reference, so one is added for it here. Taking it first also
    // keeps data alive if it is the very source that ReleaseSource is about to drop.
    if (data) data->AddRef();
    ReceiveMessageData(data);
    Show();
    BringToFront(1);
    // Screens the popup table shows while the box is open come to the front themselves; the box
    // goes back above them at the next frame.
    StartFrameUpdates();
    return true;
}

void CMessageBox::KeepInFront()
{
    MWin* parent = GetParent();
    const unsigned count = parent ? parent->GetChildCount() : 0;
    // The last child is the front one. Testing count first keeps the unsigned count - 1 from
    // wrapping at zero.
    if (count > 0 && parent->GetChild(count - 1) != this) BringToFront(1);
}

void CMessageBox::ReleaseSource()
{
    if (CMessageData* source = m_source) {
        // Cleared before Release, so a nested call finds nothing to release twice. The source gets
        // no answer on this path.
        m_source = nullptr;
        source->Release();
    }
}

void CMessageBox::ReceiveMessageData(CMessageData* data)
{
    if (!IsInitialized()) Initialize();
    ReleaseSource();
    if (!data) return;
    auto* box = dynamic_cast<CMessageBoxData*>(data);
    if (!box) {
        m_source = data;   // the payload's reference becomes ours
        return;
    }
    m_owner = box->ownerWindow;
    m_ownerId = box->ownerId;
    m_first = box->first;
    m_second = box->second;
    ShowTexts(box->message.c_str(), box->GetTitle().c_str(), box->icon);
    // SetButtons ignores sets other than 1 and 2; this gives the No button a defined state even
    // then.
    SetControlVisible(kNoBtn, 0, 0);
    SetButtons(box->GetButtonSet(), box->secondButtonVariant != 0);
    box->Release();
}

// Changes only texts, icon and buttons; the asker, its two parameters and any held source stay, so
// the answer still goes where it would have gone.
void CMessageBox::SetContent(const char* text, const char* title, uint32_t buttons, int32_t icon)
{
    if (!IsInitialized()) Initialize();
    ShowTexts(text, title, icon);
    SetButtons(buttons == kOk ? 1 : 2, buttons != kOk && buttons != kOkCancel);
}

void CMessageBox::ShowTexts(const char* text, const char* title, int32_t icon)
{
    m_text = text ? text : "";
    m_title = title ? title : "";
    SetControlText(kDialogueTitle, m_text.c_str());
    SetControlText(kWindowTitle, m_title.c_str());
    m_iconState = IconState(icon);
    if (MWin* picture = GetControl(kIconPictureBox)) picture->SetNodeState(m_iconState);
}

void CMessageBox::SetButtons(int32_t set, bool yesNo)
{
    if (set == 1) {
        SetControlVisible(kNoBtn, 1, 0);
        SetControlText(kYesBtn, ButtonText("OK"));
    } else if (set == 2) {
        SetControlVisible(kNoBtn, 0, 0);
        SetControlText(kNoBtn, ButtonText(yesNo ? "NO" : "CANCEL"));
        SetControlText(kYesBtn, ButtonText(yesNo ? "YES" : "OK"));
    }
}

void CMessageBox::AnswerYes()
{
    // An asker that has since closed yields null and the answer is dropped; the parent is used
    // only when no asker was given.
    MWin* target = m_owner ? StillThere(m_owner, m_ownerId) : GetParent();
    // Forgotten before sending, so an asker set while the message is handled is not wiped
    // afterwards.
    m_owner = nullptr;
    if (target) MWin::SendMessage(target, MWinMsg::Word(kAnswerYes, GetId()), static_cast<WPARAM>(m_first), m_second);
}

void CMessageBox::AnswerNo()
{
    MWin* target = m_owner ? StillThere(m_owner, m_ownerId) : GetParent();
    m_owner = nullptr;
    if (target) MWin::SendMessage(target, MWinMsg::Word(kAnswerNo, GetId()), static_cast<WPARAM>(m_first), m_second);
}

int32_t CMessageBox::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    (void)sender;
    (void)first;
    (void)second;
    if (MWinMsg::CodeOf(codeWord) == MWinMsg::FrameUpdate) {
        KeepInFront();
        return 1;
    }
    if (MWinMsg::CodeOf(codeWord) != MWinMsg::ButtonClicked) return 0;
    const uint32_t index = codeWord & 0xFFFF;
    const bool yes = index == kYesBtn;
    // The close button counts as No; clicks on other controls are left unhandled.
    if (!yes && index != kCloseBtn && index != kNoBtn) return 0;
    // A held source takes precedence over the asker and gets 2 for Yes or 1 for No. The member is
    // emptied first, so the reference is released once, here, after the answer.
    if (CMessageData* source = m_source) {
        m_source = nullptr;
        source->Answer(0, yes ? 2 : 1);
        source->Release();
    } else if (yes) {
        AnswerYes();
    } else {
        AnswerNo();
    }
    StopFrameUpdates();
    Hide(1);
    return 1;
}
