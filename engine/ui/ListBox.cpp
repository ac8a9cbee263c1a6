// The list box: items from the memory manager, insertion orders, scrolling by lines, the
// selection rules, mouse and keys, and its rows drawn as nodes of the list's node.
#include "engine/ui/ListBox.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/MemManager.h"
#include "engine/foundation/StringUtils.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/ui/CListBoxNode.h"
#include "engine/ui/PushButton.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Slider.h"

namespace {
// Case-insensitive for ASCII letters; other bytes by value.
int CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb || ca == 0) return ca - cb;
    }
}
}   // namespace

ListBox::ListBox(MWin* parent, MemManager* memory, uint16_t id) : MWin(parent), m_memory(memory)
{
    m_name = "ListBox";
    m_callback = Callback;
    m_id = id;
    m_acceptsWheel = 1;
    if (!m_memory) {
        m_ownMemory = std::make_unique<MemManager>("ListBox");
        m_memory = m_ownMemory.get();
    }
}

ListBox::~ListBox()
{
    m_scrollBar = nullptr;   // a child: already deleted with the children
    Clear();
    SetHighlightPainter(nullptr);
}

void ListBox::SetHighlightPainter(CTexturePainter* painter)
{
    if (painter) painter->AddRef();
    if (m_highlight) m_highlight->Release();
    m_highlight = painter;
    m_dirty = 1;
}

ListItem* ListBox::AllocateItem(const std::vector<std::string>& columns, int32_t value, uint32_t itemFlags)
{
    size_t bytes = sizeof(ListItem);
    for (int32_t c = 0; c < m_columnCount; ++c) {
        const std::string* data = static_cast<size_t>(c) < columns.size() ? &columns[static_cast<size_t>(c)] : nullptr;
        if (m_columnTypes[c] == 0) bytes += (data ? std::strlen(data->c_str()) : 0) + 1;
        else if (m_columnTypes[c] == 1) bytes += 6;
    }
    void* block = nullptr;
    if (FAILED(m_memory->Allocate(&block, bytes, "ListBox", __LINE__))) return nullptr;
    auto* item = static_cast<ListItem*>(block);
    m_allocated.push_back(item);
    std::memset(item, 0, bytes);
    item->flags = itemFlags;
    item->value = value;
    item->colours[0] = item->colours[1] = 0xFFFF;
    item->height = m_lineHeight;
    item->lines = 1;
    char* out = reinterpret_cast<char*>(item + 1);
    for (int32_t c = 0; c < m_columnCount; ++c) {
        const std::string* data = static_cast<size_t>(c) < columns.size() ? &columns[static_cast<size_t>(c)] : nullptr;
        if (m_columnTypes[c] == 0) {
            const size_t n = data ? std::strlen(data->c_str()) : 0;
            if (n) std::memcpy(out, data->c_str(), n);
            out += n + 1;
        } else if (m_columnTypes[c] == 1) {
            if (data) std::memcpy(out, data->data(), std::min<size_t>(6, data->size()));
            out += 6;
        }
    }
    const char* first = m_columnTypes[0] == 0 ? item->Text() : "";
    item->hash = HashStringNoCase(first, 0);
    return item;
}

int32_t ListBox::Link(ListItem* item, uint32_t insertFlags, int32_t index)
{
    const auto size = static_cast<int32_t>(m_order.size());
    int32_t position = 0;   // the number of items before the new one
    bool sorted = false;
    if (insertFlags & kFront) {
        position = 0;
    } else if (insertFlags & kEnd) {
        position = size;
    } else if (insertFlags & kSorted) {
        // Before the first item that is not less: the newest of equal texts comes first.
        sorted = true;
        const auto less = [](const ListItem* a, const ListItem* b) { return CompareNoCase(a->Text(), b->Text()) < 0; };
        if (m_sortedOnly) {
            position = static_cast<int32_t>(std::lower_bound(m_order.begin(), m_order.end(), item, less) - m_order.begin());
        } else {
            while (position < size && less(m_order[static_cast<size_t>(position)], item)) ++position;
        }
    } else if (insertFlags & kAtIndex) {
        position = std::clamp(index, 0, size);
    }
    if (!sorted && size > 0) m_sortedOnly = false;
    ListItem* after = position > 0 ? m_order[static_cast<size_t>(position - 1)] : nullptr;
    item->previous = after;
    item->next = after ? after->next : m_head;
    if (item->next) item->next->previous = item;
    if (after)
        after->next = item;
    else
        m_head = item;
    m_order.insert(m_order.begin() + position, item);
    return position;
}

