// The world's scenario lookups, its electoral-vote-weighted strength comparison and its game
// objects, on a small hand-made campaign with recording stand-ins for the scene.
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CGameObjectManager.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/content/CForum.h"
#include "game/content/CQRBase.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"
#include "game/content/classCandidateFromFile.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/LookupsStandIns.h"

using lookupstest::Record;
using lookupstest::RecordingGraphic;

namespace {

constexpr float kGrey = 128.0f / 255.0f;

// Fixture holding the world, which it does not own, and the data that tests hand to it. SetUp
// leaves the scenario, the map and the object list unset, so a test that needs one must make it
// itself.
class LookupsWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The world has to be initialized before GetWorld is asked for it.
        InitializeWorld();
        world = GetWorld();
        world->ResetCampaign();
        lookupstest::ResetRecorder();
    }

    void TearDown() override
    {
        // The list goes before the recorder is reset, because its managers and objects are counted
        // in that recorder and its templates may still refer to the recorder's graphics.
        world->DestroyObjectList();
        lookupstest::ResetRecorder();
        world->ResetCampaign();
        // SetUp sets neither a scenario nor a map, so both are dropped here; otherwise a test such
        // as WithoutScenarioEveryLookupIsEmpty could find the data of the test before it.
        world->SetScenario(nullptr);
        world->SetStateMap(nullptr);
    }

    // A scenario with party colours, a flag, two endorsements (one held by side 0), two forums
    // and their questions and responses; the world keeps its own reference.
    CScenario* MakeScenario()
    {
        auto* s = new CScenario();
        // This reference covers only the building. The world takes its own in SetScenario, the
        // Release below gives this one back, and the returned pointer is then borrowed: use it
        // only while the world still has this scenario.
        s->AddRef();
        s->map = "NoSuchMap";
        s->flag = "Ruritania.png";
        s->SetPartyColor(0, MapColor{1.0f, 0.0f, 0.0f, 1.0f});
        s->SetPartyColor(1, MapColor{0.0f, 0.0f, 1.0f, 1.0f});
        AddEndorsement(*s, "Unions", -1);
        AddEndorsement(*s, "Farmers", 0);
        // The forums are left with the reference taken here and get no Release in this method.
        // Their order is not relied on: the random pick is compared with both.
        for (const char* tag : {"MorningShow", "LateNight"}) {
            auto* f = new CForum();
            f->AddRef();
            f->SetTag(tag);
            s->AddForum(f);
        }
        // The four questions are chosen to separate the filters: JOBS occurs in both forums, TAXES
        // in one, and Q4 differs from Q3 only in not being a main question, so it must be missing
        // from every listing.
        AddQuestion(*s, "MorningShow", "Q1", "JOBS", true);
        AddQuestion(*s, "MorningShow", "Q2", "TAXES", true);
        AddQuestion(*s, "LateNight", "Q3", "JOBS", true);
        AddQuestion(*s, "LateNight", "Q4", "JOBS", false);
        auto* r = new CResponse();
        r->AddRef();
        r->SetForum("MorningShow");
        r->SetTag("Yes");
        // GetKey is called only after the forum and tag are set, since the key is made from both:
        // MorningShow and Yes are found under MORNINGSHOWYES.
        s->Responses()[r->GetKey()] = r;
        world->SetScenario(s);
        s->Release();
        return s;
    }

    // Adds an endorsement under its tag as written, which is why a lookup for "unions" misses
    // "Unions". A holder of -1 means that no side has it; 0 or 1 is the side that does.
    static void AddEndorsement(CScenario& s, const char* tag, int32_t holder)
    {
        auto* e = new CSpecialInterest();
        e->AddRef();
        e->SetTag(tag);
        e->SetHolder(holder);
        s.Endorsements()[tag] = e;
    }

    // Adds a question under the key made from its forum and tag, for example LATENIGHTQ3 for
    // LateNight and Q3. The setters must run before GetKey, or the question would be stored under
    // the wrong key.
    static void AddQuestion(CScenario& s, const char* forum, const char* tag, const char* issue, bool main)
    {
        auto* q = new CQuestion();
        q->AddRef();
        q->SetForum(forum);
        q->SetTag(tag);
        q->SetIssue(issue);
        q->SetMainQuestion(main);
        s.Questions()[q->GetKey()] = q;
    }

    // Four states with the electoral votes given, no issues, and both players (no traits), so
    // that a side's strength comparison in a state is 1 + its vote multiplier there, per party.
    void MakeMap(const std::vector<uint32_t>& votes)
    {
        map = new TestStateMap();
        // States are named S0, S1 and so on by position, and only the vote count differs between
        // them, so differences in the weighted result come from the votes and from the multipliers
        // a test sets.
        for (size_t i = 0; i < votes.size(); ++i)
            map->AddState(new TestState(("S" + std::to_string(i)).c_str(), 1000, 40, 40, 20, votes[i]));
        world->SetStateMap(map);
        for (int side = 0; side < 2; ++side) {
            // The world is given the address of this definition. A deque keeps earlier elements in
            // place when emplace_back adds another, while a vector could move the first definition
            // when the second is added.
            classCandidateFromFile& def = defs.emplace_back();
            def.SetKey(side == 0 ? "Lefty" : "Righty");
            def.SetPoliticalParty(side);
            classPlayer* p = world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
            // ASSERT_NE needs a function that returns void. When it fails it leaves MakeMap only,
            // and the calling test goes on.
            ASSERT_NE(p, nullptr);
            p->SetParty(side);
        }
    }

    classWorld* world = nullptr;
    TestStateMap* map = nullptr;
    std::deque<classCandidateFromFile> defs;
};

