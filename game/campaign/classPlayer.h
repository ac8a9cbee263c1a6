// One side of the campaign: its candidates, money, political capital, PR clout, counts and
// its table of stances and modifiers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/foundation/RecursiveLock.h"

class CCandidateConfig;
class SaveReader;
class SaveWriter;
class classCandidate;
class classCandidateFromFile;

// Units: funds are thousands of dollars. Stance records hold 101 floats: [0] national, [1 + s]
// state s. A read is clamped to -300..300, each stored value to -100..100.
//
// Threads: the stance table and the value cache are guarded by the player's own lock, so the
// computer opponent may read modifiers while the main thread changes stances. The counters
// (funds, capital, clout, stamina) are changed on the main thread only, under the world's write
// lock (WorldWriteLock): the opponent's own adjustments are handed to the main thread. Any other
// thread reads them under at least the world's read lock.
class classPlayer {
public:
    using StanceRecord = std::array<float, 101>;

    static constexpr int32_t kStructureTypes = 10;
    static constexpr int32_t kActivistKinds = 9;

    explicit classPlayer(int32_t controller = 0);
    // A side with its candidate and running mate in play; funds (thousands) are
    // trunc(Money x f) + trunc(running mate's Money x 0.5 x f), f the world's starting-funds
    // factor (0 without a world).
    classPlayer(const classCandidateFromFile* candidate, CCandidateConfig* candidateConfig,
                const classCandidateFromFile* runningMate, CCandidateConfig* runningMateConfig, int32_t controller);
    ~classPlayer();
    classPlayer(const classPlayer&) = delete;
    classPlayer& operator=(const classPlayer&) = delete;

    const std::string& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    int32_t GetSide() const { return m_side; }
    void SetSide(int32_t side);
    int32_t GetController() const { return m_controller; }
    void SetController(int32_t controller) { m_controller = controller; }
    int32_t GetParty() const { return m_party; }
    void SetParty(int32_t party);   // copied from the candidate; the saved-game reader sets it
    int32_t GetElectoralVotesWon() const { return m_electoralVotesWon; }
    void SetElectoralVotesWon(int32_t v) { m_electoralVotesWon = v; }
    void AddElectoralVotesWon(int32_t v) { m_electoralVotesWon += v; }

    classCandidate* GetCandidate() const { return m_candidate; }
    classCandidate* GetRunningMate() const { return m_runningMate; }
    // Replaces the candidate in play; the player's stances become the candidate's, each issue's
    // national value raised by the party default (position clamped to -10..10 x importance).
    void SetCandidate(const classCandidateFromFile* definition, CCandidateConfig* config);
    // Replaces the running mate; the side keeps the better national value of every trait.
    void SetRunningMate(const classCandidateFromFile* definition, CCandidateConfig* config);

    // Stamina of the candidate in play (0 and false without one).
    int32_t GetStamina() const;
    bool ChargeStamina(int32_t amount);
    bool HasStaminaFor(int32_t amount, int32_t state = -1);

    // Money and capital.
    int32_t GetFunds() const { return m_funds; }
    bool HasFunds(int32_t amount) const { return m_funds >= amount; }
    void AdjustFunds(int32_t delta);
    void SetFunds(int32_t funds) { m_funds = funds; }
    int32_t GetFundsRaised() const { return m_fundsRaised; }
    int32_t GetFundsSpent() const { return m_fundsSpent; }
    int32_t GetPoliticalCapital() const { return m_politicalCapital; }
    int32_t GetPoliticalCapitalSpent() const { return m_politicalCapitalSpent; }
    void AdjustPoliticalCapital(int32_t delta);
    int32_t GetPRClout() const { return m_prClout; }
    int32_t GetPRCloutSpent() const { return m_prCloutSpent; }
    void AdjustPRClout(int32_t delta);

    // Structures by type 0..9 (a type above 9 reads 0 and changes nothing).
    int32_t GetStructureCount(int32_t type) const;
    void AddStructureCount(int32_t type, int32_t delta, int32_t state);
    int32_t GetStructureCountInState(int32_t type, int32_t state) const;
    void ClearStructureCountInState(int32_t state);

    // Activists by kind 0..8.
    int32_t GetHireCount(int32_t kind) const;
    void CountHire(int32_t kind);
    int32_t GetActivistCost(int32_t kind) const;      // base + 4 x hired of the kind
    int32_t GetCheapestActivistCost() const;
    int32_t GetActivistsHiredThisWeek() const { return m_activistsHiredThisWeek; }
    void ResetActivistsHiredThisWeek() { m_activistsHiredThisWeek = 0; }

