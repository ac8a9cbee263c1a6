// The saved-game worker's hooks: the ids of the uploaded save and picture, the SaveGame step that
// records them, and the outcome shown to the user (in the overlay and the log).
#include "client/core/CQPL_SaveGameThread.h"

#include "client/core/OverlayMessageWindow.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/SavedGameDataRecord.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

void ShowOutcome(const char16_t* key, const char16_t* fallback)
{
    std::u16string text;
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !client->GetLocalizedMessage(key, text, fallback))
        text = fallback;
    DebugMessage("%s\n", ToUtf8(text.c_str()).c_str());
    ShowOverlayMessageWindow(text);
}

} // namespace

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

void CQPL_SaveGameThread::OnFileUploaded(FileDataRecord& file)
{
    if (file.FileTypeID == kSaveFileType)
        m_saveGameFileID = file.FileID;
    else if (file.FileTypeID == kImageFileType && m_imageFileID == 0)
        m_imageFileID = file.FileID;
}

void CQPL_SaveGameThread::OnAllFilesUploaded()
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client) {
        m_failureReported = 1;
        if (!m_quiet)
            ShowOutcome(u"SaveGameFailed", u"Save game failed. Please try again.");
        return;
    }
    // A game without a saved game yet is no failure: its save is recorded as a new one.
    SavedGameDataRecord record;
    const bool existing = client->GetSavedGame(m_gameID, record) == 0;
    if (!Name().empty())
        record.Name = Name();
    if (!Description().empty())
        record.Description = Description();
    m_saveResult = client->SaveGame(m_saveGameFileID, m_imageFileID, existing, record);
    if (m_saveResult == 0) {
        if (!m_quiet)
            ShowOutcome(u"SaveGameSucceeded", u"Save game succeeded.");
        return;
    }
    // Reported here, whether quiet or not, so that the deletion reports nothing more.
    m_failureReported = 1;
    if (!m_quiet)
        ShowOutcome(u"SaveGameFailed", u"Save game failed. Please try again.");
}

void CQPL_SaveGameThread::OnUploadFailed()
{
    if (!m_quiet)
        ShowOutcome(u"SaveGameFailed", u"Save game failed. Please try again.");
}
