// The ticker's texts and their movement.
#include "game/screens/CTicker.h"

#include <cmath>

#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"

namespace {

// Keeps a peer's or the campaign's line a plain, bounded text.
constexpr size_t kMaxTickerText = 1024;

// Measures by letting the font manager size an empty rectangle. Without a draw manager, font
// manager or font name, or when the call fails, the size is 0 by 0, and AddText then adds an entry
// of no width.
SIZE MeasureWithFonts(const std::string& font, const std::string& text)
{
    SIZE size{0, 0};
    CDrawManager* draw = GetDrawManager();
    CFontManager* fonts = draw ? draw->GetFontManager() : nullptr;
    if (!fonts || font.empty()) return size;
    RECT rect{0, 0, 0, 0};
    if (FAILED(fonts->CalcTextRect(font.c_str(), text.c_str(), &rect, DT_SINGLELINE | DT_CALCRECT, true, nullptr)))
        return size;
    size.cx = rect.right - rect.left;
    size.cy = rect.bottom - rect.top;
    return size;
}

} // namespace

CTicker::CTicker() : m_measure(MeasureWithFonts) {}

CTicker::~CTicker() = default;

// With the window's right edge at 800 and a spacing of 30, an entry ending at 790 gives 800 and
// one ending at 800 gives 830, so the next text does not start inside the window.
int32_t CTicker::NextAfter(int32_t right) const
{
    return right >= m_window.right ? right + m_spacing : m_window.right;
}

void CTicker::SetRect(const RECT& rect)
{
    m_window = rect;
    // Entries already moving keep their rectangles; only texts added from now on start at the new
    // edge.
    m_nextPosition = rect.right;
}

void CTicker::AddText(const char* text)
{
    TickerEntry entry;
    entry.text = text ? text : "";
    if (entry.text.size() > kMaxTickerText) entry.text.resize(kMaxTickerText);
    const SIZE size = m_measure ? m_measure(m_font, entry.text) : SIZE{0, 0};
    entry.rect = RECT{m_nextPosition, m_window.top, m_nextPosition + size.cx, m_window.top + size.cy};
    m_nextPosition = entry.rect.right < m_window.right ? m_window.right : entry.rect.right + m_spacing;
    entry.stamp = m_elapsed;
    m_entries.push_back(std::move(entry));
}

int32_t CTicker::Update(uint32_t milliseconds)
{
    m_elapsed += milliseconds;
    // The fraction is carried on every frame, also one too short to move a whole pixel, so
    // the average speed holds at any frame rate.
    // Carried in pixel-milliseconds, so whole speeds add up without rounding drift.
    const double travelled = m_remainder + static_cast<double>(m_speed) * milliseconds;
    // At 100 pixels a second, a 16 ms frame gives 1600: one pixel moved, 600 carried. The next
    // such frame gives 2200: two pixels moved, 200 carried.
    const int32_t whole = static_cast<int32_t>(std::floor(travelled / 1000.0));
    m_remainder = travelled - 1000.0 * whole;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        it->rect.left -= whole;
        it->rect.right -= whole;
        // The list runs from oldest to newest, so the last pass leaves the position that follows
        // the newest entry.
        m_nextPosition = NextAfter(it->rect.right);
        // The test is against x 0 of the screen, not the window's left edge.
        if (it->rect.right <= 0)
            it = m_entries.erase(it);
        else
            ++it;
    }
    if (m_entries.empty()) {
        m_elapsed = 0;
        m_nextPosition = m_window.right;
    }
    return 1;
}

void CTicker::DropPending()
{
    while (!m_entries.empty()) {
        const TickerEntry& newest = m_entries.back();
        // Uses the same boundary as GetVisibleEntries: with the edge at 800, a text starting at
        // 800 stays and one starting at 830 goes.
        if (newest.rect.left <= m_window.right) {
            m_nextPosition = NextAfter(newest.rect.right);
            return;
        }
        m_entries.pop_back();
    }
    m_nextPosition = m_window.right;
}

void CTicker::SetFont(const char* name) { m_font = name ? name : ""; }
void CTicker::SetSpeed(float pixelsPerSecond) { m_speed = pixelsPerSecond; }
void CTicker::SetSpacing(int32_t pixels) { m_spacing = pixels; }

void CTicker::SetNodeTextColor(uint32_t argb) { m_textColor = argb; }

void CTicker::SetNodeShadow(int32_t offset, uint32_t argb)
{
    m_shadowOffset = offset;
    m_shadowColor = argb;
}

std::vector<TickerEntry> CTicker::GetVisibleEntries() const
{
    std::vector<TickerEntry> out;
    for (const TickerEntry& entry : m_entries) {
        // Stopping here relies on later entries starting further to the right.
        if (entry.rect.left > m_window.right) break;
        out.push_back(entry);
    }
    return out;
}
