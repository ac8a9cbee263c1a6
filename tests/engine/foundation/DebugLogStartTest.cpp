// The debug log of a fresh process: before the path is set only assertion lines are written,
// to "debug.err" in the current folder. Its own program, so nothing has set the path before.
#include "engine/foundation/DebugLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(DebugLogStart, OnlyAssertionLinesBeforeThePathIsSet)
{
    ASSERT_FALSE(IsDebugLogEnabled());
    ASSERT_STREQ(GetDebugLogPath(), "debug.err");
    bxtest::TempDir dir;
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    DebugMessage("not %s", "written");
    EchoDebugMessage("not written");
    _AssertMsg(BXTEXT("a.cpp"), 5);
    _RunMark(BXTEXT("b.cpp"), 7);
    std::filesystem::current_path(old);
    EXPECT_EQ(bxtest::readFile(dir / "debug.err"),
              "ASSERT ERROR in file a.cpp at line 5.\nRun mark in file b.cpp at line 7.\n");
}

} // namespace
