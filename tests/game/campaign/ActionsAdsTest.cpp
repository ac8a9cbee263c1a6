// Ads: costs and upkeep, kinds and images, the placement, weekly and removal effects worked out by
// hand on the small campaign, and the confirmed ad records.
#include <cmath>

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CampaignActions.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classState.h"
#include "game/shell/SteamPlatform.h"
#include "platform/steam/SteamApi.h"
#include "tests/game/campaign/ActionsFixture.h"
#include "tests/game/campaign/GameStandIns.h"

namespace {

using Ads = ActionsWorld;

// Builds the ad record the tests below hand to classAd or AddAd. The subject comes first and the
// owner second, so Record(1, 0, ...) is side 0's ad about side 1; both are plain ints, so a swap
// still compiles. The last argument becomes stateAsked, where -1 asks for the state the owner's
// candidate is in.
AdRecord Record(int subject, int owner, int type, const char* issue, bool positive, int state)
{
    AdRecord r;
    r.subjectSide = subject;
    r.ownerSide = owner;
    r.type = type;
    r.issue = issue;
    r.positive = positive ? 1 : 0;
    r.stateAsked = state;
    return r;
}

// The scale is added to 1 and multiplies the base: 250 x 1.5 = 375 for the radio type at +0.5, and
// 450 x 0.5 = 225 for type 2 at -0.5. At -0.9 the plain product would be 45, so the 40% floor
// gives 180. Upkeep works the same way on its own base, 20 x 1.5 = 30, and its 4.5 is cut to 4.
TEST_F(Ads, CostsAndUpkeepFollowTheOwnersScales)
{
    struct Case {
        int type;
        float costScale, upkeepScale;
        int cost, upkeep;
    } cases[] = {
        {0, 0.0f, 0.0f, 50, 3},
        {1, 0.0f, 0.0f, 250, 20},
        {2, 0.0f, 0.0f, 450, 30},
        {2, -0.9f, 0.0f, 180, 30},     // never below 40% of the base
        {2, -0.5f, -1.5f, 225, 4},     // a negative upkeep factor becomes 0.15: 30 x 0.15 = 4.5
        {1, 0.5f, 0.5f, 375, 30},
        {7, 0.0f, 0.0f, 0, 0},         // no such type
    };
    for (const Case& c : cases) {
        // SetModifier brings the value to the given number instead of adding to it, so a row isn't
        // affected by the scales of the row before. Index 1 must match the state passed to AdCost
        // and AdMaintenance.
        SetModifier(0, "__ADCOSTSCALE", 1, c.costScale);
        SetModifier(0, "__ADMAINTENANCESCALE", 1, c.upkeepScale);
        EXPECT_EQ(AdCost(c.type, 1, 0), c.cost) << c.type << " " << c.costScale;
        EXPECT_EQ(AdMaintenance(c.type, 1, 0), c.upkeep) << c.type << " " << c.upkeepScale;
    }
    // Without an owner player the base values.
    EXPECT_EQ(AdCost(2, 1, 5), 450);
    EXPECT_EQ(AdMaintenance(1, 1, -1), 20);
}

// With the last flag false, a positive ad about oneself is kind 0, a positive one about the other
// side is 2 and a negative one about the other side is 3. With that flag true the result here is
// 1, whether the two sides are equal or not.
TEST_F(Ads, KindsAndImages)
{
    EXPECT_EQ(AdKind(0, 0, true, false), 0);
    EXPECT_EQ(AdKind(0, 0, false, true), 1);
    EXPECT_EQ(AdKind(1, 0, true, false), 2);
    EXPECT_EQ(AdKind(1, 0, false, true), 1);
    EXPECT_EQ(AdKind(1, 0, false, false), 3);
    // The file name is built from this image name, not from the issue key: "JOBS" finds the issue,
    // "Jobs" ends up between "Ad_" and the suffix.
    jobs->SetImage("Jobs");
    honesty->SetImage("Honest");
    struct Case {
        AdRecord record;
        const char* path;
    } cases[] = {
        {Record(0, 0, 0, "JOBS", true, 0), "gfx\\Ad_Images\\Ad_Jobs_G.png"},
        {Record(1, 0, 0, "JOBS", false, 0), "gfx\\Ad_Images\\Ad_Jobs_B.png"},
        {Record(1, 0, 0, "JOBS", true, 0), "gfx\\Ad_Images\\Ad_Jobs_B.png"},
        {Record(1, 0, 0, "HONESTY", false, 0), "gfx\\Ad_Images\\Ad_Honest_B.png"},
        {Record(1, 0, 0, "HONESTY", true, 0), "gfx\\Ad_Images\\Ad_Honest_G.png"},
    };
    // For JOBS the ad about the other side gets the _B picture whether it is positive or negative.
    // For HONESTY, with the same two sides, the positive flag decides: false gives _B, true gives
    // _G.
    for (const Case& c : cases) {
        classAd ad(c.record);
        std::string path;
        EXPECT_TRUE(ad.GetImagePath(path));
        EXPECT_EQ(path, c.path);
    }
    classAd gone(Record(0, 0, 0, "NOPE", true, 0));
    // The string starts non-empty so that the last check can tell a cleared result from one that
    // was left untouched when the issue isn't found.
    std::string path = "x";
    EXPECT_FALSE(gone.GetImagePath(path));
    EXPECT_TRUE(path.empty());
}

// The constructor reads the world and the owner's candidate, so week 7 and state 2 must be set
// before the ad is made. An ad built directly, without going through AddAd, has the identifier -1.
TEST_F(Ads, ConstructionTakesTheOwnersStateWhenAskedForMinusOne)
{
    world->SetCurrentWeek(7);
    P(0)->GetCandidate()->SetCurrentState(2);
    classAd ad(Record(0, 0, 1, "JOBS", true, -1));
    EXPECT_EQ(ad.GetState(), 2);
    EXPECT_EQ(ad.GetWeekPlaced(), 7);
    EXPECT_EQ(ad.GetWeeksRunning(), 0u);
    EXPECT_EQ(ad.GetId(), -1);
    ad.SetWeeksRunning(5);
    // Moving to the state the ad already runs in keeps its 5 weeks; moving to another one sets
    // them to 0. The weekly effect grows with the root of this count, so a real move also gives up
    // the growth gained so far.
    ad.Move(2);
    EXPECT_EQ(ad.GetWeeksRunning(), 5u);
    ad.Move(1);
    EXPECT_EQ(ad.GetWeeksRunning(), 0u);
}

// GetModifier with a state index returns the local value plus the national one kept under index
// -1. A radio ad therefore shows 5 + 1.5 = 6.5 in B after placement and 1.5 after removal; the
// negative type 2 ad shows -13 and then -3.
TEST_F(Ads, PlacementAndRemovalEffects)
{
    struct Case {
        int type;
        bool positive;
        float local, national, awareness;
    } cases[] = {
        {0, true, 3, 0, 0},     // a newspaper: no national push, no awareness
        {1, true, 5, 1.5f, 1},
        {2, false, -10, -3, 2},
    };
    int id = 100;
    for (const Case& c : cases) {
        // The starting values are read again for every row because the national push of an earlier
        // ad stays after its removal. Differences keep the rows independent of one another.
        const float local0 = P(1)->GetModifier("JOBS", 1);
        const float national0 = P(1)->GetModifier("JOBS", -1);
        const float aware0[3] = {S(0)->GetPlayerStateValue(0), S(1)->GetPlayerStateValue(0), S(2)->GetPlayerStateValue(0)};
        world->AddAd(Record(1, 0, c.type, "JOBS", c.positive, 1), id);
        // AddAd puts the ad in the list and leaves the modifiers alone; the push comes from
        // ApplyAdPlacement, which looks the ad up by identifier. The order matters, as an
        // identifier that isn't listed returns false, like 999 below.
        ASSERT_TRUE(ApplyAdPlacement(*world, id));
        // The state value carries the national push too.
        EXPECT_NEAR(P(1)->GetModifier("JOBS", 1) - local0, c.local + c.national, 1e-4) << c.type;
        EXPECT_NEAR(P(1)->GetModifier("JOBS", -1) - national0, c.national, 1e-4) << c.type;
        // The awareness gain goes to the owner, side 0, in all three states and not just in B
        // where the ad was placed.
        for (int s = 0; s < 3; ++s) EXPECT_NEAR(S(s)->GetPlayerStateValue(0) - aware0[s], c.awareness, 1e-4);
        // Removal takes back only the local push.
        ASSERT_TRUE(world->DeleteAd(id));
        EXPECT_NEAR(P(1)->GetModifier("JOBS", 1) - local0, c.national, 1e-4) << c.type;
        EXPECT_NEAR(P(1)->GetModifier("JOBS", -1) - national0, c.national, 1e-4) << c.type;
        EXPECT_EQ(world->FindAd(id), nullptr);
        ++id;
    }
    EXPECT_FALSE(world->DeleteAd(999));
    EXPECT_FALSE(ApplyAdPlacement(*world, 999));
}

// Side 0 pays the radio upkeep of 20. The subject's JOBS value falls by 1.6 x 3 = 4.8, from 40 to
// 35.2, while the awareness effects reach both sides and the neighbouring states.
TEST_F(Ads, WeeklyEffectWorkedOutByHand)
{
    // A negative radio ad of side 0 against side 1 on JOBS in B, in its fourth week.
    SetModifier(0, "_CREDIBILITY", -1, 30);
    SetModifier(1, "_CREDIBILITY", -1, 10);
    SetModifier(0, "_CHARISMA", -1, 2);
    SetModifier(0, "_COMELINESS", -1, 5);
    SetModifier(1, "JOBS", 1, 40);
    world->AddAd(Record(1, 0, 1, "JOBS", false, 1), 5);
    classAd* ad = world->FindAd(5);
    ASSERT_NE(ad, nullptr);
    // The weekly pass raises the count before it takes the root. Setting 3 here makes this the
    // fourth week, so the root is exactly 2 and the expected numbers stay simple.
    ad->SetWeeksRunning(3);
    ApplyWeeklyAd(*world, *ad);
    EXPECT_EQ(ad->GetWeeksRunning(), 4u);

    // k = sqrt(4) x 0.02 = 0.04; kind 3 pushes -|M|: v = -40 x 0.04 = -1.6; c = (30 - 10) x 0.1 = 2.
    EXPECT_EQ(P(0)->GetFunds(), 1000 - 20);
    EXPECT_NEAR(P(1)->GetModifier("JOBS", 1), 40.0f - 1.6f * 3.0f, 1e-4);
    // Importance |5| for the subject's party: y = 5; P = 5 x 0.04 x 0.1 x 2 = 0.04; Q = 0.04 x -1 x 0.2 x 2.
    const auto* shifts = S(1)->GetIssueShifts("JOBS");
    // GetIssueShifts returns null for a state where nothing has shifted the issue yet, so the
    // pointer is checked before it is read.
    ASSERT_NE(shifts, nullptr);
    // The shifts lie in groups of three, one entry per party: 0 * 3 + party holds P and 1 * 3 +
    // party holds Q. The owner's party 0 has no P, while the subject's party 1 and the
    // independents at 2 get the same amounts.
    EXPECT_NEAR((*shifts)[0 * 3 + 1], 0.04f, 1e-6);
    EXPECT_NEAR((*shifts)[0 * 3 + 2], 0.04f, 1e-6);
    EXPECT_NEAR((*shifts)[0 * 3 + 0], 0.0f, 1e-6);
    EXPECT_NEAR((*shifts)[1 * 3 + 1], -0.016f, 1e-6);
    EXPECT_NEAR((*shifts)[1 * 3 + 2], -0.016f, 1e-6);
    // Awareness a = 0.75 + 0.2 x 5 = 1.75 for the owner, a quarter for the subject, half next door.
    EXPECT_NEAR(S(1)->GetPlayerStateValue(0), 21.75f, 1e-4);
    EXPECT_NEAR(S(1)->GetPlayerStateValue(1), 20.4375f, 1e-4);
    EXPECT_NEAR(S(0)->GetPlayerStateValue(0), 20.875f, 1e-4);
    EXPECT_NEAR(S(2)->GetPlayerStateValue(0), 20.875f, 1e-4);
    // The subject's quarter share stays in B. From 20 everywhere, the owner reaches 21.75 in B and
    // 20.875 in A and C; the subject reaches 20.4375 in B and keeps 20 in A.
    EXPECT_NEAR(S(0)->GetPlayerStateValue(1), 20.0f, 1e-4);
}

// A newspaper ad costs 3 a week, so funds of 2 are too low and nothing is taken, not even a part.
// The same ad is followed through a paid, an unpaid and another paid week, and each step relies on
// the state left by the one before.
TEST_F(Ads, AnUnpaidWeekRestartsTheGrowthAndKillAdsAsksForRemoval)
{
    SetModifier(0, "JOBS", 0, 50);
    world->AddAd(Record(0, 0, 0, "JOBS", true, 0), 8);
    classAd* ad = world->FindAd(8);
    // Week 1 paid: k = 1 x 0.01, +0.5 on 50.
    ApplyWeeklyAd(*world, *ad);
    EXPECT_NEAR(P(0)->GetModifier("JOBS", 0), 50.5f, 1e-4);
    EXPECT_EQ(P(0)->GetFunds(), 997);
    // Week 2 unpaid: weeks running 1, nothing else.
    P(0)->SetFunds(2);
    SetUnpaidAdsKilledForTesting(0);
    ApplyWeeklyAd(*world, *ad);
    EXPECT_EQ(ad->GetWeeksRunning(), 1u);
    EXPECT_EQ(P(0)->GetFunds(), 2);
    EXPECT_NEAR(P(0)->GetModifier("JOBS", 0), 50.5f, 1e-4);
    EXPECT_TRUE(actionstest::SentRequests().empty());
    // Week 3 paid again: sqrt(2) x 0.01.
    P(0)->SetFunds(100);
    ApplyWeeklyAd(*world, *ad);
    // The unpaid week left the count at 1, so this paid week raises it to 2. The gain is 50.5 x
    // 1.4142 x 0.01, about 0.714, and is worked out on the current value of 50.5, not on the
    // original 50.
    EXPECT_NEAR(P(0)->GetModifier("JOBS", 0), 50.5f + 50.5f * std::sqrt(2.0f) * 0.01f, 1e-3);
    // With "KillAds" an unpaid ad asks for its own withdrawal.
    P(0)->SetFunds(0);
    SetUnpaidAdsKilledForTesting(1);
    ApplyWeeklyAd(*world, *ad);
    // The switch isn't part of the world that TearDown resets. It is put back before the
    // assertions, because a failing ASSERT leaves the test at once and would carry the setting
    // into later tests.
    SetUnpaidAdsKilledForTesting(0);
    // The weekly pass sends a delete request through the recording route; ApplyAdDelete is the
    // step that handles the confirmed record. The size is asserted first because the next lines
    // read element 0.
    ASSERT_EQ(actionstest::SentRequests().size(), 1u);
    EXPECT_EQ(actionstest::SentRequests()[0].identifier, GAMEMSG_AD_DELETE_REQUEST);
    EXPECT_EQ(std::get<AdDeletePayload>(actionstest::SentRequests()[0].payload).adId, 8);
}

// The owner still pays the type 2 upkeep, 1000 - 30 = 970, and still gains awareness in B,
// although the other side's trait stays at 30.
TEST_F(Ads, APositiveTraitAdAboutTheOtherSideLeavesTheTraitAlone)
{
    SetModifier(1, "HONESTY", 1, 30);
    world->AddAd(Record(1, 0, 2, "HONESTY", true, 1), 3);
    ApplyWeeklyAds(*world);
    EXPECT_EQ(P(0)->GetFunds(), 970);
    EXPECT_NEAR(P(1)->GetModifier("HONESTY", 1), 30.0f, 1e-4);
    EXPECT_GT(S(1)->GetPlayerStateValue(0), 20.0f);
    // An ad whose issue is gone does nothing at all.
    world->AddAd(Record(1, 0, 2, "GONE", true, 1), 4);
    // Ad 3 has to go before the second pass, or its upkeep would bring the funds down to 940 and
    // hide whether ad 4 was charged.
    world->DeleteAd(3);
    ApplyWeeklyAds(*world);
    EXPECT_EQ(P(0)->GetFunds(), 970);
}

// Confirming the record charges the type 2 cost, 1000 - 450 = 550, takes 3 stamina and lists the
// ad under the identifier in the record. State -1 becomes 0, where the fixture puts the owner's
// candidate.
TEST_F(Ads, ConfirmedRecordsChargeAndListTheAd)
{
    NewAdPayload record;
    record.subjectSide = 0;
    record.ownerSide = 0;
    record.adType = 2;
    record.issue = "JOBS";
    record.positive = 1;
    record.state = -1;
    record.adId = 12;
    const int stamina = P(0)->GetStamina();
    EXPECT_TRUE(ApplyNewAd(*world, record));
    EXPECT_EQ(P(0)->GetFunds(), 550);
    EXPECT_EQ(P(0)->GetStamina(), stamina - 3);
    ASSERT_NE(world->FindAd(12), nullptr);
    EXPECT_EQ(world->FindAd(12)->GetState(), 0);
    EXPECT_FALSE(ApplyNewAd(*world, record));           // the identifier is taken
    record.adId = -1;
    EXPECT_FALSE(ApplyNewAd(*world, record));           // never numbered by the host
    // A fresh identifier makes the missing owner the one reason for refusal. The count of 1
    // afterwards shows that none of the three refused records was listed.
    record.adId = 13;
    record.ownerSide = 4;
    EXPECT_FALSE(ApplyNewAd(*world, record));
    EXPECT_EQ(world->GetAdCount(), 1u);
    AdDeletePayload del;
    del.adId = 12;
    EXPECT_TRUE(ApplyAdDelete(*world, del));
    EXPECT_EQ(world->GetAdCount(), 0u);
}

// The counting happens in AddAd, since no placement or weekly pass is run here. An ad counts when
// side 0 owns it and side 1 is its subject.
TEST_F(Ads, AnAdAboutTheOpponentByTheLocalSideEarnsItsAchievementAndCounts)
{
    SteamPlatform* steam = SteamPlatform::Instance();
    ASSERT_NE(steam, nullptr);
    steam->RunCallbacks();   // the statistics are known before anything is added to them
    const char* key = SteamPlatform::GetAchievementKey(7);
    // Statistics and achievements are kept by the platform and not by the world, so the fixture's
    // reset doesn't reach them. Both are cleared here to start the count at 0.
    SteamUserStats()->ClearAchievement(key);
    SteamUserStats()->SetStat(SteamPlatform::GetStatKey(3), 0);
    auto state = [&](bool& achieved, int32& count) {
        steam->RunCallbacks();
        SteamUserStats()->GetAchievement(key, &achieved);
        SteamUserStats()->GetStat(SteamPlatform::GetStatKey(3), &count);
    };
    // Both variables start at values the first check would reject, so a read that fails to fill
    // them can't pass for a correct result.
    bool achieved = true;
    int32 count = -1;
    world->AddAd(Record(0, 0, 1, "JOBS", true, 0), 1);     // about oneself
    world->AddAd(Record(0, 1, 1, "JOBS", false, 0), 2);    // the other side's
    state(achieved, count);
    EXPECT_FALSE(achieved);
    EXPECT_EQ(count, 0);
    world->AddAd(Record(1, 0, 1, "JOBS", false, 0), 3);
    world->AddAd(Record(1, 0, 1, "JOBS", false, 0), 4);
    state(achieved, count);
    EXPECT_TRUE(achieved);
    EXPECT_EQ(count, 2);
}

// Names and issue titles come from the candidates and the issue, the fixed words from the string
// table. In the reactions %s is replaced by "Your", as side 0 is the ad's owner.
TEST_F(Ads, DialogTexts)
{
    StringTableManager strings;
    strings.AddString("IssueUtil", "Supports", "supports");
    strings.AddString("IssueUtil", "Tag", "Paid for by");
    strings.AddString("IssueUtil", "Your", "Your");
    strings.AddString("IssueUtil", "RLA", "%s plan pleases the Left");
    strings.AddString("IssueUtil", "RRA", "%s plan pleases the Right");
    strings.AddString("IssueUtil", "RIA", "%s plan pleases the rest");
    // The text lookups read through this global pointer, which now refers to a local table. It is
    // set back to null at the end because the table ceases to exist with the test.
    standins::g_strings = &strings;
    jobs->SetDisplay("Jobs");
    P(0)->GetCandidate()->SetFirstName("Lou");
    P(0)->GetCandidate()->SetLastName("Left");
    P(1)->GetCandidate()->SetFirstName("Rita");
    P(1)->GetCandidate()->SetLastName("Right");
    std::string first, second;
    ASSERT_TRUE(classAd::GetHeadline("JOBS", 0, 2, first, second));
    EXPECT_EQ(first, "Rita Right supports Jobs");        // kind 2: about the other side
    EXPECT_EQ(second, "Paid for by Lou Left.");
    EXPECT_FALSE(classAd::GetHeadline("NOPE", 0, 2, first, second));

    // JOBS stands at 5 x 2 = 10 for every party in A: a kind-0 ad pleases all three.
    std::vector<classAd::VoterReaction> reactions;
    ASSERT_TRUE(classAd::GetVoterReactions("JOBS", 0, 0, reactions));
    ASSERT_EQ(reactions.size(), 3u);
    EXPECT_EQ(reactions[0].text, "Your plan pleases the Left");
    EXPECT_EQ(reactions[2].text, "Your plan pleases the rest");
    EXPECT_EQ(reactions[1].colour, 2);
    std::vector<std::string> list;
    // The map also holds HONESTY, but as a trait it isn't in this list, so the count is 1.
    EXPECT_EQ(classAd::GetStateIssueList(0, 0, list), 1);
    EXPECT_EQ(list, std::vector<std::string>{"JOBS"});
    standins::g_strings = nullptr;
}

}  // namespace
