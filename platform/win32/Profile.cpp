// INI profile functions with Windows' semantics, rewriting files atomically under a lock.
#include "platform/win32/Profile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/win32/Errors.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/PrivateFolder.h"

namespace {

// A profile file in memory. Lines stay raw and are classified anew at each lookup, so lines that a
// change does not touch go back with their text as it was.
struct IniText {
    std::vector<std::string> lines;   // without line breaks
    bool crlf = true;                 // the file's line-break style (new files: CRLF)
    bool bom = false;                 // a UTF-8 byte-order mark to write back
    bool existed = false;
    mode_t mode = 0666;
};

enum class LineKind { Blank, Comment, Section, Key };

struct Line {
    LineKind kind = LineKind::Blank;
    std::string name;      // section or key name, trimmed
    std::string value;     // key value, trimmed, quotes removed
    bool hasValue = false; // a key line with '='
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Trims first, so indented headers and keys count. `Name = "a b"` gives a key `Name` with the
// value `a b`; a ';' after a value stays part of it, as only the first character marks a comment.
Line Classify(const std::string& raw)
{
    Line line;
    std::string text = Trim(raw);
    if (text.empty()) return line;
    if (text[0] == ';' || text[0] == '#') {
        line.kind = LineKind::Comment;
        return line;
    }
    if (text[0] == '[') {
        line.kind = LineKind::Section;
        size_t close = text.find(']');
        line.name = Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    line.kind = LineKind::Key;
    size_t equals = text.find('=');
    if (equals == std::string::npos) {
        line.name = text;
        return line;
    }
    line.name = Trim(text.substr(0, equals));
    line.value = Trim(text.substr(equals + 1));
    line.hasValue = true;
    // The size test keeps a lone quote from counting as both ends. Only one matching pair goes,
    // and blanks inside it survive because trimming came earlier.
    if (line.value.size() >= 2 && (line.value[0] == '"' || line.value[0] == '\'') && line.value.back() == line.value[0])
        line.value = line.value.substr(1, line.value.size() - 2);
    return line;
}

bool SameName(const std::string& a, const char* b)
{
    return bx::path::CompareNoCase(a.c_str(), b) == 0;
}

// The profile file's path: a bare name is taken from the current folder.
std::string ProfilePath(const char* fileName, bool forWriting, bool& ok)
{
    std::string resolved;
    ok = forWriting ? bx::path::ResolveForCreate(fileName, resolved) : bx::path::ResolveExisting(fileName, resolved);
    // An absolute path keeps the lock name tied to the file: without it, "a.ini" in two different
    // folders would share one lock name.
    if (ok && !resolved.empty() && resolved[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) resolved = std::string(cwd) + "/" + resolved;
    }
    return resolved;
}

// false means the file could not be opened and leaves `ini` with its defaults, which describe a
// new, empty file.
bool Load(const std::string& path, IniText& ini)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    std::string content;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) content.append(buffer, n);
    struct stat info;
    if (fstat(fileno(in), &info) == 0) ini.mode = info.st_mode & 07777;
    std::fclose(in);
    ini.existed = true;
    // A byte-order mark of a file written by a Windows editor is not part of the first line.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        content.erase(0, 3);
        ini.bom = true;
    }
    // One CRLF anywhere makes the whole file CRLF when saved, as does having no line break at all;
    // "a\nb" stays LF.
    ini.crlf = content.find("\r\n") != std::string::npos || content.find('\n') == std::string::npos;
    size_t start = 0;
    // A final line break adds no empty line: "a\r\nb\r\n" gives two lines. Save ends each line
    // with a break, so a last line without one gains it on a rewrite.
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ini.lines.push_back(line);
        start = end + 1;
    }
    return true;
}

// Index of the first header line of the section, or -1.
long FindSection(const IniText& ini, const char* section)
{
    // With several headers of one name, lookups and changes see only the first section.
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        Line line = Classify(ini.lines[i]);
        if (line.kind == LineKind::Section && SameName(line.name, section)) return static_cast<long>(i);
    }
    return -1;
}

// One past the section's last line (the next header or the end).
size_t SectionEnd(const IniText& ini, long header)
{
    size_t i = static_cast<size_t>(header) + 1;
    while (i < ini.lines.size() && Classify(ini.lines[i]).kind != LineKind::Section) ++i;
    return i;
}

long FindKey(const IniText& ini, long header, const char* key)
{
    size_t end = SectionEnd(ini, header);
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        Line line = Classify(ini.lines[i]);
        if (line.kind == LineKind::Key && SameName(line.name, key)) return static_cast<long>(i);
    }
    return -1;
}

