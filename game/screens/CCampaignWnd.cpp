// The speech dialog.
#include "game/screens/CCampaignWnd.h"

#include <string>

#include "engine/foundation/TextFormatter.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/ListBox.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateStageScene.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/screens/ActionDialogs.h"
#include "game/screens/ActionIssueRules.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/StateDetailsPopup.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameScreens.h"

namespace {

// Text table from which this dialog's own captions are read; the shared state details caption
// comes from "Common" instead.
constexpr const char* kTable = "CampaignWnd";
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kListSelection = 0x802F;
// Both stamina bars get this same range, so a position means the same amount on each and the gap
// between them reads as the cost.
constexpr int32_t kBarRange = 14;
constexpr int32_t kSpeechTip = 1;

constexpr const char* kSupport = "Gfx\\Icons\\Smiley_Support.png";
constexpr const char* kOppose = "Gfx\\Icons\\Smiley_Oppose.png";
constexpr const char* kComeliness = "Gfx\\Icons\\Stat_Comeliness.png";
constexpr const char* kCharisma = "Gfx\\Icons\\Stat_Charisma.png";
constexpr const char* kCredibility = "Gfx\\Icons\\Stat_Credibility.png";

// Holds the first dialog constructed. A second instance does not replace it, and only the
// registered instance clears it on destruction.
CCampaignWnd* g_campaign = nullptr;

// The doubled percent sign in the format yields a literal one, so 30 becomes "30%".
std::string Percent(int32_t value)
{
    std::string out;
    TextFormatter::Format("%d%%", {FormatArg(value)}, out);
    return out;
}

// Null without a world or for a side other than 0 and 1, so an unset index such as -1 never
// reaches the world's lookup.
classPlayer* PlayerOf(int32_t side)
{
    classWorld* world = GetWorld();
    return world && (side == 0 || side == 1) ? world->GetPlayer(side) : nullptr;
}

}  // namespace

CCampaignWnd* FindCampaignWnd() { return g_campaign; }

// The order must match the Control enum entry for entry, because Initialize binds the name at
// index i to control number i. For example "StanceCB-1" stands at 4, which is kStanceBox1.
const char* const CCampaignWnd::kControlNames[kControlCount] = {
    "CreateAdBackground", "WindowTitle", "IssueTitle", "SubjectTitle", "StanceCB-1", "StanceCB-2", "StanceCB-3",
    "StanceCB-4", "StanceTitle1", "StanceTitle2", "StanceTitle3", "StanceTitle4", "CostTitle", "StaminaTitle",
    "StaminaValue", "StaminaBarYellow", "StaminaBarRed_back", "EffectTitle", "EffectDemPictureBox", "EffectDemValue",
    "EffectRepPictureBox", "EffectRepValue", "EffectIndyPictureBox", "EffectIndyValue", "ListBoxBackground",
    "ListBoxEntry", "ScroolBackground", "BackBtn", "DetailsBtn", "SpeechButton", "EventPictureBox", "AdCopyTitle",
    "AdCopyTitle_Shadow_Title", "Speech_Bonus_Title", "Speech_Bonus_Image_1", "Speech_Bonus_Value_1",
    "Speech_Bonus_Image_2", "Speech_Bonus_Value_2", "Speech_Bonus_Image_3", "Speech_Bonus_Value_3",
    "Speech_State_Title", "Speech_State_Frame2", "SpeechValue", "SpeechValue_Shadow", "Speech_Bonus_Label_1",
    "Speech_Bonus_Label_2", "Speech_Bonus_Label_3",
};

// The usual course is construction, Initialize once for controls and captions, SetPlayer to fill
// in the numbers and issues, and Show to attach the 3-D stage. Stance and issue choices then
// refresh the dialog until the speech is requested or the player goes back.
CCampaignWnd::CCampaignWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("Campaign");
    SetLayoutName("screens\\CampaignWnd.kvpack");
    SetUsesLayout(1);
    if (!g_campaign) g_campaign = this;
}

