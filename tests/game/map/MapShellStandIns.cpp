// Stand-ins for the shell the map drawing tests run without: the installation folder is the
// shipped content, read-only; no preferences; plain unlockable tags. (The renderer core is the
// real one here, unlike the content model's own stand-ins.)
#include <map>
#include <string>

#include "game/campaign/Unlockables.h"
#include "game/shell/CBXShell.h"
#include "game/shell/Preferences.h"
#include "tests/support/TestPaths.h"

namespace {

CBXShell g_shell;
std::string g_current;
std::string g_language;

std::map<std::string, int>& Tags()
{
    static std::map<std::string, int> tags;
    return tags;
}

} // namespace

CBasicGameShell::CBasicGameShell() = default;
CBasicGameShell::~CBasicGameShell() = default;
CBXShell::CBXShell() = default;
CBXShell::~CBXShell() = default;
const char* CBasicGameShell::GetCurrentFolder()
{
    g_current = bxtest::contentDir().string();
    return g_current.c_str();
}
const char* CBasicGameShell::GetLanguageDataFolder()
{
    g_language = bxtest::contentDir().string() + "/Data/English/";
    return g_language.c_str();
}
std::string g_mapUserFolder;
const char* CBasicGameShell::GetUserDataFolder() { return g_mapUserFolder.empty() ? nullptr : g_mapUserFolder.c_str(); }
const char* CBasicGameShell::GetModsFolder() { return nullptr; }
const char* CBXShell::GetCandidatesFolder() { return nullptr; }
CBasicGameShell* GetGameShell() { return &g_shell; }
CBXShell* GetBXShell() { return &g_shell; }
PrefsFile* GetPreferences() { return nullptr; }

void RegisterUnlockableTag(const char* tag)
{
    if (tag) Tags().emplace(tag, 0);
}

int32_t GetUnlockableTagValue(const char* tag)
{
    if (!tag || !*tag) return 1;
    auto it = Tags().find(tag);
    return it == Tags().end() ? 0 : it->second;
}

void SetUnlockableTagValue(const char* tag, int32_t value)
{
    if (!tag) return;
    auto it = Tags().find(tag);
    if (it != Tags().end()) it->second = value;
}
