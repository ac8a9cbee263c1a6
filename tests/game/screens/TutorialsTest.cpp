// The tutorial browser from its shipped packs: entries and headings read from data files, the
// selection and paging rules, the movie of the selected entry, the full-screen video switch, and
// Back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/LayoutExpressions.h"
#include "engine/ui/classBinkWin.h"
#include "game/content/ContentFactories.h"
#include "game/screens/CTutorialEntry.h"
#include "game/screens/CTutorialEntryWndHeader.h"
#include "game/screens/CTutorialEntryWndRegular.h"
#include "game/screens/CTutorialWnd.h"
#include "game/screens/TutorialList.h"
#include "tests/game/screens/ExtrasFixture.h"

using namespace bxtest;

namespace {

// One element of a test file: type, title and extra attributes.
std::string Entry(int type, const std::string& title, const std::string& more = "")
{
    // The title doubles as the internal name. Nothing is escaped, so titles and extra attributes
    // must already be valid XML; extra attributes go inside the opening tag.
    return "<TutorialEntry InternalName=\"" + title + "\" Type=\"" + std::to_string(type) + "\" " + more +
           "><Title>" + title + "</Title><DetailsText>About " + title + "</DetailsText></TutorialEntry>";
}

// Owns the setup for one tutorial screen per test. A test calls Load first and Open second,
// because the rows are built from the entries that are in the list when the screen opens.
class TutorialsTest : public ExtrasFixture {
protected:
    void SetUp() override
    {
        ExtrasFixture::SetUp();
        // The factories and the list must both be in place before Load, which turns each
        // TutorialEntry element into an entry of that list.
        InstallContentFactories();
        CreateTutorialList();
        screen = new CTutorialWnd(root_);
        screen->Hide(0);
        // Stands in for the game's own opener of this popup kind. It hands the window back through
        // the out parameter and returns false if the layout can't be loaded; the layout is loaded
        // on the first opening only.
        KindOpeners()[CTutorialWnd::kPopupKind] = [this](const PopupRequest&, MWin** shown) {
            *shown = screen;
            if (!screen->IsReady()) {
                screen->LoadLayout();
                if (!screen->IsReady()) return false;
            }
            screen->Show();
            return true;
        };
    }
    void TearDown() override
    {
        // The base goes down first, so the entries still exist while it takes its part of the
        // setup apart.
        ExtrasFixture::TearDown();
        DestroyTutorialList();
    }
    // Writes the elements in the given order, and that order becomes the row order. A failed
    // ASSERT here returns from this helper only; the calling test goes on.
    void Load(const std::vector<std::string>& entries)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Data>\n";
        for (const std::string& e : entries) xml += e + "\n";
        xml += "</Data>\n";
        const auto path = home.write("TutorialEntry.xml", xml);
        ASSERT_EQ(LoadGenericXMLFile(path.string().c_str(), nullptr, 0, nullptr), S_OK);
    }
    void Open()
    {
        // Queuing alone shows nothing; Settle lets the popup queue run, and the check after it
        // confirms that the opener really showed the screen.
        popups.QueueRequest(CTutorialWnd::kPopupKind, nullptr, 0);
        Settle();
        ASSERT_TRUE(Shown(screen));
    }
    // An index past the end throws from at() instead of reading beyond the list. The cast is
    // unchecked and relies on every row being a tutorial entry window.
    CTutorialEntryWnd* Row(int i) { return static_cast<CTutorialEntryWnd*>(screen->GetList()->GetEntries().at(i)); }
    int Selected() { return screen->GetList()->IndexOfEntry(screen->GetList()->GetSelectedEntry()); }
    bool Enabled(int control) { return !screen->GetControl(control)->IsDisabled(); }
    void Press(int control) { Click(screen->GetControl(control)); }

    CTutorialWnd* screen = nullptr;
};

