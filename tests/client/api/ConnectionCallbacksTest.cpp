// The connection and NAT callbacks: each event raised directly, with the program's callbacks of
// every form, without them, and from another thread.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ExportSession.h"
#include "client/multiplayer/ConnectionCallbacks.h"
#include "client/api/Norvask.h"
#include "client/core/CQPL_PlayerData.h"
#include "engine/foundation/DebugLog.h"

using namespace exporttest;

namespace {

// What the callbacks saw, one line per call.
std::mutex g_lock;
// Guarded by g_lock, because callbacks may append from a raising thread while the test thread
// reads.
std::vector<std::string> g_calls;
// What both completion callbacks return; a test changes it between raises to see whether the
// answer reaches the raiser.
int32_t g_answer = 1;

void Record(const std::string& line)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back(line);
}
// Takes the lines and leaves the list empty, so a check sees just what was recorded since the
// previous call. Calling it without using the result discards old lines.
std::vector<std::string> Calls()
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::vector<std::string> out;
    out.swap(g_calls);
    return out;
}
// Uses the given length and not a terminator, so a callback told of 3 bytes of hello records hel.
// Null data is shown as (none), which sets it apart from an empty block.
std::string Bytes(const void* data, uint32_t length)
{
    return data ? std::string(static_cast<const char*>(data), length) : "(none)";
}

void AttemptA(const _QPL_PlayerDataA* p, const void* d, uint32_t n) { Record("A " + Str(p->PlayerName) + " " + Bytes(d, n)); }
void AttemptW(const _QPL_PlayerDataW* p, const void* d, uint32_t n) { Record("W " + Narrow(p->PlayerName) + " " + Bytes(d, n)); }
// The extended forms also record Size, so the test can check that the library filled it in before
// calling.
void AttemptExA(const _QPL_PlayerDataExA* p, const void* d, uint32_t n)
{
    Record("ExA " + std::to_string(p->Size) + " " + Str(p->PlayerName) + " " + Bytes(d, n));
}
void AttemptExW(const _QPL_PlayerDataExW* p, const void* d, uint32_t n)
{
    Record("ExW " + std::to_string(p->Size) + " " + Narrow(p->PlayerName) + " " + Bytes(d, n));
}
int32_t CompleteA(const char* peer, uint32_t peerPort, const char* own, uint32_t ownPort, uint32_t id, uint32_t socket)
{
    Record("completeA " + Str(peer) + ":" + std::to_string(peerPort) + " " + Str(own) + ":" + std::to_string(ownPort) +
           " " + std::to_string(id) + " " + std::to_string(socket));
    return g_answer;
}
// Records fewer values than the 8-bit form: own address, own port and socket are checked through
// CompleteA alone.
int32_t CompleteW(const char16_t* peer, uint32_t peerPort, const char16_t*, uint32_t, uint32_t id, uint32_t)
{
    Record("completeW " + Narrow(peer) + ":" + std::to_string(peerPort) + " " + std::to_string(id));
    return g_answer;
}
// Answers 7, neither 0 nor 1, so a test can tell that the value is passed on unchanged and not
// reduced to yes or no.
int32_t IsConnectedA(uint32_t id, const char* address, uint32_t port, uint32_t one)
{
    Record("connectedA " + std::to_string(id) + " " + Str(address) + ":" + std::to_string(port) + " " + std::to_string(one));
    return 7;
}
void FailedA(uint32_t id, const char* address, uint32_t port)
{
    Record("failedA " + std::to_string(id) + " " + Str(address) + ":" + std::to_string(port));
}
void FailedW(uint32_t id, const char16_t* address, uint32_t port)
{
    Record("failedW " + std::to_string(id) + " " + Narrow(address) + ":" + std::to_string(port));
}
void Unavailable() { Record("unavailable"); }
void Incompatible() { Record("incompatible"); }
void Lost() { Record("lost"); }
// One handler serves both the 8-bit and the 16-bit report, so it receives the address already
// converted to UTF-16.
void AttemptFailed(const std::u16string& address, uint32_t port, int32_t id)
{
    Record("attempt failed " + Narrow(address.c_str()) + ":" + std::to_string(port) + " " + std::to_string(id));
}

using Lines = std::vector<std::string>;

