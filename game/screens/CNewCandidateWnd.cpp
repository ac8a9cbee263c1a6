// The new-candidate page. The candidate may come from a file edited by hand, so every value is
// brought into range before it is shown or counted; typed names become the file name only
// through the safe-file-name rule, inside the candidates folder.
#include "game/screens/CNewCandidateWnd.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/Utf8Cut.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CandidatePackage.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CNewCandidateStatEntry.h"
#include "game/screens/CNewCoreCandidateStatEntry.h"
#include "game/screens/CNewIssueListWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/screens/SetupSceneLink.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBXShell.h"

namespace {

constexpr const char* kTable = "NewCandidateWnd";
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kFocusGained = 0x8030;
constexpr uint32_t kFocusLost = 0x8031;
constexpr uint32_t kComboChanged = 0x8045;
constexpr uint32_t kRowSelected = 0x8405;
constexpr uint32_t kListFlag = 4;
constexpr int32_t kMaximum = 10;

// The one page. The constructor sets it, the destructor clears it, and Create hands it out again
// instead of building a second.
CNewCandidateWnd* g_page = nullptr;

const char* Text(const char* key) { return candidatesetup::Text(kTable, key); }

int32_t Clamp(int32_t value) { return value < 0 ? 0 : value > kMaximum ? kMaximum : value; }

// The traits a player buys: the map's trait list without its scale modifiers.
template <class Visit>
void ForEachBudgetTrait(Visit visit)
{
    classWorld* world = GetWorld();
    CStateMap* map = world ? world->GetStateMap() : nullptr;
    // Without a world or a map the loop does not run, so callers simply get no traits.
    for (int32_t i = 0; map && i < map->GetTraitCount(); ++i) {
        const CIssue* trait = map->GetTraitAt(i);
        if (trait && trait->IsTrait() && !trait->IsScaleModifier()) visit(trait);
    }
}

std::string MapName()
{
    classWorld* world = GetWorld();
    return world ? world->GetMapName() : std::string();
}

// 0 also stands for "no world"; callers use it to skip the home state check or to reject a home
// choice.
int32_t StateCount()
{
    classWorld* world = GetWorld();
    return world ? world->GetStateCount() : 0;
}

// Takes a key of the "Errors" table, not the words themselves. The box has no owner here, so its
// answer goes to the box's parent with two zeros. Without a box nothing is shown.
void ShowRefusal(const char* text)
{
    if (CMessageBox* box = FindMessageBox())
        box->Ask(nullptr, candidatesetup::Text("Errors", text), candidatesetup::Text("Errors", "InvalidName"),
                 CMessageBox::kOk, 1, 0, 0);
}

// The installed hook comes first and does the whole job. Only without one is the look built from
// the candidate's config file and given to the scene, and that config may be null.
void ReloadAppearance(classCandidateFromFile* candidate)
{
    const CandidateSetupLink& link = GetCandidateSetupLink();
    if (link.loadAppearance) {
        link.loadAppearance(candidate);
        return;
    }
    const SetupSceneLink& scene = GetSetupSceneLink();
    if (!scene.setCandidate || !candidate) return;
    // The scene keeps a reference of its own.
    CCandidateConfig* config = GetCandidateConfigFromFile(candidate->GetConfig().c_str());
    scene.setCandidate(config);
    if (config) config->Release();
}

}   // namespace

// The setup window reaches this page through these hooks. Each one casts the window it is given,
// so a null or another kind of window is ignored. Create runs this on every call, which just
// stores the same functions again.
void CNewCandidateWnd::InstallSetupLink()
{
    CandidateSetupLink& link = GetCandidateSetupLink();
    link.newPageSetParty = [](MWin* page, int32_t party) {
        if (auto* p = dynamic_cast<CNewCandidateWnd*>(page)) p->SetPartyRestriction(party);
    };
    // Ready learns the reason here and shows its own box (one box, one error sound).
    link.newPageNameRefusal = [](MWin* page) -> const char* {
        auto* p = dynamic_cast<CNewCandidateWnd*>(page);
        return p ? p->NameRefusal() : nullptr;
    };
    link.newPageWriteCandidate = [](MWin* page, classCandidateFromFile* candidate) {
        if (auto* p = dynamic_cast<CNewCandidateWnd*>(page)) p->WriteCandidateFile(candidate);
    };
}

