// Political activists: the kind table, every kind's effect and its undoing, the rating
// adjustment, the fixer, texts, the saved records, and the confirmed activist records.
#include <memory>
#include <sstream>

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CampaignActions.h"
#include "game/campaign/PoliticalActivistKinds.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classState.h"
#include "platform/win32/Random.h"
#include "tests/game/campaign/ActionsFixture.h"
#include "tests/game/campaign/GameStandIns.h"

namespace {

using Activists = ActionsWorld;

// Hired in state 1 with the owner set, as the confirmed hire leaves it.
CPoliticalActivist* Hire(classWorld* w, int kind, int owner, int id, int state = 1)
{
    // Takes kind before state, while HireActivist wants the state first, so the arguments are
    // reordered here. A state or kind out of range gives null, which is passed on to the caller. A
    // negative owner leaves the activist without one, since SetOwner takes an unsigned number and
    // -1 must not reach it.
    CPoliticalActivist* a = w->HireActivist(state, kind, id);
    if (a && owner >= 0) a->SetOwner(static_cast<uint32_t>(owner));
    return a;
}

// Filters the recorded requests down to activist deletions, as pairs of activist identifier and
// report value. The order of sending is kept, and the fixer and instant-kind tests compare against
// that order.
std::vector<std::pair<int32_t, int>> DeleteRequests()
{
    std::vector<std::pair<int32_t, int>> out;
    for (const GameMessage& m : actionstest::SentRequests())
        if (m.identifier == GAMEMSG_ACTIVIST_DELETE_REQUEST) {
            const auto& r = std::get<ActivistPayload>(m.payload);
            out.emplace_back(r.activistId, r.report);
        }
    return out;
}

TEST(ActivistKinds, TheKindTable)
{
    // The move column is tested twice, before and after SetDropped(true). Yes must hold both
    // times, No neither time, and UntilDropped only the first time. No is zero, but the checks
    // compare by name.
    enum { No, Yes, UntilDropped };
    struct Row {
        int move;
        bool instant, needsDrop;
        const char* key;
    } rows[23] = {
        {Yes, false, false, "ScandalMonger"}, {Yes, false, false, "HollywoodFriend"}, {No, true, false, "RichDonor"},
        {Yes, false, false, "Storyteller"},   {No, true, false, "TimeWaster"},       {UntilDropped, false, true, "Heckler"},
        {No, false, false, "Kook"},           {UntilDropped, false, true, "MoneyMan"}, {UntilDropped, true, true, "MediaDarling"},
        {No, false, false, "JadedConsultant"}, {Yes, true, false, "Lawsuit"},        {UntilDropped, false, true, "Cheerleader"},
        {Yes, false, false, "Definer"},       {UntilDropped, false, true, "MovieDirector"}, {UntilDropped, false, true, "Fixer"},
        {Yes, false, false, "Consultant"},    {Yes, false, false, "SmearMerchant"},  {Yes, false, false, "SpinDoctor"},
        {Yes, false, false, "WebMaster"},     {Yes, false, false, "Intimidator"},    {No, true, false, "SpeechWriter"},
        {No, true, false, "FashionConsultant"}, {No, true, false, "PRConsultant"},
    };
    // The row index is the kind number, so the order of the rows matters: a row inserted in the
    // middle would shift the expectations of the kinds after it. For example, row 14 is the fixer.
    for (int k = 0; k < 23; ++k) {
        std::unique_ptr<CPoliticalActivist> a(CreatePoliticalActivist(static_cast<uint32_t>(k)));
        ASSERT_NE(a, nullptr) << k;
        EXPECT_EQ(a->GetKind(), k);
        EXPECT_EQ(a->GetOwner(), -1);
        EXPECT_EQ(a->GetState(), -1);
        EXPECT_EQ(a->GetId(), -1);
        EXPECT_EQ(a->IsInstant(), rows[k].instant) << k;
        EXPECT_EQ(a->NeedsDrop(), rows[k].needsDrop) << k;
        EXPECT_EQ(a->CanMove(), rows[k].move != No) << k;
        // Must stay between the two CanMove checks. A heckler answers true above and false below,
        // while a scandal monger answers true both times.
        a->SetDropped(true);
        EXPECT_EQ(a->CanMove(), rows[k].move == Yes) << k;
        EXPECT_STREQ(CPoliticalActivist::GetBaseKey(k), rows[k].key);
        EXPECT_FALSE(a->GetEventImage().empty());
        // Without an owner nothing happens and the answer is true (a fixer fails instead).
        EXPECT_EQ(a->Enable(true), k != CPoliticalActivist::kFixer) << k;
        // Kinds 14 to 22, from the fixer on, can be hired by a side; kinds 0 to 13 cannot.
        EXPECT_EQ(CPoliticalActivist::IsHireableKind(k), k >= 14);
    }
    // 23 is the first number past the table and 1000 is far beyond it; both must give null rather
    // than some default kind.
    EXPECT_EQ(CreatePoliticalActivist(23), nullptr);
    EXPECT_EQ(CreatePoliticalActivist(1000), nullptr);
}

TEST_F(Activists, OwnersAndStatesAreChecked)
{
    CPoliticalActivist* a = Hire(world, CPoliticalActivist::kConsultant, -1, 77);
    ASSERT_NE(a, nullptr);
    // Sides are 0 and 1, so 2 is refused, and a refused owner leaves the old value, here still -1.
    // The state check below follows the same rule: a rejected 3 leaves state 1.
    EXPECT_FALSE(a->SetOwner(2));
    EXPECT_EQ(a->GetOwner(), -1);
    EXPECT_FALSE(a->SetState(3));          // the state count
    EXPECT_EQ(a->GetState(), 1);
    EXPECT_TRUE(a->SetState(2));
    // Of these two hires the first has a good kind but state 3, the second a good state but kind
    // 23. One bad value is enough for null, and the activist hired earlier is still found under
    // 77.
    EXPECT_EQ(world->HireActivist(3, 5, 1), nullptr);
    EXPECT_EQ(world->HireActivist(0, 23, 1), nullptr);
    EXPECT_EQ(world->FindActivist(77), a);
}

TEST_F(Activists, ScandalMongerGivesBackWhatItTook)
{
    // The opponent's value goes from 40 to 30 when the activist is enabled. It is then set to 60
    // by other means, and disabling gives 70: the 10 taken is added to the current value, and the
    // old 40 is not put back.
    SetModifier(1, "_CREDIBILITY", 1, 40);
    CPoliticalActivist* a = Hire(world, CPoliticalActivist::kScandalMonger, 0, 1);
    ASSERT_TRUE(EnableActivist(*world, -1, 1, true));
    EXPECT_NEAR(P(1)->GetModifier("_CREDIBILITY", 1), 30.0f, 1e-4);
    SetModifier(1, "_CREDIBILITY", 1, 60);
    a->Enable(false);
    EXPECT_NEAR(P(1)->GetModifier("_CREDIBILITY", 1), 70.0f, 1e-4);
}

TEST_F(Activists, FixedModifierKinds)
{
    struct Case {
        int kind;
        int target;          // 0 owner, 1 opponent
        const char* modifier;
        float amount;
        bool needsDrop;
    } cases[] = {
        {CPoliticalActivist::kHollywoodFriend, 0, "__AWARENESSBONUS", 3, false},
        {CPoliticalActivist::kConsultant, 0, "__AWARENESSBONUS", 4, false},
        {CPoliticalActivist::kIntimidator, 1, "__AWARENESSBONUS", -4, false},
        {CPoliticalActivist::kHeckler, 1, "__STAMINACOSTSCALE", 1, true},
        {CPoliticalActivist::kMoneyMan, 0, "__FUNDRAISINGPERCENT", 0.25f, true},
        {CPoliticalActivist::kCheerleader, 0, "__AWARENESSSCALE", 1, true},
        {CPoliticalActivist::kMovieProducer, 0, "__ADCOSTSCALE", -0.5f, true},
        {CPoliticalActivist::kWebMaster, 0, "__ADMAINTENANCESCALE", -0.75f, false},
    };
    // The cases share one world, so the identifier moves on with the loop. Three cases use the
    // awareness bonus, two of them on player 0, which works only if the one before has been fully
    // undone.
    int id = 10;
    for (const Case& c : cases) {
        Hire(world, c.kind, 0, id);
        classPlayer* target = P(c.target);
        // Effects are measured against this reading rather than against zero, because a scale or
        // percentage may have a starting value of its own. The reading is for state 1, where the
        // activist is hired and dropped.
        const float before = target->GetModifier(c.modifier, 1);
        if (c.needsDrop) {
            // Removed before it was dropped: nothing to take back.
            world->DeleteActivist(id);
            EXPECT_NEAR(target->GetModifier(c.modifier, 1), before, 1e-5) << c.kind;
            // The same identifier can be hired again once its activist has been deleted. From here
            // the activist is dropped, which is what switches on a kind that needs a drop.
            Hire(world, c.kind, 0, id);
            ASSERT_TRUE(DropActivist(*world, id, 1));
        } else {
            // Kinds that need no drop take effect on being placed, so no DropActivist call
            // follows.
            ASSERT_TRUE(PlaceActivist(*world, id));
        }
        EXPECT_NEAR(target->GetModifier(c.modifier, 1) - before, c.amount, 1e-5) << c.kind;
        // Deleting is enough to take the effect back; no separate Enable(false) is needed.
        world->DeleteActivist(id);
        EXPECT_NEAR(target->GetModifier(c.modifier, 1), before, 1e-5) << c.kind;
        EXPECT_EQ(world->FindActivist(id), nullptr);
        ++id;
    }
}

TEST_F(Activists, AwarenessBonusFollowsAMove)
{
    Hire(world, CPoliticalActivist::kHollywoodFriend, 0, 5);
    ASSERT_TRUE(PlaceActivist(*world, 5));
    ASSERT_TRUE(BeginActivistMove(*world, 5));
    EXPECT_TRUE(world->FindActivist(5)->IsTravelling());
    // The destination is given only when the move ends. The bonus of 3 must then be gone from
    // state 1 and present in state 2, so a move takes the effect back in one place and applies it
    // in the other.
    ASSERT_TRUE(FinishActivistMove(*world, 5, 2));
    EXPECT_FALSE(world->FindActivist(5)->IsTravelling());
    EXPECT_NEAR(P(0)->GetModifier("__AWARENESSBONUS", 1), 0.0f, 1e-5);
    EXPECT_NEAR(P(0)->GetModifier("__AWARENESSBONUS", 2), 3.0f, 1e-5);
    // A kook may not move.
    Hire(world, CPoliticalActivist::kKook, 0, 6);
    EXPECT_FALSE(BeginActivistMove(*world, 6));
}

TEST_F(Activists, StorytellerDoublesTheCharismaOfTheStateItLeft)
{
    // State -1 is the national value. It counts in the reading for a state too: after placing,
    // state 1 reads the national 5 plus the 10 added there, which makes 15.
    SetModifier(0, "_CHARISMA", -1, 5);
    Hire(world, CPoliticalActivist::kStoryTeller, 0, 3);
    ASSERT_TRUE(PlaceActivist(*world, 3));                 // the first read is national: 2 x 5
    EXPECT_NEAR(P(0)->GetModifier("_CHARISMA", 1), 15.0f, 1e-5);
    SetModifier(0, "_CHARISMA", 1, 12);                    // 7 there of its own besides the 5
    ASSERT_TRUE(BeginActivistMove(*world, 3));             // takes its 10 back: 2 left there
    ASSERT_TRUE(FinishActivistMove(*world, 3, 2));         // 2 x 2 added in C
    // State 1 reads 12 - 10 = 2, and state 2 reads the national 5 plus 2 x 2 = 9. The order
    // matters: the old addition has to come off before the charisma is read for doubling. Read too
    // early, it would be 12, and state 2 would end at 5 + 24 = 29.
    EXPECT_NEAR(P(0)->GetModifier("_CHARISMA", 1), 2.0f, 1e-5);
    EXPECT_NEAR(P(0)->GetModifier("_CHARISMA", 2), 9.0f, 1e-5);
}

TEST_F(Activists, InstantKindsActOnceAndAskToLeave)
{
    Hire(world, CPoliticalActivist::kRichDonor, 0, 1);
    // The time waster is hired for side 1 so that its effect, stamina down to 0, falls on a player
    // the other four do not touch. It works on its own owner, not on the opponent.
    Hire(world, CPoliticalActivist::kTimeWaster, 1, 2);
    Hire(world, CPoliticalActivist::kSpeechWriter, 0, 3);
    Hire(world, CPoliticalActivist::kFashionConsultant, 0, 4);
    Hire(world, CPoliticalActivist::kPRConsultant, 0, 5);
    for (int id = 1; id <= 5; ++id) ASSERT_TRUE(EnableActivist(*world, -1, id, true));
    EXPECT_EQ(P(0)->GetFunds(), 2000);
    // The donor's money counts as funds raised as well as going into the funds, so both figures
    // are checked.
    EXPECT_EQ(P(0)->GetFundsRaised(), 1000);
    EXPECT_EQ(P(1)->GetStamina(), 0);
    EXPECT_NEAR(P(0)->GetModifier("_CHARISMA", -1), 10.0f, 1e-5);
    EXPECT_NEAR(P(0)->GetModifier("_COMELINESS", -1), 10.0f, 1e-5);
    EXPECT_NEAR(P(0)->GetModifier("_MEDIABIAS", -1), 10.0f, 1e-5);
    const auto requests = DeleteRequests();
    // This has to be an ASSERT, because the loop below indexes the list up to element 4. The
    // requests come in the order of enabling, with report 0.
    ASSERT_EQ(requests.size(), 5u);
    for (int id = 1; id <= 5; ++id) EXPECT_EQ(requests[id - 1], std::make_pair(id, 0));
    // Disabling an instant kind gives nothing back.
    world->DeleteActivist(3);
    EXPECT_NEAR(P(0)->GetModifier("_CHARISMA", -1), 10.0f, 1e-5);

    // In a network game only the owner's machine asks.
    actionstest::ClearSentRequests();
    GetGame()->SetMultiplayer(1, 0);
    // The activist belongs to side 0 while player 1 is active on this machine, so no request may
    // go out. Once player 0 is active, exactly one is expected, which also shows that activist 9
    // did not send a late one.
    world->SetActivePlayer(1);
    Hire(world, CPoliticalActivist::kSpeechWriter, 0, 9);
    EnableActivist(*world, -1, 9, true);
    EXPECT_TRUE(DeleteRequests().empty());
    world->SetActivePlayer(0);
    Hire(world, CPoliticalActivist::kSpeechWriter, 0, 10);
    EnableActivist(*world, -1, 10, true);
    EXPECT_EQ(DeleteRequests().size(), 1u);
    // Turns off the network setting made above, which is held by the game object and not by this
    // test.
    GetGame()->SetMultiplayer(0, 0);
}

TEST_F(Activists, LawsuitAmountsComeFromTheSharedGenerator)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        // The funds must be set before the hire because they bound the first draw. A first draw
        // below 300 leads to a second draw that becomes the amount, and otherwise the amount is
        // the 300 itself. With draws 120 and 850 the amount is 850; with a first draw of 700 it is
        // 300.
        P(0)->SetFunds(300);
        srand(seed);
        const int first = rand() % 1000;
        const int expected = first < 300 ? rand() % 1000 : 300;
        // Reseeding replays the numbers used for the expectation. An extra call to rand between
        // here and the lawsuit's own draws would shift the sequence and break the comparison.
        srand(seed);
        CPoliticalActivist* a = Hire(world, CPoliticalActivist::kLawSuit, 0, 50);
        EXPECT_EQ(static_cast<CLawSuit*>(a)->GetLawsuitAmount(), expected) << seed;
        ASSERT_TRUE(a->Enable(true));
        // The amount can exceed the funds, as the second draw goes up to 999, but the payment
        // stops at what is there. An amount of 850 against 300 leaves 0, not -550.
        EXPECT_EQ(P(0)->GetFunds(), 300 - std::min(expected, 300));
        EXPECT_GE(P(0)->GetFunds(), 0);
        world->DeleteActivist(50);
    }
}

