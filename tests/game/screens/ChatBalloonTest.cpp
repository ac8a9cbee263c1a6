// The chat balloons: modes, the delay read once per run, a mode-0 show empty, focus and Enter,
// mouse events handed to the main screen under them, and peers' lines kept plain and bounded.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/foundation/PrefsFile.h"
#include "game/screens/CChatBalloonWnd.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/screens/ScreenLayouts.h"
#include "tests/support/TempDir.h"

using namespace bxtest;

namespace {

// The per-frame event. Its first argument carries the milliseconds passed, which a mode-1 balloon
// adds up against its delay.
constexpr uint32_t kFrame = 0x8042;

// The fixture registers one balloon for side 1 and leaves side 0 without one. Tests reach it
// either by side, through ShowReceivedChat, or directly, through HandleEvent.
class ChatBalloons : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        main_ = Make(root_, "MainUIWindow", 0, 0, 800, 600);
        balloon_ = new CChatBalloonWnd(main_, "RepChatBalloon");
        screentest::GiveLayout(*balloon_, {"Balloon_Back"});
        ASSERT_TRUE(balloon_->IsReady());
        SetChatBalloon(1, balloon_);
        // The delay is kept in static state shared by all balloons, so a value read by an earlier
        // test would otherwise carry over into this one.
        CChatBalloonWnd::ForgetDelay();
    }
    void TearDown() override
    {
        // The side table and the preferences pointer outlast the test, while the balloon and a
        // test's local PrefsFile do not. Both are cleared before the base class tears its windows
        // down.
        SetChatBalloon(1, nullptr);
        contenttest::SetPreferences(nullptr);
        CChatBalloonWnd::ForgetDelay();
        WindowFixture::TearDown();
    }
    void WriteDelay(int32_t delay)
    {
        FILE* f = std::fopen(path_.c_str(), "w");
        ASSERT_TRUE(f);
        std::fprintf(f, "[GameOptions]\nChatBalloonDelay=%d\n", delay);
        std::fclose(f);
    }
    int32_t Frame(uint32_t ms) { return balloon_->HandleEvent(balloon_, MWinMsg::Word(kFrame), ms, 0); }

    MWin* main_ = nullptr;
    CChatBalloonWnd* balloon_ = nullptr;
    TempDir dir_;
    // Built from dir_, so it must stay declared after it: members are initialised in order of
    // declaration.
    std::string path_ = dir_.str() + "/prefs.ini";
};

TEST_F(ChatBalloons, NamesLayoutAndModes)
{
    EXPECT_STREQ(balloon_->GetName(), "RepChatBalloon");
    EXPECT_EQ(balloon_->GetLayoutName(), "screens\\RepChatBalloon.kvpack");
    EXPECT_EQ(balloon_->GetParent(), main_);
    EXPECT_TRUE(balloon_->IsInFrameUpdates());
    EXPECT_EQ(balloon_->GetMode(), 0);
    balloon_->SetMode(1);
    // Only 0 and 1 are modes. Both 2 and -1 are ignored, so the mode set just before stays.
    balloon_->SetMode(2);
    balloon_->SetMode(-1);
    EXPECT_EQ(balloon_->GetMode(), 1);
    balloon_->SetMode(0);
    EXPECT_EQ(balloon_->GetMode(), 0);
}

TEST_F(ChatBalloons, AReceivedLineStaysForTheDelayAndTheDelayIsReadOnce)
{
    WriteDelay(3000);
    PrefsFile prefs(path_.c_str(), true);
    contenttest::SetPreferences(&prefs);
    ShowReceivedChat(1, "Hello there");
    ShowReceivedChat(0, "nobody's balloon");   // side 0 has none: nothing happens
    EXPECT_EQ(balloon_->GetMode(), 1);
    EXPECT_EQ(balloon_->GetBalloonText(), "Hello there");
    EXPECT_STREQ(balloon_->GetText(), "Hello there");
    EXPECT_FALSE(balloon_->IsHiddenInTree());
    EXPECT_EQ(Frame(1000), 0);
    // 1000 + 2000 makes exactly 3000, which does not yet hide the balloon; the sum has to pass the
    // delay. One more millisecond gives 3001, which hides it and sets the count back to 0.
    EXPECT_EQ(Frame(2000), 0);
    EXPECT_FALSE(balloon_->IsHiddenInTree()) << "3000 ms is still within the delay";
    WriteDelay(100000);   // changing the option now changes nothing
    EXPECT_EQ(Frame(1), 0);
    EXPECT_TRUE(balloon_->IsHiddenInTree());
    EXPECT_EQ(balloon_->GetElapsed(), 0u);
    EXPECT_EQ(CChatBalloonWnd::GetDelay(), 3000);
}

