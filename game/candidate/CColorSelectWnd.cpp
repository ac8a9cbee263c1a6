// CColorSelectWnd: the picker is always either in the texture state (a texture name, colour 0,
// the mask over the sliders, sliders off) or in the colour state (no texture name, mask hidden,
// sliders on). Moving a slider always leaves it in the colour state, opaque.
#include "game/candidate/CColorSelectWnd.h"

#include <cstdio>

#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/Slider.h"
#include "game/screens/CColorSelectEntryWnd.h"

namespace {

// Serves both as the colour of an untinted swatch and as the starting tint of the mixed swatch, so
// a swatch showing a texture is never left with an earlier colour.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kSliderChanged = 0x8301;

// Falls back to the key itself when there is no string table manager, so the title, labels and
// buttons still get readable words such as "Accept".
const char* Text(const char* key)
{
    StringTableManager* tables = GetStringTables();
    return tables ? tables->GetString("ColorSelectWnd", key) : key;
}

}   // namespace

// The position in this array is the control's index: BindControls gives name i to index i, so the
// order must match the Control enum. The three value texts and the three sliders must each stay in
// red, green, blue order, because the code reaches them as kRedValue + i and kRedSlider + i.
const char* const CColorSelectWnd::kControlNames[kControlCount] = {
    "ColorSelect_Title",         "Candidate_Current_Color_Swatch",   "ColorSelect_Mixed_Color_Swatch",
    "ColorSelect_Red_Title",     "ColorSelect_Green_Title",          "ColorSelect_Blue_Title",
    "ColorSelect_Red_Value",     "ColorSelect_Green_Value",          "ColorSelect_Blue_Value",
    "ColorSelect_Palette_Gridlist_Back", "ColorSelect_Red_Scroll",   "ColorSelect_Green_Scroll",
    "ColorSelect_Blue_Scroll",   "ColorSelect_Ok_Button",            "ColorSelect_Cancel_Button",
    "ColorSelect_Current_Slider_Mask"};

CColorSelectWnd::CColorSelectWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("ColorSelectWnd");
    SetLayoutName("screens\\ColorSelectWnd.kvpack");
    SetUsesLayout(1);
    Initialize();
}

CColorSelectWnd::~CColorSelectWnd() = default;

// The constructor calls this too, and at that point this class's version runs even when a derived
// class overrides it. Controls are bound before the base class initializes.
void CColorSelectWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;   // no layout: an empty picker, which still keeps a selection
    BindControls();
    classEditFieldWin::Initialize();
}

void CColorSelectWnd::BindControls()
{
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    static const struct {
        int32_t index;
        const char* key;
    } kTexts[] = {{kTitle, "Title"}, {kRedTitle, "Red"},     {kGreenTitle, "Green"},
                  {kBlueTitle, "Blue"}, {kAccept, "Accept"}, {kCancel, "Cancel"}};
    for (const auto& t : kTexts) SetControlText(t.index, Text(t.key));
    for (int32_t slider : {kRedSlider, kGreenSlider, kBlueSlider}) SetControlRange(slider, 255, 0);
    SetControlImage(kCurrentSwatch, nullptr, 0);
    SetControlImage(kCurrentSwatch, kBlankSwatch, 0);
    SetControlImage(kMixedSwatch, kBlankSwatch, 0);
    TintSwatch(kMixedSwatch, kOpaqueWhite, true);
    // Null when the control is absent or of another type; every later use of the palette checks
    // for that.
    m_palette = dynamic_cast<CCustomListBox*>(GetControl(kPalette));
    SetControlVisible(kSliderMask, 1, 0);
    SetSlidersEnabled(true);
}

// With tinted false the swatch is set back to white before its colouring is switched off, while
// the square behind it stays coloured, in white. The square is found by name, for example
// "ColorSelect_Mixed_Color_Swatch_Back". Without the swatch itself, its square is left alone too.
void CColorSelectWnd::TintSwatch(int32_t index, uint32_t argb, bool tinted)
{
    MWin* swatch = GetControl(index);
    if (!swatch) return;
    swatch->SetColorEnabled(1);
    swatch->SetColorARGB(tinted ? argb : kOpaqueWhite);
    swatch->SetColorEnabled(tinted ? 1 : 0);
    // The blank picture is a sheen over a plain white square that the layout may lay under it:
    // that square carries the colour (white under a texture).
    const std::string back = std::string(kControlNames[index]) + "_Back";
    if (MWin* square = FindDescendant(back.c_str())) {
        square->SetColorEnabled(1);
        square->SetColorARGB(tinted ? argb : kOpaqueWhite);
    }
}