CCampaignWnd::~CCampaignWnd()
{
    if (g_campaign == this) g_campaign = nullptr;
    // The popup slot is cleared only if it still holds this window, so a window registered later
    // under the same kind keeps its place.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
    if (m_stage) m_stage->Release();
}

void CCampaignWnd::Initialize()
{
    // A second call would bind and create the controls again.
    if (IsInitialized()) return;
    // Names are bound before CreateControls, and the lookups by number come after it, when the
    // controls exist.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    m_list = dynamic_cast<ListBox*>(GetControl(kList));
    if (m_list) m_list->SetFlags(ListBox::kHoverTracking | ListBox::kClickSelects | ListBox::kPersistent);
    SetControlRange(kStaminaBar, kBarRange, 0);
    SetControlRange(kStaminaLeftBar, kBarRange, 0);
    const std::pair<int32_t, const char*> texts[] = {
        {kTitle, "ScreenTitle"}, {kIssueTitle, "IssuesTitle"}, {kSubjectTitle, "SubjectTitle"},
        {kStanceTitle1, "IFavor"}, {kStanceTitle2, "IOppose"}, {kStanceTitle3, "OpFavor"}, {kStanceTitle4, "OpOppose"},
        {kCostTitle, "CostTitle"}, {kStaminaTitle, "StaminaTitle"}, {kEffectTitle, "EffectTitle"},
        {kBackButton, "Cancel"}, {kSpeechButton, "GiveSpeech"}, {kBonusTitle, "CharacteristicBonuses"},
    };
    for (const auto& [control, key] : texts) SetControlText(control, ScreenText(kTable, key));
    std::string details = ScreenText("Common", "StateDetailsNoColon");
    SetControlText(kDetailsButton, ReplaceTextTags(details).c_str());
    classEditFieldWin::Initialize();
}

// Returns -1 when there is no player or candidate, and callers pass that on as the state. The
// value is read afresh on each call.
int32_t CCampaignWnd::CandidateState() const
{
    classPlayer* player = PlayerOf(m_player);
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    return candidate ? candidate->GetCurrentState() : -1;
}

// SelectStance keeps exactly one flag set, so the first one found is the choice. Before its first
// call all flags are zero and the result is -1.
int32_t CCampaignWnd::GetStance() const
{
    for (int32_t s = 0; s < 4; ++s)
        if (m_stance[static_cast<size_t>(s)]) return s;
    return -1;
}

bool CCampaignWnd::SetPlayer(int32_t player)
{
    classPlayer* p = PlayerOf(player);
    classCandidate* candidate = p ? p->GetCandidate() : nullptr;
    classWorld* world = GetWorld();
    // The world needs no null test of its own: a candidate could only be found through one.
    // Everything is checked before the first assignment, which is what leaves the dialog untouched
    // on failure.
    if (!candidate || !world->GetClassState(candidate->GetCurrentState())) return false;
    m_player = player;
    // The cost depends on the state as well as the base, so it has to be computed again for each
    // player and place.
    const int32_t cost = p->GetScaledStaminaCost(kStaminaBase, candidate->GetCurrentState());
    SetControlPosition(kStaminaBar, p->GetStamina());
    // With stamina 10 and a cost of 4 the bars stand at 10 and 6, and the difference is what the
    // speech would use.
    SetControlPosition(kStaminaLeftBar, p->GetStamina() - cost);
    // A negative cost is shown as 0; without that test the unsigned conversion would turn it into
    // a huge number.
    SetControlText(kStaminaValue, std::to_string(static_cast<unsigned long>(cost < 0 ? 0 : cost)).c_str());
    // The first row is selected before SelectIssue reads the selection. The stance is set last,
    // because its limits depend on whether that issue is a trait.
    if (ActionIssues::FillStateIssueList(m_list, player, 3)) m_list->SelectFirst(0);
    SelectIssue();
    SelectStance(0);
    return true;
}

