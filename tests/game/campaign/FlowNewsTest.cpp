// News items (their records and types), the token list, the news text generators' choice of
// keys, and the ticker lines of confirmed actions.
#include <gtest/gtest.h>

#include <sstream>

#include "game/campaign/CampaignText.h"
#include "game/campaign/NewsText.h"
#include "engine/scene/ParticleEffectSettings.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/content/CState.h"
#include "game/shell/GameMessages.h"
#include "tests/game/campaign/FlowFixture.h"

namespace {

// Checks how campaign text is made, from plain token replacement up to the news and ticker lines
// of confirmed actions. The first tests use objects on their own; the FlowNews tests start a game
// and fill the string tables with texts that begin with their own key, so a generated story shows
// which key was chosen. Ticker calls put their results into the presenter, and the tests read its
// last entries. Week, state and earlier ads influence the choice, so the order of steps within a
// test matters.
TEST(TokenList, FirstValueWinsEmptyOnesAreDroppedAndReplacementEnds)
{
    CTokenList tokens;
    // Replacement must not search the inserted value for the same token again, or this one would
    // never end.
    tokens.AddToken("CANDIDATENAME", "Ann CANDIDATENAME Lee");     // holds its own token
    tokens.AddToken("CANDIDATENAME", "Other");
    // With its empty value dropped, STATENAME stays in the text as it is, instead of leaving a
    // gap.
    tokens.AddToken("STATENAME", "");
    tokens.AddToken("", "x");
    EXPECT_EQ(tokens.GetCount(), 1u);
    std::string text = "CANDIDATENAME wins STATENAME; CANDIDATENAME!";
    // Apply changes the string it is given and also returns the result.
    const std::string copy = tokens.Apply(text);
    EXPECT_EQ(text, "Ann CANDIDATENAME Lee wins STATENAME; Ann CANDIDATENAME Lee!");
    EXPECT_EQ(copy, text);
    // A value inserted for an earlier token is searched by the later ones.
    CTokenList chained;
    // TARGETNAME becomes STATENAME, which the next token turns into Ohio. Added the other way
    // round, the text would stop at STATENAME.
    chained.AddToken("TARGETNAME", "STATENAME");
    chained.AddToken("STATENAME", "Ohio");
    std::string t2 = "TARGETNAME";
    chained.Apply(t2);
    EXPECT_EQ(t2, "Ohio");
}

TEST(NewsItems, RecordsRoundTripAndUnknownTypesReadAsPlain)
{
    CInterviewNewsItem interview("Late Show", PartyTriple(1, 2, 3), PartyTriple(4, 5, 6), 0.8f);
    interview.SetSubject("Headline");
    interview.SetStory("Story");
    interview.SetTime(7, 99);
    std::stringstream stream;
    ASSERT_TRUE(SaveNewsItem(stream, interview));
    std::unique_ptr<CNewsItem> back(LoadNewsItem(stream));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetType(), CNewsItem::kInterview);
    // The type assertion just before makes this cast valid.
    auto* i = static_cast<CInterviewNewsItem*>(back.get());
    EXPECT_EQ(i->GetShowName(), "Late Show");
    EXPECT_EQ(i->GetSecondTriple(), PartyTriple(4, 5, 6));
    // The score isn't part of the record: 0.8 went in, and the loaded item has 0.
    EXPECT_EQ(i->GetScore(), 0.0f);
    EXPECT_EQ(i->GetSubject(), "Headline");
    EXPECT_EQ(i->GetWeek(), 7);
    EXPECT_EQ(i->GetTick(), 99);
    EXPECT_EQ(i->GetExtra(), -1);

    // Types 0, 6 and 7 write the same record apart from the type number.
    std::string bodies[3];
    const uint32_t types[3] = {0, 6, 7};
    for (int k = 0; k < 3; ++k) {
        std::unique_ptr<CNewsItem> item(CreateNewsItem(types[k]));
        EXPECT_EQ(item->GetType(), types[k]);
        item->SetCaption("c");
        std::stringstream s;
        SaveNewsItem(s, *item);
        // Drops the leading four-byte type number, which is the one part that should differ.
        bodies[k] = s.str().substr(4);
    }
    EXPECT_EQ(bodies[0], bodies[1]);
    EXPECT_EQ(bodies[0], bodies[2]);

