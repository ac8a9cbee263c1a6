// The background worker that deletes old files (the request dumps) from given folders, one per step.
#pragma once

#include "client/core/CThreadHelper.h"
#include "engine/foundation/BxChar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FileIndex;

// Lists the files matching its folder-and-mask pairs once (subfolders included), then considers
// one file per step and deletes it when it is older than the maximum age in days (0: any age).
// Only regular files that really lie inside one of the given folders are deleted: a symbolic
// link is never followed out of a folder, and a link itself is left alone.
class CDirectoryCleanerThread : public CThreadHelper {
public:
    CDirectoryCleanerThread();
    ~CDirectoryCleanerThread() override;

    // Adds a pair when both texts are non-empty; call before Resume.
    void AddFolderAndMask(const BXCHAR* folder, const BXCHAR* mask);
    // Days a file is kept (1 at construction); call before Resume.
    void SetMaximumAge(uint32_t days) { m_maximumAge = days; }
    uint32_t GetMaximumAge() const { return m_maximumAge; }

    int DoWork(uint32_t elapsed) override;

    // The state of the run, for its owner once the thread has ended.
    bool IsListed() const { return m_listed; }
    uint32_t GetFileCount() const { return m_length; }
    uint32_t GetPosition() const { return m_position; }

private:
    void BuildList();
    void Consider(const BXString& path);

    uint32_t m_maximumAge = 1;
    std::unique_ptr<FileIndex> m_index;
    std::vector<BXString> m_files;
    uint32_t m_position = 0;
    uint32_t m_length = 0;
    std::vector<BXString> m_folders;
    std::vector<BXString> m_masks;
    std::vector<std::string> m_roots;   // the folders' real locations, with a trailing '/'
    bool m_listed = false;
};
