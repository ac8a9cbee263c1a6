// Safe file names, full paths, extensions, unique suffixes and whole-file loading.
#include "engine/foundation/PathUtils.h"

#include "engine/foundation/PerfClock.h"
#include "platform/win32/CrtCompat.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Time.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Builds and takes apart file names, and reads whole files and their times. The functions are
// independent of each other and keep no state, apart from the running number behind the unique
// suffixes. Results go out through parameters, and failure is told by the return value, except in
// the extension replacement, which falls back to the unchanged path. The suffix takes its clock
// value from the engine's performance counter, so a replaced clock changes it too.
bool MakeSafeFileName(const char* text, std::string& out, int keepBlanks, const char* folder, const char* extension)
{
    out.clear();
    if (!text || !*text) return false;
    if (folder && *folder) {
        out = folder;
        if (out.back() != '\\' && out.back() != '/') out += '\\';
    }
    // Bytes are read unsigned so that those from 128 up, as in UTF-8 text, are not taken for
    // control characters below 32.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const unsigned char c = *p;
        // Separators and dots inside the text are replaced too, so "a:b/c.d" becomes "a -b_c_d";
        // only folder and extension can add real ones.
        if (c < 32 || std::strchr("\"%*,./<>?\\|", c)) out += '_';
        else if (c == ':') out += " -";
        else if (c == ' ') { if (keepBlanks) out += ' '; }
        else out += static_cast<char>(c);
    }
    if (extension && *extension) {
        // Both "txt" and ".txt" end up as ".txt".
        if (!std::strchr(extension, '.')) out += '.';
        out += extension;
    }
    return true;
}

bool MakeFullPath(const char* name, std::string& out)
{
    out.clear();
    if (!name || !*name) return false;
    // Any separator is enough, so a relative "sub/name" is returned unchanged and not joined to
    // the current folder.
    if (std::strchr(name, '\\') || std::strchr(name, '/')) {
        out = name;
        return true;
    }
    // Linux folders may be deeper than MAX_PATH: ask for the size the folder needs.
    const DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) return false;
    std::vector<char> folder(static_cast<size_t>(needed) + 1, 0);
    const DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
    // A result as large as the buffer means the folder grew longer between the two calls, and the
    // buffer then holds no usable path.
    if (n == 0 || n >= folder.size()) return false;
    // The current folder is a native path here, so the name joins it with the native separator.
    out = folder.data();
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return !out.empty();
}

void ReplaceExtension(std::string& out, const std::string& path, const std::string& extension)
{
    // Each part is no longer than the path, so every buffer has room. Writing out only at the end
    // lets it be the same string as path.
    const size_t room = path.size() + extension.size() + 8;
    std::vector<char> drive(room), dir(room), name(room), ext(room), joined(room * 2);
    if (_splitpath_s(path.c_str(), drive.data(), room, dir.data(), room, name.data(), room, ext.data(), room) != 0) {
        out = path;
        return;
    }
    if (_makepath_s(joined.data(), joined.size(), drive.data(), dir.data(), name.data(), extension.c_str()) != 0) {
        out = path;
        return;
    }
    out = joined.data();
}

bool AppendUniqueSuffix(std::string& s)
{
    static std::atomic<long> running{0};
    int64_t counter = 0;
    if (!ReadPerformanceCounter(&counter)) return false;
    // Keeps the low 32 bits as a signed number, so a counter of 4294967295 prints as -1.
    const long low = static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(counter)));
    char suffix[64];
    // The running number keeps suffixes apart within the process even when two calls read the same
    // counter value.
    std::snprintf(suffix, sizeof suffix, "_%ld-%ld", low, running.fetch_add(1));
    s += suffix;
    return true;
}

HRESULT LoadFile(const char* path, unsigned char** data, int* size)
{
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!path || !data) return E_FAIL;
    FILE* f = bx_fopen(path, "rb");
    if (!f) return E_FAIL;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // An empty file counts as a failure, and so does a length that could not be read, which is
    // still -1. The upper bound keeps the size within an int.
    if (length <= 0 || length >= INT_MAX) {
        std::fclose(f);
        return E_FAIL;
    }
    auto* buffer = new (std::nothrow) unsigned char[static_cast<size_t>(length) + 1];
    if (!buffer) {
        std::fclose(f);
        return E_FAIL;
    }
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(length), f);
    std::fclose(f);
    // Set before the check, so after a short read size tells how much arrived while data stays
    // null.
    if (size) *size = static_cast<int>(got);
    if (got != static_cast<size_t>(length)) {
        delete[] buffer;
        return E_FAIL;
    }
    buffer[got] = 0;
    *data = buffer;
    // The caller now owns the buffer and must release it with delete[].
    return S_OK;
}

bool AppendFileToStream(FILE* out, const char* path)
{
    if (!out || !path) return false;
    FILE* f = bx_fopen(path, "rt");
    if (!f) return false;
    long length = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (length < 0) length = 0;
    std::vector<char> buffer;
    try {
        // The allocation may throw, and the file must be closed before returning. The two spare
        // bytes also give an empty file a valid buffer; such a file succeeds and appends nothing.
        buffer.assign(static_cast<size_t>(length) + 2, 0);
    } catch (...) {
        std::fclose(f);
        return false;
    }
    const size_t got = std::fread(buffer.data(), 1, static_cast<size_t>(length), f);
    std::fclose(f);
    // Only what was read: a translated (shorter) text gets no zero bytes appended.
    if (got) std::fwrite(buffer.data(), 1, got, out);
    return true;
}

bool GetFileLocalTime(const char* path, SYSTEMTIME* time)
{
    if (!path || !*path || !time) return false;
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &info)) return false;
    FILETIME local{};
    // The write time is in UTC, so it is shifted to local time before being split into calendar
    // fields.
    if (!FileTimeToLocalFileTime(&info.ftLastWriteTime, &local)) return false;
    return FileTimeToSystemTime(&local, time) != FALSE;
}
