// The ladder panel of the candidate set-up.
#include "game/screens/CLadderSetupWnd.h"

#include <charconv>
#include <cstdio>
#include <string_view>
#include <strings.h>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/Utf8Cut.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CSelectCandidateEntryWnd.h"
#include "game/screens/CSelectCandidateWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/LadderProfile.h"
#include "game/shell/Preferences.h"
#include "platform/win32/Profile.h"

namespace ladder {

std::string ProfileSection(const std::string& candidateName) { return LadderProfileSection(candidateName); }

bool IsProfileName(const std::string& candidateName) { return IsLadderProfileName(candidateName); }

// Progress counts down: kPlaces is the first challenger and 0 a finished run. Reading can also
// write, since a missing or unusable value is replaced in the file by kPlaces. Without the users
// file, or for a name that cannot be a profile, kPlaces is returned and nothing is written.
int32_t ReadProgress(const std::string& candidateName)
{
    PrefsFile* users = GetCampaignUsersFile();
    if (!users || !IsProfileName(candidateName)) return kPlaces;
    const std::string section = ProfileSection(candidateName);
    // The text itself, straight from the file: a number read leniently would take "abc" for 0,
    // a finished run. Every write goes to the file at once, so the file is the value.
    char raw[64] = {};
    GetPrivateProfileStringA(section.c_str(), "CurOpponentIndex", "", raw, sizeof raw, users->GetPath().c_str());
    // Blanks around the number are trimmed because from_chars accepts no leading space and the
    // check below allows no trailing characters: " 4 " reads as 4.
    std::string_view text(raw);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    int32_t stored = -1;
    if (text.empty()) {
        // One past the valid range, so an absent value takes the same path as a bad one and gets a
        // fresh start written.
        stored = kPlaces + 1;   // no profile yet
    } else {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stored);
        // The whole text must be the number: "4x" parses as 4 but stops before the end, so it is
        // refused.
        if (error != std::errc() || end != text.data() + text.size()) stored = -1;
    }
    if (stored >= 0 && stored <= kPlaces) return stored;
    // No profile yet (7) or a value no run can have: the run starts at the first challenger.
    users->WriteInt(section.c_str(), "CurOpponentIndex", kPlaces);
    return kPlaces;
}

// Places outside 0..kPlaces are dropped without a word, which keeps the file to values that
// ReadProgress accepts.
void WriteProgress(const std::string& candidateName, int32_t place)
{
    PrefsFile* users = GetCampaignUsersFile();
    if (!users || !IsProfileName(candidateName) || place < 0 || place > kPlaces) return;
    users->WriteInt(ProfileSection(candidateName).c_str(), "CurOpponentIndex", place);
}

// The section is picked by the candidate's own party: party 1 at place 6 reads "DemSlot6", and
// every other party reads the "Rep" sections. Place 0, the finished run, has no slot and gives an
// empty name, which RefreshLadder relies on.
std::string SlotName(int32_t candidateParty, int32_t place)
{
    PrefsFile* file = GetLadderSettingsFile();
    if (!file || place < 1 || place > kPlaces) return {};
    char section[32];
    std::snprintf(section, sizeof section, "%sSlot%d", candidateParty == 1 ? "Dem" : "Rep", place);
    return Utf8Prefix(std::string(file->ReadString(section, "Candidate", "")), kMaxNameLength);
}

}   // namespace ladder

namespace {

constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kListFlag = 4;

// The one panel that Create reuses; set by the constructor, cleared by the destructor, and not an
// owning pointer.
CLadderSetupWnd* g_panel = nullptr;
int32_t g_sortKey = 0;   // the list's comparison takes no context

const char* Text(const char* table, const char* key) { return candidatesetup::Text(table, key); }

int32_t CompareRows(CCustomListBoxEntry* a, CCustomListBoxEntry* b)
{
    return CSelectCandidateEntryWnd::Compare(dynamic_cast<CSelectCandidateEntryWnd*>(a),
                                             dynamic_cast<CSelectCandidateEntryWnd*>(b), g_sortKey);
}

// A list entry by name, with a reference; null for an empty name or no list.
classCandidateFromFile* FindEntry(const std::string& name)
{
    CCandidateFileList* list = CCandidateFileList::Get();
    return list && !name.empty() ? list->FindCandidate(name.c_str()) : nullptr;
}

// Matches by key without regard to case, so two separate objects for the same candidate count as
// equal. A null on either side never matches.
bool SameKey(const classCandidateFromFile* a, const classCandidateFromFile* b)
{
    return a && b && strcasecmp(a->GetKey().c_str(), b->GetKey().c_str()) == 0;
}

void Tint(MWin* control, int32_t party)
{
    if (!control) return;
    control->SetColorEnabled(1);
    control->SetColorARGB(candidatesetup::PartyTint(party));
}

std::string FullName(const classCandidateFromFile* candidate)
{
    return candidate->GetFirstName() + " " + candidate->GetLastName();
}

}   // namespace

