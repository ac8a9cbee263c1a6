// FileIndex: folder scans, keys, lookups and deletion of indexed files.
#include "engine/foundation/FileIndex.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Handles.h"
#include "platform/win32/PathResolver.h"

namespace {

// Scans folders for files and stores each under a key made from its name, in a map ordered by type
// tag, so that a lookup can turn a short name into a path. A scan splits its mask, lists the
// folder, offers the files to AddFile and then descends, passing down a set of resolved folder
// paths that ends loops made by links. Lookups normalise the name by the current settings; keys
// already stored are not rebuilt when a setting changes. Two further walks, over data files and
// over subfolders, use the same listing helpers but leave the index alone.
bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The mask split as the scan needs it: folder part (with its separator) and the extension of
// the name part (with its dot; empty when the name has none).
struct MaskParts {
    std::string folder;
    std::string name;
    std::string extension;
};

MaskParts SplitMask(const std::string& mask)
{
    MaskParts parts;
    size_t cut = mask.size();
    while (cut > 0 && !IsSeparator(mask[cut - 1])) --cut;
    parts.folder = mask.substr(0, cut);
    parts.name = mask.substr(cut);
    size_t dot = parts.name.rfind('.');
    if (dot != std::string::npos) parts.extension = parts.name.substr(dot);
    return parts;
}

// Every entry of one listing, in the listing's (sorted) order; false when nothing matched.
bool ListMatches(const std::string& mask, std::vector<WIN32_FIND_DATAA>& out)
{
    WIN32_FIND_DATAA match;
    HANDLE find = FindFirstFileA(mask.c_str(), &match);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        out.push_back(match);
    } while (FindNextFileA(find, &match));
    // The whole listing is copied and the handle closed before returning, so a recursive scan
    // holds no search handles open while it descends.
    FindClose(find);
    return true;
}

bool IsDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool CoversEveryName(const std::string& maskName)
{
    return maskName == "*" || maskName == "*.*";
}

// True the first time a walk meets a folder, however it was reached: the folder is known by its
// real path, every link followed. A folder that cannot be resolved is no threat and counts as new.
bool FirstVisit(const std::string& folder, std::set<std::string>& visited)
{
    std::string resolved;
    // An empty folder part, as from the mask "*.png", stands for the current folder.
    if (!bx::path::ResolveExisting(folder.empty() ? "." : folder.c_str(), resolved)) return true;
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(resolved, error);
    if (error) return true;
    // The set holds canonical paths, so a link and its target give the same string and the second
    // insert fails.
    if (visited.insert(real.string()).second) return true;
    DebugMessage("Folder %s was scanned already; the link to it is not followed again", folder.c_str());
    return false;
}

} // namespace

