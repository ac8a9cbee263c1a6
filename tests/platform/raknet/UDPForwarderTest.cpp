// The UDP forwarder between two users on loopback addresses (127.0.0.1 and 127.0.0.2, an
// intruder on 127.0.0.3), its quiet periods on a manual clock.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/UDPForwarder.h"

using RakNet::SystemAddress;
using RakNet::UDPForwarder;

namespace {

// A user's UDP socket on one loopback address.
class User {
public:
    // Opens and binds the socket at once, so Address() is ready to be handed to StartForwarding. A
    // failed bind is reported with ADD_FAILURE because a constructor cannot use a fatal assertion.
    explicit User(const char* ip)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, ip, &a.sin_addr);
        // Port 0 lets the kernel choose a free port, and getsockname below reads back which one it
        // was. Two users on one address therefore get different ports.
        a.sin_port = 0;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "bind " << ip;
        socklen_t size = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
        // The address goes in as it stands in the sockaddr, in network order, while the port is
        // turned to host order first.
        m_address = SystemAddress(a.sin_addr.s_addr, ntohs(a.sin_port));
    }
    ~User() { ::close(m_fd); }
    const SystemAddress& Address() const { return m_address; }
    void SendTo(uint16_t port, const std::string& text) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ::sendto(m_fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // The next datagram within the wait, and the port it came from; empty when none.
    std::string Receive(int waitMs = 300, uint16_t* fromPort = nullptr) const
    {
        pollfd p{m_fd, POLLIN, 0};
        // A timeout and a poll error both give an empty string, and fromPort is then left as it
        // was. Tests that expect silence compare with "" and pay the whole wait, so they pass
        // short ones.
        if (::poll(&p, 1, waitMs) <= 0) return {};
        char buffer[2048];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (fromPort) *fromPort = ntohs(from.sin_port);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }

private:
    int m_fd = -1;
    SystemAddress m_address;
};

// Collects log lines written by the forwarder's threads while the test thread searches them, so
// each access takes the mutex. Has and Count match a part of a line, which leaves out ports and
// other text that varies.
struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;
    void Add(const std::string& line)
    {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    }
    bool Has(const std::string& part)
    {
        std::lock_guard lock(mutex);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    size_t Count(const std::string& part)
    {
        std::lock_guard lock(mutex);
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
};

class ForwarderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log, the clock and the wait slice are set before a test starts its first forwarding.
        forwarder.SetLog([this](const std::string& line) { lines.Add(line); });
        forwarder.SetClock(&clock);
        // A 10 ms slice is far below the two seconds Eventually allows, so an advance of the
        // manual clock is noticed well in time.
        forwarder.SetWaitSliceMs(10);
    }
    // Waits (real time) until the condition holds, at most two seconds.
    template <typename F> bool Eventually(F condition)
    {
        // The limit runs on the real clock, not the manual one, because it waits for threads to
        // act. The condition is tested before the limit, so one that already holds returns true at
        // once.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Both users have spoken once (the first user's opener is dropped), so both directions flow.
    // The opener is taken (and held back) before the other user speaks, or it would pass.
    void OpenBothWays(User& a, User& b, uint16_t toB, uint16_t toA)
    {
        // Counts the lines already there, since a plain search could be satisfied by one from an
        // earlier opener. Only a new line shows that this opener was taken.
        const size_t waiting = lines.Count("not yet reciprocated");
        a.SendTo(toB, "a-opener");
        ASSERT_TRUE(Eventually([&] { return lines.Count("not yet reciprocated") > waiting; }));
        // The silence shows that the first speaker's datagram did not pass. The second speaker's
        // opener does pass, as the first has been heard by then.
        EXPECT_EQ(b.Receive(50), "");
        b.SendTo(toA, "b-opener");
        EXPECT_EQ(a.Receive(2000), "b-opener");
    }

    // Declared before the forwarder: its threads write lines until it is gone.
    RakNet::ManualClock clock{1000};
    Lines lines;
    UDPForwarder forwarder;
};

} // namespace

