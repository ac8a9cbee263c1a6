// The processes that carry the online bridge's results to the main thread, with the controller's
// engine real and its peers on loopback: joining a host (retries, failure box, the room opening),
// the connection after NAT traversal (the host listens, a guest connects) and the lobby listing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/CProcessManager.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/classGame.h"
#include "game/shell/CBXConnectionProcess.h"
#include "game/shell/CJoinGameProcess.h"
#include "game/shell/CRefreshGameDataProcess.h"
#include "tests/engine/multiplayer/EngineTestSupport.h"
#include "tests/game/shell/OnlineProcessStandIns.h"
#include "tests/game/shell/WindowStandIns.h"

namespace {

using onlineprocessstandins::g_lobby;
using windowstandins::g_windows;

// The popups the controller and the processes queued, as (kind, option).
class RecordingPresenter : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string&) override {}
    // The item arrives by raw pointer and nothing here keeps it, so it is deleted on the spot;
    // ignoring it as the ticker text is ignored would leak it.
    void AddNewsItem(CNewsItem* item) override { delete item; }
    // The -1 marks a popup queued without an option, so a test can tell it from one queued with an
    // option: the title menu case below expects {0, -1}, the opened room {6, 2}.
    void QueuePopup(int32_t kind, CMessageData*) override { popups.emplace_back(kind, -1); }
    void QueuePopupWithOption(int32_t kind, int32_t option, CMessageData*) override
    {
        popups.emplace_back(kind, option);
    }
    // Kept in the order queued and not emptied by reading, so a test that runs several cases in
    // one fixture clears it between them.
    std::vector<std::pair<int32_t, int32_t>> popups;
};

// A UDP socket on loopback standing for the library's substitute socket; its port.
int LoopbackSocket(uint16_t& port)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves sin_port at 0, which asks the system to pick a free port on bind;
    // getsockname then reads back the one it picked.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    port = ntohs(a.sin_port);
    // The socket stays open and bound for the caller, who either hands it to a connection process
    // or, when it only has to occupy the port, closes it.
    return s;
}

class OnlineProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        windowstandins::Reset();
        g_lobby = onlineprocessstandins::Lobby();
        SetCampaignPresenter(&presenter);
        CreateGame();
        // Some tests call Init again with another engine or none. One that points the game at a
        // local engine must point it back here before that engine goes out of scope.
        GetGame()->Init(nullptr, &engine);
    }
    void TearDown() override
    {
        // Processes go first, while the game and engine they work on still exist; then the game
        // goes, and the engine it was given is shut down last.
        manager.RemoveAll(true);
        GetGame()->Shutdown();
        DestroyGame();
        SetCampaignPresenter(nullptr);
        engine.Shutdown(FALSE);
    }
    // Takes ownership of a newly made process and shares it with the manager. The returned pointer
    // keeps the process alive after the manager has let go of it, so tests can still ask IsDead()
    // or GetAttempts() of a finished one.
    template <class P>
    SmartPtr<CProcess> Attach(P* process)
    {
        SmartPtr<CProcess> owned(process);
        manager.Attach(owned);
        return owned;
    }
    // The engine's current attempt ends unanswered (what its packet pass makes of the last
    // failed try).
    void EndAttempt()
    {
        uint8_t failed = RakNet::ID_CONNECTION_ATTEMPT_FAILED;
        RakNet::Packet packet{};
        // The packet only borrows this local byte, so it is valid just for the HandlePacket call
        // below and must not be freed as a received packet would be.
        packet.data = &failed;
        packet.length = 1;
        // A failed attempt has no connected system behind it, so the packet names none as its
        // sender.
        packet.systemIndex = RakNet::UNASSIGNED_SYSTEM_INDEX;
        engine.HandlePacket(&packet);
    }

    RecordingPresenter presenter;
    CMultiplayerEngine engine;
    CProcessManager manager;
};

