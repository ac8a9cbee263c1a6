// The custom list's grid: row counting for the scroll range, wrapped placement, row scrolling.
#include "engine/ui/CCustomListGrid.h"

#include <algorithm>

// Wraps the shown entries into rows and scrolls them by row. The top index counts entries while
// the largest top index counts rows, and m_itemsPerRow converts between the two. LayoutEntries
// measures that number from the first visible row, so a layout must have run before ScrollBy can
// move anything.
CCustomListGrid::CCustomListGrid(MWin* parent, uint16_t id) : CCustomListBox(parent, id)
{
    m_name = "Custom List Grid";
}

void CCustomListGrid::SetRowSize(int32_t pixels)
{
    if (pixels <= 0) return;
    m_rowsPerPage = m_height / pixels;
}

int32_t CCustomListGrid::ScrollBy(int32_t rows)
{
    if (m_itemsPerRow <= 0) return m_topIndex;
    // With 4 items per row, top index 8 and one row down, 2 + 1 gives row 3 and top index 12. The
    // inner max keeps the upper bound from falling below the lower one, which clamp does not
    // allow.
    const int32_t row = std::clamp(m_topIndex / m_itemsPerRow + rows, 0, std::max(m_maxTopIndex, 0));
    m_topIndex = row * m_itemsPerRow;
    LayoutEntries();
    return m_topIndex;
}

void CCustomListGrid::UpdateScrollRange()
{
    const int32_t usableWidth = m_width - m_startX, usableHeight = m_height - m_startY;
    int32_t rowWidth = 0, height = 0;
    bool first = true;
    m_maxTopIndex = 0;
    for (CCustomListBoxEntry* entry : ShownEntries()) {
        if (first) {
            first = false;
            rowWidth = entry->GetWidth();
            height = entry->GetHeight();
            if (height > usableHeight) ++m_maxTopIndex;
            continue;
        }
        rowWidth += entry->GetWidth();
        // An entry that no longer fits opens a row, and each row ending below the usable height
        // adds one scroll step. Seven entries of 50 by 40 in 100 by 100 make four rows ending at
        // 40, 80, 120 and 160, so the result is 2.
        if (rowWidth > usableWidth) {
            rowWidth = entry->GetWidth();
            height += entry->GetHeight();
            if (height > usableHeight) ++m_maxTopIndex;
        }
    }
    SetUpScrollBar();
    LayoutEntries();
}

void CCustomListGrid::LayoutEntries()
{
    m_itemsPerRow = 0;
    m_visibleCount = 0;
    int32_t x = m_startX, y = m_startY;
    int32_t remainingWidth = m_width - m_startX;
    // Height left below the current row; the first row is already taken off through m_rowSize.
    int32_t remainingHeight = m_height - m_startY - m_rowSize;
    auto newRow = [&](const MWin* entry) {
        remainingWidth = m_width - m_startX - entry->GetWidth();
        remainingHeight -= entry->GetHeight();
        y += entry->GetHeight();
        x = m_startX;
    };
    const std::vector<CCustomListBoxEntry*> shown = ShownEntries();
    for (size_t i = 0; i < shown.size(); ++i) {
        CCustomListBoxEntry* entry = shown[i];
        const int32_t w = entry->GetWidth(), h = entry->GetHeight();
        if (static_cast<int32_t>(i) < m_topIndex) {
            entry->MWin::Hide(0);
            continue;
        }
        if (h > remainingHeight && w > remainingWidth) {
            entry->MWin::Hide(0);
            // Zeroing both remainders hides every later entry that has a positive size.
            remainingWidth = remainingHeight = 0;
            continue;
        }
        if (!m_filter) {
            // An entry too wide for the row got past the test above only because its height still
            // fits below.
            if (w <= remainingWidth) remainingWidth -= w;
            else newRow(entry);
        } else {
            remainingWidth -= w;
            if (remainingWidth <= 0) {
                if (remainingHeight >= h) newRow(entry);
                else remainingWidth = remainingHeight = 0;
            }
        }
        entry->MWin::Show();
        entry->SetPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
        ++m_visibleCount;
        // Only entries on the first line count, which gives the items per row.
        if (y == m_startY) ++m_itemsPerRow;
        x += w;
    }
    m_dirty = 1;
    Redraw();
}
