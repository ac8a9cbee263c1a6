// The ladder campaign screen.
#include "game/screens/CRepLadderWnd.h"

#include <cmath>
#include <cstdio>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/Utf8Cut.h"
#include "engine/ui/CSceneViewWindow.h"
#include "game/campaign/GameSetupData.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CLadderSetupWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CStartGameWaitProcess.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameStrings.h"
#include "game/shell/Preferences.h"

namespace {

// Rebuilds the ladder each time it shows: the candidate comes from the set-up panel, its stored
// progress decides which places are locked, the places are filled, and the one at the progress
// index is selected and drawn. The order matters, since each step reads what an earlier one left
// in m_candidate, m_ladderIndex, m_places or m_selected. A click on an open place repeats only the
// selecting and drawing. Start copies both candidates into set-up blocks for the game, attaches a
// fresh waiting process and writes the world's set-up values.
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kFrameUpdate = 0x8042;
constexpr size_t kPortraitLength = 260;
constexpr int32_t kLadderNetworkMode = 1;

CRepLadderWnd* g_screen = nullptr;

const char* Text(const char* table, const char* key) { return candidatesetup::Text(table, key); }

// A found entry comes with a reference the caller must give up: FillPlaces releases it itself,
// SelectPlace passes it on to Replace. An empty name or an absent list gives null.
classCandidateFromFile* FindEntry(const std::string& name)
{
    CCandidateFileList* list = CCandidateFileList::Get();
    return list && !name.empty() ? list->FindCandidate(name.c_str()) : nullptr;
}

// Takes over the caller's reference without adding one, and releases the old. The new pointer must
// therefore carry a reference of its own even when it is the object already held, or the member
// could be left pointing at a destroyed one.
void Replace(classCandidateFromFile*& held, classCandidateFromFile* with)
{
    if (held) held->Release();
    held = with;
}

// The challenger's text of the "CampaignModeDesc" table, cut to 5000 bytes ("" without one).
std::string Description(const std::string& name)
{
    StringTableManager* tables = GetStringTables();
    const char* text = tables && !name.empty() ? tables->GetString("CampaignModeDesc", name.c_str(), true) : nullptr;
    return text ? Utf8Prefix(text, ladder::kMaxDescriptionLength) : std::string();
}

// The candidate's home state on the world's map, -1 when it is no state of the map.
int32_t HomeStateOf(const classCandidateFromFile* candidate)
{
    classWorld* world = GetWorld();
    if (!world) return -1;
    const int32_t state = candidate->GetHomeState(world->GetMapName().c_str());
    // With 50 states, 49 is kept, while 50 and any negative index become -1.
    return state >= 0 && state < world->GetStateCount() ? state : -1;
}

// Start calls this once for each side: for the player with the name from the preferences, for the
// opponent with the computer player's text. The candidate must not be null, which Start checks
// beforehand.
CandidateSetupBlock BlockFor(classCandidateFromFile* candidate, const std::string& playerName)
{
    CandidateSetupBlock block;
    block.playerName = Utf8Prefix(playerName, CandidateSetupBlock::kNameSize - 1);
    block.candidateName = Utf8Prefix(candidate->GetKey(), CandidateSetupBlock::kNameSize - 1);
    block.homeState = HomeStateOf(candidate);
    block.runningMateState = -1;
    block.setupValue = 0;   // the definition carries no incumbency value of its own
    block.party = candidate->GetPoliticalParty();
    block.partyName = candidatesetup::PartyName(block.party);
    return block;
}

}   // namespace

// The position is the control number: SetupControls binds the name at index i to control i, so
// this order has to match the Control enumeration. Place buttons and portraits must alternate from
// index 12 on, because ButtonOf and PortraitOf compute their numbers instead of looking them up.
const char* const CRepLadderWnd::kControlNames[kControlCount] = {
    "RepLadderBack", "DiscriptionText", "NameTitle", "NameLable", "Mascot", "VSTitle", "YourPortrait",
    "BigNumberTitle", "BigPortrait", "StartBtn", "Back", "ScreenTitle2",
    "PictureBack1", "LadderPortrait1", "PictureBack2", "LadderPortrait2", "PictureBack3", "LadderPortrait3",
    "PictureBack4", "LadderPortrait4", "PictureBack5", "LadderPortrait5", "PictureBack6", "LadderPortrait6",
    "VSDot", "BigNumberDont", "NumberDot1", "NumberDot2", "NumberDot3", "NumberDot4", "NumberDot5", "NumberDot6",
    "Ladder_Line_1", "Ladder_Line_2", "Ladder_Line_3", "Ladder_Line_4", "Ladder_Line_5", "Ladder_Line_6",
    "Ladder_Line_7", "Ladder_Line_8", "Ladder_Line_9", "Ladder_Line_11", "Ladder_Line_12", "Ladder_Line_13",
    "Ladder_Line_14", "Ladder_Line_15", "Ladder_Line_16", "Ladder_Line_17", "Setup_Model_View"};

