// Layout definitions: the package.ini format, the lookups the layout loader makes, and loading
// from packs and plain files.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "PackBuilder.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/KVObjectDefLoader.h"
#include "support/TempDir.h"

namespace {

// Feeds layout text to ParseObjectDefs and checks the object tree that comes out, then the lookups
// made on that tree for events, images, tiling, fonts and rectangles. Tests hold the root in a
// unique_ptr and reach other objects through plain pointers from FindById or GetChild, which they
// never delete. The rectangle tests also load layouts from a pack and from a folder. Those depend
// on two settings shared by the whole process, the global pack manager and the choice of image
// source, which their fixture puts back afterwards.
std::unique_ptr<CKVObjectDef> Parse(const std::string& text)
{
    std::istringstream stream(text);
    return std::unique_ptr<CKVObjectDef>(ParseObjectDefs(stream));
}

std::string Str(const char* text) { return text ? text : "(null)"; }

struct FormatCase {
    const char* what;
    const char* text;
    std::function<void(CKVObjectDef*)> check;
};

TEST(ObjectDefFormatTest, Cases)
{
    // Each text is parsed on its own, and its first completed object becomes the root. In the
    // FONTBOLD case the key's presence alone makes the font bold, whatever its value.
    const FormatCase cases[] = {
        {"parent matched without regard to case",
         "OBJECT\nOBJID Main\n!OBJECT\nOBJECT\nOBJID Btn\nPARENTID main\nTAG Button\n!OBJECT\n",
         [](CKVObjectDef* root) {
             ASSERT_EQ(root->GetNumChildren(), 1u);
             EXPECT_EQ(Str(root->GetChild(0)->GetObjId()), "Btn");
             EXPECT_TRUE(root->GetChild(0)->IsTag("BUTTON"));
             EXPECT_FALSE(root->IsTag("Button"));
         }},
        {"separators",
         "OBJECT\nOBJID=Main\nA B C\nK = 5\nBARE\n!OBJECT\n",
         [](CKVObjectDef* root) {
             EXPECT_EQ(Str(root->GetObjId()), "Main");
             EXPECT_EQ(Str(root->GetString("A", "")), "B C");
             // Only the first separator splits a line. "K = 5" splits at the blank and keeps "= 5"
             // as its value, while "OBJID=Main" splits at the equals sign.
             EXPECT_EQ(Str(root->GetString("K", "")), "= 5");
             // The key exists, so the default 7 isn't used; "= 5" doesn't start with a number and
             // reads as 0.
             EXPECT_EQ(root->GetInt("K", 7), 0);
             // A line without a separator has its own text as value, which is also why the bare
             // EVENT in a later case is named "EVENT".
             EXPECT_EQ(Str(root->GetString("BARE", "")), "BARE");
         }},
        {"first key wins",
         "OBJECT\nOBJID M\nX 10\nX 20\n!OBJECT\n",
         [](CKVObjectDef* root) { EXPECT_EQ(root->GetInt("X", 0), 10); }},
        {"FONTBOLD 0 is bold",
         "OBJECT\nOBJID M\nEVENT Default\nFONTBOLD 0\n!EVENT\n!OBJECT\n",
         [](CKVObjectDef* root) { EXPECT_TRUE(root->GetFont(nullptr).bold); }},
        {"one blank and two blanks before an event name",
         "OBJECT\nOBJID M\nEVENT Mouse over\n!EVENT\nEVENT  Mouse over\n!EVENT\nEVENT\n!EVENT\n!OBJECT\n",
         [](CKVObjectDef* root) {
             ASSERT_EQ(root->GetEvents().size(), 3u);
             EXPECT_EQ(root->FindEvent("mouse OVER"), root->GetEvents()[0]);
             // Only one blank is taken as the separator, so the second stays in the name. " Mouse
             // over" then doesn't match the known event name and counts as a custom event.
             EXPECT_EQ(Str(root->GetEvents()[1]->GetName()), " Mouse over");
             EXPECT_EQ(root->GetCustomEvent(0), root->GetEvents()[1]);
             EXPECT_EQ(Str(root->GetEvents()[2]->GetName()), "EVENT");
         }},
        {"CR LF lines",
         "OBJECT\r\nOBJID Main\r\nX 4\r\nEVENT Default\r\nIMAGEFILE a.png\r\n!EVENT\r\n!OBJECT\r\n"
         "OBJECT\r\nOBJID c\r\nPARENTID MAIN\r\n!OBJECT\r\n",
         [](CKVObjectDef* root) {
             // The carriage return has to be dropped from every line; otherwise the id would end
             // in it, PARENTID MAIN would find no parent and the keywords would not be recognised.
             EXPECT_EQ(Str(root->GetObjId()), "Main");
             EXPECT_EQ(root->GetInt("X", 0), 4);
             EXPECT_EQ(Str(root->GetEventImage("Default", false)), "a.png");
             EXPECT_EQ(root->GetNumChildren(), 1u);
         }},
        {"TEXT mode inside an event",
         "OBJECT\nOBJID M\nEVENT Default\nTEXT\nX 5\nsecond line\n!TEXT\nY 6\n!EVENT\n!OBJECT\n",
         [](CKVObjectDef* root) {
             CKVEventDef* event = root->FindEvent("default");
             ASSERT_NE(event, nullptr);
             // Between TEXT and !TEXT lines are kept whole as text, even those that look like a
             // key and value. Properties resume after !TEXT, so Y is read.
             EXPECT_FALSE(event->HasProperty("X"));
             EXPECT_EQ(event->GetInt("Y", 0), 6);
             EXPECT_EQ(event->GetTextLines(), (std::vector<std::string>{"X 5", "second line"}));
         }},
        {"children before parents are dropped",
         "OBJECT\nOBJID Root\n!OBJECT\nOBJECT\nOBJID Kid\nPARENTID Late\n!OBJECT\n"
         "OBJECT\nOBJID Late\nPARENTID Root\n!OBJECT\nOBJECT\nOBJID Orphan\n!OBJECT\n",
         [](CKVObjectDef* root) {
             // Parents are looked up when an object is completed. Kid names Late before Late
             // exists and is dropped for good, and Orphan is dropped because it names no parent
             // while a root already exists.
             ASSERT_EQ(root->GetNumChildren(), 1u);
             EXPECT_EQ(Str(root->GetChild(0)->GetObjId()), "Late");
             EXPECT_EQ(root->GetChild(0)->GetNumChildren(), 0u);
             EXPECT_EQ(root->FindById("kid"), nullptr);
         }},
        {"an object without OBJID hides its children",
         "OBJECT\nOBJID Root\n!OBJECT\nOBJECT\nPARENTID Root\n!OBJECT\n"
         "OBJECT\nOBJID Hidden\nPARENTID Root\n!OBJECT\nOBJECT\nOBJID Below\nPARENTID hidden\n!OBJECT\n",
         [](CKVObjectDef* root) {
             ASSERT_EQ(root->GetNumChildren(), 2u);
             EXPECT_EQ(root->GetChild(0)->GetObjId(), nullptr);
             EXPECT_NE(root->FindById("HIDDEN"), nullptr);
             EXPECT_EQ(root->FindById("HIDDEN")->GetNumChildren(), 1u);
             // A null id finds nothing, rather than matching the child whose own id is null.
             EXPECT_EQ(root->FindById(nullptr), nullptr);
         }},
        {"a parent id held twice names the first in depth-first order, not the first read",
         "OBJECT\nOBJID Root\n!OBJECT\nOBJECT\nOBJID P1\nPARENTID Root\n!OBJECT\nOBJECT\nOBJID P2\nPARENTID Root\n!OBJECT\n"
         "OBJECT\nOBJID Dup\nPARENTID P2\n!OBJECT\nOBJECT\nOBJID DUP\nPARENTID p1\n!OBJECT\n"
         "OBJECT\nOBJID Kid\nPARENTID dup\n!OBJECT\n",
         [](CKVObjectDef* root) {
             // The search goes down through P1 before it reaches P2, so Kid lands under P1's
             // "DUP", although P2's "Dup" was read earlier.
             CKVObjectDef* p1 = root->FindById("P1");
             ASSERT_EQ(p1->GetNumChildren(), 1u);
             EXPECT_EQ(Str(p1->GetChild(0)->GetObjId()), "DUP");
             EXPECT_EQ(p1->GetChild(0)->GetNumChildren(), 1u);
             EXPECT_EQ(root->FindById("P2")->GetChild(0)->GetNumChildren(), 0u);
         }},
        {"a root without OBJID takes no children",
         "OBJECT\nTAG Frame\n!OBJECT\nOBJECT\nOBJID A\nPARENTID A\n!OBJECT\n",
         [](CKVObjectDef* root) { EXPECT_EQ(root->GetNumChildren(), 0u); }},
        {"an object without OBJID drops objects naming its child",
         "OBJECT\nOBJID Root\n!OBJECT\nOBJECT\nPARENTID Root\n!OBJECT\n",
         [](CKVObjectDef* root) { EXPECT_EQ(root->GetNumChildren(), 1u); }},
        {"open blocks at the end are discarded; replaced blocks too",
         "OBJECT\nOBJID Root\nEVENT Gone\nEVENT Kept\n!EVENT\n!EVENT\n!OBJECT\n!OBJECT\nOBJECT\nOBJID Never\nPARENTID Root",
         [](CKVObjectDef* root) {
             // EVENT Kept starts while Gone is still open and replaces it. The first !EVENT stores
             // Kept and the second has nothing to close; Never has no !OBJECT and is lost at the
             // end of the text.
             ASSERT_EQ(root->GetEvents().size(), 1u);
             EXPECT_EQ(Str(root->GetEvents()[0]->GetName()), "Kept");
             EXPECT_EQ(root->GetNumChildren(), 0u);
         }},
        {"keywords must stand alone in capitals",
         "OBJECT\nOBJID Root\nobject\n !OBJECT\nEVENTS x\n!OBJECT\n",
         [](CKVObjectDef* root) {
             // Lower-case "object" is an ordinary key. The blank before !OBJECT acts as the
             // separator and leaves an empty key, so the object stays open until the last line.
             EXPECT_TRUE(root->HasProperty("object"));
             EXPECT_TRUE(root->HasProperty(""));
             EXPECT_EQ(Str(root->GetString("EVENTS", "")), "x");
             EXPECT_TRUE(root->GetEvents().empty());
         }},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = Parse(c.text);
        ASSERT_NE(root, nullptr);
        // A failed ASSERT inside a check leaves only that lambda, so the following cases still
        // run; the ASSERT on the root above ends the whole test.
        c.check(root.get());
    }
}

TEST(ObjectDefFormatTest, NoRoot)
{
    EXPECT_EQ(Parse(""), nullptr);
    // An object that is never closed doesn't become the root.
    EXPECT_EQ(Parse("OBJECT\nOBJID A\n"), nullptr);
    EXPECT_EQ(Parse("!OBJECT\n!EVENT\nX 1\n"), nullptr);
    std::istringstream failed("OBJECT\n!OBJECT\n");
    // The stream has failed before reading starts, so the result is null although its text holds a
    // complete object.
    failed.setstate(std::ios::failbit);
    EXPECT_EQ(ParseObjectDefs(failed), nullptr);
}

TEST(ObjectDefFormatTest, DeepNestingNeedsNoStack)
{
    std::string text = "OBJECT\nOBJID n0\n!OBJECT\n";
    // Each object is the child of the one before it, which makes a single chain 20000 levels deep.
    // Parsing, searching and destroying it must not use a stack frame per level.
    const int depth = 20000;
    for (int i = 1; i < depth; ++i)
        text += "OBJECT\nOBJID n" + std::to_string(i) + "\nPARENTID n" + std::to_string(i - 1) + "\n!OBJECT\n";
    auto root = Parse(text);
    ASSERT_NE(root, nullptr);
    // The last object is the deepest, so the search has to go down the whole chain; the capital N
    // also relies on ids ignoring case.
    EXPECT_NE(root->FindById(("N" + std::to_string(depth - 1)).c_str()), nullptr);
}

// Main has no events and only its own keys, Btn has both "Default" and "Mouse away" with different
// values, and Plain has "Default" alone. Each lookup can thus show which of the three places it
// read.
const char kLookups[] =
    "OBJECT\nOBJID Main\nFONTNAME Liberation Sans\nTEXTALIGN 2\nTILESTARTX 9\n!OBJECT\n"
    "OBJECT\nOBJID Btn\nPARENTID Main\n"
    "EVENT Default\nIMAGEFILE default.png\nFONTSIZE -14\nFONTCOLOR 255,0,128\n!EVENT\n"
    "EVENT Mouse away\nIMAGEFILE away.png\nTILESTARTX 3\nTILEENDX 12\nTILEY\nSTRETCHX 1\nTEXTALIGN 0\n"
    "FONTCOLOR 0x10\nTEXTBORDER\nTEXTBORDERCOLOR 1,2,3,4\n!EVENT\n"
    "EVENT Mouse over\nALPHAVALUE1 50\n!EVENT\n"
    "EVENT Glow\nIMAGEFILE glow.png\n!EVENT\n"
    "EVENT Hide\n!EVENT\n"
    "EVENT \nIMAGEFILE unnamed.png\n!EVENT\n"
    "!OBJECT\n"
    "OBJECT\nOBJID Plain\nPARENTID Main\nEVENT Default\nIMAGEFILE d.png\nFONTITALIC\n!EVENT\n!OBJECT\n";

TEST(ObjectDefLookupTest, EventsImagesTilingFonts)
{
    auto root = Parse(kLookups);
    ASSERT_NE(root, nullptr);
    CKVObjectDef* btn = root->FindById("BTN");
    CKVObjectDef* plain = root->FindById("plain");
    ASSERT_NE(btn, nullptr);
    ASSERT_NE(plain, nullptr);

    // Glow and the event with an empty name are the custom ones; Hide is a known name and isn't
    // counted.
    EXPECT_EQ(btn->GetCustomEventCount(), 2u);
    EXPECT_EQ(Str(btn->GetCustomEventImage(0)), "glow.png");
    EXPECT_EQ(Str(btn->GetCustomEventImage(1)), "unnamed.png");
    EXPECT_EQ(btn->GetCustomEvent(2), nullptr);
    EXPECT_EQ(btn->FindEvent(nullptr), nullptr);

    struct ImageCase { CKVObjectDef* object; const char* event; bool fallback; const char* image; };
    // With fallback, a missing event is replaced by "Mouse away" and, failing that, by "Default".
    // "Mouse over" exists without an image, so it gives null and doesn't fall back.
    const ImageCase images[] = {
        {btn, "Default", false, "default.png"}, {btn, "mouse away", true, "away.png"},
        {btn, "Mouse down", true, "away.png"},  {btn, "Mouse down", false, "(null)"},
        {btn, "Mouse over", true, "(null)"},    {plain, "Mouse down", true, "d.png"},
        {root.get(), "Default", true, "(null)"},
    };
    for (const ImageCase& c : images) {
        SCOPED_TRACE(std::string(c.event) + (c.fallback ? " with fallback" : ""));
        EXPECT_EQ(Str(c.object->GetEventImage(c.event, c.fallback)), c.image);
    }
    // The first number is the result when the event exists without the key, the second when the
    // event itself is missing. So the three calls give 50, 100 and -1.
    EXPECT_EQ(btn->GetEventInt("Mouse over", "ALPHAVALUE1", 100, -1), 50);
    EXPECT_EQ(btn->GetEventInt("Default", "ALPHAVALUE1", 100, -1), 100);
    EXPECT_EQ(btn->GetEventInt("Mouse down", "ALPHAVALUE1", 100, -1), -1);
    EXPECT_TRUE(btn->EventHasKey("MOUSE AWAY", "TILEY"));
    // Event names ignore case, but property keys don't.
    EXPECT_FALSE(btn->EventHasKey("Mouse away", "tiley"));
    EXPECT_FALSE(btn->EventHasKey("Mouse down", "TILEY"));

    const KVTilingDef tiling = btn->GetTiling();
    EXPECT_EQ(tiling.startX, 3);
    EXPECT_EQ(tiling.endX, 12);
    // TILEY stands without a value and still counts as set.
    EXPECT_TRUE(tiling.tileY && tiling.stretchX);
    EXPECT_FALSE(tiling.tileX || tiling.stretchY);
    EXPECT_EQ(root->GetTiling().startX, 9);               // no events: the object's own keys
    EXPECT_EQ(plain->GetTiling().startX, 0);               // "Default" rather than the object

    // The normal look of Btn is "Mouse away": its own align; colours with red and blue exchanged.
    const KVFontDef away = btn->GetFont(nullptr);
    EXPECT_TRUE(away.hasFace);
    // "Mouse away" names neither face nor size, so these are the defaults. Nothing is taken from
    // the size -14 in "Default" or from Main's "Liberation Sans".
    EXPECT_EQ(away.faceName, "Arial");
    EXPECT_EQ(away.height, -11);
    EXPECT_EQ(away.align, 0);
    EXPECT_TRUE(away.outline);
    EXPECT_EQ(away.color, 0xFF000000u);                    // "0x10" reads as the number 0
    EXPECT_EQ(away.borderColor, 0x04030201u);              // A=4 R=1 G=2 B=3 stored as A B G R
    const KVFontDef byName = btn->GetFont("DEFAULT");
    EXPECT_EQ(byName.height, -14);
    EXPECT_EQ(byName.color, 0xFF8000FFu);                  // 255,0,128: ARGB FFFF0080 exchanged
    // The default alignment is 1; the parent's TEXTALIGN 2 is not inherited.
    EXPECT_EQ(byName.align, 1);
    const KVFontDef missing = btn->GetFont("Mouse down");
    // Asking for a missing event by name gives an empty font with no face, not the normal look.
    EXPECT_FALSE(missing.hasFace);
    EXPECT_EQ(missing.height, 0);
    const KVFontDef own = root->GetFont(nullptr);
    EXPECT_EQ(own.faceName, "Liberation Sans");
    EXPECT_EQ(own.align, 2);
    EXPECT_TRUE(plain->GetFont(nullptr).italic);
}

class LayoutRectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreatePackManager(&m_manager, false));
        SetGlobalPackManager(m_manager);
    }
    // Both settings outlive the fixture, so they are put back here to keep one test from affecting
    // the next.
    void TearDown() override
    {
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
    }
    bxtest::TempDir m_dir;
    IKVPackManager* m_manager = nullptr;
};

