// The crash handler: reports written by children that die of fatal signals, and read back.
#include "platform/dbghelp/DbgHelp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child dies of the signal itself, or (under a sanitizer, whose handler the report chains
// to) exits with a failure code: either way it did not end normally.
bool DiedOfCrash(int status)
{
    // A child that got past Crash unharmed ends with _exit(0), and that zero status is the one
    // exit code this rejects.
    return (WIFSIGNALED(status)) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

// A write to a page that allows no access: a real fault, which the sanitizers' own checks let
// through to the signal handler (a null pointer would be caught by them first).
__attribute__((noinline)) void WriteToForbiddenPage()
{
    // An anonymous mapping has no file behind it, hence the -1. The kernel picks a non-zero
    // address, and the segfault test relies on this when it refuses an all-zero fault address in
    // the report.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 42;
}

// Runs in a forked child, since the fault is meant to end the process. A return means the signal
// did not kill it, so the callers follow the call with _exit(0) to make the survival visible to
// the parent.
int Crash(int how)
{
    switch (how) {
    case 0: WriteToForbiddenPage(); break;
    // abort does not return, so the missing break cannot run on into the SIGFPE case.
    case 1: std::abort();
    case 2: raise(SIGFPE); break;
    case 3: raise(SIGILL); break;
    }
    return 0;
}

TEST(DbgHelp, ChildCrashWritesAReportAndDiesOfTheSignal)
{
    // Ties a Crash argument to the signal the parent should see and to the exception name the
    // report should carry. For example, 1 calls abort, ends with SIGABRT and is reported as
    // STATUS_FATAL_APP_EXIT.
    struct Case {
        int how;
        int signal;
        const char* exception;
    } cases[] = {
        {0, SIGSEGV, "EXCEPTION_ACCESS_VIOLATION"},
        {1, SIGABRT, "STATUS_FATAL_APP_EXIT"},
        {2, SIGFPE, "EXCEPTION_FLT_INVALID_OPERATION"},
        {3, SIGILL, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    };
    for (const Case& c : cases) {
        // A fresh folder per case keeps a report left by an earlier child from satisfying the
        // checks of a later one.
        bxtest::TempDir dir;
        const std::string report = (dir / "pending.crash").string();
        const std::string log = dir.write("debug.err", "line one\nline two\n").string();
        const std::string logCopy = (dir / "pending.log").string();
        // The handler is armed after the fork, in the child alone, so the test runner's own signal
        // handling stays as it was.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child leaves through _exit on its normal paths, which skips exit handlers and
            // does not flush the stdio buffers copied from the parent a second time.
            if (!DbgArmCrashReport(report.c_str(), "Ballotrix 1.00", log.c_str(), logCopy.c_str()))
                _exit(3);
            Crash(c.how);
            _exit(0);
        }
        int status = 0;
        // Waiting comes before any reading: once the child is gone, nothing more can be written to
        // the report or to the log copy.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(DiedOfCrash(status)) << c.exception;
        // The signal number exists only for a child killed by a signal. One that exited with a
        // failure code has none to compare.
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }

        const std::string text = bxtest::readFile(report);
        // rfind with position 0 can match only at the start, so this checks a prefix without
        // searching the rest of the text.
        EXPECT_EQ(text.rfind("Crash report\nTitle: Ballotrix 1.00\n", 0), 0u) << text;
        EXPECT_NE(text.find(c.exception), std::string::npos) << text;
        EXPECT_NE(text.find("Backtrace:\n"), std::string::npos);
        EXPECT_NE(text.find("Loaded objects:\n"), std::string::npos);
        EXPECT_NE(text.find("End of report\n"), std::string::npos);
        // The log was written before the crash, so the copy beside the report must hold both of
        // its lines unchanged.
        EXPECT_EQ(bxtest::readFile(logCopy), "line one\nline two\n");

        DbgReportSummary summary{};
        ASSERT_TRUE(DbgReadReportSummary(report.c_str(), summary));
        EXPECT_EQ(summary.signal, c.signal);
        EXPECT_STREQ(DbgExceptionName(summary.exceptionCode), c.exception);
        // The bound is a time in 2020 in milliseconds. A value stored in seconds, about 1.7
        // billion, would fall far below it.
        EXPECT_GT(summary.timeUtcMs, 1600000000000ll);
        struct stat st{};
        ASSERT_EQ(stat(report.c_str(), &st), 0);
        // Masking with 0777 drops the file type bits. What remains must be read and write for the
        // owner and nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST(DbgHelp, SegfaultNamesTheFaultingModuleAndRegisters)
{
    bxtest::TempDir dir;
    const std::string report = (dir / "r.crash").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DbgArmCrashReport(report.c_str(), "T", nullptr, nullptr);
        Crash(0);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const std::string text = bxtest::readFile(report);
    EXPECT_NE(text.find("Fault address: 0x"), std::string::npos) << text;
    // The forbidden page lies at a real address, so sixteen zero digits would mean the address was
    // not taken from the signal.
    EXPECT_EQ(text.find("Fault address: 0x0000000000000000"), std::string::npos) << text;
    // The faulting instruction lies in this test program.
    const size_t at = text.find("Instruction: ");
    ASSERT_NE(at, std::string::npos);
    // Cuts out the one line, without its newline, so that a module name elsewhere in the report,
    // such as in the backtrace, cannot satisfy the check.
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(line.find("test_dbghelp + 0x"), std::string::npos) << line;
    // The summary read at the next start names the same place.
    DbgReportSummary summary{};
    ASSERT_TRUE(DbgReadReportSummary(report.c_str(), summary));
    const std::string module = summary.module;
    // "/test_dbghelp" has 13 characters, and comparing the tail ignores the build folder. The size
    // test keeps a shorter name from wrapping the subtraction and making substr throw.
    EXPECT_EQ(module.size() >= 13 ? module.substr(module.size() - 13) : module, "/test_dbghelp") << module;
    char offset[32];
    // Rebuilds the offset as the report prints it, in upper-case hex without leading zeros: 0x2A
    // becomes " + 0x2A".
    std::snprintf(offset, sizeof offset, " + 0x%llX", summary.moduleOffset);
    EXPECT_NE(line.find(offset), std::string::npos) << line << " vs" << offset;
#if defined(__x86_64__)
    EXPECT_NE(text.find("  rip = 0x"), std::string::npos);
#endif
}

TEST(DbgHelp, ArmedButNotCrashedLeavesAnEmptyReport)
{
    bxtest::TempDir dir;
    const std::string report = (dir / "r.crash").string();
    // This arms the test process itself rather than a child, so it has to be disarmed before the
    // test goes on.
    ASSERT_TRUE(DbgArmCrashReport(report.c_str(), "T", nullptr, nullptr));
    DbgDisarmCrashReport();
    DbgReportSummary summary{};
    EXPECT_FALSE(DbgReadReportSummary(report.c_str(), summary));
    EXPECT_FALSE(DbgReadReportSummary((dir / "missing").c_str(), summary));
    // The heading is right but the time is not a number, which is enough for the reader to refuse
    // the file.
    dir.write("junk", "Crash report\nTime: zz\n");
    EXPECT_FALSE(DbgReadReportSummary((dir / "junk").c_str(), summary));
    // An instruction line without a module, or a module name longer than the summary holds.
    dir.write("bare", "Crash report\nTime: 1700000000000\nInstruction: 0x0000000000001234\n");
    ASSERT_TRUE(DbgReadReportSummary((dir / "bare").c_str(), summary));
    EXPECT_STREQ(summary.module, "");
    dir.write("long", "Crash report\nTime: 1700000000000\nInstruction: 0x1 /" + std::string(400, 'm') + " + 0x2A\n");
    ASSERT_TRUE(DbgReadReportSummary((dir / "long").c_str(), summary));
    // The 401-character name is cut to fill the field with room for its terminator, and the offset
    // after it must still be read from the full line.
    EXPECT_EQ(std::string(summary.module).size(), sizeof summary.module - 1);
    EXPECT_EQ(summary.moduleOffset, 0x2Aull);
    EXPECT_FALSE(DbgArmCrashReport((dir / "no/such/folder/r").c_str(), "T", nullptr, nullptr));
}

TEST(DbgHelp, ExplicitReportAndPrivateFolders)
{
    bxtest::TempDir dir;
    EXCEPTION_RECORD record{};
    record.ExceptionCode = EXCEPTION_INT_DIVIDE_BY_ZERO;
    // The second pointer, the register context, is null: a report asked for by the program has to
    // be written without registers.
    EXCEPTION_POINTERS pointers{&record, nullptr};
    const std::string report = (dir / "x.crash").string();
    ASSERT_EQ(DbgWriteReport(report.c_str(), "T", &pointers), TRUE);
    DbgReportSummary summary{};
    ASSERT_TRUE(DbgReadReportSummary(report.c_str(), summary));
    EXPECT_EQ(summary.exceptionCode, EXCEPTION_INT_DIVIDE_BY_ZERO);
    // No signal was raised, so the summary must give zero here while still carrying the exception
    // code.
    EXPECT_EQ(summary.signal, 0);

    // Neither a nor b exists yet, so the call has to create the missing parents as well.
    const std::string folder = (dir / "a/b/c").string();
    ASSERT_EQ(DbgCreatePrivateFolder(folder.c_str()), TRUE);
    struct stat st{};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Widens the mode on purpose, so the next call has something to correct.
    chmod(folder.c_str(), 0755);
    ASSERT_EQ(DbgCreatePrivateFolder((folder + "/").c_str()), TRUE);   // an existing folder is made private
    stat(folder.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace
