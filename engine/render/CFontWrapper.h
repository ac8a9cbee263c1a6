// One font of the font manager: its D3DX font, description, width table and line height.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/d3d9/D3DX9.h"

class CFontWrapper : public CCoreRefCount {
public:
    CFontWrapper(const char* face, int32_t height, bool bold, bool italic);
    ~CFontWrapper() override;
    CFontWrapper(const CFontWrapper&) = delete;
    CFontWrapper& operator=(const CFontWrapper&) = delete;

    // The name "%s%02ld" of face and height, then "Bold", then "Italic" (Arial-12Bold); the
    // description when one is asked for.
    static void MakeFontName(std::string* name, D3DXFONT_DESCA* description, const char* face, int32_t height,
                             bool bold, bool italic);

    bool Matches(const char* face, int32_t height, bool bold, bool italic) const;
    // Keeps the font (null drops it); a font also fills the widths and line height and marks
    // the wrapper loaded.
    void SetFont(ID3DXFont* font);
    ID3DXFont* GetFont(bool addRef);

    const std::string& GetName() const { return m_name; }
    const D3DXFONT_DESCA& GetDescription() const { return m_description; }
    // The render thread's font task marks the wrapper loaded after filling it; readers on other
    // threads see the widths and line height once they see the mark.
    int IsLoaded() const { return m_loaded.load(std::memory_order_acquire); }
    int32_t GetLineHeight() const { return m_lineHeight; }
    // The table's width of a byte (bytes of 0x80 and above have no entry of their own: 0).
    int32_t GetCharWidth(uint32_t byte) const;
    // The width that byte i of a UTF-8 text adds: a character's whole width on its lead byte,
    // 0 on its continuation bytes. Characters beyond ASCII are measured once and cached.
    int32_t ByteWidth(const char* text, size_t length, size_t i);

private:
    void MeasureCharWidths();

    std::string m_name;
    D3DXFONT_DESCA m_description{};
    ID3DXFont* m_font = nullptr;   // one reference
    std::atomic<int> m_loaded{0};
    int32_t m_widths[256] = {};
    int32_t m_lineHeight = -1;
    std::mutex m_cacheLock;
    std::unordered_map<uint32_t, int32_t> m_wideWidths;   // code point → width
};

// The byte count of the UTF-8 character starting with this lead byte (1 for a stray byte).
size_t Utf8CharLength(unsigned char lead);
