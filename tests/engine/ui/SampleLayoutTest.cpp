// The sample layouts of the layout pipeline, read as the game reads them: the pack through the
// pack manager, the plain layout with its loose pictures, and the tool-tip table beside them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/KVObjectDefLoader.h"
#include "support/TestPaths.h"

namespace {

// Lets tags be compared without regard to case. The cast to unsigned char is needed because
// toupper is undefined for negative char values.
std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Every object of the tree, breadth first, as the layout loader visits them.
std::vector<CKVObjectDef*> Objects(CKVObjectDef* root)
{
    // The vector is both the result and the queue: children are appended while the loop walks it.
    // The index must stay, since push_back can move the storage and would invalidate iterators.
    // The root must not be null.
    std::vector<CKVObjectDef*> all{root};
    for (size_t i = 0; i < all.size(); ++i)
        for (unsigned k = 0; k < all[i]->GetNumChildren(); ++k) all.push_back(all[i]->GetChild(k));
    return all;
}

// Direct children only, in layout order. A null tag becomes an empty string, because building a
// std::string from null is undefined.
std::vector<std::string> ChildTags(CKVObjectDef* object)
{
    std::vector<std::string> tags;
    for (unsigned k = 0; k < object->GetNumChildren(); ++k) {
        const char* tag = object->GetChild(k)->GetTag();
        tags.push_back(tag ? tag : "");
    }
    return tags;
}

class SampleLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager is made and installed globally before the layout is loaded, since the pack
        // is read through it.
        ASSERT_TRUE(CreatePackManager(&m_manager, false));
        SetGlobalPackManager(m_manager);
        m_pack = bxtest::fixture("engine/ui/layouts/SampleScreen.kvpack").string();
        m_plain = bxtest::fixture("engine/ui/layouts/plain/SampleScreen.ini").string();
        m_root.reset(LoadObjectDefs(m_pack.c_str()));
        ASSERT_NE(m_root, nullptr);
    }
    void TearDown() override
    {
        // The tree goes before the manager is uninstalled. The picture source is a static setting
        // of CKVObjectDef, so it is reset here to keep one test from changing how the next reads
        // its sizes.
        m_root.reset();
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
    }

    // Uses EXPECT because the ASSERT macros return without a value and so do not compile here. A
    // missing id is reported by name and null is returned, so callers rely on their id being in
    // the sample.
    CKVObjectDef* Find(const char* id)
    {
        CKVObjectDef* object = m_root->FindById(id);
        EXPECT_NE(object, nullptr) << id;
        return object;
    }

    IKVPackManager* m_manager = nullptr;
    std::string m_pack, m_plain;
    // Owns the tree. What Find and Objects return points into it and must not be used after the
    // reset in TearDown.
    std::unique_ptr<CKVObjectDef> m_root;
};

TEST_F(SampleLayoutTest, HoldsEveryWindowType)
{
    // The set merges repeated tags, so it shows which types occur but not how often. The total of
    // 69 objects at the end covers the losses that a set would hide.
    std::set<std::string> tags;
    int withoutTag = 0;
    for (CKVObjectDef* object : Objects(m_root.get())) {
        if (object->GetTag()) tags.insert(Upper(object->GetTag()));
        else ++withoutTag;
    }
    const char* const expected[] = {
        "Long", "Ulong", "SHORT", "Ushort", "Char", "Byte", "Float", "String", "StaticString", "Button", "Checkbox",
        "ListBox", "ListBoxEntry", "CustomListBoxEntry", "Frame", "Slider", "Scrollbar", "Tab", "FormattedText",
        "FormattedListBox", "CustomListBox", "EFListBox", "ListGrid", "StatusBar", "ComboBox", "Font", "DynamicFont",
        "PictureBox", "PictureFrame", "SlideShow", "Spinner", "ScaledImage", "ImageSelectWnd", "Pictograph", "PieBar",
        "PieGraph", "Dial", "ModelViewWindow", "SceneViewWindow", "TickerWnd", "Whirligig"};
    // Both sides go through Upper, so "SHORT" and "Short" count as the same type.
    for (const char* tag : expected) EXPECT_TRUE(tags.count(Upper(tag))) << tag;
    EXPECT_GE(withoutTag, 2);                              // the screen itself and its group
    EXPECT_EQ(Objects(m_root.get()).size(), 69u);          // nothing dropped
}

