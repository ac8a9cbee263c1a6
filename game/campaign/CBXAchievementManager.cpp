// The end-of-game achievements: who won, with whom, how, and in whose home state.
#include "game/campaign/CBXAchievementManager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/PartyTriple.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameStrings.h"
#include "game/shell/SteamPlatform.h"

namespace {

CBXAchievementManager* g_manager = nullptr;

// Achievement numbers, as passed to AwardAchievement. The text lookups put the number they are
// given into the key, so 9 reads "Achievement9" and "AchievementDescription9".
enum : uint32_t {
    kRepubVictory = 1,
    kDemoVictory = 2,
    kCustomCandidateVictory = 3,
    kCleanSweep = 9,
    kWinButLosePopVote = 10,
    kTakeOpponentsHomeState = 11,
    kThaleWin = 15,
    kWhitlockWin = 16,
    kEliasCorwenWin = 17,
};

// The format must hold exactly one %lu, matching the cast below. Missing tables give a visible
// placeholder, while a null answer from the tables gives an empty text.
std::string TableText(const char* format, uint32_t number)
{
    char key[64];
    snprintf(key, sizeof key, format, static_cast<unsigned long>(number));
    StringTableManager* strings = GetStringTables();
    if (!strings) return "String Not Found";
    const char* text = strings->GetString("Achievements", key);
    return text ? text : "";
}

void Award(uint32_t number) { SteamPlatform::Instance()->AwardAchievement(number); }

// The first three are statistic numbers for AddToStat; the last is an achievement number. The two
// numberings are separate, so statistic 1 is not achievement 1.
enum : uint32_t { kStatWins = 1, kStatLosses = 2, kStatMultiplayerWins = 4, kGatherArmy = 20 };

// The statistics behind the achievements that count results (5, 10 and 20 wins; 1 and 5 network
// wins): the platform raises a statistic only once the stored value is known and awards the
// achievement of every milestone reached. A won campaign in which the side hired activists of
// every hireable kind also earns GatherArmy.
void RecordResultStatistics(bool won, bool multiplayer, classPlayer& me)
{
    SteamPlatform* steam = SteamPlatform::Instance();
    if (!steam) return;
    steam->AddToStat(won ? kStatWins : kStatLosses, 1);
    // A loss only raises the loss count; the network and hiring checks below are for wins.
    if (!won) return;
    if (multiplayer) steam->AddToStat(kStatMultiplayerWins, 1);
    bool everyKind = true;
    for (int32_t kind = 0; kind < classPlayer::kActivistKinds; ++kind) everyKind = everyKind && me.GetHireCount(kind) > 0;
    if (everyKind) steam->AwardAchievement(kGatherArmy);
}

}  // namespace

CBXAchievementManager* CBXAchievementManager::Instance()
{
    // A failed allocation leaves the pointer null, so callers must check the result; the next call
    // tries again.
    if (!g_manager) g_manager = new (std::nothrow) CBXAchievementManager();
    return g_manager;
}

// Never creates the manager, so a reset does not bring one into being.
CBXAchievementManager* CBXAchievementManager::Existing() { return g_manager; }

std::string CBXAchievementManager::GetAchievementName(uint32_t number) { return TableText("Achievement%lu", number); }

std::string CBXAchievementManager::GetAchievementDescription(uint32_t number)
{
    return TableText("AchievementDescription%lu", number);
}

bool CBXAchievementManager::Reset()
{
    // Forgets the last week, so the next check does not take its week for one already seen.
    m_lastSeenWeek = -1;
    return true;
}

// Without final it only notes the week; with final it settles the result, even in a week already
// seen. Each final call in a running campaign adds to the statistics again, so make one per
// campaign.
void CBXAchievementManager::CheckEndOfGame(bool final)
{
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    if (!world || !game || !game->IsCampaignRunning()) return;

    const int32_t week = static_cast<int32_t>(world->GetCurrentWeek());
    if (week == m_lastSeenWeek && !final) return;
    m_lastSeenWeek = week;
    if (!final) return;

    // The mask keeps the side at 0 or 1, which makes 1 - mySide the opponent.
    const int32_t mySide = static_cast<int32_t>(world->GetActivePlayer() & 1);
    classPlayer* me = world->GetPlayer(mySide);
    classPlayer* opp = world->GetPlayer(1 - mySide);
    if (!me || !opp) return;
    const int32_t winningSide = world->PlayerOneLeadsElection() ? 1 : 0;
    // Recorded before the return below, so that a lost campaign still counts as a loss. Everything
    // after that return is for the winner alone.
    RecordResultStatistics(mySide == winningSide, game->IsMultiplayer(), *me);
    if (mySide != winningSide) return;
    classCandidate* myCandidate = me->GetCandidate();
    classCandidate* oppCandidate = opp->GetCandidate();

    const int32_t myParty = me->GetParty();
    if (myParty == 1) Award(kRepubVictory);
    else if (myParty == 0) Award(kDemoVictory);

    if (myCandidate && myCandidate->IsCustom()) Award(kCustomCandidateVictory);

    if (opp->GetElectoralVotesWon() == 0) Award(kCleanSweep);

    PartyTriple popular;
    const int32_t stateCount = world->GetStateCount();
    for (int32_t s = 0; s < stateCount; ++s) {
        const int32_t side = world->GetStateOutcome(s);
        if (side != 0 && side != 1) continue;
        classPlayer* winner = world->GetPlayer(side);
        if (!winner) continue;
        const int32_t party = winner->GetParty();
        // A party outside the triple (or the other side's index for an Independent winner)
        // has no entry to add to.
        if (party < 0 || party > 2) continue;
        popular[party] += static_cast<float>(world->GetStateSupport(s, side));
        // Swaps 0 and 1. Party 2 gives -1, which the range check below keeps out of the triple.
        const int32_t otherParty = 1 - party;
        if (otherParty >= 0 && otherParty <= 2)
            popular[otherParty] += static_cast<float>(world->GetStateSupport(s, 1 - side));
    }
    if (popular.GetLargestIndex() != myParty) Award(kWinButLosePopVote);

    // Custom candidates are left out, so one who merely bears one of these names earns nothing
    // here.
    if (myCandidate && !myCandidate->IsCustom()) {
        const std::string& name = myCandidate->GetName();
        if (name == "DesmondWhitlock") Award(kWhitlockWin);
        else if (name == "GarrisonThale") Award(kThaleWin);
        else if (name == "EliasCorwen") Award(kEliasCorwenWin);
    }

    if (oppCandidate) {
        // The home state is looked up for the current map; an index outside its states is skipped
        // before the outcome is read.
        const int32_t home = oppCandidate->GetHomeState(world->GetMapName().c_str());
        if (home >= 0 && home < stateCount && world->GetStateOutcome(home) == mySide) Award(kTakeOpponentsHomeState);
    }
}

// Creates the manager on first use and returns 0 whatever happens.
int32_t CheckEndOfGameAchievements(bool final)
{
    if (CBXAchievementManager* manager = CBXAchievementManager::Instance()) manager->CheckEndOfGame(final);
    return 0;
}

// Returns 1 when an existing manager was reset, and 0 when there is none yet.
int32_t ResetAchievements()
{
    CBXAchievementManager* manager = CBXAchievementManager::Existing();
    return manager ? (manager->Reset() ? 1 : 0) : 0;
}
