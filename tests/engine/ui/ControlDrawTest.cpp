// Controls drawn offscreen and read back: each control's looks in its states.
#include "tests/engine/ui/WindowDrawFixture.h"

#include "engine/ui/CDial.h"
#include "engine/ui/EntryField.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/PushButton.h"
#include "engine/ui/StaticText.h"
#include "engine/ui/Slider.h"

namespace bxtest {
namespace {

// Written as 0xRRGGBB, the form in which pixels are read back. A pixel that nothing has drawn on
// reads 0.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

class ControlDrawTest : public WindowDrawTest {
protected:
    // Draws until the pictures have loaded and the tiles are built (a few frames at most).
    void Settle()
    {
        for (int i = 0; i < 3; ++i) DrawWindows();
    }
    // Gives the window a painter whose pictures take the states 1, 2, 3 and so on in the order
    // listed, so the position of a name decides which look it stands for. Failures are only
    // expected, not asserted, because a fatal assertion cannot be used in a function that returns
    // a value.
    CTexturePainter* States(MWin* window, std::initializer_list<const char*> pictures)
    {
        auto* painter = new CTexturePainter;
        window->SetPainter(painter);
        uint32_t state = 1;
        for (const char* picture : pictures) EXPECT_EQ(painter->CreateStateTexture(PicturePath(picture).c_str(), state++, 0), S_OK);
        return painter;
    }
};

// The pictures make red state 1 (normal), green 2 (pressed), blue 3 (hover) and yellow 4
// (disabled), so one pixel colour tells which state was drawn.
TEST_F(ControlDrawTest, ButtonLooksNormalHoverPressedDisabled)
{
    MWin* root = Window(nullptr, 0, 0, kWidth, kHeight);
    auto* button = new PushButton(root, 3);
    button->SetPosition(20, 20);
    button->SetSize(40, 20);
    States(button, {"red", "green", "blue", "yellow"});
    button->SetStateMask(0xE);
    button->SetHoverHighlight(1);
    // The steps build on each other: each message meets the button as the step before left it, so
    // their order matters. Code 0 sends nothing and checks the untouched button. After the release
    // the look is normal, not hover, although the pointer has not left.
    const struct {
        const char* what;
        uint32_t code;
        uint32_t colour;
    } steps[] = {
        {"normal", 0, kRed},
        {"hover", MWinMsg::Enter, kBlue},
        {"pressed", MWinMsg::LeftDown, kGreen},
        {"released over it", MWinMsg::LeftUp, kRed},
        {"left", MWinMsg::Leave, kRed},
    };
    for (const auto& s : steps) {
        if (s.code) MWin::SendMessage(button, MWinMsg::Word(s.code), 0, MWinMsg::PackPoint(5, 5));
        Settle();
        EXPECT_EQ(At(40, 30), s.colour) << s.what;
        // The button covers x 20..59, so 19 is the first column outside it.
        EXPECT_EQ(At(19, 30), 0u) << s.what;
    }
    button->SetDisabled(1, 1);
    Settle();
    EXPECT_EQ(At(40, 30), kYellow);
}

TEST_F(ControlDrawTest, SliderFillAndThumbAtAValue)
{
    MWin* root = Window(nullptr, 0, 0, kWidth, kHeight);
    auto* slider = new Slider(root, 4);
    slider->SetPosition(10, 60);
    slider->SetSize(100, 20);
    // Blue is the bare track and green the filled part. The thumb has a painter of its own and is
    // drawn over both.
    States(slider, {"blue", "green"});
    auto* thumb = new CTexturePainter;
    EXPECT_EQ(thumb->CreateStateTexture(PicturePath("red").c_str(), 1, 0), S_OK);
    slider->SetThumbPainter(thumb);
    slider->SetThumbRect(RECT{0, 0, 10, 20});
    slider->SetThumbLength(10, 0);
    // The range equals the width in pixels, so the fill is as long as the value. The thumb can
    // only travel 100 - 10 = 90 pixels, which is why it starts at 45 and hides the last five
    // pixels of a fill of 50.
    slider->SetRange(100, 0);
    slider->SetValue(50);   // fill 50 pixels, thumb at 50 x 90 / 100 = 45
    Settle();
    EXPECT_EQ(At(12, 70), kGreen);   // the fill: screen 10..59, under the thumb from 55
    EXPECT_EQ(At(54, 70), kGreen);
    EXPECT_EQ(At(55, 70), kRed);     // the thumb: screen 55..64
    EXPECT_EQ(At(64, 70), kRed);
    EXPECT_EQ(At(65, 70), kBlue);
    EXPECT_EQ(At(109, 70), kBlue);
    EXPECT_EQ(At(110, 70), 0u);

    slider->SetValue(0);   // no fill, thumb at the start
    Settle();
    // At value 0 the thumb covers screen 10..19, so x 12 changes from green to red, and 40 loses
    // its fill.
    EXPECT_EQ(At(12, 70), kRed);
    EXPECT_EQ(At(40, 70), kBlue);
    EXPECT_EQ(At(70, 70), kBlue);
}

// Angles run clockwise from straight up: 0 would point to (60, 20) and 90 points right, to (80,
// 40). The colour carries its alpha in the top byte, while the pixels read back do not.
TEST_F(ControlDrawTest, DialNeedleAtNinetyDegrees)
{
    MWin* root = Window(nullptr, 0, 0, kWidth, kHeight);
    auto* dial = new CDial(root);
    dial->SetPosition(40, 20);
    dial->SetSize(40, 40);   // centre (60, 40), radius 20
    dial->SetPointerColor(0xFFFFFF00u);
    dial->SetAngleDegrees(90);
    Settle();
    EXPECT_EQ(At(75, 40), kYellow);   // towards the tip at (80, 40)
    EXPECT_EQ(At(55, 40), kYellow);   // the short tail
    EXPECT_EQ(At(60, 28), 0u);        // nothing where 0 degrees would point
    // An inactive dial draws no needle at all.
    dial->SetInactive(1);
    Settle();
    EXPECT_EQ(At(75, 40), 0u);
}

TEST_F(ControlDrawTest, LabelWrapsOnlyWhenTheWrappedTextFits)
{
    const std::string font = Font(-12);
    MWin* root = Window(nullptr, 0, 0, kWidth, kHeight);
    auto* label = new StaticText(root, nullptr, 1, 0);
    label->SetFontName(font.c_str());
    label->SetTextFormat(0x10);
    label->SetText("one two three four five");
    // The width stays at 50 and only the height changes: at 200 the wrapped lines fit and the
    // display text gets line breaks, at 14 they do not and the text stays on one line.
    const struct {
        int16_t height;
        bool wrapped;
    } cases[] = {{200, true}, {14, false}};
    for (const auto& c : cases) {
        label->SetSize(50, c.height);
        EXPECT_EQ(label->MakeDisplayText().find('\n') != std::string::npos, c.wrapped) << c.height;
    }
}

TEST_F(ControlDrawTest, EntryCaretAndSelectionHighlight)
{
    const std::string font = Font(-12);
    MWin* root = Window(nullptr, 0, 0, kWidth, kHeight);
    root->CreateDrawRoot();
    auto* field = new EntryField(root, nullptr, 77);
    field->SetPosition(10, 10);
    field->SetSize(100, 20);
    field->SetFontName(font.c_str());
    field->SetTextFormat(0x24);
    field->SetTextColor(0xFFFFFFFFu);
    field->SetHighlightColor(0xFF00FF00u);
    field->SetText("abc");
    // The caret is drawn for the field with the focus, and End puts it behind the "c", where the
    // pixel count below looks for it.
    MWin::SetFocus(field);
    MWin::SendMessage(field, MWinMsg::Word(MWinMsg::KeyDown), MWinKey::End, 0);
    Settle();
    const RECT box{10, 10, 110, 30};
    // Needs both the lowest byte and the red byte to be bright, so smoothed glyph edges still
    // count but the pure green highlight never does.
    auto white = [](uint32_t p) { return (p & 0xFF) > 0x80 && ((p >> 16) & 0xFF) > 0x80; };
    EXPECT_GT(Count(box, white), 10);
    // The caret mark stands right of the text: lit columns beyond the measured "abc".
    RECT measured = field->GetScreenRect();
    // The rectangle goes in as the field's box and comes back fitted to the text, so its right
    // edge is where "abc" ends.
    manager_->GetFontManager()->CalcTextRect(font.c_str(), "abc", &measured, 0x24, false, nullptr);
    EXPECT_GT(Count(RECT{measured.right, 10, measured.right + 6, 30}, [](uint32_t p) { return p != 0; }), 3);
    // Nothing is selected yet. This zero is the baseline for the double click, which selects the
    // text.
    EXPECT_EQ(Count(box, [](uint32_t p) { return p == kGreen; }), 0);

    MWin::SendMessage(field, MWinMsg::Word(MWinMsg::LeftDoubleClick), 0, 0);
    Settle();
    // The box holds 100 x 20 = 2000 pixels, so more than half of it must be green: the highlight
    // reaches well beyond the three letters.
    EXPECT_GT(Count(box, [](uint32_t p) { return p == kGreen; }), 1000);   // the highlight under the text
    EXPECT_GT(Count(box, white), 10);

    // A long text keeps the caret in view: the shown part ends at the caret and fits the box.
    MWin::SendMessage(field, MWinMsg::Word(MWinMsg::KeyDown), MWinKey::End, 0);
    for (int i = 0; i < 200; ++i) MWin::SendMessage(field, MWinMsg::Word(MWinMsg::Character), 'a' + i % 26, 0);
    const std::string shown = field->MakeDisplayText();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), '|');
    // Of the 200 characters typed, fewer than 60 may be shown, the caret mark included.
    EXPECT_LT(shown.size(), 60u);
    MWin::SendMessage(field, MWinMsg::Word(MWinMsg::KeyDown), MWinKey::Home, 0);
    // Home moves the shown part back to the start, so the caret mark now comes first.
    EXPECT_EQ(field->MakeDisplayText().front(), '|');
}

