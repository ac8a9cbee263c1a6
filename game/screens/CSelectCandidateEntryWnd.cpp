// The candidate list's rows.
#include "game/screens/CSelectCandidateEntryWnd.h"

#include <cstring>
#include <strings.h>

#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/PopupPayloads.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CandidateSetupLink.h"

namespace {
// Builds a row's controls from its layout at construction and fills them once a candidate arrives,
// directly or inside a message. SetCandidate stores the custom and locked flags beside the
// candidate, and both the display and the sort order read those stored flags. A button press on
// the row is turned into a selection notice for the list's owner.
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kEntryFlag = 0x80;

// Case is ignored first and decides only a tie: "Smith" and "smith" are equal to strcasecmp, then
// strcmp puts "Smith" first. The result is 0 only for identical texts.
int32_t CompareText(const std::string& a, const std::string& b)
{
    const int32_t c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c : std::strcmp(a.c_str(), b.c_str());
}
}   // namespace

// In the order of the Control enum, because the constructor uses the array position as control
// index.
const char* const CSelectCandidateEntryWnd::kControlNames[kControlCount] = {
    "CandidateList_Portrait_Back", "CandidateList_Portriat", "Camdidate_Name_Title", "CandidateList_Party_State_Title"};

CSelectCandidateEntryWnd::CSelectCandidateEntryWnd(MWin* list) : CCustomListBoxEntry(list)
{
    SetName("SelectCandidateEntryWnd");
    SetLayoutName("screens\\SelectCandidateEntryWnd.kvpack");
    SetUsesLayout(1);
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    CreateControls();
    ClearFlags(kEntryFlag);
    // The row takes the size of its background; without that element its size stays as it was.
    if (MWin* back = FindDescendant("CandidateListEntry_Back")) SetSize(back->GetWidth(), back->GetHeight());
}

CSelectCandidateEntryWnd::~CSelectCandidateEntryWnd()
{
    if (m_candidate) m_candidate->Release();
}

void CSelectCandidateEntryWnd::SetCandidate(classCandidateFromFile* candidate)
{
    // The new reference is taken before the old one is dropped, so setting the same candidate
    // again cannot free it in between.
    if (candidate) candidate->AddRef();
    if (m_candidate) m_candidate->Release();
    m_candidate = candidate;
    m_custom = candidate && candidate->IsCustom();
    m_locked = candidatesetup::IsLocked(candidate);
    SetEntryId(candidate ? candidate->GetId() : -1);
    // The owner passes this group to the list when adding the row, so the candidate must be set
    // first.
    SetGroup(GetPartyGroup());
    Refresh();
}

int32_t CSelectCandidateEntryWnd::GetPartyGroup() const
{
    // A party index from a hand-edited file outside 0-2 joins no party's filter.
    const int32_t party = m_candidate ? m_candidate->GetPoliticalParty() : -1;
    // Party 0 gives group 3, 1 gives 2 and 2 gives 1; 0 is left for rows without a usable party.
    return party >= 0 && party <= 2 ? 3 - party : 0;
}

void CSelectCandidateEntryWnd::Refresh()
{
    const int32_t party = m_candidate ? m_candidate->GetPoliticalParty() : -1;
    if (MWin* back = GetControl(kPortraitBack)) {
        back->SetColorEnabled(1);
        back->SetColorARGB(candidatesetup::PartyTint(party));
    }
    // The tint above is already set, so a locked row still shows its party's colour.
    if (m_locked || !m_candidate) {
        SetControlImage(kPortrait, kLockedPicture, 0);
        SetControlText(kName, candidatesetup::Text("Common", "HiddenDataString"));
        SetControlText(kPartyState, m_candidate ? m_candidate->GetUnlockDescription().c_str() : "");
        return;
    }
    SetControlImage(kPortrait, m_candidate->GetImagePath().c_str(), 0);
    SetControlText(kName, m_candidate->GetFullName().c_str());
    SetControlText(kPartyState, candidatesetup::PartyName(party).c_str());
}

void CSelectCandidateEntryWnd::ReceiveMessageData(CMessageData* data)
{
    if (auto* message = dynamic_cast<CCandidateSetupMessageData*>(data)) {
        auto* candidate = dynamic_cast<classCandidateFromFile*>(message->GetObject());
        if (candidate) {
            SetCandidate(candidate);
            // The row holds its own reference by now, so the message's can go.
            candidate->Release();
        } else if (CCoreRefCount* other = message->GetObject()) {
            other->Release();
        }
    }
    CCustomListBoxEntry::ReceiveMessageData(data);
}

int32_t CSelectCandidateEntryWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    if (MWinMsg::CodeOf(codeWord) == kButtonPressed) {
        NotifySelected();
        return 0;
    }
    return CCustomListBoxEntry::HandleEvent(sender, codeWord, first, second);
}

int32_t CSelectCandidateEntryWnd::Compare(const CSelectCandidateEntryWnd* a, const CSelectCandidateEntryWnd* b,
                                          int32_t sortKey)
{
    // A missing row sorts before a present one: null against a row gives -1.
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    if (a->m_locked != b->m_locked) return a->m_locked ? 1 : -1;
    // Locked rows tie, so their order does not come from the names they hide.
    if (a->m_locked) return 0;
    classCandidateFromFile* x = a->m_candidate;
    classCandidateFromFile* y = b->m_candidate;
    if (!x || !y) return (x ? 1 : 0) - (y ? 1 : 0);
    switch (sortKey) {
    // Rows of one party tie here; names are not compared.
    case 1: return x->GetPoliticalParty() < y->GetPoliticalParty() ? -1 : (x->GetPoliticalParty() > y->GetPoliticalParty());
    case 2: return (a->m_custom ? 0 : 1) - (b->m_custom ? 0 : 1);
    default:
        if (int32_t c = CompareText(x->GetLastName(), y->GetLastName())) return c;
        if (int32_t c = CompareText(x->GetFirstName(), y->GetFirstName())) return c;
        return CompareText(x->GetKey(), y->GetKey());
    }
}
