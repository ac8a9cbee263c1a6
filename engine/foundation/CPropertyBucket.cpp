// Property buckets: typed values stored as text, their buffer form and definition lines.
#include "engine/foundation/CPropertyBucket.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/foundation/MemBuffer.h"
#include "engine/foundation/XmlText.h"

namespace {

// A null key becomes the empty key, so null and empty name the same entries in each operation that
// takes a key.
BXString Key(const BXCHAR* key) { return key ? BXString(key) : BXString(); }

BXString FromAscii(const char* text) { return BxTextFromXml(text); }

BXString FormatInt32(int32_t value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId32, value);
    return FromAscii(buffer);
}

BXString FormatInt64(int64_t value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
    return FromAscii(buffer);
}

// Six decimals are kept, so 0.0000004 is stored as 0.000000 and reads back as 0. The buffer is
// large because %f writes out every digit before the point, and the largest double has 309 of
// them.
BXString FormatDouble(double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return FromAscii(buffer);
}

const BXCHAR* BoolText(bool value) { return value ? BXTEXT("true") : BXTEXT("false"); }

// The leading decimal number of a text, as the C library reads it (0 when none).
int64_t LeadingInt64(const BXString& text)
{
    const std::string s = XmlTextFrom(text);
    errno = 0;
    return std::strtoll(s.c_str(), nullptr, 10);
}

// Saturates instead of wrapping: 3000000000 reads as 2147483647.
int32_t LeadingInt32(const BXString& text)
{
    const int64_t v = LeadingInt64(text);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

double LeadingDouble(const BXString& text) { return std::strtod(XmlTextFrom(text).c_str(), nullptr); }

} // namespace

// Appends even when the key exists, so repeated calls build up several entries under one key;
// SetString is the replacing form. The typed Add methods format their value and end here.
void CPropertyBucket::AddString(const BXCHAR* key, const BXCHAR* text)
{
    m_entries.emplace(Key(key), text ? BXString(text) : BXString());
}

void CPropertyBucket::AddInt(const BXCHAR* key, int32_t value) { AddString(key, FormatInt32(value).c_str()); }
void CPropertyBucket::AddDouble(const BXCHAR* key, double value) { AddString(key, FormatDouble(value).c_str()); }
void CPropertyBucket::AddInt64(const BXCHAR* key, int64_t value) { AddString(key, FormatInt64(value).c_str()); }
void CPropertyBucket::AddBool(const BXCHAR* key, bool value) { AddString(key, BoolText(value)); }

// A missing key empties out, which looks the same as an entry with empty text; HasProperty tells
// the two apart.
BXString& CPropertyBucket::GetString(const BXCHAR* key, BXString& out) const
{
    auto it = m_entries.find(Key(key));
    if (it == m_entries.end())
        out.clear();
    else
        out = it->second;
    return out;
}

// The result points into the stored entry, so it holds only until that entry is changed or
// removed. For a missing key the caller's own pointer comes back, null included.
const BXCHAR* CPropertyBucket::GetString(const BXCHAR* key, const BXCHAR* defaultText) const
{
    auto it = m_entries.find(Key(key));
    return it == m_entries.end() ? defaultText : it->second.c_str();
}

int CPropertyBucket::GetStrings(const BXCHAR* key, std::vector<BXString>& out) const
{
    out.clear();
    auto range = m_entries.equal_range(Key(key));
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    return static_cast<int>(out.size());
}

// The default stands in for a missing key only: an entry whose text does not start with a number
// gives 0. GetInt and GetInt64 follow the same rule.
double CPropertyBucket::GetDouble(const BXCHAR* key, double defaultValue) const
{
    auto it = m_entries.find(Key(key));
    return it == m_entries.end() ? defaultValue : LeadingDouble(it->second);
}

int32_t CPropertyBucket::GetInt(const BXCHAR* key, int32_t defaultValue) const
{
    auto it = m_entries.find(Key(key));
    return it == m_entries.end() ? defaultValue : LeadingInt32(it->second);
}

int64_t CPropertyBucket::GetInt64(const BXCHAR* key, int64_t defaultValue) const
{
    auto it = m_entries.find(Key(key));
    return it == m_entries.end() ? defaultValue : LeadingInt64(it->second);
}

// Only the first character decides, so "true", "T" and "10" are true and any other non-empty text
// is false. Unlike the number getters, empty text also gives the default.
bool CPropertyBucket::GetBool(const BXCHAR* key, bool defaultValue) const
{
    auto it = m_entries.find(Key(key));
    if (it == m_entries.end() || it->second.empty()) return defaultValue;
    const BXCHAR c = it->second[0];
    return c == 'T' || c == 't' || c == '1';
}

// The result tells whether an entry was there to replace; false means the key was added, not that
// the call failed. With several entries under the key just one is changed, and the others keep
// their text.
bool CPropertyBucket::SetString(const BXCHAR* key, const BXCHAR* text)
{
    auto it = m_entries.find(Key(key));
    if (it == m_entries.end()) {
        AddString(key, text);
        return false;
    }
    it->second = text ? BXString(text) : BXString();
    return true;
}

bool CPropertyBucket::SetDouble(const BXCHAR* key, double value) { return SetString(key, FormatDouble(value).c_str()); }
bool CPropertyBucket::SetInt(const BXCHAR* key, int32_t value) { return SetString(key, FormatInt32(value).c_str()); }
bool CPropertyBucket::SetInt64(const BXCHAR* key, int64_t value) { return SetString(key, FormatInt64(value).c_str()); }
bool CPropertyBucket::SetBool(const BXCHAR* key, bool value) { return SetString(key, BoolText(value)); }

