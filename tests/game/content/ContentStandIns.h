// Stand-ins for the shell, the campaign's unlockable tags and the renderer's resource manager,
// which the model's tests run without: folders and settings that a test sets, and plain registries.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class CResourceManager;
class CTextureWrapper;
class PrefsFile;

namespace contenttest {

struct ShellFolders {
    std::string current;        // installation folder
    std::string languageData;   // "<current>/Data/English/"
    std::string user;           // per-user folder
    std::string mods;           // "<current>/Mods"
    std::string candidates;     // "<user>/Candidates"
};

// The folders the stand-in shell answers; an empty text is answered as null.
ShellFolders& Folders();
// Points every folder below one installation and one user folder (creating them).
void UseFolders(const std::string& installation, const std::string& user);
// The preferences the stand-in answers (null: none).
void SetPreferences(PrefsFile* prefs);

// The unlockable-tag table of the stand-in campaign.
std::map<std::string, int>& UnlockableTags();

// The stand-in resource manager: GetResourceManager answers the manager (null: none), and
// CResourceManager::GetTexture calls the texture function (by default a new texture named after
// the request, with one reference for the caller).
using TextureFunction = std::function<CTextureWrapper*(const char* name, bool create, bool defer, bool warnIfMissing,
                                                       int32_t mipLevels)>;
void SetResourceManager(std::function<CResourceManager*()> manager);
void SetTextureFunction(TextureFunction function);

} // namespace contenttest
