// A deterministic campaign built in memory for the saved-game tests.
#include "tests/game/saves/SaveTestWorld.h"

#include <csignal>
#include <sstream>

#include <sys/resource.h>

#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CForum.h"
#include "game/content/CInterview.h"
#include "game/content/CIssue.h"
#include "game/content/CMapInfo.h"
#include "game/content/CQRBase.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"

namespace savetest {
namespace {

// Home states, the scenario's map and the map info's shortName all use this one constant, so they
// name the same map.
constexpr const char* kMapName = "TestLand";

// The caller owns the one reference taken here and must release it. Several values depend on party
// so the two sides differ in a save: party 1 gets 2600 money and fund-raising ability 5, party 0
// gets 2500 and 4.
classCandidateFromFile* MakeDefinition(const char* key, const char* first, const char* last, int32_t party,
                                       int32_t home)
{
    auto* c = new classCandidateFromFile;
    c->AddRef();
    c->SetKey(key);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetImage("gfx/Candidates/Portrait.png");
    c->SetPoliticalParty(party);
    c->SetMoney(2500 + 100 * party);
    c->SetStamina(6);
    c->SetFundRaisingAbility(4 + party);
    c->SetGender(party == 1 ? 1 : 0);
    c->SetHomeState(home, kMapName);
    // Neighbouring entries of a table differ by one, so a shifted read would show. Table 2, entry
    // 3 for party 1 holds 14 + 3 + 1 = 18.
    for (size_t t = 0; t < 4; ++t)
        for (size_t i = 0; i < classCandidateFromFile::kCampaignTableSizes[t]; ++i)
            c->SetCampaignTableValue(t, i, static_cast<int32_t>(t * 7 + i + party));
    CIssueStanceMap::Record r = CIssueStanceMap::MakeRecord(party == 0 ? 3.0f : -4.0f);
    r[2] = 1.5f;
    c->SetIssueStance("ECONOMY", r);
    c->SetIssueStance("_CHARISMA", CIssueStanceMap::MakeRecord(5.0f));
    c->AddLadderUnlock("Unlock_A");
    return c;
}

// Returns the scenario with one reference for the caller to release. The question, response and
// forum are not released here, while the interview's local reference is dropped once the forum has
// it.
CScenario* MakeScenario()
{
    auto* s = new CScenario;
    s->AddRef();
    s->scenarioName = "Test Scenario";
    s->map = kMapName;
    s->SetPartyName(1, "Whig");
    s->SetPartyColor(0, MapColor{1.0f, 0.0f, 128.0f / 255.0f, 1.0f});
    s->AddMovementSound("Jet.wav");
    s->AddQuickPlayUnlock("QuickTag");
    auto* q = new CQuestion;
    q->AddRef();
    q->SetTag("Q1");
    q->SetForum("TALK");
    q->SetIssue("ECONOMY");
    q->SetMainQuestion(true);
    q->AddResponse("R1");
    // The key is read only after tag and forum are set, because the entry stays filed under
    // whatever GetKey returns at this moment.
    s->Questions()[q->GetKey()] = q;
    auto* r = new CResponse;
    r->AddRef();
    r->SetTag("R1");
    r->SetCounter("C1");
    r->SetAttribMin(0, -3);
    r->SetAttribMax(1, 7);
    ResponseModifier m;
    m.issue = "ECONOMY";
    m.values[1][2] = -5;
    r->AddModifier(m);
    s->Responses()[r->GetKey()] = r;
    auto* f = new CForum;
    f->AddRef();
    f->SetTag("TALK");
    f->SetTitle("Talk Show");
    auto* interview = new CInterview;
    interview->AddRef();
    interview->AddIntro("Welcome");
    interview->AddOutro("Good night");
    f->SetInterview(interview);
    interview->Release();
    s->AddForum(f);
    return s;
}

// Returns the map with one reference for the caller to release. The values follow from the loop
// index, so equal shapes give equal maps.
CStateMap* MakeMap(const CampaignShape& shape)
{
    auto* map = new CStateMap;
    map->AddRef();
    auto* info = new CMapInfo;
    info->AddRef();
    info->shortName = kMapName;
    info->name = "Test Land";
    map->SetMapInfo(info);
    for (int32_t i = 0; i < shape.states; ++i) {
        auto* state = new CState;
        state->AddRef();
        auto* data = new CStateInfo;
        data->AddRef();
        // State 5, for example, gets uid 105, the name State5, 1185 voters, 8 electoral votes and
        // wealth 5005.
        data->uid = 100 + i;
        data->name = "State" + std::to_string(i);
        data->votingPop = static_cast<uint32_t>(1000 + 37 * i);
        data->elecVotes = static_cast<uint32_t>(3 + i % 7);
        data->wealth = static_cast<uint32_t>(5000 + i);
        // The three party shares add up to 100, and so do the three view shares below.
        data->SetParty(0, 40);
        data->SetParty(1, 45);
        data->SetParty(2, 15);
        data->SetView(0, 30);
        data->SetView(1, 30);
        data->SetView(2, 40);
        state->SetStateInfo(data);
        map->AddState(state);
    }
    const char* issueNames[] = {"ECONOMY", "HEALTH", "DEFENCE", "SCHOOLS", "ROADS", "TAXES", "ENERGY", "CRIME"};
    for (int32_t i = 0; i < shape.issues; ++i) {
        auto* issue = new CIssue;
        issue->AddRef();
        // The bound of 8 is the length of issueNames; later issues get generated tags such as
        // ISSUE8. ECONOMY comes first, so with at least one issue the stances, modifiers and ads
        // that name it have an issue to refer to.
        const std::string tag = i < 8 ? issueNames[i] : "ISSUE" + std::to_string(i);
        issue->SetTag(tag.c_str());
        issue->SetDisplay(tag.c_str());
        for (int32_t p = 0; p < 3; ++p) {
            issue->SetDefaultImportance(p, static_cast<int16_t>(3 + p + i % 3));
            issue->SetDefaultPosition(p, static_cast<int16_t>(p * 2 - 2));
        }
        issue->FillStateValues(shape.states, true);
        map->AddIssue(issue);
    }
    // Traits are CIssue objects too, but get only a tag and go in through AddTrait. Candidate
    // stances and ads refer to _CHARISMA, a player modifier to __ADCOSTSCALE.
    for (const char* name : {"_CHARISMA", "__ADCOSTSCALE"}) {
        auto* trait = new CIssue;
        trait->AddRef();
        trait->SetTag(name);
        map->AddTrait(trait);
    }
    return map;
}

}  // namespace

// Does nothing when there is no world. The world object itself survives; the map is detached last,
// after the game and action objects that were set up on it.
void ClearCampaign()
{
    classWorld* world = GetWorld();
    if (!world) return;
    world->EndCurrentGame();
    world->ResetCampaign();
    world->ClearActionObjects();
    world->SetStateMap(nullptr);
}

// shape.states must be at least 1, and shape.week too when ads are placed, since both are used as
// divisors. The map has to be set before the players, states and ads that refer to it.
void BuildCampaign(const CampaignShape& shape)
{
    InitializeWorld();
    CreateGame();
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    ClearCampaign();
    // Seeding comes after the old campaign is cleared and before anything new is built, so earlier
    // draws cannot shift the new campaign's sequence.
    ReseedGameGenerators(20261213);

    if (shape.withScenario) {
        CScenario* scenario = MakeScenario();
        world->SetScenario(scenario);
        scenario->Release();
    }
    CStateMap* map = MakeMap(shape);
    world->SetStateMap(map);
    // The pointer is still used below; from here on the world's hold on the map keeps it alive.
    map->Release();
    world->SetName("20261213120000000");
    world->SetPlayerName("Tester");
    world->SetGameName("Saved Game Test");
    world->SetSetupValue(4, 1);
    world->SetSetupValue(8, 1);
    world->SetSetupValue(12, 2);
    world->SetSetupValue(16, 3);
    world->SetSetupValue(24, 1);   // RandomPopulation
    world->SetCurrentWeek(shape.week);
    world->SetLastWeek(41);
    world->SetWeekFraction(0.25f);
    world->SetMapModeValue(2);

    // The modulo keeps home states inside small maps: with two states, BobMate's 3 becomes 1.
    // Entries 0 and 1 are the candidates, 2 and 3 their running mates of the same party.
    classCandidateFromFile* defs[4] = {MakeDefinition("JaneDoe", "Jane", "Doe", 0, 0),
                                       MakeDefinition("JohnRoe", "John", "Roe", 1, 1 % shape.states),
                                       MakeDefinition("AnnMate", "Ann", "Mate", 0, 2 % shape.states),
                                       MakeDefinition("BobMate", "Bob", "Mate", 1, 3 % shape.states)};
    world->CreatePlayer(0, defs[0], nullptr, defs[2], nullptr, 0);
    world->CreatePlayer(1, defs[1], nullptr, defs[3], nullptr, 1);
    for (auto* d : defs) d->Release();
    // The amounts vary with side, so exchanged players would change the saved bytes. In the issue
    // loop, issue 1 on side 1 starts at state 2 and moves states 2 and 5 of six by 1.0 each.
    for (int32_t side = 0; side < 2; ++side) {
        classPlayer* p = world->GetPlayer(side);
        p->SetName(side ? "Computer" : "Tester");
        p->AdjustFunds(1234 + side);
        p->AdjustPoliticalCapital(7 - side);
        p->AdjustPRClout(3);
        p->AddModifier("ECONOMY", -1, 2.5f);
        p->AddModifier("ECONOMY", 1, -1.0f);
        p->AddModifier("__ADCOSTSCALE", -1, 0.1f);
        // Late in a campaign every issue has moved in some states.
        for (int32_t i = 0; i < map->GetIssueCount(); ++i)
            for (int32_t st = (i + side) % 3; st < shape.states; st += 3)
                p->AddModifier(map->GetIssueAt(i)->GetName(), st, 0.5f * static_cast<float>(1 + i % 4));
        p->GetModifier("ECONOMY", 0);
        // Only even states get structures, and the first argument stays within 1 to 9: state 4 on
        // side 1 gives 6.
        for (int32_t s = 0; s < shape.states; s += 2) p->AddStructureCount(1 + (s + side) % 9, 1, s);
        p->CountHire(side + 2);
        p->CountEndorsement();
    }
    world->SetFocusedCandidate(world->GetPlayerCandidate(1));

    // Stops at the campaign's week or the last slot below kPollWeeks. Each triple adds up to 100:
    // week 20 gives 50, 40 and 10.
    for (int32_t week = 1; week <= static_cast<int32_t>(shape.week) && week < classWorld::kPollWeeks; ++week)
        world->SetPollHistory(week, PartyTriple(40.0f + week * 0.5f, 45.0f - week * 0.25f, 15.0f - week * 0.25f));
    for (int32_t s = 0; s < shape.states; ++s) {
        classState* state = world->GetClassState(s);
        // The reset goes first so that it cannot wipe the values set next. State 5 ends up with
        // awareness 15 and 22.5, and 3 fund-raisers for index 1.
        state->ResetSideBlocks();
        state->SetAwareness(10.0f + s, 0);
        state->SetAwareness(20.0f + s * 0.5f, 1);
        state->AddFundRaisersHeld(s % 2, 1 + s % 3);
    }
    world->AssignStateAllegiance();

    // Four ads in a row cover every pairing of subject and owner side. Ad 3 has subject 1, owner
    // 1, type 0, ECONOMY, and is positive.
    for (int32_t i = 0; i < shape.ads; ++i) {
        AdRecord r;
        r.subjectSide = i % 2;
        r.ownerSide = (i / 2) % 2;
        r.type = i % 3;
        r.issue = i % 2 ? "ECONOMY" : "_CHARISMA";
        r.positive = i % 3 == 0;
        r.stateAsked = i % shape.states;
        world->AddAd(r, i);
        // Placement is set on the ad the world stored, not on the local record. The week placed
        // stays between 1 and shape.week.
        if (classAd* ad = world->FindAd(i)) {
            ad->SetState(i % shape.states);
            ad->SetWeekPlaced(1 + i % static_cast<int32_t>(shape.week));
            ad->SetWeeksRunning(static_cast<uint32_t>(i % 4));
        }
    }
    // Deleted ads leave gaps: the surviving identifiers reach past their count.
    for (int32_t i = 1; i < shape.ads - 1; i += 2) world->DeleteAd(i);
    for (int32_t i = 0; i < shape.operatives; ++i) world->AddOperative(i % 2, i % shape.states, i % 2 == 0);
    // A kook in the streets (its amount drawn from the game's generator) and a hired fixer.
    world->HireActivist(0, CPoliticalActivist::kKook, 100);
    // Hired after the kook, so it is the second activist; a test expects owner 0 at that position
    // after a load. State 1 falls back to 0 on a one-state map.
    if (CPoliticalActivist* fixer = world->HireActivist(1 % shape.states, CPoliticalActivist::kFixer, 101))
        fixer->SetOwner(0);
    world->AddForumSlot("TALK", "Morning", 0);
    world->AddForumSlot("NEWS", "Evening", 1);
    world->SetCheatUsed(false);
    if (game) {
        game->SetGameState(137);
        game->SetWeekCounter(2);
        game->SetNetworkMode(0);
        // The last ad placed is never deleted, so the number placed is also the largest surviving
        // identifier plus one: of five ads, 0, 2 and 4 remain and the next is 5.
        game->SetNextAdId(shape.ads);
    }
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    // By default SIGXFSZ ends the process, so it must be ignored before the limit drops; only then
    // does an oversized write return an error.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_soft = limit.rlim_cur;
    m_hard = limit.rlim_max;
    // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard limit
    // again, and the destructor has to restore the old value.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Undoes the constructor in reverse: the limit is lifted while the signal is still ignored, then
// the former handler returns.
FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{m_soft, m_hard};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_handler);
}

std::string SaveToBytes()
{
    // Needs an existing world, so BuildCampaign must have run. The returned string keeps its full
    // length even though the save contains zero bytes.
    std::ostringstream out(std::ios::binary);
    GetWorld()->WriteSaveGame(out);
    return out.str();
}

}  // namespace savetest
