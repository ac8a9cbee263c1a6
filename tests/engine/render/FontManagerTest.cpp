// The font manager on an offscreen device with DejaVu Sans registered from the Debian package:
// names, loading through the font task, the width table against D3DX's measure, trailing
// spaces, wrapping, hit tests, fitting, the ellipsis, UTF-8 characters and private fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/render/FontFaceMap.h"
#include "engine/render/CFontWrapper.h"
#include "tests/engine/render/ResourceFixture.h"

namespace {

// These files must be installed at these paths; without the first, SetUp fails for each test of
// the fixture.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// The box of the pixels brighter than black in the render target (left, top, right, bottom
// exclusive); all -1 when none.
RECT LitBox(IDirect3DDevice9* device)
{
    // A left or top of -1 means no pixel has been found yet. A single lit pixel at (5, 7) gives 5,
    // 7, 6, 8.
    RECT box{-1, -1, -1, -1};
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (device->GetRenderTarget(0, &target) != D3D_OK) return box;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    // The target's pixels are read through a system memory copy, which GetRenderTargetData
    // requires to have the same size and format.
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
            D3D_OK &&
        device->GetRenderTargetData(target, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            for (LONG y = 0; y < LONG(desc.Height); ++y)
                for (LONG x = 0; x < LONG(desc.Width); ++x) {
                    uint32_t p;
                    // Rows are stepped by Pitch, which may exceed the width times 4. The offsets
                    // assume a format of 4 bytes per pixel.
                    std::memcpy(&p, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                    // Alpha is masked off, because the opaque black the tests clear to would
                    // otherwise count as lit.
                    if ((p & 0x00FFFFFF) == 0) continue;
                    if (box.left < 0 || x < box.left) box.left = x;
                    if (box.top < 0 || y < box.top) box.top = y;
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            copy->UnlockRect();
        }
    }
    // GetRenderTarget added a reference to the target, so it is released on this path too; the
    // copy is null when it could not be created.
    if (copy) copy->Release();
    target->Release();
    return box;
}

// Starts each test with one font, DejaVu Sans at height -16, already loaded, and a reference to
// its wrapper for measuring single bytes.
class FontManagerTest : public bxtest::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        fonts_ = new CFontManager;
        std::string face;
        // The face must be registered from its file before a font is asked for by that name.
        ASSERT_TRUE(fonts_->AddPrivateFont(kDejaVu, &face));
        ASSERT_EQ(face, "DejaVu Sans");
        // The last two flags ask for a missing font to be created and for loading by a queued task
        // instead of at once.
        ASSERT_EQ(fonts_->FindOrCreateFont(&name_, "DejaVu Sans", -16, false, false, true, false), S_OK);
        // Runs the load task; GetFontWrapper below refuses a font whose task is still waiting.
        manager_->ExecuteTaskPass();
        wrapper_ = fonts_->GetFontWrapper(name_.c_str());
        ASSERT_NE(wrapper_, nullptr);
    }
    void TearDown() override
    {
        // The wrapper is released before its manager is deleted, and both go before the base class
        // takes down the device they use.
        if (wrapper_) wrapper_->Release();
        delete fonts_;
        ResourceTest::TearDown();
    }
    // Adds up the width of each byte. A UTF-8 character counts once, because its whole width lies
    // on the lead byte and the bytes after it give 0.
    int32_t Sum(const char* text)
    {
        int32_t sum = 0;
        for (size_t i = 0; i < std::strlen(text); ++i) sum += wrapper_->ByteWidth(text, std::strlen(text), i);
        return sum;
    }

    CFontManager* fonts_ = nullptr;
    CFontWrapper* wrapper_ = nullptr;
    std::string name_;
};

