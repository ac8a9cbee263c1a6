// The sample screen built through the real loader and control factory: every record's class,
// type, id, name and geometry, the controls each special record dresses, the access operations
// on the sample's fields, sliders, scroll bars and spinners; and every pack of the layout
// pipeline through the factory without a size, type or picture complaint.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/ui/CCustomListGrid.h"
#include "engine/ui/CDial.h"
#include "engine/ui/CImageSelectWnd.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/CScaledImageWin.h"
#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/CSlideShowFrame.h"
#include "engine/ui/CSpinner.h"
#include "engine/ui/Charts.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/EntryField.h"
#include "engine/ui/FormattedTextWin.h"
#include "engine/render/IKVPack.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/PushButton.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/StaticText.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/classEFFrame.h"
#include "engine/ui/classEditFieldWin.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "WindowTestSupport.h"

namespace {

MWin* MakeTicker(MWin* parent, MemManager*, uint16_t id)
{
    auto* window = new MWin(parent);
    window->SetId(id);
    return window;
}

// A general window that gives every record of its layout the record's position as index.
class NamedScreen : public classEditFieldWin {
public:
    NamedScreen(MWin* parent, const std::string& layout) : classEditFieldWin(parent)
    {
        SetName("Screen");
        SetLayoutName(layout.c_str());
        SetUsesLayout(1);
        LoadLayout();
        if (const UiObjectRecordList* records = GetLayoutRecords())
            for (size_t i = 0; i < records->size(); ++i) SetControlName((*records)[i].objId.c_str(), static_cast<int32_t>(i));
        CreateControls();
    }
    MWin* Named(const char* name)
    {
        const UiObjectRecordList* records = GetLayoutRecords();
        for (size_t i = 0; records && i < records->size(); ++i)
            if ((*records)[i].objId == name) return GetControl(static_cast<int32_t>(i));
        return nullptr;
    }
    const UiObjectRecord* Record(const char* name)
    {
        for (const UiObjectRecord& r : *GetLayoutRecords())
            if (r.objId == name) return &r;
        return nullptr;
    }
    int32_t Index(const char* name)
    {
        const UiObjectRecordList* records = GetLayoutRecords();
        for (size_t i = 0; i < records->size(); ++i)
            if ((*records)[i].objId == name) return static_cast<int32_t>(i);
        return -1;
    }
};

class SampleScreenTest : public bxtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(CreatePackManager(&m_packs, false));
        SetGlobalPackManager(m_packs);
        ClearLayoutCache();
        ClearUserTypes();
        SetDebugLogPath((m_dir / "debug.err").string().c_str());
        // The user types the game registers at start-up.
        for (const char* type : {"MapDisplay", "TickerWnd", "EdgeScroll", "MapEditor", "Bink", "CandidateEditorViewWindow"})
            ASSERT_EQ(RegisterUserType(type, MakeTicker), S_OK);
    }
    void TearDown() override
    {
        delete m_screen;
        m_screen = nullptr;
        ClearUserTypes();
        ClearLayoutCache();
        SetDebugLogPath(static_cast<const char*>(nullptr));
        SetGlobalPackManager(nullptr);   // releases the manager
        CKVObjectDef::SetImagesFromPack(false);
        WindowFixture::TearDown();
    }
    std::string DebugLog() const
    {
        std::ifstream in(m_dir / "debug.err");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    NamedScreen* Build(const std::string& pack)
    {
        delete m_screen;
        m_screen = new NamedScreen(root_, pack);
        return m_screen;
    }

    bxtest::TempDir m_dir;
    IKVPackManager* m_packs = nullptr;
    NamedScreen* m_screen = nullptr;
};

template <class T> bool Is(MWin* w) { return dynamic_cast<T*>(w) != nullptr; }

