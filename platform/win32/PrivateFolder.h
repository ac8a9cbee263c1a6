// Internal to this layer: the per-user private folder that holds lock files (named mutexes,
// profile and registry rewrites).
#pragma once

#include <string>

namespace bx::win32 {

// $XDG_RUNTIME_DIR/ballotrix when the runtime folder is usable, else /tmp/ballotrix-<uid>;
// created with mode 0700 and checked to be a real folder owned by this user and closed to
// others. Empty when no such folder can be had.
const std::string& PrivateLockFolder();

// A lock file path in that folder for a key of any bytes: "<prefix>-<readable part>-<hash>".
// Empty when there is no private folder.
std::string LockFilePath(const char* prefix, const std::string& key);

// Opens (creating) a lock file and takes flock() in the given mode (LOCK_SH/LOCK_EX, maybe
// LOCK_NB). Returns the descriptor, or -1 (errno set).
int OpenLockFile(const std::string& path, int operation);

// An exclusive flock held for a scope (blocking); holds nothing when the path is empty.
// With `removeAfter` the lock file is deleted on release, so that per-file locks do not pile
// up; a waiter that then finds its lock on a deleted file takes the lock again on the new one.
class ScopedFileLock {
public:
    explicit ScopedFileLock(const std::string& path, bool removeAfter = false);
    ~ScopedFileLock();
    ScopedFileLock(const ScopedFileLock&) = delete;
    ScopedFileLock& operator=(const ScopedFileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string removePath_;
};

} // namespace bx::win32