CRepLadderWnd* FindRepLadderWnd() { return g_screen; }

CRepLadderWnd::CRepLadderWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("RepLadderWnd");
    SetLayoutName("screens\\LadderWnd.kvpack");
    SetUsesLayout(1);
    // The first screen made is the one FindRepLadderWnd returns; a second leaves the pointer
    // alone, and the destructor clears it only for the screen it names.
    if (!g_screen) g_screen = this;
}

CRepLadderWnd::~CRepLadderWnd()
{
    StopFrameUpdates();
    Replace(m_candidate, nullptr);
    Replace(m_opponent, nullptr);
    if (g_screen == this) g_screen = nullptr;
}

void CRepLadderWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    // Without layout records the screen stays uninitialised, so that a later call tries the load
    // again.
    if (!HasRecords()) return;
    SetupControls();
    classEditFieldWin::Initialize();
}

void CRepLadderWnd::SetupControls()
{
    // Names are bound first, as the calls below address the controls by these numbers.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    m_places.fill(Place{});
    SetControlText(kBack, Text(kTable, "Back"));
    SetControlText(kStart, Text(kTable, "Start"));
    SetControlText(kVersusTitle, Text(kTable, "VS"));
    SetControlText(kScreenTitle, Text(kTable, "RepCampaign"));
    // A click on a portrait passes through it, so that it can reach the place button; HandleEvent
    // acts on the button's number, not on the portrait's.
    for (int32_t place = 1; place <= kPlaces; ++place)
        if (MWin* portrait = GetControl(PortraitOf(place))) portrait->SetClickThrough(1);
}

// Does nothing unless both the view control and a scene are there. The link's functions are
// optional, hence the test before each call.
void CRepLadderWnd::AttachScene()
{
    const SetupSceneLink& link = GetSetupSceneLink();
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kModelView));
    CScene* scene = link.getScene ? link.getScene(0) : nullptr;
    if (!view || !scene) return;
    view->AttachScene(scene, nullptr, nullptr);
    view->Show();
    view->SetupCamera();
    view->SetAutoRotateSpeed(0.0f);
    const float direction[3] = {1.0f, -1.0f, 1.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    view->SetLight(direction, white);
    if (link.setCamera) link.setCamera("Cam_Options", 0.0f);
}

void CRepLadderWnd::StandLadderCandidate()
{
    // The figure the set-up showed may be another candidate's (or none after the title menu):
    // the player's ladder candidate stands in the view, loaded the way the set-up loads it.
    if (!m_candidate) return;
    // The set-up's own loader is preferred when it is linked; otherwise the config is read from
    // the candidate's file and given to the scene directly, even when it is null.
    if (auto* load = GetCandidateSetupLink().loadAppearance) {
        load(m_candidate);
        return;
    }
    const SetupSceneLink& link = GetSetupSceneLink();
    if (!link.setCandidate) return;
    CCandidateConfig* config = GetCandidateConfigFromFile(m_candidate->GetConfig().c_str());
    link.setCandidate(config);   // the scene keeps a reference of its own
    if (config) config->Release();
}

void CRepLadderWnd::Show()
{
    classEditFieldWin::Show();
    AttachScene();
    CLadderSetupWnd* panel = FindLadderSetupWnd();
    // Replace adds no reference, so the one released later has to come with GetSelectedCandidate's
    // result. Without a panel there is no candidate: the ladder then stands at place 6, the party
    // counts as 0 and Start refuses.
    Replace(m_candidate, panel ? panel->GetSelectedCandidate() : nullptr);
    StandLadderCandidate();
    ReadProgress();
    FillPlaces();
    SelectPlace(m_ladderIndex);
    ShowPlace();
    SetControlImage(kYourPortrait, m_candidate ? m_candidate->GetImagePath().c_str() : kUnknownPortrait, 0);
    if (classGame* game = GetGame()) game->SetCampaignRunning(0);
    UpdateStartButton();
}