TEST(FontName, GeneratedNamesAndDescription)
{
    // A negative height keeps its sign in the name, while a positive one is padded to two digits,
    // so 9 becomes "Arial09". Bold comes before Italic.
    struct Case {
        int32_t height;
        bool bold, italic;
        const char* name;
    } cases[] = {{-12, false, false, "Arial-12"}, {-12, true, false, "Arial-12Bold"},
                 {-12, true, true, "Arial-12BoldItalic"}, {9, false, true, "Arial09Italic"}};
    for (const Case& c : cases) {
        std::string name;
        D3DXFONT_DESCA d{};
        CFontWrapper::MakeFontName(&name, &d, "Arial", c.height, c.bold, c.italic);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(d.Weight, c.bold ? 700u : 400u);
        EXPECT_EQ(d.Height, c.height);
        EXPECT_EQ(d.Quality, 5);
        EXPECT_EQ(d.PitchAndFamily, 2);
        // Only the description carries the replacement face; the generated name keeps the one
        // asked for.
        EXPECT_STREQ(d.FaceName, "Liberation Sans");   // the shipped stand-in
    }
    // No load has run for this wrapper: matching works from the constructor's values alone, the
    // line height reads -1 and a character width reads 0.
    CFontWrapper w("Arial", -12, true, false);
    EXPECT_TRUE(w.Matches("Arial", -12, true, false));
    EXPECT_FALSE(w.Matches("Arial", -12, false, false));
    EXPECT_EQ(w.GetLineHeight(), -1);
    EXPECT_EQ(w.GetCharWidth(300), 0);
}

TEST_F(FontManagerTest, OneFontPerNameLoadedByItsTask)
{
    std::string again, bold;
    ASSERT_EQ(fonts_->FindOrCreateFont(&again, "DejaVu Sans", -16, false, false, true, false), S_OK);
    EXPECT_EQ(again, name_);
    EXPECT_EQ(fonts_->GetFontCount(), 1u);
    // With the create flag off a missing font is an error. An empty face name fails even with the
    // flag on.
    EXPECT_EQ(fonts_->FindOrCreateFont(&bold, "DejaVu Sans", -16, true, false, false, false), E_FAIL);
    EXPECT_EQ(fonts_->FindOrCreateFont(&bold, "", -16, true, false, true, false), E_FAIL);

    // Queued: refused until its task ran, without keeping a reference.
    manager_->SetThreaded(1);
    ASSERT_EQ(fonts_->FindOrCreateFont(&bold, "DejaVu Sans", -16, true, false, true, false), S_OK);
    EXPECT_EQ(bold, "DejaVu Sans-16Bold");
    EXPECT_EQ(fonts_->GetFontWrapper(bold.c_str()), nullptr);
    manager_->ExecuteTaskPass();
    CFontWrapper* w = fonts_->GetFontWrapper(bold.c_str());
    ASSERT_NE(w, nullptr);
    // One reference for the manager and one for this caller; a refused call that had kept its
    // reference would make it 3.
    EXPECT_EQ(w->GetRefCount(), 2);
    w->Release();

    // Immediate on the device thread loads at once; from another thread it is queued.
    std::string italic, other;
    // The last flag asks for immediate loading, and no task pass runs before the font is fetched.
    ASSERT_EQ(fonts_->FindOrCreateFont(&italic, "DejaVu Sans", -16, false, true, true, true), S_OK);
    CFontWrapper* now = fonts_->GetFontWrapper(italic.c_str());
    ASSERT_NE(now, nullptr);
    now->Release();
    std::thread t([&] { fonts_->FindOrCreateFont(&other, "DejaVu Sans", -20, false, false, true, true); });
    // Joining first makes it safe to read the name the thread wrote, and settles that the request
    // is in the queue.
    t.join();
    EXPECT_EQ(fonts_->GetFontWrapper(other.c_str()), nullptr);
    manager_->ExecuteTaskPass();
    CFontWrapper* later = fonts_->GetFontWrapper(other.c_str());
    ASSERT_NE(later, nullptr);
    later->Release();
    // The font must still be available by name after the device has been lost and reset.
    fonts_->OnLostDevice();
    fonts_->OnResetDevice();
    ID3DXFont* font = fonts_->GetFont(name_.c_str());
    ASSERT_NE(font, nullptr);
    font->Release();
}

