// The crash reporter: a crash leaves a small report (written by the fatal-signal handler of
// platform/dbghelp); at the next start it is packed with the debug log into a ZIP archive in
// the user's private dump folder, announced, and handed to the after-dump callback.
#pragma once

#include "engine/foundation/BxChar.h"
#include "platform/dbghelp/DbgHelp.h"

class ZipArchiveWriter;

// One reporter per program; the most recently constructed one is the current reporter.
class VLCrashReporter {
public:
    // Returns the path of one more file to pack, or null/empty for none.
    using ExtraFileCallback = const BXCHAR* (*)();
    // Called with the exception pointers (null for a crash of an earlier run), the archive path
    // and the time stamp "YYYY-MM-DDThh:mm:ss:ms".
    using AfterDumpCallback = void (*)(EXCEPTION_POINTERS* pointers, const BXCHAR* archivePath, const BXCHAR* timeStamp);

    // Empty or null texts keep their defaults: log file "debug.err"; dump folder the
    // application-data folder + "\Velmora\" + application name (per user, mode 0700). A report
    // left by a crash of the previous run is packed and announced here; then the crash handler
    // is armed for this run.
    VLCrashReporter(const BXCHAR* appName, const BXCHAR* version, const BXCHAR* logFile, const BXCHAR* dumpFolder,
                    const BXCHAR* further);
protected:
    // For a subclass that adds files to the archives: with startNow false nothing is packed or
    // armed until the subclass, once constructed, calls Start (a previous crash packed during the
    // base's construction would miss the subclass's files).
    VLCrashReporter(const BXCHAR* appName, const BXCHAR* version, const BXCHAR* logFile, const BXCHAR* dumpFolder,
                    const BXCHAR* further, bool startNow);
    void Start();

public:
    virtual ~VLCrashReporter();
    VLCrashReporter(const VLCrashReporter&) = delete;
    VLCrashReporter& operator=(const VLCrashReporter&) = delete;

    // Slot 1: adds further files to an open archive (nothing in the base).
    virtual void AddFilesToArchive(ZipArchiveWriter* writer);

    // The filter entry, for exceptions caught outside a signal handler: writes the report of
    // the pointers through the current reporter (when there is one) and returns 0, so that the
    // caller's own handling goes on.
    static LONG ExceptionFilter(EXCEPTION_POINTERS* pointers);
    static VLCrashReporter* GetCurrentReporter();

    // Packs the dump (and the log, and the extra file) into "<dump path without .dmp>.zip",
    // then shows where it is (the game's build only).
    void SaveZip(const BXCHAR* dumpPath);

    void SetExtraFileCallback(ExtraFileCallback callback) { m_extraFile = callback; }
    // The log packed with every report; null or empty packs none. An armed reporter re-arms so
    // that a crash copies the new log.
    void SetLogFile(const BXCHAR* logFile);
    // Setting the callback hands it at once an archive made at this start from an earlier crash.
    void SetAfterDumpCallback(AfterDumpCallback callback);

    const BXString& GetArchivePath() const { return m_archivePath; }
    const BXString& GetDumpFolder() const { return m_dumpFolder; }
    const BXString& GetLogFile() const { return m_logFile; }
    const BXString& GetApplicationName() const { return m_appName; }
    const BXString& GetVersion() const { return m_version; }
    const BXString& GetMakerName() const { return m_maker; }
    const BXString& GetSupportContact() const { return m_support; }
    MINIDUMP_TYPE GetDumpType() const { return m_dumpType; }
    bool IsArmed() const { return m_armed; }
    // What the report of an earlier run's crash, packed at this start, says (zeroed without one).
    const DbgReportSummary& GetPreviousCrash() const { return m_previousCrash; }

    // Time stamps of a local time: "%04d-%02d-%02dT%02d-%02d-%02d-%02d" for file names and
    // "%04d-%02d-%02dT%02d:%02d:%02d:%02d" for the callback.
    static BXString FileTimeStamp(const SYSTEMTIME& t);
    static BXString CallbackTimeStamp(const SYSTEMTIME& t);
    // The dump path of a base name: the folder, '\', the safe file name, ".dmp".
    BXString MakeDumpPath(const SYSTEMTIME& t) const;

private:
    void WriteReport(EXCEPTION_POINTERS* pointers);
    void CollectPreviousCrash();
    void Arm();
    std::string PendingReportPath() const;
    std::string PendingLogPath() const;

    BXString m_archivePath;
    BXString m_dumpFolder;
    BXString m_appName;
    BXString m_version;
    BXString m_logFile;
    BXString m_support;
    BXString m_maker;
    BXString m_further;
    MINIDUMP_TYPE m_dumpType = MiniDumpWithDataSegs;
    ExtraFileCallback m_extraFile = nullptr;
    AfterDumpCallback m_afterDump = nullptr;
    bool m_armed = false;
    std::string m_logOverride;         // the log saved by the crashed run, packed in its place
    BXString m_pendingArchive;         // archive made at this start, not yet given to a callback
    BXString m_pendingStamp;
    DbgReportSummary m_previousCrash{};
};
