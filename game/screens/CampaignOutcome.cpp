// The two tickets' totals.
#include "game/screens/CampaignOutcome.h"

#include "game/campaign/PartyTriple.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"

int32_t PartyOfPlayer(const classPlayer* player)
{
    const int32_t party = player ? player->GetParty() : -1;
    return party >= 0 && party <= 2 ? party : -1;
}

CampaignOutcome CampaignOutcome::Compute(classWorld* world, bool projection)
{
    CampaignOutcome out;
    if (!world || !world->GetPlayer(0) || !world->GetPlayer(1)) return out;
    out.valid = true;
    PartyTriple electoral, popular;
    world->TallyElectionResults(electoral, popular, projection);
    for (int32_t side = 0; side < 2; ++side) {
        // The projection adds by side; the recorded results by party.
        const int32_t index = projection ? side : PartyOfPlayer(world->GetPlayer(side));
        if (index < 0) continue;
        out.electoral[static_cast<size_t>(side)] = electoral[index];
        out.popular[static_cast<size_t>(side)] = popular[index];
    }
    // Two players of one party would read the same totals: neither has more.
    out.winner = out.electoral[1] > out.electoral[0] ? 1 : 0;
    out.loser = 1 - out.winner;
    return out;
}
