// The crash-report worker: uploads one crash archive through the uploader, then sends the
// report's texts with LogError together with the uploaded file's id and address.
#pragma once

#include <cstdint>
#include <memory>

#include "client/core/CQPL_FileUploaderThread.h"
#include "client/core/ExceptionDataRecord.h"

class CQPL_CrashReporterThread : public CQPL_FileUploaderThread {
public:
    // The service's file type of a crash report.
    static constexpr uint32_t kCrashReportFileType = 4;

    // The uploaded file a report gives: its archive bytes, name, description (the user message
    // cut to 255 characters) and creation date; never public.
    static FileDataRecord MakeFile(const ExceptionDataRecord& record);

    // Takes the record over; created suspended.
    explicit CQPL_CrashReporterThread(std::unique_ptr<ExceptionDataRecord> record);
    ~CQPL_CrashReporterThread() override;

    void OnFileUploaded(FileDataRecord& file) override;
    void OnAllFilesUploaded() override;
    void OnUploadFailed() override;

    const ExceptionDataRecord& Record() const { return *m_record; }
    // LogError's result (-1 until it ran).
    int GetLogErrorResult() const { return m_logErrorResult; }

private:
    std::unique_ptr<ExceptionDataRecord> m_record;
    int m_logErrorResult = -1;
};
