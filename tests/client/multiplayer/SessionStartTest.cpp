// A connection session's start: it hides the overlay's matchmaking window, empties the
// connection list and shows the connection window (made when missing), and its stop hides all
// three; it opens the library's settings file of the application folder for the engine.
#include "OverlayFixture.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "client/multiplayer/CMultiplayerEngineLibrary.h"

using namespace overlaytest;

namespace {

using OverlaySession = OverlayFixture;

// A window that has not been made has handle 0, so call this only once the window exists.
std::string H(OverlayWindow w) { return std::to_string(OverlayWindowHandle(w)); }

// Gives the index of the first line equal to the whole text, or calls.size() when there is none,
// so an index below calls.size() means the line was recorded.
size_t Position(const std::vector<std::string>& calls, const std::string& line)
{
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == line) return i;
    return calls.size();
}

} // namespace

TEST_F(OverlaySession, StartShowsTheConnectionWindowAndStopHidesTheWindows)
{
    MakeClient();
    CreateMatchmakingWindow();
    CreateConnectionListWindow();
    // Handle 0 before the start proves that the nonzero handle below comes from the session's
    // start.
    ASSERT_EQ(OverlayWindowHandle(OverlayWindow::Connection), 0u);
    RecordingOverlayClear();

    QPLConnectionManager& manager = QPLConnectionManager::Instance();
    manager.InitializeMultiplayerClient(0);   // no facilitator: nothing connects, the windows still follow
    std::vector<std::string> calls = Calls();
    ASSERT_NE(OverlayWindowHandle(OverlayWindow::Connection), 0u);
    const size_t hidden = Position(calls, "ShowWindow " + H(OverlayWindow::Matchmaking) + " 0");
    const size_t cleared = Position(calls, "SetListData " + H(OverlayWindow::ConnectionList) + " 0");
    const size_t shown = Position(calls, "ShowWindow " + H(OverlayWindow::Connection) + " 1");
    // A missing line has position calls.size(). As the left side of a comparison that fails at
    // once, but a missing last line would pass as the right side, so it needs its own check
    // against calls.size().
    EXPECT_LT(hidden, cleared);
    EXPECT_LT(cleared, shown);
    EXPECT_LT(shown, calls.size());

    // A second start finds the window and only shows it again.
    manager.StopMultiplayerClient(1);
    // The session may still be running when the stop call returns, so it is polled up to 500 times
    // with 10 ms between, about 5 s in all.
    for (int i = 0; i < 500 && manager.IsSessionRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(manager.IsSessionRunning());
    calls = Calls();
    for (OverlayWindow w : {OverlayWindow::Connection, OverlayWindow::ConnectionList, OverlayWindow::Matchmaking})
        EXPECT_LT(Position(calls, "ShowWindow " + H(w) + " 0"), calls.size()) << static_cast<int>(w);
    RecordingOverlayClear();
    // The handle is kept across the restart: the same value afterwards, with no CreateWindow line,
    // shows that the window was reused.
    const uint32_t window = OverlayWindowHandle(OverlayWindow::Connection);
    manager.InitializeMultiplayerClient(0);
    EXPECT_EQ(OverlayWindowHandle(OverlayWindow::Connection), window);
    EXPECT_TRUE(CallsStarting("CreateWindow").empty());
    manager.StopMultiplayerClient(1);
    for (int i = 0; i < 500 && manager.IsSessionRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(manager.IsSessionRunning());
}

TEST_F(OverlaySession, StartOpensTheLibrarysSettingsFile)
{
    QPL_CLIENT& made = MakeClient();
    // The file and the application folder must both be in place before the start, because the
    // settings file is opened there.
    dir.write("app/Norvask.ini", "[Setup]\nProxyCoordinatorPassword=quellbrand\n");
    made.AppData().ApplicationFolder = ToUtf16((dir.path() / "app").string().c_str());
    // With no settings file open the password getter still answers with a value of its own, so the
    // different value after the start must have been read from the file.
    ASSERT_EQ(GetLibrarySettingsFile(), nullptr);
    EXPECT_EQ(GetCoordinatorPassword(), "tralvek");

    QPLConnectionManager& manager = QPLConnectionManager::Instance();
    manager.InitializeMultiplayerClient(0);
    ASSERT_NE(GetLibrarySettingsFile(), nullptr);
    EXPECT_EQ(GetCoordinatorPassword(), "quellbrand");
    manager.StopMultiplayerClient(1);
    for (int i = 0; i < 500 && manager.IsSessionRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(manager.IsSessionRunning());
}
