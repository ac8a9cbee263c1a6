// Attributes, copy/move/delete, folders, the current folder, path queries, environment and
// disk space.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/win32/CodePage.h"
#include "platform/win32/Errors.h"
#include "platform/win32/FileObject.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Time.h"

using namespace bx::win32;

namespace {

// Carries out Windows file, folder, path, environment and disk calls with POSIX ones. Calls that
// touch an existing entry first turn the caller's path into a native one with ResolveExisting,
// then make the system call and translate its errno into the thread's last error. errno has to be
// read before another system call can overwrite it. CopyFileA and moves between file systems share
// CopyContents, and wide forms convert to UTF-8 and call the narrow ones. Most text results leave
// through CopyOut, which sets the meaning of the returned length.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat x, y;
    return lstat(a.c_str(), &x) == 0 && lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// Purely textual: "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives an empty string, which
// callers read as the current folder.
std::string FolderOf(const std::string& native)
{
    size_t slash = native.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? "/" : native.substr(0, slash);
}

// The target path of a move: the create form, except that a move onto the same file under
// another letter case renames it to the given case.
std::string MoveTarget(const std::string& source, const char* to, bool& targetExists)
{
    std::string target;
    bx::path::ResolveForCreate(to, target);
    // access follows symbolic links and so fails on a dangling one. Comparing the target with
    // itself succeeds whenever lstat does, which makes such a link count as existing.
    targetExists = access(target.c_str(), F_OK) == 0 || SameFile(target, target);
    if (targetExists && SameFile(source, target)) {
        // ResolveForCreate may have settled on the existing spelling, so the last component is
        // taken again from the caller's text: moving "/d/a.txt" to "/d/A.TXT" must end in "A.TXT".
        std::string given = LastComponent(bx::path::ToNative(to));
        std::string folder = FolderOf(target);
        target = folder.empty() ? given : (folder == "/" ? "/" + given : folder + "/" + given);
        // The entry found is the source itself, so the caller must not refuse the move as a
        // collision or treat it as a replace.
        targetExists = false;
    }
    return target;
}

// Copies the bytes, the permission bits and the times. The error is handed back through the
// parameter, not stored for the thread, and is written only on failure. Callers must rule out that
// both paths are the same file, because opening the target truncates it.
bool CopyContents(const std::string& from, const std::string& to, bool failIfExists, DWORD& error)
{
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = Win32ErrorFromErrno(errno);
        return false;
    }
    struct stat info;
    fstat(in, &info);
    // Opening a folder read-only succeeds on POSIX, so it has to be refused here, before the
    // target is created.
    if (S_ISDIR(info.st_mode)) {
        close(in);
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    // O_EXCL lets the kernel do the existence test and the creation in one step. The mask drops
    // the set-id and sticky bits, and the mode counts only when the file is new, after the umask.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0), info.st_mode & 0777);
    if (out < 0) {
        // The general table turns EEXIST into ERROR_ALREADY_EXISTS, but a copy reports
        // ERROR_FILE_EXISTS.
        error = errno == EEXIST ? ERROR_FILE_EXISTS : Win32ErrorFromErrno(errno);
        close(in);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Zero is the end of the file and a negative count is a read error; an interrupted
            // read was already retried above.
            ok = n == 0;
            break;
        }
        // write may take less than it was given. If 65536 bytes were read and 4096 written, the
        // next round writes the other 61440 from offset 4096.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    // errno still belongs to the failed read or write here; futimens and close below could replace
    // it.
    if (!ok) error = Win32ErrorFromErrno(errno);
    // Windows' copy keeps the last-write time.
    timespec times[2] = {info.st_atim, info.st_mtim};
    // Has to follow the last write, since each write moves the modification time to now.
    futimens(out, times);
    // Some file systems report a delayed write error only at close, so its result decides too,
    // unless an earlier error is already recorded.
    if (close(out) != 0 && ok) {
        ok = false;
        error = Win32ErrorFromErrno(errno);
    }
    close(in);
    // A failed copy must not leave a half-written target that looks complete.
    if (!ok) unlink(to.c_str());
    return ok;
}

} // namespace