TEST_F(ForwarderTest, TimeOutBoundsAndUnassignedAddresses)
{
    User a("127.0.0.1"), b("127.0.0.2");
    uint16_t p1 = 0, p2 = 0;
    EXPECT_FALSE(forwarder.StartForwarding(0, p1, p2, a.Address(), b.Address()));
    EXPECT_FALSE(forwarder.StartForwarding(600001, p1, p2, a.Address(), b.Address()));
    EXPECT_FALSE(forwarder.StartForwarding(1000, p1, p2, RakNet::UNASSIGNED_SYSTEM_ADDRESS, b.Address()));
    // A pair of one system with itself, and port 0.
    EXPECT_FALSE(forwarder.StartForwarding(1000, p1, p2, a.Address(), a.Address()));
    EXPECT_FALSE(forwarder.StartForwarding(1000, p1, p2, a.Address(), SystemAddress(b.Address().binaryAddress, 0)));
    // Each of the five refusals above writes one FAILED line and leaves no entry. The time-outs 0
    // and 600001 lie just outside the accepted range, and 600000 below is its upper end.
    EXPECT_EQ(lines.Count("UDPForwarder - StartForwarding FAILED"), 5u);
    EXPECT_EQ(forwarder.GetForwardingCount(), 0u);
    ASSERT_TRUE(forwarder.StartForwarding(600000, p1, p2, a.Address(), b.Address()));
    EXPECT_NE(p1, 0);
    EXPECT_NE(p2, 0);
    EXPECT_NE(p1, p2);
    // A pair counts as two forwardings, one for each direction.
    EXPECT_EQ(forwarder.GetForwardingCount(), 2u);
}

TEST_F(ForwarderTest, FirstSpeakerWaitsForTheOtherThenBothFlowFromThePairedPorts)
{
    User a("127.0.0.1"), b("127.0.0.2");
    uint16_t toB = 0, toA = 0;
    // toB is the port a sends to in order to reach b, and toA is the port b sends to in order to
    // reach a.
    ASSERT_TRUE(forwarder.StartForwarding(35000, toB, toA, a.Address(), b.Address()));
    a.SendTo(toB, "early");
    EXPECT_EQ(b.Receive(200), "");
    ASSERT_TRUE(Eventually([&] { return lines.Has("(No change) - not yet reciprocated"); }));
    b.SendTo(toA, "hello a");
    uint16_t from = 0;
    EXPECT_EQ(a.Receive(1000, &from), "hello a");
    EXPECT_EQ(from, toB);   // it leaves from the port a sends to
    a.SendTo(toB, "hello b");
    // The first datagram b gets is "hello b", so "early" was dropped and not queued for later
    // delivery.
    EXPECT_EQ(b.Receive(1000, &from), "hello b");
    EXPECT_EQ(from, toA);
    EXPECT_TRUE(lines.Has("(No change) - reciprocated!"));
}

TEST_F(ForwarderTest, ANewPortOfTheSourceRekeysThePairAndTheOldPortIsDropped)
{
    // Two users on one IP address differ only in their port, as one player does before and after a
    // router changes the mapping.
    User a("127.0.0.1"), moved("127.0.0.1"), b("127.0.0.2");
    uint16_t toB = 0, toA = 0;
    ASSERT_TRUE(forwarder.StartForwarding(35000, toB, toA, a.Address(), b.Address()));
    // The router gave a another port: its first datagram comes from there.
    moved.SendTo(toB, "from new port");
    ASSERT_TRUE(Eventually([&] { return lines.Has("(ADDRESS UPDATED) - not yet reciprocated"); }));
    b.SendTo(toA, "to a");
    // The answer goes to the port last taken for the source, and the address given to
    // StartForwarding hears nothing.
    EXPECT_EQ(moved.Receive(1000), "to a");
    EXPECT_EQ(a.Receive(100), "");
    moved.SendTo(toB, "again");
    EXPECT_EQ(b.Receive(1000), "again");
    // Once the pair has been rekeyed the old port counts as a stranger, although its IP address
    // still matches.
    a.SendTo(toB, "old port");
    EXPECT_EQ(b.Receive(200), "");
    // Rekeying changes the entries in place and adds none.
    EXPECT_EQ(forwarder.GetForwardingCount(), 2u);
}

