// The dispatcher's entry to the week pass (kept alone so that test programs may stand it in).
#include "game/campaign/CampaignOperations.h"
#include "game/campaign/classWorld.h"

void ProcessWeek(classWorld& world) { world.ProcessWeek(); }
