// The custom list: rows added, removed, selected, filtered, sorted, scrolled and laid out.
#include "engine/ui/CCustomListBox.h"

#include <algorithm>

#include "engine/render/CDrawManagerNode.h"
#include "engine/ui/CListBoxNode.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Slider.h"

// Keeps a scrolling list of entry windows and reports its events to the target callback. m_entries
// holds the entries in order and m_filtered the subset chosen by m_filter; ShownEntries picks
// between them for layout, scrolling and hit tests. Adding, removing, filtering and sorting lead
// to UpdateScrollRange, which finds the furthest top row, sets up the scroll bar and calls
// LayoutEntries to place the rows and mark the list dirty. BuildDrawTree then rebuilds the node,
// while HandleEvent passes mouse input to rows and turns scroll bar changes into a new layout.
CCustomListBox::CCustomListBox(MWin* parent, uint16_t id) : MWin(parent)
{
    m_id = id;
    m_name = "Custom ListBox";
    m_callback = Callback;
    m_acceptsWheel = 1;
}

CCustomListBox::~CCustomListBox()
{
    m_scrollBar = nullptr;   // a child: deleted with the children
    std::deque<CCustomListBoxEntry*> entries;
    // The list is emptied before the first delete, so code reached from an entry's destructor
    // finds no half-destroyed entries in it.
    entries.swap(m_entries);
    m_filtered.clear();
    m_selected = m_hover = nullptr;
    for (CCustomListBoxEntry* entry : entries) {
        if (m_ownsEntries && entry->GetOwner() == this) delete entry;
        else entry->ForgetList(this);
    }
    // Rows that outlive their list stop naming it.
    std::vector<CCustomListBoxEntry*> rows;
    // Taken only after the entries are deleted: a deleted row must have left m_rows through
    // ForgetRow by now, or the loop below would call into freed memory.
    rows.swap(m_rows);
    for (CCustomListBoxEntry* row : rows) row->ForgetList(this);
    DeleteAllChildren();
}

void CCustomListBox::AdoptRow(CCustomListBoxEntry* row)
{
    // m_rows is separate from m_entries and holds each row once; the destructor uses it to reach
    // rows that still name this list.
    if (row && std::find(m_rows.begin(), m_rows.end(), row) == m_rows.end()) m_rows.push_back(row);
}

void CCustomListBox::ForgetRow(CCustomListBoxEntry* row)
{
    m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), row), m_rows.end());
}

// Nothing is moved here; the new origin takes effect at the next UpdateScrollRange or
// LayoutEntries.
void CCustomListBox::SetStart(int32_t x, int32_t y)
{
    m_startX = x;
    m_startY = y;
}

void CCustomListBox::SetEntryHeight(int32_t pixels)
{
    if (pixels <= 0) return;
    m_rowSize = pixels;
    SetRowSize(pixels);
}

// Returns a copy, so callers can go on iterating while the list itself changes.
std::vector<CCustomListBoxEntry*> CCustomListBox::ShownEntries() const
{
    if (m_filter) return m_filtered;
    return {m_entries.begin(), m_entries.end()};
}

// ---- adding and removing ----

int32_t CCustomListBox::AddEntry(CCustomListBoxEntry* entry, int32_t group, int32_t relayout)
{
    if (!entry) return m_count;
    entry->SetGroup(group);
    // The first entry sets the row size for the list, from which SetRowSize derives the rows per
    // page. Later entries may have other lengths, and the layout measures each one.
    if (m_entries.empty()) {
        m_rowSize = EntryLength(entry);
        SetRowSize(m_rowSize);
    }
    m_entries.push_back(entry);
    ++m_count;
    entry->SetOwner(this);
    entry->SetSelected(0);
    if (m_filter && group == m_filter) m_filtered.push_back(entry);
    // A caller adding many entries can pass 0 here and let the last call do the layout.
    if (relayout) UpdateScrollRange();
    return m_count;
}

