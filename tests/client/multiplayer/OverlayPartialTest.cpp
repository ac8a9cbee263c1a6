// A module without the text, move and property functions: the windows are made and shown, the
// steps that need the missing names are skipped, and the screen's events still reach the
// application.
#include "OverlayFixture.h"
#include "client/api/Norvask.h"
#include "client/multiplayer/ConnectionMessages.h"
#include "client/api/ConnectionListRows.h"
#include "client/multiplayer/QuickMatchScreen.h"

using namespace overlaytest;

namespace {

int g_events = 0;
int32_t Count(const char16_t*, int32_t, int32_t, int32_t)
{
    ++g_events;
    return 0;
}

using PartialOverlay = OverlayFixture;

} // namespace

TEST_F(PartialOverlay, MissingNamesAreSkipped)
{
    const OverlayFunctions& f = GetOverlayFunctions();
    EXPECT_EQ(f.SetText, nullptr);
    EXPECT_EQ(f.MoveWindow, nullptr);
    EXPECT_EQ(f.SetProperty, nullptr);
    EXPECT_EQ(f.GetProperty, nullptr);
    EXPECT_NE(f.CreateWindow, nullptr);

    MakeClient();
    AddPlayers({Player(1, u"A", 2, 2), Player(2, u"B")});
    CreateOverlayStatusWindows();
    const std::string n = std::to_string(OverlayWindowHandle(OverlayWindow::Notice));
    EXPECT_EQ(CallsStarting("Create").size(), 6u);
    EXPECT_EQ(CallsStarting("AddCallBack").size(), 2u);
    RecordingOverlayClear();
    ReportNoNATFacilitator();
    ShowOverlayMessageWindow(u"saved");
    ShowMatchmakingQueueMessage(4);
    ShowPlayerDataWindow(1);
    QPLDefaultPlayerDataUpdatedCallback();
    WaitForPlayerInfo();
    EXPECT_EQ(Calls().front(), "ShowWindow " + n + " 1");
    EXPECT_EQ(CallsStarting("ShowWindow").size(), 4u);
    EXPECT_EQ(CallsStarting("SetListData").size(), 2u);   // and once more with the fetched information

    // The screen loads, keeps mode 1 without a readable state, and passes events on.
    RecordingOverlayConfigure(1280, 720, 20, 2, 0, 900);
    QPLInitializeQuickMatchScreen();
    EXPECT_EQ(QuickMatchSelectedMode(), 1);
    QPLSetQuickMatchOverlayCallbackW(&Count);
    RecordingOverlayClear();
    RecordingOverlayRaiseScreen(900, u"2v2Btn", 8, 0, 0);
    RecordingOverlayRaiseScreen(900, u"FindMatchBtn", 8, 0, 0);
    QPLEnableOverlayControlW(u"QuickMatchScreen", u"CancelBtn", 0);
    EXPECT_EQ(g_events, 2);
    EXPECT_TRUE(Calls().empty());
    QPLSetQuickMatchOverlayCallbackW(nullptr);
}