void CColorSelectWnd::SetSlidersEnabled(bool on)
{
    for (int32_t slider : {kRedSlider, kGreenSlider, kBlueSlider}) SetControlDisabled(slider, on ? 0 : 1, on ? 0 : 1);
}

// The selection is remembered before the window shows, as the state Cancel goes back to. A
// selection to be restored must therefore be made before Show, not after.
void CColorSelectWnd::Show()
{
    m_savedColor = m_color;
    m_savedTexture = m_texture;
    classEditFieldWin::Show();
}

void CColorSelectWnd::ClearEntries()
{
    if (m_palette) m_palette->Clear();
    // Row ids restart with the emptied list, so the next entry added is 0 again.
    m_nextRow = 0;
}

void CColorSelectWnd::AddColorEntry(uint32_t argb)
{
    // Colours and textures share one numbering: two colours and then a texture get 0, 1 and 2. The
    // number is used up even without a palette, so ids follow the order of the calls.
    const int32_t value = m_nextRow++;
    if (!m_palette) return;
    auto* row = new CColorSelectEntryWnd(m_palette);
    row->SetEntryId(value);
    row->SetColor(argb);
    m_palette->AddEntry(row, 0, 1);
}

void CColorSelectWnd::AddTextureEntry(const char* fileName)
{
    const int32_t value = m_nextRow++;
    if (!m_palette) return;
    auto* row = new CColorSelectEntryWnd(m_palette);
    row->SetEntryId(value);
    row->SetPicture(fileName);
    m_palette->AddEntry(row, 0, 1);
}

CColorSelectEntryWnd* CColorSelectWnd::FindRow(int32_t rowValue) const
{
    return m_palette ? dynamic_cast<CColorSelectEntryWnd*>(m_palette->FindEntryById(rowValue)) : nullptr;
}

// Colours come in list order. Picture rows are not left out: each adds whatever its GetEntryColor
// returns, so the result can be longer than the number of plain colours.
std::vector<uint32_t> CColorSelectWnd::GetColorEntries() const
{
    std::vector<uint32_t> colours;
    if (!m_palette) return colours;
    for (CCustomListBoxEntry* entry : m_palette->GetEntries())
        if (auto* row = dynamic_cast<CColorSelectEntryWnd*>(entry)) colours.push_back(row->GetEntryColor());
    return colours;
}

// Highlights the first palette row with exactly this name, if there is one; a name with no row is
// still selected. Null counts as an empty name, which skips the search.
void CColorSelectWnd::SelectTexture(const char* fileName, int32_t notify)
{
    const std::string name = fileName ? fileName : "";
    if (m_palette && !name.empty()) {
        for (CCustomListBoxEntry* entry : m_palette->GetEntries()) {
            auto* row = dynamic_cast<CColorSelectEntryWnd*>(entry);
            if (row && !row->GetEntryText().empty() && row->GetEntryText() == name) {
                m_palette->SelectEntry(row, notify);
                break;
            }
        }
    }
    SetControlImage(kCurrentSwatch, name.c_str(), 0);
    TintSwatch(kCurrentSwatch, kOpaqueWhite, false);
    TintSwatch(kMixedSwatch, kOpaqueWhite, true);
    SetControlVisible(kSliderMask, 0, 0);
    SetSlidersEnabled(false);
    // The preview runs before the members change: the callback gets the new name as its argument,
    // but would still read the previous selection from the picker.
    if (m_texturePreview) m_texturePreview(name.c_str());
    m_texture = name;
    m_color = 0;
}

void CColorSelectWnd::SelectColor(uint32_t argb, int32_t notify)
{
    if (m_palette) {
        for (CCustomListBoxEntry* entry : m_palette->GetEntries()) {
            auto* row = dynamic_cast<CColorSelectEntryWnd*>(entry);
            // A row with text is a picture row, so its colour is not compared even if it happens
            // to equal argb.
            if (row && row->GetEntryText().empty() && row->GetEntryColor() == argb) {
                m_palette->SelectEntry(row, notify);
                break;
            }
        }
    }
    SetControlImage(kCurrentSwatch, nullptr, 0);
    SetControlImage(kCurrentSwatch, kBlankSwatch, 0);
    TintSwatch(kCurrentSwatch, argb, true);
    TintSwatch(kMixedSwatch, argb, true);
    // Splits 0xAARRGGBB into its channels: 0xFF204060 gives 32, 64 and 96. Alpha appears on no
    // slider.
    const int32_t parts[3] = {int32_t(argb >> 16 & 0xFF), int32_t(argb >> 8 & 0xFF), int32_t(argb & 0xFF)};
    for (int32_t i = 0; i < 3; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(parts[i]));
        SetControlText(kRedValue + i, text);
        SetControlPosition(kRedSlider + i, parts[i]);
    }
    SetControlVisible(kSliderMask, 1, 0);
    SetSlidersEnabled(true);
    if (m_colorPreview) m_colorPreview(argb);
    // Kept exactly as given, alpha included, unlike a colour mixed on the sliders, whose alpha
    // becomes 0xFF.
    m_color = argb;
    m_texture.clear();
}

