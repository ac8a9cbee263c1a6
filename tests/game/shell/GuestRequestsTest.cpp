// What a hostile guest can ask of the host: every checked field of every request, walked from the
// controller's table with values out of range, is refused; what the host confirms, the world can
// save and load back unchanged.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classAd.h"
#include "game/content/CForum.h"
#include "game/content/CQRBase.h"
#include "game/content/CScenario.h"
#include "game/shell/GameMessageReceipt.h"
#include "game/shell/GuestRequestChecks.h"
#include "tests/game/shell/DispatcherFixture.h"

namespace {

using namespace dispatchtest;

// Party 1 gives iconType 0 and any other party gives 1, so the host's icon in SetUp (party 0) is
// type 1 and the guest's (party 1) is type 0. Fields not set here keep the defaults of
// GameMessageIcon.
GameMessageIcon CandidateIcon(int32_t id, int32_t party, int32_t state)
{
    GameMessageIcon icon;
    icon.iconId = id;
    icon.iconType = party == 1 ? 0 : 1;   // candidate tokens: 0 the second party's, 1 the first's
    icon.stateIndex = state;
    return icon;
}

// Fixture in which this machine is the host, side 0, and the guest is side 1. The world holds
// things of both sides, so a walk can name one of the guest's own in the good record and one of
// the host's in the bad one.
class GuestRequests : public Dispatcher {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the world, the game and the players used below come
        // from it.
        Dispatcher::SetUp();
        manager.icons[1] = CandidateIcon(1, 0, 0);   // the host's candidate
        manager.icons[2] = CandidateIcon(2, 1, 1);   // the guest's candidate
        // The global points into this fixture object, so TearDown has to clear it before the
        // object goes away.
        g_iconManager = &manager;
        // Political capital is given once here. Confirmed refills only stamina and funds, so
        // requests that spend capital draw on this amount for the whole test.
        Player(1)->AdjustPoliticalCapital(100);
        world->AddAd(AdRecord{0, 0, 0, "TAXES", 1, 0}, 10);   // the host's ad
        world->AddAd(AdRecord{1, 1, 0, "TAXES", 1, 1}, 11);   // the guest's ad
        // Ads 10 and 11 are taken by the two lines above, so the next id handed out has to start
        // past them.
        game->SetNextAdId(12);
        // Activist 500 is the host's. The hire walk uses its id as one already taken, and the
        // delete walk names it as one that is not the guest's.
        CPoliticalActivist* hostActivist = world->HireActivist(0, 16, 500);
        ASSERT_NE(hostActivist, nullptr);
        hostActivist->SetOwner(0);
        game->SetMultiplayer(1, 1);   // the host
    }
    void TearDown() override
    {
        g_iconManager = nullptr;
        Dispatcher::TearDown();
    }
    // Hands a guest's record to the host; true when the host confirmed it (sent something on).
    // The guest's means are topped up first, so that only the field decides.
    bool Confirmed(const GameMessage& m)
    {
        classCandidate* guest = Player(1)->GetCandidate();
        // Adding the difference brings stamina to exactly 10 whatever it was: at 7 it adds 3, at
        // 10 it adds nothing.
        guest->AddStamina(10 - guest->GetCurrentStamina());
        Player(1)->SetFunds(1000);
        // Records left from an earlier call would otherwise count as a confirmation of this one.
        g_engineSent.clear();
        // The record goes in as bytes, as it would from the network, so decoding is exercised
        // along with the field checks.
        const auto bytes = Record(m);
        game->ReceiveNetworkGameMessage(bytes.data(), bytes.size(), false);
        // The verdict is read only after Pump, once the messages waiting in the game have been
        // handled.
        Pump();
        return !g_engineSent.empty();
    }
    // Writes the world to a string of bytes, so two saves can be compared for equality. A failed
    // write is reported but does not stop the test.
    std::string Save()
    {
        std::ostringstream out;
        EXPECT_TRUE(world->WriteSaveGame(out));
        return out.str();
    }

    // A member rather than a local of SetUp, because g_iconManager points to it for the whole
    // test.
    CMapIconManager manager;
};

