// Crash reports: a child crashes on purpose, the next start packs its report with its log;
// the ZIP writer's entries, names and dates.
#include "engine/foundation/VLCrashReporter.h"
#include "engine/foundation/ZipArchiveWriter.h"
#include "engine/foundation/StringUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

#if BX_WIDE
// Converts a test's narrow string to the build's BXString, so the same test bodies serve both
// character widths.
BXString T(const std::string& s) { return ToUtf16(s.c_str()); }
#else
BXString T(const std::string& s) { return s; }
#endif

// The reporter names paths the game's way, with '\\'.
std::string Native(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Pattern match where '#' is one digit and '*' one or more digits; everything else literal.
bool Matches(const std::string& text, const char* pattern)
{
    // A '*' first has to match one digit like '#', then takes every digit that follows. There is
    // no backtracking, so a '*' must not be followed by a literal digit or '#' in the pattern:
    // "*1" cannot match "21".
    size_t t = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '#' || *p == '*') {
            if (t >= text.size() || !std::isdigit(static_cast<unsigned char>(text[t])))
                return false;
            ++t;
            while (*p == '*' && t < text.size() && std::isdigit(static_cast<unsigned char>(text[t])))
                ++t;
        } else if (t >= text.size() || text[t++] != *p) {
            return false;
        }
    }
    // The pattern has to use up the whole text; anything left over is a mismatch.
    return t == text.size();
}

struct Entry {
    std::string data;
    tm_unz date;
};

// Every entry of an archive by name.
std::map<std::string, Entry> ReadZip(const std::string& path)
{
    // An archive that can't be opened fails the test and gives an empty map. Entries with the same
    // name would collapse into one, so the map's size counts distinct names.
    std::map<std::string, Entry> entries;
    unzFile zip = unzOpen(path.c_str());
    EXPECT_NE(zip, nullptr) << path;
    if (!zip)
        return entries;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info info;
        unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
        Entry e;
        e.date = info.tmu_date;
        // The buffer gets the full uncompressed size first, so one read call can take in the whole
        // entry.
        e.data.resize(info.uncompressed_size);
        unzOpenCurrentFile(zip);
        if (!e.data.empty())
            unzReadCurrentFile(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
        unzCloseCurrentFile(zip);
        entries[name] = e;
    }
    unzClose(zip);
    return entries;
}

std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Directory iteration has no defined order; sorting lets the tests compare whole lists and
    // rely on positions.
    std::sort(names.begin(), names.end());
    return names;
}

// A write to a page that allows no access: a real fault, which the sanitizers' own checks let
// through to the signal handler (a null pointer would be caught by them first).
__attribute__((noinline)) void WriteToForbiddenPage()
{
    // The mapping is readable and writable by nobody, so the store through the volatile pointer,
    // which the compiler may not drop, faults.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 42;
}

// The callback is a plain function without a user-data argument, so its results go into this
// global. Each test that reads it resets it first.
struct CallbackRecord {
    int calls = 0;
    bool nullPointers = false;
    std::string archive;
    std::string stamp;
} g_callback;

void AfterDump(EXCEPTION_POINTERS* pointers, const BXCHAR* archive, const BXCHAR* stamp)
{
    ++g_callback.calls;
    g_callback.nullPointers = pointers == nullptr;
    // The texts are copied into the record, so they can be checked after the callback has
    // returned.
    g_callback.archive = Native(ToUtf8(archive));
    g_callback.stamp = ToUtf8(stamp);
}