void CCustomListBox::AddEntries(const std::vector<CCustomListBoxEntry*>& entries, int32_t count, int32_t clearFirst)
{
    if (clearFirst) Clear();
    // A negative count becomes 0 and a large one stops at the vector's end: 5 entries with count 8
    // add 5, with count -1 none.
    const size_t n = std::min(entries.size(), static_cast<size_t>(std::max(count, 0)));
    for (size_t i = 0; i < n; ++i) {
        CCustomListBoxEntry* entry = entries[i];
        if (!entry) continue;
        if (m_entries.empty()) {
            m_rowSize = EntryLength(entry);
            SetRowSize(m_rowSize);
        }
        m_entries.push_back(entry);
        ++m_count;
        entry->SetOwner(this);
        entry->SetSelected(0);
        // Unlike AddEntry, this keeps the group the entry already has.
        if (m_filter && entry->GetGroup() == m_filter) m_filtered.push_back(entry);
    }
    UpdateScrollRange();
}

// Drops every pointer the list keeps to the entry in its selection, hover and entry lists, and the
// focus, but neither deletes it nor lays out again. RemoveEntry must call it before the entry is
// destroyed.
void CCustomListBox::Forget(CCustomListBoxEntry* entry)
{
    if (m_selected == entry) m_selected = nullptr;
    if (m_hover == entry) m_hover = nullptr;
    if (GetFocus() == entry) KillFocus();
    m_filtered.erase(std::remove(m_filtered.begin(), m_filtered.end(), entry), m_filtered.end());
    const auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    if (it != m_entries.end()) {
        m_entries.erase(it);
        --m_count;
    }
}

void CCustomListBox::Destroy(CCustomListBoxEntry* entry)
{
    // Clearing the owner first means the entry no longer names this list while its destructor
    // runs.
    entry->SetOwner(nullptr);
    delete entry;
}

void CCustomListBox::RemoveEntry(CCustomListBoxEntry* entry)
{
    // The pointer is only compared until it is found in the list, so an entry that is not here is
    // never dereferenced.
    if (!entry || std::find(m_entries.begin(), m_entries.end(), entry) == m_entries.end()) return;
    Forget(entry);
    // Deletion needs both conditions: the list owns its entries and this entry still names it as
    // owner. Otherwise the entry lives on without an owner.
    if (m_ownsEntries && entry->GetOwner() == this) Destroy(entry);
    else entry->SetOwner(nullptr);
    UpdateScrollRange();
}

void CCustomListBox::RemoveEntryById(int32_t entryId) { RemoveEntry(FindEntryById(entryId)); }

HRESULT CCustomListBox::RemoveEntryAt(int32_t index)
{
    // The index counts all entries in m_entries, including those a filter leaves out.
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return E_FAIL;
    RemoveEntry(m_entries[static_cast<size_t>(index)]);
    return 0;
}

void CCustomListBox::Clear()
{
    std::deque<CCustomListBoxEntry*> entries;
    entries.swap(m_entries);
    for (CCustomListBoxEntry* entry : entries) {
        if (GetFocus() == entry) KillFocus();
        if (m_ownsEntries) {
            Destroy(entry);
        } else {
            entry->SetOwner(nullptr);
            entry->SetSelected(0);
            entry->SetHovered(0);
            entry->SetNodeState(1);
        }
    }
    m_topIndex = 0;
    m_count = 0;
    // The filter goes along with the entries, so entries added after a Clear are shown whatever
    // their group until SetFilter is called again.
    m_filter = 0;
    m_includeUngrouped = 0;
    m_filtered.clear();
    if (m_scrollBar) m_scrollBar->SetValue(0);
    m_selected = m_hover = nullptr;
    UpdateScrollRange();
}

// ---- selection ----

void CCustomListBox::SelectEntry(CCustomListBoxEntry* entry, int32_t notify)
{
    const bool multi = (m_style & kMultiSelect) != 0;
    // In a single-select list the previous row gives way here, also when entry is null. In a
    // multi-select list it stays selected, m_selected simply names the latest row, and a null
    // entry clears all of them below.
    if (m_selected && m_selected != entry && !multi) {
        m_selected->SetSelected(0);
        m_selected->SetNodeState(1);
    }
    if (entry) {
        m_selected = entry;
        entry->SetSelected(1);
        entry->SetNodeState(2);
    } else if (multi) {
        for (CCustomListBoxEntry* e : m_entries) {
            if (e == m_selected || e->IsSelected()) {
                e->SetSelected(0);
                e->SetNodeState(1);
            }
        }
        m_selected = nullptr;
    } else if (m_selected) {
        m_selected = nullptr;
    }
    if (m_selected && notify) m_selected->NotifySelected();
}