    // Puts type number 9 in front of a valid body; the loader falls back to type 0 and still reads
    // the caption.
    std::stringstream nine;
    const uint32_t type = 9;
    nine.write(reinterpret_cast<const char*>(&type), 4);
    nine << bodies[0];
    std::unique_ptr<CNewsItem> plain(LoadNewsItem(nine));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetType(), 0u);
    EXPECT_EQ(plain->GetCaption(), "c");

    // A cut record is refused, not half read.
    std::stringstream cut(std::string(bodies[0]).substr(0, 6));
    EXPECT_EQ(LoadNewsItem(cut), nullptr);
}

TEST(PopupPayloads, ElectionDataAndParticleSettingsStartAsGiven)
{
    CElectionResultsMessageData withValue(3);
    EXPECT_EQ(withValue.mode, 3);
    EXPECT_EQ(withValue.second, 0);
    CElectionResultsMessageData* night = CElectionResultsMessageData::ForElectionNight();
    // The object starts without a reference: after this AddRef a single Release brings the count
    // to 0, and the pointer must not be used afterwards.
    night->AddRef();
    EXPECT_EQ(night->mode, 0);
    EXPECT_EQ(night->second, 1);
    EXPECT_EQ(night->Release(), 0);
    ParticleEmitterSettings emitter;
    EXPECT_TRUE(emitter.kindName.empty());
    EXPECT_EQ(emitter.settings[23], 1u);   // the burst count, an integer
    EXPECT_EQ(emitter.GetFloat(4), 0.0f);
    emitter.kindName = "ParticleEmitter_FreeRotatingQuad";
    emitter.colorKeys.push_back(ParticleColorKey{{1, 0, 0, 1}});
    ParticleEffectSettings effect("Confetti");
    effect.AddEmitter(emitter);
    // AddEmitter has to store a copy; were it to keep a reference, this change would show in the
    // effect.
    emitter.kindName = "changed";
    ASSERT_EQ(effect.GetEmitters().size(), 1u);
    EXPECT_EQ(effect.GetEmitters().front().kindName, "ParticleEmitter_FreeRotatingQuad");
    EXPECT_EQ(effect.GetEmitters().front().colorKeys.size(), 1u);
    effect.ClearEmitters();
    EXPECT_TRUE(effect.GetEmitters().empty());
}

// Adds news texts to a running game. The base SetUp must come first, since it creates the tables
// and the candidates that StartGame's record names.
class FlowNews : public FlowWorld {
protected:
    void SetUp() override
    {
        FlowWorld::SetUp();
        StartGame(1, 1, 0);
        // Each key's text names the key, so a test sees which one was chosen.
        const char* keys[] = {"NewsAdFirstPositive1", "NewsAdLastWeeks1", "NewsAdFirstWeeks1", "NewsAdNational1",
                              "NewsAdDefault1", "NewsFundraiserLowSkillFew", "NewsFundraiserMidSkillFirst",
                              "News1stQuarterLosing1", "News1stQuarterWinning1", "NewsLastUpdateDefault1",
                              "NewsGoodInterview1", "NewsGoodInterview2", "NewsGoodInterview3",
                              "NewsL2COHomeState1", "NewsCampaignPosDefault1"};
        for (const char* k : keys) {
            strings->AddString("NewsItems", k, (std::string(k) + ": CANDIDATENAME in STATENAME").c_str());
            // The three title variants have the same text, so the test doesn't depend on which one
            // is drawn.
            for (int v = 1; v <= 3; ++v)
                strings->AddString("NewsItems", (std::string(k) + "Title" + std::to_string(v)).c_str(),
                                   (std::string(k) + " title").c_str());
        }
        strings->AddString("Common", "MillionShort", "million");
    }
    // Places a positive ad directly in the world, without a game message, and returns its id. The
    // running number gives each ad of a test a different second argument.
    int32_t PlaceAd(int32_t owner, int32_t subject, int32_t state, const char* issue)
    {
        AdRecord r;
        r.ownerSide = owner;
        r.subjectSide = subject;
        r.type = 0;
        r.issue = issue;
        r.positive = 1;
        r.stateAsked = state;
        return world->AddAd(r, nextAd++);
    }
    // Returns the key behind an ad's story: "NewsAdNational1: Alice Adams in Cascadia" is cut at
    // the colon. A text without a colon would come back whole.
    std::string AdStory(int32_t id)
    {
        CAdNewsItem item;
        // Takes over the current week, so a test must set the week before it calls this helper.
        item.StampNow();
        EXPECT_TRUE(item.FillFromAd(id));
        item.GenerateText();
        return item.GetStory().substr(0, item.GetStory().find(':'));
    }
    int32_t nextAd = 1;
};

