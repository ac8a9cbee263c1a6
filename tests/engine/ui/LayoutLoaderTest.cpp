// The window layout loader and its geometry expressions: records from the sample pack, from
// the plain layout and from small layouts written here; the expression table; re-layout.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "engine/foundation/DebugLog.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutExpressions.h"
#include "engine/ui/MWin.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "WindowTestSupport.h"

namespace {

class LayoutLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearLayoutCache();
        MWin::SetWindowHost(&m_host);
        ASSERT_TRUE(CreatePackManager(&m_manager, false));
        SetGlobalPackManager(m_manager);
        m_pack = bxtest::fixture("engine/ui/layouts/SampleScreen.kvpack").string();
        SetDebugLogPath((m_dir / "debug.err").string().c_str());
    }
    void TearDown() override
    {
        SetDebugLogPath(static_cast<const char*>(nullptr));
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        MWin::SetWindowHost(nullptr);
    }
    std::string Log() const
    {
        std::ifstream in(m_dir / "debug.err");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A plain layout file in the test's folder.
    std::string Write(const std::string& name, const std::string& text) { return m_dir.write(name, text).string(); }
    static const UiObjectRecord* Find(const UiObjectRecordList& list, const char* id)
    {
        for (const UiObjectRecord& r : list)
            if (r.objId == id) return &r;
        ADD_FAILURE() << "no record " << id;
        return nullptr;
    }

    bxtest::TestHost m_host;   // its screen size is the test's to change
    IKVPackManager* m_manager = nullptr;
    bxtest::TempDir m_dir;
    std::string m_pack;
};

