// The game controller's request validators: the checks a request must pass before the deciding
// machine confirms it and again before any machine applies it. They only read the world.
#include <cmath>
#include <cstdint>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/CHeadquarters.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classState.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"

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

// A state index of the running map.
bool MapState(int32_t state)
{
    classWorld* world = GetWorld();
    return world && state >= 0 && world->GetState(state) != nullptr;
}

// The most a confirmed move may charge: far above any price ComputeMoveCost gives, far below
// what could overflow a side's stamina or funds.
constexpr int32_t kMaxMoveStamina = 100;
constexpr int32_t kMaxMoveMoney = 100000;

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

void classGame::ComputeMoveCost(const GameMessageIcon& icon, int32_t targetState, int32_t& stamina, int32_t& money)
{
    stamina = money = 0;
    if (targetState == icon.stateIndex) return;
    if (IsCandidateIconType(icon.iconType)) {
        stamina = 1;
        money = 25;
    } else if (IsAgentIconType(icon.iconType)) {
        stamina = 1;
        money = 5;
    }
}

int32_t classGame::GetIconOwnerSide(const GameMessageIcon& icon)
{
    const int32_t type = icon.iconType;
    if (!IsCandidateIconType(type) && !IsAdIconType(type) && !IsStructureIconType(type) && !IsAgentIconType(type) &&
        !IsActivistIconType(type)) {
        return -1;   // interviews, question marks and map decorations belong to nobody
    }
    classWorld* world = GetWorld();
    if (!world) return -1;
    int32_t side = 2;
    if (!world->FindPlayerByParty(IsRepIconType(type) ? 1 : 0, &side)) return -1;
    return (side == 0 || side == 1) ? side : -1;
}

bool classGame::ValidateMove(const IconMovePayload& record) const
{
    const int32_t side = GetIconOwnerSide(record.icon);
    classPlayer* player = SidePlayer(side);
    if (!player) return false;
    if (!MapState(record.targetState)) return false;
    for (float v : record.targetPosition)
        if (!std::isfinite(v)) return false;
    if (record.staminaCost < 0 || record.staminaCost > kMaxMoveStamina || record.moneyCost < 0 ||
        record.moneyCost > kMaxMoveMoney) {
        return false;
    }
    classCandidate* candidate = player->GetCandidate();
    // The candidate staying in the state where it stands is free; a token sent into that state
    // from elsewhere is paid for like any other move, so it needs the funds too.
    const bool sameState = candidate && record.targetState == candidate->GetCurrentState();
    const bool free = sameState && record.staminaCost == 0 && record.moneyCost == 0;
    const bool affordable = free || (player->HasStaminaFor(record.staminaCost, -1) && record.icon.iconId != -1 &&
                                          player->HasFunds(record.moneyCost));
    if (!affordable) {
        DebugMessage("Failed to Validate Move for %s. Stamina: %d, Money: %d", CandidateName(player),
                     ScaledCost(player, record.staminaCost), player->GetFunds());
        return false;
    }
    if (m_multiplayer) return true;
    // The player's own candidate waits for its flight on screen, as the player's keys do. Nothing
    // else waits for a picture: the campaign took each move when its record was applied, and
    // whether a flight still shows when the computer opponent asks again is up to the frames.
    const bool candidateToken = IsCandidateIconType(record.icon.iconType);
    const int32_t tokenParty = IsRepIconType(record.icon.iconType) ? 1 : 0;
    if (player->GetController() != 1 && candidateToken && tokenParty == player->GetParty() && m_localMoveUnderWay)
        return false;
    return true;
}

bool classGame::ValidateAd(const NewAdPayload& record) const
{
    classPlayer* player = SidePlayer(record.ownerSide);
    if (!player) return false;
    // What the saved ad record holds: two sides, a state byte, and an issue found again on load.
    // Only the three priced kinds have a model on the map: any other type would be a free ad.
    if (record.adType < 0 || record.adType > 2) return false;
    if (record.subjectSide != 0 && record.subjectSide != 1) return false;
    if (record.positive != 0 && record.positive != 1) return false;
    if (record.state != -1 && !MapState(record.state)) return false;
    classWorld* world = GetWorld();
    if (!world || !world->FindIssue(record.issue.c_str())) return false;
    classCandidate* candidate = player->GetCandidate();
    const int32_t cost = AdCost(record.adType, candidate ? candidate->GetCurrentState() : -1, record.ownerSide);
    if (player->HasStaminaFor(3, -1) && player->HasFunds(cost)) return true;
    DebugMessage("Failed to Validate Ad for %s. Stamina: %d Money: %d", CandidateName(player), ScaledCost(player, 3),
                 player->GetFunds());
    return false;
}