void CCustomListBox::DeselectEntry(CCustomListBoxEntry* entry)
{
    if (!entry) return;
    entry->SetSelected(0);
    entry->SetNodeState(1);
    if (entry != m_selected) return;
    m_selected = nullptr;
    // Other rows may still be selected, so m_selected moves to the first of them in list order.
    // With rows 1, 4 and 6 selected and 4 the current one, deselecting 4 makes row 1 current.
    if (m_style & kMultiSelect)
        for (CCustomListBoxEntry* e : m_entries)
            if (e->IsSelected()) {
                m_selected = e;
                break;
            }
}

int32_t CCustomListBox::SelectFirst()
{
    if (m_entries.empty()) return 0;
    ClearSelection();
    CCustomListBoxEntry* first = nullptr;
    // Under a filter the first shown entry counts, not the first in the list; when the filter
    // matches nothing the result is 0.
    if (m_filter) first = m_filtered.empty() ? nullptr : m_filtered.front();
    else first = m_entries.front();
    if (first) SelectEntry(first, 1);
    return m_selected ? 1 : 0;
}

int32_t CCustomListBox::SelectById(int32_t entryId, int32_t notify)
{
    CCustomListBoxEntry* entry = FindEntryById(entryId);
    if (!entry) return 0;
    SelectEntry(entry, notify);
    return 1;
}

void CCustomListBox::ClearSelection()
{
    if (!m_selected) return;
    m_selected->SetSelected(0);
    m_selected->SetNodeState(1);
    m_selected = nullptr;
}

void CCustomListBox::SelectRange(uint16_t windowId)
{
    int32_t given = -1, anchor = -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (given < 0 && m_entries[i]->GetId() == windowId) given = static_cast<int32_t>(i);
        // The anchor is the first selected row in list order, not the one selected last.
        if (anchor < 0 && m_entries[i]->IsSelected()) anchor = static_cast<int32_t>(i);
    }
    if (given < 0) return;
    CCustomListBoxEntry* entry = m_entries[static_cast<size_t>(given)];
    // Without a selected row there is no range: the given row alone is selected, and RangeSelected
    // is not sent.
    if (anchor < 0) {
        m_selected = entry;
        entry->SetSelected(1);
        entry->SetNodeState(2);
        return;
    }
    // Walks from the given row towards the anchor and stops before it, as it is already selected.
    // With anchor 2 and given 5 the step is -1 and rows 5, 4 and 3 are marked; when both are equal
    // the loop does not run.
    const int32_t step = anchor >= given ? 1 : -1;
    for (int32_t i = given; i != anchor; i += step) {
        m_entries[static_cast<size_t>(i)]->SetSelected(1);
        m_entries[static_cast<size_t>(i)]->SetNodeState(2);
    }
    m_selected = entry;
    CallTargetCallback(this, MWinMsg::Word(CustomListMsg::RangeSelected, m_id), 0, reinterpret_cast<LPARAM>(entry));
}

void CCustomListBox::SetHoverEntry(CCustomListBoxEntry* entry)
{
    if (m_hover && m_hover != entry) {
        m_hover->SetHovered(0);
        // A selected row keeps its selected look while hovered and afterwards; only the hover flag
        // changes.
        if (!m_hover->IsSelected()) m_hover->SetNodeState(1);
    }
    m_hover = entry;
    if (entry) {
        entry->SetHovered(1);
        if (!entry->IsSelected()) entry->SetNodeState(3);
    }
}

// ---- finding ----

CCustomListBoxEntry* CCustomListBox::FindEntryById(int32_t entryId)
{
    for (CCustomListBoxEntry* entry : m_entries)
        if (entry->GetEntryId() == entryId) return entry;
    return nullptr;
}

int32_t CCustomListBox::IndexOfEntry(CCustomListBoxEntry* entry)
{
    const auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    return it == m_entries.end() ? -1 : static_cast<int32_t>(it - m_entries.begin());
}

MWin* CCustomListBox::FindWindowById(uint16_t id)
{
    // Matches window ids, not the entry ids FindEntryById uses, and the list's own children win
    // over an entry with the same id.
    if (MWin* child = FindById(id)) return child;
    for (CCustomListBoxEntry* entry : m_entries)
        if (entry->GetId() == id) return entry;
    return nullptr;
}

