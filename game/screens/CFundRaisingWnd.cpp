// The fund-raising dialog.
#include "game/screens/CFundRaisingWnd.h"

#include <string>

#include "engine/foundation/TextFormatter.h"
#include "engine/ui/CSceneViewWindow.h"
#include "game/campaign/PartyTriple.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateStageScene.h"
#include "game/content/CState.h"
#include "game/screens/ActionDialogs.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/StateDetailsPopup.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameMessages.h"
#include "game/shell/GameScreens.h"

namespace {

constexpr const char* kTable = "FundRaisingWnd";
constexpr uint32_t kButtonPressed = 0x8020;
// Both stamina bars share this range, so the gap between their positions can be read as the cost.
constexpr int32_t kBarRange = 14;
constexpr int32_t kFundraiseTip = 3;

CFundRaisingWnd* g_fundRaising = nullptr;

// Gives null without a campaign or for a side other than 0 and 1, so callers need only test the
// result.
classPlayer* PlayerOf(int32_t side)
{
    classWorld* world = GetWorld();
    return world && (side == 0 || side == 1) ? world->GetPlayer(side) : nullptr;
}

// Takes thousands: 250 is formatted as 250000. The 64-bit parameter keeps the multiplication from
// overflowing for large funds.
std::string Dollars(int64_t thousands) { return "$" + FormatLargeNumber(thousands * 1000, true); }

// Works on its own copy, so the text handed in keeps its tags.
std::string Tagged(const char* text)
{
    std::string out = text;
    return ReplaceTextTags(out);
}

}  // namespace

CFundRaisingWnd* FindFundRaisingWnd() { return g_fundRaising; }

// Indexed by Control, so the order must match the enum; Initialize binds name i to control number
// i.
const char* const CFundRaisingWnd::kControlNames[kControlCount] = {
    "ScreenBackground", "CloseBtn", "ScreenTitle", "CandidateTitle", "AwarenessTitle", "AwarenessValue",
    "ApprovalTitle", "ApprovalValue", "FundrasingTitle", "FundRasingValue", "CandidatePictureFrame",
    "StateWealthTitle", "StatePictureBox", "DetailsBtn", "StateWealthValue", "FundsRasiedTitle", "FundsRasiedValue",
    "TotalTitle", "TotalValue", "CancelBtn", "BeginBtn", "OK_Button", "StaminaBarRed", "StaminaBarYellow",
    "StaminaValue", "StaminaTitle", "VisitsTitle", "VisitsValue", "PictureBack", "CandidateTitle2",
    "Fundraise_Details_Title",
};

CFundRaisingWnd::CFundRaisingWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("FundRaisingWnd");
    SetLayoutName("screens\\FundRaisingWnd.kvpack");
    SetUsesLayout(1);
    if (!g_fundRaising) g_fundRaising = this;
}

// Unregisters only what still points to this window, then gives back the stage reference if one is
// still held. ReleaseStage nulls the pointer, so a closed dialog does not release twice.
CFundRaisingWnd::~CFundRaisingWnd()
{
    if (g_fundRaising == this) g_fundRaising = nullptr;
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
    if (m_stage) m_stage->Release();
}

void CFundRaisingWnd::Initialize()
{
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    // False means no fund-raiser is on show yet. Begin sets it and Finish clears it.
    m_raised = false;
    const std::pair<int32_t, const char*> texts[] = {
        {kTitle, "ScreenTitle"}, {kApprovalTitle, "ApprovalTitle"}, {kAbilityTitle, "AbilityTitle"},
        {kRaisedTitle, "FundsRaisedTitle"}, {kTotalTitle, "FundsTitle"}, {kCancelButton, "Cancel"},
        {kBeginButton, "StartFundRaiser"}, {kOkButton, "OK"}, {kStaminaTitle, "Stamina"},
        {kVisitsTitle, "VisitsTitle"}, {kDetailsTitle, "Details"}, {kCloseButton, "Close"},
    };
    for (const auto& [control, key] : texts) SetControlText(control, ScreenText(kTable, key));
    // These three texts contain tags that must be replaced before showing; the ones in the table
    // above are set as they are.
    SetControlText(kAwarenessTitle, Tagged(ScreenText(kTable, "AwarenessTitle")).c_str());
    SetControlText(kWealthTitle, Tagged(ScreenText("Common", "StateWealthTitle")).c_str());
    SetControlText(kDetailsButton, Tagged(ScreenText("Common", "StateDetailsNoColon")).c_str());
    SetControlRange(kStaminaBar, kBarRange, 0);
    SetControlRange(kStaminaLeftBar, kBarRange, 0);
    classEditFieldWin::Initialize();
}