// The order must follow the Control enum, because SetupControls binds by index. The six places
// must stay consecutive and the two sort buttons adjacent, since other methods reach them by
// adding to or subtracting from the first one.
const char* const CLadderSetupWnd::kControlNames[kControlCount] = {
    "ReadyBtn",         "Back",              "CandidateListBoxBack", "CanEditBtn",       "CanNewBtn",
    "SortNameBtn",      "SortPartyBtn",      "ProgressTitle",        "ChallangerName",   "ChallangerPictureFrame",
    "WhiteDot2",        "WhiteLine",         "LadderPlaceTitle",     "ChallangerPlace1", "ChallangerPlace2",
    "ChallangerPlace3", "ChallangerPlace4",  "ChallangerPlace5",     "ChallangerPlace6", "RefreshBtn",
    "DeleteBtn",        "FromTitle",         "ManagerNameTitle",     "ManagerNameValue", "Select_List_Back"};

CLadderSetupWnd* FindLadderSetupWnd() { return g_panel; }

// Gives back the existing panel when there is one, moved to the new sheet if its parent differs; a
// null sheet leaves it under its present parent. The constructor records a new panel in g_panel,
// so nothing more is needed here.
CLadderSetupWnd* CLadderSetupWnd::Create(MWin* sheet)
{
    if (!g_panel) return new CLadderSetupWnd(sheet);
    if (sheet && g_panel->GetParent() != sheet) {
        // The old parent lets go first, so that the panel is not a child of two windows.
        if (MWin* old = g_panel->GetParent()) old->RemoveChild(g_panel);
        sheet->AdoptChild(g_panel, 0);
    }
    g_panel->SetPosition(0, 0);
    return g_panel;
}

CLadderSetupWnd::CLadderSetupWnd(MWin* sheet) : classEditFieldWin(sheet)
{
    SetName("LadderSetupWnd");
    SetLayoutName(kLayout);
    SetUsesLayout(1);
    g_panel = this;
}

CLadderSetupWnd::~CLadderSetupWnd()
{
    if (m_current) m_current->Release();
    // Cleared only if this panel is still the recorded one; a panel built later would have taken
    // the pointer over.
    if (g_panel == this) g_panel = nullptr;
}

// The records of the rows' layout are acquired before the panel's own, ahead of the rows that
// RebuildList makes.
void CLadderSetupWnd::LoadLayout()
{
    AcquireLayoutRecords("screens\\SelectCandidateEntryWnd.kvpack");
    classEditFieldWin::LoadLayout();
}

// Loads the layout only if it has not been loaded, binds the controls, and then lets the base
// class finish. Without records it stops before either step, so no control is touched.
void CLadderSetupWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;
    SetupControls();
    classEditFieldWin::Initialize();
}

void CLadderSetupWnd::SetupControls()
{
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    // The panel is as large as its list background, not the sheet it sits on.
    if (MWin* back = GetControl(kListBack)) SetSize(back->GetWidth(), back->GetHeight());
    // Ready and Back are the candidate set-up's own buttons; the panel's copies would do nothing.
    SetControlVisible(kReady, 1, 0);
    SetControlVisible(kBack, 1, 0);
    SetTexts();
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kList));
    // Clears this one style bit and keeps the others.
    if (m_list) m_list->SetStyle(m_list->GetStyle() & ~kListFlag);
    m_sortKey = 0;
    SetControlChecked(kSortName, 1);
    SetControlChecked(kSortParty, 0);
    // The picture and the place markers only display; with click-through on they do not take the
    // mouse.
    if (MWin* picture = GetControl(kChallengerPicture)) picture->SetClickThrough(1);
    for (int32_t index = kPlace1; index <= kPlace6; ++index)
        if (MWin* marker = GetControl(index)) marker->SetClickThrough(1);
    if (PrefsFile* prefs = GetPreferences()) m_playerName = prefs->ReadString("SetupOptions", "PlayerName", "");
    SetEntryText(kManagerValue, m_playerName.c_str(), static_cast<int32_t>(ladder::kMaxNameLength - 1));
}