// ---- filtering, sorting, scrolling ----

int32_t CCustomListBox::SetFilter(int32_t group, int32_t includeUngrouped)
{
    if (group == m_filter) return m_maxTopIndex;
    m_filter = group;
    m_includeUngrouped = includeUngrouped;
    m_filtered.clear();
    // Group 0 means no filter: m_filtered stays empty and ShownEntries returns everything.
    if (group)
        for (CCustomListBoxEntry* entry : m_entries)
            if (entry->GetGroup() == group || (includeUngrouped && entry->GetGroup() == 0)) m_filtered.push_back(entry);
    m_topIndex = 0;
    UpdateScrollRange();
    return m_maxTopIndex;
}

void CCustomListBox::Sort(CompareFn compare, int32_t order)
{
    if (!compare || m_entries.size() < 2) return;
    auto less = [compare, order](CCustomListBoxEntry* a, CCustomListBoxEntry* b) {
        const int32_t c = compare(a, b);
        // Equal rows give false in both directions, as std::sort requires of its comparison. The
        // sort is not stable, so equal rows may change places.
        return order == 1 ? c < 0 : c > 0;
    };
    std::sort(m_entries.begin(), m_entries.end(), less);
    if (m_filter) std::sort(m_filtered.begin(), m_filtered.end(), less);
    UpdateScrollRange();
}

void CCustomListBox::ScrollToEntry(CCustomListBoxEntry* entry)
{
    if (!entry) return;
    const std::vector<CCustomListBoxEntry*> shown = ShownEntries();
    const auto it = std::find(shown.begin(), shown.end(), entry);
    if (it == shown.end()) return;
    const int32_t position = static_cast<int32_t>(it - shown.begin());
    // An unfiltered entry at or above the top row simply becomes the top row.
    if (!m_filter && position <= m_topIndex) {
        m_topIndex = position;
        UpdateScrollRange();
        return;
    }
    // Otherwise the entry is tried as the top row, and the space after it is filled first with the
    // rows that follow, then with rows before it, each of which moves the top up by one. With 100
    // pixels, a start of 0 and ten rows of 20, row 7 leaves 80; rows 8 and 9 take 40, rows 6 and 5
    // the rest, so the top becomes 5.
    m_topIndex = position;
    int32_t space = ListLength() - (m_horizontal ? m_startX : m_startY) - EntryLength(entry);
    for (size_t i = static_cast<size_t>(position) + 1; i < shown.size() && space > 0; ++i) {
        const int32_t length = EntryLength(shown[i]);
        if (length > space) break;
        space -= length;
    }
    for (int32_t i = position - 1; i >= 0 && space > 0; --i) {
        const int32_t length = EntryLength(shown[static_cast<size_t>(i)]);
        if (length > space) break;
        space -= length;
        --m_topIndex;
    }
    UpdateScrollRange();
}

void CCustomListBox::SetScrollBar(ScrollBar* bar)
{
    m_scrollBar = bar;
    // HandleEvent recognises the bar's messages by this id.
    if (bar) bar->SetId(kScrollBarId);
    UpdateScrollRange();
}

int32_t CCustomListBox::ScrollBy(int32_t rows)
{
    // Stays between 0 and the furthest top row: from top 3, scrolling by -5 gives 0.
    m_topIndex = std::clamp(m_topIndex + rows, 0, std::max(m_maxTopIndex, 0));
    LayoutEntries();
    return m_topIndex;
}

void CCustomListBox::SetRowSize(int32_t pixels)
{
    if (pixels <= 0) return;
    // Counts whole rows only: a length of 130 with rows of 40 gives 3. The check above keeps zero
    // out of the division.
    m_rowsPerPage = ListLength() / pixels;
}

void CCustomListBox::SetUpScrollBar()
{
    if (!m_scrollBar) return;
    if (m_maxTopIndex < 1) {
        m_topIndex = 0;
        m_scrollBar->Hide(0);
    } else {
        m_scrollBar->Show();
    }
    // Uses m_maxTopIndex and m_topIndex as they stand, so UpdateScrollRange must have settled both
    // before calling.
    m_scrollBar->SetRange(m_maxTopIndex, 0);
    m_scrollBar->SetValue(m_topIndex);
    if (Slider* slider = m_scrollBar->GetSlider()) {
        slider->SetPageStep(m_rowsPerPage);
        slider->SetLineStep(1);
    }
}

