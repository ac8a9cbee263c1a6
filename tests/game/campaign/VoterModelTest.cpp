// The voter model, polls and awareness on a small hand-made world, with the expected numbers
// worked out by hand from the rules.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "tests/game/campaign/CampaignStandIns.h"

namespace {

class VoterModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        world = GetWorld();
        world->ResetCampaign();
        map = new TestStateMap();
        // One issue that matters equally (10) to every party; every party's default position 5.
        map->AddIssue(new TestIssue("TAXES", false, 10, 5));
        ohio = map->AddState(new TestState("Ohio", 1000, 40, 40, 20, 10));
        empty = map->AddState(new TestState("Nowhere", 0, 40, 40, 20, 0));
        world->SetStateMap(map);
        left = world->CreatePlayer(0, 0);
        left->SetParty(0);
        right = world->CreatePlayer(1, 0);
        right->SetParty(1);
    }
    void TearDown() override
    {
        world->ResetCampaign();
        world->SetStateMap(nullptr);
    }

    classWorld* world = nullptr;
    TestStateMap* map = nullptr;
    TestState* ohio = nullptr;
    TestState* empty = nullptr;
    classPlayer* left = nullptr;
    classPlayer* right = nullptr;
};

// Equal strength: each side wins 2/3 of its own party's 400, 1/3 of the other's 400 and half of
// the 200 independents: 266 + 133 + 100 = 499 caring voters, scaled by (awareness + 50) / 150.
TEST_F(VoterModel, SupportFollowsAwarenessAsWorkedOutByHand)
{
    struct Case { float aw0, aw1; int32_t s0, s1; };
    const Case cases[] = {
        {0, 0, 166, 166},       // 50/150 x 499 = 166.33
        {100, 5, 499, 182},     // 150/150 x 499; 55/150 x 499 = 182.97
        {40, 70, 299, 399},     // 90/150 x 499 = 299.4; 120/150 x 499 = 399.2
    };
    for (const Case& c : cases) {
        ohio->SetAwareness(c.aw0, 0);
        ohio->SetAwareness(c.aw1, 1);
        EXPECT_EQ(world->GetStateSupport(0, 0), c.s0) << c.aw0;
        EXPECT_EQ(world->GetStateSupport(0, 1), c.s1) << c.aw1;
    }
}

TEST_F(VoterModel, PollsInPartyOrderWithLeanAndClamp)
{
    ohio->SetAwareness(100, 0);
    ohio->SetAwareness(5, 1);
    struct Case { float lean; float A, B, U; };
    const Case cases[] = {
        {0, 49.9f, 18.2f, 31.9f},
        {3, 51.397f, 17.654f, 30.949f},     // 499 x 1.03, 182 x 0.97
        {-3, 48.403f, 18.746f, 32.851f},
    };
    for (const Case& c : cases) {
        ohio->SetLean(c.lean);
        PartyTriple t;
        ohio->ComputePoll(t, true);
        EXPECT_NEAR(t[0], c.A, 1e-3) << c.lean;
        EXPECT_NEAR(t[1], c.B, 1e-3) << c.lean;
        EXPECT_NEAR(t[2], c.U, 1e-3) << c.lean;
    }
    // Without lean the poll ignores it.
    PartyTriple raw;
    ohio->ComputePoll(raw, false);
    EXPECT_NEAR(raw[0], 49.9f, 1e-3);

    // When the Left side is side 1, the poll still reports the Left side first.
    left->SetParty(1);
    right->SetParty(0);
    world->MarkVotesDirty();
    ohio->SetLean(0);
    PartyTriple swapped;
    ohio->ComputePoll(swapped, true);
    EXPECT_NEAR(swapped[0], 18.2f, 1e-3);
    EXPECT_NEAR(swapped[1], 49.9f, 1e-3);

}

TEST_F(VoterModel, EmptyStatePollsAllUndecidedAndSideWithoutPlayerHasNoSupport)
{
    PartyTriple t;
    empty->ComputePoll(t, true);
    EXPECT_EQ(t, PartyTriple(0, 0, 100));

    world->DeletePlayer(1);
    ohio->SetAwareness(100, 0);
    EXPECT_EQ(world->GetStateSupport(0, 1), 0);
    // Against no opponent, side 0 still faces the plain +300 strength of an empty side.
    EXPECT_GT(world->GetStateSupport(0, 0), 0);
}

TEST_F(VoterModel, ExcessOverPopulationIsSplitFromBothSides)
{
    // Party voters from 1000 people, but only 600 of them count as voting population.
    TestStateMap* m = new TestStateMap();
    m->AddIssue(new TestIssue("TAXES", false, 10, 5));
    TestState* s = m->AddState(new TestState("Odd", 600, 40, 40, 20, 3));
    s->partyBase = 1000;
    world->SetStateMap(m);
    s->SetAwareness(100, 0);
    s->SetAwareness(100, 1);
    s->SetLean(0);
    PartyTriple t;
    s->ComputePoll(t, true);
    // A = B = 499 / 6 = 83.17; U = -66.33 -> each side loses 33.17.
    EXPECT_NEAR(t[0], 50.0f, 1e-3);
    EXPECT_NEAR(t[1], 50.0f, 1e-3);
    EXPECT_EQ(t[2], 0.0f);
}