// Initialize gives control i the name at place i, and events come back with that index, so the
// order must follow the control enum.
const char* const CNewCandidateWnd::kControlNames[kControlCount] = {
    "New_Name_Bullit_Title", "New_Party_Bullit_Title", "New_Home_Bullit_Title", "New_Appearance_Bullit_Title",
    "New_Stats_Bullit_Title", "New_Stats_Info_Bullit_Title", "New_Name_Title", "New_Name_First_Title",
    "New_Name_Last_Title", "New_Party_Title", "New_Home_Title", "New_Appearance_Title", "New_Sex_Title",
    "New_Sex_Male_Title", "New_Sex_Female_Title", "New_Stats_Title", "New_Stats_Points_Title",
    "New_Name_First_Value", "New_Name_Last_Value", "New_Stats_Info_Title", "New_Stats_Points_Value",
    "New_Stats_Info_Value", "New_Sex_Male_Checkbox", "New_Sex_Female_Checkbox", "New_Custom_Button",
    "New_Points_Reset", "New_Party_Dropdown_Value_Back", "New_Home_Dropdown_Back", "New_Stats_List_Back",
    "Candidate_Reset_All_Button", "New_Core_Stat_Container_1"};

CNewCandidateWnd* FindNewCandidateWnd() { return g_page; }

CNewCandidateWnd* CNewCandidateWnd::Create(MWin* sheet)
{
    InstallSetupLink();
    if (!g_page) return new CNewCandidateWnd(sheet);
    // An existing page is moved, not rebuilt: it leaves its old parent before the new sheet adopts
    // it, so it is not a child of both. With a null sheet it stays where it is.
    if (sheet && g_page->GetParent() != sheet) {
        if (MWin* old = g_page->GetParent()) old->RemoveChild(g_page);
        sheet->AdoptChild(g_page, 0);
    }
    g_page->SetPosition(0, 0);
    return g_page;
}

CNewCandidateWnd::CNewCandidateWnd(MWin* sheet) : classEditFieldWin(sheet)
{
    SetName("NewCandidateWnd");
    SetLayoutName(kLayout);
    SetUsesLayout(1);
    g_page = this;
}

CNewCandidateWnd::~CNewCandidateWnd()
{
    // The check keeps a page that is no longer the registered one from clearing the pointer to its
    // successor.
    if (g_page == this) g_page = nullptr;
}

// The row layouts are asked for together with the page's own, because IsReady waits for all three.
void CNewCandidateWnd::LoadLayout()
{
    AcquireLayoutRecords("screens\\NewCandidateStatEntry.kvpack");
    AcquireLayoutRecords("screens\\NewCoreCandidateStatEntry.kvpack");
    classEditFieldWin::LoadLayout();
}

// The rows build their controls in their constructors, so their layouts must be there before
// FillTraits or FillCores makes one. A missing or empty record list counts as not ready.
int32_t CNewCandidateWnd::IsReady()
{
    for (const char* rows : {"screens\\NewCandidateStatEntry.kvpack", "screens\\NewCoreCandidateStatEntry.kvpack"}) {
        UiObjectRecordListPtr records = AcquireLayoutRecords(rows);
        if (!records || records->empty()) return 0;
    }
    return classEditFieldWin::IsReady();
}

void CNewCandidateWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    // Leaving here skips the base Initialize at the end, so the page can be initialized by a later
    // call once its records have arrived.
    if (!HasRecords()) return;
    // The names must be set before CreateControls.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    if (MWin* back = FindDescendant("New_Info_Back")) SetSize(back->GetWidth(), back->GetHeight());
    static const std::pair<int32_t, const char*> texts[] = {
        {kNameBullet, "LabelA"},       {kPartyBullet, "LabelB"},         {kHomeBullet, "LabelC"},
        {kAppearanceBullet, "LabelD"}, {kStatsBullet, "LabelE"},         {kInfoBullet, "LabelInfo"},
        {kNameTitle, "NameTitle"},     {kFirstNameTitle, "FirstNameTitle"}, {kLastNameTitle, "LastNameTitle"},
        {kPartyTitle, "PartyTitle"},   {kAppearanceTitle, "AppearanceTitle"}, {kSexTitle, "SexTitle"},
        {kMaleTitle, "MaleTitle"},     {kFemaleTitle, "FemaleTitle"},    {kStatsTitle, "CharacteristicsTitle"},
        {kPointsTitle, "PointsTitle"}, {kCustomize, "CustomizeBtn"},     {kResetAll, "ResetBtn"},
        {kPointsReset, "PointsResetBtn"}};
    for (const auto& [index, key] : texts) SetControlText(index, Text(key));
    SetEntryText(kFirstName, "", kNameLength);
    SetEntryText(kLastName, "", kNameLength);
    // The lists can be fetched only after CreateControls. Either pointer is null if the layout
    // gives no such list, which is why later methods test them before use.
    m_traits = dynamic_cast<CCustomListBox*>(GetControl(kTraitList));
    m_cores = dynamic_cast<CCustomListBox*>(GetControl(kCoreList));
    for (CCustomListBox* list : {m_traits, m_cores})
        if (list) list->SetStyle(list->GetStyle() & ~kListFlag);
    classEditFieldWin::Initialize();
}

// Corrects the candidate itself, not just what is shown, so the rows, the point count and a
// written file agree. Values already in range are left alone.
void CNewCandidateWnd::BringIntoRange(classCandidateFromFile* candidate)
{
    if (!candidate) return;
    ForEachBudgetTrait([candidate](const CIssue* trait) {
        const float value = candidate->GetIssueStance(trait->GetName(), -1);
        // Whole numbers from 0 to 10 are kept: 7.8 becomes 7, -2 becomes 0 and 14 becomes 10. NaN
        // and infinity become 0; NaN differs from every number, so the test below is sure to store
        // the replacement.
        const float kept = std::isfinite(value) ? std::fmax(0.0f, std::fmin(static_cast<float>(kMaximum), std::trunc(value))) : 0.0f;
        if (kept != value) candidate->SetIssueStance(trait->GetName(), CIssueStanceMap::MakeRecord(kept));
    });
    candidate->SetStamina(Clamp(candidate->GetStamina()));
    candidate->SetFundRaisingAbility(Clamp(candidate->GetFundRaisingAbility()));
    if (candidate->GetMoney() < 0) candidate->SetMoney(0);
    // The limit works out as 10 * 5000 / 10 = 5000; more money than that is set through the rating
    // of 10 instead.
    if (candidate->GetMoney() > kMaximum * 5000 / 10) candidate->SetMoneyRating(kMaximum);
    for (const bool first : {true, false}) {
        std::string name = first ? candidate->GetFirstName() : candidate->GetLastName();
        // The length is counted in bytes, so a name with accented letters reaches the limit with
        // fewer characters.
        if (name.size() <= static_cast<size_t>(kNameLength)) continue;
        CutUtf8(name, kNameLength);
        if (first) candidate->SetFirstName(name.c_str()); else candidate->SetLastName(name.c_str());
    }
    const int32_t party = candidate->GetPoliticalParty();
    // Party 2 is accepted although the combo offers only 0 and 1; anything outside 0-2 becomes 1.
    if (party < 0 || party > 2) candidate->SetPoliticalParty(1);
    // A file without a gender (or another number) is male, as everything but 1 draws: one box ticked.
    if (candidate->GetGender() != 0 && candidate->GetGender() != 1) candidate->SetGender(0);
    const std::string map = MapName();
    const int32_t states = StateCount();
    const int32_t home = candidate->GetHomeState(map.c_str());
    // Home states are indexes on the current map: with 50 states, 49 stays and 50 becomes 0.
    // Without a world there is no count to check against, so the stored value is left as it is.
    if (states > 0 && (home < 0 || home >= states)) candidate->SetHomeState(0, map.c_str());
    CNewIssueListWnd::BringStancesIntoRange(candidate);
    // Comes last so that the points are counted from the corrected values.
    candidate->RecountTraitPoints();
}

// Remembers the key the candidate had when it became the current one. While the same object stays
// current the key is not taken again, so it survives the player's renaming; IsNameInUse and
// ResetAll depend on that.
void CNewCandidateWnd::TrackCandidate()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (candidate == m_editing) return;
    m_editing = candidate;
    m_originalKey = candidate ? candidate->GetKey() : std::string();
}

