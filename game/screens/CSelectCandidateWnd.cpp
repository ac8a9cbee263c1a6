// The candidate list of the candidate set-up. The blocks of the world-setup record come from a
// peer or a saved game: names that name nothing simply match no candidate.
#include "game/screens/CSelectCandidateWnd.h"

#include <strings.h>

#include "engine/foundation/DebugLog.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CSelectCandidateEntryWnd.h"
#include "game/screens/CandidateSetupLink.h"

namespace {

// Fills a list with rows for the candidates on offer, narrows it by mode and party, and reports
// choices, edits and new-candidate requests to its message target. There is one window at a time,
// kept in g_select and moved between parents by Create. Initialize makes the controls, and OnShow
// refills the list through Refresh. A chosen row comes back to HandleEvent, which remembers its
// candidate in m_selected so that the next refill can select it again. A candidate to leave out
// must be set before the refill, which uses it up.
constexpr const char* kTable = "SelectCandidateWnd";
constexpr const char* kRowLayout = "screens\\SelectCandidateEntryWnd.kvpack";
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kListFlag = 4;

CSelectCandidateWnd* g_select = nullptr;
int32_t g_sortKey = 0;   // the list's comparison takes no context

// g_sortKey must be set before a sort starts. An entry of another type casts to null and sorts
// before the candidate rows.
int32_t CompareRows(CCustomListBoxEntry* a, CCustomListBoxEntry* b)
{
    return CSelectCandidateEntryWnd::Compare(dynamic_cast<CSelectCandidateEntryWnd*>(a),
                                             dynamic_cast<CSelectCandidateEntryWnd*>(b), g_sortKey);
}

// Candidates are matched by key without regard to case, not by pointer. Null matches nothing, not
// even null, so an empty exclusion or an empty setup block rules nobody out.
bool SameKey(const classCandidateFromFile* a, const classCandidateFromFile* b)
{
    return a && b && strcasecmp(a->GetKey().c_str(), b->GetKey().c_str()) == 0;
}

// Network modes 2 and 3 count as online; without a game the answer is false.
bool IsOnline()
{
    classGame* game = GetGame();
    return game && (game->GetNetworkMode() == 2 || game->GetNetworkMode() == 3);
}

// The candidate a block names and its party (the candidate's when found, else the block's).
struct BlockCandidate {
    classCandidateFromFile* candidate = nullptr;   // one reference
    int32_t party = -1;
    BlockCandidate() = default;
    // Reads the block of side 0 (own) or 1 (opponent). Without a world the party stays -1; when
    // the name is empty or finds nothing, the block's own party number stands.
    explicit BlockCandidate(int32_t side)
    {
        classWorld* world = GetWorld();
        if (!world) return;
        const CandidateSetupBlock block = ReadCandidateSetupBlock(world->GetWorldSetup(), side);
        if (CCandidateFileList* list = CCandidateFileList::Get())
            candidate = block.candidateName.empty() ? nullptr : list->FindCandidate(block.candidateName.c_str());
        party = candidate ? candidate->GetPoliticalParty() : block.party;
    }
    ~BlockCandidate()
    {
        // Gives back the reference that FindCandidate returned.
        if (candidate) candidate->Release();
    }
    // Not copyable, because two copies would release the same reference twice.
    BlockCandidate(const BlockCandidate&) = delete;
    BlockCandidate& operator=(const BlockCandidate&) = delete;
};

}   // namespace

// In the order of the Control enum. The list comes last, so the indexes below kList are the
// buttons, which Initialize relies on when it sets their texts.
const char* const CSelectCandidateWnd::kControlNames[kControlCount] = {
    "DeleteBtn", "CanEditBtn", "CanNewBtn", "SortNameBtn", "SortPartyBtn", "Custom_Button", "CandidateListBoxBack"};

CSelectCandidateWnd* FindSelectCandidateWnd() { return g_select; }

// An existing window is reused with its selection, mode and filter. It leaves its old parent
// before the new one adopts it; with a null sheet it stays where it is.
CSelectCandidateWnd* CSelectCandidateWnd::Create(MWin* sheet)
{
    if (!g_select) return new CSelectCandidateWnd(sheet);
    if (sheet && g_select->GetParent() != sheet) {
        if (MWin* old = g_select->GetParent()) old->RemoveChild(g_select);
        sheet->AdoptChild(g_select, 0);
    }
    g_select->SetPosition(0, 0);
    return g_select;
}

