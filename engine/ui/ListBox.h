// The engine's list of text items: items of one or more columns with a value each, in a linked
// list whose memory comes from the memory manager; line scrolling with an optional scroll bar;
// single, multiple, toggling and persistent selection; a current item for mouse and keys; and
// keyboard navigation out of the list at its ends.
//
// Columns are drawn side by side: each starts where the one before ended and takes at most its
// width; the last column, or one without a width, takes the rest of the row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/MWin.h"

class MemManager;
class ScrollBar;
class CTexturePainter;

namespace ListBoxMsg {
constexpr uint32_t CurrentChanged = 0x802E, ItemSelected = 0x802F, RightSelected = 0x8041;
}   // namespace ListBoxMsg

// One item: this header, then its columns' data (a text column is a zero-terminated string, a
// column of type 1 six bytes, other types nothing).
struct ListItem {
    ListItem* next;
    ListItem* previous;
    uint32_t flags;   // 1 hidden, 2 selected
    int32_t value;
    uint32_t colours[2];
    uint32_t hash;
    int32_t height;
    int32_t lines;

    const char* Data() const { return reinterpret_cast<const char*>(this + 1); }
    const char* Text() const { return Data(); }
};

class ListBox : public MWin {
public:
    static constexpr uint32_t kItemHidden = 1, kItemSelected = 2;
    // Flags of the flag word.
    static constexpr uint32_t kHoverTracking = 0x40000;
    static constexpr uint32_t kClickSelects = 0x100000;
    static constexpr uint32_t kMultiSelect = 0x200000;
    static constexpr uint32_t kPersistent = 0x800000;
    static constexpr uint32_t kNoSelectionMark = 0x1000000;
    static constexpr uint32_t kToggle = 0x2000000;
    // Insert flags of AddItem.
    static constexpr uint32_t kFront = 1, kEnd = 2, kSorted = 4, kAtIndex = 8;

    // Without a memory manager the list keeps a pool of its own.
    ListBox(MWin* parent, MemManager* memory, uint16_t id);
    ~ListBox() override;

    // The insertion position, or E_FAIL when the item could not be allocated.
    int32_t AddItem(const char* text, int32_t value, uint32_t insertFlags, uint32_t itemFlags, int32_t index);
    // An item of several columns, each by the column's type.
    int32_t AddItemColumns(const std::vector<std::string>& columns, int32_t value, uint32_t insertFlags,
                           uint32_t itemFlags, int32_t index);
    void Clear();
    void SetLineHeight(int16_t pixels);
    void SetColumnCount(int32_t count);
    int32_t GetColumnCount() const { return m_columnCount; }
    void SetColumnWidth(int32_t column, int16_t width);
    void SetColumnType(int32_t column, int32_t type);
    void SetFixedHeightItems(int32_t on);
    void SetScrollBar(ScrollBar* bar);
    ScrollBar* GetScrollBar() const { return m_scrollBar; }
    void SetTop(int32_t index);
    void SetHideArrowsAtEnds(int32_t on) { m_hideArrows = on; }
    void SetIgnoreInput(int32_t on) { m_ignoreInput = on; }
    // The selected and current rows' looks (states 2 and 3; a reference held).
    void SetHighlightPainter(CTexturePainter* painter);

    int32_t SelectByValue(int32_t value, int32_t notify);
    int32_t SelectIndex(int32_t position, int32_t notify);
    int32_t SelectByText(const char* text, int32_t notify);
    int32_t SelectFirst(int32_t notify = 1);
    int32_t SelectAtLine(int32_t line, int32_t notify);
    int32_t SetCurrentByValue(int32_t value, int32_t notify);
    int32_t SetCurrentAtLine(int32_t line, int32_t notify);

    int32_t GetSelectedValue() const;
    int32_t GetSelectedPosition() const;
    ListItem* GetSelectedItem() const;
    const char* GetSelectedText() const;
    int32_t GetSelectedCount() const;
    void ClearSelection();

    int32_t GetItemCount() const { return m_count; }
    int32_t GetTopIndex() const { return m_topIndex; }
    int32_t GetTopLine() const { return m_topLine; }
    int32_t GetTotalLines() const { return m_totalLines; }
    int32_t GetVisibleLines() const { return m_visibleLines; }
    int32_t GetScrollRange() const { return m_scrollRange; }
    int16_t GetLineHeight() const { return m_lineHeight; }
    ListItem* GetFirstItem() const { return m_head; }
    ListItem* GetCurrentItem() const { return m_current; }
    ListItem* ItemAtPosition(int32_t position) const;
    ListItem* ItemAtLine(int32_t line) const;
    // The text of a column of an item, or null.
    const char* ColumnText(const ListItem* item, int32_t column) const;

    void SetSize(int16_t width, int16_t height) override;
    void SetTextExtra(int16_t horizontal, int16_t vertical) override;
    void SetColor(uint8_t red, uint8_t green, uint8_t blue) override;
    void SetColorARGB(uint32_t argb) override;
    void CreateNode() override;

    static int32_t Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    int32_t HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second);

protected:
    void FillNode() override;

private:
    ListItem* AllocateItem(const std::vector<std::string>& columns, int32_t value, uint32_t itemFlags);
    int32_t Link(ListItem* item, uint32_t insertFlags, int32_t index);
    void UpdateScrollRange();
    void UpdateArrows();
    int32_t ComputeTopLine() const;
    int32_t ScrollBarWidth() const;
    ListItem* ItemAtPoint(LPARAM point) const;
    ListItem* NextVisible(ListItem* item) const;
    ListItem* PreviousVisible(ListItem* item) const;
    // The pick rule: clears others unless multi-select, toggles or marks, makes it current.
    bool Pick(ListItem* item);
    void NotifyItem(uint32_t code, ListItem* item);
    void MakeCurrent(ListItem* item, int32_t notify);
    int32_t SelectItem(ListItem* item, int32_t notify);
    void OnScrolled(int32_t value);

    MemManager* m_memory = nullptr;   // not owned, unless it is m_ownMemory
    std::unique_ptr<MemManager> m_ownMemory;
    int16_t m_lineHeight = 0;
    int32_t m_visibleLines = 0;
    int32_t m_count = 0;
    int32_t m_topIndex = 0;
    int32_t m_totalLines = 0;
    int32_t m_topLine = 0;
    ListItem* m_head = nullptr;
    ListItem* m_current = nullptr;
    ScrollBar* m_scrollBar = nullptr;   // a child window
    int32_t m_scrollRange = 0;
    int32_t m_columnCount = 1;
    MWin* m_previousFocus = nullptr;
    int16_t m_columnWidths[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_columnTypes[10] = {};
    int32_t m_fixedHeight = 1;
    int32_t m_hideArrows = 0;
    CTexturePainter* m_highlight = nullptr;   // one reference
    int32_t m_ignoreInput = 0;
    int16_t m_offsetX = 0, m_offsetY = 0;
    // The items in list order, for positions and for a binary search while every item so far
    // went in sorted (the linked list stays the items' own order).
    std::vector<ListItem*> m_order;
    bool m_sortedOnly = true;
    // The items newest last: freed newest first, which the memory manager finds at once.
    std::vector<ListItem*> m_allocated;
};
