// The candidate set-up screen. The candidate blocks of the world-setup record come from the
// player, a peer or a saved game: a name that names nothing, a party outside 0-2 or a home state
// beyond the map is settled here before it chooses a row, a colour or a state.
#include "game/screens/CCandidateSetupWnd.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/foundation/BxChar.h"
#include "engine/foundation/CDataHashWalker.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/SoundManager.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateStatsWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CNewCandidateWnd.h"
#include "game/screens/CNewIssueListWnd.h"
#include "game/screens/CSelectCandidateWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/Preferences.h"
#include "game/shell/SteamPlatform.h"

namespace {

// Event codes as HandleEvent receives them after MWinMsg::CodeOf has split them from the control
// index; the frame one drives UpdateReadyButton, the button one leads into the switch on controls.
constexpr const char* kTable = "CandidateSetupWnd";
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kFrameUpdate = 0x8042;
constexpr int32_t kTitleMenuKind = 0;
constexpr int32_t kLoginKind = 5;
constexpr int32_t kRunningMateTip = 11;
constexpr uint32_t kCustomCandidateAchievement = 4;

// Set by the first window constructed and cleared only by that same window, so a second instance
// neither takes over the lookup nor drops the shared candidate when it dies.
CCandidateSetupWnd* g_setup = nullptr;
classCandidateFromFile* g_current = nullptr;   // one reference, program-wide

const char* Text(const char* key) { return candidatesetup::Text(kTable, key); }

std::string Preference(const char* section, const char* key, const char* fallback)
{
    PrefsFile* prefs = GetPreferences();
    return prefs ? std::string(prefs->ReadString(section, key, fallback)) : std::string(fallback);
}

int32_t NetworkMode()
{
    classGame* game = GetGame();
    return game ? game->GetNetworkMode() : 0;
}

bool IsMultiplayer()
{
    classGame* game = GetGame();
    return game && game->IsMultiplayer();
}

void PlaySound(const char* name)
{
    if (SoundManager* sound = GetSoundManager()) sound->Play(name, 0, 0);
}

// Zero without a world, which makes ValidState refuse every index and HomeStateOf answer -1 until
// a map exists.
int32_t StateCount()
{
    classWorld* world = GetWorld();
    return world ? world->GetStateCount() : 0;
}

bool ValidState(int32_t state) { return state >= 0 && state < StateCount(); }

std::string MapName()
{
    classWorld* world = GetWorld();
    return world ? world->GetMapName() : std::string();
}

// A list entry by name, with a reference; null for an empty name or no list.
classCandidateFromFile* FindEntry(const std::string& name)
{
    CCandidateFileList* list = CCandidateFileList::Get();
    return list && !name.empty() ? list->FindCandidate(name.c_str()) : nullptr;
}

// Three conditions together: the entry exists, is on offer and is not locked. The checks on names
// from blocks and preferences all go through here, so a name found in the list may still be turned
// down.
bool Usable(const classCandidateFromFile* candidate)
{
    return candidate && candidatesetup::IsOffered(candidate) && !candidatesetup::IsLocked(candidate);
}

// The first usable entry, in list order, that passes the test; with a reference.
template <class Test>
classCandidateFromFile* FirstEntry(Test test)
{
    CCandidateFileList* list = CCandidateFileList::Get();
    if (!list) return nullptr;
    auto [begin, end] = list->GetCandidateRange();
    for (auto it = begin; it != end; ++it) {
        if (Usable(*it) && test(*it)) {
            (*it)->AddRef();
            return *it;
        }
    }
    return nullptr;
}

// Keeps only a usable candidate (releasing any other).
classCandidateFromFile* KeepUsable(classCandidateFromFile* candidate)
{
    if (candidate && !Usable(candidate)) {
        candidate->Release();
        return nullptr;
    }
    return candidate;
}

// Takes over the reference that comes in with the second argument and adds none itself; the old
// holder's reference is released first. Passing null simply lets go. Pass only a pointer that
// carries a reference of its own, such as the result of FindEntry or FirstEntry.
void Replace(classCandidateFromFile*& held, classCandidateFromFile* with)
{
    if (held) held->Release();
    held = with;
}

// Keys are compared without regard to case, and two different objects with the same key count as
// one candidate. A null on either side is never a match, not even null with null.
bool SameKey(const classCandidateFromFile* a, const classCandidateFromFile* b)
{
    return a && b && strcasecmp(a->GetKey().c_str(), b->GetKey().c_str()) == 0;
}

// Whether a custom candidate's file still carries the checksum it was sealed with.
bool ChecksumHolds(classCandidateFromFile* candidate)
{
    BXString text;
    AppendDataFileHashText(candidate->GetSourceFile().c_str(), text);
    // An empty hash text counts as a failure, so a file that yields nothing cannot match a
    // candidate whose stored hash is empty too.
    return !text.empty() && text == candidate->GetFileHash();
}

void ShowNotice(const char* title, const char* text)
{
    if (CMessageBox* box = FindMessageBox())
        box->Ask(nullptr, candidatesetup::Text("GameSetupWnd", text), candidatesetup::Text("GameSetupWnd", title),
                 CMessageBox::kOk, 1, 0, 0);
}

// The candidate's home state on the current map when it is a state of the map, else -1.
int32_t HomeStateOf(const classCandidateFromFile* candidate)
{
    // GetHomeState is asked per map, so the same candidate can have a state on one map and -1 on
    // another. Its answer is checked against the loaded world before anyone uses it as an index.
    const int32_t state = candidate ? candidate->GetHomeState(MapName().c_str()) : -1;
    return ValidState(state) ? state : -1;
}

// A block naming the candidate, as the check and Done write it.
void FillBlock(CandidateSetupBlock& block, classCandidateFromFile* candidate)
{
    block.candidateName = candidate->GetKey();
    // Filling a block always drops the running mate and the computer flag. CheckForValidCandidates
    // therefore wipes the running mates of the blocks it rewrites, and the names must be chosen
    // again afterwards.
    block.runningMateName.clear();
    block.party = candidate->GetPoliticalParty();
    block.partyName = candidatesetup::PartyName(block.party);
    block.runningMateState = -1;
    block.computerFlag = 0;
}

// SetupControls asks this before it creates an editing page, so a page without records is never
// built and its member keeps whatever it held, which the other methods test for null.
bool Installed(const char* layout)
{
    UiObjectRecordListPtr records = AcquireLayoutRecords(layout);
    return records && !records->empty();
}

// Side 1 belongs to the local player only in a multiplayer game that someone else hosts; the host,
// a single player and a missing game all give 0.
int32_t LocalPlayerIndex()
{
    classGame* game = GetGame();
    return game && game->IsMultiplayer() && !game->IsHost() ? 1 : 0;
}

}   // namespace

