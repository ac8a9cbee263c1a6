// The client library's own store of user-visible texts, read from XML string-table files and
// looked up by table and entry name (keys compared without regard to case).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/TextUtils.h"
#include "platform/win32/WinTypes.h"

// Texts are stored under "<table>.<entry>"; a later text under the same key replaces the
// earlier one. Not locked: files are loaded before the texts are looked up.
class StringTableStore {
public:
    // Files larger than this are refused.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // 1 when the path is new (compared without regard to case) and now registered; 0 for a
    // null or empty path or one already registered.
    int RegisterFile(const char16_t* path);
    // Reads every table of the file; S_OK also when it holds none. E_FAIL when it cannot be read
    // or parsed, or is too large; nothing is added then.
    HRESULT LoadFile(const char16_t* path);
    // The same for a UTF-8 document in memory.
    HRESULT LoadText(std::string_view text);
    // E_FAIL (nothing stored) for an empty table or entry name; else stores the text: S_OK.
    HRESULT Add(const std::u16string& table, const std::u16string& entry, const std::u16string& text);
    // The stored text's characters (valid until the key is replaced or the store destroyed), or
    // null for an empty name or a key that is not stored.
    const char16_t* Find(const std::u16string& table, const char16_t* entry) const;
    size_t Count() const { return m_texts.size(); }

private:
    std::vector<std::u16string> m_files;
    std::map<std::u16string, std::u16string, WStringLessNoCaseOrder> m_texts;
};

// The process-wide store, created on first use and destroyed at unload.
StringTableStore& GetStringTableStore();

// The process-wide store's operations under the names the library calls.
int RegisterStringTableFile(const char16_t* path);
HRESULT LoadStringTableFile(const char16_t* path);
HRESULT AddTableString(const std::u16string& table, const std::u16string& entry, const std::u16string& text);
// "%s.%s" of the two names.
std::u16string MakeStringKey(const std::u16string& table, const std::u16string& entry);
// The text of the entry in the table "IRCMsgs", or null.
const char16_t* GetIRCString(const char16_t* entry);