// ---- scenario lookups ----------------------------------------------------------------------------

TEST_F(LookupsWorld, WithoutScenarioEveryLookupIsEmpty)
{
    // Both lists start with an entry in them, to show that a lookup without a scenario empties the
    // caller's list and does not merely return 0.
    std::vector<CSpecialInterest*> endorsements{nullptr};
    std::vector<std::string> keys{"stale"};
    EXPECT_EQ(world->GetEndorsementDef("Unions"), nullptr);
    EXPECT_EQ(world->ListEndorsements(&endorsements), 0);
    EXPECT_TRUE(endorsements.empty());
    EXPECT_FALSE(world->HasUnclaimedEndorsement());
    EXPECT_EQ(world->FindForumDef("MorningShow"), nullptr);
    EXPECT_EQ(world->FindForumEntryValue("MORNINGSHOWQ1"), nullptr);
    EXPECT_EQ(world->FindForumEntry("MORNINGSHOWYES"), nullptr);
    EXPECT_EQ(world->ListForumEntries("", "", &keys), 0);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(world->GetRandomScenarioEntry(), nullptr);
    // The flag name is the one lookup here with a fallback: it gives a default image, not null,
    // when no scenario is set.
    EXPECT_STREQ(world->GetFlagImageName(), "US_Flag_50.png");
}

TEST_F(LookupsWorld, EndorsementsComeFromTheScenario)
{
    CScenario* s = MakeScenario();
    CSpecialInterest* unions = world->GetEndorsementDef("Unions");
    ASSERT_NE(unions, nullptr);
    EXPECT_EQ(unions->GetTag(), "Unions");
    EXPECT_EQ(world->GetEndorsementDef("unions"), nullptr);     // names are exact
    EXPECT_EQ(world->GetEndorsementDef(nullptr), nullptr);

    // Three null entries go in and two endorsements come out, so the list is replaced and not
    // appended to.
    std::vector<CSpecialInterest*> list{nullptr, nullptr, nullptr};
    EXPECT_EQ(world->ListEndorsements(&list), 2);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(world->ListEndorsements(nullptr), 0);

    // Walks the holders through each state: Unions at -1 and Farmers at 0 give true, Unions at 1
    // and Farmers at 0 give false, and Farmers back at -1 gives true again.
    EXPECT_TRUE(world->HasUnclaimedEndorsement());
    unions->SetHolder(1);
    EXPECT_FALSE(world->HasUnclaimedEndorsement());
    // The change is made through the scenario pointer and seen by the world at once, so the answer
    // is worked out from the live holders and not remembered.
    s->Endorsements()["Farmers"]->SetHolder(-1);
    EXPECT_TRUE(world->HasUnclaimedEndorsement());
}

