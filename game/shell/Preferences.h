// The process-wide preferences file ("Prefs.ini" in the user folder).
#pragma once

#include <string>

#include "engine/foundation/PrefsFile.h"

// The preferences that the shell's ReadPreferences opened; null before that.
PrefsFile* GetPreferences();
// Makes the given file the preferences (the shell owns it; null forgets it).
void SetPreferences(PrefsFile* prefs);

// The game's web site: the player's "Links" setting, else the shipped address.
inline std::string GameWebsiteAddress()
{
    constexpr const char* kDefault = "https://www.ballotrix.example/";
    PrefsFile* prefs = GetPreferences();
    return prefs ? prefs->ReadString("Links", "Website", kDefault) : std::string(kDefault);
}