// Puts player 55, named Peer, into the current game before each test. Ids 56 and 99 are left out
// on purpose of the game, so the tests can show what an event does for a player it lacks.
class ConnectionCallbacks : public ExportSession {
protected:
    void SetUp() override
    {
        ExportSession::SetUp();
        // Callbacks and recorded lines are global, so both are cleared here; otherwise a form set
        // by an earlier test would take part in this one.
        ClearConnectionCallbacks();
        Calls();
        g_answer = 1;
        CQPL_PlayerData peer(55);
        peer.PlayerName = u"Peer";
        client->CurrentGame().AddPlayer(peer);
    }
    void TearDown() override
    {
        ClearConnectionCallbacks();
        SetConnectionAttemptFailedHandler(nullptr);
        ExportSession::TearDown();
    }
    // The debug output while f runs.
    template <class F>
    std::string DebugOutput(F f)
    {
        std::ostringstream text;
        SetDebugLogPath(u"");
        SetConsoleDebugEcho(true);
        SetConsoleEchoStream(&text);
        f();
        // The stream is detached before text goes out of scope, since the log was given a pointer
        // to it.
        SetConsoleEchoStream(nullptr);
        SetConsoleDebugEcho(false);
        SetDebugLogPath(static_cast<const char*>(nullptr));
        return text.str();
    }
};

TEST_F(ConnectionCallbacks, AttemptCallsTheFirstFormSetWithTheAttachedBytes)
{
    const char bytes[] = "hello";
    RaiseAttemptNATConnect(55, bytes, 5);
    EXPECT_TRUE(Calls().empty()) << "no callback set";

    // The forms are set from the last choice to the first: ExW, ExA, W, A. Each new one takes over
    // although the earlier ones remain set, which shows the order A, W, ExA, ExW.
    QPLSetOnAttemptNATConnectCallbackExW(AttemptExW);
    RaiseAttemptNATConnect(55, bytes, 5);
    QPLSetOnAttemptNATConnectCallbackExA(AttemptExA);
    // Null does not remove the ExA callback: the next raise still arrives there and not at ExW.
    QPLSetOnAttemptNATConnectCallbackExA(nullptr);
    RaiseAttemptNATConnect(55, bytes, 3);
    QPLSetOnAttemptNATConnectCallbackW(AttemptW);
    RaiseAttemptNATConnect(55, nullptr, 0);
    QPLSetOnAttemptNATConnectCallbackA(AttemptA);
    RaiseAttemptNATConnect(55, bytes, 5);
    // The A callback is set and works for 55, so the missing line for 99 is due to the player
    // alone.
    RaiseAttemptNATConnect(99, bytes, 5);
    const std::string exW = std::to_string(sizeof(_QPL_PlayerDataExW));
    const std::string exA = std::to_string(sizeof(_QPL_PlayerDataExA));
    // Four lines for six raises: the first had no callback and the last had no such player.
    EXPECT_EQ(Calls(), (Lines{"ExW " + exW + " Peer hello", "ExA " + exA + " Peer hel", "W Peer (none)",
                              "A Peer hello"}))
        << "a player the game lacks raises nothing";
    // The structures and texts built for the callbacks are the library's to free; the callbacks
    // here free nothing.
    EXPECT_EQ(Leaked(), 0u);
}