// Rebuilds the rows from the candidate, so values that only the rows hold are lost; StoreTraits
// must have run first for those to be kept.
void CNewCandidateWnd::FillTraits()
{
    if (!m_traits) return;
    m_traits->Clear();
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (!candidate) return;
    ForEachBudgetTrait([&](const CIssue* trait) {
        auto* row = new CNewCandidateStatEntry(m_traits, this);
        // Refresh has already made the stances whole numbers, so the cast drops nothing there;
        // SetTrait clamps whatever else arrives.
        row->SetTrait(trait->GetName(), static_cast<int32_t>(candidate->GetIssueStance(trait->GetName(), -1)));
        m_traits->AddEntry(row, 0, 0);
    });
    m_traits->Relayout();
}

void CNewCandidateWnd::FillCores()
{
    if (!m_cores) return;
    m_cores->Clear();
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (!candidate) return;
    // The order is the core number: 0 stamina, 1 money rating, 2 fund raising. OnCoreChanged uses
    // the same numbers, and kCoreCount must not exceed the entries here.
    const int32_t values[] = {candidate->GetStamina(), candidate->GetMoneyRating(), candidate->GetFundRaisingAbility()};
    for (int32_t core = 0; core < CNewCoreCandidateStatEntry::kCoreCount; ++core) {
        auto* row = new CNewCoreCandidateStatEntry(m_cores, this, core);
        row->SetValue(Clamp(values[core]));
        m_cores->AddEntry(row, 0, 0);
    }
    m_cores->Relayout();
}

void CNewCandidateWnd::FillCombos()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (auto* homes = dynamic_cast<CSimpleComboBox*>(GetControl(kHomeCombo))) {
        homes->ClearItems();
        classWorld* world = GetWorld();
        // The item's value is the state's index, not its place in the combo, so a state that is
        // missing and skipped does not shift the values of those after it.
        for (int32_t i = 0; world && i < world->GetStateCount(); ++i)
            if (CState* state = world->GetState(i)) homes->AddItem(state->GetName(), i, ListBox::kEnd);
        const int32_t home = candidate ? candidate->GetHomeState(MapName().c_str()) : -1;
        // With no candidate, or a home the map does not have, the first state is selected.
        homes->SelectValue(home >= 0 && home < StateCount() ? home : 0, 0);
    }
    if (auto* parties = dynamic_cast<CSimpleComboBox*>(GetControl(kPartyCombo))) {
        parties->ClearItems();
        parties->AddItem(candidatesetup::PartyName(1).c_str(), 1, 0);
        parties->AddItem(candidatesetup::PartyName(0).c_str(), 0, 0);
        const int32_t party = candidate ? candidate->GetPoliticalParty() : 1;
        // Only 0 and 1 have an item, so every party but 0 selects item 1.
        parties->SelectValue(party == 0 ? 0 : 1, 0);
    }
}

void CNewCandidateWnd::ShowPoints()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (!candidate) {
        SetControlText(kPointsValue, "");
        return;
    }
    // The recount also serves the trait rows: they compare a rise with the candidate's points left
    // without recounting, so this must follow every change to a trait or core value.
    candidate->RecountTraitPoints();
    SetControlNumber(kPointsValue, candidate->GetTraitPointsLeft(), 1, nullptr);
}

// Both boxes are set from the one gender value, which makes them exclude each other. Without a
// candidate the -1 matches neither and both are cleared.
void CNewCandidateWnd::ShowGender()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    const int32_t gender = candidate ? candidate->GetGender() : -1;
    SetControlChecked(kMale, gender == 0);
    SetControlChecked(kFemale, gender == 1);
}

void CNewCandidateWnd::MarkNames(bool invalid)
{
    m_namesInvalid = invalid;
    // The look is the frame behind each entry (the entry itself draws only its text).
    for (const char* back : {"New_Name_First_Value_Back", "New_Name_Last_Value_Back"}) {
        if (MWin* frame = FindDescendant(back)) {
            frame->SetColorEnabled(1);
            // White is the frame's normal look, so a corrected name also passes through here to
            // lose the tint.
            frame->SetColorARGB(invalid ? kInvalidTint : 0xFFFFFFFF);
        }
    }
}

