// The module's thread chooses rows and raises screen events while library threads rebuild the
// connection list, show notices and queue messages, and the windows are destroyed and made anew.
#include <atomic>
#include <thread>

#include "OverlayFixture.h"
#include "client/api/Norvask.h"
#include "client/api/ConnectionListRows.h"
#include "client/multiplayer/QuickMatchScreen.h"

using namespace overlaytest;

namespace {

std::atomic<int> g_events{0};
int32_t Count(const char16_t*, int32_t, int32_t, int32_t)
{
    ++g_events;
    return 0;
}

using OverlayThreads = OverlayFixture;

} // namespace

TEST_F(OverlayThreads, ModuleCallbacksBesideLibraryThreads)
{
    MakeClient();
    AddPlayers({Player(1, u"A", 1, 1), Player(2, u"B"), Player(3, u"C")});
    CreateOverlayStatusWindows();
    QPLInitializeQuickMatchScreen();
    QPLSetQuickMatchOverlayCallbackW(&Count);
    std::atomic<bool> stop{false};

    std::thread connection([&] {
        for (int i = 0; i < 200; ++i) {
            QPLDefaultPlayerDataUpdatedCallback();
            ShowOverlayNotice(u"notice");
        }
    });
    std::thread queue([&] {
        for (int i = 0; i < 200; ++i) {
            ShowMatchmakingQueueMessage(static_cast<uint32_t>(i));
            if (i % 50 == 0) {
                DestroyOverlayWindows();
                CreateOverlayStatusWindows();
            }
        }
    });
    std::thread module([&] {
        for (int i = 0; !stop.load() || i < 100; ++i) {
            RecordingOverlayRaiseWindow(OverlayWindowHandle(OverlayWindow::ConnectionList), 1 + i % 3);
            RecordingOverlayRaiseWindow(OverlayWindowHandle(OverlayWindow::Connection), 0);
            RecordingOverlayRaiseScreen(900, i % 2 ? u"2v2Btn" : u"FindMatchBtn", 8, 0, 0);
            if (i > 1000)
                break;
        }
    });
    connection.join();
    queue.join();
    stop = true;
    module.join();
    QPLSetQuickMatchOverlayCallbackW(nullptr);
    EXPECT_GE(g_events.load(), 100);
    // Every window exists once: a race never leaves two of a kind behind.
    RecordingOverlayClear();
    DestroyOverlayWindows();
    EXPECT_EQ(CallsStarting("DestroyWindow").size(), 6u);
}