TEST_F(LayoutLoaderTest, SamplePackRecords)
{
    UiObjectRecordListPtr list = AcquireLayoutRecords(m_pack.c_str());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 69u);
    for (size_t i = 0; i < list->size(); ++i) {
        EXPECT_EQ((*list)[i].index, static_cast<int32_t>(i + 1));
        EXPECT_EQ((*list)[i].file, m_pack);
    }
    // Breadth first: every child of the screen comes before the first grandchild.
    EXPECT_EQ((*list)[0].objId, "SampleScreen");
    EXPECT_EQ((*list)[1].objId, "Title");
    size_t lastChild = 0, firstGrandchild = list->size();
    for (size_t i = 1; i < list->size(); ++i) {
        if ((*list)[i].parentId == "SampleScreen") lastChild = i;
        else firstGrandchild = std::min(firstGrandchild, i);
    }
    EXPECT_LT(lastChild, firstGrandchild);

    struct Case {
        const char* id;
        int32_t type;
        uint32_t flagsSet;   // these bits are set
    } cases[] = {{"Title", 13, 0x4040000},  {"LongField", 2, 0x8000000}, {"NameField", 12, 0x4040000},
                 {"OkButton", 14, 0x8000000}, {"MusicCheck", 14, 0x8040800}, {"HotSpot", 17, 0x4000000},
                 {"StateListEntry", 16, 0x4000000}, {"Volume", 18, 0x40000}, {"Progress", 25, 0x40000},
                 {"Portrait", 29, 0xC040000}, {"PortraitFrame", 30, 0xC040000}, {"Slides", 31, 0xC040000},
                 {"Flag", 33, 0x4040000}, {"CandidateView", 39, 0}, {"MapView", 40, 0}, {"Ticker", 0, 0},
                 {"Gizmo", 0, 0}, {"Group", 17, 0}, {"IssueList", 23, 0}, {"NewsList", 23, 0}, {"CardGrid", 24, 0}};
    for (const Case& c : cases) {
        const UiObjectRecord* r = Find(*list, c.id);
        if (!r) continue;
        EXPECT_EQ(r->type, c.type) << c.id;
        EXPECT_EQ(r->flags & c.flagsSet, c.flagsSet) << c.id;
    }
    EXPECT_EQ(Find(*list, "OkButton")->flags & 0x800, 0u);          // only a check box has that look
    EXPECT_EQ(Find(*list, "LongField")->minValue, -50);
    EXPECT_EQ(Find(*list, "LongField")->maxValue, 10);
    EXPECT_EQ(Find(*list, "UlongField")->maxValue, 100);

    // The normal, pressed, hover and disabled pictures with their opacities; in a pack the
    // picture names are member names.
    const UiObjectRecord* ok = Find(*list, "OkButton");
    EXPECT_EQ(ok->GetStateImagePath(1), "button_normal.png");
    EXPECT_EQ(ok->GetStateImagePath(6), "button_glow.png");
    EXPECT_EQ(ok->extraImageCount, 1);
    EXPECT_EQ(ok->hueShift, 1);
    EXPECT_EQ(ok->GetStateAlphaValue(1), 255);
    // The hot spot's normal look is the marker 50: no normal picture and no opacity for it.
    const UiObjectRecord* hot = Find(*list, "HotSpot");
    EXPECT_TRUE(hot->GetStateImagePath(1).empty());
    EXPECT_EQ(hot->GetStateAlphaValue(1), 0);
    // Picture boxes take their numbered pictures as extra states from 6 up.
    const UiObjectRecord* portrait = Find(*list, "Portrait");
    EXPECT_EQ(portrait->GetStateImagePath(8), "picture_3.png");
    EXPECT_EQ(portrait->scaleImage, 1);

    // Fonts: a font inside a list entry dresses the list.
    EXPECT_EQ(Find(*list, "StateListFont")->parentId, "StateList");
    EXPECT_EQ(Find(*list, "IssueRowFont")->parentId, "IssueList");
    EXPECT_EQ(Find(*list, "OkFont")->parentId, "OkButton");
    const UiObjectRecord* title = Find(*list, "TitleFont");
    EXPECT_EQ(title->fontName, "Liberation Serif");
    EXPECT_EQ(title->fontHeight, -20);
    EXPECT_EQ(title->textBorder, 1);
    EXPECT_EQ(title->textAlign, 0);
    EXPECT_EQ(Find(*list, "NameFont")->hoverFontColor, 0xFF0000FFu);

    // Expressions against the 800 x 600 screen, kept for re-layout.
    EXPECT_EQ((*list)[0].width, 800);
    EXPECT_EQ((*list)[0].height, 600);
    const UiObjectRecord* map = Find(*list, "MapView");
    EXPECT_EQ(map->width, 800 - 440);
    EXPECT_EQ(map->height, 200);
    EXPECT_EQ(map->left, 800 - 20 - 360);
    EXPECT_EQ(map->top, 600 - 140 - 200);
    EXPECT_NE(map->FindExpression("Object.Right"), nullptr);
    EXPECT_EQ(map->FindExpression("Object.Rotation"), nullptr);
    EXPECT_EQ(map->scaleImage, 1);                                   // sized by expressions, not sliced
    EXPECT_EQ(Find(*list, "CandidateView")->width, 100);
    EXPECT_EQ(Find(*list, "CandidateView")->height, 125);
    EXPECT_EQ(Find(*list, "OkButton")->top, 540);
    // Every object of the pack is sized once its expressions ran, but the picture box and the
    // slide show, which have pictures only in their numbered events and no EXPANDEDW/H; its one
    // object without OBJID is reported as such.
    std::istringstream log(Log());
    int sizeLines = 0;
    for (std::string line; std::getline(log, line);) {
        if (line.find("wrong size after parsing scripts") == std::string::npos) continue;
        ++sizeLines;
        EXPECT_TRUE(line.find("OBJID Portrait ") != std::string::npos || line.find("OBJID Slides ") != std::string::npos) << line;
    }
    EXPECT_EQ(sizeLines, 2);
    EXPECT_NE(Log().find("Object of type without OBJID found"), std::string::npos);
}

TEST_F(LayoutLoaderTest, CachedByNameWithoutRegardToCase)
{
    UiObjectRecordListPtr first = AcquireLayoutRecords(m_pack.c_str());
    std::string shouted = m_pack;
    for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    UiObjectRecordListPtr second = AcquireLayoutRecords(shouted.c_str());
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(GetLayoutCacheSize(), 1u);
    EXPECT_EQ(AcquireLayoutRecords(""), nullptr);
    EXPECT_EQ(AcquireLayoutRecords(nullptr), nullptr);
    // A list a holder keeps outlives the cache.
    ClearLayoutCache();
    EXPECT_EQ(first->size(), 69u);
    EXPECT_NE(AcquireLayoutRecords(m_pack.c_str()).get(), first.get());
}

