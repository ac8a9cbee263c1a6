// The named mutex seen from two processes (the single-instance check).
#include <gtest/gtest.h>

#include "ProbeProcess.h"
#include "platform/win32/PrivateFolder.h"
#include "platform/win32/Windows.h"

#include <unistd.h>

namespace {

TEST(NamedMutexAcrossProcesses, SecondProcessSeesAlreadyExists)
{
    const std::string name = "BallotrixInstance-" + std::to_string(GetCurrentProcessId());
    HANDLE mine = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    {
        bxtest::ProbeProcess other({"mutex", name});
        ASSERT_TRUE(other.started());
        EXPECT_EQ(other.readLine(), "183");   // ERROR_ALREADY_EXISTS
        other.closeInput();
        EXPECT_EQ(other.wait(), 0);
    }
    CloseHandle(mine);
    // With every holder gone, the next process is the first again.
    bxtest::ProbeProcess next({"mutex", name});
    EXPECT_EQ(next.readLine(), "0");
    // ... and while it holds the name, this process sees it too.
    HANDLE again = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    next.closeInput();
    next.wait();
    CloseHandle(again);
}

TEST(NamedMutexAcrossProcesses, ProcessEndingFreesTheName)
{
    const std::string name = "BallotrixCrash-" + std::to_string(GetCurrentProcessId());
    {
        bxtest::ProbeProcess holder({"mutex", name});
        EXPECT_EQ(holder.readLine(), "0");
        HANDLE seen = CreateMutexA(nullptr, FALSE, name.c_str());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        CloseHandle(seen);
    }
    HANDLE mine = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    const std::string lockFile = bx::win32::LockFilePath("mutex", name);
    EXPECT_EQ(access(lockFile.c_str(), F_OK), 0);
    CloseHandle(mine);
    // The last holder removes the lock file, so names do not pile up.
    EXPECT_NE(access(lockFile.c_str(), F_OK), 0);
}

} // namespace

// Global destructors run after the main thread's thread-locals are destroyed; a mutex taken
// there must still work (sanitizer builds catch the use after free this once was).
TEST(ProcessExit, MutexLockedFromGlobalDestructor)
{
    bxtest::ProbeProcess probe({"exit-lock"});
    ASSERT_TRUE(probe.started());
    EXPECT_EQ(probe.readLine(), "ok");
    probe.closeInput();
    EXPECT_EQ(probe.wait(), 0);
}