TEST_F(LookupsWorld, ForumsAndTheirQuestionTables)
{
    CScenario* s = MakeScenario();
    ASSERT_NE(world->FindForumDef("morningshow"), nullptr);    // letter case ignored
    EXPECT_EQ(world->FindForumDef("morningshow")->GetTag(), "MorningShow");
    EXPECT_EQ(world->FindForumDef("Radio"), nullptr);
    EXPECT_EQ(world->FindForumDef(nullptr), nullptr);

    // The stored key is MORNINGSHOWQ1, so this mixed-case name shows that letter case is ignored
    // for question keys too.
    CQuestion* q = world->FindForumEntryValue("MorningShowQ1");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetTag(), "Q1");
    EXPECT_EQ(world->FindForumEntryValue("MorningShowQ9"), nullptr);
    EXPECT_EQ(world->FindForumEntryValue(nullptr), nullptr);
    ASSERT_NE(world->FindForumEntry("morningshowyes"), nullptr);
    EXPECT_EQ(world->FindForumEntry("MorningShowQ1"), nullptr);  // a question is not a response

    struct Case {
        const char* issue;
        const char* forum;
        std::vector<std::string> keys;
    };
    // An empty or null filter lets everything through, and two filters must both match. Keys come
    // out in ascending order, so LATENIGHTQ3 precedes the MORNINGSHOW keys although it was added
    // after them.
    const Case cases[] = {
        {"", "", {"LATENIGHTQ3", "MORNINGSHOWQ1", "MORNINGSHOWQ2"}},   // main questions only
        {"JOBS", "", {"LATENIGHTQ3", "MORNINGSHOWQ1"}},
        {"", "morningshow", {"MORNINGSHOWQ1", "MORNINGSHOWQ2"}},
        {"JOBS", "MorningShow", {"MORNINGSHOWQ1"}},
        {"jobs", "", {}},                                              // issues are exact
        {nullptr, nullptr, {"LATENIGHTQ3", "MORNINGSHOWQ1", "MORNINGSHOWQ2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> keys{"stale"};
        EXPECT_EQ(world->ListForumEntries(c.issue, c.forum, &keys), static_cast<int32_t>(c.keys.size()));
        EXPECT_EQ(keys, c.keys) << (c.issue ? c.issue : "null") << " / " << (c.forum ? c.forum : "null");
    }
    // A null list gives 0, not the 3 matches that the same filters find above.
    EXPECT_EQ(world->ListForumEntries("", "", nullptr), 0);

    // Either forum is a correct answer, so the test accepts both and does not depend on the random
    // sequence.
    const CForum* random = world->GetRandomScenarioEntry();
    ASSERT_NE(random, nullptr);
    EXPECT_TRUE(random == s->GetForums()[0] || random == s->GetForums()[1]);
    EXPECT_STREQ(world->GetFlagImageName(), "Ruritania.png");
}

TEST_F(LookupsWorld, ScenarioWordsAreTheLowerCaseStateWords)
{
    CScenario s;
    EXPECT_STREQ(s.GetWordA(), "state");
    EXPECT_STREQ(s.GetWordB(), "states");
    // The element texts are capitalised on purpose: the scenario made by the reader must hand them
    // back in lower case, Province as province.
    CScenarioXML reader;
    reader.SetElement("AltStateName", "Province");
    reader.SetElement("AltStateNamePlural", "Provinces");
    CScenario* read = reader.GetScenario(false);
    EXPECT_STREQ(read->GetWordA(), "province");
    EXPECT_STREQ(read->GetWordB(), "provinces");
}

// ---- weighted strength comparison ----------------------------------------------------------------

TEST_F(LookupsWorld, WeightedStateTripleByHand)
{
    // Electoral votes 10, 30, 0, 60; side 0's vote multipliers 1, 0, 5, 0.5 make its per-state
    // comparison 2, 1, 6 and 1.5 for every party.
    MakeMap({10, 30, 0, 60});
    const float multipliers[4] = {1.0f, 0.0f, 5.0f, 0.5f};
    // A state's comparison is 1 plus the multiplier, so 1, 0, 5 and 0.5 give 2, 1, 6 and 1.5.
    // State 2 gets the largest value and no votes, so any weight wrongly given to it would show
    // clearly.
    for (int s = 0; s < 4; ++s) world->GetClassState(s)->SetVoteMultiplier(0, multipliers[s]);

    struct Case {
        int32_t side;
        int32_t first;
        float expected;
    };
    // The divisor is the votes of the states counted, not of the whole map: from state 1 it is 30
    // + 60 = 90, so 120 / 90 = 1.333. A first state of -1 means the same as 0. From state 2 the
    // sum is 0 x 6 + 60 x 1.5 over 60, which is 1.5.
    const Case cases[] = {
        {0, -1, (10 * 2.0f + 30 * 1.0f + 60 * 1.5f) / 100.0f},   // 1.4
        {0, 0, 1.4f},
        {0, 1, (30 * 1.0f + 60 * 1.5f) / 90.0f},                 // 1.333
        {0, 2, 1.5f},                                            // state 2 has no votes
        {0, 3, 1.5f},
        {0, 4, 0.0f},                                            // past the last state
        {1, -1, 1.0f},                                           // side 1 has no multipliers
        {2, -1, 0.0f},                                           // no such side
    };
    for (const Case& c : cases) {
        const PartyTriple t = world->GetWeightedStateTriple(c.side, c.first);
        for (int p = 0; p < 3; ++p)
            EXPECT_NEAR(t[p], c.expected, 1e-5) << "side " << c.side << " from " << c.first << " party " << p;
    }
}

TEST_F(LookupsWorld, WeightedStateTripleWithoutVotesIsZero)
{
    // With two states and no votes the total weight is 0, and the answer must be a zero triple,
    // not the result of dividing by zero. A missing map gives the same.
    MakeMap({0, 0});
    EXPECT_EQ(world->GetWeightedStateTriple(0, -1), PartyTriple());
    world->SetStateMap(nullptr);
    EXPECT_EQ(world->GetWeightedStateTriple(0, -1), PartyTriple());
}

// ---- game objects --------------------------------------------------------------------------------

// A graphic of the list's template for a kind, answering the interfaces asked for.
RecordingGraphic* InstallTemplate(classWorld* world, int32_t kind, bool material, bool figure)
{
    auto* g = new RecordingGraphic(material, figure);
    g->AddRef();
    // The object list must already exist, since GetObjectList returns null before
    // CreateObjectList. The list takes its own reference here, so after the Release below the
    // returned graphic is borrowed and lasts only as long as something else holds it.
    world->GetObjectList()->SetTemplate(kind, g);
    g->Release();
    return g;
}

TEST_F(LookupsWorld, ObjectListIsOwnedAndReplaced)
{
    EXPECT_EQ(world->GetObjectList(), nullptr);
    EXPECT_EQ(world->CreateMapObject("IconID_1", 42, 1, ""), -1);   // nothing to make it in
    world->CreateObjectList();
    ASSERT_NE(world->GetObjectList(), nullptr);
    EXPECT_EQ(Record().managersAlive, 1);
    const int32_t id = world->CreateMapObject("IconID_1", 42, 1, "");
    // The first object of a new list gets this id, and the next one gets 0x05000001. Later tests
    // rely on a new list starting here again.
    EXPECT_EQ(id, 0x05000000);
    EXPECT_EQ(Record().objectsAlive, 1);

    world->CreateObjectList();                  // the old list goes with its objects
    EXPECT_EQ(Record().managersAlive, 1);
    EXPECT_EQ(Record().objectsAlive, 0);
    // An id has meaning only in the list that made it. A new list hands out the same first id
    // again, so an id kept across CreateObjectList may later name a different object.
    EXPECT_EQ(world->GetObject(id), nullptr);
    world->DestroyObjectList();
    EXPECT_EQ(Record().managersAlive, 0);
    EXPECT_EQ(world->GetObjectList(), nullptr);
    EXPECT_EQ(world->GetObject(id), nullptr);
    world->RemoveObject(id);                    // no list: nothing happens
    world->ClearObjectNode(3);
    world->SetObjectNode(3, nullptr, -1, -1);
}

TEST_F(LookupsWorld, TheCampaignMakesItsObjectListAndLeavingDropsIt)
{
    world->SetupMapObjectTypes();
    ASSERT_NE(world->GetObjectList(), nullptr);
    EXPECT_EQ(Record().managersAlive, 1);
    // The count staying at 1 shows that the second call destroys the first list and does not leak
    // it.
    world->SetupMapObjectTypes();               // a loaded game starts from a fresh list
    EXPECT_EQ(Record().managersAlive, 1);
    world->EndCurrentGame();
    EXPECT_EQ(world->GetObjectList(), nullptr);
    EXPECT_EQ(Record().managersAlive, 0);
}

TEST_F(LookupsWorld, ObjectsAreFetchedWithAReferenceAndRemoved)
{
    world->CreateObjectList();
    const int32_t first = world->CreateMapObject("A", 42, 1, "");
    const int32_t second = world->CreateMapObject("B", 43, 1, "");
    EXPECT_EQ(second, 0x05000001);
    // CreateMapObject answers -1 on failure, so fetching or removing -1 must do nothing; callers
    // can then pass its result on without a check.
    EXPECT_EQ(world->GetObject(-1), nullptr);
    world->RemoveObject(-1);
    EXPECT_EQ(Record().objectsAlive, 2);

    CBXGameObject* object = world->GetObject(first);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetRefCount(), 2);        // the list's and the caller's
    // The caller has to give back the reference that GetObject added. Without this the object
    // would outlive RemoveObject and the alive count below would be 2, not 1.
    object->Release();

    world->RemoveObject(first);
    EXPECT_EQ(world->GetObject(first), nullptr);
    EXPECT_EQ(Record().objectsAlive, 1);
    // Ids are reused after a removal, so an id kept past RemoveObject can come to mean another
    // object.
    EXPECT_EQ(world->CreateMapObject("C", 42, 1, ""), first);   // the freed slot again
}