// A request the fixture's world accepts, and the same request with one field out of range.
struct Walk {
    GameMessage good;
    // Each of these is the good record after one change, so a refusal can be traced to the field
    // the walk is named after.
    std::vector<GameMessage> bad;
    bool goodConfirmed = true;   // false where the fixture lacks what the good form needs
};

// Each lambda has its own type, so they are wrapped in std::function to sit together in one
// vector.
template <typename P>
using Change = std::function<void(P&)>;

// Builds the walks, keyed by request id and field name. The map sorts by id first, which puts all
// walks of one request side by side; the save test relies on that to take one per request.
std::map<std::pair<int32_t, std::string>, Walk> Walks()
{
    std::map<std::pair<int32_t, std::string>, Walk> w;
    // The payload type is deduced from the good record, and the changes must be functions on that
    // same type.
    auto add = [&w](int32_t id, const char* field, auto good, auto changes, bool goodConfirmed = true) {
        using P = decltype(good);
        Walk walk;
        walk.good = Make(id, good);
        walk.goodConfirmed = goodConfirmed;
        for (const auto& change : changes) {
            // Every change starts from a fresh copy, so one bad value does not carry over into the
            // next record.
            P p = good;
            change(p);
            walk.bad.push_back(Make(id, p));
        }
        // The field text has to match the table's spelling exactly, since the table test looks the
        // walk up by this pair.
        w[{id, field}] = walk;
    };
    using CI = CandidateInfoPayload;
    const CI guest{"Guest", "guest", 1, "Mate", 1, 0, 1};
    add(GAMEMSG_OPPONENT_REQUEST, "homeState", guest,
        std::vector<Change<CI>>{[](CI& p) { p.homeState = 2; }, [](CI& p) { p.homeState = -2; },
                                [](CI& p) { p.homeState = 300; }});
    add(GAMEMSG_OPPONENT_REQUEST, "runningMateState", guest,
        std::vector<Change<CI>>{[](CI& p) { p.runningMateState = 99; }, [](CI& p) { p.runningMateState = INT32_MIN; }});
    add(GAMEMSG_OPPONENT_REQUEST, "party", guest,
        std::vector<Change<CI>>{[](CI& p) { p.party = 3; }, [](CI& p) { p.party = -1; }});
    // The change does nothing on purpose: the unaltered record is itself what the host must
    // refuse, which is also why goodConfirmed is false.
    add(GAMEMSG_CANDIDATE_REQUEST, "(side 0)", guest, std::vector<Change<CI>>{[](CI&) {}}, false);

    // Slot 1 is the guest's own. Slot 0 is the host's, and 7 belongs to nobody.
    add(GAMEMSG_READY_STATUS_REQUEST, "slot", ReadyStatusPayload{1, 1},
        std::vector<Change<ReadyStatusPayload>>{[](auto& p) { p.slot = 0; }, [](auto& p) { p.slot = 7; }});
    add(GAMEMSG_WEEK_REQUEST, "side", SidePayload{1},
        std::vector<Change<SidePayload>>{[](auto& p) { p.side = 0; }, [](auto& p) { p.side = -1; }});

    // Icon 2 stands in state 1 after SetUp, so a target of 0 is a real move to another state.
    IconMovePayload move;
    move.icon.iconId = 2;
    move.targetState = 0;
    // Icon 1 exists but is the host's; icon 99 does not exist at all. Both cases must be refused.
    add(GAMEMSG_ICONMOVE_REQUEST, "icon.iconId", move,
        std::vector<Change<IconMovePayload>>{[](auto& p) { p.icon.iconId = 1; }, [](auto& p) { p.icon.iconId = 99; }});
    add(GAMEMSG_ICONMOVE_REQUEST, "targetState", move,
        std::vector<Change<IconMovePayload>>{[](auto& p) { p.targetState = 2; }, [](auto& p) { p.targetState = 300; },
                                             [](auto& p) { p.targetState = -5; }});
    // NaN compares false with every number, so a test such as "below the minimum or above the
    // maximum" lets it through. The two changes also hit different components of the position.
    add(GAMEMSG_ICONMOVE_REQUEST, "targetPosition", move,
        std::vector<Change<IconMovePayload>>{[](auto& p) { p.targetPosition[0] = NAN; },
                                             [](auto& p) { p.targetPosition[2] = -INFINITY; }});

    // The state here is -1, which is a good value for an ad. That is why the low value walked for
    // the ad's state is -2 and not -1.
    const NewAdPayload ad{1, 1, 0, "TAXES", 1, -1, 0, -1};
    using AdChange = Change<NewAdPayload>;
    add(GAMEMSG_NEWAD_REQUEST, "ownerSide", ad,
        std::vector<AdChange>{[](auto& p) { p.ownerSide = 0; }, [](auto& p) { p.ownerSide = 5; }});
    add(GAMEMSG_NEWAD_REQUEST, "subjectSide", ad,
        std::vector<AdChange>{[](auto& p) { p.subjectSide = 5; }, [](auto& p) { p.subjectSide = -1; }});
    add(GAMEMSG_NEWAD_REQUEST, "adType", ad,
        std::vector<AdChange>{[](auto& p) { p.adType = 3; }, [](auto& p) { p.adType = -1; },
                              [](auto& p) { p.adType = INT32_MIN; }});
    // An issue the world does not know and an empty one are separate cases; neither may pass.
    add(GAMEMSG_NEWAD_REQUEST, "issue", ad,
        std::vector<AdChange>{[](auto& p) { p.issue = "NOSUCHISSUE"; }, [](auto& p) { p.issue.clear(); }});
    add(GAMEMSG_NEWAD_REQUEST, "positive", ad,
        std::vector<AdChange>{[](auto& p) { p.positive = 2; }, [](auto& p) { p.positive = -1; }});
    add(GAMEMSG_NEWAD_REQUEST, "state", ad,
        std::vector<AdChange>{[](auto& p) { p.state = 2; }, [](auto& p) { p.state = 99; },
                              [](auto& p) { p.state = 300; }, [](auto& p) { p.state = -2; }});

    CampaignPayload speech{1, 1, 1, 1, {}, "TAXES"};
    using SpeechChange = Change<CampaignPayload>;
    add(GAMEMSG_CAMPAIGN_REQUEST, "speakingSide", speech,
        std::vector<SpeechChange>{[](auto& p) { p.speakingSide = 0; }, [](auto& p) { p.speakingSide = 2; }});
    add(GAMEMSG_CAMPAIGN_REQUEST, "targetSide", speech,
        std::vector<SpeechChange>{[](auto& p) { p.targetSide = 2; }, [](auto& p) { p.targetSide = -1; }});
    // Unlike an ad, a speech needs a real state, so -1 is refused here.
    add(GAMEMSG_CAMPAIGN_REQUEST, "state", speech,
        std::vector<SpeechChange>{[](auto& p) { p.state = 2; }, [](auto& p) { p.state = -1; }});
    add(GAMEMSG_CAMPAIGN_REQUEST, "issue", speech,
        std::vector<SpeechChange>{[](auto& p) { p.issue = "NOSUCHISSUE"; }});

    add(GAMEMSG_FUNDRAISE_REQUEST, "side", FundRaisePayload{1, 0},
        std::vector<Change<FundRaisePayload>>{[](auto& p) { p.side = 0; }, [](auto& p) { p.side = 3; }});

    using HqChange = Change<HeadquartersPayload>;
    const HeadquartersPayload hq{1, 1, 1};
    add(GAMEMSG_HQ_REQUEST, "side", hq, std::vector<HqChange>{[](auto& p) { p.side = 0; }});
    add(GAMEMSG_HQ_REQUEST, "state", hq,
        std::vector<HqChange>{[](auto& p) { p.state = 2; }, [](auto& p) { p.state = -1; }});
    add(GAMEMSG_HQ_REQUEST, "structureType", hq,
        std::vector<HqChange>{[](auto& p) { p.structureType = 2; }, [](auto& p) { p.structureType = 10; }});

    // The fixture has no scenario, so no forum and no endorsement a good request could name.
    using AttendChange = Change<InterviewAttendPayload>;
    // The accepted form of this request is covered by GuestInterviews, whose scenario has forum
    // slots.
    add(GAMEMSG_INTERVIEW_ATTEND_REQUEST, "side", InterviewAttendPayload{0, 1},
        std::vector<AttendChange>{[](auto& p) { p.side = 0; }}, false);
    add(GAMEMSG_INTERVIEW_ATTEND_REQUEST, "forumSlot", InterviewAttendPayload{0, 1},
        std::vector<AttendChange>{[](auto& p) { p.forumSlot = 99; }, [](auto& p) { p.forumSlot = -1; }}, false);

    // Icon 2 is the guest's own and may be deleted; icon 1 is the host's and may not.
    add(GAMEMSG_DELETE_ICON_REQUEST, "iconId", IconIdPayload{2},
        std::vector<Change<IconIdPayload>>{[](auto& p) { p.iconId = 1; }});

    // The id is packed from parts: 15 shifted by 16 bits is 983040, 1 shifted by 8 is 256, and 100
    // is added, giving 983396. The upper part repeats the type field, 15.
    const ActivistPayload hire{1, 1, 15, (15 << 16) | (1 << 8) | 100, 1, 0};
    using HireChange = Change<ActivistPayload>;
    add(GAMEMSG_ACTIVIST_HIRE_REQUEST, "side", hire, std::vector<HireChange>{[](auto& p) { p.side = 0; }});
    add(GAMEMSG_ACTIVIST_HIRE_REQUEST, "state", hire,
        std::vector<HireChange>{[](auto& p) { p.state = 2; }, [](auto& p) { p.state = 300; },
                                [](auto& p) { p.state = -1; }});
    add(GAMEMSG_ACTIVIST_HIRE_REQUEST, "type", hire,
        std::vector<HireChange>{[](auto& p) { p.type = 13; }, [](auto& p) { p.type = 23; }});
    // 500 is the id of the activist the host already has, so this checks for a taken id as well as
    // for a negative one.
    add(GAMEMSG_ACTIVIST_HIRE_REQUEST, "activistId", hire,
        std::vector<HireChange>{[](auto& p) { p.activistId = 500; }, [](auto& p) { p.activistId = -1; }});
    // A hire has to say hired 1 and report 0; this line and the next turn each of them round.
    add(GAMEMSG_ACTIVIST_HIRE_REQUEST, "hired", hire, std::vector<HireChange>{[](auto& p) { p.hired = 0; }});
    add(GAMEMSG_ACTIVIST_HIRE_REQUEST, "report", hire, std::vector<HireChange>{[](auto& p) { p.report = 1; }});

    // Ad 11 is the guest's and ad 10 the host's, both placed by SetUp.
    add(GAMEMSG_AD_DELETE_REQUEST, "adId", AdDeletePayload{11},
        std::vector<Change<AdDeletePayload>>{[](auto& p) { p.adId = 10; }});
    using HqDeleteChange = Change<HeadquartersDeletePayload>;
    const HeadquartersDeletePayload hqDelete{1, 1, 0};
    add(GAMEMSG_HQ_DELETE_REQUEST, "side", hqDelete, std::vector<HqDeleteChange>{[](auto& p) { p.side = 0; }});
    add(GAMEMSG_HQ_DELETE_REQUEST, "state", hqDelete,
        std::vector<HqDeleteChange>{[](auto& p) { p.state = 2; }, [](auto& p) { p.state = 300; }});

    using EndorseChange = Change<EndorsePayload>;
    add(GAMEMSG_SI_ENDORSE_REQUEST, "side", EndorsePayload{"Unions", 1},
        std::vector<EndorseChange>{[](auto& p) { p.side = 0; }}, false);
    add(GAMEMSG_SI_ENDORSE_REQUEST, "name", EndorsePayload{"Unions", 1},
        std::vector<EndorseChange>{[](auto& p) { p.name = "Nobody"; }}, false);

    add(GAMEMSG_BUILD_CAPITAL_REQUEST, "side", SidePayload{1},
        std::vector<Change<SidePayload>>{[](auto& p) { p.side = 0; }});
    add(GAMEMSG_CHAT_REQUEST, "side", ChatPayload{1, "hello"},
        std::vector<Change<ChatPayload>>{[](auto& p) { p.side = 0; }});
    InterviewDataPayload data;
    data.side = 1;
    add(GAMEMSG_INTERVIEW_DATA_REQUEST, "side", data,
        std::vector<Change<InterviewDataPayload>>{[](auto& p) { p.side = 0; }});
    using ResponseChange = Change<InterviewResponsePayload>;
    add(GAMEMSG_INTERVIEW_RESPONSE_REQUEST, "side", InterviewResponsePayload{1, 0, "Yes"},
        std::vector<ResponseChange>{[](auto& p) { p.side = 0; }});
    add(GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST, "side", InterviewResponsePayload{1, 0, "Yes"},
        std::vector<ResponseChange>{[](auto& p) { p.side = 0; }}, false);
    add(GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST, "response", InterviewResponsePayload{1, 0, "Yes"},
        std::vector<ResponseChange>{[](auto& p) { p.response = "NoSuchAnswer"; }}, false);
    // A value of -1 is accepted in this field and is what Answer sends, so the low end is walked
    // with INT32_MIN instead.
    add(GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST, "value", InterviewResponsePayload{1, -1, "Yes"},
        std::vector<ResponseChange>{[](auto& p) { p.value = 2; }, [](auto& p) { p.value = INT32_MIN; }}, false);
    add(GAMEMSG_INTERVIEW_END_REQUEST, "side", InterviewEndPayload{1},
        std::vector<Change<InterviewEndPayload>>{[](auto& p) { p.side = 0; }});
    // One table row covers both fields, so the key holds both names. The record names the host's
    // activist 500, so it is refused as it stands, and again with report set.
    add(GAMEMSG_ACTIVIST_DELETE_REQUEST, "activistId, report", ActivistPayload{0, 0, 16, 500, 1, 0},
        std::vector<HireChange>{[](auto&) {}, [](auto& p) { p.report = 1; }}, false);
    return w;
}

