// The interview window from its shipped pack and table over a small campaign world with one
// forum: opening by popup kind 24, the phases on synthetic frame times, eligibility by attribute
// limits and the prepped modifier, at most five shuffled responses, the countdown's answer sent
// through the game's request path, the applause meter and its sound, follow-ups, no repeated
// question while another exists (and a forum of one question), a watcher's view, the end's
// newspaper and news item, the asked counts in their saved form, and a peer's question block.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/campaign/CNewsItem.h"
#include "game/candidate/CCandidateInterviewScene.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/SaveGameStream.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CForum.h"
#include "game/content/CInterview.h"
#include "game/content/CQRBase.h"
#include "game/content/CScenario.h"
#include "game/screens/CInterviewWnd.h"
#include "game/screens/ElectionNightScreens.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/InterviewNotices.h"
#include "tests/game/screens/ActionDialogsFixture.h"

namespace {

using IW = CInterviewWnd;
using namespace actiondialogs;

// Stands in for the window in these tests: sound names are recorded in the order they are asked
// for and nothing is played, so a test can check which sound went with which event.
class RecordingInterview : public CInterviewWnd {
public:
    using CInterviewWnd::CInterviewWnd;
    std::vector<std::string> sounds;

protected:
    void PlaySound(const std::string& name) override { sounds.push_back(name); }
};

// Keeps the popups and news the interview's end hands over.
struct Presenter : ICampaignPresenter {
    void AddTickerMessage(const std::string&) override {}
    // The presenter takes ownership of the item: the unique_ptr deletes it together with the
    // fixture.
    void AddNewsItem(CNewsItem* item) override { news.emplace_back(item); }
    // Each kind is recorded, but the name and player are kept just for newspaper payloads; the
    // cast gives null for other payloads and for none. The values are copied, so the payload need
    // not outlive the call.
    void QueuePopup(int32_t kind, CMessageData* payload) override
    {
        kinds.push_back(kind);
        if (auto* page = dynamic_cast<CNewspaperMsg*>(payload)) pages.push_back({page->showName, page->playerIndex});
    }
    std::vector<std::unique_ptr<CNewsItem>> news;
    std::vector<int32_t> kinds;
    std::vector<std::pair<std::string, int32_t>> pages;   // show and player
};

// Sets up the forum, its slot and a loaded window, but no questions: each test adds those it
// needs. The window is then driven by synthetic frames through Run or by direct calls.
class Interview : public World {
public:
    void SetUp() override
    {
        World::SetUp();
        // The presenter is a member of the fixture, so TearDown takes it out before the base class
        // dismantles the world.
        SetCampaignPresenter(&presenter_);
        auto* forum = new CForum();
        forum->AddRef();
        forum->SetTag("NightDesk");
        forum->SetLogo("NightDesk.png");
        forum->SetStage("Stage_NewsDesk.x");
        auto* lines = new CInterview();
        // With one intro and one outro there is nothing to choose between, so the tests can expect
        // the exact text.
        lines->AddIntro("Welcome to the desk.");
        lines->AddOutro("Good night.");
        forum->SetInterview(lines);
        world_->GetScenario()->AddForum(forum);   // the scenario takes the reference
        // The last argument is the owner, -1 for none. A successful opening puts the player's
        // index there, which the first test checks.
        slot_ = world_->AddForumSlot("NightDesk", "", -1);
        window_ = new RecordingInterview(root_);
        window_->LoadLayout();
        ASSERT_TRUE(window_->IsReady());
        // A fixed seed makes whatever draws on std::rand repeat from run to run.
        std::srand(7);
    }
    void TearDown() override
    {
        SetCampaignPresenter(nullptr);
        World::TearDown();
    }
    // A response of the forum: its limits (0: none) and one modifier value for both parties.
    CResponse* AddResponse(const char* tag, int8_t min = 0, int8_t max = 0, std::optional<int16_t> value = {},
                           const char* counter = "")
    {
        auto* r = new CResponse();
        r->AddRef();
        r->SetTag(tag);
        r->SetForum("NightDesk");
        r->SetDisplay((std::string("Full ") + tag).c_str());
        r->SetSummary((std::string("Short ") + tag).c_str());
        r->SetCounter(counter);
        // Limits are put on attribute 0 alone, the one the eligibility cases move through
        // SetIntelligence.
        r->SetAttribMin(0, min);
        r->SetAttribMax(0, max);
        // Without a value the response carries no modifier at all, which is different from a
        // modifier of 0.
        if (value) {
            ResponseModifier m;
            m.issue = "ISSUE0";
            // All three entries get the same number, so the result does not depend on which of
            // them is read.
            m.values[0] = {*value, *value, *value};
            r->AddModifier(m);
        }
        // Tag and forum have to be set before the key is asked for: "A" of "NightDesk" is stored
        // as "NIGHTDESKA". The reference binds to the map's own entry, null when new, so the
        // assignment below replaces what is held there.
        CResponse*& held = world_->GetScenario()->Responses()[r->GetKey()];
        if (held) held->Release();   // a test may replace a response
        held = r;
        return r;
    }
    // Response tags are added as given, and one with no matching response is allowed. With main
    // false the question can be reached as a follow-up but is not picked on its own.
    CQuestion* AddQuestion(const char* tag, std::vector<const char*> responses, bool main = true)
    {
        auto* q = new CQuestion();
        q->AddRef();
        q->SetTag(tag);
        q->SetForum("NightDesk");
        q->SetMainQuestion(main);
        q->SetDisplay((std::string("Asked ") + tag).c_str());
        for (const char* r : responses) q->AddResponse(r);
        // Same replacement as for responses: the old question's reference is dropped before the
        // new one takes its entry.
        CQuestion*& held = world_->GetScenario()->Questions()[q->GetKey()];
        if (held) held->Release();
        held = q;
        return q;
    }
    void SetIntelligence(int32_t side, float value)
    {
        // The record is zeroed and its first value set, which is the number the response limits
        // are compared with.
        classPlayer::StanceRecord r{};
        r[0] = value;
        world_->GetPlayer(side)->SetStanceRecord("_INTELLIGENCE", r);
    }
    // Frames of the given seconds each until the total has passed.
    void Run(float seconds, float frame = 0.1f)
    {
        // The last step can pass the requested time by part of a frame: Run(0.25f) makes updates
        // at 0, 0.1 and 0.2 and so advances 0.3 seconds. The tests' times leave room for this.
        for (float t = 0.0f; t < seconds; t += frame) window_->Update(frame);
    }
    // Looks at the whole chain of parents, so a control inside a hidden container counts as not
    // visible.
    bool Visible(int32_t control) { return !window_->GetControl(control)->IsHiddenInTree(); }
    std::string Text(int32_t control) { return window_->GetControl(control)->GetText(); }
    // The response keys of the requests sent so far.
    std::vector<std::string> SentResponses()
    {
        std::vector<std::string> out;
        // Looks for the key's text anywhere in a request's bytes, without its terminator. The four
        // keys listed are the only ones recognized, so a test that expects an empty result has to
        // use responses A to D.
        for (const auto& bytes : Sent())
            for (const char* key : {"NIGHTDESKA", "NIGHTDESKB", "NIGHTDESKC", "NIGHTDESKD"})
                if (std::search(bytes.begin(), bytes.end(), key, key + std::strlen(key)) != bytes.end()) out.push_back(key);
        return out;
    }

