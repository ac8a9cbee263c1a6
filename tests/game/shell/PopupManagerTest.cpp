// The game's popup manager over stand-in popup windows: nothing before the initial screens, one
// popup at a time in queue order, the message box and the over kinds opening over the current
// popup, the hold while the movie or the loading screen is visible, grouping with payloads.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/CMessageData.h"
#include "game/campaign/PopupPayloads.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/MilestoneEvents.h"
#include "tests/engine/ui/WindowTestSupport.h"

using namespace bxtest;

namespace {

constexpr int32_t kRefusedKind = 40;   // a kind whose window the stand-in never opens

MWin* g_popupParent = nullptr;
std::vector<int32_t> g_shownKinds;
std::vector<MWin*> g_opened;

} // namespace

// The in-game screens' table stands in here: each kind opens a window of its own, the message
// box leaves its request and becomes nobody's current popup, and one kind opens nothing.
void CBXPopupManager::ShowRequest(int32_t position)
{
    const PopupRequest& request = GetRequest(position);
    const int32_t kind = request.kind;
    g_shownKinds.push_back(kind);
    if (position == 0) m_currentKind = kind;
    if (kind < 0 || kind == kRefusedKind || !g_popupParent) return;
    auto* window = new MWin(g_popupParent);
    window->SetSize(50, 50);
    window->SetName(("popup " + std::to_string(kind)).c_str());
    g_opened.push_back(window);
    if (kind == kMessageBox) {
        m_queue.erase(std::next(m_queue.begin(), position));
        return;
    }
    m_current = window;
}

namespace {

class GamePopupManagerTest : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        g_popupParent = root_;
        g_shownKinds.clear();
        g_opened.clear();
        CloseMilestoneEvents();
        CreateMilestoneEvents();
    }
    void TearDown() override
    {
        g_popupParent = nullptr;
        CloseMilestoneEvents();
        WindowFixture::TearDown();
    }
    static std::vector<int32_t> Kinds(const CPopupManager& m)
    {
        std::vector<int32_t> out;
        for (size_t i = 0; i < m.GetQueueLength(); ++i) out.push_back(m.GetRequest(int32_t(i)).kind);
        return out;
    }
};

