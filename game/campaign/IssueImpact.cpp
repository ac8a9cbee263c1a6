// The read-only explanations of the voter model: how much an issue moves a state's voters to each
// side, and how strong one side stands against the other in a state.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/foundation/PrefsFile.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/shell/Preferences.h"

namespace {

// -1 means not read yet; 0 and 1 are the remembered answer.
std::atomic<int> g_dynamicImportance{-1};
std::atomic<int> g_clampImportance{-1};

// The preference is read on the first call and then served from the cache, so a later change to
// the setting goes unnoticed until the cache is set back to -1. Only a stored value of exactly 1
// counts as on.
bool ReadOption(std::atomic<int>& cache, const char* key)
{
    int on = cache.load();
    if (on < 0) {
        PrefsFile* prefs = GetPreferences();
        on = (prefs && prefs->ReadInt("GameOptions", key, 0) == 1) ? 1 : 0;
        cache.store(on);
    }
    return on == 1;
}

// std::pow gives NaN for a negative base with a fractional exponent, so the power is taken of the
// magnitude and the sign put back: -4 with exponent 1.5 gives -8.
float SignedPower(float v, float e) { return v < 0.0f ? -std::pow(-v, e) : std::pow(v, e); }
// The strength comparison weighs charisma fully, where the voter model takes its square root.
float StrengthTraitFactor(classPlayer* p) { return SumTraitFactor(p, 1.0f); }

}  // namespace

// Passing -1 makes the next ReadOption go back to the preferences.
void SetImpactOptionsForTesting(int dynamicImportance, int clampImportance)
{
    g_dynamicImportance.store(dynamicImportance);
    g_clampImportance.store(clampImportance);
}

// The first two results are the voters moved toward party 0's and party 1's player, and the third
// is the issue's combined weight. An unknown state or issue returns the triple as constructed.
PartyTriple classWorld::ComputeIssueImpact(int32_t stateIndex, const char* issueName)
{
    const bool dynamic = ReadOption(g_dynamicImportance, "DynamicImportance");
    const bool clamp = ReadOption(g_clampImportance, "ClampImportance");
    PartyTriple out;
    CState* state = GetState(stateIndex);
    const CIssue* issue = FindIssue(issueName);
    if (!state || !issue) return out;

    classPlayer* first = GetPlayer(0);
    // Results are ordered by party, not by side: if player 0 belongs to party 1, leftSide is 1 and
    // rightSide is 0.
    const int32_t leftSide = (first && first->GetParty() == 0) ? 0 : 1;
    const int32_t rightSide = (first && first->GetParty() == 1) ? 0 : 1;
    classPlayer* left = GetPlayer(leftSide);
    classPlayer* right = GetPlayer(rightSide);

    PartyTriple stance, importance;
    state->GetStateStance(issue, stance);
    state->GetStateImportance(issue, importance, true);
    float weight = 0.0f;
    if (dynamic) {
        for (int p = 0; p < 3; ++p) weight += std::fabs(importance[p]);
        weight = std::min(weight, 200.0f);
    } else {
        for (int p = 0; p < 3; ++p) weight += std::fabs(static_cast<float>(issue->GetStateImportance(stateIndex, p)));
    }
    // This changes only the static weight, since the dynamic one is already within 0 to 200.
    if (clamp) weight = std::clamp(weight, 0.0f, 200.0f);

    const float a = left ? left->GetModifier(issue->GetName(), stateIndex) : 0.0f;
    const float b = right ? right->GetModifier(issue->GetName(), stateIndex) : 0.0f;
    // Both modifiers count by size, whatever their direction: with weight 150, a = 2 and b = -1
    // the result is 450.
    out[2] = std::fabs(b) * weight + weight * std::fabs(a);
    const float awareLeft = left ? state->GetPlayerStateValue(leftSide) : 0.0f;
    const float awareRight = right ? state->GetPlayerStateValue(rightSide) : 0.0f;
    for (int p = 0; p < 3; ++p) {
        const float voters = static_cast<float>(state->GetPartyVoters(p));
        // A product is positive where the player's modifier and the voters' stance point the same
        // way. The exponent widens the gap between the sides: products of 4 and 1 become 8 and 1,
        // so the shares are 8/9 and 1/9 instead of 4/5 and 1/5.
        const float x = SignedPower(a * stance[p], 1.5f);
        const float y = SignedPower(b * stance[p], 1.5f);
        const float sum = std::fabs(x) + std::fabs(y);
        // With neither side having any pull the divisions below would be 0/0.
        if (sum == 0.0f) continue;
        // A negative pull wins no voters but still counts in the sum: x = 8 and y = -8 give the
        // left half of the voters it reaches and the right none.
        out[0] += awareLeft * voters * std::max(x / sum, 0.0f);
        out[1] += awareRight * voters * std::max(y / sum, 0.0f);
    }
    return out;
}

