// The end of election night.
#include "game/shell/CEndElectionProcess.h"

#include "game/campaign/CBXAchievementManager.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/SteamPlatform.h"

namespace {

EndElectionScreenHooks g_screenHooks;
EndElectionSummaryHooks g_summaryHooks;

constexpr uint32_t kElectionDayWinAchievement = 19;

// The real election day of the game's year.
bool IsElectionDay(SteamPlatform& steam)
{
    return steam.GetServerYear() == 2012 && steam.GetServerMonth() == 11 && steam.GetServerDay() == 6;
}

} // namespace

// The whole set is replaced, so an entry left null in the new one clears the hook installed before
// it.
void SetEndElectionScreenHooks(const EndElectionScreenHooks& hooks) { g_screenHooks = hooks; }
void SetEndElectionSummaryHooks(const EndElectionSummaryHooks& hooks) { g_summaryHooks = hooks; }
const EndElectionScreenHooks& GetEndElectionScreenHooks() { return g_screenHooks; }
const EndElectionSummaryHooks& GetEndElectionSummaryHooks() { return g_summaryHooks; }

int32_t ElectionNightWinnerByCounters()
{
    classWorld* world = GetWorld();
    if (!world || !world->GetPlayer(0) || !world->GetPlayer(1)) return -1;
    return world->PlayerOneLeadsElection() ? 1 : 0;
}

// All the work happens in this one call. World, game and hooks are each tested where they are
// used, so a missing one skips its own step and the rest still run.
void CEndElectionProcess::OnInitialize()
{
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    if (world && world->GetCurrentWeek() <= world->GetLastWeek() && g_screenHooks.putAwayCampaignPanels)
        g_screenHooks.putAwayCampaignPanels();

    // The screens' count decides when it is installed; the counters are only the fallback. Either
    // may give -1, which shows no paper and counts as nobody's win.
    const int32_t winner = g_summaryHooks.winner ? g_summaryHooks.winner() : ElectionNightWinnerByCounters();
    // The paper's button arms and opens the summary; it is done here only where no paper shows.
    const bool paper = winner >= 0 && g_summaryHooks.showResultPaper && g_summaryHooks.showResultPaper(winner);
    // Reached for a missing result, a missing hook or a paper that declined. The score is armed
    // before the mode changes, because the summary enters it when it next shows.
    if (!paper) {
        if (g_summaryHooks.armHighScore) g_summaryHooks.armHighScore();
        GetGameFlowServices().SetWorldActionMode(kSummaryMode);
    }

    // The test for winner >= 0 keeps a missing result from being compared with the active player
    // at all.
    if (world && winner >= 0 && winner == static_cast<int32_t>(world->GetActivePlayer())) {
        if (game) game->AdvanceLadder();
        // The wins statistics are counted once, by the end-of-game check below.
        if (SteamPlatform* steam = SteamPlatform::Instance())
            if (IsElectionDay(*steam)) steam->AwardAchievement(kElectionDayWinAchievement);
    }

    if (world) world->SetElectionRunning(false);
    if (game) game->SetMapResultsPresentation(false);
    if (g_screenHooks.resetTurnButton) g_screenHooks.resetTurnButton();
    CheckEndOfGameAchievements(true);
    Kill();
}
