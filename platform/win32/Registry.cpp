// The registry functions on one file-backed store per hive. Every call reads the hive file;
// every change re-reads it under an exclusive lock, applies itself and replaces the file
// atomically, so concurrent writers in several processes all keep their changes.
#include "platform/win32/Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/win32/CodePage.h"
#include "platform/win32/Errors.h"
#include "platform/win32/PrivateFolder.h"
#include "platform/win32/RegistryStore.h"

using bx::win32::RegistryHive;
using bx::win32::RegistryKey;
using bx::win32::RegistryValue;

namespace {

// Carries out registry calls on text files, one per hive. The A and W forms of open, create,
// query, set and delete only adapt names and text, then meet in shared helpers that do the work. A
// helper starts with Lookup, which turns a handle into hive, path and access rights, and then
// parses the hive file into a fresh RegistryHive. Writers take HiveLock before LoadHive and hold
// it through SaveHive; reading under the lock is what keeps another writer's change from being
// overwritten. Readers take no lock, because SaveHive's rename shows them either the whole old
// file or the whole new one.
enum class Hive { ClassesRoot, CurrentUser, LocalMachine, Users };

// What a handle stands for. It keeps a path, not a pointer into a hive, because each call parses
// the file into a new RegistryHive. The path is in the form Join returns, and an empty path means
// the hive's root.
struct OpenKey {
    Hive hive;
    std::string path;
    REGSAM access;
};

// The lock guards both the map and the next handle number, so hold it for any use of either.
struct KeyTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, OpenKey> keys;
    uintptr_t next = 0x40000000;
};

KeyTable& Keys()
{
    // The table is allocated once and not freed, so handles can still be used while static objects
    // are destroyed at exit.
    static KeyTable* table = new KeyTable;
    return *table;
}

std::string MakeFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] == '/' ? home : "/tmp") + "/.config";
    }
    std::string folder = base + "/ballotrix/registry";
    std::string prefix;
    // Makes the folders from the top down, since mkdir creates one level at a time. Starting at 1
    // skips the leading slash and so avoids an empty prefix.
    for (size_t start = 1; start <= folder.size();) {
        size_t slash = folder.find('/', start);
        if (slash == std::string::npos) slash = folder.size();
        prefix = folder.substr(0, slash);
        // Folders up to the base get 0755 and those below it 0700: with base /home/u/.config,
        // .config itself gets 0755 and its subfolders 0700. The result is ignored because an
        // existing folder is the usual case.
        mkdir(prefix.c_str(), prefix.size() > base.size() ? 0700 : 0755);
        start = slash + 1;
    }
    return folder;
}

const std::string& Folder()
{
    // Worked out on the first call and kept, so later changes to the environment variables don't
    // move the store within a running process.
    static const std::string folder = MakeFolder();
    return folder;
}

const char* HiveName(Hive hive)
{
    switch (hive) {
    case Hive::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case Hive::CurrentUser: return "HKEY_CURRENT_USER";
    case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE";
    default: return "HKEY_USERS";
    }
}

std::string HivePath(Hive hive)
{
    return Folder() + "/" + HiveName(hive) + ".reg";
}

bool LoadHive(Hive hive, RegistryHive& out)
{
    FILE* in = std::fopen(HivePath(hive).c_str(), "rb");
    if (!in) {
        // A hive without a file reads as empty; the first saved change creates the file.
        out.parse(std::string());
        return true;
    }
    std::string text;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    std::fclose(in);
    if (!out.parse(text)) {
        std::fprintf(stderr, "registry: %s is not a registry file; it is read as empty\n", HivePath(hive).c_str());
    }
    return true;
}