// Writes a temporary file and renames it over the target, so a reader, which takes no lock, sees
// the old or the new content but no half-written mix.
bool Save(const std::string& path, const IniText& ini)
{
    std::string content = ini.bom ? "\xEF\xBB\xBF" : "";
    const char* lineBreak = ini.crlf ? "\r\n" : "\n";
    for (const auto& line : ini.lines) {
        content += line;
        content += lineBreak;
    }
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A new file takes 0666 less the creation mask from open() itself: reading the mask with
    // umask() would change it for the whole process for a moment.
    std::string temp;
    int fd = -1;
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[40];
        std::snprintf(suffix, sizeof suffix, ".%d.%u.%u", static_cast<int>(getpid()), serial.fetch_add(1),
                      static_cast<unsigned>(std::random_device{}()));
        temp = folder + "/." + name + suffix;
        // O_EXCL refuses a name in use, and the loop then tries another. A replacement starts as
        // 0600, so its contents are not open to others before fchmod applies the old mode.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ini.existed ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return false;
    }
    bool ok = true;
    for (size_t done = 0; done < content.size() && ok;) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    if (ini.existed) fchmod(fd, ini.mode);
    // Data must reach the disk before the rename; otherwise a crash could leave the profile's name
    // on an incomplete file.
    if (ok && fsync(fd) != 0) ok = false;
    // close and unlink may overwrite errno, so the cause is kept here for SetLastError.
    int error = errno;
    close(fd);
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        SetLastError(Win32ErrorFromErrno(error));
    }
    return ok;
}

// Copies a zero-separated list (each name followed by a zero, the list by a second zero)
// with Windows' truncation rule.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size)
{
    // The items "ab" and "c" make five bytes, "ab\0c\0", and need six with the closing zero; the
    // return is then 5. A buffer of five gets "ab\0" and two zeros, and the return is size - 2,
    // here 3.
    if (!buffer || size == 0) return 0;
    std::string list;
    for (const auto& item : items) {
        list += item;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = 0;
        // An empty list is two zeros where there is room, so a caller that scans for the double
        // zero stops at once.
        if (list.empty() && size > 1) buffer[1] = 0;
        return static_cast<DWORD>(list.size());
    }
    // With size 1, size - 2 would wrap around in the unsigned type and memcpy would run far past
    // the buffer.
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

DWORD CopyText(const std::string& text, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0) return 0;
    // One byte stays free for the terminator: "abcdef" into a buffer of 4 stores "abc" and returns
    // 3.
    size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

// Runs `change` on the file's lines under the profile lock and saves when it says so.
template <typename Change>
BOOL Rewrite(LPCSTR fileName, Change change)
{
    if (!fileName || !fileName[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool ok;
    std::string path = ProfilePath(fileName, true, ok);
    if (!ok) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Taken before Load and kept through Save: two writers that read the same old content would
    // otherwise lose one of the changes.
    bx::win32::ScopedFileLock lock(bx::win32::LockFilePath("profile", path), true);
    IniText ini;
    Load(path, ini);
    if (!change(ini)) return TRUE;   // nothing to write
    return Save(path, ini) ? TRUE : FALSE;
}

// false covers a missing file, section or key and a key without '='; "key=" is found and gives an
// empty value.
bool ReadValue(LPCSTR section, LPCSTR key, LPCSTR fileName, std::string& value)
{
    bool ok;
    std::string path = ProfilePath(fileName, false, ok);
    IniText ini;
    if (!ok || !Load(path, ini)) return false;
    long header = FindSection(ini, section);
    if (header < 0) return false;
    long index = FindKey(ini, header, key);
    if (index < 0) return false;
    Line line = Classify(ini.lines[static_cast<size_t>(index)]);
    if (!line.hasValue) return false;
    value = line.value;
    return true;
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName)
{
    if (!buffer || size == 0) return 0;
    if (!section) return GetPrivateProfileSectionNamesA(buffer, size, fileName);
    if (!key) {
        std::vector<std::string> names;
        bool ok;
        std::string path = fileName ? ProfilePath(fileName, false, ok) : std::string();
        IniText ini;
        // `ok` is set only by ProfilePath, which runs only with a file name, so fileName has to be
        // tested first.
        if (fileName && ok && Load(path, ini)) {
            long header = FindSection(ini, section);
            if (header >= 0) {
                size_t end = SectionEnd(ini, header);
                for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
                    Line line = Classify(ini.lines[i]);
                    if (line.kind == LineKind::Key) names.push_back(line.name);
                }
            }
        }
        return CopyList(names, buffer, size);
    }
    std::string value;
    if (fileName && ReadValue(section, key, fileName, value)) return CopyText(value, buffer, size);
    std::string fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    // Set even though text is returned, so a caller that cleared the error beforehand can tell the
    // default from a stored value of the same text.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyText(fallback, buffer, size);
}

// A key that is absent or empty gives the default, but text that starts without digits gives 0.
// "12ab" gives 12, and "-5" gives 4294967291, which is -5 when read as a signed INT.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    std::string value;
    if (!section || !key || !fileName || !ReadValue(section, key, fileName, value) || value.empty())
        return static_cast<UINT>(defaultValue);
    const char* p = value.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    // Large numbers wrap: the low 32 bits remain, so "4294967297" gives 1.
    uint64_t number = 0;
    while (*p >= '0' && *p <= '9') number = number * 10 + static_cast<uint64_t>(*p++ - '0');
    uint32_t result = static_cast<uint32_t>(number);
    return negative ? 0u - result : result;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (!section) {
        // All null flushes the (non-existent) cache; anything else is a bad call.
        if (!key && !value) return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The lambda returns true only when it altered the lines, since Rewrite saves on true. A null
    // key deletes the section, a null value deletes the key, otherwise the key is set.
    return Rewrite(fileName, [&](IniText& ini) {
        long header = FindSection(ini, section);
        if (!key) {
            if (header < 0) return false;
            ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + static_cast<long>(SectionEnd(ini, header)));
            return true;
        }
        if (header < 0) {
            if (!value) return false;
            ini.lines.push_back("[" + std::string(section) + "]");
            ini.lines.push_back(std::string(key) + "=" + value);
            return true;
        }
        long index = FindKey(ini, header, key);
        if (!value) {
            if (index < 0) return false;
            ini.lines.erase(ini.lines.begin() + index);
            return true;
        }
        if (index >= 0) {
            Line line = Classify(ini.lines[static_cast<size_t>(index)]);
            // Keeps the name as the file spells it and drops blanks around '=': "Width = 5" set to
            // 7 through "width" becomes "Width=7". An identical line skips the save.
            std::string replacement = line.name + "=" + value;
            if (ini.lines[static_cast<size_t>(index)] == replacement) return false;
            ini.lines[static_cast<size_t>(index)] = replacement;
            return true;
        }
        // After the section's last key line; blank lines and comments that close it stay after.
        size_t insertAt = static_cast<size_t>(header) + 1;
        size_t end = SectionEnd(ini, header);
        for (size_t i = insertAt; i < end; ++i)
            if (Classify(ini.lines[i]).kind == LineKind::Key) insertAt = i + 1;
        ini.lines.insert(ini.lines.begin() + static_cast<long>(insertAt), std::string(key) + "=" + value);
        return true;
    });
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName)
{
    if (!buffer || size == 0) return 0;
    std::vector<std::string> entries;
    bool ok;
    std::string path = fileName && section ? ProfilePath(fileName, false, ok) : std::string();
    IniText ini;
    if (fileName && section && ok && Load(path, ini)) {
        long header = FindSection(ini, section);
        if (header >= 0) {
            size_t end = SectionEnd(ini, header);
            for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
                Line line = Classify(ini.lines[i]);
                if (line.kind != LineKind::Key) continue;
                // The line as written, trimmed: the value keeps its quotes here, as on Windows.
                std::string raw = Trim(ini.lines[i]);
                // Only the blanks around the first '=' go: `a = "x"` is listed as `a="x"`. A key
                // without '=' is listed as it stands.
                size_t equals = raw.find('=');
                entries.push_back(equals == std::string::npos ? raw
                                                             : Trim(raw.substr(0, equals)) + "=" + Trim(raw.substr(equals + 1)));
            }
        }
    }
    return CopyList(entries, buffer, size);
}

