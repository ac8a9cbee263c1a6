// The ad dialog.
#include "game/screens/CCreateAdWnd.h"

#include <array>
#include <string>

#include "engine/foundation/PathUtils.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/ui/ListBox.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/map/CMapDisplay.h"
#include "game/screens/ActionDialogs.h"
#include "game/screens/ActionIssueRules.h"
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

constexpr const char* kTable = "CreateAdWnd";
constexpr uint32_t kWheel = 0x8016;
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kListSelection = 0x802F;
// Both stamina bars use this range, so the current stamina and what the ad would leave can be
// compared by length.
constexpr int32_t kBarRange = 14;
constexpr int32_t kAdTip = 2;

constexpr const char* kSupport = "Gfx\\Icons\\Smiley_Support.png";
constexpr const char* kOppose = "Gfx\\Icons\\Smiley_Oppose.png";
constexpr const char* kComeliness = "Gfx\\Icons\\Stat_Comeliness.png";
constexpr const char* kCharisma = "Gfx\\Icons\\Stat_Charisma.png";
constexpr const char* kCredibility = "Gfx\\Icons\\Stat_Credibility.png";

const CActionPreview::Look kLook = {
    {-46.0f, 17.0f, -51.0f}, 0.25f, -1.0f, 45.0f, 10.0f, 72, true,
    {-1000.0f, 1000.0f, 1000.0f}, {-1000.0f, -1000.0f, -1000.0f}, {1.0f, 1.0f, 1.0f}, false,
};

// The first dialog made claims this pointer, and only that dialog clears it again in its
// destructor.
CCreateAdWnd* g_createAd = nullptr;

std::string Percent(int32_t value)
{
    std::string out;
    TextFormatter::Format("%d%%", {FormatArg(value)}, out);
    return out;
}

// Answers null for a side other than 0 or 1 and when there is no world.
classPlayer* PlayerOf(int32_t side)
{
    classWorld* world = GetWorld();
    return world && (side == 0 || side == 1) ? world->GetPlayer(side) : nullptr;
}

// Turns a row of check flags into an index: {0, 0, 1} gives 2, and a row without a set flag gives
// kNoChoice. GetAdType and GetStance both read their choice this way.
int32_t FirstSet(const int32_t* flags, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (flags[i]) return i;
    return CCreateAdWnd::kNoChoice;
}

}  // namespace

CCreateAdWnd* FindCreateAdWnd() { return g_createAd; }

// The order must match the Control enum, because Initialize binds entry i to control i. Several
// loops also count on boxes or pictures alternating with their titles or values, and step by 2
// from the first one; an entry inserted between such pairs would make them write to the wrong
// controls.
const char* const CCreateAdWnd::kControlNames[kControlCount] = {
    "CreateAdBackground", "WindowTitle", "AdTypeTitle", "CreateAd_State_Title", "NewspaperCB", "NewspaperTitle",
    "RadioCB", "RadioTitle", "TelevisionCB", "TelevisionTitle", "IssueTitle", "SubjectTitle", "StanceCB-1",
    "StanceTitle1", "StanceCB-2", "StanceTitle2", "StanceCB-3", "StanceTitle3", "StanceCB-4", "StanceTitle4",
    "CostTitle", "StaminaTitle", "StaminaBarYellow", "StaminaBarRed_back", "ExpenceTitle", "ExpenceValue",
    "MonthlyTitle", "MonthlyValue", "EffectTitle", "EffectDemPictureBox", "EffectDemValue", "EffectRepPictureBox",
    "EffectRepValue", "EffectIndyPictureBox", "EffectIndyValue", "ListBoxBackground", "ListBoxEntry",
    "ScroolBackground", "AdTypePictureBox", "CandidatePictureFrame", "Create_Ad_Portrait_Frame", "AdTagTitle",
    "StaminaValue", "StatePictureBox", "EffectDiscriptionTitle", "DetailsBtn", "BackBtn", "SpeechButton",
    "AdPicturFrame", "AdCopyTitle", "AdCopyTitle_Shadow_Title", "CreateAd_Bonus_Title", "CreateAd_Bonus_Image_1",
    "CreateAd_Bonus_Value_1", "CreateAd_Bonus_Image_2", "CreateAd_Bonus_Value_2", "CreateAd_Bonus_Image_3",
    "CreateAd_Bonus_Value_3", "CreateAd_Bonus_Label_1", "CreateAd_Bonus_Label_2", "CreateAd_Bonus_Label_3",
};

