// The general window built from a layout: controls by name and index, their classes, ids and
// geometry, tool tips, painters, showing and key maps, event translation, frame updates, the
// control access operations, the control factory's special records and user types.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/ui/CKeyMapManager.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/ToolTips.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/classEFFrame.h"
#include "engine/ui/classEditFieldWin.h"
#include "support/TempDir.h"
#include "WindowTestSupport.h"

namespace {

// One call of HandleEvent, split up: the notification code from the high half of the code word,
// the control's index from the low half, and the first parameter. The second parameter is not
// kept.
struct Event {
    uint32_t code;
    uint32_t index;
    WPARAM first;
};

// A screen that names its controls and records what reaches HandleEvent.
class TestScreen : public classEditFieldWin {
public:
    // These values index the names array in the constructor and are the indexes handed to
    // SetControlName, so both lists must keep the same order. kCount comes last because it sizes
    // the array and ends the loop.
    enum { kPanel, kInner, kMissing, kPic, kTicker, kInnerRel, kGizmo, kCount };
    // Only prepares the window: names are bound to indexes here, but nothing is read or created
    // until LoadLayout and CreateControls run. The window name must equal the OBJID and PARENTID
    // used in the layout text.
    explicit TestScreen(MWin* parent, const std::string& layout) : classEditFieldWin(parent)
    {
        SetName("TestScreen");
        SetLayoutName(layout.c_str());
        const char* names[kCount] = {"Panel", "inner", "Missing", "Pic", "Ticker", "InnerRel", "Gizmo"};
        for (int i = 0; i < kCount; ++i) SetControlName(names[i], i);
        SetUsesLayout(1);
    }
    // The event is stored before onEvent runs, so a hook that deletes windows or stops updates
    // still leaves its own event counted. The base class decides the result, which keeps the
    // normal handling in force.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override
    {
        events.push_back({codeWord >> 16, codeWord & 0xFFFF, first});
        if (onEvent) onEvent(codeWord >> 16);
        return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    }
    // Counts and then lets the base class do its work, unlike OnShow and OnHide, which only count.
    void OnFirstShow() override
    {
        ++firstShows;
        classEditFieldWin::OnFirstShow();
    }
    void OnShow() override { ++shows; }
    void OnHide() override { ++hides; }
    std::vector<Event> events;
    std::function<void(uint32_t)> onEvent;
    int firstShows = 0, shows = 0, hides = 0;
};

// The window MakeTicker returned last. Every further screen built from the layout overwrites it,
// so compare it before building another one.
MWin* g_madeTicker = nullptr;
// The creation function registered for TickerWnd. It has to give the window the id it is handed,
// because notifications carry that id and the screen finds the control's index by it.
MWin* MakeTicker(MWin* parent, MemManager*, uint16_t id)
{
    g_madeTicker = new MWin(parent);
    g_madeTicker->SetId(id);
    return g_madeTicker;
}

// Stands in for the tool tip window and keeps what the screen asked for. The text is copied into a
// string, so the checks do not depend on how long the caller's pointer lives.
struct Presenter : IToolTipPresenter {
    std::string text;
    POINT at{};
    int32_t width = 0;
    RECT placedBeside{};
    int32_t ShowToolTip(const char* t, int32_t x, int32_t y, int32_t maxWidth) override
    {
        text = t;
        at = {x, y};
        width = maxWidth;
        return 1;
    }
    void PlaceToolTipNear(const RECT& control, int32_t, int32_t) override { placedBeside = control; }
};

// Each record serves one rule. The record inner lacks CHILD, so its X and Y count from the screen,
// while InnerRel has CHILD and counts from the panel. The tag tickerwnd differs in case from the
// registered name, Whirligig is not registered at all, and NoMaker is registered without a
// creation function. No record is called Missing.
const char* const kLayout =
    "OBJECT\nOBJID TestScreen\nEXPANDEDW 800\nEXPANDEDH 600\n!OBJECT\n"
    "OBJECT\nOBJID Panel\nPARENTID TestScreen\nTAG Frame\nCHILD\nX 100\nY 50\nEXPANDEDW 200\nEXPANDEDH 100\n!OBJECT\n"
    "OBJECT\nOBJID Pic\nPARENTID TestScreen\nTAG PictureFrame\nCHILD\nX 10\nY 10\nEXPANDEDW 40\nEXPANDEDH 40\n!OBJECT\n"
    "OBJECT\nOBJID Ticker\nPARENTID TestScreen\nTAG tickerwnd\nCHILD\nX 0\nY 580\nEXPANDEDW 800\nEXPANDEDH 20\n!OBJECT\n"
    "OBJECT\nOBJID Gizmo\nPARENTID TestScreen\nTAG Whirligig\nCHILD\nX 1\nY 2\nEXPANDEDW 3\nEXPANDEDH 4\n!OBJECT\n"
    "OBJECT\nOBJID Hollow\nPARENTID TestScreen\nTAG NoMaker\nCHILD\nX 1\nY 2\nEXPANDEDW 3\nEXPANDEDH 4\n!OBJECT\n"
    "OBJECT\nOBJID inner\nPARENTID Panel\nTAG Frame\nX 150\nY 80\nEXPANDEDW 20\nEXPANDEDH 10\n!OBJECT\n"
    "OBJECT\nOBJID InnerRel\nPARENTID Panel\nTAG PictureBox\nCHILD\nX 5\nY 6\nEXPANDEDW 20\nEXPANDEDH 10\n!OBJECT\n";

class GeneralWindowTest : public bxtest::WindowFixture {
protected:
    // The layout cache and the user types outlive a single test, so both are emptied first. The
    // log is redirected before anything is built, since several tests read the messages that
    // building leaves there.
    void SetUp() override
    {
        WindowFixture::SetUp();
        ClearLayoutCache();
        ClearUserTypes();
        SetDebugLogPath((m_dir / "debug.err").string().c_str());
        m_layout = m_dir.write("Small.ini", kLayout).string();
        // The order of the two registrations matters: the first type gets number 43 and the second
        // 44, and the tests check both numbers.
        ASSERT_EQ(RegisterUserType("TickerWnd", MakeTicker), S_OK);
        ASSERT_EQ(RegisterUserType("NoMaker", nullptr), S_OK);
        // The table name is the layout's file name without its extension, and the key is the
        // control's name. That is how the panel gets its tip while the other controls have none.
        m_tips.AddString("Small", "Panel", "The panel.");
        SetToolTipTables(&m_tips);
        SetKeyMapManager(&m_keys);
    }
    // The screen goes first, while the key map manager and the tool tip tables are still set. Both
    // are members of this fixture, so the global pointers to them must be cleared before the
    // fixture itself is destroyed.
    void TearDown() override
    {
        delete m_screen;
        SetKeyMapManager(nullptr);
        SetToolTipTables(nullptr);
        SetToolTipPresenter(nullptr);
        ClearUserTypes();
        ClearLayoutCache();
        SetDebugLogPath(static_cast<const char*>(nullptr));
        WindowFixture::TearDown();
    }
    // Reads the file anew at each call and gives an empty string when nothing has been logged yet.
    std::string DebugLog() const
    {
        std::ifstream in(m_dir / "debug.err");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The records must be loaded before the controls can be made from them. The screen comes back
    // hidden, and TearDown deletes it, so a test calls this once and makes any second screen by
    // hand.
    TestScreen* Build()
    {
        m_screen = new TestScreen(root_, m_layout);
        m_screen->LoadLayout();
        m_screen->CreateControls();
        return m_screen;
    }

    bxtest::TempDir m_dir;
    std::string m_layout;
    StringTableManager m_tips;
    CKeyMapManager m_keys;
    TestScreen* m_screen = nullptr;
};

TEST_F(GeneralWindowTest, ControlsFromTheLayout)
{
    TestScreen* screen = Build();
    EXPECT_EQ(screen->GetType(), 1u);
    EXPECT_EQ(screen->GetWidth(), 800);
    EXPECT_TRUE(screen->GetFlags() & MWinFlag::Hidden);

    // The expected x and y are relative to the parent. For inner that means 150 - 100 = 50 and 80
    // - 50 = 30, as the panel stands at (100, 50); InnerRel keeps its 5 and 6 unchanged. Type 43
    // is the number from the registration, and the unknown tag leaves 0.
    struct Case {
        int index;
        const char* name;
        bool frame;        // a classEFFrame
        uint32_t type;
        int16_t x, y, w, h;
    } cases[] = {{TestScreen::kPanel, "Panel", true, 17, 100, 50, 200, 100},
                 {TestScreen::kInner, "inner", true, 17, 50, 30, 20, 10},         // from screen into the panel
                 {TestScreen::kInnerRel, "InnerRel", true, 29, 5, 6, 20, 10},
                 {TestScreen::kPic, "Pic", true, 30, 10, 10, 40, 40},
                 {TestScreen::kTicker, "Ticker", false, 43, 0, 580, 800, 20},
                 {TestScreen::kGizmo, "Gizmo", false, 0, 1, 2, 3, 4}};
    std::vector<uint16_t> ids;
    for (const Case& c : cases) {
        MWin* control = screen->GetControl(c.index);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_STREQ(control->GetName(), c.name);
        EXPECT_EQ(dynamic_cast<classEFFrame*>(control) != nullptr, c.frame) << c.name;
        EXPECT_EQ(control->GetType(), c.type) << c.name;
        EXPECT_EQ(control->GetX(), c.x) << c.name;
        EXPECT_EQ(control->GetY(), c.y) << c.name;
        EXPECT_EQ(control->GetWidth(), c.w) << c.name;
        EXPECT_EQ(control->GetHeight(), c.h) << c.name;
        ids.push_back(control->GetId());
    }
    // std::unique only finds equal neighbours, so the ids are sorted first.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());          // every control its own id
    // The same pointer proves that the registered function made this control, not the factory's
    // plain window.
    EXPECT_EQ(screen->GetControl(TestScreen::kTicker), g_madeTicker);
    EXPECT_STREQ(screen->GetControl(TestScreen::kInner)->GetParent()->GetName(), "Panel");
    EXPECT_STREQ(screen->GetControl(TestScreen::kPanel)->GetParent()->GetName(), "TestScreen");

    // Frames pass the mouse through unless they have a tool tip; picture frames are opaque.
    EXPECT_STREQ(screen->GetControl(TestScreen::kPanel)->GetToolTipText(), "The panel.");
    EXPECT_FALSE(screen->GetControl(TestScreen::kPanel)->GetFlags() & MWinFlag::PassThrough);
    EXPECT_TRUE(screen->GetControl(TestScreen::kInner)->GetFlags() & MWinFlag::PassThrough);
    EXPECT_EQ(static_cast<classEFFrame*>(screen->GetControl(TestScreen::kPic))->GetFrameAlpha(), 255);
    // Picture boxes and frames get a painter whose mask has the extra-picture bit.
    MWin* pic = screen->GetControl(TestScreen::kPic);
    EXPECT_NE(pic->GetPainter(), nullptr);
    EXPECT_NE(screen->GetControl(TestScreen::kInnerRel)->GetPainter(), nullptr);
    const std::string log = DebugLog();
    // The two failures end differently: an unknown tag is logged but still gives a plain window,
    // as the Gizmo row shows, while a registered type without a function is logged and gives none,
    // so Hollow cannot be found.
    EXPECT_NE(log.find("Unknown edit field Gizmo type: Whirligig"), std::string::npos);
    EXPECT_NE(log.find("EFUserType NoMaker has no CreateFn"), std::string::npos);
    EXPECT_EQ(screen->FindByName("Hollow"), nullptr);

    // A name without a record: null, and the access operations do nothing.
    EXPECT_EQ(screen->GetControl(TestScreen::kMissing), nullptr);
    // An index without a control, one past the end and a negative one all return 0, so callers may
    // pass an index without checking it first. The ticker does exist, but an image needs a
    // classEFFrame.
    EXPECT_EQ(screen->SetControlText(TestScreen::kMissing, "x"), 0);
    EXPECT_EQ(screen->SetControlText(99, "x"), 0);
    EXPECT_EQ(screen->SetControlText(-1, "x"), 0);
    EXPECT_EQ(screen->IsControlChecked(99), 0);
    EXPECT_EQ(screen->SetControlVisible(99, 1, 0), 0);
    EXPECT_EQ(screen->SetControlImage(TestScreen::kTicker, "a.png", 0), 0);   // not a frame
}

TEST_F(GeneralWindowTest, ShowsOnlyWithRecordsFirstShowOnceKeyMapWhileShown)
{
    // The first row holds the same Escape, 0, 1, 1 that ProcessKey is called with below.
    const IMKey table[] = {{MWinKey::Escape, 0, 1, 1, 0}, {0, 0, 0, -1, 0}};
    // Nothing.ini is never written, so this window has no records before the load and none after
    // it. It is not kept in m_screen, which is why the test deletes it itself.
    auto* early = new TestScreen(root_, (m_dir / "Nothing.ini").string());
    early->Show();                                     // no records yet: nothing happens
    EXPECT_TRUE(early->GetFlags() & MWinFlag::Hidden);
    early->LoadLayout();                               // a layout that does not exist
    EXPECT_FALSE(early->HasRecords());
    early->Show();
    EXPECT_TRUE(early->GetFlags() & MWinFlag::Hidden);
    EXPECT_EQ(early->IsReady(), 0);
    delete early;

    TestScreen* screen = Build();
    // Setting a map does not yet make it active. The active count follows the window: 1 after Show
    // and 0 after Hide, so a hidden window cannot take keys.
    screen->SetKeyMap("TestKeys", table, DefaultEditFieldKeyMapCallback);
    EXPECT_EQ(screen->IsReady(), 1);
    screen->Show();
    EXPECT_FALSE(screen->GetFlags() & MWinFlag::Hidden);
    EXPECT_EQ(m_keys.GetActiveCount(), 1u);
    screen->Hide(1);
    EXPECT_EQ(m_keys.GetActiveCount(), 0u);
    screen->Show();
    // Two shows ran, but the first-show step ran only for the first of them.
    EXPECT_EQ(screen->firstShows, 1);
    EXPECT_EQ(screen->shows, 2);
    // The bound map hides the window on its key.
    EXPECT_EQ(m_keys.ProcessKey(MWinKey::Escape, 0, 1, 1), S_OK);
    EXPECT_TRUE(screen->GetFlags() & MWinFlag::Hidden);
    // Arms the first-show step again, so the next Show raises the count to 2.
    screen->ResetFirstShow(1);
    screen->Show();
    EXPECT_EQ(screen->firstShows, 2);
    // A popup rebinds the default map as the popup map.
    screen->EnableKeyMap(1);
    EXPECT_EQ(screen->GetKeyMapName(), kDefaultEditFieldKeyMapName);
    screen->BringToFront(1);
    EXPECT_EQ(screen->GetKeyMapName(), kPopupKeyMapName);
    EXPECT_EQ(screen->CoversScreen(), 1);
}

TEST_F(GeneralWindowTest, CallbackTranslatesControlNotifications)
{
    TestScreen* screen = Build();
    screen->Show();
    MWin* panel = screen->GetControl(TestScreen::kPanel);
    MWin* ticker = screen->GetControl(TestScreen::kTicker);   // no callback of its own
    const uint32_t tickerIndex = TestScreen::kTicker;

    // A click on a control without handling of its own (a frame hands everything to its parent)
    // reaches HandleEvent as (click, index).
    Mouse(MWinMsg::LeftClick, 250, 130);
    bool clicked = false;
    for (const Event& e : screen->events) clicked |= e.code == MWinMsg::LeftClick && e.index == TestScreen::kPanel;
    EXPECT_TRUE(clicked);

    // A value change from a slider becomes 0x8301; list events from other controls are swallowed.
    screen->events.clear();
    // Changing the type number makes the ticker pass for a slider here and for a list further
    // down, since the translation goes by the sender's type and not by its class. The screen also
    // turns the id in the message into the control's index.
    ticker->SetType(18);
    MWin::NotifyParent(ticker, MWinMsg::Word(MWinMsg::ValueChanged, ticker->GetId()), 7, 0);
    ASSERT_EQ(screen->events.size(), 1u);
    EXPECT_EQ(screen->events[0].code, 0x8301u);
    EXPECT_EQ(screen->events[0].index, tickerIndex);
    EXPECT_EQ(screen->events[0].first, 7u);
    screen->events.clear();
    // The result 1 tells the sender that the message was handled, although HandleEvent never saw
    // it. With type 15 the same code does get through.
    EXPECT_EQ(MWin::NotifyParent(ticker, MWinMsg::Word(0x802E, ticker->GetId()), 0, 0), 1);
    EXPECT_TRUE(screen->events.empty());
    ticker->SetType(15);
    MWin::NotifyParent(ticker, MWinMsg::Word(0x802E, ticker->GetId()), 0, 0);
    EXPECT_EQ(screen->events.size(), 1u);

    // A tool-tip query: nothing without a text; with one, shown beside the control.
    Presenter presenter;
    SetToolTipPresenter(&presenter);
    EXPECT_EQ(MWin::SendMessage(screen, MWinMsg::Word(MWinMsg::ToolTipQuery, ticker->GetId()), 0, MWinMsg::PackPoint(1, 1)), 0);
    screen->events.clear();
    EXPECT_EQ(MWin::CallOwnCallback(screen, MWinMsg::Word(MWinMsg::ToolTipQuery, panel->GetId()), 0, MWinMsg::PackPoint(3, 4)), 1);
    EXPECT_EQ(presenter.text, "The panel.");
    // The query carries a point inside the control, and the presenter gets it in screen
    // coordinates: 100 + 3 = 103 and 50 + 4 = 54.
    EXPECT_EQ(presenter.at.x, 103);
    EXPECT_EQ(presenter.at.y, 54);
    EXPECT_EQ(presenter.width, 200);                               // a quarter of the screen
    EXPECT_EQ(presenter.placedBeside.left, panel->GetScreenRect().left);
    EXPECT_TRUE(screen->events.empty());
    SetToolTipsEnabled(0);
    EXPECT_EQ(MWin::CallOwnCallback(screen, MWinMsg::Word(MWinMsg::ToolTipQuery, panel->GetId()), 0, 0), 0);
    // The switch is global and would stay off for later tests.
    SetToolTipsEnabled(1);

    // Keys other than Escape and Enter go to the key target.
    screen->SetKeyTarget(ticker);
    ticker->SetCallback(bxtest::RecordingCallback);
    // Marks KeyDown as handled by the ticker, so the 1 from the next call can only be the key
    // target's answer passed back. Escape is not handed on and gives 0, although the same target
    // is still set.
    Log().handles[ticker] = {MWinMsg::KeyDown};
    EXPECT_EQ(screen->HandleEvent(screen, MWinMsg::Word(MWinMsg::KeyDown), 'a', 0), 1);
    EXPECT_EQ(screen->HandleEvent(screen, MWinMsg::Word(MWinMsg::KeyDown), MWinKey::Escape, 0), 0);
    // A control added with an index set later: tool tip set through the index.
    screen->SetControlToolTip(TestScreen::kInner, "Inner tip");
    EXPECT_STREQ(screen->GetControl(TestScreen::kInner)->GetToolTipText(), "Inner tip");
    EXPECT_FALSE(screen->GetControl(TestScreen::kInner)->GetFlags() & MWinFlag::PassThrough);
}

TEST_F(GeneralWindowTest, FrameUpdates)
{
    TestScreen* screen = Build();
    screen->Show();
    auto* other = new TestScreen(root_, m_layout);
    other->LoadLayout();
    other->CreateControls();
    other->Show();
    screen->StartFrameUpdates();
    // Starting twice must leave a single entry in the list; otherwise the broadcast below would
    // deliver two events.
    screen->StartFrameUpdates();                              // once
    other->StartFrameUpdates();
    screen->events.clear();
    other->events.clear();
    // Seconds become whole milliseconds with the fraction cut off: 0.0167 s is 16.7 ms and arrives
    // as 16.
    classEditFieldWin::BroadcastFrameUpdate(0.0167f);
    ASSERT_EQ(screen->events.size(), 1u);
    EXPECT_EQ(screen->events[0].code, MWinMsg::FrameUpdate);
    EXPECT_EQ(screen->events[0].first, 16u);

    // A window that deletes the next listed window and stops its own updates inside its update:
    // the deleted one is not called (ASan would see it), and nothing waits.
    screen->events.clear();
    TestScreen* doomed = other;
    // Runs inside the screen's own update, while the broadcast is still going through its list.
    // The check for null keeps a further update from deleting the window twice. The broadcast must
    // cope with both changes, the next entry gone and the current one taken out.
    screen->onEvent = [&](uint32_t code) {
        if (code != MWinMsg::FrameUpdate || !doomed) return;
        delete doomed;
        doomed = nullptr;
        screen->StopFrameUpdates();
    };
    classEditFieldWin::BroadcastFrameUpdate(0.02f);
    EXPECT_EQ(screen->events.size(), 1u);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_FALSE(screen->IsInFrameUpdates());
    // The hook refers to local variables of this test, while the screen lives on until TearDown,
    // so it is removed before they go out of scope.
    screen->onEvent = nullptr;

    other = new TestScreen(root_, m_layout);
    other->LoadLayout();
    other->CreateControls();
    other->StartFrameUpdates();
    // The window stays in the list of updates while hidden; the broadcast passes over it without
    // calling HandleEvent.
    other->Hide(1);                                           // hidden windows are skipped
    classEditFieldWin::BroadcastFrameUpdate(0.02f);
    EXPECT_TRUE(other->events.empty());
    delete other;                                             // leaves the list
    // Has nothing to check by value: it passes if the broadcast no longer touches the deleted
    // window.
    classEditFieldWin::BroadcastFrameUpdate(0.02f);
}

TEST_F(GeneralWindowTest, AccessByIndex)
{
    TestScreen* screen = Build();
    MWin* panel = screen->GetControl(TestScreen::kPanel);
    struct NumberCase {
        int32_t number;
        int32_t isSigned;
        const char* suffix;
        const char* text;
    } numbers[] = {{-5, 1, "votes", "-5 votes"}, {5, 0, nullptr, "5"}, {-1, 0, "", "4294967295"}, {42, 1, nullptr, "42"}};
    for (const NumberCase& c : numbers) {
        EXPECT_EQ(screen->SetControlNumber(TestScreen::kPanel, c.number, c.isSigned, c.suffix), 1);
        EXPECT_STREQ(panel->GetText(), c.text);
    }
    EXPECT_EQ(screen->SetControlText(TestScreen::kPanel, "Hello"), 1);
    EXPECT_STREQ(panel->GetText(), "Hello");
    // The arguments are red, green, blue and alpha, while the stored colour has alpha on top: 04,
    // FF, 02, 03. The red value 0x1FF must end as FF without spilling its extra bit into alpha.
    screen->SetControlTextColorRGBA(TestScreen::kPanel, 0x1FF, 2, 3, 4);
    EXPECT_EQ(panel->GetTextColor(), 0x04FF0203u);
    screen->SetControlChecked(TestScreen::kPanel, 1);
    EXPECT_EQ(screen->IsControlChecked(TestScreen::kPanel), 1);
    screen->SetControlChecked(TestScreen::kPanel, 0);
    EXPECT_EQ(screen->IsControlChecked(TestScreen::kPanel), 0);
    // Mind the sense of the arguments: 1 sets the Hidden flag and 0 clears it, whatever the
    // method's name suggests. The last argument turns the call on the control's parent, so naming
    // inner hides the panel.
    screen->SetControlVisible(TestScreen::kInner, 1, 1);     // the parent: the panel
    EXPECT_TRUE(panel->GetFlags() & MWinFlag::Hidden);
    screen->SetControlVisible(TestScreen::kInner, 0, 1);
    EXPECT_FALSE(panel->GetFlags() & MWinFlag::Hidden);
    screen->SetControlDisabled(TestScreen::kPanel, 1, 1);
    EXPECT_EQ(panel->IsDisabled(), 1);
    // Goes by name instead of index and finds InnerRel although it sits inside the panel, not
    // directly in the screen.
    EXPECT_EQ(screen->SetChildText("InnerRel", "row"), 1);
    EXPECT_STREQ(screen->FindByName("InnerRel")->GetText(), "row");
    EXPECT_EQ(screen->SetChildText("innerrel", "row"), 0);     // exact names
    int32_t index = 0;
    EXPECT_EQ(screen->FindControlById(panel->GetId(), &index), panel);
    EXPECT_EQ(index, TestScreen::kPanel);
    // An unknown id gives null and also writes -1 to the index, so an older value there does not
    // survive a failed search.
    EXPECT_EQ(screen->FindControlById(0xFFFF, &index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(GeneralWindowTest, FactoryRecordsAndUserTypes)
{
    // Names are compared without regard to case, so this counts as the same type. The second
    // registration fails and must not replace the function with null, which the lookup below
    // confirms.
    EXPECT_EQ(RegisterUserType("tickerwnd", nullptr), E_FAIL);    // kept as first registered
    ASSERT_NE(FindUserType("TICKERWND"), nullptr);
    EXPECT_EQ(FindUserType("TickerWnd")->create, &MakeTicker);
    EXPECT_EQ(FindUserType("TickerWnd")->typeId, 43);
    EXPECT_EQ(FindUserType("NoMaker")->typeId, 44);
    EXPECT_EQ(FindUserType(""), nullptr);
    EXPECT_EQ(RegisterUserType("", MakeTicker), E_FAIL);

    // A font record inside a button at left 5 and top 3: left-aligned text, offset (5, 3).
    MWin* button = Make(root_, "Button", 10, 10, 100, 30);
    button->SetType(14);
    UiObjectRecord font;
    font.type = 27;
    font.objId = "OkFont";
    font.left = 5;
    font.top = 3;
    font.textAlign = 1;
    font.fontName = "Arial";
    font.fontHeight = -12;
    font.fontColor = 0xFF112233;
    font.hoverFontColor = 0xFF445566;
    font.textBorder = 1;
    font.textBorderColor = 0xFF010203;
    // A font record makes no window. It sets the text style of its parent and returns null, so
    // null is no sign of failure here.
    EXPECT_EQ(CreateControlFromRecord(button, nullptr, font, 1), nullptr);
    EXPECT_EQ(button->GetTextFormat(), 0x110u);
    // The call changes the record it is given: with an offset set, the alignment is reset to 0. A
    // record used again later no longer holds its original alignment.
    EXPECT_EQ(font.textAlign, 0);
    // Records keep red and blue exchanged; the window draws in A-R-G-B.
    EXPECT_EQ(button->GetTextColor(), 0xFF332211u);
    EXPECT_EQ(button->HasTextOutline(), 1);
    EXPECT_EQ(button->GetShadowColor(), 0xFF030201u);
    // Other parents: centred text, or the list's own format.
    struct FormatCase {
        uint32_t parentType;
        int32_t align;
        uint32_t format;
    } formats[] = {{17, 1, 0x115}, {15, 2, 0x22}, {21, 0, 0x110}, {14, 1, 0x115}};
    // These records set no offset, so a button with alignment 1 gets the centred 0x115 here, not
    // the 0x110 seen above. Each parent is deleted within its round, so no style carries over to
    // the next row.
    for (const FormatCase& c : formats) {
        MWin* parent = Make(root_, "P", 0, 0, 10, 10);
        parent->SetType(c.parentType);
        UiObjectRecord r;
        r.type = 28;
        r.textAlign = c.align;
        CreateControlFromRecord(parent, nullptr, r, 0);
        EXPECT_EQ(parent->GetTextFormat(), c.format) << c.parentType;
        EXPECT_EQ(parent->UsesDynamicFont(), 1);
        delete parent;
    }
    delete button;

    // An unknown tag: a plain window named after its OBJID, placed like any control.
    UiObjectRecord unknown;
    unknown.type = 0;
    unknown.objId = "Odd";
    unknown.tag = "Nonesuch";
    unknown.left = 7;
    unknown.top = 8;
    unknown.width = 9;
    unknown.height = 10;
    MWin* odd = CreateControlFromRecord(root_, nullptr, unknown, 0);
    ASSERT_NE(odd, nullptr);
    EXPECT_STREQ(odd->GetName(), "Odd");
    EXPECT_EQ(odd->GetX(), 7);
    EXPECT_EQ(odd->GetHeight(), 10);
    delete odd;
}

// Picture frames and the layout file operations.
TEST_F(GeneralWindowTest, PictureFramesAndLayoutNames)
{
    auto* frame = new classEFFrame(root_);
    // The name is kept even though nothing can be drawn yet, and a null name empties it instead of
    // being ignored.
    frame->SetPictureFrame("a.png");                           // without a painter: logged, name kept
    EXPECT_EQ(frame->GetPictureName(), "a.png");
    EXPECT_NE(DebugLog().find("SetPictureFrame ver 1: TexturePainter is NULL. File: a.png"), std::string::npos);
    frame->SetPictureFrame(static_cast<const char*>(nullptr));
    EXPECT_EQ(frame->GetPictureName(), "");
    frame->SetFrameAlpha(40);
    EXPECT_EQ(frame->GetFrameAlpha(), 40);
    delete frame;

    // Starts with a value so that the clearing can be seen. An empty or null name empties the
    // output, while a name that is not found is still written to it. Callers must therefore go by
    // the result and not by whether the string is filled.
    std::string out = "old";
    EXPECT_EQ(ResolveLayoutName(out, ""), E_FAIL);
    EXPECT_EQ(out, "");
    EXPECT_EQ(ResolveLayoutName(out, nullptr), E_FAIL);
    EXPECT_EQ(ResolveLayoutName(out, "NoSuchLayout.kvpack"), E_FAIL);
    EXPECT_EQ(out, "NoSuchLayout.kvpack");
    EXPECT_EQ(IsTexturePackLoaded("NoSuchLayout.kvpack"), 0);

    // Packs registered from a folder resolve by bare name, from subfolders too.
    m_dir.write("Screens/deep/Found.kvpack", "x");
    EXPECT_GE(RegisterLayoutPacks((m_dir / "Screens").string().c_str(), false), 1);
    EXPECT_EQ(ResolveLayoutName(out, "Found.kvpack"), S_OK);
    EXPECT_NE(out.find("deep"), std::string::npos);
}

}   // namespace

namespace {

// Records handed over directly: start-hidden controls, owned copies, nested first shows.
TEST_F(GeneralWindowTest, RecordsHandedOverDirectly)
{
    // Two records for frames of 10 by 10. The second starts as a copy of the first and then
    // differs only in its name and the start-hidden flag.
    auto records = std::make_shared<UiObjectRecordList>(2);
    (*records)[0].objId = "Shown";
    (*records)[0].type = 17;
    (*records)[0].width = (*records)[0].height = 10;
    (*records)[1] = (*records)[0];
    (*records)[1].objId = "Hidden";
    (*records)[1].flags = UiObjectRecord::kStartHidden;
    auto* screen = new TestScreen(root_, "Direct.ini");
    EXPECT_EQ(screen->CreateControls(), 0u);                   // no records yet
    // Must come before the records are handed over, as it decides whether the window makes its own
    // copy or works with the caller's list.
    screen->SetOwnsRecords(1);
    EXPECT_EQ(screen->SetLayoutRecords(records), 2u);
    EXPECT_NE(screen->GetLayoutRecords(), records.get());       // its own copy
    EXPECT_EQ(screen->CreateControls(), 2u);
    EXPECT_FALSE(screen->FindByName("Shown")->GetFlags() & MWinFlag::Hidden);
    EXPECT_TRUE(screen->FindByName("Hidden")->GetFlags() & MWinFlag::Hidden);

    // A general window nested in another has its first show reset with it.
    auto* nested = new TestScreen(screen, "Direct.ini");
    nested->SetLayoutRecords(records);
    nested->Show();
    EXPECT_EQ(nested->firstShows, 1);
    // The reset reaches down to general windows nested inside, so their first-show step is pending
    // again too.
    screen->ResetFirstShow(1);
    EXPECT_EQ(nested->IsFirstShowPending(), 1);
    // The nested window goes with its parent, so deleting it separately would free it twice. The
    // fixture's m_screen was never set in this test, so TearDown has nothing to delete.
    delete screen;                                              // with its controls and the nested window
}

}   // namespace