TEST_F(Activists, KookAmountAndTheRatingAdjustment)
{
    srand(99);
    // The remainder runs from 0 to 50, so the amount lies between -0.25 and 0.25 in steps of 0.01.
    // The check below is for exact equality, so the float conversion and the multiplication must
    // stay as they are.
    const float expected = static_cast<float>(rand() % 51 - 25) * 0.01f;
    srand(99);
    auto* kook = static_cast<CKook*>(Hire(world, CPoliticalActivist::kKook, 1, 1));
    EXPECT_EQ(kook->GetKookAmount(), expected);
    // Side 1 still moves at -1.05 (above -1.1).
    world->GetClassState(1)->SetVoteMultiplier(1, -1.05f);
    // Replaces the random amount with a known one, so the rating goes from -1.05 to -0.85 and back
    // again.
    kook->SetKookAmount(0.2f);
    ASSERT_TRUE(EnableActivist(*world, -1, 1, true));
    EXPECT_NEAR(world->GetClassState(1)->GetVoteMultiplier(1), -0.85f, 1e-5);
    kook->Enable(false);
    EXPECT_NEAR(world->GetClassState(1)->GetVoteMultiplier(1), -1.05f, 1e-5);
    // Side 0 at -0.2 (not above -0.1): neither the adjustment nor its removal.
    Hire(world, CPoliticalActivist::kSpinDoctor, 0, 2);
    world->GetClassState(1)->SetVoteMultiplier(0, -0.2f);
    EnableActivist(*world, -1, 2, true);
    EXPECT_NEAR(world->GetClassState(1)->GetVoteMultiplier(0), -0.2f, 1e-6);
    // The removal has to pass the same limit as the adjustment. If only the adjustment were
    // skipped, deleting the spin doctor would shift a rating it had not changed.
    world->DeleteActivist(2);
    EXPECT_NEAR(world->GetClassState(1)->GetVoteMultiplier(0), -0.2f, 1e-6);
    // The opponent's rating: a smear merchant of side 0 lowers side 1 by 0.15.
    world->GetClassState(1)->SetVoteMultiplier(1, 0.0f);
    Hire(world, CPoliticalActivist::kSmearMerchant, 0, 3);
    EnableActivist(*world, -1, 3, true);
    EXPECT_NEAR(world->GetClassState(1)->GetVoteMultiplier(1), -0.15f, 1e-6);
    world->DeleteActivist(3);
    EXPECT_NEAR(world->GetClassState(1)->GetVoteMultiplier(1), 0.0f, 1e-6);
}

