// The combo box: its parts, items and selection, opening and closing, the wheel, Escape and
// the type-ahead.
#include "engine/ui/CSimpleComboBox.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/ui/ListBox.h"
#include "engine/ui/PushButton.h"

namespace {
// The item's text against the prefix over the prefix's length, without regard to case.
int ComparePrefix(const char* text, const std::string& prefix)
{
    for (size_t i = 0; i < prefix.size(); ++i) {
        // The cast keeps characters above 0x7F from reaching tolower as negative numbers, for
        // which its result is undefined.
        const int a = std::tolower(static_cast<unsigned char>(text[i]));
        const int b = std::tolower(static_cast<unsigned char>(prefix[i]));
        // An item text shorter than the prefix stops here: its ending zero differs from the prefix
        // character, so nothing beyond it is read. "Ab" against "abc" gives 0 - 99, which sorts
        // the item before the prefix.
        if (a != b) return a - b;
        if (a == 0) return 0;
    }
    return 0;
}

// Gives the smallest rectangle around both: {10, 10, 50, 30} and {10, 30, 50, 90} make {10, 10,
// 50, 90}. An empty rectangle is not skipped, so one at 0, 0 pulls the result to the origin.
RECT Unite(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}
}   // namespace

CSimpleComboBox::CSimpleComboBox(MWin* parent, uint16_t id) : MWin(parent)
{
    m_name = "SimpleComboBox";
    m_callback = Callback;
    m_id = id;
    m_acceptsWheel = 1;
}

CSimpleComboBox::~CSimpleComboBox() = default;

// Overwrites all three, nulls included; a part left null is looked for among the children when
// Initialize runs.
void CSimpleComboBox::SetParts(ListBox* list, MWin* text, PushButton* button)
{
    m_list = list;
    m_textWindow = text;
    m_button = button;
}

void CSimpleComboBox::Initialize()
{
    for (MWin* child : SnapshotChildren()) {
        // A part set beforehand is kept, and of several children with the same type the first
        // wins. The type number is what the cast relies on.
        if (!m_list && child->GetType() == kListType) m_list = static_cast<ListBox*>(child);
        if (!m_textWindow && child->GetType() == kTextType) m_textWindow = child;
        if (!m_button && child->GetType() == kButtonType) m_button = static_cast<PushButton*>(child);
    }
    m_initialised = 1;
    UpdateBounds();
}

int32_t CSimpleComboBox::AddItem(const char* text, int32_t value, uint32_t insertFlags)
{
    if (!m_initialised) Initialize();
    if (!m_list || !text || !*text) return 0;
    // -1 asks for the count before the insertion: with two items in the list the new one gets the
    // value 2.
    if (value == -1) value = m_list->GetItemCount();
    m_list->AddItem(text, value, insertFlags, 0, 0);
    return 1;
}

void CSimpleComboBox::ClearItems()
{
    if (!m_initialised) Initialize();
    if (m_list) m_list->Clear();
    if (m_textWindow) m_textWindow->SetText(nullptr);
}

void CSimpleComboBox::ShowSelectedText()
{
    if (m_textWindow && m_list) m_textWindow->SetText(m_list->GetSelectedText());
}

void CSimpleComboBox::NotifyParentOfSelection()
{
    // Needs a list; the callers have already returned without one. The value goes through uint32_t
    // so that -1 arrives as 0xFFFFFFFF and is not sign-extended in a 64-bit WPARAM.
    NotifyParent(this, MWinMsg::Word(ComboBoxMsg::SelectionChanged, m_id),
                 static_cast<WPARAM>(static_cast<uint32_t>(m_list->GetSelectedValue())), 0);
}

void CSimpleComboBox::SelectValue(int32_t value, int32_t notify)
{
    if (!m_initialised) Initialize();
    if (!m_list) return;
    m_list->SelectByValue(value, 0);
    // The label is filled from the list's selection, not from the argument, so it follows whatever
    // the list made of the value.
    ShowSelectedText();
    if (notify) NotifyParentOfSelection();
}

