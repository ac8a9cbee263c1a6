// Print-shop templates read from data files through the content reader: the attribute table,
// the list in reading order, look-ups past the end, sizes a hand-edited file gets wrong, and the
// shipped template file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/DebugLog.h"
#include "game/content/ContentFactories.h"
#include "game/screens/CPrintShopTemplate.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

using namespace bxtest;

namespace {

// Whether the installation has the file, its path matched without regard to case or separator
// (as the game's file index finds it).
bool Shipped(const std::string& relative)
{
    // Walks down from the content folder one path part at a time, so "Screens\A.kvpack" is looked
    // up as "Screens" and then "A.kvpack" inside whatever folder matched.
    std::filesystem::path at = contentDir();
    size_t start = 0;
    // The bound includes size() itself: a trailing separator gives one more, empty part, which is
    // skipped. After the last part start is size() + 1, which ends the loop.
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("\\/", start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        bool found = false;
        // directory_iterator throws on a path that is not a directory, so a part that follows a
        // plain file must count as not found instead.
        if (std::filesystem::is_directory(at))
            for (const auto& entry : std::filesystem::directory_iterator(at))
                if (strcasecmp(entry.path().filename().string().c_str(), part.c_str()) == 0) {
                    at = entry.path();
                    found = true;
                    break;
                }
        if (!found) return false;
    }
    // An empty path skips the loop's work and arrives here with the content folder itself, so a
    // template without a picture name gives false.
    return std::filesystem::is_regular_file(at);
}

// Each test gets its own fixture, list and log folder, so template indices, file numbers and log
// lines start afresh.
class PrintShopTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallContentFactories();
        CreatePrintShopTemplateList();
        SetDebugLogPath((dir / "debug.err").string().c_str());
    }
    void TearDown() override { DestroyPrintShopTemplateList(); }

    // Loads the elements (each given child text, as the reader only builds elements with content).
    void Load(const std::vector<std::string>& attributeSets)
    {
        // The attribute strings are pasted in unescaped, so callers must pass well-formed
        // name="value" pairs.
        std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Data>\n";
        for (const std::string& a : attributeSets)
            xml += "<PrintShopTemplate " + a + "><Description>d</Description></PrintShopTemplate>\n";
        xml += "</Data>\n";
        // Numbered from 1 within a test, so a second Load writes Templates2.xml and leaves the
        // first file in place; the source file checks rely on these names.
        const auto path = dir.write("Templates" + std::to_string(++files) + ".xml", xml);
        // A failed ASSERT leaves only this helper, not the test that called it, so tests check the
        // template count before they use the entries.
        ASSERT_EQ(LoadGenericXMLFile(path.string().c_str(), nullptr, 0, nullptr), S_OK);
    }
    // The template at an index, released at once (the list keeps it).
    CPrintShopTemplate* At(uint32_t index)
    {
        CPrintShopTemplate* t = GetPrintShopTemplate(index);
        // The returned pointer is borrowed: it holds only while the list does, and it is null past
        // the end.
        if (t) t->Release();
        return t;
    }
    std::string Log() { return readFile(dir / "debug.err"); }

    TempDir dir;
    int files = 0;
};

TEST_F(PrintShopTemplatesTest, AttributeTable)
{
    struct Case {
        const char* attributes;
        bool landscape;
        int32_t width, height;
    };
    // Row i becomes template i, as all rows go into one file in this order. Sizes are expected
    // exactly as parsed, even 0 or negative; each one missing falls back on its own, as in the
    // last row, 640 by 768.
    const Case cases[] = {
        {"PageOrientation=\"L\"", true, 1024, 768},
        {"PageOrientation=\"l\"", true, 1024, 768},
        {"pageorientation=\"L\"", true, 1024, 768},   // names without regard to case
        {"PageOrientation=\"P\"", false, 1024, 768},
        {"PageOrientation=\"Landscape\"", false, 1024, 768},
        {"PageOrientation=\"\"", false, 1024, 768},
        {"", false, 1024, 768},   // no sizes: 1024 by 768
        {"KVPackWidth=\"300\" KVPACKHEIGHT=\"200\"", false, 300, 200},
        {"KVPackWidth=\"abc\" KVPackHeight=\"12px\"", false, 0, 12},   // the C library's reading
        {"KVPackWidth=\"99999999999\" KVPackHeight=\"-99999999999\"", false, INT32_MAX, INT32_MIN},
        {"Colour=\"red\" KVPackWidth=\"640\"", false, 640, 768},   // unknown attribute ignored
    };
    std::vector<std::string> sets;
    for (const Case& c : cases) sets.push_back(c.attributes);
    Load(sets);
    // Must stop the test on a mismatch, since the loop dereferences At(i) without a null check.
    ASSERT_EQ(GetPrintShopTemplateCount(), std::size(cases));
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].attributes);
        EXPECT_EQ(At(i)->IsLandscape(), cases[i].landscape);
        EXPECT_EQ(At(i)->GetKVPackWidth(), cases[i].width);
        EXPECT_EQ(At(i)->GetKVPackHeight(), cases[i].height);
    }
}