TEST_F(LookupsWorld, IconOnlyModeAndDisplayFlag)
{
    struct Case {
        int32_t iconOnly;
        int32_t type;
        int32_t visible;
        const char* texture;
        bool made;
        bool shown;
    };
    // The object is shown when the visible flag is set or the texture name is not empty; a null
    // name counts as empty. Icon-only mode is decided before that, so type 4 is refused even with
    // a texture.
    const Case cases[] = {
        {0, 42, 0, "", true, false},
        {0, 42, 1, "", true, true},
        {0, 42, 0, "Ad_Jobs.png", true, true},     // a texture always shows the object
        {0, 42, 0, nullptr, true, false},
        {1, 42, 1, "", false, false},              // icon-only mode: only 40 and 41
        {1, 4, 1, "Ad_Jobs.png", false, false},
        {1, 40, 0, "", true, false},
        {1, 41, 1, "", true, true},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty recorder and a new list, so exactly one creation is
        // recorded and its id is the first one again.
        lookupstest::ResetRecorder();
        Record().iconOnlyMode = c.iconOnly;
        world->CreateObjectList();
        const int32_t id = world->CreateMapObject("IconID_0x00000007", c.type, c.visible, c.texture);
        SCOPED_TRACE("type " + std::to_string(c.type) + " icon-only " + std::to_string(c.iconOnly));
        // A refused type must stop before any work: no object is created and the resource manager
        // is not asked for the texture.
        if (!c.made) {
            EXPECT_EQ(id, -1);
            EXPECT_TRUE(Record().createdObjects.empty());
            EXPECT_TRUE(Record().textureLookups.empty());
            continue;
        }
        EXPECT_EQ(id, 0x05000000);
        ASSERT_EQ(Record().createdObjects.size(), 1u);
        EXPECT_EQ(Record().createdObjects[0].name, "IconID_0x00000007");
        EXPECT_EQ(Record().createdObjects[0].templateIndex, c.type);
        // The display flag reaches the object manager as its makeCopy argument, which is where the
        // recorder sees it.
        EXPECT_EQ(Record().createdObjects[0].makeCopy, c.shown);
    }
}