int32_t ListBox::AddItem(const char* text, int32_t value, uint32_t insertFlags, uint32_t itemFlags, int32_t index)
{
    return AddItemColumns({text ? text : ""}, value, insertFlags, itemFlags, index);
}

int32_t ListBox::AddItemColumns(const std::vector<std::string>& columns, int32_t value, uint32_t insertFlags,
                                uint32_t itemFlags, int32_t index)
{
    ListItem* item = AllocateItem(columns, value, itemFlags);
    if (!item) return E_FAIL;
    if (!m_fixedHeight && m_columnTypes[0] == 0) {
        CDrawManager* manager = GetDrawManager();
        CFontManager* fonts = manager ? manager->GetFontManager() : nullptr;
        if (fonts && !m_fontName.empty()) {
            const int32_t width = m_width - ScrollBarWidth() - m_offsetX;
            std::string wrapped;
            if (FAILED(fonts->WrapText(m_fontName.c_str(), item->Text(), std::max(1, width), &wrapped)))
                wrapped = item->Text();
            RECT r{0, 0, std::max(1, width), 0};
            if (SUCCEEDED(fonts->CalcTextRect(m_fontName.c_str(), wrapped.c_str(), &r, m_textFormat, false, nullptr)))
                item->height = r.bottom - r.top;
            item->lines = m_lineHeight > 0 ? std::max(1, (item->height + m_lineHeight - 1) / m_lineHeight) : 1;
        }
    }
    m_totalLines += item->lines;
    const int32_t position = Link(item, insertFlags, index);
    ++m_count;
    UpdateScrollRange();
    m_dirty = 1;
    Redraw();
    return position;
}

void ListBox::Clear()
{
    for (auto it = m_allocated.rbegin(); it != m_allocated.rend(); ++it) {
        void* block = *it;
        m_memory->Free(&block);
    }
    m_allocated.clear();
    m_head = m_current = nullptr;
    m_order.clear();
    m_sortedOnly = true;
    m_count = m_totalLines = m_topIndex = m_topLine = 0;
    UpdateScrollRange();
    m_dirty = 1;
}

void ListBox::SetLineHeight(int16_t pixels)
{
    m_lineHeight = pixels;
    m_visibleLines = pixels > 0 ? m_height / pixels : 0;
    UpdateScrollRange();
}

void ListBox::SetColumnCount(int32_t count) { m_columnCount = std::clamp(count, 1, 9); }

void ListBox::SetColumnWidth(int32_t column, int16_t width)
{
    if (column >= 0 && column < 10) m_columnWidths[column] = width;
}

void ListBox::SetColumnType(int32_t column, int32_t type)
{
    if (column >= 0 && column < 10) m_columnTypes[column] = type;
}

void ListBox::SetFixedHeightItems(int32_t on) { m_fixedHeight = on; }

int32_t ListBox::ScrollBarWidth() const
{
    if (!m_scrollBar) return 0;
    // From the bar's left edge to the list's right edge.
    return std::max(0, m_width - m_scrollBar->GetX());
}

void ListBox::SetScrollBar(ScrollBar* bar)
{
    m_scrollBar = bar;
    if (bar) {
        bar->SetFlags(Slider::kAutoMove);
        bar->GetSlider()->SetFlags(Slider::kAutoMove);
        bar->GetSlider()->AddListener(this);
    }
    UpdateScrollRange();
}

int32_t ListBox::ComputeTopLine() const
{
    if (m_fixedHeight) return m_topIndex;
    int32_t lines = 0, position = 0;
    for (ListItem* i = m_head; i && position < m_topIndex; i = i->next, ++position)
        if (!(i->flags & kItemHidden)) lines += i->lines;
    return lines;
}