bool classGame::ValidateHeadquarters(const HeadquartersPayload& record) const
{
    classPlayer* player = SidePlayer(record.side);
    classWorld* world = GetWorld();
    classState* state = world ? world->GetClassState(record.state) : nullptr;
    if (!player || !state) {
        DebugMessage("Failed to validate HQ Upgrade because of illegal player or state.");
        return false;
    }
    const int32_t level = state->GetStructureLevel(record.side);
    const int32_t type = state->GetStructureType(record.side);
    int32_t cost = 0;
    if (type == 0) {
        const bool buildable = record.structureType == 1 || record.structureType == 4 || record.structureType == 7;
        CHeadquarters* definition = buildable ? world->GetStructureDef(record.structureType) : nullptr;
        if (!buildable) {
            DebugMessage("Failed to validate HQ Upgrade because of illegal player or state.");
            return false;
        }
        cost = definition ? definition->GetCost() : 0;
    } else {
        cost = world->GetNextLevelStructureCost(type);
    }
    if (cost < 0) cost = 0;
    if (player->HasStaminaFor(4, -1) && player->HasFunds(cost) && level < 3) return true;
    DebugMessage("Failed to validate HQ Upgrade for %s. Stamina: %d Money: %d HQLevel: %d", CandidateName(player),
                 ScaledCost(player, 4), player->GetFunds(), level);
    return false;
}

bool classGame::CheckForumRequest(const InterviewAttendPayload& record) const
{
    classWorld* world = GetWorld();
    if (!world || record.forumSlot < 0) return false;
    classWorld::ForumSlot* slot = world->GetForumSlot(record.forumSlot);
    if (!slot || (slot->owner != -1 && slot->owner != record.side)) return false;
    CScenario* scenario = world->GetScenario();
    if (!scenario || !scenario->FindForum(slot->forumName.c_str())) return false;
    return SidePlayer(record.side) != nullptr;
}

bool classGame::ValidateHireActivist(const ActivistPayload& record) const
{
    classPlayer* player = SidePlayer(record.side);
    classWorld* world = GetWorld();
    if (!player || !world) return false;
    if (record.type < 14 || record.type > 22) return false;
    // A request is always a paid hire of a new activist in a state of the map.
    if (!MapState(record.state) || record.activistId < 0 || record.hired != 1 || record.report != 0) return false;
    if (player->GetPoliticalCapital() < player->GetActivistCost(TypeToActivistIndex(record.type))) return false;
    if (world->FindActivist(record.activistId)) return false;
    return player->GetActivistsHiredThisWeek() <= 1;
}

bool classGame::ValidateEndorsement(const EndorsePayload& record) const
{
    classPlayer* player = SidePlayer(record.side);
    classWorld* world = GetWorld();
    CScenario* scenario = world ? world->GetScenario() : nullptr;
    CSpecialInterest* interest = scenario ? scenario->FindEndorsement(record.name.c_str()) : nullptr;
    if (!player || !interest) return false;
    const int32_t base = interest->GetCost(player->GetParty());
    return player->GetPRClout() >= player->GetExperienceCost(base) && interest->GetHolder() == -1;
}

bool classGame::ValidateHeadquartersDelete(const HeadquartersDeletePayload& record) const
{
    return SidePlayer(record.side) && MapState(record.state);
}

bool classGame::ValidateCandidateRecord(const CandidateInfoPayload& record) const
{
    // The game room may not have its map yet: then any index a map can have.
    classWorld* world = GetWorld();
    auto stateOk = [world](int32_t state) {
        if (state == -1) return true;   // not chosen yet
        if (world && world->GetStateCount() > 0) return MapState(state);
        return state >= 0 && state < classWorld::kMaxStates;
    };
    return record.party >= 0 && record.party <= 2 && stateOk(record.homeState) && stateOk(record.runningMateState);
}

bool classGame::ValidateInterviewAnswer(const InterviewResponsePayload& record) const
{
    classWorld* world = GetWorld();
    CScenario* scenario = world ? world->GetScenario() : nullptr;
    // The record's value is where the answer counts: -1 (nationally, as the interview window
    // sends it) or a state of the map.
    if (record.value != -1 && !MapState(record.value)) return false;
    return SidePlayer(record.side) && scenario && scenario->FindResponse(record.response.c_str());
}

int32_t classGame::FindFreeActivistId(int32_t type, int32_t state)
{
    classWorld* world = GetWorld();
    const int32_t base = (type << 16) | ((state & 0xFF) << 8);
    // 256 low bytes in all: once every one is taken there is no identifier to give.
    for (int32_t tries = 0; tries < 256; ++tries) {
        const int32_t id = base | ((100 + tries) & 0xFF);
        if (!world || !world->FindActivist(id)) return id;
    }
    return -1;
}