void CCustomListBox::UpdateScrollRange()
{
    const std::vector<CCustomListBoxEntry*> shown = ShownEntries();
    const int32_t available = ListLength() - (m_horizontal ? m_startX : m_startY);
    int32_t total = 0;
    size_t earliest = 0;
    m_maxTopIndex = 0;
    // Slides a window over the rows, dropping rows from its front whenever it grows too long; the
    // number dropped is the furthest top row. With 100 pixels available and five rows of 30, the
    // fourth and fifth rows each push one out, so the result is 2 and rows 2 to 4 fill the last
    // page.
    for (CCustomListBoxEntry* entry : shown) {
        total += EntryLength(entry);
        // Rows of other sizes may need more than one row taken off the top.
        while (total > available && earliest < shown.size()) {
            ++m_maxTopIndex;
            total -= EntryLength(shown[earliest++]);
        }
    }
    if (m_topIndex > m_maxTopIndex) m_topIndex = m_maxTopIndex;
    SetUpScrollBar();
    LayoutEntries();
}

void CCustomListBox::LayoutEntries()
{
    m_visibleCount = 0;
    int32_t x = m_startX, y = m_startY;
    int32_t remaining = m_horizontal ? m_width - m_startX : m_height - m_startY;
    const std::vector<CCustomListBoxEntry*> shown = ShownEntries();
    // Entries the filter leaves out are not drawn, but keep their own visibility.
    for (size_t i = 0; i < shown.size(); ++i) {
        CCustomListBoxEntry* entry = shown[i];
        const int32_t length = EntryLength(entry);
        if (static_cast<int32_t>(i) < m_topIndex || remaining <= 0) {
            // The qualified call runs MWin's own Hide, bypassing any override in the entry class.
            entry->MWin::Hide(0);
            continue;
        }
        if (length > remaining) {
            entry->MWin::Hide(0);
            // Once one row does not fit, the rest are hidden too, so a shorter row further down
            // cannot slip into the gap. With 100 pixels, rows of 40 and top 1, rows 1 and 2 land
            // at offsets 0 and 40 from the start, and row 3 closes the page.
            remaining = 0;
            continue;
        }
        entry->MWin::Show();
        entry->SetPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
        ++m_visibleCount;
        remaining -= length;
        if (m_horizontal) x += length;
        else y += length;
    }
    // Makes BuildDrawTree create and fill a new node, and stays set until then even if several
    // layouts follow each other.
    m_dirty = 1;
    Redraw();
}

// ---- look ----

void CCustomListBox::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
    MWin::SetColor(red, green, blue);
    if (!m_tintEntries) return;
    // Built with the list's own alpha so it compares with the entries' full colour; rows that
    // already match are left alone.
    const uint32_t colour = (m_color & 0xFF000000u) | (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue;
    for (CCustomListBoxEntry* entry : m_entries)
        if (entry->GetColor() != colour) entry->SetColor(red, green, blue);
}

void CCustomListBox::SetColorARGB(uint32_t argb)
{
    MWin::SetColorARGB(argb);
    if (!m_tintEntries) return;
    for (CCustomListBoxEntry* entry : m_entries)
        if (entry->GetColor() != argb) entry->SetColorARGB(argb);
}

void CCustomListBox::CreateNode()
{
    if (!m_initialised) Initialize();
    if (m_node) m_node->Release();
    m_node = new CListBoxNode;
    m_node->AddRef();
    m_node->SetName(m_name.c_str());
    // A new node is empty, so the flag must be set for BuildDrawTree to call FillNode on it.
    m_dirty = 1;
}