    Presenter presenter_;
    RecordingInterview* window_ = nullptr;
    int32_t slot_ = -1;
};

TEST_F(Interview, OpensByItsPopupKindOnlyWhenTheForumHasAQuestion)
{
    CBXPopupManager popups;
    RegisterInterview(&popups, window_);
    // Opens the window the way the game does, by a queued popup. The local references are dropped
    // once the request is queued, so ShowRequest works from what the queue itself keeps.
    auto open = [&]() {
        auto* payload = new CInterviewMsgData(0, slot_);
        payload->AddRef();
        PopupRequest request = PopupRequest::InitWithKind(IW::kPopupKind);
        request.SetData(payload);
        popups.QueueRequest(request, 0);
        request.ReleaseData();
        payload->Release();
        popups.ShowRequest(0);
    };
    const int32_t mode = world_->GetActionMode();
    open();   // no question yet: the window stays closed
    EXPECT_TRUE(window_->IsHiddenInTree());
    // A refused opening leaves no trace: neither the world's mode nor the slot's owner has
    // changed.
    EXPECT_EQ(world_->GetActionMode(), mode);
    EXPECT_EQ(world_->GetForumSlot(slot_)->owner, -1);

    AddResponse("A");
    AddQuestion("Q1", {"A"});
    open();
    EXPECT_FALSE(window_->IsHiddenInTree());
    EXPECT_EQ(world_->GetActionMode(), 1);
    EXPECT_EQ(world_->GetForumSlot(slot_)->owner, 0);
    EXPECT_EQ(window_->GetPhase(), IW::kLogo);
    EXPECT_EQ(window_->GetCamera(), "Cam_Logo");
    EXPECT_EQ(window_->GetIntro(), "Welcome to the desk.");
    EXPECT_EQ(Text(IW::kStopButton), Table("InterviewWnd", "Skip"));
    // The button text checks compare with the table, and a missing key would give "String Not
    // Found" on both sides and still match. This loop rules that out.
    for (const char* key : {"Skip", "StopViewing", "Respond"})
        EXPECT_NE(Table("InterviewWnd", key), "String Not Found") << key;
    EXPECT_EQ(Text(IW::kRespondButton), Table("InterviewWnd", "Respond"));
    EXPECT_EQ(window_->sounds.front(), "PreInterview");
    EXPECT_EQ(FindInterviewWnd(), window_);
    // The shared studio shows the forum's stage.
    CCandidateScene* shared = GetCandidateScene(CCandidateScene::kInterview);
    auto* studio = dynamic_cast<CCandidateInterviewScene*>(shared);
    ASSERT_NE(studio, nullptr);
    // Searched for and not compared whole, because the studio may hold the file with a folder in
    // front.
    EXPECT_NE(studio->GetStudioFile().find("Stage_NewsDesk.x"), std::string::npos) << studio->GetStudioFile();
    // GetCandidateScene handed out a reference, which is given back here.
    shared->Release();
    // The window belongs to the root's tree, so it is taken out of the popup manager before that
    // local object goes out of scope.
    popups.SetKindWindow(IW::kPopupKind, nullptr);
}

TEST_F(Interview, ThePhasesRunOnTheirTimersAndTheCountdownAnswers)
{
    // A has a modifier and B has none. Both remain eligible, because neither has limits.
    AddResponse("A", 0, 0, 20);
    AddResponse("B");
    AddQuestion("Q1", {"A", "B"});
    ASSERT_TRUE(window_->Open(0, slot_));
    window_->Show();
    struct Step { float seconds; int32_t phase; const char* camera; };
    // The times are added up, not counted from the start: 1.6 seconds pass the logo, 10.6 more the
    // intro and 20.1 more the question. Each is enough to cross one phase change and too short for
    // two.
    const Step steps[] = {{1.6f, IW::kIntro, "Cam_Host"}, {10.6f, IW::kQuestion, "Cam_Question"},
                          {20.1f, IW::kAnswer, "Cam_Candidate"}};
    for (const Step& s : steps) {
        Run(s.seconds);
        EXPECT_EQ(window_->GetPhase(), s.phase) << s.seconds;
        EXPECT_EQ(window_->GetCamera(), s.camera) << s.seconds;
    }
    EXPECT_TRUE(window_->IsCountdownRunning());
    EXPECT_TRUE(Visible(IW::kRespondButton));
    EXPECT_TRUE(Visible(IW::kAnswerContainer));
    EXPECT_GT(window_->GetCountdown(), 60.0f);
    // The title shows whole seconds with the fraction cut off, so 31.4 reads "31".
    EXPECT_EQ(Text(IW::kTimerTitle), std::to_string(static_cast<int>(window_->GetCountdown())));
    // The order of the responses is random, so the preselected one is noted here and compared with
    // what is sent when the time runs out.
    const std::string selected = window_->GetResponseKey(window_->GetSelected());
    Run(30.0f);
    EXPECT_EQ(Text(IW::kTimerTitle), std::to_string(static_cast<int>(window_->GetCountdown())));
    // Thirty seconds of frames have to take thirty seconds off the countdown, and nothing may be
    // sent while time is left.
    EXPECT_LT(window_->GetCountdown(), 31.5f);
    EXPECT_TRUE(SentResponses().empty());
    Run(31.5f);   // the countdown runs out: the selected response goes
    ASSERT_EQ(SentResponses(), std::vector<std::string>{selected});
    EXPECT_FALSE(window_->IsCountdownRunning());
    // One question asked and no other exists: the first question may come again as the second,
    // never forever looked for; then the outro and the exit end the interview.
    EXPECT_EQ(window_->GetQuestionCount(), 2);
    EXPECT_EQ(window_->GetPhase(), IW::kQuestion);
    // The second round: the question phase, then the entire countdown in one go. Its expiry
    // answers again, and this time the outro follows and not a third question.
    Run(20.1f);
    Run(61.5f);
    EXPECT_EQ(window_->GetPhase(), IW::kOutro);
    Run(10.6f);
    EXPECT_EQ(window_->GetPhase(), IW::kExit);
    EXPECT_EQ(window_->GetCamera(), "Cam_Exit");
    Run(5.1f);
    EXPECT_EQ(world_->GetActionMode(), 0);
    EXPECT_TRUE(window_->IsHiddenInTree());
    Run(5.0f);   // frames after the end change nothing
    // Kind 22 is the newspaper popup. The extra five seconds of frames would show a second one
    // here if the end could run twice.
    EXPECT_EQ(std::count(presenter_.kinds.begin(), presenter_.kinds.end(), 22), 1);
    EXPECT_EQ(presenter_.pages.front(), (std::pair<std::string, int32_t>{"NightDesk", 0}));
    ASSERT_EQ(presenter_.news.size(), 1u);
    EXPECT_EQ(presenter_.news.front()->GetType(), CNewsItem::kInterview);
    EXPECT_EQ(presenter_.news.front()->GetPlayer(), 0);
}

TEST_F(Interview, EligibilityFollowsTheLimitsAndThePreppedModifier)
{
    AddResponse("A");             // no limits
    AddResponse("B", 3, 6);       // intelligence 3..6
    AddResponse("C", 8, 12);      // 8..12
    // "MISSING" names a response the scenario does not hold. It has to be left out quietly and not
    // fail the question.
    AddQuestion("Q1", {"A", "B", "C", "MISSING"});
    struct Case { float intelligence; bool prepped; std::set<std::string> offered; };
    const Case cases[] = {
        {5.0f, false, {"NIGHTDESKA", "NIGHTDESKB"}},
        {9.0f, false, {"NIGHTDESKA", "NIGHTDESKC"}},
        {1.0f, false, {"NIGHTDESKA"}},
        {1.0f, true, {"NIGHTDESKA", "NIGHTDESKC"}},   // prepped: both attributes count as 10
    };
    for (const Case& c : cases) {
        SetIntelligence(0, c.intelligence);
        classPlayer* player = world_->GetPlayer(0);
        // AddModifier adds to what is there, so the difference to the wanted value is passed: from
        // 0 to prepped adds 1, and from 0 to unprepped adds 0.
        player->AddModifier("__PREPPEDINTERVIEW", 0, (c.prepped ? 1.0f : 0.0f) - player->GetModifier("__PREPPEDINTERVIEW", 0));
        window_->SetViewer(0);
        InterviewQuestionRecord record;
        ASSERT_TRUE(window_->PrepareQuestion("NIGHTDESKQ1", record));
        // The record has a fixed number of response places; those not used are empty strings and
        // are skipped. A set is compared because their order is random.
        std::set<std::string> offered;
        for (const std::string& r : record.responses)
            if (!r.empty()) offered.insert(r);
        EXPECT_EQ(offered, c.offered) << c.intelligence << " " << c.prepped;
        EXPECT_EQ(record.viewer, 0);
        EXPECT_EQ(record.state, 0);
    }
    // Two refusals: a question key the scenario does not hold, and a viewer of -1, for whom there
    // is no player whose attributes could be compared.
    InterviewQuestionRecord record;
    EXPECT_FALSE(window_->PrepareQuestion("NIGHTDESKNONE", record));
    window_->SetViewer(-1);
    EXPECT_FALSE(window_->PrepareQuestion("NIGHTDESKQ1", record));
}

TEST_F(Interview, AtMostFiveResponsesInRandomOrder)
{
    std::vector<const char*> names = {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"};
    for (const char* n : names) AddResponse(n);
    AddQuestion("Q1", names);
    window_->SetViewer(0);
    std::set<std::string> firsts;
    for (int i = 0; i < 40; ++i) {
        InterviewQuestionRecord record;
        ASSERT_TRUE(window_->PrepareQuestion("NIGHTDESKQ1", record));
        std::set<std::string> distinct(record.responses.begin(), record.responses.end());
        // Eight responses are eligible. Five different entries with no empty one among them mean
        // that every place is filled and none is offered twice.
        EXPECT_EQ(distinct.size(), 5u);
        EXPECT_EQ(distinct.count(""), 0u);
        firsts.insert(record.responses[0]);
    }
    // Over 40 shuffles of eight responses more than three have to turn up in the first place; a
    // fixed order would give just one.
    EXPECT_GT(firsts.size(), 3u);
}

TEST_F(Interview, NoQuestionRepeatsWhileAnotherIsUnaskedNorTwiceInARow)
{
    AddResponse("A");
    for (const char* q : {"Q1", "Q2", "Q3", "Q4"}) AddQuestion(q, {"A"});
    AddQuestion("FOLLOW", {"A"}, false);   // no main question: never picked
    window_->SetViewer(0);
    std::set<std::string> asked;
    // Four picks from four main questions have to give four different ones, so a question already
    // asked waits until the others have had their turn.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(window_->PickQuestion("", "NightDesk"));
        asked.insert(window_->GetLastQuestion());
    }
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked.count("NIGHTDESKFOLLOW"), 0u);
    // By now every main question has been asked, so repeats are allowed, but not the same one
    // twice running. The lower-case tag also shows that the forum is matched without regard to
    // case.
    for (int i = 0; i < 20; ++i) {
        const std::string last = window_->GetLastQuestion();
        ASSERT_TRUE(window_->PickQuestion("", "nightdesk"));
        EXPECT_NE(window_->GetLastQuestion(), last);
    }
    EXPECT_FALSE(window_->PickQuestion("", "OtherShow"));
}

