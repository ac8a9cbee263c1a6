// The session threads against the HTTPS test service: the token refresh on its interval and
// postponed by activity, retries of a failed refresh, the pollers' ends, pause and resume,
// replacement and the client's end; several threads beside an application thread logging in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "SessionFixture.h"
#include "engine/foundation/CThread.h"

using namespace clienttest;
using namespace std::chrono_literals;

namespace {

// Exercises the client's background threads in real time: token refresh, keep-alive and the two
// pollers, which share one slot. Refreshes are counted in the service's request log, polls in the
// shared SessionCalls() counters. Since the threads run on their own, the tests wait for a
// condition with a limit, or sleep and check that nothing more happened. The last tests cover
// shutdown with a thread that will not stop, and logins made while the threads run.
class SessionThreads : public SessionFixture {
protected:
    // Called before LogIn, after which the client reports the interval in milliseconds: 2 seconds
    // become 2000.
    void SetRefreshSeconds(int seconds)
    {
        Json::Value seed;
        seed["title_configuration"]["RefreshLoginFrequency"] = seconds;
        service.control("seed", seed);
    }
    size_t Count(const std::string& operation)
    {
        size_t n = 0;
        // The comparison adds 1 for a matching name and 0 for others.
        for (const std::string& name : Operations(service))
            n += name == operation;
        return n;
    }
    // The condition is tested before the clock, so it gets at least one try whatever the limit.
    template <typename Condition>
    static bool WaitFor(Condition condition, std::chrono::milliseconds limit = 10s)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    bool PollerEnded()
    {
        CThread* thread = client->ThreadInSlot(QPL_CLIENT::kPollerSlot);
        // An empty slot does not count as an ended poller.
        return thread && !thread->IsRunning(0);
    }
};

TEST_F(SessionThreads, TokenRefreshRunsOnItsIntervalAndActivityPostponesIt)
{
    SetRefreshSeconds(2);
    LogIn();
    ASSERT_EQ(client->GetTokenRefreshInterval(), 2000u);
    client->StartTokenRefresh();
    // Requests that restart the interval, closer together than it: no refresh meanwhile.
    const auto busyUntil = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < busyUntil) {
        ASSERT_EQ(client->GetFriendsList(2), 0);
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(Count("RefreshLogonToken"), 0u);
    // Read before the first refresh. The service logs the request before the client has stored the
    // new token, hence two separate waits.
    const std::u16string before = client->GetToken();
    EXPECT_TRUE(WaitFor([&] { return Count("RefreshLogonToken") >= 1; }));
    EXPECT_TRUE(WaitFor([&] { return client->GetToken() != before; }));
}

TEST_F(SessionThreads, FailedRefreshIsRetriedAfterAnIntervalNotOnEveryPass)
{
    SetRefreshSeconds(1);
    LogIn();
    Json::Value status;
    status["status"] = 503;
    status["count"] = 1000;
    service.fault("RefreshLogonToken", "status", status);
    client->StartTokenRefresh();
    // At one try a second this allows about three; the upper bound of 4 leaves some slack, while a
    // retry on every pass would go far beyond it.
    std::this_thread::sleep_for(3500ms);
    // The thread is stopped before the count, so that no further try slips in.
    client->SetThreadSlot(QPL_CLIENT::kTokenRefreshSlot, nullptr);
    const size_t tries = Count("RefreshLogonToken");
    EXPECT_GE(tries, 1u);
    EXPECT_LE(tries, 4u);
}

TEST_F(SessionThreads, PollersPollAtOnceAndEndOnTheirCodes)
{
    // The codes differ by poller: 53 ends the quick-start one but not the tournament one, 0 and 45
    // end both, and 12 lets the quick-start one go on.
    const struct {
        bool tournament;
        int result;
        bool ends;
    } cases[] = {{false, 0, true}, {false, 53, true}, {false, 45, true}, {false, 12, false},
                 {true, 0, true},  {true, 45, true},  {true, 53, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tournament) + " " + std::to_string(c.result));
        // Has to come before the result is set, because it puts both results back to 1.
        SessionCalls().Reset();
        std::atomic<int>& polls = c.tournament ? SessionCalls().tournamentPolls : SessionCalls().quickStartPolls;
        (c.tournament ? SessionCalls().tournamentResult : SessionCalls().quickStartResult) = c.result;
        TournamentDataRecord tournament;
        tournament.GetMatchUpdateFrequency = 1;
        client->SetCurrentTournament(tournament);
        client->SetQuickStartPollInterval(1000);
        if (c.tournament)
            client->StartTournamentPoller();
        else
            client->StartQuickStartPoller();
        ASSERT_TRUE(WaitFor([&] { return polls.load() >= 1; }, 2s));   // at once, not after an interval
        if (c.ends) {
            EXPECT_TRUE(WaitFor([&] { return PollerEnded(); }));
            // An ended poller must not have asked a second time.
            EXPECT_EQ(polls.load(), 1);
        } else {
            EXPECT_TRUE(WaitFor([&] { return polls.load() >= 2; }, 5s));
            EXPECT_FALSE(PollerEnded());
        }
        // Empties the slot, so that this poller cannot add to the counters of the next case.
        client->SetThreadSlot(QPL_CLIENT::kPollerSlot, nullptr);
    }
}

