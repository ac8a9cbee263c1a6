// The newspaper from its shipped pack and texts over a small campaign world: which page a payload
// writes, the interview's numbers by rating (0.25 and 0.5 at their edges), an unknown show, the
// activist, ad and election pages, names and stories inserted as they stand, an ad record whose
// issue field is unterminated or unknown, one paper at a time (also after the shell hid it), and
// the election page's way to the summary. The done button is clicked through the window layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/SoundManager.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/classEFFrame.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CForum.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CEndGameSummaryWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CNewspaperWnd.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "platform/miles/Miles.h"
#include "platform/miles/MilesMixing.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

using namespace bxtest;

namespace {

using NP = CNewspaperWnd;

// A paper whose draws answer from a script (the low end when it runs out) and which records its
// draws, sounds, music and action modes.
class RecordingPaper : public CNewspaperWnd {
public:
    using CNewspaperWnd::CNewspaperWnd;
    std::vector<std::pair<int32_t, int32_t>> draws;
    std::deque<int32_t> answers;
    int sounds = 0;
    std::vector<bool> music;
    std::vector<int32_t> modes;

protected:
    int32_t Draw(int32_t lo, int32_t hi) override
    {
        draws.emplace_back(lo, hi);
        if (answers.empty()) return lo;
        const int32_t v = answers.front();
        answers.pop_front();
        return v;
    }
    void PlayPaperSound() override { ++sounds; }
    void PlayResultMusic(bool won) override { music.push_back(won); }
    void SetActionMode(int32_t mode) override { modes.push_back(mode); }
};

class Newspaper : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(CreatePackManager(&packs_, false));
        SetGlobalPackManager(packs_);
        RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), false);
        ASSERT_EQ(strings_.LoadFile((contentDir() / "Data" / "English" / "NewspaperWnd.str").string().c_str()), S_OK);
        standins::g_strings = &strings_;
        CreateGame();
        InitializeWorld();
        world_ = GetWorld();
        world_->ResetCampaign();
        auto* scenario = new CScenario();
        scenario->AddRef();
        auto* forum = new CForum();
        forum->AddRef();
        forum->SetTag("CivicHour");
        forum->SetTitle("The Civic Hour");
        scenario->AddForum(forum);
        world_->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        map->AddState(new TestState("Ohio", 1000, 40, 45, 15, 18));
        auto* issue = new TestIssue("EDUCATION", false, 20, 0);
        issue->SetDisplay("Education");
        map->AddIssue(issue);
        world_->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = defs_.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetPoliticalParty(side);
            ASSERT_NE(world_->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0), nullptr);
        }
        CEndGameSummaryWnd::ArmHighScore(0);
        paper_ = new RecordingPaper(root_);
        paper_->LoadLayout();
        ASSERT_TRUE(paper_->IsReady());
        paper_->Hide(0);
    }
    void TearDown() override
    {
        root_->DeleteAllChildren();
        world_->ResetCampaign();
        world_->SetScenario(nullptr);
        world_->SetStateMap(nullptr);
        DeleteWorld();
        DestroyGame();
        standins::g_strings = nullptr;
        WindowFixture::TearDown();
        SetGlobalPackManager(nullptr);
    }
    std::string Table(const std::string& key) { return strings_.GetString("NewspaperWnd", key.c_str(), true); }
    // The table text with its tags expanded and its "%s" filled in order.
    std::string Filled(const std::string& key, const std::string& value, const std::string& second = "")
    {
        std::string text = TextFormatter::ExpandTags(Table(key), [](const BXString& name, BXString& v) {
            v = GetTextTagValue(name.c_str());
            return true;
        });
        size_t at = text.find("%s");
        if (at == std::string::npos) return text;
        text.replace(at, 2, value);
        at = text.find("%s", at + value.size());
        return at == std::string::npos ? text : text.replace(at, 2, second);
    }
    std::string Text(int32_t control) { return paper_->GetControl(control)->GetText(); }
    void ClickDone()
    {
        const RECT r = paper_->GetControl(NP::kDone)->GetScreenRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        host_.mouse = {x, y};
        Mouse(MWinMsg::MouseMove, x, y);
        Mouse(MWinMsg::LeftDown, x, y);
        Mouse(MWinMsg::LeftUp, x, y);
        Mouse(MWinMsg::LeftClick, x, y);
    }
    static void Interview(CNewspaperMsg& m, float rating, const char* show = "CivicHour")
    {
        m.playerIndex = 0;
        m.showName = show;
        m.points = {1.0f, 2.0f, 3.0f};
        m.rating = rating;
    }

    IKVPackManager* packs_ = nullptr;
    StringTableManager strings_;
    classWorld* world_ = nullptr;
    std::deque<classCandidateFromFile> defs_;
    RecordingPaper* paper_ = nullptr;
};