TEST_F(FontManagerTest, WidthTableMatchesTheMeasureOfALine)
{
    EXPECT_GT(wrapper_->GetCharWidth('a'), 0);
    EXPECT_GT(wrapper_->GetCharWidth(' '), 0);
    EXPECT_EQ(wrapper_->GetCharWidth('\n'), 0);
    EXPECT_GT(wrapper_->GetLineHeight(), 10);
    const char* text = "Hello, world: 42";
    RECT r{0, 0, 1, 1};
    ASSERT_EQ(fonts_->CalcTextRect(name_.c_str(), text, &r, DT_SINGLELINE, false, nullptr), S_OK);
    // The table adds separate widths for single characters while D3DX measures the line as a
    // whole, so the two may differ by a few pixels.
    EXPECT_NEAR(r.right - r.left, Sum(text), 4);
    EXPECT_NE(fonts_->CalcTextRect("Nope-12", text, &r, 0, false, nullptr), S_OK);
    // The caller may not pass DT_CALCRECT to this function; the flag is rejected as an invalid
    // argument.
    RECT calc{0, 0, 100, 100};
    EXPECT_EQ(fonts_->MeasureText(name_.c_str(), text, &calc, DT_CALCRECT), E_INVALIDARG);
}

TEST_F(FontManagerTest, TrailingSpacesWidenTheRectangle)
{
    const int32_t space = wrapper_->GetCharWidth(' ');
    // The added width goes where the alignment leaves room: to the right for left-aligned text, to
    // the left for right-aligned text, and half to each side when centred.
    for (DWORD format : {DWORD(0), DWORD(DT_CENTER), DWORD(DT_RIGHT)}) {
        RECT plain{0, 0, 300, 100}, kept{0, 0, 300, 100};
        ASSERT_EQ(fonts_->CalcTextRect(name_.c_str(), "Vote", &plain, format, false, nullptr), S_OK);
        int32_t trailing = -1;
        ASSERT_EQ(fonts_->CalcTextRect(name_.c_str(), "Vote  ", &kept, format, true, &trailing), S_OK);
        EXPECT_EQ(trailing, 2 * space);
        EXPECT_EQ((kept.right - kept.left) - (plain.right - plain.left), 2 * space) << format;
        if (format == DT_CENTER) {
            // Two trailing spaces shared between two sides make one space each. With a 5 pixel
            // space the rectangle grows by 10, 5 on the left and 5 on the right.
            EXPECT_EQ(plain.left - kept.left, space);
            EXPECT_EQ(kept.right - plain.right, space);
        } else if (format == DT_RIGHT) {
            EXPECT_EQ(kept.right, plain.right);
        } else {
            EXPECT_EQ(kept.left, plain.left);
        }
    }
}

TEST_F(FontManagerTest, WrapTextKeepsLinesInsideTheWidth)
{
    const char* page = "The candidate travels to three states this week, raising funds and\r"
                       "answering questions from voters about taxes, trade and the economy.";
    std::string wrapped;
    const int32_t width = 150;
    ASSERT_EQ(fonts_->WrapText(name_.c_str(), page, width, &wrapped), S_OK);
    // Breaks replace characters and are never inserted, so the length stays the same and byte
    // positions in the wrapped text still fit the original.
    EXPECT_EQ(wrapped.size(), std::strlen(page));
    EXPECT_EQ(wrapped.find('\r'), std::string::npos);
    size_t start = 0;
    int lines = 0;
    // The comparison includes the size itself, so the last line, even an empty one, is measured;
    // after it start is one past the size and the loop ends.
    while (start <= wrapped.size()) {
        size_t end = wrapped.find('\n', start);
        if (end == std::string::npos) end = wrapped.size();
        std::string line = wrapped.substr(start, end - start);
        EXPECT_LE(Sum(line.c_str()), width) << line;
        ++lines;
        start = end + 1;
    }
    EXPECT_GT(lines, 3);

    // A single word wider than the limit has no space at which to break, so wrapping fails instead
    // of cutting the word.
    EXPECT_EQ(fonts_->WrapText(name_.c_str(), "Supercalifragilistic", 30, &wrapped), E_FAIL);
    EXPECT_EQ(fonts_->WrapText(name_.c_str(), "text", 0, &wrapped), E_FAIL);
    // An overflow at the last byte is no failure.
    const int32_t w = Sum("abc");
    // The width holds exactly "abc", so the overflow occurs on the d, the final byte.
    EXPECT_EQ(fonts_->WrapText(name_.c_str(), "abcd", w, &wrapped), S_OK);
    // UTF-8 characters are never split: breaks fall on spaces only.
    ASSERT_EQ(fonts_->WrapText(name_.c_str(), "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", Sum("\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 "), &wrapped),
              S_OK);
    // The width fits two words and the space after each, so the first space stays and the second
    // becomes the line break.
    EXPECT_EQ(wrapped, "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9\n\xC3\xA9t\xC3\xA9");
}