CCreateAdWnd::CCreateAdWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("CreateAdWnd");
    SetLayoutName("screens\\CreateAdWnd.kvpack");
    SetUsesLayout(1);
    if (!g_createAd) g_createAd = this;
}

CCreateAdWnd::~CCreateAdWnd()
{
    if (g_createAd == this) g_createAd = nullptr;
    // The manager's entry is cleared only while it still points at this window, so another window
    // registered for the same kind is left in place.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
}

void CCreateAdWnd::Hide() { classEditFieldWin::Hide(1); }

void CCreateAdWnd::Initialize()
{
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    // The list stays null when the layout lacks the control or it is of another type;
    // GetSelectedIssue then answers null, and OnCreate refuses the ad.
    m_list = dynamic_cast<ListBox*>(GetControl(kList));
    if (m_list) m_list->SetFlags(ListBox::kHoverTracking | ListBox::kClickSelects | ListBox::kPersistent);
    SetControlRange(kStaminaBar, kBarRange, 0);
    SetControlRange(kStaminaLeftBar, kBarRange, 0);
    const std::pair<int32_t, const char*> texts[] = {
        {kTitle, "WindowTitle"}, {kAdTypeTitle, "AdTypeTitle"}, {kIssueTitle, "IssueTitle"},
        {kSubjectTitle, "SubjectTitle"}, {kStanceTitle1, "IFavor"}, {kStanceTitle2, "IOppose"},
        {kStanceTitle3, "OpFavor"}, {kStanceTitle4, "OpOppose"}, {kCostTitle, "Cost"}, {kStaminaTitle, "Stamina"},
        {kExpenseTitle, "Initial"}, {kUpkeepTitle, "Monthly"}, {kEffectTitle, "Effect"}, {kBackButton, "Cancel"},
        {kCreateButton, "Create"}, {kBonusTitle, "CharacteristicBonuses"},
    };
    for (const auto& [control, key] : texts) SetControlText(control, ScreenText(kTable, key));
    std::string details = ScreenText("Common", "StateDetailsNoColon");
    SetControlText(kDetailsButton, ReplaceTextTags(details).c_str());
    m_preview.SetUp(*this, kView, kLook);
    classEditFieldWin::Initialize();
}

// Answers -1 when the side has no player or the player has no candidate. OnHide tests for this
// before it touches the map.
int32_t CCreateAdWnd::CandidateState() const
{
    classPlayer* player = PlayerOf(m_player);
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    return candidate ? candidate->GetCurrentState() : -1;
}

int32_t CCreateAdWnd::GetAdType() const { return FirstSet(m_adType.data(), 3); }
int32_t CCreateAdWnd::GetStance() const { return FirstSet(m_stance.data(), 4); }

CIssue* CCreateAdWnd::GetSelectedIssue() const
{
    return m_list ? ActionIssues::IssueOfRow(m_list->GetSelectedValue()) : nullptr;
}

// Sets the dialog up for one side: issue list, first ad type, first stance, then names, stamina
// and state. When the list cannot be filled it answers false before m_player or the choices
// change.
bool CCreateAdWnd::SetPlayer(int32_t player)
{
    if (!ActionIssues::FillStateIssueList(m_list, player, 3)) return false;
    // This has to be set before SelectAdType, since the candidate's state, the prices and the
    // effects are all looked up through m_player.
    m_player = player;
    m_list->SelectFirst(0);
    // SelectAdType already refreshes the effects, but still with the stance of the previous use,
    // so they are refreshed again once the stance is reset below.
    SelectAdType(0);
    m_stance = {1, 0, 0, 0};
    // The boxes are two ids apart with a title between them, so s = 3 reaches kStanceBox1 + 6, the
    // fourth box.
    for (int32_t s = 0; s < 4; ++s) SetControlChecked(kStanceBox1 + 2 * s, s == 0 ? 1 : 0);
    RefreshEffects();
    classWorld* world = GetWorld();
    for (int32_t type = 0; type < 3; ++type) {
        const char* name = world ? world->GetAdName(type) : nullptr;
        SetControlText(kNewspaperTitle + 2 * type, name ? name : "");
    }
    classPlayer* p = PlayerOf(player);
    const int32_t state = CandidateState();
    const int32_t cost = p->GetScaledStaminaCost(kStaminaBase, state);
    const int32_t stamina = p->GetStamina();
    SetControlPosition(kStaminaBar, stamina);
    // With a stamina of 10 and a cost of 3, the first bar stands at 10 and this one at 7.
    SetControlPosition(kStaminaLeftBar, stamina - cost);
    // A negative cost is shown as 0; without the test the cast to unsigned would print a huge
    // number.
    SetControlText(kStaminaValue, std::to_string(static_cast<unsigned long>(cost < 0 ? 0 : cost)).c_str());
    const CState* shown = world ? world->GetState(state) : nullptr;
    SetControlText(kStateTitle, shown ? shown->GetName() : "");
    return true;
}

