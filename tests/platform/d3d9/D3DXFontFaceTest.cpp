// Fonts without a device: a private font file registered at run time is found by family name,
// Windows heights, DrawText layout (lines, word breaks, alignment, measuring), text decoding and
// the GDI subset. Runs with a private fontconfig setup that knows no system fonts.
#include "platform/d3d9/D3DXFontFace.h"
#include "platform/d3d9/D3DXGdi.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace d3dx;

namespace {

// The D3DXFontFace fixture copies one installed font into a temporary directory, registers that
// copy for the length of a test and opens faces from it. Layout tests compute what they expect
// from the face's own advances, height and ascent, so they don't depend on the font's exact
// metrics. Fontconfig's setup belongs to the whole process, so an environment prepares it before
// the first test and drops it after the last. The decoding and GDI tests at the end use no fixture
// and run even where the font file is absent.
const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Points fontconfig at an empty configuration before anything initialises it, so only fonts
// registered by the test exist.
class PrivateFontconfig : public testing::Environment {
public:
    void SetUp() override
    {
        dir_ = std::make_unique<bxtest::TempDir>();
        // The configuration names a cache directory but no font directory, so fontconfig has
        // nothing of its own to list.
        const std::string conf = "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + dir_->str() +
                                 "/cache</cachedir></fontconfig>\n";
        // The final 1 replaces a FONTCONFIG_FILE already set by the caller. setenv copies the
        // value, so the temporary string may die at the end of the statement.
        setenv("FONTCONFIG_FILE", dir_->write("fonts.conf", conf).c_str(), 1);
    }
    void TearDown() override { dir_.reset(); }
    static std::unique_ptr<bxtest::TempDir> dir_;
};
std::unique_ptr<bxtest::TempDir> PrivateFontconfig::dir_;
// The initialiser does the work: it registers the environment before RUN_ALL_TESTS starts.
// GoogleTest then owns the object and deletes it, so nothing here may.
testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new PrivateFontconfig);

class D3DXFontFace : public testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so the test body doesn't run. TearDown still does, and
        // finds path_ empty.
        if (!std::filesystem::exists(kSystemFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        std::filesystem::create_directories(dir_.path() / "Fonts");
        std::filesystem::copy_file(kSystemFont, dir_.path() / "Fonts" / "Sans.TTF");
        // Registered through a Windows-style path in another letter case.
        path_ = dir_.str() + "\\fonts\\sans.ttf";
        // The return value is the number of fonts added, and this file holds one. A failure here
        // is fatal, so no test body runs without its font.
        ASSERT_EQ(1, AddFontResourceA(path_.c_str()));
    }
    void TearDown() override
    {
        // An empty path_ means that setup was skipped or that the test has already removed the
        // font itself.
        if (!path_.empty()) RemoveFontResourceA(path_.c_str());
    }
    // Heights follow the LOGFONT convention: -20 asks for 20 pixel characters, 20 for a 20 pixel
    // cell. The result can be null, so callers check it before use.
    std::shared_ptr<FontFace> open(LONG height, const char* family = "DejaVu Sans", LONG weight = 400)
    {
        FontRequest request;
        request.height = height;
        request.weight = weight;
        request.face = family;
        return FontFace::open(request);
    }
    // Adds up the plain advances with no kerning. Comparing this sum with a layout therefore also
    // checks that the layout places glyphs by advance alone.
    int width(FontFace& face, const char* text)
    {
        int w = 0;
        for (char32_t c : decodeText(text, -1)) w += face.advance(c);
        return w;
    }

    bxtest::TempDir dir_;
    std::string path_;
};

} // namespace

TEST_F(D3DXFontFace, RegisteredFileIsFoundByFamilyUntilRemoved)
{
    auto face = open(-20);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->exactFamily());
    EXPECT_EQ("DejaVu Sans", face->family());

    ASSERT_TRUE(RemoveFontResourceA(path_.c_str()));
    // Keeps TearDown from removing the same registration a second time.
    path_.clear();
    auto gone = open(-20);
    // With the file gone, the lookup may fail or fall back to another family, but it must not
    // claim an exact match.
    EXPECT_TRUE(!gone || !gone->exactFamily());
    EXPECT_FALSE(RemoveFontResourceA((dir_.str() + "/Fonts/Sans.TTF").c_str()));   // not registered any more
    EXPECT_EQ(0, AddFontResourceA((dir_.str() + "/missing.ttf").c_str()));
}