// The order matters. The candidate's key is noted and its values are corrected before anything is
// drawn from them, and the names are judged after that. The party restriction comes last because
// FillCombos has just rebuilt the party combo from the candidate's own party.
void CNewCandidateWnd::Refresh()
{
    TrackCandidate();
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    BringIntoRange(candidate);
    FillTraits();
    FillCombos();
    FillCores();
    SetControlText(kHomeTitle, GetTaggedString(kTable, "HomeStateTitle").c_str());
    ShowPoints();
    SetEntryText(kFirstName, candidate ? candidate->GetFirstName().c_str() : "", kNameLength);
    SetEntryText(kLastName, candidate ? candidate->GetLastName().c_str() : "", kNameLength);
    MarkNames(candidate && (IsNameInUse(false) || !CheckName(false)));
    ShowGender();
    SetControlText(kInfoTitle, "");
    SetControlText(kInfoValue, "");
    ApplyPartyRestriction();
}

// A negative party lifts the restriction. On a hidden page the value is only stored, and the next
// Refresh applies it.
void CNewCandidateWnd::SetPartyRestriction(int32_t party)
{
    m_partyRestriction = party < 0 ? kFreeParty : party;
    if (!IsHiddenInTree()) ApplyPartyRestriction();
}

// Any value from kFreeParty up frees the combo. Below that the party is forced on both the combo
// and the candidate, and the combo is locked.
void CNewCandidateWnd::ApplyPartyRestriction()
{
    if (m_partyRestriction >= kFreeParty) {
        SetControlDisabled(kPartyCombo, 0, 0);
        return;
    }
    if (auto* parties = dynamic_cast<CSimpleComboBox*>(GetControl(kPartyCombo))) parties->SelectValue(m_partyRestriction, 1);
    // A party the combo does not offer (2) is still the candidate's.
    if (classCandidateFromFile* candidate = GetSetupCurrentCandidate()) candidate->SetPoliticalParty(m_partyRestriction);
    SetControlDisabled(kPartyCombo, 1, 1);
}

namespace {

// The "Errors" key of what is wrong with the candidate's first and last name, or null.
const char* NameProblem(const classCandidateFromFile& candidate)
{
    std::string safe;
    const std::string joined = candidate.GetFirstName() + candidate.GetLastName();
    // A name of nothing but characters a file name cannot hold gives no file name at all.
    if (candidate.GetFirstName().empty() || candidate.GetLastName().empty() ||
        !MakeSafeFileName(joined.c_str(), safe, 0, nullptr, nullptr) || safe.empty() || safe == "." || safe == "..")
        return "EnterName";
    // Only the pair is refused, whatever its case: a default first name with a last name of the
    // player's own passes.
    if (strcasecmp(candidate.GetFirstName().c_str(), candidatesetup::Text("CandidateSetupWnd", "DefaultFirstName")) == 0 &&
        strcasecmp(candidate.GetLastName().c_str(), candidatesetup::Text("CandidateSetupWnd", "DefaultLastName")) == 0)
        return "DefaultName";
    return nullptr;
}

}   // namespace

// Without a candidate the answer is false but no message appears, so callers that mean "bad name"
// check for a candidate first, as Refresh does.
bool CNewCandidateWnd::CheckName(bool withMessages)
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (!candidate) return false;
    const char* problem = NameProblem(*candidate);
    if (problem && withMessages) ShowRefusal(problem);
    return !problem;
}

// Shows no box and plays no sound, only tints the name frames. A name in use is reported ahead of
// any other problem. Null means either no objection or no candidate.
const char* CNewCandidateWnd::NameRefusal()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (!candidate) return nullptr;
    const char* reason = IsNameInUse(false) ? "NameInUse" : NameProblem(*candidate);
    if (reason) MarkNames(true);
    return reason;
}

