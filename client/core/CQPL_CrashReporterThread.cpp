// The crash-report worker's hooks: LogError once the archive is on the service.
#include "client/core/CQPL_CrashReporterThread.h"

#include "client/core/QPL_CLIENT.h"

FileDataRecord CQPL_CrashReporterThread::MakeFile(const ExceptionDataRecord& record)
{
    FileDataRecord file;
    file.FileTypeID = kCrashReportFileType;
    file.SetData(record.ReportData.data(), static_cast<uint32_t>(record.ReportData.size()));
    file.OverwriteExisting = 1;
    // A crash archive holds the user's data and the exchanges: only the service's staff read it.
    file.AllowPublicAccess = 0;
    file.FileName = record.FileName;
    file.SetDesc(record.UserMessage);
    file.CreateDate = record.CreateDate;
    return file;
}

CQPL_CrashReporterThread::CQPL_CrashReporterThread(std::unique_ptr<ExceptionDataRecord> record)
    : CQPL_FileUploaderThread({MakeFile(*record)}, record->FileName, record->UserMessage), m_record(std::move(record))
{
    // Nothing of a crash report is shown to the user.
    SetQuiet(1);
}

CQPL_CrashReporterThread::~CQPL_CrashReporterThread()
{
    FinishBeforeDestruction();
}

void CQPL_CrashReporterThread::OnFileUploaded(FileDataRecord&) {}

void CQPL_CrashReporterThread::OnAllFilesUploaded()
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || Files().empty())
        return;
    const FileDataRecord& file = Files().front();
    m_logErrorResult = client->LogError(file.FileID, file.DownloadURL, *m_record);
}

void CQPL_CrashReporterThread::OnUploadFailed() {}
