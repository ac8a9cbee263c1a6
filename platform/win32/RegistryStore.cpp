// One registry hive as a text file: parsing and writing the hive format.
#include "platform/win32/RegistryStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win32/PathResolver.h"
#include "platform/win32/Registry.h"

namespace bx::win32 {

namespace {

// Keeps a hive in memory as a map from folded key path to key, and turns it into text and back.
// Paths pass through Normalize and Fold before they reach the map, so spelling and stray
// separators don't matter, while each key keeps its readable path for output. The format has one
// item per line, which is why control characters are escaped. serialize picks the most readable
// form that keeps a value's exact bytes, and parse has to accept each form it writes. The empty
// path is the root, whose entry is made on demand.
std::string Escape(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Key paths stay readable in the file; only control characters and '%' are written as %XX.
std::string EncodePath(const std::string& path)
{
    std::string out;
    for (unsigned char c : path) {
        // The percent sign must be encoded as well: a key really named %41 would otherwise come
        // back as A. It is written as %2541.
        if (c < 0x20 || c == 0x7F || c == '%') {
            // Exactly enough for the percent sign, two digits and the terminator.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c);

std::string DecodePath(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign without two hex digits after it is kept as it stands. For %25 the result
        // is 2 * 16 + 5 = 37, the percent sign itself.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted, escaped text at text[i] (which must be '"'); i ends after the closing quote.
bool Unquote(const std::string& text, size_t& i, std::string& out)
{
    if (i >= text.size() || text[i] != '"') return false;
    ++i;
    out.clear();
    while (i < text.size()) {
        char c = text[i++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= text.size()) return false;
        char e = text[i++];
        if (e == 'x') {
            if (i + 2 > text.size()) return false;
            int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            // Any other escaped character stands for itself, which covers the backslash and quote
            // that Escape writes.
            out += e;
        }
    }
    return false;
}

// UTF-16LE bytes of a well-formed text with exactly one terminator at its end, as UTF-8.
bool ReadableText(const std::vector<uint8_t>& data, std::string& out)
{
    // The checks are strict because the sz form has to give back the same bytes. 41 00 00 00
    // passes as A; 41 00 has no terminator and fails, and so does text with a second zero.
    // serialize writes what fails as hex.
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    std::u16string wide;
    for (size_t i = 0; i < data.size(); i += 2) wide += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (wide.back() != 0) return false;
    wide.pop_back();
    if (wide.find(u'\0') != std::u16string::npos) return false;
    for (size_t i = 0; i < wide.size(); ++i) {
        char16_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs a low one right after it; a lone half has no valid UTF-8
            // form.
            if (i + 1 >= wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    out.clear();
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + 0xF400
        // + 0x200 = 0x1F600. The check above makes sure that wide[i + 1] exists.
        if (c >= 0xD800 && c <= 0xDBFF) c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

// The reverse of ReadableText; it adds the one terminator that was taken off there.
std::vector<uint8_t> TextToUtf16Bytes(const std::string& text)
{
    std::vector<uint8_t> data;
    auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
    const unsigned char* end = p + text.size();
    while (p < end) {
        // The text came from ReadableText or a hand edit: decode leniently.
        char32_t c = *p;
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        // A sequence is decoded only if all its bytes are there; otherwise the byte becomes a unit
        // of its own. E2 82 AC has extra 2: 0xE2 & 0x0F is 2, and two steps of 6 bits give 0x20AC.
        if (extra && end - p > extra) {
            c &= 0x3F >> extra;
            for (int k = 1; k <= extra; ++k) c = (c << 6) | (p[k] & 0x3F);
            p += extra + 1;
        } else {
            ++p;
        }
        auto put = [&](char16_t u) {
            data.push_back(static_cast<uint8_t>(u & 0xFF));
            data.push_back(static_cast<uint8_t>(u >> 8));
        };
        if (c >= 0x10000) {
            // Splits a code point above 0xFFFF: 0x1F600 less 0x10000 is 0xF600, whose upper part
            // 0x3D gives D83D and lower part 0x200 gives DE00.
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

} // namespace

std::u32string RegistryHive::Fold(const std::string& text)
{
    return bx::path::FoldedCodePoints(text.c_str());
}

// Turns slashes into backslashes, merges repeated ones and drops those at both ends:
// /Software//Test/ becomes Software\Test. Letter case is kept.
std::string RegistryHive::Normalize(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!out.empty() && out.back() != '\\') out += '\\';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

// Returns null for an unknown key, but not for the root, which is added if missing. The pointer
// refers into this hive and must not be used after parse or after erasing the key.
RegistryKey* RegistryHive::find(const std::string& path)
{
    std::string normal = Normalize(path);
    if (normal.empty()) {
        auto& root = keys_[std::u32string()];
        return &root;
    }
    auto it = keys_.find(Fold(normal));
    return it == keys_.end() ? nullptr : &it->second;
}

RegistryKey& RegistryHive::create(const std::string& path, bool& created)
{
    std::string normal = Normalize(path);
    created = false;
    keys_[std::u32string()];
    size_t start = 0;
    RegistryKey* key = &keys_[std::u32string()];
    // Goes through the path one level at a time and adds the missing parents, because subkeys
    // lists only keys with an entry of their own. With only A present, A\B\C adds A\B and A\B\C.
    while (start < normal.size()) {
        size_t slash = normal.find('\\', start);
        if (slash == std::string::npos) slash = normal.size();
        std::string prefix = normal.substr(0, slash);
        auto folded = Fold(prefix);
        auto it = keys_.find(folded);
        if (it == keys_.end()) {
            it = keys_.emplace(folded, RegistryKey{prefix, {}}).first;
            // Only the last level counts, so created tells whether the requested key itself is
            // new.
            created = slash == normal.size();
        } else if (slash == normal.size()) {
            created = false;
        }
        key = &it->second;
        start = slash + 1;
    }
    return *key;
}

std::vector<std::string> RegistryHive::subkeys(const std::string& path) const
{
    std::string normal = Normalize(path);
    // The closing backslash keeps Soft from matching Software\X as if it were a child.
    std::u32string prefix = normal.empty() ? std::u32string() : Fold(normal) + U"\\";
    std::vector<std::string> names;
    for (const auto& [folded, key] : keys_) {
        if (folded.empty() || folded.size() <= prefix.size() || folded.compare(0, prefix.size(), prefix) != 0) continue;
        // Another backslash after the prefix means a deeper level: below A, the key A\B is listed
        // and A\B\C is not.
        if (folded.find(U'\\', prefix.size()) != std::u32string::npos) continue;
        size_t slash = key.path.rfind('\\');
        names.push_back(slash == std::string::npos ? key.path : key.path.substr(slash + 1));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int order = bx::path::CompareNoCase(a.c_str(), b.c_str());
        // Names that compare equal without case fall back to byte order, so the result doesn't
        // depend on the order in the map.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

bool RegistryHive::erase(const std::string& path)
{
    std::string normal = Normalize(path);
    if (normal.empty()) return false;
    std::u32string folded = Fold(normal);
    if (keys_.erase(folded) == 0) return false;
    std::u32string prefix = folded + U"\\";
    // Starts at the prefix rather than right after the key, because a sibling such as A! can sort
    // between A and A\B. The loop relies on keys with a common prefix lying next to each other in
    // the map.
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = keys_.erase(it);
    return true;
}

RegistryValue* RegistryHive::findValue(RegistryKey& key, const std::string& name)
{
    for (auto& value : key.values)
        if (bx::path::CompareNoCase(value.name.c_str(), name.c_str()) == 0) return &value;
    return nullptr;
}

std::string RegistryHive::serialize() const
{
    std::string out = "BXREG 1\n";
    for (const auto& [folded, key] : keys_) {
        // An empty root needs no line. Other keys are written even without values, or they would
        // be lost on the next load.
        if (folded.empty() && key.values.empty()) continue;
        out += "[" + EncodePath(key.path) + "]\n";
        for (const auto& value : key.values) {
            out += "\"" + Escape(value.name) + "\"=";
            std::string text;
            // The short form needs exactly 4 bytes, low byte first: 2A 00 00 00 becomes
            // dword:0000002a. A REG_DWORD of another size goes out as hex and keeps its length.
            if (value.type == REG_DWORD && value.data.size() == 4) {
                char hex[16];
                uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                                  (static_cast<uint32_t>(value.data[3]) << 24);
                std::snprintf(hex, sizeof hex, "dword:%08x", number);
                out += hex;
            } else if (value.type == REG_SZ && ReadableText(value.data, text)) {
                out += "sz:\"" + Escape(text) + "\"";
            } else {
                char head[32];
                // The type number stands in the brackets, so any type survives: REG_BINARY with
                // bytes 01 FF becomes hex(3):01,ff. Empty data leaves nothing after the colon.
                std::snprintf(head, sizeof head, "hex(%u):", static_cast<unsigned>(value.type));
                out += head;
                for (size_t i = 0; i < value.data.size(); ++i) {
                    char byte[4];
                    std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", value.data[i]);
                    out += byte;
                }
            }
            out += "\n";
        }
    }
    return out;
}

// Replaces the whole content. A wrong first line gives false and leaves the hive empty, while a
// value line that can't be read is skipped and the rest still loads.
bool RegistryHive::parse(const std::string& text)
{
    keys_.clear();
    keys_[std::u32string()];
    RegistryKey* current = &keys_[std::u32string()];
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Accepts CRLF line ends, which an editor may have put in.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            first = false;
            if (line.compare(0, 6, "BXREG ") != 0) return false;
            continue;
        }
        if (line.empty()) continue;
        if (line[0] == '[') {
            size_t close = line.rfind(']');
            if (close == std::string::npos || close == 0) continue;   // a damaged line is skipped
            bool created;
            // create returns the existing key when a path appears twice, so the values of both
            // sections are gathered in one key.
            current = &create(DecodePath(line.substr(1, close - 1)), created);
            continue;
        }
        if (line[0] != '"') continue;
        size_t i = 0;
        RegistryValue value;
        // Unquote leaves i just past the closing quote, where the equals sign must follow.
        if (!Unquote(line, i, value.name) || i >= line.size() || line[i] != '=') continue;
        std::string rest = line.substr(i + 1);
        bool ok = true;
        if (rest.compare(0, 6, "dword:") == 0) {
            value.type = REG_DWORD;
            unsigned long number = 0;
            if (std::sscanf(rest.c_str() + 6, "%8lx", &number) != 1) continue;
            for (int k = 0; k < 4; ++k) value.data.push_back(static_cast<uint8_t>((number >> (8 * k)) & 0xFF));
        } else if (rest.compare(0, 3, "sz:") == 0) {
            value.type = REG_SZ;
            size_t j = 3;
            std::string textValue;
            if (!Unquote(rest, j, textValue)) continue;
            value.data = TextToUtf16Bytes(textValue);
        } else if (rest.compare(0, 4, "hex(") == 0) {
            size_t close = rest.find("):");
            if (close == std::string::npos) continue;
            value.type = static_cast<DWORD>(std::strtoul(rest.c_str() + 4, nullptr, 10));
            for (size_t j = close + 2; j < rest.size() && ok;) {
                if (rest[j] == ',') {
                    ++j;
                    continue;
                }
                // A missing second digit counts as -1, so a list that ends in half a byte drops
                // the whole value instead of storing part of it.
                int hi = HexDigit(rest[j]), lo = j + 1 < rest.size() ? HexDigit(rest[j + 1]) : -1;
                if (hi < 0 || lo < 0) ok = false;
                else value.data.push_back(static_cast<uint8_t>(hi * 16 + lo));
                j += 2;
            }
        } else {
            continue;
        }
        if (!ok) continue;
        // When a name occurs twice in a key, whatever its case, the later line wins and the name
        // stays unique.
        if (RegistryValue* existing = findValue(*current, value.name))
            *existing = value;
        else
            current->values.push_back(value);
    }
    // Empty text counts as a valid, empty hive; LoadHive passes it when there is no file.
    return !first || text.empty();
}

} // namespace bx::win32