// Lists headers in file order; a section that occurs twice is named twice.
DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName)
{
    if (!buffer || size == 0) return 0;
    std::vector<std::string> names;
    bool ok;
    std::string path = fileName ? ProfilePath(fileName, false, ok) : std::string();
    IniText ini;
    if (fileName && ok && Load(path, ini)) {
        for (const auto& raw : ini.lines) {
            Line line = Classify(raw);
            if (line.kind == LineKind::Section) names.push_back(line.name);
        }
    }
    return CopyList(names, buffer, size);
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR fileName)
{
    if (!section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Rewrite(fileName, [&](IniText& ini) {
        long header = FindSection(ini, section);
        std::vector<std::string> fresh;
        // `lines` is a list with a zero after each entry and one more at the end. p steps over
        // each entry and its zero until it meets the empty one. Null gives nothing here and means
        // deletion below.
        for (const char* p = lines; p && *p; p += std::strlen(p) + 1) fresh.push_back(p);
        if (header < 0) {
            if (!lines) return false;
            ini.lines.push_back("[" + std::string(section) + "]");
            ini.lines.insert(ini.lines.end(), fresh.begin(), fresh.end());
            return true;
        }
        size_t end = SectionEnd(ini, header);
        // Null removes the section with its header; an empty list removes just its keys.
        if (!lines) {
            ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + static_cast<long>(end));
            return true;
        }
        // Keys go; comments and blank lines of the section stay.
        std::vector<std::string> kept;
        for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i)
            if (Classify(ini.lines[i]).kind != LineKind::Key) kept.push_back(ini.lines[i]);
        // New lines go first, then the kept ones: "a=1", "; note", "b=2" replaced with "c=3"
        // becomes "c=3", "; note".
        std::vector<std::string> body = fresh;
        body.insert(body.end(), kept.begin(), kept.end());
        // Both steps start at header + 1, so the header keeps its place and spelling; the index
        // stays valid because nothing before it changes.
        ini.lines.erase(ini.lines.begin() + header + 1, ini.lines.begin() + static_cast<long>(end));
        ini.lines.insert(ini.lines.begin() + header + 1, body.begin(), body.end());
        return true;
    });
}
