// CCandidateBodyWnd: the body page.
#include "game/candidate/CCandidateBodyWnd.h"

#include "engine/ui/CCustomListBox.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateWnd.h"

namespace {

using Page = CCandidatePageWnd;
using B = CCandidateBodyWnd;
// Fills the shared candidate page with this page's controls, grids, colour buttons and texts, and
// adds the handling of the sex check boxes. The tables below go to the base class through
// kDefinition, and their control numbers are positions in kControlNames. A click on Male or Female
// ends in OnButton, which updates this page, then the editor, then the sibling pages; other clicks
// go to the base class. SetGenderDisplay is the receiving side of that: it only shows a gender and
// does not call the editor itself.
constexpr const char* kTable = "CandidateWnd";

// The numbers 0 and 14 are the kBody and kProp slots of CCandidateConfig::Part.
const Page::Grid kGrids[] = {
    {B::kBodyGrid, CCandidateElement::kBody, 0, Page::kNone, B::kBodyHighlight, B::kBodyStyleAdjust, true, false},
    {B::kPropsGrid, CCandidateElement::kProp, 14, Page::kNone, B::kPropsHighlight, B::kPropsAdjust, true, false},
};
// The numbers are material channels as in CCandidateBatch::Channel, so the tie button works on
// channel 5, kAccessory. The rows are not in channel order, so each number has to be spelled out.
const Page::Colour kColours[] = {
    {B::kJacketButton, B::kJacketButton, 4, B::kJacketSwatch}, {B::kShirtButton, B::kShirtButton, 3, B::kShirtSwatch},
    {B::kPantsButton, B::kPantsButton, 6, B::kPantsSwatch},    {B::kTieButton, B::kTieButton, 5, B::kTieSwatch},
    {B::kShoesButton, B::kShoesButton, 7, B::kShoesSwatch},
};
const Page::Text kTexts[] = {
    {0, kTable, "LetterA"},  {1, kTable, "LetterB"},  {2, kTable, "LetterC"},   {3, kTable, "LetterD"},
    {4, kTable, "Sex"},      {5, "Common", "Male"},   {6, "Common", "Female"},  {7, kTable, "BodyStyle"},
    {8, kTable, "Colors"},   {9, kTable, "Jacket"},   {10, kTable, "Shirt"},    {11, kTable, "Pants"},
    {12, kTable, "Accessory"}, {13, kTable, "Shoes"}, {14, kTable, "Props"},    {15, kTable, "Adjust"},
    {16, kTable, "Adjust"},
};
// The 2 and the 5 are the row counts of kGrids and kColours and must be changed by hand with them;
// the text count follows its table.
const Page::Definition kDefinition = {
    "CandidateBodyWnd", "screens\\CandidateBodyWnd.kvpack", B::kControlNames, B::kControlCount, kGrids, 2, kColours, 5,
    kTexts, static_cast<int32_t>(sizeof kTexts / sizeof kTexts[0]), {-1, -1, -1}};

}   // namespace

// The order must match the Control enum and the numbers in kTexts: entry 17 is the body grid, for
// example, because kBodyGrid is 17. A name inserted in the middle shifts every later number.
const char* const CCandidateBodyWnd::kControlNames[kControlCount] = {
    "Candidate_Bullit_Title_A", "Candidate_Bullit_Title_B", "Candidate_Bullit_Title_C", "Candidate_Bullit_Title_D",
    "Candidate_Body_Sex_Title", "Candidate_Male_Checkbox_Title", "Candidate_Female_Checkbox_Title",
    "Candidate_Bodystyle_Title", "Candidate_Colors_Title", "Candidate_Colors_Jacket_Title",
    "Candidate_Colors_Shirt_Title", "Candidate_Colors_Pants_Title", "Candidate_Tie_Title",
    "Candidate_Colors_Shoes_Title", "Candidate_Body_Props_Title", "Candidate_Bodystyle_Size_Button",
    "Candidate_Props_Size_Button", "Candidate_Body_Gridlist_Back", "Candidate_Props_Gridlist_Back",
    "Candidate_Jacket_Color_Swatch", "Candidate_Shirt_Color_Swatch", "Candidate_Pants_Color_Swatch",
    "Candidate_Tie_Color_Swatch", "Candidate_Shoes_Color_Swatch", "Candidate_Jacket_Color_Button",
    "Candidate_Shirt_Color_Button", "Candidate_Pants_Color_Button", "Candidate_Tie_Color_Button",
    "Candidate_Shoes_Color_Button", "Candidate_Male_Checkbox", "Candidate_Female_Checkbox",
    "Candidate_Body_Gridlist_Highlite", "Candidate_Props_Gridlist_Highlite"};

CCandidateBodyWnd::CCandidateBodyWnd(MWin* sheet) : CCandidatePageWnd(sheet, kDefinition) {}

CCandidateBodyWnd::~CCandidateBodyWnd() = default;

void CCandidateBodyWnd::SetGenderDisplay(int32_t gender)
{
    // A gender that is neither 0 nor 1, such as 2 for either, clears both boxes.
    SetControlChecked(kMale, gender == 0 ? 1 : 0);
    SetControlChecked(kFemale, gender == 1 ? 1 : 0);
    CCandidatePageWnd::SetGenderDisplay(gender);
}

void CCandidateBodyWnd::OnButton(int32_t control)
{
    if (control != kMale && control != kFemale) {
        CCandidatePageWnd::OnButton(control);
        return;
    }
    const int32_t gender = control == kMale ? 0 : 1;
    // Both boxes are set on each click, so exactly one is checked afterwards, whichever was
    // checked before.
    SetControlChecked(kMale, gender == 0 ? 1 : 0);
    SetControlChecked(kFemale, gender == 1 ? 1 : 0);
    // Filter keys are the gender plus one: 1 for male, 2 for female.
    for (const Grid& grid : kGrids) SetFilterKey(grid, gender == 0 ? 1 : 2);
    if (CCandidateWnd* editor = FindCandidateWnd()) editor->SetGender(gender, 1);
    // The other pages are this page's siblings in the editor's options sheet.
    if (MWin* sheet = GetParent()) {
        for (unsigned i = 0; i < sheet->GetChildCount(); ++i) {
            auto* page = dynamic_cast<CCandidatePageWnd*>(sheet->GetChild(i));
            // This page is left out because its boxes and filters were set above; children that
            // are not candidate pages fail the cast and are skipped.
            if (page && page != this) page->SetGenderDisplay(gender);
        }
    }
}