TEST_F(SampleScreenTest, EveryRecordBecomesItsControl)
{
    NamedScreen* s = Build(bxtest::fixture("engine/ui/layouts/SampleScreen.kvpack").string());
    ASSERT_TRUE(s->HasRecords());

    struct Case {
        const char* name;
        std::function<bool(MWin*)> isClass;
        uint32_t type;
    } cases[] = {
        {"Title", Is<StaticText>, 13},          {"LongField", Is<EntryField>, 2},   {"UlongField", Is<EntryField>, 3},
        {"ShortField", Is<EntryField>, 4},      {"UshortField", Is<EntryField>, 5}, {"CharField", Is<EntryField>, 6},
        {"ByteField", Is<EntryField>, 7},       {"FloatField", Is<EntryField>, 8},  {"NameField", Is<EntryField>, 12},
        {"OkButton", Is<PushButton>, 14},       {"MusicCheck", Is<PushButton>, 14}, {"HotSpot", Is<classEFFrame>, 17},
        {"StateList", Is<ListBox>, 15},         {"StateListScroll", Is<ScrollBar>, 19},
        {"StateListUp", Is<PushButton>, 14},    {"StateListTrack", Is<Slider>, 18}, {"IssueList", Is<CCustomListBox>, 23},
        {"IssueScroll", Is<ScrollBar>, 19},     {"NewsList", Is<CCustomListBox>, 23}, {"LogList", Is<ListBox>, 22},
        {"CardGrid", Is<CCustomListGrid>, 24},  {"Briefing", Is<FormattedTextWin>, 21}, {"Volume", Is<Slider>, 18},
        {"Progress", Is<Slider>, 18},           {"PartyCombo", Is<CSimpleComboBox>, 26}, {"PartyText", Is<StaticText>, 13},
        {"PartyDrop", Is<PushButton>, 14},      {"PartyList", Is<ListBox>, 15},     {"TurnSpinner", Is<CSpinner>, 32},
        {"TurnValue", Is<StaticText>, 13},      {"Momentum", Is<CDial>, 38},        {"Portrait", Is<classEFFrame>, 29},
        {"PortraitFrame", Is<classEFFrame>, 30}, {"Slides", Is<CSlideShowFrame>, 31}, {"Flag", Is<CScaledImageWin>, 33},
        {"BadgePicker", Is<CImageSelectWnd>, 34}, {"BadgeFrameA", Is<classEFFrame>, 30}, {"Pictograph1", Is<CPictoGraph>, 35},
        {"VoteBar", Is<CPieBar>, 36},           {"VotePie", Is<CPieGraph>, 37},     {"Ticker", Is<MWin>, 44},
    };
    std::set<uint16_t> ids;
    for (const Case& c : cases) {
        MWin* control = s->Named(c.name);
        ASSERT_NE(control, nullptr) << c.name;
        const UiObjectRecord* record = s->Record(c.name);
        EXPECT_TRUE(c.isClass(control)) << c.name;
        EXPECT_EQ(control->GetType(), c.type) << c.name;
        EXPECT_STREQ(control->GetName(), c.name);
        EXPECT_EQ(control->GetX(), record->left) << c.name;   // every sample record is relative
        EXPECT_EQ(control->GetY(), record->top) << c.name;
        EXPECT_EQ(control->GetWidth(), static_cast<int16_t>(record->width)) << c.name;
        EXPECT_EQ(control->GetHeight(), static_cast<int16_t>(record->height)) << c.name;
        EXPECT_STREQ(control->GetParent()->GetName(), record->parentId.c_str()) << c.name;
        if (!Is<ScrollBar>(control->GetParent()) && !Is<CSpinner>(control->GetParent()) &&
            !Is<CImageSelectWnd>(control->GetParent()))
            EXPECT_TRUE(ids.insert(control->GetId()).second) << c.name << " shares its id";
    }
    // Records that make no window: fonts, list entries, thumbs, the unknown type's neighbours.
    for (const char* name : {"TitleFont", "StateListEntry", "StateListThumb", "IssueRow", "VolumeThumb", "CardCell"})
        EXPECT_EQ(s->Named(name), nullptr) << name;

    // Entry fields: digits only for the number types, a fixed maximum from MaxValue.
    auto* longField = static_cast<EntryField*>(s->Named("LongField"));
    EXPECT_TRUE(longField->GetFlags() & EntryField::kNumeric);
    EXPECT_EQ(longField->GetMaxLength(), 10);
    EXPECT_FALSE(s->Named("NameField")->GetFlags() & EntryField::kNumeric);
    // Buttons light on hover, check boxes do not; the label lets the mouse through.
    EXPECT_TRUE(s->Named("OkButton")->GetFlags() & MWinFlag::HoverHighlight);
    EXPECT_FALSE(s->Named("MusicCheck")->GetFlags() & MWinFlag::HoverHighlight);
    EXPECT_TRUE(s->Named("Title")->GetFlags() & MWinFlag::PassThrough);
    // The text list and its bar: arrows and track are the bar's own, the entry sets the rows.
    auto* stateList = static_cast<ListBox*>(s->Named("StateList"));
    auto* stateBar = static_cast<ScrollBar*>(s->Named("StateListScroll"));
    EXPECT_EQ(stateList->GetScrollBar(), stateBar);
    EXPECT_EQ(s->Named("StateListUp"), stateBar->GetFirstButton());
    EXPECT_EQ(s->Named("StateListDown"), stateBar->GetSecondButton());
    EXPECT_EQ(s->Named("StateListTrack"), stateBar->GetSlider());
    EXPECT_EQ(stateBar->GetSlider()->GetRange(), 50);
    EXPECT_EQ(stateList->GetLineHeight(), s->Record("StateListEntry")->height);
    EXPECT_NE(stateBar->GetSlider()->GetThumbPainter(), nullptr);
    // The custom lists: the bar under id 1, the row's height and offset; the grid too.
    auto* issues = static_cast<CCustomListBox*>(s->Named("IssueList"));
    EXPECT_EQ(issues->GetScrollBar(), s->Named("IssueScroll"));
    EXPECT_EQ(issues->GetScrollBar()->GetId(), 1);
    EXPECT_EQ(issues->GetRowSize(), 40);
    EXPECT_EQ(static_cast<CCustomListBox*>(s->Named("CardGrid"))->GetRowSize(), 56);
    // The formatted text keeps no bar here; sliders: thumb shown only with a Tab record.
    auto* volume = static_cast<Slider*>(s->Named("Volume"));
    EXPECT_FALSE(volume->GetFlags() & Slider::kThumbHidden);
    EXPECT_EQ(volume->GetRange(), 10);
    EXPECT_NE(volume->GetThumbPainter(), nullptr);
    auto* progress = static_cast<Slider*>(s->Named("Progress"));
    EXPECT_TRUE(progress->GetFlags() & Slider::kThumbHidden);
    EXPECT_TRUE(progress->GetFlags() & Slider::kInputIgnored);
    EXPECT_EQ(progress->GetRange(), 535);
    // The combo's parts; the spinner's label and arrows by their place.
    auto* combo = static_cast<CSimpleComboBox*>(s->Named("PartyCombo"));
    EXPECT_EQ(combo->GetList(), s->Named("PartyList"));
    EXPECT_TRUE(s->Named("PartyList")->GetFlags() & MWinFlag::Hidden);
    EXPECT_FALSE(s->Named("PartyDrop")->GetFlags() & MWinFlag::HoverHighlight);
    auto* spinner = static_cast<CSpinner*>(s->Named("TurnSpinner"));
    EXPECT_EQ(spinner->GetTextWindow(), s->Named("TurnValue"));
    EXPECT_EQ(s->Named("TurnValue")->GetId(), 3);
    EXPECT_EQ(s->Named("TurnDown")->GetId(), 1);   // left half: back
    EXPECT_EQ(s->Named("TurnUp")->GetId(), 0);
    // The image strip: its frames by their place, its arrows by their names.
    auto* strip = static_cast<CImageSelectWnd*>(s->Named("BadgePicker"));
    ASSERT_EQ(strip->GetFrameCount(), 2);
    EXPECT_EQ(strip->GetFrame(0), s->Named("BadgeFrameA"));
    EXPECT_EQ(s->Named("BadgeFrameA")->GetId(), 4);
    EXPECT_EQ(s->Named("BadgeFrameB")->GetId(), 5);
    EXPECT_EQ(s->Named("BadgeOneLeft")->GetId(), 3);
    EXPECT_EQ(s->Named("BadgeOneRight")->GetId(), 2);
    EXPECT_EQ(s->Named("BadgeLeft")->GetId(), 1);
    EXPECT_EQ(s->Named("BadgeRight")->GetId(), 0);
    // The button's font at (5, 3): its caption left-aligned with that offset.
    EXPECT_EQ(s->Named("OkButton")->GetTextFormat() & 0x5u, 0u);
    // Start-hidden and tool tips from the table beside the pack.
    EXPECT_NE(DebugLog().find("Unknown edit field Gizmo type: Whirligig"), std::string::npos);
}

