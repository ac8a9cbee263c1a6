// Index from bare or partial file names to the paths of files found on disk, keyed by a
// 25-bit hash of a canonical form of the name (case, slashes, dots and image format ignored).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Paths are 8-bit (UTF-8) texts in both builds. One path per key: registering a name whose key
// is taken replaces the stored path only when asked to. The map has a lock of its own: it is
// filled at start-up and later also by the render thread and by received files.
class CFileHashMap {
public:
    enum ExtensionKind { kOther = 1, kImage = 2, kModel = 4, kEffect = 32 };

    CFileHashMap() = default;
    virtual ~CFileHashMap() = default;

    // ".png", ".jpg", ".tga", ".dds" images; ".x" models; ".fx" effects (without regard to case).
    static int GetExtensionKind(const char* extension);
    // Folder and file name (drive and extension dropped), then "gfx", "mdl", "fx" or the
    // extension itself by the extension's kind; at most 259 characters.
    static std::string MakeKeyText(const char* name);

    // 0 for a null or empty name. A path inside a root folder is keyed by its part below the
    // root (the deepest root that holds it); any other name, with a base folder, from the first
    // folder of its key text named as the base folder (whole name, without regard to case);
    // otherwise whole. A file indexed below a root and a name relative to that root share a key.
    uint32_t HashName(const char* name) const;
    // The path stored for a key; false (and `path` empty) when none.
    bool Lookup(uint32_t hash, std::string& path) const;
    // The path of a name; empty for a null or unknown name.
    std::string Resolve(const char* name) const;
    // Stores a non-empty path when replace is set or the key is free; true when stored.
    bool Insert(uint32_t hash, const char* path, bool replace);
    bool AddFile(const char* path, bool replace) { return Insert(HashName(path), path, replace); }
    void Remove(const char* name);
    // Upper-cased copy; null clears it; a folder of 260 characters or more is refused (false).
    bool SetBaseFolder(const char* folder);
    std::string GetBaseFolder() const;
    // A folder whose files are keyed by their paths below it (an installation, mods or user
    // folder); false for a null, empty or too long one.
    bool AddRootFolder(const char* folder);
    // Registers every file of the folder tree matching the pattern (files of a folder before
    // those of its subfolders). Files without an extension or whose name begins with '.',
    // hidden and system entries, and subfolders whose name holds a '.', are left out.
    void AddFolder(const char* folder, const char* pattern, bool replace);
    // Appends every stored path in ascending key order; the number of entries.
    size_t GetAllPaths(std::vector<std::string>& paths) const;
    size_t GetCount() const;

    CFileHashMap(const CFileHashMap&) = delete;
    CFileHashMap& operator=(const CFileHashMap&) = delete;

private:
    uint32_t HashNameLocked(const char* name) const;

    mutable std::mutex m_lock;
    std::map<uint32_t, std::string> m_entries;
    std::string m_baseFolder;
    std::vector<std::string> m_roots;   // comparable forms, see HashNameLocked
};
