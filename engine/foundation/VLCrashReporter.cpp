// Crash reports: arming the signal-time report, and packing a report of an earlier run.
#include "engine/foundation/VLCrashReporter.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/ZipArchiveWriter.h"
#include "platform/win32/Windows.h"

#include <cstdio>

namespace {

// Turns a crash report into a ZIP archive beside the place its dump had, by two routes that meet
// in SaveZip. At start, CollectPreviousCrash picks up the pending report of an earlier run; during
// the run, ExceptionFilter has the current reporter write a fresh one. The pending report and
// pending log have fixed paths in the dump folder, shared by Arm, CollectPreviousCrash and the
// destructor, so an old report must be collected before the handler is armed again.
// g_currentReporter decides which instance answers exceptions and which one may disarm and clean
// up.
VLCrashReporter* g_currentReporter = nullptr;

std::string Utf8(const BXString& s)
{
    return ToUtf8(s.c_str());
}

// Null and empty both select the fallback, so the constructor can build its strings without
// checking for null itself.
BXString TextOr(const BXCHAR* text, const BXCHAR* fallback)
{
    return text && *text ? BXString(text) : BXString(fallback);
}

// The format must take exactly seven integers, from year down to milliseconds. A longer result is
// cut to 63 characters by snprintf.
BXString Format(const char* format, const SYSTEMTIME& t)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                  t.wMilliseconds);
    return ToBxString(text);
}

// Local time of a moment given in milliseconds since 1970 (UTC).
SYSTEMTIME LocalTimeOf(long long utcMs)
{
    // Milliseconds become 100-nanosecond ticks (times 10000), and the constant moves the origin
    // from 1970 to 1601, where FILETIME counts from. An input of 1000 adds 10000000 ticks, one
    // second.
    const unsigned long long ticks = static_cast<unsigned long long>(utcMs) * 10000ull + 116444736000000000ull;
    FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    FILETIME local{};
    SYSTEMTIME t{};
    // If either conversion fails the current local time is used, so the caller still gets a usable
    // stamp.
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t))
        GetLocalTime(&t);
    return t;
}

} // namespace

VLCrashReporter::VLCrashReporter(const BXCHAR* appName, const BXCHAR* version, const BXCHAR* logFile,
                                 const BXCHAR* dumpFolder, const BXCHAR* further)
    : VLCrashReporter(appName, version, logFile, dumpFolder, further, true)
{
}

VLCrashReporter::VLCrashReporter(const BXCHAR* appName, const BXCHAR* version, const BXCHAR* logFile,
                                 const BXCHAR* dumpFolder, const BXCHAR* further, bool startNow)
    : m_appName(TextOr(appName, BXTEXT("Ballotrix"))),
      m_version(TextOr(version, BXTEXT("1.00"))),
      m_logFile(TextOr(logFile, BXTEXT("debug.err"))),
      m_support(BXTEXT("support@velmora.example")),
      m_maker(BXTEXT("Velmora")),
      m_further(TextOr(further, BXTEXT("")))
{
    // The folder is set here and not in the initializer list: m_dumpFolder is declared ahead of
    // m_appName and m_maker, so an initializer would read those two before they are constructed.
    if (dumpFolder && *dumpFolder) {
        m_dumpFolder = dumpFolder;
    } else {
        // The application-data folder of this layer is the user's own (never shared).
        char base[MAX_PATH] = "";
        SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base);
        m_dumpFolder = ToBxString(std::string(base) + "\\" + Utf8(m_maker) + "\\" + Utf8(m_appName));
    }
    // Crash reports hold addresses and the log: the folder is closed to other users.
    DbgCreatePrivateFolder(bx::path::Resolve(Utf8(m_dumpFolder)).c_str());
    if (startNow)
        Start();
}

