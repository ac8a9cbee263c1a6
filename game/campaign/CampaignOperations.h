// Campaign operations the game-message dispatcher applies whose bodies belong to the campaign
// parts still being built (fund-raising, the week pass). Declared here with the names they keep;
// the world's own class takes them over when those parts land.
#pragma once

#include <cstdint>

class classWorld;

// The money a fund-raiser of the side collects in its candidate's current state (thousands of
// dollars); computed on the deciding machine only.
int32_t CollectFundRaiser(classWorld& world, int32_t side);
// The week pass: upkeep, polls, stamina and the rest of a new week.
void ProcessWeek(classWorld& world);
