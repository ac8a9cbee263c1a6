// FreeType faces found through fontconfig, their metrics and glyph cache, and DrawText layout.
#include "platform/d3d9/D3DXFontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>

#include <algorithm>
#include <cmath>

namespace d3dx {

std::mutex& fontLibraryMutex()
{
    static std::mutex m;
    return m;
}

namespace {

std::mutex& libraryMutex()
{
    return fontLibraryMutex();
}

// The process's FreeType library; faces are created and destroyed under libraryMutex().
FT_Library library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

bool familyMatches(FcPattern* match, const std::string& wanted)
{
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(name), wanted.c_str()) == 0) return true;
    return false;
}

} // namespace

std::shared_ptr<FontFace> FontFace::open(const FontRequest& request)
{
    std::lock_guard<std::mutex> lock(libraryMutex());
    if (!library() || !FcInit()) return nullptr;
    const std::string family = request.face.empty() ? "sans-serif" : request.face;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp<int>(request.weight ? request.weight : 400, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;

    FcChar8* file = nullptr;
    int index = 0, matchedWeight = FC_WEIGHT_REGULAR, matchedSlant = FC_SLANT_ROMAN;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
    FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant);
    std::shared_ptr<FontFace> face(new FontFace());
    face->exactFamily_ = familyMatches(match, family);
    FcChar8* matchedFamily = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch)
        face->family_ = reinterpret_cast<const char*>(matchedFamily);
    FT_Face ft = nullptr;
    const bool opened = file && FT_New_Face(library(), reinterpret_cast<const char*>(file), index, &ft) == 0;
    FcPatternDestroy(match);
    if (!opened) return nullptr;
    face->face_ = ft;

    const bool wantBold = request.weight >= 600;
    face->bold_ = wantBold;
    face->italic_ = request.italic;
    face->weight_ = request.weight ? request.weight : 400;
    face->syntheticBold_ = wantBold && matchedWeight < FC_WEIGHT_DEMIBOLD;
    face->syntheticItalic_ = request.italic && matchedSlant == FC_SLANT_ROMAN;

    // Sizes in the Windows sense: a negative height is the em size, a positive one the cell
    // (ascent + descent, from the OS/2 "win" metrics when the font has them).
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    const double unitsPerEm = ft->units_per_EM ? ft->units_per_EM : 2048;
    double cellUnits = ft->ascender - ft->descender;
    double ascentUnits = ft->ascender;
    if (os2 && os2->version != 0xffff && os2->usWinAscent + os2->usWinDescent > 0) {
        cellUnits = os2->usWinAscent + os2->usWinDescent;
        ascentUnits = os2->usWinAscent;
    }
    if (cellUnits <= 0) cellUnits = unitsPerEm;
    double em;
    if (request.height < 0) em = -static_cast<double>(request.height);
    else if (request.height > 0) em = request.height * unitsPerEm / cellUnits;
    else em = 16.0 * unitsPerEm / cellUnits;
    em = std::clamp(em, 1.0, 2048.0);
    double xEm = em;
    const double avgUnits = (os2 && os2->xAvgCharWidth > 0) ? os2->xAvgCharWidth : unitsPerEm / 2;
    if (request.width > 0) xEm = std::clamp(request.width * unitsPerEm / avgUnits, 1.0, 2048.0);
    FT_Set_Char_Size(ft, static_cast<FT_F26Dot6>(std::lround(xEm * 64)), static_cast<FT_F26Dot6>(std::lround(em * 64)),
                     72, 72);
    const double scale = em / unitsPerEm, xScale = xEm / unitsPerEm;
    const int cell = static_cast<int>(std::lround(cellUnits * scale));
    face->ascent_ = static_cast<int>(std::lround(ascentUnits * scale));
    face->descent_ = std::max(0, cell - face->ascent_);
    face->internalLeading_ = std::max(0, cell - static_cast<int>(std::lround(em)));
    face->averageCharWidth_ = std::max(1, static_cast<int>(std::lround(avgUnits * xScale)));
    face->maxCharWidth_ = std::max(1, static_cast<int>(std::ceil(ft->max_advance_width * xScale)));
    return face;
}

