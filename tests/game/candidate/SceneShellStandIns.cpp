// Stand-ins for the shell the candidate scenes ask for folders and setup options: the content
// folder as the installation, and a preferences file and a user folder a test may set.
#include "game/shell/CBXShell.h"
#include "game/shell/Preferences.h"
#include "tests/support/TestPaths.h"

namespace {

CBXShell g_shell;
PrefsFile* g_preferences = nullptr;
std::string g_userFolder;

std::string& ContentFolder()
{
    static std::string folder = bxtest::contentDir().string();
    return folder;
}

} // namespace

CBasicGameShell::CBasicGameShell() = default;
CBasicGameShell::~CBasicGameShell() = default;
CBXShell::CBXShell() = default;
CBXShell::~CBXShell() = default;
const char* CBasicGameShell::GetCurrentFolder() { return ContentFolder().c_str(); }
const char* CBasicGameShell::GetLanguageDataFolder() { return nullptr; }
const char* CBasicGameShell::GetUserDataFolder() { return g_userFolder.empty() ? nullptr : g_userFolder.c_str(); }
const char* CBasicGameShell::GetModsFolder() { return nullptr; }
const char* CBXShell::GetCandidatesFolder() { return nullptr; }
CBasicGameShell* GetGameShell() { return &g_shell; }
CBXShell* GetBXShell() { return &g_shell; }
PrefsFile* GetPreferences() { return g_preferences; }

namespace bxtest {
void SetTestPreferences(PrefsFile* preferences) { g_preferences = preferences; }
void SetTestUserFolder(const char* folder) { g_userFolder = folder ? folder : ""; }
} // namespace bxtest
