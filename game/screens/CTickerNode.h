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
    // The ticker window's screen rectangle: texts still entering on the right or leaving on the
    // left are cut at its edges (an empty rectangle cuts nothing).
    void SetClip(const RECT& clip) { m_clip = clip; }
    const RECT& GetClip() const { return m_clip; }
    const std::vector<TickerEntry>& GetEntries() const { return m_entries; }
    // E_FAIL with no entries, no font or no draw target; S_OK once the texts were drawn.
    HRESULT DrawText() override;

private:
    HRESULT DrawEntries();
    // A text cut on both sides, drawn as two parts split at the left edge; *drawn false when it
    // cannot be split (the caller draws it whole).
    HRESULT DrawSplit(const TickerEntry& entry, uint32_t format, bool* drawn);

    std::vector<TickerEntry> m_entries;
    RECT m_clip{0, 0, 0, 0};
};
