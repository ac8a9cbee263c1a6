// The special-interest dialog.
#include "game/screens/InterestGroupWnd.h"

#include <string>

#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/ScreenConventions.h"
#include "game/screens/SpendingDialogHooks.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameScreens.h"

namespace {

// Shows the local player's political capital and PR clout and turns button presses into requests.
// HandleEvent sends a press to a world action mode change or to the stamina trade, and the mode
// change goes through the game flow services. The first dialog made stores itself in g_interest
// and installs a balance hook, so other code can have the visible figures rewritten through
// OnShow. Its destructor takes back the pointer, the hook and the popup kind, so nothing here
// keeps pointing at a destroyed window.
constexpr uint32_t kButtonPressed = 0x8020;
constexpr const char* kTable = "SpecialInterestWnd";

CSpecialInterestWnd* g_interest = nullptr;

// Null without a world, so callers test the result before reading balances or sending a request.
classPlayer* LocalPlayer()
{
    classWorld* world = GetWorld();
    return world ? world->GetPlayer(static_cast<int32_t>(world->GetActivePlayer())) : nullptr;
}

} // namespace

// The position in this array is the control's id: Initialize passes index i along with the name,
// so entry 5, "Capital_Value", becomes kCapitalValue. Keep the order equal to the Control enum;
// moving one entry would send texts and presses to the wrong controls.
const char* const CSpecialInterestWnd::kControlNames[kControlCount] = {
    "ScreenBackgorund", "WindowTitle",       "CancelBtn",
    "OperativeTitle",   "Capital_Points_Title", "Capital_Value",
    "DiscriptionTitle", "OperativeBtn",      "EndorsementsTitle",
    "Community_Points_Title", "Community_Points_Value", "Community_Discription_Title",
    "EndorsementBtn",   "BuildCapitalBtn",
};

CSpecialInterestWnd* FindSpecialInterestWnd() { return g_interest; }

namespace {
// New balances are written at once while the dialog is up; a hidden one writes them when shown.
void RefreshShownBalances()
{
    if (g_interest && !g_interest->IsHiddenInTree()) g_interest->OnShow();
}
} // namespace

CSpecialInterestWnd::CSpecialInterestWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("SpecialInterestWnd");
    SetLayoutName("screens\\SpecialInterestWnd.kvpack");
    SetUsesLayout(1);
    // Only the first instance claims the pointer and the hook; a later one leaves both with the
    // earlier dialog.
    if (!g_interest) {
        g_interest = this;
        SpendingBalanceHook() = &RefreshShownBalances;
    }
}

CSpecialInterestWnd::~CSpecialInterestWnd()
{
    if (g_interest == this) {
        g_interest = nullptr;
        // Cleared only while it still holds this dialog's function, so a hook that someone else
        // installed since then survives.
        if (SpendingBalanceHook() == &RefreshShownBalances) SpendingBalanceHook() = nullptr;
    }
    // The kind may have been given to another window meanwhile; only a registration of this very
    // window is removed.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
}

void CSpecialInterestWnd::Hide() { classEditFieldWin::Hide(1); }

void CSpecialInterestWnd::Initialize()
{
    // A repeated call must not create the controls again. The names get their ids first, then the
    // controls are made, and only then are texts set by id.
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    SetTexts();
    classEditFieldWin::Initialize();
}

void CSpecialInterestWnd::SetTexts()
{
    // The background and the two value controls are left out: OnShow writes the values, as they
    // change during play.
    static const std::pair<Control, const char*> kTexts[] = {
        {kTitle, "Title"},
        {kCancel, "Cancel"},
        {kCapitalHeading, "CapitalTitle"},
        {kCapitalLabel, "CapitalPoints"},
        {kCapitalText, "CapitalDescription"},
        {kHireButton, "CapitalButton"},
        {kOutreachHeading, "CommunityOutreachTitle"},
        {kCloutLabel, "CommunityOutreachPoints"},
        {kOutreachText, "CommunityOutreachDescription"},
        {kEndorseButton, "CommunityOutreachButton"},
        {kBuildCapitalButton, "BuildCapitalButton"},
    };
    for (const auto& [control, key] : kTexts) SetControlText(control, ScreenText(kTable, key));
}

void CSpecialInterestWnd::Show()
{
    classEditFieldWin::Show();
    if (IsTutorialOn("ShowSpecialInterestTutorial")) ShowTutorialTip(kTutorialTip);
}

void CSpecialInterestWnd::OnShow()
{
    classPlayer* player = LocalPlayer();
    // Without a player the figures already on the controls stay as they are.
    if (!player) return;
    SetControlText(kCapitalValue, std::to_string(player->GetPoliticalCapital()).c_str());
    SetControlText(kCloutValue, std::to_string(player->GetPRClout()).c_str());
}

void CSpecialInterestWnd::OpenEndorsements() { SetActionMode(kEndorseMode); }

void CSpecialInterestWnd::OpenHire() { SetActionMode(kHireMode); }

// Without a world or a local player nothing is sent and no error is queued. Otherwise an accepted
// request rereads both balances, a refused one queues the error, and the stamina display is
// refreshed in either case.
void CSpecialInterestWnd::BuildCapital()
{
    classWorld* world = GetWorld();
    if (!world || !LocalPlayer()) return;
    if (SendBuildCapitalRequest(static_cast<int32_t>(world->GetActivePlayer())))
        OnShow();
    else
        QueueScreenError("NeedStamina", "ErrorStamina");
    RefreshStamina();
}

int32_t CSpecialInterestWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    (void)sender, (void)first, (void)second;
    // The upper 16 bits carry the event and the lower 16 the control id: 0x80200007 is a press of
    // control 7, kHireButton. Other events are left alone.
    if ((codeWord >> 16) != kButtonPressed) return 0;
    switch (static_cast<int32_t>(codeWord & 0xFFFF)) {
    case kCancel:
        RefreshStamina();
        // Cancel does not hide the window itself; it asks for mode 0, and leaving the dialog's
        // mode is what closes it.
        SetActionMode(0);
        break;
    case kHireButton: OpenHire(); break;
    case kEndorseButton: OpenEndorsements(); break;
    case kBuildCapitalButton: BuildCapital(); break;
    default: break;
    }
    return 0;
}

bool CSpecialInterestWnd::SendBuildCapitalRequest(int32_t side)
{
    classGame* game = GetGame();
    // Without a game the answer is false, which BuildCapital treats as a refusal.
    return game && game->RequestBuildCapital(side, nullptr);
}

void CSpecialInterestWnd::SetActionMode(int32_t mode) { GetGameFlowServices().SetWorldActionMode(mode); }

void CSpecialInterestWnd::ShowTutorialTip(int32_t tip) { GetGameFlowServices().ShowTutorialTip(tip); }

void CSpecialInterestWnd::RefreshStamina()
{
    if (CMainWnd* main = FindMainWnd()) main->UpdateStaminaReadout();
}

void RegisterSpecialInterest(CBXPopupManager* popups, CSpecialInterestWnd* window)
{
    if (!popups || !window) return;
    popups->SetKindWindow(CSpecialInterestWnd::kPopupKind, window);
}

MWin* CreateSpecialInterestWnd(MWin* parent)
{
    auto* window = new CSpecialInterestWnd(parent);
    // This overload is reachable only through the using declaration in the class; the class's own
    // Hide() would otherwise conceal it.
    window->Hide(0);
    RegisterSpecialInterest(GetPopupManager(), window);
    return window;
}
