// Crash-report and message-box exports: shaping the library's crash archives, handing a crash
// report over for upload, and bringing back one of the overlay's message windows.
#include "client/api/Norvask.h"

#include <atomic>
#include <string>
#include <vector>

#include "client/api/ExceptionDataInput.h"
#include "client/core/ExportConventions.h"
#include "client/core/CQPLCrashReporter.h"
#include "client/core/OverlayMessageWindow.h"
#include "client/core/QPL_CLIENT.h"

namespace {

// Set by the program before a crash can happen and read on the crashing thread.
std::atomic<QPL_CrashReportFileCallbackA> g_fileCallbackA{nullptr};
// Each form has its own slot, and registering one leaves the other as it was.
std::atomic<QPL_CrashReportFileCallbackW> g_fileCallbackW{nullptr};
// Keeps the provider's last answer alive, since ProvideExtraFile returns a pointer into it. That
// pointer holds until the next call changes the string.
std::u16string g_extraFile;

// The reporter's extra-file provider: the 8-bit callback when there is one, else the 16-bit.
const char16_t* ProvideExtraFile()
{
    // The slot is loaded once into a local, so the pointer that was tested is the one called, even
    // if another thread stores a new one in between.
    if (QPL_CrashReportFileCallbackA a = g_fileCallbackA.load()) {
        g_extraFile = TextArg(a());
    } else if (QPL_CrashReportFileCallbackW w = g_fileCallbackW.load()) {
        g_extraFile = TextArg(w());
    } else {
        g_extraFile.clear();
    }
    return g_extraFile.c_str();
}

// Shared by both forms: TextArg turns either character type into 16-bit text before the reporter
// sees it. Without a reporter nothing is set up here, though the export has already stored its
// callback.
template <class CH>
void Customize(const CH* logFile, const CH* const* patterns, uint32_t count)
{
    CQPLCrashReporter* reporter = GetQPLCrashReporter();
    if (!reporter)
        return;
    std::vector<std::u16string> list;
    if (patterns) {
        // The cap limits only the memory reserved ahead. A count of 5000 reserves 1024 places, and
        // the list then grows until it holds all 5000 patterns.
        list.reserve(count < 1024 ? count : 1024);
        for (uint32_t i = 0; i < count; ++i)
            list.push_back(TextArg(patterns[i]));
    }
    const std::u16string log = TextArg(logFile);
    reporter->SetLogFile(log.c_str());
    reporter->SetExtraFileCallback(&ProvideExtraFile);
    reporter->SetExtraPatterns(list);
}

// Returns 0 without a client, without data, or when ReadExceptionData rejects the structure;
// otherwise the result is the client's own. The record's ownership moves to the client.
template <class S>
int32_t Upload(const S* data)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !data)
        return 0;
    std::unique_ptr<ExceptionDataRecord> record = ReadExceptionData(data);
    if (!record)
        return 0;
    return client->StartCrashReportUpload(std::move(record));
}

// Any nonzero choice brings up the message window, and zero the message box window.
void Unhide(const std::u16string& text, uint32_t choice)
{
    if (choice != 0)
        ShowOverlayMessageWindow(text);
    else
        ShowOverlayMessageBoxWindow(text);
}

} // namespace

QPL_API void QPLCustomizeCrashReporterA(const char* logFile, QPL_CrashReportFileCallbackA callback,
                                        const char* const* patterns, uint32_t count)
{
    // Stored before Customize hands the provider to the reporter, so the provider finds this
    // callback from its first call. A null callback empties the slot.
    g_fileCallbackA.store(callback);
    Customize(logFile, patterns, count);
}

QPL_API void QPLCustomizeCrashReporterW(const char16_t* logFile, QPL_CrashReportFileCallbackW callback,
                                        const char16_t* const* patterns, uint32_t count)
{
    g_fileCallbackW.store(callback);
    Customize(logFile, patterns, count);
}

QPL_API int32_t QPLUploadCrashReportExA(const _QPL_ExceptionDataExA* data)
{
    return Upload(data);
}

QPL_API int32_t QPLUploadCrashReportExW(const _QPL_ExceptionDataExW* data)
{
    return Upload(data);
}

QPL_API void QPLUnhideMessageBoxA(const char* text, uint32_t choice)
{
    Unhide(TextArg(text), choice);
}

QPL_API void QPLUnhideMessageBoxW(const char16_t* text, uint32_t choice)
{
    Unhide(TextArg(text), choice);
}
