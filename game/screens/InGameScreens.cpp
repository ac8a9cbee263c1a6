// The in-game screens at game initialisation and shut-down.
#include "game/screens/InGameScreens.h"

#include "engine/ui/ControlFactory.h"
#include "game/shell/CActivistMsg.h"
#include "game/screens/CAnnounceActivistWnd.h"
#include "game/shell/GameScreens.h"
#include "game/screens/CScreensPresenter.h"
#include "game/screens/CTickerWnd.h"
#include "game/shell/CBXPopupManager.h"

namespace {

constexpr int32_t kActivistKind = 20;

CScreensPresenter* g_presenter = nullptr;
CBXPopupManager* g_popups = nullptr;

} // namespace

void InstallInGameScreens(MWin* root, CBXPopupManager* popups)
{
    if (g_presenter || !root || !popups) return;
    g_popups = popups;
    RegisterUserType(CTickerWnd::TypeName(), CTickerWnd::CreateFromLayout);

    // The game's start-up makes the announcement in its place among the screens; made here
    // only when nothing did.
    CAnnounceActivistWnd* announce = GetAnnounceActivistWnd();
    if (!announce) announce = static_cast<CAnnounceActivistWnd*>(CreateAnnounceActivistWnd(root));
    popups->SetKindWindow(kActivistKind, announce, [](const PopupRequest& request, classEditFieldWin& window) {
        if (const auto* message = dynamic_cast<const CActivistMsg*>(request.data))
            static_cast<CAnnounceActivistWnd&>(window).ApplyPayload(*message);
        return 1;
    });

    g_presenter = new CScreensPresenter(popups);
    SetCampaignPresenter(g_presenter);
}

MWin* CreateAnnounceActivistWnd(MWin* parent)
{
    if (CAnnounceActivistWnd* existing = GetAnnounceActivistWnd()) return existing;
    auto* announce = new CAnnounceActivistWnd(parent);
    announce->Hide(0);
    SetAnnounceActivistWnd(announce);
    return announce;
}

void RemoveInGameScreens()
{
    if (!g_presenter) return;
    if (GetCampaignPresenter() == g_presenter) SetCampaignPresenter(nullptr);
    delete g_presenter;
    g_presenter = nullptr;
    if (g_popups) g_popups->SetKindWindow(kActivistKind, nullptr);
    g_popups = nullptr;
    // The announcement goes with the root window's tree; only the pointer is forgotten here.
    SetAnnounceActivistWnd(nullptr);
}