TEST_F(LookupsWorld, MapObjectIsTurnedScaledAndTextured)
{
    world->CreateObjectList();
    // This graphic answers the material interface but not the figure one, so outline and texture
    // should arrive while the figure lighting stays at its starting value of -1.
    RecordingGraphic* graphic = InstallTemplate(world, 42, true, false);
    const int32_t id = world->CreateMapObject("Ad", 42, 0, "Ad_Jobs_R.png");
    ASSERT_NE(id, -1);

    CBXGameObject* object = world->GetObject(id);
    ASSERT_NE(object, nullptr);
    // A quarter turn backwards about the first axis, about -1.5708 radians, with the other two
    // angles left at 0.
    EXPECT_FLOAT_EQ(object->rotation[0], -static_cast<float>(M_PI / 2));
    EXPECT_FLOAT_EQ(object->rotation[1], 0.0f);
    EXPECT_FLOAT_EQ(object->rotation[2], 0.0f);
    for (float s : object->scale) EXPECT_FLOAT_EQ(s, 1.0f);
    object->Release();

    EXPECT_FLOAT_EQ(graphic->outline[0], 0.05f);
    EXPECT_FLOAT_EQ(graphic->outline[1], 0.25f);
    ASSERT_EQ(Record().textureLookups, std::vector<std::string>{"Ad_Jobs_R.png"});
    EXPECT_EQ(Record().textureArgs[0], (std::array<int32_t, 4>{1, 1, 1, -1}));
    auto* texture = static_cast<lookupstest::NamedTexture*>(graphic->textures[2]);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->file, "Ad_Jobs_R.png");
    // A count of 1 shows that the world released its own reference after handing the texture to
    // the graphic; 2 would be a leak for every textured object.
    EXPECT_EQ(texture->GetRefCount(), 1);       // only the graphic holds it
    EXPECT_FLOAT_EQ(graphic->light1[0], -1.0f);  // not a figure: nothing set through that
    EXPECT_EQ(graphic->refs, 2);                 // the template's and the object's

    // Without a texture name slot 2 is cleared; without a resource manager it stays empty.
    world->CreateMapObject("Ad2", 42, 1, "");
    // Indexing the map yields null for an absent slot as well, so the call count is what proves
    // that SetTexture was really called with null. The objects share the template's graphic here,
    // so the count grows with each creation.
    EXPECT_EQ(graphic->textures[2], nullptr);
    EXPECT_EQ(graphic->textureCalls, 2);
    Record().resourceManagerExists = false;
    world->CreateMapObject("Ad3", 42, 1, "Ad_Jobs_R.png");
    EXPECT_EQ(graphic->textures[2], nullptr);
    EXPECT_EQ(graphic->textureCalls, 3);
    // Still the single lookup from the first object: an empty name and a missing manager both skip
    // the request.
    EXPECT_EQ(Record().textureLookups.size(), 1u);
}