TEST_F(OnlineProcesses, AJoinWithoutHostFailsAtOnceWithBothPortsInTheBox)
{
    struct Case {
        bool returnWindow;
        bool lobby;
        const char* key;
        std::vector<std::pair<int32_t, int32_t>> popups;
    };
    const Case cases[] = {
        {false, false, "FailedConnect", {{0, -1}}},           // back to the title menu
        {true, true, "TidewellFailedConnect", {{4, -1}}},     // back to the online lobby
    };
    for (const Case& c : cases) {
        presenter.popups.clear();
        g_windows.boxes.clear();
        g_lobby.exists = c.lobby;
        // Only the address matters: any non-null return window selects the lobby case. The
        // variable dies with each pass, which is why the return window is set back to null after
        // the loop.
        int marker = 0;
        GetGame()->SetReturnWindow(c.returnWindow ? &marker : nullptr);
        // Started beforehand so that the IsStarted() check below proves that the process shut the
        // engine down, and not merely that it never ran.
        ASSERT_TRUE(engine.StartAsClient("", 0));
        SmartPtr<CProcess> join = Attach(new CJoinGameProcess("", 0));
        manager.UpdateProcesses(16);
        EXPECT_TRUE(join->IsDead()) << c.key;
        EXPECT_FALSE(engine.IsStarted()) << "an empty host shuts the engine down";
        EXPECT_EQ(presenter.popups, c.popups) << c.key;
        // An assertion that stops the test, since the lines below index the first box.
        ASSERT_EQ(g_windows.boxes.size(), 1u) << c.key;
        // No string tables here: the key stands for its text, which takes no ports.
        EXPECT_EQ(g_windows.boxes[0].text, c.key);
        EXPECT_EQ(g_windows.boxes[0].caption, "FailedConnectCaption");
        EXPECT_EQ(g_windows.boxes[0].buttons, 0u);
        EXPECT_EQ(static_cast<CJoinGameProcess*>(join.Get())->GetPort(), 6112u) << "port 0 is the server port";
    }
    GetGame()->SetReturnWindow(nullptr);
}

TEST_F(OnlineProcesses, AHostThatNeverAnswersIsTriedFiveTimesEachAfterTheLastEnded)
{
    // With a limit of one, a single failure packet from EndAttempt makes the engine give up, so
    // each pass of the loop below ends exactly one of the process's attempts.
    engine.SetAttemptLimit(1);
    // Nothing in this test listens on the port, so no host can answer and cut the series of
    // attempts short.
    const uint16_t dead = mp_test::FreeUdpPort();
    SmartPtr<CProcess> join = Attach(new CJoinGameProcess("127.0.0.1", dead));
    auto* process = static_cast<CJoinGameProcess*>(join.Get());
    manager.UpdateProcesses(16);
    EXPECT_EQ(engine.GetServerHost(), "127.0.0.1") << "the first attempt starts at once";
    manager.UpdateProcesses(16);
    // The counter holds attempts that have ended, not those started: the first is under way here
    // and the count is still 0.
    EXPECT_EQ(process->GetAttempts(), 0u) << "an attempt under way is waited for";
    // Each pass ends the current attempt and lets the process notice. After the first pass the
    // count is 1 and attempt 2 is running, which clears HasGivenUp(). After the last pass the
    // count equals the maximum and no new attempt starts; the process dies and the single box
    // appears.
    for (uint32_t ended = 1; ended <= CJoinGameProcess::kMaximumAttempts; ++ended) {
        EndAttempt();
        ASSERT_TRUE(engine.HasGivenUp());
        manager.UpdateProcesses(16);
        EXPECT_EQ(process->GetAttempts(), ended);
        if (ended < CJoinGameProcess::kMaximumAttempts) {
            EXPECT_FALSE(join->IsDead());
            EXPECT_FALSE(engine.HasGivenUp()) << "attempt " << ended + 1 << " started";
            EXPECT_TRUE(g_windows.boxes.empty());
        }
    }
    EXPECT_TRUE(join->IsDead());
    EXPECT_FALSE(engine.IsStarted());
    ASSERT_EQ(g_windows.boxes.size(), 1u);
    EXPECT_EQ(g_windows.boxes[0].text, "FailedConnect");
}

