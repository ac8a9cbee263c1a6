// Stand-in for the saved-game worker: notes the save file's and the picture's ids, records the
// saved game with GetSavedGame and SaveGame, and "shows" its texts in a recorded window.
#include "SaveGameThreadStandIn.h"

#include "client/core/CQPL_SaveGameThread.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/SavedGameDataRecord.h"
#include "engine/foundation/StringUtils.h"

namespace clienttest {

// Turns the uploader's callbacks into one saved-game record. Each uploaded file leaves its id in
// the worker, and the callback after the last one looks up the game's save, lays the new texts
// over it and sends it. The outcome text goes through Show into the one Overlay() object, whose
// mutex lets a test take texts while a worker adds them.
OverlayTexts& Overlay()
{
    static OverlayTexts texts;
    return texts;
}

} // namespace clienttest

namespace {

void Show(const char16_t* key, const char16_t* fallback)
{
    std::u16string text = fallback;
    if (QPL_CLIENT* client = GetQPLClient())
        client->GetLocalizedMessage(key, text, fallback);
    std::lock_guard<std::mutex> hold(clienttest::Overlay().lock);
    clienttest::Overlay().shown.push_back(ToUtf8(text.c_str()));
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
    // Done here because virtual calls made from a base destructor no longer reach this class's
    // overrides.
    FinishBeforeDestruction();
}

void CQPL_SaveGameThread::OnFileUploaded(FileDataRecord& file)
{
    // The last save file wins but the first picture does: pictures 12 and then 13 leave
    // m_imageFileID at 12.
    if (file.FileTypeID == kSaveFileType)
        m_saveGameFileID = file.FileID;
    else if (file.FileTypeID == kImageFileType && m_imageFileID == 0)
        m_imageFileID = file.FileID;
}

void CQPL_SaveGameThread::OnAllFilesUploaded()
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return;
    SavedGameDataRecord record;
    // Any nonzero result counts as no existing save.
    const bool existing = client->GetSavedGame(m_gameID, record) == 0;
    // An empty name keeps the one the lookup read.
    if (!Name().empty())
        record.Name = Name();
    if (!Description().empty())
        record.Description = Description();
    m_saveResult = client->SaveGame(m_saveGameFileID, m_imageFileID, existing, record);
    if (m_saveResult == 0) {
        if (!m_quiet)
            Show(u"SaveGameSucceeded", u"Save game succeeded.");
    } else {
        m_failureReported = 1;
        if (!m_quiet)
            Show(u"SaveGameFailed", u"Save game failed. Please try again.");
    }
}

void CQPL_SaveGameThread::OnUploadFailed()
{
    if (!m_quiet)
        Show(u"SaveGameFailed", u"Save game failed. Please try again.");
}
