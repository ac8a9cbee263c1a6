// CCandidateFaceWnd: the face page.
#include "game/candidate/CCandidateFaceWnd.h"

#include "game/candidate/CCandidateElement.h"

namespace {

using Page = CCandidatePageWnd;
using F = CCandidateFaceWnd;
// Describes the face page as data: its grids, texts and control names are tables, and the
// constructor passes them to CCandidatePageWnd in kDefinition, the class adding no behaviour of
// its own. The tables name controls by their index in kControlNames, so that array and the Control
// enum must keep the same order.
constexpr const char* kTable = "CandidateWnd";

// The eye row names two slots, 5 and 6; mouth and glasses have one each and put kNone in the
// second place.
const Page::Grid kGrids[] = {
    {F::kEyesGrid, CCandidateElement::kEye, 5, 6, F::kEyesHighlight, F::kEyesAdjust, true, false},
    {F::kMouthGrid, CCandidateElement::kMouth, 7, Page::kNone, F::kMouthHighlight, F::kMouthAdjust, true, true},
    {F::kGlassesGrid, CCandidateElement::kGlasses, 8, Page::kNone, F::kGlassesHighlight, F::kGlassesAdjust, true, false},
};
// The first number is the control's index: 6 is Candidate_Eyes_Left_Title, which gets the text
// "Left".
const Page::Text kTexts[] = {
    {0, kTable, "LetterA"}, {1, kTable, "LetterB"}, {2, kTable, "LetterC"},    {3, kTable, "Eyes"},
    {4, kTable, "Mouth"},   {5, kTable, "Glasses"}, {6, kTable, "Left"},       {7, kTable, "Right"},
    {8, kTable, "Symmetric"}, {9, kTable, "Adjust"}, {10, kTable, "Adjust"},   {11, kTable, "Adjust"},
};
// The grid count 3 is written by hand and must follow kGrids, while the text count is computed.
const Page::Definition kDefinition = {
    "CandidateFaceWnd", "screens\\CandidateFaceWnd.kvpack", F::kControlNames, F::kControlCount, kGrids, 3, nullptr, 0,
    kTexts, static_cast<int32_t>(sizeof kTexts / sizeof kTexts[0]), {F::kEyesLeft, F::kEyesRight, F::kEyesSymmetric}};

}   // namespace

const char* const CCandidateFaceWnd::kControlNames[kControlCount] = {
    "Candidate_Bullit_Title_A", "Candidate_Bullit_Title_B", "Candidate_Bullit_Title_C", "Candidate_Eyes_Title",
    "Candidate_Mouth_Title", "Candidate_Glasses_Title", "Candidate_Eyes_Left_Title", "Candidate_Eyes_Right_Title",
    "Candidate_Eyes_Symmetric_Title", "Candidate_Eyes_Size_Button", "Candidate_Mouth_Size_Button",
    "Candidate_Glasses_Size_Button", "Candidate_Brows_Left_Checkbox", "Candidate_Eyes_Right_Checkbox",
    "Candidate_Eyes_Symmetric_Checkbox", "Candidate_Eyes_Gridlist_Back", "Candidate_Mouth_Gridlist_Back",
    "Candidate_Glasses_Gridlist_Back", "Candidate_Eyes_Gridlist_Highlite", "Candidate_Mouth_Gridlist_Highlite",
    "Candidate_Glasses_Gridlist_Highlite"};

CCandidateFaceWnd::CCandidateFaceWnd(MWin* sheet) : CCandidatePageWnd(sheet, kDefinition) {}

CCandidateFaceWnd::~CCandidateFaceWnd() = default;
