// The campaign half of a state: awareness, issue shifts, top issues, polls and the winner.
#include "game/campaign/classState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "engine/foundation/MersenneTwister.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "platform/win32/Random.h"

namespace {

// Gives the one spelling under which issue shifts are stored and looked up, so issue names match
// in any case. A null name becomes the empty string.
std::string UpperName(const char* name)
{
    std::string s = name ? name : "";
    // toupper is undefined for negative values, so a char above 127 has to pass through unsigned
    // char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

float Clamp300(float v) { return std::clamp(v, -300.0f, 300.0f); }

}  // namespace

classState::classState()
{
    ResetSideBlocks();
    DrawLean();
}

// rand() % 7 gives 0..6, so the lean is a whole number from -3 to 3.
void classState::DrawLean() { m_lean = static_cast<float>(rand() % 7 - 3); }

void classState::ResetSideBlocks()
{
    for (SideBlock& b : m_sides) {
        b = SideBlock();
        // Takes 20 draws for side 0 and then 20 for side 1 from the global generator. Changing
        // their number or order changes what every later user of that generator draws.
        for (float& x : b.extra) x = 3.0f + static_cast<float>(GlobalMersenneTwister().RandomBelow(4));
    }
    if (classWorld* w = GetWorld()) w->MarkVotesDirty();
}

int32_t classState::GetStructureType(int32_t side) const { return m_sides[side & 1].structureType; }

int32_t classState::GetStructureLevel(int32_t side) const
{
    switch (GetStructureType(side)) {
    case 1: case 4: case 7: return 1;
    case 2: case 5: case 8: return 2;
    case 3: case 6: case 9: return 3;
    default: return 0;
    }
}

// Each line of three types owns six icons: three for owner flag 1, then three for any other flag.
// Type 5 gives 16 + 1 = 17 with flag 1 and 20 otherwise; a type outside 1..9 gives 88.
int32_t classState::GetStructureIconType(int32_t t, int32_t ownerFlag)
{
    int32_t base;
    if (t >= 1 && t <= 3) base = 10 + (t - 1);
    else if (t >= 4 && t <= 6) base = 16 + (t - 4);
    else if (t >= 7 && t <= 9) base = 22 + (t - 7);
    else return 88;
    return ownerFlag == 1 ? base : base + 3;
}

float classState::GetPlayerStateValue(int32_t side) const { return m_sides[side & 1].awareness; }

void classState::SetAwareness(float value, int32_t side)
{
    if (value < 0.0f) return;
    m_sides[side & 1].awareness = value;
    if (classWorld* w = GetWorld()) w->MarkVotesDirty();
}

void classState::AddAwareness(float amount, int32_t side)
{
    classWorld* w = GetWorld();
    if (!w) return;
    if (classPlayer* p = w->GetPlayer(side)) {
        const float s = p->GetModifier("__AWARENESSSCALE", m_stateIndex);
        float& a = m_sides[side & 1].awareness;
        // From 10, an amount of 4 at a scale of 0.5 gives 10 + 4 x 1.5 = 16. The floor also lifts
        // a side still at its starting 0: adding 2 there gives 5, not 2.
        a = std::clamp(a + amount * (1.0f + s), 5.0f, 100.0f);
        DiscardTopIssues(p->GetParty());
    }
    SetDirty();
}

int32_t classState::GetFundRaisersHeld(int32_t side) const { return m_sides[side & 1].fundRaisers; }

void classState::AddFundRaisersHeld(int32_t side, int32_t n) { m_sides[side & 1].fundRaisers += n; }

void classState::SetVoteMultiplier(int32_t side, float value)
{
    m_voteMultiplier[side & 1] = value;
    SetDirty();
}

std::array<float, 15>& classState::ShiftsOf(const char* issue)
{
    // The first shift of an issue creates its record with all 15 values at zero, so callers can
    // add to it straight away. Read-only lookups go through GetIssueShifts, which never creates
    // one.
    auto it = m_issueShifts.try_emplace(UpperName(issue)).first;
    return it->second;
}

const std::array<float, 15>* classState::GetIssueShifts(const char* issue) const
{
    auto it = m_issueShifts.find(UpperName(issue));
    return it == m_issueShifts.end() ? nullptr : &it->second;
}

const std::array<float, 15>* classState::ShiftsOf(const CIssue* issue) const
{
    // Spares building an upper-case key for every issue while the state has no shifts at all.
    if (m_issueShifts.empty()) return nullptr;
    return GetIssueShifts(issue->GetName());
}

void classState::AddImportanceShift(const char* issue, int32_t party, float value)
{
    if (party < 0 || party > 2) return;
    // The 15 values are five groups of three parties, at index group x 3 + party. The adders below
    // use the same layout, and TriplesFor and GetStateStance read it back.
    ShiftsOf(issue)[0 * 3 + party] += value;
    DiscardTopIssues(party);
    SetDirty();
}

void classState::AddPositionShift(const char* issue, int32_t party, float value)
{
    if (party < 0 || party > 2) return;
    ShiftsOf(issue)[1 * 3 + party] += value;
    DiscardTopIssues(party);
    SetDirty();
}

void classState::AddImportanceRootShift(const char* issue, int32_t party, float value)
{
    if (party < 0 || party > 2) return;
    // The root damps large values: 16 adds 2 and 64 adds only 4. It is taken per call, so two
    // calls of 16 add 4 while a single call of 32 adds about 2.8.
    ShiftsOf(issue)[2 * 3 + party] += 0.5f * std::sqrt(std::fabs(value));
    DiscardTopIssues(party);
    SetDirty();
}

void classState::AddPositionRootShift(const char* issue, int32_t party, float value)
{
    if (party < 0 || party > 2) return;
    const float sign = value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
    // The root is taken of the magnitude and the sign put back afterwards, so -16 adds -2.
    ShiftsOf(issue)[3 * 3 + party] += 0.5f * std::sqrt(std::fabs(value)) * sign;
    DiscardTopIssues(party);
    SetDirty();
}

void classState::AddCommonShift(const char* issue, int32_t party, float value)
{
    if (party < 0 || party > 2) return;
    ShiftsOf(issue)[4 * 3 + party] += value;
    DiscardTopIssues(party);
    // Marks the votes of the whole world, where the other four adders mark only this state.
    if (classWorld* w = GetWorld()) w->MarkVotesDirty();
}

void classState::TriplesFor(const CIssue* issue, PartyTriple& out, bool position, bool withShifts) const
{
    const std::array<float, 15>* shifts = withShifts ? ShiftsOf(issue) : nullptr;
    for (int32_t p = 0; p < 3; ++p) {
        float v = position ? static_cast<float>(issue->GetStatePosition(m_stateIndex, p))
                           : static_cast<float>(issue->GetStateImportance(m_stateIndex, p));
        if (shifts) {
            const int g = position ? 1 : 0;
            // Importance sums groups 0, 2 and 4, position groups 1, 3 and 4; the common group
            // counts in both. For the position of party 1 these are indices 4, 10 and 13. Only the
            // sum is clamped, the stored shifts are not.
            v += (*shifts)[g * 3 + p] + (*shifts)[(g + 2) * 3 + p] + (*shifts)[12 + p];
        }
        out[p] = Clamp300(v);
    }
}

void classState::GetStateImportance(const CIssue* issue, PartyTriple& out, bool withShifts) const
{
    TriplesFor(issue, out, false, withShifts);
}

void classState::GetStatePosition(const CIssue* issue, PartyTriple& out, bool withShifts) const
{
    TriplesFor(issue, out, true, withShifts);
}

void classState::GetStateStance(const CIssue* issue, PartyTriple& out) const
{
    const std::array<float, 15>* s = ShiftsOf(issue);
    for (int32_t p = 0; p < 3; ++p) {
        float v = static_cast<float>(issue->GetStateImportance(m_stateIndex, p)) *
                  static_cast<float>(issue->GetStatePosition(m_stateIndex, p));
        // The shifts are multiplied pair by pair and added to the base product; they are not added
        // to importance and position first. Base 5 x -4, shifts 2 x 3, root shifts 1 x 2 and a
        // common 1 give -20 + 6 + 2 + 1 = -11.
        if (s) v += (*s)[p] * (*s)[3 + p] + (*s)[6 + p] * (*s)[9 + p] + (*s)[12 + p];
        out[p] = Clamp300(v);
    }
}

bool classState::GetStateImportance(const char* issue, PartyTriple& out, bool withShifts) const
{
    classWorld* w = GetWorld();
    const CIssue* i = w ? w->FindIssue(issue) : nullptr;
    if (!i) return false;
    GetStateImportance(i, out, withShifts);
    return true;
}

bool classState::GetStatePosition(const char* issue, PartyTriple& out, bool withShifts) const
{
    classWorld* w = GetWorld();
    const CIssue* i = w ? w->FindIssue(issue) : nullptr;
    if (!i) return false;
    GetStatePosition(i, out, withShifts);
    return true;
}

bool classState::GetStateStance(const char* issue, PartyTriple& out) const
{
    classWorld* w = GetWorld();
    const CIssue* i = w ? w->FindIssue(issue) : nullptr;
    if (!i) {
        // Unlike the importance and position lookups by name, this one clears the triple when the
        // issue is unknown.
        out.Clear();
        return false;
    }
    GetStateStance(i, out);
    return true;
}

namespace {

// The support of the Left and the Right side (party order), the lean moving voters from the
// Right side to the Left when positive.
PartyTriple PartySupport(classWorld& w, int32_t stateIndex, float lean, bool applyLean)
{
    const PartyTriple bySide(static_cast<float>(w.GetStateSupport(stateIndex, 0)),
                             static_cast<float>(w.GetStateSupport(stateIndex, 1)), 0.0f);
    // Support is kept by side but the lean works by party, so the order must be swapped before it
    // is applied.
    PartyTriple support = w.SwapSideAndPartyOrder(bySide);
    if (applyLean) {
        const float l = lean * 0.01f;
        // Each party's support is scaled by its own size, so the sum can change: a lean of 3 turns
        // 1000 and 2000 into 1030 and 1940.
        support[0] = support[0] + support[0] * l;
        support[1] = support[1] - support[1] * l;
    }
    return support;
}

}  // namespace

void classState::ComputePoll(PartyTriple& out, bool applyLean) const
{
    classWorld* w = GetWorld();
    const CState* state = w ? w->GetState(m_stateIndex) : nullptr;
    const uint32_t pop = state ? state->GetVotingPop() : 0;
    if (!w || pop == 0) {
        // Nobody votes here: the whole state is undecided.
        out = PartyTriple(0.0f, 0.0f, 100.0f);
        return;
    }
    const PartyTriple support = PartySupport(*w, m_stateIndex, m_lean, applyLean);
    float A = 100.0f * support[0] / static_cast<float>(pop);
    float B = 100.0f * support[1] / static_cast<float>(pop);
    float U = 100.0f - A - B;
    // Supports beyond the voting population leave a negative remainder, which both shares bear
    // equally: 70 and 50 give U = -20 and become 60, 40 and 0, again 100 in total.
    if (U < 0.0f) {
        A += U / 2.0f;
        B += U / 2.0f;
        U = 0.0f;
    }
    out = PartyTriple(A, B, U);
}

float classState::GetPollShare(int32_t index) const
{
    PartyTriple t;
    ComputePoll(t, true);
    return (index >= 0 && index < 3) ? t[index] : 0.0f;
}

float classState::GetMargin() const
{
    classWorld* w = GetWorld();
    if (!w) return 0.0f;
    const PartyTriple support = PartySupport(*w, m_stateIndex, m_lean, true);
    // Dividing by the supports rather than the population leaves undecided voters out: 1030
    // against 970 gives 60 / 2000 = 0.03.
    const float d = std::fabs(support[0]) + std::fabs(support[1]);
    return d == 0.0f ? 0.0f : (support[0] - support[1]) / d;
}

// Compares the plain supports by side, without the lean that the poll and the margin apply. A tie
// is drawn anew on each call, so a caller that needs one lasting result must keep it.
int32_t classState::DecideWinner() const
{
    classWorld* w = GetWorld();
    const int32_t s0 = w ? w->GetStateSupport(m_stateIndex, 0) : 0;
    const int32_t s1 = w ? w->GetStateSupport(m_stateIndex, 1) : 0;
    if (s1 < s0) return 0;
    if (s1 > s0) return 1;
    return rand() % 2;
}

void classState::DiscardTopIssues(int32_t party)
{
    classWorld* w = GetWorld();
    std::unique_lock<std::recursive_mutex> guard;
    // The lock is recursive, so a thread already holding the vote lock can come through here
    // again. Without a world there is no lock to take.
    if (w) guard = std::unique_lock<std::recursive_mutex>(w->GetVoteLock());
    if (party >= 0 && party < 3) {
        m_topIssues[party].clear();
        m_topIssuesBuilt[party] = false;
    }
    // List 3 ranks by the total of all three parties, so a change to any one of them makes it
    // stale too.
    m_topIssues[3].clear();
    m_topIssuesBuilt[3] = false;
    if (w && !w->IsOtherSide(party)) SetDirty();
    else m_dirty2 = 1;
}

int32_t classState::GetTopIssues(int32_t party, CIssue** out, int32_t capacity)
{
    if (party < 0 || party > 3 || !out || capacity <= 0) return 0;
    classWorld* w = GetWorld();
    CStateMap* map = w ? w->GetStateMap() : nullptr;
    if (!map) return 0;
    // Readers on other threads may build the cache at the same time.
    std::lock_guard<std::recursive_mutex> guard(w->GetVoteLock());
    // The flag, not an empty list, tells whether the ranking exists, so a map with nothing to rank
    // is not scanned again on every call.
    if (!m_topIssuesBuilt[party]) {
        std::vector<std::pair<float, CIssue*>> ranked;
        for (int32_t i = 0; i < map->GetIssueCount(); ++i) {
            CIssue* issue = map->GetIssueAt(i);
            if (!issue || issue->IsTrait()) continue;
            PartyTriple imp;
            GetStateImportance(issue, imp, true);
            ranked.emplace_back(party == 3 ? imp.GetAbsoluteTotal(true) : imp[party], issue);
        }
        // A stable sort keeps issues of equal importance in map order, so the ranking is
        // repeatable.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        m_topIssues[party].clear();
        for (auto& r : ranked) m_topIssues[party].push_back(r.second);
        m_topIssuesBuilt[party] = true;
    }
    // The cache holds the full ranking and capacity limits only the copy, so a later call with
    // more room is served from the same list.
    const int32_t n = std::min<int32_t>(capacity, static_cast<int32_t>(m_topIssues[party].size()));
    std::copy_n(m_topIssues[party].begin(), n, out);
    return n;
}