// Main gives its full size, Pic gives only a height, Both gives no size or position, and Missing
// names a picture that doesn't exist. Both also spells the file name in other capitals and still
// has to find it.
const char kRects[] =
    "OBJECT\nOBJID Main\nX 5\nY 6\nEXPANDEDW 100\nEXPANDEDH 50\n!OBJECT\n"
    "OBJECT\nOBJID Pic\nPARENTID Main\nX 10\nY 20\nEXPANDEDH 3\n"
    "EVENT Default\nIMAGEFILE pic.bmp\n!EVENT\n!OBJECT\n"
    "OBJECT\nOBJID Both\nPARENTID Main\nEVENT Mouse away\nIMAGEFILE Pic.BMP\n!EVENT\n!OBJECT\n"
    "OBJECT\nOBJID Missing\nPARENTID Main\nX 1\nEVENT Default\nIMAGEFILE none.bmp\n!EVENT\n!OBJECT\n";

TEST_F(LayoutRectTest, SizesFromPackAndFromLooseFiles)
{
    const std::string pack = (m_dir / "rects.kvpack").string();
    ASSERT_TRUE(bxtest::WritePack(pack, {{"package.ini", kRects}, {"pic.bmp", bxtest::MakeBmp(7, 5)}}));
    m_dir.write("loose/package.ini", kRects);
    m_dir.write("loose/pic.bmp", bxtest::MakeBmp(9, 4));

    // The picture is 7 x 5 in the pack and 9 x 4 in the folder, so a size read from the wrong
    // source shows up in the rectangle.
    struct Source { std::string layout, source; bool fromPack; LONG picW, picH; };
    const Source sources[] = {
        {pack, pack, true, 7, 5},
        {(m_dir / "loose/package.ini").string(), (m_dir / "loose").string() + "/", false, 9, 4},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.layout);
        std::unique_ptr<CKVObjectDef> root(LoadObjectDefs(s.layout.c_str()));
        ASSERT_NE(root, nullptr);
        CKVObjectDef::SetImagesFromPack(s.fromPack);
        // Parsing doesn't supply the place to look for pictures here, so each object gets its
        // source before its rectangle is asked for.
        for (const char* id : {"Main", "Pic", "Both", "Missing"}) root->FindById(id)->SetSource(s.source.c_str());

        const RECT main = root->GetLayoutRect();
        EXPECT_EQ(main.left, 5); EXPECT_EQ(main.top, 6); EXPECT_EQ(main.right, 105); EXPECT_EQ(main.bottom, 56);
        const RECT pic = root->FindById("pic")->GetLayoutRect();
        // The width comes from the picture and the height from EXPANDEDH: right is 10 + 7 = 17
        // from the pack or 10 + 9 = 19 from the folder, and bottom is 20 + 3 = 23.
        EXPECT_EQ(pic.left, 10); EXPECT_EQ(pic.right, 10 + s.picW); EXPECT_EQ(pic.bottom, 23);
        const RECT both = root->FindById("both")->GetLayoutRect();
        EXPECT_EQ(both.right, s.picW); EXPECT_EQ(both.bottom, s.picH);
        const RECT missing = root->FindById("missing")->GetLayoutRect();
        // A picture that can't be found counts as size 0, so right equals the X of 1.
        EXPECT_EQ(missing.right, 1); EXPECT_EQ(missing.bottom, 0);
    }

    // A folder of 250 characters and a long picture name: one path past 260 characters.
    const std::string folderName(248 - m_dir.str().size(), 'd');
    const std::string longImage = "a_rather_long_picture_name.bmp";
    m_dir.write(folderName + "/" + longImage, bxtest::MakeBmp(3, 2));
    const std::string folder = (m_dir / folderName).string() + "/";
    ASSERT_EQ(folder.size(), 250u);
    std::unique_ptr<CKVObjectDef> root(Parse(std::string(kRects) +
        "OBJECT\nOBJID Long\nPARENTID Main\nEVENT Default\nIMAGEFILE " + longImage + "\n!EVENT\n!OBJECT\n"));
    CKVObjectDef::SetImagesFromPack(false);
    CKVObjectDef* longPic = root->FindById("Long");
    longPic->SetSource(folder.c_str());
    const RECT r = longPic->GetLayoutRect();
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 2);
    // This source would be 250 + 20 = 270 characters long and is cut to 259.
    longPic->SetSource((folder + std::string(20, 'x')).c_str());
    EXPECT_EQ(std::string(longPic->GetSource()).size(), 259u);   // the source itself is bounded

    // The pack stays open with its "package.ini" cached; a name that is neither gives null.
    IKVPack* open = m_manager->GetPack(pack.c_str(), false);
    ASSERT_NE(open, nullptr);
    // One reference keeps the pack open and the other came from GetPack just above; the Release
    // below gives back only the latter.
    EXPECT_EQ(open->GetRefCount(), 2);
    open->Release();
    EXPECT_EQ(LoadObjectDefs((m_dir / "nothing.kvpack").string().c_str()), nullptr);
    EXPECT_EQ(LoadObjectDefs(nullptr), nullptr);
}

} // namespace
