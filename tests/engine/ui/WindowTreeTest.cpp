// Window trees: adoption, geometry, visibility with focus and lock, transparency, disabling,
// colours, deferred deletion and what a deleted window leaves behind.
#include <gtest/gtest.h>

#include "engine/ui/CTexturePainter.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/ui/WindowTestSupport.h"

using namespace bxtest;

namespace {

class WindowTree : public WindowFixture {};

TEST_F(WindowTree, RootAdoptionAndChildMoves)
{
    // Only the first parentless window is the root.
    MWin other(nullptr);
    EXPECT_EQ(MWin::GetRootWindow(), root_);

    MWin* a = Make(root_, "a", 10, 10, 100, 100);
    MWin* b = Make(root_, "b", 200, 10, 100, 100);
    EXPECT_EQ(root_->GetChildCount(), 2u);
    EXPECT_EQ(a->GetParent(), root_);
    EXPECT_EQ(a->GetMessageTarget(), root_);

    // Adoption moves a window between parents; toFront puts it last.
    MWin* c = Make(a, "c", 1, 1, 5, 5);
    b->AdoptChild(c, 0);
    EXPECT_EQ(a->GetChildCount(), 0u);
    EXPECT_EQ(c->GetParent(), b);
    EXPECT_EQ(c->GetMessageTarget(), b);
    root_->AdoptChild(a, 1);
    EXPECT_EQ(root_->IndexOfChild(a), 1);
    EXPECT_EQ(root_->IndexOfChild(b), 0);

    // MoveChildrenTo: parent and target follow, a third window as target is kept.
    MWin* d = Make(b, "d", 2, 2, 5, 5);
    d->SetMessageTarget(&other);
    b->MoveChildrenTo(a);
    EXPECT_EQ(b->GetChildCount(), 0u);
    ASSERT_EQ(a->GetChildCount(), 2u);
    EXPECT_EQ(c->GetParent(), a);
    EXPECT_EQ(c->GetMessageTarget(), a);
    EXPECT_EQ(d->GetMessageTarget(), &other);
    EXPECT_EQ(c->GetRect().left, 11);   // screen rectangles follow the new parent
    d->SetMessageTarget(nullptr);
    EXPECT_EQ(d->GetMessageTarget(), a);

    EXPECT_EQ(root_->FindByName("d"), d);
    EXPECT_EQ(root_->FindByName("D"), nullptr);
    EXPECT_EQ(root_->FindById(c->GetId()), c);
    c->SetType(7);
    a->SetType(7);
    std::vector<MWin*> found;
    root_->CollectByType(7, found);   // a type match is not searched further
    EXPECT_EQ(found, std::vector<MWin*>{a});
}

TEST_F(WindowTree, Geometry)
{
    LogCapture log;
    MWin* a = Make(root_, "panel", 10, 20, 100, 50);
    a->SetSize(0, 30);
    EXPECT_EQ(a->GetWidth(), 30);
    EXPECT_EQ(a->GetHeight(), 30);
    EXPECT_NE(log.Read().find("panel setting size 0 x 30"), std::string::npos);
    EXPECT_EQ(a->GetLocalRect().left, 10);
    EXPECT_EQ(a->GetLocalRect().right, 39);
    EXPECT_EQ(a->GetLocalRect().bottom, 49);

    MWin* b = Make(a, "b", 5, 5, 200, 10);
    const RECT screen = b->GetScreenRect();
    EXPECT_EQ(screen.left, 15);
    EXPECT_EQ(screen.top, 25);
    EXPECT_EQ(screen.right, 215);
    EXPECT_EQ(screen.bottom, 35);
    const POINT local = b->ScreenToLocal(20, 30);
    EXPECT_EQ(local.x, 5);
    EXPECT_EQ(local.y, 5);
    const POINT back = b->LocalToScreen(5, 5);
    EXPECT_EQ(back.x, 20);
    // The bounds grow over the children; hit testing uses them.
    a->UpdateBounds();
    EXPECT_EQ(a->GetBounds().right, 215);
    EXPECT_TRUE(a->HitTest(150, 30));
    EXPECT_FALSE(a->HitTest(150, 55));
    // A move after that is seen by the next hit test.
    b->SetPosition(5, 40);
    EXPECT_TRUE(a->HitTest(150, 65));
    EXPECT_TRUE(a->ContainsPoint(40, 50, 0));   // both ends included
    EXPECT_FALSE(a->ContainsPoint(41, 50, 0));
    EXPECT_TRUE(a->ContainsPoint(41, 50, 1));
}

TEST_F(WindowTree, ShowAndHideMoveFocusLockAndHover)
{
    MWin* panel = Make(root_, "panel", 0, 0, 400, 400);
    MWin* button = Make(panel, "button", 10, 10, 50, 50);
    MWin* field = Make(panel, "field", 100, 10, 50, 50);
    field->SetNavigation(1, 0);

    // Show on a shown window changes nothing; on a hidden one it gives the focus to navFlags bit 0.
    panel->Show();
    EXPECT_EQ(MWin::GetFocus(), nullptr);
    EXPECT_EQ(panel->Hide(0), 1);
    EXPECT_TRUE(button->IsHiddenInTree());
    EXPECT_EQ(panel->Hide(0), 0);
    Log().Clear();
    EXPECT_EQ(panel->Hide(0), 0);
    EXPECT_TRUE(Log().messages.empty());
    panel->Show();
    EXPECT_EQ(MWin::GetFocus(), field);
    EXPECT_TRUE(field->GetFlags() & MWinFlag::Focused);

    // Hiding a window holding the focus and the lock drops both; the window under the mouse
    // then gets its enter.
    ASSERT_EQ(MWin::LockFocus(button), nullptr);
    EXPECT_EQ(panel->GetLockChain() & 1, 1u);
    host_.mouse = {500, 500};
    Log().Clear();
    EXPECT_EQ(panel->Hide(1), 1);
    EXPECT_EQ(MWin::GetFocus(), nullptr);
    EXPECT_FALSE(field->GetFlags() & MWinFlag::Focused);
    EXPECT_EQ(MWin::GetFocusLock(), nullptr);
    EXPECT_EQ(panel->GetLockChain() & 1, 0u);
    EXPECT_EQ(Log().Of(MWinMsg::FocusLost).size(), 1u);
    EXPECT_FALSE(Log().Of(MWinMsg::Leave).empty());   // the leave routed to the hidden window
    const auto enters = Log().WindowsOf(MWinMsg::Enter);
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0], root_);

    // A hidden window cannot take the lock.
    LogCapture log;
    EXPECT_EQ(MWin::LockFocus(button), nullptr);
    EXPECT_EQ(MWin::GetFocusLock(), nullptr);
}

