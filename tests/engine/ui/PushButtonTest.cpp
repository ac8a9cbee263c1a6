// Push buttons and check boxes driven through the router: clicks, the pressed look and the
// focus lock, leaving while pressed, checked and disabled buttons, the look notifications,
// keyboard activation and navigation, tool-tip queries and the caption's rectangle.
#include <functional>
#include <string>

#include "engine/ui/CTexturePainter.h"
#include "engine/ui/PushButton.h"
#include "engine/ui/ToolTipSwitch.h"
#include "tests/engine/ui/ControlTestSupport.h"

using namespace bxtest;
using namespace MWinMsg;

namespace {

// A button at (50, 50, 80 x 20) in the screen: screen coordinates (150..229, 150..169).
class Buttons : public ControlFixture {
public:
    // ControlFixture::SetUp has to come first, because screen, the parent of the button, belongs
    // to that base. The table test below calls this again for a fresh button, so it must work
    // repeatedly after a TearDown.
    void SetUp() override
    {
        ControlFixture::SetUp();
        // Id 7 comes back as the second field of each expected note, which is how a test knows
        // that the message is about this button.
        button = new PushButton(screen, 7);
        button->SetPosition(50, 50);
        button->SetSize(80, 20);
        painter = new CTexturePainter;
        button->SetPainter(painter);
        button->SetStateMask(0xE);
    }
    // The look is read from the painter and not from the button, so a test sees the state that the
    // button has passed on.
    uint32_t Look() const { return painter->GetState(); }