TEST_F(GamePopupManagerTest, NothingBeforeTheInitialScreensThenOneAtATimeInOrder)
{
    CBXPopupManager m;
    m.QueuePopup(0, 0);
    m.QueuePopup(1, 0);
    m.Update();
    m.Update();
    EXPECT_TRUE(g_shownKinds.empty());
    EXPECT_EQ(m.GetCurrentKind(), -1);

    SignalMilestone(Milestone::InitialWindowsCreated);
    EXPECT_TRUE(AreInitialWindowsCreated());
    EXPECT_FALSE(AreGameWindowsCreated());
    m.Update();
    ASSERT_EQ(g_shownKinds, (std::vector<int32_t>{0}));
    EXPECT_EQ(m.GetCurrentKind(), 0);
    m.Update();   // kind 1 is no over kind: it waits
    EXPECT_EQ(g_shownKinds.size(), 1u);

    m.GetCurrent()->Hide(1);
    m.Update();   // the closed popup's request leaves
    EXPECT_EQ(Kinds(m), (std::vector<int32_t>{1}));
    EXPECT_EQ(m.GetCurrentKind(), -1);
    m.Update();
    EXPECT_EQ(g_shownKinds, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(m.GetCurrentKind(), 1);
}

TEST_F(GamePopupManagerTest, MessageBoxNextInLineOpensAtOnceOverTheCurrentPopup)
{
    SignalMilestone(Milestone::InitialWindowsCreated);
    CBXPopupManager m;
    m.QueuePopup(25, 0);
    m.QueuePopup(25, 0);
    m.Update();
    MWin* ad = m.GetCurrent();
    ASSERT_NE(ad, nullptr);
    PopupRequest box = PopupRequest::InitWithKind(CBXPopupManager::kMessageBox);
    m.QueueNext(box);
    EXPECT_EQ(Kinds(m), (std::vector<int32_t>{25, 17, 25}));
    m.Update();
    EXPECT_EQ(g_shownKinds, (std::vector<int32_t>{25, 17}));
    EXPECT_EQ(m.GetCurrent(), ad);   // the ad dialog stays the current popup
    EXPECT_EQ(Kinds(m), (std::vector<int32_t>{25, 25}));
}

TEST_F(GamePopupManagerTest, OverKindsOpenOverTheCurrentPopupOthersWait)
{
    SignalMilestone(Milestone::InitialWindowsCreated);
    for (const int32_t kind : {CBXPopupManager::kStateDetails, CBXPopupManager::kCandidateDetails,
                               CBXPopupManager::kLogin}) {
        SCOPED_TRACE(kind);
        CBXPopupManager m;
        m.QueuePopup(26, 0);
        m.QueuePopup(kind, 0);
        m.Update();   // the front opens, and the second over it in the same frame
        MWin* speech = m.GetCurrent();
        ASSERT_NE(speech, nullptr);
        ASSERT_NE(m.GetStacked(), nullptr);
        EXPECT_EQ(m.GetStackedKind(), kind);
        EXPECT_EQ(m.GetCurrent(), speech);
        EXPECT_EQ(Kinds(m), (std::vector<int32_t>{26}));
        m.GetStacked()->Hide(1);
        m.Update();
        EXPECT_EQ(m.GetStacked(), nullptr);
        EXPECT_EQ(m.GetCurrent(), speech);
        m.Clear(1);
    }
    CBXPopupManager m;
    m.QueuePopup(26, 0);
    m.QueuePopup(25, 0);
    m.Update();
    m.Update();
    EXPECT_EQ(m.GetStacked(), nullptr);
    EXPECT_EQ(Kinds(m), (std::vector<int32_t>{26, 25}));
}

TEST_F(GamePopupManagerTest, HeldWhileTheMovieOrTheLoadingScreenIsVisible)
{
    SignalMilestone(Milestone::InitialWindowsCreated);
    for (const bool movie : {true, false}) {
        SCOPED_TRACE(movie ? "movie" : "loading");
        g_shownKinds.clear();
        MWin* holder = Make(root_, movie ? "FullScreenBink" : "LoadingWnd", 0, 0, 800, 600, false);
        CBXPopupManager m;
        if (movie)
            m.SetMovieWindow(holder);
        else
            m.SetLoadingWindow(holder);
        m.QueuePopup(19, 0);
        m.QueuePopup(23, 0);
        m.Update();
        m.Update();
        EXPECT_TRUE(g_shownKinds.empty());
        EXPECT_FALSE(m.MayShowPopups());
        holder->Hide(1);
        m.Update();   // the first frame after the hold
        EXPECT_EQ(g_shownKinds, (std::vector<int32_t>{19}));
        m.Clear(1);
    }
}

TEST_F(GamePopupManagerTest, RefusedKindStaysAtTheFront)
{
    SignalMilestone(Milestone::InitialWindowsCreated);
    CBXPopupManager m;
    m.QueuePopup(kRefusedKind, 0);
    m.QueuePopup(0, 0);
    m.Update();
    m.Update();
    EXPECT_EQ(m.GetCurrentKind(), -1);
    EXPECT_EQ(m.GetCurrent(), nullptr);
    EXPECT_EQ(Kinds(m), (std::vector<int32_t>{kRefusedKind, 0}));
    EXPECT_EQ(g_shownKinds, (std::vector<int32_t>{kRefusedKind, kRefusedKind}));
}

TEST_F(GamePopupManagerTest, WaitingRequestsOfAKindAreDroppedButNotTheOneOnScreen)
{
    SignalMilestone(Milestone::InitialWindowsCreated);
    CBXPopupManager m;
    for (const int32_t kind : {24, 1, 24, 24}) m.QueuePopup(kind, 0);
    m.Update();
    ASSERT_EQ(m.GetCurrentKind(), 24);
    EXPECT_EQ(m.DropWaitingRequests(24), 2u);
    EXPECT_EQ(Kinds(m), (std::vector<int32_t>{24, 1}));
    EXPECT_EQ(m.DropWaitingRequests(7), 0u);
    m.GetCurrent()->Hide(1);
    m.Update();
    m.QueuePopup(24, 0);
    EXPECT_EQ(m.DropWaitingRequests(24), 1u);   // nothing on screen: the front waits too
    EXPECT_EQ(Kinds(m), (std::vector<int32_t>{1}));
}

TEST_F(GamePopupManagerTest, GroupedPayloadRequestsAndTheirReferences)
{
    CBXPopupManager m;
    SetPopupManager(&m);
    EXPECT_EQ(GetPopupManager(), &m);
    auto* show = new CTVShowMsg(7);
    show->AddRef();
    EXPECT_EQ(show->first, 7);
    EXPECT_EQ(show->item, nullptr);
    EXPECT_EQ(show->value, 0);

    m.QueuePopup(21, 0);
    m.QueuePopup(35, 0);
    m.QueuePopup(23, 0);
    m.QueueRequest(21, show, 1);   // grouped: after the last TV show, not at the end
    m.QueueRequestWithOption(6, 3, nullptr, 1);
    EXPECT_EQ(Kinds(m), (std::vector<int32_t>{21, 21, 35, 23, 6}));
    EXPECT_EQ(m.GetRequest(1).data, show);
    EXPECT_EQ(m.GetRequest(4).option, 3);
    EXPECT_EQ(show->GetRefCount(), 2);

    IGamePopupQueue& queue = m;   // as the start-up utilities reach it
    queue.QueueRequest(13, show, 0);
    EXPECT_EQ(show->GetRefCount(), 3);
    m.Clear(0);
    EXPECT_EQ(show->GetRefCount(), 1);
    show->Release();
    SetPopupManager(nullptr);
    EXPECT_EQ(GetPopupManager(), nullptr);
}

} // namespace
