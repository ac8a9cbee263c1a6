// The router over a small screen: capture, focus lock, pass-through and transparent windows,
// enter/leave and the hover window, tool-tip queries, the wheel, bubbling; delivery and focus.
#include <gtest/gtest.h>

#include "tests/engine/ui/WindowTestSupport.h"

using namespace bxtest;
using namespace MWinMsg;

namespace {

// root 800x600 > panel (100,100 300x300) > ok (10,10 50x20), cancel (100,10 50x20)
class Routing : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        panel = Make(root_, "panel", 100, 100, 300, 300);
        ok = Make(panel, "ok", 10, 10, 50, 20);
        cancel = Make(panel, "cancel", 100, 10, 50, 20);
    }
    MWin* panel = nullptr;
    MWin* ok = nullptr;
    MWin* cancel = nullptr;
};

TEST_F(Routing, CaptureTakesEveryMouseMessageInItsCoordinates)
{
    MWin::SetCapture(cancel);
    Log().handles[ok].insert(LeftClick);
    Mouse(LeftClick, 115, 115);   // over ok
    ASSERT_EQ(Log().messages.size(), 1u);
    EXPECT_EQ(Log().messages[0].window, cancel);
    EXPECT_EQ(Log().messages[0].point.x, 115 - 200);
    EXPECT_EQ(Log().messages[0].point.y, 115 - 110);
    EXPECT_TRUE(MWin::ReleaseCapture());
    EXPECT_FALSE(MWin::ReleaseCapture());
    Log().Clear();
    // Key-type messages are not captured.
    MWin::SetCapture(cancel);
    MWin::RouteInputMessage(root_, Word(ValueChanged), 0, 0);
    EXPECT_EQ(Log().messages.front().window, root_);
}

TEST_F(Routing, FocusLockInsideAndOutside)
{
    ASSERT_EQ(MWin::LockFocus(ok), nullptr);
    // Inside: the lock window takes it, with its own id, its rectangle and a local point.
    Mouse(MouseMove, 120, 115);
    const auto inside = Log().Of(MouseMove);
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(inside.back().window, ok);
    EXPECT_EQ(inside.back().low, ok->GetId());
    EXPECT_EQ(inside.back().first, reinterpret_cast<WPARAM>(&ok->GetLocalRect()));
    EXPECT_EQ(inside.back().point.x, 10);
    EXPECT_EQ(inside.back().point.y, 5);
    EXPECT_EQ(MWin::GetFocusLock(), ok);
    // Outside: 0x8040 with the screen point, the lock released, routing goes on from the root.
    Log().Clear();
    Log().handles[cancel].insert(MouseMove);
    Mouse(MouseMove, 205, 115, 0x4000);
    const auto outside = Log().Of(OutsideFocusLock);
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside[0].window, ok);
    EXPECT_EQ(outside[0].first, 0x4000u);
    EXPECT_EQ(outside[0].point.x, 205);
    EXPECT_EQ(MWin::GetFocusLock(), nullptr);
    EXPECT_EQ(ok->GetLockChain() & 1, 0u);
    EXPECT_EQ(root_->GetLockChain() & 1, 0u);
    EXPECT_EQ(Log().Of(MouseMove).back().window, cancel);
    // A target with a parent is not rewritten.
    ASSERT_EQ(MWin::LockFocus(ok), nullptr);
    Log().Clear();
    MWin::RouteInputMessage(cancel, Word(LeftClick), 0, PackPoint(120, 115));
    EXPECT_TRUE(Log().Of(OutsideFocusLock).empty());
    EXPECT_EQ(MWin::GetFocusLock(), ok);
}

