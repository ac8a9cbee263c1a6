// A state's structures: building, upgrading and removing them, their upkeep and upgrade cost, and
// the weekly structure pass (income, strength, awareness here and in the neighbouring states).
#include <cmath>
#include <cstdlib>

#include "game/campaign/CHeadquarters.h"
#include "game/campaign/CampaignActions.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "platform/win32/Random.h"

namespace {

// Keeps a state's structure for each side in step with that side's player. Building, upgrading and
// removing change the block's structureType and, through SidePlayer, the player's structure
// counts, funds and stamina, with prices taken from the world's definitions. The weekly pass then
// turns the standing structure into awareness here and in adjacent states, and for types 1 to 3
// also into funds and local strength. Types run in groups of three levels (1 to 3, 4 to 6, 7 to
// 9), which both the upgrade step and the weekly branches rely on.
classPlayer* SidePlayer(classWorld* w, int32_t side) { return (w && (side == 0 || side == 1)) ? w->GetPlayer(side) : nullptr; }

int32_t DefinitionCost(classWorld* w, int32_t type)
{
    // Without a world or a definition the cost is 0, so charges and refunds based on it do
    // nothing.
    const CHeadquarters* h = w ? w->GetStructureDef(type) : nullptr;
    return h ? h->GetCost() : 0;
}

}  // namespace

bool classState::BuildStructure(int32_t side, int32_t type, bool /*show*/, bool free)
{
    if (type < 0 || type >= classPlayer::kStructureTypes) return false;
    SideBlock& block = m_sides[side & 1];
    // Type 0 only empties the slot and returns before a player is needed; RemoveStructure is the
    // path that also lowers the count and pays a refund.
    if (type == 0) {
        block.structureType = 0;
        return true;
    }
    classWorld* w = GetWorld();
    classPlayer* player = SidePlayer(w, side);
    // Checked before the block is written, so a call without a player leaves the state as it was.
    // SidePlayer accepts just 0 and 1, although the block index is masked.
    if (!player) return false;
    block.structureType = type;
    // The map icon of the structure comes with the map display.
    player->AddStructureCount(type, 1, m_stateIndex);
    if (!free) {
        player->ChargeStamina(-4);
        player->AdjustFunds(-DefinitionCost(w, type));
        if (classGame* game = GetGame()) game->PlayConstructionSound();
    }
    SetDirty();
    return true;
}

bool classState::UpgradeStructure(int32_t side, bool /*show*/, bool free)
{
    SideBlock& block = m_sides[side & 1];
    const int32_t level = GetStructureLevel(side);
    // Levels 1 and 2 alone can rise, so adding 1 to the type stays in its group: 1 becomes 2 and 2
    // becomes 3, but 3 never becomes 4. An empty slot has to go through BuildStructure.
    if (level != 1 && level != 2) return false;
    classWorld* w = GetWorld();
    classPlayer* player = SidePlayer(w, side);
    if (!player) return false;
    const int32_t oldType = block.structureType;
    block.structureType = oldType + 1;
    if (!free) {
        player->ChargeStamina(-4);
        // structureType already holds the new type, so the full price of the new level is charged:
        // going from type 1 to 2 costs 500, not the difference of 250.
        player->AdjustFunds(-DefinitionCost(w, block.structureType));
        if (classGame* game = GetGame()) game->PlayUpgradeHQSound();
    }
    player->AddStructureCount(oldType, -1, m_stateIndex);
    player->AddStructureCount(block.structureType, 1, m_stateIndex);
    SetDirty();
    return true;
}

bool classState::RemoveStructure(int32_t side)
{
    SideBlock& block = m_sides[side & 1];
    if (block.structureType <= 0) return false;
    classWorld* w = GetWorld();
    if (classPlayer* player = SidePlayer(w, side)) {
        player->AddStructureCount(block.structureType, -1, m_stateIndex);
        // A third of the price comes back, with the fraction dropped: 250 * 0.333 = 83.25 pays 83.
        // This has to run before structureType is cleared, since count and price depend on it.
        player->AdjustFunds(static_cast<int32_t>(std::trunc(DefinitionCost(w, block.structureType) * 0.333)));
    }
    block.structureType = 0;
    SetDirty();
    return true;
}

int32_t classState::GetStructureUpkeep(int32_t side, int32_t type) const
{
    // -1 stands for whatever the side has built here; any other type is looked up as given.
    if (type == -1) type = m_sides[side & 1].structureType;
    classWorld* w = GetWorld();
    const CHeadquarters* h = w ? w->GetStructureDef(type) : nullptr;
    return h ? h->GetAmount() : 0;
}

int32_t classState::GetUpgradeCost(int32_t side) const
{
    classWorld* w = GetWorld();
    // -1 means no upgrade can be priced, either because there is no world or because no next level
    // exists.
    return w ? w->GetNextLevelStructureCost(m_sides[side & 1].structureType) : -1;
}

void classState::ApplyWeeklyStructures()
{
    classWorld* w = GetWorld();
    if (!w) return;
    for (int32_t side = 0; side < kSides; ++side) {
        classPlayer* player = w->GetPlayer(side);
        if (!player) continue;
        SideBlock& block = m_sides[side];
        const int32_t type = block.structureType;
        const float g = w->GetStructureBaseAwareness(type);
        const float minoritySum = block.extra[10] + block.extra[11] + block.extra[12] + block.extra[13];
        const float minority = 0.75f * player->GetModifier("_MINORITYAPPEAL", -1) * minoritySum * 0.001f;
        // One random number is drawn for each side that has a player, even with nothing built, so
        // moving this into the branches would change the random sequence. The draw contributes 0
        // to 0.009 before the other factors.
        const float religious =
            0.75f * player->GetModifier("_RELIGIOUS", -1) * static_cast<float>(rand() % 10) / 1000.0f;
        // Both appeals scale the base, so an empty slot with base 0 stays at 0. With a minority
        // modifier of 1, a sum of 100 and no religious modifier, base 2.0 becomes 2.0 + 2.0 *
        // 0.075 = 2.15.
        const float h = g + g * religious + g * minority;
        const int32_t level = GetStructureLevel(side);
        if (type >= 1 && type <= 3) {
            const CHeadquarters* def = w->GetStructureDef(type);
            if (def) player->AdjustFunds(def->GetAmount());
            AddAwareness(h, side);
            block.localStrength += static_cast<float>(level);
            // Adjacent states are given a third of the local gain. With no modifiers, type 2 adds
            // 30 to funds, 2.0 awareness here, 2 strength and about 0.67 for the spread.
            SpreadAwarenessToAdjacentStates(*w, m_stateIndex, h / 3.0f, side);
        } else if (type >= 4 && type <= 6) {
            AddAwareness(0.05f * h, side);
            SpreadAwarenessToAdjacentStates(*w, m_stateIndex, 0.05f * h / 3.0f, side);
        } else if (type >= 7 && type <= 9) {
            // The level counts twice, in k and in the base awareness: type 7 yields 0.1 * 0.5 =
            // 0.05, while type 9 yields 0.3 * 2.0 = 0.6.
            const float k = 0.1f * static_cast<float>(level);
            AddAwareness(k * h, side);
            SpreadAwarenessToAdjacentStates(*w, m_stateIndex, k * h / 3.0f, side);
        }
    }
}

void ApplyWeeklyStructures(classWorld& world, int32_t stateIndex)
{
    // A state index the world has no state for is ignored.
    if (classState* state = world.GetClassState(stateIndex)) state->ApplyWeeklyStructures();
}