void CLadderSetupWnd::SetTexts()
{
    static const struct {
        int32_t index;
        const char* table;
        const char* key;
    } texts[] = {
        {kReady, "CandidateSetupWnd", "ReadyBtn"},      {kBack, "CandidateSetupWnd", "BackBtn"},
        {kEdit, "CandidateSetupWnd", "EditBtn"},        {kNew, "CandidateSetupWnd", "NewBtn"},
        {kSortName, "CandidateSetupWnd", "SortByNameBtn"}, {kSortParty, "CandidateSetupWnd", "SortByPartyBtn"},
        {kProgressTitle, kTable, "OpponentInfo"},       {kReset, kTable, "RefreshBtn"},
        {kDelete, "CandidateSetupWnd", "DeleteBtn"},    {kFromTitle, "CandidateSetupWnd", "From"},
        {kManagerTitle, kTable, "ManagerName"},
    };
    for (const auto& text : texts) SetControlText(text.index, Text(text.table, text.key));
}

// The manager's name is read again at each showing, so a change made in the preferences since the
// set-up appears. Without preferences the name held so far stays.
void CLadderSetupWnd::Show()
{
    classEditFieldWin::Show();
    if (PrefsFile* prefs = GetPreferences()) m_playerName = prefs->ReadString("SetupOptions", "PlayerName", "");
    // Cut at a character boundary, so a long name does not end in half a UTF-8 sequence.
    CutUtf8(m_playerName, ladder::kMaxNameLength - 1);
    SetEntryText(kManagerValue, m_playerName.c_str(), static_cast<int32_t>(ladder::kMaxNameLength - 1));
    if (classGame* game = GetGame()) game->SetCampaignRunning(0);
}

// The list comes first because RefreshLadder falls back on the selected row when no candidate is
// current.
void CLadderSetupWnd::OnShow()
{
    RebuildList();
    RefreshLadder();
}

CSelectCandidateEntryWnd* CLadderSetupWnd::GetSelectedRow() const
{
    return m_list ? dynamic_cast<CSelectCandidateEntryWnd*>(m_list->GetSelectedEntry()) : nullptr;
}

// Holds one reference to the current candidate and moves the list's selection to the row with the
// same key. With no such row the selection stays, and a null candidate only drops the reference.
void CLadderSetupWnd::SetCurrentCandidate(classCandidateFromFile* candidate)
{
    if (candidate == m_current) return;
    // The new reference is taken before the old one is given up, so the new candidate stays alive
    // even if the old one was what kept it.
    if (candidate) candidate->AddRef();
    if (m_current) m_current->Release();
    m_current = candidate;
    if (!m_list || !candidate) return;
    for (CCustomListBoxEntry* entry : m_list->GetEntries()) {
        auto* row = dynamic_cast<CSelectCandidateEntryWnd*>(entry);
        if (row && SameKey(row->GetCandidate(), candidate)) {
            m_list->SelectEntry(row, 0);
            return;
        }
    }
}

// The caller must release the result. The current candidate goes before the selected row, and the
// two can differ: selecting a locked row does not change the current candidate, so the ladder
// still shows the earlier one. Null when neither exists or the list has no entry of that key.
classCandidateFromFile* CLadderSetupWnd::GetSelectedCandidate()
{
    // The current candidate may be the set-up's copy: the list's own entry is looked up by name.
    const classCandidateFromFile* from = m_current;
    if (!from)
        if (CSelectCandidateEntryWnd* row = GetSelectedRow()) from = row->GetCandidate();
    return from ? FindEntry(from->GetKey()) : nullptr;
}

classCandidateFromFile* CLadderSetupWnd::GetSlotCandidate(int32_t place)
{
    classCandidateFromFile* candidate = GetSelectedCandidate();
    if (!candidate) return nullptr;
    // The name is a copy, so the candidate can be released before the slot's entry is looked up.
    // That entry carries its own reference for the caller to release.
    const std::string name = ladder::SlotName(candidate->GetPoliticalParty(), place);
    candidate->Release();
    return FindEntry(name);
}

void CLadderSetupWnd::SelectLadderScenario()
{
    classWorld* world = GetWorld();
    if (!world) return;
    ScenarioList list;
    LoadScenarioList(&list);
    CScenario* chosen = nullptr;
    // The loop runs to the end, so the last scenario of that name wins if there are several.
    for (CScenario* scenario : list)
        if (scenario->scenarioName == kLadderScenario) chosen = scenario;
    if (chosen)
        world->SetScenario(chosen);   // the world keeps its own reference
    else
        EchoDebugMessage("LadderSetupWnd: no scenario \"%s\"; the current one stays", kLadderScenario);
    // The list is released only after the chosen scenario has been handed over, since chosen
    // points into it.
    ReleaseScenarioList(&list);
}

