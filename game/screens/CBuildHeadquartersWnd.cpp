// The build-headquarters dialog.
#include "game/screens/CBuildHeadquartersWnd.h"

#include <string>

#include "engine/foundation/TextFormatter.h"
#include "game/campaign/CHeadquarters.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/map/CMapDisplay.h"
#include "game/screens/ActionDialogs.h"
#include "game/campaign/CHeadquartersMessageData.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/ScreenConventions.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameScreens.h"

namespace {

// Runs the dialog in which a player picks one of three structure types for the candidate's current
// state and asks the game to build it. A message payload leads to SetPlayer, which stores side and
// state and writes costs and funds; Show prepares the three turning previews and selects the first
// type. Button presses go through HandleEvent to SelectKind or OnBuild, and OnBuild checks stamina
// and money before it sends the request. The chosen type, m_kind, is shared by texts, prices,
// previews and the request, so it must be set before SetPlayer computes a price.
constexpr const char* kTable = "BuildHeadquartersWnd";
constexpr uint32_t kWheel = 0x8016;
constexpr uint32_t kButtonPressed = 0x8020;
constexpr int32_t kBarRange = 14;
constexpr int32_t kBuildTip = 4;

// Filled in by position, so the order must follow CActionPreview::Look. The previews start at
// kRestYaw, the same yaw to which HandleEvent eases the unselected ones back.
const CActionPreview::Look kLook = {
    {-46.0f, 17.0f, -51.0f}, 0.17f, CBuildHeadquartersWnd::kRestYaw, 71.0f, 14.0f, 68, true,
    {1000.0f, 1000.0f, 1000.0f}, {1000.0f, -1000.0f, -1000.0f}, {0.8f, 0.8f, 0.8f}, true,
};

// Per kind: the description and the three levels' name and bonus keys, which texts take tags,
// and the icons' stem.
struct KindTexts {
    const char* description;
    bool descriptionTagged;
    // Joined with the level into text keys: "HQ" and level 1 give HQL1Name and HQL1Bonus.
    const char* prefix;            // "HQ", "CO", "OC"
    bool bonusTagged[3];
    const char* icon;              // "hq", "co", "oc"
};
// Indexed by m_kind, so the order must match the dialog's three type buttons.
constexpr KindTexts kKinds[3] = {
    {"HeadquartersDescription", true, "HQ", {false, false, false}, "hq"},
    {"ConsultingOfficeDescription", false, "CO", {false, false, false}, "co"},
    {"OutreachCenterDescription", false, "OC", {true, true, false}, "oc"},
};

// Holds the first dialog constructed until that one is destroyed; a second dialog does not replace
// it.
CBuildHeadquartersWnd* g_build = nullptr;

// Sides other than 0 and 1 give null here and never reach GetPlayer.
classPlayer* PlayerOf(int32_t side)
{
    classWorld* world = GetWorld();
    return world && (side == 0 || side == 1) ? world->GetPlayer(side) : nullptr;
}

// Amounts are kept in thousands, so 250 is formatted from 250000. The product is computed in 64
// bits.
std::string Dollars(int64_t thousands) { return "$" + FormatLargeNumber(thousands * 1000, true); }

std::string Text(const char* key, bool tagged)
{
    std::string out = ScreenText(kTable, key);
    return tagged ? ReplaceTextTags(out) : out;
}

int32_t LocalPlayer()
{
    classWorld* world = GetWorld();
    return world ? static_cast<int32_t>(world->GetActivePlayer()) : 0;
}

}  // namespace

CBuildHeadquartersWnd* FindBuildHeadquartersWnd() { return g_build; }

