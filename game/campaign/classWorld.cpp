// The campaign world: life cycle, lookups, the week clock, polls, election tallies and the
// singleton accessor. The vote model is in WorldVotes.cpp.
#include "game/campaign/classWorld.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/foundation/CTimeBlock.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/CandidateLooks.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "platform/win32/Random.h"

namespace {

// Owned here: InitializeWorld fills it, DeleteWorld empties it, and the lock classes below read it
// once when they are constructed. It is null outside that span.
classWorld* g_world = nullptr;

// One activist kind with an icon type for each side. Both sides share the configuration file and
// the tint slots, and -1 in tint means that slot is not coloured.
struct ActivistFigure {
    int32_t kind;
    int32_t iconType[2];
    const char* config;
    int32_t tint[2];
};

// One line per activist kind; the row index of a side is 2 x line + side.
constexpr ActivistFigure kFigures[18] = {
    {11, {4, 22}, "Agent_Cheerleader.candidatecfgxml", {5, 7}},
    {15, {5, 23}, "Agent_Consultant.candidatecfgxml", {4, -1}},
    {12, {6, 24}, "Agent_Definer.candidatecfgxml", {5, -1}},
    {14, {7, 25}, "Agent_Fixer.candidatecfgxml", {5, -1}},
    {5, {8, 26}, "Agent_Heckler.candidatecfgxml", {5, -1}},
    {1, {9, 27}, "Agent_HollywoodFriend.candidatecfgxml", {5, -1}},
    {9, {10, 28}, "Agent_JadedConsultant.candidatecfgxml", {5, -1}},
    {6, {11, 29}, "Agent_Kook.candidatecfgxml", {5, -1}},
    {8, {12, 30}, "Agent_MediaDarling.candidatecfgxml", {4, 7}},
    {7, {13, 31}, "Agent_MoneyMan.candidatecfgxml", {5, -1}},
    {13, {14, 32}, "Agent_MovieDirector.candidatecfgxml", {6, 7}},
    {23, {15, 33}, "Agent_Operative.candidatecfgxml", {5, -1}},
    {19, {16, 34}, "Agent_Intimidator.candidatecfgxml", {0, -1}},
    {0, {17, 35}, "Agent_ScandalMonger.candidatecfgxml", {5, -1}},
    {16, {18, 36}, "Agent_SmearMerchant.candidatecfgxml", {3, -1}},
    {17, {19, 37}, "Agent_SpinDoctor.candidatecfgxml", {5, -1}},
    {3, {20, 38}, "Agent_Storyteller.candidatecfgxml", {6, -1}},
    {18, {21, 39}, "Agent_WebMaster.candidatecfgxml", {5, -1}},
};

// Assembles the value byte by byte, so the result does not depend on the host's byte order or on
// alignment. The bytes 02 01 00 00 give 2 + 1 x 256 = 258.
uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The inverse of ReadLE32: byte i receives bits 8i to 8i+7, lowest byte first.
void WriteLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

classWorld* GetWorld() { return g_world; }

bool InitializeWorld()
{
    CTimeBlock timing("InitializeWorld:");
    // A second call keeps the existing world, so pointers obtained from GetWorld stay valid.
    if (g_world) return false;
    g_world = new classWorld();
    return true;
}

void DeleteWorld()
{
    classWorld* w = g_world;
    if (!w) return;
    // The global is cleared after the delete, so code reached from the destructor still gets this
    // world from GetWorld. No WorldReadLock or WorldWriteLock may be alive here, because its
    // destructor would unlock a mutex that is gone.
    delete w;
    g_world = nullptr;
}

// Remembers the world seen now, so the destructor unlocks the same mutex that was locked even if
// the global has changed since. Without a world the hold does nothing.
WorldReadLock::WorldReadLock() : m_world(g_world)
{
    if (m_world) m_world->GetWorldLock().lock_shared();
}

WorldReadLock::~WorldReadLock()
{
    if (m_world) m_world->GetWorldLock().unlock_shared();
}

// The exclusive counterpart of WorldReadLock. The mutex is not recursive, so a thread that already
// holds either kind of lock must not construct this one.
WorldWriteLock::WorldWriteLock() : m_world(g_world)
{
    if (m_world) m_world->GetWorldLock().lock();
}

WorldWriteLock::~WorldWriteLock()
{
    if (m_world) m_world->GetWorldLock().unlock();
}

classWorld::classWorld()
{
    // -1 marks a state without a recorded outcome; GetStateOutcome returns the same value for an
    // index out of range.
    m_stateOutcomes.fill(-1);
    ResetPollHistory();
}

classWorld::~classWorld()
{
    DebugMessage("Killing World");
    if (ICandidateLooks* looks = GetCandidateLooks()) looks->DropStage(false);
    // The campaign goes first, while the map and the scenario are still there; the vote table and
    // any map reference still held follow.
    ClearCampaign();
    // The last campaign's scenario (and the map it holds) goes with the world.
    ClearScenario();
    FreeStateVotes();
    if (m_stateMap) m_stateMap->Release();
    m_stateMap = nullptr;
    DebugMessage("Killing World: Completed");
}

void classWorld::MakeGameIdentifier()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // Only the part below one second is kept, 0 to 999, because the calendar fields already carry
    // the rest.
    const long ms = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[64];
    // %02ld sets a minimum width, not a fixed one: 7 ms prints as "07" and 123 ms as "123". The
    // identifier therefore has 16 or 17 digits, and code reading it must not assume one length.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%02ld", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    m_gameId = text;
    EchoDebugMessage("%s", text);
}

