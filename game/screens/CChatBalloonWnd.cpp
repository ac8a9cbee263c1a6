// The chat balloons.
#include "game/screens/CChatBalloonWnd.h"

#include <cstring>

#include "engine/foundation/Utf8Cut.h"
#include "engine/ui/StaticText.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/GameScreens.h"

namespace {

// Mouse event kinds the balloon hands to the main screen under it.
constexpr uint32_t kFirstMouseKind = 0x8004;
constexpr uint32_t kLastMouseKind = 0x801A;
constexpr uint32_t kCommitted = 0x802C;
constexpr uint32_t kFocusLost = 0x8031;

// Both balloons share this one cached value, and it counts only while g_delayRead is true.
int32_t g_delay = 0;
bool g_delayRead = false;
CChatBalloonWnd* g_balloons[2] = {nullptr, nullptr};


// The first text control under the window, depth first.
MWin* FirstText(MWin* window)
{
    // A child that is itself a text control wins before its own children are looked at, and a
    // child's whole subtree is searched before its next sibling.
    for (unsigned i = 0; i < window->GetChildCount(); ++i) {
        MWin* child = window->GetChild(i);
        if (!child) continue;
        if (dynamic_cast<StaticText*>(child)) return child;
        if (MWin* found = FirstText(child)) return found;
    }
    return nullptr;
}

} // namespace

CChatBalloonWnd* GetChatBalloon(int32_t side) { return side == 0 || side == 1 ? g_balloons[side] : nullptr; }

void SetChatBalloon(int32_t side, CChatBalloonWnd* balloon)
{
    if (side == 0 || side == 1) g_balloons[side] = balloon;
}

void ShowReceivedChat(int32_t side, const char* text)
{
    // The mode is set before the text because SetBalloonText ends in Show, which empties the line
    // while the mode is still 0.
    CChatBalloonWnd* balloon = GetChatBalloon(side);
    if (!balloon) return;
    balloon->SetMode(1);
    balloon->SetBalloonText(text);
}

// The shell's maker: hidden under the main window with its layout requested, and installed as
// its side's balloon.
MWin* CreateChatBalloonWnd(MWin* mainWindow, const char* name)
{
    if (!mainWindow || !name) return nullptr;
    auto* balloon = new CChatBalloonWnd(mainWindow, name);
    balloon->Hide(0);
    balloon->LoadLayout();
    // A balloon with another name is still returned but is not installed for a side, so
    // ShowReceivedChat cannot reach it.
    if (std::strcmp(name, "DemChatBalloon") == 0) SetChatBalloon(0, balloon);
    if (std::strcmp(name, "RepChatBalloon") == 0) SetChatBalloon(1, balloon);
    return balloon;
}

int32_t CChatBalloonWnd::GetDelay()
{
    // The option is read on the first call only; a later change to it goes unseen until
    // ForgetDelay clears the flag.
    if (!g_delayRead) {
        g_delay = ReadGameOption("ChatBalloonDelay", kDefaultDelay);
        g_delayRead = true;
    }
    return g_delay;
}

void CChatBalloonWnd::ForgetDelay() { g_delayRead = false; }

CChatBalloonWnd::CChatBalloonWnd(MWin* parent, const char* name) : classEditFieldWin(parent)
{
    const std::string own = name ? name : "";
    SetName(own.c_str());
    SetLayoutName(("screens\\" + own + ".kvpack").c_str());
    // Without this the pack's records are held but the balloon never shows.
    SetUsesLayout(1);
}

CChatBalloonWnd::~CChatBalloonWnd()
{
    // Emptying the slot keeps GetChatBalloon from handing out a destroyed window.
    for (CChatBalloonWnd*& balloon : g_balloons)
        if (balloon == this) balloon = nullptr;
}

void CChatBalloonWnd::Initialize()
{
    if (IsInitialized()) return;
    CreateControls();
    // The search has to follow CreateControls, which makes the children it walks. The buffer is
    // then shown again, so a line stored before the controls existed reaches the text control too.
    m_shownText = FirstText(this);
    ShowLine(m_buffer.c_str());
    StartFrameUpdates();
    classEditFieldWin::Initialize();
}

void CChatBalloonWnd::ShowLine(const char* text)
{
    SetText(text);
    if (m_shownText) m_shownText->SetText(text);
}

void CChatBalloonWnd::ClearText()
{
    m_buffer.clear();
    ShowLine("");
}

void CChatBalloonWnd::Show()
{
    // A mode 0 balloon opens empty each time, while mode 1 keeps the line SetBalloonText has just
    // stored.
    if (m_mode == 0) ClearText();
    // Bound at its first showing once its layout is there (a line arriving earlier shows nothing).
    if (!IsInitialized() && HasRecords()) Initialize();
    classEditFieldWin::Show();
}

void CChatBalloonWnd::SetMode(int32_t mode)
{
    if (mode == 0 || mode == 1) m_mode = mode;
}

void CChatBalloonWnd::SetBalloonText(const char* text)
{
    const std::string line = text ? text : "";
    // The limit counts bytes, not characters: if a two-byte character fills bytes 74 and 75, the
    // stored line ends after 73 bytes. A null text becomes an empty line.
    m_buffer.assign(line, 0, Utf8CutLength(line, kMaxText));
    ShowLine(m_buffer.c_str());
    OnShow();
    // Starting again from zero gives a line that arrives while another is showing its full delay.
    m_elapsed = 0;
    Show();
}

int32_t CChatBalloonWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t kind = MWinMsg::CodeOf(codeWord);
    if (kind >= kFirstMouseKind && kind <= kLastMouseKind)
        return static_cast<int32_t>(NotifyParent(this, codeWord, first, second));
    switch (kind) {
    case kCommitted:
        Hide(1);
        return 0;
    case kFocusLost:
        // Losing the focus drops the local player's unfinished line; a received line in mode 1
        // stays until its delay runs out.
        if (m_mode == 0) ClearText();
        return 1;
    case MWinMsg::FrameUpdate:
        if (m_mode != 1) return 0;
        // The frame's time is added before the hidden test, so the count also grows while the
        // balloon is hidden; SetBalloonText resets it for the next line.
        m_elapsed += static_cast<uint32_t>(first);
        if (IsHiddenInTree()) return 0;
        // The test is strict: with the default of 3000, a sum of 3000 still shows the balloon and
        // 3001 hides it.
        if (m_elapsed > static_cast<uint32_t>(GetDelay())) {
            m_elapsed = 0;
            Hide(1);
        }
        return 0;
    default:
        return 0;
    }
}
