// The game-message senders with a stand-in multiplayer engine and a stand-in main window, and
// completion tokens signalled across threads.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "game/shell/CompletionEvents.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "platform/win32/Windows.h"
#include "tests/game/shell/TestMainWindow.h"

// Stand-in engine: records what it is asked to send.
namespace {
struct EngineCall {
    std::vector<uint8_t> bytes;
    int channel;
    BOOL loopback;
    int priority;
};
bool g_connected = true;      // to the engine's server
bool g_anyConnected = true;   // to any system
std::vector<EngineCall> g_engineCalls;
} // namespace

class TestEngine : public CMultiplayerEngine {
public:
    BOOL IsConnectedToServer(BOOL includeInProgress) override;
    BOOL HasConnectedSystem() override { return g_anyConnected; }
    BOOL SendGameData(const void* data, uint32_t length, int orderingChannel, BOOL loopback, int priority) override;
    void Shutdown() override {}   // holds no session
};

BOOL TestEngine::IsConnectedToServer(BOOL includeInProgress)
{
    EXPECT_FALSE(includeInProgress);
    return g_connected;
}

BOOL TestEngine::SendGameData(const void* data, uint32_t length, int orderingChannel, BOOL loopback, int priority)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    g_engineCalls.push_back({std::vector<uint8_t>(bytes, bytes + length), orderingChannel, loopback, priority});
    return TRUE;
}

namespace {

// Stand-in main window: keeps the records that arrive as window message 1524.
std::vector<std::vector<uint8_t>> g_posted;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kGameMessageWindowMessage) {
        auto* record = reinterpret_cast<uint8_t*>(lParam);
        EXPECT_EQ(wParam, 0u);   // the receiver owns the copy
        GameMessage decoded;
        const size_t size = record ? GameMessageDefaultSize(static_cast<int32_t>(record[0])) : 0;
        g_posted.emplace_back(record, record + size);
        if (record && ReadGameMessage(record, size, decoded)) SignalCompletionEvent(decoded.completionToken);
        FreeGameMessage(record);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

struct Route : IGameMessageRoute {
    bool multiplayer = false;
    bool host = false;
    CMultiplayerEngine* engine = nullptr;
    HWND window = nullptr;
    bool IsMultiplayer() const override { return multiplayer; }
    bool IsHost() const override { return host; }
    CMultiplayerEngine* GetMultiplayerEngine() const override { return engine; }
    HWND GetMainWindowHandle() const override { return window; }
};

class SendersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        route.window = bxtest::CreateTestMainWindow("BxTestMainWindow", MainWindowProc);
        ASSERT_NE(route.window, nullptr);
        route.engine = &engine;
        SetGameMessageRoute(&route);
        g_posted.clear();
        g_engineCalls.clear();
        g_connected = true;
        g_anyConnected = true;
    }
    void TearDown() override
    {
        SetGameMessageRoute(nullptr);
        Pump();
        DestroyWindow(route.window);
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    static std::vector<uint8_t> Sync()
    {
        GameMessage message;
        MakeGameMessage(GAMEMSG_GAMESYNCDATA, message);
        std::get<GameSyncPayload>(message.payload).funds[0] = 700;
        return WriteGameMessage(message);
    }

    Route route;
    TestEngine engine;
};