TEST(CrashReporter, ACrashIsPackedWithItsLogAtTheNextStart)
{
    bxtest::TempDir dir;
    const fs::path dumps = dir / "Dumps";
    const std::string log = (dir / "debug.err").string();

    // The crash happens in a forked child, so the test process survives it and can inspect the
    // files left on disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        VLCrashReporter reporter(BXTEXT("Ballotrix"), BXTEXT("1.00"), T(log).c_str(), T(dumps.string()).c_str(), nullptr);
        FILE* f = std::fopen(log.c_str(), "w");
        std::fputs("the crashed run's log\n", f);
        // Closing flushes the line to disk; a process killed by a signal would lose what is still
        // in the stdio buffer.
        std::fclose(f);
        // Exit code 3 is set aside for a reporter that failed to arm, so the parent can tell that
        // from a crash. _exit leaves without running the exit handlers inherited from the test
        // process.
        if (!reporter.IsArmed())
            _exit(3);
        WriteToForbiddenPage();
        // Reached only if the write did not fault; the parent then sees status 0 and fails the
        // test.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Death by signal counts as a crash, and so does a nonzero exit status other than 3, for runs
    // where the process ends with an error code instead of the signal.
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3));
    EXPECT_EQ(FilesIn(dumps), (std::vector<std::string>{"CrashReport.log", "CrashReport.pending"}));

    // The next start: the old log is gone (the program deletes it), the report is packed.
    fs::remove(log);
    g_callback = CallbackRecord{};
    {
        // Stands in for the program's next run. The enclosing block ends this reporter's life
        // before the folder is counted for the last time.
        VLCrashReporter reporter(BXTEXT("Ballotrix"), BXTEXT("1.00"), T(log).c_str(), T(dumps.string()).c_str(), nullptr);
        const std::vector<std::string> files = FilesIn(dumps);
        ASSERT_EQ(files.size(), 2u);   // the archive, and this run's armed (empty) report
        // 'B' sorts before 'C', so the archive comes ahead of CrashReport.pending.
        const std::string zipName = files[0];
        EXPECT_TRUE(Matches(zipName, "Ballotrix1_00-####-##-##T##-##-##-*.zip"))
            << zipName;
        EXPECT_EQ(files[1], "CrashReport.pending");
        EXPECT_EQ(fs::path(Native(ToUtf8(reporter.GetArchivePath().c_str()))).filename().string(), zipName);

        const auto entries = ReadZip((dumps / zipName).string());
        ASSERT_EQ(entries.size(), 2u);
        // The dump inside carries the archive's own name, with the four characters of ".zip"
        // replaced by ".dmp".
        const std::string dumpName = zipName.substr(0, zipName.size() - 4) + ".dmp";
        ASSERT_TRUE(entries.count(dumpName)) << dumpName;
        // rfind with start position 0 can match only at the beginning, so this checks how the
        // report starts.
        EXPECT_EQ(entries.at(dumpName).data.rfind("Crash report\nTitle: Ballotrix 1.00\n", 0), 0u);
        EXPECT_NE(entries.at(dumpName).data.find("EXCEPTION_ACCESS_VIOLATION"), std::string::npos);
        ASSERT_TRUE(entries.count("debug.err"));
        // The original log was removed above, so this text has to come from the copy kept in the
        // dump folder.
        EXPECT_EQ(entries.at("debug.err").data, "the crashed run's log\n");

        // The online bridge sets its callback later and still gets the archive, once.
        EXPECT_EQ(g_callback.calls, 0);
        reporter.SetAfterDumpCallback(&AfterDump);
        EXPECT_EQ(g_callback.calls, 1);
        // The crash belonged to an earlier process, so there are no exception pointers to hand
        // over.
        EXPECT_TRUE(g_callback.nullPointers);
        EXPECT_EQ(fs::path(g_callback.archive).filename().string(), zipName);
        EXPECT_TRUE(Matches(g_callback.stamp, "####-##-##T##:##:##:*")) << g_callback.stamp;
        // Setting the callback again must not deliver the same archive twice.
        reporter.SetAfterDumpCallback(&AfterDump);
        EXPECT_EQ(g_callback.calls, 1);
    }
    // A clean end leaves only the archive.
    EXPECT_EQ(FilesIn(dumps).size(), 1u);
}

TEST(CrashReporter, DefaultFolderIsPrivateUnderTheUsersDataFolder)
{
    bxtest::TempDir dir;
    // Has to be set before the reporter is built, since the constructor works out the default
    // folder from it.
    setenv("XDG_DATA_HOME", dir.str().c_str(), 1);
    VLCrashReporter reporter(BXTEXT("Ballotrix"), BXTEXT("1.00"), nullptr, nullptr, nullptr);
    const fs::path folder = dir / "Velmora" / "Ballotrix";
    // A null log path falls back to this name.
    EXPECT_EQ(ToUtf8(reporter.GetLogFile().c_str()), "debug.err");
    struct stat st{};
    ASSERT_EQ(stat(folder.c_str(), &st), 0) << ToUtf8(reporter.GetDumpFolder().c_str());
    // The mask drops the file-type bits from st_mode; 0700 gives access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(reporter.IsArmed());
    EXPECT_EQ(VLCrashReporter::GetCurrentReporter(), &reporter);
}

TEST(CrashReporter, FilterWritesAnArchiveAndCallsBack)
{
    bxtest::TempDir dir;
    const std::string missingLog = (dir / "nolog.err").string();
    VLCrashReporter reporter(BXTEXT("Ballotrix"), BXTEXT("1.00"), T(missingLog).c_str(), T(dir.str()).c_str(), nullptr);
    g_callback = CallbackRecord{};
    reporter.SetAfterDumpCallback(&AfterDump);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = EXCEPTION_INT_DIVIDE_BY_ZERO;
    // Only the exception record is filled in; the filter has to manage with a null context.
    EXCEPTION_POINTERS pointers{&record, nullptr};
    // Calling the filter directly exercises the dump path without a real fault, and the callback
    // has already run when it returns.
    EXPECT_EQ(VLCrashReporter::ExceptionFilter(&pointers), 0);
    ASSERT_EQ(g_callback.calls, 1);
    // Here the crash is in this same process, so the pointers are passed on, unlike for a report
    // packed at the next start.
    EXPECT_FALSE(g_callback.nullPointers);
    // A log that does not exist gives an archive with the dump alone; the bare dump is gone.
    const auto entries = ReadZip(g_callback.archive);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries.begin()->second.data.find("EXCEPTION_INT_DIVIDE_BY_ZERO"), std::string::npos);
    for (const std::string& name : FilesIn(dir.path()))
        EXPECT_EQ(name.find(".dmp"), std::string::npos) << name;
}