TEST_F(PrintShopTemplatesTest, TextsListOrderAndLookUpsPastTheEnd)
{
    // Nothing is loaded yet, so even index 0 is past the end.
    EXPECT_EQ(GetPrintShopTemplate(0), nullptr);
    Load({"InternalName=\"A\" DisplayName=\"Poster\" Image=\"gfx\\a.png\" KVPack=\"A.kvpack\" Description=\"Tall\"",
          "InternalName=\"B\" displayname=\"Sticker\""});
    // A second file adds to the list rather than replacing it: C follows A and B at index 2.
    Load({"InternalName=\"C\""});
    ASSERT_EQ(GetPrintShopTemplateCount(), 3u);
    EXPECT_EQ(GetPrintShopTemplate(3), nullptr);
    // The largest index would turn into -1 if it were compared as a signed number.
    EXPECT_EQ(GetPrintShopTemplate(UINT32_MAX), nullptr);

    CPrintShopTemplate* a = At(0);
    EXPECT_EQ(a->GetName(), "A");
    EXPECT_EQ(a->GetDisplayName(), "Poster");
    EXPECT_EQ(a->GetImage(), "gfx\\a.png");
    EXPECT_EQ(a->GetKVPack(), "A.kvpack");
    // The child element is read after the attributes, as the data files give it.
    EXPECT_EQ(a->GetDescription(), "d");
    EXPECT_EQ(a->GetSourceFile(), (dir / "Templates1.xml").string());
    EXPECT_EQ(At(1)->GetName(), "B");
    EXPECT_EQ(At(1)->GetDisplayName(), "Sticker");
    EXPECT_EQ(At(2)->GetName(), "C");
    EXPECT_EQ(At(2)->GetSourceFile(), (dir / "Templates2.xml").string());

    // The list keeps one reference; a look-up adds one for the caller.
    CPrintShopTemplate* held = GetPrintShopTemplate(1);
    // One for the list and one for held. The earlier At(1) calls gave theirs back, or the count
    // would be higher.
    EXPECT_EQ(held->GetRefCount(), 2);
    held->Release();
}

TEST_F(PrintShopTemplatesTest, SizesOutsideTheBoundAreRefusedWithALogLine)
{
    // Each side must lie within 1 to 4096: 4097 is just outside, while 4096 by 1 touches both
    // ends. A side not given takes its default, hence "0 x 768" and "1024 x -5" in the log.
    Load({"InternalName=\"Zero\" KVPackWidth=\"0\"", "InternalName=\"Negative\" KVPackHeight=\"-5\"",
          "InternalName=\"Huge\" KVPackWidth=\"4097\"", "InternalName=\"Edge\" KVPackWidth=\"4096\" KVPackHeight=\"1\""});
    EXPECT_FALSE(At(0)->HasUsablePageSize());
    EXPECT_FALSE(At(1)->HasUsablePageSize());
    EXPECT_FALSE(At(2)->HasUsablePageSize());
    EXPECT_FALSE(At(2)->HasUsablePageSize());   // logged once
    EXPECT_TRUE(At(3)->HasUsablePageSize());
    const std::string log = Log();
    EXPECT_NE(log.find("Print shop template Zero refused: page size 0 x 768"), std::string::npos) << log;
    EXPECT_NE(log.find("Print shop template Negative refused: page size 1024 x -5"), std::string::npos);
    const size_t huge = log.find("Print shop template Huge refused");
    // Has to stop here: npos + 1 wraps to 0, and the search below would then pass with no line
    // logged at all.
    ASSERT_NE(huge, std::string::npos);
    EXPECT_EQ(log.find("Print shop template Huge refused", huge + 1), std::string::npos);
    EXPECT_EQ(log.find("Edge"), std::string::npos);
}

TEST_F(PrintShopTemplatesTest, ShippedTemplatesHaveAPosterAStickerAndAButton)
{
    ASSERT_EQ(LoadGenericXMLFile((contentDir() / "Data" / "English" / "PrintShopTemplates.xml").string().c_str(), nullptr,
                                 0, nullptr),
              S_OK);
    ASSERT_GE(GetPrintShopTemplateCount(), 3u);
    bool tall = false, wide = false, square = false;
    for (uint32_t i = 0; i < GetPrintShopTemplateCount(); ++i) {
        CPrintShopTemplate* t = At(i);
        SCOPED_TRACE(t->GetName());
        EXPECT_TRUE(t->HasUsablePageSize());
        EXPECT_FALSE(t->GetDisplayName().empty());
        EXPECT_FALSE(t->GetDescription().empty());
        EXPECT_FALSE(t->GetKVPack().empty());
        // Picture names are relative to the content folder, whereas the KVPack names are looked up
        // under Screens.
        EXPECT_TRUE(Shipped(t->GetImage())) << t->GetImage();
        EXPECT_TRUE(Shipped("Screens\\" + t->GetKVPack())) << t->GetKVPack();
        // The flags gather over all templates. Tall and wide need the orientation to agree with
        // the size, so a 600 by 800 page marked landscape counts for neither; square ignores the
        // orientation.
        tall |= t->GetKVPackHeight() > t->GetKVPackWidth() && !t->IsLandscape();
        wide |= t->GetKVPackWidth() > t->GetKVPackHeight() && t->IsLandscape();
        square |= t->GetKVPackWidth() == t->GetKVPackHeight();
    }
    EXPECT_TRUE(tall && wide && square);
}

} // namespace
