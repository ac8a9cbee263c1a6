// Labels, spinners, dials and charts through the router: clicks, keys and the wheel, stepping
// through strings and numbers, angles under the pointer with snapping, and the charts' data.
#include <cmath>
#include <functional>
#include <string>

#include "engine/ui/CDial.h"
#include "engine/ui/CSpinner.h"
#include "engine/ui/Charts.h"
#include "engine/ui/PushButton.h"
#include "engine/ui/StaticText.h"
#include "engine/ui/ToolTipSwitch.h"
#include "tests/engine/ui/ControlTestSupport.h"

using namespace bxtest;
using namespace MWinMsg;

namespace {

// Drives labels, a spinner, a dial and chart objects on a small screen window, then compares what
// they show and the notes that reached their parent. Input goes either as screen coordinates,
// which the router sends to the window under them, or straight to one window with SendMessage. The
// shared log records the notes and also decides, through its handled set, what the screen answers.
// The table tests rebuild their fixture before each case, so the drive functions reach the control
// through the fixture they are given instead of a saved pointer.
TEST_F(ControlFixture, LabelClicksKeysWheelAndOffsets)
{
    auto* label = new StaticText(screen, nullptr, 5, 0);
    label->SetPosition(10, 10);
    label->SetSize(100, 40);
    EXPECT_EQ(label->GetScreenRect().top, 100 + 10 + 10);   // a quarter of the height
    EXPECT_EQ(label->GetScreenRect().left, 100 + 10 + 4);
    Click(150, 130);
    EXPECT_EQ(Notes({0x8036}), (std::vector<Note>{{0x8036, 5, 0, 0}}));
    EXPECT_EQ(MWin::GetFocus(), nullptr);   // not focusable

    // The wheel goes to a parent that takes it, else it is refused.
    Log().Clear();
    // The high word carries the wheel's turn, 120 for one notch. At this point the screen has not
    // been told to take the wheel, so the label has nobody to pass it to and answers 0.
    EXPECT_EQ(MWin::SendMessage(label, Word(Wheel), 120u << 16, 0), 0);
    screen->SetAcceptsWheel(1);
    // Setting the flag lets the label pass the wheel on, and this entry makes the screen answer it
    // as handled, which is the 1 that comes back through the label.
    Log().handles[screen].insert(Wheel);
    EXPECT_EQ(MWin::SendMessage(label, Word(Wheel), 120u << 16, 0), 1);
    EXPECT_EQ(Notes({MWinMsg::Wheel}).size(), 1u);

    // Keys move the focus to the neighbours; focus changes reach the parent as the label's.
    auto* below = new StaticText(screen, nullptr, MWin::NextWindowId(), 0);
    below->SetNavigation(2, 0);
    // Direction 3 is the one the Down key follows: the key press below ends with the focus on this
    // neighbour.
    label->SetNeighbour(3, below->GetId());
    // This is what lets a click focus the label. The same click at the top of the test left the
    // focus empty.
    label->SetNavigation(2, 0);
    Click(150, 130);
    EXPECT_EQ(MWin::GetFocus(), label);
    Log().Clear();
    EXPECT_EQ(Char(MWinKey::Down), 1);
    EXPECT_EQ(MWin::GetFocus(), below);
    // The notes come back in the order they were sent, not in the order of the filter: the label
    // reports its loss (0x8039) before the neighbour reports its gain (0x8038).
    EXPECT_EQ(Notes({0x8038, 0x8039}), (std::vector<Note>{{0x8039, 5, 0, 0}, {0x8038, below->GetId(), 0, 0}}));

    // Texts and their stored lengths.
    label->SetText("Vote");
    // The stored length counts the characters without the terminator, so "Vote" gives 4.
    EXPECT_EQ(label->GetStoredLength(), 4);
    EXPECT_EQ(label->GetAuxText(), "Vote");
    // A null text is accepted and empties the label.
    label->SetText(nullptr);
    EXPECT_STREQ(label->GetText(), "");
    label->SetTextString("42");
    EXPECT_STREQ(label->GetText(), "42");
    // Without a font the display is the text itself.
    EXPECT_EQ(label->MakeDisplayText(), "42");
}

// A spinner with a label and its two buttons: back at (0, 0), forward at (80, 0), 20 x 20 each.
class Spinners : public ControlFixture {
public:
    // The screen's origin is (100, 100), so the forward button covers x 180 to 200 and the back
    // button x 100 to 120, both at y 100 to 120. The clicks at (190, 110) and (110, 110) hit their
    // middles, and (150, 110) lands on the label.
    void SetUp() override
    {
        ControlFixture::SetUp();
        spinner = new CSpinner(screen);
        spinner->SetId(6);
        spinner->SetPosition(0, 0);
        spinner->SetSize(100, 20);
        auto* forward = new PushButton(spinner, 0);
        forward->SetPosition(80, 0);
        forward->SetSize(20, 20);
        auto* back = new PushButton(spinner, 1);
        back->SetSize(20, 20);
        label = new StaticText(spinner, nullptr, 3, 0);
        label->SetPosition(20, 0);
        label->SetSize(60, 20);
        // These three calls give the children their roles. A click on either button then arrives
        // at the parent as 0x8050 under the spinner's id 6.
        spinner->SetForwardButton(forward);
        spinner->SetBackButton(back);
        spinner->SetTextWindow(label);
    }
    CSpinner* spinner = nullptr;
    StaticText* label = nullptr;
};

TEST_F(Spinners, StringsWrapNumbersClamp)
{
    // One row of the table: drive prepares the spinner and sends the input, shown is the label's
    // text afterwards, and notes lists the expected click and change notes in order.
    struct Case {
        const char* what;
        std::function<void(Spinners&)> drive;
        std::string shown;
        std::vector<Note> notes;
    };
    const std::vector<Case> cases = {
        {"forward from C wraps to A",
         [](Spinners& t) {
             t.spinner->AddStrings({"A", "B", "C"}, 0);
             // Index 2 is the last of three strings, so one step forward must wrap to 0. The
             // note's third value is the new index.
             t.spinner->SetIndex(2);
             // Clearing after the setup keeps notes from filling and positioning out of the
             // comparison, so the expected list covers the input alone.
             t.Log().Clear();
             t.Click(190, 110);
         },
         "A", {{0x8050, 6, 0, 0}}},
        {"back from A wraps to C",
         [](Spinners& t) {
             t.spinner->AddStrings({"A", "B", "C"}, 0);
             t.Log().Clear();
             t.Click(110, 110);
         },
         "C", {{0x8050, 6, 2, 0}}},
        {"wheel up steps forward, down steps back",
         [](Spinners& t) {
             t.spinner->AddStrings({"A", "B", "C"}, 0);
             t.Log().Clear();
             // The index runs 0, 1, 2 and back to 1, with one note per notch, and ends on "B".
             t.TurnWheel(1, 150, 110);
             t.TurnWheel(1, 150, 110);
             t.TurnWheel(-1, 150, 110);
         },
         "B", {{0x8050, 6, 1, 0}, {0x8050, 6, 2, 0}, {0x8050, 6, 1, 0}}},
        {"numeric: forward from 9 gives 10, stays at 10",
         [](Spinners& t) {
             // The range is 0 to 10 and the value starts at 9. The second click is held at 10 but
             // still reports. In numeric mode the note carries 0 and not the value, so a receiver
             // has to ask the spinner for the number.
             t.spinner->SetNumeric(0, 10, 9, 3);
             t.Click(190, 110);
             t.Click(190, 110);
         },
         "10", {{0x8050, 6, 0, 0}, {0x8050, 6, 0, 0}}},
        {"numeric: back from 1 gives 0, signed display",
         [](Spinners& t) {
             // Signed display puts a plus sign in front of zero too, hence "+0".
             t.spinner->SetSignedDisplay(1);
             t.spinner->SetNumeric(0, 10, 1, 3);
             t.Click(110, 110);
         },
         "+0", {{0x8050, 6, 0, 0}}},
        {"back without strings stays within the list", [](Spinners& t) { t.Click(110, 110); }, "",
         {{0x8050, 6, 0, 0}}},
        {"text click and double click",
         [](Spinners& t) {
             // With click-through off the label takes the pointer itself, and the spinner reports
             // the clicks on its text under its own id.
             t.label->SetClickThrough(0);
             t.Click(150, 110);
             // The double click's note carries the point relative to the spinner, here (50, 10),
             // while the single click's note carries 0.
             t.DoubleClick(150, 110);
         },
         "", {{0x8048, 6, 0, 0}, {0x8049, 6, 0, PackPoint(150 - 100, 110 - 100)}}},
        {"disabled swallows", [](Spinners& t) {
             t.spinner->AddStrings({"A", "B"}, 0);
             t.Log().Clear();
             // A disabled spinner neither steps nor reports, so the text stays on the first string
             // and the note list is empty.
             t.spinner->SetDisabled(1, 0);
             t.TurnWheel(1, 150, 110);
         },
         "A", {}},
    };
    for (const Case& c : cases) {
        // The framework has already called SetUp once, so each case first tears down the previous
        // set of windows. The set built for the last case is left for the framework's own
        // TearDown, which keeps the calls paired.
        TearDown();
        SetUp();
        Log().Clear();
        c.drive(*this);
        EXPECT_EQ(std::string(label->GetText()), c.shown) << c.what;
        EXPECT_EQ(Notes({0x8048, 0x8049, 0x8050}), c.notes) << c.what;
        // Holds for the empty list as well, where a step back from index 0 must not produce -1.
        EXPECT_GE(spinner->GetIndex(), 0) << c.what;
    }
}

TEST_F(Spinners, UniqueStringsAndClearing)
{
    // The second argument asks for unique strings. The result tells whether the string was added,
    // and the first string added is shown at once.
    EXPECT_EQ(spinner->AddString("A", 1), 1);
    EXPECT_STREQ(label->GetText(), "A");
    EXPECT_EQ(spinner->AddString("A", 1), 0);
    EXPECT_EQ(spinner->AddString(nullptr, 0), 0);
    EXPECT_EQ(spinner->GetCount(), 1);
    // "A" is already there and the empty string is dropped, so four candidates add two entries: 1
    // + 2 = 3.
    spinner->AddStrings({"B", "", "A", "C"}, 1);
    EXPECT_EQ(spinner->GetCount(), 3);
    // Valid indices run from 0 to 2, so an index equal to the count is refused.
    EXPECT_EQ(spinner->SetIndex(3), 0);
    spinner->ClearStrings();
    EXPECT_EQ(spinner->GetCount(), 0);
    EXPECT_STREQ(label->GetText(), "");
}

// A dial of 100 x 100 at (50, 50) in the screen: centre at screen (200, 200).
class Dials : public ControlFixture {
public:
    void SetUp() override
    {
        ControlFixture::SetUp();
        dial = new CDial(screen);
        dial->SetId(8);
        dial->SetPosition(50, 50);
        dial->SetSize(100, 100);
        dial->Initialize();
        // Makes the screen answer the dial's change notes as handled.
        Log().handles[screen].insert(0x8056);
    }
    CDial* dial = nullptr;
};

TEST_F(Dials, AnglesUnderThePointerWithSnapping)
{
    // Points are relative to the dial, whose centre is (50, 50). Angles start at the top and grow
    // clockwise: (99, 0) is 49 right and 50 up, and atan(49 / 50) is about 44.4 degrees. The
    // centre has no direction, so its degrees value is not compared.
    const struct {
        float snap;
        POINT local;
        bool hasAngle;
        float degrees;
    } cases[] = {
        {0, {100, 50}, true, 90},   {0, {50, 0}, true, 0},     {0, {50, 100}, true, 180},
        {0, {0, 50}, true, 270},    {0, {100, 0}, true, 45},   {0, {50, 50}, false, 0},
        {0, {99, 0}, true, 44.4f},
    };
    for (const auto& c : cases) {
        dial->SetSnapStep(c.snap);
        float radians = 0;
        ASSERT_EQ(dial->AngleAt(c.local, &radians), c.hasAngle) << c.local.x << "," << c.local.y;
        if (c.hasAngle) {
            EXPECT_NEAR(radians * 57.29578f, c.degrees, 0.1f) << c.local.x << "," << c.local.y;
        }
    }
    // Snapping goes to the nearest multiple. With step 45 the border between 90 and 135 is 112.5,
    // so 112 falls to 90 and 113 rises to 135. 350 becomes 360 and is not folded to 0. Steps 0 and
    // 360 leave the angle as it is.
    const struct {
        float step, degrees, snapped;
    } snaps[] = {{45, 100, 90}, {45, 113, 135}, {45, 112, 90}, {45, 350, 360}, {0, 113, 113}, {360, 113, 113}};
    for (const auto& s : snaps) {
        dial->SetSnapStep(s.step);
        EXPECT_FLOAT_EQ(dial->Snap(s.degrees), s.step == 360 ? s.degrees : s.snapped) << s.step << " " << s.degrees;
    }
    // A negative step is brought into the circle by adding a full turn: -90 + 360 = 270.
    dial->SetSnapStep(-90);
    EXPECT_FLOAT_EQ(dial->GetSnapStep(), 270);
}

TEST_F(Dials, PressDragWheelAndButtons)
{
    struct Case {
        const char* what;
        std::function<void(Dials&)> drive;
        float degrees;
        std::vector<uint32_t> notes;
    };
    const std::vector<Case> cases = {
        {"press at the right, drag to the bottom",
         [](Dials& t) {
             // The dial covers 150 to 250 on both axes, so 249 is just inside its right edge,
             // level with the centre, which means 90 degrees. The move to the bottom edge then
             // gives 180.
             t.Press(249, 200);
             t.Move(200, 249);
             EXPECT_EQ(MWin::GetFocusLock(), t.dial);
             // The dial holds the focus lock while it is dragged. The release has to be sent, or
             // the check at the end of the loop would still find the lock taken.
             t.Mouse(LeftUp, 200, 249);
         },
         180, {0x8056, 0x8056, 0x8056, 0x8056}},
        {"press on the centre is refused",
         [](Dials& t) { EXPECT_EQ(MWin::SendMessage(t.dial, Word(LeftDown), 0, PackPoint(50, 50)), 0); }, 0, {}},
        {"three notches with step 10", [](Dials& t) {
             // Each notch turns by one snap step: 3 x 10 = 30. Without a step a notch is worth one
             // degree. The whole turn arrives as a single note.
             t.dial->SetSnapStep(10);
             t.TurnWheel(3, 200, 200);
         },
         30, {0x8056}},
        {"three notches without a step", [](Dials& t) { t.TurnWheel(3, 200, 200); }, 3, {0x8056}},
        {"wheel outside the dial is ignored",
         [](Dials& t) { EXPECT_EQ(MWin::SendMessage(t.dial, Word(Wheel), 120u << 16, PackPoint(150, 20)), 1); }, 0, {}},
        {"right click mirrors", [](Dials& t) {
             t.dial->SetRightClickMirror(1);
             // Mirroring reflects the angle about the vertical: 360 - 30 = 330.
             t.dial->SetAngleDegrees(30);
             t.Mouse(RightClick, 200, 200);
         },
         330, {0x8056}},
        {"right click without the mirror is a middle action", [](Dials& t) { t.Mouse(RightClick, 200, 200); }, 0,
         {0x8057}},
        {"an inactive dial ignores the mouse",
         [](Dials& t) {
             t.dial->SetInactive(1);
             t.Press(249, 200);
         },
         0, {}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Log().Clear();
        c.drive(*this);
        EXPECT_NEAR(dial->GetAngleDegrees(), c.degrees, 0.01f) << c.what;
        std::vector<uint32_t> got;
        // Unlike the spinner's notes, the dial's carry the screen's id as sender and put the
        // dial's own id, 8, in the first parameter.
        for (const Note& n : Notes({0x8056, 0x8057})) {
            got.push_back(n.code);
            EXPECT_EQ(n.id, screen->GetId()) << c.what;
            EXPECT_EQ(n.first, 8u) << c.what;
        }
        EXPECT_EQ(got, c.notes) << c.what;
        EXPECT_EQ(MWin::GetFocusLock(), nullptr) << c.what;
    }
}

TEST_F(Dials, PointerTurnsClockwise)
{
    dial->SetAngleDegrees(90);
    // Corner 1 is the pointer's tip and corner 3 its tail. At 90 degrees the tip lies 50 right of
    // the centre (200, 200) and the tail a third of that length to the left.
    TextureTileVertex v[4];
    dial->GetPointer(v);
    EXPECT_NEAR(v[1].x, 250, 0.01);   // the tip points right
    EXPECT_NEAR(v[1].y, 200, 0.01);
    EXPECT_NEAR(v[3].x, 200 - 50 / 3.0, 0.01);   // the tail left
}

TEST_F(ControlFixture, ChartsHoldTheirData)
{
    auto* picto = new CPictoGraph(screen);
    EXPECT_EQ(picto->GetWidth(), 400);
    EXPECT_EQ(picto->GetHeight(), 300);
    EXPECT_EQ(picto->GetPerRow(), 3);
    EXPECT_EQ(picto->GetSecondColor(), 255u);
    auto* pie = new CPieGraph(screen);
    pie->Slices().resize(3);
    // One slice gets vertices and two stay empty, so the delete at the end meets both kinds.
    pie->Slices()[1].vertices.resize(12);
    auto* bar = new CPieBar(screen);
    bar->Parts().resize(2);
    EXPECT_STREQ(pie->GetName(), "PieGraph");
    EXPECT_STREQ(bar->GetName(), "PieBar");
    delete pie;   // frees every slice's vertices (checked under the sanitizers)
}

}   // namespace