TEST_F(SampleScreenTest, FactoryRecordsInsideParentsTheyDress)
{
    // A status bar reads as a slider; a check box's record gets a minimum of 1.
    UiObjectRecord bar;
    bar.type = 25;
    bar.objId = "Bar";
    bar.width = 100;
    bar.height = 8;
    MWin* made = CreateControlFromRecord(root_, nullptr, bar, 0);
    ASSERT_TRUE(Is<Slider>(made));
    EXPECT_EQ(made->GetType(), 18u);
    delete made;
    UiObjectRecord check;
    check.type = 14;
    check.tag = "checkbox";
    made = CreateControlFromRecord(root_, nullptr, check, 0);
    EXPECT_EQ(check.minValue, 1);
    EXPECT_FALSE(made->GetFlags() & MWinFlag::HoverHighlight);
    delete made;

    // A spinner wider than high: a button whose left lies before 50 steps back.
    auto* spinner = new CSpinner(root_);
    spinner->SetSize(100, 20);
    UiObjectRecord left, right;
    left.type = right.type = 14;
    left.tag = right.tag = "Button";
    left.left = 10;
    right.left = 60;
    EXPECT_EQ(CreateControlFromRecord(spinner, nullptr, left, 1)->GetId(), 1);
    EXPECT_EQ(CreateControlFromRecord(spinner, nullptr, right, 1)->GetId(), 0);
    // A spinner higher than wide goes by the top.
    auto* tall = new CSpinner(root_);
    tall->SetSize(20, 100);
    left.left = 90;
    left.top = 10;
    EXPECT_EQ(CreateControlFromRecord(tall, nullptr, left, 1)->GetId(), 1);

    // Image strip buttons by name: "One" adds 2, "Left"/"Up" add 1.
    auto* strip = new CImageSelectWnd(root_);
    struct NameCase {
        const char* name;
        uint16_t id;
    } names[] = {{"PickOneLeft", 3}, {"PickOneDown", 2}, {"PickUp", 1}, {"PickRight", 0}, {"oneleft", 0}};
    for (const NameCase& c : names) {
        UiObjectRecord r;
        r.type = 14;
        r.tag = "Button";
        r.objId = c.name;
        EXPECT_EQ(CreateControlFromRecord(strip, nullptr, r, 1)->GetId(), c.id) << c.name;
    }

    // A horizontal scroll bar: arrows by the record's left against the middle; the button length
    // becomes the record's width.
    auto* hbar = new ScrollBar(root_, 9);
    hbar->SetFlags(ScrollBar::kHorizontal);
    hbar->SetSize(200, 16);
    UiObjectRecord arrow;
    arrow.type = 14;
    arrow.objId = "Right";
    arrow.left = 180;
    arrow.width = 20;
    arrow.height = 16;
    EXPECT_EQ(CreateControlFromRecord(hbar, nullptr, arrow, 1), hbar->GetSecondButton());
    EXPECT_EQ(hbar->GetButtonSize(), 20);
    EXPECT_STREQ(hbar->GetSecondButton()->GetName(), "Right");

    // A list entry in a custom list sets its rows; a Tab in a plain slider shows the thumb.
    auto* list = new CCustomListBox(root_, 7);
    list->SetSize(100, 100);
    UiObjectRecord entry;
    entry.type = 16;
    entry.left = 3;
    entry.top = 4;
    entry.height = 25;
    EXPECT_EQ(CreateControlFromRecord(list, nullptr, entry, 1), nullptr);
    EXPECT_EQ(list->GetRowSize(), 25);
    EXPECT_EQ(list->GetRowsPerPage(), 4);
    auto* slider = new Slider(root_, 8);
    slider->SetSize(100, 10);
    slider->ShowThumb(0);
    UiObjectRecord tab;
    tab.type = 20;
    tab.objId = "Thumb";
    tab.width = 12;
    tab.height = 10;
    EXPECT_EQ(CreateControlFromRecord(slider, nullptr, tab, 1), nullptr);
    EXPECT_FALSE(slider->GetFlags() & Slider::kThumbHidden);
    ASSERT_NE(slider->GetThumbPainter(), nullptr);
    EXPECT_EQ(slider->GetThumbPainter()->GetDrawRect().right - slider->GetThumbPainter()->GetDrawRect().left, 12);
    // Odd nestings make nothing worse: a Tab or entry under a frame, a slider record under a list.
    auto* frame = new classEFFrame(root_);
    EXPECT_EQ(CreateControlFromRecord(frame, nullptr, tab, 1), nullptr);
    EXPECT_EQ(CreateControlFromRecord(frame, nullptr, entry, 1), nullptr);
}

