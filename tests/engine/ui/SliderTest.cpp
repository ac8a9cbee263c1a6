// Sliders, progress bars and scroll bars driven through the router: notches, drags under the
// focus lock, track clicks, keys, the wheel, sliders that only report, listeners, the pointer
// mapped to a value, and the scroll bar's layout, arrows and relay.
#include <functional>

#include "engine/ui/PushButton.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/ControlTestSupport.h"

using namespace bxtest;
using namespace MWinMsg;

namespace {

// The two messages compared in the input test. Notes() is asked for these alone, so other logged
// traffic does not have to appear in a case's list.
const std::initializer_list<uint32_t> kValueNotes = {0x8023, 0x8036};

// A horizontal slider at (50, 50, 200 x 20) in the screen: screen x = 150 + local x; range 100,
// thumb and grab 20, so a local x of c maps to (c - 5) x 100 / 180 between 10 and 190.
class Sliders : public ControlFixture {
public:
    // The base set-up runs first because the slider takes screen as its parent. The input test
    // calls this again for each case, which replaces the slider pointer, so a pointer kept from
    // before that call must not be used.
    void SetUp() override
    {
        ControlFixture::SetUp();
        slider = new Slider(screen, 9);
        slider->SetPosition(50, 50);
        slider->SetSize(200, 20);
        slider->SetRange(100, 0);
        // The page step is what a track click moves by: one click after the thumb takes 0 to 10.
        slider->SetPageStep(10);
    }
    Slider* slider = nullptr;
};

TEST_F(Sliders, NotchesSnapValues)
{
    // With 11 notches on a range of 100 the step is 100 / 10 = 10. The direction decides the
    // notch: from 50, a target of 51 goes up to 60 and 49 goes down to 40. A notch count of 0
    // leaves 37 as it is.
    const struct {
        int32_t range, notches, from, to, expected;
    } cases[] = {
        {100, 11, 50, 55, 60},   {100, 11, 50, 45, 40},   // lowered between notches: the lower notch
        {100, 11, 50, 95, 100},  {100, 11, 50, 5, 0},     {100, 11, 50, 51, 60},
        {100, 11, 50, 49, 40},   {100, 11, 50, 130, 100}, {100, 0, 50, 37, 37},
        {5, 11, 2, 4, 4},        // range below the notch count: step 1, no division by zero
        {1, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        // The start value is set while there are no notches, so it is not snapped. The second
        // SetRange then turns the notches on and must leave that value alone.
        slider->SetRange(c.range, 0);
        slider->SetValue(c.from);
        slider->SetRange(c.range, c.notches);
        ASSERT_EQ(slider->GetValue(), c.from);
        slider->SetValue(c.to);
        EXPECT_EQ(slider->GetValue(), c.expected) << c.range << "/" << c.notches << ": " << c.from << " -> " << c.to;
    }
    EXPECT_EQ(slider->GetFillLength(), 200);   // range 1 at 1: full
    // The value was 1, the maximum, after the last case; setting the range again brings it back to
    // 0.
    slider->SetRange(1, 0);
    EXPECT_EQ(slider->GetValue(), 0);
}

TEST_F(Sliders, InputMovesAnAutoMoveSliderAndOnlyReportsOtherwise)
{
    // Each 0x8023 note holds the slider's id, the step code and the slider's value. A 0x8036 note
    // holds the id, the slider's value and the value under the pointer, which differ when the
    // slider did not follow.
    struct Case {
        const char* what;
        bool autoMove;
        std::function<void(Sliders&)> drive;
        std::vector<Note> notes;
        int32_t value;
    };
    const std::vector<Case> cases = {
        {"drag", true,
         [](Sliders& t) {
             // Screen x 160 is local 10, giving 5 x 100 / 180 = 2; screen x 245 is local 95,
             // giving 90 x 100 / 180 = 50.
             t.Press(160, 160);
             t.Move(245, 160);
             t.Release(245, 160);
         },
         // the press's own move already maps the pointer (2 at the thumb's middle)
         {{0x8023, 9, 0x8034, 2}, {0x8023, 9, 0x8034, 50}, {0x8036, 9, 50, 50}}, 50},
        {"drag, reporting only", false,
         [](Sliders& t) {
             // Without auto-move the value stays 0 in every note, while 0x8036 still carries the
             // pointer's 50. One more 0x8023 with code 0x8035 follows it.
             t.Press(160, 160);
             t.Move(245, 160);
             t.Release(245, 160);
         },
         {{0x8023, 9, 0x8034, 0}, {0x8023, 9, 0x8034, 0}, {0x8036, 9, 0, 50}, {0x8023, 9, 0x8035, 0}}, 0},
        {"track click after the thumb", true, [](Sliders& t) { t.Click(250, 160); },
         {{0x8023, 9, 0x802B, 10}, {0x8036, 9, 10, 52}}, 10},
        {"track click, reporting only", false, [](Sliders& t) { t.Click(250, 160); },
         {{0x8023, 9, 0x802B, 0}, {0x8036, 9, 0, 52}}, 0},
        {"keys", true,
         [](Sliders& t) {
             // Keys need the focus on the slider. Key and Char with Right each add 1; Up and
             // Ctrl+Left add no note, so the value ends at 2.
             MWin::SetFocus(t.slider);
             t.Key(MWinKey::Right);
             t.Char(MWinKey::Right);
             t.Key(MWinKey::Up);   // not along a horizontal slider
             t.Key(MWinKey::Left | MWinKey::CtrlBit);
         },
         {{0x8023, 9, 0x8029, 1}, {0x8023, 9, 0x8029, 2}}, 2},
        {"keys, reporting only", false,
         [](Sliders& t) {
             MWin::SetFocus(t.slider);
             t.Key(MWinKey::Right);
         },
         {{0x8023, 9, 0x8029, 0}}, 0},
        {"the wheel always moves", false, [](Sliders& t) { t.TurnWheel(2, 200, 160); }, {{0x8023, 9, 0x8034, 2}}, 2},
        {"the wheel at the end reports nothing", true, [](Sliders& t) { t.TurnWheel(-1, 200, 160); }, {}, 0},
        {"a progress bar swallows everything", true,
         [](Sliders& t) {
             t.slider->SetFlags(Slider::kInputIgnored);
             t.slider->ShowThumb(0);
             t.Click(200, 160);
             t.TurnWheel(2, 200, 160);
             // Sent straight to the slider to see the return value, which the router calls above
             // do not show: 1, although nothing moves.
             EXPECT_EQ(t.slider->HandleEvent(Word(MWinMsg::Wheel), 240u << 16, 0), 1);
         },
         {}, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a new slider at 0 without flags, so neither a value nor a flag
        // carries over from the case before.
        TearDown();
        SetUp();
        if (c.autoMove) slider->SetFlags(Slider::kAutoMove);
        Log().Clear();
        c.drive(*this);
        EXPECT_EQ(Notes(kValueNotes), c.notes) << c.what;
        EXPECT_EQ(slider->GetValue(), c.value) << c.what;
        // No case may end with the focus lock still held, or later pointer input would keep going
        // to the slider.
        EXPECT_EQ(MWin::GetFocusLock(), nullptr) << c.what;
    }
}

TEST_F(Sliders, LeavingWhileDraggingStopsFollowing)
{
    slider->SetFlags(Slider::kAutoMove);
    Press(160, 160);
    Move(200, 160);
    // Screen x 200 is local 50, so the value held here is 45 x 100 / 180 = 25.
    const int32_t held = slider->GetValue();
    Move(500, 400);   // outside: the router takes the lock away
    EXPECT_EQ(MWin::GetFocusLock(), nullptr);
    Move(200, 160);
    EXPECT_EQ(slider->GetValue(), held);
    // Losing the lock does not clear the dragging flag; only the release below does.
    EXPECT_NE(slider->GetFlags() & Slider::kDragging, 0u);
    Release(320, 160);   // the next up ends the drag where it is
    EXPECT_EQ(slider->GetFlags() & Slider::kDragging, 0u);
    // The release still maps its own position: local 170 gives 165 x 100 / 180 = 91.
    EXPECT_EQ(slider->GetValue(), 91);
}

TEST_F(Sliders, PointerToValueAndShortTracks)
{
    // At width 15 the ends cross: the upper limit 15 - 10 = 5 lies below the lower limit 10. An x
    // of 9 is beyond both and gives 0, so the lower end takes precedence; 12 gives 100.
    const struct {
        int16_t width;
        int32_t x;
        int32_t expected;
    } cases[] = {
        {200, 9, 0}, {200, 10, 2}, {200, 95, 50}, {200, 190, 100}, {200, 191, 100},
        {20, 10, 0},    // track as long as the grab: no division by zero
        {15, 12, 100}, {15, 9, 0},
    };
    for (const auto& c : cases) {
        slider->SetSize(c.width, 10);
        EXPECT_EQ(slider->ValueAt(POINT{c.x, 5}, false), c.expected) << c.width << " at " << c.x;
    }
    // A horizontal slider without a thumb maps a drag straight along its track.
    slider->SetSize(200, 20);
    // With no thumb there is no grab to subtract: 50 x 100 / 200 = 25.
    slider->SetThumbLength(0, 0);
    EXPECT_EQ(slider->ValueAt(POINT{50, 5}, true), 25);
}

TEST_F(Sliders, HiddenListenersHearNothing)
{
    MWin* shown = Make(screen, "shown", 0, 0, 10, 10);
    MWin* hidden = Make(screen, "hidden", 0, 0, 10, 10);
    hidden->Hide(0);
    slider->AddListener(shown);
    slider->AddListener(hidden);
    Log().Clear();
    slider->Notify(9, 0x8034, SliderStep::SetTo, 30);
    // The shown listener hears the note before the parent screen, and the hidden one is left out
    // although it was added.
    EXPECT_EQ(Log().WindowsOf(0x8023), (std::vector<MWin*>{shown, screen}));
    EXPECT_EQ(Log().Of(0x8023).front().second, 30);
}

TEST_F(ControlFixture, ScrollBarLaysOutByShape)
{
    auto* bar = new ScrollBar(screen, 4);
    const struct {
        int16_t w, h, arrow;
        bool horizontal;
        // RECT serves as four plain numbers here, so right and bottom hold a width and a height,
        // not edges.
        RECT second, slider;   // x, y, width, height
    } cases[] = {
        {100, 20, 10, true, {90, 0, 10, 20}, {10, 0, 80, 20}},
        {20, 100, 10, false, {0, 90, 20, 10}, {0, 10, 20, 80}},
        {30, 30, 10, false, {0, 20, 30, 10}, {0, 10, 30, 10}},
        {20, 100, 15, false, {0, 85, 20, 15}, {0, 15, 20, 70}},
    };
    // The arrow length the bar is currently laid out with, which lags behind SetButtonSize until
    // the next SetSize.
    int16_t arrow = 10;
    for (const auto& c : cases) {
        bar->SetButtonSize(c.arrow);
        // Only the last case gets here. GetHeight is the arrow's length because the case before it
        // left the bar vertical; after a horizontal case the length would be the width.
        if (c.arrow != arrow) {   // not until the bar is sized again
            EXPECT_EQ(bar->GetSecondButton()->GetHeight(), arrow);
        }
        arrow = c.arrow;
        bar->SetSize(c.w, c.h);
        // One bar goes through all the shapes, so the flag must also be cleared when a wide bar
        // turns tall. A square bar counts as vertical.
        EXPECT_EQ((bar->GetFlags() & ScrollBar::kHorizontal) != 0, c.horizontal) << c.w << "x" << c.h;
        const MWin* s = bar->GetSecondButton();
        const MWin* sl = bar->GetSlider();
        EXPECT_EQ(s->GetX(), c.second.left);
        EXPECT_EQ(s->GetY(), c.second.top);
        EXPECT_EQ(s->GetWidth(), c.second.right);
        EXPECT_EQ(s->GetHeight(), c.second.bottom);
        EXPECT_EQ(sl->GetX(), c.slider.left);
        EXPECT_EQ(sl->GetY(), c.slider.top);
        EXPECT_EQ(sl->GetWidth(), c.slider.right);
        EXPECT_EQ(sl->GetHeight(), c.slider.bottom);
        EXPECT_EQ(bar->GetFirstButton()->GetX(), 0);
    }
}

TEST_F(ControlFixture, ScrollBarArrowsWheelAndRelay)
{
    // Every note carries id 4, the bar's own, even where the input lands on an arrow or the inner
    // slider. The wheel runs opposite to the horizontal slider's: up lowers the value (5 to 4),
    // two steps down raise it to 7.
    struct Case {
        const char* what;
        bool autoMove;
        std::function<void(ControlFixture&)> drive;
        std::vector<Note> notes;
        int32_t value;
    };
    // A vertical bar at (300, 20, 20 x 200) in the screen: arrows at screen y 120..129 and
    // 310..319, x 400..419.
    const std::vector<Case> cases = {
        {"down arrow, auto-move", true, [](ControlFixture& t) { t.Click(410, 315); }, {{0x8023, 4, 0x8025, 6}}, 6},
        {"up arrow, auto-move", true, [](ControlFixture& t) { t.Click(410, 125); }, {{0x8023, 4, 0x8024, 4}}, 4},
        {"down arrow reports only", false, [](ControlFixture& t) { t.Click(410, 315); }, {{0x8023, 4, 0x8025, 5}}, 5},
        {"wheel up over an arrow moves up", false, [](ControlFixture& t) { t.TurnWheel(1, 410, 315); },
         {{0x8023, 4, 0x8034, 4}}, 4},
        {"wheel down over the slider", false, [](ControlFixture& t) { t.TurnWheel(-2, 410, 200); },
         {{0x8023, 4, 0x8034, 7}}, 7},
        {"ignoring input", true,
         [](ControlFixture& t) {
             // The drive function gets only the fixture, so it finds the bar by its id. The flag
             // is set on the bar alone, and both its arrow and the wheel stop.
             t.screen->FindById(4)->SetFlags(Slider::kInputIgnored);
             t.Click(410, 315);
             t.TurnWheel(1, 410, 315);
         },
         {}, 5},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        auto* bar = new ScrollBar(screen, 4);
        bar->SetPosition(300, 20);
        bar->SetSize(20, 200);
        bar->SetRange(20, 0);
        bar->SetValue(5);
        if (c.autoMove) {
            // The bar and its inner slider keep separate flags, so auto-move is set on both.
            bar->SetFlags(Slider::kAutoMove);
            bar->GetSlider()->SetFlags(Slider::kAutoMove);
        }
        Log().Clear();
        c.drive(*this);
        EXPECT_EQ(Notes({0x8023}), c.notes) << c.what;
        EXPECT_EQ(bar->GetSlider()->GetValue(), c.value) << c.what;
    }
}

}   // namespace
