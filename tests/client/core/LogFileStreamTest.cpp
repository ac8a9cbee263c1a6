// The log file stream receives every line the debug log echoes while it is open; the interval
// timer measures on the engine's clock.
#include <gtest/gtest.h>

#include <string>

#include "client/core/HighResTimer.h"
#include "client/core/LogFileStream.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PerfClock.h"
#include "engine/foundation/StringUtils.h"
#include "tests/support/TempDir.h"

namespace {

// The stream is fed by the console echo, so the echo is switched on before the messages are sent.
// The path, the echo and the stream outlast the test and are reset at its end.
TEST(LogFileStream, EchoedMessagesLandInTheFileWhileItIsOpen)
{
    bxtest::TempDir dir;
    const std::string path = (dir / "Norvask.log").string();
    SetDebugLogPath(u"");            // enabled, but its own file never opens
    SetConsoleDebugEcho(true);
    ASSERT_EQ(OpenLogFileStream(ToUtf16(path.c_str()).c_str()), 1);
    EXPECT_EQ(std::u16string(GetLogFileStreamPath()), ToUtf16(path.c_str()));
    TimeStampedDebugMessage(u"Initializing the QPL.");
    ConsoleDebugMessage(u"TidewellReactor version %s", u"1.10.33");
    CloseLogFileStream();
    // The echo is still on here, so only the closed stream can keep this line out of the file.
    TimeStampedDebugMessage(u"after close");
    SetConsoleDebugEcho(false);
    // The cast picks the overload for narrow text; a bare nullptr would fit the char16_t one as
    // well.
    SetDebugLogPath(static_cast<const char*>(nullptr));

    const std::string text = bxtest::readFile(path);
    EXPECT_NE(text.find("] Initializing the QPL.\n"), std::string::npos) << text;
    // With a start position of 0, rfind looks at the first character only, which makes this a test
    // of how the text begins.
    EXPECT_EQ(text.rfind('[', 0), 0u) << "lines begin with the time stamp";
    EXPECT_NE(text.find("TidewellReactor version 1.10.33\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("after close"), std::string::npos) << text;
}

// A null path and a missing folder both give 0, and closing is allowed when nothing was opened.
TEST(LogFileStream, PathsThatDoNotOpen)
{
    bxtest::TempDir dir;
    EXPECT_EQ(OpenLogFileStream(nullptr), 0);
    EXPECT_EQ(std::u16string(GetLogFileStreamPath()), u"");
    const std::string inMissingFolder = (dir / "no" / "such" / "folder.log").string();
    EXPECT_EQ(OpenLogFileStream(ToUtf16(inMissingFolder.c_str()).c_str()), 0);
    CloseLogFileStream();
}

// The fake counter returns this value, so time moves only when the test changes it.
int64_t g_now = 0;
bool FakeCounter(int64_t* now) { *now = g_now; return true; }
bool FakeFrequency(int64_t* perSecond) { *perSecond = 1000000; return true; }
DWORD FakeTicks() { return 0; }

TEST(HighResTimer, IntervalsOnTheEngineClock)
{
    // The source is passed by address, so the clock is set back before this local goes out of
    // scope.
    const PerfClockSource fake{FakeCounter, FakeFrequency, FakeTicks};
    SetPerfClockSource(&fake);
    g_now = 5000000;
    HighResTimer timer;
    StartHighResTimer(timer);
    EXPECT_EQ(timer.frequency, 1000000);
    EXPECT_EQ(timer.previous, 5000000);
    g_now += 1500;   // 1.5 ms
    // 1500 ticks at 1000000 per second are 0.0015 seconds.
    EXPECT_DOUBLE_EQ(GetElapsedSecondsHighRes(timer), 0.0015);
    EXPECT_EQ(timer.elapsedTicks, 1500);
    EXPECT_EQ(timer.elapsedMilliseconds, 1);   // truncated
    // Each reading becomes the start of the next interval. The second one therefore measures
    // 2000000 ticks, exactly 2.0 seconds, and not 2.0015 from the start.
    EXPECT_EQ(timer.previous, 5001500);
    g_now += 2000000;
    EXPECT_DOUBLE_EQ(GetElapsedSecondsHighRes(timer), 2.0);
    EXPECT_EQ(timer.elapsedMilliseconds, 2000);
    SetPerfClockSource(nullptr);

    // The real clock moves forward.
    StartHighResTimer(timer);
    EXPECT_GT(timer.frequency, 0);
    // Zero is accepted because two readings of the real clock can fall on the same tick.
    EXPECT_GE(GetElapsedSecondsHighRes(timer), 0.0);
}

} // namespace