TEST_F(LookupsWorld, ActivistFiguresTakeTheirPartyColour)
{
    struct Case {
        int32_t kind;
        int32_t side;
        bool scenario;
        int32_t visible;
        std::vector<int32_t> tinted;
        std::array<float, 4> colour;
    };
    const std::array<float, 4> red{1, 0, 0, 1}, blue{0, 0, 1, 1}, grey{kGrey, kGrey, kGrey, 1};
    const Case cases[] = {
        {11, 0, true, 1, {5, 7}, red},       // cheerleader, first side: type 4
        {11, 1, true, 1, {5, 7}, blue},      // type 22 belongs to party 1
        {15, 0, true, 1, {4}, red},          // consultant: one tint slot
        {19, 1, true, 1, {0}, blue},         // intimidator: slot 0
        {13, 0, false, 1, {6, 7}, grey},     // no scenario: grey
        {11, 0, true, 0, {}, red},           // not shown: no tint
        {23, 0, true, 1, {5}, red},          // the operative (type 15) has a row too
    };
    CCandidateConfig* config = CreateCandidateConfig("Agent");
    for (const Case& c : cases) {
        // The scenario is dropped before each case, so the one marked false really runs without
        // party colours and does not inherit those of the case before.
        world->SetScenario(nullptr);
        if (c.scenario) MakeScenario();
        lookupstest::ResetRecorder();
        world->CreateObjectList();
        const int32_t type = classWorld::GetActivistIconType(c.kind, c.side);
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " side " + std::to_string(c.side));
        ASSERT_NE(type, -1);
        // The figure must be the kind's template before the object is made, because the lights and
        // tints are applied to the graphic the new object gets from it.
        world->SetObjectNode(type, config, -1, -1);
        ASSERT_EQ(Record().madeGraphics.size(), 1u);
        RecordingGraphic* figure = Record().madeGraphics[0];
        ASSERT_NE(world->CreateMapObject("Agent_01_1", type, c.visible, ""), -1);

        // Lights and outline are expected in every case, also when the figure is not shown; only
        // the tint depends on the flag and on the colour.
        EXPECT_EQ(figure->ambient, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f}));
        EXPECT_EQ(figure->light1, (std::array<float, 3>{5.0f, 5.0f, 5.0f}));
        EXPECT_EQ(figure->outlineRange, (std::array<float, 2>{0.05f, 0.25f}));
        // The recorded slots come from a std::map and so in ascending order, which the expected
        // lists must follow. Comparing whole lists also catches a tint in a slot that should have
        // been left alone.
        std::vector<int32_t> tinted;
        for (const auto& [slot, colour] : figure->colours) {
            tinted.push_back(slot);
            for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(colour[i], c.colour[i]) << "slot " << slot;
        }
        EXPECT_EQ(tinted, c.tinted);
    }
    // A figure type outside the activist table (the candidate of side 0) is lit but not tinted.
    lookupstest::ResetRecorder();
    world->CreateObjectList();
    world->SetObjectNode(0, config, -1, -1);
    ASSERT_NE(world->CreateMapObject("Candidate 0", 0, 1, ""), -1);
    EXPECT_TRUE(Record().madeGraphics[0]->colours.empty());
    EXPECT_EQ(Record().madeGraphics[0]->ambient[0], 0.5f);
    world->DestroyObjectList();
    config->Release();
}