TEST_F(OnlineProcesses, AJoinThatReachesTheHostOpensTheGameRoomOnce)
{
    const uint16_t port = mp_test::FreeUdpPort();
    CMultiplayerEngine host;
    MultiplayerStartupSettings settings;
    settings.role = MultiplayerStartupSettings::Server;
    settings.ports.push_back(port);
    ASSERT_TRUE(host.Startup(&settings));
    g_windows.room.exists = true;
    GetGame()->SetNetworkMode(2);

    SmartPtr<CProcess> join = Attach(new CJoinGameProcess("127.0.0.1", port));
    // Host and guest share this thread, so every step handles the host's packets, then the
    // guest's, and then runs the processes, letting the join act on what the same step brought in.
    ASSERT_TRUE(mp_test::WaitFor([&] { return join->IsDead(); },
                                 [&] {
                                     host.ProcessPackets();
                                     engine.ProcessPackets();
                                     manager.UpdateProcesses(16);
                                 },
                                 20000));
    EXPECT_TRUE(engine.IsConnectedToServer(FALSE));
    // The whole list is compared, so a room opened twice would fail here just as one not opened at
    // all.
    EXPECT_EQ(presenter.popups, (std::vector<std::pair<int32_t, int32_t>>{{6, 2}})) << "the room, as a guest";
    EXPECT_TRUE(g_windows.boxes.empty());
    host.Shutdown(FALSE);
}

// A private game's host: the right password opens the room, a wrong or missing one is refused
// once (never retried) and the guest is told, back in the lobby, never connected.
TEST_F(OnlineProcesses, APrivateHostAdmitsOnlyTheRightPassword)
{
    struct Case {
        const char* presented;
        bool admitted;
    };
    // The two refusals come before the admission, and each case has its own host on its own port,
    // while the guest engine, presenter and window records are shared and have to be cleared
    // between cases.
    for (const Case& c : {Case{"wrong", false}, Case{"", false}, Case{"letmein", true}}) {
        SCOPED_TRACE(c.presented);
        presenter.popups.clear();
        g_windows.boxes.clear();
        const uint16_t port = mp_test::FreeUdpPort();
        CMultiplayerEngine host;
        host.SetIncomingPassword("letmein");
        MultiplayerStartupSettings settings;
        settings.role = MultiplayerStartupSettings::Server;
        settings.ports.push_back(port);
        ASSERT_TRUE(host.Startup(&settings));
        g_windows.room.exists = true;
        GetGame()->SetNetworkMode(2);
        SmartPtr<CProcess> join = Attach(new CJoinGameProcess("127.0.0.1", port, c.presented));
        ASSERT_TRUE(mp_test::WaitFor([&] { return join->IsDead(); },
                                     [&] {
                                         host.ProcessPackets();
                                         engine.ProcessPackets();
                                         manager.UpdateProcesses(16);
                                     },
                                     20000));
        // A refusal must not count as an ended attempt, unlike a host that stays silent, which is
        // tried up to the maximum.
        EXPECT_EQ(static_cast<CJoinGameProcess*>(join.Get())->GetAttempts(), 0u) << "no attempt repeated";
        if (c.admitted) {
            EXPECT_TRUE(engine.IsConnectedToServer(FALSE));
            EXPECT_EQ(presenter.popups, (std::vector<std::pair<int32_t, int32_t>>{{6, 2}}));
            EXPECT_TRUE(g_windows.boxes.empty());
        } else {
            EXPECT_FALSE(engine.IsStarted());
            EXPECT_EQ(host.GetPeer()->NumberOfConnections(), 0u);
            ASSERT_EQ(g_windows.boxes.size(), 1u);
            EXPECT_EQ(g_windows.boxes[0].caption, "NoPasswordCaption");
            EXPECT_EQ(g_windows.boxes[0].text, "WrongPassword");
            EXPECT_TRUE(engine.GetConnectionPassword().empty()) << "the refused password is not kept";
        }
        // The next case reuses this engine and must find it stopped. After a refusal it is stopped
        // already, so this call also relies on a second Shutdown doing no harm.
        engine.Shutdown(FALSE);
        host.Shutdown(FALSE);
    }
}