TEST_F(D3DXFontFace, HeightsFollowWindowsRules)
{
    // A positive height is the cell (ascent + descent); a negative one the character height.
    for (LONG cell : {12, 23, 40}) {
        auto face = open(cell);
        ASSERT_TRUE(face);
        EXPECT_EQ(cell, face->height()) << "cell height " << cell;
    }
    auto em = open(-20);
    ASSERT_TRUE(em);
    // A negative height excludes the internal leading, so the leading is what the cell has beyond
    // 20 pixels. A cell of 24 would give 4.
    EXPECT_EQ(em->height() - 20, em->internalLeading());
    EXPECT_GT(em->height(), 20);
    // Bold is wider than regular (synthesised when no bold face is registered).
    auto bold = open(-20, "DejaVu Sans", 700);
    ASSERT_TRUE(bold);
    EXPECT_GT(width(*bold, "Measure"), width(*em, "Measure"));
}

TEST_F(D3DXFontFace, SingleLineMeasureIsTheSumOfAdvancesWithoutTrailingSpaces)
{
    auto face = open(-16);
    ASSERT_TRUE(face);
    // The box is a single pixel in size, so the measured right and bottom can only come from the
    // text, while left and top must keep the 10, 20 origin.
    const RECT box = {10, 20, 11, 21};
    const TextLayout hello = layoutText(*face, decodeText("Hello", -1), box, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ((RECT{10, 20, 10 + width(*face, "Hello"), 20 + face->height()}.right), hello.bounds.right);
    EXPECT_EQ(20 + face->height(), hello.bounds.bottom);
    EXPECT_EQ(face->height(), hello.height);
    const TextLayout spaced = layoutText(*face, decodeText("Hello  ", -1), box, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(hello.bounds.right, spaced.bounds.right);
    const TextLayout empty = layoutText(*face, decodeText("", -1), box, DT_CALCRECT);
    // Empty text produces no line at all, so its height is 0 and not one line height.
    EXPECT_EQ(0, empty.height);
}

TEST_F(D3DXFontFace, AlignmentPlacesLinesInTheRectangle)
{
    auto face = open(-16);
    ASSERT_TRUE(face);
    const RECT box = {0, 0, 200, 100};
    const int w = width(*face, "Word"), h = face->height();
    struct Case { DWORD format; RECT bounds; int height; };
    // The height is counted from the top of the box to the bottom of the text, not as the height
    // of the text alone. With w = 40 and h = 19, centring gives left 80 and right 120; vertical
    // centring gives top (100 - 19) / 2 = 40 and height 59; bottom alignment gives height 100.
    const Case cases[] = {
        {DT_LEFT | DT_TOP, {0, 0, w, h}, h},
        {DT_CENTER, {(200 - w) / 2, 0, (200 - w) / 2 + w, h}, h},
        {DT_RIGHT, {200 - w, 0, 200, h}, h},
        {DT_SINGLELINE | DT_VCENTER, {0, (100 - h) / 2, w, (100 - h) / 2 + h}, (100 - h) / 2 + h},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, {200 - w, 100 - h, 200, 100}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << c.format);
        const TextLayout layout = layoutText(*face, decodeText("Word", -1), box, c.format);
        EXPECT_EQ(c.bounds.left, layout.bounds.left);
        EXPECT_EQ(c.bounds.top, layout.bounds.top);
        EXPECT_EQ(c.bounds.right, layout.bounds.right);
        EXPECT_EQ(c.bounds.bottom, layout.bounds.bottom);
        EXPECT_EQ(c.height, layout.height);
        // Fatal on a mismatch, because the checks below index the first glyph.
        ASSERT_EQ(4u, layout.glyphs.size());
        EXPECT_EQ(c.bounds.left, layout.glyphs[0].x);
        // Glyphs are positioned by their baseline, which lies one ascent below the top of the
        // line.
        EXPECT_EQ(c.bounds.top + face->ascent(), layout.glyphs[0].baseline);
    }
}

TEST_F(D3DXFontFace, WordBreaksAndLineBreaks)
{
    auto face = open(-16);
    ASSERT_TRUE(face);
    const int two = width(*face, "aaa bbb");
    // One pixel wider than two words, so "ccc" has to wrap. The space at the break must not count
    // towards the width, which leaves the right edge at exactly two.
    const RECT box = {0, 0, two + 1, 500};
    const TextLayout wrapped = layoutText(*face, decodeText("aaa bbb ccc", -1), box, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(2, wrapped.lines);
    EXPECT_EQ(two, wrapped.bounds.right);
    EXPECT_EQ(2 * face->height(), wrapped.height);
    // A word wider than the box stays whole on its own line.
    const RECT narrow = {0, 0, 5, 500};
    const TextLayout longWord = layoutText(*face, decodeText("unbreakable word", -1), narrow, DT_WORDBREAK);
    EXPECT_EQ(2, longWord.lines);
    EXPECT_EQ(width(*face, "unbreakable"), longWord.bounds.right);
    // CR LF, CR and LF break lines; a single line ignores them.
    EXPECT_EQ(4, layoutText(*face, decodeText("a\r\nb\rc\nd", -1), box, 0).lines);
    const TextLayout single = layoutText(*face, decodeText("a\nb", -1), box, DT_SINGLELINE);
    EXPECT_EQ(1, single.lines);
    EXPECT_EQ(width(*face, "ab"), single.bounds.right);
}

TEST_F(D3DXFontFace, GlyphsAndOutlines)
{
    auto face = open(-32);
    ASSERT_TRUE(face);
    const GlyphBitmap& o = face->glyph(U'O');
    EXPECT_GT(o.width, 10);
    EXPECT_GT(o.height, 10);
    EXPECT_LE(o.top, face->ascent());
    int covered = 0;
    // Counts the pixels that are more than half covered, so a bitmap of the right size but left
    // blank would fail.
    for (BYTE c : o.coverage) covered += c > 128;
    EXPECT_GT(covered, 20);
    // A space has no pixels, yet it still has to move the pen.
    EXPECT_TRUE(face->glyph(U' ').coverage.empty());
    EXPECT_GT(face->advance(U' '), 0);
    std::vector<OutlineContour> contours;
    float advance = 0;
    ASSERT_TRUE(face->outline(U'O', contours, advance));
    EXPECT_EQ(2u, contours.size());         // outer and inner ring
    // The outline reports a fractional advance and the face a whole number of pixels, so they may
    // differ by up to one pixel.
    EXPECT_NEAR(face->advance(U'O'), advance, 1.0f);
}

TEST(D3DXText, Utf8WithWindows1252Fallback)
{
    EXPECT_EQ(U"\u00e9t\u00e9", decodeText("\xc3\xa9t\xc3\xa9", -1));
    EXPECT_EQ(U"Wait\u2026", decodeText("Wait\x85", -1));        // 0x85 alone is the ellipsis
    EXPECT_EQ(U"A\u00ff", decodeText("A\xff", -1));
    // An explicit length ends the text before its terminator; -1 reads up to it.
    EXPECT_EQ(U"ab", decodeText("abc", 2));
    EXPECT_EQ(U"a\u00c3", decodeText("a\xc3", 2));               // a cut sequence falls back
    // With an explicit length an embedded NUL is kept as a character. The expected string needs
    // its own count of 3, or it would end at that NUL.
    EXPECT_EQ(std::u32string(U"a\0b", 3), decodeText("a\0b", 3));
}

TEST(D3DXGdi, MulDivRoundsHalvesAwayFromZero)
{
    struct Case { int a, b, c, expected; };
    // 5 * 1 / 2 = 2.5 rounds to 3 and -2.5 to -3, while 7 / 3 = 2.33 rounds down to 2. A zero
    // divisor and a result too large for an int both return -1.
    const Case cases[] = {{12, 96, 72, 16}, {-12, 96, 72, -16}, {5, 1, 2, 3}, {-5, 1, 2, -3}, {7, 1, 3, 2},
                          {1, 1, 0, -1}, {0x7fffffff, 2, 1, -1}};
    for (const Case& c : cases) EXPECT_EQ(c.expected, MulDiv(c.a, c.b, c.c)) << c.a << "*" << c.b << "/" << c.c;
}

TEST(D3DXGdi, FontsSelectIntoDeviceContexts)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(96, GetDeviceCaps(screen, LOGPIXELSY));
    EXPECT_EQ(16, MulDiv(12, GetDeviceCaps(screen, LOGPIXELSY), 72));
    HDC memory = CreateCompatibleDC(screen);
    HFONT font = CreateFontA(-20, 0, 0, 0, FW_BOLD, TRUE, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, VARIABLE_PITCH, "Arial");
    ASSERT_NE(nullptr, font);
    // A new memory context starts without a font here, so the first selection has no previous
    // object to return.
    EXPECT_EQ(nullptr, SelectObject(memory, font));
    LOGFONTA selected;
    ASSERT_TRUE(selectedFont(memory, selected));
    EXPECT_EQ(-20, selected.lfHeight);
    EXPECT_EQ(FW_BOLD, selected.lfWeight);
    EXPECT_STREQ("Arial", selected.lfFaceName);
    EXPECT_FALSE(DeleteObject(font));            // still selected
    HFONT other = CreateFontA(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Other");
    // Selecting another font hands back the previous one and frees it for deletion, so the
    // DeleteObject that failed above now succeeds.
    EXPECT_EQ(font, SelectObject(memory, other));
    EXPECT_TRUE(DeleteObject(font));
    // The context goes first, since it still has the second font selected and would block its
    // deletion.
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(other));
    EXPECT_EQ(1, ReleaseDC(nullptr, screen));
    EXPECT_EQ(0, ReleaseDC(nullptr, screen));   // already released
}