TEST_F(LookupsWorld, FailedCreationAndLostObjects)
{
    world->CreateObjectList();
    // It answers both interfaces, so any attempt to dress the object after a failure would leave a
    // trace in the graphic.
    RecordingGraphic* graphic = InstallTemplate(world, 42, true, true);
    Record().failCreate = true;
    EXPECT_EQ(world->CreateMapObject("A", 42, 1, "Ad.png"), -1);
    EXPECT_TRUE(Record().textureLookups.empty());
    Record().failCreate = false;
    Record().loseObjects = true;                // made, but cannot be fetched back
    // The id is still returned when the object cannot be fetched back; only the rotation, outline
    // and texture steps are skipped. The outline below keeps its starting value of -1.
    EXPECT_EQ(world->CreateMapObject("A", 42, 1, "Ad.png"), 0x05000000);
    EXPECT_TRUE(Record().textureLookups.empty());
    EXPECT_EQ(graphic->textureCalls, 0);
    EXPECT_FLOAT_EQ(graphic->outline[0], -1.0f);
}

TEST_F(LookupsWorld, TemplatesComeFromTheMapDisplay)
{
    world->CreateObjectList();
    CCandidateConfig* config = CreateCandidateConfig("Agent_Fixer");
    world->SetObjectNode(7, config, 5, -1);
    // Kind, appearance and both slot numbers must reach the map display unchanged, including the
    // -1.
    ASSERT_EQ(Record().mapDisplayCalls.size(), 1u);
    const lookupstest::MapDisplayCall call = Record().mapDisplayCalls[0];
    EXPECT_EQ(call.kind, 7);
    EXPECT_EQ(call.config, config);
    EXPECT_EQ(call.slotA, 5);
    EXPECT_EQ(call.slotB, -1);
    RecordingGraphic* figure = Record().madeGraphics[0];
    EXPECT_EQ(lookupstest::TemplateOf(7), figure);
    EXPECT_EQ(figure->refs, 2);                 // the recorder's and the list's: the world kept none

    // A null appearance clears the template without asking the map display, so the call count
    // stays at 1. The figure itself lives on through the recorder's reference and can still be
    // read below.
    world->SetObjectNode(7, nullptr, 5, -1);    // no appearance: the kind loses its template
    EXPECT_EQ(Record().mapDisplayCalls.size(), 1u);
    EXPECT_EQ(lookupstest::TemplateOf(7), nullptr);
    EXPECT_EQ(figure->refs, 1);

    world->SetObjectNode(8, config, -1, -1);
    ASSERT_NE(lookupstest::TemplateOf(8), nullptr);
    world->ClearObjectNode(8);
    EXPECT_EQ(lookupstest::TemplateOf(8), nullptr);
    world->ClearObjectNode(500);                // out of range: ignored by the list

    classWorld::SetObjectGraphicMaker(nullptr);   // no map display
    // Without a maker no call is recorded, so the total stays at the two made for kinds 7 and 8,
    // and kind 9 gets no template.
    world->SetObjectNode(9, config, -1, -1);
    EXPECT_EQ(lookupstest::TemplateOf(9), nullptr);
    EXPECT_EQ(Record().mapDisplayCalls.size(), 2u);
    config->Release();
}

}  // namespace
