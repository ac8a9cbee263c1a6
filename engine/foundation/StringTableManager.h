// StringTableManager: the game's texts, loaded from string-table files and looked up by table and name.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/foundation/BxChar.h"
#include "platform/win32/WinTypes.h"

// File format ("*.str", tool tips "*.tips"): 8-bit UTF-8 text, lines ending in CR, LF or CR LF.
// "//" starts a comment (not right after a ':'); blanks at the ends of a line's content go.
// "[TABLEALIAS name]" sets the current table, "[TABLEEND...]" changes nothing, any other
// "[name]" sets the current string name; the rest of a line after ']' is read as a line of its
// own. Any other line is a text, cleaned up (escapes \n \r \t, blank runs) and stored under
// table "." name, replacing an earlier text of that key. A directive without its ']' ends the
// file's parsing with an error; texts stored before it stay.
//
// Table and string names ignore letter case (Unicode simple case folding of the common scripts);
// a key keeps the spelling in which it was first stored. Lookups change nothing, so once loading
// is over they may come from any thread. A text used as a format (or holding text tags) goes
// through TextFormatter, never straight to a printf-style function.
class StringTableManager {
public:
    StringTableManager();
    ~StringTableManager();
    StringTableManager(const StringTableManager&) = delete;
    StringTableManager& operator=(const StringTableManager&) = delete;

    // Loads every file matching a folder and mask ("Data\\English\\*.str") in the listing's sorted
    // order. S_OK when at least one file loaded; E_FAIL for an empty pattern (nothing logged) or
    // when nothing matched ("No string tables in %s") or nothing loaded.
    HRESULT LoadTables(const BXCHAR* pattern);
    // Reads and parses one file; E_FAIL when it cannot be read, is empty or does not parse.
    HRESULT LoadFile(const BXCHAR* path);
    // Parses one file's text (length characters, or up to a zero).
    HRESULT ParseTable(const BXCHAR* text, uint32_t length);
    // E_FAIL when the table or the name is empty; otherwise stores (replacing) the text.
    HRESULT AddString(const BXCHAR* table, const BXCHAR* name, const BXCHAR* text);

    // The text stored under table and name. When there is none (or table or name is empty):
    // null when nullWhenMissing, else "String Not Found" (logged when logWhenMissing).
    // The text stays valid until its key is stored again or the manager goes.
    const BXCHAR* GetString(const BXCHAR* table, const BXCHAR* name, bool nullWhenMissing = false,
                            bool logWhenMissing = true) const;
    bool HasTable(const BXCHAR* table) const;
    bool IsFileLoaded(const BXCHAR* path) const;
    void AddLoadedFile(const BXCHAR* path);

    size_t GetStringCount() const { return m_strings.size(); }

    // The form in which names are compared: every letter folded to upper case (code point by
    // code point; bytes that are no valid UTF-8 stay as they are).
    static BXString FoldName(const BXString& name);

private:
    struct Entry {
        BXString key;    // table "." name, as first stored
        BXString text;
    };

    std::vector<BXString> m_loadedFiles;
    std::unordered_set<BXString> m_tables;                // folded table names
    std::unordered_map<BXString, Entry> m_strings;        // by folded key
};