// ---- map -------------------------------------------------------------------------------

void classWorld::SetStateMap(CStateMap* map)
{
    // The new map gets its reference before the old one is released. In the opposite order,
    // setting the current map again could destroy it when the world holds the last reference.
    if (map) map->AddRef();
    if (m_stateMap) m_stateMap->Release();
    m_stateMap = map;
    m_mapName = map && map->GetMapName() ? map->GetMapName() : "";
    // Gives each state its position in the map, the same index that GetState, the outcomes and the
    // allegiance list use.
    for (int32_t i = 0; map && i < map->GetStateCount(); ++i) {
        if (CState* s = map->GetState(i)) s->SetStateIndex(i);
    }
    // These steps work on the map just stored, so they must follow the assignment. Votes are
    // marked dirty because any computed support belonged to the previous map.
    AllocateStateVotes();
    ComputeElectoralVoteStats();
    ResetPollHistory();
    MarkVotesDirty();
}

CStateMap* classWorld::GetStateMap(bool addRef) const
{
    // With addRef the caller receives a reference of its own and has to release it; without it the
    // pointer is borrowed from the world.
    if (m_stateMap && addRef) m_stateMap->AddRef();
    return m_stateMap;
}

int32_t classWorld::GetStateCount() const { return m_stateMap ? m_stateMap->GetStateCount() : 0; }

CState* classWorld::GetState(int32_t index) const
{
    // Null stands for no map as well as for a bad index, so loops over the states test each result
    // before using it.
    if (!m_stateMap || index < 0 || index >= m_stateMap->GetStateCount()) return nullptr;
    return m_stateMap->GetState(index);
}

classState* classWorld::GetClassState(int32_t index) const { return GetState(index); }

CState* classWorld::FindStateById(int32_t id) const
{
    // Searches by the content's identifier, which is separate from the map index. The first match
    // wins, and null means no state has it.
    for (int32_t i = 0; i < GetStateCount(); ++i) {
        CState* s = GetState(i);
        if (s && s->GetId() == id) return s;
    }
    return nullptr;
}

// ---- issues ----------------------------------------------------------------------------

CIssue* classWorld::FindIssue(const char* name) const
{
    if (!m_stateMap || !name) return nullptr;
    // Traits are searched before issues, so a name present in both lists resolves to the trait.
    const int32_t t = m_stateMap->FindTraitIndex(name);
    if (t >= 0) return m_stateMap->GetTraitAt(t);
    const int32_t i = m_stateMap->FindIssueIndex(name);
    return i >= 0 ? m_stateMap->GetIssueAt(i) : nullptr;
}

CIssue* classWorld::GetIssueByIndex(int32_t index) const
{
    if (!m_stateMap || index < 0) return nullptr;
    const int32_t issues = m_stateMap->GetIssueCount();
    if (index < issues) return m_stateMap->GetIssueAt(index);
    // Traits continue the numbering where the issues end. With 10 issues and 4 traits, index 9 is
    // the last issue, 10 is trait 0 and 13 is trait 3.
    return m_stateMap->GetTraitAt(index - issues);
}

int32_t classWorld::GetIssueCount() const
{
    return m_stateMap ? m_stateMap->GetIssueCount() + m_stateMap->GetTraitCount() : 0;
}