void CSimpleComboBox::SelectText(const char* text, int32_t notify)
{
    if (!m_initialised) Initialize();
    if (!m_list) return;
    m_list->SelectByText(text, 0);
    ShowSelectedText();
    if (notify) NotifyParentOfSelection();
}

void CSimpleComboBox::SelectCurrent(int32_t notify)
{
    if (!m_initialised) Initialize();
    if (!m_list) return;
    m_list->SelectFirst(1);
    ShowSelectedText();
    if (notify) NotifyParentOfSelection();
}

const char* CSimpleComboBox::GetSelectedItem() { return m_list ? m_list->GetSelectedText() : nullptr; }
int32_t CSimpleComboBox::GetSelectedValue() { return m_list ? m_list->GetSelectedValue() : -1; }
int32_t CSimpleComboBox::GetItemCount() { return m_list ? m_list->GetItemCount() : 0; }

// Switches between closed (0) and open (1) and picks the matching bounds, which UpdateBounds works
// out; that is why Initialize has to come first. Both modes drop the typed prefix, so a new search
// starts with each opening. Any other number is stored and changes nothing else.
void CSimpleComboBox::SetMode(int32_t mode)
{
    if (!m_initialised) Initialize();
    m_mode = mode;
    if (mode == 0) {
        if (m_list) m_list->Hide(0);
        m_prefix.clear();
        m_boundsRect = m_closedBounds;
    } else if (mode == 1) {
        if (m_list) {
            m_list->BringToFront(1);
            m_list->Show();
        }
        m_prefix.clear();
        m_boundsRect = m_openBounds;
    }
}

int32_t CSimpleComboBox::HitTest(int32_t x, int32_t y)
{
    if (m_closed) return 0;
    // Fresh bounds: open, the list below counts; closed, only the combo box's own rectangle (a
    // hidden list takes no clicks from the windows under it).
    RECT bounds = GetRect();
    if (m_mode == 1)
        for (MWin* child : SnapshotChildren()) bounds = Unite(bounds, child->GetBounds());
    // The right and bottom edges lie outside: a box from 0 to 100 takes x from 0 to 99.
    return x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom ? 1 : 0;
}

void CSimpleComboBox::UpdateBounds()
{
    MWin::UpdateBounds();
    m_closedBounds = GetRect();
    m_openBounds = m_closedBounds;
    for (MWin* child : SnapshotChildren()) m_openBounds = Unite(m_openBounds, child->GetBounds());
    // Written after the base has run, so the rectangle chosen here is the one that stays.
    m_boundsRect = m_mode == 1 ? m_openBounds : m_closedBounds;
}

void CSimpleComboBox::SetDisabled(int32_t disabled, int32_t dim)
{
    MWin::SetDisabled(disabled, dim);
    if (m_list) m_list->SetDisabled(disabled, dim);
    if (m_textWindow) m_textWindow->SetDisabled(disabled, dim);
    if (m_button) {
        if (disabled)
            m_button->Hide(0);
        else
            m_button->Show();
    }
}

void CSimpleComboBox::BringToFront(int32_t on)
{
    MWin::BringToFront(on);
    if (m_list) m_list->BringToFront(on);
}

// Collects the type-ahead prefix. Delete and Backspace both take off its last character; letters,
// digits and the minus sign are added, with the 0x80 test keeping isalnum within its valid range.
// Other keys leave the prefix alone, yet a prefix that is not empty is searched for again.
void CSimpleComboBox::TypeKey(uint32_t key)
{
    if (key == MWinKey::Delete || key == MWinKey::Backspace) {
        if (!m_prefix.empty()) m_prefix.pop_back();
    } else if (key < 0x80 && (std::isalnum(static_cast<int>(key)) || key == '-')) {
        m_prefix.push_back(static_cast<char>(key));
    }
    if (!m_prefix.empty()) TypeAhead();
}