void ListBox::UpdateArrows()
{
    if (!m_hideArrows || !m_scrollBar || m_scrollBar->IsHiddenInTree()) return;
    if (m_topIndex == 0)
        m_scrollBar->GetFirstButton()->Hide(0);
    else
        m_scrollBar->GetFirstButton()->Show();
    if (m_topLine + m_visibleLines < m_totalLines)
        m_scrollBar->GetSecondButton()->Show();
    else
        m_scrollBar->GetSecondButton()->Hide(0);
}

void ListBox::UpdateScrollRange()
{
    if (m_visibleLines < m_totalLines) {
        m_scrollRange = m_totalLines - m_visibleLines;
        if (m_scrollBar) m_scrollBar->Show();
    } else {
        m_scrollRange = 0;
        if (m_scrollBar) m_scrollBar->Hide(0);
        m_topIndex = 0;
    }
    if (m_count != 0 && m_topIndex >= m_count) m_topIndex = m_count - 1;
    m_topLine = ComputeTopLine();
    if (m_scrollBar) {
        m_scrollBar->SetRange(m_scrollRange, 0);
        m_scrollBar->SetValue(m_topLine);
        UpdateArrows();
    }
}

void ListBox::SetTop(int32_t index)
{
    m_topIndex = std::clamp(index, 0, std::max(0, m_count - 1));
    m_topLine = ComputeTopLine();
    if (m_scrollBar) m_scrollBar->SetValue(m_topLine);
    UpdateArrows();
    m_dirty = 1;
    Redraw();
}

void ListBox::OnScrolled(int32_t value)
{
    if (m_fixedHeight) {
        m_topIndex = std::clamp(value, 0, std::max(0, m_count - 1));
    } else {
        int32_t lines = 0, position = 0;
        ListItem* i = m_head;
        for (; i; i = i->next, ++position) {
            if (i->flags & kItemHidden) continue;
            if (lines >= value) break;
            lines += i->lines;
        }
        m_topIndex = std::min(position, std::max(0, m_count - 1));
    }
    m_topLine = ComputeTopLine();
    UpdateArrows();
    m_dirty = 1;
    Redraw();
}

ListItem* ListBox::ItemAtPosition(int32_t position) const
{
    if (position < 0 || static_cast<size_t>(position) >= m_order.size()) return nullptr;
    return m_order[static_cast<size_t>(position)];
}

ListItem* ListBox::NextVisible(ListItem* item) const
{
    for (ListItem* i = item ? item->next : nullptr; i; i = i->next)
        if (!(i->flags & kItemHidden)) return i;
    return nullptr;
}

ListItem* ListBox::PreviousVisible(ListItem* item) const
{
    for (ListItem* i = item ? item->previous : nullptr; i; i = i->previous)
        if (!(i->flags & kItemHidden)) return i;
    return nullptr;
}

ListItem* ListBox::ItemAtLine(int32_t line) const
{
    if (line < 0) return nullptr;
    ListItem* i = ItemAtPosition(m_topIndex);
    while (i && (i->flags & kItemHidden)) i = i->next;
    if (m_fixedHeight) {
        for (; i && line > 0; --line) i = NextVisible(i);
        return i;
    }
    int32_t sum = 0;
    for (; i; i = NextVisible(i)) {
        sum += i->lines;
        if (sum > line) return i;
    }
    return nullptr;
}

ListItem* ListBox::ItemAtPoint(LPARAM point) const
{
    if (m_lineHeight <= 0) return nullptr;
    const POINT at = MWinMsg::UnpackPoint(point);
    const int32_t y = at.y - m_offsetY;
    if (y < 0) return nullptr;
    return ItemAtLine(y / m_lineHeight);
}

const char* ListBox::ColumnText(const ListItem* item, int32_t column) const
{
    if (!item || column < 0 || column >= m_columnCount || m_columnTypes[column] != 0) return nullptr;
    const char* at = item->Data();
    for (int32_t c = 0; c < column; ++c) {
        if (m_columnTypes[c] == 0) at += std::strlen(at) + 1;
        else if (m_columnTypes[c] == 1) at += 6;
    }
    return at;
}

