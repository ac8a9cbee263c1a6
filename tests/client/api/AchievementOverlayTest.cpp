// The overlay side of the achievement, tournament and message-box exports, against the tests'
// recording overlay module: posted achievements shown one by one (none after a failed post), the
// matchmaking text cleared when the tournament queue is left, and an unhidden message shown in the
// window its choice names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ExportSession.h"
#include "client/api/Norvask.h"
#include "client/multiplayer/OverlayModule.h"
#include "client/multiplayer/OverlayStatusWindows.h"
#include "overlay/RecordingOverlay.h"

using namespace exporttest;

namespace {

// Each test calls an export and then reads back, as lines of text, what the recording overlay was
// asked to do; this helper picks the lines that begin with a prefix, in the order recorded. The
// recording is one shared log, so a test clears it after its own preparation and before the calls
// it checks. The fixture sets up the base session first and the overlay second, and takes them
// down in the opposite order. Expected lines that name a window are built from its handle at run
// time.
std::vector<std::string> CallsStarting(const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(RecordingOverlayCalls());
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

class AchievementOverlay : public ExportSession {
protected:
    void SetUp() override
    {
        ExportSession::SetUp();
        // A failed bind is fatal: the test body is then skipped, but TearDown still runs.
        ASSERT_TRUE(BindOverlayFunctions());
        RecordingOverlayConfigure(1280, 720, 20, 0, 0, 900);
        // Windows left by an earlier test go before the log is cleared, so calls recorded while
        // destroying them cannot reach the next test.
        DestroyOverlayWindows();
        RecordingOverlayClear();
    }
    void TearDown() override
    {
        DestroyOverlayWindows();
        RecordingOverlayClear();
        ExportSession::TearDown();
    }
};

TEST_F(AchievementOverlay, PostedAchievementsAreShownAndAFailedPostShowsNothing)
{
    _QPL_AchievementA in[3] = {};
    // Entry 1 stays zeroed and gives no line, while entry 2 has an id but null texts and is shown
    // with empty ones: three entries, two lines.
    in[0].AchievementID = 5;
    in[0].AchievementName = const_cast<char*>("Landslide");
    in[0].AchievementImageURL = const_cast<char*>("https://img/5.png");
    in[2].AchievementID = 7;
    ASSERT_EQ(QPLPostAchievementsDialogA(in, 3, 3), 1);
    EXPECT_EQ(CallsStarting("ShowAchievement"),
              (std::vector<std::string>{"ShowAchievement \"Landslide\" \"https://img/5.png\" 3",
                                        "ShowAchievement \"\" \"\" 3"}));

    RecordingOverlayClear();
    Json::Value script;
    script["body"] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPLPostPlayerAchievementsResponse><ResponseCode>5006"
                     "</ResponseCode><ResponseMessage>no</ResponseMessage></QPLPostPlayerAchievementsResponse>";
    service.script("PostPlayerAchievements", script);
    EXPECT_EQ(QPLPostAchievementsDialogA(in, 3, 3), 0);
    EXPECT_TRUE(CallsStarting("ShowAchievement").empty());
}

TEST_F(AchievementOverlay, AnUnhiddenMessageGoesToTheMessageWindowOrTheNoticeByItsChoice)
{
    CreateOverlayStatusWindows();
    RecordingOverlayClear();
    QPLUnhideMessageBoxA("Saved", 1);
    QPLUnhideMessageBoxW(u"Game over", 0);
    // A null text is still shown, as an empty one, and does not skip the call.
    QPLUnhideMessageBoxA(nullptr, 0);
    const std::string message = std::to_string(OverlayWindowHandle(OverlayWindow::Message));
    const std::string notice = std::to_string(OverlayWindowHandle(OverlayWindow::Notice));
    // A handle of 0 would let the comparisons below pass without a window.
    ASSERT_NE(message, "0");
    ASSERT_NE(notice, "0");
    EXPECT_EQ(CallsStarting("SetText"),
              (std::vector<std::string>{"SetText " + message + " \"Saved\" 2069 1",
                                        "SetText " + notice + " \"Game over\" 2069 1",
                                        "SetText " + notice + " \"\" 2069 1"}));
    EXPECT_EQ(CallsStarting("ShowWindow"), (std::vector<std::string>{"ShowWindow " + message + " 1",
                                                                     "ShowWindow " + notice + " 1",
                                                                     "ShowWindow " + notice + " 1"}));
}

TEST_F(AchievementOverlay, LeavingTheTournamentQueueClearsTheMatchmakingText)
{
    CreateMatchmakingWindow();
    SetMatchmakingText(u"queued");
    // Drops the line that setting "queued" recorded, so the one expected below comes from leaving
    // the queue.
    RecordingOverlayClear();
    EXPECT_EQ(QPLExitTournamentQueue(), 1);
    const std::string q = std::to_string(OverlayWindowHandle(OverlayWindow::Matchmaking));
    EXPECT_EQ(CallsStarting("SetText"), (std::vector<std::string>{"SetText " + q + " \"\" 2069 1"}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"RemoveFromTournamentQueue"}));
}

} // namespace
