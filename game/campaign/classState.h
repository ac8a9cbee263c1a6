// The campaign half of a state: the sides' awareness and structures, the campaign's shifts of
// the state's issues, its lean and the inputs of the vote model.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/campaign/PartyTriple.h"

class CIssue;
class SaveReader;
class SaveWriter;

// Threads: a state is changed on the main thread while it holds the world's write lock
// (classWorld::WorldWriteLock); the computer opponent reads it under the world's read lock. The
// dirty byte is atomic because a read of support (under the read lock) clears it inside the
// vote recomputation, which runs under the world's vote lock; the cached top-issue lists are
// built and discarded under that lock too.
class classState {
public:
    static constexpr int kSides = 2;
    static constexpr int kExtraValues = 20;

    struct SideBlock {
        int32_t structureType = 0;     // 0 none, 1-3 HQ, 4-6 consulting office, 7-9 outreach
        float awareness = 0.0f;        // 5..100 once changed
        float localStrength = 50.0f;
        int32_t fundRaisers = 0;       // fund-raisers held here by the side
        std::array<float, kExtraValues> extra{};   // [10..13] feed the minority bonus
    };

    classState();
    virtual ~classState() = default;

    int32_t GetStateIndex() const { return m_stateIndex; }
    void SetStateIndex(int32_t index) { m_stateIndex = index; }

    // Both side blocks back to their start values (3 + a seeded draw 0..3 for the 20 extra
    // values); marks the world's votes dirty.
    void ResetSideBlocks();
    const SideBlock& GetSideBlock(int32_t side) const { return m_sides[side & 1]; }

    // Saved games: a side block as its 24 values (value 3, the fund-raisers, last).
    void WriteSaveSideBlock(SaveWriter& out, int32_t side) const;
    static void WriteSaveSideBlock(SaveWriter& out, const SideBlock& block);
    static SideBlock ReadSaveSideBlock(SaveReader& in);
    void SetSideBlock(int32_t side, const SideBlock& block);

    // What a saved game keeps of the state beyond its side blocks, in the file's extras: the
    // lean, the side blocks' exact values (the blocks hold whole numbers), the vote multipliers,
    // the map notices already given and the campaign's issue shifts.
    struct SaveExtras {
        float lean = 0.0f;
        std::array<float, kSides> localStrength{};
        std::array<std::array<float, kExtraValues>, kSides> extra{};
        std::array<float, kSides> voteMultiplier{};
        uint32_t battlegroundSeen = 0, strongLeadSeen = 0;
        std::map<std::string, std::array<float, 15>> issueShifts;
    };
    void WriteSaveExtras(SaveWriter& out) const;
    // False when the record is damaged (a count beyond the bytes, a value that is no number).
    static bool ReadSaveExtras(SaveReader& in, SaveExtras& extras);
    // After the side blocks.
    void ApplySaveExtras(const SaveExtras& extras);
    // A new campaign starts without the shifts of the one before.
    void ClearIssueShifts();

    // Lean -3..3, drawn from rand(). The world draws every lean again right after the shared
    // seeding (classWorld::RedrawStateLeans), so both machines agree.
    float GetLean() const { return m_lean; }
    void SetLean(float lean) { m_lean = lean; }
    void DrawLean();

    // Structures (levels and icon types only; building is the structures' business).
    int32_t GetStructureType(int32_t side) const;
    int32_t GetStructureLevel(int32_t side) const;
    static int32_t GetStructureIconType(int32_t structureType, int32_t ownerFlag);

    // Awareness of a side. Set stores values >= 0 only; Add scales by 1 +
    // "__AWARENESSSCALE" of the side in this state and keeps the result within 5..100.
    float GetPlayerStateValue(int32_t side) const;
    void SetAwareness(float value, int32_t side);
    void AddAwareness(float amount, int32_t side);

    int32_t GetFundRaisersHeld(int32_t side) const;
    void AddFundRaisersHeld(int32_t side, int32_t n);

    float GetVoteMultiplier(int32_t side) const { return m_voteMultiplier[side & 1]; }
    void SetVoteMultiplier(int32_t side, float value);

    // Issue shifts of party 0..2 (groups: importance, position, importance root, position
    // root, common).
    void AddImportanceShift(const char* issue, int32_t party, float value);
    void AddPositionShift(const char* issue, int32_t party, float value);
    void AddImportanceRootShift(const char* issue, int32_t party, float value);
    void AddPositionRootShift(const char* issue, int32_t party, float value);
    void AddCommonShift(const char* issue, int32_t party, float value);
    // The 15 shift values of an issue (null when it has none here).
    const std::array<float, 15>* GetIssueShifts(const char* issue) const;