bool CNewCandidateWnd::IsNameInUse(bool withMessages)
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    CCandidateFileList* list = CCandidateFileList::Get();
    if (!candidate || !list || candidate->GetKey().empty()) return false;
    // The original key must belong to the candidate now being edited, or the test for its own
    // entry below would compare with the previous one's.
    TrackCandidate();
    // The lookup goes by the current key, so CopyNames must have rebuilt it from the typed names.
    // Say a custom candidate came as A: finding its own entry under A is fine, but once it is
    // renamed to B, an entry held under B counts as in use. An entry that is not custom counts as
    // in use even with the same id.
    classCandidateFromFile* entry = list->FindCandidate(candidate->GetKey().c_str());
    if (!entry) return false;
    // The entry this candidate was copied from is its own; any other holder of the name is not.
    const bool own = entry->IsCustom() && entry->GetId() == candidate->GetId() &&
                     strcasecmp(entry->GetKey().c_str(), m_originalKey.c_str()) == 0;
    // FindCandidate gave a reference, returned here on both outcomes; the entry must not be read
    // after this.
    entry->Release();
    if (own) return false;
    if (withMessages) {
        ShowRefusal("NameInUse");
        if (classGame* game = GetGame()) game->PlayErrorSound();
    }
    return true;
}

bool CNewCandidateWnd::IsNameValid()
{
    if (!GetSetupCurrentCandidate()) return false;
    // The second check runs only if the first passes, so the player sees at most one refusal.
    return !IsNameInUse(true) && CheckName(true);
}

// Runs when a name entry loses the focus. The entry text may be null, which counts as empty.
void CNewCandidateWnd::CopyNames()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (!candidate) return;
    std::string first = GetEntryText(kFirstName) ? GetEntryText(kFirstName) : "";
    std::string last = GetEntryText(kLastName) ? GetEntryText(kLastName) : "";
    CutUtf8(first, kNameLength);
    CutUtf8(last, kNameLength);
    candidate->SetFirstName(first.c_str());
    candidate->SetLastName(last.c_str());
    // The key is made from the names just stored, and the check on the next line looks it up, so
    // neither step can move.
    candidate->MakeInternalName();
    MarkNames(IsNameInUse(false) || !CheckName(false));
}

// Writes back every row, not just the one that reported, so it needs no sender. Rows without a
// label have no trait to store under and are skipped.
void CNewCandidateWnd::StoreTraits()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (!candidate || !m_traits) return;
    for (CCustomListBoxEntry* entry : m_traits->GetEntries())
        if (auto* row = dynamic_cast<CNewCandidateStatEntry*>(entry); row && !row->GetLabel().empty())
            candidate->SetIssueStance(row->GetLabel().c_str(), CIssueStanceMap::MakeRecord(static_cast<float>(row->GetValue())));
    ShowPoints();
}

// The row already shows the new value while the candidate still holds the old one; the difference
// is what the change costs. A core without a row, or no candidate, changes nothing.
void CNewCandidateWnd::OnCoreChanged(int32_t core, MWin* sender)
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    CNewCoreCandidateStatEntry* row = nullptr;
    for (CCustomListBoxEntry* entry : m_cores ? m_cores->GetEntries() : std::deque<CCustomListBoxEntry*>{})
        if (auto* r = dynamic_cast<CNewCoreCandidateStatEntry*>(entry); r && r->GetCore() == core) row = r;
    if (!candidate || !row) return;
    (void)sender;
    const int32_t old = core == 0 ? candidate->GetStamina() : core == 1 ? candidate->GetMoneyRating() : candidate->GetFundRaisingAbility();
    const int32_t value = row->GetValue();
    // The count must be fresh and still based on the old value when the rise is compared with it.
    candidate->RecountTraitPoints();
    if (value - old >= 1 && value - old >= candidate->GetTraitPointsLeft()) {
        row->SetValue(old);
    } else if (core == 0) {
        candidate->SetStamina(value);
    } else if (core == 1) {
        candidate->SetMoneyRating(value);
    } else {
        candidate->SetFundRaisingAbility(value);
    }
    ShowPoints();
}

void CNewCandidateWnd::OnRowSelected(MWin* sender)
{
    auto* row = dynamic_cast<CCustomListBoxEntry*>(sender);
    if (!row) return;
    // The two lists act as one selection: choosing a row in one clears the other, so the info text
    // belongs to the only selected row.
    CCustomListBox* other = row->GetOwner() == m_cores ? m_traits : m_cores;
    if (other && other->GetSelectedEntry()) other->SelectEntry(nullptr, 0);
    if (auto* core = dynamic_cast<CNewCoreCandidateStatEntry*>(row)) {
        SetControlText(kInfoTitle, core->GetDisplayName().c_str());
        SetControlText(kInfoValue, core->GetDescription().c_str());
    } else if (auto* trait = dynamic_cast<CNewCandidateStatEntry*>(row)) {
        SetControlText(kInfoTitle, trait->GetTitle().c_str());
        SetControlText(kInfoValue, trait->GetDescription().c_str());
    }
}