TEST_F(Routing, TableOfMouseCases)
{
    struct Case {
        const char* what;
        std::function<void(Routing&)> arrange;
        uint32_t code;
        POINT at;
        std::vector<std::string> receivers;   // windows that got the code itself, in order
        LRESULT result;
    };
    const std::vector<Case> cases = {
        {"unhandled click bubbles to the root, then the root again as target",
         [](Routing&) {}, LeftClick, {115, 115}, {"ok", "panel", "root", "root"}, 0},
        {"handled click stops the walk", [](Routing& r) { r.Log().handles[r.panel].insert(LeftClick); }, LeftClick,
         {115, 115}, {"ok", "panel"}, 1},
        {"pass-through window is skipped, walk goes on",
         [](Routing& r) {
             r.ok->SetClickThrough(1);
             r.Log().handles[r.panel].insert(LeftClick);
         },
         LeftClick, {115, 115}, {"panel"}, 1},
        {"transparent subtree is not hit",
         [](Routing& r) {
             r.panel->SetClickThrough(1);
             r.ok->SetClickThrough(1);
             r.cancel->SetClickThrough(1);
             r.root_->UpdateTransparency();
         },
         LeftClick, {115, 115}, {"root", "root"}, 0},
        {"wheel skips windows that do not take it and the root that does not",
         [](Routing& r) { r.panel->SetAcceptsWheel(1); }, Wheel, {115, 115}, {"panel"}, 0},
        {"wheel reaches an accepting root", [](Routing& r) { r.root_->SetAcceptsWheel(1); }, Wheel, {115, 115},
         {"root", "root"}, 0},
        {"hidden child is not hit", [](Routing& r) { r.ok->Hide(0); }, LeftClick, {115, 115},
         {"panel", "root", "root"}, 0},
        {"later sibling wins an overlap",
         [](Routing& r) {
             r.cancel->SetPosition(10, 10);
             r.Log().handles[r.cancel].insert(LeftClick);
         },
         LeftClick, {115, 115}, {"cancel"}, 1},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        c.arrange(*this);
        Log().Clear();
        const LRESULT result = Mouse(c.code, c.at.x, c.at.y);
        std::vector<std::string> got;
        for (MWin* w : Log().WindowsOf(c.code)) got.push_back(w->GetName());
        EXPECT_EQ(got, c.receivers) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
}

TEST_F(Routing, EnterLeaveHoverAndToolTips)
{
    Log().handles[ok].insert(Enter);
    Log().handles[cancel].insert(Enter);
    Mouse(MouseMove, 115, 115);
    EXPECT_EQ(MWin::GetHoverWindow(), ok);
    ASSERT_EQ(Log().Of(Enter).size(), 1u);
    EXPECT_EQ(Log().Of(Enter)[0].point.x, 5);
    // Nobody answered the tool-tip query: the root gets it with the screen point.
    const auto tips = Log().Of(ToolTipQuery);
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].window, ok);
    EXPECT_EQ(tips[1].window, root_);
    EXPECT_EQ(tips[1].point.x, 115);

    // Onto the other button: leave to the first, enter to the second.
    Log().Clear();
    Log().handles[cancel].insert(ToolTipQuery);
    Log().handles[cancel].insert(MouseMove);
    Mouse(MouseMove, 205, 115);
    const auto leaves = Log().Of(Leave);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].window, ok);
    EXPECT_EQ(leaves[0].first, reinterpret_cast<WPARAM>(&ok->GetLocalRect()));
    EXPECT_EQ(Log().WindowsOf(Enter), std::vector<MWin*>{cancel});
    EXPECT_EQ(MWin::GetHoverWindow(), cancel);
    EXPECT_EQ(Log().WindowsOf(ToolTipQuery), std::vector<MWin*>{cancel});   // answered: no root query

    // Staying on it sends no new enter.
    Log().Clear();
    Mouse(MouseMove, 206, 115);
    EXPECT_TRUE(Log().Of(Enter).empty());
    EXPECT_EQ(Log().Of(MouseMove).front().window, cancel);

    // Off every window into the root's empty area, nobody handles it: no hover window.
    Log().Clear();
    Mouse(MouseMove, 700, 500);
    EXPECT_EQ(MWin::GetHoverWindow(), nullptr);
    EXPECT_EQ(Log().WindowsOf(Leave), std::vector<MWin*>{cancel});
}

TEST_F(Routing, OtherCodesGoToTheTargetThenDown)
{
    // Not handled by the root: broadcast from the last child down, first answer wins.
    Log().handles[ok].insert(0x0400);
    const LRESULT result = MWin::RouteInputMessage(root_, Word(0x0400), 7, 9);
    EXPECT_EQ(result, 1);
    std::vector<std::string> order;
    for (const auto& m : Log().Of(0x0400)) order.push_back(m.window->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"root", "cancel", "ok"}));

    // A leave routed to a window with children reaches every direct child.
    Log().Clear();
    MWin::RouteInputMessage(panel, Word(Leave), 0, 0);
    std::vector<MWin*> left = Log().WindowsOf(Leave);
    EXPECT_EQ(std::count(left.begin(), left.end(), ok), 2);   // broadcast, then the child leave
    const auto leaves = Log().Of(Leave);
    EXPECT_EQ(std::count_if(leaves.begin(), leaves.end(),
                            [&](const Delivered& m) { return m.first == reinterpret_cast<WPARAM>(&panel->GetLocalRect()); }),
              2);
    EXPECT_EQ(leaves.back().window, panel);   // and the target itself at the end

    // A hidden target gets nothing.
    Log().Clear();
    panel->Hide(0);
    Log().Clear();
    EXPECT_EQ(MWin::RouteInputMessage(panel, Word(LeftClick), 0, PackPoint(115, 115)), 0);
    EXPECT_TRUE(Log().messages.empty());
}

