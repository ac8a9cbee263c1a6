// The headquarters dialog.
#include "game/screens/CHeadquartersWnd.h"

#include <string>

#include "engine/foundation/TextFormatter.h"
#include "engine/scene/CCamera.h"
#include "engine/ui/CSceneViewWindow.h"
#include "game/campaign/CHeadquarters.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/map/CMapDisplay.h"
#include "game/screens/ActionDialogs.h"
#include "game/campaign/CHeadquartersMessageData.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/StateDetailsPopup.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameScreens.h"

namespace {

// Fills and runs a dialog for one structure in one state. SetPlayer checks its input, stores the
// indexes, writes the controls and leaves in m_modelType the type that both the preview and the
// request use. RefreshObject turns that type into a model when the window is shown, so filling
// comes before Show. Button presses arrive in HandleEvent, and an upgrade passes the stamina and
// money checks in OnUpgrade before SendHeadquarters asks the game. Close empties the preview and
// resets m_shownModel, so that the next Show loads the building again.
constexpr const char* kTable = "HeadquartersWnd";
constexpr uint32_t kWheel = 0x8016;
constexpr uint32_t kButtonPressed = 0x8020;
constexpr int32_t kBarRange = 14;
constexpr int32_t kBuildTip = 4;

const CActionPreview::Look kLook = {
    {-56.0f, 25.0f, -75.0f}, 0.17f, 4.35f, 80.0f, 10.0f, 69, false,
    {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false,
};

// Set by the first window constructed and cleared by that window's destructor; a second window
// alive at the same time does not replace it.
CHeadquartersWnd* g_headquarters = nullptr;

// An index other than 0 or 1, such as the -1 that m_player starts with, gives null, as does a
// missing world. A non-null result therefore also proves that the world exists.
classPlayer* PlayerOf(int32_t side)
{
    classWorld* world = GetWorld();
    return world && (side == 0 || side == 1) ? world->GetPlayer(side) : nullptr;
}

// Amounts are kept in thousands: 250 is formatted as 250000. The 64-bit parameter keeps the
// multiplication from overflowing where a 32-bit one would, for example at 3000000 thousands.
std::string Dollars(int64_t thousands) { return "$" + FormatLargeNumber(thousands * 1000, true); }

// Puts a number into a text key: "L%dHQAwareness" with 2 gives "L2HQAwareness".
std::string Key(const char* format, int32_t n)
{
    std::string out;
    TextFormatter::Format(format, {FormatArg(n)}, out);
    return out;
}

// A description whose number is the structure's weekly yield: the number goes in through the
// checked formatter and the tags are replaced afterwards, so a name holding '%' stays text.
std::string Described(const std::string& key, int32_t number)
{
    std::string out;
    TextFormatter::Format(ScreenText(kTable, key.c_str()), {FormatArg(number)}, out);
    return ReplaceTextTags(out);
}

}  // namespace

CHeadquartersWnd* FindHeadquartersWnd() { return g_headquarters; }

// The order must match the Control enum, because Initialize binds the name at index i to control
// number i.
const char* const CHeadquartersWnd::kControlNames[kControlCount] = {
    "HQ_Dialogue_Back", "HQ_Picture_Window", "WindowTitle", "ExpenseTitle", "StaminaTitle", "HQ_Stamina_Cost",
    "StaminaBarYellow", "StaminaValue", "CashTitle", "CashValue", "BackBtn", "UpgradeBtn", "HQ_Details_Title",
    "HQ_Info_Value_1", "HQ_Info_Value_2", "HQ_Info_Value_3", "HQEffectDiscription", "InformationValue2",
    "InformationValue1", "InformationValue3", "DetailsBtn", "StateTitle", "HQ_Rank_Star_1", "HQ_Rank_Star_2",
    "HQ_Rank_Star_3",
};

CHeadquartersWnd::CHeadquartersWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("HeadquartersWnd");
    SetLayoutName("screens\\HeadquartersWnd.kvpack");
    SetUsesLayout(1);
    if (!g_headquarters) g_headquarters = this;
}

