// The library's crash reporter: what it adds to a crash archive (read back with unzip), and its
// place in a host process that arms a crash handler of its own (crashing children).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempDir.h"
#include "client/core/CQPLCrashReporter.h"
#include "platform/win32/PathResolver.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/ZipArchiveWriter.h"

namespace {

std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// The entry names of an archive, as Debian's unzip lists them.
std::set<std::string> Entries(const std::filesystem::path& zip)
{
    std::set<std::string> names;
    FILE* pipe = popen(("unzip -Z1 '" + zip.string() + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return names;
    char line[1024];
    while (fgets(line, sizeof(line), pipe)) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        names.insert(name);
    }
    pclose(pipe);
    return names;
}

std::string Extract(const std::filesystem::path& zip, const std::string& entry)
{
    std::string out;
    FILE* pipe = popen(("unzip -p '" + zip.string() + "' '" + entry + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

class CrashReporter : public ::testing::Test {
protected:
    void SetUp() override
    {
        dumps = dir / "data" / "Norvask";
        dir.write("data/Norvask/A.xml", "<LoginRequest><Password>***</Password></LoginRequest>");
        dir.write("data/Norvask/b.xml", "<b/>");
        dir.write("data/Norvask/c.txt", "not a dump");
        dir.write("extra/game.log", "log lines");
        dir.write("extra/Game.LOG.bak", "kept out by the mask");
        dir.write("more/game.log", "same name, second pattern");
    }
    std::u16string DataFolder() const { return Wide((dir / "data").string()); }

    bxtest::TempDir dir;
    std::filesystem::path dumps;
};

TEST_F(CrashReporter, ArchiveGainsTheDumpsAndTheMatchedFilesUnderLowerCaseNames)
{
    CQPLCrashReporter reporter(u"1.2", DataFolder().c_str(), u"Ballotrix");
    EXPECT_EQ(reporter.GetDumpFolder(), DataFolder() + u"\\Norvask");
    reporter.SetExtraPatterns({Wide((dir / "extra").string() + "/*.log"), Wide((dir / "nothing").string() + "/*.dat"),
                               Wide((dir / "more").string() + "/*.log"), u""});
    const std::filesystem::path zip = dir / "out.zip";
    {
        ZipArchiveWriter writer(Wide(zip.string()).c_str());
        reporter.AddFilesToArchive(&writer);
        reporter.AddFilesToArchive(nullptr);
    }
    // One entry per name: game.log of the first pattern.
    EXPECT_EQ(Entries(zip), (std::set<std::string>{"a.xml", "b.xml", "game.log"}));
    EXPECT_EQ(Extract(zip, "game.log"), "log lines");
    EXPECT_EQ(Extract(zip, "a.xml"), "<LoginRequest><Password>***</Password></LoginRequest>");
}

// The host's own handler: leaves a mark and ends the child with a code of its own.
void HostHandler(int)
{
    _exit(42);
}

struct ChildResult {
    bool exited = false;
    int code = -1;
    int signal = 0;
};

template <class F>
ChildResult RunChild(F body)
{
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    ChildResult result;
    if (waitpid(pid, &status, 0) != pid)
        return result;
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

void ArmHost()
{
    struct sigaction action {};
    action.sa_handler = &HostHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGABRT, &action, nullptr);
}

// A real fault on a page nobody may touch (not a null store, which the sanitizers stop first).
void Crash()
{
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

TEST_F(CrashReporter, ChainsToTheHostsHandlerAndLeavesAReportTheNextStartPacks)
{
    const std::u16string data = DataFolder();
    const ChildResult crashed = RunChild([&] {
        ArmHost();
        new CQPLCrashReporter(u"1.2", data.c_str(), u"Ballotrix");
        Crash();
    });
    // The host's handler ran after the report was written.
    EXPECT_TRUE(crashed.exited);
    EXPECT_EQ(crashed.code, 42);
    ASSERT_TRUE(std::filesystem::exists(dumps / "CrashReport.pending"));
    EXPECT_GT(std::filesystem::file_size(dumps / "CrashReport.pending"), 0u);

    // The next start packs the report with the dumps into an archive of the dump folder.
    CQPLCrashReporter next(u"1.2", data.c_str(), u"Ballotrix");
    const std::filesystem::path zip = bx::path::Resolve(ToUtf8(next.GetArchivePath().c_str()));
    ASSERT_FALSE(next.GetArchivePath().empty());
    ASSERT_TRUE(std::filesystem::exists(zip)) << zip;
    const std::set<std::string> names = Entries(zip);
    EXPECT_TRUE(names.count("a.xml") && names.count("b.xml")) << names.size();
    EXPECT_FALSE(names.count("c.txt"));
    bool dump = false;
    for (const std::string& n : names)
        dump = dump || n.size() > 4 && n.compare(n.size() - 4, 4, ".dmp") == 0;
    EXPECT_TRUE(dump);
    // The report of this run starts empty.
    EXPECT_EQ(std::filesystem::file_size(dumps / "CrashReport.pending"), 0u);
}

TEST_F(CrashReporter, DeletedReporterGivesTheHostsHandlerBack)
{
    const std::u16string data = DataFolder();
    const ChildResult crashed = RunChild([&] {
        ArmHost();
        DeleteQPLCrashReporter(NewQPLCrashReporter(u"1.2", data.c_str(), u"Ballotrix"));
        struct sigaction now {};
        sigaction(SIGSEGV, nullptr, &now);
        if (now.sa_handler != &HostHandler)
            _exit(7);
        Crash();
    });
    EXPECT_TRUE(crashed.exited);
    EXPECT_EQ(crashed.code, 42);
    // A clean end leaves no report behind.
    EXPECT_FALSE(std::filesystem::exists(dumps / "CrashReport.pending"));
}

} // namespace
