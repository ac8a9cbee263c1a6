// The saved-game worker: uploads a save's files through the uploader, notes the ids of the save
// file (type 2) and its picture (type 5), then records the saved game with SaveGame and tells
// the user the outcome.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/CQPL_FileUploaderThread.h"

class CQPL_SaveGameThread : public CQPL_FileUploaderThread {
public:
    // The service's file types of a save and its picture.
    static constexpr uint32_t kSaveFileType = 2;
    static constexpr uint32_t kImageFileType = 5;

    CQPL_SaveGameThread(const std::u16string& name, const std::u16string& description,
                        const std::vector<FileDataRecord>& files, int quiet, uint32_t gameID);
    ~CQPL_SaveGameThread() override;

    void OnFileUploaded(FileDataRecord& file) override;
    void OnAllFilesUploaded() override;
    void OnUploadFailed() override;

    uint32_t GetSaveGameFileID() const { return m_saveGameFileID; }
    uint32_t GetImageFileID() const { return m_imageFileID; }
    uint32_t GetGameID() const { return m_gameID; }
    // The SaveGame step's result (-1 until it ran).
    int GetSaveResult() const { return m_saveResult; }

private:
    uint32_t m_saveGameFileID = 0;
    uint32_t m_imageFileID = 0;
    uint32_t m_gameID = 0;
    int m_saveResult = -1;
};
