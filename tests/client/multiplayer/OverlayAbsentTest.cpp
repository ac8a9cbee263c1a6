// The library without the overlay module (nothing beside this program, none on the loader's
// path): every operation does nothing and nothing fails. Run again with the module on the
// loader's path (BX_EXPECT_OVERLAY=1), the same program finds and loads it by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>

#include "client/core/AchievementRecord.h"
#include "client/api/Norvask.h"
#include "client/api/OverlayBinding.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceEndpoints.h"
#include "client/multiplayer/ConnectionMessages.h"
#include "client/api/ConnectionListRows.h"
#include "client/multiplayer/OverlayModule.h"
#include "client/multiplayer/OverlayStatusWindows.h"
#include "client/multiplayer/PlayerInfoRequests.h"
#include "client/multiplayer/QuickMatchScreen.h"
#include "client/multiplayer/OverlayTexts.h"

namespace {

// Calls the overlay's operations with no module to carry them out and checks that they return
// neutral values instead of failing. ExpectModule reads the environment and steers both tests: the
// search test checks the bound or the unbound outcome, and the no-op test skips itself when a
// module is expected. The no-op test registers a client with one player first, so that the calls
// have something to show and the missing module is what stops them. It ends by stopping the
// request worker and unregistering the client before the client is freed.
bool ExpectModule()
{
    const char* flag = std::getenv("BX_EXPECT_OVERLAY");
    return flag && flag[0] == '1';
}

// Registered as the screen's callback just to prove it is not reached: a call fails the test.
int32_t Never(const char16_t*, int32_t, int32_t, int32_t)
{
    ADD_FAILURE() << "no screen, no events";
    return 0;
}

} // namespace

TEST(OverlayModuleSearch, BindsOnlyWhatIsThere)
{
    // Bound (or not) when the program was loaded; asking again changes nothing.
    EXPECT_EQ(dlopen(kOverlayModuleFile, RTLD_NOW | RTLD_NOLOAD) != nullptr, ExpectModule());
    // Binding again must repeat the first answer, whether the module was found or not.
    EXPECT_EQ(BindOverlayModule(), ExpectModule());
    EXPECT_EQ(BindOverlayFunctions(), ExpectModule());
    if (ExpectModule()) {
        EXPECT_NE(dlopen(kOverlayModuleFile, RTLD_NOW | RTLD_NOLOAD), nullptr);
        EXPECT_NE(FindOverlayFunction("QPLOverlayCreateWindow"), nullptr);
        CreateOverlayStatusWindows();
        EXPECT_NE(OverlayWindowHandle(OverlayWindow::PlayerData), 0u);
        DestroyOverlayWindows();
        return;
    }
    EXPECT_EQ(FindOverlayFunction("QPLOverlayCreateWindow"), nullptr);
}

TEST(OverlayModuleSearch, WithoutTheModuleEveryOperationIsANoOp)
{
    if (ExpectModule())
        GTEST_SKIP() << "the module is on the loader's path in this run";
    ServiceSettings settings = DefaultServiceSettings();
    settings.host = "127.0.0.1";
    // With no service expected on this local port, requests for player information fail instead of
    // reaching a real one.
    settings.port = 1;
    SetServiceSettings(settings);
    BindOverlayModule();
    CreateOverlayStatusWindows();
    for (int w = 0; w < static_cast<int>(OverlayWindow::Count); ++w)
        EXPECT_EQ(OverlayWindowHandle(static_cast<OverlayWindow>(w)), 0u);

    auto client = std::make_unique<QPL_CLIENT>();
    // The registration is a plain pointer; the unique_ptr here stays the owner, so it must be
    // withdrawn before this scope ends.
    SetQPLClient(client.get());
    CQPL_PlayerData p;
    p.PlayerID = 8;
    p.PlayerName = u"Lone";
    client->CurrentGame().AddOrUpdatePlayer(p);
    ShowOverlayNotice(u"x");
    ShowOverlayMessageWindow(nullptr);
    ShowMatchmakingQueueMessage(3);
    ShowPlayerDataWindow(8);
    ShowPostedAchievements({}, 1);
    OnConnectionWindowClicked(1);
    OnConnectionListRowChosen(8);
    ReportNoNATFacilitator();
    ReportIncompatibleVersion();
    ShowDisconnectMessage();
    ReportNATFailed(8);
    QPLDefaultPlayerDataUpdatedCallback();
    QPLSetQuickMatchOverlayCallbackW(&Never);
    QPLInitializeQuickMatchScreen();
    QPLShowQuickMatchScreen(1);
    QPLSetOverlayControlTextW(u"QuickMatchScreen", u"QuickMatchStatus", u"x");
    QPLEnableOverlayControlA("QuickMatchScreen", "FindMatchBtn", 1);
    QPLSetOverlayControlStateW(u"QuickMatchScreen", u"1v1Btn", 2);
    // Window 0 equals the handle of a screen that was not created, so a matching handle alone must
    // not pass the event to the callback.
    EXPECT_EQ(QuickMatchScreenEvent(0, u"1v1Btn", 8, 0, 0), 0);
    EXPECT_EQ(QuickMatchScreenHandle(), 0u);
    EXPECT_EQ(QPLShowGameModsScreen(3), 0);
    EXPECT_EQ(QPLShowAchievementsScreen(1), 0);
    EXPECT_EQ(QPLShowLoginDialogEx(1), 0);
    // With argument 0 the answer is 1 even without a module, while argument 1 gives 0.
    EXPECT_EQ(QPLShowLoginDialogEx(0), 1);
    QPLSetQuickMatchOverlayCallbackW(nullptr);
    // The calls above may have started the worker, so it is stopped while the client is still
    // registered.
    StopPlayerInfoRequests();
    DestroyOverlayWindows();
    SetQPLClient(nullptr);
}