TEST_F(OnlineProcesses, AJoinWhoseHostIsOnlyReachedThroughTraversalWaitsForThatConnection)
{
    // The listed address never answers; the traversal's connection reaches the host.
    engine.SetAttemptLimit(1);
    const uint16_t port = mp_test::FreeUdpPort();
    CMultiplayerEngine host;
    MultiplayerStartupSettings settings;
    settings.role = MultiplayerStartupSettings::Server;
    settings.ports.push_back(port);
    ASSERT_TRUE(host.Startup(&settings));
    g_windows.room.exists = true;
    GetGame()->SetNetworkMode(2);
    // The join is given a port on which nothing listens, not the host's, so it can only end well
    // through the connection process attached below.
    SmartPtr<CProcess> join = Attach(new CJoinGameProcess("127.0.0.1", mp_test::FreeUdpPort()));
    manager.UpdateProcesses(16);
    uint16_t substitutePort = 0;
    const int substitute = LoopbackSocket(substitutePort);
    // The arguments are the peer's address and port, this side's own port, the role, the NAT
    // setting and a socket to take over, or -1 for none. The own port 40002 is not the port the
    // socket is bound to.
    SmartPtr<CProcess> connect = Attach(
        new CBXConnectionProcess("127.0.0.1", port, 40002, MultiplayerStartupSettings::Client, 0, substitute));
    manager.UpdateProcesses(16);
    EXPECT_TRUE(connect->IsDead());
    EndAttempt();   // the listed address's attempt ends meanwhile
    ASSERT_TRUE(mp_test::WaitFor([&] { return join->IsDead(); },
                                 [&] {
                                     host.ProcessPackets();
                                     manager.UpdateProcesses(16);
                                 },
                                 20000));
    EXPECT_TRUE(engine.IsConnectedToServer(FALSE));
    // The attempt limit is 1, so the failure above would normally use up an attempt. It stays at 0
    // because the join waits for the traversal's connection instead of counting the failure and
    // retrying.
    EXPECT_EQ(static_cast<CJoinGameProcess*>(join.Get())->GetAttempts(), 0u);
    EXPECT_EQ(presenter.popups, (std::vector<std::pair<int32_t, int32_t>>{{6, 2}}));
    EXPECT_TRUE(g_windows.boxes.empty());
    host.Shutdown(FALSE);
}

TEST_F(OnlineProcesses, AfterTraversalTheHostListensOnItsPortAndTheGuestConnectsToIt)
{
    // The host's side: its engine listens on the port the traversal opened.
    const uint16_t hostPort = mp_test::FreeUdpPort();
    CMultiplayerEngine guestEngine;
    {
        // The engine is already running as a client without a host when the notice arrives, so the
        // process has to turn a started engine into a listening one.
        ASSERT_TRUE(engine.StartAsClient("", 0));
        SmartPtr<CProcess> connect =
            Attach(new CBXConnectionProcess("127.0.0.1", 6200, hostPort, MultiplayerStartupSettings::Server, 2, -1));
        manager.UpdateProcesses(16);
        EXPECT_TRUE(connect->IsDead());
        EXPECT_TRUE(engine.IsListening());
        EXPECT_EQ(engine.GetSettings().natEnabled, 2);
        // Without a substitute socket the traversed port is the only one listened on; the next
        // test shows a second entry when a socket is given.
        ASSERT_EQ(engine.GetSettings().ports, (std::vector<uint32_t>{hostPort}));
    }

    // The guest's side, on a controller of its own engine: it connects from its own port.
    GetGame()->Init(nullptr, &guestEngine);
    const uint16_t guestPort = mp_test::FreeUdpPort();
    SmartPtr<CProcess> connect =
        Attach(new CBXConnectionProcess("127.0.0.1", hostPort, guestPort, MultiplayerStartupSettings::Client, 0, -1));
    manager.UpdateProcesses(16);
    EXPECT_TRUE(connect->IsDead());
    // The game now points at the guest's engine, but the host's still listens on its own and has
    // to be pumped here too.
    ASSERT_TRUE(mp_test::WaitFor([&] { return guestEngine.IsConnectedToServer(FALSE) != FALSE; },
                                 [&] {
                                     guestEngine.ProcessPackets();
                                     engine.ProcessPackets();
                                 },
                                 20000));
    // The guest must send from the port it was given, since that is the one the traversal opened;
    // a port picked by the system would fail this check.
    EXPECT_EQ(guestEngine.GetPeer()->GetBoundAddress(0).GetPort(), guestPort);

    // A second notice while the join's connection stands changes nothing.
    SmartPtr<CProcess> again =
        Attach(new CBXConnectionProcess("127.0.0.1", hostPort, guestPort + 1, MultiplayerStartupSettings::Client, 0, -1));
    manager.UpdateProcesses(16);
    EXPECT_TRUE(again->IsDead());
    EXPECT_TRUE(guestEngine.IsConnectedToServer(FALSE));
    GetGame()->Init(nullptr, &engine);
    guestEngine.Shutdown(FALSE);
}

