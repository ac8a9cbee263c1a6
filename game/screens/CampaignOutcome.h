// The two tickets' totals as the end-of-campaign screens show them: electoral and popular votes
// of each player, from the recorded results after the election or projected from the polls while
// the campaign runs, and which player won.
//
// One rule decides a tie everywhere (the summary, its way out of the campaign, the exit poll):
// player 1 wins only with more electoral votes than player 0, as the election night's own count
// decides, so every machine and every screen names the same winner.
#pragma once

#include <array>
#include <cstdint>

class classPlayer;
class classWorld;

struct CampaignOutcome {
    bool valid = false;                     // both players exist
    std::array<float, 2> electoral{};       // by player
    std::array<float, 2> popular{};         // by player, thousands
    int32_t winner = 0;                     // player index
    int32_t loser = 1;

    // From the world (null: not valid). With `projection` the polls decide the states.
    static CampaignOutcome Compute(classWorld* world, bool projection);
};

// A player's party when it is one of the three (0..2), else -1.
int32_t PartyOfPlayer(const classPlayer* player);
