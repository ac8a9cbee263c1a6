// A synthetic map of the size of the USA map for the flow's integration test and benchmarks: 51
// states with 538 electoral votes, each adjacent to the states before and after it, and eight
// issues.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"

// A campaign map and its issues are made up in code here, so a flow can run without content files.
// The map's constructor fills two vectors, and its getters answer from them alone. Issues belong
// to the map and are deleted with it, while states are reference counted and the map lets go of
// its own reference to each. An issue works out its figures at each call from one importance and
// one position, so they are the same in each state.
class SyntheticIssue : public CIssue {
public:
    SyntheticIssue(const char* name, int32_t importance, int16_t position) : m_name(name), m_imp(importance), m_pos(position) {}
    const char* GetName() const override { return m_name.c_str(); }
    bool IsTrait() const override { return false; }
    bool IsScaleModifier() const override { return false; }
    int32_t GetDefaultImportance(int32_t) const override { return m_imp; }
    // Mirrors the position for p equal to 1: an issue at -3 answers 3 there and -3 for other
    // values of p.
    int16_t GetDefaultPosition(int32_t p) const override { return static_cast<int16_t>(p == 1 ? -m_pos : m_pos); }
    // Values of p above 2 see three times the importance, so an importance of 9 gives 27 there.
    int16_t GetStateImportance(int32_t, int32_t p) const override { return static_cast<int16_t>(p > 2 ? 3 * m_imp : m_imp); }
    int16_t GetStatePosition(int32_t, int32_t p) const override { return GetDefaultPosition(p); }
    // The first argument is ignored: one write changes both the default and the state importance,
    // whatever state or p is asked for later.
    void SetImportance(int32_t, int32_t v) override { m_imp = v; }
    void FillStateValues(int32_t, bool) override {}

private:
    std::string m_name;
    int32_t m_imp;
    int16_t m_pos;
};

// 51 states with 538 electoral votes, each adjacent to the states before and after it.
class SyntheticUsaMap : public CStateMap {
public:
    SyntheticUsaMap()
    {
        const char* issues[] = {"TAXES", "ROADS", "HEALTH", "JOBS", "SCHOOLS", "DEFENCE", "ENERGY", "FARMS"};
        // Importance runs from 2 to 9 and position from -3 to 4: TAXES gets 2 and -3, JOBS gets 5
        // and 0.
        for (int i = 0; i < 8; ++i) m_issues.push_back(new SyntheticIssue(issues[i], 2 + i, static_cast<int16_t>(i - 3)));
        for (int s = 0; s < 51; ++s) {
            auto* info = new CStateInfo();
            info->uid = s + 1;
            char name[16];
            std::snprintf(name, sizeof name, "State%d", s);
            info->name = name;
            info->shortName = name + 4;   // "e12": short and distinct
            info->elecVotes = s < 26 ? 13 : 8;           // 26 x 13 + 25 x 8 = 538
            info->votingPop = 100000 + 5000 * static_cast<uint32_t>(s);
            // The three shares add up to 100 in each state: s = 7 gives 42, 38 and 20.
            info->SetParty(0, 35 + s % 10);
            info->SetParty(1, 45 - s % 10);
            info->SetParty(2, 20);
            // Neighbours are named by uid, which is one more than the index. State index 12 has
            // uid 13 and lists 12 and 14; the first and last states have one neighbour each.
            if (s > 0) info->adjacent.push_back(s);
            if (s < 50) info->adjacent.push_back(s + 2);
            auto* state = new CState();
            // This is the map's own reference, given back in the destructor.
            state->AddRef();
            info->AddRef();   // the state takes this reference over
            state->SetStateInfo(info);
            m_states.push_back(state);
        }
    }
    ~SyntheticUsaMap() override
    {
        for (CState* s : m_states) s->Release();
        for (SyntheticIssue* i : m_issues) delete i;
    }
    const char* GetMapName() const override { return "SyntheticUsa"; }
    int32_t GetStateCount() const override { return static_cast<int32_t>(m_states.size()); }
    // A caller that passes addRef as true owes a Release; an index out of range gives null and
    // takes no reference.
    CState* GetState(int32_t i, bool addRef) const override
    {
        if (i < 0 || i >= GetStateCount()) return nullptr;
        if (addRef) m_states[i]->AddRef();
        return m_states[i];
    }
    int32_t GetIssueCount() const override { return static_cast<int32_t>(m_issues.size()); }
    int32_t GetTraitCount() const override { return 0; }
    CIssue* GetIssueAt(int32_t i) const override { return (i >= 0 && i < GetIssueCount()) ? m_issues[i] : nullptr; }
    CIssue* GetTraitAt(int32_t) const override { return nullptr; }
    int32_t FindIssueIndex(const char* n) const override
    {
        // The index found here fits GetIssueAt. The match is case-sensitive, and a null name
        // matches nothing and ends in -1.
        for (size_t i = 0; i < m_issues.size(); ++i)
            if (n && std::strcmp(m_issues[i]->GetName(), n) == 0) return static_cast<int32_t>(i);
        return -1;
    }
    int32_t FindTraitIndex(const char*) const override { return -1; }

private:
    std::vector<CState*> m_states;
    std::vector<SyntheticIssue*> m_issues;
};

