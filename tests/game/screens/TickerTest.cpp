// The news ticker on synthetic frames: where texts enter, the spacing between them, whole-pixel
// moves averaging exactly the speed, texts leaving on the left, pending texts dropped, the window
// driven by frame events, and what reaches its draw node.
#include <gtest/gtest.h>

#include <string>

#include "game/screens/CTicker.h"
#include "game/screens/CTickerNode.h"
#include "game/screens/CTickerWnd.h"
#include "tests/engine/ui/WindowTestSupport.h"

namespace {

// Ten pixels a character, sixteen high.
SIZE TenPerChar(const std::string&, const std::string& text) { return SIZE{static_cast<LONG>(10 * text.size()), 16}; }

// A ticker window of 400 pixels from x 100, y 500.
void Prepare(CTicker& ticker)
{
    // A fixed measure makes every expected position below plain arithmetic, independent of
    // installed fonts.
    ticker.SetMeasure(TenPerChar);
    ticker.SetRect(RECT{100, 500, 500, 520});
}

TEST(Ticker, TextsEnterAtTheRightEdgeThirtyPixelsApart)
{
    CTicker ticker;
    Prepare(ticker);
    EXPECT_EQ(ticker.GetSpeed(), 100.0f);
    EXPECT_EQ(ticker.GetSpacing(), 30);
    ticker.AddText("abcde");        // 50 wide
    ticker.AddText("0123456789");   // 100 wide
    ASSERT_EQ(ticker.GetEntries().size(), 2u);
    const RECT first = ticker.GetEntries().front().rect;
    const RECT second = ticker.GetEntries().back().rect;
    EXPECT_EQ(first.left, 500);
    EXPECT_EQ(first.right, 550);
    EXPECT_EQ(first.top, 500);
    EXPECT_EQ(first.bottom, 516);
    // The first text ends at 550, and 550 + 30 gives 580. The second is 100 wide and ends at 680,
    // so a third would start at 680 + 30 = 710. The bottom edge above is 500 + 16, from the text's
    // height and not from the window's 520.
    EXPECT_EQ(second.left, 580);
    EXPECT_EQ(ticker.GetNextPosition(), 710);
}

TEST(Ticker, ATextThatHasEnteredLetsTheNextStartAtTheRightEdge)
{
    CTicker ticker;
    Prepare(ticker);
    ticker.AddText("abcde");
    ticker.Update(1000);   // 100 pixels: the short text is wholly inside
    EXPECT_EQ(ticker.GetEntries().front().rect.right, 450);
    // The last text's end plus the spacing is 450 + 30 = 480, which lies inside the window. The
    // next start is never left of the right edge, so it becomes 500; otherwise a new text would
    // pop up in the middle of the band.
    EXPECT_EQ(ticker.GetNextPosition(), 500);
    ticker.AddText("xy");
    EXPECT_EQ(ticker.GetEntries().back().rect.left, 500);
}

TEST(Ticker, SixteenMillisecondFramesAverageExactlyTheSpeed)
{
    struct Case {
        uint32_t frame;
        int32_t frames;
        int32_t pixels;
    };
    // 16 ms: 1.6 pixels a frame; 5 ms: half a pixel, which must still add up.
    for (const Case& c : {Case{16, 125, 200}, Case{16, 625, 1000}, Case{5, 400, 200}, Case{33, 300, 990}}) {
        CTicker ticker;
        Prepare(ticker);
        // Replaces the rectangle from Prepare with one wide enough that the text, starting at 5000
        // and moving 1000 at most, never leaves and is never removed during the loop.
        ticker.SetRect(RECT{0, 0, 5000, 20});
        ticker.AddText("x");
        int32_t ones = 0, twos = 0;
        int32_t last = ticker.GetEntries().front().rect.left;
        for (int32_t i = 0; i < c.frames; ++i) {
            ticker.Update(c.frame);
            const int32_t left = ticker.GetEntries().front().rect.left;
            ones += last - left == 1;
            twos += last - left == 2;
            last = left;
        }
        EXPECT_EQ(5000 - last, c.pixels) << c.frame << " ms frames";
        // Only 16 ms frames move by one or two pixels each time. At 5 ms a frame moves by zero or
        // one, and at 33 ms by three or four. For 125 frames, 75 twos and 50 ones make 200 pixels.
        if (c.frame == 16) {
            EXPECT_EQ(ones + twos, c.frames) << "whole pixels of one or two";
            EXPECT_EQ(twos * 2 + ones, c.pixels);
            EXPECT_GT(ones, 0);
            EXPECT_GT(twos, 0);
        }
    }
}

TEST(Ticker, AnEntryGoesOnTheUpdateItsRightEdgeReachesZero)
{
    CTicker ticker;
    ticker.SetMeasure(TenPerChar);
    ticker.SetRect(RECT{0, 0, 100, 20});
    ticker.AddText("ab");   // 100..120
    ticker.AddText("cd");   // 150..170
    // One pixel of the first text is left: 120 - 119 = 1, so it must still be in the list.
    ticker.Update(1190);    // 119 pixels
    ASSERT_EQ(ticker.GetEntries().size(), 2u);
    EXPECT_EQ(ticker.GetEntries().front().rect.right, 1);
    EXPECT_EQ(ticker.GetElapsed(), 1190u);
    // Ten more milliseconds are one pixel, which brings the right edge to exactly 0; that is
    // already enough for removal.
    ticker.Update(10);
    ASSERT_EQ(ticker.GetEntries().size(), 1u);
    EXPECT_EQ(ticker.GetEntries().front().text, "cd");
    // The second text started at 150 and the total is now 120 pixels, so 30 is right. Removing the
    // entry before it must neither skip its move nor repeat it.
    EXPECT_EQ(ticker.GetEntries().front().rect.left, 30) << "the remaining entry moved once";
    // Another 51 pixels take the last right edge from 50 to -1. Once the list is empty the elapsed
    // time starts over at 0 and the next text enters at the right edge, 100.
    ticker.Update(510);
    EXPECT_TRUE(ticker.GetEntries().empty());
    EXPECT_EQ(ticker.GetElapsed(), 0u);
    EXPECT_EQ(ticker.GetNextPosition(), 100);
}

TEST(Ticker, DroppingPendingTextsKeepsThoseThatHaveEntered)
{
    CTicker ticker;
    Prepare(ticker);
    ticker.AddText("abcde");   // 500..550
    ticker.AddText("fghij");   // 580..630
    ticker.AddText("klmno");   // 660..710
    ticker.Update(850);        // 85 pixels: the second starts at 495 and has entered
    ticker.DropPending();
    ASSERT_EQ(ticker.GetEntries().size(), 2u);
    EXPECT_EQ(ticker.GetEntries().back().text, "fghij");
    // The third text, now at 575, was dropped. The second ends at 630 - 85 = 545, and with the
    // spacing the next start is 575 again, so the gap left by the dropped text is reused.
    EXPECT_EQ(ticker.GetNextPosition(), 575);
    EXPECT_EQ(ticker.GetVisibleEntries().size(), 2u);
    ticker.AddText("p");
    // The new text starts at 575, beyond the right edge of 500, so it is in the entries but not
    // among the visible ones.
    EXPECT_EQ(ticker.GetVisibleEntries().size(), 2u) << "a text not yet entered is not drawn";
}

TEST(Ticker, HostileTextsAreKeptPlainAndBounded)
{
    CTicker ticker;
    Prepare(ticker);
    // A null pointer still adds an entry, with empty text, which is why three entries are
    // expected.
    ticker.AddText(nullptr);
    ticker.AddText("%s%n<font color=red>");
    ticker.AddText(std::string(100000, 'x').c_str());
    ASSERT_EQ(ticker.GetEntries().size(), 3u);
    auto it = ticker.GetEntries().begin();
    EXPECT_EQ(it->text, "");
    // Percent signs and markup come back character for character: the text is neither used as a
    // format string nor parsed.
    EXPECT_EQ((++it)->text, "%s%n<font color=red>");
    EXPECT_LE((++it)->text.size(), 1024u);
}

class TickerWindow : public bxtest::WindowFixture {};

TEST_F(TickerWindow, FrameEventsMoveTheTextsAndTheNodeGetsTheVisibleOnes)
{
    // The free functions work on the current ticker window, so with none they must simply return.
    AddTickerText("nobody listens");   // no ticker: nothing happens
    ClearTickerText();
    MWin* made = CTickerWnd::CreateFromLayout(root_, nullptr, 47);
    auto* ticker = dynamic_cast<CTickerWnd*>(made);
    ASSERT_TRUE(ticker);
    EXPECT_EQ(GetTickerWnd(), ticker);
    ticker->SetPosition(100, 600);
    ticker->SetSize(400, 24);
    ticker->Initialize();
    ticker->GetTicker()->SetMeasure(TenPerChar);
    // The window's position and size reach the ticker as a screen rectangle: 100 + 400 = 500.
    EXPECT_EQ(ticker->GetTicker()->GetRect().right, 500);
    AddTickerText("Week 3");
    ASSERT_EQ(ticker->GetTicker()->GetEntries().size(), 1u);
    EXPECT_TRUE(ticker->IsInFrameUpdates());

    const uint32_t frame = MWinMsg::Word(MWinMsg::FrameUpdate);
    // The third argument is the frame time in milliseconds: 100 ms move the text 10 pixels, from
    // 500 to 490. A handled frame event returns 1, while the click below is not handled and
    // returns 0.
    EXPECT_EQ(ticker->HandleEvent(ticker, frame, 100, 0), 1);
    EXPECT_EQ(ticker->GetTicker()->GetEntries().front().rect.left, 490);
    EXPECT_EQ(ticker->HandleEvent(ticker, MWinMsg::Word(MWinMsg::LeftClick), 0, 0), 0);

    ticker->SetNodeTextColor(0xFF102030);
    ticker->SetNodeShadow(2, 0xFF000000);
    ticker->CreateNode();
    ticker->Show();
    auto* node = dynamic_cast<CTickerNode*>(ticker->GetNode());
    ASSERT_TRUE(node);
    // The ticker holds a visible text, but the node was made after the last frame event and has
    // not been given it yet.
    EXPECT_EQ(node->DrawText(), E_FAIL) << "an empty node draws nothing";

    // A second ticker from the layout replaces the first.
    MWin* again = CTickerWnd::CreateFromLayout(root_, nullptr, 48);
    EXPECT_EQ(GetTickerWnd(), again);
    // Deleting the current ticker must also clear the global pointer, or the ClearTickerText call
    // below would reach a destroyed window.
    delete again;
    EXPECT_EQ(GetTickerWnd(), nullptr);
    ClearTickerText();
}

} // namespace