void VLCrashReporter::Start()
{
    // Becoming current replaces an earlier reporter without disarming it; that one's destructor
    // then finds it is no longer current and leaves the handler and the pending files alone.
    g_currentReporter = this;
    // Must come before Arm, which hands the same pending paths to the crash handler for this run.
    CollectPreviousCrash();
    Arm();
}

VLCrashReporter::~VLCrashReporter()
{
    if (g_currentReporter == this) {
        g_currentReporter = nullptr;
        if (m_armed)
            DbgDisarmCrashReport();
        // A clean end leaves no report behind.
        bx_remove(PendingReportPath().c_str());
        bx_remove(PendingLogPath().c_str());
    }
}

VLCrashReporter* VLCrashReporter::GetCurrentReporter()
{
    return g_currentReporter;
}

void VLCrashReporter::AddFilesToArchive(ZipArchiveWriter* /*writer*/)
{
}

std::string VLCrashReporter::PendingReportPath() const
{
    return bx::path::Resolve(Utf8(m_dumpFolder) + "/CrashReport.pending");
}

std::string VLCrashReporter::PendingLogPath() const
{
    return bx::path::Resolve(Utf8(m_dumpFolder) + "/CrashReport.log");
}

// Dashes stand between the time fields because Windows file names cannot hold a colon. The last
// field is milliseconds with a minimum of two digits: 5 gives "05", 123 gives "123".
BXString VLCrashReporter::FileTimeStamp(const SYSTEMTIME& t)
{
    return Format("%04d-%02d-%02dT%02d-%02d-%02d-%02d", t);
}

BXString VLCrashReporter::CallbackTimeStamp(const SYSTEMTIME& t)
{
    return Format("%04d-%02d-%02dT%02d:%02d:%02d:%02d", t);
}

// The name has the form "<application> <version> - <stamp>.dmp". MakeSafeFileName gets the joined
// name, so unusual characters in the application name or version go through it as well.
BXString VLCrashReporter::MakeDumpPath(const SYSTEMTIME& t) const
{
    const std::string base = Utf8(m_appName) + " " + Utf8(m_version) + " - " + Utf8(FileTimeStamp(t));
    std::string path;
    MakeSafeFileName(base.c_str(), path, 0, Utf8(m_dumpFolder).c_str(), "dmp");
    return ToBxString(path);
}

// Also run again by SetLogFile, so m_armed reflects the latest attempt and can fall back to false.
// An empty log name is passed on as an empty path.
void VLCrashReporter::Arm()
{
    const std::string title = Utf8(m_appName) + " " + Utf8(m_version);
    const std::string log = m_logFile.empty() ? std::string() : bx::path::Resolve(Utf8(m_logFile));
    m_armed = DbgArmCrashReport(PendingReportPath().c_str(), title.c_str(), log.c_str(), PendingLogPath().c_str());
    if (!m_armed)
        DebugError("Crash reports are off: the report file in %s cannot be created.", Utf8(m_dumpFolder).c_str());
}

void VLCrashReporter::CollectPreviousCrash()
{
    const std::string pending = PendingReportPath();
    DbgReportSummary summary{};
    // The ordinary start after a clean end leaves here, with m_previousCrash still zeroed.
    if (!DbgReadReportSummary(pending.c_str(), summary))
        return;
    // The archive is named after the moment of the crash, not after the start that packs it.
    const SYSTEMTIME when = LocalTimeOf(summary.timeUtcMs);
    const BXString dumpPath = MakeDumpPath(when);
    // Moving the report frees the pending path for Arm. If the move fails nothing is packed or
    // announced.
    if (!MoveFileA(pending.c_str(), Utf8(dumpPath).c_str()))
        return;
    const std::string savedLog = PendingLogPath();
    // The override is set just for the SaveZip call below; left in place, it would put the old log
    // into later archives of this run.
    if (bx_exists(savedLog.c_str()))
        m_logOverride = savedLog;
    SaveZip(dumpPath.c_str());
    m_logOverride.clear();
    DeleteFileA(Utf8(dumpPath).c_str());
    bx_remove(savedLog.c_str());
    // Kept apart from m_archivePath, which the next SaveZip overwrites.
    m_pendingArchive = m_archivePath;
    m_pendingStamp = CallbackTimeStamp(when);
    m_previousCrash = summary;
}