void CCustomListBox::BuildDrawTree(CDrawManagerNode* parentNode)
{
    if (m_closed || !parentNode || IsHiddenInTree()) return;
    if (m_fontTask) TakeDynamicFont();
    if (!m_node || m_dirty) CreateNode();
    CDrawManagerNode* drawNode = CreateDrawManagerNode(m_node);
    if (!drawNode) return;
    // Held until the end of the method, so the node outlives the building of entries and children
    // whatever happens to the parent's reference.
    drawNode->AddRef();
    parentNode->AddChild(drawNode);
    if (m_dirty) FillNode();
    if (m_filter) {
        for (CCustomListBoxEntry* entry : std::vector<CCustomListBoxEntry*>(m_filtered)) entry->BuildDrawTree(drawNode);
    } else {
        // Only the page laid out last is built: top 4 with 3 visible rows gives entries 4, 5 and
        // 6. The limits guard against a list that has shrunk since.
        const size_t end = std::min(m_entries.size(), static_cast<size_t>(std::max(m_topIndex + m_visibleCount, 0)));
        for (size_t i = static_cast<size_t>(std::max(m_topIndex, 0)); i < end; ++i) m_entries[i]->BuildDrawTree(drawNode);
    }
    // Children come after the entries, so they are added to the draw node behind them in order.
    for (MWin* child : SnapshotChildren()) child->BuildDrawTree(drawNode);
    drawNode->Release();
}

// ---- events ----

int32_t CCustomListBox::Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    return window ? static_cast<CCustomListBox*>(window)->HandleEvent(codeWord, first, second) : 0;
}

int32_t CCustomListBox::HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    const uint32_t low = codeWord & 0xFFFF;
    if ((code >= MouseMove && code <= 0x801E) || code == ToolTipQuery) {
        const POINT local = UnpackPoint(second);
        const POINT screen = LocalToScreen(local.x, local.y);
        // A point on the visible scroll bar is reported as handled before any row is tested.
        if (m_scrollBar && !m_scrollBar->IsHiddenInTree() && m_scrollBar->HitTest(screen.x, screen.y)) return 1;
        if (m_rowSize == 0 || m_entries.empty()) return 1;
        CCustomListBoxEntry* target = nullptr;
        for (CCustomListBoxEntry* entry : ShownEntries()) {
            // Rows outside the page were hidden by LayoutEntries and may still hold old positions,
            // so they must not take part in the hit test.
            if (entry->GetFlags() & MWinFlag::Hidden) continue;
            if (entry->HitTest(screen.x, screen.y)) {
                target = entry;
                break;
            }
        }
        if (target && !target->IsDisabled()) {
            // Each row expects the point in its own coordinates, hence the way from list to screen
            // to row.
            const POINT inEntry = target->ScreenToLocal(screen.x, screen.y);
            if (target->HandleMouse(Word(code, target->GetId()), first, PackPoint(inEntry.x, inEntry.y))) return 1;
        }
        if (code != Wheel) return 0;
        if (m_scrollBar) return static_cast<int32_t>(CallOwnCallback(m_scrollBar, Word(Wheel, m_scrollBar->GetId()), first, second));
        // The high word is the signed wheel delta, 120 per notch: +120 scrolls by -1, towards the
        // start, and -240 by 2. Smaller deltas truncate to 0.
        ScrollBy(-static_cast<int16_t>((first >> 16) & 0xFFFF) / 120);
        return 1;
    }
    switch (code) {
    case ValueChanged:
    case 0x8301:
        if (low != kScrollBarId) break;
        // Without a bar or its slider the list goes back to the first row.
        m_topIndex = m_scrollBar && m_scrollBar->GetSlider() ? TopIndexForBar(m_scrollBar->GetSlider()->GetValue()) : 0;
        LayoutEntries();
        CallTargetCallback(this, Word(CustomListMsg::Scrolled, m_id), 1, static_cast<LPARAM>(m_topIndex));
        return 0;
    case CustomListMsg::DoubleClicked:
    case CustomListMsg::RightClicked:
        return static_cast<int32_t>(CallTargetCallback(this, codeWord, first, second));
    case CustomListMsg::Selected:
        if (low == m_id) break;
        if ((first & CustomListMsg::ShiftKey) && (m_style & kMultiSelect)) SelectRange(static_cast<uint16_t>(low));
        else CallTargetCallback(this, Word(CustomListMsg::Selected, m_id), first, second);
        return 0;
    case CustomListMsg::Clicked:
        return 0;
    default:
        break;
    }
    // Codes in this range that were not answered above go to the target unchanged, still carrying
    // the sender's id.
    if (code >= 0x0400 && code <= 0x7FFF) return static_cast<int32_t>(CallTargetCallback(this, codeWord, first, second));
    return 0;
}