// The table drives the loop, so a new checked row without a walk fails at the lookup, and a walk
// whose row is gone or no longer checked fails at the final count.
TEST_F(GuestRequests, EveryCheckedFieldOfTheTableIsRefusedOutOfRange)
{
    const auto walks = Walks();
    int walked = 0;
    for (const GuestRequestField& row : GetGuestRequestChecks()) {
        if (row.rule != GuestFieldRule::Checked) continue;
        const auto it = walks.find({row.request, row.field});
        ASSERT_NE(it, walks.end()) << "no walk for " << GetGameMessageName(row.request) << " " << row.field;
        // No good record is sent in this test, so the bad ones meet the world as SetUp left it.
        for (const GameMessage& bad : it->second.bad) {
            EXPECT_FALSE(Confirmed(bad)) << GetGameMessageName(row.request) << " " << row.field << " (" << row.check
                                         << ") was confirmed out of range";
        }
        ++walked;
    }
    EXPECT_EQ(walked, static_cast<int>(walks.size()));   // no walk without its row
}

// Saves after each confirmed request, loads that save into the same world and saves again. Equal
// bytes mean that loading lost nothing the save holds. The requests build on each other, as the
// world is not reset between them.
TEST_F(GuestRequests, WhatTheHostConfirmsSavesAndLoadsBackUnchanged)
{
    int32_t last = -1;
    for (const auto& [key, walk] : Walks()) {
        // Comparing with the last id is enough because the map is sorted by id. Walks whose good
        // form cannot be confirmed are passed over without touching last.
        if (!walk.goodConfirmed || key.first == last) continue;   // one good request of each kind
        last = key.first;
        SCOPED_TRACE(GetGameMessageName(key.first));
        EXPECT_TRUE(Confirmed(walk.good));
        const std::string saved = Save();
        // Stops here on failure, because comparing saves after a failed load would say nothing
        // about the round trip.
        ASSERT_TRUE(world->LoadSaveGameBytes(reinterpret_cast<const uint8_t*>(saved.data()), saved.size()));
        EXPECT_EQ(Save(), saved);
        game->SetMultiplayer(1, 1);   // a loaded game starts as this machine's own
    }
}