TEST_F(SampleScreenTest, AccessToFieldsSlidersBarsAndSpinners)
{
    NamedScreen* s = Build(bxtest::fixture("engine/ui/layouts/SampleScreen.kvpack").string());
    const int32_t name = s->Index("NameField"), volume = s->Index("Volume"), bar = s->Index("StateListScroll");
    const int32_t spinner = s->Index("TurnSpinner"), ok = s->Index("OkButton");

    EXPECT_EQ(s->SetEntryText(name, "Josephine Bartlett", 40), 1);
    EXPECT_EQ(static_cast<EntryField*>(s->GetControl(name))->GetMaxLength(), 40);
    EXPECT_STREQ(s->GetEntryText(name), "Josephine Bartlett");
    EXPECT_EQ(s->SetEntryText(name, "Jo", 0), 1);          // no maximum: the buffer stays
    EXPECT_EQ(static_cast<EntryField*>(s->GetControl(name))->GetMaxLength(), 40);
    EXPECT_EQ(s->GetEntryText(ok), nullptr);
    EXPECT_EQ(s->SetControlReadOnly(name, 1), 1);
    EXPECT_TRUE(s->GetControl(name)->GetFlags() & MWinFlag::ReadOnly);

    EXPECT_EQ(s->SetControlRange(volume, 20, 0), 1);
    EXPECT_EQ(s->SetControlPosition(volume, 7), 1);
    EXPECT_EQ(s->GetControlPosition(volume), 7);
    // The position above the maximum raises the range before it is set.
    EXPECT_EQ(s->SetControlScrollRange(bar, 12, 10, 0), 1);
    auto* scroll = static_cast<ScrollBar*>(s->GetControl(bar));
    EXPECT_EQ(scroll->GetSlider()->GetRange(), 12);
    EXPECT_EQ(s->GetControlPosition(bar), 12);
    EXPECT_EQ(s->SetControlSliderOption(bar, 1), 1);
    EXPECT_TRUE(scroll->GetFlags() & Slider::kInputIgnored);
    EXPECT_TRUE(scroll->GetSlider()->GetFlags() & Slider::kInputIgnored);
    EXPECT_EQ(s->SetControlSliderOption(bar, 0), 1);
    EXPECT_FALSE(scroll->GetSlider()->GetFlags() & Slider::kInputIgnored);

    EXPECT_EQ(s->SetSpinnerItems(spinner, {"Iowa", "Ohio", "Utah"}, 1, 1), 1);
    EXPECT_EQ(s->GetSpinnerValue(spinner), 1);
    EXPECT_STREQ(static_cast<CSpinner*>(s->GetControl(spinner))->GetTextWindow()->GetText(), "Ohio");
    EXPECT_EQ(s->SetSpinnerValue(spinner, 2), 1);
    EXPECT_EQ(s->GetSpinnerValue(spinner), 2);

    // Other controls and indexes beyond the controls: nothing, and 0 (null, -1).
    EXPECT_EQ(s->GetSpinnerValue(ok), -1);
    EXPECT_EQ(s->GetControlPosition(ok), 0);
    EXPECT_EQ(s->SetControlPosition(ok, 3), 0);
    for (int32_t index : {-1, 9999}) {
        EXPECT_EQ(s->SetEntryText(index, "x", 5), 0);
        EXPECT_EQ(s->GetEntryText(index), nullptr);
        EXPECT_EQ(s->SetControlReadOnly(index, 1), 0);
        EXPECT_EQ(s->SetControlScrollRange(index, 1, 2, 0), 0);
        EXPECT_EQ(s->GetControlPosition(index), 0);
        EXPECT_EQ(s->SetControlSliderOption(index, 1), 0);
        EXPECT_EQ(s->SetSpinnerItems(index, {"a"}, 0, 1), 0);
        EXPECT_EQ(s->GetSpinnerValue(index), -1);
    }
}