CHeadquartersWnd::~CHeadquartersWnd()
{
    if (g_headquarters == this) g_headquarters = nullptr;
    // The popup manager holds a plain pointer to this window. It is cleared only while it still
    // points here, so a window registered later under the same kind keeps its place.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
}

void CHeadquartersWnd::Initialize()
{
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    SetControlText(kStaminaTitle, ScreenText(kTable, "Stamina"));
    SetControlText(kBackButton, ScreenText(kTable, "Cancel"));
    SetControlText(kUpgradeButton, ScreenText(kTable, "Upgrade"));
    SetControlText(kCashTitle, ScreenText(kTable, "Cash"));
    std::string details = ScreenText("Common", "StateDetailsNoColon");
    SetControlText(kDetailsButton, ReplaceTextTags(details).c_str());
    m_preview.SetUp(*this, kView, kLook);
    SetControlRange(kStaminaBar, kBarRange, 0);
    SetControlRange(kStaminaLeftBar, kBarRange, 0);
    classEditFieldWin::Initialize();
}

// All the checks come before the first member or control is written, so a false return leaves the
// dialog as it was. The world needs no null check of its own, since a candidate can only be found
// through one.
bool CHeadquartersWnd::SetPlayer(int32_t player, int32_t stateIndex)
{
    classWorld* world = GetWorld();
    classPlayer* p = PlayerOf(player);
    classCandidate* candidate = p ? p->GetCandidate() : nullptr;
    if (!candidate) return false;
    if (stateIndex < 0) stateIndex = candidate->GetCurrentState();
    classState* state = world->GetClassState(stateIndex);
    const CState* shown = world->GetState(stateIndex);
    // Types 1 to 9 are three kinds with three levels each; 0 stands here for a missing state and
    // is turned away by the range check below.
    const int32_t type = state ? state->GetStructureType(player) : 0;
    if (!state || !shown || type < 1 || type > 9) return false;
    m_player = player;
    m_state = stateIndex;
    m_type = type;
    const int32_t level = state->GetStructureLevel(player);
    // This is the level on offer, not the one already built: a structure at level 1 shows 2. At
    // level 3 the sum is 4, which sets maxed and is then cut back to 3, so maxed has to be worked
    // out before the cut.
    m_level = level + 1;
    const bool maxed = m_level > 3;
    SetControlVisible(kUpgradeButton, maxed ? 1 : 0, 0);
    if (maxed) m_level = 3;
    SetControlText(kDetailsTitle, ScreenText(kTable, maxed ? "StructureDetails" : "UpgradeDetails"));
    // With m_level 2, stars 0 and 1 are lit and star 2 is disabled, since 2 > 2 is false. Adding
    // the loop index to kStar1 relies on the three star controls being consecutive in the enum.
    for (int32_t star = 0; star < 3; ++star) {
        const bool lit = star == 0 || m_level > star;
        SetControlChecked(kStar1 + star, lit ? 1 : 0);
        SetControlDisabled(kStar1 + star, lit ? 0 : 1, lit ? 0 : 1);
    }
    if (CSceneViewWindow* view = m_preview.GetView(); view && view->GetCamera())
        view->GetCamera()->SetDistance(m_level == 3 ? 90.0f : 80.0f, false);
    SetControlText(kStateTitle, shown->GetName());
    const int32_t price = state->GetUpgradeCost(player);
    const int32_t cost = p->GetScaledStaminaCost(kStaminaBase, stateIndex);
    // One bar holds the present stamina and the other what would remain after the upgrade: 10 with
    // a cost of 4 gives 10 and 6.
    SetControlPosition(kStaminaBar, p->GetStamina());
    SetControlPosition(kStaminaLeftBar, p->GetStamina() - cost);
    // The cost is held at zero or above before the unsigned cast, which would turn a negative
    // value into a huge number.
    SetControlText(kStaminaValue, std::to_string(static_cast<unsigned long>(cost < 0 ? 0 : cost)).c_str());
    // Types 3, 6 and 9 are the last of their kind and have no next level, so the price is blanked
    // and the title loses its upgrade prefix.
    const bool topType = type == 3 || type == 6 || type == 9;
    if (topType) {
        SetControlText(kCashTitle, "");
        SetControlText(kCashValue, "");
        SetControlText(kExpenseTitle, ScreenText(kTable, "ExpenseMaxed"));
    } else {
        SetControlText(kCashTitle, ScreenText(kTable, "Cash"));
        SetControlText(kCashValue, Dollars(price).c_str());
        SetControlText(kExpenseTitle, ScreenText(kTable, "Expense"));
    }
    const std::string prefix = topType ? std::string() : std::string(ScreenText(kTable, "WindowUpgrade")) + " ";
    // Integer division groups the types: 1 to 3 give 0, 4 to 6 give 1, 7 to 9 give 2. Type 5 gives
    // 4 / 3 = 1.
    const int32_t kind = (type - 1) / 3;   // 0 headquarters, 1 office, 2 outreach center
    static const char* const titles[3] = {"WindowHQ", "WindowCO", "WindowOC"};
    SetControlText(kTitle, (prefix + ScreenText(kTable, titles[kind])).c_str());
    for (int32_t control : {kInfoValue3, kInfoTitle3}) SetControlText(control, "");
    SetControlText(kInfoTitle2, ScreenText(kTable, "WeeklyExpense"));
    SetControlText(kInfoTitle1, ScreenText(kTable, "Awareness"));
    // A top type stays itself, so the result remains within 1 to 9 and the preview still has a
    // building to show. Without this, type 3 would run on into type 4, which is another kind.
    const int32_t next = topType ? type : type + 1;
    const CHeadquarters* nextDef = world->GetStructureDef(next);
    if (kind == 0) {
        const int32_t amount = state->GetStructureUpkeep(player, m_level);
        SetControlText(kInfoValue1, ("+" + Dollars(amount)).c_str());
        SetControlText(kInfoValue2, ScreenText(kTable, Key("L%dHQAwareness", m_level).c_str()));
        SetControlText(kDescription, ScreenText(kTable, Key("HQDescription%d", m_level).c_str()));
    } else {
        // Turns a type back into its level within the kind: type 5 gives 4 % 3 + 1 = 2, and type 9
        // gives 8 % 3 + 1 = 3.
        const int32_t nextLevel = (next - 1) % 3 + 1;
        SetControlText(kInfoValue1, Dollars(nextDef ? nextDef->GetAmount() : 0).c_str());
        if (kind == 1) {
            SetControlText(kInfoValue2, ScreenText(kTable, "AwarenessNone"));
            SetControlText(kDescription, Described(Key("CODescription%d", nextLevel),
                                                   nextDef ? nextDef->GetPoliticalCapital() : 0).c_str());
        } else {
            SetControlText(kInfoValue2, ScreenText(kTable, Key("L%dOCAwareness", m_level).c_str()));
            SetControlText(kDescription, Described(Key("OCDescription%d", nextLevel),
                                                   nextDef ? nextDef->GetPRClout() : 0).c_str());
        }
    }
    m_modelType = next;
    return true;
}