TEST_F(SampleLayoutTest, NestingsTheFactoryTreatsSpecially)
{
    using Tags = std::vector<std::string>;
    // Order is compared as well as content, so adding or moving a child in the sample layout means
    // changing these lists.
    EXPECT_EQ(ChildTags(Find("StateListScroll")), (Tags{"Button", "Button", "Slider", "Tab"}));
    EXPECT_EQ(ChildTags(Find("Volume")), (Tags{"Tab"}));
    EXPECT_EQ(ChildTags(Find("IssueScroll")), (Tags{"Tab"}));
    EXPECT_EQ(ChildTags(Find("StateListEntry")), (Tags{"Font"}));
    EXPECT_EQ(ChildTags(Find("IssueRow")), (Tags{"Font"}));
    EXPECT_EQ(ChildTags(Find("PartyCombo")), (Tags{"StaticString", "Button", "ListBox"}));
    EXPECT_EQ(ChildTags(Find("TurnSpinner")), (Tags{"StaticString", "Button", "Button"}));
    EXPECT_EQ(ChildTags(Find("BadgePicker")), (Tags{"PictureFrame", "Frame", "Button", "Button", "Button", "Button"}));
    EXPECT_EQ(ChildTags(Find("Briefing")), (Tags{"DynamicFont"}));
    CKVObjectDef* okFont = Find("OkFont");
    // The defaults are 0, so 5 and 3 can come only from the layout.
    EXPECT_EQ(okFont->GetInt("X", 0), 5);
    EXPECT_EQ(okFont->GetInt("Y", 0), 3);
    EXPECT_EQ(ChildTags(Find("OkButton")), (Tags{"Font"}));
    EXPECT_EQ(Find("Group")->GetNumChildren(), 1u);
}

TEST_F(SampleLayoutTest, EventsFontsAndExpressions)
{
    CKVObjectDef* ok = Find("OkButton");
    for (const char* event : {"Mouse away", "Mouse over", "Mouse down", "Hide"})
        EXPECT_NE(ok->FindEvent(event), nullptr) << event;
    EXPECT_NE(Find("CancelButton")->FindEvent("Default"), nullptr);
    EXPECT_EQ(ok->GetCustomEventCount(), 1u);
    // Wrapped in std::string so that the characters are compared; EXPECT_EQ on two char pointers
    // would compare addresses.
    EXPECT_EQ(std::string(ok->GetCustomEventImage(0)), "button_glow.png");
    EXPECT_TRUE(ok->EventHasKey("Mouse away", "HUESHIFT"));
    // 50 is neither of the two numbers passed in, so it must have been read from the layout.
    EXPECT_EQ(Find("HotSpot")->GetEventInt("Mouse away", "ALPHAVALUE1", 100, 0), 50);
    EXPECT_EQ(Find("Slides")->GetCustomEventCount(), 2u);
    EXPECT_EQ(std::string(Find("Portrait")->GetEventImage("Image03", false)), "picture_3.png");

    const KVTilingDef stretched = ok->GetTiling();
    EXPECT_EQ(stretched.startX, 6);
    EXPECT_EQ(stretched.endX, 6);      // the right border's width
    EXPECT_TRUE(stretched.stretchX && stretched.stretchY);
    EXPECT_TRUE(Find("CancelButton")->GetTiling().tileX);

    // The null event name asks for the font without naming a look; further down "Mouse over" asks
    // for the one belonging to that event.
    const KVFontDef okFont = Find("OkFont")->GetFont(nullptr);
    EXPECT_EQ(okFont.faceName, "Arial");
    EXPECT_TRUE(okFont.bold);                              // FONTBOLD 0 is bold too
    const KVFontDef cancel = Find("CancelFont")->GetFont(nullptr);
    EXPECT_EQ(cancel.faceName, "DejaVu Sans");
    EXPECT_TRUE(cancel.bold && cancel.italic && cancel.outline);
    const KVFontDef name = Find("NameFont")->GetFont(nullptr);
    EXPECT_TRUE(name.italic);
    EXPECT_EQ(name.faceName, "Arial");
    // 16711680 is 0xFF0000. Its top colour byte moves from bits 16..23 to bits 0..7, which gives
    // 0x0000FF, and with 0xFF as alpha the result is 0xFF0000FF.
    EXPECT_EQ(Find("NameFont")->GetFont("Mouse over").color, 0xFF0000FFu);   // 16711680: red, exchanged
    EXPECT_EQ(Find("TitleFont")->GetFont(nullptr).faceName, "Liberation Serif");

    const std::vector<std::string> text = Find("Briefing")->FindEvent("Default")->GetTextLines();
    ASSERT_EQ(text.size(), 2u);
    EXPECT_FALSE(Find("Briefing")->FindEvent("Default")->HasProperty("X"));
    EXPECT_TRUE(Find("MapView")->HasProperty("Object.Right"));
    // An expression is still plain text at this level: the object returns it as written and does
    // not work out a number.
    EXPECT_EQ(std::string(Find("MapView")->GetString("Object.Height", "")), "System.ScreenHeight / 3");
    EXPECT_EQ(std::string(m_root->GetString("Object.Width", "")), "System.ScreenWidth");
}

