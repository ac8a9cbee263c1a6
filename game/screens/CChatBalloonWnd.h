// A chat balloon over the main screen, one per side: a line received from the other player that
// hides itself after a delay (mode 1), or the local player's balloon that stays until it loses
// the focus or is closed (mode 0). The line is the window's own text, shown as plain text by the
// layout's first text control when it has one (no control is bound by name).
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CChatBalloonWnd : public classEditFieldWin {
public:
    // The balloon's text holds at most this many bytes (a character is never cut in two).
    static constexpr size_t kMaxText = 74;
    static constexpr int32_t kDefaultDelay = 3000;

    // Named "DemChatBalloon" (side 0) or "RepChatBalloon" (side 1); the layout
    // "screens\<name>.kvpack".
    CChatBalloonWnd(MWin* parent, const char* name);
    // Forgets itself as its side's balloon.
    ~CChatBalloonWnd() override;

    void Initialize() override;
    void Show() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // 0 or 1; other values change nothing.
    virtual void SetMode(int32_t mode);
    virtual int32_t GetMode() const { return m_mode; }
    // Takes the line (cut to kMaxText bytes), refreshes, restarts the delay and shows the balloon.
    virtual void SetBalloonText(const char* text);

    const std::string& GetBalloonText() const { return m_buffer; }
    uint32_t GetElapsed() const { return m_elapsed; }
    // The delay of mode 1 in milliseconds ("ChatBalloonDelay" of "GameOptions", read once per
    // run at the first timer event of a mode-1 balloon). Forget lets a test read it again.
    static int32_t GetDelay();
    static void ForgetDelay();

private:
    void ClearText();
    // The window's text and the shown copy.
    void ShowLine(const char* text);

    int32_t m_mode = 0;
    MWin* m_shownText = nullptr;   // the layout's first text control, or null
    std::string m_buffer;
    uint32_t m_elapsed = 0;
};

// The balloon of a side (0 or 1) when the main screen made it, else null; the main screen sets them.
CChatBalloonWnd* GetChatBalloon(int32_t side);
void SetChatBalloon(int32_t side, CChatBalloonWnd* balloon);
// A chat line of the other player: that side's balloon in mode 1 with the text.
void ShowReceivedChat(int32_t side, const char* text);