TEST_F(LayoutLoaderTest, MissingLayoutCachedEmptyAndNotLookedForAgain)
{
    const std::string path = (m_dir / "Later.ini").string();
    UiObjectRecordListPtr missing = AcquireLayoutRecords(path.c_str());
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->empty());
    Write("Later.ini", "OBJECT\nOBJID Later\nEXPANDEDW 10\nEXPANDEDH 10\n!OBJECT\n");
    EXPECT_TRUE(AcquireLayoutRecords(path.c_str())->empty());
    EXPECT_EQ(Log().find("Error parsing"), std::string::npos);      // nothing logged
}

TEST_F(LayoutLoaderTest, PlainLayoutGivesFolderAndNamePaths)
{
    const std::string plain = bxtest::fixture("engine/ui/layouts/plain/SampleScreen.ini").string();
    UiObjectRecordListPtr list = AcquireLayoutRecords(plain.c_str());
    ASSERT_EQ(list->size(), 69u);
    const std::string folder = bxtest::fixture("engine/ui/layouts/plain").string() + "/";
    EXPECT_EQ(Find(*list, "OkButton")->GetStateImagePath(1), folder + "button_normal.png");
    EXPECT_EQ(Find(*list, "Portrait")->GetStateImagePath(8), folder + "picture_3.png");
    // Sizes come from the loose pictures as they did from the pack members.
    UiObjectRecordListPtr packed = AcquireLayoutRecords(m_pack.c_str());
    for (size_t i = 0; i < list->size(); ++i) {
        EXPECT_EQ((*list)[i].width, (*packed)[i].width) << (*list)[i].objId;
        EXPECT_EQ((*list)[i].height, (*packed)[i].height) << (*list)[i].objId;
    }
}