// Fills the dialog for one player in the state where the candidate now is. ShowResult reads
// m_player and m_state, so both are set before it is called.
bool CFundRaisingWnd::SetPlayer(int32_t player)
{
    classWorld* world = GetWorld();
    classPlayer* p = PlayerOf(player);
    classCandidate* candidate = p ? p->GetCandidate() : nullptr;
    classState* state = candidate ? world->GetClassState(candidate->GetCurrentState()) : nullptr;
    const CState* shown = candidate ? world->GetState(candidate->GetCurrentState()) : nullptr;
    // Checked before anything is stored or shown, so a failed call leaves the dialog with its
    // previous player.
    if (!state || !shown) return false;
    m_player = player;
    SetControlText(kCandidateTitle, candidate->GetLastName().c_str());
    const char* percent = ScreenText("Common", "PercentSign");
    SetControlNumber(kAwarenessValue, static_cast<int32_t>(state->GetPlayerStateValue(player)), 1, percent);
    SetControlImage(kPortrait, candidate->GetImagePath().c_str(), 0);
    std::string voters;
    TextFormatter::Format(ScreenText("FundraisingWnd", "StateVoters"), {FormatArg(shown->GetName())}, voters);
    SetControlText(kStateVoters, voters.c_str());
    // A local copy: spreading the undecided share among the parties must not alter the world's
    // poll history.
    PartyTriple poll = world->GetPollHistory(-1);
    poll.DistributeUndecided();
    const int32_t party = p->GetParty();
    // The party indexes the three poll shares, so a value outside 0 to 2 shows 0 instead of
    // reading past them.
    SetControlNumber(kApprovalValue, party >= 0 && party <= 2 ? static_cast<int32_t>(poll[party]) : 0, 1, percent);
    // Builds the key of the describing text: ability 3 gives "FundRaisingAbility3", and a negative
    // ability is treated as 0.
    const std::string key = "FundRaisingAbility" + std::to_string(static_cast<unsigned long>(
                                                        std::max(candidate->GetFundRaisingAbility(), 0)));
    SetControlText(kAbilityValue, ScreenText("StatDescriptionText", key.c_str()));
    SetControlText(kWealthValue, Dollars(shown->GetWealth()).c_str());
    SetControlText(kTotalValue, Dollars(p->GetFunds()).c_str());
    m_state = candidate->GetCurrentState();
    ShowResult(m_raised);
    const int32_t cost = p->GetScaledStaminaCost(kStaminaBase, m_state);
    // One bar shows what would remain and the other what there is now: with stamina 10 and a cost
    // of 3 they stand at 7 and 10. The cost uses the same base and state as the check in Begin.
    SetControlPosition(kStaminaLeftBar, p->GetStamina() - cost);
    SetControlPosition(kStaminaBar, p->GetStamina());
    SetControlText(kStaminaValue, std::to_string(static_cast<unsigned long>(cost < 0 ? 0 : cost)).c_str());
    return true;
}

