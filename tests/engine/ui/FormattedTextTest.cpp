// Formatted text windows and the tool tip with a real font: paging with the scroll bar, a word
// wider than the window, vertical centring, auto-size, rolling, the tool tip's width rule,
// placement at the screen's edges, no second layout of the same text, and its box drawn.
#include "tests/engine/ui/WindowDrawFixture.h"

#include "engine/ui/CToolTipWinNode.h"
#include "engine/ui/FormattedTextWin.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/classToolTipWin.h"

namespace bxtest {
namespace {

constexpr uint32_t kBlue = 0x0000FF;

class TextWindows : public WindowDrawTest {
protected:
    void SetUp() override
    {
        WindowDrawTest::SetUp();
        font_ = Font(-12);
        root_ = Window(nullptr, 0, 0, kWidth, kHeight);
        root_->CreateDrawRoot();
    }
    void TearDown() override
    {
        DestroyToolTipWindow();
        WindowDrawTest::TearDown();
    }
    FormattedTextWin* Text(int16_t width, int16_t height, uint32_t format = 0x10)
    {
        auto* text = new FormattedTextWin(root_, 21);
        text->SetFontName(font_.c_str());
        text->SetTextFormat(format);
        text->SetTextColor(0xFFFFFFFFu);
        text->SetPosition(4, 4);
        text->SetSize(width, height);
        return text;
    }
    int32_t LineHeight()
    {
        RECT probe{0, 0, 100, 100};
        return manager_->GetFontManager()->MeasureText(font_.c_str(), "Ag", &probe, 0);
    }
    std::string font_;
    MWin* root_ = nullptr;
};

TEST_F(TextWindows, PagesWithTheScrollBarAtOverflow)
{
    const int32_t line = LineHeight();
    FormattedTextWin* text = Text(100, static_cast<int16_t>(3 * line));
    auto* bar = new ScrollBar(text, 2);
    bar->SetPosition(90, 0);
    bar->SetSize(10, static_cast<int16_t>(3 * line));
    text->SetScrollBar(bar);
    text->SetText("one");
    EXPECT_EQ(text->GetLinesPerPage(), 3);
    EXPECT_TRUE(bar->IsHiddenInTree());
    int32_t added = 0;
    for (int i = 0; i < 5; ++i) added += text->AppendText("\nmore", 0);
    EXPECT_EQ(added, 5);
    EXPECT_EQ(text->GetLineCount(), 6);
    EXPECT_FALSE(bar->IsHiddenInTree());
    EXPECT_EQ(bar->GetSlider()->GetRange(), 3);
    // The bar's value pages the visible text.
    bar->GetSlider()->Notify(2, 0x8034, SliderStep::SetTo, 2);
    EXPECT_EQ(text->GetFirstLine(), 2);
    EXPECT_EQ(text->GetVisibleText(), "more\nmore\nmore");
    // The wheel over the text pages it too.
    MWin::RouteInputMessage(root_, MWinMsg::Word(MWinMsg::Wheel), static_cast<WPARAM>(uint16_t(-120)) << 16,
                            MWinMsg::PackPoint(20, 8));
    EXPECT_EQ(text->GetFirstLine(), 3);
    // The same text again: nothing formatted again, the bar checked (and set back to the top).
    text->SetText(text->GetText());
    EXPECT_FALSE(bar->IsHiddenInTree());
    EXPECT_EQ(bar->GetSlider()->GetValue(), 0);
}

TEST_F(TextWindows, WrapCentreAutoSize)
{
    const int32_t line = LineHeight();
    // A word wider than the window: the wrap stops there, formatting goes on with that text.
    FormattedTextWin* wide = Text(60, 100);
    wide->SetText("one two WWWWWWWWWWWWWWWWWWWW three four");
    EXPECT_EQ(wide->GetWrappedText().find("WWWW"), 8u);
    EXPECT_EQ(wide->GetWrappedText().substr(0, 8), "one two\n");
    EXPECT_NE(wide->GetWrappedText().find("WWWW three four"), std::string::npos);
    EXPECT_GT(wide->GetLineCount(), 0);
    // Two lines centred in six get two leading breaks.
    FormattedTextWin* centred = Text(100, static_cast<int16_t>(6 * line), 0x14);
    centred->SetText("a\nb");
    EXPECT_EQ(centred->GetWrappedText(), "\n\na\nb") << centred->GetLineCount() << " of " << centred->GetLinesPerPage();
    // Auto-size takes the text's height, up to the maximum.
    const struct {
        int32_t maxHeight;
        int32_t expected;
    } sizes[] = {{1000, 4 * line}, {2 * line, 2 * line}};
    for (const auto& s : sizes) {
        FormattedTextWin* grown = Text(100, 10);
        grown->SetAutoSize(1, s.maxHeight);
        grown->SetText("1\n2\n3\n4");
        EXPECT_EQ(grown->GetHeight(), s.expected) << s.maxHeight;
    }
}

TEST_F(TextWindows, RollingIsCappedAtHalfASecondAStep)
{
    FormattedTextWin* text = Text(100, 60);
    text->SetText("first\nsecond\nthird");
    text->StartRolling(60, nullptr);
    MWin::SendMessage(text, MWinMsg::Word(MWinMsg::FrameUpdate), 2000, 0);
    ASSERT_EQ(text->GetRollingRects().size(), 3u);
    const RECT window = text->GetRect();
    // Restarted one pixel below the window, then up by 60 x 0.5 pixels, not 60 x 2.
    EXPECT_FLOAT_EQ(text->GetRollingRects()[0].top, float(window.bottom + 1 - 30));
    MWin::SendMessage(text, MWinMsg::Word(MWinMsg::FrameUpdate), 100, 0);
    EXPECT_FLOAT_EQ(text->GetRollingRects()[0].top, float(window.bottom + 1 - 36));
    text->StopRolling();
    EXPECT_TRUE(text->GetRollingRects().empty());
}

TEST_F(TextWindows, ToolTipQueriesFollowTheSwitch)
{
    FormattedTextWin* text = Text(100, 40);
    for (int32_t on : {1, 0}) {
        EnableToolTips = on;
        EXPECT_EQ(FormattedTextWinCallback(text, MWinMsg::Word(MWinMsg::ToolTipQuery), 0, 0), 1);
    }
    EnableToolTips = 1;
}

TEST_F(TextWindows, ToolTipWidthRuleAndOneLayoutPerText)
{
    EXPECT_EQ(ShowToolTip("nothing", 0, 0, 0), 0);   // no window yet
    classToolTipWin* tip = CreateToolTipWindow(nullptr, font_.c_str());
    ASSERT_EQ(GetToolTipWindow(), tip);
    EXPECT_EQ(tip->GetId(), classToolTipWin::kWindowId);
    tip->Show();   // without text: stays hidden
    EXPECT_TRUE(tip->IsHiddenInTree());
    const char* text = "Raise money in the states where your party is strong before the convention";
    int32_t total = 0;
    const int32_t base = manager_->GetFontManager()->GetLongestWordWidth(font_.c_str(), text, &total);
    int32_t n = 1;
    while (n * base < total / 3) ++n;
    EXPECT_EQ(ShowToolTip(text, 10, 10, 0), 1);
    EXPECT_FALSE(tip->IsHiddenInTree());
    EXPECT_GE(tip->GetWidth(), 4);
    EXPECT_LE(tip->GetWidth(), n * base + 4);
    EXPECT_GT(tip->GetHeight(), 2 * LineHeight());
    const int32_t layouts = tip->GetLayoutCount();
    ShowToolTip(text, 50, 50, 0);   // the same text: brought to the front only
    EXPECT_EQ(tip->GetLayoutCount(), layouts);
    EXPECT_EQ(tip->GetX(), 10);
    ShowToolTip("Short", 20, 20, 30);   // a narrower maximum
    EXPECT_LE(tip->GetWidth(), 30 + 4 + 10);
    ShowToolTip(nullptr, 0, 0, 0);
    EXPECT_TRUE(tip->IsHiddenInTree());
    EXPECT_STREQ(tip->GetText(), "");
}

TEST_F(TextWindows, ToolTipPlacementAtTheScreensEdges)
{
    classToolTipWin* tip = CreateToolTipWindow(nullptr, font_.c_str());
    tip->SetSize(40, 20);
    const struct {
        const char* what;
        POINT start;
        RECT control;
        POINT expected;
    } cases[] = {
        {"room above and right", {0, 0}, {100, 300, 150, 320}, {150, 280}},
        {"at the top: below", {0, 0}, {100, 0, 150, 20}, {150, 20}},
        {"near the right edge: pushed left to end at the edge", {790, 0}, {770, 300, 790, 320}, {760, 280}},
        {"no room right, none below: inside the screen", {790, 590}, {770, 10, 790, 590}, {760, 580}},
        {"room nowhere to move: left of it", {10, 5}, {100, 5, 790, 595}, {60, 5}},
    };
    for (const auto& c : cases) {
        tip->SetPosition(static_cast<int16_t>(c.start.x), static_cast<int16_t>(c.start.y));
        PlaceToolTipNear(c.control, 800, 600);
        EXPECT_EQ(tip->GetX(), c.expected.x) << c.what;
        EXPECT_EQ(tip->GetY(), c.expected.y) << c.what;
    }
}

TEST_F(TextWindows, ToolTipBoxBorderAndTextInsideTheScreen)
{
    clear_ = 0xFF0000FFu;
    classToolTipWin* tip = CreateToolTipWindow(nullptr, font_.c_str());
    ShowToolTip("Tip text", 0, 0, kWidth / 4 * 3);
    const RECT control{100, 4, 120, 14};   // at the right and top: placed below, pulled left
    PlaceToolTipNear(control, kWidth, kHeight);
    manager_->ExecuteTaskPass();
    for (int i = 0; i < 3; ++i) DrawWindows();
    const RECT box = tip->GetRect();
    EXPECT_LE(box.right, kWidth);
    EXPECT_GE(box.left, 0);
    EXPECT_EQ(box.top, 14);
    EXPECT_EQ(At(box.left + 1, box.top + 1), 0xFFFFFFu);   // the background
    EXPECT_EQ(At(box.left - 2, box.top + 5), 0u);           // the border, 3 pixels wide
    EXPECT_EQ(At(box.left - 4, box.top + 5), kBlue);        // the screen beyond it
    EXPECT_GT(Count(box, [](uint32_t p) { return p != 0xFFFFFF && (p & 0xFF) < 0x80; }), 10);   // dark text
    EXPECT_NE(static_cast<CToolTipWinNode*>(tip->GetNode())->GetBackgroundGeometry(), nullptr);

    tip->SetBorderWidth(0);
    for (int i = 0; i < 2; ++i) DrawWindows();
    EXPECT_EQ(static_cast<CToolTipWinNode*>(tip->GetNode())->GetBackgroundGeometry(), nullptr);
    EXPECT_EQ(At(box.left - 2, box.top + 5), kBlue);
}

}   // namespace
}   // namespace bxtest
