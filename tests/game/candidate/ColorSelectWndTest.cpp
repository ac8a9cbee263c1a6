// The colour picker from its shipped pack: controls and texts, palette rows, the two selection
// states, sliders, Accept and Cancel, the panel's placement, and clicks through the window tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/Slider.h"
#include "game/candidate/CColorSelectWnd.h"
#include "game/screens/CColorSelectEntryWnd.h"
#include "tests/game/candidate/CreatorDialogsFixture.h"

namespace {

using W = CColorSelectWnd;
// Texture rows are found by this full text; the selection table below shows that the bare file
// name in lower case finds no row.
constexpr const char* kTartan = "gfx\\CandidateElements\\PaletteTextures\\Tartan.png";

class ColorSelectTest : public creatortest::CreatorDialogsFixture {
protected:
    void SetUp() override
    {
        CreatorDialogsFixture::SetUp();
        picker = new CColorSelectWnd(root_);
        // All four callbacks append to one list, so a test that compares the whole list also
        // proves that no other callback ran.
        picker->SetAcceptCallback([this] { calls.push_back("accept"); });
        picker->SetCancelCallback([this] { calls.push_back("cancel"); });
        picker->SetTexturePreviewCallback([this](const char* name) { calls.push_back(std::string("texture ") + name); });
        picker->SetColorPreviewCallback([this](uint32_t argb) { calls.push_back("colour " + std::to_string(argb)); });
    }
    // A palette of three colours and a texture, shown with a colour selected.
    void Fill()
    {
        // Clearing restarts the row values, so the colours get rows 0 to 2 and the texture row 3,
        // the numbers the tests rely on.
        picker->ClearEntries();
        for (uint32_t argb : {0xFF102030u, 0xFFFF0000u, 0xFF000000u}) picker->AddColorEntry(argb);
        picker->AddTextureEntry(kTartan);
        // Must come before Show, which remembers the current selection as the one Cancel goes back
        // to. Tests that call Fill and then cancel expect this red.
        picker->SelectColor(0xFFFF0000u, 1);
        picker->BringToFront(1);
        picker->Show();
        // Drops whatever the set-up reported, so that a test sees only the calls it caused itself.
        calls.clear();
    }
    // Gives the number FindRow takes for the selected row, or -1 when no row is selected.
    int32_t SelectedRow() const
    {
        CCustomListBoxEntry* row = picker->GetPalette()->GetSelectedEntry();
        return row ? row->GetEntryId() : -1;
    }
    std::string Value(int32_t index) { return picker->GetControl(index)->GetText(); }
    // True only when all three sliders are enabled, so a false result means that at least one is
    // off.
    bool SlidersOn()
    {
        for (int32_t s : {W::kRedSlider, W::kGreenSlider, W::kBlueSlider})
            if (picker->GetControl(s)->IsDisabled()) return false;
        return true;
    }
    bool MaskShown() { return !picker->GetControl(W::kSliderMask)->IsHiddenInTree(); }
    // The slider's own notice of a new position, as a drag ends.
    void Slide(int32_t slider, int32_t value)
    {
        // The position is set first, so the slider already stands at the new value when the picker
        // handles the notice. The notice carries the slider's control index in its message word
        // and the value as the last argument.
        picker->SetControlPosition(slider, value);
        picker->HandleEvent(picker, MWinMsg::Word(SliderMsg::ValueChanged, slider), 0, value);
    }

