// FindFirstFileA/FindNextFileA/FindClose with Windows' mask rules and a case-blind order.
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "platform/win32/Errors.h"
#include "platform/win32/FileObject.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Time.h"

using namespace bx::win32;

namespace {

// State of one search. FindFirstFileA fills it with every matching entry, already sorted, and
// FindNextFileA only steps through that snapshot, so files created or deleted later do not change
// the listing.
class FindObject : public KernelObject {
public:
    FindObject() : KernelObject(ObjectKind::Find) {}
    std::vector<WIN32_FIND_DATAA> entries;
    // Index of the entry the next FindNextFileA call returns.
    size_t next = 0;
    std::mutex lock;   // FindNextFileA from two threads on one handle stays safe
};

// '*' any run, '?' one character (or none at a '.' or at the end of the name), letter case
// ignored. Works on folded code points. Only the last '*' seen ever backtracks, which keeps
// the match linear in practice whatever the mask.
bool Glob(const std::u32string& name, size_t n, const std::u32string& mask, size_t m)
{
    // starMask is the mask position just after the last '*', and starName is where the text after
    // that '*' is currently tried. For name "abcb" and mask "*b", the 'b' at index 1 matches but
    // leaves "cb" over, so the start moves on until index 3 matches and both end together.
    size_t starMask = std::u32string::npos, starName = 0;
    for (;;) {
        if (m < mask.size()) {
            char32_t c = mask[m];
            if (c == U'*') {
                // A new '*' replaces the previous one as the point to return to, and at first
                // stands for an empty run.
                starMask = ++m;
                starName = n;
                continue;
            }
            if (c == U'?') {
                if (n < name.size() && name[n] != U'.') ++n;   // otherwise it matches nothing here
                ++m;
                continue;
            }
            if (n < name.size() && name[n] == c) {
                ++n;
                ++m;
                continue;
            }
        } else if (n == name.size()) {
            // Mask and name ran out together. A mask that ends early falls through to the retry
            // below.
            return true;
        }
        // Mismatch: let the last '*' take one more character, if there is one.
        if (starMask == std::u32string::npos || starName >= name.size()) return false;
        m = starMask;
        // The start moves one character forward on each retry and is checked against the name's
        // length, so the loop ends.
        n = ++starName;
    }
}

// Applies the Windows special cases around Glob. Both arguments must already be folded, since
// characters are compared exactly.
bool Matches(const std::u32string& name, std::u32string mask)
{
    // "*.*" accepts names without a dot as well, such as "README".
    if (mask == U"*" || mask == U"*.*") return true;
    const bool nameHasDot = name.find(U'.') != std::u32string::npos;
    if (mask.size() >= 2 && mask.back() == U'.' && mask != U"..") {
        // "*." and "name.": names without any extension.
        if (nameHasDot && !(mask == name + U".")) return false;
        // With the final dot removed the rest is an ordinary mask: "*." becomes "*", tried only on
        // names without a dot, and "a.b." still finds "a.b".
        mask.pop_back();
        return Glob(name, 0, mask, 0);
    }
    if (Glob(name, 0, mask, 0)) return true;
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, U".*") == 0 && !nameHasDot)
        return Glob(name, 0, mask.substr(0, mask.size() - 2), 0);   // "a.*" also matches "a"
    return false;
}

// Returns false for an entry that cannot be reported, and the caller leaves it out of the listing.
// The length check also guarantees that the name and its terminator fit in cFileName.
bool FillEntry(const std::string& folder, const char* name, WIN32_FIND_DATAA& data)
{
    if (std::strlen(name) >= MAX_PATH) return false;   // Windows could not name it either
    std::memset(&data, 0, sizeof data);
    // An empty folder means the current one, so the bare name is used; the root already ends in a
    // slash and gets no second one.
    std::string full = folder.empty() ? std::string(name) : (folder.back() == '/' ? folder + name : folder + "/" + name);
    struct stat info;
    // stat follows symbolic links, so a link shows its target's data. A dangling link falls back
    // to lstat and is described as itself. An entry deleted since it was read fails both and is
    // skipped.
    if (stat(full.c_str(), &info) != 0 && lstat(full.c_str(), &info) != 0) return false;
    data.dwFileAttributes = AttributesOf(name, info);
    data.ftCreationTime = FileTimeFromUnix(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    data.ftLastAccessTime = FileTimeFromUnix(info.st_atim.tv_sec, info.st_atim.tv_nsec);
    data.ftLastWriteTime = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    // Folders keep the size 0 left by memset.
    if (!S_ISDIR(info.st_mode)) {
        uint64_t size = static_cast<uint64_t>(info.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    }
    std::strcpy(data.cFileName, name);
    return true;
}

} // namespace

// Folds both strings before matching, so callers pass them as they are. A null argument matches
// nothing.
bool FileNameMatchesMask(const char* name, const char* mask)
{
    if (!name || !mask) return false;
    return Matches(bx::path::FoldedCodePoints(name), bx::path::FoldedCodePoints(mask));
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    if (!pattern || !pattern[0] || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string native = bx::path::ToNative(pattern);
    size_t slash = native.rfind('/');
    std::string folderPart = slash == std::string::npos ? std::string() : native.substr(0, slash == 0 ? 1 : slash);
    std::string mask = slash == std::string::npos ? native : native.substr(slash + 1);
    // A pattern ending in a slash names a folder but no mask, so nothing can match.
    if (mask.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder;
    if (!folderPart.empty() && !bx::path::ResolveExisting(folderPart.c_str(), folder)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        SetLastError(errno == ENOTDIR || errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    // Needed only for the root test below; entries are still looked up through folder.
    std::string absolute = folder;
    if (absolute.empty()) {
        char cwd[4096];
        absolute = getcwd(cwd, sizeof cwd) ? cwd : ".";
    }
    const bool atRoot = absolute == "/";
    // Folded once here, since the mask is the same for each entry.
    const std::u32string foldedMask = bx::path::FoldedCodePoints(mask.c_str());
    auto find = std::make_shared<FindObject>();
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (atRoot && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)) continue;   // a drive root has neither
        if (!Matches(bx::path::FoldedCodePoints(name), foldedMask)) continue;
        WIN32_FIND_DATAA found;
        if (FillEntry(folder, name, found)) find->entries.push_back(found);
    }
    closedir(dir);
    // readdir gives no fixed order. Names that differ only in case can share a folder on Linux, so
    // strcmp settles their order and the result stays the same from run to run.
    std::sort(find->entries.begin(), find->entries.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
        int order = bx::path::CompareNoCase(a.cFileName, b.cFileName);
        return order != 0 ? order < 0 : std::strcmp(a.cFileName, b.cFileName) < 0;
    });
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = find->entries[0];
    // Entry 0 has just been handed out through data.
    find->next = 1;
    SetLastError(ERROR_SUCCESS);
    return AddHandle(find);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data)
{
    auto find = LookupHandleAs<FindObject>(handle, ObjectKind::Find);
    if (!find || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(find->lock);
    // next stays at the end, so further calls keep returning ERROR_NO_MORE_FILES.
    if (find->next >= find->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    // Checks the kind first, so that a file handle passed by mistake is refused and stays open.
    auto find = LookupHandleAs<FindObject>(handle, ObjectKind::Find);
    if (!find) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}