void CFundRaisingWnd::ShowResult(bool raised)
{
    if (raised) {
        // The record goes in with only the side set; the world fills in the amount.
        FundRaisePayload record;
        record.side = m_player;
        classWorld* world = GetWorld();
        if (!world || !world->CollectFundRaiser(record)) return;
        m_amount = record.amount;
        SetControlText(kRaisedValue, Dollars(record.amount).c_str());
    } else {
        SetControlText(kRaisedValue, ScreenText(kTable, "NoFundsRaised"));
    }
    SetControlVisible(kBeginButton, raised ? 1 : 0, 0);
    SetControlVisible(kOkButton, raised ? 0 : 1, 0);
    SetControlVisible(kCancelButton, raised ? 1 : 0, 0);
    classWorld* world = GetWorld();
    const classState* state = world ? world->GetClassState(m_state) : nullptr;
    const int32_t held = state ? state->GetFundRaisersHeld(m_player) : 0;
    // The fund-raiser on show has not been requested yet, so it is added by hand: with 2 already
    // held, the count reads 3.
    SetControlText(kVisitsValue, std::to_string(held + (raised ? 1 : 0)).c_str());
}

// Shows the result of a fund-raiser without asking the game to carry it out; the request goes out
// only in Finish.
void CFundRaisingWnd::Begin()
{
    // A second press computes nothing new: the amount shown is the one the request will bring.
    if (m_raised) return;
    classPlayer* player = PlayerOf(m_player);
    // A missing player is treated like missing stamina: an error is queued and the dialog stays as
    // it was.
    if (!player || !player->HasStaminaFor(kStaminaBase, m_state)) {
        QueueScreenError("NeedStamina", "ErrorStamina");
        return;
    }
    ShowResult(true);
    m_raised = true;
    // Sets up the stage again, so the candidate is placed afresh for the result.
    OnShow();
}

// Sends the request and leaves the dialog if the game accepts. The display and m_raised go back to
// the starting state before sending, so after a refusal Begin can be pressed again.
void CFundRaisingWnd::Finish()
{
    ShowResult(false);
    m_raised = false;
    // The game checks the fund-raiser again; a refusal keeps the dialog open and says so.
    if (!SendFundRaiser()) {
        QueueScreenError("ActionRefused", "ErrorAction");
        return;
    }
    ReturnToMainScreen();
}

// False without a game, for a side other than 0 and 1, or when the game turns the request down;
// Finish treats all three as a refusal.
bool CFundRaisingWnd::SendFundRaiser()
{
    classGame* game = GetGame();
    return game && (m_player == 0 || m_player == 1) && game->RequestFundRaiser(m_player, nullptr);
}

// Only changes the world's action mode; hiding the window and freeing the stage is the work of
// Close.
void CFundRaisingWnd::ReturnToMainScreen()
{
    if (classWorld* world = GetWorld()) world->SetActionMode(0);
}

// The caller receives one reference and must release it. A scene of another type is released here,
// since the failed cast would otherwise lose the only pointer to it.
CCandidateStageScene* CFundRaisingWnd::TakeStageScene()
{
    CCandidateScene* shared = GetCandidateScene(CCandidateScene::kStage);
    auto* stage = dynamic_cast<CCandidateStageScene*>(shared);
    if (!stage && shared) shared->Release();
    return stage;
}

void CFundRaisingWnd::ReleaseStage()
{
    if (!m_stage) return;
    // The view must let go of the scene before the reference is given up, or it could go on
    // drawing a scene that no longer exists.
    if (auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kView))) view->ClearScene();
    m_stage->Release();
    m_stage = nullptr;
}

void CFundRaisingWnd::Show()
{
    // Showing twice without a Close in between would otherwise overwrite the held pointer and leak
    // a reference.
    ReleaseStage();
    m_stage = TakeStageScene();
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kView));
    // Without a stage or a view the dialog still opens, just without the candidate scene.
    if (m_stage && view) {
        m_stage->CreateScene();
        m_stage->SetStageMode(CCandidateStageScene::kCandidateMode);
        m_stage->SetCamera("Cam_Candidate", 0.0f);
        // The scene must have been created by now, as GetScene hands it to the view; the view's
        // camera is set up only after it is attached.
        view->AttachScene(m_stage->GetScene(), nullptr, nullptr);
        view->Show();
        view->SetupCamera();
        view->SetAutoRotateSpeed(0.0f);
        const float direction[3] = {1.0f, -1.0f, 1.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        view->SetLight(direction, white);
    }
    // Comes after the stage work, so the window appears with its scene already in place.
    classEditFieldWin::Show();
    if (ReadGameOption("ShowFundraiseTutorial", 0) == 1) GetGameFlowServices().ShowTutorialTip(kFundraiseTip);
}