    // Per party, clamped to -300..300; false (triple untouched) when the issue does not exist.
    bool GetStateImportance(const char* issue, PartyTriple& out, bool withShifts) const;
    bool GetStatePosition(const char* issue, PartyTriple& out, bool withShifts) const;
    bool GetStateStance(const char* issue, PartyTriple& out) const;
    void GetStateImportance(const CIssue* issue, PartyTriple& out, bool withShifts) const;
    void GetStatePosition(const CIssue* issue, PartyTriple& out, bool withShifts) const;
    void GetStateStance(const CIssue* issue, PartyTriple& out) const;

    // The poll (Left side share, Right side share, undecided); a state without voters polls
    // (0, 0, 100).
    void ComputePoll(PartyTriple& out, bool applyLean) const;
    float GetPollShare(int32_t index) const;
    // (A - B) / (|A| + |B|) of the Left side's support A and the Right side's B after the lean
    // (the lean of ComputePoll): positive when the Left party leads; 0 when both are 0.
    float GetMargin() const;
    // The side with more support; a tie is drawn with rand() % 2.
    int32_t DecideWinner() const;

    // Up to capacity issues (never traits), highest state importance first for party 0..2,
    // or by the capped total of the three for party 3. Cached until the party's importance
    // changes.
    int32_t GetTopIssues(int32_t party, CIssue** out, int32_t capacity);
    void DiscardTopIssues(int32_t party);

    // Vote-model bookkeeping.
    bool IsDirty() const { return m_dirty.load(std::memory_order_relaxed) != 0; }
    void SetDirty() { m_dirty.store(1, std::memory_order_relaxed); }
    void ClearDirty() { m_dirty.store(0, std::memory_order_relaxed); }
    uint32_t GetSupportTotal(int32_t side) const { return m_supportTotal[side & 1]; }
    void SetSupportTotal(int32_t side, uint32_t value) { m_supportTotal[side & 1] = value; }

    uint32_t GetBattlegroundSeen() const { return m_battlegroundSeen; }
    void SetBattlegroundSeen(uint32_t v) { m_battlegroundSeen = v; }
    uint32_t GetStrongLeadSeen() const { return m_strongLeadSeen; }
    void SetStrongLeadSeen(uint32_t v) { m_strongLeadSeen = v; }

    // Structures: building, upgrading, removing, upkeep and the weekly pass.
    // Type 0 just clears what was built (true); false without a player for the side. Unless free,
    // charges the side 4 stamina and the definition's cost.
    bool BuildStructure(int32_t side, int32_t type, bool show, bool free);
    // Level 1 or 2 only: the next level of the same line; unless free, 4 stamina and the new
    // level's cost.
    bool UpgradeStructure(int32_t side, bool show, bool free);
    // The side gets back trunc(cost x 0.333); false when nothing stands here.
    bool RemoveStructure(int32_t side);
    // The weekly amount of the type's definition (-1: the type built by the side).
    int32_t GetStructureUpkeep(int32_t side, int32_t type) const;
    // The cost of the next level's definition; -1 at level 3.
    int32_t GetUpgradeCost(int32_t side) const;
    float GetLocalStrength(int32_t side) const { return m_sides[side & 1].localStrength; }
    // The weekly structure pass of both sides (income, strength, awareness here and next door).
    void ApplyWeeklyStructures();

private:
    std::array<float, 15>& ShiftsOf(const char* issue);
    const std::array<float, 15>* ShiftsOf(const CIssue* issue) const;
    void TriplesFor(const CIssue* issue, PartyTriple& out, bool position, bool withShifts) const;

    uint32_t m_supportTotal[kSides] = {0, 0};
    std::map<std::string, std::array<float, 15>> m_issueShifts;   // by upper-case issue name
    SideBlock m_sides[kSides];
    std::array<std::vector<CIssue*>, 4> m_topIssues;
    std::array<bool, 4> m_topIssuesBuilt{};
    std::atomic<uint8_t> m_dirty{1};
    uint8_t m_dirty2 = 1;
    float m_voteMultiplier[kSides] = {0.0f, 0.0f};
    float m_lean = 0.0f;
    int32_t m_stateIndex = -1;
    uint32_t m_battlegroundSeen = 0;
    uint32_t m_strongLeadSeen = 0;
};