bool IsListedSubfolder(const WIN32_FIND_DATAA& match)
{
    return (match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !IsDotEntry(match.cFileName);
}

bool IsHiddenOrSystem(const WIN32_FIND_DATAA& match)
{
    return (match.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

void WalkDataFolders(const std::string& root, const std::string& mask,
                     const std::function<void(const std::string& path)>& visit)
{
    // Used as a stack, which makes the walk depth first without recursion.
    std::vector<std::string> pending = {root};
    std::set<std::string> visited;
    while (!pending.empty()) {
        const std::string current = pending.back();
        pending.pop_back();
        if (!FirstVisit(current, visited)) continue;
        std::vector<WIN32_FIND_DATAA> matches;
        std::vector<std::string> subfolders;
        ListMatches(current + "/*.*", matches);
        for (const WIN32_FIND_DATAA& match : matches)
            if (IsListedSubfolder(match) && !IsHiddenOrSystem(match) && !std::strchr(match.cFileName, '.'))
                subfolders.push_back(current + "/" + match.cFileName);
        // Subfolders come from the first listing, over all names, because the file mask need not
        // match them. This second listing supplies the files only.
        matches.clear();
        ListMatches(current + "/" + mask, matches);
        for (const WIN32_FIND_DATAA& match : matches) {
            if (IsHiddenOrSystem(match) || (match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            const char* dot = std::strrchr(match.cFileName, '.');
            // Skips ".cfg" (leading dot), "readme" (no dot) and "data." (nothing after the last
            // dot).
            if (match.cFileName[0] == '.' || !dot || dot[1] == '\0') continue;
            visit(current + "/" + match.cFileName);
        }
        // Pushed in reverse so that the first one listed is popped first: for a and b the stack
        // ends in b, a, and everything below a is visited before b.
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
}

FileIndex::FileIndex() = default;
FileIndex::~FileIndex() = default;

void FileIndex::Clear()
{
    m_entries.clear();
}

BXString FileIndex::Fold(const BXString& text) const
{
    if (!foldCase) return text;
#if BX_WIDE
    BXString folded = text;
    // Units D800 to DFFF are halves of surrogate pairs and no characters by themselves, so they
    // pass unchanged.
    for (char16_t& c : folded)
        if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(bx::path::FoldUpper(c));
    return folded;
#else
    // Goes through UTF-16 because one character may take several UTF-8 bytes, which cannot be
    // folded one at a time.
    std::u16string wide = ToUtf16(text.c_str());
    for (char16_t& c : wide)
        if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(bx::path::FoldUpper(c));
    return ToUtf8(wide.c_str());
#endif
}

BXString FileIndex::MakeKey(const BXCHAR* path) const
{
    if (path == nullptr) return BXString();
    BXString name(path);
    size_t cut = name.find_last_of(BXTEXT("\\/:"));
    if (cut != BXString::npos) name.erase(0, cut + 1);
    if (stripExtensions) {
        size_t dot = name.rfind(BXCHAR('.'));
        if (dot != BXString::npos) name.erase(dot);
    }
    return Fold(name);
}

BXString FileIndex::NormaliseLookup(const BXCHAR* name) const
{
    BXString text(name);
    if (text.size() > kMaxLookupName) text.resize(kMaxLookupName);
    if (findByFileName) return MakeKey(text.c_str());
    return Fold(text);
}

FileIndex::Range FileIndex::FindType(uint32_t tag) const
{
    // "2ALL" has to be caught before equal_range, which would return just the entries stored under
    // that very tag.
    if (tag == FILEINDEX_TAG_ALL) return Range(m_entries.begin(), m_entries.end());
    return m_entries.equal_range(tag);
}

const FileIndexEntry* FileIndex::FindEntry(const BXCHAR* name, uint32_t tag) const
{
    if (name == nullptr) return nullptr;
    const BXString wanted = NormaliseLookup(name);
    // Keys are not sorted within a tag, so this is a linear walk, and among equal keys the one
    // added earliest is found.
    Range range = FindType(tag);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.key == wanted) return &it->second;
    return nullptr;
}

const BXCHAR* FileIndex::Find(const BXCHAR* name, uint32_t tag) const
{
    const FileIndexEntry* entry = FindEntry(name, tag);
    return entry ? entry->path.c_str() : nullptr;
}

const BXCHAR* FileIndex::FindInAllTypes(const BXCHAR* name, uint32_t* foundTag) const
{
    const FileIndexEntry* entry = FindEntry(name, FILEINDEX_TAG_ALL);
    // foundTag is left untouched on a miss. When several tags hold the key, the numerically lowest
    // tag wins, as the map is ordered by tag.
    if (entry && foundTag) *foundTag = entry->tag;
    return entry ? entry->path.c_str() : nullptr;
}

// The key is stored exactly as given, while lookups normalise their name, so a direct caller
// should pass a result of MakeKey or the entry may not be found.
void FileIndex::AddFile(const BXCHAR* key, const BXCHAR* path, uint32_t tag, bool replace)
{
    if (key == nullptr || path == nullptr) return;
    // With useTypeTags off an equal key under another tag counts as a duplicate too, so a
    // replacing add can remove an entry of a different type.
    const uint32_t searched = useTypeTags ? tag : FILEINDEX_TAG_ALL;
    if (replace) {
        auto range = searched == FILEINDEX_TAG_ALL ? std::make_pair(m_entries.begin(), m_entries.end())
                                                   : m_entries.equal_range(searched);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second.key == key) {
                // Erasing invalidates the iterator, so the loop must end here; one equal key is
                // removed per call.
                m_entries.erase(it);
                break;
            }
        }
    } else if (Find(key, searched) != nullptr) {
        return;
    }
    // The multimap inserts behind the entries of equal tag, so a replacement moves to the end of
    // its tag's group instead of taking the old position.
    m_entries.emplace(tag, FileIndexEntry{tag, key, path});
}

int FileIndex::AddFolder(const BXCHAR* folder, const BXCHAR* mask, bool replace, uint32_t tag, bool recurse)
{
    if (folder == nullptr || mask == nullptr) return 0;
    BXString joined(folder);
    const bool endsInSeparator =
        joined.size() >= 2 && (joined.back() == BXCHAR('\\') || joined.back() == BXCHAR('/'));
    if (!endsInSeparator) joined += BXCHAR('\\');
    joined += mask;
    return ScanFolder(joined.c_str(), replace, tag, recurse);
}

int FileIndex::ScanFolder(const BXCHAR* maskPath, bool replace, uint32_t tag, bool recurse)
{
    if (maskPath == nullptr || maskPath[0] == 0) return 0;
    // A new set for each call, so a later scan of the same folder is not mistaken for a repeated
    // visit.
    std::set<std::string> visited;
    return ScanFolderOnce(ToUtf8(maskPath), replace, tag, recurse, visited);
}

int FileIndex::ScanFolderOnce(const std::string& mask, bool replace, uint32_t tag, bool recurse,
                              std::set<std::string>& visited)
{
    const MaskParts parts = SplitMask(mask);
    // The starting folder is recorded as well, which stops a link below it from leading back into
    // it.
    if (recurse && !FirstVisit(parts.folder, visited)) return 0;

    std::vector<WIN32_FIND_DATAA> matches;
    if (!ListMatches(mask, matches)) {
        // Named with this system's separator: the joined mask mixes the caller's with the index's.
        std::string shown = mask;
        std::replace(shown.begin(), shown.end(), '\\', '/');
        DebugMessage("No files found matching mask %s", shown.c_str());
        // A recursive scan goes on, since files matching the extension may still lie in
        // subfolders.
        if (!recurse) return 0;
    }

    int count = 0;
    std::vector<std::string> subfolders;
    for (const WIN32_FIND_DATAA& match : matches) {
        if (IsDotEntry(match.cFileName) || IsHiddenOrSystem(match)) continue;
        const std::string fullPath = parts.folder + match.cFileName;
        if (match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            subfolders.push_back(fullPath);
            continue;
        }
        const BXString key = MakeKey(ToBxString(match.cFileName).c_str());
        if (key.empty()) continue;
        AddFile(key.c_str(), ToBxString(fullPath).c_str(), tag, replace);
        // Counts files offered, including those AddFile turned down because the key already
        // existed.
        ++count;
    }

    if (recurse) {
        // The mask may match only some subfolders (or none): descend into every one.
        if (!CoversEveryName(parts.name)) {
            // Drops the folders that happened to match the mask, since the full listing finds them
            // again and they would be entered twice.
            subfolders.clear();
            std::vector<WIN32_FIND_DATAA> all;
            ListMatches(parts.folder + "*", all);
            for (const WIN32_FIND_DATAA& match : all)
                if (IsListedSubfolder(match) && !IsHiddenOrSystem(match))
                    subfolders.push_back(parts.folder + match.cFileName);
        }
        for (const std::string& subfolder : subfolders) {
            count += ScanFolderOnce(subfolder + "\\*" + parts.extension, replace, tag, true, visited);
        }
    }
    return count;
}

size_t FileIndex::ListSubfolders(const BXCHAR* folder, std::vector<BXString>& list)
{
    if (folder == nullptr) return list.size();
    const std::string base = ToUtf8(folder);
    std::set<std::string> visited;
    // Records the base itself, so that a link back to it is not listed as a subfolder.
    FirstVisit(base, visited);
    // Gives 0 when the base cannot be listed, even if the list already held entries from earlier
    // calls.
    if (!ListSubfoldersOnce(base, list, visited)) return 0;
    return list.size();
}

bool FileIndex::ListSubfoldersOnce(const std::string& base, std::vector<BXString>& list, std::set<std::string>& visited)
{
    std::vector<WIN32_FIND_DATAA> matches;
    if (!ListMatches(base + "/*.*", matches)) {
        DebugMessage("No subdirectories found in %s", base.c_str());
        return false;
    }
    const size_t first = list.size();
    for (const WIN32_FIND_DATAA& match : matches) {
        const std::string subfolder = base + "/" + match.cFileName;
        if (IsListedSubfolder(match) && !IsHiddenOrSystem(match) && FirstVisit(subfolder, visited))
            list.push_back(ToBxString(subfolder));
    }
    const size_t last = list.size();
    // The range is fixed before descending: the recursive calls append behind last and handle
    // their own additions, so no folder is expanded twice. Their result is ignored because a
    // failure deeper down does not spoil the list.
    for (size_t i = first; i < last; ++i) {
        const std::string subfolder = ToUtf8(list[i].c_str());   // a copy: the list grows while it is read
        ListSubfoldersOnce(subfolder, list, visited);
    }
    return true;
}

void FileIndex::DeleteFiles(uint32_t tag)
{
    Range range = FindType(tag);
    // The disk files go first, while the entries still hold their paths. An entry is removed
    // whether or not its file could be deleted, and paths returned earlier by Find become invalid
    // with it.
    for (auto it = range.first; it != range.second; ++it) DeleteFileA(ToUtf8(it->second.path.c_str()).c_str());
    if (tag == FILEINDEX_TAG_ALL)
        m_entries.clear();
    else
        m_entries.erase(tag);
}

FileIndex& GetGlobalFileIndex()
{
    // Built on the first call and shared by all callers, who must keep to one thread at a time.
    static FileIndex index;
    return index;
}