// A guest's move cannot hold its flight back on the host: whatever start it names, the host's
// confirmation starts the flight by the host's next tick at the latest.
TEST_F(GuestRequests, AMoveStartsByTheHostsNextTickWhateverTheGuestAsks)
{
    // With the host at 40 its next tick is 41, the latest start it may confirm.
    game->SetGameState(40);
    // The starts lie far beyond, just past, exactly on and before the next tick, with one negative
    // value.
    for (const int32_t start : {INT32_MAX, 42, 41, 7, -3}) {
        SCOPED_TRACE(start);
        IconMovePayload move;
        move.icon.iconId = 2;
        move.targetState = 0;
        move.startTick = start;
        ASSERT_TRUE(Confirmed(Make(GAMEMSG_ICONMOVE_REQUEST, move)));
        GameMessage sent;
        // Reads back the last record sent, so the check is on what the guest would receive.
        ASSERT_TRUE(ReadGameMessage(g_engineSent.back().data(), g_engineSent.back().size(), sent));
        ASSERT_EQ(sent.identifier, GAMEMSG_ICONMOVE);
        // Late starts are cut to 41, so INT32_MAX and 42 both become 41, while 41, 7 and -3 come
        // back as they were sent.
        EXPECT_EQ(std::get<IconMovePayload>(sent.payload).startTick, std::min(start, 41));
    }
}