CIssue* classWorld::GetRandomIssue() const
{
    const int32_t n = GetIssueCount();
    if (n <= 0) return nullptr;
    // Draws from rand(), not from the Mersenne Twister used below. Each call advances that
    // sequence, so an extra call changes what later rand() users such as RedrawStateLeans receive.
    return GetIssueByIndex(rand() % n);
}

void classWorld::RandomizeIssueImportance()
{
    for (int32_t i = 0; i < GetIssueCount(); ++i) {
        CIssue* issue = GetIssueByIndex(i);
        if (!issue) continue;
        // Draws one importance of 1 to 10 per party, issue by issue. The order of the loops
        // decides which draw lands where, so changing it gives other values for the same seed.
        for (int32_t p = 0; p < 3; ++p)
            issue->SetImportance(p, 1 + static_cast<int32_t>(GlobalMersenneTwister().RandomBelow(10)));
        // Has to follow the three draws, since the state values are refilled from the new
        // importances.
        issue->FillStateValues(kMaxStates, true);
    }
    MarkVotesDirty();
}

// ---- players ---------------------------------------------------------------------------

classPlayer* classWorld::CreatePlayer(int32_t side, int32_t controller)
{
    if (side < 0 || side > 1) return nullptr;
    // Any earlier player of this side is destroyed, so pointers to it become invalid. The votes
    // are marked dirty below because support depends on who is running.
    delete m_players[side];
    m_players[side] = new classPlayer(controller);
    m_players[side]->SetSide(side);
    MarkVotesDirty();
    return m_players[side];
}

classPlayer* classWorld::CreatePlayer(int32_t side, const classCandidateFromFile* candidate,
                                      CCandidateConfig* candidateConfig, const classCandidateFromFile* runningMate,
                                      CCandidateConfig* runningMateConfig, int32_t controller)
{
    if (side < 0 || side > 1) return nullptr;
    // Replaces the side's player just as the shorter overload does, but builds the new one from
    // candidate and running-mate data.
    delete m_players[side];
    m_players[side] = new classPlayer(candidate, candidateConfig, runningMate, runningMateConfig, controller);
    m_players[side]->SetSide(side);
    MarkVotesDirty();
    return m_players[side];
}

void classWorld::DeletePlayer(int32_t side)
{
    if (side < 0 || side > 1) return;
    delete m_players[side];
    // Cleared so that GetPlayer reports an empty side and a second deletion does nothing.
    m_players[side] = nullptr;
    MarkVotesDirty();
}

classPlayer* classWorld::GetPlayer(int32_t side) const
{
    return (side == 0 || side == 1) ? m_players[side] : nullptr;
}

classCandidate* classWorld::GetPlayerCandidate(int32_t side) const
{
    classPlayer* p = GetPlayer(side);
    return p ? p->GetCandidate() : nullptr;
}

classCandidate* classWorld::GetActiveCandidate() const { return GetPlayerCandidate(static_cast<int32_t>(m_activePlayer)); }

classCandidate* classWorld::GetInactiveCandidate() const
{
    // SetActivePlayer masks its value to 0 or 1, so subtracting from 1 yields the opposite side.
    return GetPlayerCandidate(1 - static_cast<int32_t>(m_activePlayer));
}

classPlayer* classWorld::FindPlayerOfCandidate(const classCandidate* candidate) const
{
    // Compares addresses, not contents: a copy of a candidate is not found, and neither is a
    // running mate. A null candidate matches nobody.
    for (classPlayer* p : m_players)
        if (p && candidate && p->GetCandidate() == candidate) return p;
    return nullptr;
}

classPlayer* classWorld::FindPlayerByParty(int32_t party, int32_t* sideOut) const
{
    // Side 0 is tested first and wins if both players have the same party. The side reported for
    // no match, 2, is not a valid player index.
    for (int32_t s = 0; s < 2; ++s) {
        if (m_players[s] && m_players[s]->GetParty() == party) {
            if (sideOut) *sideOut = s;
            return m_players[s];
        }
    }
    if (sideOut) *sideOut = 2;
    return nullptr;
}

classCandidate* classWorld::FindPlayerCandidateBySide(int32_t party) const
{
    // The argument is compared with the players' parties, not with their side numbers.
    classPlayer* p = FindPlayerByParty(party, nullptr);
    return p ? p->GetCandidate() : nullptr;
}

