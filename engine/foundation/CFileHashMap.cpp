// The file hash map: canonical names, their hash, and the folder scan.
#include "engine/foundation/CFileHashMap.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/FileIndex.h"

namespace {

// Maps the hash of a file's canonical name to the path it was found under, so names differing in
// case, slash style or image extension reach the same file. Adding a folder and resolving a name
// use the same steps: strip the root, build the key text, hash it. Entries are not rehashed, so
// roots and base folder belong before the first insertion. One mutex guards entries, roots and
// base folder, and HashNameLocked expects its caller to hold it.
const uint32_t kHashModulus = 33554393u;   // a prime just below 2^25
const size_t kMaxKeyText = 259;

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (UpperAscii(*a) != UpperAscii(*b)) return false;
    // True only when both texts end together: "ab" against "abc" compares the terminator with 'c'.
    return *a == *b;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

size_t DriveLength(const std::string& path) { return path.size() >= 2 && path[1] == ':' ? 2 : 0; }

// A path as roots are compared with it: drive dropped, upper case, '/' for every separator.
std::string Comparable(const std::string& path)
{
    std::string text = path.substr(DriveLength(path));
    for (char& c : text) c = IsSeparator(c) ? '/' : UpperAscii(c);
    return text;
}

// Where the first folder of an upper-cased key text named exactly `folder` begins; 0 when none.
size_t FirstFolderNamed(const std::string& key, const std::string& folder)
{
    // A match counts only as a whole folder with something after it: DATA is found in X/DATA/Y but
    // not in X/MYDATA/Y. The caller starts hashing at the result, so 0 means the whole key.
    for (size_t at = key.find(folder); at != std::string::npos; at = key.find(folder, at + 1)) {
        const size_t end = at + folder.size();
        if ((at == 0 || IsSeparator(key[at - 1])) && end < key.size() && IsSeparator(key[end])) return at;
    }
    return 0;
}

} // namespace

int CFileHashMap::GetExtensionKind(const char* extension)
{
    if (!extension) return kOther;
    for (const char* image : {".png", ".jpg", ".tga", ".dds"})
        if (EqualNoCase(extension, image)) return kImage;
    if (EqualNoCase(extension, ".x")) return kModel;
    if (EqualNoCase(extension, ".fx")) return kEffect;
    return kOther;
}

std::string CFileHashMap::MakeKeyText(const char* name)
{
    if (!name) return std::string();
    std::string path(name);
    // Drive.
    if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
    // Folder: everything up to the last separator.
    size_t lastSep = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i])) lastSep = i;
    const std::string folder = lastSep == std::string::npos ? std::string() : path.substr(0, lastSep + 1);
    std::string file = lastSep == std::string::npos ? path : path.substr(lastSep + 1);
    // Extension: from the last dot of the file name.
    std::string extension;
    // Searched in the file name alone, so a dot in a folder name is not taken for an extension.
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos) {
        extension = file.substr(dot);
        file.erase(dot);
    }
    std::string key = folder + file;
    // All image extensions share one suffix: art\a.png and art\a.dds both become art\agfx and meet
    // in one entry.
    switch (GetExtensionKind(extension.c_str())) {
    case kImage: key += "gfx"; break;
    case kModel: key += "mdl"; break;
    case kEffect: key += "fx"; break;
    default: key += extension; break;
    }
    // Names that differ only past this length get the same key.
    if (key.size() > kMaxKeyText) key.resize(kMaxKeyText);
    return key;
}

