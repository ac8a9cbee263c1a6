// Stand-ins for the shell, the campaign's unlockable tags and the candidate creator, which the
// content tests run without: folders and settings that a test sets, and plain registries.
#pragma once

#include <map>
#include <memory>
#include <string>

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
// How many definitions the stand-in candidate creator made.
int CreatedCandidateCount();

} // namespace contenttest
