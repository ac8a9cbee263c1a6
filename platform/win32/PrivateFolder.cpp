// The per-user private folder for lock files, and flock helpers.
#include "platform/win32/PrivateFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bx::win32 {

namespace {

// Creates the folder if needed, then accepts it only after inspecting what is really there, since
// EEXIST says nothing of owner or kind. lstat makes a symbolic link fail the folder test, and mode
// 0750 fails because 0750 & 0077 is 0050.
bool MakePrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        // The parent may be missing (a fresh runtime folder): make it, privately, too.
        auto slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0) return false;
        if (!MakePrivateFolder(path.substr(0, slash))) return false;
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return false;
    // A folder someone else made, or one that others can enter, is not ours to trust.
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 0077) == 0;
}

// Processes exclude each other only if they arrive at the same folder, so the order of the
// candidates and their names are part of the locking.
std::string ChooseFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        std::string base = runtime;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        if (MakePrivateFolder(base)) {
            std::string folder = base + "/ballotrix";
            if (MakePrivateFolder(folder)) return folder;
        }
    }
    std::string folder = "/tmp/ballotrix-" + std::to_string(getuid());
    if (MakePrivateFolder(folder)) return folder;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        std::string cache = std::string(home) + "/.cache/ballotrix-locks";
        if (MakePrivateFolder(cache)) return cache;
    }
    std::fprintf(stderr, "platform/win32: no private folder for lock files\n");
    return std::string();
}

} // namespace

// The choice is made once, on first use; a failure is kept as well, and later changes to the
// environment have no effect.
const std::string& PrivateLockFolder()
{
    static const std::string folder = ChooseFolder();
    return folder;
}

std::string LockFilePath(const char* prefix, const std::string& key)
{
    const std::string& folder = PrivateLockFolder();
    if (folder.empty()) return std::string();
    // The hash covers the whole key, while the readable part is cut at 80 characters and replaces
    // other bytes: "a/b" and "a_b" look alike there and differ in the hash.
    uint64_t hash = 14695981039346656037ull;   // FNV-1a over every byte of the key
    std::string readable;
    for (unsigned char c : key) {
        hash = (hash ^ c) * 1099511628211ull;
        if (readable.size() < 80) {
            bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == '.';
            readable += plain ? static_cast<char>(c) : '_';
        }
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return folder + "/" + prefix + "-" + readable + "-" + hex;
}

int OpenLockFile(const std::string& path, int operation)
{
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    // O_CLOEXEC matters here: flock belongs to the open file, so a program started with an
    // inherited descriptor would keep the lock after this one closes it.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    while (flock(fd, operation) != 0) {
        if (errno == EINTR) continue;
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

ScopedFileLock::ScopedFileLock(const std::string& path, bool removeAfter)
{
    if (path.empty()) return;
    // A waiter may get the lock on a file its holder has just unlinked, while a third process
    // locks a new file at the same path. Comparing inode and device of the descriptor with those
    // of the path detects this. After 1000 failed rounds nothing is held.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fd_ = OpenLockFile(path, LOCK_EX);
        if (fd_ < 0 || !removeAfter) return;
        struct stat held, current;
        if (fstat(fd_, &held) == 0 && stat(path.c_str(), &current) == 0 && held.st_ino == current.st_ino &&
            held.st_dev == current.st_dev) {
            removePath_ = path;
            return;
        }
        close(fd_);   // the previous holder removed this file: lock the new one
        fd_ = -1;
    }
}

ScopedFileLock::~ScopedFileLock()
{
    if (fd_ < 0) return;
    // Unlinks while the lock is still held; after the close, another holder could own the file and
    // lose it.
    if (!removePath_.empty()) unlink(removePath_.c_str());
    close(fd_);   // closing releases the lock
}

} // namespace bx::win32
