// The ticker's draw node: the visible texts, each in its own rectangle, in the window's font.
#pragma once

#include <vector>

#include "engine/ui/CMWinNode.h"
#include "game/screens/CTicker.h"

class CTickerNode : public CMWinNode {
public:
    // Filled on the main thread before the node is handed to the draw manager, read only after.
    void SetEntries(std::vector<TickerEntry> entries) { m_entries = std::move(entries); }
    void SetColors(uint32_t textColor, int32_t shadowOffset, uint32_t shadowColor);
    const std::vector<TickerEntry>& GetEntries() const { return m_entries; }
    // E_FAIL with no entries, no font or no draw target; S_OK once the texts were drawn.
    HRESULT DrawText() override;

private:
    std::vector<TickerEntry> m_entries;
};