    CColorSelectWnd* picker = nullptr;
    std::vector<std::string> calls;
};

TEST_F(ColorSelectTest, EveryControlAndTextOfTheShippedPack)
{
    EXPECT_STREQ(picker->GetName(), "ColorSelectWnd");
    // Checked first because the loop below compares the controls with the same Text lookup, and a
    // lookup that merely echoed its key would prove little.
    EXPECT_NE(Text("ColorSelectWnd", "Title"), "Title") << "the table is loaded";
    for (int32_t i = 0; i < W::kControlCount; ++i) EXPECT_NE(picker->GetControl(i), nullptr) << W::kControlNames[i];
    ASSERT_NE(picker->GetPalette(), nullptr);
    const struct {
        int32_t index;
        const char* key;
    } texts[] = {{W::kTitle, "Title"}, {W::kRedTitle, "Red"}, {W::kGreenTitle, "Green"}, {W::kBlueTitle, "Blue"},
                 {W::kAccept, "Accept"}, {W::kCancel, "Cancel"}};
    for (const auto& t : texts) {
        EXPECT_EQ(Value(t.index), Text("ColorSelectWnd", t.key));
    }
    // With a range of 255 a slider's position is the channel value itself, without scaling.
    EXPECT_EQ(static_cast<Slider*>(picker->GetControl(W::kRedSlider))->GetRange(), 255);
    // Nothing has been selected yet: the picker starts in the colour state, with the sliders
    // usable.
    EXPECT_FALSE(MaskShown());
    EXPECT_TRUE(SlidersOn());
}

TEST_F(ColorSelectTest, RowValuesRestartAfterClearing)
{
    Fill();
    EXPECT_EQ(picker->GetNextRowValue(), 4);
    ASSERT_NE(picker->FindRow(3), nullptr);
    EXPECT_EQ(picker->FindRow(3)->GetEntryText(), kTartan);
    // The texture row takes part with colour 0, so the position in this list stays equal to the
    // row value.
    EXPECT_EQ(picker->GetColorEntries(), (std::vector<uint32_t>{0xFF102030u, 0xFFFF0000u, 0xFF000000u, 0u}));
    picker->ClearEntries();
    EXPECT_EQ(picker->GetNextRowValue(), 0);
    EXPECT_EQ(picker->GetPalette()->GetEntryCount(), 0);
    picker->AddColorEntry(0xFF00FF00u);
    EXPECT_EQ(picker->FindRow(0)->GetEntryColor(), 0xFF00FF00u);
}

TEST_F(ColorSelectTest, SelectionsSetStateSwatchesAndPreviews)
{
    Fill();
    // A texture: mask over the sliders, sliders off, swatches white, the texture previewed.
    picker->SelectTexture(kTartan, 0);
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_EQ(picker->GetTextureName(), kTartan);
    EXPECT_EQ(picker->GetColor(), 0u);
    EXPECT_TRUE(MaskShown());
    EXPECT_FALSE(SlidersOn());
    EXPECT_EQ(picker->GetControl(W::kMixedSwatch)->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(calls, (std::vector<std::string>{std::string("texture ") + kTartan}));

    // A colour no row has: the grid keeps its row, sliders and values follow the colour.
    calls.clear();
    picker->SelectColor(0x80123456u, 0);
    // Row 3 is still the tartan although a colour is now selected: the marked row alone does not
    // tell what Accept will apply.
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_EQ(picker->GetTextureName(), "");
    EXPECT_EQ(picker->GetColor(), 0x80123456u);
    // 0x80123456 splits into 0x12, 0x34 and 0x56, shown in decimal as 18, 52 and 86. Its alpha of
    // 0x80 has no slider but is kept in GetColor.
    EXPECT_EQ(Value(W::kRedValue), "18");
    EXPECT_EQ(Value(W::kGreenValue), "52");
    EXPECT_EQ(Value(W::kBlueValue), "86");
    EXPECT_EQ(picker->GetControlPosition(W::kGreenSlider), 0x34);
    // Only the three colour channels are compared; the swatch's alpha is left open.
    EXPECT_EQ(picker->GetControl(W::kCurrentSwatch)->GetColor() & 0xFFFFFF, 0x123456u);
    EXPECT_FALSE(MaskShown());
    EXPECT_TRUE(SlidersOn());
    EXPECT_EQ(calls, (std::vector<std::string>{"colour " + std::to_string(0x80123456u)}));

    // Colour rows and texture rows never stand for each other.
    const struct {
        bool texture;
        const char* name;
        uint32_t colour;
        int32_t row;
    } cases[] = {{false, "", 0xFF000000u, 2}, {false, "", 0u, 2}, {true, "", 0, 2}, {true, "tartan.png", 0, 2},
                 {true, kTartan, 0, 3},       {false, "", 0xFF102030u, 0}};
    // The rows run on one picker and depend on their order, because a selection that matches
    // nothing leaves the marked row alone. Black marks row 2; colour 0, which is what the texture
    // row reports as its colour, the empty name and the short name then all miss and stay at 2.
    // The full path moves to 3 and the last colour to 0.
    for (const auto& c : cases) {
        if (c.texture) picker->SelectTexture(c.name, 0);
        else picker->SelectColor(c.colour, 0);
        EXPECT_EQ(SelectedRow(), c.row) << c.name << " " << c.colour;
    }
}

TEST_F(ColorSelectTest, ASliderMixesAnOpaqueColourWithoutPreviewing)
{
    Fill();
    picker->SelectTexture(kTartan, 0);
    calls.clear();
    // Selecting the texture switched the sliders off. Red is enabled again so that it can be moved
    // while the texture is still the selection.
    picker->SetControlDisabled(W::kRedSlider, 0, 0);
    Slide(W::kRedSlider, 200);
    EXPECT_EQ(picker->GetTextureName(), "") << "Accept now applies a colour";
    // 200 is 0xC8, green and blue stand at 0, and a mix always gets full alpha, which gives
    // 0xFFC80000.
    EXPECT_EQ(picker->GetColor(), 0xFFC80000u);
    EXPECT_EQ(Value(W::kRedValue), "200");
    EXPECT_EQ(picker->GetControl(W::kMixedSwatch)->GetColor(), 0xFFC80000u);
    EXPECT_EQ(picker->GetControl(W::kCurrentSwatch)->GetColor(), 0xFFFFFFFFu) << "swatch 1 stays";
    EXPECT_EQ(SelectedRow(), 3) << "the grid keeps its row";
    EXPECT_TRUE(calls.empty());
}

TEST_F(ColorSelectTest, CancelReturnsToTheSelectionOfShowingAndAcceptKeepsTheChoice)
{
    Fill();
    picker->SelectTexture(kTartan, 0);
    picker->SelectColor(0xFF102030u, 0);
    Slide(W::kBlueSlider, 9);
    calls.clear();
    Click(picker->GetControl(W::kCancel));
    // Back to the red that was selected when Fill showed the picker, past all three changes made
    // since. The list below holds cancel alone, so restoring the selection runs no preview.
    EXPECT_EQ(picker->GetColor(), 0xFFFF0000u);
    EXPECT_EQ(picker->GetTextureName(), "");
    EXPECT_FALSE(Shown(picker));
    EXPECT_EQ(calls, (std::vector<std::string>{"cancel"}));

    picker->SelectTexture(kTartan, 0);   // shown with a texture this time
    // Takes a new snapshot, now with the tartan selected. The Cancel that follows must bring back
    // the texture and with it colour 0.
    picker->Show();
    picker->SelectColor(0xFF000000u, 0);
    picker->Cancel();
    EXPECT_EQ(picker->GetTextureName(), kTartan);
    EXPECT_EQ(picker->GetColor(), 0u);

    picker->Show();
    picker->SelectColor(0xFF000000u, 0);
    calls.clear();
    Click(picker->GetControl(W::kAccept));
    EXPECT_FALSE(Shown(picker));
    // The snapshot of this showing was the tartan, so black here proves that Accept does not
    // restore it.
    EXPECT_EQ(picker->GetColor(), 0xFF000000u);
    EXPECT_EQ(calls, (std::vector<std::string>{"accept"}));
}

TEST_F(ColorSelectTest, ThePanelMovesAndAClickedRowPreviewsItself)
{
    Fill();
    EXPECT_EQ(picker->GetPanelWidth(), 316);
    EXPECT_EQ(picker->GetPanelHeight(), 324);
    picker->SetPanelPosition(300, 200);
    // The panel is reached as the parent of the title control, because it is the panel that moves
    // and not the picker window as a whole.
    const RECT panel = picker->GetControl(W::kTitle)->GetParent()->GetScreenRect();
    EXPECT_EQ(panel.left, 300);
    EXPECT_EQ(panel.top, 200);
    // The row's swatch lies inside the moved panel, and a click on it previews its colour.
    CColorSelectEntryWnd* row = picker->FindRow(0);
    ASSERT_NE(row, nullptr);
    const RECT r = row->GetScreenRect();
    EXPECT_GE(r.left, 300);
    EXPECT_GE(r.top, 200);
    Click(row);
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(picker->GetColor(), 0xFF102030u);
    // Exactly one entry: the click previews the colour once, and moving the panel reported
    // nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"colour " + std::to_string(0xFF102030u)}));
    calls.clear();
    Click(picker->FindRow(3));
    EXPECT_EQ(picker->GetTextureName(), kTartan);
    EXPECT_TRUE(MaskShown());
    EXPECT_EQ(calls, (std::vector<std::string>{std::string("texture ") + kTartan}));
}

}   // namespace
