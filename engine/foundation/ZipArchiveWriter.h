// The small ZIP writer of crash reports, on minizip: files deflated into a new archive.
#pragma once

#include "engine/foundation/BxChar.h"
#include "engine/foundation/RecursiveLock.h"

// One archive open at a time; every operation runs under the writer's lock. The destructor
// closes the archive.
class ZipArchiveWriter {
public:
    // Opens (creates) the archive at once; an empty or null path leaves it closed.
    explicit ZipArchiveWriter(const BXCHAR* archivePath);
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter&) = delete;
    ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

    // Closes an open archive, then creates a new one at the path (replacing a file there).
    // False, and closed, for an empty path or when the archive cannot be created.
    bool Open(const BXCHAR* archivePath);
    // Adds the whole file, deflated at the default level, dated with the file's local
    // last-write time. The entry is named nameInArchive (at most 259 characters) or, when that
    // is null or empty, the file's name without its folder. False when no archive is open, the
    // path is empty or the entry cannot be opened; a file that cannot be read gives an empty
    // entry (and true).
    bool AddFile(const BXCHAR* filePath, const BXCHAR* nameInArchive);
    // Closes the archive (also done by the destructor).
    void Close();

    bool IsOpen() const { return m_zip != nullptr; }
    const BXString& GetPath() const { return m_path; }

private:
    void CloseLocked();

    BXString m_path;
    void* m_zip = nullptr;        // minizip's zipFile
    RecursiveLock m_lock;
};