uint32_t CFileHashMap::HashNameLocked(const char* name) const
{
    if (!name || !*name) return 0;
    // Keyed below the deepest root that holds the path: the same file has one key whatever the
    // names of the folders the installation lies in.
    std::string path(name);
    const std::string comparable = Comparable(path);
    size_t rootLength = 0;
    // The length test comes first to keep the index in range and to demand at least one character
    // below the root. The separator test stops /GAME from matching /GAMES/x.
    for (const std::string& root : m_roots)
        if (root.size() > rootLength && comparable.size() > root.size() + 1 && IsSeparator(comparable[root.size()]) &&
            comparable.compare(0, root.size(), root) == 0)
            rootLength = root.size();
    // The comparable form has no drive, so its length is added back, plus 1 for the separator. For
    // C:\Game\Data\a.x under the root /GAME that is 2 + 5 + 1, leaving Data\a.x.
    if (rootLength) path.erase(0, DriveLength(path) + rootLength + 1);
    std::string key = MakeKeyText(path.c_str());
    for (char& c : key) c = UpperAscii(c);
    // The base folder matters only when no root matched; hashing then begins at that folder.
    const size_t start = rootLength || m_baseFolder.empty() ? 0 : FirstFolderNamed(key, m_baseFolder);
    uint32_t h = 0;
    for (size_t i = start; i < key.size(); ++i) {
        const char c = key[i];
        // Skipping separators makes both slash styles and doubled separators hash alike.
        if (c == '\\' || c == '/' || c == '.') continue;
        // h stays below 2^25, so h * 32 plus a character fits in 32 bits. "ab" gives 65, then 66 +
        // 65 * 32 = 2146.
        h = (static_cast<uint32_t>(static_cast<unsigned char>(UpperAscii(c))) + h * 32u) % kHashModulus;
    }
    return h;
}

uint32_t CFileHashMap::HashName(const char* name) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return HashNameLocked(name);
}

bool CFileHashMap::Lookup(uint32_t hash, std::string& path) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(hash);
    if (it == m_entries.end()) {
        path.clear();
        return false;
    }
    path = it->second;
    return true;
}

std::string CFileHashMap::Resolve(const char* name) const
{
    if (!name) return std::string();
    std::lock_guard<std::mutex> guard(m_lock);
    // The mutex is already held here; HashName would lock it a second time, which std::mutex does
    // not allow.
    auto it = m_entries.find(HashNameLocked(name));
    return it == m_entries.end() ? std::string() : it->second;
}

bool CFileHashMap::Insert(uint32_t hash, const char* path, bool replace)
{
    if (!path || !*path) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(hash);
    if (it == m_entries.end()) {
        m_entries.emplace(hash, path);
        return true;
    }
    // Without replace the first path stored for a hash stays, and false reports that nothing
    // changed.
    if (!replace) return false;
    it->second = path;
    return true;
}

void CFileHashMap::Remove(const char* name)
{
    if (!name || !*name) return;
    std::lock_guard<std::mutex> guard(m_lock);
    // Erases whatever path stands under this hash, even one added with another image extension.
    m_entries.erase(HashNameLocked(name));
}

bool CFileHashMap::SetBaseFolder(const char* folder)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!folder) {
        m_baseFolder.clear();
        return true;
    }
    // Checked before the assignment, so a refused folder leaves the previous one in force.
    if (std::strlen(folder) > kMaxKeyText) return false;
    m_baseFolder = folder;
    for (char& c : m_baseFolder) c = UpperAscii(c);
    return true;
}

bool CFileHashMap::AddRootFolder(const char* folder)
{
    if (!folder || !*folder || std::strlen(folder) > kMaxKeyText) return false;
    std::string root = Comparable(folder);
    while (!root.empty() && root.back() == '/') root.pop_back();
    if (root.empty()) return false;   // the file system's root holds every path: no key below it
    std::lock_guard<std::mutex> guard(m_lock);
    if (std::find(m_roots.begin(), m_roots.end(), root) == m_roots.end()) m_roots.push_back(root);
    return true;
}

std::string CFileHashMap::GetBaseFolder() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_baseFolder;
}

void CFileHashMap::AddFolder(const char* folder, const char* pattern, bool replace)
{
    if (!folder || !*folder || !pattern || !*pattern) return;
    // HashName and Insert each take the mutex themselves, so it must not be held around the walk;
    // other threads can use the map between two files.
    WalkDataFolders(folder, pattern, [&](const std::string& path) { Insert(HashName(path.c_str()), path.c_str(), replace); });
}

size_t CFileHashMap::GetAllPaths(std::vector<std::string>& paths) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Appends without clearing, so the returned count can be smaller than the size of paths.
    for (const auto& entry : m_entries) paths.push_back(entry.second);
    return m_entries.size();
}

size_t CFileHashMap::GetCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_entries.size();
}