TEST_F(Newspaper, TheInterviewsNumbersFollowTheRating)
{
    struct Case {
        float rating;
        std::vector<std::pair<int32_t, int32_t>> draws;   // after the paper's 1..8
        std::vector<int32_t> answers;                     // paper, headline, story
        const char* headline;
        const char* story;
        std::string storyArgument;
    };
    const Case cases[] = {
        {0.0f, {}, {6}, "Headline_1", "Story_1", "Left"},
        {0.2499f, {}, {2}, "Headline_1", "Story_1", "Left"},
        {0.25f, {{2, 3}, {2, 3}}, {3, 3, 2}, "Headline_3", "Story_2", "Left"},
        {0.4999f, {{2, 3}, {2, 3}}, {1, 2, 3}, "Headline_2", "Story_3", "Left"},
        {0.5f, {{5, 8}, {5, 8}}, {8, 7, 5}, "Headline_7", "Story_5", "CivicHour"},
        {1.0f, {{5, 8}, {5, 8}}, {4, 8, 6}, "Headline_8", "Story_6", "CivicHour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating);
        paper_->draws.clear();
        paper_->answers.assign(c.answers.begin(), c.answers.end());
        CNewspaperMsg m;
        Interview(m, c.rating);
        paper_->ApplyPayload(&m);
        std::vector<std::pair<int32_t, int32_t>> expected{{1, 8}};
        expected.insert(expected.end(), c.draws.begin(), c.draws.end());
        EXPECT_EQ(paper_->draws, expected);
        EXPECT_EQ(Text(NP::kName), Table("Newspaper_" + std::to_string(c.answers[0])));
        EXPECT_EQ(Text(NP::kHeadline), Filled(c.headline, "Left"));
        EXPECT_EQ(Text(NP::kStory), Filled(c.story, c.storyArgument));
        EXPECT_EQ(Text(NP::kDone), "DONE");
        EXPECT_FALSE(paper_->IsElectionPage());
    }
    // A show the scenario does not define leaves the page as it was.
    const std::string before = Text(NP::kHeadline);
    CNewspaperMsg unknown;
    Interview(unknown, 0.9f, "NoSuchShow");
    paper_->ApplyPayload(&unknown);
    EXPECT_EQ(Text(NP::kHeadline), before);
}

TEST_F(Newspaper, ThePayloadDecidesThePageInOrder)
{
    CNewspaperMsg m;
    Interview(m, 0.0f);
    m.storyText = "A story";
    m.SetAdMarker(3);
    paper_->ApplyPayload(&m);   // the show's name wins
    EXPECT_EQ(Text(NP::kHeadline), Filled("Headline_1", "Left"));
    m.showName.clear();
    paper_->ApplyPayload(&m);   // then the story
    EXPECT_EQ(Text(NP::kName), Table("Newspaper_4"));
    EXPECT_EQ(Text(NP::kHeadline), Filled("FixedHeadline", "Left"));
    EXPECT_EQ(Text(NP::kStory), "A story");
    m.storyText.clear();
    m.SetAdIssue("EDUCATION");
    paper_->ApplyPayload(&m);   // then the ad
    EXPECT_EQ(Text(NP::kStory), Filled("Story_Ad_1", "Right", "Education"));
    m.SetAdMarker(-1);
    paper_->ApplyPayload(&m);   // else the election
    EXPECT_TRUE(paper_->IsElectionPage());
    paper_->ApplyPayload(nullptr);
    // The portrait is the page's candidate's.
    auto* portrait = dynamic_cast<classEFFrame*>(paper_->GetControl(NP::kPortrait));
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->GetPictureName(), world_->GetPlayer(0)->GetCandidate()->GetImagePath());
}