TEST_F(LayoutLoaderTest, SmallLayoutEdgeCases)
{
    const std::string path = Write("Small.ini",
        "OBJECT\nOBJID Root\nEXPANDEDW 300\nEXPANDEDH 200\n!OBJECT\n"
        "OBJECT\nOBJID A\nPARENTID Root\nTAG checkbox\nCHILD\nEXPANDEDW 20\nEXPANDEDH 20\n"
        "EVENT Mouse away\nIMAGEFILE a.png\n!EVENT\n!OBJECT\n"
        "OBJECT\nOBJID B\nPARENTID Root\nTAG String\nEXPANDEDW 0\nEXPANDEDH 20\n"
        "Object.Width Object.Parent.Object.Width - 20\n!OBJECT\n"
        "OBJECT\nOBJID C\nPARENTID A\nTAG Long\nEXPANDEDW 30\nEXPANDEDH 10\n"
        "EVENT Mouse away\nIMAGEFILE c.png\nALPHAVALUE1 50\n!EVENT\n"
        "EVENT Mouse over\nIMAGEFILE c_over.png\nALPHAVALUE1 40\n!EVENT\n!OBJECT\n"
        "OBJECT\nPARENTID Root\nEXPANDEDW 5\nEXPANDEDH 5\n!OBJECT\n"
        "OBJECT\nOBJID Sized\nPARENTID Root\nTAG Button\nEXPANDEDW 5\nEXPANDEDH 5\n"
        "Object.Width 100\nObject.Right 500\nObject.Rotation 90\n!OBJECT\n");
    UiObjectRecordListPtr list = AcquireLayoutRecords(path.c_str());
    ASSERT_EQ(list->size(), 6u);
    const char* order[] = {"Root", "A", "B", "", "Sized", "C"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ((*list)[i].objId, order[i]) << i;

    const UiObjectRecord& a = (*list)[1];
    EXPECT_EQ(a.type, 14);
    EXPECT_EQ(a.flags, 0x8040800u);
    EXPECT_EQ(a.relativeToParent, 1);
    const std::string folder = m_dir.str() + "/";
    EXPECT_EQ(a.GetStateImagePath(2), folder + "a.png");            // no "Mouse down": the normal picture
    EXPECT_EQ(a.GetStateAlphaValue(2), 0);                           // ... at opacity 0

    const UiObjectRecord& b = (*list)[2];
    EXPECT_EQ(b.maxValue, 20);
    EXPECT_EQ(b.width, 280);
    EXPECT_EQ(b.relativeToParent, 0);
    EXPECT_EQ(b.scaleImage, 1);

    const UiObjectRecord& c = (*list)[5];
    EXPECT_EQ(c.maxValue, 100);
    EXPECT_TRUE(c.flags & UiObjectRecord::kNoNormalPicture);
    EXPECT_TRUE(c.GetStateImagePath(1).empty());
    EXPECT_EQ(c.GetStateAlphaValue(1), 0);
    EXPECT_EQ(c.GetStateAlphaValue(3), 102);
    EXPECT_EQ(c.GetStateImagePath(3), folder + "c_over.png");
    EXPECT_TRUE(c.flags & UiObjectRecord::kWantsPainter);            // a picture was added

    const UiObjectRecord& sized = (*list)[4];
    EXPECT_EQ(sized.width, 100);
    EXPECT_EQ(sized.left, 400);                                      // width first, then the right edge
    EXPECT_FLOAT_EQ(sized.rotation, 1.5707964f);

    const std::string log = Log();
    EXPECT_NE(log.find("Object of type String with OBJID B has wrong size before parsing scripts 0 x 20"), std::string::npos);
    EXPECT_EQ(log.find("OBJID B has wrong size after"), std::string::npos);
    EXPECT_NE(log.find("Object of type without OBJID found. Size 5 x 5"), std::string::npos);
}

// Load-time expressions: one table of expression, record and parent geometry, and result.
TEST_F(LayoutLoaderTest, ExpressionTable)
{
    struct Case {
        const char* attribute;
        const char* expression;
        int32_t width;          // of the record before the expression
        int32_t parentWidth;    // -1: no parent record
        const char* field;      // what to read back
        int32_t expected;
    } cases[] = {
        {"WIDTH", "Object.Parent.Object.Width - 20", 0, 300, "width", 280},
        {"WIDTH", "object.parent.object.width-20", 0, 300, "width", 280},   // names without regard to case
        {"WIDTH", "Object.Parent.Object.Width", 0, -1, "width", 0},          // no parent record: zeros
        {"LEFT", "10+20/2", 0, -1, "left", 15},                              // strictly left to right
        {"LEFT", "2+3*4", 0, -1, "left", 20},
        {"LEFT", "-5+10", 0, -1, "left", 5},
        {"LEFT", "7/2", 0, -1, "left", 3},
        {"LEFT", "7%2", 0, -1, "left", 3},
        {"LEFT", "", 0, -1, "left", 0},
        {"LEFT", "x=40", 0, -1, "left", 40},
        {"LEFT", "Object.Width + 100", -20, -1, "left", 80},                 // a negative width stays signed
        {"LEFT", "10 - Object.Width", -5, -1, "left", 15},
        {"LEFT", "2 * Object.Width", -5, -1, "left", -10},
        {"LEFT", "System.ScreenWidth\t-\r\n40", 0, -1, "left", 760},
        {"TOP", "System.ScreenHeight / 3", 0, -1, "top", 200},
        {"RIGHT", "500", 100, -1, "left", 400},
        {"BOTTOM", "Object.Parent.Object.Right", 0, 300, "top", 310},         // parent at left 10, height 0
        {"HEIGHT", "(Object.Width * 5) / 4", 100, -1, "height", 125},
        {"WIDTH", "99999999999", 0, -1, "width", 2147483647},                 // held at the end of the range
        {"BOGUS", "5", 7, -1, "width", 7},                                    // stores nothing
    };
    for (const Case& c : cases) {
        UiObjectRecord record;
        record.width = c.width;
        UiObjectRecord parent;
        parent.left = 10;
        parent.width = c.parentWidth;
        EvaluateLayoutExpression(c.attribute, c.expression, record, c.parentWidth >= 0 ? &parent : nullptr);
        const std::string field = c.field;
        const int32_t got = field == "width" ? record.width : field == "left" ? record.left : field == "top" ? record.top : record.height;
        EXPECT_EQ(got, c.expected) << c.attribute << " = " << c.expression;
    }
    UiObjectRecord rotated;
    EvaluateLayoutExpression("ROTATION", "90", rotated, nullptr);
    EXPECT_FLOAT_EQ(rotated.rotation, 1.5707964f);
    // Names that are not whole variables are left alone, not cut into numbers.
    UiObjectRecord partial;
    partial.width = 7;
    EvaluateLayoutExpression("LEFT", "Object.W", partial, nullptr);
    EXPECT_NE(partial.left, 7);
    for (const char* odd : {"1/0", "-", "((((", "))", "Object.Width/0-1", "*/%"}) {
        UiObjectRecord r;
        EvaluateLayoutExpression("LEFT", odd, r, nullptr);   // any number, never a crash
    }
}

// Without a window host, or before the host knows its screen, the screen is the game's default
// display: a bottom row placed by the screen's height stays on a screen.
TEST_F(LayoutLoaderTest, TheScreenIsTheDefaultDisplayUntilAHostKnowsOne)
{
    auto bottomRow = [] {
        UiObjectRecord record;
        EvaluateLayoutExpression("TOP", "System.ScreenHeight-64", record, nullptr);
        EvaluateLayoutExpression("LEFT", "System.ScreenWidth-100", record, nullptr);
        return std::pair{record.left, record.top};
    };
    EXPECT_EQ(bottomRow(), std::pair(700, 536));   // the host's 800 x 600
    m_host.height = 0;
    EXPECT_EQ(bottomRow(), std::pair(924, 704));
    MWin::SetWindowHost(nullptr);
    EXPECT_EQ(bottomRow(), std::pair(924, 704));
    EXPECT_EQ(GetLayoutScreenSize().cx, 1024);
    EXPECT_EQ(GetLayoutScreenSize().cy, 768);
}

// Re-layout after the screen size changed: exact names, longest first, against live windows.
TEST_F(LayoutLoaderTest, ApplyRecordsByNameAfterScreenChange)
{
    auto* screen = new MWin(nullptr);
    screen->SetName("Screen");
    screen->SetSize(800, 600);
    auto* panel = new MWin(screen);
    panel->SetName("PANEL");                                  // names compare without regard to case
    panel->SetPosition(10, 10);
    panel->SetSize(300, 200);
    auto* box = new MWin(panel);
    box->SetName("Box");
    box->SetPosition(5, 5);
    box->SetSize(50, 20);
    auto* loose = new MWin(screen);
    loose->SetName("Loose");                                  // no record: left alone with its children
    loose->SetPosition(1, 1);
    loose->SetSize(4, 4);
    auto* hidden = new MWin(loose);
    hidden->SetName("Box2");
    hidden->SetSize(4, 4);

    UiObjectRecordList records(4);
    records[0].objId = "Screen";
    records[0].expressions["Object.Width"] = "System.ScreenWidth";
    records[0].expressions["Object.Height"] = "System.ScreenHeight";
    records[1].objId = "Panel";
    records[1].expressions["Object.Width"] = "Object.Parent.Object.Width - 40";
    records[1].expressions["Object.Right"] = "Object.Parent.Object.Right - 10";
    records[2].objId = "Box";
    records[2].expressions["Object.Left"] = "Object.Parent.Object.Width / 2";
    records[2].expressions["Object.Width"] = "50";
    records[2].expressions["Object.Bottom"] = "Object.Parent.Object.Height";
    records[3].objId = "Box2";
    records[3].expressions["Object.Width"] = "99";

    m_host.width = 1024;
    m_host.height = 768;
    ApplyRecordsByName(records, screen);
    EXPECT_EQ(screen->GetWidth(), 1024);
    EXPECT_EQ(screen->GetHeight(), 768);
    // Parents are applied before their children: the panel sees the new screen; its right edge
    // moves it first, then its width resizes it from the left edge.
    EXPECT_EQ(panel->GetX(), 1024 - 10 - 300);
    EXPECT_EQ(panel->GetWidth(), 1024 - 40);
    EXPECT_EQ(box->GetX(), (1024 - 40) / 2);
    EXPECT_EQ(box->GetWidth(), 50);
    EXPECT_EQ(box->GetY(), 200 - 20);                         // moved so that its bottom is the panel's height
    EXPECT_EQ(hidden->GetWidth(), 4);

    // Lower-case names are not variables at re-layout.
    UiObjectRecordList lower(1);
    lower[0].objId = "Box";
    lower[0].expressions["Object.Width"] = "object.width";
    ApplyRecordsByName(lower, box);
    EXPECT_NE(box->GetWidth(), 50);
    delete hidden;
    delete loose;
    delete box;
    delete panel;
    delete screen;
}

} // namespace
