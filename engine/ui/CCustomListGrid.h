// The grid form of the custom list: the same rows, selection, filter and events, laid out left
// to right in rows that wrap and scrolled by whole rows.
#pragma once

#include <cstdint>

#include "engine/ui/CCustomListBox.h"

class CCustomListGrid : public CCustomListBox {
public:
    CCustomListGrid(MWin* parent, uint16_t id);

    void UpdateScrollRange() override;
    void LayoutEntries() override;
    // Scrolling a grid with nothing in its first row keeps the top index.
    int32_t ScrollBy(int32_t rows) override;
    void SetRowSize(int32_t pixels) override;
    int32_t GetItemsPerRow() const { return m_itemsPerRow; }

protected:
    int32_t TopIndexForBar(int32_t value) override { return value * m_itemsPerRow; }

private:
    int32_t m_itemsPerRow = 0;
};