TEST_F(ChatBalloons, TheDefaultDelayWithoutTheOptionAndNoTimerInModeZero)
{
    balloon_->SetBalloonText("typing");
    Frame(50000);
    EXPECT_FALSE(balloon_->IsHiddenInTree()) << "mode 0 stays";
    ShowReceivedChat(1, "x");
    // The 50000 ms spent in mode 0 do not count against the received line, which gets its full
    // 3000 ms.
    Frame(3000);
    EXPECT_FALSE(balloon_->IsHiddenInTree());
    Frame(1);
    EXPECT_TRUE(balloon_->IsHiddenInTree());
    EXPECT_EQ(CChatBalloonWnd::GetDelay(), 3000);
}

TEST_F(ChatBalloons, ModeZeroShowsEmptyAndFocusOrEnterEndIt)
{
    ShowReceivedChat(1, "old line");
    balloon_->Hide(1);
    balloon_->SetMode(0);
    // Show in mode 0 empties the text, so the old received line does not come back as the start of
    // a draft.
    balloon_->Show();
    EXPECT_EQ(balloon_->GetBalloonText(), "");
    EXPECT_STREQ(balloon_->GetText(), "");

    balloon_->SetBalloonText("draft");
    // Losing the focus answers 1, while Enter, sent below as 0x802C, answers 0 and hides the
    // balloon.
    EXPECT_EQ(balloon_->HandleEvent(balloon_, MWinMsg::Word(0x8031), 0, 0), 1);
    EXPECT_EQ(balloon_->GetBalloonText(), "") << "focus lost clears a mode-0 balloon";
    EXPECT_EQ(balloon_->HandleEvent(balloon_, MWinMsg::Word(0x802C), 0, 0), 0);
    EXPECT_TRUE(balloon_->IsHiddenInTree());
}

TEST_F(ChatBalloons, MouseEventsReachTheMainScreenWithItsAnswer)
{
    ShowReceivedChat(1, "click through me");
    // The main window claims only 0x8006, so just that event should come back as 1. The setting
    // survives the Clear calls in the loop, which empty only the recorded events.
    Log().handles[main_] = {0x8006};
    for (uint32_t kind : {0x8004u, 0x8006u, 0x800Au, 0x801Au}) {
        Log().Clear();
        const int32_t answer = balloon_->HandleEvent(balloon_, MWinMsg::Word(kind, 9), 3, 0x00050007);
        const auto delivered = Log().Of(kind);
        ASSERT_EQ(delivered.size(), 1u) << std::hex << kind;
        EXPECT_EQ(delivered[0].window, main_);
        EXPECT_EQ(delivered[0].first, 3u);
        EXPECT_EQ(answer, kind == 0x8006u ? 1 : 0);
    }
    Log().Clear();
    // 0x801B is not one of the events passed on: it is answered 0 and the main window never sees
    // it.
    EXPECT_EQ(balloon_->HandleEvent(balloon_, MWinMsg::Word(0x801B), 0, 0), 0);
    EXPECT_TRUE(Log().Of(0x801B).empty());
}

TEST_F(ChatBalloons, APeersLineIsCutToTheBufferOnACharacterBoundaryAndKeptPlain)
{
    // The limit of 74 counts bytes, not characters. With 73 letters and a two-byte character the
    // line has 75 bytes; cutting at 74 would split the character, so it goes whole and 73 bytes
    // remain. With 72 letters the character ends exactly at 74 and only the z is lost.
    struct Case {
        std::string line;
        std::string kept;
    };
    const std::string e = "\xC3\xA9";   // two bytes
    const Case cases[] = {
        {std::string(74, 'a'), std::string(74, 'a')},
        {std::string(75, 'a'), std::string(74, 'a')},
        {std::string(100000, 'b'), std::string(74, 'b')},
        {std::string(73, 'a') + e, std::string(73, 'a')},
        {std::string(72, 'a') + e + "z", std::string(72, 'a') + e},
        {"%s%s%n <b>bold</b> [tag]", "%s%s%n <b>bold</b> [tag]"},
        {"", ""},
    };
    for (const Case& c : cases) {
        ShowReceivedChat(1, c.line.c_str());
        EXPECT_EQ(balloon_->GetBalloonText(), c.kept) << c.line.size();
        EXPECT_LE(std::string(balloon_->GetText()).size(), CChatBalloonWnd::kMaxText);
    }
    // A null text counts as an empty one.
    balloon_->SetBalloonText(nullptr);
    EXPECT_EQ(balloon_->GetBalloonText(), "");
}

} // namespace
