// The popup queue: grouping and jumping the queue, one popup at a time with the closed one
// leaving a frame before the next shows, stacking over the current popup, pausing, and the
// payloads released by Clear, waiting requests withdrawn.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/CMessageData.h"
#include "engine/ui/CPopupManager.h"
#include "tests/engine/ui/WindowTestSupport.h"

using namespace bxtest;

namespace {

constexpr int32_t kMessageBox = 7;

// Shows one test window per request; a kind listed in refuse shows nothing.
class TestPopupManager : public CPopupManager {
public:
    explicit TestPopupManager(MWin* root) : root_(root) { AddStackableKind(kMessageBox); }
    void ShowRequest(int32_t index) override
    {
        const PopupRequest& request = GetRequest(index);
        shown.push_back(request.kind);
        if (request.kind < 0 || request.kind == refuse) return;
        auto* window = new MWin(root_);
        window->SetSize(100, 100);
        window->SetName(("popup " + std::to_string(request.kind)).c_str());
        if (index == 0) {
            m_current = window;
            m_currentKind = request.kind;
        } else if (setStackedItself) {
            m_stacked = window;
        } else {
            m_current = window;   // the base takes the changed current window as the stacked one
        }
    }
    std::vector<int32_t> Kinds() const
    {
        std::vector<int32_t> out;
        for (size_t i = 0; i < GetQueueLength(); ++i) out.push_back(GetRequest(int32_t(i)).kind);
        return out;
    }
    MWin* root_;
    std::vector<int32_t> shown;
    int32_t refuse = -100;
    bool setStackedItself = false;
};

class PopupManagerTest : public WindowFixture {};

TEST_F(PopupManagerTest, QueueOrder)
{
    TestPopupManager m(root_);
    m.QueuePopup(1, 1);
    m.QueuePopup(2, 1);
    m.QueuePopup(1, 1);
    EXPECT_EQ(m.Kinds(), (std::vector<int32_t>{1, 1, 2}));
    m.QueuePopup(3, 1);   // no request of its kind: at the end
    m.QueuePopup(1, 0);   // without grouping: at the end
    EXPECT_EQ(m.Kinds(), (std::vector<int32_t>{1, 1, 2, 3, 1}));
    EXPECT_EQ(m.GetSecondKind(), 1);
    EXPECT_EQ(m.GetRequest(5).kind, -1);
    EXPECT_EQ(m.GetRequest(-1).kind, -1);

    TestPopupManager n(root_);
    EXPECT_EQ(n.GetSecondKind(), -1);
    n.QueueNext(PopupRequest::InitWithKind(4));   // alone: appended
    n.QueueNext(PopupRequest::InitWithKind(5));   // one queued: appended
    EXPECT_EQ(n.Kinds(), (std::vector<int32_t>{4, 5}));
    n.QueuePopup(6, 0);
    n.QueueNext(PopupRequest::InitWithKind(9));   // right behind the front
    EXPECT_EQ(n.Kinds(), (std::vector<int32_t>{4, 9, 5, 6}));
}

TEST_F(PopupManagerTest, OneAtATimeAndClosedLeavesAFrameEarly)
{
    TestPopupManager m(root_);
    m.Update();   // empty queue: nothing
    EXPECT_TRUE(m.shown.empty());
    m.QueuePopup(1, 0);
    m.QueuePopup(2, 0);
    m.Update();
    ASSERT_NE(m.GetCurrent(), nullptr);
    EXPECT_EQ(m.GetCurrentKind(), 1);
    EXPECT_TRUE(m.IsShowing());
    EXPECT_EQ(m.GetQueueLength(), 2u);   // the shown request stays at the front
    m.Update();
    EXPECT_EQ(m.shown, (std::vector<int32_t>{1}));   // kind 2 is not stackable: it waits

    m.GetCurrent()->Hide(1);
    EXPECT_FALSE(m.IsShowing());
    m.Update();   // the closed popup leaves the queue; nothing shows this frame
    EXPECT_EQ(m.GetCurrent(), nullptr);
    EXPECT_EQ(m.GetCurrentKind(), -1);
    EXPECT_EQ(m.Kinds(), (std::vector<int32_t>{2}));
    m.Update();
    EXPECT_EQ(m.GetCurrentKind(), 2);
    EXPECT_EQ(m.shown, (std::vector<int32_t>{1, 2}));

    // A request that shows nothing stays at the front and is tried again.
    m.GetCurrent()->Hide(1);
    m.Update();
    m.refuse = 3;
    m.QueuePopup(3, 0);
    m.Update();
    m.Update();
    EXPECT_EQ(m.GetCurrent(), nullptr);
    EXPECT_EQ(m.GetCurrentKind(), -1);
    EXPECT_EQ(m.Kinds(), (std::vector<int32_t>{3}));
    EXPECT_EQ(m.shown, (std::vector<int32_t>{1, 2, 3, 3}));
}

TEST_F(PopupManagerTest, StackedPopupOverTheCurrentOne)
{
    for (bool setsItself : {false, true}) {
        SCOPED_TRACE(setsItself);
        TestPopupManager m(root_);
        m.setStackedItself = setsItself;
        m.QueuePopup(1, 0);
        m.Update();
        MWin* first = m.GetCurrent();
        m.QueuePopup(kMessageBox, 0);   // a stackable kind, second in the queue
        m.Update();
        EXPECT_EQ(m.GetCurrent(), first);
        EXPECT_EQ(m.GetCurrentKind(), 1);
        ASSERT_NE(m.GetStacked(), nullptr);
        EXPECT_NE(m.GetStacked(), first);
        EXPECT_EQ(m.GetStackedKind(), kMessageBox);
        EXPECT_TRUE(m.IsStackedShowing(kMessageBox));
        EXPECT_FALSE(m.IsStackedShowing(1));
        EXPECT_EQ(m.Kinds(), (std::vector<int32_t>{1}));   // removed from the queue

        // A request marked stackable waits while a popup is already stacked.
        PopupRequest over = PopupRequest::InitWithKind(5);
        over.stackable = 1;
        m.QueueRequest(over, 0);
        m.Update();
        EXPECT_EQ(m.Kinds(), (std::vector<int32_t>{1, 5}));

        m.GetStacked()->Hide(1);
        m.Update();   // the stacked slot is freed, the current popup stays, then kind 5 goes over it
        EXPECT_EQ(m.GetCurrent(), first);
        EXPECT_EQ(m.GetStackedKind(), 5);
        EXPECT_EQ(m.Kinds(), (std::vector<int32_t>{1}));

        // A stackable kind queued to come after the current popup waits for it to close.
        m.GetStacked()->Hide(1);
        PopupRequest after = PopupRequest::InitWithKind(kMessageBox);
        after.afterCurrent = true;
        m.QueueRequest(after, 0);
        m.Update();
        EXPECT_EQ(m.GetStacked(), nullptr);
        EXPECT_EQ(m.Kinds(), (std::vector<int32_t>{1, kMessageBox}));
        first->Hide(1);
        m.Update();
        m.Update();
        EXPECT_EQ(m.GetCurrentKind(), kMessageBox);
        EXPECT_EQ(m.GetStacked(), nullptr);
        m.Clear(1);
        root_->DeleteAllChildren();
    }
}

TEST_F(PopupManagerTest, PausedShowsNothingButStillRemovesTheClosed)
{
    TestPopupManager m(root_);
    m.QueuePopup(1, 0);
    m.QueuePopup(2, 0);
    m.Update();
    m.SetPaused(1);
    m.GetCurrent()->Hide(1);
    m.Update();
    m.Update();
    m.Update();
    EXPECT_EQ(m.GetCurrent(), nullptr);
    EXPECT_EQ(m.Kinds(), (std::vector<int32_t>{2}));
    EXPECT_EQ(m.shown, (std::vector<int32_t>{1}));
    m.SetPaused(0);
    m.Update();
    EXPECT_EQ(m.GetCurrentKind(), 2);
}

// A request withdrawn while it waits never shows; the popup on screen keeps its request until
// its window closes.
TEST_F(PopupManagerTest, WithdrawingAKindTakesItsWaitingRequestsOnly)
{
    TestPopupManager m(root_);
    m.refuse = 4;   // its window is not ready yet: the request waits at the front
    m.QueuePopup(4, 0);
    m.QueuePopup(1, 0);
    m.QueuePopup(4, 0);
    m.Update();
    EXPECT_EQ(m.GetCurrent(), nullptr);
    m.WithdrawWaiting(4);
    EXPECT_EQ(m.Kinds(), (std::vector<int32_t>{1}));
    m.Update();
    EXPECT_EQ(m.GetCurrentKind(), 1);
    m.QueuePopup(1, 0);
    m.WithdrawWaiting(1);
    EXPECT_EQ(m.Kinds(), (std::vector<int32_t>{1}));
    EXPECT_EQ(m.GetCurrentKind(), 1);
    m.GetCurrent()->Hide(1);
    m.Update();
    EXPECT_TRUE(m.Kinds().empty());
    EXPECT_EQ(m.shown, (std::vector<int32_t>{4, 1}));
    root_->DeleteAllChildren();
}

TEST_F(PopupManagerTest, RequestsHoldTheirPayloadAndClearReleasesIt)
{
    auto* payload = new CMessageData;
    payload->AddRef();   // the test's own reference
    {
        PopupRequest request = PopupRequest::InitWithKind(1);
        request.SetData(payload);
        EXPECT_EQ(payload->GetRefCount(), 2);
        PopupRequest copy = request;
        EXPECT_EQ(payload->GetRefCount(), 3);
        copy.SetData(nullptr);
        EXPECT_EQ(payload->GetRefCount(), 2);
        copy = request;
        copy = copy;
        EXPECT_EQ(payload->GetRefCount(), 3);
    }
    EXPECT_EQ(payload->GetRefCount(), 1);

    TestPopupManager m(root_);
    for (int i = 0; i < 3; ++i) {
        PopupRequest request = PopupRequest::InitWithKind(i);
        request.SetData(payload);
        m.QueueRequest(request, 1);
    }
    EXPECT_EQ(payload->GetRefCount(), 4);
    m.SetPaused(1);
    m.Update();
    m.SetPaused(0);
    m.Update();
    m.QueueNext(PopupRequest::InitWithKind(kMessageBox));   // behind the shown one, over it
    m.Update();
    MWin* current = m.GetCurrent();
    MWin* stacked = m.GetStacked();
    ASSERT_TRUE(current && stacked);
    m.Clear(1);
    EXPECT_EQ(payload->GetRefCount(), 1);
    EXPECT_EQ(m.GetQueueLength(), 0u);
    EXPECT_FALSE(m.IsPaused());
    EXPECT_EQ(m.GetCurrent(), nullptr);
    EXPECT_EQ(m.GetStacked(), nullptr);
    EXPECT_EQ(m.GetCurrentKind(), -1);
    EXPECT_EQ(m.GetStackedKind(), -1);
    EXPECT_TRUE(current->IsHiddenInTree());
    EXPECT_TRUE(stacked->IsHiddenInTree());
    payload->Release();
}

}   // namespace
