// The moving texts of the news ticker: each enters at the window's right edge, moves left at a
// fixed speed in whole pixels (the fraction carried over) and goes once it has left on the left.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

struct TickerEntry {
    std::string text;
    RECT rect{0, 0, 0, 0};   // screen pixels
    uint32_t stamp = 0;      // the ticker's elapsed time when added
};

class CTicker {
public:
    // Width and height of a text in a font; the draw manager's fonts unless a test sets another.
    using Measure = std::function<SIZE(const std::string& font, const std::string& text)>;

    CTicker();
    virtual ~CTicker();
    CTicker(const CTicker&) = delete;
    CTicker& operator=(const CTicker&) = delete;

    // Moves every entry by the whole pixels of the elapsed milliseconds; 1 (the texts changed).
    virtual int32_t Update(uint32_t milliseconds);
    virtual void SetRect(const RECT& rect);
    virtual void AddText(const char* text);
    virtual void SetFont(const char* name);
    virtual void SetSpeed(float pixelsPerSecond);
    virtual void SetSpacing(int32_t pixels);
    // Forgets the texts that have not started to enter; those on screen scroll on.
    virtual void DropPending();
    // What the draw node draws the texts with: their colour, and their shadow (offset 0: none).
    // A new node takes them at its next fill.
    virtual void SetNodeTextColor(uint32_t argb);
    virtual void SetNodeShadow(int32_t offset, uint32_t argb);

    void SetMeasure(Measure measure) { m_measure = std::move(measure); }
    // The entries to draw: from the oldest up to the first that has not started to enter.
    std::vector<TickerEntry> GetVisibleEntries() const;

    const std::list<TickerEntry>& GetEntries() const { return m_entries; }
    int32_t GetNextPosition() const { return m_nextPosition; }
    uint32_t GetElapsed() const { return m_elapsed; }
    float GetSpeed() const { return m_speed; }
    int32_t GetSpacing() const { return m_spacing; }
    const std::string& GetFont() const { return m_font; }
    const RECT& GetRect() const { return m_window; }
    uint32_t GetTextColor() const { return m_textColor; }
    int32_t GetShadowOffset() const { return m_shadowOffset; }
    uint32_t GetShadowColor() const { return m_shadowColor; }

private:
    // Where the next text starts after an entry ending at `right`.
    int32_t NextAfter(int32_t right) const;

    std::list<TickerEntry> m_entries;
    float m_speed = 100.0f;
    int32_t m_nextPosition = 0;
    uint32_t m_elapsed = 0;
    RECT m_window{0, 0, 0, 0};
    int32_t m_spacing = 30;
    std::string m_font;
    double m_remainder = 0.0;   // pixel-milliseconds not yet moved
    Measure m_measure;
    uint32_t m_textColor = 0xFFFFFFFF;
    int32_t m_shadowOffset = 0;
    uint32_t m_shadowColor = 0xFF000000;
};
