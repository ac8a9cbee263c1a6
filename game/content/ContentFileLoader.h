// Loads content files through the content walker: one file, or every file of a content
// folder found in the game's three content roots.
#pragma once

#include <string>

#include "engine/foundation/FileIndex.h"
#include "game/content/CBXXMLWalker.h"

class CBXXMLData;

class ContentFileLoader {
public:
    ContentFileLoader();
    ~ContentFileLoader() = default;
    ContentFileLoader(const ContentFileLoader&) = delete;
    ContentFileLoader& operator=(const ContentFileLoader&) = delete;

    void SetFactory(ContentReaderFactory factory) { m_factory = factory; }
    ContentReaderFactory GetFactory() const { return m_factory; }

    // The top reader of the file with one reference, or null when the file cannot be read or
    // parsed (logged) or yields no reader. The checksum text, when given, receives the
    // document's data checksum.
    CBXXMLData* LoadContentFile(const char* path, std::string* checksum);

    // Fills the index from the language data folder, the Mods folder (only with the setting
    // "EnableMods") and the user folder, each joined with the folder name; keys are whole file
    // names. With replace a later root takes the place of an equal file name. Always 1.
    int ScanContentFolder(const char* folderName, const char* mask, bool replace);

    // The top reader of the next indexed file (one reference), or null when no file is left.
    // A file that fails to load is logged and skipped.
    CBXXMLData* LoadNextContentFile(std::string* checksum);

    FileIndex& GetIndex() { return m_index; }

private:
    FileIndex m_index;
    FileIndex::Entries::const_iterator m_position;
    bool m_restart = true;
    ContentReaderFactory m_factory = nullptr;
};