TEST_F(Activists, FixerRemovesAnOpposingActivistButNotAJadedConsultant)
{
    Hire(world, CPoliticalActivist::kJadedConsultant, 1, 20);
    Hire(world, CPoliticalActivist::kFixer, 0, 21);
    // Placing a fixer only puts it among the working activists, where it waits for its drop. The
    // failed drop below takes it off that list and leaves it undropped, with no request sent.
    ASSERT_TRUE(PlaceActivist(*world, 21));
    EXPECT_EQ(world->GetWorkingActivists().size(), 1u);
    EXPECT_FALSE(DropActivist(*world, 21, 1));
    EXPECT_FALSE(world->FindActivist(21)->IsDropped());      // it may be dragged again
    EXPECT_TRUE(DeleteRequests().empty());
    EXPECT_TRUE(world->GetWorkingActivists().empty());

    Hire(world, CPoliticalActivist::kSpinDoctor, 1, 22);
    // The same fixer is dropped again without being placed a second time. The request for its
    // target goes out first with report 1, then the one for the fixer itself with report 0.
    EXPECT_TRUE(DropActivist(*world, 21, 1));
    const auto requests = DeleteRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], std::make_pair(22, 1));
    EXPECT_EQ(requests[1], std::make_pair(21, 0));

    // No opposing activist: the fixer removes its own side's kook.
    actionstest::ClearSentRequests();
    // State 2 keeps this case apart from the jaded consultant still standing in state 1.
    Hire(world, CPoliticalActivist::kFixer, 0, 30, 2);
    Hire(world, CPoliticalActivist::kKook, 0, 31, 2);
    EXPECT_TRUE(DropActivist(*world, 30, 2));
    // Removing an activist of its own side carries report 0, where the opposing one above carried
    // 1. The target still comes before the fixer.
    EXPECT_EQ(DeleteRequests(), (std::vector<std::pair<int32_t, int>>{{31, 0}, {30, 0}}));
}