TEST_F(FontManagerTest, MultiByteCharactersMeasureOnTheirLeadByte)
{
    const char* e = "\xC3\xA9";   // é
    EXPECT_GT(wrapper_->ByteWidth(e, 2, 0), 0);
    EXPECT_EQ(wrapper_->ByteWidth(e, 2, 1), 0);
    // A close match with the plain letter shows that the two bytes are measured as one character
    // and not as two separate ones.
    EXPECT_NEAR(wrapper_->ByteWidth(e, 2, 0), wrapper_->GetCharWidth('e'), 2);
    // A cut-off character at the end of a text is read no further than the text.
    EXPECT_GE(wrapper_->ByteWidth("\xE2\x80", 2, 0), 0);
    int32_t total = 0;
    const int32_t longest = fonts_->GetLongestWordWidth(name_.c_str(), "a bb \xC3\xA9\xC3\xA9\xC3\xA9", &total);
    EXPECT_EQ(total, Sum("a bb \xC3\xA9\xC3\xA9\xC3\xA9"));
    // The result is the widest word plus seven space widths of padding, so it is larger than the
    // word itself. The total above covers the whole text, spaces included, without padding.
    EXPECT_EQ(longest, Sum("\xC3\xA9\xC3\xA9\xC3\xA9") + 7 * wrapper_->GetCharWidth(' '));
}

TEST_F(FontManagerTest, HitTestAndFittingCharacters)
{
    const char* text = "abcdef";
    const RECT box{10, 10, 400, 40};
    // Points outside the text are clamped: 0 to the left of it, and the text's length, 6, to the
    // right.
    EXPECT_EQ(fonts_->HitTestChar(name_.c_str(), text, &box, 5, 15, 0), 0);     // left of the text
    EXPECT_EQ(fonts_->HitTestChar(name_.c_str(), text, &box, 399, 15, 0), 6);   // after it
    // The box starts at 10, so this lies one pixel into the third character, which has index 2.
    const int32_t x = 10 + Sum("ab") + 1;
    EXPECT_EQ(fonts_->HitTestChar(name_.c_str(), text, &box, x, 15, 0), 2);
    // An unknown font also gives 0, which a caller cannot tell from a hit on the first character.
    EXPECT_EQ(fonts_->HitTestChar("missing", text, &box, x, 15, 0), 0);

    const RECT zero{0, 0, 0, 20};
    // A box without width is reported as -1 and not as zero characters.
    EXPECT_EQ(fonts_->CountFittingChars(name_.c_str(), text, false, 0, &zero, nullptr), -1);
    // The box is exactly as wide as three characters, so an exact fit counts as fitting. Its
    // height of 5 is less than a line, which shows that height plays no part.
    const RECT three{0, 0, Sum("abc"), 5};
    int32_t first = -1;
    EXPECT_EQ(fonts_->CountFittingChars(name_.c_str(), text, false, 0, &three, &first), 3);
    EXPECT_EQ(first, 0);
    // From the end with the start past the text: the last characters that fit.
    EXPECT_EQ(fonts_->CountFittingChars(name_.c_str(), "aaaaaa", true, 6, &three, &first), 6);
    // The result 6 is the end position, not a count: positions 4 and 5 fit, so two characters are
    // shown.
    EXPECT_EQ(first, 4);
    // A multi-byte character is counted whole.
    const RECT one{0, 0, 1, 5};
    // The first character is returned even though it is wider than this one-pixel box, and the
    // result counts its two bytes.
    EXPECT_EQ(fonts_->CountFittingChars(name_.c_str(), "\xC3\xA9x", false, 0, &one, &first), 2);
}

