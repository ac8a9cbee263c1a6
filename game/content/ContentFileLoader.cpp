// Loads content files through the content walker.
#include "game/content/ContentFileLoader.h"

#include "engine/foundation/CDataHashWalker.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringUtils.h"
#include "game/content/CBXXMLData.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/Preferences.h"
#include "platform/pugxml/PugXml.h"

// Parses content files and lets a walker build a tree of readers from each, with the factory set
// beforehand choosing the reader for an element. For a whole folder, ScanContentFolder first fills
// the index and then each LoadNextContentFile call moves one entry on and loads it. The restart
// flag and the position carry the progress between those calls. Without a factory every root
// element is passed over and no reader results.
ContentFileLoader::ContentFileLoader()
{
    m_position = m_index.FindType(FILEINDEX_TAG_ALL).first;
}

CBXXMLData* ContentFileLoader::LoadContentFile(const char* path, std::string* checksum)
{
    if (!path || !*path) return nullptr;
    pug::xml_parser parser;
    pug::xml_parse_result result = parser.parse_file(path);
    if (!result) {
        DebugMessage("Content file %s could not be loaded: %s", path, result.description());
        return nullptr;
    }
    if (checksum) ComputeDocumentHash(parser.document(), *checksum);

    CBXXMLData* top = nullptr;
    for (pug::xml_node element = parser.document().first_child(); element; element = element.next_sibling()) {
        if (!element.is_element() || element.has_attribute("NoParse") || !m_factory) continue;
        pug::xml_attribute nameAttr = element.attribute("InternalName");
        // The root has no parent to fall back on, so a name the factory does not know gives null
        // and the element is skipped.
        CBXXMLData* reader = m_factory(element.name(), nameAttr.empty() ? "" : nameAttr.value(), nullptr);
        if (!reader) continue;
        CBXXMLWalker walker(m_factory);
        walker.Push(reader);
        element.traverse(walker);
        // Content files have one root; of several, the last one's reader is the result.
        if (top) {
            top->Clear();
            top->Release();
        }
        top = reader;
    }
    return top;
}

int ContentFileLoader::ScanContentFolder(const char* folderName, const char* mask, bool replace)
{
    m_index.useTypeTags = false;
    m_index.stripExtensions = false;
    // The next load starts again at the first entry, whatever position an earlier pass had
    // reached.
    m_restart = true;

    CBasicGameShell* shell = GetGameShell();
    const char* folder = folderName ? folderName : "";
    std::string joined;
    if (shell && shell->GetLanguageDataFolder()) {
        FormatString(joined, "%s%s", shell->GetLanguageDataFolder(), folder);
        m_index.AddFolder(joined.c_str(), mask, replace, 0, false);
    }
    PrefsFile* prefs = GetPreferences();
    if (shell && prefs && prefs->ReadInt("GameOptions", "EnableMods", 0) != 0 && shell->GetModsFolder()) {
        joined.clear();
        FormatString(joined, "%s/%s", shell->GetModsFolder(), folder);
        // The tag 1 marks entries from the Mods folder; LoadNextContentFile reads it back to flag
        // the body. The other two roots use 0.
        m_index.AddFolder(joined.c_str(), mask, replace, 1, false);
    }
    if (shell && shell->GetUserDataFolder()) {
        joined.clear();
        FormatString(joined, "%s/%s", shell->GetUserDataFolder(), folder);
        m_index.AddFolder(joined.c_str(), mask, replace, 0, false);
    }
    return 1;
}

CBXXMLData* ContentFileLoader::LoadNextContentFile(std::string* checksum)
{
    FileIndex::Range all = m_index.FindType(FILEINDEX_TAG_ALL);
    for (;;) {
        if (m_restart) {
            m_position = all.first;
            // The first call takes the first entry without advancing; otherwise that file would be
            // skipped.
            m_restart = false;
        } else if (m_position != all.second) {
            ++m_position;
        }
        // The position stays at the end, so further calls keep answering null until the next scan.
        if (m_position == all.second) return nullptr;

        const FileIndexEntry& entry = m_position->second;
        CBXXMLData* top = LoadContentFile(entry.path.c_str(), checksum);
        if (top) {
            // The flag guards the static_cast: only a body reader has SetFromMods.
            if (top->GetFlags() & CBXXMLData::kFlagBody)
                static_cast<CXMLBodyData*>(top)->SetFromMods(entry.tag == 1);
            return top;
        }
        // One bad file must not hide the files after it.
        DebugMessage("Skipping content file %s", entry.path.c_str());
    }
}