// The position in this table is the control index: SetupControls registers name i under number i,
// and HandleEvent switches on the same numbers. The order must follow the Control enum, and the
// loops over placeholder and social controls also rely on neighbours staying together.
const char* const CCandidateSetupWnd::kControlNames[kControlCount] = {
    "ScreenTitle", "CandidateSetup_Modle_View", "CandidateTitle", "Candidate_Select_New_Title", "Candidate_Edit_Title",
    "Candidate_Select_Tab", "Candidate_Edit_Tab", "Back", "ReadyBtn", "Candidate_Select_Sheet", "Platform_Select_Sheet",
    "Candidate_Select_Left_Placeholder", "Platform_Select_Sheet_Right_Placeholder", "Candidate_Select_Right_Placeholder",
    "Platform_Select_Sheet_Left_Placeholder", "Facebook_Back", "Facebook_Title", "Facebook_Title_Font",
    "Facebook_Button", "Facebook_Back2", "Facebook_Title2", "Facebook_Title_Font2", "Facebook_Button2"};

// LoadLayout requests each of these and IsReady reports each missing one once, using the same
// position in m_missingLogged. An added entry needs room in that array as well.
const std::array<const char*, 11> CCandidateSetupWnd::kChildLayouts = {
    "screens/NewCandidateWnd.kvpack",      "screens/NewCandidateStatEntry.kvpack",
    "screens/SelectCandidateWnd.kvpack",   "screens/SelectCandidateEntryWnd.kvpack",
    "screens/CandidateStatsWnd.kvpack",    "screens/CandidateStatsEntry.kvpack",
    "screens/NewCoreCandidateStatEntry.kvpack", "screens/NewIssueListWnd.kvpack",
    "screens/NewIssueListEntry.kvpack",    "screens/SelectIssueListEntry.kvpack",
    "screens/LadderSetupWnd.kvpack"};

CCandidateSetupWnd* FindCandidateSetupWnd() { return g_setup; }
classCandidateFromFile* GetSetupCurrentCandidate() { return g_current; }

CCandidateSetupWnd::CCandidateSetupWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("CandidateSetupWnd");
    SetLayoutName("CandidateSetupWnd.kvpack");
    SetUsesLayout(1);
    if (!g_setup) g_setup = this;
}

// Frame updates stop before anything is torn down. The program-wide current candidate goes with
// the registered window only, since another instance may still be alive beside it.
CCandidateSetupWnd::~CCandidateSetupWnd()
{
    StopFrameUpdates();
    if (g_setup == this) {
        g_setup = nullptr;
        Replace(g_current, nullptr);
    }
}

classCandidateFromFile* CCandidateSetupWnd::GetCurrentCandidate() const { return g_current; }

// The child layouts are requested before the window's own, so they are already under way when
// SetupControls builds the child windows from them.
void CCandidateSetupWnd::LoadLayout()
{
    for (const char* layout : kChildLayouts) AcquireLayoutRecords(layout);
    classEditFieldWin::LoadLayout();
}

int32_t CCandidateSetupWnd::IsReady()
{
    // A child layout the installation does not hold yet, or an editor that does not exist, is
    // not waited for (said once in the log): the screen works without that page.
    for (size_t i = 0; i < kChildLayouts.size(); ++i) {
        UiObjectRecordListPtr records = AcquireLayoutRecords(kChildLayouts[i]);
        if (records && !records->empty()) continue;
        if (!m_missingLogged[i]) {
            m_missingLogged[i] = true;
            EchoDebugMessage("CandidateSetupWnd: layout %s is not installed; its page is left out", kChildLayouts[i]);
        }
    }
    const CandidateSetupLink& link = GetCandidateSetupLink();
    if (!link.editorReady && !m_editorLogged) {
        m_editorLogged = true;
        EchoDebugMessage("CandidateSetupWnd: no candidate editor window; the screen does not wait for it");
    }
    if (link.editorReady && !link.editorReady()) return 0;
    if (!classEditFieldWin::IsReady()) return 0;
    // Only the selection list and the statistics panel are waited for, and only once they exist
    // and have records. A child without records could otherwise hold the whole screen back for
    // good.
    for (classEditFieldWin* child : {static_cast<classEditFieldWin*>(m_select), static_cast<classEditFieldWin*>(m_stats)})
        if (child && child->HasRecords() && !child->IsReady()) return 0;
    return 1;
}

void CCandidateSetupWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    // Without records the method leaves before the base class is initialised, so nothing is half
    // built and a later call can try again.
    if (!HasRecords()) return;
    SetupControls();
    // Runs after SetupControls because the check may set the current candidate, and before the
    // base initialisation, so the blocks hold settled names by the time the screen goes on.
    CheckForValidCandidates();
    classEditFieldWin::Initialize();
}

// Messages of the child are directed to this window, which is how a chosen, new or edited
// candidate reaches HandleEvent. The child starts hidden; RefreshPage decides later which ones
// show for the page and mode.
void CCandidateSetupWnd::CreateChild(classEditFieldWin* child, MWin* sheet)
{
    if (!child) return;
    child->SetMessageTarget(this);
    child->LoadLayout();
    child->Initialize();
    child->Hide(0);
    (void)sheet;
}