TEST_F(ConnectionCallbacks, CompleteLogsAndHandsBackTheAnswer)
{
    int32_t result = 0;
    const std::string log = DebugOutput([&] {
        // With no callback set the answer is 1, so the connection goes on by default.
        EXPECT_EQ(RaiseNATComplete(55, u"127.0.0.1", 4000, u"203.0.113.9", 6112, 12), 1) << "no callback";
        QPLSetOnNATCompleteCallbackW(CompleteW);
        // Differs from the default of 1, so the 0 returned can only be the callback's own answer.
        g_answer = 0;
        EXPECT_EQ(RaiseNATComplete(55, u"127.0.0.1", 4001, u"203.0.113.9", 6112, 12), 0);
        // The W callback stays set, yet the next raise is recorded by CompleteA alone: the 8-bit
        // form is preferred here too.
        QPLSetOnNATCompleteCallbackA(CompleteA);
        g_answer = 1;
        result = RaiseNATComplete(55, u"127.0.0.1", 4002, u"203.0.113.9", 6112, 13);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Calls(), (Lines{"completeW 127.0.0.1:4001 55", "completeA 127.0.0.1:4002 203.0.113.9:6112 55 13"}));
    EXPECT_NE(log.find("NAT Complete for player Peer. Attempting in-game connection."), std::string::npos) << log;
    EXPECT_NE(log.find("QPL: Calling QPLOnNATCompleteCallback for player 55 SystemAddress: 127.0.0.1:4002. My External "
                       "Address: 203.0.113.9:6112"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("QPL: QPLOnNATCompleteCallback returned 1"), std::string::npos) << log;
}

TEST_F(ConnectionCallbacks, IsConnectedFailedAndFacilitatorEvents)
{
    // The default here is 0, the opposite of the completion event: without a callback a player
    // counts as not connected.
    EXPECT_EQ(RaiseIsConnected(55, u"10.0.0.5", 6112), 0) << "no callback: not connected";
    QPLSetIsConnectedCallbackA(IsConnectedA);
    EXPECT_EQ(RaiseIsConnected(55, u"10.0.0.5", 6112), 7);

    const std::string log = DebugOutput([] {
        // No callback is set yet, but the failure is still logged; the log line with port 6113
        // below comes from this raise.
        RaiseNATFailed(55, u"10.0.0.5", 6113);
        QPLSetNATFailedCallbackW(FailedW);
        RaiseNATFailed(55, u"10.0.0.5", 6114);
        QPLSetNATFailedCallbackA(FailedA);
        // Player 56 is not in the game, yet the failure callback is called all the same, unlike
        // the attempt callback. Just the log line naming the player is left out.
        RaiseNATFailed(56, u"10.0.0.6", 6115);
    });
    EXPECT_NE(log.find("NAT failed for player Peer (55) address: 10.0.0.5 port: 6113"), std::string::npos) << log;
    EXPECT_EQ(log.find("(56)"), std::string::npos) << "a player the game lacks is not named";

    // Raised before any of their callbacks exist: these three must pass without effect, so they
    // add no lines to the list checked at the end.
    RaiseFacilitatorUnavailable();
    RaiseIncompatibleVersions();
    RaiseDisconnectFromFacilitator();
    QPLSetOnFacilitatorUnavailableCallback(Unavailable);
    QPLSetOnIncompatibleVersionsCallback(Incompatible);
    QPLSetOnDisconnectFromFacilitatorCallback(Lost);
    // Null keeps the earlier callback, hence the line lost in the expected list.
    QPLSetOnDisconnectFromFacilitatorCallback(nullptr);
    RaiseFacilitatorUnavailable();
    RaiseIncompatibleVersions();
    RaiseDisconnectFromFacilitator();
    // The closing 1 of the connectedA line is the callback's fourth argument, which the raiser
    // does not pass; the library supplies it.
    EXPECT_EQ(Calls(), (Lines{"connectedA 55 10.0.0.5:6112 1", "failedW 55 10.0.0.5:6114", "failedA 56 10.0.0.6:6115",
                              "unavailable", "incompatible", "lost"}));
}

TEST_F(ConnectionCallbacks, FailedAttemptReportsAndDirectConnectSettings)
{
    // No handler is set at this point, so the report goes nowhere and is not kept for the handler
    // set next.
    QPLOnConnectionAttemptFailedA("10.0.0.8", 6112, 55);
    SetConnectionAttemptFailedHandler(AttemptFailed);
    QPLOnConnectionAttemptFailedA(nullptr, 6112, 55);
    // The same id 0 is reported below with a real address, so it is the null address that stops
    // this one, not the id.
    QPLOnConnectionAttemptFailedW(nullptr, 6112, 0);
    QPLOnConnectionAttemptFailedA("10.0.0.8", 6112, 55);
    QPLOnConnectionAttemptFailedW(u"10.0.0.9", 6113, 0);
    EXPECT_EQ(Calls(), (Lines{"attempt failed 10.0.0.8:6112 55", "attempt failed 10.0.0.9:6113 0"}));

    uint32_t port = 0;
    EXPECT_EQ(QPLSetDirectConnectListenerPort(7777), 1);
    // Without a place to write the port the call fails with 0; the port set above stays and is
    // read by the next call.
    EXPECT_EQ(QPLGetDirectConnectListenerPort(nullptr), 0);
    EXPECT_EQ(QPLGetDirectConnectListenerPort(&port), 1);
    EXPECT_EQ(port, 7777u);
    QPLSetUserDirectConnectEnabled(1);
    EXPECT_EQ(QPLGetUserDirectConnectEnabled(), 1);
    QPLSetUserDirectConnectEnabled(0);
    EXPECT_EQ(QPLGetUserDirectConnectEnabled(), 0);
}

// The connection layer raises events on its own threads while the program sets its callbacks.
TEST_F(ConnectionCallbacks, RaisedFromAnotherThread)
{
    const char bytes[] = "xy";
    // The lambda uses bytes by reference, so the thread has to be joined before this test ends.
    std::thread raiser([&] {
        for (int i = 0; i < 200; ++i) {
            RaiseAttemptNATConnect(55, bytes, 2);
            RaiseIsConnected(55, u"10.0.0.5", 6112);
        }
    });
    // Set while the loop may be running. How many of its 200 rounds reach a callback depends on
    // timing, so the test makes no claim about that number.
    QPLSetOnAttemptNATConnectCallbackExW(AttemptExW);
    QPLSetIsConnectedCallbackA(IsConnectedA);
    raiser.join();
    // Raised once more after the join, when the callback is certainly set. This guarantees a line,
    // and that it is the last one, which is the one compared below.
    RaiseAttemptNATConnect(55, bytes, 2);
    const Lines calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "ExW " + std::to_string(sizeof(_QPL_PlayerDataExW)) + " Peer xy");
    EXPECT_EQ(Leaked(), 0u);
}

} // namespace