// Returns early when no type has been set or the preview already holds it, so repeated calls do
// not replace the same object.
void CHeadquartersWnd::RefreshObject()
{
    if (m_modelType < 1 || m_modelType == m_shownModel) return;
    classWorld* world = GetWorld();
    const CScenario* scenario = world ? world->GetScenario() : nullptr;
    const char* model = scenario ? scenario->GetStructureModel(m_modelType) : nullptr;
    m_preview.ReplaceObject(model ? model : "", {}, nullptr);
    m_shownModel = m_modelType;
}

void CHeadquartersWnd::Show()
{
    RefreshObject();
    classEditFieldWin::Show();
    if (ReadGameOption("ShowBuildTutorial", 0) == 1) GetGameFlowServices().ShowTutorialTip(kBuildTip);
}

void CHeadquartersWnd::ReceiveMessageData(CMessageData* data)
{
    // The cast gives null for any other kind of message, which then goes straight to the base
    // class. The -1 selects the state where the candidate stands.
    if (const auto* payload = dynamic_cast<const CHeadquartersMessageData*>(data)) SetPlayer(payload->playerIndex, -1);
    classEditFieldWin::ReceiveMessageData(data);
    m_preview.RefreshState();
}

void CHeadquartersWnd::Close()
{
    m_preview.RemoveObject();
    // Forgets the removed model. Otherwise RefreshObject would take the same type as already shown
    // and leave the preview empty at the next opening.
    m_shownModel = -1;
    if (m_state >= 0) MapDisplaySelectState(m_state, false);
    classEditFieldWin::Hide(1);
}

