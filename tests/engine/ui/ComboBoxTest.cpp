// Combo boxes: items numbered by default, opening and choosing, Escape, the wheel while closed
// (at both ends and below the text), the type-ahead, and selection with and without notice.
#include <functional>
#include <string>

#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/PushButton.h"
#include "engine/ui/StaticText.h"
#include "tests/engine/ui/ControlTestSupport.h"

using namespace bxtest;
using namespace MWinMsg;

namespace {

// A combo box at (20, 20, 120 x 60) in the screen: its text (0, 0, 100 x 20), drop button
// (100, 0, 20 x 20), and a list (0, 20, 120 x 40) below, as a layout builds them.
class Combos : public ControlFixture {
public:
    // Children are placed relative to the combo, and the screen starts at (100, 100), so root
    // coordinates add 120 to each: the drop button covers 220..239 by 120..139 and a click at
    // (230, 130) hits its middle. The types set here are how the text, button and list are told
    // apart. The list starts hidden, which matches mode 0, and the items go in last because they
    // need the list.
    void SetUp() override
    {
        ControlFixture::SetUp();
        combo = new CSimpleComboBox(screen, 13);
        combo->SetPosition(20, 20);
        combo->SetSize(120, 20);
        text = new StaticText(combo, nullptr, MWin::NextWindowId(), 0);
        text->SetType(CSimpleComboBox::kTextType);
        text->SetSize(100, 20);
        text->SetClickThrough(1);
        auto* button = new PushButton(combo, MWin::NextWindowId());
        button->SetType(CSimpleComboBox::kButtonType);
        button->SetPosition(100, 0);
        button->SetSize(20, 20);
        list = new ListBox(combo, nullptr, MWin::NextWindowId());
        list->SetType(CSimpleComboBox::kListType);
        list->SetPosition(0, 20);
        list->SetLineHeight(10);
        list->SetSize(120, 40);
        list->SetFlags(ListBox::kClickSelects | ListBox::kPersistent);
        list->Hide(1);
        // The value -1 asks for the default number, so the three items get 0, 1 and 2.
        for (const char* fruit : {"apple", "banana", "cherry"}) combo->AddItem(fruit, -1, ListBox::kEnd);
    }
    CSimpleComboBox* combo = nullptr;
    StaticText* text = nullptr;
    ListBox* list = nullptr;
};

TEST_F(Combos, ItemsAreNumberedByDefault)
{
    std::vector<int32_t> values;
    for (ListItem* i = list->GetFirstItem(); i; i = i->next) values.push_back(i->value);
    EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 2}));
    // An empty or null text is refused with 0 and the count stays at 3, even though a value is
    // given.
    EXPECT_EQ(combo->AddItem("", 7, ListBox::kEnd), 0);
    EXPECT_EQ(combo->AddItem(nullptr, 7, ListBox::kEnd), 0);
    EXPECT_EQ(combo->GetItemCount(), 3);
}

TEST_F(Combos, SequencesTable)
{
    // One scripted sequence and the state it must leave. The drive function takes the fixture as
    // an argument and captures nothing, because the combo is rebuilt before each case and an
    // earlier pointer would be stale.
    struct Case {
        const char* what;
        std::function<void(Combos&)> drive;
        std::vector<Note> notes;   // 0x8045 at the screen (target and parent alike here)
        // -1 means that nothing has been chosen.
        int32_t selected;
        int32_t mode;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"open and choose the second item",
         [](Combos& t) {
             t.Click(230, 130);            // the drop button
             t.Click(150, 140 + 10 + 5);   // the list's second line
         },
         {{0x8045, 13, 1, 0}}, 1, 0, "banana"},
        {"Escape closes without a choice",
         [](Combos& t) {
             t.Click(230, 130);
             MWin::SendMessage(t.combo, Word(KeyDown), MWinKey::Escape, 0);
         },
         {}, -1, 0, ""},
        {"wheel up on the last item changes nothing",
         [](Combos& t) {
             // The zero second argument selects without notice, so a note in the log could only
             // come from the wheel. A positive turn moves towards higher items, which makes the
             // last item its end stop.
             t.combo->SelectValue(2, 0);
             t.TurnWheel(1, 150, 130);
         },
         {}, 2, 0, "cherry"},
        {"wheel down on the first item changes nothing",
         [](Combos& t) {
             t.combo->SelectValue(0, 0);
             t.TurnWheel(-1, 150, 130);
         },
         {}, 0, 0, "apple"},
        {"wheel up moves to the next item",
         [](Combos& t) {
             t.combo->SelectValue(0, 0);
             t.TurnWheel(1, 150, 130);
         },
         {{0x8045, 13, 1, 0}}, 1, 0, "banana"},
        {"wheel below the text window is ignored when closed",
         [](Combos& t) {
             t.combo->SelectValue(0, 0);
             // The point is in the combo's own coordinates: y 30 lies below the text window, which
             // ends at 20. The delta of one notch, 120, sits in the high word.
             EXPECT_EQ(MWin::SendMessage(t.combo, Word(Wheel), 120u << 16, PackPoint(10, 30)), 0);
         },
         {}, 0, 0, "apple"},
        {"select by value with notice goes to the parent", [](Combos& t) { t.combo->SelectValue(2, 1); },
         {{0x8045, 13, 2, 0}}, 2, 0, "cherry"},
        {"select by text without notice", [](Combos& t) { t.combo->SelectText("banana", 0); }, {}, 1, 0, "banana"},
        {"disabled swallows and hides the drop button",
         [](Combos& t) {
             t.combo->SetDisabled(1, 0);
             t.Click(230, 130);
         },
         {}, -1, 0, ""},
    };
    for (const Case& c : cases) {
        // The test framework has already run SetUp once, so that fixture is taken down before a
        // new one is built. The last one is left for the framework's own TearDown.
        TearDown();
        SetUp();
        // Building the controls may log messages too, and only those of the sequence should count.
        Log().Clear();
        c.drive(*this);
        EXPECT_EQ(Notes({0x8045}), c.notes) << c.what;
        EXPECT_EQ(combo->GetSelectedValue(), c.selected) << c.what;
        EXPECT_EQ(combo->GetMode(), c.mode) << c.what;
        EXPECT_EQ(std::string(text->GetText()), c.shown) << c.what;
        // The list is visible exactly when the mode is not 0.
        EXPECT_EQ(list->IsHiddenInTree(), c.mode == 0) << c.what;
    }
}

TEST_F(Combos, TypeAheadFindsTheItemABegins)
{
    combo->SelectValue(0, 0);
    combo->SetMode(1);
    // The capital B finds the lower-case "banana", so the match ignores case.
    MWin::SendMessage(combo, Word(KeyDown), 'B', 0);
    EXPECT_EQ(combo->GetTypedPrefix(), "B");
    ASSERT_NE(list->GetCurrentItem(), nullptr);
    EXPECT_STREQ(list->GetCurrentItem()->Text(), "banana");
    // Backspace empties the prefix, so the C and H that follow build "CH" from nothing.
    MWin::SendMessage(combo, Word(KeyDown), MWinKey::Backspace, 0);
    EXPECT_EQ(combo->GetTypedPrefix(), "");
    MWin::SendMessage(combo, Word(KeyDown), 'C', 0);
    MWin::SendMessage(combo, Word(KeyDown), 'H', 0);
    EXPECT_STREQ(list->GetCurrentItem()->Text(), "cherry");
    // Closing drops the typed prefix "CH", so the next opening starts with none.
    combo->SetMode(0);
    EXPECT_EQ(combo->GetTypedPrefix(), "");
}

}   // namespace