TEST_F(Newspaper, NamesStoriesAndAdRecordsGoInAsTheyStand)
{
    // A peer's name or story with conversions and tags in it is shown literally.
    world_->GetPlayer(0)->GetCandidate()->SetLastName("100%s <CandidateName>");
    CNewspaperMsg m;
    m.storyText = "%s%n <RunningMateName>";
    paper_->ApplyPayload(&m);
    EXPECT_EQ(Text(NP::kHeadline), Filled("FixedHeadline", "100%s <CandidateName>"));
    EXPECT_EQ(Text(NP::kStory), "%s%n <RunningMateName>");

    // An ad for player 1: the sponsor first, then the target.
    CNewspaperMsg ad;
    ad.playerIndex = 1;
    ad.SetAdMarker(0);
    ad.SetAdIssue("EDUCATION");
    paper_->ApplyPayload(&ad);
    EXPECT_EQ(Text(NP::kHeadline), Filled("HeadlineAD_1", "Right", "100%s <CandidateName>"));
    EXPECT_EQ(Text(NP::kStory), Filled("Story_Ad_1", "100%s <CandidateName>", "Education"));

    // The issue field runs to the record's end without a terminator: only the field is read, it
    // names no issue, and the page says so without one.
    ad.adRecord.fill('A');
    ad.SetAdMarker(0);
    EXPECT_EQ(ad.GetAdIssue(), std::string(CNewspaperMsg::kAdIssueLength, 'A'));
    paper_->ApplyPayload(&ad);
    EXPECT_EQ(Text(NP::kStory), Filled("Story_Ad_NoIssue", "100%s <CandidateName>"));
    ad.SetAdIssue("NOSUCHISSUE");
    paper_->ApplyPayload(&ad);
    EXPECT_EQ(Text(NP::kStory), Filled("Story_Ad_NoIssue", "100%s <CandidateName>"));
}

TEST_F(Newspaper, OnePaperAtATimeAndTheShellsHidingFreesIt)
{
    paper_->Show();
    EXPECT_TRUE(paper_->IsOpen());
    EXPECT_FALSE(paper_->IsHiddenInTree());
    EXPECT_EQ(paper_->sounds, 1);
    // A second paper while one is open: no new show, no sound, but its page is written.
    paper_->Show();
    EXPECT_EQ(paper_->sounds, 1);
    CNewspaperMsg m;
    Interview(m, 0.0f);
    paper_->ApplyPayload(&m);
    EXPECT_EQ(Text(NP::kHeadline), Filled("Headline_1", "Left"));
    ClickDone();
    EXPECT_TRUE(paper_->IsHiddenInTree());
    EXPECT_FALSE(paper_->IsOpen());
    EXPECT_TRUE(paper_->modes.empty());   // only the election page goes on
    EXPECT_EQ(CEndGameSummaryWnd::IsHighScoreArmed(), 0);

    // Hidden some other way (every game window hidden, a movie): the next paper still shows.
    paper_->Show();
    paper_->Hide(1);
    EXPECT_FALSE(paper_->IsOpen());
    paper_->Show();
    EXPECT_FALSE(paper_->IsHiddenInTree());
    EXPECT_EQ(paper_->sounds, 3);
}