bool CPropertyBucket::HasProperty(const BXCHAR* key) const { return m_entries.find(Key(key)) != m_entries.end(); }

// Erases all the entries that share the key, not just one.
bool CPropertyBucket::RemoveProperty(const BXCHAR* key) { return m_entries.erase(Key(key)) > 0; }

// Layout is 0xAARRGGBB: red 255, green 128, blue 0, alpha 255 gives 0xFFFF8000. Each byte is
// widened before its shift, since a byte promoted to int could overflow when moved up by 24 bits.
DWORD CPropertyBucket::PackColor(BYTE red, BYTE green, BYTE blue, BYTE alpha)
{
    return DWORD(alpha) << 24 | DWORD(red) << 16 | DWORD(green) << 8 | DWORD(blue);
}

// Reads two forms: a plain number, or decimal components in the order red, green, blue, alpha,
// split at commas.
DWORD CPropertyBucket::ParseColor(const BXString& text)
{
    const std::string s = XmlTextFrom(text);
    size_t commas[4];
    size_t count = 0;
    for (size_t i = 0; i < s.size() && count < 4; ++i)
        if (s[i] == ',') commas[count++] = i;
    if (count == 0) {
        // Packed colours are stored as signed numbers, so -32768 is 0xFFFF8000. The top byte is
        // replaced by 255, so this form gives an opaque colour whatever alpha was packed.
        const uint32_t n = static_cast<uint32_t>(LeadingInt32(text));
        return (n & 0x00FFFFFFu) | 0xFF000000u;
    }
    // Keeps the low 8 bits rather than clamping: 300 becomes 44 and -1 becomes 255. An empty
    // component is 0.
    auto component = [&](size_t from, size_t to) {
        return static_cast<BYTE>(std::strtol(s.substr(from, to - from).c_str(), nullptr, 10) & 0xFF);
    };
    const BYTE red = component(0, commas[0]);
    BYTE green = 0, blue = 0, alpha = 255;
    // Slots of commas from count onward are unset, so each index is guarded by count. In
    // "10,20,30" the commas are at 2 and 5, count is 2, blue runs to the end of the text and alpha
    // stays 255.
    if (count >= 2) {
        green = component(commas[0] + 1, commas[1]);
        blue = component(commas[1] + 1, count >= 3 ? commas[2] : s.size());
    }
    // The fourth component counts whether or not another comma follows it.
    if (count >= 3) alpha = component(commas[2] + 1, count >= 4 ? commas[3] : s.size());
    return PackColor(red, green, blue, alpha);
}

DWORD CPropertyBucket::GetColor(const BXCHAR* key, DWORD defaultColor) const
{
    auto it = m_entries.find(Key(key));
    if (it == m_entries.end() || it->second.empty()) return defaultColor;
    return ParseColor(it->second);
}

// The cast makes colours with alpha 128 or more negative: opaque white is stored as -1, which
// LeadingInt32 can read back without saturating.
void CPropertyBucket::AddColor(const BXCHAR* key, BYTE red, BYTE green, BYTE blue, BYTE alpha)
{
    AddInt(key, static_cast<int32_t>(PackColor(red, green, blue, alpha)));
}

bool CPropertyBucket::SetColor(const BXCHAR* key, BYTE red, BYTE green, BYTE blue, BYTE alpha)
{
    return SetInt(key, static_cast<int32_t>(PackColor(red, green, blue, alpha)));
}

// Entries are added to those already held; call Clear first to replace them.
void CPropertyBucket::ReadFromBuffer(MemBuffer* buffer)
{
    if (!buffer) return;
    unsigned char bytes[4] = {};
    if (!buffer->GetBytes(bytes, 4)) return;   // a count that cannot be read is 0
    // The count is stored low byte first and assembled by hand, so the host's byte order does not
    // matter. It must match WriteToBuffer.
    const uint32_t count = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                           uint32_t(bytes[3]) << 24;
    for (uint32_t i = 0; i < count; ++i) {
        // Every entry takes at least 8 bytes: a count larger than the data cannot be trusted
        // beyond the point where the buffer runs out.
        if (buffer->GetRemaining() == 0) break;
        std::string key, value;
        buffer->GetString(key);
        buffer->GetString(value);
        m_entries.emplace(BxTextFromXml(key), BxTextFromXml(value));
    }
}

void CPropertyBucket::WriteToBuffer(MemBuffer* buffer) const
{
    if (!buffer) return;
    const uint32_t count = static_cast<uint32_t>(m_entries.size());
    const unsigned char bytes[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                    static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
    buffer->AddBytes(bytes, 4);
    for (const auto& entry : m_entries) {
        buffer->AddString(XmlTextFrom(entry.first));
        buffer->AddString(XmlTextFrom(entry.second));
    }
}

void CPropertyBucket::AddPropertyLine(const BXCHAR* line)
{
    if (!line) return;
    const BXString text(line);
    size_t separator = text.find(BXCHAR(' '));
    // The equals sign is tried only when the line has no blank, so "a=b c" splits into "a=b" and
    // "c". Just the one separator is dropped; further blanks stay in the value.
    if (separator == BXString::npos) separator = text.find(BXCHAR('='));
    if (separator == BXString::npos) {
        m_entries.emplace(text, text);
        return;
    }
    m_entries.emplace(text.substr(0, separator), text.substr(separator + 1));
}