TEST_F(WindowTree, TransparencyFollowsTheChildren)
{
    MWin* overlay = Make(root_, "overlay", 0, 0, 100, 100);
    MWin* a = Make(overlay, "a", 0, 0, 10, 10);
    MWin* b = Make(overlay, "b", 20, 0, 10, 10);
    overlay->SetClickThrough(1);
    a->SetClickThrough(1);
    b->SetClickThrough(1);
    root_->UpdateTransparency();
    EXPECT_TRUE(overlay->IsMouseTransparent());
    EXPECT_EQ(root_->FindWindowAt({5, 5}), root_);
    Make(overlay, "solid", 50, 50, 10, 10);
    root_->UpdateTransparency();
    EXPECT_FALSE(overlay->IsMouseTransparent());
    EXPECT_EQ(root_->FindWindowAt({55, 55})->GetName(), std::string("solid"));
    // A lone pass-through window qualifies by itself.
    MWin* lone = Make(root_, "lone", 0, 0, 10, 10);
    lone->SetClickThrough(1);
    lone->UpdateTransparency();
    EXPECT_TRUE(lone->IsMouseTransparent());
}

TEST_F(WindowTree, DisablingDimsThePicture)
{
    auto* painter = new CTexturePainter;
    MWin* withPicture = Make(root_, "disabledPicture", 0, 0, 10, 10);
    withPicture->SetPainter(painter);
    withPicture->SetStateMask(0x8);
    painter->SetState(1);
    withPicture->SetDisabled(1, 1);
    EXPECT_EQ(painter->GetState(), 4u);
    EXPECT_TRUE(withPicture->IsDimmed());
    withPicture->SetDisabled(0, 0);
    EXPECT_EQ(painter->GetState(), 1u);
    EXPECT_FALSE(withPicture->IsDimmed());

    auto* plain = new CTexturePainter;
    MWin* alphaOnly = Make(root_, "alpha", 0, 0, 10, 10);
    alphaOnly->SetPainter(plain);
    plain->SetState(1);
    alphaOnly->SetDisabled(1, 1);   // no disabled picture: the state stays, the alpha is lowered
    EXPECT_EQ(plain->GetState(), 1u);
    EXPECT_TRUE(alphaOnly->IsDimmed());
    alphaOnly->SetDisabled(1, 0);   // unchanged: nothing happens
    EXPECT_TRUE(alphaOnly->IsDimmed());
    alphaOnly->SetDisabled(0, 1);
    EXPECT_FALSE(alphaOnly->IsDimmed());

    // The children of a disabled tree follow the first argument.
    MWin* child = Make(alphaOnly, "child", 0, 0, 5, 5);
    alphaOnly->SetDisabledTree(1, 0);
    EXPECT_TRUE(child->IsDisabled());
    alphaOnly->SetDisabledTree(0, 0);
    EXPECT_FALSE(child->IsDisabled());

    // Colours reach the children.
    alphaOnly->SetColor(1, 2, 3);
    EXPECT_EQ(child->GetColor(), 0xFF010203u);
    alphaOnly->SetColorARGB(0x80FFFFFF);
    EXPECT_EQ(child->GetColor(), 0x80FFFFFFu);
}