TEST_F(Newspaper, TheElectionPageLeadsToTheSummaryWithItsHighScore)
{
    for (const auto& [winner, won] : {std::pair{0, true}, std::pair{1, false}}) {
        SCOPED_TRACE(winner);
        paper_->modes.clear();
        paper_->music.clear();
        CEndGameSummaryWnd::ArmHighScore(0);
        CNewspaperMsg m;
        m.playerIndex = winner;
        paper_->Show();
        paper_->ApplyPayload(&m);
        EXPECT_TRUE(paper_->IsElectionPage());
        EXPECT_EQ(paper_->music, std::vector<bool>{won});
        EXPECT_EQ(Text(NP::kName), Table("Newspaper_4"));
        EXPECT_EQ(Text(NP::kHeadline), Filled(won ? "Headline_Election_Win" : "Headline_Election_Lose", "Left"));
        EXPECT_EQ(Text(NP::kDone), "EXITPOLLS");
        ClickDone();
        EXPECT_TRUE(paper_->IsHiddenInTree());
        EXPECT_EQ(paper_->modes, std::vector<int32_t>{NP::kSummaryMode});
        EXPECT_EQ(CEndGameSummaryWnd::IsHighScoreArmed(), 1);
        EXPECT_FALSE(paper_->IsElectionPage());
    }
    CBXPopupManager popups;
    RegisterNewspaper(&popups, paper_);
    EXPECT_EQ(popups.GetKindWindow(NP::kPopupKind), paper_);
}

// The election page's own music through the sound manager's catalogue of the shipped content: the
// title music stops and "Winner" (six seconds) or "Loser" (seven) streams in its place.
TEST_F(Newspaper, TheElectionPagePlaysTheWinnersOrTheLosersMusic)
{
    class MusicPaper : public CNewspaperWnd {
    public:
        using CNewspaperWnd::CNewspaperWnd;

    protected:
        void PlayPaperSound() override {}
        void SetActionMode(int32_t) override {}
    };
    root_->DeleteAllChildren();
    auto* paper = new MusicPaper(root_);
    paper->LoadLayout();
    ASSERT_TRUE(paper->IsReady());
    MilesSetManualMixing(true);
    auto sound = std::make_unique<SoundManager>();
    ASSERT_EQ(GetSoundManager(), sound.get());
    sound->SetRedistDirectory("Miles");
    sound->Startup();
    ASSERT_NE(sound->GetDigitalDriver(), nullptr);
    sound->BuildCatalogue((contentDir().string()).c_str());
    for (const auto& [winner, seconds] : {std::pair{0, 6}, std::pair{1, 7}}) {
        SCOPED_TRACE(winner);
        ASSERT_EQ(sound->Play("Title_Temp", 0, 0), 1);
        // The title stream is freed when the page's music starts and the new stream may take its
        // address, so the streams are told apart by length.
        S32 titleTotal = 0, titleCurrent = 0;
        AIL_stream_ms_position(sound->GetMusicStream(), &titleTotal, &titleCurrent);
        ASSERT_GT(std::abs(titleTotal - seconds * 1000), 1000);
        CNewspaperMsg m;
        m.playerIndex = winner;
        paper->Show();
        paper->ApplyPayload(&m);
        ASSERT_TRUE(paper->IsElectionPage());
        EXPECT_TRUE(sound->IsMusicPlaying());
        ASSERT_NE(sound->GetMusicStream(), nullptr);
        S32 total = 0, current = 0;
        AIL_stream_ms_position(sound->GetMusicStream(), &total, &current);
        EXPECT_NEAR(total, seconds * 1000, 250);
        paper->Hide(1);
    }
    sound.reset();
    MilesSetManualMixing(false);
}

TEST_F(Newspaper, ThePackBindsEveryControlAndTheTablesHoldEveryPage)
{
    EXPECT_STREQ(paper_->GetName(), "NewspaperWnd");
    for (int32_t i = 0; i < NP::kControlCount; ++i) EXPECT_NE(paper_->GetControl(i), nullptr) << NP::kControlNames[i];
    for (int n = 1; n <= 8; ++n)
        for (const char* stem : {"Newspaper_", "Headline_", "Story_"})
            EXPECT_NE(strings_.GetString("NewspaperWnd", (stem + std::to_string(n)).c_str(), true), nullptr) << stem << n;
    for (const char* key : {"FixedHeadline", "FixedStory", "HeadlineAD_1", "Story_Ad_1", "Story_Ad_NoIssue",
                            "Headline_Election_Win", "Headline_Election_Lose", "Story_Election_Win", "Story_Election_Lose"})
        EXPECT_NE(strings_.GetString("NewspaperWnd", key, true), nullptr) << key;
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(std::filesystem::is_regular_file(contentDir() / "Sfx" / ("Newspaper_" + std::to_string(n) + ".wav"))) << n;
}

}   // namespace
