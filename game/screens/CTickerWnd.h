// The news ticker's window: the main screen's scrolling line of campaign texts, moved on every
// frame and drawn through its own node.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/ui/classEditFieldWin.h"
#include "game/screens/CTicker.h"

class MemManager;

class CTickerWnd : public classEditFieldWin {
public:
    explicit CTickerWnd(MWin* parent);
    ~CTickerWnd() override;

    // The layout's maker of the window type "TickerWnd": the new window replaces the one before
    // (which goes).
    static MWin* CreateFromLayout(MWin* parent, MemManager* memory, uint16_t id);
    static const char* TypeName() { return "TickerWnd"; }

    // The ticker at the window's font and screen rectangle, 100 pixels a second, 30 between texts;
    // the window then hears every frame.
    void Initialize() override;
    // The ticker has no layout of its own: it shows as a plain window (a layout screen's show
    // would wait for records that never come).
    void Show() override;
    void CreateNode() override;
    // The frame's milliseconds move the texts; answers 1 to them, 0 to everything else.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    virtual void AddText(const char* text);
    virtual void DropPending();
    // The draw node's text colour and shadow (the ticker's two node operations).
    virtual void SetNodeTextColor(uint32_t argb);
    virtual void SetNodeShadow(int32_t offset, uint32_t argb);

    CTicker* GetTicker() const { return m_ticker.get(); }

protected:
    void FillNode() override;

private:
    std::unique_ptr<CTicker> m_ticker;
};

// The program's one ticker window (null when none); the main screen's bind step sets it.
CTickerWnd* GetTickerWnd();
void SetTickerWnd(CTickerWnd* window);
// A text for the ticker, and the ticker's pending texts dropped; nothing without a ticker.
void AddTickerText(const char* text);
void ClearTickerText();
