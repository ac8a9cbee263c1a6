// The world's lookups into the current scenario (endorsements, forums and their question
// tables, the flag) and the electoral-vote-weighted national strength comparison.
#include <string>
#include <vector>

#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/content/InterestGroup.h"

namespace {
// Passes lookups on to the current scenario and answers with null, 0 or an empty list when there
// is none, so callers need no check of their own. The flag alone falls back to a default image.
// The strength comparison at the end averages over the states, weighted by their electoral votes.
constexpr const char* kDefaultFlagImage = "US_Flag_50.png";
}

CSpecialInterest* classWorld::GetEndorsementDef(const char* name) const
{
    return (m_scenario && name) ? m_scenario->FindEndorsement(name) : nullptr;
}

int32_t classWorld::ListEndorsements(std::vector<CSpecialInterest*>* out) const
{
    if (!out) return 0;
    // Cleared before the scenario check, so the caller is not left with entries from an earlier
    // call.
    out->clear();
    if (!m_scenario) return 0;
    return m_scenario->GetEndorsements(*out);
}

bool classWorld::HasUnclaimedEndorsement() const
{
    std::vector<CSpecialInterest*> all;
    ListEndorsements(&all);
    for (const CSpecialInterest* interest : all) {
        // A holder of -1 means that no side has the endorsement; one such entry settles the
        // answer.
        if (interest && interest->GetHolder() == -1) return true;
    }
    return false;
}

CForum* classWorld::FindForumDef(const char* name) const
{
    return (m_scenario && name) ? m_scenario->FindForum(name) : nullptr;
}

CQuestion* classWorld::FindForumEntryValue(const char* key) const
{
    return (m_scenario && key) ? m_scenario->FindQuestion(key) : nullptr;
}

CResponse* classWorld::FindForumEntry(const char* key) const
{
    return (m_scenario && key) ? m_scenario->FindResponse(key) : nullptr;
}

int32_t classWorld::ListForumEntries(const char* issue, const char* forum, std::vector<std::string>* out) const
{
    if (!out) return 0;
    if (!m_scenario) {
        out->clear();
        return 0;
    }
    // Null filters are passed on as empty strings, so the scenario is not handed a null pointer.
    return m_scenario->GetMainQuestionTags(issue ? issue : "", forum ? forum : "", *out);
}

CForum* classWorld::GetRandomScenarioEntry() const
{
    return m_scenario ? m_scenario->PickRandomForum() : nullptr;
}

const char* classWorld::GetFlagImageName() const
{
    // Points into the scenario's own string, so it must not be kept after the scenario is replaced
    // or its flag changes.
    return m_scenario ? m_scenario->flag.c_str() : kDefaultFlagImage;
}

// Weighted average of the states from firstState to the last. Two states with 10 and 30 votes and
// a component of 0.2 and 0.6 give (2 + 18) / 40 = 0.5.
PartyTriple classWorld::GetWeightedStateTriple(int32_t side, int32_t firstState)
{
    PartyTriple sum;
    double weight = 0.0;
    const int32_t count = GetStateCount();
    // A negative start means all states; one past the end visits none and gives the default
    // triple.
    for (int32_t s = firstState < 0 ? 0 : firstState; s < count; ++s) {
        const CState* state = GetState(s);
        const uint32_t votes = state ? state->GetElecVotes() : 0;
        // Missing states and those without votes carry no weight, so their comparison is not
        // computed.
        if (votes == 0) continue;
        sum += ComputeStrengthComparison(s, side) * static_cast<float>(votes);
        weight += votes;
    }
    // No votes were counted, so dividing would be a division by zero.
    if (weight <= 0.0) return PartyTriple();
    return sum / static_cast<float>(weight);
}
