// Stand-ins for the shell and the campaign's unlockable tags.
#include "tests/game/content/ContentStandIns.h"

#include <filesystem>

#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "game/campaign/Unlockables.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/CBXShell.h"
#include "game/shell/Preferences.h"

namespace {

// Shared by UseFolders, Folders and the shell getters below. A getter hands out a pointer into one
// of these strings, so the pointer holds only until a test assigns that folder again.
contenttest::ShellFolders g_folders;
PrefsFile* g_prefs = nullptr;
CBXShell g_shell;

// The result points into the argument's own buffer, so the string must outlive it. The getters
// pass members of g_folders, which last as long as the program; a temporary would leave a dangling
// pointer.
const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

} // namespace

namespace contenttest {

ShellFolders& Folders() { return g_folders; }

// Replaces all five folders in one call and is the only place that keeps them consistent; a test
// that edits a single field through Folders has to do that itself. Only languageData ends with a
// slash, so code that appends a file name to one of the others must add its own.
void UseFolders(const std::string& installation, const std::string& user)
{
    g_folders.current = installation;
    g_folders.languageData = installation + "/Data/English/";
    g_folders.user = user;
    g_folders.mods = installation + "/Mods";
    g_folders.candidates = user + "/Candidates";
    // Missing parents are made as well, so these three calls also bring the installation and user
    // folders into being. A folder that exists already is no error, while a real failure throws
    // and ends the test.
    std::filesystem::create_directories(g_folders.languageData);
    std::filesystem::create_directories(g_folders.mods);
    std::filesystem::create_directories(g_folders.candidates);
}

void SetPreferences(PrefsFile* prefs) { g_prefs = prefs; }

std::map<std::string, int>& UnlockableTags()
{
    // Built on the first call rather than at program start, so a tag can be registered from the
    // constructor of a static object in another source file.
    static std::map<std::string, int> tags;
    return tags;
}


} // namespace contenttest

// The shell object itself: constructed empty, its folders answered from the fixture's.
CBasicGameShell::CBasicGameShell() = default;
CBasicGameShell::~CBasicGameShell() = default;
CBXShell::CBXShell() = default;
CBXShell::~CBXShell() = default;
const char* CBasicGameShell::GetCurrentFolder() { return OrNull(g_folders.current); }
const char* CBasicGameShell::GetLanguageDataFolder() { return OrNull(g_folders.languageData); }
const char* CBasicGameShell::GetUserDataFolder() { return OrNull(g_folders.user); }
const char* CBasicGameShell::GetModsFolder() { return OrNull(g_folders.mods); }
const char* CBXShell::GetCandidatesFolder() { return OrNull(g_folders.candidates); }
CBasicGameShell* GetGameShell() { return &g_shell; }
CBXShell* GetBXShell() { return &g_shell; }
PrefsFile* GetPreferences() { return g_prefs; }

void RegisterUnlockableTag(const char* tag)
{
    // emplace leaves an existing entry alone: registering a tag a second time keeps the value set
    // in between instead of putting it back to 0.
    if (tag) contenttest::UnlockableTags().emplace(tag, 0);
}

#ifndef BX_REAL_RESOURCE_MANAGER   // programs that draw with the renderer's own manager
namespace {
// Function-local, so that other stand-ins may install theirs while statics are constructed.
std::function<CResourceManager*()>& ResourceManagerFunction()
{
    static std::function<CResourceManager*()> function;
    return function;
}
contenttest::TextureFunction& TextureFunctionSlot()
{
    static contenttest::TextureFunction function;
    return function;
}
} // namespace

void contenttest::SetResourceManager(std::function<CResourceManager*()> manager)
{
    ResourceManagerFunction() = std::move(manager);
}
void contenttest::SetTextureFunction(TextureFunction function) { TextureFunctionSlot() = std::move(function); }

// The installed function is asked on each call, so what it answers may change while a test runs.
CResourceManager* GetResourceManager() { return ResourceManagerFunction() ? ResourceManagerFunction()() : nullptr; }

CTextureWrapper* CResourceManager::GetTexture(const char* name, bool create, bool defer, bool warnIfMissing,
                                              int32_t mipLevels)
{
    // An installed function replaces the default entirely and sees all the arguments. The default
    // uses only the name and makes a new object per call, so two requests for one name give two
    // separate textures.
    if (TextureFunctionSlot()) return TextureFunctionSlot()(name, create, defer, warnIfMissing, mipLevels);
    auto* texture = new CTextureWrapper();
    texture->SetResourceName(name);
    texture->AddRef();
    return texture;
}
#endif

int32_t GetUnlockableTagValue(const char* tag)
{
    // No tag means nothing to unlock, which counts as value 1. A tag that is not in the table
    // gives 0 instead, so the two cases must stay apart.
    if (!tag || !*tag) return 1;
    auto it = contenttest::UnlockableTags().find(tag);
    return it == contenttest::UnlockableTags().end() ? 0 : it->second;
}

void SetUnlockableTagValue(const char* tag, int32_t value)
{
    if (!tag) return;
    auto it = contenttest::UnlockableTags().find(tag);
    // Only a registered tag takes a value; for others the call does nothing. A test therefore has
    // to register a tag before it sets it.
    if (it != contenttest::UnlockableTags().end()) it->second = value;
}