TEST_F(Interview, TheMeterFollowsTheAnswerAndAFollowUpComesNext)
{
    window_->Show();
    struct Case { int16_t value; float angle; const char* sound; };
    // The angle runs from 0 at -25 through 90 at 0 to 180 at 25. Each round replaces A and Q1
    // under their old keys, so one question with one known value exists at a time.
    for (const Case c : {Case{25, 180.0f, "AudienceHappy_"}, {-25, 0.0f, "AudienceAngry_"}, {0, 90.0f, "AudienceNeutral_"}}) {
        AddResponse("A", 0, 0, c.value);
        AddQuestion("Q1", {"A"});
        // Emptied so that the last sound examined below comes from this round's answer.
        window_->sounds.clear();
        window_->SetViewer(0);
        ASSERT_TRUE(window_->PickQuestion("", "NightDesk"));
        ASSERT_TRUE(window_->SubmitResponse("NIGHTDESKA"));
        EXPECT_FLOAT_EQ(window_->GetMeterAngle(), c.angle) << c.value;
        ASSERT_FALSE(window_->sounds.empty());
        // rfind from position 0 tests for a prefix; what follows the underscore is left open.
        EXPECT_EQ(window_->sounds.back().rfind(c.sound, 0), 0u) << window_->sounds.back();
        EXPECT_TRUE(Visible(IW::kMeterDial));
    }
    // A response with a counter question leads to it.
    AddResponse("B", 0, 0, 10, "LATER");
    AddResponse("C");
    // Q1 now offers B alone, and LATER is no main question, so the pick below can only be Q1.
    AddQuestion("Q1", {"B"});
    AddQuestion("LATER", {"C"}, false);
    window_->SetViewer(0);
    ASSERT_TRUE(window_->PickQuestion("", "NightDesk"));
    ASSERT_TRUE(window_->SubmitResponse("NIGHTDESKB"));
    // The counter was given as the bare tag "LATER" and is found as the forum's own question,
    // "NIGHTDESKLATER".
    EXPECT_EQ(window_->GetLastQuestion(), "NIGHTDESKLATER");
    EXPECT_EQ(window_->GetPhase(), IW::kQuestion);
    // The follow-up brings its own responses, so C has taken B's place; a key the scenario does
    // not hold is refused next.
    EXPECT_EQ(window_->GetResponseKey(0), "NIGHTDESKC");
    EXPECT_FALSE(window_->SubmitResponse("NIGHTDESKNONE"));
}