// Initialize binds entry i to control id i, so the order must match the control enum. The blocks
// of four per type and per level also matter, as other methods step through them by 4.
const char* const CBuildHeadquartersWnd::kControlNames[kControlCount] = {
    "BuildHQ_Screen_Back", "BuildHQ_Dialogue_Back", "BuildHQ_Window_Title", "BuildHQ_Type_Button_1",
    "BuildHQ_Type_Frame_1", "BuildHQ_Type_Title_1", "BuildHQ_Type_Picture_1", "BuildHQ_Type_Button_2",
    "BuildHQ_Type_Frame_2", "BuildHQ_Type_Title_2", "BuildHQ_Type_Picture_2", "BuildHQ_Type_Button_3",
    "BuildHQ_Type_Frame_3", "BuildHQ_Type_Title_3", "BuildHQ_Type_Picture_3", "BuildHQ_Description_Frame",
    "BuildHQ_Description_Title", "BuildHQ_Description_Value", "BuildHQ_Icon_Frame_1", "BuildHQ_Icon_Image_1",
    "BuildHQ_Name_Title_1", "BuildHQ_Bonus_Title_1", "BuildHQ_Icon_Frame_2", "BuildHQ_Icon_Image_2",
    "BuildHQ_Name_Title_2", "BuildHQ_Bonus_Title_2", "BuildHQ_Icon_Frame_3", "BuildHQ_Icon_Image_3",
    "BuildHQ_Name_Title_3", "BuildHQ_Bonus_Title_3", "BuildHQ_Expence_Container", "BuildHQ_Expence_Title",
    "BuildHQ_Stamina_Title", "BuildHQ_Stamina_Value", "BuildHQ_Stamina_Status_Red", "BuildHQ_Stamina_Status_Yellow",
    "BuildHQ_Cash_Title", "BuildHQ_Cash_Value", "BuildHQ_Warchest_Back", "BuildHQ_Warchest_Title",
    "BuildHQ_Warchest_Value", "BuildHQ_Cancel_Button", "BuildHQ_Build_Button",
};

CBuildHeadquartersWnd::CBuildHeadquartersWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("BuildHeadquartersWnd");
    SetLayoutName("screens\\BuildHQWnd.kvpack");
    SetUsesLayout(1);
    if (!g_build) g_build = this;
}

CBuildHeadquartersWnd::~CBuildHeadquartersWnd()
{
    if (g_build == this) g_build = nullptr;
    // Clears the manager's entry only while it still names this dialog, so another one registered
    // for the kind is left in place.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
}

void CBuildHeadquartersWnd::Initialize()
{
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    const std::pair<int32_t, const char*> texts[] = {
        {kExpenseTitle, "Expense"}, {kStaminaTitle, "Stamina"}, {kCashTitle, "Cash"},
        {kWarChestTitle, "WarChest"}, {kCancelButton, "Cancel"}, {kBuildButton, "Build"},
        {kTypeTitle1, "TypeOne"}, {kTypeTitle2, "TypeTwo"}, {kTypeTitle3, "TypeThree"},
        {kDescriptionTitle, "Description"},
    };
    for (const auto& [control, key] : texts) SetControlText(control, ScreenText(kTable, key));
    // Both bars get the same range, so the stamina now and the stamina left after building can be
    // compared by length.
    SetControlRange(kStaminaBar, kBarRange, 0);
    SetControlRange(kStaminaLeftBar, kBarRange, 0);
    classEditFieldWin::Initialize();
}

void CBuildHeadquartersWnd::SetPlayer(int32_t player)
{
    classWorld* world = GetWorld();
    classPlayer* p = PlayerOf(player);
    classCandidate* candidate = p ? p->GetCandidate() : nullptr;
    const CState* state = candidate ? world->GetState(candidate->GetCurrentState()) : nullptr;
    // Leaves before a member or control is touched, so a side without a candidate or state keeps
    // the dialog's last valid contents. Past this point world is known to exist, since the
    // candidate came from it.
    if (!state) return;
    m_player = player;
    m_state = candidate->GetCurrentState();
    std::string title;
    TextFormatter::Format("%s %s %s", {FormatArg(ScreenText(kTable, "WindowTitle_Build")), FormatArg(state->GetName()),
                                       FormatArg(ScreenText(kTable, "WindowTitle_Headquarters"))},
                          title);
    SetControlText(kTitle, title.c_str());
    const CHeadquarters* definition = world->GetStructureDef(StructureType(m_kind));
    const int32_t cost = p->GetScaledStaminaCost(kStaminaBase, m_state);
    SetControlPosition(kStaminaBar, p->GetStamina());
    // With stamina 10 and a cost of 4 the bars stand at 10 and 6. A cost above the stamina makes
    // this position negative, and it is passed on as it is.
    SetControlPosition(kStaminaLeftBar, p->GetStamina() - cost);
    // A negative cost is shown as 0, which also keeps the unsigned conversion from turning it into
    // a huge number.
    SetControlText(kStaminaValue, std::to_string(static_cast<unsigned long>(cost < 0 ? 0 : cost)).c_str());
    SetControlText(kCashValue, Dollars(definition ? definition->GetCost() : 0).c_str());
    SetControlText(kWarChestValue, Dollars(p->GetFunds()).c_str());
    SetKindTexts();
}