// Walks from the selected item towards the prefix, which relies on the items being sorted by text
// without regard to case. With Ash, Birch, Cedar and Elm, Birch selected and "d" typed, Birch
// sorts before "d", so the walk goes forward past Cedar and takes Elm, the first item not before
// the prefix, after 2 steps. Without an item to stop at, the selection stays.
void CSimpleComboBox::TypeAhead()
{
    if (!m_list || m_list->GetItemCount() == 0 || m_prefix.empty()) return;
    ListItem* start = m_list->GetSelectedItem();
    if (!start) {
        m_list->SelectFirst(1);
        start = m_list->GetSelectedItem();
        if (!start) return;
    }
    const int order = ComparePrefix(start->Text(), m_prefix);
    ListItem* reached = nullptr;
    int32_t top = m_list->GetTopIndex();
    int32_t steps = 0;
    // A start item that already matches is kept, even if an earlier one matches as well.
    if (order == 0) {
        reached = start;
    } else if (order > 0) {
        // The prefix sorts before the start item: back until an item that does not sort after it.
        for (ListItem* i = start->previous; i; i = i->previous) {
            ++steps;
            if (ComparePrefix(i->Text(), m_prefix) <= 0) {
                reached = i;
                break;
            }
        }
        // The view moves by as many lines as the walk took, so the reached item appears on the
        // start item's line unless a limit cuts the move short.
        top = std::max(0, top - steps);
    } else {
        for (ListItem* i = start->next; i; i = i->next) {
            ++steps;
            if (ComparePrefix(i->Text(), m_prefix) >= 0) {
                reached = i;
                break;
            }
        }
        top += steps;
        if (top > m_list->GetItemCount()) top = m_list->GetItemCount() - m_list->GetVisibleLines();
    }
    // The last-page calculation is negative when the items do not fill the list: 3 items on 5
    // lines give -2, which becomes 0.
    m_list->SetTop(std::max(0, top));
    if (reached) m_list->SetCurrentByValue(reached->value, 1);
}

int32_t CSimpleComboBox::Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    return window ? static_cast<CSimpleComboBox*>(window)->HandleEvent(codeWord, first, second) : 0;
}

int32_t CSimpleComboBox::HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    if (m_disabled) return 1;
    // Codes outside this range leave before the lazy Initialize, so they cannot set off the search
    // for parts.
    if (code < Wheel || code > 0x8036) return 0;
    if (!m_initialised) Initialize();
    switch (code) {
    case Wheel: {
        if (!m_list) return 0;
        if (m_mode == 1) return CallOwnCallback(m_list, Word(Wheel, m_list->GetId()), first, second);
        if (m_list->GetItemCount() < 1) return 1;
        const POINT at = UnpackPoint(second);
        if (m_textWindow && at.y >= m_textWindow->GetY() + m_textWindow->GetHeight()) return 0;
        const int32_t position = m_list->GetSelectedPosition();
        if (position < 0) return 1;
        // The high word is a signed distance: 0x0078 is 120, and 0xFF88 becomes -120 through the
        // cast.
        const auto delta = static_cast<int16_t>((first >> 16) & 0xFFFF);
        if (delta >= 120) {
            if (position + 1 < m_list->GetItemCount()) m_list->SelectIndex(position + 1, 1);
        } else if (position > 0) {
            m_list->SelectIndex(position - 1, 1);
        }
        return 1;
    }
    case ButtonClicked:
    case 0x8036: SetMode(m_mode == 0 ? 1 : 0); return 1;
    case 0x802F: {
        auto* item = reinterpret_cast<ListItem*>(second);
        m_chosen = static_cast<int32_t>(first);
        if (m_textWindow) m_textWindow->SetText(item ? item->Text() : nullptr);
        // Closed before the report, so a target that reacts to it finds the box in mode 0 and its
        // own SetMode call is not undone afterwards.
        SetMode(0);
        CallTargetCallback(this, Word(ComboBoxMsg::SelectionChanged, m_id),
                           static_cast<WPARAM>(static_cast<uint32_t>(m_list ? m_list->GetSelectedValue() : -1)), 0);
        return 1;
    }
    case KeyDown: {
        const auto key = static_cast<uint32_t>(first & MWinKey::NumberMask);
        if (key == MWinKey::Escape) {
            // Closing also empties the typed prefix, through SetMode.
            SetMode(0);
            return 0;
        }
        if (key == MWinKey::Enter) return 0;
        TypeKey(key);
        return 0;
    }
    default: return 0;
    }
}