void CCandidateSetupWnd::SetupControls()
{
    // Names are bound to indices before CreateControls runs; every later call in this method
    // addresses controls by index and depends on that binding.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    static const std::pair<int32_t, const char*> texts[] = {
        {kCandidateTitle, "CandidateTitle"}, {kNewTitle, "CreateNewTitle"}, {kEditTitle, "EditTitle"},
        {kBack, "BackBtn"},   {kReady, "ReadyBtn"},   {kSocialTitle, "FacebookButtonText"},
        {kSocialTitle2, "FacebookButtonText"}, {kScreenTitle, "ScreenTitle"},
        // The share buttons are plain pictures: without their own text they draw blank.
        {kSocialButton, "FacebookButtonText"}, {kSocialButton2, "FacebookButtonText"}};
    for (const auto& [index, key] : texts) SetControlText(index, Text(key));
    SetChildText("Candidate_Select_Number_Title", Text("Label1"));
    SetChildText("Candidate_Edit_Number_Title", Text("Label1"));
    SetChildText("Candidate_Select_New_Number_Title", Text("Label2"));
    SetControlChecked(kSelectTab, 1);
    SetControlVisible(kEditTab, 1, 0);

    const SetupSceneLink& scene = GetSetupSceneLink();
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kModelView));
    // The model view uses a scene shared through the link instead of creating one. With no link,
    // no scene or no view control the block is skipped and the rest of the screen is still built.
    if (CScene* shared = scene.getScene ? scene.getScene(0) : nullptr; view && shared) {
        view->AttachScene(shared, nullptr, nullptr);
        view->Show();
        view->SetupCamera();
        view->SetAutoRotateSpeed(0.0f);
        const float direction[3] = {1.0f, -1.0f, 1.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        view->SetLight(direction, white);
        if (const CandidateSetupLink& link = GetCandidateSetupLink(); link.setupViewSwitches) link.setupViewSwitches(view);
    }

    MWin* left = GetControl(kLeftSheet);
    MWin* right = GetControl(kRightSheet);
    if (left) {
        m_select = CSelectCandidateWnd::Create(left);
        CreateChild(m_select, left);
    }
    if (right) {
        m_stats = CCandidateStatsWnd::Create(right);
        CreateChild(m_stats, right);
    }
    // The new-candidate page, the issue editor and the ladder panel join here with their own
    // work (SetNewCandidatePage, SetIssueEditor, SetLadderPanel).
    if (auto* attach = GetCandidateSetupLink().ladderAttach; attach && left) {
        SetLadderPanel(attach(left));
        CreateChild(m_ladderPanel, left);
    }
    // The editing pages, when the installation holds their layouts.
    if (left && Installed(CNewCandidateWnd::kLayout)) {
        CNewCandidateWnd* page = CNewCandidateWnd::Create(left);
        CreateChild(page, left);
        SetNewCandidatePage(page);
    }
    if (right && Installed(CNewIssueListWnd::kLayout)) {
        CNewIssueListWnd* issues = CNewIssueListWnd::Create(right);
        CreateChild(issues, right);
        SetIssueEditor(issues);
    }
    // The placeholders serve only as position marks: SwapSheets reads their coordinates to place
    // the two sheets, so they must exist but are not meant to be seen.
    for (int32_t index = kLeftPlaceholder; index <= kRightSheetLeftPlaceholder; ++index) SetControlVisible(index, 1, 0);
}

// Makes the current candidate from a list entry, or a fresh custom one with default names, cleared
// stances and new traits when there is no entry or withCandidate is false. The old one is released
// first, so a caller must hold its own reference on the entry if the current candidate might be
// the last holder.
void CCandidateSetupWnd::SetCurrentCandidate(classCandidateFromFile* candidate, bool withCandidate)
{
    // Picking the object that is already current changes nothing, which keeps edits made to it. A
    // request for a new candidate never stops here.
    if (withCandidate && candidate && candidate == g_current) return;
    Replace(g_current, nullptr);
    if (withCandidate && candidate) {
        g_current = CreateCandidateFromFile(candidate);
    } else if ((g_current = CreateCandidateFromFile(nullptr)) != nullptr) {
        g_current->SetCustom(true);
        g_current->SetGender(0);
        g_current->InitNewTraits();
        g_current->ClearIssueStances();
        g_current->SetFirstName(Text("DefaultFirstName"));
        g_current->SetLastName(Text("DefaultLastName"));
    }
    if (!g_current) return;
    const int32_t states = StateCount();
    // With no states on the map there is nothing to draw from, so the home state is left alone.
    // Otherwise a state outside the map is replaced by a random one: on a map of 50 states the
    // draw lies between 0 and 49.
    if (states > 0 && !ValidState(g_current->GetHomeState(MapName().c_str()))) {
        // The state travels in the block, so the cosmetic generator keeps the match's shared one
        // in step between the two machines.
        const auto state = static_cast<int32_t>(CosmeticMersenneTwister().RandomBelow(static_cast<unsigned long>(states)));
        g_current->SetHomeState(state, MapName().c_str());
    }
}

// The key is remembered besides setting the text, because UpdateReadyButton overwrites the label
// with a countdown or a waiting text and needs the key to restore it.
void CCandidateSetupWnd::SetReadyText(const char* key)
{
    m_readyKey = key;
    SetControlText(kReady, Text(key));
}

// Moves both sheets to the placeholders of the side being set up. The flag makes repeated calls
// for the same side cheap, and a missing sheet or placeholder leaves that sheet where it is.
void CCandidateSetupWnd::SwapSheets(bool opponentSide)
{
    if (opponentSide == m_sheetsSwapped) return;
    m_sheetsSwapped = opponentSide;
    MWin* left = GetControl(kLeftSheet);
    MWin* right = GetControl(kRightSheet);
    MWin* leftTo = GetControl(opponentSide ? kRightPlaceholder : kLeftPlaceholder);
    MWin* rightTo = GetControl(opponentSide ? kRightSheetLeftPlaceholder : kRightSheetRightPlaceholder);
    if (left && leftTo) left->SetPosition(leftTo->GetX(), leftTo->GetY());
    if (right && rightTo) right->SetPosition(rightTo->GetX(), rightTo->GetY());
}