CSelectCandidateWnd::CSelectCandidateWnd(MWin* sheet) : classEditFieldWin(sheet)
{
    SetName("SelectCandidateWnd");
    SetLayoutName("screens\\SelectCandidateWnd.kvpack");
    SetUsesLayout(1);
    g_select = this;
}

CSelectCandidateWnd::~CSelectCandidateWnd()
{
    if (m_selected) m_selected->Release();
    if (m_excluded) m_excluded->Release();
    // Cleared only if it still names this window, so a later one stays findable.
    if (g_select == this) g_select = nullptr;
}

void CSelectCandidateWnd::LoadLayout()
{
    // The rows' layout is acquired along with the window's own, ahead of the first refill that
    // builds rows from it.
    AcquireLayoutRecords(kRowLayout);
    classEditFieldWin::LoadLayout();
}

int32_t CSelectCandidateWnd::IsReady()
{
    // The rows are built from their layout when the list fills; a row layout the installation
    // does not hold gives rows without controls rather than a list that never opens.
    return classEditFieldWin::IsReady();
}

void CSelectCandidateWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    // Without layout records it stops before any control is made.
    if (!HasRecords()) return;
    // The names are given their indexes before the controls are created, since the later lookups
    // go by index.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    if (MWin* back = FindDescendant("Select_List_Back")) SetSize(back->GetWidth(), back->GetHeight());
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kList));
    if (m_list) m_list->SetStyle(m_list->GetStyle() & ~kListFlag);
    static const char* const keys[kList] = {"DeleteBtn", "EditBtn", "NewBtn", "NameBtn", "PartyBtn", "CustomBtn"};
    for (int32_t i = 0; i < kList; ++i) SetControlText(i, candidatesetup::Text(kTable, keys[i]));
    SetControlChecked(kSortName, 1);
    SetControlChecked(kSortParty, 0);
    SetControlChecked(kSortCustom, 0);
    // The placeholders are hidden but kept: MoveButtonRow reads the distance between them.
    if (MWin* left = FindDescendant("Select_Button_Left_Placeholder")) left->Hide(0);
    if (MWin* right = FindDescendant("Select_Button_Right_Placeholder")) right->Hide(0);
    classEditFieldWin::Initialize();
}

void CSelectCandidateWnd::MoveButtonRow(bool opponentSide)
{
    // The shift below is relative, so moving twice to the same side would push the buttons off
    // their place.
    if (opponentSide == m_buttonsOnOpponentSide) return;
    MWin* left = FindDescendant("Select_Button_Left_Placeholder");
    MWin* right = FindDescendant("Select_Button_Right_Placeholder");
    m_buttonsOnOpponentSide = opponentSide;
    if (!left || !right) return;
    // With placeholders at x 20 and 520 the buttons move by 500 to the opponent's side and by -500
    // on the way back.
    const int32_t dx = (right->GetX() - left->GetX()) * (opponentSide ? 1 : -1);
    const int32_t dy = (right->GetY() - left->GetY()) * (opponentSide ? 1 : -1);
    for (int32_t index : {kDelete, kEdit, kNew})
        if (MWin* button = GetControl(index))
            button->SetPosition(static_cast<int16_t>(button->GetX() + dx), static_cast<int16_t>(button->GetY() + dy));
}

// Modes outside 0-5 are ignored. Modes 2 and 3 choose a running mate and turn editing and creating
// off; 1 and 3 belong to the opponent's side; 4 and 5 leave the button row where it is. The list
// is not refilled here, so a changed mode affects the kept selection at the next Refresh.
void CSelectCandidateWnd::SetMode(int32_t mode)
{
    if (mode < 0 || mode > 5) return;
    const bool runningMate = mode == 2 || mode == 3;
    SetControlDisabled(kEdit, runningMate ? 1 : 0, 1);
    SetControlDisabled(kNew, runningMate ? 1 : 0, 1);
    if (mode <= 3) MoveButtonRow(mode == 1 || mode == 3);
    m_mode = mode;
}