// Works as a radio group: one flag and one box are set and the other two cleared. An index outside
// 0 to 2 changes nothing.
void CCreateAdWnd::SelectAdType(int32_t type)
{
    if (type < 0 || type > 2) return;
    for (int32_t t = 0; t < 3; ++t) {
        m_adType[static_cast<size_t>(t)] = t == type ? 1 : 0;
        SetControlChecked(kNewspaperBox + 2 * t, t == type ? 1 : 0);
    }
    // The picture's states for the three ad types follow each other from 6, so type 2 shows state
    // 8.
    if (MWin* picture = GetControl(kAdTypePicture)) picture->SetNodeState(static_cast<uint32_t>(6 + type));
    const int32_t state = CandidateState();
    // Amounts are kept in thousands and multiplied only for display: a price of 25 is formatted
    // from 25000. The 64-bit type leaves room for that product.
    const int64_t price = AdCost(type, state, m_player);
    const int64_t upkeep = AdMaintenance(type, state, m_player);
    SetControlText(kExpenseValue, ("$" + FormatLargeNumber(price * 1000, true)).c_str());
    SetControlText(kUpkeepValue, ("$" + FormatLargeNumber(upkeep * 1000, true)).c_str());
    // The type also decides the comeliness bonus, the description and the preview model, so
    // everything is refreshed.
    RefreshEffects();
}

// Stances 0 and 1 favour or oppose the issue in the player's own name; 2 and 3 say the same of the
// opponent. An index outside 0 to 3 changes nothing.
void CCreateAdWnd::SelectStance(int32_t stance)
{
    if (stance < 0 || stance > 3) return;
    for (int32_t s = 0; s < 4; ++s) {
        m_stance[static_cast<size_t>(s)] = s == stance ? 1 : 0;
        SetControlChecked(kStanceBox1 + 2 * s, s == stance ? 1 : 0);
    }
    RefreshEffects();
}

// Redraws what depends on the issue, stance or ad type, and ends by rebuilding the preview object.
// It runs after each change of choice: from SelectAdType, SelectStance, SetPlayer and a new list
// selection. Without a stance it returns at once and leaves the dialog as it was.
void CCreateAdWnd::RefreshEffects()
{
    const int32_t stance = GetStance();
    if (stance == kNoChoice) return;
    const int32_t type = GetAdType();
    const CIssue* issue = GetSelectedIssue();
    // When this answers false, the icons and values of the previous choice stay on show.
    if (ActionIssues::GetIssueReactionTexts(issue, m_player, stance, m_reactions, m_reactionTexts)) {
        for (int32_t g = 0; g < 3; ++g) {
            // Only kFavourable gets the supporting icon; another reaction value shows the opposing
            // one. Group g uses the picture and value 2 * g ids after the left pair.
            const bool favourable = m_reactions[static_cast<size_t>(g)] == ActionIssues::kFavourable;
            SetControlImage(kLeftPicture + 2 * g, favourable ? kSupport : kOppose, 0);
            SetControlText(kLeftValue + 2 * g, m_reactionTexts[static_cast<size_t>(g)].c_str());
        }
    }
    std::string line, sponsor;
    ActionIssues::GetIssueStanceText(issue, m_player, stance, line, sponsor);
    SetControlText(kAdCopy, line.c_str());
    // The shadow is a separate control, so it must get the same text as the ad copy or the two
    // would drift apart.
    SetControlText(kAdCopyShadow, line.c_str());

    classWorld* world = GetWorld();
    classPlayer* player = PlayerOf(m_player);
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    // Opaque white is the frame's colour when the side has no player.
    std::array<float, 4> c{1.0f, 1.0f, 1.0f, 1.0f};
    if (player) world->GetPartyColor(player->GetParty(), c);
    SetControlColor(kPortraitFrame, PackColorFractions(c[0], c[1], c[2], c[3]));
    if (candidate) SetControlImage(kPortrait, candidate->GetImagePath().c_str(), 0);

    SetControlImage(kBonusImage1, kCharisma, 0);
    SetControlText(kBonusValue1, Percent(5).c_str());
    SetControlImage(kBonusImage2, kComeliness, 0);
    // The comeliness bonus grows with the ad type, 10% for type 0, 20% for type 1 and 30% for type
    // 2, while the charisma bonus above is 5% for all three.
    SetControlText(kBonusValue2, Percent(type == 2 ? 30 : type == 1 ? 20 : 10).c_str());
    // Each bonus names the trait it comes from beside its icon.
    SetControlText(kBonusLabel1, ScreenText(kTable, "CharismaBonus"));
    SetControlText(kBonusLabel2, ScreenText(kTable, "ComelinessBonus"));
    // These are the two stances about the opponent, the same ones for which BuildAdRecord names
    // the other side as the subject.
    const bool negative = stance == 2 || stance == 3;
    SetControlVisible(kBonusImage3, negative ? 0 : 1, 0);
    SetControlVisible(kBonusValue3, negative ? 0 : 1, 0);
    SetControlVisible(kBonusLabel3, negative ? 0 : 1, 0);
    if (negative) {
        SetControlImage(kBonusImage3, kCredibility, 0);
        SetControlText(kBonusValue3, Percent(10).c_str());
        SetControlText(kBonusLabel3, ScreenText(kTable, "CredibilityBonus"));
    }

    if (type != kNoChoice) {
        // The key joins tone and type: type 1 looks up "Ad_Level_1", or "Neg_Ad_Level_1" for an ad
        // about the opponent.
        std::string description = ScreenText("ADTypeDesc", ((negative ? "Neg_Ad_Level_" : "Ad_Level_") +
                                                             std::to_string(type)).c_str());
        SetControlText(kDescription, ReplaceTextTags(description).c_str());
    }
    // The tag stays empty without a candidate, which clears a name left over from an earlier
    // refresh.
    std::string tag;
    if (candidate) {
        TextFormatter::Format("%s %s %s %s",
                              {FormatArg(ScreenText(kTable, "EndorseMessagePart1")), FormatArg(candidate->GetFirstName()),
                               FormatArg(candidate->GetLastName()), FormatArg(ScreenText(kTable, "EndorseMessagePart2"))},
                              tag);
    }
    SetControlText(kSponsor, tag.c_str());
    RefreshAdObject();
}