// Puts the active player's candidate on the stage. Begin calls it too, so it must be able to run
// repeatedly on the same stage.
void CFundRaisingWnd::OnShow()
{
    classWorld* world = GetWorld();
    classCandidate* active = world ? world->GetPlayerCandidate(static_cast<int32_t>(world->GetActivePlayer())) : nullptr;
    if (!m_stage || !active) return;
    m_stage->SetStageMode(CCandidateStageScene::kCandidateMode);
    // The cast is unchecked, so this relies on the active candidate being a
    // classCandidateFromFile.
    CCandidateConfig* config =
        GetCandidateConfigFromFile(static_cast<const classCandidateFromFile*>(active)->GetConfig().c_str());
    m_stage->SetCandidateConfig(config);
    // The same figure fills both places on the stage, candidate and running mate.
    m_stage->SetRunningMateConfig(config);
    // Gives back this method's own reference, and only after both setters have used the
    // configuration.
    if (config) config->Release();
    m_stage->SetPartyLogoBackground(active->GetPoliticalParty());
    m_stage->PlaceCandidates();
    // The camera is set up again because the figures have just been placed anew.
    if (auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kView))) view->SetupCamera();
}

// Hides the view first, then detaches and releases the scene, and hides the window last, so the
// view is not showing while its scene is taken away.
void CFundRaisingWnd::Close()
{
    if (MWin* view = GetControl(kView)) view->Hide(0);
    ReleaseStage();
    classEditFieldWin::Hide(1);
}

int32_t CFundRaisingWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = codeWord >> 16;
    const auto control = static_cast<int32_t>(codeWord & 0xFFFF);
    // Everything but button presses goes to the base class. A press returns 1 when handled here
    // and 0 for an unknown button.
    if (code != kButtonPressed) return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    switch (control) {
    case kCloseButton:
    case kCancelButton:
        // Once an amount is on show, close and cancel act like OK and send the request; before
        // that they just leave.
        if (m_raised) Finish();
        else ReturnToMainScreen();
        return 1;
    case kOkButton: Finish(); return 1;
    // Uses the state and player from the last successful SetPlayer.
    case kDetailsButton: QueueStateDetailsPopup(m_state, PlayerOf(m_player)); return 1;
    case kBeginButton: Begin(); return 1;
    default: return 0;
    }
}

void RegisterFundRaising(CBXPopupManager* popups, CFundRaisingWnd* window)
{
    if (!popups || !window) return;
    // The callback gets each popup request with the window to show. The static cast holds because
    // this kind is registered with a CFundRaisingWnd.
    popups->SetKindWindow(CFundRaisingWnd::kPopupKind, window, [](const PopupRequest& request, classEditFieldWin& shown) {
        // A request with other data, or none, leaves the player as it was; the callback returns 1
        // either way.
        if (const auto* payload = dynamic_cast<const CBXMessageData*>(request.data))
            static_cast<CFundRaisingWnd&>(shown).SetPlayer(payload->playerIndex);
        return 1;
    });
}

MWin* CreateFundRaisingWnd(MWin* parent)
{
    auto* window = new CFundRaisingWnd(parent);
    // Hidden at creation, so it stays out of sight until a popup request shows it.
    window->Hide(0);
    // Without a popup manager this registers nothing, but the window is still created and
    // returned.
    RegisterFundRaising(GetPopupManager(), window);
    return window;
}