TEST_F(FlowNews, AdKeysFollowTheWeekAndTheAdsAlreadyPlaced)
{
    // The ads pile up in the world from here on. Taxes runs in states 3 and 4 first; states 0 and
    // 1 in week 12 make four, and state 2 completes the five that yield the national text.
    world->SetCurrentWeek(5);
    EXPECT_EQ(AdStory(PlaceAd(0, 0, 3, "TAXES")), "NewsAdFirstPositive1");
    world->SetCurrentWeek(39);
    EXPECT_EQ(AdStory(PlaceAd(0, 0, 4, "TAXES")), "NewsAdLastWeeks1");
    world->SetCurrentWeek(2);
    EXPECT_EQ(AdStory(PlaceAd(0, 0, 2, "ROADS")), "NewsAdFirstWeeks1");
    world->SetCurrentWeek(12);
    PlaceAd(0, 0, 0, "TAXES");
    PlaceAd(0, 0, 1, "TAXES");
    EXPECT_EQ(AdStory(PlaceAd(0, 0, 2, "TAXES")), "NewsAdNational1");   // the fifth on taxes
}

TEST_F(FlowNews, GeneratedTextsCarryTokensAndHeadlineVariants)
{
    CState* state = world->GetState(3);
    classCandidate* alice = world->GetPlayerCandidate(0);
    // Replaces the fixture's ability of 4, which would not lead to the low-skill text; the three
    // fundraisers held give the "Few" part of the key.
    alice->SetFundRaisingAbility(2);
    state->AddFundRaisersHeld(0, 3);
    CFundraiserNewsItem item(alice, state, 150);
    item.GenerateText();
    EXPECT_EQ(item.GetStory(), "NewsFundraiserLowSkillFew: Alice Adams in Dunmore");
    EXPECT_EQ(item.GetSubject(), "NewsFundraiserLowSkillFew title");
    EXPECT_EQ(item.GetNameLine(), "Alice Adams");
    EXPECT_EQ(item.GetIconImage(), "gfx//map_data//icons//Fundraiser_Dem.png");

    CInterviewNewsItem good("Show", PartyTriple(), PartyTriple(), 0.5f);
    good.SetPlayer(0);
    good.GenerateText();
    // Searching backwards from position 0 tests the start only, so any of the three numbered
    // variants passes.
    EXPECT_EQ(good.GetStory().rfind("NewsGoodInterview", 0), 0u);

    CHQUpgradeNewsItem hq;
    hq.SetPlayer(0);
    hq.SetState(0);   // Alice's home state
    hq.SetLevel(2);
    hq.SetStructureType(5);
    hq.GenerateText();
    EXPECT_EQ(hq.GetStory(), "NewsL2COHomeState1: Alice Adams in Avalon");
    EXPECT_EQ(hq.GetStateText(), "Avalon");

    // The state of the race: week 10 of 41 is the first quarter, week 11 nothing.
    CGameStatusNewsItem status;
    status.SetTime(11, 0);
    // Set beforehand to show that a week without a report leaves the item's subject alone.
    status.SetSubject("kept");
    EXPECT_FALSE(status.GenerateText());
    EXPECT_EQ(status.GetSubject(), "kept");
    EXPECT_EQ(status.GetIconImage(), "gfx//map_data//icons//Button_Icon.png");
    status.SetTime(40, 0);
    EXPECT_TRUE(status.GenerateText());
    // A report on the race belongs to no single state, so STATENAME has no value and stays in the
    // text.
    EXPECT_EQ(status.GetStory(), "NewsLastUpdateDefault1: Alice Adams in STATENAME");
}

