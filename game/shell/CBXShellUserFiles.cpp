// Removing a file the player made (a candidate, a configuration) on the setup screens' request:
// only ever one inside the user folder.
#include "game/shell/CBXShell.h"

#include <filesystem>
#include <string>

#include "platform/win32/PathResolver.h"
#include "platform/win32/Windows.h"

namespace {

std::string CanonicalFolder(const std::string& path)
{
    std::error_code error;
    std::filesystem::path native = bx::path::Resolve(path);
    auto canonical = std::filesystem::weakly_canonical(native, error);
    return error ? std::string() : canonical.string();
}

} // namespace

int CBXShell::DeleteUserFile(const char* path)
{
    if (!path || !path[0]) return 0;
    // The file's folder, with every "..", link and letter case settled, must lie inside the
    // user folder: a text that merely contains the user folder's path is not enough.
    const std::string user = CanonicalFolder(GetUserDataFolder());
    const std::string whole(path);
    const size_t slash = whole.find_last_of("\\/");
    if (user.empty() || slash == std::string::npos) return 0;
    // A file needs a name before its extension (".ini" alone names none).
    const std::string file = whole.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    if (file.empty() || dot == 0) return 0;
    const std::string folder = CanonicalFolder(whole.substr(0, slash));
    if (folder.empty() || folder.compare(0, user.size() + 1, user + "/") != 0) {
        if (folder != user) return 0;
    }
    return DeleteFileA((folder + "/" + file).c_str()) ? 1 : 0;
}
