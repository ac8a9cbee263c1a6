// The process-wide preferences file ("Prefs.ini" in the user folder).
#pragma once

class PrefsFile;

// The preferences that the shell's ReadPreferences opened; null before that.
PrefsFile* GetPreferences();
// Makes the given file the preferences (the shell owns it; null forgets it).
void SetPreferences(PrefsFile* prefs);