TEST_F(Interview, AWatcherNeverAnswersForTheOtherPlayer)
{
    AddResponse("A");
    AddQuestion("Q1", {"A"});
    ASSERT_TRUE(window_->Open(1, slot_));   // the local player is 0
    window_->Show();
    EXPECT_EQ(Text(IW::kStopButton), Table("InterviewWnd", "StopViewing"));
    // The phases take the same time for a watcher as for the player who answers, but the answer
    // button and the timer stay hidden.
    Run(1.6f + 10.6f + 20.1f);
    ASSERT_EQ(window_->GetPhase(), IW::kAnswer);
    EXPECT_FALSE(Visible(IW::kRespondButton));
    EXPECT_FALSE(Visible(IW::kTimerTitle));
    // Long enough for a full countdown to run out, and still no request may go out from this side.
    Run(62.0f);
    EXPECT_TRUE(SentResponses().empty());
    // Stop viewing leaves at once.
    EXPECT_EQ(window_->HandleEvent(window_, MWinMsg::Word(0x8020, IW::kStopButton), 0, 0), 1);
    EXPECT_EQ(world_->GetActionMode(), 0);
    // Leaving as a watcher publishes no newspaper, unlike an interview that runs to its end.
    EXPECT_EQ(std::count(presenter_.kinds.begin(), presenter_.kinds.end(), 22), 0);
}

