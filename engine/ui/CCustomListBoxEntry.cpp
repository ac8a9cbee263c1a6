// Rows of custom lists: their marks, their look through the background, and their mouse handling.
#include "engine/ui/CCustomListBoxEntry.h"

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/classEFFrame.h"

// Takes the mouse events its list hands over, offers them first to the windows inside the row and
// turns what is left into selection changes and notifications on the owning list. The constructor
// ties the row to a parent, while the owner is set separately through SetOwner, so the two links
// may name different lists. Both have to be undone before either side goes: the destructor does it
// from the row's side and ForgetList from the list's side.
CCustomListBoxEntry::CCustomListBoxEntry(MWin* parent) : classEditFieldWin(parent)
{
    // The parent is kept, but the row is not one of its children; a list parent keeps track of
    // it so that the row never names a list that has gone.
    if (parent) parent->RemoveChild(this);
    if (auto* list = dynamic_cast<CCustomListBox*>(parent)) list->AdoptRow(this);
    SetName("Custom ListBox Entry");
    SetType(kType);
}

CCustomListBoxEntry::~CCustomListBoxEntry()
{
    // The owner is cleared before the call, so whatever looks at the row during the removal finds
    // it already detached.
    if (m_owner) {
        CCustomListBox* owner = m_owner;
        m_owner = nullptr;
        owner->RemoveEntry(this);
    }
    if (auto* list = dynamic_cast<CCustomListBox*>(m_parent)) list->ForgetRow(this);
    m_parent = nullptr;   // not among the parent's children
}

void CCustomListBoxEntry::ForgetList(CCustomListBox* list)
{
    // Owner and parent are compared separately, because either may be this list without the other.
    // The message target is dropped together with the parent.
    if (m_owner == list) m_owner = nullptr;
    if (m_parent == list) {
        m_parent = nullptr;
        m_messageTarget = nullptr;
    }
}

size_t CCustomListBoxEntry::CreateControls()
{
    if (m_records && !m_records->empty()) {
        const UiObjectRecord& first = m_records->front();
        // A record with a zero or negative side leaves the row's present size alone.
        if (first.width > 0 && first.height > 0)
            SetSize(static_cast<int16_t>(first.width), static_cast<int16_t>(first.height));
    }
    return classEditFieldWin::CreateControls();
}

void CCustomListBoxEntry::SetNodeState(uint32_t state)
{
    // The state goes to the background in place of the row's own node, which gets it only when the
    // row has no child.
    if (MWin* background = GetChild(0)) background->SetNodeState(state);
    else MWin::SetNodeState(state);
    SetDirty();
}

int32_t CCustomListBoxEntry::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    // The low word must be the row's own id, so focus changes of windows inside the row do not
    // touch the hover state. Losing focus resets only the look.
    if (m_owner && m_owner->IsHoverTracking() && (codeWord & 0xFFFF) == GetId()) {
        if (code == MWinMsg::FocusGained) m_owner->SetHoverEntry(this);
        else if (code == MWinMsg::FocusLost) SetNodeState(1);
    }
    return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
}

int32_t CCustomListBoxEntry::HandleMouse(uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    const bool mouse = IsMouseCode(code) || code == ToolTipQuery;
    if (mouse) {
        const POINT local = UnpackPoint(second);
        // The hit test works in screen coordinates, while the list passes the point relative to
        // the row.
        const POINT screen = LocalToScreen(local.x, local.y);
        MWin* hit = FindWindowAt(screen);
        // The walk runs from the innermost window hit up to the row, leaving the row out. With no
        // hit it ends at once and the row handles the event itself.
        for (MWin* w = hit; w && w != this; w = w->GetParent()) {
            // Frames and plain windows only hand their input to the row.
            if ((w->GetFlags() & MWinFlag::PassThrough) || !HasCallback(w) || dynamic_cast<classEFFrame*>(w)) continue;
            const POINT inner = w->ScreenToLocal(screen.x, screen.y);
            const LRESULT answer = SendMessage(w, Word(code, w->GetId()), first, PackPoint(inner.x, inner.y));
            // The first window asked about a tooltip settles the matter, even with 0; for other
            // codes a 0 passes the event on to the next window outwards.
            if (code == ToolTipQuery) return static_cast<int32_t>(answer);
            if (answer) return 1;
        }
    } else if (const int32_t answer = classEditFieldWin::HandleEvent(this, codeWord, first, second)) {
        return answer;
    }
    if (!m_owner) return 0;
    // Only the two key bits go on to the list: 0xC001 becomes 0xC000, shift and ctrl together.
    const uint32_t modifiers = static_cast<uint32_t>(first) & (CustomListMsg::ShiftKey | CustomListMsg::CtrlKey);
    switch (code) {
    case MouseMove:
        if (m_owner->IsHoverTracking()) {
            SetFocus(this);
            m_owner->SetHoverEntry(this);
        }
        return 1;
    case LeftClick:
        if (m_owner->GetStyle() & CCustomListBox::kToggle) {
            if (m_selected) m_owner->DeselectEntry(this);
            else m_owner->SelectEntry(this, 1);
        } else if (!m_selected || (m_owner->GetStyle() & CCustomListBox::kReselect)) {
            m_owner->SelectEntry(this, 1);
        }
        // Sent after the selection has been updated, and also when the click left it unchanged.
        m_owner->HandleEvent(Word(CustomListMsg::Clicked, GetId()), modifiers, reinterpret_cast<LPARAM>(this));
        return 1;
    case LeftDoubleClick:
        m_owner->HandleEvent(Word(CustomListMsg::DoubleClicked, GetId()), modifiers, reinterpret_cast<LPARAM>(this));
        return 1;
    case RightClick:
        m_owner->HandleEvent(Word(CustomListMsg::RightClicked, GetId()), modifiers, reinterpret_cast<LPARAM>(this));
        return 1;
    case LeftDown:
    case LeftUp:
        return 1;
    default:
        return 0;
    }
}

void CCustomListBoxEntry::NotifySelected()
{
    MWin* list = m_owner;
    MWin* target = list ? list->GetParent() : nullptr;
    if (!target) return;
    // The id passes through uint32_t so that -1 arrives as 0xFFFFFFFF and is not sign-extended in
    // a 64-bit WPARAM.
    CallOwnCallback(target, MWinMsg::Word(CustomListMsg::Selected, GetId()), static_cast<WPARAM>(static_cast<uint32_t>(m_entryId)),
                    reinterpret_cast<LPARAM>(this));
}
