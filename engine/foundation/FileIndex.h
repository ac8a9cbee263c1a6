// FileIndex: short file names mapped to full paths, filled by folder scans and grouped by type tag.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/BxChar.h"
#include "platform/win32/Files.h"

// A four-character type tag, first character in the lowest byte.
constexpr uint32_t MakeFileTag(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}
// "2ALL": every tag, in lookups, removals and ranges (entries may also be stored under it).
constexpr uint32_t FILEINDEX_TAG_ALL = MakeFileTag('2', 'A', 'L', 'L');

// Folder listings, shared by every scan of folders (file index, data checksums, saved games):
// a subfolder is an entry with the directory attribute other than "." and ".."; hidden and
// system entries are never taken.
bool IsListedSubfolder(const WIN32_FIND_DATAA& match);
bool IsHiddenOrSystem(const WIN32_FIND_DATAA& match);
// The data sets' stricter walk (data checksums, file hash map): depth first from root, a
// folder's files before its subfolders, subfolders in listing order. A file matches mask, has a
// non-empty extension and does not start with a dot; a subfolder is searched only when its name
// holds no dot at all ("v1.2" is skipped there, while the file index scans it). Each file's path
// (folder + "/" + name) goes to visit.
void WalkDataFolders(const std::string& root, const std::string& mask,
                     const std::function<void(const std::string& path)>& visit);

struct FileIndexEntry {
    uint32_t tag;
    BXString key;    // the file's name, normalised by the index's settings
    BXString path;   // the full path, as built from the scanned folder and the name found
};

// Entries are ordered by tag (as unsigned numbers); entries of one tag keep the order in which
// they were added. Lookups walk the entries of one tag (or of all, for "2ALL") and compare keys
// byte for byte. Scans take a folder's entries in the listing's sorted order, so which of two
// files with equal keys wins is the same on every machine. Not locked: one thread at a time.
class FileIndex {
public:
    using Entries = std::multimap<uint32_t, FileIndexEntry>;
    using Range = std::pair<Entries::const_iterator, Entries::const_iterator>;

    static constexpr size_t kMaxLookupName = 259;

    FileIndex();
    ~FileIndex();
    FileIndex(const FileIndex&) = delete;
    FileIndex& operator=(const FileIndex&) = delete;

    void Clear();
    // Joins folder and mask and scans; the number of files offered (0 when either is missing).
    int AddFolder(const BXCHAR* folder, const BXCHAR* mask, bool replace, uint32_t tag, bool recurse);
    // Scans a folder by mask ("Gfx\\*.png"); with recurse, every subfolder with "*" + the mask's
    // extension. Returns every file offered to AddFile in this folder and below. A folder link
    // is followed once: no folder is scanned twice, so a link to a parent ends the descent.
    int ScanFolder(const BXCHAR* maskPath, bool replace, uint32_t tag, bool recurse);
    // Appends every subfolder below folder (a folder's direct subfolders before their own) and
    // returns the list's length; a folder reached again through a link is not listed again.
    size_t ListSubfolders(const BXCHAR* folder, std::vector<BXString>& list);
    // Adds one entry; with replace it takes the place of an equal key of the searched tag,
    // without replace an existing entry stays.
    void AddFile(const BXCHAR* key, const BXCHAR* path, uint32_t tag, bool replace);
    // The file-name part of a path, without its extension when stripping, folded when folding.
    BXString MakeKey(const BXCHAR* path) const;

    // The path of the first entry of the tag whose key equals the normalised name, or null. A
    // returned path stays valid until its entry is removed.
    const BXCHAR* Find(const BXCHAR* name, uint32_t tag) const;
    const BXCHAR* FindInAllTypes(const BXCHAR* name, uint32_t* foundTag) const;
    Range FindType(uint32_t tag) const;
    // Deletes the files of a tag (or every file) from the disk and removes their entries.
    void DeleteFiles(uint32_t tag);

    size_t GetCount() const { return m_entries.size(); }

    // Settings, changeable at any time.
    bool foldCase = true;         // keys and lookup names in upper case
    bool stripExtensions = true;  // keys leave out the extension
    bool useTypeTags = true;      // off: AddFile's duplicate checks search every tag
    bool findByFileName = false;  // on: lookup names are reduced with MakeKey first

private:
    BXString Fold(const BXString& text) const;
    BXString NormaliseLookup(const BXCHAR* name) const;
    const FileIndexEntry* FindEntry(const BXCHAR* name, uint32_t tag) const;
    int ScanFolderOnce(const std::string& mask, bool replace, uint32_t tag, bool recurse,
                       std::set<std::string>& visited);
    // false (logged) when the folder cannot be listed
    bool ListSubfoldersOnce(const std::string& folder, std::vector<BXString>& list, std::set<std::string>& visited);

    Entries m_entries;
};

FileIndex& GetGlobalFileIndex();