TEST_F(Activists, ShortTextsAndDescriptionsAreCheckedFormats)
{
    StringTableManager strings;
    strings.AddString("ActivistDesc", "KookShort_G", "Kook: %d%% rating");
    strings.AddString("ActivistDesc", "KookDesc", "%s hired a kook; %s regrets it.");
    strings.AddString("ActivistDesc", "DefinerDesc", "%s and %s: %d%%");
    strings.AddString("ActivistDesc", "WebMasterShort_B", "Upkeep %d%% %s");     // a bad table text
    // The global points at a local table, so it must be cleared before this test returns. An
    // ASSERT placed between here and the end could return early and leave the pointer dangling.
    standins::g_strings = &strings;
    auto* kook = static_cast<CKook*>(Hire(world, CPoliticalActivist::kKook, 0, 1));
    // The fraction is shown as a whole percentage with its sign, and %% in the text becomes a
    // single sign. 0.07 has no exact float value, yet must still show as 7.
    for (auto [amount, shown] : {std::pair{-0.25f, "Kook: -25% rating"}, std::pair{0.25f, "Kook: 25% rating"},
                                 std::pair{0.07f, "Kook: 7% rating"}}) {
        kook->SetKookAmount(amount);
        EXPECT_EQ(kook->GetShortText(), shown);
    }
    P(0)->GetCandidate()->SetFirstName("Ann");
    EXPECT_NE(kook->GetDescription().find("Ann"), std::string::npos);
    EXPECT_NE(kook->GetDescription().find("regrets it."), std::string::npos);
    // A name is inserted literally, never read as a format.
    P(1)->GetCandidate()->SetFirstName("100%s<TAG>");
    const std::string definer = Hire(world, CPoliticalActivist::kDefiner, 1, 2)->GetDescription();
    EXPECT_NE(definer.find("100%s<TAG>"), std::string::npos);
    // The number is the third argument, after two names. Finding -5 here shows that the %s inside
    // the candidate's name did not use up an argument.
    EXPECT_NE(definer.find(": -5%"), std::string::npos);
    // The other side's web master: "_B"; the text does not match its one number and stays unformatted.
    auto* web = Hire(world, CPoliticalActivist::kWebMaster, 1, 3);
    EXPECT_EQ(web->GetShortText(), "Upkeep %d%% %s");
    standins::g_strings = nullptr;
}