void CCampaignWnd::SelectIssue()
{
    SelectIssue(m_list ? ActionIssues::IssueOfRow(m_list->GetSelectedValue()) : nullptr);
}

// Passing null clears the issue and returns early, leaving the texts, pictures and m_trait as they
// were. RefreshEffects then does nothing and OnGiveSpeech refuses, until another issue is chosen.
void CCampaignWnd::SelectIssue(CIssue* issue)
{
    m_issue = issue;
    if (!issue) return;
    m_trait = issue->IsTrait();
    // The second argument of SetControlVisible works as a hide flag: 1 hides. A trait therefore
    // hides the two opponent stances and an ordinary issue brings them back.
    for (int32_t control : {kStanceBox3, kStanceBox4, kStanceTitle3, kStanceTitle4})
        SetControlVisible(control, m_trait ? 1 : 0, 0);
    // Moves a stance of 2, 3 or none to 1 when a trait is chosen, since the box that was ticked is
    // now hidden. Stances 0 and 1 are kept.
    if (m_trait && GetStance() != 0 && GetStance() != 1) SelectStance(1);
    if (m_stage) m_stage->SetStageImage(issue->GetIcon());
    OnShow();
    RefreshEffects();
}

// Keeps the flags and the four check boxes in step, like radio buttons. Out-of-range values are
// ignored and leave the previous stance standing.
void CCampaignWnd::SelectStance(int32_t stance)
{
    if (stance < 0 || stance > 3) return;
    // A trait has no opponent stances: its second stance is the opponent lacking it.
    if (m_trait && stance > 1) stance = 1;
    for (int32_t s = 0; s < 4; ++s) {
        m_stance[static_cast<size_t>(s)] = s == stance ? 1 : 0;
        SetControlChecked(kStanceBox1 + s, s == stance ? 1 : 0);
    }
    RefreshEffects();
    // Stances 2 and 3 speak about the opponent, and only they show the third bonus. As the flag
    // means hide, 0 is passed for them and 1 for the others.
    const bool negative = stance == 2 || stance == 3;
    SetControlVisible(kBonusImage3, negative ? 0 : 1, 0);
    SetControlVisible(kBonusValue3, negative ? 0 : 1, 0);
    SetControlVisible(kBonusLabel3, negative ? 0 : 1, 0);
    if (negative) {
        SetControlImage(kBonusImage3, kCredibility, 0);
        SetControlText(kBonusValue3, Percent(10).c_str());
        SetControlText(kBonusLabel3, ScreenText(kTable, "CredibilityBonus"));
    }
}

// Needs both an issue and a stance, so calls made while the dialog is still being filled simply
// return.
void CCampaignWnd::RefreshEffects()
{
    const int32_t stance = GetStance();
    if (!m_issue || stance < 0) return;
    // If the reactions cannot be worked out, the previous faces and texts stay, but the headline
    // below is still renewed.
    if (ActionIssues::GetIssueReactionTexts(m_issue, m_player, stance, m_reactions, m_reactionTexts)) {
        for (int32_t g = 0; g < 3; ++g) {
            const bool favourable = m_reactions[static_cast<size_t>(g)] == ActionIssues::kFavourable;
            // Picture and value controls alternate in the enum, hence the step of 2: group 1 uses
            // kLeftPicture + 2, which is kRightPicture, and group 2 uses kIndependentPicture. Any
            // reaction other than favourable gets the opposing face.
            SetControlImage(kLeftPicture + 2 * g, favourable ? kSupport : kOppose, 0);
            SetControlText(kLeftValue + 2 * g, m_reactionTexts[static_cast<size_t>(g)].c_str());
        }
    }
    std::string line, sponsor;
    ActionIssues::GetIssueStanceText(m_issue, m_player, stance, line, sponsor);
    SetControlText(kHeadline, line.c_str());
    SetControlText(kHeadlineShadow, line.c_str());
}

