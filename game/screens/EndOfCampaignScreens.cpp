// The makers of the screens that close a campaign: each registers its popup kind as it is made,
// and the summary is linked to the front end's high-score table and candidate set-up.
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/PopupPayloads.h"
#include "game/screens/CampaignOutcome.h"
#include "game/screens/CEndGameSummaryWnd.h"
#include "game/screens/CExitPollWnd.h"
#include "game/screens/CHighScoresWnd.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CEndElectionProcess.h"
#include "game/shell/GameScreens.h"

MWin* CreateEndGameSummaryWnd(MWin* parent)
{
    EndGameSummaryLinks links;
    links.enterHighScore = [](int32_t score, const std::string& player, const std::string& matchup, uint32_t difficulty,
                              const std::string& gameKey) {
        CHighScoresWnd* table = FindHighScoresWnd();
        if (!table) return false;
        table->AddScore(score, player.c_str(), matchup.c_str(), difficulty, gameKey.c_str());
        return true;
    };
    links.openCandidateSetup = [] {
        if (classGame* game = GetGame()) game->OpenCandidateSetup();
    };
    CEndGameSummaryWnd::SetLinks(std::move(links));
    EndElectionSummaryHooks night;
    night.armHighScore = [] { CEndGameSummaryWnd::ArmHighScore(1); };
    // The night's winner by the same rule the summary and its way out use.
    night.winner = [] {
        const CampaignOutcome outcome = CampaignOutcome::Compute(GetWorld(), false);
        return outcome.valid ? outcome.winner : -1;
    };
    // The result's front page over the map, in place of the night's scoreboard.
    night.showResultPaper = [](int32_t winner) {
        constexpr int32_t kNewspaperKind = 22;
        CBXPopupManager* popups = GetPopupManager();
        ICampaignPresenter* presenter = GetCampaignPresenter();
        if (!popups || !popups->GetKindWindow(kNewspaperKind) || !presenter || presenter->SuppressesPopups()) return false;
        auto* page = new CNewspaperMsg();
        page->playerIndex = winner;
        page->AddRef();
        presenter->QueuePopupAfterCurrent(kNewspaperKind, page);
        page->Release();
        return true;
    };
    SetEndElectionSummaryHooks(night);
    auto* window = new CEndGameSummaryWnd(parent);
    window->Hide(0);
    RegisterEndGameSummary(GetPopupManager(), window);
    return window;
}

MWin* CreateExitPollWnd(MWin* parent)
{
    auto* window = new CExitPollWnd(parent);
    window->Hide(0);
    RegisterExitPoll(GetPopupManager(), window);
    return window;
}
