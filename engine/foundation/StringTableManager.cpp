// StringTableManager: finding, reading and parsing string-table files, and the lookups.
#include "engine/foundation/StringTableManager.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/ParseBuffer.h"
#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Files.h"
#include "platform/win32/Handles.h"
#include "platform/win32/PathResolver.h"

namespace {

const BXCHAR kNotFound[] = BXTEXT("String Not Found");

BXString MakeKey(const BXCHAR* table, const BXCHAR* name)
{
    BXString key(table);
    key += BXCHAR('.');
    key += name;
    return key;
}

bool IsEmptyText(const BXCHAR* text) { return text == nullptr || text[0] == 0; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Only ASCII letters are folded; other bytes, including the two kinds of slash, must match
// exactly.
bool SamePathNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// The text cleaned up as string tables store it (escapes, blank runs).
BXString NormaliseContent(const BXCHAR* start, uint32_t length)
{
    // The slice has no terminator of its own, so it is copied into a string before the conversion
    // to UTF-8.
    std::string source = ToUtf8(BXString(start, length).c_str());
    std::vector<char> cleaned(source.size() + 1, '\0');
    unsigned written = 0;
    NormaliseTableText(source.c_str(), cleaned.data(), static_cast<unsigned>(cleaned.size()), &written);
    // Keeps the length inside the buffer, whose last byte is reserved for the terminator.
    if (written >= cleaned.size()) written = static_cast<unsigned>(cleaned.size() - 1);
    return ToBxString(std::string(cleaned.data(), written));
}

// A case-sensitive prefix test at the cursor, which it does not move. It stops at the line end, so
// a keyword cut off there does not match.
bool MatchesKeyword(const ParseBuffer& buffer, const char* keyword)
{
    uint32_t at = buffer.GetCursor();
    for (uint32_t i = 0; keyword[i] != 0; ++i)
        if (at + i >= buffer.GetLineEnd() || buffer.CharAt(at + i) != BXCHAR(keyword[i])) return false;
    return true;
}

} // namespace

#if BX_WIDE
BXString StringTableManager::FoldName(const BXString& name)
{
    BXString folded = name;
    // Surrogate halves are left alone, because a single half is not a character that could be
    // folded.
    for (char16_t& c : folded)
        if (c >= 0x80 ? (c < 0xD800 || c > 0xDFFF) : (c >= u'a' && c <= u'z'))
            c = static_cast<char16_t>(bx::path::FoldUpper(c));
    return folded;
}
#else
namespace {

// Decodes one well-formed UTF-8 sequence at text[i]; 0 bytes when it is not one.
size_t DecodeUtf8(const std::string& text, size_t i, char32_t& cp)
{
    const unsigned char b0 = static_cast<unsigned char>(text[i]);
    size_t n = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    // The mask strips the length bits of the lead byte, then each following byte adds six bits.
    // For C3 A9: C3 gives 3, and 3 << 6 | 0x29 is 0xE9.
    cp = b0 & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < n; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 would give 0), surrogates and values above 0x10FFFF.
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}

// The reverse of DecodeUtf8, with the shortest form chosen by range: 0xE9 becomes C3 A9.
void EncodeUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

// Builds a new string instead of folding in place, as an upper-case form may take a different
// number of bytes.
BXString StringTableManager::FoldName(const BXString& name)
{
    std::string folded;
    folded.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const unsigned char b = static_cast<unsigned char>(name[i]);
        if (b < 0x80) {
            folded += (b >= 'a' && b <= 'z') ? static_cast<char>(b - 'a' + 'A') : static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t n = DecodeUtf8(name, i, cp);
        if (n == 0) {
            // A byte that starts no well-formed sequence is copied unchanged and passed over
            // alone, so the loop always advances and such names can still be looked up.
            folded += static_cast<char>(b);
            ++i;
            continue;
        }
        EncodeUtf8(bx::path::FoldUpper(cp), folded);
        i += n;
    }
    return folded;
}
#endif

StringTableManager::StringTableManager() = default;
StringTableManager::~StringTableManager() = default;

// Succeeds when at least one matching file loads; files that fail are passed over without stopping
// the rest.
HRESULT StringTableManager::LoadTables(const BXCHAR* pattern)
{
    if (IsEmptyText(pattern)) return E_FAIL;
    const std::string mask = ToUtf8(pattern);

    // The folder part keeps its separator; the found names are joined to it.
    size_t cut = mask.find_last_of("\\/:");
    const std::string folder = cut == std::string::npos ? std::string() : mask.substr(0, cut + 1);

    // Names are collected first, so the search handle is closed before any file is parsed.
    std::vector<std::string> names;
    WIN32_FIND_DATAA match;
    HANDLE find = FindFirstFileA(mask.c_str(), &match);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if ((match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(match.cFileName);
        } while (FindNextFileA(find, &match));
        FindClose(find);
    }
    if (names.empty()) {
        DebugMessage(BXTEXT("No string tables in %s"), pattern);
        return E_FAIL;
    }

    int loaded = 0;
    for (const std::string& name : names) {
        std::string path = folder + name;
#if BX_WIDE
        if (SUCCEEDED(LoadFile(ToUtf16(path.c_str()).c_str()))) ++loaded;
#else
        if (SUCCEEDED(LoadFile(path.c_str()))) ++loaded;
#endif
    }
    return loaded > 0 ? S_OK : E_FAIL;
}

HRESULT StringTableManager::LoadFile(const BXCHAR* path)
{
    if (IsEmptyText(path)) return E_FAIL;
    unsigned char* data = nullptr;
    int size = 0;
    if (FAILED(::LoadFile(ToUtf8(path).c_str(), &data, &size)) || data == nullptr || size <= 0) {
        delete[] data;
        return E_FAIL;
    }
    // Recorded before parsing, so IsFileLoaded is true even for a file whose parse then fails. The
    // list does not stop a file from being loaded again.
    AddLoadedFile(path);
    std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    delete[] data;
#if BX_WIDE
    BXString text = ToUtf16(bytes.c_str());
#else
    const BXString& text = bytes;
#endif
    return ParseTable(text.c_str(), static_cast<uint32_t>(text.size()));
}

// Table and name carry over from line to line. "[TABLEALIAS Menu]" sets the table, and "[Start]
// Begin" sets the name and stores "Begin" under "Menu.Start". Several text lines under one name
// replace each other, so the last stays. On a missing bracket, strings already added remain.
HRESULT StringTableManager::ParseTable(const BXCHAR* text, uint32_t length)
{
    if (text == nullptr) return E_FAIL;
    ParseBuffer buffer;
    buffer.AttachBuffer(text, length);
    buffer.FindLineEnd();

    unsigned long line = 1;
    uint32_t lineStart = 0;
    BXString table;
    BXString name;

    while (!buffer.AtEndOfText()) {
        buffer.FindCommentStart();
        buffer.TrimLineEnd();
        buffer.SkipSpaces();
        if (!buffer.AtEndOfLine()) {
            if (buffer.CurrentChar() == BXCHAR('[')) {
                buffer.SetCursor(buffer.GetCursor() + 1);
                const bool alias = MatchesKeyword(buffer, "TABLEALIAS");
                const bool end = !alias && MatchesKeyword(buffer, "TABLEEND");
                if (alias) buffer.SkipWord();   // the keyword and the blanks after it
                // Taken after the keyword is skipped, so an alias directive holds the table's name
                // alone.
                const uint32_t start = buffer.GetCursor();
                if (buffer.SkipTo(BXCHAR(']'), false) != S_OK) {
                    DebugError("String Table Parse error (%lu, %lu): %s", line,
                               static_cast<unsigned long>(buffer.GetCursor() - lineStart), "Missing closing bracket");
                    return E_FAIL;
                }
                BXString directive(text + start, buffer.GetCursor() - start);
                // TABLEEND changes neither table nor name; any other directive without the alias
                // keyword is a string name.
                if (alias)
                    table = directive;
                else if (!end)
                    name = directive;
                buffer.SetCursor(buffer.GetCursor() + 1);
            } else {
                const uint32_t start = buffer.GetCursor();
                BXString content = NormaliseContent(text + start, buffer.GetLineEnd() - start);
                // The result is ignored: text that comes before both a table and a name are known
                // is refused by AddString and dropped.
                AddString(table.c_str(), name.c_str(), content.c_str());
                buffer.SetCursor(buffer.GetLineEnd());
            }
        }
        // After a closing bracket the line may go on. Then the loop runs again on the same line
        // and takes the rest as text or another directive.
        if (buffer.AtEndOfLine()) {
            buffer.NextLine();
            ++line;
            lineStart = buffer.GetCursor();
        }
    }
    return S_OK;
}

HRESULT StringTableManager::AddString(const BXCHAR* table, const BXCHAR* name, const BXCHAR* text)
{
    if (IsEmptyText(table) || IsEmptyText(name)) return E_FAIL;
    BXString key = MakeKey(table, name);
    auto it = m_strings.find(FoldName(key));
    // An existing string gets only its text replaced; the entry keeps the key as first spelled.
    // Null text is stored as empty.
    if (it != m_strings.end())
        it->second.text = text ? text : BXTEXT("");
    else
        m_strings.emplace(FoldName(key), Entry{key, text ? text : BXTEXT("")});
    // Tables are registered only through their strings, so HasTable is false for one that was
    // named but has none.
    m_tables.insert(FoldName(table));
    return S_OK;
}

// Null or empty arguments count as missing. nullWhenMissing takes precedence, so nothing is logged
// in that case. A found text points into the stored entry and may become invalid once AddString
// replaces it.
const BXCHAR* StringTableManager::GetString(const BXCHAR* table, const BXCHAR* name, bool nullWhenMissing,
                                            bool logWhenMissing) const
{
    if (!IsEmptyText(table) && !IsEmptyText(name)) {
        auto it = m_strings.find(FoldName(MakeKey(table, name)));
        if (it != m_strings.end()) return it->second.text.c_str();
    }
    if (nullWhenMissing) return nullptr;
    if (logWhenMissing)
        DebugMessage(BXTEXT("Error. String Not Found. Table: %s String Name: %s"), table ? table : BXTEXT(""),
                     name ? name : BXTEXT(""));
    return kNotFound;
}

bool StringTableManager::HasTable(const BXCHAR* table) const
{
    return !IsEmptyText(table) && m_tables.count(FoldName(table)) != 0;
}

bool StringTableManager::IsFileLoaded(const BXCHAR* path) const
{
    if (IsEmptyText(path)) return false;
    const std::string wanted = ToUtf8(path);
    for (const BXString& loaded : m_loadedFiles)
        if (SamePathNoCase(ToUtf8(loaded.c_str()), wanted)) return true;
    return false;
}

void StringTableManager::AddLoadedFile(const BXCHAR* path)
{
    // A path already listed, apart from ASCII case, is not added again, and the first spelling
    // stays.
    if (!IsEmptyText(path) && !IsFileLoaded(path)) m_loadedFiles.emplace_back(path);
}
