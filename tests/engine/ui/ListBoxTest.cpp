// List boxes: insertion orders, selection modes through the router, keys and leaving at the
// ends, scrolling with a scroll bar and the wheel, items from the memory manager.
#include <functional>
#include <string>

#include "engine/foundation/MemManager.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/ControlTestSupport.h"

using namespace bxtest;
using namespace MWinMsg;

namespace {

// Drives a ListBox on a small test screen through pointer, wheel and key input, and compares its
// items, selection, focus and notifications with worked-out results. The fixture builds a fresh
// list whose items come from its own memory pool, so the pool's live block count shows whether
// items were freed. Fill gives each item its line number as value, which lets a value stand for a
// line in the checks. Notifications are read back from the log, so tests that look at them clear
// the log once their preparation is done.
std::vector<std::string> Texts(const ListBox& list)
{
    std::vector<std::string> out;
    for (ListItem* i = list.GetFirstItem(); i; i = i->next) out.emplace_back(i->Text());
    return out;
}

// A list at (10, 10, 120 x 70) in the screen, lines of 14: five visible lines; screen y of
// line n is 110 + 14 n.
class Lists : public ControlFixture {
public:
    // The base SetUp runs first, because the list is constructed on its screen. The id 12 given
    // here is the one that the notifications are checked for later.
    void SetUp() override
    {
        ControlFixture::SetUp();
        list = new ListBox(screen, &pool, 12);
        list->SetPosition(10, 10);
        list->SetLineHeight(14);
        list->SetSize(120, 70);
    }
    void Fill(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) list->AddItem(("item " + std::to_string(i)).c_str(), i, ListBox::kEnd, 0, 0);
    }
    static int32_t LineY(int32_t line) { return 110 + 14 * line + 7; }
    MemManager pool{"ListTest"};
    ListBox* list = nullptr;
};

TEST_F(Lists, InsertionOrders)
{
    // The position is what AddItem returns, and each row depends on the items inserted by the rows
    // before it. Sorting ignores case and goes before an equal text, so "apple" lands at 0, ahead
    // of "Apple". With seven items present, index 99 is cut to 7 and appends, and flags of 0
    // insert at the front.
    const struct {
        const char* text;
        uint32_t flags;
        int32_t index;
        int32_t position;
    } steps[] = {
        {"banana", ListBox::kSorted, 0, 0}, {"Apple", ListBox::kSorted, 0, 0},  {"cherry", ListBox::kSorted, 0, 2},
        {"apple", ListBox::kSorted, 0, 0},  {"zulu", ListBox::kEnd, 0, 4},      {"first", ListBox::kFront, 0, 0},
        {"third", ListBox::kAtIndex, 2, 2}, {"last", ListBox::kAtIndex, 99, 7}, {"none", 0, 0, 0},
        {"b", ListBox::kSorted, 0, 0},   // the list is no longer sorted: before the first not less
    };
    for (const auto& s : steps) EXPECT_EQ(list->AddItem(s.text, 0, s.flags, 0, s.index), s.position) << s.text;
    EXPECT_EQ(Texts(*list), (std::vector<std::string>{"b", "none", "first", "apple", "third", "Apple", "banana",
                                                      "cherry", "zulu", "last"}));
    EXPECT_EQ(list->GetItemCount(), 10);
    EXPECT_EQ(list->GetTotalLines(), 10);
    // Each of the ten items takes exactly one block from the pool, and Clear below has to give all
    // of them back.
    EXPECT_EQ(pool.GetLiveBlockCount(), 10u);
    EXPECT_STREQ(list->ItemAtPosition(9)->Text(), "last");
    EXPECT_EQ(list->ItemAtPosition(10), nullptr);
    // Links run both ways.
    int32_t back = 0;
    // Walks to the tail first, then counts along the previous links; a link missed by a front,
    // middle or sorted insertion would make the count fall short of ten.
    ListItem* last = list->GetFirstItem();
    while (last->next) last = last->next;
    for (ListItem* i = last; i; i = i->previous) ++back;
    EXPECT_EQ(back, 10);
    list->Clear();
    EXPECT_EQ(pool.GetLiveBlockCount(), 0u);
    EXPECT_EQ(list->GetItemCount(), 0);

    // The column count is held between 1 and 9. The last row leaves three columns, which the
    // column texts below rely on.
    const std::pair<int32_t, int32_t> columns[] = {{12, 9}, {0, 1}, {3, 3}};
    for (const auto& [asked, got] : columns) {
        list->SetColumnCount(asked);
        EXPECT_EQ(list->GetColumnCount(), got) << asked;
    }
    // Column 1 gets type 1 before the item is added, and ColumnText then gives null for it
    // although a text was passed; its neighbours keep their texts.
    list->SetColumnType(1, 1);
    list->AddItemColumns({"name", "abcdefgh", "third"}, 5, ListBox::kEnd, 0, 0);
    EXPECT_STREQ(list->ColumnText(list->GetFirstItem(), 0), "name");
    EXPECT_EQ(list->ColumnText(list->GetFirstItem(), 1), nullptr);
    EXPECT_STREQ(list->ColumnText(list->GetFirstItem(), 2), "third");
}

