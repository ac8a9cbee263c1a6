// Custom lists and grids of whole-window rows (rows from the sample row layout too), slide
// shows and image strips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/CCustomListGrid.h"
#include "engine/ui/CImageSelectWnd.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/CSlideShowFrame.h"
#include "engine/ui/PushButton.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/classEFFrame.h"
#include "support/TestPaths.h"
#include "WindowTestSupport.h"

namespace {

class CustomListTest : public bxtest::WindowFixture {
protected:
    CCustomListBox* MakeList(int16_t width, int16_t height, bool grid = false)
    {
        CCustomListBox* list = grid ? new CCustomListGrid(root_, 50) : new CCustomListBox(root_, 50);
        list->SetPosition(10, 10);
        list->SetSize(width, height);
        return list;
    }
    CCustomListBoxEntry* Row(CCustomListBox* list, int32_t id, int16_t width, int16_t height)
    {
        auto* row = new CCustomListBoxEntry(list);
        row->SetId(MWin::NextWindowId());
        row->SetEntryId(id);
        row->SetSize(width, height);
        return row;
    }
    std::vector<CCustomListBoxEntry*> Fill(CCustomListBox* list, int count, int16_t width, int16_t height, int32_t group = 0)
    {
        std::vector<CCustomListBoxEntry*> rows;
        for (int i = 0; i < count; ++i) {
            rows.push_back(Row(list, i, width, height));
            list->AddEntry(rows.back(), group, 1);
        }
        return rows;
    }
    static bool Shown(MWin* w) { return !(w->GetFlags() & MWinFlag::Hidden); }
};

TEST_F(CustomListTest, RowsScrollFilterAndSort)
{
    CCustomListBox* list = MakeList(240, 100);
    EXPECT_EQ(list->GetParent(), root_);
    std::vector<CCustomListBoxEntry*> rows = Fill(list, 10, 200, 20);
    EXPECT_EQ(root_->GetChildCount(), 1u);          // rows are not the list's children
    EXPECT_EQ(list->GetRowSize(), 20);
    EXPECT_EQ(list->GetRowsPerPage(), 5);
    EXPECT_EQ(list->GetMaxTopIndex(), 5);
    EXPECT_EQ(list->GetVisibleCount(), 5);
    EXPECT_TRUE(Shown(rows[4]));
    EXPECT_FALSE(Shown(rows[5]));
    EXPECT_EQ(rows[1]->GetY(), 20);
    EXPECT_EQ(list->ScrollBy(10), 5);
    EXPECT_FALSE(Shown(rows[4]));
    EXPECT_EQ(rows[5]->GetY(), 0);
    EXPECT_EQ(list->ScrollBy(-99), 0);
    // A taller row later keeps the first row's size, but lays out by its own; never shown partly.
    CCustomListBoxEntry* tall = Row(list, 99, 200, 90);
    list->RemoveEntryAt(4);
    EXPECT_EQ(list->RemoveEntryAt(42), E_FAIL);
    list->AddEntry(tall, 0, 1);
    EXPECT_EQ(list->GetRowSize(), 20);
    list->ScrollToEntry(tall);
    EXPECT_TRUE(Shown(tall));
    EXPECT_EQ(list->GetTopIndex(), list->IndexOfEntry(tall));      // nothing else fits beside it
    EXPECT_EQ(list->GetMaxTopIndex(), list->IndexOfEntry(tall));

    // Filtering: the same group again changes nothing; group-0 rows added later wait for the
    // next filter.
    list->ScrollBy(-99);
    for (int i = 0; i < 3; ++i) rows[static_cast<size_t>(i)]->SetGroup(3);
    EXPECT_EQ(list->SetFilter(3, 1), list->GetMaxTopIndex());
    EXPECT_EQ(list->GetFilteredEntries().size(), 10u);             // group 3 and the group-0 rows
    list->SetFilter(0, 0);
    list->SetFilter(3, 0);
    EXPECT_EQ(list->GetFilteredEntries().size(), 3u);
    list->ScrollBy(0);
    const int32_t top = list->GetTopIndex();
    EXPECT_EQ(list->SetFilter(3, 0), list->GetMaxTopIndex());
    EXPECT_EQ(list->GetTopIndex(), top);
    list->SetFilter(0, 0);
    list->SetFilter(3, 1);
    CCustomListBoxEntry* late = Row(list, 77, 200, 20);
    list->AddEntry(late, 0, 1);
    EXPECT_EQ(std::count(list->GetFilteredEntries().begin(), list->GetFilteredEntries().end(), late), 0);
    list->SetFilter(0, 0);
    list->SetFilter(3, 1);
    EXPECT_EQ(std::count(list->GetFilteredEntries().begin(), list->GetFilteredEntries().end(), late), 1);
    list->SetFilter(0, 0);

    // Sorting by entry id: order 1 ascending, any other descending.
    auto byId = [](CCustomListBoxEntry* a, CCustomListBoxEntry* b) { return a->GetEntryId() - b->GetEntryId(); };
    list->Sort(byId, 1);
    EXPECT_EQ(list->GetEntries().front()->GetEntryId(), 0);
    list->Sort(byId, 0);
    EXPECT_EQ(list->GetEntries().front()->GetEntryId(), 99);
    EXPECT_EQ(list->FindEntryById(77), late);
    EXPECT_EQ(list->FindWindowById(late->GetId()), late);
    delete list;   // owns its rows
}

TEST_F(CustomListTest, SelectionEventsAndClicks)
{
    CCustomListBox* list = MakeList(240, 100);
    std::vector<CCustomListBoxEntry*> rows = Fill(list, 4, 200, 20);
    // A button on the second row.
    auto* button = new PushButton(rows[1], 0);
    button->SetPosition(150, 2);
    button->SetSize(30, 16);

    Mouse(MWinMsg::LeftClick, 20, 15);
    EXPECT_EQ(list->GetSelectedEntry(), rows[0]);
    ASSERT_EQ(Log().Of(0x8405).size(), 1u);
    EXPECT_EQ(Log().Of(0x8405)[0].first, 0u);                      // the entry id
    EXPECT_EQ(Log().Of(0x8405)[0].low, rows[0]->GetId());
    // The selected row clicked again: no second notice without the reselect style.
    Mouse(MWinMsg::LeftClick, 20, 15);
    EXPECT_EQ(Log().Of(0x8405).size(), 1u);
    // A click on the row's button does not select the row.
    Mouse(MWinMsg::LeftDown, 165, 40);
    Mouse(MWinMsg::LeftUp, 165, 40);
    Mouse(MWinMsg::LeftClick, 165, 40);
    EXPECT_EQ(list->GetSelectedEntry(), rows[0]);
    // Double and right clicks reach the list's parent with the row.
    Mouse(MWinMsg::LeftDoubleClick, 20, 55);
    Mouse(MWinMsg::RightClick, 20, 55);
    ASSERT_EQ(Log().Of(0x8401).size(), 1u);
    EXPECT_EQ(Log().Of(0x8401)[0].second, reinterpret_cast<LPARAM>(rows[2]));
    EXPECT_EQ(Log().Of(0x8402).size(), 1u);

    // Multi-select with Shift: the range up to the anchor.
    list->SetStyle(CCustomListBox::kMultiSelect);
    MWin::CallOwnCallback(list, MWinMsg::Word(0x8405, rows[3]->GetId()), CustomListMsg::ShiftKey, 0);
    EXPECT_TRUE(rows[1]->IsSelected() && rows[2]->IsSelected() && rows[3]->IsSelected());
    EXPECT_EQ(list->GetSelectedEntry(), rows[3]);
    EXPECT_EQ(Log().Of(0x8403).size(), 1u);
    list->DeselectEntry(rows[3]);
    EXPECT_EQ(list->GetSelectedEntry(), rows[0]);                  // the first still selected
    list->SelectEntry(nullptr, 0);
    for (auto* row : rows) EXPECT_FALSE(row->IsSelected());
    // Toggle: a click on a selected row deselects it.
    list->SetStyle(CCustomListBox::kToggle);
    Mouse(MWinMsg::LeftClick, 20, 15);
    EXPECT_TRUE(rows[0]->IsSelected());
    Mouse(MWinMsg::LeftClick, 20, 15);
    EXPECT_FALSE(rows[0]->IsSelected());
    // Hover tracking.
    list->SetHoverTracking(1);
    Mouse(MWinMsg::MouseMove, 20, 35);
    EXPECT_EQ(list->GetHoverEntry(), rows[1]);
    EXPECT_TRUE(rows[1]->IsHovered());
    Mouse(MWinMsg::MouseMove, 20, 75);
    EXPECT_FALSE(rows[1]->IsHovered());

    // A list that does not own its rows leaves them alive, unselected, on Clear.
    list->SetOwnsEntries(0);
    list->SelectEntry(rows[2], 0);
    list->Clear();
    EXPECT_EQ(list->GetEntryCount(), 0);
    EXPECT_FALSE(rows[2]->IsSelected());
    EXPECT_EQ(rows[2]->GetOwner(), nullptr);
    delete list;
    for (auto* row : rows) delete row;   // after their list: detached by it
}

TEST_F(CustomListTest, ScrollBarWheelAndRowsFromTheRowLayout)
{
    IKVPackManager* packs = nullptr;
    ASSERT_TRUE(CreatePackManager(&packs, false));
    SetGlobalPackManager(packs);
    CCustomListBox* list = MakeList(240, 100);
    auto* bar = new ScrollBar(list, 77);
    bar->SetPosition(224, 0);
    bar->SetSize(16, 100);
    bar->SetFlags(Slider::kAutoMove);
    bar->GetSlider()->SetFlags(Slider::kAutoMove);
    list->SetScrollBar(bar);
    EXPECT_EQ(bar->GetId(), 1);
    EXPECT_TRUE(bar->GetFlags() & MWinFlag::Hidden);              // nothing to scroll yet

    const std::string layout = bxtest::fixture("engine/ui/layouts/SampleRow.kvpack").string();
    for (int i = 0; i < 8; ++i) {
        auto* row = new CCustomListBoxEntry(list);
        row->SetEntryId(i);
        row->SetLayoutName(layout.c_str());
        row->SetUsesLayout(1);
        row->LoadLayout();
        row->CreateControls();
        ASSERT_GT(row->GetHeight(), 2);
        ASSERT_NE(row->FindByName("IssueName"), nullptr);
        list->AddEntry(row, 0, 1);
    }
    const int32_t rowHeight = list->GetEntries()[0]->GetHeight();
    EXPECT_EQ(list->GetMaxTopIndex(), 8 - 100 / rowHeight);
    EXPECT_FALSE(bar->GetFlags() & MWinFlag::Hidden);
    EXPECT_EQ(bar->GetSlider()->GetRange(), list->GetMaxTopIndex());

    // The wheel over the rows goes through the bar; the list follows its value and says so.
    Mouse(MWinMsg::Wheel, 20, 20, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16);
    EXPECT_EQ(list->GetTopIndex(), 1);
    ASSERT_FALSE(Log().Of(0x8404).empty());
    EXPECT_EQ(Log().Of(0x8404).back().second, 1);
    delete list;
    SetGlobalPackManager(nullptr);
    ClearLayoutCache();
}

TEST_F(CustomListTest, GridRowsAndScrolling)
{
    auto* grid = static_cast<CCustomListGrid*>(MakeList(200, 100, true));
    std::vector<CCustomListBoxEntry*> cells = Fill(grid, 10, 50, 50);
    EXPECT_EQ(grid->GetItemsPerRow(), 4);                           // the fourth fits exactly
    EXPECT_TRUE(Shown(cells[7]));
    EXPECT_FALSE(Shown(cells[8]));
    EXPECT_EQ(cells[4]->GetY(), 50);
    EXPECT_EQ(grid->GetMaxTopIndex(), 1);
    EXPECT_EQ(grid->ScrollBy(1), 4);                                // entry 4 first
    EXPECT_FALSE(Shown(cells[3]));
    EXPECT_EQ(cells[4]->GetY(), 0);
    grid->ScrollBy(-1);
    // With a filter the fourth starts the second row.
    for (auto* c : cells) c->SetGroup(2);
    grid->SetFilter(2, 0);
    EXPECT_EQ(grid->GetItemsPerRow(), 3);

    // Nothing in the first row (a cell wider than the grid): scrolling keeps the top index.
    auto* wide = static_cast<CCustomListGrid*>(MakeList(40, 40, true));
    Fill(wide, 3, 60, 50);
    EXPECT_EQ(wide->GetItemsPerRow(), 0);
    EXPECT_EQ(wide->ScrollBy(1), 0);
    delete grid;
    delete wide;
}

TEST_F(CustomListTest, SlideShowFadesAndPicksAnotherPicture)
{
    auto* show = new CSlideShowFrame(root_);
    EXPECT_STREQ(show->GetName(), "SlideShow");
    show->AddImage("one.png");
    MWin::SendMessage(show, MWinMsg::Word(MWinMsg::FrameUpdate), 100, 0);
    EXPECT_EQ(show->GetLevel(), 0.0f);                              // one picture: nothing fades
    EXPECT_EQ(show->GetPictureName(), "");
    show->AddImage("two.png");
    show->AddImage("three.png");
    MWin::SendMessage(show, MWinMsg::Word(MWinMsg::FrameUpdate), 1000, 0);
    EXPECT_NE(show->GetCurrentIndex(), 0);                          // never the one shown
    const std::string first = show->GetPictureName();
    EXPECT_NEAR(show->GetLevel(), 50.0f / 255.0f, 1e-5f);
    // Up to the top in about 5.1 s, then down, then another picture.
    for (int i = 0; i < 6; ++i) MWin::SendMessage(show, MWinMsg::Word(MWinMsg::FrameUpdate), 1000, 0);
    EXPECT_EQ(show->GetDirection(), -1.0f);
    int picked = show->GetCurrentIndex();
    for (int i = 0; i < 10 && show->GetCurrentIndex() == picked; ++i)
        MWin::SendMessage(show, MWinMsg::Word(MWinMsg::FrameUpdate), 1000, 0);
    EXPECT_NE(show->GetCurrentIndex(), picked);
    EXPECT_EQ(show->GetDirection(), 1.0f);
    // Other events go to the parent as a frame's do.
    Log().Clear();
    MWin::SendMessage(show, MWinMsg::Word(MWinMsg::LeftClick), 0, 0);
    EXPECT_EQ(Log().Of(MWinMsg::LeftClick).size(), 1u);
    show->Reset();
    EXPECT_EQ(show->GetImageCount(), 0);
    delete show;
}

TEST_F(CustomListTest, ImageStripPagesRoundItsPictures)
{
    auto* strip = new CImageSelectWnd(root_);
    strip->SetId(60);
    strip->SetPosition(100, 100);
    strip->SetSize(200, 60);
    EXPECT_EQ(strip->IsHorizontal(), 1);
    std::vector<classEFFrame*> frames;
    for (int i = 0; i < 3; ++i) {
        auto* frame = new classEFFrame(strip);
        frame->SetPosition(static_cast<int16_t>(10 + 60 * i), 5);
        frame->SetSize(50, 50);
        frames.push_back(frame);
        strip->AddFrame(frame);
    }
    EXPECT_EQ(frames[2]->GetId(), 6);
    strip->Scroll(1);                                               // no pictures: nothing shown
    EXPECT_EQ(frames[0]->GetPictureName(), "");
    for (int i = 0; i < 10; ++i) strip->AddImage(("badge" + std::to_string(i) + ".png").c_str());

    struct Case {
        int32_t from, delta, first;
    } cases[] = {{9, 3, 0}, {1, -3, 8}, {0, -1, 9}, {2, -25, 7}, {5, 1, 6}};
    for (const Case& c : cases) {
        strip->Scroll(c.from - strip->GetFirstImage());
        strip->Scroll(c.delta);
        EXPECT_EQ(strip->GetFirstImage(), c.first) << c.from << " " << c.delta;
    }
    // Fewer pictures than frames: the first stays within the list.
    strip->ClearImages();
    strip->AddImage("a.png");
    strip->AddImage("b.png");
    strip->Scroll(-3);
    EXPECT_GE(strip->GetFirstImage(), 0);
    EXPECT_LT(strip->GetFirstImage(), 2);

    // A click on the second frame; the wheel and the arrows page.
    Log().Clear();
    Mouse(MWinMsg::LeftClick, 100 + 75, 120);
    ASSERT_EQ(Log().Of(0x8051).size(), 1u);
    EXPECT_EQ(Log().Of(0x8051)[0].first, 1u);
    auto* next = new PushButton(strip, 2);
    (void)next;
    strip->ClearImages();
    for (int i = 0; i < 10; ++i) strip->AddImage("x.png");
    MWin::CallOwnCallback(strip, MWinMsg::Word(MWinMsg::ButtonClicked, 2), 0, 0);
    EXPECT_EQ(strip->GetFirstImage(), 1);
    MWin::CallOwnCallback(strip, MWinMsg::Word(MWinMsg::Wheel, 60), static_cast<WPARAM>(120) << 16, 0);
    EXPECT_EQ(strip->GetFirstImage(), 4);
    EXPECT_EQ(Log().Of(0x8052).back().first, 4u);
    strip->SetDisabled(1, 0);
    EXPECT_EQ(MWin::CallOwnCallback(strip, MWinMsg::Word(MWinMsg::ButtonClicked, 0), 0, 0), 1);
    EXPECT_EQ(strip->GetFirstImage(), 4);
    delete strip;
}

}   // namespace