TEST_F(VoterModel, StanceAgainstTheStateStillKeepsShareThroughThePlus300)
{
    // The Right candidate opposes the issue (-50 after the record's fold): strength becomes 1.
    classPlayer::StanceRecord r{};
    r[0] = -60;
    right->SetStanceRecord("TAXES", r);
    r[0] = 1;                                  // a mild Left candidate: strength 50
    left->SetStanceRecord("TAXES", r);
    ohio->SetAwareness(100, 0);
    ohio->SetAwareness(100, 1);
    const int32_t s1 = world->GetStateSupport(0, 1);
    const int32_t s0 = world->GetStateSupport(0, 0);
    EXPECT_GT(s0, s1);
    // Independents: 301^1.5 / (301^1.5 + (50^1.5 + 300)^1.5) = 0.2381 of 200 -> 47; the other
    // parties add their halved shares.
    EXPECT_GT(s1, 47);
}

TEST_F(VoterModel, RecomputesLazilyOnlyAfterAChange)
{
    ohio->SetAwareness(50, 0);
    world->GetStateSupport(0, 0);
    const int before = ohio->voterReads.load();
    world->GetStateSupport(0, 0);
    world->GetStateSupport(0, 1);
    EXPECT_EQ(ohio->voterReads.load(), before);     // nothing changed: no recomputation

    ohio->AddAwareness(10, 0);                       // marks only this state
    EXPECT_TRUE(ohio->IsDirty());
    world->GetStateSupport(0, 0);
    EXPECT_GT(ohio->voterReads.load(), before);
    EXPECT_FALSE(ohio->IsDirty());
    EXPECT_FALSE(world->AreVotesDirty());
}

TEST_F(VoterModel, AwarenessScaleAndBounds)
{
    left->AddModifier("__AWARENESSSCALE", 0, 0.5f);
    struct Case { float add; float expect; };
    const Case steps[] = {
        {10, 15},       // 0 + 10 x 1.5
        {-100, 5},      // never below 5
        {1000, 100},    // never above 100
        {-20, 70},      // 100 - 30
    };
    for (const Case& c : steps) {
        ohio->AddAwareness(c.add, 0);
        EXPECT_FLOAT_EQ(ohio->GetPlayerStateValue(0), c.expect) << c.add;
    }
    // A scale of -2 turns a gain into a loss, still within the bounds.
    left->AddModifier("__AWARENESSSCALE", 0, -2.5f);
    ohio->AddAwareness(100, 0);
    EXPECT_FLOAT_EQ(ohio->GetPlayerStateValue(0), 5.0f);
    // Set stores only values >= 0.
    ohio->SetAwareness(-1, 1);
    EXPECT_FLOAT_EQ(ohio->GetPlayerStateValue(1), 0.0f);
}

TEST_F(VoterModel, WinnerByRawSupportAndNationalPoll)
{
    ohio->SetAwareness(100, 0);
    ohio->SetAwareness(5, 1);
    ohio->SetLean(-3);                    // the lean never decides an election
    EXPECT_EQ(ohio->DecideWinner(), 0);
    ohio->SetAwareness(5, 0);
    ohio->SetAwareness(5, 1);
    int wins[2] = {0, 0};
    for (int i = 0; i < 40; ++i) ++wins[ohio->DecideWinner()];
    EXPECT_GT(wins[0], 0);
    EXPECT_GT(wins[1], 0);

    // National poll: weighted by electoral votes (the empty state has none).
    ohio->SetAwareness(100, 0);
    ohio->SetLean(0);
    const PartyTriple n = world->ComputeNationalPoll();
    EXPECT_NEAR(n[0], 49.9f, 1e-3);
    EXPECT_NEAR(n[1], 18.2f, 1e-3);
}

TEST_F(VoterModel, ConcurrentReaderUnderTheWorldLock)
{
    // The opponent's reads (the lazy vote recomputation, the stance cache, the top-issue lists)
    // race the main thread's changes, made under the write lock, and the main thread's own
    // reads, which take no world lock because no other thread changes the world.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            WorldReadLock lock;
            PartyTriple t;
            ohio->ComputePoll(t, true);
            (void)left->GetModifier("TAXES", 0);
            (void)right->GetModifier("TAXES", -1);
            CIssue* top[2];
            (void)ohio->GetTopIssues(3, top, 2);
            (void)ohio->GetMargin();
            ++reads;
        }
    });
    for (int i = 0; i < 200 || reads.load() < 50; ++i) {
        {
            WorldWriteLock lock;
            ohio->AddAwareness(1, i & 1);
            left->AddModifier("TAXES", 0, 0.5f);
            right->AddModifier("TAXES", -1, -0.25f);
        }
        EXPECT_GE(world->GetStateSupport(0, i & 1), 0);
        (void)left->GetModifier("TAXES", 0);
        PartyTriple t;
        ohio->ComputePoll(t, false);
    }
    stop = true;
    reader.join();
    // Once the changes stop, the lazily kept table equals a full recomputation.
    const int32_t lazy[2] = {world->GetStateSupport(0, 0), world->GetStateSupport(0, 1)};
    world->MarkVotesDirty();
    EXPECT_EQ(world->GetStateSupport(0, 0), lazy[0]);
    EXPECT_EQ(world->GetStateSupport(0, 1), lazy[1]);
}

}  // namespace