void VLCrashReporter::SetLogFile(const BXCHAR* logFile)
{
    m_logFile = logFile ? BXString(logFile) : BXString();
    // Before Start the name is merely stored, and Arm reads it later. A reporter that has been
    // replaced does not re-arm, since that would take the handler from the current one.
    if (m_armed && g_currentReporter == this)
        Arm();
}

void VLCrashReporter::SetAfterDumpCallback(AfterDumpCallback callback)
{
    m_afterDump = callback;
    if (m_afterDump && !m_pendingArchive.empty()) {
        // Copies are taken and the member cleared before the call, so the archive is handed over
        // once even if the callback sets a callback again.
        const BXString archive = m_pendingArchive;
        const BXString stamp = m_pendingStamp;
        m_pendingArchive.clear();
        m_afterDump(nullptr, archive.c_str(), stamp.c_str());
    }
}

LONG VLCrashReporter::ExceptionFilter(EXCEPTION_POINTERS* pointers)
{
    if (g_currentReporter)
        g_currentReporter->WriteReport(pointers);
    return 0;
}

void VLCrashReporter::WriteReport(EXCEPTION_POINTERS* pointers)
{
    // One reading of the clock serves both the dump name and the callback's stamp, so the two
    // agree.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const BXString dumpPath = MakeDumpPath(now);
    const std::string real = bx::path::Resolve(Utf8(dumpPath));
    const std::string title = Utf8(m_appName) + " " + Utf8(m_version);
    if (!DbgWriteReport(real.c_str(), title.c_str(), pointers))
        return;
    SaveZip(dumpPath.c_str());
    DeleteFileA(Utf8(dumpPath).c_str());
    if (m_afterDump)
        m_afterDump(pointers, m_archivePath.c_str(), CallbackTimeStamp(now).c_str());
}

void VLCrashReporter::SaveZip(const BXCHAR* dumpPath)
{
    if (!dumpPath || !*dumpPath)
        return;
    BXString archive = dumpPath;
    const size_t dmp = archive.find(BXTEXT(".dmp"));
    // "run.dmp" becomes "run.zip", while a path without ".dmp" just gains the ending: "run.bin"
    // becomes "run.bin.zip".
    if (dmp != BXString::npos)
        archive.erase(dmp, 4);
    archive += BXTEXT(".zip");
    m_archivePath = archive;

    // The writer is destroyed when SaveZip returns, which is before CollectPreviousCrash and
    // WriteReport delete the dump it packs.
    ZipArchiveWriter writer(archive.c_str());
    writer.AddFile(dumpPath, nullptr);
    if (!m_logOverride.empty()) {
        // The crashed run's own log, under the log file's name.
        const std::string logName = Utf8(m_logFile);
        // Only the part after the last separator is used: "logs/debug.err" is stored as
        // "debug.err", and a name without a separator is taken whole.
        const size_t slash = logName.find_last_of("\\/");
        writer.AddFile(ToBxString(m_logOverride).c_str(),
                       ToBxString(slash == std::string::npos ? logName : logName.substr(slash + 1)).c_str());
    } else if (!m_logFile.empty() && bx_exists(Utf8(m_logFile).c_str())) {
        writer.AddFile(m_logFile.c_str(), nullptr);
    }
    if (m_extraFile) {
        const BXCHAR* extra = m_extraFile();
        if (extra && *extra)
            writer.AddFile(extra, nullptr);
    }
    AddFilesToArchive(&writer);
#if !BX_WIDE
    const std::string text = "Saving dump file to " + Utf8(archive);
    MessageBoxA(nullptr, text.c_str(), "Saving MiniDump File", MB_ICONERROR | MB_OK);
#endif
}
