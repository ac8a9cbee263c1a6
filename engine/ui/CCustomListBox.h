// The list of whole-window rows: rows stacked one after another (or side by side), scrolled by
// whole rows with an optional scroll bar, filtered by a group, sorted by a comparison, with
// single, multiple, toggle and range selection and hover tracking, reporting to its parent.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/ui/CCustomListBoxEntry.h"
#include "engine/ui/MWin.h"

class ScrollBar;

class CCustomListBox : public MWin {
public:
    // Style flags.
    static constexpr uint32_t kMultiSelect = 4, kReselect = 8, kToggle = 16;
    static constexpr uint16_t kScrollBarId = 1;

    // Negative, zero or positive, as for an ascending order.
    using CompareFn = int32_t (*)(CCustomListBoxEntry* a, CCustomListBoxEntry* b);

    CCustomListBox(MWin* parent, uint16_t id);
    ~CCustomListBox() override;

    int32_t AddEntry(CCustomListBoxEntry* entry, int32_t group, int32_t relayout);
    void AddEntries(const std::vector<CCustomListBoxEntry*>& entries, int32_t count, int32_t clearFirst);
    void RemoveEntry(CCustomListBoxEntry* entry);
    void RemoveEntryById(int32_t entryId);
    // 0 when an entry was removed, E_FAIL when the index was not found.
    HRESULT RemoveEntryAt(int32_t index);
    void Clear();
    // Rows made with this list as parent (they are not its children).
    void AdoptRow(CCustomListBoxEntry* row);
    void ForgetRow(CCustomListBoxEntry* row);

    void SelectEntry(CCustomListBoxEntry* entry, int32_t notify);
    void DeselectEntry(CCustomListBoxEntry* entry);
    int32_t SelectFirst();
    int32_t SelectById(int32_t entryId, int32_t notify);
    void ClearSelection();
    void SelectRange(uint16_t windowId);
    void SetHoverEntry(CCustomListBoxEntry* entry);

    CCustomListBoxEntry* FindEntryById(int32_t entryId);
    int32_t IndexOfEntry(CCustomListBoxEntry* entry);
    // A child window with that id, else the entry whose window id it is.
    MWin* FindWindowById(uint16_t id);

    // The largest top index.
    int32_t SetFilter(int32_t group, int32_t includeUngrouped);
    void Sort(CompareFn compare, int32_t order);
    void ScrollToEntry(CCustomListBoxEntry* entry);
    void SetScrollBar(ScrollBar* bar);
    ScrollBar* GetScrollBar() const { return m_scrollBar; }
    virtual int32_t ScrollBy(int32_t rows);
    virtual void SetRowSize(int32_t pixels);
    void Relayout() { UpdateScrollRange(); }

    virtual void UpdateScrollRange();
    virtual void LayoutEntries();

    void SetStyle(uint32_t style) { m_style = style; }
    uint32_t GetStyle() const { return m_style; }
    void SetHoverTracking(int32_t on) { m_hoverTracking = on; }
    int32_t IsHoverTracking() const { return m_hoverTracking; }
    void SetOwnsEntries(uint8_t on) { m_ownsEntries = on; }
    void SetTintEntries(int32_t on) { m_tintEntries = on; }
    void SetHorizontal(int32_t on) { m_horizontal = on; }
    void SetStart(int32_t x, int32_t y);
    // The row layout's entry height and offset (the list-entry record of a layout).
    void SetEntryHeight(int32_t pixels);

    CCustomListBoxEntry* GetSelectedEntry() const { return m_selected; }
    CCustomListBoxEntry* GetHoverEntry() const { return m_hover; }
    const std::deque<CCustomListBoxEntry*>& GetEntries() const { return m_entries; }
    int32_t GetEntryCount() const { return m_count; }
    int32_t GetRowSize() const { return m_rowSize; }
    int32_t GetRowsPerPage() const { return m_rowsPerPage; }
    int32_t GetTopIndex() const { return m_topIndex; }
    int32_t GetMaxTopIndex() const { return m_maxTopIndex; }
    int32_t GetVisibleCount() const { return m_visibleCount; }
    int32_t GetFilter() const { return m_filter; }
    const std::vector<CCustomListBoxEntry*>& GetFilteredEntries() const { return m_filtered; }

    void SetColor(uint8_t red, uint8_t green, uint8_t blue) override;
    void SetColorARGB(uint32_t argb) override;
    void CreateNode() override;
    void BuildDrawTree(CDrawManagerNode* parentNode) override;

    static int32_t Callback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    virtual int32_t HandleEvent(uint32_t codeWord, WPARAM first, LPARAM second);

protected:
    // The entries shown: the filtered ones with a filter, else all.
    std::vector<CCustomListBoxEntry*> ShownEntries() const;
    int32_t EntryLength(const MWin* entry) const { return m_horizontal ? entry->GetWidth() : entry->GetHeight(); }
    int32_t ListLength() const { return m_horizontal ? m_width : m_height; }
    // The scroll bar's range and value after the largest top index changed.
    void SetUpScrollBar();
    // The top index for the scroll bar's value.
    virtual int32_t TopIndexForBar(int32_t value) { return value; }
    void Forget(CCustomListBoxEntry* entry);
    void Destroy(CCustomListBoxEntry* entry);

    CCustomListBoxEntry* m_hover = nullptr;      // not owned
    CCustomListBoxEntry* m_selected = nullptr;   // not owned
    std::deque<CCustomListBoxEntry*> m_entries;
    int32_t m_rowSize = 0;
    int32_t m_count = 0;
    int32_t m_rowsPerPage = 0;
    int32_t m_topIndex = 0;
    ScrollBar* m_scrollBar = nullptr;   // a child window
    int32_t m_maxTopIndex = 0;
    int32_t m_startX = 0, m_startY = 0;
    int32_t m_hoverTracking = 0;
    uint32_t m_style = 0;
    uint8_t m_ownsEntries = 1;
    int32_t m_tintEntries = 1;
    int32_t m_filter = 0;
    int32_t m_includeUngrouped = 0;
    std::vector<CCustomListBoxEntry*> m_filtered;
    int32_t m_visibleCount = 0;
    int32_t m_horizontal = 0;
    std::vector<CCustomListBoxEntry*> m_rows;   // rows whose parent this list is
};