void CCampaignWnd::ReleaseStage()
{
    if (!m_stage) return;
    // The view lets go of the scene before the reference is released, because it was attached to a
    // scene belonging to the stage.
    if (auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kView))) view->ClearScene();
    m_stage->Release();
    m_stage = nullptr;
}

void CCampaignWnd::Show()
{
    // Drops the stage of an earlier Show first; otherwise its reference would be overwritten and
    // never released.
    ReleaseStage();
    m_stage = TakeStageScene();
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kView));
    if (m_stage && view) {
        // The scene must be created before GetScene hands it to the view.
        m_stage->CreateScene();
        view->AttachScene(m_stage->GetScene(), nullptr, nullptr);
        view->Show();
        view->SetupCamera();
        view->SetAutoRotateSpeed(0.0f);
        const float direction[3] = {1.0f, -1.0f, 1.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        view->SetLight(direction, white);
    }
    classEditFieldWin::Show();
    if (ReadGameOption("ShowSpeechTutorial", 0) == 1) GetGameFlowServices().ShowTutorialTip(kSpeechTip);
}

CCandidateStageScene* CCampaignWnd::TakeStageScene()
{
    CCandidateScene* shared = GetCandidateScene(CCandidateScene::kStage);
    auto* stage = dynamic_cast<CCandidateStageScene*>(shared);
    // A shared scene of another type is no use here, but its reference was already taken and has
    // to be given back before null is returned.
    if (!stage && shared) shared->Release();
    return stage;
}

// Also called directly by SelectIssue, so it may run before the stage exists. The bonus texts and
// state are then filled in and the stage part is skipped.
void CCampaignWnd::OnShow()
{
    SetControlImage(kBonusImage1, kCharisma, 0);
    SetControlText(kBonusValue1, Percent(30).c_str());
    SetControlImage(kBonusImage2, kComeliness, 0);
    SetControlText(kBonusValue2, Percent(5).c_str());
    // Each bonus names the trait it comes from beside its icon.
    SetControlText(kBonusLabel1, ScreenText(kTable, "CharismaBonus"));
    SetControlText(kBonusLabel2, ScreenText(kTable, "ComelinessBonus"));
    classWorld* world = GetWorld();
    // The state and the figure on the stage come from the world's active player, not from
    // m_player.
    classCandidate* active = world ? world->GetPlayerCandidate(static_cast<int32_t>(world->GetActivePlayer())) : nullptr;
    const CState* state = active ? world->GetState(active->GetCurrentState()) : nullptr;
    SetControlText(kStateTitle, state ? state->GetName() : "");
    // A state without an image keeps the picture already shown, whereas its name is always
    // rewritten.
    if (state && state->GetImagePath() && *state->GetImagePath()) SetControlImage(kStatePicture, state->GetImagePath(), 0);
    if (!m_stage || !active) return;
    m_stage->SetStageMode(CCandidateStageScene::kSpeechMode);
    m_stage->SetCamera("Cam_Speech", 0.0f);
    CCandidateConfig* config = GetCandidateConfigFromFile(static_cast<const classCandidateFromFile*>(active)->GetConfig().c_str());
    m_stage->SetCandidateConfig(config);
    m_stage->SetRunningMateConfig(nullptr);
    // Gives back the reference obtained from the load above, after the stage has been handed the
    // config; a missing config is passed on as null.
    if (config) config->Release();
    m_stage->SetPartyLogoBackground(active->GetPoliticalParty());
    m_stage->PlaceCandidates();
    // The view's camera is set up again because the stage camera has just been changed.
    if (auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kView))) view->SetupCamera();
}

void CCampaignWnd::Close()
{
    if (MWin* view = GetControl(kView)) view->Hide(0);
    ReleaseStage();
    classEditFieldWin::Hide(1);
}