bool SaveHive(Hive hive, const RegistryHive& data)
{
    std::string path = HivePath(hive);
    // The temporary file lies in the same folder as the hive, because rename replaces a file
    // atomically only within one file system. mkstemp writes the final name into temp, which
    // rename and unlink then use.
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    std::string text = data.serialize();
    bool ok = true;
    for (size_t done = 0; done < text.size() && ok;) {
        ssize_t w = write(fd, text.data() + done, text.size() - done);
        // A write cut short by a signal is tried again from the same offset; a partial write moves
        // done forward by what was taken.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) ok = false;
        else done += static_cast<size_t>(w);
    }
    fchmod(fd, 0600);
    // The bytes must reach the disk before the rename. Otherwise a crash could leave the hive's
    // name on an incomplete file.
    if (ok && fsync(fd) != 0) ok = false;
    close(fd);
    if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
    // After a failure the old hive file is still in place, and only the temporary copy is removed.
    if (!ok) unlink(temp.c_str());
    return ok;
}

// Holds the hive's write lock: other threads of this process and other processes wait.
class HiveLock {
public:
    explicit HiveLock(Hive hive) : inProcess_(ProcessLock())
    {
        // The lock is taken on a separate .lock file because SaveHive replaces the hive file
        // itself: a lock on the old file would not stop a process that opens the new one.
        fd_ = bx::win32::OpenLockFile(HivePath(hive) + ".lock", LOCK_EX);
    }
    ~HiveLock()
    {
        // Closing the descriptor gives up the file lock. This runs before inProcess_ is destroyed,
        // so the file lock goes first and the mutex second.
        if (fd_ >= 0) close(fd_);
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

private:
    // One mutex serves all hives, so writers in this process wait for each other even when their
    // hives differ. It is not recursive: a thread that holds a HiveLock must not make another.
    static std::mutex& ProcessLock()
    {
        static std::mutex* lock = new std::mutex;
        return *lock;
    }
    std::lock_guard<std::mutex> inProcess_;
    int fd_ = -1;
};

bool IsText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Resolves a key handle (predefined or opened) to its hive and path.
LONG Lookup(HKEY key, OpenKey& out)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(key);
    switch (value) {
    // The four predefined handles are fixed numbers that need no table entry; they stand for a
    // hive's root with full access.
    case 0x80000000u: out = {Hive::ClassesRoot, std::string(), KEY_ALL_ACCESS}; return ERROR_SUCCESS;
    case 0x80000001u: out = {Hive::CurrentUser, std::string(), KEY_ALL_ACCESS}; return ERROR_SUCCESS;
    case 0x80000002u: out = {Hive::LocalMachine, std::string(), KEY_ALL_ACCESS}; return ERROR_SUCCESS;
    case 0x80000003u: out = {Hive::Users, std::string(), KEY_ALL_ACCESS}; return ERROR_SUCCESS;
    default: break;
    }
    KeyTable& table = Keys();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.keys.find(value);
    if (it == table.keys.end()) return ERROR_INVALID_HANDLE;
    // The entry is copied out under the lock, so the caller can go on using it if another thread
    // closes the handle.
    out = it->second;
    return ERROR_SUCCESS;
}

HKEY NewHandle(const OpenKey& key)
{
    KeyTable& table = Keys();
    std::lock_guard<std::mutex> guard(table.lock);
    // Handles count up in steps of 4 (0x40000000, 0x40000004 and so on) and closed numbers are not
    // handed out again, so a stale handle isn't found in the table.
    uintptr_t value = table.next;
    table.next += 4;
    table.keys.emplace(value, key);
    return reinterpret_cast<HKEY>(value);
}

std::string Join(const std::string& base, const char* sub)
{
    std::string path = base;
    if (sub && sub[0]) path += "\\" + std::string(sub);
    return RegistryHive::Normalize(path);
}

bool NeedsWrite(REGSAM access)
{
    // True when either write right is present or all four bits of 0xF0000 are set. KEY_READ
    // (0x20019) has neither and gives false; KEY_WRITE (0x20006) has both write rights.
    return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0 || (access & 0xF0000) == 0xF0000;
}

