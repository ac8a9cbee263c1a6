// One swatch row of a colour picker: a plain colour (the blank swatch tinted with it) or a
// picture shown untinted, with the picture's file name as the row's text.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CCustomListBoxEntry.h"

class CColorSelectEntryWnd : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kSwatch, kTint, kControlCount };
    static const char* const kControlNames[kControlCount];
    static constexpr const char* kBlankSwatch = "gfx\\CandidateElements\\PaletteTextures\\ColorSelectEntryBlank.png";

    // Named "ColorSelectEntryWnd"; its layout is loaded and laid out at once.
    explicit CColorSelectEntryWnd(MWin* list);

    // Creates the layout's controls and takes the size of "ColorPicker_Swatch_Back" when the
    // layout has it.
    void BuildFromLayout();
    void SetColor(uint32_t argb);
    void SetPicture(const char* fileName);
    // The picture's file name; empty for a plain colour.
    const std::string& GetEntryText() const { return m_text; }
    uint32_t GetEntryColor() const { return m_color; }
    // A press on the row selects it; answers 0.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

private:
    uint32_t m_color = 0;
    std::string m_text;
};