TEST_F(Lists, SelectionModesThroughTheRouter)
{
    struct Case {
        const char* what;
        uint32_t flags;
        std::function<void(Lists&)> drive;
        std::vector<uint32_t> codes;   // notification codes in order (the first press focuses the list,
                                       // which makes its first line current)
        int32_t selectedCount;
        // This is -1 whenever nothing is selected. With several items selected it is the value of
        // only one of them.
        int32_t selectedValue;
    };
    const std::vector<Case> cases = {
        {"click selects", ListBox::kClickSelects, [](Lists& t) { t.Click(150, LineY(2)); }, {0x802E, 0x802F}, 1, 2},
        {"plain click only makes it current", 0, [](Lists& t) { t.Click(150, LineY(2)); }, {0x802E, 0x802E}, 0, -1},
        {"hover tracking follows the pointer", ListBox::kHoverTracking,
         [](Lists& t) {
             t.Move(150, LineY(1));
             t.Move(150, LineY(1) + 2);
             t.Move(150, LineY(3));
         },
         {0x802E, 0x802E}, 0, -1},
        {"single selection replaces", ListBox::kClickSelects,
         [](Lists& t) {
             t.Click(150, LineY(1));
             t.Click(150, LineY(3));
         },
         {0x802E, 0x802F, 0x802F}, 1, 3},
        {"multi-select keeps both", ListBox::kClickSelects | ListBox::kMultiSelect,
         [](Lists& t) {
             // Both items stay selected, and GetSelectedValue gives 1, not the value of the item
             // clicked last.
             t.Click(150, LineY(1));
             t.Click(150, LineY(3));
         },
         {0x802E, 0x802F, 0x802F}, 2, 1},
        {"toggle deselects and still reports", ListBox::kClickSelects | ListBox::kToggle | ListBox::kPersistent,
         [](Lists& t) {
             t.Click(150, LineY(1));
             t.Click(150, LineY(1));
         },
         {0x802E, 0x802F, 0x802F}, 0, -1},
        {"no selection mark", ListBox::kClickSelects | ListBox::kNoSelectionMark,
         [](Lists& t) { t.Click(150, LineY(1)); }, {0x802E, 0x802F}, 0, -1},
        {"leaving clears a selection that is not persistent", ListBox::kClickSelects,
         [](Lists& t) {
             t.Click(150, LineY(1));
             // The point (400, 300) lies outside the list, which covers 110 to 230 across and 110
             // to 180 down. The selection goes away without a further notification.
             t.Move(400, 300);
         },
         {0x802E, 0x802F}, 0, -1},
        {"leaving keeps a persistent selection", ListBox::kClickSelects | ListBox::kPersistent,
         [](Lists& t) {
             t.Click(150, LineY(1));
             t.Move(400, 300);
         },
         {0x802E, 0x802F}, 1, 1},
        {"persistent: a click on empty space keeps the last one",
         ListBox::kClickSelects | ListBox::kPersistent,
         [](Lists& t) {
             t.list->SetSize(120, 140);   // room below the items
             t.Click(150, LineY(1));
             t.Click(150, LineY(8));
         },
         {0x802E, 0x802F}, 1, 1},
        {"right click", 0, [](Lists& t) { t.Mouse(RightClick, 150, LineY(4)); }, {0x8041}, 1, 4},
        {"ignoring input", ListBox::kClickSelects,
         [](Lists& t) {
             t.list->SetIgnoreInput(1);
             t.Click(150, LineY(1));
         },
         {}, 0, -1},
    };
    for (const Case& c : cases) {
        // Each case gets a new screen and list, so that focus, flags and selection don't carry
        // over. The framework's own TearDown after the test body then pairs with the last SetUp
        // made here.
        TearDown();
        SetUp();
        Fill(5);
        list->SetFlags(c.flags);
        // Cleared after filling and setting flags, so that only what the case's input causes is
        // compared.
        Log().Clear();
        c.drive(*this);
        std::vector<uint32_t> codes;
        for (const Note& n : Notes({0x802E, 0x802F, 0x8041})) {
            codes.push_back(n.code);
            EXPECT_EQ(n.id, 12u) << c.what;
            // The notification carries the item's value first and a pointer to the item second, so
            // the item must still be alive when the log is read.
            EXPECT_EQ(reinterpret_cast<ListItem*>(n.second)->value, static_cast<int32_t>(n.first)) << c.what;
        }
        EXPECT_EQ(codes, c.codes) << c.what;
        EXPECT_EQ(list->GetSelectedCount(), c.selectedCount) << c.what;
        EXPECT_EQ(list->GetSelectedValue(), c.selectedValue) << c.what;
    }
}