TEST_F(SessionThreads, TournamentFrequencyOfZeroIsNotAPollOnEveryPass)
{
    TournamentDataRecord tournament;
    tournament.GetMatchUpdateFrequency = 0;
    client->SetCurrentTournament(tournament);
    client->StartTournamentPoller();
    ASSERT_TRUE(WaitFor([&] { return SessionCalls().tournamentPolls.load() >= 1; }, 2s));
    // Half a second would hold many passes if the zero were taken as no wait at all.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(SessionCalls().tournamentPolls.load(), 1);
}

TEST_F(SessionThreads, PauseHoldsAPollerAndResumeLetsItGoOn)
{
    client->SetQuickStartPollInterval(20);
    client->StartQuickStartPoller();
    CThread* thread = client->ThreadInSlot(QPL_CLIENT::kPollerSlot);
    ASSERT_TRUE(WaitFor([&] { return SessionCalls().quickStartPolls.load() >= 2; }));
    ASSERT_TRUE(thread->Pause());
    // Read after Pause has returned, so a poll that was under way is already counted.
    const int paused = SessionCalls().quickStartPolls.load();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(SessionCalls().quickStartPolls.load(), paused);
    thread->Resume();
    EXPECT_TRUE(WaitFor([&] { return SessionCalls().quickStartPolls.load() > paused + 2; }));
}

TEST_F(SessionThreads, StarterReplacesAndTheClientsEndStopsEveryThread)
{
    // Threads from elsewhere may be registered too, so only the difference counts.
    const unsigned before = CountRegisteredThreads();
    client->SetQuickStartPollInterval(20);
    client->StartQuickStartPoller();
    // Kept for comparison only; the pointer must not be followed once the thread is replaced.
    CThread* first = client->ThreadInSlot(QPL_CLIENT::kPollerSlot);
    client->StartTournamentPoller();
    EXPECT_NE(client->ThreadInSlot(QPL_CLIENT::kPollerSlot), first);
    client->StartTokenRefresh();
    client->StartKeepAlive();
    // Poller, token refresh and keep-alive; the replaced poller is gone.
    EXPECT_EQ(CountRegisteredThreads(), before + 3);
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(CountRegisteredThreads(), before);
}