FontFace::~FontFace()
{
    std::lock_guard<std::mutex> lock(libraryMutex());
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

const GlyphBitmap& FontFace::loadLocked(char32_t c)
{
    auto found = glyphs_.find(c);
    if (found != glyphs_.end()) return found->second;
    GlyphBitmap glyph;
    FT_Face ft = static_cast<FT_Face>(face_);
    const FT_UInt index = FT_Get_Char_Index(ft, c);
    if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot slot = ft->glyph;
        if (syntheticItalic_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
        if (syntheticBold_) FT_GlyphSlot_Embolden(slot);
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(bitmap.width);
            glyph.height = static_cast<int>(bitmap.rows);
            glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
            for (int y = 0; y < glyph.height; ++y) {
                const unsigned char* row = bitmap.pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch
                                                             : bitmap.buffer + static_cast<ptrdiff_t>(glyph.height - 1 - y) * -bitmap.pitch;
                std::copy(row, row + glyph.width, glyph.coverage.begin() + static_cast<long>(y) * glyph.width);
            }
        }
    }
    return glyphs_.emplace(c, std::move(glyph)).first->second;
}

int FontFace::advance(char32_t c)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return loadLocked(c).advance;
}

const GlyphBitmap& FontFace::glyph(char32_t c)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return loadLocked(c);
}

namespace {

struct OutlineSink {
    std::vector<OutlineContour>* contours;
};

int moveTo(const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    sink->contours->push_back({});
    sink->contours->back().push_back({to->x / 64.0f, to->y / 64.0f, true, false});
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    if (sink->contours->empty()) sink->contours->push_back({});
    sink->contours->back().push_back({to->x / 64.0f, to->y / 64.0f, true, false});
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    if (sink->contours->empty()) sink->contours->push_back({});
    sink->contours->back().push_back({control->x / 64.0f, control->y / 64.0f, false, false});
    sink->contours->back().push_back({to->x / 64.0f, to->y / 64.0f, true, false});
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    if (sink->contours->empty()) sink->contours->push_back({});
    sink->contours->back().push_back({c1->x / 64.0f, c1->y / 64.0f, false, true});
    sink->contours->back().push_back({c2->x / 64.0f, c2->y / 64.0f, false, true});
    sink->contours->back().push_back({to->x / 64.0f, to->y / 64.0f, true, false});
    return 0;
}

} // namespace