// A text value's bytes as the A functions see them: UTF-16 converted to UTF-8 (each UTF-16
// zero becomes a zero byte, so terminators and REG_MULTI_SZ separators survive).
std::vector<uint8_t> ToNarrow(const std::vector<uint8_t>& wideBytes)
{
    std::u16string wide;
    // Joins low and high byte into one unit: 41 00 becomes 0x0041. An odd last byte is dropped.
    for (size_t i = 0; i + 1 < wideBytes.size(); i += 2) wide += static_cast<char16_t>(wideBytes[i] | (wideBytes[i + 1] << 8));
    std::vector<uint8_t> out;
    if (wide.empty()) return out;
    // The first call measures, the second converts. Passing the length instead of -1 makes
    // embedded and final zeros part of the converted text.
    int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<size_t>(needed));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), reinterpret_cast<char*>(out.data()), needed,
                        nullptr, nullptr);
    return out;
}

std::vector<uint8_t> ToWide(const BYTE* data, DWORD size)
{
    std::vector<uint8_t> out;
    if (!data || size == 0) return out;
    // The size is passed on as given, so a terminator is stored only when the caller counted it.
    // Hi with its zero is 3 bytes here and 6 bytes in the hive.
    int needed = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(data), static_cast<int>(size), nullptr, 0);
    std::u16string wide(static_cast<size_t>(needed), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(data), static_cast<int>(size), wide.data(), needed);
    for (char16_t c : wide) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

// Shared by all open and create calls. *result is cleared before anything can fail, and a handle
// is made only after the key was found or saved.
LONG OpenOrCreate(HKEY key, const char* subKey, REGSAM desired, bool create, HKEY* result, LPDWORD disposition)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (LONG error = Lookup(key, base)) return error;
    std::string path = Join(base.path, subKey);
    RegistryHive hive;
    if (create) {
        // These two hives stay empty: creating a key in them is refused here and setting a value
        // in SetValue.
        if (base.hive == Hive::ClassesRoot || base.hive == Hive::Users) return ERROR_ACCESS_DENIED;
        HiveLock lock(base.hive);
        LoadHive(base.hive, hive);
        bool created = false;
        hive.create(path, created);
        // The file is rewritten only when the key is new; creating an existing key just opens it.
        if (created && !SaveHive(base.hive, hive)) return ERROR_CANTWRITE;
        if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    } else {
        LoadHive(base.hive, hive);
        if (!hive.find(path)) return ERROR_FILE_NOT_FOUND;
    }
    *result = NewHandle({base.hive, path, desired});
    return ERROR_SUCCESS;
}