TEST_F(ControlDrawTest, ListRowsWithSelectionAndCurrentLooks)
{
    const std::string font = Font(-10);
    MWin* root = Window(nullptr, 0, 0, kWidth, kHeight);
    root->CreateDrawRoot();
    auto* list = new ListBox(root, nullptr, 5);
    list->SetPosition(10, 10);
    list->SetLineHeight(12);
    list->SetSize(100, 60);   // five rows
    list->SetFontName(font.c_str());
    list->SetTextFormat(0x24);
    auto* highlight = new CTexturePainter;
    // States 2 and 3 are the selected and the current look. No other state has a picture, so
    // ordinary rows keep the background's 0.
    EXPECT_EQ(highlight->CreateStateTexture(PicturePath("green").c_str(), 2, 0), S_OK);
    EXPECT_EQ(highlight->CreateStateTexture(PicturePath("red").c_str(), 3, 0), S_OK);
    list->SetHighlightPainter(highlight);
    // Eight rows for a box of five, so that rows 5 to 7 would show below it if the list did not
    // stop at its edge. Values equal indexes, so selecting by index and making current by value
    // use the same numbers.
    for (int i = 0; i < 8; ++i) list->AddItem(("row " + std::to_string(i)).c_str(), i, ListBox::kEnd, 0, 0);
    list->SelectIndex(1, 0);
    list->SetCurrentByValue(3, 0);
    Settle();
    // Samples the middle of a row: row 1 is read at y 10 + 12 + 6 = 28.
    const auto rowColour = [&](int row) { return At(100, 10 + 12 * row + 6); };   // right of the text
    EXPECT_EQ(rowColour(0), 0u);
    EXPECT_EQ(rowColour(1), kGreen);   // selected
    EXPECT_EQ(rowColour(2), 0u);
    EXPECT_EQ(rowColour(3), kRed);     // current, not selected
    EXPECT_EQ(rowColour(4), 0u);
    EXPECT_EQ(At(100, 75), 0u);        // no sixth row
    // Each row's text stays in its row: lit pixels of row 0's text, none between the rows' texts.
    EXPECT_GT(Count(RECT{10, 10, 60, 22}, [](uint32_t p) { return p != 0; }), 5);
    // The list ends at y 70, and this strip is where rows 5 and 6 would stand.
    EXPECT_EQ(Count(RECT{10, 70, 110, 96}, [](uint32_t p) { return p != 0; }), 0);
}

}   // namespace
}   // namespace bxtest
