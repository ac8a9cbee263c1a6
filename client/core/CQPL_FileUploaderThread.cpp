// The uploader worker's steps: open a file, send its chunks one per step, complete it, and the
// cancel-and-report of an upload left unfinished.
#include "client/core/CQPL_FileUploaderThread.h"

#include "client/core/CHttpPoster.h"
#include "client/core/OverlayMessageWindow.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/UploadChunks.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Files.h"

namespace {

// Sends the files one small step at a time: DoWork returns 1 to be called again and 0 to end, and
// m_index, m_begun and m_state tell it which step comes next. A failed step only logs, sets the
// outcome and ends the work. The cancel towards the service and the OnUploadFailed report wait for
// FinishBeforeDestruction, which runs in the thread that destroys the worker. That thread and the
// worker share m_poster under m_posterLock; the retry policy is one for the whole process and has
// a lock of its own.
std::mutex g_policyLock;
CQPL_FileUploaderThread::RetryPolicy g_policy;

} // namespace

void CQPL_FileUploaderThread::SetRetryPolicy(const RetryPolicy& policy)
{
    std::lock_guard<std::mutex> hold(g_policyLock);
    g_policy = policy;
    // Zero is stored as 1, which is what it amounts to: RetryLater counts a failure before it
    // compares, so either value gives up after the first failed send.
    if (g_policy.maxAttempts == 0)
        g_policy.maxAttempts = 1;
}

CQPL_FileUploaderThread::RetryPolicy CQPL_FileUploaderThread::GetRetryPolicy()
{
    std::lock_guard<std::mutex> hold(g_policyLock);
    return g_policy;
}

CQPL_FileUploaderThread::CQPL_FileUploaderThread(const std::vector<FileDataRecord>& files, const std::u16string& name,
                                                 const std::u16string& description)
    : m_name(name), m_description(description)
{
    m_files.reserve(files.size());
    for (const FileDataRecord& given : files) {
        FileDataRecord file = given;
        if (!file.GetData()) {
            // Read from the path the record names; a file that cannot be read is left out. A
            // record of no bytes that names no file on disk is an empty file of its own.
            const std::u16string path = file.FileName;
            const bool onDisk = !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
            if (onDisk)
                file.LoadFromFile(path);
            else if (file.Size != 0) {
                DebugMessage("The file %s cannot be read; it is not uploaded.\n", ToUtf8(path.c_str()).c_str());
                continue;
            }
        }
        // Offsets and chunk lengths are computed from Size while SendNextChunk reads from the
        // data, so the two must agree. A record announcing 100 bytes but holding 60 would have the
        // chunks read past its buffer.
        if (file.GetDataSize() != file.Size) {
            DebugMessage("The file %s holds %u bytes, not the %u announced; it is not uploaded.\n",
                         ToUtf8(file.FileName.c_str()).c_str(), file.GetDataSize(), file.Size);
            continue;
        }
        if (file.MD5.empty())
            file.MD5 = FileDataRecord::Md5Hex(file.GetData() ? file.GetData() : reinterpret_cast<const unsigned char*>(""),
                                              file.GetDataSize());
        m_files.push_back(std::move(file));
    }
}

CQPL_FileUploaderThread::~CQPL_FileUploaderThread()
{
    // Does nothing when a derived destructor has already made this call. Derived classes must make
    // it themselves, because by now their part is gone and a virtual call reaches only this
    // class's hooks.
    FinishBeforeDestruction();
}

void CQPL_FileUploaderThread::FinishBeforeDestruction()
{
    if (m_finished.exchange(true))
        return;
    {
        // A chunk in flight would hold the thread for the transport's whole time-out.
        std::lock_guard<std::mutex> hold(m_posterLock);
        if (m_poster)
            m_poster->Abort();
    }
    // The lock is released before this wait: the worker takes m_posterLock in SendNextChunk and
    // DropPoster, and could never end while this thread held it.
    StopBeforeDestruction();
    DropPoster();
    // Work that ended early still has m_index inside the list, so a failed InitUpload, used-up
    // attempts and a stop half-way all arrive here. An empty list or a finished one does not.
    if (!m_completed && m_index < m_files.size() && !m_failureReported)
        CancelCurrentUpload();
}

void CQPL_FileUploaderThread::CancelCurrentUpload()
{
    QPL_CLIENT* client = GetQPLClient();
    // When the very first InitUpload failed, the service has no upload to cancel; the failure is
    // still reported below.
    if (client && (m_begun || m_index > 0))
        client->CancelFileUpload(m_state);
    m_outcome.store(Outcome::Failed);
    OnUploadFailed();
}

void CQPL_FileUploaderThread::OnFileUploaded(FileDataRecord&) {}

int CQPL_FileUploaderThread::OnCompleteUploadFailed(FileDataRecord&) { return 1; }

void CQPL_FileUploaderThread::OnAllFilesUploaded() {}

void CQPL_FileUploaderThread::OnUploadFailed()
{
    if (m_quiet)
        return;
    std::u16string text;
    const std::u16string fallback = u"Upload " + m_name + u" with description " + m_description +
                                     u" failed. Please try again.";
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !client->GetLocalizedMessage(u"FileUploadFailed", text, fallback.c_str()))
        text = fallback;
    DebugMessage("%s\n", ToUtf8(text.c_str()).c_str());
    ShowOverlayMessageWindow(text);
}