// Prepares one step of the set-up: the filter of the list, the Back and Ready buttons, the current
// candidate and the side of the sheets. The blocks are read afresh, so earlier choices count. It
// does not redraw the children; RefreshPage has to follow when the window is already showing. A
// mode outside 0 to 5 changes nothing.
void CCandidateSetupWnd::SetMode(int32_t mode)
{
    if (mode < 0 || mode > 5) return;
    m_mode = mode;
    if (m_select) m_select->SetMode(mode);
    classWorld* world = GetWorld();
    const CandidateSetupBlock own = world ? ReadCandidateSetupBlock(world->GetWorldSetup(), 0) : CandidateSetupBlock{};
    const CandidateSetupBlock opponent = world ? ReadCandidateSetupBlock(world->GetWorldSetup(), 1) : CandidateSetupBlock{};
    classCandidateFromFile* ownEntry = FindEntry(own.candidateName);
    // The party of the list entry wins over the one in the block, since the block may come from
    // elsewhere; the block's value is used only when its name finds no entry.
    const int32_t ownParty = ownEntry ? ownEntry->GetPoliticalParty() : own.party;
    // Party 1 faces 0, and every other value faces 1. So an own party of 2 gives an opponent
    // filter of 1.
    const int32_t otherParty = ownParty == 1 ? 0 : 1;
    classCandidateFromFile* pick = nullptr;
    bool none = false;
    switch (mode) {
    case 0:
    case 5:
        SetReadyText("ReadyBtn");
        SetControlDisabled(kBack, 0, 0);
        if (m_select) m_select->SetPartyFilter(IsMultiplayer() ? own.party : 3, nullptr);
        pick = FindEntry(own.candidateName);
        break;
    case 1:
        SetReadyText("StartBtn");
        SetControlDisabled(kBack, 0, 0);
        if (m_select) m_select->SetPartyFilter(otherParty, nullptr);
        pick = FindEntry(opponent.candidateName);
        // An opponent of the own party is not kept. The flag makes the call further down start a
        // fresh candidate instead of showing the stored one.
        none = pick && pick->GetPoliticalParty() == ownParty;
        break;
    case 2:
        SetReadyText("ReadyBtn");
        SetControlDisabled(kBack, 1, 1);
        if (m_select) m_select->SetPartyFilter(ownParty, ownEntry);
        pick = FindEntry(own.runningMateName);
        // A running mate must share the party of the candidate. One stored under another party,
        // for example after the candidate was changed, is dropped here; mode 3 applies the same
        // rule to the opponent's side.
        none = pick && pick->GetPoliticalParty() != ownParty;
        break;
    case 3: {
        SetControlDisabled(kBack, 1, 1);
        classCandidateFromFile* opponentEntry = FindEntry(opponent.candidateName);
        const int32_t opponentParty = opponentEntry ? opponentEntry->GetPoliticalParty() : opponent.party;
        if (m_select) m_select->SetPartyFilter(opponentParty, opponentEntry);
        pick = FindEntry(opponent.runningMateName);
        none = pick && pick->GetPoliticalParty() != opponentParty;
        if (opponentEntry) opponentEntry->Release();
        break;
    }
    default:
        SetControlDisabled(kBack, 0, 0);
        if (m_select) m_select->SetPartyFilter(3, nullptr);
        pick = FindEntry(own.candidateName);
        break;
    }
    CCandidateFileList* list = CCandidateFileList::Get();
    if (!list || list->GetCount() == 0)
        Replace(g_current, nullptr);   // nothing to choose from: no current candidate, Done does nothing
    else
        SetCurrentCandidate(none ? nullptr : pick);
    // Each FindEntry call above returned its own reference, even when pick and ownEntry are the
    // same entry, so both are released. This has to come after SetCurrentCandidate, which still
    // reads the entry.
    if (pick) pick->Release();
    if (ownEntry) ownEntry->Release();
    SwapSheets(mode == 1 || mode == 3);
    SetPage(kSelectPage);
}

// Changes only the page number and the two tabs. The child windows keep their state until
// RefreshPage runs, so callers pair the two once the screen is up.
void CCandidateSetupWnd::SetPage(int32_t page)
{
    m_page = page;
    SetControlChecked(kSelectTab, page == kSelectPage);
    SetControlChecked(kEditTab, page == kEditPage);
    SetControlVisible(kEditTab, page == kEditPage ? 0 : 1, 0);
}

void CCandidateSetupWnd::ShowChild(classEditFieldWin* child, bool show)
{
    if (!child) return;
    if (!show) {
        child->Hide(0);
        return;
    }
    // A child that is already showing gets its OnShow run again, because the current candidate may
    // have changed under it and Show is kept for the hidden state.
    if (child->GetFlags() & MWinFlag::Hidden)
        child->Show();
    else
        child->RerunOnShow();
}

// Shows the current candidate's look in the shared scene. A hook in the link replaces the whole
// procedure; without it the configuration file is loaded here. Having no current candidate passes
// null on to the scene.
void CCandidateSetupWnd::ReloadAppearance()
{
    const CandidateSetupLink& link = GetCandidateSetupLink();
    if (link.loadAppearance) {
        link.loadAppearance(g_current);
        return;
    }
    const SetupSceneLink& scene = GetSetupSceneLink();
    if (!scene.setCandidate) return;
    // The scene keeps a reference of its own.
    CCandidateConfig* config = g_current ? GetCandidateConfigFromFile(g_current->GetConfig().c_str()) : nullptr;
    scene.setCandidate(config);
    if (config) config->Release();
}

