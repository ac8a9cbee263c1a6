// PrefsFile: the caches over the platform's INI profile functions. A write of either kind drops the
// other kind's cache entry for the setting, so that a later read of that kind sees the file.
#include "engine/foundation/PrefsFile.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Profile.h"

namespace {

// A setting always names both its section and its key: the profile functions read a null or
// empty name as "list" or "delete", which a setting must never do.
bool IsSetting(const BXCHAR* section, const BXCHAR* key)
{
    return section != nullptr && section[0] != 0 && key != nullptr && key[0] != 0;
}

// Logs the first line of the file that is neither blank, a comment, a "[section]" nor a
// "key=value" line. The platform skips such lines; the log tells why a setting is not seen.
void ReportMalformedLines(const std::string& path)
{
    FILE* file = bx_fopen(path.c_str(), "rb");
    if (file == nullptr) return;
    std::string line;
    unsigned long number = 0;
    int c;
    bool reported = false;
    auto check = [&]() {
        ++number;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || reported) return;
        char lead = line[first];
        bool good = lead == ';' || lead == '#' || line.find('=') != std::string::npos ||
                    (lead == '[' && line.find(']', first) != std::string::npos);
        if (!good) {
            DebugMessage("Malformed line %lu in settings file %s", number, path.c_str());
            reported = true;
        }
    };
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n') {
            check();
            line.clear();
        } else if (line.size() < 4096) {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) check();
    std::fclose(file);
}

// Writes the value's text to the file, the caches untouched; whether it was written.
bool Store(const BXString& path, const BXCHAR* section, const BXCHAR* key, const std::string& text)
{
    return WritePrivateProfileStringA(ToUtf8(section).c_str(), ToUtf8(key).c_str(), text.c_str(),
                                      ToUtf8(path.c_str()).c_str()) == 1;
}

} // namespace

PrefsFile::PrefsFile(const BXCHAR* path, bool readThrough)
    : m_path(path ? path : BXTEXT("")), m_readThrough(readThrough)
{
}

PrefsFile::~PrefsFile()
{
    ClearCaches();
    m_path.clear();
}

void PrefsFile::ClearCaches()
{
    m_numbers.clear();
    m_texts.clear();
}

int32_t PrefsFile::ReadInt(const BXCHAR* section, const BXCHAR* key, int32_t defaultValue)
{
    if (!IsSetting(section, key)) return defaultValue;
    CacheKey cacheKey(section, key);
    if (!m_readThrough) {
        auto it = m_numbers.find(cacheKey);
        if (it != m_numbers.end()) return it->second;
    }
    CheckFileOnce();
    const int32_t value = static_cast<int32_t>(
        GetPrivateProfileIntA(ToUtf8(section).c_str(), ToUtf8(key).c_str(), defaultValue, ToUtf8(m_path.c_str()).c_str()));
    m_numbers[cacheKey] = value;
    if (!m_readThrough) Store(m_path, section, key, std::to_string(value));   // a failed write-back is ignored
    return value;
}

BXString PrefsFile::ReadString(const BXCHAR* section, const BXCHAR* key, const BXCHAR* defaultValue)
{
    if (!IsSetting(section, key)) return defaultValue ? BXString(defaultValue) : BXString();
    CacheKey cacheKey(section, key);
    if (!m_readThrough) {
        auto it = m_texts.find(cacheKey);
        if (it != m_texts.end()) return it->second;
    }
    CheckFileOnce();
    std::vector<char> buffer(kMaxTextLength + 1, '\0');
    const std::string fallback = ToUtf8(defaultValue);
    GetPrivateProfileStringA(ToUtf8(section).c_str(), ToUtf8(key).c_str(), fallback.c_str(), buffer.data(),
                             static_cast<DWORD>(buffer.size()), ToUtf8(m_path.c_str()).c_str());
    BXString value = ToBxString(std::string(buffer.data()));
    m_texts[cacheKey] = value;
    if (!m_readThrough) Store(m_path, section, key, ToUtf8(value.c_str()));
    return value;
}

bool PrefsFile::WriteInt(const BXCHAR* section, const BXCHAR* key, int32_t value)
{
    if (!IsSetting(section, key) || !Store(m_path, section, key, std::to_string(value))) return false;
    const CacheKey cacheKey(section, key);
    m_numbers[cacheKey] = value;
    m_texts.erase(cacheKey);   // the text read before is no longer the file's: read it again
    return true;
}

bool PrefsFile::WriteString(const BXCHAR* section, const BXCHAR* key, const BXCHAR* value)
{
    if (!IsSetting(section, key) || !Store(m_path, section, key, ToUtf8(value))) return false;
    const CacheKey cacheKey(section, key);
    m_texts[cacheKey] = value ? value : BXTEXT("");
    m_numbers.erase(cacheKey);   // likewise the number read before
    return true;
}

void PrefsFile::CheckFileOnce()
{
    if (m_fileChecked) return;
    m_fileChecked = true;
    ReportMalformedLines(ToUtf8(m_path.c_str()));
}