void ListBox::NotifyItem(uint32_t code, ListItem* item)
{
    CallTargetCallback(this, MWinMsg::Word(code, m_id), static_cast<WPARAM>(static_cast<uint32_t>(item->value)),
                       reinterpret_cast<LPARAM>(item));
}

void ListBox::MakeCurrent(ListItem* item, int32_t notify)
{
    if (!item) return;
    m_current = item;
    m_dirty = 1;
    if (notify) NotifyItem(ListBoxMsg::CurrentChanged, item);
    Redraw();
}

bool ListBox::Pick(ListItem* item)
{
    if (!item && (m_flags & kPersistent) && GetSelectedCount() < 2) return false;
    // Toggling looks at the item as it was before the others were cleared.
    const bool wasSelected = item && (item->flags & kItemSelected);
    if (!(m_flags & kMultiSelect)) ClearSelection();
    if (!item) return false;
    if ((m_flags & kToggle) && wasSelected) {
        item->flags &= ~kItemSelected;
    } else {
        if (!(m_flags & kNoSelectionMark)) item->flags |= kItemSelected;
        m_current = item;
    }
    m_dirty = 1;
    return true;
}

int32_t ListBox::SelectItem(ListItem* item, int32_t notify)
{
    if (!Pick(item)) return 0;
    if (notify) NotifyItem(ListBoxMsg::ItemSelected, item);
    Redraw();
    return 1;
}

int32_t ListBox::SelectByValue(int32_t value, int32_t notify)
{
    ListItem* i = m_head;
    while (i && i->value != value) i = i->next;
    return i ? SelectItem(i, notify) : 0;
}

int32_t ListBox::SelectIndex(int32_t position, int32_t notify)
{
    if (position < 0 || !m_head) return 0;
    ListItem* i = ItemAtPosition(position);
    return i ? SelectItem(i, notify) : 0;
}

int32_t ListBox::SelectByText(const char* text, int32_t notify)
{
    if (!text) return 0;
    ListItem* i = m_head;
    while (i && std::strcmp(i->Text(), text) != 0) i = i->next;
    return i ? SelectItem(i, notify) : 0;
}

int32_t ListBox::SelectFirst(int32_t notify)
{
    ListItem* i = m_head;
    while (i && (i->flags & kItemHidden)) i = i->next;
    return i ? SelectByValue(i->value, notify) : 0;
}

int32_t ListBox::SelectAtLine(int32_t line, int32_t notify)
{
    ListItem* i = ItemAtLine(line);
    return i ? SelectItem(i, notify) : 0;
}

int32_t ListBox::SetCurrentByValue(int32_t value, int32_t notify)
{
    ListItem* i = m_head;
    while (i && i->value != value) i = i->next;
    if (!i) return 0;
    MakeCurrent(i, notify);
    return 1;
}

int32_t ListBox::SetCurrentAtLine(int32_t line, int32_t notify)
{
    ListItem* i = ItemAtLine(line);
    if (!i) return 0;
    MakeCurrent(i, notify);
    return 1;
}

ListItem* ListBox::GetSelectedItem() const
{
    for (ListItem* i = m_head; i; i = i->next)
        if ((i->flags & (kItemSelected | kItemHidden)) == kItemSelected) return i;
    return nullptr;
}

int32_t ListBox::GetSelectedValue() const
{
    const ListItem* i = GetSelectedItem();
    return i ? i->value : -1;
}

int32_t ListBox::GetSelectedPosition() const
{
    int32_t position = 0;
    for (ListItem* i = m_head; i; i = i->next, ++position)
        if ((i->flags & (kItemSelected | kItemHidden)) == kItemSelected) return position;
    return -1;
}

const char* ListBox::GetSelectedText() const
{
    const ListItem* i = GetSelectedItem();
    return i ? i->Text() : nullptr;
}

int32_t ListBox::GetSelectedCount() const
{
    int32_t n = 0;
    for (ListItem* i = m_head; i; i = i->next)
        if (i->flags & kItemSelected) ++n;
    return n;
}