// Refills the list from the candidate files: clear, add, sort, filter, lay out, then select. Rows
// are new objects each time, so the earlier choice is found again by key and not by pointer.
// Sorting goes back to the name on each rebuild.
void CLadderSetupWnd::RebuildList()
{
    if (!m_list) return;
    // The scenario is set once per opening: StoreAndHide raises the flag again, while rebuilds in
    // between, such as after a deletion, leave the scenario alone.
    if (m_rebuild) {
        SelectLadderScenario();
        m_rebuild = false;
    }
    m_list->Clear();
    if (CCandidateFileList* candidates = CCandidateFileList::Get()) {
        auto [begin, end] = candidates->GetCandidateRange();
        for (auto it = begin; it != end; ++it) {
            if (!*it || !candidatesetup::IsOffered(*it)) continue;
            auto* row = new CSelectCandidateEntryWnd(m_list);
            // The candidate is set before the row is added, because the group that AddEntry
            // receives is asked of the row.
            row->SetCandidate(*it);
            m_list->AddEntry(row, row->GetGroup(), 0);
        }
    }
    m_sortKey = 0;
    SetControlChecked(kSortName, 1);
    SetControlChecked(kSortParty, 0);
    // CompareRows reads this global, so it must be set before Sort is called.
    g_sortKey = 0;
    m_list->Sort(&CompareRows, m_sortFlag);
    // The filter is passed reversed: a party filter of 1 goes to the list as 2.
    m_list->SetFilter(3 - m_partyFilter, 0);
    m_list->Relayout();
    CSelectCandidateEntryWnd* chosen = nullptr;
    if (m_current) {
        for (CCustomListBoxEntry* entry : m_list->GetEntries()) {
            auto* row = dynamic_cast<CSelectCandidateEntryWnd*>(entry);
            if (row && SameKey(row->GetCandidate(), m_current)) chosen = row;
        }
    }
    if (chosen) {
        m_list->SelectEntry(chosen, 0);
        m_list->ScrollToEntry(chosen);
    } else {
        // With no current candidate, or none of its key among the rows, the first row is selected.
        m_list->SelectFirst();
    }
    // Taken from the list's actual selection, so an empty list disables both buttons.
    EnableRowButtons(GetSelectedRow());
}

// Shows the candidate's next challenger and the progress. Without a candidate the panel stays as
// it was. The progress is read from the file each time and m_ladderIndex is only the copy last
// shown.
void CLadderSetupWnd::RefreshLadder()
{
    classCandidateFromFile* candidate = GetSelectedCandidate();
    if (!candidate) return;
    m_ladderIndex = ladder::ReadProgress(candidate->GetKey());
    // At place 0 the slot's name is empty and no challenger is found, which is how a finished run
    // gets to the branch below.
    const std::string name = ladder::SlotName(candidate->GetPoliticalParty(), m_ladderIndex);
    if (classCandidateFromFile* challenger = FindEntry(name)) {
        SetControlImage(kChallengerPicture, challenger->GetImagePath().c_str(), 0);
        SetControlText(kChallengerName, FullName(challenger).c_str());
        Tint(GetControl(kWhiteDot), challenger->GetPoliticalParty());
        Tint(GetControl(kWhiteLine), challenger->GetPoliticalParty());
        challenger->Release();
    } else if (m_ladderIndex == 0) {
        // A finished run shows the candidate in the challenger's frame, with the completion text
        // in place of a name.
        SetControlImage(kChallengerPicture, candidate->GetImagePath().c_str(), 0);
        SetControlText(kChallengerName, Text(kTable, "CampaignComplete"));
        Tint(GetControl(kWhiteDot), candidate->GetPoliticalParty());
        Tint(GetControl(kWhiteLine), candidate->GetPoliticalParty());
    }
    // A place without a challenger before the end keeps what the challenger controls showed.
    for (int32_t place = 1; place <= ladder::kPlaces; ++place)
        SetControlChecked(kPlace1 + place - 1, place > m_ladderIndex ? 1 : 0);
    // The index counts places still to beat, so the text shows the difference: at index 4 it ends
    // in "2/6", and the markers of places 5 and 6 are checked.
    char progress[160];
    std::snprintf(progress, sizeof progress, "%s %d/%d", Text(kTable, "CampaignProgress"),
                  ladder::kPlaces - m_ladderIndex, ladder::kPlaces);
    SetControlText(kPlaceTitle, progress);
    candidate->Release();
}