// Stance 3 of player 0 on an ordinary issue gives target 1 and favour 0: the opponent opposes it.
// For a trait, stance 1 gives the same result. Both outputs are left untouched when it returns
// false.
bool CCampaignWnd::SpeechTarget(int32_t player, int32_t stance, bool trait, int32_t& target, int32_t& favour)
{
    if ((player != 0 && player != 1) || stance < -1 || stance > 3 || (trait && stance > 1)) return false;
    if (stance == -1) stance = 0;
    const bool opponent = trait ? stance == 1 : stance >= 2;
    target = opponent ? 1 - player : player;
    favour = trait ? (stance == 0 ? 1 : 0) : ((stance == 0 || stance == 2) ? 1 : 0);
    return true;
}

// Returns false without a game, which OnGiveSpeech reports like any other refusal.
bool CCampaignWnd::SendSpeech(int32_t target, int32_t favour, const char* issue)
{
    classGame* game = GetGame();
    return game && game->RequestCampaignSpeech(m_player, target, favour, issue, nullptr);
}

// Only resets the world's action mode; the window is not hidden here.
void CCampaignWnd::ReturnToMainScreen()
{
    if (classWorld* world = GetWorld()) world->SetActionMode(0);
}

// The checks run from choice to stamina to the game's answer, and each failure queues its own
// message and leaves the dialog's choices as they are.
void CCampaignWnd::OnGiveSpeech()
{
    int32_t target = 0, favour = 0;
    // Without an issue the speech would be about nothing: refuse it.
    if (!m_issue || !SpeechTarget(m_player, GetStance(), m_trait, target, favour)) {
        QueueScreenError("ChooseSpeechIssue", "ErrorAction");
        return;
    }
    classPlayer* player = PlayerOf(m_player);
    // Uses the same base and state as the cost shown by SetPlayer, so the test and the display
    // agree.
    if (!player->HasStaminaFor(kStaminaBase, CandidateState())) {
        QueueScreenError("NeedStamina", "ErrorStamina");
        return;
    }
    if (!SendSpeech(target, favour, m_issue->GetName())) {
        QueueScreenError("ActionRefused", "ErrorAction");
        return;
    }
    ReturnToMainScreen();
}

int32_t CCampaignWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    // The high 16 bits carry the event code and the low 16 the control number. 0x80200006 is thus
    // a press on control 6, kStanceBox3, and selects stance 2.
    const uint32_t code = codeWord >> 16;
    const auto control = static_cast<int32_t>(codeWord & 0xFFFF);
    // The control number is not looked at, so a selection event from any list in the dialog
    // rereads m_list.
    if (code == kListSelection) {
        SelectIssue();
        return 0;
    }
    if (code != kButtonPressed) return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    switch (control) {
    case kStanceBox1: case kStanceBox2: case kStanceBox3: case kStanceBox4: SelectStance(control - kStanceBox1); break;
    case kBackButton: ReturnToMainScreen(); break;
    case kDetailsButton: QueueStateDetailsPopup(CandidateState(), PlayerOf(m_player)); break;
    case kSpeechButton: OnGiveSpeech(); break;
    default: return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    }
    return 0;
}

void RegisterCampaign(CBXPopupManager* popups, CCampaignWnd* window)
{
    if (!popups || !window) return;
    // The cast inside relies on this kind being registered with a CCampaignWnd. A request with
    // another payload type leaves the earlier contents in place and still returns 1.
    popups->SetKindWindow(CCampaignWnd::kPopupKind, window, [](const PopupRequest& request, classEditFieldWin& shown) {
        if (const auto* payload = dynamic_cast<const CBXMessageData*>(request.data))
            static_cast<CCampaignWnd&>(shown).SetPlayer(payload->playerIndex);
        return 1;
    });
}

MWin* CreateCampaignWnd(MWin* parent)
{
    auto* window = new CCampaignWnd(parent);
    // Starts hidden and is registered at once; without a popup manager the window is still created
    // and returned.
    window->Hide(0);
    RegisterCampaign(GetPopupManager(), window);
    return window;
}