TEST_F(ForwarderTest, AnUnexpectedAddressIsNeverForwardedNorConfirmed)
{
    User a("127.0.0.1"), b("127.0.0.2"), intruder("127.0.0.3");
    uint16_t toB = 0, toA = 0;
    ASSERT_TRUE(forwarder.StartForwarding(35000, toB, toA, a.Address(), b.Address()));
    intruder.SendTo(toB, "x");
    intruder.SendTo(toA, "y");
    EXPECT_EQ(b.Receive(150), "");
    EXPECT_EQ(a.Receive(150), "");
    // The missing line shows that the intruder was not taken for a first speaker on either port.
    // The pair must then still open for its real users, and stay closed to the intruder
    // afterwards.
    EXPECT_FALSE(lines.Has("Registering localport"));
    OpenBothWays(a, b, toB, toA);
    intruder.SendTo(toB, "z");
    EXPECT_EQ(b.Receive(150), "");
}

TEST_F(ForwarderTest, AQuietPairEndsAndTheNextUpdateRemovesBoth)
{
    User a("127.0.0.1"), b("127.0.0.2");
    uint16_t toB = 0, toA = 0;
    ASSERT_TRUE(forwarder.StartForwarding(5000, toB, toA, a.Address(), b.Address()));
    OpenBothWays(a, b, toB, toA);
    clock.Advance(4999);
    // Real time for the threads to go through several 10 ms slices with the clock at 4999 of 5000
    // ms. Without it the count could be read before they had looked at the new time.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(forwarder.GetRunningCount(), 2u);
    forwarder.RemoveEndedForwardings();
    EXPECT_EQ(forwarder.GetForwardingCount(), 2u);
    // 4999 + 2 is 5001 ms of quiet, just past the time-out.
    clock.Advance(2);
    // The directions stop running by themselves, but their entries stay until
    // RemoveEndedForwardings takes them out. That is why the running count and the forwarding
    // count are checked apart.
    ASSERT_TRUE(Eventually([&] { return forwarder.GetRunningCount() == 0; }));
    a.SendTo(toB, "late");
    EXPECT_EQ(b.Receive(100), "");
    forwarder.RemoveEndedForwardings();
    EXPECT_EQ(forwarder.GetForwardingCount(), 0u);
    EXPECT_EQ(lines.Count("UDPForwarder - Removing stale forwarding on port"), 2u);
    EXPECT_TRUE(lines.Has("forwards active]"));
}

TEST_F(ForwarderTest, AForwardingOpenLongerThanFifteenMinutesIsCountedApart)
{
    User a("127.0.0.1"), b("127.0.0.2");
    uint16_t toB = 0, toA = 0;
    ASSERT_TRUE(forwarder.StartForwarding(600000, toB, toA, a.Address(), b.Address()));
    OpenBothWays(a, b, toB, toA);
    // Traffic every few minutes keeps it open past 15 minutes.
    for (int i = 0; i < 4; ++i) {
        // Four steps of 300000 ms make 20 minutes, past the 15, while each step stays below the
        // 600000 ms time-out.
        clock.Advance(300000);
        a.SendTo(toB, "keep");
        // Waiting for the datagram before the next advance makes sure that it was forwarded at
        // this clock time.
        ASSERT_EQ(b.Receive(1000), "keep");
        b.SendTo(toA, "keep");
        ASSERT_EQ(a.Receive(1000), "keep");
    }
    // The counter is static and other tests in the process may have raised it, so only the
    // difference is checked: one for each direction.
    const uint32_t before = UDPForwarder::GetLongOpenRemovalCount();
    clock.Advance(600001);
    ASSERT_TRUE(Eventually([&] { return forwarder.GetRunningCount() == 0; }));
    forwarder.RemoveEndedForwardings();
    EXPECT_EQ(UDPForwarder::GetLongOpenRemovalCount(), before + 2);
    EXPECT_EQ(lines.Count("(Open more than 15 minutes"), 2u);
}