    // Endorsements.
    void CountEndorsement() { ++m_endorsementsBought; }
    int32_t GetEndorsementCount() const { return m_endorsementsBought; }
    // The PR-clout price of an endorsement of the given base cost.
    int32_t GetExperienceCost(int32_t baseCost);

    // Stances and modifiers (index -1 national, else a state index).
    float GetModifier(const char* name, int32_t index);
    void AddModifier(const char* name, int32_t index, float delta);
    float GetTraitValue(const char* name, int32_t index);
    void SetStanceRecord(const char* name, const StanceRecord& values);
    // The stored record of a name with the party default folded into [0] (-300..300).
    StanceRecord ReadStanceRecord(const char* name);
    bool HasStanceRecord(const char* name);
    size_t GetCachedValueCount();

    // Scaled stamina cost: trunc(amount x (1 + "__STAMINACOSTSCALE" of the state)).
    int32_t GetScaledStaminaCost(int32_t amount, int32_t state);

    // The end-of-game score pair reported to the online service.
    void SetFinalScore(int32_t first, int32_t second) { m_finalScore[0] = first; m_finalScore[1] = second; }
    int32_t GetFinalScore(int32_t i) const { return m_finalScore[i & 1]; }
    uint32_t GetSavedZero() const { return m_savedZero; }
    uint32_t GetStaminaAccumulator() const { return m_staminaAccumulator; }
    uint32_t GetCapitalAccumulator() const { return m_capitalAccumulator; }
    int32_t GetStructureUpkeepTotal() const { return m_structureUpkeepTotal; }
    int32_t GetAdUpkeepTotal() const { return m_adUpkeepTotal; }

    // Saved games: the player record, written and read under the player's lock. stateCount is
    // the number of rows of the per-state structure table.
    void WriteSaveRecord(SaveWriter& out, const std::string& mapName, int32_t stateCount);
    // Fills a new player; false when the record is damaged.
    bool ReadSaveRecord(SaveReader& in, const std::string& mapName);

    // World support: endorsements and issue replacement.
    // Raises the side's awareness in every state by amount x (1 + "__AWARENESSSCALE" there),
    // each kept within 5..100.
    void ChangePresenceEverywhere(float amount);
    // Empties the value cache (the map's issues were replaced).
    void ForgetCachedValues() { EmptyCache(); }

    // Campaign flow: the player's weekly update at a week change (stamina growth and reset,
    // political capital from rest and offices, PR clout, upkeep totals, the computer side's
    // income, the week's hire count).
    void ApplyWeeklyUpdate();

private:
    void EmptyCache();
    void ClearOwnedCandidates();
    float PartyDefaultFor(const char* upperName) const;   // +10, -10 or 0
    StanceRecord ReadStanceRecordLocked(const std::string& upperName);

    std::string m_name;
    int32_t m_side = 0;
    int32_t m_controller = 0;
    int32_t m_party = -1;
    int32_t m_electoralVotesWon = 0;
    int32_t m_structureUpkeepTotal = 0;
    int32_t m_adUpkeepTotal = 0;
    classCandidate* m_candidate = nullptr;      // owned (one reference)
    classCandidate* m_runningMate = nullptr;    // owned (one reference)
    std::map<std::string, StanceRecord> m_stances;   // by upper-case name
    int32_t m_politicalCapital = 0;
    int32_t m_politicalCapitalSpent = 0;
    int32_t m_prClout = 0;
    int32_t m_prCloutSpent = 0;
    int32_t m_funds = 0;
    int32_t m_fundsRaised = 0;
    int32_t m_fundsSpent = 0;
    std::array<int32_t, kStructureTypes> m_structureCounts{};
    std::map<int32_t, std::array<int32_t, kStructureTypes>> m_structureCountsByState;
    std::array<int32_t, kActivistKinds> m_activistsHired{};
    int32_t m_endorsementsBought = 0;
    int32_t m_activistsHiredThisWeek = 0;
    int32_t m_baseActivistCost = 5;
    uint32_t m_staminaAccumulator = 0;
    uint32_t m_capitalAccumulator = 0;
    uint32_t m_savedZero = 0;                   // travels only in the saved player record
    std::unordered_map<std::string, float> m_valueCache;
    RecursiveLock m_lock;                        // guards m_stances and m_valueCache
    int32_t m_finalScore[2] = {0, 0};
};
