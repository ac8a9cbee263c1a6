// The engine's application object: the folder accessors that the content readers use.
#pragma once

// The one shell, reached through GetGameShell(). Each folder text is computed at its first
// request and then returned unchanged.
class CBasicGameShell {
public:
    // The process's current folder at the first request (the installation folder).
    const char* GetCurrentFolder();
    // The data folder followed by the language folder and a backslash ("Data\English\").
    const char* GetLanguageDataFolder();
    // The per-user game folder under the documents folder ("My Games\<game>").
    const char* GetUserDataFolder();
    // The current folder followed by "\Mods", created when missing.
    const char* GetModsFolder();
};

// The global shell accessor; null before the shell exists and after it is deleted.
CBasicGameShell* GetGameShell();
