// Fonts on FreeType with fontconfig: a face found by family name, weight and slant at a pixel
// size in the Windows sense, its metrics, cached glyph bitmaps and advances, glyph outlines
// (for text meshes), and the layout of text by DrawText's rules (lines, word breaks, alignment,
// clipping rectangle). Everything here works without a device.
#pragma once

#include "platform/win32/WinTypes.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace d3dx {

// What a font asks for (the fields of a D3DX font description or a GDI logical font).
struct FontRequest {
    LONG height = 0;          // < 0: character (em) height in pixels; > 0: cell height; 0: default
    LONG width = 0;           // average character width; 0: natural
    LONG weight = 400;        // 700 and above bold (synthesised when the family has no bold face)
    bool italic = false;      // slanted when the family has no italic face
    std::string face;         // family name; empty: the default sans-serif family
};

struct GlyphBitmap {
    int advance = 0;          // pen advance in whole pixels
    int left = 0, top = 0;    // bitmap origin relative to the pen (top: pixels above the baseline)
    int width = 0, height = 0;
    std::vector<BYTE> coverage;   // width x height, 0..255
};

// One contour point of an outline; `onCurve` false marks a control point (quadratic when
// `cubic` is false, else one of the two controls of a cubic segment).
struct OutlinePoint {
    float x, y;               // font units scaled to pixels, y up
    bool onCurve;
    bool cubic;
};
using OutlineContour = std::vector<OutlinePoint>;

class FontFace {
public:
    // Finds the face through fontconfig (families registered with AddFontResourceA included)
    // and sizes it. Null when no font at all can be loaded.
    static std::shared_ptr<FontFace> open(const FontRequest& request);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& family() const { return family_; }
    // True when fontconfig matched the family asked for (not a fallback).
    bool exactFamily() const { return exactFamily_; }
    int ascent() const { return ascent_; }             // pixels above the baseline
    int descent() const { return descent_; }           // pixels below it
    int height() const { return ascent_ + descent_; }  // line height (GDI tmHeight)
    int internalLeading() const { return internalLeading_; }
    int averageCharWidth() const { return averageCharWidth_; }
    int maxCharWidth() const { return maxCharWidth_; }
    int weight() const { return weight_; }
    bool italic() const { return italic_; }
    bool bold() const { return bold_; }

    // Advance of one character in whole pixels (cached; thread-safe).
    int advance(char32_t c);
    // Rendered glyph (cached; the reference stays valid while the face lives).
    const GlyphBitmap& glyph(char32_t c);
    // The glyph's outline in pixels (for extruded text meshes); false when it has none.
    bool outline(char32_t c, std::vector<OutlineContour>& contours, float& advance);

private:
    FontFace() = default;
    const GlyphBitmap& loadLocked(char32_t c);

    std::mutex mutex_;
    void* face_ = nullptr;                // FT_Face
    std::string family_;
    bool exactFamily_ = false;
    bool syntheticBold_ = false, syntheticItalic_ = false;
    bool bold_ = false, italic_ = false;
    int weight_ = 400;
    int ascent_ = 0, descent_ = 0, internalLeading_ = 0, averageCharWidth_ = 0, maxCharWidth_ = 0;
    std::unordered_map<char32_t, GlyphBitmap> glyphs_;
};

// The lock around FreeType and fontconfig calls (faces opened, fonts registered).
std::mutex& fontLibraryMutex();

// Text is UTF-8; a byte that does not start a valid sequence is read as Windows-1252
// (so the byte 0x85 is the ellipsis).
std::u32string decodeText(const char* text, int count);

// DrawText format flags.
#ifndef DT_TOP
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#endif

struct PlacedGlyph {
    char32_t c;
    int x;                   // pen position (left of the advance box)
    int baseline;            // y of the baseline
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    RECT bounds = {0, 0, 0, 0};   // the rectangle the text occupies (DT_CALCRECT's answer)
    int lines = 0;
    int height = 0;               // DrawText's return value
};

// Lays text out in rect by the format flags. Trailing spaces of a line take no room (they are
// neither measured nor counted for alignment), so what is measured is what is drawn.
TextLayout layoutText(FontFace& face, const std::u32string& text, const RECT& rect, DWORD format);

} // namespace d3dx