void ListBox::ClearSelection()
{
    for (ListItem* i = m_head; i; i = i->next) i->flags &= ~kItemSelected;
    m_dirty = 1;
}

void ListBox::SetSize(int16_t width, int16_t height)
{
    m_visibleLines = m_lineHeight > 0 ? height / m_lineHeight : 0;
    MWin::SetSize(width, height);
    m_visibleLines = m_lineHeight > 0 ? m_height / m_lineHeight : 0;
    UpdateScrollRange();
    if (m_columnCount == 1) m_columnWidths[0] = m_width;
}

void ListBox::SetTextExtra(int16_t horizontal, int16_t vertical)
{
    m_offsetX = (horizontal & 0x8000) ? 0 : horizontal;
    m_offsetY = vertical;
}

void ListBox::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
    MWin::SetColor(red, green, blue);
    if (!m_colorEnabled || !m_highlight) return;
    for (uint32_t state = 1; state <= 3; ++state) m_highlight->SetStateRGB(red, green, blue, state);
}

void ListBox::SetColorARGB(uint32_t argb)
{
    MWin::SetColorARGB(argb);
    if (!m_colorEnabled || !m_highlight) return;
    for (uint32_t state = 1; state <= 3; ++state)
        m_highlight->SetStateRGB(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), state);
}

void ListBox::CreateNode()
{
    if (!m_initialised) Initialize();
    if (m_node) m_node->Release();
    m_node = new CListBoxNode;
    m_node->AddRef();
    m_node->SetName(m_name.c_str());
    m_dirty = 1;
}

// Rows from the top item down while they fit: the highlight of a selected (state 2) or current
// (state 3) row under its text; the columns side by side, each in its width (the last one, or a
// column without a width, takes what is left of the row).
void ListBox::FillNode()
{
    MWin::FillNode();
    m_node->SetText("");
    auto* node = static_cast<CListBoxNode*>(m_node);
    node->ReleaseRowNodes();
    const RECT screen = GetRect();
    const int32_t rowRight = screen.right - ScrollBarWidth();
    CSpriteWrapper* root = FindDrawRoot();
    int32_t y = screen.top + m_offsetY, lines = 0;
    ListItem* item = ItemAtPosition(m_topIndex);
    bool ready = true;
    for (; item && lines < std::max(1, m_visibleLines); item = item->next) {
        if (item->flags & kItemHidden) continue;
        const int32_t height = m_fixedHeight ? m_lineHeight : item->height;
        if (height <= 0 || y + height > screen.bottom) break;
        const RECT row{screen.left, y, rowRight, y + height};
        auto* rowNode = new CMWinNode;
        rowNode->AddRef();
        if (m_highlight) {
            const uint32_t state = (item->flags & kItemSelected) ? 2 : item == m_current ? 3 : 0;
            if (state) {
                CVertexBufferWrapper* vb = nullptr;
                CIndexBufferWrapper* ib = nullptr;
                if (m_highlight->BuildStateTiles(row, &vb, &ib, true, state, false, rowNode) <= 0) ready = false;
                if (vb) vb->Release();
                if (ib) ib->Release();
            }
        }
        int32_t left = row.left + m_offsetX;
        for (int32_t c = 0; c < m_columnCount; ++c) {
            const char* text = ColumnText(item, c);
            const int32_t width = m_columnWidths[c];
            const bool last = c == m_columnCount - 1 || width <= 0;
            const int32_t right = last ? row.right - m_offsetX : std::min<int32_t>(left + width, row.right - m_offsetX);
            if (text && *text && right > left) {
                CMWinNode* textNode = c == 0 ? rowNode : new CMWinNode;
                if (c != 0) textNode->AddRef();
                const RECT r{left, row.top, right, row.bottom};
                textNode->SetDrawRoot(root);
                // The font's colour from the layout: a drop-down's names dark on its light list.
                textNode->SetDrawState(m_fontName.c_str(), &r, m_textFormat, m_textColor, m_shadowOffset,
                                       m_shadowColor, HasTextOutline(), 0, 0, -1, 0);
                textNode->SetText(text);
                if (c != 0) {
                    node->AddRowNode(textNode);
                    textNode->Release();
                }
            }
            if (last) break;
            left = right;
        }
        node->AddRowNode(rowNode);
        rowNode->Release();
        y += height;
        lines += m_fixedHeight ? 1 : item->lines;
    }
    if (!ready) m_dirty = 1;
}