TEST_F(Interview, TheAskedCountsTravelInTheirSavedFormAndADamagedBlockChangesNothing)
{
    // One count is 0, so the round trip also shows that an entry is not dropped for being zero.
    window_->SetAsked({{"NIGHTDESKQ1", 2}, {"NIGHTDESKQ2", 0}});
    std::ostringstream stream;
    {
        // The inner block ends the writer's life before the stream's bytes are taken.
        SaveWriter out(stream);
        window_->WriteAsked(out);
    }
    const std::string bytes = stream.str();
    SaveReader in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    auto back = IW::ReadAsked(in);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, window_->GetAsked());
    // Cut short anywhere, or a count or a key length beyond the bytes left: refused.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SaveReader part(reinterpret_cast<const uint8_t*>(bytes.data()), cut);
        EXPECT_EQ(IW::ReadAsked(part), nullptr) << cut;
    }
    // The block starts with the entry count, followed by the first key's length. Two of the values
    // are far beyond the bytes left; 3 is subtler. As a count it is one more than the two entries
    // stored, and as a length it cuts the eleven letters of "NIGHTDESKQ1" to three, so the rest is
    // read as numbers.
    for (uint32_t huge : {0x7FFFFFFFu, 0xFFFFFFFFu, 3u}) {
        std::string damaged = bytes;
        std::memcpy(damaged.data(), &huge, 4);
        SaveReader bad(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size());
        EXPECT_EQ(IW::ReadAsked(bad), nullptr) << huge;
        damaged = bytes;
        std::memcpy(damaged.data() + 4, &huge, 4);   // the first key's length
        SaveReader bad2(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size());
        EXPECT_EQ(IW::ReadAsked(bad2), nullptr) << huge;
    }
}