void CCandidateSetupWnd::RefreshPage()
{
    // All social controls are reset first, then at most one of the two sets is switched on: the
    // second set in mode 1, where the sheets have changed sides, and the first in the others. Mode
    // 3 keeps both off.
    for (int32_t index = kSocialBack; index <= kSocialButton2; ++index) SetControlVisible(index, 1, 0);
    const char* title = m_mode == 1 ? "OpponentTitle" : (m_mode == 2 || m_mode == 3) ? "RunningMateScreenTitle" : "ScreenTitle";
    SetControlText(kScreenTitle, Text(title));
    if (m_mode == 1)
        for (int32_t index = kSocialBack2; index <= kSocialButton2; ++index) SetControlVisible(index, 0, 0);
    else if (m_mode != 3)
        for (int32_t index = kSocialBack; index <= kSocialButton; ++index) SetControlVisible(index, 0, 0);

    const CandidateSetupLink& link = GetCandidateSetupLink();
    if (m_page == kEditPage || m_page == kNewPage) {
        classWorld* world = GetWorld();
        const CandidateSetupBlock own = world ? ReadCandidateSetupBlock(world->GetWorldSetup(), 0) : CandidateSetupBlock{};
        const CandidateSetupBlock opponent = world ? ReadCandidateSetupBlock(world->GetWorldSetup(), 1) : CandidateSetupBlock{};
        // The block's party may be out of range, so anything but 0, 1 or 2 becomes 3, the value
        // also used here when no party is imposed on the page.
        const int32_t ownParty = own.party >= 0 && own.party <= 2 ? own.party : 3;
        int32_t party = 3;
        // The editing page is told which party fits the step. In mode 0 the own party binds only
        // in multiplayer with a named opponent. In modes 1 and 3 an own party of 1 gives 0 and
        // others give 1; in mode 2 party 1 gives 1 and others give 0.
        if (m_mode == 0)
            party = IsMultiplayer() && !opponent.playerName.empty() ? ownParty : 3;
        else if (m_mode == 1 || m_mode == 3)
            party = own.party == 1 ? 0 : 1;
        else if (m_mode == 2)
            party = own.party == 1 ? 1 : 0;
        // The party is passed before the page is shown, so the page's OnShow already works with
        // it.
        if (m_newPage && link.newPageSetParty) link.newPageSetParty(m_newPage, party);
        ShowChild(m_newPage, true);
        ShowChild(m_issueEditor, true);
        ReloadAppearance();
        ShowChild(m_select, false);
        ShowChild(m_ladderPanel, false);
        ShowChild(m_stats, false);
        return;
    }
    // Mode 4 puts the ladder panel in place of the selection list. Without a panel it falls
    // through to the ordinary list, so the screen still offers a choice.
    if (m_mode == 4 && m_ladderPanel) {
        if (link.ladderShow) link.ladderShow(m_ladderPanel, g_current);
        ShowChild(m_ladderPanel, true);
        ShowChild(m_stats, true);
        ShowChild(m_select, false);
    } else {
        if (m_select) m_select->Select(m_mode == 2 ? nullptr : g_current);
        ShowChild(m_select, true);
        ShowChild(m_stats, true);
        ShowChild(m_ladderPanel, false);
    }
    ShowChild(m_newPage, false);
    ShowChild(m_issueEditor, false);
    ReloadAppearance();
}

void CCandidateSetupWnd::OnShow()
{
    StartFrameUpdates();
    RefreshPage();
}

void CCandidateSetupWnd::OnCandidateChosen(classCandidateFromFile* candidate)
{
    // Choosing the same candidate again, by object or by key, is ignored; otherwise a repeated
    // click would rebuild it and play the sound again.
    if (!candidate || SameKey(candidate, g_current) || candidate == g_current) return;
    SetCurrentCandidate(candidate);
    // From an editing page the whole page set must change, while on the selection page refreshing
    // the statistics and the model is enough and leaves the list as it is.
    if (m_page != kSelectPage) {
        SetPage(kSelectPage);
        RefreshPage();
    } else {
        if (m_stats) m_stats->Refresh();
        ReloadAppearance();
    }
    PlaySound("Title_Temp");
}

void CCandidateSetupWnd::OnNewCandidate()
{
    SetCurrentCandidate(nullptr);
    // A new candidate requested while the page is already open only reruns the two editors on the
    // fresh candidate; coming from elsewhere both tabs are cleared, since neither stands for this
    // page.
    if (m_page == kNewPage) {
        if (m_issueEditor) m_issueEditor->RerunOnShow();
        if (m_newPage) m_newPage->RerunOnShow();
        ReloadAppearance();
    } else {
        m_page = kNewPage;
        SetControlChecked(kSelectTab, 0);
        SetControlChecked(kEditTab, 0);
        SetControlVisible(kEditTab, 1, 0);
        RefreshPage();
    }
    PlaySound("CreateYourCandidate");
}

void CCandidateSetupWnd::OnEditCandidate(classCandidateFromFile* candidate)
{
    // Modes 2 and 3 disable Back, yet it is needed to leave the editing page. When it is pressed
    // there, HandleEvent calls SetMode, which disables it again for those modes.
    SetControlDisabled(kBack, 0, 0);
    SetCurrentCandidate(candidate);
    if (m_page == kEditPage) {
        if (m_newPage) m_newPage->RerunOnShow();
        if (m_issueEditor) m_issueEditor->RerunOnShow();
    } else {
        SetPage(kEditPage);
        RefreshPage();
    }
    PlaySound("CreateYourCandidate");
}

// Collects what the editing pages hold into the current candidate and then stores it in the list.
// The appearance and the page's fields are written first, because the list takes the candidate as
// it stands at that moment.
void CCandidateSetupWnd::SaveCurrentCandidate()
{
    if (!g_current) return;
    const CandidateSetupLink& link = GetCandidateSetupLink();
    if (m_newPage && g_current->IsCustom()) {
        if (link.saveAppearance) link.saveAppearance(g_current);
        if (link.newPageWriteCandidate) link.newPageWriteCandidate(m_newPage, g_current);
    }
    // Only a custom candidate changes on these pages; a stock one stays the list's own entry.
    if (g_current->IsCustom())
        if (CCandidateFileList* list = CCandidateFileList::Get()) list->AddOrUpdate(g_current, false, true);
}