TEST_F(FontManagerTest, EllipsisAndShadowedDrawing)
{
    const RECT wide{0, 0, 400, 30};
    EXPECT_GT(fonts_->DrawTextEllipsis(name_.c_str(), "Short", &wide, 0, 0xFFFFFFFF, nullptr, 1, true, 0xFF000000,
                                       true, 2),
              0);
    // Sixty pixels are too few for this sentence, so the shortening path is taken, here with
    // centred text.
    const RECT narrow{0, 0, 60, 30};
    EXPECT_GT(fonts_->DrawTextEllipsis(name_.c_str(), "A rather long campaign slogan", &narrow, DT_CENTER,
                                       0xFFFFFFFF, nullptr, 0, false, 0, false, 0),
              0);
    // The two functions report an unknown font with different codes, but both are negative and so
    // distinct from the positive result of a successful draw.
    EXPECT_EQ(fonts_->DrawTextShadowed("none", "x", &wide, 0, 0, nullptr, 0, false, 0, 0, false, 0), E_INVALIDARG);
    EXPECT_EQ(fonts_->DrawTextEllipsis("none", "x", &wide, 0, 0, nullptr, 0, false, 0, false, 0), E_FAIL);
}

TEST_F(FontManagerTest, DrawnTextLiesInsideItsMeasure)
{
    IDirect3DDevice9* device = manager_->GetNativeDevice();
    ASSERT_NE(device, nullptr);
    struct Case {
        const char* text;
        DWORD format;
    } cases[] = {{"Ag", 0}, {"Vote 2026!", 0}, {"\xC3\x89lection", DT_CENTER}, {"right", DT_RIGHT}};
    for (const Case& c : cases) {
        const RECT box{2, 2, 62, 46};
        // Starts as a copy of the drawing box, because the measure places the text inside the
        // rectangle it is given and alignment depends on its edges.
        RECT measured = box;
        ASSERT_EQ(fonts_->CalcTextRect(name_.c_str(), c.text, &measured, c.format, false, nullptr), S_OK);
        // Cleared for each case, or the lit box would also take in the text of the case before.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_GT(fonts_->DrawTextShadowed(name_.c_str(), c.text, &box, c.format, 0xFFFFFFFF, nullptr, 0, false, 0, 0,
                                           false, 0),
                  0);
        device->EndScene();
        const RECT lit = LitBox(device);
        // A left edge of -1 means nothing was drawn, and the comparisons below would then say
        // nothing about the text.
        ASSERT_GE(lit.left, 0) << c.text;
        // One pixel of tolerance on each side allows for glyph edges that spill slightly past the
        // measured box.
        EXPECT_GE(lit.left, measured.left - 1) << c.text;
        EXPECT_LE(lit.right, measured.right + 1) << c.text;
        EXPECT_GE(lit.top, measured.top - 1) << c.text;
        EXPECT_LE(lit.bottom, measured.bottom + 1) << c.text;
        // Most of the measured width is drawn.
        EXPECT_GE(lit.right - lit.left, (measured.right - measured.left) * 2 / 3) << c.text;
    }
    // A long text in a narrow box is shortened with the ellipsis and stays inside the box.
    const RECT narrow{2, 2, 40, 30};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    EXPECT_GT(fonts_->DrawTextEllipsis(name_.c_str(), "Campaigning everywhere", &narrow, 0, 0xFFFFFFFF, nullptr, 0,
                                       false, 0, false, 0),
              0);
    device->EndScene();
    const RECT lit = LitBox(device);
    ASSERT_GE(lit.left, 0);
    EXPECT_LE(lit.right, narrow.right + 1);
}

TEST_F(FontManagerTest, MeasuringOnOneThreadWhileAnotherDraws)
{
    // Atomic because one thread writes it while the other polls it.
    std::atomic<bool> stop{false};
    std::thread measurer([&] {
        // Rectangle and string are local to the measuring thread, so the font manager and its font
        // are all the two threads work on together.
        while (!stop) {
            RECT r{0, 0, 200, 50};
            EXPECT_EQ(fonts_->CalcTextRect(name_.c_str(), "Measure me ", &r, DT_WORDBREAK, true, nullptr), S_OK);
            std::string wrapped;
            fonts_->WrapText(name_.c_str(), "one two three four \xC3\xA9\xC3\xA8", 40, &wrapped);
        }
    });
    const RECT box{0, 0, 64, 48};
    for (int i = 0; i < 50; ++i)
        fonts_->DrawTextShadowed(name_.c_str(), "Drawn \xC3\xA9", &box, 0, 0xFFFFFFFF, nullptr, 1, false, 0, 0, true, 1);
    // Set before the join, which would otherwise wait forever. The join must come before the test
    // returns, because the thread uses these locals by reference.
    stop = true;
    measurer.join();
}