TEST_F(Interview, APeersQuestionBlockIsReadWithinItsFieldsAndOnlyAKnownForumIsTaken)
{
    InterviewQuestionRecord record;
    record.viewer = 1;
    record.state = 4;
    record.forumTag = "NightDesk";
    record.questionKey = std::string(80, 'Q');   // longer than its field
    record.responses[2] = "NIGHTDESKA";
    std::array<uint8_t, InterviewQuestionRecord::kSize> bytes = record.ToBytes();
    InterviewQuestionRecord back;
    ASSERT_TRUE(InterviewQuestionRecord::FromBytes(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.viewer, 1);
    EXPECT_EQ(back.state, 4);
    // The 80 letters come back as 49: writing cuts the text to its field and leaves room for the
    // terminator.
    EXPECT_EQ(back.questionKey, std::string(49, 'Q'));
    EXPECT_EQ(back.responses[2], "NIGHTDESKA");
    // Fields with no terminator end at their field's end.
    std::fill(bytes.begin(), bytes.end(), uint8_t{'x'});
    // Viewer and state are filled with 'x' as well, yet the block is read. Whether the viewer
    // makes sense is for the receiver to decide, as the next test shows.
    ASSERT_TRUE(InterviewQuestionRecord::FromBytes(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.forumTag.size(), InterviewQuestionRecord::kTextField);
    for (const std::string& r : back.responses) EXPECT_EQ(r.size(), InterviewQuestionRecord::kTextField);
    // One byte short of the full block is enough to be refused.
    EXPECT_FALSE(InterviewQuestionRecord::FromBytes(bytes.data(), bytes.size() - 1, back));

    // A forum tag the scenario does not hold never replaces the window's.
    AddResponse("A");
    AddQuestion("Q1", {"A"});
    window_->SetViewer(0);
    ASSERT_TRUE(window_->PickQuestion("", "NightDesk"));
    InterviewQuestionRecord foreign;
    // The question itself is a known one, so the forum tag is the only thing wrong with this
    // record.
    foreign.questionKey = "NIGHTDESKQ1";
    foreign.forumTag = "..\\..\\Evil";
    window_->ShowQuestion(foreign);
    EXPECT_EQ(window_->GetForumTag(), "NightDesk");
}

TEST_F(Interview, TheHostsRecordsReachOnlyTheOpenInterviewOfTheirSide)
{
    CBXPopupManager popups;
    // Registering also fills the notices that are called below, hence the check that
    // questionReceived is set.
    RegisterInterview(&popups, window_);
    AddResponse("A");
    AddResponse("B");
    // The two questions have different text and different responses, so the title and the response
    // key both tell which one is showing.
    AddQuestion("Q1", {"A"});
    AddQuestion("Q2", {"B"});
    window_->Show();
    window_->SetViewer(0);
    ASSERT_TRUE(window_->PickQuestion("", "NightDesk"));
    // Either question may have been picked. The title tells which, and the record is then built
    // for the other, so that accepting it makes a visible change.
    const std::string asked = Text(IW::kQuestionTitle);
    const InterviewNotices& notices = GetInterviewNotices();
    ASSERT_NE(notices.questionReceived, nullptr);

    InterviewQuestionRecord record;
    record.viewer = 0;
    record.questionKey = asked == "Asked Q1" ? "NIGHTDESKQ2" : "NIGHTDESKQ1";
    record.responses[0] = asked == "Asked Q1" ? "NIGHTDESKB" : "NIGHTDESKA";
    const std::string other = asked == "Asked Q1" ? "Asked Q2" : "Asked Q1";
    std::array<uint8_t, InterviewQuestionRecord::kSize> bytes = record.ToBytes();
    // The first argument is the side the notice is for. These bytes were made while the viewer was
    // still 0, so the first two calls fail on the side and on the length alone.
    notices.questionReceived(1, bytes.data(), bytes.size());          // another side's interview
    notices.questionReceived(0, bytes.data(), bytes.size() - 1);      // cut short
    record.viewer = 1;
    const auto foreign = record.ToBytes();
    notices.questionReceived(0, foreign.data(), foreign.size());      // names another viewer
    EXPECT_EQ(Text(IW::kQuestionTitle), asked);
    // The same bytes with the matching side and full length are taken, which shows that the
    // refusals above were not caused by the record's content.
    notices.questionReceived(0, bytes.data(), bytes.size());
    EXPECT_EQ(Text(IW::kQuestionTitle), other);
    EXPECT_EQ(window_->GetResponseKey(0), record.responses[0]);

    // Just one of the two responses belongs to the question now showing, yet both are displayed
    // when sent for side 0: the text is found by key and is not limited to the offered answers.
    notices.responseReceived(0, "NIGHTDESKA");
    notices.responseReceived(1, "NIGHTDESKB");
    EXPECT_EQ(Text(IW::kResponseText), "Full A");
    notices.responseReceived(0, "NIGHTDESKB");
    EXPECT_EQ(Text(IW::kResponseText), "Full B");

    notices.ended(1);
    EXPECT_NE(window_->GetPhase(), IW::kEnded);
    // Sent twice on purpose: the second notice finds the interview already ended and must not
    // publish again.
    notices.ended(0);
    notices.ended(0);
    EXPECT_EQ(window_->GetPhase(), IW::kEnded);
    EXPECT_EQ(std::count(presenter_.kinds.begin(), presenter_.kinds.end(), 22), 1) << "one newspaper";
    popups.SetKindWindow(IW::kPopupKind, nullptr);
}

}  // namespace
