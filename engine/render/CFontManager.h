// All fonts of the program by generated name, the text layout computed from their width
// tables, shadowed and outlined drawing, and the font files registered for the run.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/d3d9/D3DX9.h"

class CFontWrapper;

// Texts are UTF-8: counts and indices are bytes; a character is never split.
class CFontManager {
public:
    CFontManager() = default;
    ~CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    // 0 with the font's name; E_FAIL for an empty face, or an unknown font without create.
    // Immediate runs the creation at once on a thread that holds the device; it is queued
    // otherwise, and when the immediate run did not complete.
    HRESULT FindOrCreateFont(std::string* name, const char* face, int32_t height, bool bold, bool italic, bool create,
                             bool immediate);
    HRESULT CreateFontByPointSize(std::string* name, const char* face, int32_t points, bool bold, bool italic);
    CFontWrapper* GetFontWrapper(const char* name);   // a reference added; null until loaded
    ID3DXFont* GetFont(const char* name);             // a reference added; null until loaded

    INT DrawTextShadowed(const char* name, const char* text, const RECT* rect, DWORD format, D3DCOLOR colour,
                         ID3DXSprite* sprite, int32_t shadow, bool outline, D3DCOLOR shadowColour, int32_t shift,
                         bool underline, int32_t underlineOffset);
    INT DrawTextEllipsis(const char* name, const char* text, const RECT* rect, DWORD format, D3DCOLOR colour,
                         ID3DXSprite* sprite, int32_t shadow, bool outline, D3DCOLOR shadowColour, bool underline,
                         int32_t underlineOffset);
    // Measures on the CPU only: safe on any thread while the render thread draws.
    HRESULT CalcTextRect(const char* name, const char* text, RECT* rect, DWORD format, bool keepTrailingSpaces,
                         int32_t* trailingWidth);
    INT MeasureText(const char* name, const char* text, RECT* rect, DWORD format);
    int32_t GetLongestWordWidth(const char* name, const char* text, int32_t* total);
    HRESULT WrapText(const char* name, const char* text, int32_t maxWidth, std::string* wrapped);
    int32_t HitTestChar(const char* name, const char* text, const RECT* rect, int32_t x, int32_t y, DWORD format);
    int32_t CountFittingChars(const char* name, const char* text, bool fromEnd, int32_t start, const RECT* rect,
                              int32_t* first);

    bool AddPrivateFont(const char* path, std::string* face);
    int32_t LoadPrivateFonts(const char* folder, const char* pattern);
    bool RemovePrivateFont(const char* face);

    void OnLostDevice();
    void OnResetDevice();

    size_t GetFontCount();
    // The file registered under a face ("" when none).
    std::string GetPrivateFontPath(const char* face);

private:
    std::mutex m_lock;   // the two maps: fonts are stored by the render thread's tasks
    std::map<std::string, CFontWrapper*> m_fonts;        // one reference each
    std::map<std::string, std::string> m_privateFonts;   // face → file
};

// The family name of a TrueType or OpenType file (every offset and length checked against the
// file); false when the file cannot be read or is not version 1.0. A file without a family
// record gives true and an empty name.
bool ReadTrueTypeFamilyName(const char* path, std::string* name);
bool ReadTrueTypeFamilyName(const unsigned char* data, size_t size, std::string* name);