namespace {

TEST_F(VoterModel, OpenCasesDecidedOnce)
{
    // A negative trait under a fractional power counts as 0: the numbers stay those of no trait.
    classPlayer::StanceRecord r{};
    r[0] = -20;
    left->SetStanceRecord("_CHARISMA", r);
    left->SetStanceRecord("_COMPASSION", r);
    EXPECT_EQ(world->GetStateSupport(0, 0), 166);
    EXPECT_EQ(world->GetStateSupport(0, 1), 166);

    // A party to which nothing matters (S_p = 0) has no caring voters.
    TestStateMap* m = new TestStateMap();
    m->AddIssue(new TestIssue("NOTHING", false, 0, 5));
    TestState* s = m->AddState(new TestState("Quiet", 1000, 40, 40, 20, 3));
    world->SetStateMap(m);
    s->SetAwareness(100, 0);
    EXPECT_EQ(world->GetStateSupport(0, 0), 0);
    EXPECT_EQ(world->GetStateSupport(0, 1), 0);
    PartyTriple t;
    s->ComputePoll(t, true);
    EXPECT_EQ(t, PartyTriple(0, 0, 100));
}

// The cases the rules leave open, each decided once, in one table. The state: 1000 voters
// (400 Left, 400 Right, 200 independents) and one issue that every party rates 10 at position 5;
// equal strengths give each side 2/3 of its own party, 1/3 of the other's and 1/2 of the
// independents, scaled by (awareness + 50) / 150 and truncated.
TEST_F(VoterModel, OpenCasesTable)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        int32_t state;
        int32_t s0, s1;
        PartyTriple poll;
    };
    const Case cases[] = {
        {"no change", [] {}, 0, 166, 166, PartyTriple(16.6f, 16.6f, 66.8f)},
        {"a negative trait under a fractional power counts as 0",
         [&] {
             classPlayer::StanceRecord r{};
             r[0] = -20;
             left->SetStanceRecord("_CHARISMA", r);
             left->SetStanceRecord("_COMPASSION", r);
             left->SetStanceRecord("_COMELINESS", r);
         },
         0, 166, 166, PartyTriple(16.6f, 16.6f, 66.8f)},
        {"independents to whom no issue matters (S_p = 0) give no share",
         [&] { map->issues[0]->SetImportance(2, 0); }, 0, 133, 133,       // 50/150 x (266 + 133)
         PartyTriple(13.3f, 13.3f, 73.4f)},
        {"a side without a player has support 0",
         [&] { world->DeletePlayer(1); }, 0, 0, 0, PartyTriple(0, 0, 100)},
        {"a state without voting population polls (0, 0, 100)", [] {}, 1, 0, 0, PartyTriple(0, 0, 100)},
    };
    for (const Case& c : cases) {
        SetUp();
        c.change();
        world->MarkVotesDirty();
        const int32_t s0 = world->GetStateSupport(c.state, 0);
        if (world->GetPlayer(1)) {
            EXPECT_EQ(s0, c.s0) << c.what;
        } else {
            EXPECT_GT(s0, 0) << c.what;     // side 0 still wins voters against nobody
        }
        EXPECT_EQ(world->GetStateSupport(c.state, 1), c.s1) << c.what;
        PartyTriple t;
        world->GetClassState(c.state)->ComputePoll(t, false);
        if (world->GetPlayer(1)) {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], c.poll[i], 1e-3) << c.what << " " << i;
        } else {
            EXPECT_FLOAT_EQ(t[1], 0.0f) << c.what;
        }
        TearDown();
    }

    // DistributeUndecided with A + B = 0: the half of the undecided share is split evenly.
    struct Dist { PartyTriple in, out; };
    const Dist dists[] = {
        {{0, 0, 100}, {41, 41, 18}},     // h 50: trunc(25) + 16.67 -> 41
        {{0, 0, 30}, {12, 12, 76}},      // h 15: trunc(7.5) = 7, + 5 -> 12; the third is 100 - 24
        {{0, 0, 0}, {0, 0, 100}},        // nothing to hand out; the third is what is left of 100
    };
    for (const Dist& d : dists) {
        PartyTriple t = d.in;
        t.DistributeUndecided();
        EXPECT_EQ(t, d.out) << d.in[2];
    }
}

}  // namespace