bool classWorld::IsOtherSide(int32_t party) const
{
    // Without player 0 the comparison value is -1, so every party number from 0 up counts as the
    // other side.
    const int32_t p0 = m_players[0] ? m_players[0]->GetParty() : -1;
    return party != p0;
}

bool classWorld::PlayerOneLeadsElection() const
{
    const int32_t a = m_players[0] ? m_players[0]->GetElectoralVotesWon() : 0;
    const int32_t b = m_players[1] ? m_players[1]->GetElectoralVotesWon() : 0;
    // Asks about the player at index 1, and a tie is not a lead: 268 against 270 gives true, 269
    // against 269 gives false. A missing player counts as 0 votes.
    return b > a;
}

// ---- map objects and activists -------------------------------------------------------------

int32_t classWorld::GetMapObjectGraphicKind(int32_t type) const
{
    if (type > 67 || type < 0) return -1;
    // Types 0 and 1 stand for the two players, so their answer follows the player's current party.
    // The other types have a fixed answer: 1 for those listed below or in 22 to 39, otherwise 0.
    if (type == 0 || type == 1) {
        classPlayer* p = m_players[type];
        return (p && p->GetCandidate()) ? p->GetParty() : -1;
    }
    static constexpr int32_t kSecondSide[] = {3, 41, 45, 46, 47, 51, 52, 53, 57, 58, 59, 63, 64, 65, 67};
    // This range is exactly the second icon column of kFigures; the two have to change together.
    // Icon 7 therefore gives 0 and its counterpart 25 gives 1.
    if (type >= 22 && type <= 39) return 1;
    for (int32_t t : kSecondSide)
        if (t == type) return 1;
    return 0;
}

int32_t classWorld::GetActivistIconType(int32_t kind, int32_t side)
{
    // Any side other than 0 takes the second column. Kind 14 gives icon 7 for side 0 and 25 for
    // side 1; an unknown kind gives -1.
    for (const ActivistFigure& f : kFigures)
        if (f.kind == kind) return f.iconType[side == 0 ? 0 : 1];
    return -1;
}

int32_t classWorld::FindActivistRowByIconType(int32_t iconType)
{
    for (int32_t row = 0; row < 36; ++row)
        if (kFigures[row / 2].iconType[row % 2] == iconType) return row;
    return -1;
}

const char* classWorld::GetActivistConfigFile(int32_t row)
{
    return (row >= 0 && row < 36) ? kFigures[row / 2].config : nullptr;
}

void classWorld::GetActivistTintSlots(int32_t row, int32_t& first, int32_t& second)
{
    // Both outputs are set before the range check, so the caller gets -1 and not leftover values
    // for a bad row.
    first = second = -1;
    if (row < 0 || row >= 36) return;
    first = kFigures[row / 2].tint[0];
    second = kFigures[row / 2].tint[1];
}

int32_t TypeToActivistIndex(int32_t type) { return (type >= 15 && type <= 22) ? type - 14 : 0; }

// ---- operatives and forum slots ------------------------------------------------------------

classWorld::OperativeRecord* classWorld::AddOperative(int32_t side, int32_t state, bool neighbour)
{
    // The state must exist on the current map, so operatives can be added only after a map is set.
    if ((side != 0 && side != 1) || state < 0 || state >= GetStateCount()) return nullptr;
    // The start state and the current state begin equal. The world owns the record until
    // RemoveOperative or ClearCampaign deletes it.
    auto* r = new OperativeRecord{state, side, state, static_cast<uint8_t>(neighbour ? 1 : 0)};
    m_operatives.push_back(r);
    return r;
}

uint32_t classWorld::MakeOperativeKey(int32_t side, uint8_t flag, int32_t startState)
{
    // Packs the side from bit 16, the flag from bit 8 and the low eight bits of the start state:
    // side 1, flag 1, state 5 gives 0x10105. The current state is left out, so the key still fits
    // after the operative moves.
    return static_cast<uint32_t>(side) << 16 | static_cast<uint32_t>(flag) << 8 |
           (static_cast<uint32_t>(startState) & 0xFFu);
}

classWorld::OperativeRecord* classWorld::FindRunningMateRecord(uint32_t key) const
{
    // Returns the earliest record with this key; two operatives of equal side, flag and start
    // state cannot be told apart by it.
    for (OperativeRecord* r : m_operatives)
        if (MakeOperativeKey(r->side, r->neighbourFlag, r->startState) == key) return r;
    return nullptr;
}

