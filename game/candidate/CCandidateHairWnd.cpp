// CCandidateHairWnd: the hair page.
#include "game/candidate/CCandidateHairWnd.h"

#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateWnd.h"

namespace {

using Page = CCandidatePageWnd;
using H = CCandidateHairWnd;
// Describes the hair page as tables, which the constructor hands to CCandidatePageWnd as
// kDefinition. The tables refer to controls by index, and kControlNames gives the name for each
// index. Only the beard check box has code of its own: a click flips m_beard, updates the box and
// tells the editor, while SetBeardDisplay called alone changes just the page. Other buttons go on
// to the base class.
constexpr const char* kTable = "CandidateWnd";

// Only the brows row has a second number, 11, where the others have Page::kNone; it is the grid
// served by the left, right and symmetric check boxes in kDefinition.
const Page::Grid kGrids[] = {
    {H::kHairGrid, CCandidateElement::kHairStyle, 9, Page::kNone, H::kHairHighlight, H::kHairAdjust, true, false},
    {H::kBrowsGrid, CCandidateElement::kEyeBrow, 10, 11, H::kBrowsHighlight, H::kBrowsAdjust, true, false},
    {H::kFacialHairGrid, CCandidateElement::kFacialHair, 12, Page::kNone, H::kFacialHairHighlight, H::kFacialHairAdjust,
     true, false},
    {H::kHatGrid, CCandidateElement::kHat, 13, Page::kNone, H::kHatHighlight, H::kHatAdjust, false, false},
};
const Page::Colour kColours[] = {{H::kHairButton, H::kHairSwatch, 0, H::kHairSwatch},
                                 {H::kFacialHairButton, H::kFacialHairSwatch, 1, H::kFacialHairSwatch}};
// The first number is the control's index in kControlNames: row 13 puts "WhigColor" on
// Candidate_Whig_Color_Title.
const Page::Text kTexts[] = {
    {0, kTable, "LetterA"},    {1, kTable, "LetterB"},     {2, kTable, "LetterC"},         {3, kTable, "LetterD"},
    {4, kTable, "LetterE"},    {5, kTable, "HairColor"},   {6, kTable, "HairStyle"},       {7, kTable, "EyeBrows"},
    {8, kTable, "FacialHair"}, {9, kTable, "Left"},        {10, kTable, "Right"},          {11, kTable, "Symmetric"},
    {12, kTable, "Hat"},       {13, kTable, "WhigColor"},  {14, kTable, "FacialHairColor"}, {30, kTable, "Bearded"},
    {15, kTable, "Adjust"},    {16, kTable, "Adjust"},     {17, kTable, "Adjust"},         {18, kTable, "Adjust"},
};
// The 4 and the 2 are written by hand and must follow the rows of kGrids and kColours; the text
// count is computed from its table.
const Page::Definition kDefinition = {
    "CandidateHairWnd", "screens\\CandidateHairWnd.kvpack", H::kControlNames, H::kControlCount, kGrids, 4, kColours, 2,
    kTexts, static_cast<int32_t>(sizeof kTexts / sizeof kTexts[0]), {H::kBrowsLeft, H::kBrowsRight, H::kBrowsSymmetric}};

}   // namespace

// The order must match enum Control: index 19 is the button that kHairButton stands for. A name
// inserted in the middle shifts the later ones, and too few names leave null pointers at the end.
const char* const CCandidateHairWnd::kControlNames[kControlCount] = {
    "Candidate_Bullit_Title_A", "Candidate_Bullit_Title_B", "Candidate_Bullit_Title_C", "Candidate_Bullit_Title_D",
    "Candidate_Bullit_Title_E", "Candidate_Hair_Color_Title", "Candidate_HairStyle_Title", "Candidate_Brows_Title",
    "Candidate_FacialHair_Title", "Candidate_Brows_Left_Title", "Candidate_Brows_Right_Title",
    "Candidate_Brows_Symmetric_Title", "Candidate_Hat_Title", "Candidate_Whig_Color_Title",
    "Candidate_FaceHair_Color_Title", "Candidate_HairStyle_Size_Button", "Candidate_Brows_Size_Button",
    "Candidate_FacialHair_Size_Button", "Candidate_Hat_Size_Button", "Candidate_Whig_Color_Button",
    "Candidate_FaceHair_Color_Button", "Candidate_Whig_Color_Swatch", "Candidate_FaceHair_Color_Swatch",
    "Candidate_Brows_Left_Checkbox", "Candidate_Brows_Right_Checkbox", "Candidate_Brows_Symmetric_Checkbox",
    "Candidate_HairStyle_Gridlist_Back", "Candidate_Brows_Gridlist_Back", "Candidate_FacialHair_Gridlist_Back",
    "Candidate_Hat_Gridlist_Back", "Candidate_Beard_Title", "Candidate_Beard_Checkbox",
    "Candidate_HairStyle_Gridlist_Highlite", "Candidate_Brows_Gridlist_Highlite",
    "Candidate_FacialHair_Gridlist_Highlite", "Candidate_Hat_Gridlist_Highlite"};

CCandidateHairWnd::CCandidateHairWnd(MWin* sheet) : CCandidatePageWnd(sheet, kDefinition) {}

CCandidateHairWnd::~CCandidateHairWnd() = default;

void CCandidateHairWnd::SetBeardDisplay(int32_t on)
{
    // Any non-zero value is stored as 1, so GetBeard and the check box see only 0 or 1.
    m_beard = on ? 1 : 0;
    SetControlChecked(kBeard, m_beard);
}

void CCandidateHairWnd::OnButton(int32_t control)
{
    if (control != kBeard) {
        CCandidatePageWnd::OnButton(control);
        return;
    }
    SetBeardDisplay(m_beard ? 0 : 1);
    // m_beard already holds the new state here. When no editor is found, the page's own box has
    // still changed.
    if (CCandidateWnd* editor = FindCandidateWnd()) editor->SetBeard(m_beard);
}
