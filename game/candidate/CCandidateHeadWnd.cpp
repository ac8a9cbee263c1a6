// CCandidateHeadWnd: the head page.
#include "game/candidate/CCandidateHeadWnd.h"

#include "game/candidate/CCandidateElement.h"

namespace {

using Page = CCandidatePageWnd;
using H = CCandidateHeadWnd;
// Describes the head page purely as tables for CCandidatePageWnd: grids, one colour, captions and
// the three ear check boxes, tied together in kDefinition. The class adds no behaviour of its own;
// the constructor passes the definition on and the base class does the work.
constexpr const char* kTable = "CandidateWnd";

// Only the ears row has two numbers, 3 and 4, because ears can be chosen for left and right
// separately.
const Page::Grid kGrids[] = {
    {H::kHeadGrid, CCandidateElement::kHead, 1, Page::kNone, H::kHeadHighlight, H::kHeadAdjust, true, false},
    {H::kNoseGrid, CCandidateElement::kNose, 2, Page::kNone, H::kNoseHighlight, H::kNoseAdjust, true, false},
    {H::kEarsGrid, CCandidateElement::kEar, 3, 4, H::kEarsHighlight, H::kEarsAdjust, true, false},
};
const Page::Colour kColours[] = {{H::kSkinButton, H::kSkinSwatch, 2, H::kSkinSwatch}};
const Page::Text kTexts[] = {
    {0, kTable, "LetterA"}, {1, kTable, "LetterB"},    {2, kTable, "LetterC"},  {3, kTable, "LetterD"},
    {4, kTable, "SkinColor"}, {5, kTable, "HeadShape"}, {6, kTable, "Nose"},    {7, kTable, "Ears"},
    {8, kTable, "Left"},    {9, kTable, "Right"},      {10, kTable, "Symmetric"}, {11, kTable, "Adjust"},
    {12, kTable, "Adjust"}, {13, kTable, "Adjust"},
};
// The grid count 3 and colour count 1 are typed in and must be changed together with their tables.
const Page::Definition kDefinition = {
    "CandidateHeadWnd", "screens\\CandidateHeadWnd.kvpack", H::kControlNames, H::kControlCount, kGrids, 3, kColours, 1,
    kTexts, static_cast<int32_t>(sizeof kTexts / sizeof kTexts[0]), {H::kEarsLeft, H::kEarsRight, H::kEarsSymmetric}};

}   // namespace

// Positions must equal the values of enum Control, since the tables above use those values as
// indices. Here the swatch (14) comes before its button (15), the reverse of the hair page, so
// entries can't be copied across by position.
const char* const CCandidateHeadWnd::kControlNames[kControlCount] = {
    "Candidate_Bullit_Title_A", "Candidate_Bullit_Title_B", "Candidate_Bullit_Title_C", "Candidate_Bullit_Title_D",
    "Candidate_Skin_Color_Title", "Candidate_HeadShape_Title", "Candidate_Nose_Title", "Candidate_Ears_Title",
    "Candidate_Ears_Left_Title", "Candidate_Ears_Right_Title", "Candidate_Brows_Symmetric_Title",
    "Candidate_HeadShape_Size_Button", "Candidate_Nose_Size_Button", "Candidate_Ears_Size_Button",
    "Candidate_Skin_Color_Swatch", "Candidate_Skin_Color_Button", "Candidate_Ears_Left_Checkbox",
    "Candidate_Ears_Right_Checkbox", "Candidate_Ears_Symmetric_Checkbox", "Candidate_HeadShape_Gridlist_Back",
    "Candidate_Nose_Gridlist_Back", "Candidate_Ears_Gridlist_Back", "Candidate_HeaDShape_Gridlist_Highlite",
    "Candidate_Nose_Gridlist_Highlite", "Candidate_Ears_Gridlist_Highlite"};

CCandidateHeadWnd::CCandidateHeadWnd(MWin* sheet) : CCandidatePageWnd(sheet, kDefinition) {}

CCandidateHeadWnd::~CCandidateHeadWnd() = default;