bool classWorld::RemoveOperative(uint32_t key)
{
    for (auto it = m_operatives.begin(); it != m_operatives.end(); ++it) {
        if (MakeOperativeKey((*it)->side, (*it)->neighbourFlag, (*it)->startState) != key) continue;
        // Pointers handed out for this record become invalid here. The method returns right after
        // the erase, which invalidates the iterator, so only the first of several equal keys is
        // removed.
        delete *it;
        m_operatives.erase(it);
        return true;
    }
    return false;
}

int32_t classWorld::AddForumSlot(const char* forumName, const char* secondText, int32_t owner)
{
    // Null texts are stored as empty strings. The returned index remains usable until
    // ClearCampaign, while a pointer from GetForumSlot may be invalidated when another slot is
    // added.
    m_forumSlots.push_back(ForumSlot{forumName ? forumName : "", secondText ? secondText : "", owner});
    return static_cast<int32_t>(m_forumSlots.size()) - 1;
}

classWorld::ForumSlot* classWorld::GetForumSlot(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_forumSlots.size()) return nullptr;
    return &m_forumSlots[static_cast<size_t>(index)];
}

// ---- world set-up record -------------------------------------------------------------------

uint32_t classWorld::GetSetupValue(size_t offset) const
{
    // All four bytes must lie inside the record, so 2020 is the last readable offset of 2024.
    // Beyond it the result is 0, which a caller cannot tell from a stored 0.
    return offset + 4 <= kWorldSetupSize ? ReadLE32(m_worldSetup.data() + offset) : 0;
}

void classWorld::SetSetupValue(size_t offset, uint32_t value)
{
    if (offset + 4 <= kWorldSetupSize) WriteLE32(m_worldSetup.data() + offset, value);
}

float classWorld::GetStartingFundsFactor() const
{
    switch (GetSetupValue(4)) {
    case 0: return 0.5f;
    case 2: return 1.5f;
    case 3: return 2.0f;
    // Option 1 and any unlisted value leave the funds unscaled.
    default: return 1.0f;
    }
}

uint32_t CampaignLengthToLastWeek(uint32_t option)
{
    switch (option) {
    case 0: return 21;
    case 2: return 81;
    case 3: return 121;
    default: return 41;
    }
}

uint32_t ScaleCampaignWeek(uint32_t week)
{
    classWorld* w = GetWorld();
    if (!w) return 0;
    // Divides as double, since integer division would give 0 for every week below 41. The 0.5
    // below rounds to the nearest week: week 10 in an 81-week campaign is 19.76 and becomes 20.
    const float ratio = static_cast<float>(week / 41.0);
    return static_cast<uint32_t>(ratio * static_cast<float>(w->GetLastWeek()) + 0.5f);
}

int32_t RatingBucket(float rating)
{
    // The cast drops the fraction toward zero before any limit is tested, so 89.9 counts as 89
    // (bucket 2) and -29.9 as -29 (bucket 4).
    const int32_t r = static_cast<int32_t>(rating);
    if (r >= 90) return 1;
    if (r > 60) return 2;
    if (r > 30) return 3;
    if (r >= -29) return 4;
    // The lowest range is tested before the wider one, which would otherwise swallow it. The
    // results are 7 up to -80, 6 for -79 to -60 and 5 for -59 to -30.
    if (r < -79) return 7;
    if (r < -59) return 6;
    return 5;
}

// ---- polls ---------------------------------------------------------------------------------

void classWorld::ResetPollHistory() { m_pollHistory.assign(kPollWeeks, PartyTriple(0.0f, 0.0f, 100.0f)); }

int32_t classWorld::GetLeftPartySide() const
{
    const classPlayer* first = GetPlayer(0);
    // Party 0 is Left. With no player 0 the answer is 0, so side order and party order coincide.
    return (first && first->GetParty() != 0) ? 1 : 0;
}

PartyTriple classWorld::SwapSideAndPartyOrder(const PartyTriple& triple) const
{
    if (GetLeftPartySide() == 0) return triple;
    // When player 0 is not Left, (40, 55, 5) becomes (55, 40, 5).
    return PartyTriple(triple[1], triple[0], triple[2]);
}

PartyTriple classWorld::GetPollHistory(int32_t week) const
{
    // The range check also covers the substituted current week; a week outside the history reads
    // as fully undecided.
    if (week == -1) week = static_cast<int32_t>(m_currentWeek);
    if (week < 0 || week >= kPollWeeks) return PartyTriple(0.0f, 0.0f, 100.0f);
    return m_pollHistory[static_cast<size_t>(week)];
}