// Parties 0, 1 and 2 become filter groups 3, 2 and 1, the numbers the rows carry; any other value
// is stored as 3 and gives 0. A null exclusion leaves an earlier one in force. A given one is
// removed from the present rows and also kept for the next Refresh.
void CSelectCandidateWnd::SetPartyFilter(int32_t party, classCandidateFromFile* excluded)
{
    m_party = party < 0 || party > 2 ? 3 : party;
    if (m_list) m_list->SetFilter(3 - m_party, 0);
    if (excluded) {
        excluded->AddRef();
        if (m_excluded) m_excluded->Release();
        m_excluded = excluded;
        if (m_list) {
            // Loops over a copy, because RemoveEntry changes the list's own container.
            for (CCustomListBoxEntry* entry : std::deque<CCustomListBoxEntry*>(m_list->GetEntries())) {
                auto* row = dynamic_cast<CSelectCandidateEntryWnd*>(entry);
                if (row && SameKey(row->GetCandidate(), excluded)) m_list->RemoveEntry(row);
            }
        }
    }
}

CSelectCandidateEntryWnd* CSelectCandidateWnd::GetSelectedRow() const
{
    return m_list ? dynamic_cast<CSelectCandidateEntryWnd*>(m_list->GetSelectedEntry()) : nullptr;
}

void CSelectCandidateWnd::SetSelected(classCandidateFromFile* candidate)
{
    // Taken before the old reference is dropped, so selecting the same candidate again cannot free
    // it.
    if (candidate) candidate->AddRef();
    if (m_selected) m_selected->Release();
    m_selected = candidate;
}

void CSelectCandidateWnd::Select(classCandidateFromFile* candidate)
{
    if (!m_list) return;
    if (!candidate) {
        m_list->SelectFirst();
        // The first row's candidate becomes the remembered one, which may be none.
        if (CSelectCandidateEntryWnd* row = GetSelectedRow()) SetSelected(row->GetCandidate());
        return;
    }
    // While choosing a running mate under a party filter, a candidate of another party is ignored
    // and the old selection stays.
    if ((m_mode == 2 || m_mode == 3) && m_party <= 2 && candidate->GetPoliticalParty() != m_party) return;
    // Remembered even if no row shows it now, so a later Refresh can still select it.
    SetSelected(candidate);
    for (CCustomListBoxEntry* entry : m_list->GetEntries()) {
        auto* row = dynamic_cast<CSelectCandidateEntryWnd*>(entry);
        if (row && SameKey(row->GetCandidate(), candidate)) {
            m_list->SelectEntry(row, 0);
            return;
        }
    }
}

// Tests a candidate against both setup blocks. Mode 1 wants a party other than the own side's.
// Mode 2 wants the own side's party and mode 3 the opponent's, without either presidential pick.
// With own party 0 and opponent party 1, mode 2 accepts party 0; if both sides had party 0 it
// would accept nobody. Other modes accept any candidate without reading the blocks.
bool CSelectCandidateWnd::IsAllowedForMode(const classCandidateFromFile* candidate) const
{
    if (!candidate) return false;
    if (m_mode < 1 || m_mode > 3) return true;
    const BlockCandidate own(0), opponent(1);
    const int32_t party = candidate->GetPoliticalParty();
    switch (m_mode) {
    case 1: return !SameKey(candidate, own.candidate) && party != own.party;
    case 2:
        return party == own.party && !SameKey(candidate, own.candidate) && !SameKey(candidate, opponent.candidate) &&
               party != opponent.party;
    default:
        return party == opponent.party && !SameKey(candidate, opponent.candidate) &&
               !SameKey(candidate, own.candidate) && party != own.party;
    }
}

