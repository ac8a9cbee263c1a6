// The font wrapper: names, the width table measured once and the wide-character cache.
#include "engine/render/CFontWrapper.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/render/FontFaceMap.h"

// Wraps one D3DX font with its generated name, a width table for single bytes and a cache for
// longer UTF-8 characters. A wrapper starts with a name and description only; SetFont then
// supplies the font, fills the table and finally marks it loaded. Layout code asks ByteWidth for
// each byte in turn, and a character's whole width is reported at its lead byte, so sums over
// bytes equal sums over characters.
size_t Utf8CharLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

CFontWrapper::CFontWrapper(const char* face, int32_t height, bool bold, bool italic)
{
    // Measuring threads and the render thread take and drop references at once.
    SetThreadSafe(1);
    MakeFontName(&m_name, &m_description, face, height, bold, italic);
}

CFontWrapper::~CFontWrapper()
{
    if (m_font) {
        const ULONG left = m_font->Release();
        if (left != 0) DebugMessage("Leaked font %s", m_name.c_str());
    }
}

// Either output may be null. The name joins face, height and style: "Arial", 9 and bold give
// "Arial09Bold", and a height of -16 gives "Arial-16". Matches compares these names, so changing
// the format changes which requests share a font.
void CFontWrapper::MakeFontName(std::string* name, D3DXFONT_DESCA* description, const char* face, int32_t height,
                                bool bold, bool italic)
{
    if (!face) face = "";
    if (description) {
        std::memset(description, 0, sizeof(*description));
        description->Height = height;
        description->Width = 0;
        description->Weight = bold ? 700 : 400;
        description->MipLevels = 1;
        description->Italic = italic ? 1 : 0;
        description->CharSet = 1;
        description->OutputPrecision = 0;
        description->Quality = 5;
        description->PitchAndFamily = 2;
        // The name keeps the face asked for; the layer is asked for its shipped stand-in.
        std::snprintf(description->FaceName, sizeof(description->FaceName), "%s", MapFontFace(face));
    }
    if (name) {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "%s%02ld", face, static_cast<long>(height));
        *name = buffer;
        if (bold) *name += "Bold";
        if (italic) *name += "Italic";
    }
}

bool CFontWrapper::Matches(const char* face, int32_t height, bool bold, bool italic) const
{
    std::string name;
    MakeFontName(&name, nullptr, face, height, bold, italic);
    return name == m_name;
}

void CFontWrapper::SetFont(ID3DXFont* font)
{
    // The new font is referenced before the old one is released, so passing the font already held
    // cannot destroy it.
    if (font) font->AddRef();
    if (m_font) m_font->Release();
    m_font = font;
    if (!font) return;
    font->GetDescA(&m_description);
    MeasureCharWidths();
    RECT r{0, 0, 1, 1};
    font->DrawTextA(nullptr, "Ag", -1, &r, DT_CALCRECT | DT_NOCLIP, 0xFFFFFFFF);
    m_lineHeight = r.bottom - r.top;
    // Stored last and with release order: a thread that reads the flag with acquire order also
    // sees the finished widths and line height.
    m_loaded.store(1, std::memory_order_release);
}

ID3DXFont* CFontWrapper::GetFont(bool addRef)
{
    if (m_font && addRef) m_font->AddRef();
    return m_font;
}

void CFontWrapper::MeasureCharWidths()
{
    RECT a{0, 0, 1, 1};
    m_font->DrawTextA(nullptr, "a", 1, &a, DT_SINGLELINE | DT_CALCRECT, 0xFFFFFFFF);
    const int32_t widthA = a.right - a.left;
    for (int c = 1; c < 256; ++c) {
        if (c == 10 || c == 13) continue;
        // Bytes from 0x80 on are parts of UTF-8 characters, measured per character instead.
        if (c >= 0x80) continue;
        RECT r{0, 0, 1, 1};
        if (std::isalnum(c)) {
            const char text[2] = {static_cast<char>(c), 0};
            if (m_font->DrawTextA(nullptr, text, 1, &r, DT_SINGLELINE | DT_CALCRECT, 0xFFFFFFFF) != 0)
                m_widths[c] = r.right - r.left;
        } else {
            const char text[3] = {static_cast<char>(c), 'a', 0};
            // Other characters are measured with an "a" behind them, whose width is then taken off
            // and one pixel added. If "a" is 8 wide and ",a" is 12, the comma gets 12 - 8 + 1 = 5.
            if (m_font->DrawTextA(nullptr, text, 2, &r, DT_SINGLELINE | DT_CALCRECT, 0xFFFFFFFF) != 0)
                m_widths[c] = r.right - r.left - widthA + 1;
        }
    }
}

int32_t CFontWrapper::GetCharWidth(uint32_t byte) const { return byte < 256 ? m_widths[byte] : 0; }

int32_t CFontWrapper::ByteWidth(const char* text, size_t length, size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return m_widths[lead];
    if (lead < 0xC0) return 0;   // a continuation byte
    size_t n = Utf8CharLength(lead);
    // A character cut off by the end of the text is measured from the bytes that are there, so
    // nothing past length is read.
    if (i + n > length) n = length - i;
    uint32_t key = 0;
    // The bytes are packed into one number, first byte highest: C3 A9 becomes 0xC3A9. Four bytes
    // at most fit exactly into the 32 bits.
    for (size_t k = 0; k < n; ++k) key = (key << 8) | static_cast<unsigned char>(text[i + k]);
    {
        // The lock covers only the lookup and the later store, not the measuring. Two threads may
        // measure the same character at once, and the second simply stores its width over the
        // first.
        std::lock_guard<std::mutex> lock(m_cacheLock);
        auto found = m_wideWidths.find(key);
        if (found != m_wideWidths.end()) return found->second;
    }
    int32_t width = 0;
    if (m_font) {
        // Measured with "a" behind it, as punctuation is, so that trailing bearings count.
        char buffer[8] = {};
        std::memcpy(buffer, text + i, n);
        buffer[n] = 'a';
        RECT r{0, 0, 1, 1};
        if (m_font->DrawTextA(nullptr, buffer, static_cast<INT>(n + 1), &r, DT_SINGLELINE | DT_CALCRECT, 0xFFFFFFFF))
            width = r.right - r.left - m_widths['a'] + 1;
        // Taking off the width of "a" can leave less than zero, and a negative width would make
        // running sums shrink.
        if (width < 0) width = 0;
    }
    std::lock_guard<std::mutex> lock(m_cacheLock);
    m_wideWidths[key] = width;
    return width;
}
