// The project's one path resolver: '\' or '/', exact match first, then letter case ignored.
#include "platform/win32/PathResolver.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

namespace bx::path {

namespace {

// Decodes one UTF-8 code point; an invalid byte stands for itself (as 0xDC00 + byte, a value
// no valid sequence produces).
char32_t NextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    unsigned char c = *p;
    // The lead byte gives the number of continuation bytes: 0xC3 has one, 0xE2 two, 0xF0 three; a
    // stray continuation byte such as 0xA9 gives -1.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // A sequence cut off by `end` is consumed one byte at a time, so p advances on each call and
    // the callers' loops end.
    if (extra < 0 || end - p <= extra) {
        ++p;
        return c < 0x80 ? c : 0xDC00 + c;
    }
    // The shift leaves just the payload bits of the lead byte. For "é" (C3 A9), 0xC3 & 0x1F is 3,
    // and (3 << 6) | 0x29 gives 0xE9.
    char32_t value = extra == 0 ? c : (c & (0x3F >> extra));
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return 0xDC00 + c;
        }
        value = (value << 6) | (p[i] & 0x3F);
    }
    p += extra + 1;
    return value;
}

// Walks both texts in step and decides at the first folded difference; if one text runs out first,
// it sorts lower, so "ab" comes before "ABC". The limit counts bytes, not letters, and a letter
// cut by it compares as its separate bytes. Neither pointer may be null.
int Compare(const char* a, const char* b, size_t maxBytes)
{
    auto* pa = reinterpret_cast<const unsigned char*>(a);
    auto* pb = reinterpret_cast<const unsigned char*>(b);
    const unsigned char* ea = pa + strnlen(a, maxBytes);
    const unsigned char* eb = pb + strnlen(b, maxBytes);
    while (pa < ea && pb < eb) {
        char32_t ca = FoldUpper(NextCodePoint(pa, ea));
        char32_t cb = FoldUpper(NextCodePoint(pb, eb));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (pa < ea) return 1;
    if (pb < eb) return -1;
    return 0;
}

bool Exists(const std::string& path)
{
    // lstat does not follow a final symbolic link, so a link whose target is gone still counts as
    // existing.
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Splits a native path into its components; `absolute` tells whether it began with '/'.
std::vector<std::string> Components(const std::string& native, bool& absolute)
{
    std::vector<std::string> parts;
    absolute = !native.empty() && native[0] == '/';
    size_t start = 0;
    // Empty components are dropped: "/a//b/" gives "a" and "b". The last round sets start to size
    // + 1, which ends the loop.
    while (start <= native.size()) {
        size_t slash = native.find('/', start);
        if (slash == std::string::npos) slash = native.size();
        if (slash > start) parts.push_back(native.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// An empty folder stands for the current one and must not turn into a leading '/', which would
// make the path absolute.
std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The entries of `folder` that name `name`: the exact spelling first (when it exists), then
// every other spelling ignoring case, in byte order.
std::vector<std::string> MatchingEntries(const std::string& folder, const std::string& name)
{
    std::vector<std::string> found;
    // The direct test also finds an exact name in a folder that may be entered but not listed,
    // where opendir fails.
    if (Exists(Join(folder, name))) found.push_back(name);
    if (name == "." || name == "..") return found;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return found;
    std::vector<std::string> others;
    while (dirent* entry = readdir(dir)) {
        if (name != entry->d_name && Compare(entry->d_name, name.c_str(), SIZE_MAX) == 0) others.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(others.begin(), others.end());
    found.insert(found.end(), others.begin(), others.end());
    return found;
}

// The entry of `folder` that names `name` (exactly, else ignoring case; the first in byte
// order among several), or empty when there is none.
std::string FindEntry(const std::string& folder, const std::string& name)
{
    auto found = MatchingEntries(folder, name);
    return found.empty() ? std::string() : found.front();
}

// Resolves components [index, count) of `parts` on top of `prefix`. When one name has several
// spellings (a folder "Data" beside "data"), each is tried in turn until the rest resolves.
bool ResolveParts(const std::vector<std::string>& parts, size_t index, size_t count, std::string& prefix)
{
    // `prefix` is written only after the rest has resolved, so a failed branch leaves it as it
    // was. For "Data/b.txt" with b.txt only in "data", the try through "Data" returns false and
    // the loop goes on to "data".
    if (index == count) return true;
    for (const auto& candidate : MatchingEntries(prefix, parts[index])) {
        std::string next = Join(prefix, candidate);
        if (ResolveParts(parts, index + 1, count, next)) {
            prefix = next;
            return true;
        }
    }
    return false;
}

bool ResolveParts(const std::vector<std::string>& parts, size_t count, std::string& prefix)
{
    return ResolveParts(parts, 0, count, prefix);
}

} // namespace

// Folds by ranges; a code point outside them comes back unchanged, and so do the 0xDC00 values
// that stand for invalid bytes.
char32_t FoldUpper(char32_t c)
{
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;                     // Latin-1
    if (c == 0xFF) return 0x178;
    // In this range capitals are even and small letters odd, so clearing the low bit folds: 0x101
    // becomes 0x100. In the next range, 0x139 to 0x148, the parity is reversed: 0x13A becomes
    // 0x139.
    if (c >= 0x100 && c <= 0x137) return c & ~1u;                                    // Latin Extended-A
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
    if (c >= 0x14A && c <= 0x177) return c & ~1u;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
    // Must come before the Greek range, which would turn 0x3C2 into the unassigned 0x3A2.
    if (c == 0x3C2) return 0x3A3;                                                    // final sigma
    if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;                                   // Greek
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;                                   // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

char32_t FoldLower(char32_t c)
{
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x137) return c | 1u;
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1u;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// Two texts that CompareNoCase finds equal give the same string here, so the result can serve as a
// case-blind key. Null gives an empty string.
std::u32string FoldedCodePoints(const char* text)
{
    std::u32string out;
    if (!text) return out;
    auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + std::strlen(text);
    while (p < end) out += FoldUpper(NextCodePoint(p, end));
    return out;
}

int CompareNoCase(const char* a, const char* b)
{
    return Compare(a, b, SIZE_MAX);
}

int CompareNoCaseN(const char* a, const char* b, size_t maxBytes)
{
    return Compare(a, b, maxBytes);
}

std::string ToNative(const char* path)
{
    if (!path) return std::string();
    const char* start = path;
    // path[1] is read only after path[0] proved to be a letter, so an empty string is not overrun.
    // "C:\Data\a.txt" becomes "/Data/a.txt", and "C:a.txt" becomes the relative "a.txt".
    if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':') start += 2;
    std::string native(start);
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

bool ResolveExisting(const char* path, std::string& out)
{
    out = ToNative(path);
    if (out.empty()) return false;
    if (Exists(out)) return true;
    bool absolute;
    auto parts = Components(out, absolute);
    std::string prefix = absolute ? "/" : "";
    if (!ResolveParts(parts, parts.size(), prefix)) return false;
    // Components drops a trailing '/', so it is put back for callers that passed a folder in that
    // form.
    if (out.back() == '/' && prefix.back() != '/') prefix += '/';
    out = prefix;
    return true;
}

bool ResolveForCreate(const char* path, std::string& out)
{
    std::string native = ToNative(path);
    out = native;
    if (native.empty()) return false;
    if (native.back() == '/') return ResolveExisting(path, out);
    bool absolute;
    auto parts = Components(native, absolute);
    if (parts.empty()) return false;
    std::string prefix = absolute ? "/" : "";
    if (!ResolveParts(parts, parts.size() - 1, prefix)) return false;
    std::string name = FindEntry(prefix, parts.back());
    out = Join(prefix, name.empty() ? parts.back() : name);
    return true;
}

std::string Resolve(const char* path)
{
    std::string out;
    if (ResolveExisting(path, out)) return out;
    if (ResolveForCreate(path, out)) return out;
    return ToNative(path);
}

// Walks down one component at a time, reusing an entry that matches in another case instead of
// making a second folder beside it. Unlike ResolveParts, it does not go back to try another
// spelling.
bool CreateFolders(const char* path)
{
    std::string native = ToNative(path);
    if (native.empty()) return false;
    bool absolute;
    auto parts = Components(native, absolute);
    std::string prefix = absolute ? "/" : "";
    for (const auto& part : parts) {
        std::string found = FindEntry(prefix, part);
        if (found.empty()) {
            std::string created = Join(prefix, part);
            // EEXIST is accepted because another process may create the folder between the lookup
            // and mkdir.
            if (mkdir(created.c_str(), 0777) != 0 && errno != EEXIST) return false;
            prefix = created;
        } else {
            prefix = Join(prefix, found);
        }
    }
    // stat follows links, so a link to a folder passes, while a plain file with the last name
    // gives false.
    struct stat info;
    return stat(prefix.empty() ? "." : prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace bx::path

FILE* bx_fopen(const char* path, const char* mode)
{
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    std::string cleanMode;
    for (const char* m = mode; *m; ++m)
        if (*m != 't' && *m != 'c' && *m != 'n') cleanMode += *m;   // Windows-only mode letters
    // When resolving fails, `resolved` still holds the ToNative form, so fopen itself reports the
    // error through errno.
    std::string resolved;
    if (mode[0] == 'r')
        bx::path::ResolveExisting(path, resolved);
    else
        bx::path::ResolveForCreate(path, resolved);
    return std::fopen(resolved.c_str(), cleanMode.c_str());
}

int bx_open(const char* path, int flags, int mode)
{
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    std::string resolved;
    if (flags & O_CREAT)
        bx::path::ResolveForCreate(path, resolved);
    else
        bx::path::ResolveExisting(path, resolved);
    // O_CLOEXEC is added whatever the caller passed, so programs started later by exec do not
    // inherit the descriptor.
    return open(resolved.c_str(), flags | O_CLOEXEC, mode);
}

int bx_remove(const char* path)
{
    std::string resolved;
    if (!bx::path::ResolveExisting(path, resolved)) {
        errno = ENOENT;
        return -1;
    }
    return std::remove(resolved.c_str());
}

int bx_rename(const char* from, const char* to)
{
    std::string source, target;
    if (!bx::path::ResolveExisting(from, source)) {
        errno = ENOENT;
        return -1;
    }
    bx::path::ResolveForCreate(to, target);
    return std::rename(source.c_str(), target.c_str());
}

bool bx_exists(const char* path)
{
    std::string resolved;
    return bx::path::ResolveExisting(path, resolved);
}