TEST_F(OnlineProcesses, TheLibrarysSubstituteSocketsCarryTheConnectionBothWays)
{
    // The host takes its substitute as a further socket beside its listening one; the guest
    // connects through its own substitute to the host's.
    const uint32_t savedServerPort = GetMultiplayerEngineSettings().serverPort;
    GetMultiplayerEngineSettings().serverPort = mp_test::FreeUdpPort();
    uint16_t hostSubstitutePort = 0, guestSubstitutePort = 0;
    const int hostSubstitute = LoopbackSocket(hostSubstitutePort);
    const int guestSubstitute = LoopbackSocket(guestSubstitutePort);
    const uint32_t hostExternal = 40001, guestExternal = 40002;   // as the service saw them

    SmartPtr<CProcess> connect = Attach(
        new CBXConnectionProcess("127.0.0.1", 6200, hostExternal, MultiplayerStartupSettings::Server, 2, hostSubstitute));
    manager.UpdateProcesses(16);
    EXPECT_TRUE(connect->IsDead());
    ASSERT_TRUE(engine.IsListening());
    // The order matters: the regular listening port comes first and the substitute follows, listed
    // under its external number 40001 although the socket is really bound to another port.
    EXPECT_EQ(engine.GetSettings().ports,
              (std::vector<uint32_t>{GetMultiplayerEngineSettings().serverPort, hostExternal}));

    CMultiplayerEngine guestEngine;
    GetGame()->Init(nullptr, &guestEngine);
    // The guest dials the port the host's substitute is really bound to, because on loopback
    // nothing translates the external number 40001.
    connect = Attach(new CBXConnectionProcess("127.0.0.1", hostSubstitutePort, guestExternal,
                                              MultiplayerStartupSettings::Client, 0, guestSubstitute));
    manager.UpdateProcesses(16);
    EXPECT_TRUE(connect->IsDead());
    EXPECT_TRUE(mp_test::WaitFor([&] { return guestEngine.IsConnectedToServer(FALSE) != FALSE; },
                                 [&] {
                                     guestEngine.ProcessPackets();
                                     engine.ProcessPackets();
                                 },
                                 20000));
    ASSERT_EQ(guestEngine.GetSettings().ports.size(), 2u);
    EXPECT_EQ(guestEngine.GetSettings().ports[1], guestExternal);
    GetGame()->Init(nullptr, &engine);
    guestEngine.Shutdown(FALSE);
    GetMultiplayerEngineSettings().serverPort = savedServerPort;
}

TEST_F(OnlineProcesses, ConnectionNoticesTheEngineCannotUseEndWithoutTouchingIt)
{
    struct Case {
        const char* peer;
        uint32_t peerPort, ownPort;
    };
    // In turn: no address, peer port zero, peer port too large, own port too large. A port must
    // fit in 16 bits; cut down to that size, 70000 would become 70000 - 65536 = 4464 and pass for
    // a valid port, so the range has to be checked before narrowing.
    const Case cases[] = {{"", 6200, 6300}, {"127.0.0.1", 0, 6300}, {"127.0.0.1", 70000, 6300}, {"127.0.0.1", 6200, 70000}};
    for (const Case& c : cases) {
        SmartPtr<CProcess> connect =
            Attach(new CBXConnectionProcess(c.peer, c.peerPort, c.ownPort, MultiplayerStartupSettings::Client, 0, -1));
        manager.UpdateProcesses(16);
        EXPECT_TRUE(connect->IsDead()) << c.peer << ":" << c.peerPort;
        EXPECT_FALSE(engine.IsStarted()) << c.peer << ":" << c.peerPort;
    }
    // Without an engine the notice ends at once.
    GetGame()->Init(nullptr, nullptr);
    SmartPtr<CProcess> connect =
        Attach(new CBXConnectionProcess("127.0.0.1", 6200, 6300, MultiplayerStartupSettings::Client, 0, -1));
    manager.UpdateProcesses(16);
    EXPECT_TRUE(connect->IsDead());
}