// Swaps the previewed object for one that fits the current choices: the ad type picks the
// scenario's model, the issue and stance pick the texture. Without a scenario, type or model an
// empty model name is passed on.
void CCreateAdWnd::RefreshAdObject()
{
    classWorld* world = GetWorld();
    const CScenario* scenario = world ? world->GetScenario() : nullptr;
    const int32_t type = GetAdType();
    const char* model = scenario && type != kNoChoice ? scenario->GetAdModel(type) : nullptr;
    std::string texture;
    ActionIssues::GetAdImagePath(GetSelectedIssue(), GetStance(), texture);
    std::string name = "CreateAdWndNode";
    // Each replacement gets a node name of its own instead of reusing the plain one.
    AppendUniqueSuffix(name);
    m_preview.ReplaceObject(model ? model : "", texture, name.c_str());
}

void CCreateAdWnd::Show()
{
    // The preview is rebuilt before the window appears, so it matches the choices at that moment
    // even if SetPlayer did not run or failed.
    RefreshAdObject();
    m_preview.RefreshState();
    classEditFieldWin::Show();
    // The tip needs the option to be exactly 1; a missing option reads as 0 and shows none.
    if (ReadGameOption("ShowAdTutorial", 0) == 1) GetGameFlowServices().ShowTutorialTip(kAdTip);
}

void CCreateAdWnd::OnHide()
{
    // Hands the candidate's current state back to the map when the dialog goes away; -1, for no
    // candidate, is skipped.
    const int32_t state = CandidateState();
    if (state >= 0) MapDisplaySelectState(state, false);
}

// Checks everything before it writes, so on false the caller's record is untouched. It uses only
// its arguments, not the dialog's state.
bool CCreateAdWnd::BuildAdRecord(int32_t player, int32_t type, int32_t stance, const CIssue* issue, NewAdPayload& out)
{
    if ((player != 0 && player != 1) || type < 0 || type > 2 || stance < 0 || stance > 3 || !issue) return false;
    out = NewAdPayload{};
    // For player 0, stance 3 gives subject 1, owner 0 and positive 0; stance 2 gives the same
    // sides with positive 1.
    out.subjectSide = stance >= 2 ? 1 - player : player;
    out.ownerSide = player;
    out.adType = type;
    // A longer name is cut to kIssueChars - 1 bytes rather than refused.
    out.issue = std::string(issue->GetName()).substr(0, AdRecord::kIssueChars - 1);
    out.positive = (stance == 0 || stance == 2) ? 1 : 0;
    // The record keeps -1 here; the candidate's state serves only for the stamina and price checks
    // in OnCreate.
    out.state = -1;
    return true;
}

