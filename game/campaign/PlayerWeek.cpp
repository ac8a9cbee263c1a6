// A player's weekly update: stamina growth, political capital from rest and from offices, PR
// clout from outreach centres, the stamina reset, the upkeep totals and the computer side's
// income.
#include <cmath>

#include "game/campaign/CHeadquarters.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "platform/win32/Random.h"

void classPlayer::ApplyWeeklyUpdate()
{
    classWorld* world = GetWorld();
    classCandidate* candidate = m_candidate;
    // Points left over count as rest. They are read once, before ResetStamina further down
    // replaces them, and feed both accumulators.
    const int32_t unspent = candidate ? candidate->GetCurrentStamina() : 0;

    // Growth from rest ends at 10 and needs four times the present stamina in unspent points. At
    // stamina 5 the threshold is 20; reaching 22 raises it to 6 and drops the extra 2.
    if (candidate && candidate->GetStamina() < 10) {
        m_staminaAccumulator += static_cast<uint32_t>(unspent > 0 ? unspent : 0);
        if (m_staminaAccumulator >= static_cast<uint32_t>(4 * candidate->GetStamina())) {
            m_staminaAccumulator = 0;
            candidate->SetStamina(candidate->GetStamina() + 1 > 10 ? 10 : candidate->GetStamina() + 1);
        }
    }

    m_capitalAccumulator += static_cast<uint32_t>(unspent > 0 ? unspent : 0);
    // At most one point of capital comes from rest in a week: 7 unspent points give 1, and the
    // remainder is not carried over.
    if (m_capitalAccumulator >= 3) {
        AdjustPoliticalCapital(1);
        m_capitalAccumulator = 0;
    }

    if (world) {
        int32_t capital = 0, clout = 0;
        for (int32_t type = 4; type <= 6; ++type)
            if (const CHeadquarters* h = world->GetStructureDef(type)) capital += h->GetPoliticalCapital() * GetStructureCount(type);
        for (int32_t type = 7; type <= 9; ++type)
            if (const CHeadquarters* h = world->GetStructureDef(type)) clout += h->GetPRClout() * GetStructureCount(type);
        AdjustPoliticalCapital(capital);
        AdjustPRClout(clout);
    }

    // Comes after the growth step, so a raised stamina is already in place when the reset runs.
    if (candidate) candidate->ResetStamina();

    // Both totals are recomputed from zero, so ads and structures that have gone drop out. The
    // funds are not charged here.
    m_adUpkeepTotal = 0;
    m_structureUpkeepTotal = 0;
    if (world) {
        for (classAd* ad = world->GetFirstAd(); ad; ad = ad->GetNextAd())
            if (ad->GetOwnerSide() == m_side) m_adUpkeepTotal += ad->GetUpkeep();
        for (int32_t s = 0; s < world->GetStateCount(); ++s) {
            CState* state = world->GetState(s);
            if (state && state->GetStructureLevel(m_side) > 0) m_structureUpkeepTotal += state->GetStructureUpkeep(m_side, -1);
        }
    }

    if (m_controller == 1 && world) {
        const double d = static_cast<double>(world->GetDifficulty());
        // The income grows faster than the difficulty: 1 gives 10, and 5 gives 68 after
        // truncation.
        AdjustFunds(static_cast<int32_t>(std::pow(d, 1.2) * 10.0));
        if (candidate && d > 5.0) {
            const int32_t stamina = candidate->GetStamina();
            // The computer side can grow beyond 10. At difficulty 6 the limit is 14, and with
            // stamina 10 the draw must be 11 to 15, which is 5 of 16 values; the higher the
            // stamina, the rarer the gain.
            if (stamina < d + 8.0 && stamina < 15 && rand() % 16 > stamina) candidate->SetStamina(stamina + 1);
        }
    }

    m_activistsHiredThisWeek = 0;
}