void classWorld::SetPollHistory(int32_t week, const PartyTriple& poll)
{
    if (week >= 0 && week < kPollWeeks) m_pollHistory[static_cast<size_t>(week)] = poll;
}

PartyTriple classWorld::ComputeNationalPoll()
{
    // Averages the states' polls weighted by electoral votes. With (60, 40, 0) for 10 votes and
    // (40, 60, 0) for 30, the Left share is (600 + 1200) / 40 = 45. The result is returned but not
    // stored; SetPollHistory does that.
    PartyTriple sum;
    float total = 0.0f;
    for (int32_t i = 0; i < GetStateCount(); ++i) {
        CState* s = GetState(i);
        if (!s) continue;
        s->DiscardTopIssues(3);
        PartyTriple poll;
        s->ComputePoll(poll, true);
        const float ev = static_cast<float>(s->GetElecVotes());
        sum += poll * ev;
        total += ev;
    }
    // A map without electoral votes has no national poll: report everybody undecided.
    if (total == 0.0f) return PartyTriple(0.0f, 0.0f, 100.0f);
    return sum / total;
}

// Takes the active player's share from the current week's poll. History is kept by party, so after
// the undecided are folded in, the triple is turned into side order and indexed by the player's
// side. Without an active player share stays unset.
static bool ActiveShare(classWorld* w, float& share)
{
    classPlayer* active = w->GetPlayer(static_cast<int32_t>(w->GetActivePlayer()));
    if (!active) return false;
    PartyTriple poll = w->GetPollHistory(-1);
    poll.FoldUndecided();
    // Cut to a whole percent: 49.9 becomes 49, which is below 50 but not above 49.
    share = std::trunc(w->SwapSideAndPartyOrder(poll)[active->GetSide() == 1 ? 1 : 0]);
    return true;
}

bool classWorld::IsActiveShareBelow(int32_t share)
{
    float s;
    // The order matters: s has a value only when ActiveShare returned true. Without an active
    // player both this test and its counterpart are false.
    return ActiveShare(this, s) && s < static_cast<float>(share);
}

bool classWorld::IsActiveShareAbove(int32_t share)
{
    float s;
    return ActiveShare(this, s) && s > static_cast<float>(share);
}

// ---- election tallies and allegiance --------------------------------------------------------

void classWorld::ResetElectionTallies()
{
    m_stateOutcomes.fill(-1);
    m_totalElectoralVotes = 0;
    m_votingStates = 0;
    for (int32_t i = 0; i < GetStateCount(); ++i) {
        CState* s = GetState(i);
        const uint32_t ev = s ? s->GetElecVotes() : 0;
        m_totalElectoralVotes += ev;
        // A state without electoral votes is not counted as voting.
        if (ev > 0) ++m_votingStates;
    }
    m_decidedStates = 0;
    // Needs the finished total from the loop above; RecordStateOutcome then counts it down.
    m_undecidedElectoralVotes = m_totalElectoralVotes;
    for (classPlayer* p : m_players)
        if (p) p->SetElectoralVotesWon(0);
}

void classWorld::RecordStateOutcome(int32_t state, int32_t outcome)
{
    if (state < 0 || state >= kMaxStates) return;
    m_stateOutcomes[static_cast<size_t>(state)] = outcome;
    // Every call counts, even for a state already recorded, so the caller should report each state
    // once after ResetElectionTallies.
    ++m_decidedStates;
    CState* s = GetState(state);
    const uint32_t ev = s ? s->GetElecVotes() : 0;
    // Stops at 0, because an unsigned subtraction would wrap to a huge number if the votes left
    // were fewer than the state's.
    m_undecidedElectoralVotes = m_undecidedElectoralVotes >= ev ? m_undecidedElectoralVotes - ev : 0;
}

int32_t classWorld::GetStateOutcome(int32_t state) const
{
    return (state >= 0 && state < kMaxStates) ? m_stateOutcomes[static_cast<size_t>(state)] : -1;
}