void CBuildHeadquartersWnd::SetKindTexts()
{
    // Reads the table without a range test, so m_kind must stay within 0 to 2; SelectKind only
    // assigns values from that range.
    const KindTexts& k = kKinds[m_kind];
    SetControlText(kDescription, Text(k.description, k.descriptionTagged).c_str());
    for (int32_t level = 0; level < 3; ++level) {
        const std::string name = std::string(k.prefix) + "L" + std::to_string(level + 1) + "Name";
        const std::string bonus = std::string(k.prefix) + "L" + std::to_string(level + 1) + "Bonus";
        // Each level owns four consecutive controls, so level index 2 writes its name to kName1 +
        // 8.
        SetControlText(kName1 + 4 * level, Text(name.c_str(), false).c_str());
        SetControlText(kBonus1 + 4 * level, Text(bonus.c_str(), k.bonusTagged[level]).c_str());
        // For the first kind and level this gives the file buildhq_hqiconlv1.png.
        const std::string icon = std::string("Gfx\\Screens\\buildhq_") + k.icon + "iconlv" + std::to_string(level + 1) + ".png";
        SetControlImage(kIcon1 + 4 * level, icon.c_str(), 0);
    }
}

void CBuildHeadquartersWnd::SelectKind(int32_t control)
{
    if (control >= kTypeButton1 && control <= kTypePicture3) {
        // Button, frame, title and picture of a type are four consecutive ids, so a press on any
        // of them selects it: the second type's title has offset 6, and 6 / 4 is 1.
        m_kind = (control - kTypeButton1) / 4;
        for (int32_t kind = 0; kind < 3; ++kind) {
            // Only the selected preview follows the mouse; the others are left to the easing in
            // HandleEvent.
            m_previews[static_cast<size_t>(kind)].SetMouseTurning(kind == m_kind);
            SetControlChecked(kTypeButton1 + 4 * kind, kind == m_kind ? 1 : 0);
        }
    }
    SetKindTexts();
}

void CBuildHeadquartersWnd::SetUpPreviews()
{
    if (m_previewsMade) return;
    // The previews are made once, on the first Show, and reused by later ones.
    m_previewsMade = true;
    classWorld* world = GetWorld();
    const CScenario* scenario = world ? world->GetScenario() : nullptr;
    for (int32_t kind = 0; kind < 3; ++kind) {
        CActionPreview& preview = m_previews[static_cast<size_t>(kind)];
        preview.SetUp(*this, kTypePicture1 + 4 * kind, kLook);
        const char* model = scenario ? scenario->GetStructureModel(StructureType(kind)) : nullptr;
        preview.ReplaceObject(model ? model : "", {}, nullptr);
    }
}

void CBuildHeadquartersWnd::Show()
{
    SetUpPreviews();
    // Needs the previews set up by the line before.
    for (CActionPreview& preview : m_previews) preview.RefreshState();
    SelectKind(kTypeButton1);
    classEditFieldWin::Show();
    // The unselected previews ease back to their rest view once a frame.
    StartFrameUpdates();
    if (ReadGameOption("ShowBuildTutorial", 0) == 1) GetGameFlowServices().ShowTutorialTip(kBuildTip);
}