TEST_F(ForwarderTest, ASecondStartReplacesBothDirectionsWithNewPorts)
{
    User a("127.0.0.1"), b("127.0.0.2");
    uint16_t toB = 0, toA = 0, toB2 = 0, toA2 = 0;
    ASSERT_TRUE(forwarder.StartForwarding(35000, toB, toA, a.Address(), b.Address()));
    ASSERT_TRUE(forwarder.StartForwarding(35000, toB2, toA2, a.Address(), b.Address()));
    // One line for each direction of the old pair. The entries are replaced and not added to, so
    // the count stays at 2.
    EXPECT_EQ(lines.Count("UDPForwarder - Replacing forwarding..."), 2u);
    EXPECT_EQ(forwarder.GetForwardingCount(), 2u);
    EXPECT_NE(toB2, toB);
    EXPECT_NE(toA2, toA);
    // The new pair starts unopened, so both users have to speak again on the new ports.
    OpenBothWays(a, b, toB2, toA2);
    a.SendTo(toB, "old");
    EXPECT_EQ(b.Receive(150), "");
    forwarder.RemoveEndedForwardings();
    EXPECT_EQ(forwarder.GetForwardingCount(), 2u);
}

namespace {
// Its second port cannot be opened.
class FailingForwarder : public UDPForwarder {
protected:
    // Only the second call fails. The third succeeds again, which lets the same object open a
    // whole pair later in the test.
    int OpenForwardingSocket() override { return ++m_opened == 2 ? -1 : UDPForwarder::OpenForwardingSocket(); }

private:
    int m_opened = 0;
};
} // namespace

TEST(UDPForwarderFailure, AHalfMadePairIsTakenByTheNextUpdate)
{
    // Declared before the forwarder, so it outlives the threads that write to it.
    Lines lines;
    FailingForwarder forwarder;
    forwarder.SetLog([&](const std::string& line) { lines.Add(line); });
    User a("127.0.0.1"), b("127.0.0.2");
    uint16_t toB = 0, toA = 0;
    EXPECT_FALSE(forwarder.StartForwarding(35000, toB, toA, a.Address(), b.Address()));
    EXPECT_TRUE(lines.Has("UDPForwarder - StartForwarding FAILED 4 ["));
    // The direction whose port did open keeps its entry although it does not run.
    // RemoveEndedForwardings clears it like any other ended one.
    EXPECT_EQ(forwarder.GetForwardingCount(), 1u);
    EXPECT_EQ(forwarder.GetRunningCount(), 0u);
    forwarder.RemoveEndedForwardings();
    EXPECT_EQ(forwarder.GetForwardingCount(), 0u);
    // The next request opens a whole pair.
    EXPECT_TRUE(forwarder.StartForwarding(35000, toB, toA, a.Address(), b.Address()));
    EXPECT_EQ(forwarder.GetForwardingCount(), 2u);
}

TEST(UDPForwarderFailure, VerboseLinesOnlyWhenAsked)
{
    Lines lines;
    UDPForwarder forwarder;
    forwarder.SetLog([&](const std::string& line) { lines.Add(line); });
    User a("127.0.0.1"), b("127.0.0.2");
    uint16_t toB = 0, toA = 0;
    ASSERT_TRUE(forwarder.StartForwarding(35000, toB, toA, a.Address(), b.Address()));
    a.SendTo(toB, "x");
    // Gives the threads time to pass through their wait, where a verbose forwarder would write its
    // line.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(lines.Has("Waiting on port"));
    // The switch takes effect on a pair that is already running. Since a has spoken, b's one byte
    // passes at once and is logged.
    forwarder.SetVerbose(true);
    b.SendTo(toA, "y");
    EXPECT_EQ(a.Receive(1000), "y");
    EXPECT_TRUE(lines.Has("UDPForwarder - Sending 1 bytes of data on to 127.0.0.1:"));
}