// On the selection page the button confirms the choice through Done. On an editing page it only
// saves and returns to the selection page, so a second press is needed to finish. A refused name
// stops everything before any saving or award.
void CCandidateSetupWnd::Ready()
{
    const CandidateSetupLink& link = GetCandidateSetupLink();
    classGame* game = GetGame();
    // The box names the rule the name broke (an empty name, the defaults, a name in use).
    if (const char* reason = m_page != kSelectPage && m_newPage && link.newPageNameRefusal
                                 ? link.newPageNameRefusal(m_newPage)
                                 : nullptr) {
        if (game) game->PlayErrorSound();
        if (CMessageBox* box = FindMessageBox())
            box->Ask(nullptr, candidatesetup::Text("Errors", reason), candidatesetup::Text("Errors", "InvalidName"),
                     CMessageBox::kOk, 1, 0, 0);
        return;
    }
    if (m_page == kSelectPage) {
        Done();
        return;
    }
    if (game) game->PlayGuitarPluck(-1);
    // The achievement belongs to creating a candidate, so saving an edited one does not give it.
    // The link's hook takes precedence over the platform call.
    if (m_page == kNewPage) {
        if (link.awardAchievement)
            link.awardAchievement(kCustomCandidateAchievement);
        else if (SteamPlatform* steam = SteamPlatform::Instance())
            steam->AwardAchievement(kCustomCandidateAchievement);
    }
    SaveCurrentCandidate();
    SetPage(kSelectPage);
    RefreshPage();
}

// Confirms the current candidate for the mode in three stages: write the choice into the world
// set-up or hand it to a hook, open whatever comes next, then hide this window. Without a current
// candidate nothing happens and the window stays open.
void CCandidateSetupWnd::Done()
{
    classCandidateFromFile* candidate = g_current;
    if (!candidate) return;
    candidate->AddRef();   // the steps below may replace the current candidate
    SaveCurrentCandidate();
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    const int32_t network = NetworkMode();
    CandidateSetupBlock block;
    switch (m_mode) {
    case 0:
    case 1:
        if (m_mode == 1) EchoDebugMessage("Opponent chosen: %s", candidate->GetFullName().c_str());
        // In network mode 2 the local player sits in the opponent's block, so that block gets the
        // player's own name. Against the computer the opponent gets the common computer name; in
        // the other multiplayer cases the name stays empty.
        if (m_mode == 0 || network == 2)
            block.playerName = Preference("SetupOptions", "PlayerName", "");
        else if (!IsMultiplayer())
            block.playerName = candidatesetup::Text("Common", "AIPlayer");
        FillBlock(block, candidate);
        block.setupValue = 0;   // the definition carries no incumbency value of its own
        block.homeState = HomeStateOf(candidate);
        if (m_mode == 0 && game) game->SetCandidateInfo(block);
        if (m_mode == 1 && game) game->SetOpponentInfo(block);
        break;
    case 2:
    case 3: {
        const int32_t local = LocalPlayerIndex();
        // Running mates go to the side they belong to. For a guest the local index is 1, so mode 2
        // reads block 1 and mode 3 reads block 0; for a host or a single player it is the other
        // way round.
        const int32_t side = m_mode == 2 ? local : 1 - local;
        // The existing block is read first because only the running mate, party and set-up value
        // change here; starting from an empty block would lose the candidate's name and home
        // state.
        if (world) block = ReadCandidateSetupBlock(world->GetWorldSetup(), side);
        block.runningMateName = candidate->GetKey();
        block.runningMateState = HomeStateOf(candidate);
        block.setupValue = 0;
        block.party = candidate->GetPoliticalParty();
        block.partyName = candidatesetup::PartyName(block.party);
        if (game) (m_mode == 2 ? game->SetCandidateInfo(block) : game->SetOpponentInfo(block));
        break;
    }
    case 5:
        if (auto* hook = GetCandidateSetupLink().printShopSetCandidate) hook(candidate);
        break;
    default: break;
    }

    // Network play is decided before the plain modes, so modes 0 and 1 reach their single-player
    // steps only outside network modes 2 and 3. Mode 3 of the network asks for a login first when
    // there is neither an online game nor a password.
    if ((m_mode == 0 || m_mode == 1) && network == 3) {
        const CandidateSetupLink& link = GetCandidateSetupLink();
        const bool inOnlineGame = link.bridgeInOnlineGame && link.bridgeInOnlineGame();
        if (!inOnlineGame && game && !game->HasGamePassword())
            PresentPopupWithOption(kLoginKind, 3, nullptr);
        else if (game)
            game->OpenGameSetup();
    } else if ((m_mode == 0 || m_mode == 1) && network == 2) {
        if (game) game->OpenGameSetup();
    } else if (m_mode == 0) {
        if (game) {
            game->OpenCandidateSetupWithData();
            game->PlayGuitarPluck(-1);
        }
    } else if (m_mode == 1) {
        if (game) game->StartGameWait();
    } else if (m_mode == 4) {
        if (auto* hook = GetCandidateSetupLink().ladderTake; hook && m_ladderPanel) hook(m_ladderPanel, candidate);
    } else if (m_mode == 5) {
        // Modes 2 and 3 have no screen to open and fall through to the last branch, which returns
        // the world to action mode 0.
        if (game) game->OpenPopup15();
    } else if (world) {
        world->SetActionMode(0);
    }
    Hide(1);
    // The tip appears only after the player's own running mate is chosen and only when the
    // preference reads exactly 1; a missing entry counts as 0.
    if (m_mode == 2 && Preference("GameOptions", "ShowRunningMateTutorial", "0") == "1")
        GetGameFlowServices().ShowTutorialTip(kRunningMateTip);
    // Balances the reference taken at the start. Saving, the hooks and the screens opened above
    // may all have changed the current candidate by now.
    candidate->Release();
}