bool CCreateAdWnd::SendAd(const NewAdPayload& record)
{
    classGame* game = GetGame();
    // A missing game answers false just like a refused request, so OnCreate reports both in the
    // same way.
    return game && game->RequestNewAd(record, nullptr);
}

void CCreateAdWnd::ReturnToMainScreen()
{
    // Leaving goes through the world's action mode; the dialog does not hide itself here.
    if (classWorld* world = GetWorld()) world->SetActionMode(0);
}

// Checks the choices, then stamina, then funds, and sends the ad last. The first failure queues
// its own error and returns with the dialog still open, so the player sees one message at a time
// and can correct the choice.
void CCreateAdWnd::OnCreate()
{
    NewAdPayload record;
    // A choice missing (no issue row, say) would price and describe nothing: refuse it.
    if (!BuildAdRecord(m_player, GetAdType(), GetStance(), GetSelectedIssue(), record)) {
        QueueScreenError("ChooseAdIssue", "ErrorAction");
        return;
    }
    classPlayer* player = PlayerOf(m_player);
    const int32_t state = CandidateState();
    // Uses the same base cost and state as the stamina display in SetPlayer, so the check agrees
    // with the bars.
    if (!player->HasStaminaFor(kStaminaBase, state)) {
        QueueScreenError("NeedStamina", "ErrorStamina");
        return;
    }
    // The price is passed in thousands, as AdCost gives it; the factor of 1000 in SelectAdType is
    // for display only.
    if (!player->HasFunds(AdCost(record.adType, state, m_player))) {
        QueueScreenError("NeedMoney", "ErrorMoney");
        return;
    }
    // The game checks again (and the host once more); a refusal keeps the dialog and says so.
    if (!SendAd(record)) {
        QueueScreenError("ActionRefused", "ErrorAction");
        return;
    }
    ReturnToMainScreen();
}

int32_t CCreateAdWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    // The word holds the event code in its upper 16 bits and the control's id in the lower 16:
    // 0x80200007 is code 0x8020 from control 7.
    const uint32_t code = codeWord >> 16;
    const auto control = static_cast<int32_t>(codeWord & 0xFFFF);
    // Wheel events are answered here and do not reach the base class.
    if (code == kWheel) return 1;
    if (code == kListSelection) {
        // Another issue changes the reactions, the ad copy and the preview texture, but not the
        // price, so a refresh of the effects is enough.
        RefreshEffects();
        return 0;
    }
    if (code != kButtonPressed) return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    switch (control) {
    case kNewspaperBox: SelectAdType(0); break;
    case kRadioBox: SelectAdType(1); break;
    case kTelevisionBox: SelectAdType(2); break;
    case kStanceBox1: SelectStance(0); break;
    case kStanceBox2: SelectStance(1); break;
    case kStanceBox3: SelectStance(2); break;
    case kStanceBox4: SelectStance(3); break;
    case kDetailsButton: QueueStateDetailsPopup(CandidateState(), PlayerOf(m_player)); break;
    case kBackButton: ReturnToMainScreen(); break;
    case kCreateButton: OnCreate(); break;
    // A press on a control without a case here is left to the base class.
    default: return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    }
    return 0;
}

void RegisterCreateAd(CBXPopupManager* popups, CCreateAdWnd* window)
{
    if (!popups || !window) return;
    // The cast to CCreateAdWnd holds because the handler is registered together with this very
    // window. Request data that is null or of another type skips SetPlayer.
    popups->SetKindWindow(CCreateAdWnd::kPopupKind, window, [](const PopupRequest& request, classEditFieldWin& shown) {
        // The dialog is shown whatever the filling answered: it keeps its earlier contents then.
        if (const auto* payload = dynamic_cast<const CBXMessageData*>(request.data))
            static_cast<CCreateAdWnd&>(shown).SetPlayer(payload->playerIndex);
        return 1;
    });
}

MWin* CreateCreateAdWnd(MWin* parent)
{
    auto* window = new CCreateAdWnd(parent);
    // The window is hidden before it is registered, so it first appears when its popup kind is
    // requested. Without a popup manager it is still made and returned, just not registered.
    window->Hide(0);
    RegisterCreateAd(GetPopupManager(), window);
    return window;
}
