// Plugins see the peer's hooks in order, may consume offline datagrams and packets, and read the
// peer's clock, which a test replaces.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/raknet/OfflineMessage.h"
#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"

using namespace RakNet;
using raknet_test::StartOnLoopback;
using raknet_test::WaitForPacket;

namespace {

// Writes each hook down as text so that a test can compare the whole sequence. The peer's updates
// run while the test thread waits, so the mutex guards every recorded field and the readers return
// copies.
class RecordingPlugin : public PluginInterface {
public:
    void OnAttach() override { Note("attach"); }
    void OnDetach() override { Note("detach"); }
    void OnStartup() override { Note("startup"); }
    void OnShutdown() override { Note("shutdown"); }
    void Update(Time now) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lastUpdate = now;
        ++m_updates;
        // A run of updates is stored as one entry, since their number depends on timing; m_updates
        // still counts each of them.
        if (m_hooks.empty() || m_hooks.back() != "update") m_hooks.push_back("update");
    }
    PluginReceiveResult OnReceive(Packet* packet) override
    {
        Note("receive " + std::to_string(packet->data[0]));
        // Packet 200 is taken and freed here and never reaches the caller of Receive; the others
        // pass through.
        return packet->data[0] == 200 ? PluginReceiveResult::ConsumedAndFree : PluginReceiveResult::Continue;
    }
    bool OnOfflineDatagram(const unsigned char* data, size_t length, const SystemAddress&, unsigned socketIndex) override
    {
        Note("offline " + std::to_string(data[0]) + " on " + std::to_string(socketIndex));
        // Only a punch that is exactly a bare header is consumed. Out-of-band messages are noted
        // too, but go on to the peer.
        return data[0] == ID_NAT_PUNCH && length == OFFLINE_HEADER_SIZE;
    }

    // The hooks so far without the updates.
    std::vector<std::string> HooksWithoutUpdates()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<std::string> hooks;
        for (const std::string& hook : m_hooks)
            if (hook != "update") hooks.push_back(hook);
        return hooks;
    }
    std::vector<std::string> Hooks()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_hooks;
    }
    Time LastUpdate()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lastUpdate;
    }
    int Updates()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_updates;
    }

private:
    void Note(const std::string& hook)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_hooks.push_back(hook);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_hooks;
    Time m_lastUpdate = 0;
    int m_updates = 0;
};

// Counts from the moment of the call and gives up silently after about two seconds, leaving it to
// the caller's assertions to notice.
void WaitForUpdates(RecordingPlugin& plugin, int count)
{
    const int target = plugin.Updates() + count;
    for (int i = 0; i < 2000 && plugin.Updates() < target; ++i) usleep(1000);
}

} // namespace

TEST(RakPeerPlugins, HooksArriveInOrder)
{
    RecordingPlugin plugin;
    RakPeer peer, other;
    peer.AttachPlugin(&plugin);
    EXPECT_EQ(plugin.GetPeer(), &peer);
    // The refused attach must leave no trace either: the expected list below holds a single
    // "attach".
    other.AttachPlugin(&plugin);            // a plugin belongs to one peer
    EXPECT_EQ(plugin.GetPeer(), &peer);
    const uint16_t port = StartOnLoopback(peer);
    ASSERT_NE(port, 0);
    ASSERT_NE(StartOnLoopback(other), 0);
    WaitForUpdates(plugin, 2);

    // Consumed by the plugin: a punch-like offline datagram and packet 200; delivered: 201.
    BitStream punch;
    WriteOfflineHeader(punch, ID_NAT_PUNCH);
    ASSERT_TRUE(other.SendRawDatagram(reinterpret_cast<const char*>(punch.GetData()), punch.GetNumberOfBytesUsed(),
                                      SystemAddress("127.0.0.1", port), 0));
    ASSERT_TRUE(other.SendOutOfBand("127.0.0.1", port, 200, "a", 1));
    // Sent after 200, so that receiving 201 first and then nothing shows that 200 was swallowed
    // and not merely late.
    ASSERT_TRUE(other.SendOutOfBand("127.0.0.1", port, 201, "b", 1));
    Packet* p = WaitForPacket(peer);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->data[0], 201);
    peer.DeallocatePacket(p);
    EXPECT_EQ(peer.Receive(), nullptr);
    // Makes sure an update is noted after "receive 201", which the check of the third entry from
    // the end relies on.
    WaitForUpdates(plugin, 1);
    peer.Shutdown(0);
    peer.DetachPlugin(&plugin);
    EXPECT_EQ(plugin.GetPeer(), nullptr);

    // Updates are left out because they may fall between any two of these entries. Both
    // out-of-band messages appear twice, once as a datagram and once as a packet.
    const std::vector<std::string> expected = {
        "attach", "startup", "offline 65 on 0", "offline 5 on 0", "receive 200", "offline 5 on 0", "receive 201",
        "shutdown", "detach"};
    EXPECT_EQ(plugin.HooksWithoutUpdates(), expected);
    const std::vector<std::string> all = plugin.Hooks();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[2], "update");            // updates begin after the start-up...
    EXPECT_EQ(all[all.size() - 3], "update");  // ...and end before the shut-down
    // A detached plugin hears nothing more.
    ASSERT_NE(StartOnLoopback(peer), 0);
    usleep(20000);
    // Had the plugin still been attached, the restart would have added "startup" or "update" after
    // this entry.
    EXPECT_EQ(plugin.Hooks().back(), "detach");
}

TEST(RakPeerPlugins, UpdatesReadThePeersClock)
{
    // Declared before the peer, as is the plugin, so both outlive the peer that holds pointers to
    // them.
    ManualClock clock(5000);
    RecordingPlugin plugin;
    RakPeer peer;
    peer.SetClock(&clock);
    EXPECT_EQ(peer.GetTime(), 5000u);
    peer.AttachPlugin(&plugin);
    ASSERT_NE(StartOnLoopback(peer), 0);
    WaitForUpdates(plugin, 2);
    EXPECT_EQ(plugin.LastUpdate(), 5000u);
    clock.Advance(2000);
    // Two updates, because one already under way may have read the clock before it advanced; the
    // second must have begun afterwards and sees 7000.
    WaitForUpdates(plugin, 2);
    EXPECT_EQ(plugin.LastUpdate(), 7000u);
    clock.Set(6000);                        // a clock never goes back
    EXPECT_EQ(clock.Now(), 7000u);
    // Null puts the peer back on the real clock, so the last update must now lie less than 10000
    // behind GetTime().
    peer.SetClock(nullptr);
    WaitForUpdates(plugin, 2);
    const Time now = GetTime();
    EXPECT_LE(plugin.LastUpdate(), now);
    EXPECT_GT(plugin.LastUpdate() + 10000, now);
}
