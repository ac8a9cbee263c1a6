// Shell folders on the XDG folders: documents, and the per-user application-data folder.
#include "platform/win32/Shell.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/CodePage.h"
#include "platform/win32/Errors.h"
#include "platform/win32/PathResolver.h"

namespace {

// Maps Windows shell folder ids to folders of the current user and hands the path back through the
// Windows calls. An environment variable wins if it holds an absolute path, the documents folder
// is then looked up in the user-dirs file, and the last resort is a fixed folder below the home
// folder. The ANSI call does the choosing, the size check and the optional creation; the wide call
// and the two BOOL calls are built on it. Creating a folder by an explicit path goes through the
// path resolver instead.
std::string Home()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (passwd* entry = getpwuid(getuid())) return entry->pw_dir;
    return "/tmp";
}

// Stops at one character so that the root "/" survives; "/data//" becomes "/data".
std::string TrimSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// XDG_DOCUMENTS_DIR from the user-dirs file ("$HOME/Documents" style, quoted).
std::string DocumentsFromUserDirs()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string file = (config && config[0] == '/' ? std::string(config) : Home() + "/.config") + "/user-dirs.dirs";
    FILE* in = std::fopen(file.c_str(), "r");
    if (!in) return std::string();
    std::string result;
    char line[1024];
    while (std::fgets(line, sizeof line, in)) {
        const char* key = "XDG_DOCUMENTS_DIR=\"";
        if (std::strncmp(line, key, std::strlen(key)) != 0) continue;
        std::string value = line + std::strlen(key);
        // Searching from the end also drops the newline that fgets keeps: with HOME=/home/u, the
        // text $HOME/Docs" and its newline become /home/u/Docs.
        size_t quote = value.rfind('"');
        if (quote == std::string::npos) break;
        value.resize(quote);
        if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
        // A value that is still relative leaves the result empty, so the caller falls back to its
        // default; the first matching line decides either way.
        if (!value.empty() && value[0] == '/') result = value;
        break;
    }
    std::fclose(in);
    return result;
}

std::string FolderFor(int csidl)
{
    // The mask removes the flag bits before the comparison: 0x801a, application data with the
    // create flag, becomes 0x001a.
    switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_PERSONAL:
    case CSIDL_COMMON_DOCUMENTS: {
        const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
        if (documents && documents[0] == '/') return TrimSlashes(documents);
        std::string fromFile = DocumentsFromUserDirs();
        if (!fromFile.empty()) return TrimSlashes(fromFile);
        return Home() + "/Documents";
    }
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA: {
        // Every application-data folder is the user's own: the all-users folder of Windows is
        // writable by everyone, which would let another user plant files the program trusts.
        const char* data = std::getenv("XDG_DATA_HOME");
        if (data && data[0] == '/') return TrimSlashes(data);
        return Home() + "/.local/share";
    }
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return Home() + "/Desktop";
    case CSIDL_PROFILE: return TrimSlashes(Home());
    default: return std::string();
    }
}

// Walks the path one separator at a time: for /a/b it skips the empty prefix, then makes /a and
// /a/b.
bool MakeFolders(const std::string& path)
{
    // Folders made for the user's own data are closed to others.
    std::string prefix;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        prefix = path.substr(0, slash);
        if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        start = slash + 1;
    }
    // EEXIST is also reported for a plain file, so the finished path must still prove to be a
    // folder.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path)
{
    if (!path) return E_INVALIDARG;
    std::string found = FolderFor(folder);
    // A path of exactly MAX_PATH bytes is refused too, because the terminator needs the last
    // place.
    if (found.empty() || found.size() >= MAX_PATH) {
        path[0] = 0;
        return E_INVALIDARG;
    }
    if ((folder & CSIDL_FLAG_CREATE) && !MakeFolders(found)) {
        path[0] = 0;
        return E_FAIL;
    }
    std::memcpy(path, found.c_str(), found.size() + 1);
    return S_OK;
}

HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path)
{
    if (!path) return E_INVALIDARG;
    char narrow[MAX_PATH];
    HRESULT result = SHGetFolderPathA(owner, folder, token, flags, narrow);
    if (FAILED(result)) {
        path[0] = 0;
        return result;
    }
    std::u16string wide = Utf8ToUtf16(narrow);
    if (wide.size() >= MAX_PATH) return E_INVALIDARG;
    std::memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return S_OK;
}

BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create)
{
    return SUCCEEDED(SHGetFolderPathA(owner, folder | (create ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT, path));
}

BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create)
{
    return SUCCEEDED(SHGetFolderPathW(owner, folder | (create ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT, path));
}

int SHCreateDirectoryExA(HWND, LPCSTR path, const SECURITY_ATTRIBUTES*)
{
    if (!path || !path[0]) return ERROR_BAD_PATHNAME;
    std::string resolved;
    if (bx::path::ResolveExisting(path, resolved)) return ERROR_ALREADY_EXISTS;
    // errno carries the reason for the failure, so no other call may come between this one and the
    // conversion.
    if (!bx::path::CreateFolders(path)) return static_cast<int>(Win32ErrorFromErrno(errno));
    return ERROR_SUCCESS;
}