void classWorld::ComputeElectoralVoteStats()
{
    const int32_t n = GetStateCount();
    // Without states the earlier figures stay as they were; this also avoids dividing by zero
    // below.
    if (n <= 0) return;
    uint32_t smallest = static_cast<uint32_t>(INT32_MAX), largest = 0;
    uint64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        CState* s = GetState(i);
        const uint32_t ev = s ? s->GetElecVotes() : 0;
        smallest = std::min(smallest, ev);
        largest = std::max(largest, ev);
        sum += ev;
    }
    m_smallestEV = smallest;
    m_largestEV = largest;
    // Whole-number division drops the fraction: votes of 3, 4 and 10 give 17 / 3 = 5. A null state
    // counts as 0 votes and lowers both the average and the smallest value.
    m_averageEV = static_cast<uint32_t>(sum / static_cast<uint64_t>(n));
}

void classWorld::AssignStateAllegiance()
{
    classPlayer* active = GetPlayer(static_cast<int32_t>(m_activePlayer));
    classPlayer* other = GetPlayer(1 - static_cast<int32_t>(m_activePlayer));
    // Without an opponent the previous allegiance list is kept unchanged.
    if (!other) return;
    const int32_t P = active ? active->GetParty() : -1;
    const int32_t O = other->GetParty();
    const bool random = GetSetupValue(24) || GetSetupValue(28) || GetSetupValue(32) || GetSetupValue(36);
    const int32_t n = GetStateCount();
    // Every state starts with the other player's party; the loop below then hands the active
    // player the states flagged for its side.
    m_allegiance.assign(static_cast<size_t>(std::max(n, 0)), O);
    // When any of the four set-up values is nonzero, the content's flags are not applied and all
    // states stay with the other player's party.
    if (random) return;
    for (int32_t i = 0; i < n; ++i) {
        CState* s = GetState(i);
        if (!s) continue;
        // Only party 0 uses flag 0. Any other value of P, including -1 for a missing active
        // player, takes the second branch.
        if (P == 0 && s->GetAllegianceFlag(0)) m_allegiance[static_cast<size_t>(i)] = 0;
        else if (P != 0 && s->GetAllegianceFlag(1)) m_allegiance[static_cast<size_t>(i)] = 1;
    }
}

int32_t classWorld::GetStateAllegiance(int32_t state) const
{
    return (state >= 0 && static_cast<size_t>(state) < m_allegiance.size()) ? m_allegiance[static_cast<size_t>(state)] : -1;
}

int32_t classWorld::ToggleStateAllegiance(int32_t state)
{
    if (state < 0 || static_cast<size_t>(state) >= m_allegiance.size()) return -1;
    int32_t& e = m_allegiance[static_cast<size_t>(state)];
    // Swaps 0 and 1 in the stored entry; the new value is returned.
    e = 1 - e;
    return e;
}

int32_t classWorld::GetAllegianceElectoralVotes(int32_t side) const
{
    classPlayer* p = GetPlayer(side);
    if (!p) return 0;
    int32_t sum = 0;
    for (size_t i = 0; i < m_allegiance.size(); ++i) {
        // The list holds parties, not sides, so the side is first turned into its player's party.
        if (m_allegiance[i] != p->GetParty()) continue;
        if (CState* s = GetState(static_cast<int32_t>(i))) sum += static_cast<int32_t>(s->GetElecVotes());
    }
    return sum;
}

// ---- campaign life cycle -------------------------------------------------------------------

void classWorld::ClearCampaign()
{
    // Ads and activists name their owners' sides: they go before the players.
    ClearActionObjects();
    DeletePlayer(0);
    DeletePlayer(1);
    // The list holds raw owning pointers, so the records must be deleted before it is cleared.
    for (OperativeRecord* r : m_operatives) delete r;
    m_operatives.clear();
    m_forumSlots.clear();
    ClearAssets();
    // The news window and the map's icons show the campaign that just went.
    if (ICampaignPresenter* presenter = GetCampaignPresenter()) presenter->ClearCampaignPresentation();
}

void classWorld::ResetCampaign()
{
    ClearCampaign();
    m_activePlayer = 0;
    // Runs after the players are gone, so no won votes are reset here. The total and the voting
    // states are counted anew from the map that is still set.
    ResetElectionTallies();
    m_decidedStates = 0;
    // Overrides what ResetElectionTallies just stored: the total keeps the map's sum, but the
    // undecided votes read 0 until the tallies are reset again.
    m_undecidedElectoralVotes = 0;
    m_electionRunning = 0;
    // DeletePlayer does not touch this raw pointer, so it is dropped here together with the
    // players.
    m_focusedCandidate = nullptr;
    m_actionMode = -1;
}
