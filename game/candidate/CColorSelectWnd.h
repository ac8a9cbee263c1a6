// The colour picker: a panel with the palette of one material slot as a grid of swatches (plain
// colours or textures), three sliders mixing a free colour, and Accept and Cancel. Choosing a
// swatch previews it at once through the owner's callbacks; the sliders only mix (the owner
// reads the mixed colour after Accept); Cancel returns to the selection of the moment the picker
// was shown. The candidate editor and the map editor's side panel each keep one, hidden between
// uses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class CColorSelectEntryWnd;

class CColorSelectWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kTitle, kCurrentSwatch, kMixedSwatch, kRedTitle, kGreenTitle, kBlueTitle, kRedValue, kGreenValue,
        kBlueValue, kPalette, kRedSlider, kGreenSlider, kBlueSlider, kAccept, kCancel, kSliderMask, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr const char* kPanel = "ColorSelect_Back";
    static constexpr const char* kBlankSwatch = "gfx\\CandidateElements\\PaletteTextures\\ColorSelectEntryBlank.png";

    using Action = std::function<void()>;
    using TexturePreview = std::function<void(const char* fileName)>;
    using ColorPreview = std::function<void(uint32_t argb)>;
    // The map editor's form of a callback: a plain function with the picker and a context.
    using Callback = void (*)(CColorSelectWnd* window, void* context);

    // Named "ColorSelectWnd", its layout loaded and bound at once; hidden.
    explicit CColorSelectWnd(MWin* parent);
    ~CColorSelectWnd() override;

    void Initialize() override;
    // Remembers the selection, which Cancel returns to, then shows the picker.
    void Show() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Palette rows; every call takes the next row value (from 0 after ClearEntries), also one
    // that could make no row.
    void ClearEntries();
    void AddColorEntry(uint32_t argb);
    void AddTextureEntry(const char* fileName);

    // A selection; notify says whether the grid reports the row it selects. A name or colour no
    // row has keeps the grid's selection but still sets swatches, sliders and the selection.
    void SelectTexture(const char* fileName, int32_t notify);
    void SelectColor(uint32_t argb, int32_t notify);
    // The selected texture's file name (empty for a colour) and colour (0 for a texture).
    const std::string& GetTextureName() const { return m_texture; }
    uint32_t GetColor() const { return m_color; }

    void SetAcceptCallback(Action callback) { m_accept = std::move(callback); }
    void SetCancelCallback(Action callback) { m_cancel = std::move(callback); }
    void SetTexturePreviewCallback(TexturePreview callback) { m_texturePreview = std::move(callback); }
    void SetColorPreviewCallback(ColorPreview callback) { m_colorPreview = std::move(callback); }
    void SetAcceptCallback(Callback callback, void* context);
    void SetCancelCallback(Callback callback, void* context);

    // The visible panel's size (0 without it) and its place inside the picker's window.
    int32_t GetPanelWidth();
    int32_t GetPanelHeight();
    void SetPanelPosition(int32_t x, int32_t y);

    // What the two buttons do.
    void Accept();
    void Cancel();

    CCustomListBox* GetPalette() const { return m_palette; }
    // The rows' colours in grid order (a texture row counts as 0).
    std::vector<uint32_t> GetColorEntries() const;
    // The first row of that row value, else null.
    CColorSelectEntryWnd* FindRow(int32_t rowValue) const;
    int32_t GetNextRowValue() const { return m_nextRow; }

private:
    void BindControls();
    void SetSlidersEnabled(bool on);
    // The swatch (and the white square under it, when the layout has one) tinted, or plain.
    void TintSwatch(int32_t index, uint32_t argb, bool tinted);
    void OnSliderMoved();
    void OnPaletteSelection(int32_t rowValue);

    CCustomListBox* m_palette = nullptr;
    int32_t m_nextRow = 0;
    std::string m_texture;
    uint32_t m_color = 0;
    std::string m_savedTexture;
    uint32_t m_savedColor = 0;
    Action m_accept, m_cancel;
    TexturePreview m_texturePreview;
    ColorPreview m_colorPreview;
};