// A scenario with two forums: TALK asks main questions Q1 (answers A, B; A leads to the
// follow-up Q3, answered by D) and Q2 (answer C); OTHER asks QO (answer E).
class GuestInterviews : public GuestRequests {
protected:
    void SetUp() override
    {
        GuestRequests::SetUp();
        auto* scenario = new CScenario();
        // This reference is the fixture's own and is given up by Release below, once the world has
        // been given the scenario.
        scenario->AddRef();
        scenario->map = "NoSuchMap";
        for (const char* tag : {"Talk", "Other"}) {
            auto* forum = new CForum();
            forum->AddRef();
            forum->SetTag(tag);
            scenario->AddForum(forum);
        }
        // Forum and tag are set before GetKey is called, since the key names both: the tests call
        // answer B of Talk "TALKB".
        auto question = [&](const char* forum, const char* tag, bool main, std::vector<const char*> answers) {
            auto* q = new CQuestion();
            q->AddRef();
            q->SetForum(forum);
            q->SetTag(tag);
            q->SetMainQuestion(main);
            for (const char* a : answers) q->AddResponse(a);
            scenario->Questions()[q->GetKey()] = q;
        };
        question("Talk", "Q1", true, {"A", "B"});
        question("Talk", "Q2", true, {"C"});
        question("Talk", "Q3", false, {"D"});
        question("Other", "QO", true, {"E"});
        // The counter is the tag of the follow-up question in the same forum; an empty one means
        // the answer has no follow-up.
        auto response = [&](const char* forum, const char* tag, const char* counter) {
            auto* r = new CResponse();
            r->AddRef();
            r->SetForum(forum);
            r->SetTag(tag);
            r->SetCounter(counter);
            // Every answer shifts TAXES, which gives the last test an effect it can measure on the
            // player.
            ResponseModifier taxes;
            taxes.issue = "TAXES";
            taxes.values[0] = {4, 4, 4};
            r->AddModifier(taxes);
            scenario->Responses()[r->GetKey()] = r;
        };
        response("Talk", "A", "Q3");
        response("Talk", "B", "");
        // Names a question that does not exist, to show that the interview carries on as if there
        // were no follow-up.
        response("Talk", "C", "NoSuchQuestion");
        response("Talk", "D", "");
        response("Other", "E", "");
        // The world is given its map again after SetScenario, and this extra reference keeps the
        // map alive in between.
        map->AddRef();
        world->SetScenario(scenario);
        scenario->Release();
        world->SetStateMap(map);
        map->Release();
        // Two slots for the same forum, numbered 0 and 1, let a test hold a second interview after
        // the first is over.
        world->AddForumSlot("Talk", "", -1);
        world->AddForumSlot("Talk", "", -1);
    }
    void TearDown() override
    {
        // Takes the scenario away and puts the map back, with the same extra reference as in
        // SetUp, before the base fixture is torn down.
        map->AddRef();
        world->SetScenario(nullptr);
        world->SetStateMap(map);
        map->Release();
        GuestRequests::TearDown();
    }
    // The key is the forum followed by the answer's tag. True means the host confirmed the answer.
    bool Answer(const char* key, int32_t side = 1)
    {
        return Confirmed(Make(GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST, InterviewResponsePayload{side, -1, key}));
    }
    bool Attend(int32_t slot) { return Confirmed(Make(GAMEMSG_INTERVIEW_ATTEND_REQUEST, InterviewAttendPayload{slot, 1})); }
};

