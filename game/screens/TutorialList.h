// The tutorial entries of the run, in reading order, each numbered by its place. Made at game
// initialisation; the data-file reader creates entries through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CTutorialEntry;

class TutorialList {
public:
    // A new entry with that internal name from that file, numbered and kept (one reference for
    // the caller); null for a null name.
    static CTutorialEntry* AddEntry(const char* name, const char* sourceFile);
    static const std::vector<CTutorialEntry*>& GetEntries();
    static size_t GetCount();
    // Drops every entry (the list's references).
    static void Clear();
};

// Makes the list and registers it with the data reader for "TutorialEntry" elements.
void CreateTutorialList();
// Forgets every entry at shut-down.
void DestroyTutorialList();