void CRepLadderWnd::ReadProgress()
{
    // A finished run (0) still offers its last place.
    const int32_t stored = m_candidate ? ladder::ReadProgress(m_candidate->GetKey()) : kPlaces;
    // A stored 0 becomes 1, which leaves no place locked; a stored 4 stays 4 and locks places 1 to
    // 3.
    m_ladderIndex = stored < 1 ? 1 : stored;
}

// Places below the ladder index are locked, the index itself and those above it are open: at index
// 4, places 1 to 3 show the placeholder and 4 to 6 their challengers. Every field of a place is
// written again, because m_places still holds the previous showing's values.
void CRepLadderWnd::FillPlaces()
{
    const int32_t party = m_candidate ? m_candidate->GetPoliticalParty() : 0;
    for (int32_t n = 1; n <= kPlaces; ++n) {
        Place& place = m_places[static_cast<size_t>(n - 1)];
        if (n < m_ladderIndex) {
            place.name = "? ? ?";
            place.description = "Opponent Is Locked.";
            place.portrait = kUnknownPortrait;
            place.available = false;
            SetControlDisabled(ButtonOf(n), 1, 1);
        } else {
            place.name = ladder::SlotName(party, n);
            place.description = Description(place.name);
            // Cleared first, so that a challenger missing from the file list does not keep the
            // portrait of an earlier one.
            place.portrait.clear();
            if (classCandidateFromFile* challenger = FindEntry(place.name)) {
                place.portrait = Utf8Prefix(challenger->GetImagePath(), kPortraitLength - 1);
                // Only the image path was needed, so the reference goes back at once; SelectPlace
                // looks the challenger up again and keeps that one.
                challenger->Release();
            }
            place.available = true;
            SetControlDisabled(ButtonOf(n), 0, 0);
        }
        SetControlImage(PortraitOf(n), place.portrait.c_str(), 0);
    }
    ApplyTints();
}

// A candidate of party 1 faces opponents in party 0's tint, a candidate of any other party faces
// them in party 1's. The player's own tint goes to kVersusDot alone.
void CRepLadderWnd::ApplyTints()
{
    const int32_t party = m_candidate ? m_candidate->GetPoliticalParty() : 0;
    const uint32_t opponents = candidatesetup::PartyTint(party == 1 ? 0 : 1);
    auto tint = [this](int32_t index, uint32_t argb) {
        if (MWin* control = GetControl(index)) {
            control->SetColorEnabled(1);
            control->SetColorARGB(argb);
        }
    };
    tint(kNameLabel, opponents);
    tint(kVersusDot, candidatesetup::PartyTint(party));
    // Runs over controls 25 to 47, the dots and ladder lines that lie together just before
    // kModelView; a control added within that range would be tinted too.
    for (int32_t index = kNumberDot; index < kModelView; ++index) tint(index, opponents);
}

// Places count from 1 and m_selected from 0, so place 4 is stored as 3. The old button is
// unchecked before m_selected changes, as that member is the record of which one was checked. The
// challenger found may be null, and Start then refuses.
void CRepLadderWnd::SelectPlace(int32_t place)
{
    if (place < 1 || place > kPlaces) return;
    SetControlChecked(ButtonOf(m_selected + 1), 0);
    m_selected = place - 1;
    Replace(m_opponent, FindEntry(m_places[static_cast<size_t>(m_selected)].name));
    SetControlChecked(ButtonOf(place), 1);
}

// Only draws, so SelectPlace has to run first: the description and portrait come from m_places,
// the name and logo from m_opponent.
void CRepLadderWnd::ShowPlace()
{
    const Place& place = m_places[static_cast<size_t>(m_selected)];
    SetControlText(kDescription, place.description.c_str());
    char number[16];
    std::snprintf(number, sizeof number, "%d", m_selected + 1);
    SetControlText(kNumberTitle, number);
    SetControlImage(kBigPortrait, place.portrait.c_str(), 0);
    if (!m_opponent) return;   // the opponent's name and party logo stay as they were
    SetControlText(kName, (m_opponent->GetFirstName() + " " + m_opponent->GetLastName()).c_str());
    classWorld* world = GetWorld();
    const char* logo = world ? world->GetPartyLogo(m_opponent->GetPoliticalParty()) : nullptr;
    SetControlImage(kMascot, (std::string("gfx/Logos/") + (logo ? logo : "")).c_str(), 0);
}