// Null and empty paths both give ERROR_PATH_NOT_FOUND, unlike most functions here, which answer
// null with ERROR_INVALID_PARAMETER.
DWORD GetFileAttributesA(LPCSTR path)
{
    std::string resolved;
    if (!path || !path[0] || !bx::path::ResolveExisting(path, resolved)) {
        SetLastError(path && path[0] ? NotFoundError(path) : ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat info;
    // stat describes what a symbolic link points to. When that is gone, lstat describes the link
    // itself, so a dangling link still has attributes.
    if (stat(resolved.c_str(), &info) != 0 && lstat(resolved.c_str(), &info) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(LastComponent(resolved).c_str(), info);
}

DWORD GetFileAttributesW(LPCWSTR path)
{
    std::string narrow = Utf16ToUtf8(path);
    return GetFileAttributesA(path ? narrow.c_str() : nullptr);
}

BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID information)
{
    if (level != GetFileExInfoStandard || !information) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string resolved;
    if (!path || !bx::path::ResolveExisting(path, resolved)) {
        SetLastError(path ? NotFoundError(path) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat info;
    if (stat(resolved.c_str(), &info) != 0 && lstat(resolved.c_str(), &info) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
    data->dwFileAttributes = AttributesOf(LastComponent(resolved).c_str(), info);
    data->ftCreationTime = FileTimeFromUnix(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    data->ftLastAccessTime = FileTimeFromUnix(info.st_atim.tv_sec, info.st_atim.tv_nsec);
    data->ftLastWriteTime = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    // Folders report size 0 rather than the size of their directory data. The size is split into
    // two halves: 5 GiB is 0x140000000, so high is 1 and low is 0x40000000.
    uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    return TRUE;
}

// Only FILE_ATTRIBUTE_READONLY has an effect; other bits are accepted and ignored.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes)
{
    std::string resolved;
    if (!path || !bx::path::ResolveExisting(path, resolved)) {
        SetLastError(path ? NotFoundError(path) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat info;
    if (stat(resolved.c_str(), &info) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    mode_t mode = info.st_mode & 07777;
    // Read-only removes write permission for everybody, while clearing it gives write back to the
    // owner alone: 0664 becomes 0444 and then 0644, not 0664 again.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    if (chmod(resolved.c_str(), mode) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path)
{
    std::string resolved;
    if (!path || !bx::path::ResolveExisting(path, resolved)) {
        SetLastError(path ? NotFoundError(path) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat info;
    // lstat looks at the entry itself, so a symbolic link to a folder is unlinked like a file and
    // only a real folder is refused.
    if (lstat(resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(resolved.c_str()) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path)
{
    std::string narrow = Utf16ToUtf8(path);
    // Null has to stay null, because DeleteFileA answers it with ERROR_INVALID_PARAMETER while an
    // empty string goes on to path resolution.
    return DeleteFileA(path ? narrow.c_str() : nullptr);
}

// Tries an atomic rename first and copies only when the two paths lie on different file systems
// and the flags allow it. The checks before the rename choose the error code; the rename itself
// settles what happens if the target changes in between.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags)
{
    std::string source;
    if (!from || !to || !bx::path::ResolveExisting(from, source)) {
        SetLastError(from && to ? NotFoundError(from) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string targetFolder, nativeTo = bx::path::ToNative(to);
    std::string folder = FolderOf(nativeTo);
    // A missing target folder is reported before the target is resolved. An empty folder means a
    // bare name in the current folder, which needs no check.
    if (!folder.empty() && !bx::path::ResolveExisting(folder.c_str(), targetFolder)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    bool targetExists = false;
    std::string target = MoveTarget(source, to, targetExists);
    if (targetExists && !(flags & MOVEFILE_REPLACE_EXISTING)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // A replace never puts a folder in place of a file or the other way round.
    struct stat sourceInfo, targetInfo;
    lstat(source.c_str(), &sourceInfo);
    // One folder on either side is enough to refuse, so a folder over an empty folder, which
    // rename would accept, is refused too.
    if (targetExists && lstat(target.c_str(), &targetInfo) == 0 && (S_ISDIR(targetInfo.st_mode) || S_ISDIR(sourceInfo.st_mode))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // RENAME_NOREPLACE makes the kernel fail with EEXIST if a target appeared after the check
    // above, where a plain rename would silently overwrite it.
    int result = targetExists ? rename(source.c_str(), target.c_str())
                              : renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    // File systems without support for the flag answer EINVAL. The plain rename then relies on the
    // earlier check alone.
    if (result != 0 && errno == EINVAL && !targetExists) result = rename(source.c_str(), target.c_str());
    if (result == 0) return TRUE;
    if (errno == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // EXDEV means that the paths are on different file systems. CopyContents handles a single
    // file, so folders fall through to the error below.
    if (errno == EXDEV && !S_ISDIR(sourceInfo.st_mode) && (flags & MOVEFILE_COPY_ALLOWED)) {
        DWORD error = ERROR_SUCCESS;
        // Without the replace flag the copy opens the target exclusively, which keeps the
        // no-overwrite rule on this path as well.
        if (!CopyContents(source, target, !(flags & MOVEFILE_REPLACE_EXISTING), error)) {
            SetLastError(error);
            return FALSE;
        }
        // Only after the copy has fully succeeded, so a failed move still leaves the source in
        // place.
        unlink(source.c_str());
        return TRUE;
    }
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to)
{
    // MoveFile moves files across file systems by copying; folders only within one.
    return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists)
{
    std::string source, target;
    if (!from || !to || !bx::path::ResolveExisting(from, source)) {
        SetLastError(from && to ? NotFoundError(from) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!bx::path::ResolveForCreate(to, target)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Must come before CopyContents, whose O_TRUNC would empty the file before its first byte was
    // read. Comparing device and inode also catches two hard links to one file.
    if (SameFile(source, target)) {
        SetLastError(ERROR_SHARING_VIOLATION);   // Windows cannot copy a file onto itself either
        return FALSE;
    }
    DWORD error = ERROR_SUCCESS;
    if (!CopyContents(source, target, failIfExists != FALSE, error)) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES)
{
    std::string resolved;
    if (!path || !path[0]) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Any existing entry counts, file or folder. The lookup runs before ResolveForCreate so that
    // this case gets its own error.
    if (bx::path::ResolveExisting(path, resolved)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (!bx::path::ResolveForCreate(path, resolved)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(resolved.c_str(), 0777) != 0) {
        // EEXIST is still possible when something else creates the entry after the lookup. ENOENT
        // means a missing parent here, whereas the general table would say ERROR_FILE_NOT_FOUND.
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes)
{
    std::string narrow = Utf16ToUtf8(path);
    return CreateDirectoryA(path ? narrow.c_str() : nullptr, attributes);
}

BOOL RemoveDirectoryA(LPCSTR path)
{
    std::string resolved;
    if (!path || !bx::path::ResolveExisting(path, resolved)) {
        SetLastError(path ? NotFoundError(path) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (rmdir(resolved.c_str()) != 0) {
        // POSIX lets rmdir report a folder with entries as either ENOTEMPTY or EEXIST, so both
        // become ERROR_DIR_NOT_EMPTY. Calling it on a file gives ERROR_DIRECTORY.
        SetLastError(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY
                     : errno == ENOTDIR                    ? ERROR_DIRECTORY
                                                           : Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer)
{
    std::vector<char> cwd(4096);
    // ERANGE means only that the buffer is too small, so it doubles, 4096 to 8192 and so on, until
    // the path fits. Other errors end the call.
    while (!getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE) {
            SetLastError(Win32ErrorFromErrno(errno));
            return 0;
        }
        cwd.resize(cwd.size() * 2);
    }
    return CopyOut(cwd.data(), buffer, bufferLength);
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    std::string resolved;
    if (!path || !bx::path::ResolveExisting(path, resolved)) {
        SetLastError(path ? NotFoundError(path) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The current folder belongs to the whole process, so this changes how relative paths resolve
    // in every thread.
    if (chdir(resolved.c_str()) != 0) {
        SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// Works on the text alone, so the path need not exist and symbolic links are not followed. In
// "/a/b/../c.txt" the ".." removes "b", which gives "/a/c.txt" with filePart at "c.txt".
DWORD GetFullPathNameA(LPCSTR path, DWORD bufferLength, LPSTR buffer, LPSTR* filePart)
{
    if (!path || !path[0]) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string native = bx::path::ToNative(path);
    if (native[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) {
            SetLastError(Win32ErrorFromErrno(errno));
            return 0;
        }
        native = std::string(cwd) + "/" + native;
    }
    const bool trailing = native.back() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < native.size()) {
        size_t slash = native.find('/', start);
        if (slash == std::string::npos) slash = native.size();
        std::string part = native.substr(start, slash - start);
        if (part == "..") {
            // A ".." at the root has nothing to remove and is dropped, so "/../a" becomes "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string full;
    for (const auto& part : parts) full += "/" + part;
    // A closing slash of the input is kept, and a path with no parts left becomes "/" instead of
    // an empty string.
    if (full.empty() || trailing) full += "/";
    DWORD result = CopyOut(full, buffer, bufferLength);
    // A result below the buffer length means that the text was copied. For 5 characters, a buffer
    // of 6 returns 5, while a buffer of 5 returns 6 and holds nothing to point into.
    if (filePart && buffer && result < bufferLength) {
        size_t slash = full.rfind('/');
        *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
    }
    return result;
}

DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD bufferLength)
{
    std::string resolved;
    if (!shortPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!bx::path::ResolveExisting(shortPath, resolved)) {
        SetLastError(NotFoundError(shortPath));
        return 0;
    }
    return CopyOut(resolved, longPath, bufferLength);
}

DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD bufferLength)
{
    // No separate short names exist here, so the caller gets the same resolved path as from the
    // long form.
    return GetLongPathNameA(longPath, shortPath, bufferLength);
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer)
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, which also keeps back() below valid. The folder is not
    // checked for existence.
    std::string folder = tmp && tmp[0] ? tmp : "/tmp";
    if (folder.back() != '/') folder += '/';
    return CopyOut(folder, buffer, bufferLength);
}

// With a non-zero low half of unique, only the name is built, without looking at the disk.
// Otherwise numbers are tried until a new empty file can be created. Prefix "report" and unique
// 0x1A2B give "rep1A2B.tmp".
UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR tempFileName)
{
    std::string resolved;
    if (!folder || !tempFileName || !bx::path::ResolveExisting(folder, resolved)) {
        SetLastError(folder && tempFileName ? ERROR_DIRECTORY : ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string start = prefix ? std::string(prefix).substr(0, 3) : std::string();
    if (resolved.back() != '/') resolved += '/';
    UINT number = unique & 0xFFFF;
    const bool create = number == 0;
    // Process id and tick count only spread the starting points; the exclusive open below is what
    // makes the name unique.
    if (create) number = (static_cast<UINT>(getpid()) ^ GetTickCount()) & 0xFFFF;
    for (UINT attempt = 0; attempt < 0x10000; ++attempt) {
        // Zero is never used as a number, since a return value of 0 means failure. It can come
        // from the mix above or from wrapping past 0xFFFF.
        if (number == 0) number = 1;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number);
        std::string name = resolved + start + hex + ".tmp";
        // The caller passes no buffer size; by the Windows contract it holds MAX_PATH characters,
        // so the name and its terminator must fit in that.
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        if (!create) {
            std::strcpy(tempFileName, name.c_str());
            return number;
        }
        // O_EXCL claims the name in the same step that tests it. The file stays behind, empty, so
        // that a later call cannot pick the same name.
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            std::strcpy(tempFileName, name.c_str());
            return number;
        }
        if (errno != EEXIST) {
            SetLastError(Win32ErrorFromErrno(errno));
            return 0;
        }
        number = (number + 1) & 0xFFFF;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

BOOL PathFileExistsA(LPCSTR path)
{
    std::string resolved;
    return path && path[0] && bx::path::ResolveExisting(path, resolved) ? TRUE : FALSE;
}

BOOL PathIsDirectoryA(LPCSTR path)
{
    DWORD attributes = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be
    // excluded first or a missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}

BOOL PathIsRelativeA(LPCSTR path)
{
    if (!path || !path[0]) return TRUE;
    if (path[0] == '/' || path[0] == '\\') return FALSE;
    // A drive letter and colon are enough, so "C:data" counts as not relative even without a
    // slash.
    if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':') return FALSE;
    return TRUE;
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size)
{
    const char* value = name ? std::getenv(name) : nullptr;
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // A variable that is set but empty also gives 0 when the buffer has room for the terminator,
    // so a 0 alone does not mean that it is absent.
    return CopyOut(value, buffer, size);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value)
{
    if (!name || !name[0] || std::strchr(name, '=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null value removes the variable, while an empty string keeps it with an empty value.
    int result = value ? setenv(name, value, 1) : unsetenv(name);
    if (result != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL GetDiskFreeSpaceExA(LPCSTR folder, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total, PULARGE_INTEGER totalFree)
{
    // A null or empty folder asks about the file system of the current folder.
    std::string resolved = ".";
    if (folder && folder[0] && !bx::path::ResolveExisting(folder, resolved)) {
        SetLastError(NotFoundError(folder));
        return FALSE;
    }
    struct statvfs info;
    if (statvfs(resolved.c_str(), &info) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    // Block counts are in units of f_frsize and are widened before multiplying. f_bavail leaves
    // out blocks reserved for privileged users, while f_bfree below includes them, so the caller's
    // figure can be the smaller one.
    if (freeToCaller) freeToCaller->QuadPart = static_cast<ULONGLONG>(info.f_bavail) * info.f_frsize;
    if (total) total->QuadPart = static_cast<ULONGLONG>(info.f_blocks) * info.f_frsize;
    if (totalFree) totalFree->QuadPart = static_cast<ULONGLONG>(info.f_bfree) * info.f_frsize;
    return TRUE;
}