// The four entries cover the three types plus one element with no type at all: 1 is a heading that
// can't be selected, 2 a heading that can, 0 a regular entry.
TEST_F(TutorialsTest, EntriesAndHeadingsComeFromTheDataFileWithDefaultsAndClampedTints)
{
    Load({Entry(1, "Basics", "TintColorRed=\"40\" TintColorGreen=\"60\" TintColorBlue=\"110\""),
          "<TutorialEntry InternalName=\"Bare\"><Note>x</Note></TutorialEntry>",
          Entry(0, "Loud", "TintColorRed=\"300\" TintColorGreen=\"-5\" TintColorBlue=\"128\" ThumbnailName=\"gfx\\Tutorials\\Thumb_Ads.png\""),
          Entry(2, "Plain heading")});
    ASSERT_EQ(TutorialList::GetCount(), 4u);
    // This element has only an unrelated child, so each value read from it below is a default. Its
    // number is its zero-based place in the file.
    const CTutorialEntry* bare = TutorialList::GetEntries()[1];
    EXPECT_EQ(bare->GetThumbnail(), "gfx/Unknown.png");
    EXPECT_EQ(bare->GetMovie(), "gfx/Unknown.png");
    EXPECT_EQ(bare->GetTitle(), "Default");
    EXPECT_EQ(bare->GetDetails(), "Default");
    EXPECT_EQ(bare->GetNumber(), 1);

    Open();
    ASSERT_EQ(screen->GetList()->GetEntryCount(), 4);
    EXPECT_NE(dynamic_cast<CTutorialEntryWndHeader*>(Row(0)), nullptr);
    // Without a Type attribute the entry becomes a regular row.
    EXPECT_NE(dynamic_cast<CTutorialEntryWndRegular*>(Row(1)), nullptr);
    EXPECT_NE(dynamic_cast<CTutorialEntryWndHeader*>(Row(3)), nullptr);
    // Both headings use the same window class; being disabled is what sets type 1 apart from type
    // 2.
    EXPECT_TRUE(Row(0)->IsDisabled());
    EXPECT_FALSE(Row(3)->IsDisabled());
    EXPECT_EQ(Row(2)->GetEntryId(), 2);
    // Tints as bytes on each row's back: 40/60/110, the defaults' white, 300 and -5 clamped.
    EXPECT_EQ(Row(0)->GetControl(CTutorialEntryWndHeader::kBack)->GetColor(), 0xFF283C6Eu);
    EXPECT_EQ(Row(1)->GetControl(CTutorialEntryWndRegular::kBack)->GetColor(), 0xFFFFFFFFu);
    // 300 is cut to 255 (FF), -5 is raised to 0 (00) and 128 stays 80 in hexadecimal, behind an
    // opaque alpha of FF. Without the clamp an out-of-range value could spill into the
    // neighbouring channel.
    EXPECT_EQ(Row(2)->GetControl(CTutorialEntryWndRegular::kBack)->GetColor(), 0xFFFF0080u);
    EXPECT_EQ(TextOf(Row(2), CTutorialEntryWndRegular::kTitle), "Loud");
    EXPECT_EQ(TextOf(Row(0), CTutorialEntryWndHeader::kTitle), "Basics");

    // The type-1 heading is passed over: the first entry is selected and its details shown.
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(TextOf(screen, CTutorialWnd::kDetailsTitle), "Default");
    EXPECT_EQ(screen->GetShownEntry(), Row(1)->GetEntry());   // the entry the details show
    // The only row above the selection is the type-1 heading, so there is nothing to go back to.
    EXPECT_FALSE(Enabled(CTutorialWnd::kPreviousBtn));
    EXPECT_TRUE(Enabled(CTutorialWnd::kNextBtn));
    EXPECT_EQ(TextOf(screen, CTutorialWnd::kScreenTitle), Text("TutorialWnd", "ListBoxTitle"));
}

TEST_F(TutorialsTest, NextAndPreviousStepOverHeadingsAndKeepTheHeadingInView)
{
    std::vector<std::string> entries;
    // Five groups of six rows each: headings land on 0, 6, 12, 18 and 24, so an index divisible by
    // 6 is a heading. Topic names carry the group and the place in it, as in "Topic44" for row 29.
    for (int group = 0; group < 5; ++group) {
        entries.push_back(Entry(1, "Group" + std::to_string(group)));
        for (int i = 0; i < 5; ++i) entries.push_back(Entry(0, "Topic" + std::to_string(group) + std::to_string(i)));
    }
    Load(entries);
    Open();
    CCustomListBox* list = screen->GetList();
    ASSERT_EQ(list->GetEntryCount(), 30);
    // The page must be clearly shorter than the 30 rows, or the list would never need to scroll
    // and the view checks would prove nothing.
    ASSERT_LT(list->GetRowsPerPage(), 20);

    // Forward to the last entry, never stopping on a heading, scrolling along.
    std::vector<int> visited{Selected()};
    while (Enabled(CTutorialWnd::kNextBtn)) {
        Press(CTutorialWnd::kNextBtn);
        visited.push_back(Selected());
        const int top = list->GetTopIndex();
        // The selected row must lie in the half-open range from the top row to the top row plus
        // one page, after every single press.
        EXPECT_TRUE(Selected() >= top && Selected() < top + list->GetRowsPerPage()) << Selected();
    }
    // The start plus 24 presses visits each of the 25 topics once.
    EXPECT_EQ(visited.size(), 25u);
    EXPECT_EQ(visited.back(), 29);
    for (int index : visited) EXPECT_NE(index % 6, 0) << index;
    EXPECT_TRUE(Enabled(CTutorialWnd::kPreviousBtn));
    EXPECT_EQ(screen->GetShownEntry()->GetTitle(), "Topic44");
    EXPECT_EQ(TextOf(screen, CTutorialWnd::kDetailsText), "About Topic44");

    // Back to the second entry of the third group, scrolled to the top of the list; Previous
    // selects the group's first entry and shows its heading (row 12) above it.
    while (Selected() > 14) Press(CTutorialWnd::kPreviousBtn);
    ASSERT_EQ(Selected(), 14);
    // ScrollBy takes a distance, so the wanted top row is turned into a difference from the
    // present one. The assertion after it makes sure the list was long enough to get there.
    list->ScrollBy(14 - list->GetTopIndex());
    ASSERT_EQ(list->GetTopIndex(), 14);
    Press(CTutorialWnd::kPreviousBtn);
    EXPECT_EQ(Selected(), 13);
    // Scrolling just far enough to show row 13 would leave the top at 13 and hide the heading; 12
    // proves that the heading is brought in as well.
    EXPECT_EQ(list->GetTopIndex(), 12);
    Press(CTutorialWnd::kPreviousBtn);   // over the heading to the second group's last entry
    EXPECT_EQ(Selected(), 11);

    // All the way back: Previous goes off at the first entry.
    while (Enabled(CTutorialWnd::kPreviousBtn)) Press(CTutorialWnd::kPreviousBtn);
    EXPECT_EQ(Selected(), 1);
    EXPECT_LE(list->GetTopIndex(), 0);
}