// Tests for a locked place itself and does not rely on its button being disabled.
void CRepLadderWnd::OnPlaceButton(int32_t place)
{
    if (place < 1 || place > kPlaces || !m_places[static_cast<size_t>(place - 1)].available) return;
    SelectPlace(place);
    ShowPlace();
    RerunOnShow();
}

// Runs on Show and again at each frame update, so the button opens by itself once the game windows
// exist.
void CRepLadderWnd::UpdateStartButton()
{
    if (GetGameFlowServices().AreGameWindowsCreated()) {
        SetControlText(kStart, Text(kTable, "Start"));
        SetControlDisabled(kStart, 0, 0);
    } else {
        SetControlDisabled(kStart, 1, 1);
        SetControlText(kStart, Text("GameSetupWnd", "Loading"));
    }
}

// Place 1 stands apart at 7. Place 2 gives 5^0.9 + 1 = 5.26, cut to 5; place 3 gives 4.48, so 4;
// place 4 gives 3.69, so 3; place 5 gives 2.87 and place 6 exactly 2, so both are 2. The cap of 5
// changes none of these results.
int32_t CRepLadderWnd::DifficultyForPlace(int32_t place)
{
    if (place <= 1) return 7;
    const double value = std::pow(static_cast<double>(7 - place), 0.9) + 1.0;
    const auto whole = static_cast<int32_t>(value);
    return whole > 5 ? 5 : whole;
}

// Returns without a word unless the game windows and both candidates are there. The set-up screen,
// the game, the process manager and the world are each optional after that, and a missing one only
// skips its own steps.
void CRepLadderWnd::Start()
{
    if (!GetGameFlowServices().AreGameWindowsCreated() || !m_candidate || !m_opponent) return;
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    CCandidateSetupWnd* setup = FindCandidateSetupWnd();
    std::string playerName;
    if (PrefsFile* prefs = GetPreferences()) playerName = prefs->ReadString("SetupOptions", "PlayerName", "");
    const CandidateSetupBlock own = BlockFor(m_candidate, playerName);
    if (setup) setup->ShowBlockCandidate(own);
    if (game) game->SetCandidateInfo(own);
    const CandidateSetupBlock opponent = BlockFor(m_opponent, Text("Common", "AIPlayer"));
    if (setup) setup->ShowBlockCandidate(opponent);
    if (game) game->SetOpponentInfo(opponent);

    Hide(1);
    CProcessManager* processes = GetHandOverProcessManager();   // the shell's process manager
    // Waiting processes from an earlier start go first, so that the new one is not joined by an
    // old one.
    if (processes) processes->RemoveProcessesOfType(CStartGameWaitProcess::kProcessType);
    if (game) {
        game->PickAmbientMusic(false);
        game->SetNetworkMode(kLadderNetworkMode);
    }
    GetGameFlowServices().HideMainWindowAndClearEffects();
    if (processes) processes->Attach(SmartPtr<CProcess>(new CStartGameWaitProcess()));

    // Back to counting from 1: m_selected 5 is place 6, which gives difficulty 2.
    const int32_t difficulty = DifficultyForPlace(m_selected + 1);
    if (world) {
        // Funds and length are the same for every ladder game; only the difficulty depends on the
        // place.
        world->SetSetupValue(WorldSetupLayout::kStartingFunds, 1);
        world->SetSetupValue(WorldSetupLayout::kCampaignLength, 1);
        world->SetSetupValue(WorldSetupLayout::kDifficulty, static_cast<uint32_t>(difficulty));
    }
}

void CRepLadderWnd::Back()
{
    if (classGame* game = GetGame()) game->OpenCandidateSetup();
    Hide(1);
}

int32_t CRepLadderWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    // The low 16 bits of the code word hold the number of the control, the one bound in
    // SetupControls.
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (code) {
    case kButtonPressed: break;
    case kFrameUpdate:
        if (IsInitialized()) UpdateStartButton();
        return 0;
    case 0x8016: return 1;
    default: return 0;
    }
    if (index == kStart) {
        Start();
    } else if (index == kBack) {
        // Buttons lie at even distances from 12 and portraits at odd ones: control 16 gives (16 -
        // 12) / 2 + 1 = place 3, while 17, its portrait, is left unhandled.
        Back();
    } else if (index >= kPlaceButton1 && index < kVersusDot && (index - kPlaceButton1) % 2 == 0) {
        OnPlaceButton((index - kPlaceButton1) / 2 + 1);
    } else {
        return 0;
    }
    return 1;
}