// The picker keeps only the raw context pointer, so whatever it points to must stay valid until
// the callback is replaced or the picker is gone. A null callback removes the current one.
void CColorSelectWnd::SetAcceptCallback(Callback callback, void* context)
{
    m_accept = callback ? Action([this, callback, context] { callback(this, context); }) : Action();
}

void CColorSelectWnd::SetCancelCallback(Callback callback, void* context)
{
    m_cancel = callback ? Action([this, callback, context] { callback(this, context); }) : Action();
}

int32_t CColorSelectWnd::GetPanelWidth()
{
    MWin* panel = FindDescendant(kPanel);
    return panel ? panel->GetWidth() : 0;
}

int32_t CColorSelectWnd::GetPanelHeight()
{
    MWin* panel = FindDescendant(kPanel);
    return panel ? panel->GetHeight() : 0;
}

void CColorSelectWnd::SetPanelPosition(int32_t x, int32_t y)
{
    MWin* panel = FindDescendant(kPanel);
    if (!panel) return;
    // Positions are narrowed to 16 bits, so coordinates must lie between -32768 and 32767. The
    // draw coordinates are updated before the rows are laid out, since the rows are placed from
    // the grid's new position.
    panel->SetPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
    panel->UpdateDrawCoordinates();
    // The rows are not the grid's children: they are placed again under the moved grid.
    if (m_palette) m_palette->LayoutEntries();
}

void CColorSelectWnd::Accept()
{
    Hide(0);
    if (m_accept) m_accept();
}

// The selection saved by Show is put back before the callback runs, so a callback that reads the
// picker gets the earlier colour or texture.
void CColorSelectWnd::Cancel()
{
    m_color = m_savedColor;
    m_texture = m_savedTexture;
    Hide(0);
    if (m_cancel) m_cancel();
}

// Rebuilds the colour from all three sliders, whichever one moved. Positions 255, 128 and 0 give
// 0xFFFF8000; a missing slider counts as 0. Only the mixed swatch follows, while the current
// swatch keeps showing the last selection made.
void CColorSelectWnd::OnSliderMoved()
{
    uint32_t parts[3] = {0, 0, 0};
    for (int32_t i = 0; i < 3; ++i) {
        if (!GetControl(kRedSlider + i)) continue;
        const int32_t position = GetControlPosition(kRedSlider + i);
        char text[16];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(position));
        SetControlText(kRedValue + i, text);
        parts[i] = static_cast<uint32_t>(position) & 0xFF;
    }
    m_color = 0xFF000000u | parts[0] << 16 | parts[1] << 8 | parts[2];
    m_texture.clear();
    TintSwatch(kMixedSwatch, m_color, true);
}

// Takes the row's id, not its place in the list; an unknown id changes nothing. Passing 0 for
// notify keeps the repeated selection of the same row from asking for another notification.
void CColorSelectWnd::OnPaletteSelection(int32_t rowValue)
{
    CColorSelectEntryWnd* row = FindRow(rowValue);
    if (!row) return;
    if (!row->GetEntryText().empty()) SelectTexture(row->GetEntryText().c_str(), 0);
    else SelectColor(row->GetEntryColor(), 0);
}

int32_t CColorSelectWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    switch (code) {
    case MWinMsg::MouseMove:
    case MWinMsg::LeftClick:
    case MWinMsg::RightClick:
        return 1;
    case MWinMsg::ButtonClicked: {
        // The low 16 bits of the code word carry the index of the clicked control.
        const int32_t index = static_cast<int32_t>(codeWord & 0xFFFF);
        if (index == kAccept) Accept();
        else if (index == kCancel) Cancel();
        return 0;
    }
    case MWinMsg::ValueChanged:
    // Both codes lead to the same handler, which needs no sender because it reads every slider
    // again.
    case kSliderChanged:
        OnSliderMoved();
        return 0;
    case CustomListMsg::Selected:
        OnPaletteSelection(static_cast<int32_t>(static_cast<uint32_t>(first)));
        return 1;
    default:
        return 0;
    }
}