// Every picture the layout names is in the pack and beside the plain layout, and sizes read
// from either agree.
TEST_F(SampleLayoutTest, PicturesAndSizesFromPackAndLooseFiles)
{
    std::unique_ptr<CKVObjectDef> plain(LoadObjectDefs(m_plain.c_str()));
    ASSERT_NE(plain, nullptr);
    // The two trees are paired by index, which works because both are listed in the same
    // breadth-first order. The OBJID check in the loop stops the test at the first pair that does
    // not match, since later comparisons would mean nothing.
    const std::vector<CKVObjectDef*> packed = Objects(m_root.get());
    const std::vector<CKVObjectDef*> loose = Objects(plain.get());
    ASSERT_EQ(packed.size(), loose.size());

    IKVPack* pack = m_manager->GetPack(m_pack.c_str(), false);
    ASSERT_NE(pack, nullptr);
    // The closing slash matters: picture names are appended directly to this string.
    const std::string folder = bxtest::fixture("engine/ui/layouts/plain").string() + "/";
    int sized = 0;
    for (size_t i = 0; i < packed.size(); ++i) {
        ASSERT_EQ(std::string(packed[i]->GetObjId() ? packed[i]->GetObjId() : ""),
                  std::string(loose[i]->GetObjId() ? loose[i]->GetObjId() : ""));
        for (CKVEventDef* event : packed[i]->GetEvents()) {
            // The null default tells an event without a picture apart from one that names it. The
            // cast gives the null a definite pointer type for the call.
            const char* image = event->GetString("IMAGEFILE", static_cast<const char*>(nullptr));
            if (!image) continue;
            EXPECT_GT(pack->GetMemberSize(image), 0u) << image;
            EXPECT_TRUE(std::ifstream(folder + image).good()) << image;
        }
        // Each object needs its own source before it is measured: the pack's path for one tree,
        // the folder for the other. The switch between pack and loose files is shared by all
        // objects, so it is set again right before each GetLayoutRect.
        packed[i]->SetSource(m_pack.c_str());
        loose[i]->SetSource(folder.c_str());
        CKVObjectDef::SetImagesFromPack(true);
        const RECT a = packed[i]->GetLayoutRect();
        CKVObjectDef::SetImagesFromPack(false);
        const RECT b = loose[i]->GetLayoutRect();
        EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
            << (packed[i]->GetObjId() ? packed[i]->GetObjId() : "(no OBJID)");
        // Counts objects that have a real width without an EXPANDEDW. Without the minimum below,
        // two trees full of empty rectangles would agree and pass.
        if (packed[i]->GetInt("EXPANDEDW", 0) == 0 && a.right > a.left) ++sized;
    }
    // Gives back the pack obtained from GetPack, once the last member size has been read.
    pack->Release();
    EXPECT_GT(sized, 30);
    // The loop ends with the switch set to loose files. Momentum is one of the packed objects and
    // already has the pack as its source.
    CKVObjectDef::SetImagesFromPack(true);
    const RECT dial = Find("Momentum")->GetLayoutRect();
    EXPECT_EQ(dial.right - dial.left, 96);
    EXPECT_EQ(dial.bottom - dial.top, 96);
}

TEST_F(SampleLayoutTest, RowLayoutAndToolTipTable)
{
    const std::string rowPack = bxtest::fixture("engine/ui/layouts/SampleRow.kvpack").string();
    std::unique_ptr<CKVObjectDef> row(LoadObjectDefs(rowPack.c_str()));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::string(row->GetObjId()), "IssueRow");
    EXPECT_EQ(Objects(row.get()).size(), 6u);
    row->SetSource(rowPack.c_str());
    CKVObjectDef::SetImagesFromPack(true);
    const RECT rect = row->GetLayoutRect();
    EXPECT_EQ(rect.right, 236);
    EXPECT_EQ(rect.bottom, 40);

    const std::string tips = bxtest::fixture("engine/ui/layouts/SampleScreen.tips").string();
    StringTableManager tables;
    ASSERT_EQ(tables.LoadFile(tips.c_str()), S_OK);
    EXPECT_TRUE(tables.HasTable("SampleScreen"));
    // The tips file is read a second time as plain text, so the keys come from the file itself and
    // can be checked against both the layout and the loaded table.
    std::ifstream file(tips);
    std::string line;
    int keys = 0;
    while (std::getline(file, line)) {
        // A key line needs at least "[x]", three characters. The rfind with position 0 tests
        // whether the line starts with "[TABLE", which opens a table and is not a control.
        if (line.size() < 3 || line[0] != '[' || line.rfind("[TABLE", 0) == 0) continue;
        // For "[OkButton]" the closing bracket is at 9, so 8 characters are taken from position 1,
        // giving "OkButton".
        const std::string key = line.substr(1, line.find(']') - 1);
        EXPECT_NE(m_root->FindById(key.c_str()), nullptr) << key;
        EXPECT_NE(tables.GetString("SampleScreen", key.c_str(), true), nullptr) << key;
        ++keys;
    }
    // Keeps the test from passing when the loop found nothing to check, for instance because the
    // file did not open.
    EXPECT_GE(keys, 10);
}

} // namespace