void CSelectCandidateWnd::Refresh()
{
    if (!m_list) return;
    m_list->Clear();
    const bool online = IsOnline();
    classGame* game = GetGame();
    const bool inGame = game && game->IsCampaignRunning();
    // In a running online game with no exclusion given, the local player's present candidate is
    // left out: player 0 for the host, 1 for the guest.
    if (online && inGame && !m_excluded) {
        classWorld* world = GetWorld();
        classPlayer* player = world ? world->GetPlayer(game && game->IsHost() ? 0 : 1) : nullptr;
        if (classCandidate* own = player ? player->GetCandidate() : nullptr) {
            // This reference is released with the exclusion after the list is filled.
            own->AddRef();
            m_excluded = own;
        }
    }
    if (CCandidateFileList* candidates = CCandidateFileList::Get()) {
        auto [begin, end] = candidates->GetCandidateRange();
        for (auto it = begin; it != end; ++it) {
            classCandidateFromFile* candidate = *it;
            if (!candidate || SameKey(candidate, m_excluded)) continue;
            if (!candidatesetup::IsOffered(candidate)) continue;
            if (online && candidate->IsCustom()) continue;
            auto* row = new CSelectCandidateEntryWnd(m_list);
            // Must come before AddEntry, because it sets the group that the row is added under.
            row->SetCandidate(candidate);
            m_list->AddEntry(row, row->GetGroup(), 0);
        }
    }
    g_sortKey = 0;
    m_list->Sort(&CompareRows, m_sortFlag);
    m_list->SetFilter(m_party <= 2 ? 3 - m_party : 0, 0);
    m_list->Relayout();
    // An exclusion lasts for one refill; the next starts without it unless it is set again.
    if (m_excluded) {
        m_excluded->Release();
        m_excluded = nullptr;
    }
    CSelectCandidateEntryWnd* chosen = nullptr;
    // The earlier choice is kept only if the present mode still allows it; otherwise the first row
    // is selected.
    if (m_selected && IsAllowedForMode(m_selected)) {
        for (CCustomListBoxEntry* entry : m_list->GetEntries()) {
            auto* row = dynamic_cast<CSelectCandidateEntryWnd*>(entry);
            if (row && SameKey(row->GetCandidate(), m_selected)) chosen = row;
        }
    }
    if (chosen) {
        m_list->SelectEntry(chosen, 0);
        if (!chosen->IsLocked()) {
            m_list->ScrollToEntry(chosen);
            // Comes back as a Selected message, which sets the row buttons and tells the message
            // target. A locked row is selected without this notice.
            chosen->NotifySelected();
        }
    } else {
        m_list->SelectFirst();
    }
}

void CSelectCandidateWnd::SortBy(int32_t key)
{
    if (key < 0 || key > 2) return;
    m_sortKey = key;
    // The three checks act as one choice, so the buttons not chosen are cleared here.
    SetControlChecked(kSortName, key == 0);
    SetControlChecked(kSortParty, key == 1);
    SetControlChecked(kSortCustom, key == 2);
    g_sortKey = key;
    if (m_list) m_list->Sort(&CompareRows, m_sortFlag);
}

void CSelectCandidateWnd::OnShow()
{
    Refresh();
    // Online the refill lists no custom candidates, so choosing a row afterwards cannot turn
    // delete or edit back on.
    if (IsOnline())
        for (int32_t index : {kDelete, kNew, kEdit}) SetControlDisabled(index, 1, 1);
}

// Delete and edit are open only for an unlocked custom candidate outside the running-mate modes; a
// null row turns both off. The button for a new candidate is not touched.
void CSelectCandidateWnd::EnableRowButtons(const CSelectCandidateEntryWnd* row)
{
    const bool editable = row && !row->IsLocked() && row->IsCustom() && m_mode != 2 && m_mode != 3;
    SetControlDisabled(kDelete, editable ? 0 : 1, 1);
    SetControlDisabled(kEdit, editable ? 0 : 1, 1);
}

// Returns false, with nothing deleted, for an empty or unknown key or a candidate that is not
// custom. FindCandidate hands over a reference, which each way out from there has to release.
bool CSelectCandidateWnd::DeleteCustomCandidate(const std::string& key)
{
    CCandidateFileList* list = CCandidateFileList::Get();
    classCandidateFromFile* candidate = list && !key.empty() ? list->FindCandidate(key.c_str()) : nullptr;
    if (!candidate) return false;
    if (!candidate->IsCustom()) {   // only a custom candidate's files are ever the player's
        candidate->Release();
        return false;
    }
    // Runs while the candidate is still whole and listed, because the hook is given the object
    // itself.
    if (auto* forget = GetCandidateSetupLink().forgetAppearance) forget(candidate);
    ForgetCandidateConfigFile(candidate->GetConfig().c_str());
    const std::string appearance = [&]() -> std::string {
        // A null answer becomes an empty path, which the loop below skips.
        const char* path = FindCandidateDataFile(candidate->GetConfig().c_str());
        return path ? path : "";
    }();
    // The paths are copied into strings first, so they do not depend on the candidate. A file that
    // cannot be deleted is logged and left; the others are still tried and the candidate leaves
    // the list anyway.
    for (const std::string& path : {std::string(candidate->GetSourceFile()), appearance, candidate->GetImagePath()}) {
        if (!path.empty() && !candidatesetup::DeleteUserFile(path.c_str()))
            EchoDebugMessage("SelectCandidateWnd: kept %s (not a file of the user folder)", path.c_str());
    }
    list->Remove(candidate);
    candidate->Release();
    return true;
}