int32_t ListBox::Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    return window ? static_cast<ListBox*>(window)->HandleEvent(codeWord, first, second) : 0;
}

int32_t ListBox::HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    if ((m_disabled || m_ignoreInput) && code >= 0x8004 && code <= 0x801F) return 1;
    if (code < Enter || code > FocusLost) return 0;
    switch (code) {
    case Enter: return 1;
    case Leave:
        if (!(m_flags & kPersistent)) ClearSelection();
        return 1;
    case MouseMove:
        if (m_flags & kHoverTracking) {
            ListItem* item = ItemAtPoint(second);
            if (item && item != m_current) MakeCurrent(item, 1);
        }
        return 1;
    case LeftClick:
        if (m_lineHeight == 0) return 1;
        if (m_flags & (kHoverTracking | kClickSelects)) {
            ListItem* item = ItemAtPoint(second);
            if (Pick(item)) {
                NotifyItem(ListBoxMsg::ItemSelected, item);
                Redraw();
            }
        } else {
            MakeCurrent(ItemAtPoint(second), 1);
        }
        return 1;
    case LeftDoubleClick:
        m_previousFocus = SetFocus(this);
        if (m_lineHeight != 0) {
            ListItem* item = ItemAtPoint(second);
            if (Pick(item)) NotifyItem(ListBoxMsg::ItemSelected, item);
        }
        return 1;
    case RightClick: {
        ListItem* item = ItemAtPoint(second);
        if (Pick(item)) NotifyItem(ListBoxMsg::RightSelected, item);
        return 1;
    }
    case LeftDown: m_previousFocus = SetFocus(this); return 1;
    case Wheel: {
        if (!m_scrollBar || m_scrollBar->IsHiddenInTree()) return 0;
        const POINT at = UnpackPoint(second);
        const bool overBar = at.x >= m_scrollBar->GetX() && at.x < m_scrollBar->GetX() + m_scrollBar->GetWidth() &&
                             at.y >= m_scrollBar->GetY() && at.y < m_scrollBar->GetY() + m_scrollBar->GetHeight();
        if (overBar) return 0;
        return CallOwnCallback(m_scrollBar, Word(Wheel, m_scrollBar->GetId()), first, second);
    }
    case Character:
        switch (first) {
        case MWinKey::Left: MoveFocusToNeighbour(0); return 1;
        case MWinKey::Right: MoveFocusToNeighbour(1); return 1;
        case MWinKey::Up:
        case MWinKey::Down: {
            if (!m_current) {
                SetCurrentAtLine(0, 1);
                return 1;
            }
            const bool up = first == MWinKey::Up;
            ListItem* next = up ? PreviousVisible(m_current) : NextVisible(m_current);
            if (next)
                MakeCurrent(next, 1);
            else
                MoveFocusToNeighbour(up ? 2 : 3);
            return 1;
        }
        case MWinKey::Enter:
            if (m_current || !(m_flags & kPersistent) || GetSelectedCount() >= 2) {
                ListItem* item = m_current;
                if (Pick(item)) NotifyItem(ListBoxMsg::ItemSelected, item);
            }
            MoveFocusToNeighbour(4);
            return 1;
        default: return 0;
        }
    case ValueChanged: OnScrolled(static_cast<int32_t>(second)); return 1;
    case FocusGained:
        if (!m_current) SetCurrentAtLine(0, 1);
        NotifyParent(this, Word(0x8038, m_id), 0, 0);
        return 0;
    case FocusLost:
        m_previousFocus = nullptr;
        NotifyParent(this, Word(0x8039, m_id), 0, 0);
        return 0;
    default: return 0;
    }
}
