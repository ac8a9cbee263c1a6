// Two processes on loopback, each losing a tenth of what it sends: the test starts a copy of
// itself as the other peer, and 10,000 reliable ordered messages go each way, exactly once and in
// order per channel. The other peer ends with a disconnection notice once it has all of them.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"
#include "tests/support/LossySocketLayer.h"

// One test binary plays both ends of a connection. The parent test starts its peer and spawns the
// same executable with its port in the environment; the copy finds that variable, connects back
// and exchanges messages. Both sides queue numbered messages with SendAll and hold each channel to
// its next expected number with Check. The child shuts down once its 10,000 are in or its time is
// up; its notification ends the parent's loop, and its exit status tells the parent whether the
// checks on the other side held.
extern char** environ;

using namespace RakNet;
using bx_test::LossySocketLayer;
using raknet_test::StartOnLoopback;

namespace {

constexpr unsigned COUNT = 10000;
constexpr unsigned CHANNELS = 4;
constexpr const char* PORT_VARIABLE = "BX_RAKNET_TWO_PROCESS_PORT";

void SendAll(RakPeer& peer, const SystemAddress& to)
{
    for (unsigned i = 0; i < COUNT; ++i) {
        BitStream s;
        s.Write(uint8_t(ID_USER_PACKET_ENUM));
        s.Write(uint32_t(i));
        // The filler runs from 0 to 63 bytes, so with the id byte and the four-byte number a
        // message is 5 + i % 64 long; number 70 makes 11 bytes.
        s.Write(std::string(i % 64, 'q').data(), i % 64);
        ASSERT_TRUE(peer.Send(&s, HIGH_PRIORITY, RELIABLE_ORDERED, char(i % CHANNELS), to, false));
    }
}

// Checks one received message against the order of its channel; true for one of ours.
bool Check(const Packet* p, std::map<unsigned, unsigned>& next)
{
    if (p->data[0] != ID_USER_PACKET_ENUM) return false;
    BitStream in(p->data, p->length, false);
    uint8_t id = 0;
    uint32_t sequence = 0;
    EXPECT_TRUE(in.Read(id) && in.Read(sequence));
    const unsigned channel = sequence % CHANNELS;
    // Numbers are dealt to the channels in turn, so channel 1 expects 1, 5, 9 and so on. A lost,
    // repeated or swapped message breaks that run.
    if (!next.count(channel)) next[channel] = channel;
    EXPECT_EQ(sequence, next[channel]) << "channel " << channel;
    EXPECT_EQ(p->length, 5u + sequence % 64);
    next[channel] = sequence + CHANNELS;
    return true;
}

pid_t SpawnSelf(uint16_t port)
{
    const std::string variable = std::string(PORT_VARIABLE) + "=" + std::to_string(port);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    // The link still names this test binary when the new process opens it, so the test need not
    // know its own path.
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=RakPeerTwoProcesses.OtherPeer";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;
    return child;
}

} // namespace

// The spawned side: connects, sends its 10,000, takes the other's 10,000, then disconnects.
TEST(RakPeerTwoProcesses, OtherPeer)
{
    const char* port = std::getenv(PORT_VARIABLE);
    // In an ordinary run of the whole suite the variable is not set and this half has nobody to
    // talk to.
    if (!port) GTEST_SKIP() << "runs only as the peer process of TenThousandMessagesEachWayAtTenPercent";
    LossySocketLayer layer({0.10, 0.02, 0.05, 20, 11});
    RakPeer peer;
    peer.SetSocketLayer(&layer);
    ASSERT_NE(StartOnLoopback(peer), 0);
    ASSERT_TRUE(peer.Connect("127.0.0.1", static_cast<uint16_t>(std::atoi(port)), nullptr, 0, 0, 20, 100));
    std::map<unsigned, unsigned> next;
    unsigned received = 0;
    bool connected = false;
    const SystemAddress other("127.0.0.1", static_cast<uint16_t>(std::atoi(port)));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received < COUNT && std::chrono::steady_clock::now() < end) {
        Packet* p = peer.Receive();
        if (!p) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // The flag keeps a second acceptance from sending all the numbers again, which the
        // parent's Check would report as out of order.
        if (p->data[0] == ID_CONNECTION_REQUEST_ACCEPTED && !connected) {
            connected = true;
            SendAll(peer, other);
        }
        ASSERT_NE(p->data[0], ID_CONNECTION_ATTEMPT_FAILED);
        ASSERT_NE(p->data[0], ID_CONNECTION_LOST);
        received += Check(p, next);
        peer.DeallocatePacket(p);
    }
    EXPECT_EQ(received, COUNT);
    // Having received everything does not mean the parent has everything from here. The parent
    // stops counting at the disconnection notification, so what is still outstanding must get
    // through first.
    peer.Shutdown(10000);
}

TEST(RakPeerTwoProcesses, TenThousandMessagesEachWayAtTenPercent)
{
    // With the variable set this process is the child, and running on would spawn a further copy.
    if (std::getenv(PORT_VARIABLE)) GTEST_SKIP();
    LossySocketLayer layer({0.10, 0.02, 0.05, 20, 12});
    RakPeer peer;
    peer.SetSocketLayer(&layer);
    const uint16_t port = StartOnLoopback(peer);
    ASSERT_NE(port, 0);
    peer.SetMaximumIncomingConnections(1);
    const pid_t child = SpawnSelf(port);
    // Must be checked before the id is used: kill and waitpid with -1 would address every process
    // they may reach, not one child.
    ASSERT_GT(child, 0);
    std::map<unsigned, unsigned> next;
    unsigned received = 0;
    bool notified = false;
    // Longer than the child's 60 s loop and 10 s shutdown together, so a slow child can still be
    // heard.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!notified && std::chrono::steady_clock::now() < end) {
        Packet* p = peer.Receive();
        if (!p) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (p->data[0] == ID_NEW_INCOMING_CONNECTION) SendAll(peer, p->systemAddress);
        notified = p->data[0] == ID_DISCONNECTION_NOTIFICATION;
        EXPECT_NE(p->data[0], ID_CONNECTION_LOST);
        received += Check(p, next);
        peer.DeallocatePacket(p);
    }
    EXPECT_EQ(received, COUNT);
    EXPECT_TRUE(notified);
    int status = 0;
    pid_t done = 0;
    const auto waitEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < waitEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // waitpid answers 0 while the child still runs. After the kill, the blocking wait collects it
    // so that no zombie stays behind.
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the peer process did not finish";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the peer process reported failures";
}