bool CHeadquartersWnd::SendHeadquarters(int32_t state, int32_t type)
{
    classGame* game = GetGame();
    return game && game->RequestHeadquarters(m_player, state, type, nullptr);
}

void CHeadquartersWnd::ReturnToMainScreen()
{
    if (classWorld* world = GetWorld()) world->SetActionMode(0);
}

// Reads state, player and price afresh instead of relying on what the dialog displayed. The
// request comes last, and the main screen returns only once the game has accepted it; after a
// refusal the dialog stays with an error queued.
void CHeadquartersWnd::OnUpgrade()
{
    classWorld* world = GetWorld();
    classState* state = world ? world->GetClassState(m_state) : nullptr;
    classPlayer* player = PlayerOf(m_player);
    if (!state || !player) return;
    // Each failed check stops here: nothing is asked of the game.
    if (!player->HasStaminaFor(kStaminaBase, m_state)) {
        QueueScreenError("NeedStamina", "ErrorStamina");
        return;
    }
    const int32_t price = state->GetUpgradeCost(m_player);
    // A negative price is refused in the same way as a lack of money.
    if (price < 0 || !player->HasFunds(price)) {
        QueueScreenError("NeedMoney", "ErrorMoney");
        return;
    }
    if (m_modelType < 1 || m_modelType > 9 || !SendHeadquarters(m_state, m_modelType)) {
        QueueScreenError("ActionRefused", "ErrorAction");
        return;
    }
    ReturnToMainScreen();
}

// The high half of the code word is the notification and the low half the control number:
// 0x8020000B is a press of control 11, kUpgradeButton. Wheel messages are consumed here without
// reaching the base class.
int32_t CHeadquartersWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = codeWord >> 16;
    const auto control = static_cast<int32_t>(codeWord & 0xFFFF);
    if (code == kWheel) return 1;
    if (code != kButtonPressed) return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    switch (control) {
    case kBackButton: ReturnToMainScreen(); return 1;
    case kUpgradeButton: OnUpgrade(); return 1;
    case kDetailsButton: QueueStateDetailsPopup(m_state, PlayerOf(m_player)); return 1;
    default: return 0;
    }
}

void RegisterHeadquarters(CBXPopupManager* popups, CHeadquartersWnd* window)
{
    // The manager hands kind 30's payload to the window before showing it.
    if (popups && window) popups->SetKindWindow(CHeadquartersWnd::kPopupKind, window);
}

// The window is hidden before it is registered, so it stays out of sight until something shows it.
MWin* CreateHeadquartersWnd(MWin* parent)
{
    auto* window = new CHeadquartersWnd(parent);
    window->Hide(0);
    RegisterHeadquarters(GetPopupManager(), window);
    return window;
}