// Walks one interview from start to end. Slot 0 asks Q1; answer A brings up Q3, D leads on to Q2,
// and C ends it. At each step, answers that do not belong to the question being asked are refused.
TEST_F(GuestInterviews, AnAnswerCountsOnceForTheQuestionTheOpenInterviewAsks)
{
    EXPECT_FALSE(Answer("TALKB")) << "no interview open";
    ASSERT_TRUE(Attend(0));
    EXPECT_TRUE(game->GetOpenInterviews().IsOpen(1));
    EXPECT_FALSE(game->GetOpenInterviews().IsOpen(0));
    EXPECT_FALSE(Answer("OTHERE")) << "an answer of another forum";
    EXPECT_FALSE(Answer("TALKD")) << "the answer of a follow-up nobody asked";
    // The key is in lower case here, which shows that answers are matched without regard to case.
    EXPECT_TRUE(Answer("talka")) << "the first question";
    EXPECT_FALSE(Answer("TALKA")) << "the same answer again: its follow-up is asked now";
    // B does belong to Q1, but Q1 has been answered and Q3 is the question now open.
    EXPECT_FALSE(Answer("TALKB"));
    EXPECT_TRUE(Answer("TALKD")) << "the follow-up";
    EXPECT_TRUE(Answer("TALKC")) << "the second question (its follow-up does not exist)";
    // Answering the last question closes the interview without an end record from the guest.
    EXPECT_FALSE(game->GetOpenInterviews().IsOpen(1));
    EXPECT_FALSE(Answer("TALKB")) << "the interview is over";

    // Taking the same slot again opens nothing: a slot is interviewed once.
    EXPECT_TRUE(Attend(0));
    // The repeated attend is still confirmed, so it is this refusal that shows no interview was
    // opened.
    EXPECT_FALSE(Answer("TALKB"));

    // Another slot opens a new interview; the guest's end record closes it.
    ASSERT_TRUE(Attend(1));
    // B has no follow-up, so Q2 is the next question.
    EXPECT_TRUE(Answer("TALKB"));
    EXPECT_TRUE(Confirmed(Make(GAMEMSG_INTERVIEW_END_REQUEST, InterviewEndPayload{1})));
    // C answers Q2 and would be accepted if the interview were still open, so the refusal comes
    // from the end record.
    EXPECT_FALSE(Answer("TALKC"));

    // The host's own answers come from its own window and are not held to the guest's record.
    game->RequestSubmitInterviewResponse("TALKB", 0, -1);
    // Side 0 has no open interview, yet its answer goes through, because the open-interview rule
    // applies to the guest's records only.
    EXPECT_EQ(Pump(), 2);
}

TEST_F(GuestInterviews, AnAnsweredQuestionMovesTheWorldOnce)
{
    ASSERT_TRUE(Attend(0));
    // Applying confirms on this machine too: the guest's side moves by the answer once.
    const float before = Player(1)->GetModifier("TAXES", -1);
    ASSERT_TRUE(Answer("TALKB"));
    // Lets any confirmation still waiting take effect before the modifier is read.
    Pump();
    const float once = Player(1)->GetModifier("TAXES", -1);
    EXPECT_FALSE(Answer("TALKB"));
    Pump();
    // Exact float equality is meant here: a refused answer must not touch the value at all.
    EXPECT_EQ(Player(1)->GetModifier("TAXES", -1), once);
    // Without this check the test would also pass if the answer had no effect in the first place.
    EXPECT_NE(once, before);
}

}  // namespace
