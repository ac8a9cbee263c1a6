// The colour picker's swatch rows.
#include "game/screens/CColorSelectEntryWnd.h"

#include "engine/ui/WindowLayoutLoader.h"

namespace {
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kEntryFlag = 0x80;
constexpr uint32_t kWhite = 0xFFFFFFFF;
} // namespace

const char* const CColorSelectEntryWnd::kControlNames[kControlCount] = {"ColorPicker_Swatch_Color_1",
                                                                         "ColorPicker_Swatch_Color_Swatch_1"};

CColorSelectEntryWnd::CColorSelectEntryWnd(MWin* list) : CCustomListBoxEntry(list)
{
    SetName("ColorSelectEntryWnd");
    SetLayoutName("screens\\ColorSelectEntryWnd.kvpack");
    // Without this the pack's records are held but no control is ever made from them.
    SetUsesLayout(1);
    // Ties each layout name to its enum value, the index by which SetColor and SetPicture reach
    // the swatch and the tint.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    // The records must be loaded before BuildFromLayout, which creates the controls from them.
    LoadWindowLayout(GetLayoutName().c_str(), this);
    BuildFromLayout();
}

void CColorSelectEntryWnd::BuildFromLayout()
{
    CreateControls();
    ClearFlags(kEntryFlag);
    if (MWin* back = FindDescendant("ColorPicker_Swatch_Back")) SetSize(back->GetWidth(), back->GetHeight());
}

void CColorSelectEntryWnd::SetColor(uint32_t argb)
{
    // The row may have shown a picture before, so the blank swatch is put back for the tint to
    // colour.
    SetControlImage(kSwatch, kBlankSwatch, 0);
    if (MWin* tint = GetControl(kTint)) {
        tint->SetColorEnabled(1);
        tint->SetColorARGB(argb);
    }
    m_color = argb;
    // Colour and text exclude each other: SetColor empties the text and SetPicture zeroes the
    // colour.
    m_text.clear();
}

void CColorSelectEntryWnd::SetPicture(const char* fileName)
{
    const std::string file = fileName ? fileName : "";
    SetControlImage(kSwatch, file.c_str(), 0);
    if (MWin* tint = GetControl(kTint)) {
        tint->SetColorEnabled(1);
        // A white tint leaves the picture's own colours unchanged and replaces a tint left by an
        // earlier SetColor.
        tint->SetColorARGB(kWhite);
    }
    m_text = file;
    m_color = 0;
}

int32_t CColorSelectEntryWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    if (MWinMsg::CodeOf(codeWord) == kButtonPressed) {
        // The press counts whichever control of the row sent it, and it does not go on to the base
        // class.
        NotifySelected();
        return 0;
    }
    return CCustomListBoxEntry::HandleEvent(sender, codeWord, first, second);
}