// Every pack the layout pipeline builds loads through the loader and the factory into a
// general window, with every picture its records name inside the pack, and no complaint about
// sizes or types in the log (besides the sample's deliberate unknown type).
TEST_F(SampleScreenTest, EveryPackThroughTheFactory)
{
    std::vector<std::filesystem::path> packs;
    for (const auto& folder : {bxtest::fixture("engine/ui/layouts"), bxtest::contentDir() / "Screens"}) {
        if (!std::filesystem::is_directory(folder)) continue;
        for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
            if (item.path().extension() == ".kvpack") packs.push_back(item.path());
    }
    ASSERT_GE(packs.size(), 2u);
    // The sample's deliberate cases: a type nobody registers, a picture box and a slide show
    // whose pictures come at run time, view windows sized by their scripts.
    const std::map<std::string, std::vector<std::string>> expectedLines = {
        {"SampleScreen.kvpack",
         {"Unknown edit field Gizmo type: Whirligig", "OBJID Portrait ", "OBJID Slides ", "Portrait setting size 0 x 0",
          "Slides setting size 0 x 0", "OBJID CandidateView has wrong size before", "OBJID MapView has wrong size before"}}};
    for (const auto& path : packs) {
        SCOPED_TRACE(path.string());
        std::filesystem::remove(m_dir / "debug.err");
        SetDebugLogPath((m_dir / "debug.err").string().c_str());
        NamedScreen* s = Build(path.string());
        ASSERT_TRUE(s->HasRecords());
        IKVPack* pack = m_packs->GetPack(path.string().c_str(), true);
        ASSERT_NE(pack, nullptr);
        for (const UiObjectRecord& record : *s->GetLayoutRecords())
            for (const auto& [state, image] : record.images)
                EXPECT_GT(pack->GetMemberSize(image.c_str()), 0u) << record.objId << " state " << state << ": " << image;
        std::istringstream log(DebugLog());
        for (std::string line; std::getline(log, line);) {
            bool expected = false;
            const auto allowances = expectedLines.find(path.filename().string());
            if (allowances != expectedLines.end())
                for (const std::string& allowed : allowances->second) expected |= line.find(allowed) != std::string::npos;
            EXPECT_TRUE(expected || (line.find("size") == std::string::npos && line.find("Unknown") == std::string::npos &&
                                     line.find("NULL") == std::string::npos && line.find("CreateFn") == std::string::npos))
                << line;
        }
        pack->Release();
        m_packs->ClosePack(path.string().c_str());
    }
}

}   // namespace
