// A small hand-made campaign for the flow tests: six states with real state data, two issues,
// four candidates in the candidate file list, string tables and a presenter that keeps what it
// is handed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"
#include "tests/game/campaign/CampaignStandIns.h"

// Supplies the flow tests with a presenter that records, a map built state by state, and the
// fixture that joins them. What the campaign reports lands in the presenter's vectors, where tests
// read it back after driving the world or the game. The presenter and the map own what they hold
// and free it in their destructors. A derived fixture must run FlowWorld's SetUp before it uses
// the pointers, which are null until then.
class RecordingPresenter : public ICampaignPresenter {
public:
    ~RecordingPresenter() override
    {
        for (CNewsItem* n : news) delete n;
        for (auto& p : popups)
            if (p.second) p.second->Release();
    }
    void AddTickerMessage(const std::string& text) override { tickers.push_back(text); }
    void AddNewsItem(CNewsItem* item) override { news.push_back(item); }
    void QueuePopup(int32_t kind, CMessageData* payload) override
    {
        // Balanced by the Release in the destructor, so a test can read the payload after the
        // sender has dropped it. A null payload is recorded as null.
        if (payload) payload->AddRef();   // kept
        popups.emplace_back(kind, payload);
    }
    void AwardAchievement(uint32_t n) override { achievements.push_back(n); }
    // Without keys the order follows the index: state 0 gives 0, state 3 gives -3. Once sortKeys
    // is filled it is indexed directly, so it must cover every state that is asked for.
    float GetStateSortKey(int32_t s) override { return sortKeys.empty() ? -static_cast<float>(s) : sortKeys[s]; }

    std::vector<std::string> tickers;
    std::vector<CNewsItem*> news;
    std::vector<std::pair<int32_t, CMessageData*>> popups;
    std::vector<uint32_t> achievements;
    std::vector<float> sortKeys;
};

// A map of real states (state data records, adjacency by identifier).
class FlowMap : public CStateMap {
public:
    ~FlowMap() override
    {
        // States are counted and may have other holders, so the map only drops its reference;
        // issues are plain objects it deletes.
        for (CState* s : states) s->Release();
        for (TestIssue* i : issues) delete i;
    }
    const char* GetMapName() const override { return "TestMap"; }
    int32_t GetStateCount() const override { return static_cast<int32_t>(states.size()); }
    CState* GetState(int32_t i, bool addRef) const override
    {
        // An index out of range gives null, with no reference taken.
        if (i < 0 || i >= GetStateCount()) return nullptr;
        if (addRef) states[i]->AddRef();
        return states[i];
    }
    int32_t GetIssueCount() const override { return static_cast<int32_t>(issues.size()); }
    int32_t GetTraitCount() const override { return 0; }
    CIssue* GetIssueAt(int32_t i) const override { return (i >= 0 && i < GetIssueCount()) ? issues[i] : nullptr; }
    CIssue* GetTraitAt(int32_t) const override { return nullptr; }
    int32_t FindIssueIndex(const char* n) const override
    {
        // Ignores case, so "taxes" finds "TAXES"; a null name matches nothing and ends in -1.
        for (size_t i = 0; i < issues.size(); ++i)
            if (n && strcasecmp(issues[i]->GetName(), n) == 0) return static_cast<int32_t>(i);
        return -1;
    }
    int32_t FindTraitIndex(const char*) const override { return -1; }

    // Appends a state and returns it without a reference for the caller. Adjacency may name states
    // not added yet, since the identifiers are only stored here.
    CState* AddState(const char* name, uint32_t ev, uint32_t pop, std::vector<int32_t> adjacent = {})
    {
        auto* info = new CStateInfo();
        // Taken before the push, so the first state gets 1 and the identifier is the index plus
        // one.
        info->uid = static_cast<int32_t>(states.size()) + 1;
        info->name = name;
        info->shortName = std::string(name).substr(0, 2);
        info->elecVotes = ev;
        info->votingPop = pop;
        info->wealth = 1000;
        // The three shares add up to 100, as do the three views below, with parties 0 and 1 level.
        info->SetParty(0, 40);
        info->SetParty(1, 40);
        info->SetParty(2, 20);
        info->SetView(0, 40);
        info->SetView(1, 20);
        info->SetView(2, 40);
        info->adjacent = std::move(adjacent);
        auto* state = new CState();
        // The map's own reference, released in its destructor.
        state->AddRef();
        info->AddRef();   // the state takes this reference over
        state->SetStateInfo(info);
        states.push_back(state);
        return state;
    }

    std::vector<CState*> states;
    std::vector<TestIssue*> issues;
};

class FlowWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A world-setup record for the two test candidates (side 0: A with running mate M, home 0;
    // side 1: B, home 1).
    std::vector<uint8_t> MakeSetupRecord(uint32_t seed, uint32_t length, uint32_t funds, uint32_t difficulty) const;
    void StartGame(uint32_t length = 1, uint32_t funds = 1, uint32_t difficulty = 0, uint32_t seed = 1234);
    classCandidateFromFile* AddCandidate(const char* key, const char* first, const char* last, int32_t party,
                                         int32_t money);

    classWorld* world = nullptr;
    classGame* game = nullptr;
    FlowMap* map = nullptr;
    // Owned by the fixture: created in SetUp, deleted in TearDown.
    StringTableManager* strings = nullptr;
    // Outlives TearDown as a member, so its news and popups stay readable until the fixture is
    // destroyed.
    RecordingPresenter presenter;
};