TEST_F(SendersTest, SinglePlayerPostsACopyOfTheSendersSizeToTheMainWindow)
{
    const std::vector<uint8_t> sync = Sync();   // 32 bytes
    ASSERT_TRUE(SendHostGameMessage16(sync.data(), 32));
    // A host-scope sender posts in single player too; a shorter length is padded.
    const uint8_t shortRecord[8] = {GAMEMSG_BUILD_CAPITAL, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(SendGameMessage12(shortRecord, 8));
    EXPECT_TRUE(g_engineCalls.empty());
    Pump();
    ASSERT_EQ(g_posted.size(), 2u);
    // The 16-byte sender copied 16 bytes of the 32-byte record; the copy is padded to the
    // identifier's layout so that its reader never runs past it.
    ASSERT_EQ(g_posted[0].size(), 32u);
    EXPECT_TRUE(std::equal(sync.begin(), sync.begin() + 16, g_posted[0].begin()));
    EXPECT_EQ(std::vector<uint8_t>(g_posted[0].begin() + 16, g_posted[0].end()), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(g_posted[1].size(), 12u);
    EXPECT_EQ(g_posted[1][8], 0);
}

TEST_F(SendersTest, MultiplayerSendsThroughTheEngineAndTheHostAlsoPostsItself)
{
    route.multiplayer = true;
    const std::vector<uint8_t> sync = Sync();

    // Guest: a host-scope send does nothing; an any-scope send goes to the engine only.
    EXPECT_FALSE(SendHostGameMessage16(sync.data(), 32));
    uint8_t request[12] = {GAMEMSG_BUILD_CAPITAL_REQUEST, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_TRUE(SendGameMessage12(request, 0));
    ASSERT_EQ(g_engineCalls.size(), 1u);
    EXPECT_EQ(g_engineCalls[0].bytes, std::vector<uint8_t>(request, request + 12));
    EXPECT_EQ(g_engineCalls[0].channel, kAnyScopeChannel);
    EXPECT_EQ(g_engineCalls[0].loopback, FALSE);
    EXPECT_EQ(g_engineCalls[0].priority, 2);
    Pump();
    EXPECT_TRUE(g_posted.empty());

    // Host: the length argument wins in a match, on the host-scope channel, and the host's own
    // dispatcher gets the record too.
    route.host = true;
    EXPECT_TRUE(SendHostGameMessage16(sync.data(), 32));
    ASSERT_EQ(g_engineCalls.size(), 2u);
    EXPECT_EQ(g_engineCalls[1].bytes, sync);
    EXPECT_EQ(g_engineCalls[1].channel, kHostScopeChannel);
    Pump();
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0], sync);

    // The host's own request goes to its own dispatcher only: the guest takes no requests.
    EXPECT_TRUE(SendGameMessage12(request, 0));
    EXPECT_EQ(g_engineCalls.size(), 2u);
    Pump();
    ASSERT_EQ(g_posted.size(), 2u);
    EXPECT_EQ(g_posted[1], std::vector<uint8_t>(request, request + 12));
    g_posted.pop_back();

    // A host whose engine lost its server (the lobby's) still reaches its connected guest.
    g_connected = false;
    EXPECT_TRUE(SendHostGameMessage16(sync.data(), 32));
    ASSERT_EQ(g_engineCalls.size(), 3u);
    Pump();
    EXPECT_EQ(g_posted.size(), 2u);

    // Without a connection or an engine nothing is sent and nothing is posted: a host without
    // any connected system, a guest without its host.
    g_anyConnected = false;
    EXPECT_FALSE(SendHostGameMessage16(sync.data(), 32));
    route.host = false;
    g_anyConnected = true;
    EXPECT_FALSE(SendGameMessage12(request, 0));
    g_connected = true;
    route.engine = nullptr;
    EXPECT_FALSE(SendGameMessage12(request, 0));
    Pump();
    EXPECT_EQ(g_engineCalls.size(), 3u);
    EXPECT_EQ(g_posted.size(), 2u);
}

TEST_F(SendersTest, AnotherThreadWaitsOnItsCompletionTokenUntilTheMainThreadHandlesTheRecord)
{
    HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD waited = WAIT_FAILED;
    std::thread opponent([&] {
        GameMessage message;
        MakeGameMessage(GAMEMSG_FUNDRAISE_REQUEST, message);
        message.completionToken = RegisterCompletionEvent(done);
        const std::vector<uint8_t> bytes = WriteGameMessage(message);
        ASSERT_TRUE(SendGameMessage16(bytes.data(), 0));
        waited = WaitForSingleObject(done, INFINITE);
    });
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);   // waits for the opponent's post
    DispatchMessageA(&msg);
    opponent.join();
    EXPECT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(done);
}

TEST(CompletionEvents, TokensNameOnlyThisProcessesEventsAndWorkOnce)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const uint32_t token = RegisterCompletionEvent(event);
    ASSERT_NE(token, 0u);
    EXPECT_EQ(RegisterCompletionEvent(nullptr), 0u);
    EXPECT_FALSE(SignalCompletionEvent(0));
    EXPECT_FALSE(SignalCompletionEvent(token + 1000));   // a value no one registered
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(SignalCompletionEvent(token));
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(SignalCompletionEvent(token));         // used up

    // The token survives the caller closing its own handle; a forgotten one signals nothing.
    ResetEvent(event);
    const uint32_t second = RegisterCompletionEvent(event);
    const uint32_t third = RegisterCompletionEvent(event);
    EXPECT_NE(second, third);
    ForgetCompletionEvent(third);
    EXPECT_FALSE(SignalCompletionEvent(third));
    HANDLE keep = event;
    EXPECT_TRUE(SignalCompletionEvent(second));
    EXPECT_EQ(WaitForSingleObject(keep, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(event);

    // What a network receipt does: the peer's token is gone before anyone reads it.
    uint8_t record[12] = {GAMEMSG_WEEK_REQUEST, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 1, 0, 0, 0};
    ClearCompletionToken(record, sizeof(record));
    GameMessage decoded;
    ASSERT_TRUE(ReadGameMessage(record, sizeof(record), decoded));
    EXPECT_EQ(decoded.completionToken, 0u);
    EXPECT_EQ(std::get<SidePayload>(decoded.payload).side, 1);
}

} // namespace