// A thread of the client that does not stop within the wait limit still runs on the client's
// fields: the library's end keeps the client for it instead of freeing it under the thread.
TEST_F(SessionThreads, AClientWhoseThreadDoesNotStopIsKeptForThatThread)
{
    // Lives on the test's stack, so the test must not return before the thread has ended.
    struct Stuck {
        QPL_CLIENT* client = nullptr;
        std::atomic<bool> letGo{false}, touched{false};
    } stuck;
    stuck.client = client.get();
    auto* thread = new CThread(
        [](void* data) -> unsigned {
            auto* s = static_cast<Stuck*>(data);
            while (!s->letGo.load())
                std::this_thread::sleep_for(1ms);
            // Runs after Destroy has returned, and would touch freed memory if the client had been
            // freed.
            s->client->HasThread(QPL_CLIENT::kAvatarSlot);   // the client's own lock and slots
            s->touched.store(true);
            return 0;
        },
        &stuck, 0, 1);
    thread->SetName("stuck");
    client->SetThreadSlot(QPL_CLIENT::kAvatarSlot, thread);
    thread->Resume();
    const unsigned long savedLimit = CThread::GetWaitLimit();
    // The thread heeds nothing but letGo, so each stop runs into this limit. It is shared by all
    // threads and put back afterwards.
    CThread::SetWaitLimit(50);
    // Release hands over ownership, so TearDown finds an empty pointer and does not free the
    // client a second time.
    QPL_CLIENT::Destroy(client.release());
    CThread::SetWaitLimit(savedLimit);
    stuck.letGo.store(true);
    while (!stuck.touched.load())
        std::this_thread::yield();
    EXPECT_TRUE(thread->Wait());
    delete thread;   // ended: the kept client let go of it when it closed
}

// The same thread replaced in its slot first: the replacement's stop times out too, and the
// thread, in no slot now, still keeps the client alive at its end.
TEST_F(SessionThreads, AThreadLeftRunningByItsReplacementStillKeepsTheClient)
{
    struct Stuck {
        QPL_CLIENT* client = nullptr;
        std::atomic<bool> letGo{false}, touched{false};
    } stuck;
    stuck.client = client.get();
    auto* thread = new CThread(
        [](void* data) -> unsigned {
            auto* s = static_cast<Stuck*>(data);
            while (!s->letGo.load())
                std::this_thread::yield();
            s->client->HasThread(QPL_CLIENT::kAvatarSlot);
            s->touched.store(true);
            return 0;
        },
        &stuck, 0, 1);
    thread->SetName("stuck");
    client->SetThreadSlot(QPL_CLIENT::kAvatarSlot, thread);
    thread->Resume();
    const unsigned long savedLimit = CThread::GetWaitLimit();
    CThread::SetWaitLimit(50);
    // The stop times out after 50 ms: the slot is emptied, but the thread is still counted as a
    // stray.
    client->SetThreadSlot(QPL_CLIENT::kAvatarSlot, nullptr);
    EXPECT_FALSE(client->HasThread(QPL_CLIENT::kAvatarSlot));
    EXPECT_EQ(client->StrayThreadCount(), 1u);
    QPL_CLIENT* kept = client.release();
    // Reports false because the stray is still running.
    EXPECT_FALSE(kept->Close());
    QPL_CLIENT::Destroy(kept);   // kept: a second Close still finds the thread running
    CThread::SetWaitLimit(savedLimit);
    stuck.letGo.store(true);
    while (!stuck.touched.load())
        std::this_thread::yield();
    // Deleting is allowed only once the thread has ended.
    EXPECT_TRUE(thread->Wait());
    delete thread;
}

TEST_F(SessionThreads, ThreadsRunWhileTheApplicationLogsInAgainAndReadsCharacters)
{
    SetRefreshSeconds(1);
    LogIn();
    client->SetQuickStartPollInterval(10);
    client->StartTokenRefresh();
    client->StartKeepAlive();
    client->StartQuickStartPoller();
    for (int round = 0; round < 6; ++round) {
        ASSERT_EQ(client->Login(), 0);
        // Works on a copy, since a login or refresh may change the client's own list meanwhile.
        for (const CQPL_PlayerData& character : client->CopyCharacters())
            EXPECT_EQ(character.PlayerName, u"Harriet");
        // Logging in again replaces the character and does not add a second one.
        EXPECT_EQ(client->GetCharacterCount(), 1u);
        std::this_thread::sleep_for(100ms);
    }
    // Six rounds of 100 ms at a 10 ms interval allow about 60 polls; the low bound leaves room for
    // a slow machine.
    EXPECT_GE(SessionCalls().quickStartPolls.load(), 2);
}

} // namespace