TEST_F(Lists, KeysMoveTheCurrentItemAndLeaveAtTheEnds)
{
    Fill(3);
    MWin* up = Make(screen, "up", 0, 0, 5, 5);
    MWin* down = Make(screen, "down", 0, 0, 5, 5);
    up->SetNavigation(2, 0);
    down->SetNavigation(2, 0);
    // Direction 2 is the neighbour above and 3 the one below, as the focus checks at the end show.
    list->SetNeighbour(2, up->GetId());
    list->SetNeighbour(3, down->GetId());
    Mouse(LeftDown, 150, LineY(0));   // takes the focus: the first line becomes current
    ASSERT_EQ(MWin::GetFocus(), list);
    EXPECT_EQ(list->GetCurrentItem()->value, 0);
    Char(MWinKey::Down);
    Char(MWinKey::Down);
    EXPECT_EQ(list->GetCurrentItem()->value, 2);
    // Drops the notifications sent by the mouse press and the arrow keys, leaving only what Enter
    // sends.
    Log().Clear();
    Char(MWinKey::Enter);
    EXPECT_EQ(list->GetSelectedValue(), 2);
    EXPECT_EQ(Notes({0x802F}).size(), 1u);
    MWin::SetFocus(list);
    Char(MWinKey::Down);   // at the last item: the focus leaves downwards, no wrapping
    EXPECT_EQ(MWin::GetFocus(), down);
    EXPECT_EQ(list->GetCurrentItem()->value, 2);
    // The current item is still the last one, so two presses of Up reach item 0 and the third
    // leaves the list upwards.
    MWin::SetFocus(list);
    Char(MWinKey::Up);
    Char(MWinKey::Up);
    Char(MWinKey::Up);
    EXPECT_EQ(MWin::GetFocus(), up);
}

TEST_F(Lists, ScrollBarAndWheel)
{
    auto* bar = new ScrollBar(list, 20);
    // In the list's own coordinates the bar fills the right edge: 100 + 20 is the list's width of
    // 120, and 70 is its full height.
    bar->SetPosition(100, 0);
    bar->SetSize(20, 70);
    list->SetScrollBar(bar);
    Fill(8);
    // Eight items less five visible lines leave three positions to scroll, and the bar's slider
    // takes the same range.
    EXPECT_EQ(list->GetScrollRange(), 3);
    EXPECT_FALSE(bar->IsHiddenInTree());
    EXPECT_EQ(bar->GetSlider()->GetRange(), 3);
    TurnWheel(-1, 150, LineY(2));   // down one line
    EXPECT_EQ(list->GetTopIndex(), 1);
    EXPECT_EQ(bar->GetSlider()->GetValue(), 1);
    // Across, this is the screen's 100 plus 10 for the list, 100 for the bar and 10 to its middle.
    // Down, 175 is five pixels above the bar's lower end at 180.
    Click(200 + 10 + 10, 110 + 65);   // the bar's down arrow
    EXPECT_EQ(list->GetTopIndex(), 2);
    // Five more lines from top index 2 would give 7, which is cut to the range of 3.
    TurnWheel(-5, 150, LineY(2));
    EXPECT_EQ(list->GetTopIndex(), 3);
    // The rows under the pointer follow the scrolling.
    EXPECT_EQ(list->ItemAtLine(0)->value, 3);
    // With no items there is nothing to scroll, so the bar hides again and the top index must not
    // stay at 3.
    list->Clear();
    EXPECT_TRUE(bar->IsHiddenInTree());
    EXPECT_EQ(list->GetTopIndex(), 0);
}

}   // namespace