TEST(CrashReporter, DumpNamesAreSafeFileNames)
{
    bxtest::TempDir dir;
    VLCrashReporter reporter(BXTEXT("Ballotrix"), BXTEXT("1.00"), nullptr, T(dir.str()).c_str(), nullptr);
    SYSTEMTIME t{};
    t.wYear = 2012;
    // SYSTEMTIME counts months from 1, unlike std::tm.
    t.wMonth = 7;
    t.wDay = 26;
    t.wHour = 11;
    t.wMinute = 47;
    t.wSecond = 13;
    t.wMilliseconds = 5;
    // The dot of the version becomes '_' and the time uses '-', because Windows file names can't
    // hold a colon. The 5 milliseconds are padded to "05".
    EXPECT_EQ(ToUtf8(reporter.MakeDumpPath(t).c_str()), dir.str() + "\\Ballotrix1_00-2012-07-26T11-47-13-05.dmp");
    EXPECT_EQ(ToUtf8(VLCrashReporter::CallbackTimeStamp(t).c_str()), "2012-07-26T11:47:13:05");
}

TEST(ZipArchiveWriter, EntriesNamesAndDates)
{
    bxtest::TempDir dir;
    const std::string data(100000, 'a');
    const std::string file = dir.write("sub/Report.txt", data).string();
    // 26 July 2012, 11:47:14 local time.
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so 112 and 6 mean July 2012.
    local.tm_year = 112;
    local.tm_mon = 6;
    local.tm_mday = 26;
    local.tm_hour = 11;
    local.tm_min = 47;
    // An even second is needed: ZIP's DOS time keeps seconds in steps of two, so an odd one would
    // not come back unchanged.
    local.tm_sec = 14;
    // Lets mktime decide whether daylight saving applies, which keeps the local hour at 11 in any
    // time zone.
    local.tm_isdst = -1;
    const time_t when = std::mktime(&local);
    utimbuf times{when, when};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
    dir.write("empty.txt", "");

    const std::string archive = (dir / "a.zip").string();
    {
        // The writer must be destroyed before the archive is read, hence the inner block.
        ZipArchiveWriter writer(T(archive).c_str());
        ASSERT_TRUE(writer.IsOpen());
        // With a null entry name the file is stored under its bare name, without the folder "sub".
        EXPECT_TRUE(writer.AddFile(T(file).c_str(), nullptr));
        EXPECT_TRUE(writer.AddFile(T(file).c_str(), BXTEXT("renamed.txt")));
        EXPECT_TRUE(writer.AddFile(T((dir / "empty.txt").string()).c_str(), nullptr));
        // A missing file still succeeds and yields an empty entry, while an empty path is refused.
        // That makes four entries from five calls.
        EXPECT_TRUE(writer.AddFile(T((dir / "missing.txt").string()).c_str(), nullptr));
        EXPECT_FALSE(writer.AddFile(BXTEXT(""), nullptr));
    }
    const auto entries = ReadZip(archive);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.at("Report.txt").data, data);
    EXPECT_EQ(entries.at("renamed.txt").data, data);
    EXPECT_EQ(entries.at("empty.txt").data, "");
    EXPECT_EQ(entries.at("missing.txt").data, "");
    const tm_unz& d = entries.at("Report.txt").date;
    EXPECT_EQ(d.tm_year, 2012u);
    EXPECT_EQ(d.tm_mon, 6u);   // July, counted from 0
    EXPECT_EQ(d.tm_mday, 26u);
    EXPECT_EQ(d.tm_hour, 11u);
    EXPECT_EQ(d.tm_min, 47u);
    EXPECT_EQ(d.tm_sec, 14u);
}

TEST(ZipArchiveWriter, OpeningASecondArchiveClosesTheFirst)
{
    bxtest::TempDir dir;
    const std::string file = dir.write("f.txt", "hello").string();
    // A null path gives a closed writer, which refuses files until Open succeeds.
    ZipArchiveWriter writer(nullptr);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.AddFile(T(file).c_str(), nullptr));
    ASSERT_TRUE(writer.Open(T((dir / "one.zip").string()).c_str()));
    writer.AddFile(T(file).c_str(), nullptr);
    ASSERT_TRUE(writer.Open(T((dir / "two.zip").string()).c_str()));
    EXPECT_EQ(ReadZip((dir / "one.zip").string()).at("f.txt").data, "hello");   // complete and readable
    // A failed Open still closes the archive that was open before it.
    EXPECT_FALSE(writer.Open(BXTEXT("")));
    EXPECT_FALSE(writer.IsOpen());
    // Missing folders are not created for the archive.
    EXPECT_FALSE(writer.Open(T((dir / "no/such/folder/x.zip").string()).c_str()));
}

} // namespace