// Reads one value. *type is filled even when the data doesn't fit, and *dataSize always receives
// the full size once the value is found, so a caller can ask for the size first and then fetch.
LONG QueryValue(HKEY key, const std::string& name, LPDWORD type, LPBYTE data, LPDWORD dataSize, bool narrow)
{
    OpenKey open;
    if (LONG error = Lookup(key, open)) return error;
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    RegistryHive hive;
    LoadHive(open.hive, hive);
    RegistryKey* found = hive.find(open.path);
    if (!found) return ERROR_KEY_DELETED;
    RegistryValue* value = RegistryHive::findValue(*found, name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    // The size reported must match the form asked for: stored text of 6 bytes counts as 3 for the
    // A call when it is Hi with its zero, but as 6 for the W call.
    std::vector<uint8_t> bytes = narrow && IsText(value->type) ? ToNarrow(value->data) : value->data;
    if (type) *type = value->type;
    if (!dataSize) return ERROR_SUCCESS;
    // The capacity has to be saved before the next line overwrites it with the size needed.
    DWORD capacity = *dataSize;
    *dataSize = static_cast<DWORD>(bytes.size());
    if (!data) return ERROR_SUCCESS;
    if (capacity < bytes.size()) return ERROR_MORE_DATA;
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

// Sets one value by reading, changing and saving the whole hive under the lock. The key must still
// exist; a deleted one is not created again.
LONG SetValue(HKEY key, const std::string& name, DWORD type, std::vector<uint8_t> bytes)
{
    OpenKey open;
    if (LONG error = Lookup(key, open)) return error;
    if (!NeedsWrite(open.access) && !open.path.empty()) return ERROR_ACCESS_DENIED;
    if (open.hive == Hive::ClassesRoot || open.hive == Hive::Users) return ERROR_ACCESS_DENIED;
    HiveLock lock(open.hive);
    RegistryHive hive;
    LoadHive(open.hive, hive);
    RegistryKey* found = hive.find(open.path);
    if (!found) return ERROR_KEY_DELETED;
    // An existing value takes the new type and data but keeps its place and the spelling of its
    // name.
    if (RegistryValue* value = RegistryHive::findValue(*found, name)) {
        value->type = type;
        value->data = std::move(bytes);
    } else {
        found->values.push_back(RegistryValue{name, type, std::move(bytes)});
    }
    return SaveHive(open.hive, hive) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG DeleteValue(HKEY key, const std::string& name)
{
    OpenKey open;
    if (LONG error = Lookup(key, open)) return error;
    if (!NeedsWrite(open.access) && !open.path.empty()) return ERROR_ACCESS_DENIED;
    HiveLock lock(open.hive);
    RegistryHive hive;
    LoadHive(open.hive, hive);
    RegistryKey* found = hive.find(open.path);
    if (!found) return ERROR_KEY_DELETED;
    for (auto it = found->values.begin(); it != found->values.end(); ++it) {
        // Both names are folded, so a value is found whatever its letter case. The function
        // returns right after erase, which makes the iterator invalid.
        if (RegistryHive::Fold(it->name) == RegistryHive::Fold(name)) {
            found->values.erase(it);
            return SaveHive(open.hive, hive) ? ERROR_SUCCESS : ERROR_CANTWRITE;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

// Deletes the key that subKey names below the handle's key, or the handle's own key when subKey is
// null or empty. Other handles to it stay in the table, and their value calls then give
// ERROR_KEY_DELETED.
LONG DeleteKey(HKEY key, const char* subKey, bool tree)
{
    OpenKey open;
    if (LONG error = Lookup(key, open)) return error;
    std::string path = Join(open.path, subKey);
    if (path.empty()) return ERROR_ACCESS_DENIED;   // a hive's root stays
    HiveLock lock(open.hive);
    RegistryHive hive;
    LoadHive(open.hive, hive);
    if (!hive.find(path)) return ERROR_FILE_NOT_FOUND;
    // Without tree, a key that has subkeys is refused, because erase takes everything below the
    // path with it.
    if (!tree && !hive.subkeys(path).empty()) return ERROR_ACCESS_DENIED;
    hive.erase(path);
    return SaveHive(open.hive, hive) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

std::string Narrow(LPCWSTR text)
{
    return text ? Utf16ToUtf8(text) : std::string();
}

} // namespace

const char* RegistryStoreFolder()
{
    return Folder().c_str();
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, HKEY* result)
{
    return OpenOrCreate(key, subKey, desired, false, result, nullptr);
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, HKEY* result)
{
    std::string narrow = Narrow(subKey);
    // Null is passed on as null. The converted string lives until the call returns, which is long
    // enough since the path is copied.
    return RegOpenKeyExA(key, subKey ? narrow.c_str() : nullptr, options, desired, result);
}

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, HKEY* result)
{
    return OpenOrCreate(key, subKey, KEY_ALL_ACCESS, false, result, nullptr);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES, HKEY* result,
                     LPDWORD disposition)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    return OpenOrCreate(key, subKey, desired, true, result, disposition);
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR, DWORD options, REGSAM desired,
                     LPSECURITY_ATTRIBUTES attributes, HKEY* result, LPDWORD disposition)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    std::string narrow = Narrow(subKey);
    return RegCreateKeyExA(key, narrow.c_str(), reserved, nullptr, options, desired, attributes, result, disposition);
}

LONG RegCreateKeyA(HKEY key, LPCSTR subKey, HKEY* result)
{
    // Unlike the Ex forms, a null name is accepted here and opens the key itself.
    return OpenOrCreate(key, subKey ? subKey : "", KEY_ALL_ACCESS, true, result, nullptr);
}

LONG RegCloseKey(HKEY key)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(key);
    // Predefined handles have no table entry, so closing one succeeds and changes nothing; it can
    // still be used afterwards.
    if (value >= 0x80000000u && value <= 0x80000003u) return ERROR_SUCCESS;
    KeyTable& table = Keys();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.keys.erase(value) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return QueryValue(key, valueName ? valueName : "", type, data, dataSize, true);
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return QueryValue(key, Narrow(valueName), type, data, dataSize, false);
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    if (!data && dataSize) return ERROR_NOACCESS;
    // Text is widened to UTF-16 before storing, while other types keep their bytes. Null data,
    // allowed only with size 0, gives an empty range.
    std::vector<uint8_t> bytes = IsText(type) ? ToWide(data, dataSize)
                                              : std::vector<uint8_t>(data, data ? data + dataSize : data);
    return SetValue(key, valueName ? valueName : "", type, std::move(bytes));
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    if (!data && dataSize) return ERROR_NOACCESS;
    return SetValue(key, Narrow(valueName), type, std::vector<uint8_t>(data, data ? data + dataSize : data));
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    return DeleteValue(key, valueName ? valueName : "");
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    return DeleteValue(key, Narrow(valueName));
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    return DeleteKey(key, subKey, false);
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    std::string narrow = Narrow(subKey);
    return DeleteKey(key, narrow.c_str(), false);
}

LONG RegDeleteTreeA(HKEY key, LPCSTR subKey)
{
    return DeleteKey(key, subKey, true);
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass, LPDWORD classSize,
                   LPFILETIME lastWriteTime)
{
    if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (LONG error = Lookup(key, open)) return error;
    RegistryHive hive;
    LoadHive(open.hive, hive);
    if (!hive.find(open.path)) return ERROR_KEY_DELETED;
    // The sorted list is built anew at each call, so deleting a key moves the later ones down by
    // one. A loop that deletes as it goes should ask for index 0 again or run backwards.
    auto names = hive.subkeys(open.path);
    if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& found = names[index];
    // The terminator needs room too: a name of 5 characters needs a size of 6. On failure
    // *nameSize is left unchanged.
    if (*nameSize < found.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(name, found.c_str(), found.size() + 1);
    *nameSize = static_cast<DWORD>(found.size());
    if (keyClass && classSize && *classSize) keyClass[0] = 0;
    // The store keeps neither class names nor times, so both are reported as empty or zero.
    if (classSize) *classSize = 0;
    if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize)
{
    if (!valueName || !valueNameSize || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (LONG error = Lookup(key, open)) return error;
    RegistryHive hive;
    LoadHive(open.hive, hive);
    RegistryKey* found = hive.find(open.path);
    if (!found) return ERROR_KEY_DELETED;
    if (index >= found->values.size()) return ERROR_NO_MORE_ITEMS;
    const RegistryValue& value = found->values[index];
    if (*valueNameSize < value.name.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(valueName, value.name.c_str(), value.name.size() + 1);
    *valueNameSize = static_cast<DWORD>(value.name.size());
    if (type) *type = value.type;
    std::vector<uint8_t> bytes = IsText(value.type) ? ToNarrow(value.data) : value.data;
    if (dataSize) {
        DWORD capacity = *dataSize;
        *dataSize = static_cast<DWORD>(bytes.size());
        if (data) {
            // By now the name is copied and *valueNameSize holds its length. A caller that retries
            // with a larger data buffer must set the name size again.
            if (capacity < bytes.size()) return ERROR_MORE_DATA;
            if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        }
    }
    return ERROR_SUCCESS;
}