void CBuildHeadquartersWnd::Close()
{
    // Ends the frame updates that Show started, so a closed dialog no longer receives them.
    StopFrameUpdates();
    if (m_state >= 0) MapDisplaySelectState(m_state, false);
    classEditFieldWin::Hide(1);
}

// False means either that there is no game or that it refused the request; OnBuild reports both
// with the same error.
bool CBuildHeadquartersWnd::SendHeadquarters(int32_t state, int32_t type)
{
    classGame* game = GetGame();
    return game && game->RequestHeadquarters(m_player, state, type, nullptr);
}

void CBuildHeadquartersWnd::ReturnToMainScreen()
{
    // Leaves the closing to the change of action mode and does not call Close itself.
    if (classWorld* world = GetWorld()) world->SetActionMode(0);
}

void CBuildHeadquartersWnd::OnBuild()
{
    classWorld* world = GetWorld();
    classPlayer* player = PlayerOf(m_player);
    const int32_t type = StructureType(m_kind);
    const CHeadquarters* definition = world ? world->GetStructureDef(type) : nullptr;
    // A negative m_state counts as having no state to build in.
    if (!player || !definition || m_state < 0) {
        QueueScreenError("ActionRefused", "ErrorAction");
        return;
    }
    // Uses the same base and state as the cost shown by SetPlayer. Each failed test queues one
    // error and leaves the dialog open, so a player short of both stamina and money is told about
    // stamina first.
    if (!player->HasStaminaFor(kStaminaBase, m_state)) {
        QueueScreenError("NeedStamina", "ErrorStamina");
        return;
    }
    if (!player->HasFunds(definition->GetCost())) {
        QueueScreenError("NeedMoney", "ErrorMoney");
        return;
    }
    if (!SendHeadquarters(m_state, type)) {
        QueueScreenError("ActionRefused", "ErrorAction");
        return;
    }
    ReturnToMainScreen();
}

int32_t CBuildHeadquartersWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    // Placed before every return, since the frame updates arrive here as events too and each one
    // moves the unselected previews a step closer to rest.
    for (int32_t kind = 0; kind < 3; ++kind)
        if (kind != m_kind) m_previews[static_cast<size_t>(kind)].EaseYawTowards(kRestYaw, kEase);
    const uint32_t code = codeWord >> 16;
    const auto control = static_cast<int32_t>(codeWord & 0xFFFF);
    // Wheel events are reported as handled and go no further.
    if (code == kWheel) return 1;
    if (code != kButtonPressed) return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    if (control >= kTypeButton1 && control <= kTypePicture3) {
        SelectKind(control);
        // Follows SelectKind because the cost shown depends on m_kind. It also moves the dialog to
        // the active player.
        SetPlayer(LocalPlayer());
        return 0;
    }
    if (control == kCancelButton) {
        ReturnToMainScreen();
        return 1;
    }
    if (control == kBuildButton) {
        OnBuild();
        return 1;
    }
    return 0;
}

void CBuildHeadquartersWnd::ReceiveMessageData(CMessageData* data)
{
    // A payload of another type leaves side and state alone, and the base class receives the data
    // in either case.
    if (const auto* payload = dynamic_cast<const CHeadquartersMessageData*>(data)) SetPlayer(payload->playerIndex);
    classEditFieldWin::ReceiveMessageData(data);
}

void RegisterBuildHeadquarters(CBXPopupManager* popups, CBuildHeadquartersWnd* window)
{
    // The manager hands kind 29's payload to the window before showing it.
    if (popups && window) popups->SetKindWindow(CBuildHeadquartersWnd::kPopupKind, window);
}

MWin* CreateBuildHeadquartersWnd(MWin* parent)
{
    auto* window = new CBuildHeadquartersWnd(parent);
    // Hidden until the popup manager shows it for a request of its kind.
    window->Hide(0);
    RegisterBuildHeadquarters(GetPopupManager(), window);
    return window;
}