// Leaves towards the screen that precedes the mode. Multiplayer returns to the game set-up
// whatever the mode; in single player modes 2 and 3 have no step back and the window merely hides.
void CCandidateSetupWnd::Back()
{
    PlaySound("Title_Temp");
    classGame* game = GetGame();
    if (IsMultiplayer()) {
        if (game) game->OpenGameSetup();
    } else if (m_mode == 0) {
        if (game) game->OpenWorldSetup();
    } else if (m_mode == 1) {
        if (game) game->OpenCandidateSetupForScenario(false);
    } else if (m_mode == 4) {
        if (auto* hook = GetCandidateSetupLink().ladderReset; hook && m_ladderPanel) hook(m_ladderPanel);
        PresentPopup(kTitleMenuKind, nullptr);
    } else if (m_mode == 5) {
        PresentPopup(kTitleMenuKind, nullptr);
    }
    Hide(1);
}

void CCandidateSetupWnd::Hide() { Hide(1); }

// Runs on every frame update and picks one of three labels: a waiting text once the local player
// is ready in multiplayer, the seconds left while a running-mate timer runs, or the remembered
// label. When the time is up it also confirms the choice.
void CCandidateSetupWnd::UpdateReadyButton()
{
    const CandidateSetupLink& link = GetCandidateSetupLink();
    if (IsMultiplayer() && m_mode == 2 && link.localPlayerReady && link.localPlayerReady()) {
        SetControlText(kReady, candidatesetup::Text("MainWnd", "Waiting"));
        return;
    }
    float progress = 0.0f, duration = 0.0f;
    if ((m_mode == 2 || m_mode == 3) && link.runningMateTimer && link.runningMateTimer(&progress, &duration)) {
        // Progress runs from 0 to 1 and the duration is in milliseconds. With 0.75 and 20000 the
        // rest is 0.25 * 20000 / 1000 = 5 seconds, shown as 5.
        double left = (1.0 - static_cast<double>(progress)) * static_cast<double>(duration) / 1000.0;
        // A value that is not finite or is negative becomes 0, as converting NaN to long would be
        // undefined. Zero also counts as time up.
        if (!std::isfinite(left) || left < 0.0) left = 0.0;
        char text[32];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(left));
        SetControlText(kReady, text);
        // The label is cut to whole seconds, so Done runs as soon as 0 would be shown: 0.8 seconds
        // left prints 0 and confirms the current candidate.
        if (left < 1.0) Done();
        return;
    }
    SetControlText(kReady, Text(m_readyKey.c_str()));
}

// Brings both candidate blocks to usable entries before the screen relies on them. The own side is
// settled first because the opponent must differ from it in key and party. References are held in
// own and opponent until the end, and every replacement goes through Replace.
void CCandidateSetupWnd::CheckForValidCandidates()
{
    EchoDebugMessage("CheckForValidCandidates");
    m_firstCheck = false;
    classWorld* world = GetWorld();
    if (!world) return;
    uint8_t* record = world->GetWorldSetup();
    const int32_t network = NetworkMode();
    const bool online = network == 2 || network == 3;
    const bool multiplayer = IsMultiplayer();
    CandidateSetupBlock ownBlock = ReadCandidateSetupBlock(record, 0);
    CandidateSetupBlock opponentBlock = ReadCandidateSetupBlock(record, 1);

    // Fallbacks in order: the name in the block, then a fixed name in multiplayer or the one from
    // the preferences otherwise, then the entry with id 0, then the first usable one. Each is
    // tested for use, so a locked candidate just moves the search on.
    classCandidateFromFile* own = KeepUsable(FindEntry(ownBlock.candidateName));
    if (!own) {
        const std::string name = multiplayer ? (ownBlock.party == 1 ? "GarrisonThale" : "DesmondWhitlock")
                                             : Preference("SetupOptions", "CandidateName", "");
        own = KeepUsable(FindEntry(name));
    }
    if (!own)
        if (CCandidateFileList* list = CCandidateFileList::Get()) own = KeepUsable(list->FindById(0));
    if (!own) own = FirstEntry([](classCandidateFromFile*) { return true; });
    if (!own) return;   // no usable candidate at all: the blocks stay as they are

    // A custom candidate whose file no longer matches its checksum gives way to a stock one. The
    // replacement keeps the party, so the rule that the two sides differ is not upset.
    if (network == 3 && own->IsCustom() && !ChecksumHolds(own)) {
        const int32_t party = own->GetPoliticalParty();
        if (classCandidateFromFile* stock = FirstEntry([party](classCandidateFromFile* c) {
                return !c->IsCustom() && c->GetPoliticalParty() == party;
            })) {
            Replace(own, stock);
        }
        ShowNotice("MPInvalidCandidateTitle", "MPInvalidCandidateHost");
    }
    // Read only after the checksum step, because the own candidate may have been exchanged there.
    const int32_t ownParty = own->GetPoliticalParty();

    classCandidateFromFile* opponent = KeepUsable(FindEntry(opponentBlock.candidateName));
    if (!opponent) {
        const std::string name = multiplayer ? (ownParty == 1 ? "DesmondWhitlock" : "GarrisonThale")
                                             : Preference("SetupOptions", "OpponentName", "");
        opponent = KeepUsable(FindEntry(name));
    }
    // A missing opponent, the same candidate or one of the same party leads to a new search for
    // another party. Online, custom candidates are passed over, so the replacement needs no
    // checksum test.
    if (!opponent || SameKey(opponent, own) || opponent->GetPoliticalParty() == ownParty) {
        Replace(opponent, FirstEntry([&](classCandidateFromFile* c) {
                    return c->GetPoliticalParty() != ownParty && !(online && c->IsCustom());
                }));
    }
    if (opponent && network == 2 && opponent->IsCustom() && !ChecksumHolds(opponent)) {
        Replace(opponent, FirstEntry([&](classCandidateFromFile* c) {
                    return !c->IsCustom() && c->GetPoliticalParty() != ownParty;
                }));
        ShowNotice("MPInvalidCandidateTitle", "MPInvalidCandidateGuest");
    }

    const std::string playerName = Preference("SetupOptions", "PlayerName", "");
    // Writes one side's candidate into its block. The home state is the candidate's on this map if
    // there is one; otherwise the block's own is kept when valid. On a map of 50 states a stored
    // 60 becomes -1, while 49 stays.
    auto settle = [&](CandidateSetupBlock& block, classCandidateFromFile* candidate, bool takesPlayerName) {
        if (takesPlayerName) block.playerName = playerName;
        FillBlock(block, candidate);
        block.setupValue = 0;
        const int32_t home = HomeStateOf(candidate);
        if (home >= 0) block.homeState = home;
        else if (!ValidState(block.homeState)) block.homeState = -1;   // a peer's state beyond the map
    };
    // The player's name goes into exactly one block: the opponent's in network mode 2, the own one
    // in all other modes. The other block keeps the name it already had.
    settle(ownBlock, own, network != 2);
    WriteCandidateSetupBlock(record, 0, ownBlock);
    // Without a suitable opponent the second block is left exactly as it was read.
    if (opponent) {
        settle(opponentBlock, opponent, network == 2);
        WriteCandidateSetupBlock(record, 1, opponentBlock);
    }
    // Only modes 0 and 1 concern these two candidates; in the running-mate modes the current
    // candidate is left alone.
    if (m_mode == 0) SetCurrentCandidate(own);
    if (m_mode == 1 && opponent) SetCurrentCandidate(opponent);
    Replace(own, nullptr);
    Replace(opponent, nullptr);
}

