// Absent until the saved-game worker is built: a save's files are uploaded, but the saved game
// is not recorded, so the save is reported as failed rather than silently lost.
#include "client/core/CQPL_SaveGameThread.h"

#include "engine/foundation/DebugLog.h"

CQPL_SaveGameThread::CQPL_SaveGameThread(const std::u16string& name, const std::u16string& description,
                                         const std::vector<FileDataRecord>& files, int quiet, uint32_t gameID)
    : CQPL_FileUploaderThread(files, name, description), m_gameID(gameID)
{
    SetQuiet(quiet);
}

CQPL_SaveGameThread::~CQPL_SaveGameThread()
{
    FinishBeforeDestruction();
}

void CQPL_SaveGameThread::OnFileUploaded(FileDataRecord&) {}

void CQPL_SaveGameThread::OnAllFilesUploaded()
{
    DebugMessage("The save's files were uploaded; recording saved games is not part of this build.\n");
    OnUploadFailed();
}

void CQPL_SaveGameThread::OnUploadFailed()
{
    CQPL_FileUploaderThread::OnUploadFailed();
}