TEST_F(FlowNews, TickerTextsPassTheTagsAndKeepPercentSignsOfValues)
{
    // The variants 0 to 4 share one text, so the drawn number has no effect on the result.
    strings->AddString("TickerMessages", "Fundraiser_MedAbil0", "<PartyName>: %s raised in %s: $%d");
    for (int v = 1; v <= 4; ++v)
        strings->AddString("TickerMessages", ("Fundraiser_MedAbil" + std::to_string(v)).c_str(),
                           "<PartyName>: %s raised in %s: $%d");
    // Makes the full name "100% Adams". If the name were read as part of the format, its percent
    // sign would be taken for the start of a conversion.
    world->GetPlayerCandidate(0)->SetFirstName("100%");
    const size_t news = presenter.news.size();
    FundRaisePayload record;
    record.side = 0;
    record.amount = 75;
    game->TickerFundRaiser(world->GetPlayerCandidate(0), record);
    ASSERT_FALSE(presenter.tickers.empty());
    // Looks for a part of the line, so the party name in front is left open. Avalon is state 0,
    // Alice's home in the setup record.
    EXPECT_NE(presenter.tickers.back().find("100% Adams raised in Avalon: $75"), std::string::npos) << presenter.tickers.back();
    EXPECT_EQ(presenter.news.size(), news + 1);
    EXPECT_EQ(presenter.news.back()->GetType(), CNewsItem::kFundraiser);
    // Checked formats: a value's '%' is text, a tag value with brackets is not read again.
    EXPECT_EQ(FormatCampaignText("%s <CandidateName>!", {"5%d"}, true), "5%d " +
              world->GetPlayerCandidate(0)->GetFullName() + "!");
    EXPECT_EQ(FormatCampaignText("%d%%", {7}, false), "7%");
}

TEST_F(FlowNews, SpeechTickerTellsOwnSpeechesFromAttacksAndMakesASpeechItem)
{
    for (int v = 0; v < 3; ++v) {
        const std::string n = std::to_string(v);
        strings->AddString("TickerMessages", ("CampaignSpeech_Cand_For" + n).c_str(), "OWN %s in %s on %s");
        strings->AddString("TickerMessages", ("CampaignSpeech_Opp_Against" + n).c_str(), "ATTACK %s in %s at %s on %s");
    }
    CampaignPayload own;
    // Equal sides make it a speech for oneself; the copy below changes the target to side 1 and so
    // becomes an attack.
    own.speakingSide = own.targetSide = 0;
    own.state = 2;
    own.forIssue = 1;
    own.issue = "TAXES";
    game->TickerCampaignSpeech(world->GetPlayerCandidate(0), own);
    // The place for the issue stays empty in the ticker line, while the news item checked below
    // still carries the key TAXES.
    EXPECT_EQ(presenter.tickers.back(), "OWN Alice Adams in Cascadia on ");
    CampaignPayload attack = own;
    attack.targetSide = 1;
    attack.forIssue = 0;
    world->SetCurrentWeek(5);
    game->TickerCampaignSpeech(world->GetPlayerCandidate(0), attack);
    EXPECT_EQ(presenter.tickers.back(), "ATTACK Alice Adams in Cascadia at Bob Brown on ");
    // Gives null if the last item is of another type, which the next line catches before the
    // pointer is used.
    auto* item = dynamic_cast<CCampaignNewsItem*>(presenter.news.back());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetCaption(), "Campaign Speech");
    EXPECT_EQ(item->GetTargetPlayer(), 1);
    EXPECT_EQ(item->GetIssueName(), "TAXES");
    EXPECT_EQ(item->GetWeek(), 5);
    // An attack after week 2 without high charisma uses the default texts.
    EXPECT_EQ(item->GetStory(), "NewsCampaignPosDefault1: Alice Adams in Cascadia");
}

