// One side of the campaign: money, capital, counts, and the stance table read through the
// value cache.
#include "game/campaign/classPlayer.h"
#include "game/campaign/SaturatingMath.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/foundation/CCoreRefCount.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"

namespace {

// Keys of m_stances are stored in upper case, so each lookup in the table goes through here and
// spelling in another case finds the same entry. A null name becomes the empty key.
std::string UpperName(const char* name)
{
    std::string s = name ? name : "";
    // toupper is undefined for negative values, which a plain char above 127 can be, hence the
    // step through unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Null both when no world exists and when the world finds no issue of that name; callers have to
// test the result.
const CIssue* LookUpIssue(const char* name)
{
    classWorld* w = GetWorld();
    return w ? w->FindIssue(name) : nullptr;
}

}  // namespace

classPlayer::classPlayer(int32_t controller) : m_controller(controller) {}

classPlayer::classPlayer(const classCandidateFromFile* candidate, CCandidateConfig* candidateConfig,
                         const classCandidateFromFile* runningMate, CCandidateConfig* runningMateConfig,
                         int32_t controller)
    : m_controller(controller)
{
    classWorld* w = GetWorld();
    if (w) {
        const float f = w->GetStartingFundsFactor();
        const float money = candidate ? static_cast<float>(candidate->GetMoney()) : 0.0f;
        const float mateMoney = runningMate ? static_cast<float>(runningMate->GetMoney()) : 0.0f;
        // The candidate's money counts in full and the running mate's by half, each scaled and
        // truncated on its own. With factor 1.5, money 101 and 51 give 151 + 38 = 189.
        m_funds = static_cast<int32_t>(money * f) + static_cast<int32_t>(mateMoney * 0.5f * f);
    }
    // The candidate has to come first: SetCandidate clears the stance table, which would throw
    // away the traits SetRunningMate raises in it.
    if (candidate) SetCandidate(candidate, candidateConfig);
    if (runningMate) SetRunningMate(runningMate, runningMateConfig);
}

classPlayer::~classPlayer() { ClearOwnedCandidates(); }

void classPlayer::ClearOwnedCandidates()
{
    if (m_candidate) m_candidate->Release();
    if (m_runningMate) m_runningMate->Release();
    m_candidate = nullptr;
    m_runningMate = nullptr;
}

void classPlayer::SetSide(int32_t side)
{
    m_side = side;
    if (m_candidate) m_candidate->SetSide(side);
    if (m_runningMate) m_runningMate->SetSide(side);
}

// Replaces the candidate and rebuilds the stance table from the new one. With a null definition
// the old candidate is released, but party and stances stay as they were.
void classPlayer::SetCandidate(const classCandidateFromFile* definition, CCandidateConfig* config)
{
    if (m_candidate) m_candidate->Release();
    m_candidate = nullptr;
    if (!definition) return;
    m_candidate = new classCandidate(*definition, config);
    // This reference is the one given back by the Release calls here and in ClearOwnedCandidates.
    m_candidate->AddRef();
    m_candidate->SetSide(m_side);
    // The party must be set before the loop below, which asks each issue for that party's
    // defaults.
    m_party = m_candidate->GetPoliticalParty();
    {
        RecursiveLockGuard guard(&m_lock);
        m_stances.clear();
        for (const auto& [name, record] : m_candidate->GetStanceTable()) {
            StanceRecord r;
            std::copy(record.begin(), record.end(), r.begin());
            const CIssue* issue = LookUpIssue(name.c_str());
            if (issue && !issue->IsTrait()) {
                // The party's line is folded into the national value, element 0, of ordinary
                // issues; traits keep the candidate's own number. Position 3 with importance 5
                // adds 15.
                r[0] += std::clamp<float>(issue->GetDefaultPosition(m_party), -10.0f, 10.0f) *
                        static_cast<float>(issue->GetDefaultImportance(m_party));
            }
            m_stances[UpperName(name.c_str())] = r;
        }
        m_valueCache.clear();
    }
    if (classWorld* w = GetWorld()) w->MarkVotesDirty();
}

// The running mate only ever raises traits: each one ends at the higher of the two national
// values, and ordinary issues are left alone.
void classPlayer::SetRunningMate(const classCandidateFromFile* definition, CCandidateConfig* config)
{
    if (m_runningMate) m_runningMate->Release();
    m_runningMate = nullptr;
    if (!definition) return;
    m_runningMate = new classCandidate(*definition, config);
    m_runningMate->AddRef();
    m_runningMate->SetSide(m_side);
    for (const auto& [name, record] : m_runningMate->GetStanceTable()) {
        const CIssue* issue = LookUpIssue(name.c_str());
        if (!issue || !issue->IsTrait()) continue;
        const float mine = GetModifier(name.c_str(), -1);
        // Adding the difference lifts the value to the mate's: 4 against 7 adds 3, while 7 against
        // 4 adds nothing. AddModifier's limit of 100 still applies.
        if (mine < record[0]) AddModifier(name.c_str(), -1, record[0] - mine);
    }
}

int32_t classPlayer::GetStamina() const { return m_candidate ? m_candidate->GetCurrentStamina() : 0; }

bool classPlayer::ChargeStamina(int32_t amount)
{
    if (!m_candidate) return false;
    return m_candidate->AddStamina(GetScaledStaminaCost(amount, m_candidate->GetCurrentState()));
}

bool classPlayer::HasStaminaFor(int32_t amount, int32_t state)
{
    if (!m_candidate) return false;
    // State -1 stands for wherever the candidate is now, the same state ChargeStamina uses for its
    // scale.
    if (state == -1) state = m_candidate->GetCurrentState();
    return m_candidate->GetCurrentStamina() >= GetScaledStaminaCost(amount, state);
}

void classPlayer::SetParty(int32_t party)
{
    m_party = party;
    // Cached values may contain the old party's defaults. The stance table itself is not rebuilt.
    EmptyCache();
}

void classPlayer::AdjustFunds(int32_t delta)
{
    m_funds = SaturatingAdd(m_funds, delta);
    if (delta > 0) m_fundsRaised = SaturatingAdd(m_fundsRaised, delta);
    else m_fundsSpent = SaturatingSub(m_fundsSpent, delta);
}

void classPlayer::AdjustPoliticalCapital(int32_t delta)
{
    m_politicalCapital = SaturatingAdd(m_politicalCapital, delta);
    if (delta < 0) m_politicalCapitalSpent = SaturatingSub(m_politicalCapitalSpent, delta);
}

void classPlayer::AdjustPRClout(int32_t delta)
{
    m_prClout = SaturatingAdd(m_prClout, delta);
    if (delta < 0) m_prCloutSpent = SaturatingSub(m_prCloutSpent, delta);
}

int32_t classPlayer::GetStructureCount(int32_t type) const
{
    return (type >= 0 && type < kStructureTypes) ? m_structureCounts[type] : 0;
}

void classPlayer::AddStructureCount(int32_t type, int32_t delta, int32_t state)
{
    if (type < 0 || type >= kStructureTypes) return;
    m_structureCounts[type] += delta;
    // The first change in a state creates its row with zero counts. The state number is not
    // checked here, unlike the type.
    m_structureCountsByState[state][type] += delta;
}

int32_t classPlayer::GetStructureCountInState(int32_t type, int32_t state) const
{
    if (type < 0 || type >= kStructureTypes) return 0;
    auto it = m_structureCountsByState.find(state);
    return it == m_structureCountsByState.end() ? 0 : it->second[type];
}

// Drops the state's row only; the totals in m_structureCounts keep their values.
void classPlayer::ClearStructureCountInState(int32_t state) { m_structureCountsByState.erase(state); }

int32_t classPlayer::GetHireCount(int32_t kind) const
{
    return (kind >= 0 && kind < kActivistKinds) ? m_activistsHired[kind] : 0;
}

void classPlayer::CountHire(int32_t kind)
{
    if (kind < 0 || kind >= kActivistKinds) return;
    ++m_activistsHired[kind];
    ++m_activistsHiredThisWeek;
}

// Each earlier hire of the same kind adds 4 to the price: base 10 after three hires costs 22. An
// unknown kind counts as no hires.
int32_t classPlayer::GetActivistCost(int32_t kind) const { return m_baseActivistCost + 4 * GetHireCount(kind); }

int32_t classPlayer::GetCheapestActivistCost() const
{
    int32_t best = 1000000;
    for (int32_t k = 0; k < kActivistKinds; ++k) best = std::min(best, GetActivistCost(k));
    return best;
}

// Experience shifts the base by -2 to +2, with 4 up to but not including 7 leaving it alone. The
// floor of 1 applies before the surcharge of 3 per endorsement already bought: base 5, experience
// 8 and two bought give 4 + 6 = 10.
int32_t classPlayer::GetExperienceCost(int32_t baseCost)
{
    const float x = GetModifier("_EXPERIENCE", -1);
    int32_t cost = baseCost;
    if (x >= 9.0f) cost -= 2;
    else if (x >= 7.0f) cost -= 1;
    else if (x >= 4.0f) {
    } else if (x >= 2.0f) cost += 1;
    else cost += 2;
    return std::max(cost, 1) + 3 * m_endorsementsBought;
}

void classPlayer::EmptyCache()
{
    RecursiveLockGuard guard(&m_lock);
    m_valueCache.clear();
}

size_t classPlayer::GetCachedValueCount()
{
    RecursiveLockGuard guard(&m_lock);
    return m_valueCache.size();
}

// Only the sign of the party's position matters here: the result is 10, -10 or 0, whatever the
// size or importance.
float classPlayer::PartyDefaultFor(const char* upperName) const
{
    const CIssue* issue = LookUpIssue(upperName);
    if (!issue) return 0.0f;
    const int16_t pos = issue->GetDefaultPosition(m_party);
    return pos > 0 ? 10.0f : (pos < 0 ? -10.0f : 0.0f);
}

// The caller must hold m_lock. The result is a copy with the party default added to element 0, so
// reading leaves the table unchanged; an unknown name starts from zeros.
classPlayer::StanceRecord classPlayer::ReadStanceRecordLocked(const std::string& upperName)
{
    StanceRecord r{};
    auto it = m_stances.find(upperName);
    if (it != m_stances.end()) r = it->second;
    r[0] = std::clamp(r[0] + PartyDefaultFor(upperName.c_str()), -300.0f, 300.0f);
    return r;
}

classPlayer::StanceRecord classPlayer::ReadStanceRecord(const char* name)
{
    RecursiveLockGuard guard(&m_lock);
    return ReadStanceRecordLocked(UpperName(name));
}

// GetModifier adds an entry for a known issue that has none, so a mere read can turn this answer
// from false to true.
bool classPlayer::HasStanceRecord(const char* name)
{
    RecursiveLockGuard guard(&m_lock);
    return m_stances.count(UpperName(name)) != 0;
}

// Element 0 of a record is the national value and element 1 + index that of a state. An index
// outside 0..99, usually -1, reads the national value alone; otherwise both are summed, so 6
// nationally and -2 in the state give 4.
float classPlayer::GetModifier(const char* name, int32_t index)
{
    if (!name) return 0.0f;
    char key[160];
    std::snprintf(key, sizeof key, "%s%ld", name, static_cast<long>(index));
    RecursiveLockGuard guard(&m_lock);
    auto cached = m_valueCache.find(key);
    if (cached != m_valueCache.end()) return cached->second;

    const std::string upper = UpperName(name);
    const CIssue* issue = LookUpIssue(upper.c_str());
    auto it = m_stances.find(upper);
    float v;
    if (it == m_stances.end()) {
        // An unknown name is neither stored nor cached, so it is looked up afresh on each call.
        if (!issue) return 0.0f;
        v = std::clamp<float>(issue->GetDefaultPosition(m_party), -10.0f, 10.0f) *
            static_cast<float>(issue->GetDefaultImportance(m_party));
        StanceRecord r{};
        r[0] = v;
        m_stances.emplace(upper, r);
    } else {
        const StanceRecord& r = it->second;
        v = r[0];
        // The unsigned cast turns -1 into a huge number, so one comparison rejects negative and
        // too large indexes alike.
        if (static_cast<uint32_t>(index) < 100u) v += r[1 + index];
        // A sum of exactly zero counts as having no stance, and a known issue then falls back to
        // the party's position times its importance, capped at 10.
        if (v == 0.0f && issue) {
            v = std::clamp<float>(issue->GetDefaultPosition(m_party), -10.0f, 10.0f) *
                static_cast<float>(std::min<int32_t>(issue->GetDefaultImportance(m_party), 10));
        }
        v = std::clamp(v, -300.0f, 300.0f);
    }
    m_valueCache[key] = v;
    return v;
}

// Changes one state's value when the index names an existing state below 100, and the national
// value otherwise. The stored element is held within -100..100 after the change.
void classPlayer::AddModifier(const char* name, int32_t index, float delta)
{
    if (!name) return;
    const std::string upper = UpperName(name);
    classWorld* w = GetWorld();
    classState* state = nullptr;
    {
        RecursiveLockGuard guard(&m_lock);
        auto it = m_stances.find(upper);
        if (it == m_stances.end()) it = m_stances.emplace(upper, ReadStanceRecordLocked(upper)).first;
        StanceRecord& r = it->second;
        const int32_t states = w ? w->GetStateCount() : 0;
        if (index >= 0 && index < states && index < 100) {
            r[1 + index] = std::clamp(r[1 + index] + delta, -100.0f, 100.0f);
            state = w->GetClassState(index);
        } else {
            r[0] = std::clamp(r[0] + delta, -100.0f, 100.0f);
        }
        // The whole cache goes, because a national change alters the cached sum of each state.
        m_valueCache.clear();
    }
    // The lock is already released when the state or the world is told to refresh.
    if (state) {
        state->DiscardTopIssues(m_party);
        state->SetDirty();
    } else if (w) {
        // A national value counts in every state.
        w->MarkVotesDirty();
    }
}

// Unlike GetModifier this bypasses the cache and adds the signed party default of 10 through
// ReadStanceRecordLocked. Credibility never comes out below zero.
float classPlayer::GetTraitValue(const char* name, int32_t index)
{
    const std::string upper = UpperName(name);
    RecursiveLockGuard guard(&m_lock);
    const StanceRecord r = ReadStanceRecordLocked(upper);
    float v = r[0];
    if (index >= 0 && index < 100) v += r[1 + index];
    if (upper == "_CREDIBILITY" && v < 0.0f) v = 0.0f;
    return v;
}

void classPlayer::SetStanceRecord(const char* name, const StanceRecord& values)
{
    {
        RecursiveLockGuard guard(&m_lock);
        m_stances[UpperName(name)] = values;
        m_valueCache.clear();
    }
    if (classWorld* w = GetWorld()) w->MarkVotesDirty();
}

// The modifier is a fraction on top of 1, national and state parts summed, and the product is
// truncated toward zero: 3 at 0.25 gives 3.75, so 3.
int32_t classPlayer::GetScaledStaminaCost(int32_t amount, int32_t state)
{
    const float m = GetModifier("__STAMINACOSTSCALE", state);
    return SaturatingCast<int32_t>(std::trunc(static_cast<float>(amount) * (1.0f + m)));
}

// Gives this side the same awareness change in each state the world holds, skipping null entries;
// without a world nothing happens.
void classPlayer::ChangePresenceEverywhere(float amount)
{
    classWorld* w = GetWorld();
    if (!w) return;
    for (int32_t i = 0; i < w->GetStateCount(); ++i)
        if (classState* s = w->GetClassState(i)) s->AddAwareness(amount, m_side);
}
