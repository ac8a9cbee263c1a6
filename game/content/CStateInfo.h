// The demographic data of a state: identity, population, wealth, electoral votes, the 23
// demographic shares and the adjacent states.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"

// Demographic categories and their slots in the share table.
enum StateCategory : int32_t { kCatGender, kCatRace, kCatAge, kCatIncome, kCatParty, kCatView, kCatCount };

class CStateInfo : public CCoreRefCount {
public:
    static constexpr int32_t kShareSlots = 23;

    // The category's first slot, value count and value IDs.
    static int32_t CategoryFirstSlot(int32_t category);
    static int32_t CategoryCount(int32_t category);
    static const char* CategoryValueName(int32_t category, int32_t index);
    // The position of an ID in the category's list (letter case ignored), or -1.
    static int32_t CategoryIndexOf(int32_t category, const char* id);

    int32_t GetShare(int32_t category, int32_t index) const;
    void SetShare(int32_t category, int32_t index, int32_t value);

    void SetGender(int32_t i, int32_t v) { SetShare(kCatGender, i, v); }
    int32_t GetGender(int32_t i) const { return GetShare(kCatGender, i); }
    void SetRace(int32_t i, int32_t v) { SetShare(kCatRace, i, v); }
    int32_t GetRace(int32_t i) const { return GetShare(kCatRace, i); }
    void SetAge(int32_t i, int32_t v) { SetShare(kCatAge, i, v); }
    int32_t GetAge(int32_t i) const { return GetShare(kCatAge, i); }
    void SetIncome(int32_t i, int32_t v) { SetShare(kCatIncome, i, v); }
    int32_t GetIncome(int32_t i) const { return GetShare(kCatIncome, i); }
    void SetParty(int32_t i, int32_t v) { SetShare(kCatParty, i, v); }
    int32_t GetParty(int32_t i) const { return GetShare(kCatParty, i); }
    void SetView(int32_t i, int32_t v) { SetShare(kCatView, i, v); }
    int32_t GetView(int32_t i) const { return GetShare(kCatView, i); }

    void AddAdjacentState(int32_t uid) { adjacent.push_back(uid); }

    // The values a shaken-up map changes in place (population, wealth, electoral votes, shares),
    // as the content gave them: kept once the state is read, put back before a campaign takes
    // the map. Nothing is put back for a state whose values were never kept.
    void KeepAsRead();
    void RestoreAsRead();

    int32_t uid = -1;
    std::string name;
    std::string shortName;
    int32_t strategyDefaultLeft = 0;
    int32_t strategyDefaultRight = 0;
    uint32_t wealth = 0;
    uint32_t votingPop = 0;
    uint32_t elecVotes = 0;
    std::array<int32_t, kShareSlots> shares{};
    std::string imagePath;
    std::vector<int32_t> adjacent;

private:
    struct AsRead {
        uint32_t wealth = 0, votingPop = 0, elecVotes = 0;
        std::array<int32_t, kShareSlots> shares{};
    };
    std::optional<AsRead> m_asRead;
};
