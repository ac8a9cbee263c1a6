// The start of a campaign: windows, clock, world, the first news item and the help pad.
#include "game/shell/CStartGameProcess.h"

#include <algorithm>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/SavedProcesses.h"

namespace {

constexpr int32_t kPopupTVShow = 21;
constexpr int32_t kPopupHelpPad = 23;

uint32_t ReadLE32(const std::vector<uint8_t>& r, size_t at)
{
    return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}

void QueuePopup(int32_t kind, CMessageData* payload)
{
    if (payload) payload->AddRef();
    if (ICampaignPresenter* presenter = GetCampaignPresenter()) presenter->QueuePopup(kind, payload);
    if (payload) payload->Release();
}

}  // namespace

CStartGameProcess::CStartGameProcess(const uint8_t* worldSetup, size_t size)
    : CProcess(kProcessType), m_worldSetup(WorldSetupLayout::kSize, 0)
{
    if (worldSetup) std::copy_n(worldSetup, std::min(size, m_worldSetup.size()), m_worldSetup.begin());
}

CStartGameProcess::~CStartGameProcess()
{
    // In a network game too: the room made the game's windows already, so the start can run
    // before the loading screen the start record asked for is shown, and the world's switch to
    // the main screen then finds nothing to hide; the loading screen would stay over the
    // campaign and hold every popup back.
    if (GetGame()) GetGameFlowServices().HideLoadingWindow();
}

void CStartGameProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    IGameFlowServices& services = GetGameFlowServices();
    using R = IGameFlowServices::Readiness;
    const R window = services.MainWindowState();
    if (window != R::Ready) return;
    services.HideMainWindowAndClearEffects();
    if (services.MapDisplayState() != R::Ready) return;
    Start();
    Kill();
}

void CStartGameProcess::Start()
{
    IGameFlowServices& services = GetGameFlowServices();
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    if (!game || !world) return;
    if (game->IsMultiplayer() && !game->IsHost()) services.ReportStartToOnlineService();
    services.MarkTopLevelWindows();
    game->PickAmbientMusic(false);
    if (services.TakeSoloRestartMark()) game->SetMultiplayer(0, 0);

    const uint32_t speed = ReadLE32(m_worldSetup, WorldSetupLayout::kGameSpeed);
    if (CTurnIncrementProcess* clock = GetTurnIncrementProcess()) {
        clock->SetTurnBased(!(game->IsMultiplayer() && speed != 0) ? 1 : 0);
        clock->SetWeekLength(static_cast<int32_t>(ReadLE32(m_worldSetup, WorldSetupLayout::kWeekLength)));
        clock->SetActive(true);
    }
    const bool loaded = game->IsRestored();
    world->StartNewGame(m_worldSetup);
    // A loaded campaign's waiting invitations and activists go on from where they were saved.
    HandOverLoadedProcesses(GetHandOverProcessManager(), loaded);
    // The campaign runs: the player's actions may be asked for from here on.
    game->UnblockRequests();
    services.ClearInterviewWindowPending();
    if (!game->IsMultiplayer()) {
        services.ClearTurnSuspension();
        game->SendSelectCandidateRequest();
    }
    DebugMessage("******* GameStarted *******");
    services.SetWorldActionMode(0);

    const uint32_t difficulty = ReadLE32(m_worldSetup, WorldSetupLayout::kDifficulty);
    if (difficulty <= 5 && !game->IsMultiplayer() && game->IsShowHelpOnStartGame()) {
        services.ShowTutorialTip(0);
    } else {
        auto* item = new CGameStatusNewsItem();
        item->SetCaption("Election Begins");
        // The opening week's headline and story (the popup shows the item's texts, nothing else).
        item->GenerateText();
        if (GetCampaignPresenter()) {
            // The news window owns the item from here; the TV show refers to it.
            PresentNewsItem(item);
            QueuePopup(kPopupTVShow, new CTVShowMsg(item, 0));
        } else {
            delete item;
        }
        services.ShowTutorialTip(-1);
    }
    QueuePopup(kPopupHelpPad, nullptr);
    m_started = true;
}