TEST_F(WindowTree, DeferredDeletion)
{
    MWin* row = Make(root_, "row", 0, 0, 10, 10);
    row->Close();
    row->Close();
    EXPECT_EQ(MWin::GetPendingDeletionCount(), 1u);
    EXPECT_EQ(root_->FindWindowAt({5, 5}), root_);   // closed: treated as absent
    for (int flush = 1; flush <= 3; ++flush) {
        MWin::FlushPendingDeletions();
        EXPECT_EQ(root_->GetChildCount(), 1u) << flush;
    }
    MWin::FlushPendingDeletions();
    EXPECT_EQ(root_->GetChildCount(), 0u);
    EXPECT_EQ(MWin::GetPendingDeletionCount(), 0u);

    // Delay 0 flushes everything at once, parents before or after their children.
    MWin* popup = Make(root_, "popup", 0, 0, 10, 10);
    MWin* inner = Make(popup, "inner", 0, 0, 10, 10);
    inner->Close();
    popup->Close();
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    EXPECT_EQ(MWin::GetPendingDeletionCount(), 0u);
    EXPECT_EQ(root_->GetChildCount(), 0u);
}

TEST_F(WindowTree, DeletedWindowLeavesNothingBehind)
{
    MWin* panel = Make(root_, "panel", 0, 0, 100, 100);
    MWin* kid1 = Make(panel, "kid1", 0, 0, 10, 10);
    MWin* kid2 = Make(panel, "kid2", 20, 0, 10, 10);
    MWin::SetFocus(panel);
    MWin::SetCapture(panel);
    ASSERT_EQ(MWin::LockFocus(kid1), nullptr);
    Mouse(MWinMsg::MouseMove, 25, 5);
    ASSERT_EQ(MWin::GetHoverWindow(), nullptr);   // nobody handled the move
    Log().handles[kid2].insert(MWinMsg::Enter);
    MWin::ReleaseCapture();
    MWin::UnlockFocus(kid1);
    Mouse(MWinMsg::MouseMove, 25, 5);
    ASSERT_EQ(MWin::GetHoverWindow(), kid2);
    MWin::SetCapture(panel);
    ASSERT_EQ(MWin::LockFocus(kid1), nullptr);

    LogCapture log;
    delete kid2;
    EXPECT_EQ(MWin::GetHoverWindow(), nullptr);
    EXPECT_EQ(panel->GetChildCount(), 1u);
    delete panel;
    EXPECT_EQ(MWin::GetFocus(), nullptr);
    EXPECT_EQ(MWin::GetCapture(), nullptr);
    EXPECT_EQ(MWin::GetFocusLock(), kid1);   // the lock holder itself lives on
    EXPECT_EQ(root_->GetChildCount(), 0u);
    EXPECT_EQ(kid1->GetParent(), nullptr);
    const std::string text = log.Read();
    EXPECT_EQ(CountOf(text, "Not all child windows deleted for window ID: "), 1u);
    EXPECT_EQ(CountOf(text, "Child kid1 with ID: "), 1u);
    delete kid1;
    EXPECT_EQ(MWin::GetFocusLock(), nullptr);

    // A closed window deleted by its owner before the flush is no longer pending.
    MWin* row = Make(root_, "row", 0, 0, 10, 10);
    row->Close();
    delete row;
    EXPECT_EQ(MWin::GetPendingDeletionCount(), 0u);
}

}   // namespace