TEST_F(Activists, SavedRecordsRoundTrip)
{
    for (uint32_t k = 0; k < 23; ++k) {
        std::unique_ptr<CPoliticalActivist> a(CreatePoliticalActivist(k));
        a->SetState(2);
        a->SetOwner(1);
        a->SetId(static_cast<int32_t>(1000 + k));
        a->SetDropped(true);
        // Three kinds store a value of their own. Each gets a distinctive one, so that a field
        // lost in saving or loading shows up in the byte comparison below.
        if (auto* kook = dynamic_cast<CKook*>(a.get())) kook->SetKookAmount(-0.13f);
        if (auto* law = dynamic_cast<CLawSuit*>(a.get())) law->SetLawsuitAmount(321);
        if (auto* story = dynamic_cast<CStoryTeller*>(a.get())) story->SetValue2(4.5f);
        std::ostringstream out;
        ASSERT_TRUE(SavePoliticalActivist(out, *a));
        const std::string bytes = out.str();
        std::istringstream in(bytes);
        std::unique_ptr<CPoliticalActivist> b(LoadPoliticalActivist(in));
        ASSERT_NE(b, nullptr) << k;
        EXPECT_EQ(b->GetKind(), static_cast<int32_t>(k));
        EXPECT_EQ(b->GetState(), 2);
        EXPECT_EQ(b->GetOwner(), 1);
        EXPECT_EQ(b->GetId(), static_cast<int32_t>(1000 + k));
        EXPECT_TRUE(b->IsDropped());
        EXPECT_FALSE(b->IsTravelling());
        std::ostringstream again;
        SavePoliticalActivist(again, *b);
        // Saving the loaded copy must give the same bytes. This also covers stored values that the
        // getters above do not read, such as the lawsuit amount.
        EXPECT_EQ(again.str(), bytes) << k;
        // A record cut short loads nothing.
        std::istringstream cut(bytes.substr(0, bytes.size() - 1));
        EXPECT_EQ(LoadPoliticalActivist(cut), nullptr) << k;
    }
    // Kind, then state 2, owner 1, identifier 7, kind 6, dropped, travelling, then the kook's part.
    std::unique_ptr<CPoliticalActivist> kook(CreatePoliticalActivist(6));
    kook->SetState(2);
    kook->SetOwner(1);
    kook->SetId(7);
    std::ostringstream out;
    SavePoliticalActivist(out, *kook);
    const std::string b = out.str();
    // The kind takes 4 bytes. The common part takes 18: four numbers of 4 bytes and two flags of
    // 1. The kook's part adds 17, for a total of 39. The state is therefore at offset 4, the owner
    // at 8 and the identifier at 12, lowest byte first.
    ASSERT_EQ(b.size(), 4u + 18u + 4u + 4u + 1u + 4u + 4u);
    // The length is passed because the text contains zero bytes; without it the string would end
    // at the first zero.
    EXPECT_EQ(b.substr(0, 4), std::string("\x06\0\0\0", 4));
    EXPECT_EQ(b.substr(4, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(b.substr(12, 4), std::string("\x07\0\0\0", 4));
    // Hexadecimal 17 is 23, one past the last kind.
    std::istringstream unknown(std::string("\x17\0\0\0", 4));
    EXPECT_EQ(LoadPoliticalActivist(unknown), nullptr);
    // A damaged pair count is refused, not allocated.
    std::string damaged = b.substr(0, 4 + 18 + 9) + std::string("\xff\xff\xff\x7f", 4);
    // The count sits at offset 4 + 18 + 9 = 31 and is replaced by 2147483647, the largest signed
    // 32-bit number. Nothing follows it, so a loader that believed the count would run out of data
    // at once.
    std::istringstream bad(damaged);
    EXPECT_EQ(LoadPoliticalActivist(bad), nullptr);
}

TEST_F(Activists, ConfirmedRecords)
{
    P(0)->AdjustPoliticalCapital(20);
    // The fifth value separates a paid hire from a street activist. With 1 the side becomes the
    // owner and pays; with 0, as for the heckler below, the side given is not taken as the owner
    // and it stays -1.
    ActivistPayload hire{1, 0, CPoliticalActivist::kConsultant, 500, 1, 0};
    ASSERT_TRUE(ApplyActivistSetup(*world, hire));
    EXPECT_EQ(P(0)->GetPoliticalCapital(), 15);              // 5 for the first of its index
    EXPECT_EQ(P(0)->GetHireCount(TypeToActivistIndex(CPoliticalActivist::kConsultant)), 1);
    // The price of a further one has gone up from 5 to 9 after this hire.
    EXPECT_EQ(P(0)->GetActivistCost(1), 9);
    EXPECT_EQ(world->FindActivist(500)->GetOwner(), 0);
    ASSERT_TRUE(PlaceActivist(*world, 500));                 // needs no drop: enabled at once
    EXPECT_NEAR(P(0)->GetModifier("__AWARENESSBONUS", 1), 4.0f, 1e-5);

    // A street heckler: no owner until a side arrives, then a card until it is dropped.
    ActivistPayload street{2, 0, CPoliticalActivist::kHeckler, 600, 0, 0};
    ASSERT_TRUE(ApplyActivistSetup(*world, street));
    EXPECT_EQ(world->FindActivist(600)->GetOwner(), -1);
    // An activist without an owner cannot be placed. It must first be assigned to a side, which
    // the first assignment settles: the second is refused and side 1 keeps it.
    EXPECT_FALSE(PlaceActivist(*world, 600));
    ActivistPayload assign{2, 1, CPoliticalActivist::kHeckler, 600, 0, 0};
    ASSERT_TRUE(ApplyActivistAssign(*world, assign));
    assign.side = 0;
    EXPECT_FALSE(ApplyActivistAssign(*world, assign));       // already won
    ASSERT_TRUE(PlaceActivist(*world, 600));
    ASSERT_EQ(world->GetWorkingActivists().size(), 1u);
    EXPECT_NEAR(P(0)->GetModifier("__STAMINACOSTSCALE", 0), 0.0f, 1e-5);
    // The heckler was set up in state 2 but is dropped in state 0, and its effect appears in the
    // state of the drop. It belongs to side 1, so player 0 bears the cost.
    ASSERT_TRUE(DropActivist(*world, 600, 0));
    EXPECT_TRUE(world->GetWorkingActivists().empty());
    EXPECT_NEAR(P(0)->GetModifier("__STAMINACOSTSCALE", 0), 1.0f, 1e-5);
    EXPECT_FALSE(BeginActivistMove(*world, 600));            // dropped: it stays
    std::vector<CPoliticalActivist*> mine;
    // The consultant of side 0 is still in the world and must be left out of this list.
    EXPECT_EQ(world->ListActivistsOfOwner(1, mine), 1);
    EXPECT_EQ(mine[0]->GetId(), 600);

    ActivistPayload del{0, 1, CPoliticalActivist::kHeckler, 600, 0, 1};
    ASSERT_TRUE(ApplyActivistDelete(*world, del));
    EXPECT_NEAR(P(0)->GetModifier("__STAMINACOSTSCALE", 0), 0.0f, 1e-5);
    // The first deletion took back the effect and removed the record, so repeating it finds
    // nothing and reports false instead of undoing twice.
    EXPECT_FALSE(ApplyActivistDelete(*world, del));
    // State 5 and kind 23 are both out of range, and the setup is refused.
    ActivistPayload bad{5, 0, 23, 700, 1, 0};
    EXPECT_FALSE(ApplyActivistSetup(*world, bad));
}

}  // namespace