// The typed name is taken and saved only while the panel is visible; when it is hidden already,
// the field is not read and the preferences are not written. Either way the next rebuild sets the
// ladder scenario again.
void CLadderSetupWnd::StoreAndHide()
{
    if (!IsHiddenInTree()) {
        if (const char* typed = GetEntryText(kManagerValue)) m_playerName = typed;
        CutUtf8(m_playerName, ladder::kMaxNameLength - 1);
        if (PrefsFile* prefs = GetPreferences()) prefs->WriteString("SetupOptions", "PlayerName", m_playerName.c_str());
    }
    m_rebuild = true;
    Hide(0);
}

// Confirms the choice: starts from the set-up window's block, puts the ladder candidate over it,
// hands it to the game and closes the panel. Without a candidate nothing happens and the panel
// stays open.
void CLadderSetupWnd::Done()
{
    classCandidateFromFile* candidate = GetSelectedCandidate();
    if (!candidate) return;
    CandidateSetupBlock block;
    uint8_t bytes[CandidateSetupBlock::kSize] = {};
    CCandidateSetupWnd* setup = FindCandidateSetupWnd();
    // If the set-up window is absent or gives no data, the block keeps its defaults, and the
    // fields below are filled in all the same.
    if (setup && setup->GetCandidateData(bytes, true)) block.Read(bytes);
    if (block.playerName.empty()) block.playerName = m_playerName;
    block.candidateName = Utf8Prefix(candidate->GetKey(), ladder::kMaxNameLength - 1);
    block.party = candidate->GetPoliticalParty();
    block.partyName = candidatesetup::PartyName(block.party);
    if (setup) setup->ShowBlockCandidate(block);
    if (classGame* game = GetGame()) {
        // The game receives the block before the popup is opened, so the popup comes up with this
        // candidate already set.
        game->SetCandidateInfo(block);
        game->OpenPopup3();
    }
    candidate->Release();
    StoreAndHide();
}

// Only asks. The answer arrives later in HandleEvent with kResetYes, and ResetCampaign does the
// work; without a message box nothing is asked or reset.
void CLadderSetupWnd::AskResetCampaign()
{
    if (CMessageBox* box = FindMessageBox())
        box->Ask(this, Text("Errors", "ResetCampaign"), Text("Errors", "AreYouSure"), CMessageBox::kYesNo, 2,
                 kResetYes, kResetNo);
}

// Works on the selected row, not on the current candidate. A custom candidate gets a yes-or-no
// question, a core one only a notice whose answer codes are 0.
void CLadderSetupWnd::AskDelete()
{
    CSelectCandidateEntryWnd* row = GetSelectedRow();
    CMessageBox* box = FindMessageBox();
    if (!row || !row->GetCandidate() || !box) return;
    if (row->IsCustom())
        box->Ask(this, Text("SelectCandidateWnd", "AreYouSure"), Text("SelectCandidateWnd", "Delete"),
                 CMessageBox::kYesNo, 2, kDeleteYes, kDeleteNo);
    else
        box->Ask(this, Text("SelectCandidateWnd", "CantDeleteCore"), Text("Errors", "DeleteError"), CMessageBox::kOk, 1,
                 0, 0);
}

void CLadderSetupWnd::ResetCampaign()
{
    classCandidateFromFile* candidate = GetSelectedCandidate();
    if (!candidate) {
        const CSelectCandidateEntryWnd* row = GetSelectedRow();
        // The id is for the log alone: the current candidate's, else the selected row's, else -1.
        const int32_t key = m_current ? m_current->GetId() : row ? row->GetEntryId() : -1;
        EchoDebugMessage("Candidate %d not found.", key);
        return;
    }
    // Writing the full count of places puts the run back at the first challenger; the rerun of
    // OnShow then reads it back and redraws the ladder.
    ladder::WriteProgress(candidate->GetKey(), ladder::kPlaces);
    candidate->Release();
    SetControlDisabled(kEdit, 1, 1);
    SetControlDisabled(kDelete, 1, 1);
    RerunOnShow();
}

