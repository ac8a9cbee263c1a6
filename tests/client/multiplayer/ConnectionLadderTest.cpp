// The connection ladder, the packet handler and the connection processes in one process: the
// effective-mode table and the NAT-failed notice's layout, then a session whose client thread
// runs each case: the player-id exchange and its claims, notices only from the facilitator,
// kicks, requests from other threads, the rungs after failures, and the processes on synthetic
// elapsed times.
#include <gtest/gtest.h>

#include "tests/client/multiplayer/ClientThreadSession.h"

#include "client/multiplayer/ConnectionCallbacks.h"
#include "client/api/Norvask.h"
#include "client/multiplayer/PlayerDataUpdatedCallback.h"
#include "client/core/LastResponseTable.h"
#include "client/multiplayer/ConnectionLadder.h"
#include "client/multiplayer/ConnectionMessages.h"
#include "client/multiplayer/ConnectionPackets.h"
#include "client/multiplayer/ConnectionProcesses.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "client/multiplayer/SocketFork.h"
#include "engine/foundation/CProcessManager.h"

using clientthread::Message;
using clientthread::Session;

namespace {

QPLConnectionManager& Manager() { return QPLConnectionManager::Instance(); }
CQPL_PlayerData& User() { return Manager().UserRow().Player(); }

const RakNet::RakNetGUID kPeerGuid(1, 2, 3, 4);

PlayerConnectionData PeerEntry(int32_t id, const char16_t* guid = u"1.2.3.4")
{
    PlayerConnectionData e;
    e.PlayerID = id;
    e.SetAddress(u"127.0.0.2", 40002);
    e.SetLocalAddress(u"10.0.0.2", 40002);
    e.SetSystemGUID(guid);
    e.SentPing = 1;
    return e;
}

int32_t FiledShutdownReason()
{
    ResponseDataRecord entry;
    GetLastResponseTable().Copy(kOperationAutomaticNATShutdown, entry);
    return entry.ClientError;
}

size_t CountProcesses(int type)
{
    ProcessList found;
    Manager().Processes().FindProcessesOfType(type, found, false, 0);
    size_t live = 0;
    for (const SmartPtr<CProcess>& p : found)
        if (!p->IsDead()) ++live;
    return live;
}

} // namespace