bool FontFace::outline(char32_t c, std::vector<OutlineContour>& contours, float& advance)
{
    std::lock_guard<std::mutex> lock(mutex_);
    contours.clear();
    FT_Face ft = static_cast<FT_Face>(face_);
    if (FT_Load_Glyph(ft, FT_Get_Char_Index(ft, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = ft->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    if (syntheticItalic_) FT_GlyphSlot_Oblique(slot);
    if (syntheticBold_) FT_GlyphSlot_Embolden(slot);
    advance = slot->advance.x / 64.0f;
    FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
    OutlineSink sink{&contours};
    return FT_Outline_Decompose(&slot->outline, &funcs, &sink) == 0;
}

// ---- text ----------------------------------------------------------------------------------------

std::u32string decodeText(const char* text, int count)
{
    static const char16_t kCp1252[32] = {
        0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
        0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
    std::u32string out;
    if (!text) return out;
    const size_t n = count < 0 ? std::char_traits<char>::length(text) : static_cast<size_t>(count);
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        if (count < 0 && b == 0) break;
        int extra = b >= 0xf0 && b < 0xf5 ? 3 : b >= 0xe0 ? 2 : b >= 0xc2 ? 1 : 0;
        if (b < 0x80) extra = 0;
        char32_t cp = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0f : b & 0x1f;
        bool valid = b >= 0xc2 && extra > 0;
        if (valid) {
            for (int k = 1; k <= extra; ++k) {
                if (i + k >= n || (s[i + k] & 0xc0) != 0x80) {
                    valid = false;
                    break;
                }
                cp = (cp << 6) | (s[i + k] & 0x3f);
            }
        }
        if (valid && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
                      (cp >= 0xd800 && cp <= 0xdfff)))
            valid = false;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
        } else if (valid) {
            out.push_back(cp);
            i += static_cast<size_t>(extra) + 1;
        } else {
            out.push_back(b < 0xa0 ? static_cast<char32_t>(kCp1252[b - 0x80]) : static_cast<char32_t>(b));
            ++i;
        }
    }
    return out;
}

namespace {

struct Line {
    std::u32string text;      // without trailing spaces
};

bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

int textWidth(FontFace& face, const std::u32string& s, int tabWidth)
{
    int x = 0;
    for (char32_t c : s) {
        if (c == U'\t') x = (x / tabWidth + 1) * tabWidth;
        else x += face.advance(c);
    }
    return x;
}

void trimTrailing(std::u32string& s)
{
    while (!s.empty() && isSpace(s.back())) s.pop_back();
}

} // namespace

TextLayout layoutText(FontFace& face, const std::u32string& text, const RECT& rect, DWORD format)
{
    TextLayout layout;
    layout.bounds = {rect.left, rect.top, rect.left, rect.top};
    if (text.empty()) return layout;
    const int tabWidth = std::max(1, face.averageCharWidth() * 8);
    const int maxWidth = rect.right - rect.left;
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    const bool wordBreak = (format & DT_WORDBREAK) && !singleLine;

    // Paragraphs split at line breaks (CR LF, CR or LF); a single line drops them.
    std::vector<std::u32string> paragraphs(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            if (!singleLine) paragraphs.emplace_back();
            continue;
        }
        if (c < 0x20 && c != U'\t') continue;      // other control characters take no room
        paragraphs.back().push_back(c);
    }

    std::vector<Line> lines;
    for (std::u32string& paragraph : paragraphs) {
        if (!wordBreak) {
            trimTrailing(paragraph);
            lines.push_back({paragraph});
            continue;
        }
        // Words are runs of non-space characters with the spaces after them.
        std::u32string current;
        size_t i = 0;
        while (i < paragraph.size()) {
            size_t end = i;
            while (end < paragraph.size() && !isSpace(paragraph[end])) ++end;
            size_t spacesEnd = end;
            while (spacesEnd < paragraph.size() && isSpace(paragraph[spacesEnd])) ++spacesEnd;
            const std::u32string word = paragraph.substr(i, end - i);
            std::u32string candidate = current + word;
            std::u32string trimmedCurrent = current;
            trimTrailing(trimmedCurrent);
            if (!trimmedCurrent.empty() && textWidth(face, candidate, tabWidth) > maxWidth) {
                lines.push_back({trimmedCurrent});
                current = word;
            } else {
                current = candidate;
            }
            current += paragraph.substr(end, spacesEnd - end);
            i = spacesEnd;
        }
        trimTrailing(current);
        lines.push_back({current});
    }

    const int lineHeight = face.height();
    const int total = lineHeight * static_cast<int>(lines.size());
    int top = rect.top;
    if (format & DT_VCENTER) top = rect.top + (rect.bottom - rect.top - total) / 2;
    else if (format & DT_BOTTOM) top = rect.bottom - total;

    int left = 0, right = 0;
    bool first = true;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::u32string& line = lines[n].text;
        const int width = textWidth(face, line, tabWidth);
        int x = rect.left;
        if (format & DT_CENTER) x = rect.left + (maxWidth - width) / 2;
        else if (format & DT_RIGHT) x = rect.right - width;
        if (first || x < left) left = x;
        if (first || x + width > right) right = x + width;
        first = false;
        const int baseline = top + static_cast<int>(n) * lineHeight + face.ascent();
        int pen = 0;
        for (char32_t c : line) {
            if (c == U'\t') {
                pen = (pen / tabWidth + 1) * tabWidth;
                continue;
            }
            layout.glyphs.push_back({c, x + pen, baseline});
            pen += face.advance(c);
        }
    }
    layout.lines = static_cast<int>(lines.size());
    layout.bounds = {left, top, right, top + total};
    layout.height = (format & (DT_VCENTER | DT_BOTTOM)) ? top + total - rect.top : total;
    return layout;
}

} // namespace d3dx