int CQPL_FileUploaderThread::DoWork(uint32_t)
{
    QPL_CLIENT* client = GetQPLClient();
    // A list whose files were all dropped by the constructor counts as Done, without a call of
    // OnAllFilesUploaded. A missing client with files left is Failed. The steps below use
    // GetQPLClient without a check of their own and rely on this one.
    if (!client || m_files.empty() || m_index >= m_files.size()) {
        if (m_files.empty() || m_index >= m_files.size())
            m_outcome.store(Outcome::Done);
        else
            m_outcome.store(Outcome::Failed);
        return 0;
    }
    FileDataRecord& file = m_files[m_index];
    if (!m_begun)
        return BeginFile();
    // A file of no bytes never passes this test: it goes from InitUpload straight to
    // CompleteUpload.
    if (UploadOffset(m_state, file.Size) < file.Size)
        return SendNextChunk(file);
    return CompleteFile(file);
}

int CQPL_FileUploaderThread::BeginFile()
{
    const int result = GetQPLClient()->InitUpload(m_files[m_index], m_state);
    if (result != 0) {
        DebugMessage("InitUpload of %s returned error %d\n", ToUtf8(m_files[m_index].FileName.c_str()).c_str(), result);
        m_outcome.store(Outcome::Failed);
        return 0;
    }
    m_begun = 1;
    m_attempts = 0;
    return 1;
}

int CQPL_FileUploaderThread::SendNextChunk(FileDataRecord& file)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!m_poster) {
        // The user's login goes only to the service's own origin; elsewhere the token alone
        // names the upload.
        const QPLLoginCredentials login = client->TransferCredentials(m_state.UploadURL, true);
        auto poster = std::make_unique<CHttpPoster>(client->UserAgent(), m_state.UploadURL, login.LoginID, login.Password);
        // m_finished is read under the same lock that FinishBeforeDestruction takes after setting
        // it. Either that thread finds the new poster and aborts it, or the flag is seen here; no
        // chunk slips between the two.
        std::lock_guard<std::mutex> hold(m_posterLock);
        m_poster = std::move(poster);
        if (m_finished)
            m_poster->Abort();
    }
    const uint32_t offset = UploadOffset(m_state, file.Size);
    const uint32_t length = NextChunkLength(m_state, file.Size);
    const unsigned char* data = file.GetData();
    const std::u16string md5 = FileDataRecord::Md5Hex(data + offset, length);
    const std::u16string headers = FormatChunkHeaders(client->UserAgent(), offset, length, file.Size,
                                                      m_state.UploadToken, md5);
    std::u16string replyText;
    // Posted without m_posterLock, since an abort needs that lock while the transfer is still
    // running.
    const uint32_t status = m_poster->PostBytes(headers, data + offset, length, replyText);
    if (status != 0) {
        DebugMessage("The chunk at %u of %s was not delivered (error 0x%08X).\n", offset,
                     ToUtf8(file.FileName.c_str()).c_str(), status);
        DropPoster();
        return RetryLater();
    }
    const ChunkReply reply = ReadChunkReply(replyText);
    if (!reply.accepted) {
        if (reply.hasMessage)
            DebugMessage("\n%s\n", ToUtf8(reply.message.c_str()).c_str());
        DropPoster();
        return RetryLater();
    }
    // Moves on only after an accepted reply, so a retry works out its offset from the same state
    // and sends the same bytes again.
    m_state.BytesReceived = offset + length;
    m_attempts = 0;
    return 1;
}

int CQPL_FileUploaderThread::RetryLater()
{
    const RetryPolicy policy = GetRetryPolicy();
    if (++m_attempts >= policy.maxAttempts) {
        DebugMessage("The upload of %s is given up after %u attempts at one chunk.\n",
                     ToUtf8(m_files[m_index].FileName.c_str()).c_str(), m_attempts);
        m_outcome.store(Outcome::Failed);
        return 0;
    }
    // The first failure waits firstDelayMs and each later one doubles it. With the default policy
    // the waits are 200, 400, 800, 1600 and 3200 ms, and the sixth failure gives up. The 64-bit
    // type keeps the doubling from wrapping when maxDelayMs is near the 32-bit limit.
    uint64_t delay = policy.firstDelayMs;
    for (uint32_t i = 1; i < m_attempts && delay < policy.maxDelayMs; ++i)
        delay *= 2;
    if (delay > policy.maxDelayMs)
        delay = policy.maxDelayMs;
    // A stop request ends the wait; the loop then ends the thread.
    isStopEventSignaled(static_cast<unsigned long>(delay));
    return 1;
}

int CQPL_FileUploaderThread::CompleteFile(FileDataRecord& file)
{
    DropPoster();
    const int result = GetQPLClient()->CompleteUpload(file, m_state);
    if (result == 0) {
        m_completed = 1;
        OnFileUploaded(file);
    } else {
        DebugMessage("CompleteUpload of %s returned error %d\n", ToUtf8(file.FileName.c_str()).c_str(), result);
        // Zero from the hook skips this file and goes on with the next. Otherwise m_completed
        // stays 0, and the destructor cancels the upload.
        if (OnCompleteUploadFailed(file) != 0) {
            m_outcome.store(Outcome::Failed);
            return 0;
        }
    }
    return Advance();
}

int CQPL_FileUploaderThread::Advance()
{
    ++m_index;
    m_begun = 0;
    m_completed = 0;
    m_attempts = 0;
    m_state.Reset();
    if (m_index < m_files.size())
        return 1;
    // The index past the list marks the work as finished for the destructor.
    m_completed = 1;
    OnAllFilesUploaded();
    // Set after the hook has returned, so whoever polls GetOutcome and sees Done can rely on the
    // hook's results.
    m_outcome.store(Outcome::Done);
    return 0;
}

void CQPL_FileUploaderThread::DropPoster()
{
    // Declared outside the inner block so that the poster is destroyed after the lock is released.
    // An abort from the other thread finds either a live poster or none.
    std::unique_ptr<CHttpPoster> old;
    {
        std::lock_guard<std::mutex> hold(m_posterLock);
        old = std::move(m_poster);
    }
}