TEST_F(FlowNews, AStructureBuiltAwayFromTheCandidateIsNewsOfItsOwnState)
{
    // Alice stands in Avalon; her side builds a level-2 outreach office in Cascadia.
    CState* cascadia = world->GetState(2);
    ASSERT_NE(cascadia, nullptr);
    // The structure has to stand before the ticker call: the record below sets side, state and
    // type but no level, and the item is expected to report level 2.
    ASSERT_TRUE(cascadia->BuildStructure(0, 5, false, true));
    HeadquartersPayload record;
    record.side = 0;
    record.state = 2;
    record.structureType = 5;
    game->TickerHeadquarters(world->GetPlayerCandidate(0), record);
    auto* item = dynamic_cast<CHQUpgradeNewsItem*>(presenter.news.back());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetLevel(), 2);
    EXPECT_EQ(item->GetStructureType(), 5);
    // The name comes from the record's state 2, not from Avalon, where the candidate is.
    EXPECT_EQ(item->GetStateText(), "Cascadia");
}

}  // namespace

namespace {

// A first structure's news names the state's lean party from the map's party shares (party 1 when
// the Left share is at least the Right share) and compares it with the candidate's party; the drawn
// lean, which moves the polls, is set against the shares so a text taken from it shows.
TEST_F(FlowNews, AFirstStructureNewsTakesTheLeanPartyFromThePartyShares)
{
    for (const char* k : {"NewsL1HQDiffParty1", "NewsL1HQSameParty1"}) {
        // STATEPARTY is the text's one token, so the story shows both choices at once: the key and
        // the party name.
        strings->AddString("NewsItems", k, (std::string(k) + ": STATEPARTY").c_str());
        for (int v = 1; v <= 3; ++v)
            strings->AddString("NewsItems", (std::string(k) + "Title" + std::to_string(v)).c_str(), "t");
    }
    strings->AddString("Common", "DefaultParty0", "Left");
    strings->AddString("Common", "DefaultParty1", "Right");
    struct Case {
        int32_t left, right;
        float drawnLean;
        int32_t leanParty;
        const char* key;   // Alice is of party 0
    };
    // With 55 to 35 the lean party is 1, which differs from Alice's 0 and gives the "Diff" key
    // with "Right". The 40 to 40 tie also counts as party 1. With 30 to 60 it is party 0, hence
    // "Same" and "Left".
    const Case cases[] = {
        {55, 35, 2.0f, 1, "NewsL1HQDiffParty1"},
        {40, 40, 2.0f, 1, "NewsL1HQDiffParty1"},
        {30, 60, -2.0f, 0, "NewsL1HQSameParty1"},
    };
    CState* state = world->GetState(2);
    ASSERT_NE(state, nullptr);
    for (const Case& c : cases) {
        // Adds the shares, such as 55/35, to a failure message, so the failing case can be told
        // from the others.
        SCOPED_TRACE(testing::Message() << c.left << "/" << c.right);
        // The cases share one state, so each has to set both shares and the lean anew, or values
        // of the previous case would remain.
        state->SetPartyShare(0, c.left);
        state->SetPartyShare(1, c.right);
        state->SetLean(c.drawnLean);
        CHQUpgradeNewsItem hq;
        hq.SetPlayer(0);
        hq.SetState(2);
        hq.SetLevel(1);
        hq.SetStructureType(1);
        hq.GenerateText();
        EXPECT_EQ(hq.GetStory(), std::string(c.key) + ": " + (c.leanParty == 1 ? "Right" : "Left"));
    }
}

}  // namespace