PartyTriple classWorld::ComputeStrengthComparison(int32_t stateIndex, int32_t side)
{
    PartyTriple out, rival;
    CState* state = GetState(stateIndex);
    classPlayer* mine = (side == 0 || side == 1) ? GetPlayer(side) : nullptr;
    if (!state || !mine) return out;
    classPlayer* other = GetPlayer(1 - side);
    const int32_t myParty = mine->GetParty();
    // -1 matches neither party test below, so a missing opponent gets no party adjustment.
    const int32_t otherParty = other ? other->GetParty() : -1;

    const int32_t count = GetIssueCount();
    for (int32_t k = 0; k < count; ++k) {
        const CIssue* issue = GetIssueByIndex(k);
        if (!issue || issue->IsScaleModifier()) continue;
        PartyTriple t;
        state->GetStateStance(issue, t);
        const float mineStance = mine->GetModifier(issue->GetName(), stateIndex);
        const float otherStance = other ? other->GetModifier(issue->GetName(), stateIndex) : 0.0f;
        for (int p = 0; p < 3; ++p) {
            const float w = static_cast<float>(issue->GetDefaultImportance(p)) * t[p];
            float a = mineStance * w;
            float b = otherStance * w;
            // Only agreement is scaled by party; a negative product keeps its full size. For a
            // player of party 0, a product of 2 becomes 3 among party 0's voters, 0.66 among party
            // 1's and stays 2 in the third group.
            if (a > 0.0f) {
                if (myParty == 1) a *= (p == 0) ? 0.33f : (p == 1 ? 1.5f : 1.0f);
                else if (myParty == 0) a *= (p == 0) ? 1.5f : (p == 1 ? 0.33f : 1.0f);
            }
            if (b > 0.0f) {
                if (otherParty == 1 && p == 0) b *= 0.33f;
                else if (otherParty == 0 && p == 1) b *= 0.33f;
            }
            // The signed root dampens strong issues, so that one of them can't drown the rest: 9
            // and -4 add 3 and -2, a total of 1.
            if (a != 0.0f) out[p] += (a > 0.0f ? 1.0f : -1.0f) * std::sqrt(std::fabs(a));
            if (b != 0.0f) rival[p] += (b > 0.0f ? 1.0f : -1.0f) * std::sqrt(std::fabs(b));
        }
    }
    const float fMine = StrengthTraitFactor(mine);
    const float fOther = StrengthTraitFactor(other);
    for (int p = 0; p < 3; ++p) {
        // When just one total is negative, z lifts both by its size, and the added 1 keeps the
        // lower one above zero: -3 against 2 becomes 1 against 6, still 5 apart before the trait
        // factors.
        float z = 0.0f;
        if (out[p] < 0.0f) z = -out[p];
        if (rival[p] < 0.0f) z = -rival[p];
        out[p] = fMine * (out[p] + z + 1.0f);
        rival[p] = fOther * (rival[p] + z + 1.0f);
        // The multiplier is a fraction on top of 1, so 0.1 raises the result by a tenth.
        out[p] *= 1.0f + state->GetVoteMultiplier(side);
    }
    return out;
}
