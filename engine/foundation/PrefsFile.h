// PrefsFile: cached access to one INI settings file by section and key.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "engine/foundation/BxChar.h"

// Reads go through a cache: the first read of a setting reads the file (the platform's INI
// functions: a missing file, section or key gives the default) and, unless the file is
// read-through, writes the value back, so a default becomes part of the file. Later reads of
// the same setting come from the cache. Writes update the file and, when that succeeded, the
// cache. Numbers and texts are cached separately. The cache is keyed by the exact (section,
// key) pair: names differing in letter case are cached apart, while the file ignores case.
// An instance is used from one thread at a time.
class PrefsFile {
public:
    static constexpr uint32_t kMaxTextLength = 999;   // longer texts are cut when read

    // readThrough: every read goes to the file and nothing read is written back.
    PrefsFile(const BXCHAR* path, bool readThrough);
    ~PrefsFile();

    int32_t ReadInt(const BXCHAR* section, const BXCHAR* key, int32_t defaultValue);
    BXString ReadString(const BXCHAR* section, const BXCHAR* key, const BXCHAR* defaultValue);
    // True when the file was written.
    bool WriteInt(const BXCHAR* section, const BXCHAR* key, int32_t value);
    bool WriteString(const BXCHAR* section, const BXCHAR* key, const BXCHAR* value);

    void ClearCaches();
    const BXString& GetPath() const { return m_path; }
    bool IsReadThrough() const { return m_readThrough; }

private:
    using CacheKey = std::pair<BXString, BXString>;   // (section, key), compared exactly

    void CheckFileOnce();   // logs a malformed file once, at the first read that reaches it

    BXString m_path;
    bool m_readThrough;
    bool m_fileChecked = false;
    std::map<CacheKey, int32_t> m_numbers;
    std::map<CacheKey, BXString> m_texts;
};