// A connection the engine keeps refusing (its own port is taken by another socket) is tried
// again until the time is up, then ends as a failed traversal does: the host's room is emptied
// for the next guest, a guest's room closes.
TEST_F(OnlineProcesses, ARefusedConnectionEndsOnceItsTimeIsUp)
{
    for (const int32_t role : {MultiplayerStartupSettings::Server, MultiplayerStartupSettings::Client}) {
        SCOPED_TRACE(role);
        windowstandins::Reset();
        g_windows.room.exists = true;
        g_windows.room.shown = true;
        uint16_t taken = 0;
        // This socket keeps the port bound for the whole pass, so the engine cannot bind it and
        // every try is refused.
        const int holder = LoopbackSocket(taken);
        SmartPtr<CProcess> connect = Attach(new CBXConnectionProcess("127.0.0.1", 6200, taken, role, 0, -1));
        manager.UpdateProcesses(16);
        ASSERT_FALSE(connect->IsDead()) << "the engine refused: tried again";
        // The first update's 16 do not count towards the limit: kGiveUpMs - 1 more leaves the
        // process alive, and the single millisecond after that reaches kGiveUpMs and ends it.
        manager.UpdateProcesses(CBXConnectionProcess::kGiveUpMs - 1);
        EXPECT_FALSE(connect->IsDead());
        // The two counters are added so that one check covers both roles: before the time is up
        // the room is neither emptied nor closed.
        EXPECT_EQ(g_windows.room.clears + g_windows.room.hides, 0);
        manager.UpdateProcesses(1);
        EXPECT_TRUE(connect->IsDead());
        EXPECT_EQ(g_windows.room.clears, role == MultiplayerStartupSettings::Server ? 1 : 0);
        EXPECT_EQ(g_windows.room.hides, role == MultiplayerStartupSettings::Server ? 0 : 1);
        ::close(holder);
        engine.Shutdown(FALSE);
    }
}

// Builds a listing from plain names. The rows are move-only, so they cannot be written as a braced
// list and are pushed one by one.
std::vector<std::unique_ptr<CJoinGameDataHelper>> Rows(std::initializer_list<const char*> names)
{
    std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
    for (const char* name : names) {
        rows.push_back(std::make_unique<CJoinGameDataHelper>());
        // Copies at most one byte less than the field holds, so a long name is cut and the field's
        // last byte is left alone.
        std::strncpy(rows.back()->Data().gameName, name, sizeof rows.back()->Data().gameName - 1);
    }
    return rows;
}

TEST_F(OnlineProcesses, AListingReachesTheLobbyOnlyWhenItHoldsGamesAndALobbyExists)
{
    g_lobby.exists = true;
    SmartPtr<CProcess> refresh = Attach(new CRefreshGameDataProcess(Rows({"Iowa caucus", "Bayou"})));
    // The empty listing runs in the same update as the full one, and the check below still expects
    // exactly one refresh: an empty listing must not wipe the rows on show.
    Attach(new CRefreshGameDataProcess(Rows({})));
    manager.UpdateProcesses(16);
    EXPECT_TRUE(refresh->IsDead());
    EXPECT_EQ(g_lobby.refreshes, (std::vector<std::vector<std::string>>{{"Iowa caucus", "Bayou"}}));

    g_lobby.exists = false;
    refresh = Attach(new CRefreshGameDataProcess(Rows({"Unseen"})));
    manager.UpdateProcesses(16);
    EXPECT_TRUE(refresh->IsDead());
    // Still the one refresh from before: with no lobby to be found, the process ends and its rows
    // are dropped, not kept for a later window.
    EXPECT_EQ(g_lobby.refreshes.size(), 1u);
}

}  // namespace
