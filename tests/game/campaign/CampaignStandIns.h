// Test stand-ins for the map content the campaign reads (issues, states, the state map), with
// values set directly by the tests.
#pragma once

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"

// Serves fixed map content to the campaign code in place of loaded maps. The state map hands out
// issues, traits and states by their position in its lists, so the order of adding sets their
// numbers. It owns what is added: states through a reference count, issues and traits by plain
// deletion.
class TestIssue : public CIssue {
public:
    TestIssue(const char* name, bool trait, int32_t importance, int16_t position)
        : m_name(name), m_trait(trait)
    {
        m_importance.fill(importance);
        m_position.fill(position);
    }
    const char* GetName() const override { return m_name.c_str(); }
    bool IsTrait() const override { return m_trait; }
    // Looks for a second underscore: "__STAMINACOSTSCALE" passes, "_CHARISMA" does not.
    bool IsScaleModifier() const override { return m_trait && m_name.size() > 1 && m_name[1] == '_'; }
    int32_t GetDefaultImportance(int32_t p) const override { return (p >= 0 && p < 3) ? m_importance[p] : 0; }
    int16_t GetDefaultPosition(int32_t p) const override { return (p >= 0 && p < 3) ? m_position[p] : 0; }
    int16_t GetStateImportance(int32_t, int32_t p) const override
    {
        // Any p above 2 asks for all parties together: an importance of 8 each gives 24. A
        // negative p falls through and gives 0.
        if (p > 2) return static_cast<int16_t>(m_importance[0] + m_importance[1] + m_importance[2]);
        return static_cast<int16_t>(GetDefaultImportance(p));
    }
    int16_t GetStatePosition(int32_t, int32_t p) const override { return GetDefaultPosition(p); }
    void SetImportance(int32_t p, int32_t v) override
    {
        if (p >= 0 && p < 3) m_importance[p] = v;
    }
    // Writes no values; the count lets a test see that the call was made.
    void FillStateValues(int32_t, bool) override { ++fills; }
    // p must be 0 to 2, as it indexes the array directly.
    void SetPosition(int32_t p, int16_t v) { m_position[p] = v; }

    int fills = 0;

private:
    std::string m_name;
    bool m_trait;
    std::array<int32_t, 3> m_importance{};
    std::array<int16_t, 3> m_position{};
};

class TestState : public CState {
public:
    TestState(const char* name, uint32_t votingPop, float left, float right, float ind, uint32_t ev)
        : m_name(name), m_pop(votingPop), m_share{left, right, ind}, m_ev(ev) {}
    uint32_t GetElecVotes() const override { return m_ev; }
    uint32_t GetVotingPop() const override { return m_pop; }
    float GetPartyShare(int32_t p) const override { return (p >= 0 && p < 3) ? m_share[p] : 0.0f; }
    uint32_t GetPartyVoters(int32_t p) const override
    {
        ++voterReads;
        const uint32_t base = partyBase ? partyBase : m_pop;
        // Shares are percentages and the fraction is cut off: 50 percent of 33 gives 16.
        return static_cast<uint32_t>(static_cast<float>(base) * GetPartyShare(p) / 100.0f);
    }
    int32_t GetId() const override { return id; }
    const char* GetName() const override { return m_name.c_str(); }
    // The mask keeps the index inside the two flags, so 2 reads flag 0.
    bool GetAllegianceFlag(int32_t which) const override { return allegiance[which & 1]; }
    bool IsAdjacentTo(int32_t) const override { return false; }

    // AddState does not fill this in; a test that needs an id sets it.
    int32_t id = -1;
    bool allegiance[2] = {false, false};
    uint32_t partyBase = 0;                // when set, party voters come from this, not VotingPop
    // Mutable because the const GetPartyVoters counts its calls, atomic so that calls from several
    // threads are counted correctly.
    mutable std::atomic<int> voterReads{0};

private:
    std::string m_name;
    uint32_t m_pop;
    std::array<float, 3> m_share;
    uint32_t m_ev;
};

class TestStateMap : public CStateMap {
public:
    ~TestStateMap() override
    {
        for (TestState* s : states) s->Release();
        // Issues and traits must be heap objects, each added once, or they would be deleted twice.
        for (TestIssue* i : issues) delete i;
        for (TestIssue* t : traits) delete t;
    }
    const char* GetMapName() const override { return "TestMap"; }
    int32_t GetStateCount() const override { return static_cast<int32_t>(states.size()); }
    CState* GetState(int32_t i, bool addRef) const override
    {
        if (i < 0 || i >= GetStateCount()) return nullptr;
        // With addRef the caller owes a Release; without it the pointer is borrowed from the map.
        if (addRef) states[i]->AddRef();
        return states[i];
    }
    int32_t GetIssueCount() const override { return static_cast<int32_t>(issues.size()); }
    int32_t GetTraitCount() const override { return static_cast<int32_t>(traits.size()); }
    CIssue* GetIssueAt(int32_t i) const override { return (i >= 0 && i < GetIssueCount()) ? issues[i] : nullptr; }
    CIssue* GetTraitAt(int32_t i) const override { return (i >= 0 && i < GetTraitCount()) ? traits[i] : nullptr; }
    int32_t FindIssueIndex(const char* n) const override { return Find(issues, n); }
    int32_t FindTraitIndex(const char* n) const override { return Find(traits, n); }

    TestState* AddState(TestState* s)
    {
        // The map's own reference, given back in the destructor.
        s->AddRef();
        states.push_back(s);
        return s;
    }
    TestIssue* AddIssue(TestIssue* i) { issues.push_back(i); return i; }
    TestIssue* AddTrait(TestIssue* t) { traits.push_back(t); return t; }

    std::vector<TestState*> states;
    std::vector<TestIssue*> issues;
    std::vector<TestIssue*> traits;

private:
    static int32_t Find(const std::vector<TestIssue*>& v, const char* n)
    {
        // Ignores case and returns the first match; a null name matches nothing and gives -1.
        for (size_t i = 0; i < v.size(); ++i)
            if (n && strcasecmp(v[i]->GetName(), n) == 0) return static_cast<int32_t>(i);
        return -1;
    }
};