// Clears only the running-mate name and state. Each block is read, changed and written back whole,
// so the other fields survive.
void CCandidateSetupWnd::ClearRunningMates()
{
    classWorld* world = GetWorld();
    if (!world) return;
    for (int32_t side : {0, 1}) {
        CandidateSetupBlock block = ReadCandidateSetupBlock(world->GetWorldSetup(), side);
        block.runningMateName.clear();
        block.runningMateState = -1;
        WriteCandidateSetupBlock(world->GetWorldSetup(), side, block);
    }
}

// Copies a side's block to the caller, whose buffer must have room for a complete one. On false
// the buffer has not been touched. The check and Done store a set-up value of 0, so a side settled
// by them passes the test for -1.
bool CCandidateSetupWnd::GetCandidateData(uint8_t* out, bool own)
{
    classWorld* world = GetWorld();
    if (!out || !world) return false;
    const CandidateSetupBlock block = ReadCandidateSetupBlock(world->GetWorldSetup(), own ? 0 : 1);
    if (block.candidateName.empty()) {
        EchoDebugMessage("ERROR: GetCandidateData fails becuase candidate ID is empty");
        return false;
    }
    if (block.setupValue == -1) {
        EchoDebugMessage("ERROR: GetCandidateData fails becuase incumbency is invalid.");
        return false;
    }
    block.Write(out);
    return true;
}

void CCandidateSetupWnd::ShowBlockCandidate(const CandidateSetupBlock& block)
{
    classCandidateFromFile* candidate = FindEntry(block.candidateName);
    if (m_select && candidate) m_select->Select(candidate);
    if (candidate) candidate->Release();
}

void CCandidateSetupWnd::RefreshCurrentCandidate()
{
    if (!g_current) return;
    // Looks the entry up by key while the current candidate is still alive, then rebuilds from it.
    // If the list no longer has the key, the current candidate is kept.
    classCandidateFromFile* entry = FindEntry(g_current->GetKey());
    if (entry) {
        // Cleared beforehand because SetCurrentCandidate returns at once when the entry is already
        // current, which would skip the rebuild. The reference held by entry keeps the object
        // alive meanwhile.
        Replace(g_current, nullptr);
        SetCurrentCandidate(entry);
        entry->Release();
    }
    if (auto* forget = GetCandidateSetupLink().forgetAppearance) forget(g_current);
    // The cached configuration is dropped before the appearance is loaded again; otherwise the old
    // look could come back from the cache.
    if (g_current) ForgetCandidateConfigFile(g_current->GetConfig().c_str());
    ReloadAppearance();
}

int32_t CCandidateSetupWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    // The low 16 bits of the code word carry the control index, which matters only for button
    // presses; messages from the child windows pass their candidate in the second parameter.
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (code) {
    case CSelectCandidateWnd::kCandidateChosen:
        OnCandidateChosen(reinterpret_cast<classCandidateFromFile*>(second));
        return 1;
    case CSelectCandidateWnd::kNewCandidate: OnNewCandidate(); return 1;
    case CSelectCandidateWnd::kEditCandidate:
        OnEditCandidate(reinterpret_cast<classCandidateFromFile*>(second));
        return 1;
    case 0x8004:
    case 0x800A: return 1;
    // Answers 0 after its work, unlike the handled messages, so the frame update does not count as
    // consumed.
    case kFrameUpdate: UpdateReadyButton(); return 0;
    case kButtonPressed: break;
    default: return 0;
    }
    classGame* game = GetGame();
    switch (index) {
    case kSelectTab:
        SetPage(kSelectPage);
        RefreshPage();
        break;
    case kEditTab:
        SetPage(kEditPage);
        RefreshPage();
        break;
    case kBack:
        if (game) game->PlayGuitarPluck(-1);
        if (m_page != kSelectPage)
            SetMode(m_mode), RefreshPage();
        else
            Back();
        break;
    case kReady: Ready(); break;
    case kSocialButton:
    case kSocialButton2:
        if (auto* snapshot = GetCandidateSetupLink().snapshot) {
            if (index == kSocialButton)
                snapshot(GetControl(kModelView), 150, 0, 1024, 468);
            else
                snapshot(GetControl(kModelView), 0, 0, 600, 468);
        }
        break;
    default: break;
    }
    return 1;
}