TEST_F(Routing, SendMessageRewritesTheLowWordOnlyForTheOwnCallback)
{
    MWin* plain = Make(panel, "plain", 0, 0, 5, 5, false);
    MWin::SendMessage(ok, Word(ButtonClicked, 0x1234), 1, 2);
    EXPECT_EQ(Log().messages.back().low, ok->GetId());
    MWin::SendMessage(plain, Word(ButtonClicked, 0x1234), 1, 2);
    EXPECT_EQ(Log().messages.back().window, panel);
    EXPECT_EQ(Log().messages.back().low, 0x1234u);
    MWin* orphanChild = Make(plain, "orphanChild", 0, 0, 5, 5, false);
    Log().Clear();
    EXPECT_EQ(MWin::SendMessage(orphanChild, Word(ButtonClicked), 0, 0), 0);   // neither callback
    EXPECT_TRUE(Log().messages.empty());
    EXPECT_EQ(MWin::CallTargetCallback(orphanChild, Word(ButtonClicked, 5), 0, 0), 0);
    orphanChild->SetMessageTarget(panel);
    MWin::CallTargetCallback(orphanChild, Word(ButtonClicked, 5), 0, 0);
    EXPECT_EQ(Log().messages.back().window, panel);
    EXPECT_EQ(Log().messages.back().low, 5u);
    MWin::NotifyParent(ok, Word(ValueChanged, 9), 0, 0);
    EXPECT_EQ(Log().messages.back().window, panel);
    EXPECT_EQ(MWin::CallOwnCallback(plain, Word(ValueChanged), 0, 0), 0);

    // Lists skip closed and hidden windows.
    MWin::MWinList third{cancel, nullptr}, second{ok, &third}, first{panel, &second};
    cancel->Hide(0);
    Log().Clear();
    MWin::SendToList(&first, Word(FrameUpdate), 16, 0);
    EXPECT_EQ(Log().WindowsOf(FrameUpdate), (std::vector<MWin*>{panel, ok}));
}

TEST_F(Routing, FocusAndNeighbours)
{
    EXPECT_EQ(MWin::SetFocus(nullptr), nullptr);
    EXPECT_EQ(MWin::SetFocus(ok), nullptr);
    EXPECT_EQ(Log().Of(FocusGained).size(), 1u);
    EXPECT_EQ(MWin::SetFocus(ok), ok);   // already: nothing sent
    EXPECT_EQ(Log().Of(FocusGained).size(), 1u);
    cancel->SetFlags(MWinFlag::RefusesFocus);
    EXPECT_EQ(MWin::SetFocus(cancel), ok);
    EXPECT_EQ(MWin::GetFocus(), ok);
    cancel->ClearFlags(MWinFlag::RefusesFocus);
    EXPECT_EQ(MWin::SetFocus(cancel), ok);
    EXPECT_EQ(Log().WindowsOf(FocusLost), std::vector<MWin*>{ok});
    EXPECT_FALSE(ok->GetFlags() & MWinFlag::Focused);
    EXPECT_TRUE(cancel->GetFlags() & MWinFlag::Focused);

    // Right of ok is cancel, found from the parent; it must allow keyboard focus and be shown.
    ok->SetNeighbour(1, cancel->GetId());
    MWin::SetFocus(ok);
    ok->MoveFocusToNeighbour(1);
    EXPECT_EQ(MWin::GetFocus(), ok);
    cancel->SetNavigation(2, 0);
    ok->MoveFocusToNeighbour(1);
    EXPECT_EQ(MWin::GetFocus(), cancel);
    // A neighbour outside the parent is found by climbing.
    MWin* outer = Make(root_, "outer", 0, 0, 10, 10);
    outer->SetNavigation(2, 0);
    cancel->SetNeighbour(0, outer->GetId());
    cancel->MoveFocusToNeighbour(0);
    EXPECT_EQ(MWin::GetFocus(), cancel);
    cancel->SetNavigation(2, 1);
    cancel->MoveFocusToNeighbour(0);
    EXPECT_EQ(MWin::GetFocus(), outer);
}

}   // namespace