void CSelectCandidateWnd::DeleteSelected()
{
    CSelectCandidateEntryWnd* row = GetSelectedRow();
    // The row stays when nothing was deleted. Its reference keeps the candidate alive through the
    // call, so the row is removed only afterwards.
    if (!row || !row->GetCandidate() || !DeleteCustomCandidate(row->GetCandidate()->GetKey())) return;
    m_list->RemoveEntry(row);
    SetSelected(nullptr);
    m_list->SelectFirst();
}

// Answers 1 for the codes it takes and 0 for others, which are not passed on to the base class.
int32_t CSelectCandidateWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    MWin* setup = GetMessageTarget();
    switch (code) {
    case CustomListMsg::Selected: {
        auto* row = dynamic_cast<CSelectCandidateEntryWnd*>(reinterpret_cast<CCustomListBoxEntry*>(second));
        // Rows of another list are ignored.
        if (!row || row->GetOwner() != m_list) return 1;
        if (row->IsLocked() || !row->GetCandidate()) {
            // A locked row closes the buttons but leaves the remembered candidate as it was, and
            // the message target hears nothing.
            EnableRowButtons(nullptr);
            return 1;
        }
        SetSelected(row->GetCandidate());
        EnableRowButtons(row);
        // The message carries 1 for a custom candidate and a bare pointer; no reference is added
        // for the receiver.
        if (setup)
            MWin::SendMessage(setup, MWinMsg::Word(kCandidateChosen, GetId()), row->IsCustom() ? 1 : 0,
                              reinterpret_cast<LPARAM>(row->GetCandidate()));
        return 1;
    }
    case kButtonPressed: {
        CSelectCandidateEntryWnd* row = GetSelectedRow();
        switch (index) {
        case kDelete:
            if (!row || row->IsLocked()) return 1;
            // Nothing is deleted yet: the Yes answer arrives later as its own message. For a
            // candidate that is not custom the box only explains and offers OK.
            if (CMessageBox* box = FindMessageBox()) {
                if (row->IsCustom())
                    box->Ask(this, candidatesetup::Text(kTable, "AreYouSure"), candidatesetup::Text(kTable, "Delete"),
                             CMessageBox::kYesNo, 2, kDeleteYes, kDeleteNo);
                else
                    box->Ask(this, candidatesetup::Text(kTable, "CantDeleteCore"),
                             candidatesetup::Text("Errors", "DeleteError"), CMessageBox::kOk, 1, 0, 0);
            }
            return 1;
        case kEdit:
            if (row && !row->IsLocked() && setup)
                MWin::SendMessage(setup, MWinMsg::Word(kEditCandidate, GetId()), row->IsCustom() ? 1 : 0,
                                  reinterpret_cast<LPARAM>(row->GetCandidate()));
            return 1;
        case kNew:
            if (setup) MWin::SendMessage(setup, MWinMsg::Word(kNewCandidate, GetId()), 0, 0);
            return 1;
        case kSortName:
        case kSortParty:
        // The sort buttons follow one another in the enum, so the difference is the key: 0 name, 1
        // party, 2 custom first.
        case kSortCustom: SortBy(index - kSortName); return 1;
        default: return 1;
        }
    }
    case CMessageBox::kAnswerYes:
        // The number is compared so that a Yes to a different question deletes nothing.
        if (static_cast<int32_t>(first) == kDeleteYes) DeleteSelected();
        return 1;
    case 0x8004:
    case 0x8006:
    case 0x800A: return 1;
    default: return 0;
    }
}
