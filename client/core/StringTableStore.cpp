// The library's string-table store: files registered once, tables read through the walker.
#include "client/core/StringTableStore.h"

#include <cstdio>
#include <sys/stat.h>
#include <vector>

#include "client/core/ClientFormat.h"
#include "client/core/CXMLStringTableParser.h"
#include "engine/foundation/StringUtils.h"
#include "platform/pugxml/XmlParser.h"
#include "platform/win32/PathResolver.h"

namespace {

// Every element named `name` below the node, depth first in document order.
std::vector<pug::xml_node> ElementsNamed(pug::xml_node root, const char* name)
{
    struct Collector : pug::xml_tree_walker {
        const char* name;
        std::vector<pug::xml_node> found;
        bool for_each(pug::xml_node& node) override
        {
            // The walker only gathers nodes, and returning true keeps the traversal going; false
            // would end it at the first match.
            if (node.is_element() && node.has_name(name)) found.push_back(node);
            return true;
        }
    } collector;
    collector.name = name;
    root.traverse(collector);
    return collector.found;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    const std::string resolved = bx::path::Resolve(path);
    struct stat info{};
    // The type and size are checked before the file is opened: directories and pipes are refused,
    // and the size limit holds before any memory is reserved for the content.
    if (::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (static_cast<unsigned long long>(info.st_size) > StringTableStore::kMaxFileBytes) return false;
    FILE* f = std::fopen(resolved.c_str(), "rb");
    if (!f) return false;
    bytes.resize(static_cast<size_t>(info.st_size));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // A file that shrank after the size was taken gives a short read and counts as a failure.
    // bytes already has its new size by then, so callers must not use it after false.
    if (got != bytes.size()) return false;
    return true;
}

} // namespace

// Only remembers the path and reads nothing; loading is a separate call. The 1 for a new path lets
// a caller load each file once.
int StringTableStore::RegisterFile(const char16_t* path)
{
    if (!path || !*path) return 0;
    const std::u16string text(path);
    for (const std::u16string& known : m_files)
        if (CompareNoCase(known, text) == 0) return 0;
    m_files.push_back(text);
    return 1;
}

HRESULT StringTableStore::LoadFile(const char16_t* path)
{
    if (!path || !*path) return E_FAIL;
    std::string bytes;
    if (!ReadWholeFile(ToUtf8(path), bytes)) return E_FAIL;
    return LoadText(bytes);
}

HRESULT StringTableStore::LoadText(std::string_view text)
{
    // Checked here as well as in ReadWholeFile, because a document in memory arrives without
    // passing through that function.
    if (text.size() > kMaxFileBytes) return E_FAIL;
    pug::xml_parser parser;
    if (!parser.parse(text)) return E_FAIL;
    const pug::xml_node table = parser.document().first_element_by_name("StringTable");
    if (table.empty()) return S_OK;
    // The tables are collected first and then each is walked by a new parser object, so no walker
    // state passes from one table to the next. The walker is given this store to work on.
    for (pug::xml_node element : ElementsNamed(table, "Table")) {
        CXMLStringTableParser walker(*this);
        element.traverse(walker);
    }
    return S_OK;
}

HRESULT StringTableStore::Add(const std::u16string& table, const std::u16string& entry, const std::u16string& text)
{
    if (table.empty() || entry.empty()) return E_FAIL;
    // Keys compare without regard to case, so storing under another spelling replaces the text
    // while the map keeps the key as first spelled.
    m_texts[MakeStringKey(table, entry)] = text;
    return S_OK;
}

// The pointer leads into the map's own string. Adding other keys does not move it, but replacing
// this key's text may, so callers should not hold it across a reload.
const char16_t* StringTableStore::Find(const std::u16string& table, const char16_t* entry) const
{
    if (!entry || !*entry || table.empty()) return nullptr;
    const auto found = m_texts.find(MakeStringKey(table, entry));
    return found == m_texts.end() ? nullptr : found->second.c_str();
}

StringTableStore& GetStringTableStore()
{
    static StringTableStore store;
    return store;
}

int RegisterStringTableFile(const char16_t* path) { return GetStringTableStore().RegisterFile(path); }
HRESULT LoadStringTableFile(const char16_t* path) { return GetStringTableStore().LoadFile(path); }

HRESULT AddTableString(const std::u16string& table, const std::u16string& entry, const std::u16string& text)
{
    return GetStringTableStore().Add(table, entry, text);
}

// Both Add and Find build their keys here, so the two sides cannot drift apart: table "IRCMsgs"
// and entry "Join" give "IRCMsgs.Join".
std::u16string MakeStringKey(const std::u16string& table, const std::u16string& entry)
{
    std::u16string key;
    FormatWString(key, u"%s.%s", table.c_str(), entry.c_str());
    return key;
}

const char16_t* GetIRCString(const char16_t* entry)
{
    return GetStringTableStore().Find(u"IRCMsgs", entry);
}