    // SetUp replaces both pointers, so a copy kept from before a second SetUp is stale. Nothing in
    // this class deletes them.
    PushButton* button = nullptr;
    CTexturePainter* painter = nullptr;
};

// Passed to Notes() to pick out the messages to compare. The results are compared as vectors, so
// order and repeats count too.
const std::initializer_list<uint32_t> kButtonNotes = {0x8020, 0x8021, 0x8054, 0x8570, 0x8571, 0x8572, 0x8573};

TEST_F(Buttons, SequencesGiveNotificationsLookAndLock)
{
    // arrange runs before the log is cleared and drive after it, so notes holds just what the
    // input itself causes.
    struct Case {
        const char* what;
        std::function<void(Buttons&)> arrange;
        std::function<void(Buttons&)> drive;
        std::vector<Note> notes;
        uint32_t look;
        bool down;
    };
    // The lambdas take the fixture as a parameter and read t.button when they run, since the
    // button is replaced before each case.
    const std::vector<Case> cases = {
        {"click: one 0x8020, back to normal", [](Buttons&) {}, [](Buttons& t) { t.Click(160, 160); },
         {{0x8020, 7, 0, 0}}, 1, false},
        {"press only: pressed look and the focus lock", [](Buttons&) {}, [](Buttons& t) { t.Press(160, 160); }, {}, 2,
         true},
        {"press, leave, release outside: no click, no release note, not pressed",
         [](Buttons& t) { t.button->SetOption(1); },
         [](Buttons& t) {
             // The press at (160, 160) is inside 150..229 by 150..169 and the release at (300,
             // 300) is outside, so no 0x8020 is expected. With SetOption(1) the press gives
             // 0x8570, and leaving adds no 0x8571 or 0x8572.
             t.Press(160, 160);
             t.Move(300, 300);
             t.Release(300, 300);
         },
         {{0x8570, 7, 0, 0}}, 1, false},
        {"look notes only after SetOption", [](Buttons& t) { t.button->SetHoverHighlight(1); },
         [](Buttons& t) {
             t.Move(160, 160);
             t.Click(160, 160);
             t.Move(300, 300);
         },
         {{0x8020, 7, 0, 0}}, 1, false},
        {"look notes with SetOption: hover, press, click, release, normal",
         [](Buttons& t) {
             t.button->SetHoverHighlight(1);
             t.button->SetOption(1);
         },
         [](Buttons& t) {
             // Moving in gives 0x8573 and the press 0x8570. On release the click 0x8020 comes
             // before 0x8571, and moving out gives 0x8572.
             t.Move(160, 160);
             t.Click(160, 160);
             t.Move(300, 300);
         },
         {{0x8573, 7, 0, 0}, {0x8570, 7, 0, 0}, {0x8020, 7, 0, 0}, {0x8571, 7, 0, 0}, {0x8572, 7, 0, 0}}, 1, false},
        {"hover look while over a highlighted button", [](Buttons& t) { t.button->SetHoverHighlight(1); },
         [](Buttons& t) { t.Move(160, 160); }, {}, 3, false},
        {"a check box has no hover look", [](Buttons&) {}, [](Buttons& t) { t.Move(160, 160); }, {}, 1, false},
        {"checked keeps the pressed look across release and leave",
         [](Buttons& t) {
             t.button->SetHoverHighlight(1);
             t.button->SetChecked(1);
         },
         [](Buttons& t) {
             // Hover highlighting is on, yet the look stays 2 after the pointer has left: being
             // checked wins over both the hover and the normal look.
             t.Click(160, 160);
             t.Move(300, 300);
         },
         {{0x8020, 7, 0, 0}}, 2, true},
        {"disabled swallows clicks and keeps its look",
         [](Buttons& t) {
             t.button->SetHoverHighlight(1);
             t.button->SetDisabled(1, 0);
         },
         [](Buttons& t) {
             t.Move(160, 160);
             t.Click(160, 160);
         },
         {}, 1, false},
        {"right click and double click", [](Buttons&) {},
         [](Buttons& t) {
             t.Mouse(RightClick, 160, 160);
             t.DoubleClick(160, 160);
         },
         {{0x8021, 7, 0, 0}, {0x8054, 7, 0, 0}}, 1, false},
        {"latched is down", [](Buttons& t) { t.button->SetLatched(1); }, [](Buttons&) {}, {}, 2, true},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp once before the body, so each pass first tears that
        // state down. The last case is left for the framework's own TearDown.
        TearDown();
        SetUp();
        c.arrange(*this);
        Log().Clear();
        c.drive(*this);
        EXPECT_EQ(Notes(kButtonNotes), c.notes) << c.what;
        EXPECT_EQ(Look(), c.look) << c.what;
        EXPECT_EQ(button->IsDown() != 0, c.down) << c.what;
        const bool pressedNow = (button->GetFlags() & PushButton::kShownPressed) != 0;
        // Checked in both directions: the button holds the focus lock exactly when kShownPressed
        // is set, whatever the case did.
        EXPECT_EQ(MWin::GetFocusLock() == button, pressedNow) << c.what;
    }
}

TEST_F(Buttons, ReleaseGivesTheLockBackToItsEarlierHolder)
{
    PushButton* other = new PushButton(screen, 8);
    other->SetPosition(200, 50);
    other->SetSize(40, 20);
    // Giving the lock to the screen first leaves the press an earlier holder to remember.
    MWin::LockFocus(screen);
    Mouse(LeftDown, 160, 160);
    EXPECT_EQ(MWin::GetFocusLock(), button);
    EXPECT_EQ(MWin::GetFocus(), button);
    Mouse(LeftUp, 160, 160);
    EXPECT_EQ(MWin::GetFocusLock(), screen);
    // A plain click leaves kActivated set after the release but does not check the button.
    EXPECT_EQ(button->GetFlags() & PushButton::kActivated, PushButton::kActivated);
    EXPECT_EQ(button->IsChecked(), 0);
}

TEST_F(Buttons, KeysActivateAndNavigate)
{
    PushButton* right = new PushButton(screen, MWin::NextWindowId());
    PushButton* next = new PushButton(screen, MWin::NextWindowId());
    right->SetNavigation(2, 0);
    next->SetNavigation(2, 0);
    // Neighbours are given by window id, not by pointer. The expectations below show slot 1
    // followed by Right and slot 4 by Enter.
    button->SetNeighbour(1, right->GetId());
    button->SetNeighbour(4, next->GetId());
    MWin::SetFocus(button);
    Log().Clear();
    EXPECT_EQ(Char(MWinKey::Enter), 1);
    EXPECT_EQ(Notes(kButtonNotes), (std::vector<Note>{{0x8020, 7, 0, 0}}));
    EXPECT_EQ(MWin::GetFocus(), next);
    // Enter has moved the focus on to next, so it is put back before the next key is tried.
    MWin::SetFocus(button);
    EXPECT_EQ(Char(MWinKey::Right), 1);
    EXPECT_EQ(MWin::GetFocus(), right);
    MWin::SetFocus(button);
    EXPECT_EQ(Char(MWinKey::Right | MWinKey::CtrlBit), 0);   // Ctrl held: not a navigation key
    EXPECT_EQ(Char('a'), 0);
    EXPECT_EQ(MWin::GetFocus(), button);
    // The focus change is told to the parent as the control's own.
    const auto gained = Log().Of(0x8038);
    // An assertion that stops the test, because back() on an empty list is undefined.
    ASSERT_FALSE(gained.empty());
    EXPECT_EQ(gained.back().low, 7u);
}

TEST_F(Buttons, ToolTipQueriesFollowTheSwitch)
{
    for (int32_t enabled : {1, 0}) {
        EnableToolTips = enabled;
        Log().Clear();
        // The query is answered with 1 in both passes. What the switch decides is whether it
        // reaches the log, so enabled doubles as the expected count.
        EXPECT_EQ(MWin::SendMessage(button, Word(ToolTipQuery), 0, PackPoint(3, 4)), 1);
        EXPECT_EQ(Notes({ToolTipQuery}).size(), size_t(enabled)) << enabled;
    }
    // The switch is global, so it is left on for the tests that run afterwards.
    EnableToolTips = 1;
}

TEST_F(Buttons, CaptionRectangleMovesByShadowAndOffsets)
{
    button->SetShadowOffset(2);
    button->SetTextExtra(5, 3);
    // The shadow offset of 2 moves left and top in each row. Format bit 0x1 drops the extra 5 from
    // left and bit 0x4 drops the extra 3 from top, so format 0x1 gives left 152 and top 155. Right
    // and bottom stay at 150 + 80 and 150 + 20.
    const struct {
        uint32_t format;
        RECT rect;
    } cases[] = {
        {0x0, {150 + 2 + 5, 150 + 2 + 3, 230, 170}},
        {0x1, {150 + 2, 150 + 2 + 3, 230, 170}},
        {0x4, {150 + 2 + 5, 150 + 2, 230, 170}},
        {0x5, {152, 152, 230, 170}},
    };
    for (const auto& c : cases) {
        button->SetTextFormat(c.format);
        const RECT r = button->GetScreenRect();
        EXPECT_EQ(r.left, c.rect.left) << c.format;
        EXPECT_EQ(r.top, c.rect.top) << c.format;
        EXPECT_EQ(r.right, c.rect.right) << c.format;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.format;
    }
}

}   // namespace
