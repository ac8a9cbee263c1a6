// CCandidateGridEntryWnd: an element's thumbnail in a page's grid.
#include "game/candidate/CCandidateGridEntryWnd.h"

#include <cstdio>

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/Unlockables.h"
#include "game/candidate/CCandidateElement.h"

namespace {

// Shows one element as a selectable cell of a grid. Building the window loads its layout and
// creates the controls; SetElement then fills in picture and tool tip, choosing by the element's
// unlock tag. m_element is set only for an unlocked element, and the sort comparison takes a null
// there as locked. A mouse-down and a button click end in the same selection call on the owning
// list box.
constexpr uint32_t kEntryFlag = 0x80;
const char* const kNames[CCandidateGridEntryWnd::kControlCount] = {"Candidate_Gridlist_Picture",
                                                                   "Candidate_Gridlist_Entry"};

}   // namespace

const char* const CCandidateGridEntryWnd::kLockedPicture = "gfx\\CandidateElements\\Thumbnails\\LockedElement.png";

CCandidateGridEntryWnd::CCandidateGridEntryWnd(MWin* list) : CCustomListBoxEntry(list)
{
    Build("CandidateGridEntryWnd", "screens\\CandidateGridEntry.kvpack");
}

CCandidateGridEntryWnd::CCandidateGridEntryWnd(MWin* list, const char* name, const char* layout)
    : CCustomListBoxEntry(list)
{
    Build(name, layout);
}

CCandidateGridEntryWnd::~CCandidateGridEntryWnd()
{
    if (m_element) m_element->Release();
}

void CCandidateGridEntryWnd::Build(const char* name, const char* layout)
{
    SetName(name);
    SetLayoutName(layout);
    SetUsesLayout(1);
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kNames[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    CreateControls();
    ClearFlags(kEntryFlag);
    // Must follow CreateControls, since the size comes from the created control; without that
    // control the entry keeps the size it has.
    if (MWin* entry = GetControl(kEntry)) SetSize(entry->GetWidth(), entry->GetHeight());
}

void CCandidateGridEntryWnd::SetElement(CCandidateElement* element)
{
    if (m_element) m_element->Release();
    // Stays null on the empty and locked paths; only the unlocked branch takes a new reference,
    // which the next call or the destructor gives back.
    m_element = nullptr;
    if (!element) {
        m_picture.clear();
        m_toolTip.clear();
        SetControlImage(kPicture, "", 0);
        SetControlToolTip(kEntry, nullptr);
        return;
    }
    if (GetUnlockableTagValue(element->GetUnlockedBy()) == 0) {
        m_picture = kLockedPicture;
        m_toolTip = element->GetUnlockDescription();
    } else {
        char picture[512];
        // The folder prefix takes 33 of the 511 usable characters, so an icon name longer than 478
        // is cut off.
        std::snprintf(picture, sizeof picture, "gfx\\CandidateElements\\Thumbnails\\%s", element->GetIconFileName());
        m_picture = picture;
        m_toolTip = element->GetDisplayName();
        m_element = element;
        m_element->AddRef();
    }
    SetControlImage(kPicture, m_picture.c_str(), 0);
    SetControlToolTip(kEntry, m_toolTip.c_str());
}

void CCandidateGridEntryWnd::SelectInGrid()
{
    CCustomListBox* grid = GetOwner();
    // A second notice for the entry already chosen would set the same element again.
    if (grid && grid->GetSelectedEntry() != this) grid->SelectEntry(this, 1);
}

int32_t CCandidateGridEntryWnd::HandleMouse(uint32_t codeWord, WPARAM first, LPARAM second)
{
    if (MWinMsg::CodeOf(codeWord) == MWinMsg::LeftDown) {
        SelectInGrid();
        return 1;
    }
    return CCustomListBoxEntry::HandleMouse(codeWord, first, second);
}

int32_t CCandidateGridEntryWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    // The low 16 bits hold the control's id. If this entry is already selected, SelectInGrid does
    // nothing and the click still counts as handled.
    if (MWinMsg::CodeOf(codeWord) == MWinMsg::ButtonClicked && static_cast<int32_t>(codeWord & 0xFFFF) == kEntry) {
        SelectInGrid();
        return 1;
    }
    return CCustomListBoxEntry::HandleEvent(sender, codeWord, first, second);
}

int32_t CompareElementsUnlockedFirst(CCustomListBoxEntry* a, CCustomListBoxEntry* b)
{
    auto* left = dynamic_cast<CCandidateGridEntryWnd*>(a);
    auto* right = dynamic_cast<CCandidateGridEntryWnd*>(b);
    const int32_t unlockedLeft = left && left->GetElement() ? 1 : 0;
    const int32_t unlockedRight = right && right->GetElement() ? 1 : 0;
    // Left unlocked and right locked gives 0 - 1 = -1, so left sorts first; the reverse gives 1,
    // equal states 0. An entry of another class fails the cast and counts as locked.
    return unlockedRight - unlockedLeft;
}
