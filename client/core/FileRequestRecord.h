// The library's record of one download: the address, where the result goes (a file in a
// folder, or memory), the progress callback and the bytes received into memory.
#pragma once

#include <cstdint>
#include <string>

#include "client/api/Norvask.h"
#include "client/core/CHttpPoster.h"

class FileRequestRecord {
public:
    std::u16string URL;
    std::u16string Folder;
    // The file the download writes; with an empty folder or destination the download stays
    // in memory instead.
    std::u16string Destination;
    int32_t FirstFlag = 1;        // carried from the request, not read by the download
    int32_t SecondFlag = 1;       // the request's Reserved (0 becomes 1)
    int32_t Number = 0;           // the request's Reserved2
    HttpProgressCallback ProgressCallback = &DefaultProgress;

    FileRequestRecord() = default;
    ~FileRequestRecord();
    // Owns a block of the transport's pool.
    FileRequestRecord(const FileRequestRecord&) = delete;
    FileRequestRecord& operator=(const FileRequestRecord&) = delete;

    // Empty texts, no data, both flags 1, the number 0, the default progress reporter.
    void Reset();
    // From the caller's request (null changes nothing); texts only when not null and not
    // empty. A folder without a file name receives the last element of the URL reduced to a
    // safe name (no separators, not "." or ".."); without a folder the download stays in
    // memory. The request's callback replaces the reporter, also when it is null.
    void FromRequest(const _QPL_FileRequestExW* request);
    // "" changes nothing. A name without a folder part goes into Folder (joined with a
    // backslash); a name with one is used as given.
    void SetDestination(const std::u16string& name);
    bool WritesToFile() const { return !Folder.empty() && !Destination.empty(); }

    // Takes a block of the transport's pool (DownloadToMemory's) as the bytes held,
    // releasing earlier ones.
    void AdoptData(void* block, uint32_t length);
    // The bytes held, or, when none are held and the download went to a file, that file read
    // into a new block; the block then belongs to the caller, who frees it with
    // CHttpPoster::FreeDownloadedBlock (QPLFreeDownloadedBlock). Null (size 0) when there is none.
    void* GetData(uint32_t* size);
    uint32_t GetDataSize() const { return m_dataSize; }

    // The last element of a URL as a file name that stays inside a folder: the text after the
    // last '/' or '\' with ':' and control characters as '_'; "" when that is empty, "." or "..".
    static std::u16string SafeNameFromURL(const std::u16string& url);
    // Writes "%lu out of %lu bytes (%lu %% complete)\n" to the debugger output (just the
    // bytes received when the expected length is unknown); returns 1.
    static int DefaultProgress(uint32_t received, uint32_t expected, double fraction, int reserved);
    // The reporter's line, for tests and the log.
    static std::u16string ProgressLine(uint32_t received, uint32_t expected);

private:
    void FreeData();

    void* m_data = nullptr;   // a block of the transport's pool
    uint32_t m_dataSize = 0;
};