TEST_F(TutorialsTest, OneEntryTurnsBothButtonsOffAndBackOpensTheTitleMenu)
{
    Load({Entry(0, "Only")});
    Open();
    EXPECT_FALSE(Enabled(CTutorialWnd::kNextBtn));
    EXPECT_FALSE(Enabled(CTutorialWnd::kPreviousBtn));
    // A click on a disabled button must not move the selection.
    Press(CTutorialWnd::kNextBtn);
    EXPECT_EQ(Selected(), 0);

    // Forgets the popups recorded while opening, so the check at the end sees only what Back
    // brings up.
    ShownKinds().clear();
    Press(CTutorialWnd::kBackBtn);
    // The screen is gone at once, before Settle; the menu, kind 0, appears only when the queue
    // runs.
    EXPECT_FALSE(Shown(screen));
    Settle();
    EXPECT_EQ(ShownKinds(), std::vector<int32_t>{0});
}

TEST_F(TutorialsTest, TheFullScreenSwitchSpreadsTheVideoOverTheScreenAndBack)
{
    Load({Entry(0, "Only")});
    Open();
    MWin* video = screen->GetVideo();
    ASSERT_NE(video, nullptr);
    const RECT before = video->GetScreenRect();
    // An empty rectangle would make the comparison after switching back meaningless.
    ASSERT_GT(before.right - before.left, 0);
    // The switch's box is hidden in the layout: its notification as the toolkit sends it.
    const auto toggle = [this] {
        screen->HandleEvent(screen, MWinMsg::Word(MWinMsg::ButtonClicked, CTutorialWnd::kFullscreenCheckbox), 0, 0);
    };
    // The same notification is sent both times, so the screen itself has to remember which state
    // it is in and where the video was.
    toggle();
    EXPECT_TRUE(screen->IsFullScreenVideo());
    const RECT full = video->GetScreenRect();
    const SIZE size = GetLayoutScreenSize();
    EXPECT_EQ(full.left, 0);
    EXPECT_EQ(full.top, 0);
    EXPECT_EQ(full.right, size.cx);
    EXPECT_EQ(full.bottom, size.cy);
    toggle();
    EXPECT_FALSE(screen->IsFullScreenVideo());
    const RECT back = video->GetScreenRect();
    EXPECT_EQ(back.left, before.left);
    EXPECT_EQ(back.top, before.top);
    EXPECT_EQ(back.right, before.right);
    EXPECT_EQ(back.bottom, before.bottom);
}

TEST_F(TutorialsTest, SelectingARowShowsItsDetailsAndOpensItsMovie)
{
    // Neither entry is a heading, so the screen opens with row 0 selected and the click on row 1
    // is a real change of selection.
    Load({Entry(0, "First", "ImageName=\"Movies\\Tutorial_Speech.bik\""), Entry(0, "Second", "ImageName=\"Movies\\Missing.bik\"")});
    Open();
    Click(Row(1));
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(TextOf(screen, CTutorialWnd::kDetailsTitle), "Second");
    EXPECT_EQ(screen->GetShownEntry(), Row(1)->GetEntry());
    // Row 1 is the last of two, so only Previous remains usable.
    EXPECT_FALSE(Enabled(CTutorialWnd::kNextBtn));
    EXPECT_TRUE(Enabled(CTutorialWnd::kPreviousBtn));
    EXPECT_EQ(screen->GetVideo()->GetMovie(), nullptr);   // a missing movie leaves the window empty
}

}   // namespace
