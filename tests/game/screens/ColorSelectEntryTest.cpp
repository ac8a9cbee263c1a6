// The colour picker's swatch rows: a colour then a picture, the texts they report, the row's
// size from its background, and a press that selects the row.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/CCustomListBox.h"
#include "game/screens/CColorSelectEntryWnd.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/screens/ScreenLayouts.h"

using namespace bxtest;

namespace {

// Rows are not among their parent's children: the fixture deletes the ones it made.
class ColorSelectEntry : public WindowFixture {
public:
    void TearDown() override
    {
        // The rows hang under root_ as their parent, so they go before the base class tears the
        // windows down.
        for (CColorSelectEntryWnd* row : rows_) delete row;
        WindowFixture::TearDown();
    }
    // Makes a row from the named controls, with sizes matched to names in order. The layout must
    // be given before BuildFromLayout, which binds the row's controls from it.
    CColorSelectEntryWnd* Row(std::initializer_list<const char*> names, std::initializer_list<screentest::ControlSize> sizes = {})
    {
        auto* row = new CColorSelectEntryWnd(root_);
        screentest::GiveLayout(*row, names, sizes);
        row->BuildFromLayout();
        rows_.push_back(row);
        return row;
    }
    std::vector<CColorSelectEntryWnd*> rows_;
};

TEST_F(ColorSelectEntry, AColourThenAPictureShowsThePictureUntintedAndNamesIt)
{
    CColorSelectEntryWnd* row = Row({"ColorPicker_Swatch_Color_1", "colorpicker_swatch_color_swatch_1"});
    EXPECT_STREQ(row->GetName(), "ColorSelectEntryWnd");
    EXPECT_EQ(row->GetLayoutName(), "screens\\ColorSelectEntryWnd.kvpack");
    MWin* tint = row->GetControl(CColorSelectEntryWnd::kTint);
    ASSERT_NE(tint, nullptr);

    row->SetColor(0xFF336699);
    EXPECT_EQ(row->GetEntryText(), "");
    EXPECT_EQ(row->GetEntryColor(), 0xFF336699u);
    EXPECT_EQ(tint->GetColor(), 0xFF336699u);

    // A picture replaces the colour altogether: the entry colour drops to 0 and the tint turns
    // white, because any other tint would discolour the picture.
    row->SetPicture("gfx\\CandidateElements\\PaletteTextures\\Tartan.png");
    EXPECT_EQ(row->GetEntryText(), "gfx\\CandidateElements\\PaletteTextures\\Tartan.png");
    EXPECT_EQ(row->GetEntryColor(), 0u);
    EXPECT_EQ(tint->GetColor(), 0xFFFFFFFFu);

    row->SetColor(0xFF000000);
    EXPECT_EQ(row->GetEntryText(), "") << "a colour gives an empty text again";
    // A null picture is taken as no name and reports an empty text.
    row->SetPicture(nullptr);
    EXPECT_EQ(row->GetEntryText(), "");
}

TEST_F(ColorSelectEntry, TheRowTakesItsBackgroundsSizeWhenTheLayoutHasIt)
{
    // The sizes follow the names, so the swatch is 40 by 20 and the background 64 by 48. The row
    // ends up with the background's size, not the swatch's.
    CColorSelectEntryWnd* sized =
        Row({"ColorPicker_Swatch_Color_1", "ColorPicker_Swatch_Back"}, {{40, 20}, {64, 48}});
    EXPECT_EQ(sized->GetWidth(), 64);
    EXPECT_EQ(sized->GetHeight(), 48);
    CColorSelectEntryWnd* plain = Row({"ColorPicker_Swatch_Color_1"}, {{30, 30}});
    EXPECT_EQ(plain->GetWidth(), 30) << "without a background the row keeps its own size";
    // A row whose layout lacks the swatch controls takes colours without effect.
    CColorSelectEntryWnd* bare = Row({"Other"});
    bare->SetColor(0xFF112233);
    EXPECT_EQ(bare->GetEntryColor(), 0xFF112233u);
}

// The chain is picker, list, row. A press on the row makes the list report 0x8405 to its own
// parent, the picker, with the row's entry id as the first argument.
TEST_F(ColorSelectEntry, APressSelectsTheRowThroughItsListsParent)
{
    MWin* picker = Make(root_, "Picker", 0, 0, 200, 200);
    auto* list = new CCustomListBox(picker, 7);
    // Built by hand instead of through Row, since this row needs the list as its parent and owner.
    // It is not in rows_, so the test deletes it itself.
    auto* row = new CColorSelectEntryWnd(list);
    screentest::GiveLayout(*row, {"ColorPicker_Swatch_Color_1"});
    row->BuildFromLayout();
    row->SetOwner(list);
    row->SetEntryId(4);
    Log().Clear();
    EXPECT_EQ(row->HandleEvent(row, MWinMsg::Word(0x8020, 0), 0, 0), 0);
    const auto selected = Log().Of(0x8405);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].window, picker);
    EXPECT_EQ(selected[0].first, 4u);
    delete row;
}

} // namespace