TEST(ConnectionLadder, EffectiveModeTable)
{
    struct Case {
        int32_t player, user, effective;
    } cases[] = {{3, 3, 3}, {3, 0, 3}, {3, 2, 3}, {2, 0, 2}, {1, 0, 1}, {2, 1, 1}, {1, 4, 4}, {0, 2, 2}, {4, 0, 0}, {9, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(EffectiveConnectionMode(c.user, c.player, 7), c.effective) << c.player << " against " << c.user;
}

TEST(ConnectionLadder, NATFailedNoticeLayout)
{
    RakNet::BitStream out;
    ASSERT_TRUE(BuildNATFailedMessage(out, 5, 9, 2, u"10.1.2.3", 6112));
    ASSERT_EQ(out.GetNumberOfBytesUsed(), 28u);
    const unsigned char* d = out.GetData();
    EXPECT_EQ(d[0], 25);
    EXPECT_EQ(d[9], 116);
    const unsigned char fields[] = {0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0, 2, 0xF5, 0xFE, 0xFD, 0xFC, 0x17, 0xE0};
    EXPECT_EQ(std::vector<unsigned char>(d + 10, d + 28), std::vector<unsigned char>(fields, fields + 18));
    RakNet::BitStream none;
    EXPECT_FALSE(BuildNATFailedMessage(none, 5, 9, 0, u"10.1.2.3", 6112));
    EXPECT_FALSE(BuildNATFailedMessage(none, 5, 9, 2, u"not an address", 6112));
    EXPECT_EQ(none.GetNumberOfBytesUsed(), 0u);
}

TEST(ConnectionHandler, PlayerIdPingConnectsOnlyThePlayerTheSenderIs)
{
    Session session;
    ASSERT_TRUE(session.Started());
    int calls = 0;
    static int* counter = nullptr;
    counter = &calls;
    QPLSetOnPlayerDataUpdatedCallback([](uint32_t) { ++*counter; });
    session.Run([] {
        // The user's own id, and an id whose entry names another GUID: nothing changes.
        User().AddOrUpdateConnection(PeerEntry(3, u"9.9.9.9"));
        for (uint32_t claimed : {1u, 3u}) {
            const RakNet::BitStream ping = Message(MP_MSG_NAT_PLAYER_ID_PING, {claimed});
            const MultiplayerPacket packet = Session::FromPeer(ping, "127.0.0.2", 40002, kPeerGuid);
            OnMultiplayerPacket(&packet);
        }
    });
    session.Run([] {
        EXPECT_EQ(User().FindConnection(1).PlayerID, 0);
        EXPECT_EQ(User().FindConnection(3).IsConnected, 0u);
        const RakNet::BitStream ping = Message(MP_MSG_NAT_PLAYER_ID_PING, {2});
        const MultiplayerPacket packet = Session::FromPeer(ping, "127.0.0.2", 40002, kPeerGuid);
        OnMultiplayerPacket(&packet);
        const PlayerConnectionData& e = User().FindConnection(2);
        EXPECT_EQ(e.IsConnected, kStatusConnected);
        EXPECT_EQ(e.Port, 40002);
        EXPECT_TRUE(e.SentPing && e.ReceivedPing);
    });
    ClearPlayerDataUpdatedCallback();
    EXPECT_GE(calls, 1);
}

TEST(ConnectionHandler, NATCompleteRecordsTheConnectionAndHandsOverOnce)
{
    Session session;
    ASSERT_TRUE(session.Started());
    session.Run([] {
        PlayerConnectionData e = PeerEntry(2);
        e.SetConnectionStatus(1);
        User().AddOrUpdateConnection(e);
        // Another game's completion, and one that does not list the user: nothing.
        for (const RakNet::BitStream& m : {Message(MP_MSG_NAT_COMPLETE, {2, 5, 10, 2, 1, 1}),
                                           Message(MP_MSG_NAT_COMPLETE, {2, 5, 9, 2, 1, 3})}) {
            const MultiplayerPacket p = Session::FromPeer(m, "127.0.0.2", 40002, kPeerGuid);
            OnMultiplayerPacket(&p);
        }
        EXPECT_FALSE(IsNATSuccessPending());
        // A count past the end: the list stops where the message does.
        const RakNet::BitStream m = Message(MP_MSG_NAT_COMPLETE, {2, 5, 9, 2, 1000, 1});
        const MultiplayerPacket p = Session::FromPeer(m, "127.0.0.2", 40002, kPeerGuid);
        OnMultiplayerPacket(&p);
        EXPECT_TRUE(IsNATSuccessPending());
        EXPECT_EQ(User().FindConnection(2).IsConnected, kStatusDirect);
        EXPECT_EQ(Manager().UserRow().IsConnectedToHost, 1);
        OnNATSuccess();
        EXPECT_EQ(CountProcesses(kProcessNatSuccess), 1u);
    });
}

TEST(ConnectionHandler, PongsAndNoticesActOnlyWhenTheyAreForUs)
{
    Session session;
    ASSERT_TRUE(session.Started());
    session.Run([] {
        PlayerConnectionData e = PeerEntry(2);
        e.SetConnectionStatus(1);
        User().AddOrUpdateConnection(e);
        // A pong naming neither side as the user; a cancel from a peer; a cancel of another game.
        const RakNet::BitStream stray = Message(MP_MSG_NAT_PLAYER_ID_PONG, {2, 5, 9, 1, 3, 4});
        const RakNet::BitStream cancel = Message(MP_MSG_GAME_CANCELLED, {5, 9, 2});
        const RakNet::BitStream other = Message(MP_MSG_GAME_CANCELLED, {5, 8, 2});
        const MultiplayerPacket p1 = Session::FromPeer(stray, "127.0.0.2", 40002, kPeerGuid);
        const MultiplayerPacket p2 = Session::FromPeer(cancel, "127.0.0.2", 40002, kPeerGuid);
        const MultiplayerPacket p3 = Session::FromFacilitator(other);
        for (const MultiplayerPacket* p : {&p1, &p2, &p3}) OnMultiplayerPacket(p);
        EXPECT_EQ(User().FindConnection(3).PlayerID, 0);
        EXPECT_FALSE(Manager().IsDelayedShutdown());
        // The facilitator's quit of player 2 drops it; its cancel of our game ends the session.
        const RakNet::BitStream quit = Message(MP_MSG_PLAYER_QUIT, {5, 9, 2});
        const MultiplayerPacket p4 = Session::FromFacilitator(quit);
        OnMultiplayerPacket(&p4);
        EXPECT_EQ(User().FindConnection(2).IsConnected, 0u);
        const MultiplayerPacket p5 = Session::FromFacilitator(cancel);
        OnMultiplayerPacket(&p5);
        EXPECT_TRUE(Manager().IsDelayedShutdown());
        EXPECT_EQ(FiledShutdownReason(), kDisconnectGameCancelled);
    });
}

TEST(ConnectionHandler, KicksFromTheFacilitator)
{
    Session session;
    ASSERT_TRUE(session.Started());
    {
        std::lock_guard<std::recursive_mutex> hold(session.Client().PlayersLock());
        CQPL_PlayerData two(2);
        two.PlayerName = u"Two";
        session.Client().CurrentGame().AddOrUpdatePlayer(two);
    }
    session.Run([] {
        PlayerConnectionData e = PeerEntry(2);
        e.SetConnectionStatus(2);
        User().AddOrUpdateConnection(e);
        // Without its game the kick is nobody's; with it, player 2 is dropped.
        const RakNet::BitStream bare = Message(MP_MSG_PLAYER_KICKED, {2, 7});
        const RakNet::BitStream kick = Message(MP_MSG_PLAYER_KICKED, {2, 7, 5, 9});
        const MultiplayerPacket p1 = Session::FromFacilitator(bare);
        OnMultiplayerPacket(&p1);
        EXPECT_EQ(User().FindConnection(2).IsConnected, 2u);
        const MultiplayerPacket p2 = Session::FromFacilitator(kick);
        OnMultiplayerPacket(&p2);
        EXPECT_EQ(User().FindConnection(2).IsConnected, 0u);
        // The user kicked: the session ends, the list stays as it was.
        User().FindConnection(2).SetConnectionStatus(2);
        const RakNet::BitStream self = Message(MP_MSG_PLAYER_KICKED, {1, 7, 5, 9});
        const MultiplayerPacket p3 = Session::FromFacilitator(self);
        OnMultiplayerPacket(&p3);
        EXPECT_TRUE(Manager().IsDelayedShutdown());
        EXPECT_EQ(FiledShutdownReason(), kDisconnectKicked);
    });
    EXPECT_EQ(session.Client().FindGamePlayer(2).IsConnected, 0);
}

// The game's thread reports a lost connection: the request waits for the client thread.
TEST(ConnectionHandler, OtherThreadsRequestsRunOnTheClientThread)
{
    Session session;
    ASSERT_TRUE(session.Started());
    session.Run([] {
        PlayerConnectionData e = PeerEntry(2);
        e.SetConnectionStatus(2);
        User().AddOrUpdateConnection(e);
    });
    SetIsConnected(nullptr, 2, 0);
    MarkDisconnectedByAddress(RakNet::SystemAddress("127.0.0.2", 40002));
    uint32_t before = 9, after = 9;
    session.Run([&] {
        before = User().FindConnection(2).IsConnected;
        DrainConnectionRequests();
        after = User().FindConnection(2).IsConnected;
    });
    EXPECT_EQ(before, 2u);
    EXPECT_EQ(after, 0u);
}

TEST(ConnectionLadder, RungsAfterFailures)
{
    struct Step {
        const char16_t* address;
        int32_t nat, proxy;
    };
    Session session;
    ASSERT_TRUE(session.Started());
    session.Run([] {
        PlayerConnectionData e = PeerEntry(2);
        e.IsPending = e.HasTriedDirectConnect = e.ReceivedPing = 1;
        User().AddOrUpdateConnection(e);
        // The local attempt's failure waits for the external one; then NAT, then the proxy.
        const Step steps[] = {{u"10.0.0.2", 0, 0}, {u"127.0.0.2", 1, 0}, {u"127.0.0.2", 1, 1}};
        for (const Step& s : steps) {
            OnConnectionAttemptFailed(s.address, 40002, u"1.2.3.4");
            EXPECT_EQ(User().FindConnection(2).HasTriedNAT, s.nat);
            EXPECT_EQ(User().FindConnection(2).HasTriedProxyServer, s.proxy);
        }
        // A connected entry did not really fail.
        User().FindConnection(2).SetConnectionStatus(4);
        OnConnectionAttemptFailed(u"127.0.0.2", 40002, u"1.2.3.4");
        EXPECT_EQ(User().FindConnection(2).IsConnected, 4u);
        EXPECT_FALSE(User().FindConnection(2).NATFailed);
    });
}

TEST(ConnectionLadder, GuestsGiveEachOtherUpInTheirRows)
{
    Session session(/*hostID=*/3);
    ASSERT_TRUE(session.Started());
    session.Run([] {
        PlayerConnectionData e = PeerEntry(2);
        e.IsPending = e.HasTriedDirectConnect = e.HasTriedNAT = e.HasTriedProxyServer = 1;
        User().AddOrUpdateConnection(e);
        OnConnectionAttemptFailed(u"127.0.0.2", 40002, u"1.2.3.4");
        EXPECT_EQ(User().FindConnection(2).NATFailed, 1);
        EXPECT_EQ(User().FindConnection(2).IsPending, 0);
    });
}

// The NAT-failed callback's calls: the player ids it was given.
std::vector<uint32_t>& FailedCalls()
{
    static std::vector<uint32_t> calls;
    return calls;
}
void CountFailure(uint32_t playerId, const char*, uint32_t) { FailedCalls().push_back(playerId); }

// A host hears of a guest it cannot reach once, whether the guest's failure comes through the
// facilitator (again and again) or its own attempts give up; a guest hears of its own failure
// once, though the host's notice and its own may both come back.
TEST(ConnectionHandler, AFailedTraversalReachesEachGameOnce)
{
    FailedCalls().clear();
    QPLSetNATFailedCallbackA(&CountFailure);
    for (const int32_t host : {1, 2}) {
        SCOPED_TRACE(host == 1 ? "the user hosts" : "the user is a guest");
        FailedCalls().clear();
        Session session(host);
        ASSERT_TRUE(session.Started());
        session.Run([host] {
            const uint32_t guest = host == 1 ? 2 : 1;
            RakNet::BitStream notice;
            ASSERT_TRUE(BuildNATFailedMessage(notice, 5, 9, guest, u"127.0.0.2", 40002));
            const MultiplayerPacket packet = Session::FromFacilitator(notice);
            OnMultiplayerPacket(&packet);
            OnMultiplayerPacket(&packet);
            if (host == 1) OnNATFailed(2);
            EXPECT_EQ(FailedCalls(), std::vector<uint32_t>{guest});
            EXPECT_EQ(Manager().IsDelayedShutdown(), host != 1) << "only the failed guest's session ends";
        });
    }
    ClearConnectionCallbacks();
}

// The substitute sockets the NAT-complete callback was handed.
std::vector<uint32_t>& HandedSockets()
{
    static std::vector<uint32_t> sockets;
    return sockets;
}
int32_t TakeSocket(const char*, uint32_t, const char*, uint32_t, uint32_t, uint32_t socket)
{
    HandedSockets().push_back(socket);
    return 0;
}

// Both sides of a new connection ping and are answered, so the game's connection completes twice
// on each side, often after the first completion has handed the player over already. The game
// owns the substitute socket from the first hand-over: a second one would give it a second
// owner, which closes it under the connection made through it.
TEST(ConnectionProcesses, ASecondCompletionHandsThePlayerOverNoMore)
{
    HandedSockets().clear();
    QPLSetOnNATCompleteCallbackA(&TakeSocket);
    {
        Session session;
        ASSERT_TRUE(session.Started());
        session.Run([] {
            PlayerConnectionData e = PeerEntry(2);
            e.SetConnectionStatus(kStatusDirect);
            User().AddOrUpdateConnection(e);
            for (int completion = 0; completion < 2; ++completion) {
                OnNATSuccess();
                Manager().Processes().UpdateProcesses(16);
            }
        });
        ASSERT_EQ(HandedSockets().size(), 1u);
    }
    ShutdownAllForks();
    closesocket(static_cast<SOCKET>(HandedSockets()[0]));
    ClearConnectionCallbacks();
}

TEST(ConnectionProcesses, PingTimeoutOnSyntheticTimes)
{
    Session session;
    ASSERT_TRUE(session.Started());
    session.Run([] {
        User().AddOrUpdateConnection(PeerEntry(2));
        // The pong at 500 ms ends the time-out at its next update.
        CPingResponseTimeoutProcess answered(2);
        answered.OnUpdate(500);
        EXPECT_FALSE(answered.IsDead());
        User().FindConnection(2).ReceivedPing = 1;
        answered.OnUpdate(30);
        EXPECT_TRUE(answered.IsDead());
        // No pong: alive past the follow-up at 1000 ms, answered by force at 2000 ms.
        User().FindConnection(2).ReceivedPing = 0;
        CPingResponseTimeoutProcess silent(2);
        silent.OnUpdate(999);
        silent.OnUpdate(1);
        EXPECT_FALSE(silent.IsDead());
        EXPECT_EQ(User().FindConnection(2).ReceivedPing, 0);
        silent.OnUpdate(1000);
        EXPECT_TRUE(silent.IsDead());
        EXPECT_EQ(User().FindConnection(2).ReceivedPing, 1);
        // An entry that went away ends its time-out.
        CPingResponseTimeoutProcess gone(4);
        gone.OnUpdate(10);
        EXPECT_TRUE(gone.IsDead());
    });
}

TEST(ConnectionProcesses, FailedMatchEndsAtItsTimeout)
{
    Session session(1, /*queued=*/true);
    ASSERT_TRUE(session.Started());
    session.Run([] {
        CCheckForFailedMatchProcess finished;
        finished.Finish();
        finished.OnUpdate(40000);
        EXPECT_TRUE(finished.IsDead());
        EXPECT_FALSE(Manager().IsDelayedShutdown());
        CCheckForFailedMatchProcess check;
        check.OnUpdate(CCheckForFailedMatchProcess::kTimeoutMs - 1);
        EXPECT_FALSE(Manager().IsDelayedShutdown());
        check.OnUpdate(1);
        EXPECT_TRUE(Manager().IsDelayedShutdown());
        EXPECT_EQ(FiledShutdownReason(), kDisconnectFailedMatch);
        check.OnUpdate(1);
        EXPECT_TRUE(check.IsDead());
        // One reconnect at a time.
        StartReconnectToFacilitator(1000);
        StartReconnectToFacilitator(1000);
        EXPECT_EQ(CountProcesses(kProcessReconnectToFacilitator), 1u);
    });
}
