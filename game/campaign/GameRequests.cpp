// The game controller's request validators: the checks a request must pass before the deciding
// machine confirms it and again before any machine applies it. They only read the world.
#include <cstdint>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessages.h"

namespace {

classPlayer* SidePlayer(int32_t side)
{
    classWorld* world = GetWorld();
    if (!world || (side != 0 && side != 1)) return nullptr;
    return world->GetPlayer(side);
}

const char* CandidateName(classPlayer* player)
{
    classCandidate* c = player ? player->GetCandidate() : nullptr;
    return c ? c->GetFullName().c_str() : "";
}

int32_t ScaledCost(classPlayer* player, int32_t amount)
{
    classCandidate* c = player->GetCandidate();
    return player->GetScaledStaminaCost(amount, c ? c->GetCurrentState() : -1);
}

}  // namespace

bool classGame::ValidateFundRaiser(const FundRaisePayload& record) const
{
    classPlayer* player = SidePlayer(record.side);
    if (!player) return false;
    classCandidate* candidate = player->GetCandidate();
    classWorld* world = GetWorld();
    const bool stateExists = candidate && world && world->GetState(candidate->GetCurrentState()) != nullptr;
    if (stateExists && player->HasStaminaFor(3, -1)) return true;
    DebugMessage("Failed to validate FundRaiser for %s. Stamina: %d", CandidateName(player), ScaledCost(player, 3));
    return false;
}

bool classGame::ValidateBuildCapital(const SidePayload& record) const
{
    classPlayer* player = SidePlayer(record.side);
    return player && player->HasStaminaFor(3, -1);
}

bool classGame::ValidateCampaign(const CampaignPayload& record) const
{
    classPlayer* player = SidePlayer(record.speakingSide);
    if (!player) return false;
    // The speech may only change the speaker's or the opponent's stance: no third side.
    if (record.targetSide != 0 && record.targetSide != 1) return false;
    if (player->HasStaminaFor(5, -1)) return true;
    DebugMessage("Failed to Validate Campaign for %s. Stamina: %ld", CandidateName(player),
                 static_cast<long>(ScaledCost(player, 5)));
    return false;
}
