// The uploader worker: sends a list of files to the service, each announced with InitUpload,
// sent in chunks to the address the service names and closed with CompleteUpload. The saved-game
// and crash-report workers derive from it and react through its four hooks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/core/CThreadHelper.h"
#include "client/core/FileDataRecord.h"
#include "client/core/UploadStateRecord.h"

class CHttpPoster;

class CQPL_FileUploaderThread : public CThreadHelper {
public:
    // A refused or failed chunk is sent again after a delay that doubles from firstDelayMs up to
    // maxDelayMs; after maxAttempts sends of one chunk the upload fails. Process-wide.
    struct RetryPolicy {
        uint32_t maxAttempts = 6;
        uint32_t firstDelayMs = 200;
        uint32_t maxDelayMs = 5000;
    };
    static void SetRetryPolicy(const RetryPolicy& policy);
    static RetryPolicy GetRetryPolicy();

    enum class Outcome { Running, Done, Failed };

    // Files without bytes are read from the path in their FileName (those that cannot be read
    // are dropped); files without an MD5 text get the digest of their bytes. Created suspended:
    // the creator calls Resume.
    CQPL_FileUploaderThread(const std::vector<FileDataRecord>& files, const std::u16string& name,
                            const std::u16string& description);
    // An unfinished upload is cancelled towards the service and reported.
    ~CQPL_FileUploaderThread() override;

    // One step: opens the current file, sends one chunk, or completes the file.
    int DoWork(uint32_t elapsed) override;

    // After a file's CompleteUpload succeeded.
    virtual void OnFileUploaded(FileDataRecord& file);
    // After a file's CompleteUpload failed; non-zero ends the worker.
    virtual int OnCompleteUploadFailed(FileDataRecord& file);
    // Once, after the last file completed.
    virtual void OnAllFilesUploaded();
    // The report of an upload left unfinished.
    virtual void OnUploadFailed();

    void SetQuiet(int quiet) { m_quiet = quiet; }
    Outcome GetOutcome() const { return m_outcome.load(); }
    // The worker's files (read them once it has ended).
    const std::vector<FileDataRecord>& Files() const { return m_files; }
    const std::u16string& Name() const { return m_name; }
    const std::u16string& Description() const { return m_description; }

protected:
    // The leaf's destructor calls this first: stops the thread (aborting a chunk in flight), then
    // cancels and reports an unfinished upload with the leaf's own hooks. Runs once.
    void FinishBeforeDestruction();

    int m_failureReported = 0;
    int m_quiet = 0;

private:
    int BeginFile();
    int SendNextChunk(FileDataRecord& file);
    int CompleteFile(FileDataRecord& file);
    int Advance();
    // Waits before the next attempt of a chunk; 0 when the attempts are used up.
    int RetryLater();
    void DropPoster();
    void CancelCurrentUpload();

    uint32_t m_index = 0;
    std::vector<FileDataRecord> m_files;
    UploadStateRecord m_state;
    int m_begun = 0;
    int m_completed = 0;
    std::u16string m_name;
    std::u16string m_description;
    uint32_t m_attempts = 0;           // sends of the current chunk that failed
    std::atomic<Outcome> m_outcome{Outcome::Running};
    std::atomic<bool> m_finished{false};   // FinishBeforeDestruction began

    std::mutex m_posterLock;           // the transport against an abort from the destroying thread
    std::unique_ptr<CHttpPoster> m_poster;
};