TEST_F(FontManagerTest, PrivateFontsByFamilyName)
{
    std::string face;
    // Adding a file that is already registered succeeds and gives back its existing name without a
    // suffix.
    ASSERT_TRUE(fonts_->AddPrivateFont(kDejaVu, &face));   // the same file again
    EXPECT_EQ(face, "DejaVu Sans");
    ASSERT_TRUE(fonts_->AddPrivateFont(kDejaVuBold, &face));
    // The bold file has the same family name as the regular one, so as a second file it is
    // registered with a numbered suffix. Lookups and removal use that suffixed name.
    EXPECT_EQ(face, "DejaVu Sans_1");
    EXPECT_EQ(fonts_->GetPrivateFontPath("DejaVu Sans_1"), kDejaVuBold);
    EXPECT_TRUE(fonts_->RemovePrivateFont("DejaVu Sans_1"));
    EXPECT_FALSE(fonts_->RemovePrivateFont("Nobody"));

    bxtest::TempDir dir;
    const auto broken = dir.path() / "broken.ttf";
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before it is loaded.
    std::ofstream(broken) << "not a font at all";
    EXPECT_FALSE(fonts_->AddPrivateFont(broken.c_str(), &face));
    std::filesystem::create_directories(dir.path() / "sub");
    // Placed in a subdirectory with an upper-case extension, so finding it takes a recursive
    // search and a pattern match that ignores case.
    std::filesystem::copy_file(kLiberation, dir.path() / "sub" / "Liberation.TTF");
    // The broken file matches the pattern too but is not counted, and it does not stop the others
    // from loading.
    EXPECT_EQ(fonts_->LoadPrivateFonts(dir.path().c_str(), "*.ttf"), 1);
    EXPECT_FALSE(fonts_->GetPrivateFontPath("Liberation Sans").empty());
}

TEST_F(FontManagerTest, ShippedFontsAndTheFacesTheyStandFor)
{
    // The fixture registered DejaVu Sans from the system: the shipped copy is a second file.
    EXPECT_EQ(fonts_->LoadPrivateFonts((bxtest::contentDir() / "fonts").c_str(), "*.ttf"), 4);
    std::string face;
    // Already loaded by the call above, so the same name comes back. The face comes from the
    // font's own data and not from the file name.
    ASSERT_TRUE(fonts_->AddPrivateFont((bxtest::contentDir() / "fonts" / "lithogrb.ttf").c_str(), &face));
    EXPECT_EQ(face, "Liberation Sans Narrow");
    EXPECT_FALSE(fonts_->GetPrivateFontPath("Liberation Sans_1").empty());
    // Lookup ignores case, and a face without a replacement is returned as it is.
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"}, {"arial", "Liberation Sans"},
                 {"BankGothic Md BT", "Liberation Sans Narrow"}, {"DejaVu Sans", "DejaVu Sans"}};
    for (const Case& c : cases) EXPECT_STREQ(MapFontFace(c.face), c.family) << c.face;
    EXPECT_EQ(MapFontFace(nullptr), nullptr);
}

// Needs no device or font manager: the family name is read straight from a file or from a block of
// memory.
TEST(TrueTypeFamilyName, FilesFromDebianAndBrokenOnes)
{
    std::string name;
    ASSERT_TRUE(ReadTrueTypeFamilyName(kLiberation, &name));
    EXPECT_EQ(name, "Liberation Sans");
    ASSERT_TRUE(ReadTrueTypeFamilyName(kDejaVuBold, &name));
    // The bold file gives the plain family name without its style, which is why the manager needs
    // suffixes to keep files apart.
    EXPECT_EQ(name, "DejaVu Sans");
    EXPECT_FALSE(ReadTrueTypeFamilyName("/nonexistent.ttf", &name));

    std::ifstream in(kDejaVu, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(data.size(), 1000u);
    // Every cut of the file reads without going past it.
    for (size_t size : {size_t(0), size_t(4), size_t(12), size_t(100), size_t(400), data.size() / 2})
        ReadTrueTypeFamilyName(data.data(), size, &name);
    std::vector<unsigned char> otto = data;
    // The rest of the data is still a whole valid font, so the refusal comes from the changed
    // signature at the start.
    otto[0] = 'O';
    EXPECT_FALSE(ReadTrueTypeFamilyName(otto.data(), otto.size(), &name));
}

} // namespace
