// CreateFileA and the operations on file handles.
#include "platform/win32/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/CodePage.h"
#include "platform/win32/Errors.h"
#include "platform/win32/FileObject.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Time.h"

namespace bx::win32 {

// Runs when the last shared reference goes, so a call still holding the object from LookupFile
// delays both steps. Descriptors marked as not owned, such as those StandardHandle wraps, are left
// open.
FileObject::~FileObject()
{
    if (fd >= 0 && ownsFd) close(fd);
    // The descriptor is already closed here; the name to remove is the resolved path that
    // CreateFileA stored. Objects without a path remove nothing.
    if (deleteOnClose && !path.empty()) unlink(path.c_str());
}

// Builds the Windows attribute bits from one stat result. Exactly one of the three type bits is
// set first, then the name and the mode add theirs: a regular file ".profile" with mode 0444 gives
// ARCHIVE, HIDDEN and READONLY, 0x23. A null name skips the hidden test.
DWORD AttributesOf(const char* name, const struct stat& info)
{
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(info.st_mode))
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    else
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    // "." and ".." start with a dot but are folder links, not hidden names.
    if (name && name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // Only the owner's write bit counts; group and other permissions are ignored.
    if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Trailing slashes are dropped first, so "/a/b//" gives "b". The root keeps its single slash
// through the trimming and therefore gives an empty string.
std::string LastComponent(const std::string& native)
{
    std::string trimmed = native;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Windows tells a missing file from a missing folder, while ENOENT covers both. The parent folder
// is looked up to decide: for "/data/x/y.txt" the answer is ERROR_FILE_NOT_FOUND if "/data/x"
// exists and ERROR_PATH_NOT_FOUND if not.
DWORD NotFoundError(const char* path)
{
    std::string native = bx::path::ToNative(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    size_t slash = native.rfind('/');
    // Without a slash the parent is the current folder, so only the file can be missing.
    if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
    // A slash at index 0 means the parent is the root; cutting there would leave an empty folder
    // name.
    std::string folder = slash == 0 ? "/" : native.substr(0, slash), resolved;
    return bx::path::ResolveExisting(folder.c_str(), resolved) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// The two results can be told apart by comparing them with size. For "/tmp", a size of 4 copies
// nothing and returns 5, terminator included; a size of 5 copies the text and returns 4. A null
// buffer just asks for the size.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size)
{
    if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

} // namespace bx::win32

using namespace bx::win32;

namespace {

// The returned shared pointer keeps the file object alive for the whole operation, even if another
// thread closes the handle meanwhile. Callers only need to return their failure value on null, as
// the last error is already set.
std::shared_ptr<FileObject> LookupFile(HANDLE handle)
{
    auto file = LookupHandleAs<FileObject>(handle, ObjectKind::File);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

HANDLE StandardHandle(int fd)
{
    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    // Closing this handle must not close the process's own descriptor 0, 1 or 2.
    file->ownsFd = false;
    return AddHandle(file);
}

} // namespace

// Works in stages: translate access and disposition to open flags, resolve the path regardless of
// case, check for a folder, open, then wrap the descriptor in a handle. Each failure sets the last
// error and returns INVALID_HANDLE_VALUE before a handle exists.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags, HANDLE)
{
    if (!path || !path[0]) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (flags & FILE_FLAG_OVERLAPPED) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    const bool read = (access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA)) != 0;
    const bool write = (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
    // Access 0, which Windows callers use to query a file, ends up as O_RDONLY because POSIX has
    // no mode without access.
    int openFlags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    bool mustExist = false;
    switch (disposition) {
    // O_EXCL makes the existence check and the creation one atomic step, so two callers cannot
    // both create the file.
    case CREATE_NEW: openFlags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: openFlags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: mustExist = true; break;
    case OPEN_ALWAYS: openFlags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
        // Truncating needs write access, so a read-only request is refused before the file is
        // touched.
        if (!write) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        openFlags |= O_TRUNC;
        mustExist = true;
        break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    if (flags & FILE_FLAG_WRITE_THROUGH) openFlags |= O_DSYNC;

    std::string resolved;
    // Dispositions that may create a file need a resolver that accepts a missing last component;
    // the others need the whole path to exist.
    bool found = mustExist ? bx::path::ResolveExisting(path, resolved) : bx::path::ResolveForCreate(path, resolved);
    if (!found) {
        SetLastError(mustExist ? NotFoundError(path) : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    struct stat info;
    // This must come before open, which may create the file and so hide whether it was there. The
    // answer also decides the last error on success.
    const bool existed = stat(resolved.c_str(), &info) == 0;
    if (existed && S_ISDIR(info.st_mode)) {
        if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || write) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        // Replaces the flags instead of adding to them: Linux refuses O_CREAT and O_TRUNC on a
        // folder.
        openFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    }
    // The mode matters only if open creates the file, and the umask reduces it further. A new
    // read-only file can still be written through this handle, since permissions are checked at
    // later opens.
    mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = open(resolved.c_str(), openFlags, mode);
    if (fd < 0) {
        int error = errno;
        // EEXIST comes from the O_EXCL of CREATE_NEW.
        if (error == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else if (error == ENOENT)
            SetLastError(NotFoundError(path));
        else
            SetLastError(Win32ErrorFromErrno(error));
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->path = resolved;
    file->deleteOnClose = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    HANDLE handle = AddHandle(file);
    // Set after the handle is added so that this value is the one the caller sees. OPEN_ALWAYS on
    // an existing file reports ERROR_ALREADY_EXISTS along with a valid handle; a newly created one
    // reports ERROR_SUCCESS.
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                          : ERROR_SUCCESS);
    return handle;
}

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes, DWORD disposition,
                   DWORD flags, HANDLE templateFile)
{
    // Converts the path and hands over to CreateFileA, so both forms share the same rules and
    // error codes.
    std::string narrow = Utf16ToUtf8(path);
    return CreateFileA(path ? narrow.c_str() : nullptr, access, share, attributes, disposition, flags, templateFile);
}

// Repeats read until the request is filled, the file ends, or a source that is not a regular file
// has delivered one chunk. If an error follows some successful reads, bytesRead still tells how
// much arrived.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    // Cleared first so that the early failures below report 0 bytes.
    if (bytesRead) *bytesRead = 0;
    if (overlapped) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    if (!buffer && bytesToRead) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    DWORD total = 0;
    while (total < bytesToRead) {
        ssize_t n = read(file->fd, static_cast<char*>(buffer) + total, bytesToRead - total);
        if (n < 0) {
            // A signal interrupted the call before any data moved, so the same read is tried
            // again.
            if (errno == EINTR) continue;
            if (bytesRead) *bytesRead = total;
            SetLastError(errno == EISDIR ? ERROR_INVALID_FUNCTION : Win32ErrorFromErrno(errno));
            return FALSE;
        }
        if (n == 0) break;   // end of file: success with fewer bytes
        total += static_cast<DWORD>(n);
        // Pipes and terminals return what they have, as Windows does for them.
        struct stat info;
        if (fstat(file->fd, &info) == 0 && !S_ISREG(info.st_mode)) break;
    }
    if (bytesRead) *bytesRead = total;
    return TRUE;
}

// A single write may take only part of the data, so the loop continues from the first unwritten
// byte until all of it is accepted. On an error bytesWritten holds the part already written.
BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    if (bytesWritten) *bytesWritten = 0;
    if (overlapped) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    if (!buffer && bytesToWrite) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    DWORD total = 0;
    while (total < bytesToWrite) {
        ssize_t n = write(file->fd, static_cast<const char*>(buffer) + total, bytesToWrite - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (bytesWritten) *bytesWritten = total;
            // The handle is valid by now, so EBADF means that its descriptor was not opened for
            // writing.
            SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno));
            return FALSE;
        }
        total += static_cast<DWORD>(n);
    }
    if (bytesWritten) *bytesWritten = total;
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod)
{
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR : moveMethod == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The target is worked out before moving, since lseek reports a negative one only as EINVAL.
    // In a 100-byte file, -100 from FILE_END lands on 0, while -101 gives -1 and
    // ERROR_NEGATIVE_SEEK with the position unchanged.
    off_t base = 0;
    if (whence == SEEK_CUR) base = lseek(file->fd, 0, SEEK_CUR);
    if (whence == SEEK_END) {
        struct stat info;
        base = fstat(file->fd, &info) == 0 ? info.st_size : 0;
    }
    if (base + distance.QuadPart < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return FALSE;
    }
    // A target past the end is allowed; the file grows only when something is written there or
    // SetEndOfFile is called.
    off_t position = lseek(file->fd, static_cast<off_t>(distance.QuadPart), whence);
    if (position < 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    if (newPosition) newPosition->QuadPart = position;
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD moveMethod)
{
    LARGE_INTEGER move, position;
    // With a high part, the two halves form one signed 64-bit distance: high 1 and low 0 move by
    // 4294967296. The low half goes through uint32_t so that its sign does not spill into the high
    // half. Without a high part, distance is itself signed, so -10 moves back ten bytes.
    if (distanceHigh)
        move.QuadPart = static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                              static_cast<uint32_t>(distance));
    else
        move.QuadPart = distance;
    if (!SetFilePointerEx(handle, move, &position, moveMethod)) return INVALID_SET_FILE_POINTER;
    if (distanceHigh) *distanceHigh = position.HighPart;
    SetLastError(ERROR_SUCCESS);   // a position whose low part is 0xFFFFFFFF is not an error
    return position.LowPart;
}

BOOL GetFileSizeEx(HANDLE handle, PLARGE_INTEGER size)
{
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    struct stat info;
    if (fstat(file->fd, &info) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    size->QuadPart = info.st_size;
    return TRUE;
}

// A 5 GiB file gives high 1 and low 0x40000000. A low half of 0xFFFFFFFF equals INVALID_FILE_SIZE,
// so the last error is cleared on success to let callers tell the two apart.
DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) return INVALID_FILE_SIZE;
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.HighPart);
    SetLastError(ERROR_SUCCESS);
    return size.LowPart;
}

BOOL SetEndOfFile(HANDLE handle)
{
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    // Seeking by 0 reads the current position, which becomes the new file size. The file is cut
    // there or, if the position lies past the end, extended with zero bytes.
    off_t position = lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->fd, position) != 0) {
        // ftruncate gives EINVAL or EBADF for a descriptor not open for writing, which Windows
        // callers expect as access denied.
        SetLastError(errno == EINVAL || errno == EBADF ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle)
{
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    // Pipes and terminals answer fsync with EINVAL because they have nothing to sync; that counts
    // as success.
    if (fsync(file->fd) != 0 && errno != EINVAL && errno != EROFS) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite)
{
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    struct stat info;
    if (fstat(file->fd, &info) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    // Linux keeps no creation time that every file system reports; the change time stands in.
    if (creation) *creation = FileTimeFromUnix(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    if (lastAccess) *lastAccess = FileTimeFromUnix(info.st_atim.tv_sec, info.st_atim.tv_nsec);
    if (lastWrite) *lastWrite = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    return TRUE;
}

// The creation time is accepted and ignored, as POSIX offers no call to set it.
BOOL SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite)
{
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    timespec times[2];
    // futimens fixes this order: access time first, write time second.
    const FILETIME* given[2] = {lastAccess, lastWrite};
    for (int i = 0; i < 2; ++i) {
        if (!given[i] || (given[i]->dwLowDateTime == 0 && given[i]->dwHighDateTime == 0)) {
            times[i].tv_sec = 0;
            // A null or all-zero time leaves that timestamp as it is.
            times[i].tv_nsec = UTIME_OMIT;
        } else {
            uint64_t units = (static_cast<uint64_t>(given[i]->dwHighDateTime) << 32) | given[i]->dwLowDateTime;
            times[i].tv_sec = UnixFromFileTime(*given[i]);
            // FILETIME counts 100-nanosecond units, so the remainder by 10000000 is the fraction
            // of a second: 1234567 units become 123456700 nanoseconds.
            times[i].tv_nsec = static_cast<long>((units % 10000000) * 100);
        }
    }
    if (futimens(file->fd, times) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// Classifies the descriptor by its mode, with folders counted as disk. FILE_TYPE_UNKNOWN covers a
// bad handle, a failed fstat and kinds without a match, such as block devices; only the bad handle
// sets the last error here.
DWORD GetFileType(HANDLE handle)
{
    auto file = LookupFile(handle);
    if (!file) return FILE_TYPE_UNKNOWN;
    struct stat info;
    if (fstat(file->fd, &info) != 0) return FILE_TYPE_UNKNOWN;
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return FILE_TYPE_DISK;
    if (S_ISCHR(info.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

HANDLE GetStdHandle(DWORD which)
{
    // Created together on the first call and kept, so repeated calls return the same handle
    // values. Initialization of local statics is thread-safe.
    static HANDLE input = StandardHandle(0), output = StandardHandle(1), error = StandardHandle(2);
    if (which == STD_INPUT_HANDLE) return input;
    if (which == STD_OUTPUT_HANDLE) return output;
    if (which == STD_ERROR_HANDLE) return error;
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
}
