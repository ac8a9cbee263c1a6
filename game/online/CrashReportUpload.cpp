// The bridge's crash-report upload: the crash reporter hands it each archive (a crash of this run
// with its exception, or one of an earlier run packed at this start with the report's summary),
// and the library uploads the archive with the exception's place and name.
#include "game/online/CBXTidewellReactor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/VLCrashReporter.h"
#include "game/shell/CBasicGameShell.h"

namespace {

struct ExceptionName {
    uint32_t code;
    const char* name;
};

// The published names. A fatal signal reaches the reporter as the code of its kind
// (SIGSEGV an access violation or stack overflow, SIGBUS an in-page error, SIGILL an illegal
// instruction, SIGFPE a divide by zero or overflow, SIGTRAP a breakpoint); abort() has no code
// here and is named "UNKNOWN_EXCEPTION".
constexpr ExceptionName kNames[] = {
    {0x80000001u, "EXCEPTION_GUARD_PAGE"},
    {0x80000002u, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003u, "EXCEPTION_BREAKPOINT"},
    {0x80000004u, "EXCEPTION_SINGLE_STEP"},
    {0xC0000005u, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000006u, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC0000008u, "EXCEPTION_INVALID_HANDLE"},
    {0xC000001Du, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025u, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026u, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008Cu, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008Du, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008Eu, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008Fu, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090u, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091u, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092u, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093u, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094u, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095u, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096u, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FDu, "EXCEPTION_STACK_OVERFLOW"},
};

void CopyText(char* to, size_t size, const std::string& text)
{
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

std::string Location(const std::string& module, unsigned long long offset)
{
    if (module.empty()) return std::string();
    char text[512];
    std::snprintf(text, sizeof text, "Unhandled exception at '%s' + 0x%X", module.c_str(), static_cast<unsigned>(offset));
    return text;
}

// An earlier run's archive waits for the first login: the service takes uploads only from a
// signed-in player, and the bridge starts before anyone signs in.
struct PendingArchive {
    std::mutex lock;
    bool waiting = false;
    bool signedIn = false;
    std::string archive, stamp;
};

PendingArchive& Pending()
{
    static PendingArchive pending;
    return pending;
}

} // namespace

void CBXTidewellReactor::OnSignedIn()
{
    std::string archive, stamp;
    {
        PendingArchive& pending = Pending();
        std::lock_guard<std::mutex> hold(pending.lock);
        pending.signedIn = true;
        if (!pending.waiting) return;
        pending.waiting = false;
        archive.swap(pending.archive);
        stamp.swap(pending.stamp);
    }
    UploadCrashReport(nullptr, archive.c_str(), stamp.c_str());
}

void CBXTidewellReactor::OnSignedOut()
{
    PendingArchive& pending = Pending();
    std::lock_guard<std::mutex> hold(pending.lock);
    pending.signedIn = false;
    pending.waiting = false;
}

const char* CBXTidewellReactor::ExceptionNameOf(uint32_t code)
{
    for (const ExceptionName& entry : kNames)
        if (entry.code == code) return entry.name;
    return "UNKNOWN_EXCEPTION";
}

void CBXTidewellReactor::UploadCrashReport(EXCEPTION_POINTERS* pointers, const BXCHAR* archivePath, const BXCHAR* timeStamp)
{
    // The exception: this run's, or what the earlier run's report says. This run's module is
    // not looked up (the report in the archive names it); its place is then left empty.
    uint32_t code = 0;
    std::string module;
    unsigned long long offset = 0;
    if (pointers && pointers->ExceptionRecord) {
        code = pointers->ExceptionRecord->ExceptionCode;
    } else if (VLCrashReporter* reporter = VLCrashReporter::GetCurrentReporter()) {
        const DbgReportSummary& crash = reporter->GetPreviousCrash();
        code = crash.exceptionCode;
        module.assign(crash.module, strnlen(crash.module, sizeof crash.module));
        offset = crash.moduleOffset;
    }
    const std::string location = Location(module, offset);
    const std::string archive = archivePath ? ToUtf8(archivePath) : std::string();
    const std::string stamp = timeStamp ? ToUtf8(timeStamp) : std::string();
    if (!pointers) {
        PendingArchive& pending = Pending();
        std::lock_guard<std::mutex> hold(pending.lock);
        if (!pending.signedIn) {
            pending.waiting = true;
            pending.archive = archive;
            pending.stamp = stamp;
            return;
        }
    }

    _QPL_ExceptionDataExA record{};
    record.Size = sizeof record;
    record.BuildNumber = 15;
    record.ExceptionMessage = location.c_str();
    CopyText(record.ExceptionType, sizeof record.ExceptionType, ExceptionNameOf(code));
    record.ModuleName = module.c_str();
    std::string system;
    if (CBasicGameShell* shell = GetGameShell()) {
        if (const char* text = shell->GetOperatingSystemText()) system = text;
    }
    CopyText(record.OS, sizeof record.OS, system.empty() ? "Windows" : system);
    if (pointers && pointers->ExceptionRecord && pointers->ExceptionRecord->ExceptionRecord)
        CopyText(record.SubExceptionType, sizeof record.SubExceptionType,
                 ExceptionNameOf(pointers->ExceptionRecord->ExceptionRecord->ExceptionCode));
    std::string version;
    if (CBasicGameShell* shell = GetGameShell()) version = shell->GetVersion();
    CopyText(record.Version, sizeof record.Version, version);
    CopyText(record.FileName, sizeof record.FileName, archive);
    CopyText(record.CreateDate, sizeof record.CreateDate, stamp);

    // No archive to read, nothing to upload.
    unsigned char* data = nullptr;
    int size = 0;
    if (archive.empty() || FAILED(LoadFile(archive.c_str(), &data, &size)) || !data) return;
    record.ReportData = data;
    record.ReportDataSize = static_cast<uint32_t>(size);
    QPLUploadCrashReportExA(&record);
    delete[] data;
}