// The boxes are redrawn even without a candidate, which undoes the tick of the click. The look is
// reloaded after the gender is stored, since it is built from the candidate.
void CNewCandidateWnd::SetGender(int32_t gender)
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (candidate) candidate->SetGender(gender);
    ShowGender();
    if (candidate) ReloadAppearance(candidate);
}

// Opens the appearance editor only for a candidate whose name is accepted, and tints the name
// frames on a refusal.
void CNewCandidateWnd::Customize()
{
    const CandidateSetupLink& link = GetCandidateSetupLink();
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (!candidate) return;
    // A name in use sounds its own error; the other refusals sound here.
    if (IsNameInUse(true)) {
        MarkNames(true);
        return;
    }
    if (!CheckName(true)) {
        MarkNames(true);
        if (classGame* game = GetGame()) game->PlayErrorSound();
        return;
    }
    // An editor without a readiness hook counts as ready. This is settled before the setup window
    // is hidden, so the player is not left without either screen.
    if (!link.showEditor || (link.editorReady && !link.editorReady())) {
        EchoDebugMessage("NewCandidateWnd: no appearance editor; Customize does nothing");
        return;
    }
    if (CCandidateSetupWnd* setup = FindCandidateSetupWnd()) setup->Hide(0);
    link.showEditor(candidate);
}

// Resets traits, core values and issue stances; names, party, home and gender stay. The candidate
// is changed first because the rows are then filled from it. A hidden issue page is left alone.
void CNewCandidateWnd::ResetPoints()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    if (!candidate) return;
    candidate->InitNewTraits();
    candidate->ClearIssueStances();
    FillCores();
    FillTraits();
    ShowPoints();
    if (CNewIssueListWnd* issues = FindNewIssueListWnd(); issues && !issues->IsHiddenInTree()) issues->Refresh();
}

void CNewCandidateWnd::ResetAll()
{
    classCandidateFromFile* candidate = GetSetupCurrentCandidate();
    CCandidateSetupWnd* setup = FindCandidateSetupWnd();
    if (!candidate || !setup) return;
    // Makes sure the original key is that of the current candidate before it is used for the
    // lookup.
    TrackCandidate();
    // The list entry is found under the name the candidate came with, not the one typed since.
    CCandidateFileList* list = CCandidateFileList::Get();
    classCandidateFromFile* entry = list && !m_originalKey.empty() ? list->FindCandidate(m_originalKey.c_str()) : nullptr;
    if (entry) {
        // CopyNames may have replaced the key with one made from the typed name, so the original
        // goes back before the setup window refreshes the candidate. The entry itself only had to
        // exist, and its reference is returned at once.
        candidate->SetKey(m_originalKey.c_str());
        entry->Release();
        setup->RefreshCurrentCandidate();
    } else {
        // A new candidate has no entry: its edits go back to a new candidate's defaults.
        candidate->SetFirstName(candidatesetup::Text("CandidateSetupWnd", "DefaultFirstName"));
        candidate->SetLastName(candidatesetup::Text("CandidateSetupWnd", "DefaultLastName"));
        // For a candidate that came without a key this empties it again, and WriteCandidateFile
        // then makes one from the names.
        candidate->SetKey(m_originalKey.c_str());
        candidate->SetGender(0);
        candidate->InitNewTraits();
        candidate->ClearIssueStances();
        ReloadAppearance(candidate);
    }
    // Also notes the candidate anew, in case the setup window has put another object in its place.
    // The issue page is refreshed even while hidden, unlike in ResetPoints.
    Refresh();
    if (CNewIssueListWnd* issues = FindNewIssueListWnd()) issues->Refresh();
}