void CLadderSetupWnd::DeleteSelected()
{
    CSelectCandidateEntryWnd* row = GetSelectedRow();
    // Checked again here because the question was answered later than it was asked, and the
    // selection may have changed meanwhile.
    if (!row || !row->GetCandidate() || !row->IsCustom()) return;
    // A copy of the key, since it is still needed after the deletion, when the row's candidate may
    // be gone.
    const std::string key = row->GetCandidate()->GetKey();
    if (!CSelectCandidateWnd::DeleteCustomCandidate(key)) return;
    // The held reference is dropped when the deleted candidate was the current one; the rebuild
    // then finds no match and selects the first row.
    if (m_current && strcasecmp(m_current->GetKey().c_str(), key.c_str()) == 0) {
        m_current->Release();
        m_current = nullptr;
    }
    RebuildList();
    RefreshLadder();
}

// Key 0 sorts by name and 1 by party. The two buttons are set as a pair so that exactly one is
// checked, and the global key is updated before the sort that reads it.
void CLadderSetupWnd::SortBy(int32_t key)
{
    if (key < 0 || key > 1) return;
    m_sortKey = key;
    SetControlChecked(kSortName, key == 0);
    SetControlChecked(kSortParty, key == 1);
    g_sortKey = key;
    if (m_list) m_list->Sort(&CompareRows, m_sortFlag);
}

// Only an unlocked custom candidate can be edited or deleted through these buttons; no row counts
// as not editable.
void CLadderSetupWnd::EnableRowButtons(const CSelectCandidateEntryWnd* row)
{
    const bool editable = row && !row->IsLocked() && row->IsCustom();
    SetControlDisabled(kEdit, editable ? 0 : 1, 1);
    SetControlDisabled(kDelete, editable ? 0 : 1, 1);
}

// Tells the message target which candidate is meant and whether it is custom. No reference is
// added for the receiver, and without a target the message is dropped.
void CLadderSetupWnd::Notify(uint32_t code, int32_t custom, classCandidateFromFile* candidate)
{
    if (MWin* target = GetMessageTarget())
        MWin::SendMessage(target, MWinMsg::Word(code, GetId()), custom, reinterpret_cast<LPARAM>(candidate));
}

// The buttons are updated even for a locked row. For a playable one the current candidate is set
// before the ladder is refreshed, because GetSelectedCandidate looks there first.
void CLadderSetupWnd::OnRowSelected(CSelectCandidateEntryWnd* row)
{
    EnableRowButtons(row);
    // A locked candidate is shown but never played: its row does not become the candidate.
    if (!row || row->IsLocked() || !row->GetCandidate()) return;
    SetCurrentCandidate(row->GetCandidate());
    Notify(CSelectCandidateWnd::kCandidateChosen, row->IsCustom() ? 1 : 0, row->GetCandidate());
    RefreshLadder();
}

// The low 16 bits of the code word are the control's index and CodeOf gives the event. Only a
// button press leaves the first switch and goes on to the second, where the index decides; the
// other events are answered at once.
int32_t CLadderSetupWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (code) {
    case kButtonPressed: break;
    case CustomListMsg::Selected: {
        // The pointer travels as a list entry, so it is turned back into that type first and only
        // then checked for being a candidate row. Rows of another list are ignored.
        auto* row = dynamic_cast<CSelectCandidateEntryWnd*>(reinterpret_cast<CCustomListBoxEntry*>(second));
        if (row && row->GetOwner() == m_list) OnRowSelected(row);
        return 1;
    }
    case CMessageBox::kAnswerYes:
        // Only the two questions act; the notice about a core candidate answers nothing.
        if (static_cast<int32_t>(first) == kDeleteYes)
            DeleteSelected();
        else if (static_cast<int32_t>(first) == kResetYes)
            ResetCampaign();
        return 1;
    case 0x8016: return 1;
    default: return 0;
    }
    CSelectCandidateEntryWnd* row = GetSelectedRow();
    switch (index) {
    case kEdit:
        // A missing or locked row sends no edit request, yet the press still counts as handled.
        if (row && !row->IsLocked() && row->GetCandidate())
            Notify(CSelectCandidateWnd::kEditCandidate, row->IsCustom() ? 1 : 0, row->GetCandidate());
        return 1;
    case kNew: Notify(CSelectCandidateWnd::kNewCandidate, 0, nullptr); return 1;
    case kSortName:
    // The distance from the first sort button is the sort key: 0 for name, 1 for party.
    case kSortParty: SortBy(index - kSortName); return 1;
    case kReset: AskResetCampaign(); return 1;
    case kDelete: AskDelete(); return 1;
    default: return 0;
    }
}