// Saves the candidate under its key in the candidates folder and then writes its package. Failures
// are only logged, and the caller gets no result.
void CNewCandidateWnd::WriteCandidateFile(classCandidateFromFile* candidate)
{
    if (!candidate) return;
    CXMLFileCreator writer("PresidentialCandidates");
    CCandidateFileList* list = CCandidateFileList::Get();
    classCandidateFromFile* known = list && !candidate->GetKey().empty() ? list->FindCandidate(candidate->GetKey().c_str()) : nullptr;
    // A candidate the list does not know under its key, or one without a key, is marked custom; a
    // known one keeps its mark.
    if (!known) candidate->SetCustom(true);
    if (known) known->Release();
    // The name and number go into the file, so they are settled before it is written.
    if (candidate->GetKey().empty())
        candidate->MakeInternalName();
    else
        candidate->SetCopyNumber(candidate->GetCopyNumber() + 1);
    CBXShell* shell = GetBXShell();
    const char* folder = shell ? shell->GetCandidatesFolder() : nullptr;
    std::string path;
    // The file name comes from the key, so this must follow MakeInternalName. Without a candidates
    // folder, or if the key gives no usable file name, nothing is written.
    if (!folder || !folder[0] || !MakeSafeFileName(candidate->GetKey().c_str(), path, 1, folder, "candidatexml")) {
        DebugMessage("Failed to write candidate file %s", candidate->GetKey().c_str());
        return;
    }
    candidate->WriteXML(&writer);
    if (FAILED(writer.SaveToFile(path.c_str(), true))) {
        DebugMessage("Failed to write candidate file %s", path.c_str());
        return;
    }
    // Set only after the save has worked, so a failed save does not change which file the
    // candidate points to.
    candidate->SetSourceFile(path.c_str());
    // A failed package leaves the saved candidate file in place.
    if (!ExportCandidatePackage(candidate)) DebugMessage("No candidate package written for %s", candidate->GetKey().c_str());
}

// What the low word means depends on the code: a core number for a core change, the row's window
// id for a trait change (not used), and a control index for buttons, combos and name entries.
int32_t CNewCandidateWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (code) {
    case CNewCoreCandidateStatEntry::kChanged:
        OnCoreChanged(index, sender);
        return 1;
    case CNewCandidateStatEntry::kChanged:
        StoreTraits();
        return 1;
    case kFocusGained:
        // The default name is only a prompt: the player's typing replaces it rather than
        // extending it.
        if (index == kFirstName || index == kLastName) {
            const char* prompt = candidatesetup::Text("CandidateSetupWnd", index == kFirstName ? "DefaultFirstName" : "DefaultLastName");
            const char* shown = GetEntryText(index);
            // The comparison is exact, so a name that differs from the prompt only in case counts
            // as typed and stays.
            if (shown && *shown && strcmp(shown, prompt) == 0) SetEntryText(index, "", kNameLength);
        }
        return 0;
    case kFocusLost:
        // Names reach the candidate here, on leaving the entry, not with each key typed.
        if (index == kFirstName || index == kLastName) CopyNames();
        return 0;
    case kComboChanged: {
        classCandidateFromFile* candidate = GetSetupCurrentCandidate();
        auto* combo = dynamic_cast<CSimpleComboBox*>(GetControl(index));
        if (!candidate || !combo) return 1;
        const int32_t value = combo->GetSelectedValue();
        // The combo's value is checked before it is stored, so having nothing valid selected
        // leaves the candidate's party or home as it was.
        if (index == kPartyCombo && value >= 0 && value <= 2) candidate->SetPoliticalParty(value);
        if (index == kHomeCombo && value >= 0 && value < StateCount()) candidate->SetHomeState(value, MapName().c_str());
        return 1;
    }
    case kRowSelected:
        // The selected row travels as a pointer in the second value; OnRowSelected ignores null.
        OnRowSelected(reinterpret_cast<MWin*>(second));
        return 1;
    case kButtonPressed:
        switch (index) {
        case kMale: SetGender(0); break;
        case kFemale: SetGender(1); break;
        case kCustomize: Customize(); break;
        case kPointsReset: ResetPoints(); break;
        case kResetAll: ResetAll(); break;
        default: break;
        }
        return 1;
    default:
        // These three codes are reported as handled without any action; all other codes return 0.
        return code == 0x8004 || code == 0x8006 || code == 0x800A;
    }
}
