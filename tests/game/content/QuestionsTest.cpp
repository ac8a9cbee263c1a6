// Forums, interviews, questions and responses: reading, filing, the scenario's forum
// operations and writing back.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/foundation/CXMLFileCreator.h"
#include "game/content/CForum.h"
#include "game/content/CForumXML.h"
#include "game/content/CInterview.h"
#include "game/content/CQRBase.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentFileLoader.h"
#include "game/content/QuestionsFile.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

// Returns a string by value, so a c_str() taken from the result is valid only until the end of the
// calling statement.
std::string Fixture(const char* name) { return bxtest::fixture((std::string("game/content/fixtures/") + name).c_str()).string(); }

// Reads the forums of a scenario file (the scenario's own reader is not needed for them).
ForumList ReadForums(const std::string& path)
{
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    CBXXMLData* top = loader.LoadContentFile(path.c_str(), nullptr);
    ForumList forums;
    // A file that cannot be loaded yields an empty list, which the caller's size check then
    // reports.
    if (!top) return forums;
    top->Finish();
    // Walks the reader tree with an explicit stack instead of recursion, since forum readers may
    // sit at some depth below the top.
    std::vector<CBXXMLData*> pending{top};
    while (!pending.empty()) {
        CBXXMLData* reader = pending.back();
        pending.pop_back();
        // Children are pushed last to first so that they are popped first to last. This keeps the
        // forums in document order, which the test relies on when it expects the evening forum at
        // index 0.
        for (size_t i = reader->GetChildCount(); i-- > 0;) pending.push_back(reader->GetChild(i));
        // The forums are used after the tree is released below, and ReleaseForums later releases
        // each one once, so every entry must carry a reference of its own.
        if (auto* forum = dynamic_cast<CForumXML*>(reader)) forums.push_back(forum->GetForum(true));
    }
    // The tree may go only after the walk, because pending holds plain pointers into it.
    top->Clear();
    top->Release();
    return forums;
}

void ReleaseForums(ForumList& forums)
{
    // Clearing the list afterwards keeps the released pointers from being used again.
    for (CForum* forum : forums) forum->Release();
    forums.clear();
}

class QuestionsTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so whatever was loaded into the members is
    // released on each path and the tests must not release it themselves.
    void TearDown() override
    {
        ReleaseQuestions(questions);
        ReleaseResponses(responses);
        if (interview) interview->Release();
    }
    QuestionMap questions;
    ResponseMap responses;
    // Stays null in tests that load no interview of their own; TearDown depends on that.
    CInterview* interview = nullptr;
};

TEST_F(QuestionsTest, QuestionsFileFillsTheMapsAndTheInterview)
{
    ASSERT_TRUE(LoadQuestionsFromPath(Fixture("EveningNews.BX2questionsXML").c_str(), &interview, questions, responses));
    ASSERT_TRUE(interview);
    EXPECT_EQ(interview->GetIntroCount(), 2u);
    EXPECT_STREQ(interview->GetIntro(1), "Welcome back.");
    EXPECT_STREQ(interview->GetOutro(0), "Good night.");
    // Indexes start at 0, and one past the last outro gives null instead of failing.
    EXPECT_EQ(interview->GetOutro(1), nullptr);

    ASSERT_EQ(questions.size(), 2u);
    // Map keys are in capitals with EVENINGNEWS in front of the short id, while the references
    // held inside the objects stay short, such as R1, R2 and Q2 below. A missing key makes at()
    // throw, which fails the test.
    CQuestion* q1 = questions.at("EVENINGNEWSQ1");
    EXPECT_EQ(q1->GetKind(), CQRBase::kQuestion);
    EXPECT_EQ(q1->GetDisplay(), "First line\nsecond line");
    EXPECT_TRUE(q1->IsMainQuestion());
    EXPECT_FALSE(questions.at("EVENINGNEWSQ2")->IsMainQuestion());
    EXPECT_EQ(q1->GetIssue(), "ECONOMY");
    EXPECT_EQ(q1->GetResponses(), (std::vector<std::string>{"R1", "R2"}));

    ASSERT_EQ(responses.size(), 2u);
    CResponse* r1 = responses.at("EVENINGNEWSR1");
    EXPECT_EQ(r1->GetKind(), CQRBase::kResponse);
    EXPECT_EQ(r1->GetDisplay(), "Yes\nand no");
    EXPECT_EQ(r1->GetCounter(), "Q2");
    // Minimum and maximum are independent values: attribute 0 has a minimum of 2 beside a maximum
    // of 0, so code must not assume that they are ordered.
    EXPECT_EQ(r1->GetAttribMin(0), 2);
    EXPECT_EQ(r1->GetAttribMax(0), 0);
    EXPECT_EQ(r1->GetAttribMax(1), 3);
    EXPECT_EQ(r1->GetAttribMax(2), 0);
    // Two groups for one issue keep the second alone; an unknown party sets nothing.
    ASSERT_EQ(r1->GetModifiers().size(), 2u);
    const ResponseModifier& economy = r1->GetModifiers()[0];
    EXPECT_EQ(economy.issue, "ECONOMY");
    // Starts from the defaults and sets two cells only, so the comparison also expects no value
    // left over from the first group for this issue.
    ResponseModifier expected;
    expected.issue = "ECONOMY";
    expected.values[0][2] = 5;
    expected.values[2][1] = -4;
    EXPECT_EQ(economy, expected);
    EXPECT_EQ(r1->GetModifiers()[1].issue, "ENERGY");
    EXPECT_EQ(r1->GetModifiers()[1].values[1][0], 3);
}

TEST_F(QuestionsTest, MissingFileLoadsNothing)
{
    // A failed load must leave the outputs as they were: interview still null and the question map
    // empty.
    EXPECT_FALSE(LoadQuestionsFromPath("/nonexistent/none.BX2questionsXML", &interview, questions, responses));
    EXPECT_EQ(interview, nullptr);
    EXPECT_TRUE(questions.empty());
}

TEST_F(QuestionsTest, ForumsReadFromTheScenarioAndLoadTheirQuestions)
{
    bxtest::TempDir dir;
    contenttest::UseFolders((dir / "install").string(), (dir / "user").string());
    // The question files are looked up below the install folder. Only the evening forum's file is
    // copied there, so the second forum's lookup has to fail.
    std::filesystem::create_directories(dir / "install/Data/English/Questions");
    std::filesystem::copy_file(Fixture("EveningNews.BX2questionsXML"),
                               dir / "install/Data/English/Questions/EveningNews.BX2questionsXML");

    ForumList forums = ReadForums(Fixture("Scenario.BX2ScenarioXML"));
    ASSERT_EQ(forums.size(), 2u);
    // The lower-case name must still find the forum, so the lookup ignores case.
    CForum* evening = FindForum(forums, "eveningnews");
    ASSERT_EQ(evening, forums[0]);
    EXPECT_EQ(evening->GetTitle(), "The Evening News");
    EXPECT_EQ(evening->GetLogo(), "gfx\\Forums\\Evening.png");
    EXPECT_EQ(evening->GetStage(), "NewsDesk");
    EXPECT_EQ(evening->GetHost(), "Pat Host");
    EXPECT_EQ(FindForum(forums, "Nowhere"), nullptr);
    // The choice is random, so the test can only require that a filled list gives some forum and
    // an empty one gives null.
    EXPECT_NE(PickRandomForum(forums), nullptr);
    EXPECT_EQ(PickRandomForum(ForumList{}), nullptr);

    // The second forum's file is missing: it ends without an interview, even after the first
    // forum got one.
    forums[1]->SetInterview(new CInterview);
    // One of the two files loads and the result is true, so true does not mean that each forum got
    // its questions. An empty list, tried further down, gives false.
    EXPECT_TRUE(LoadForumQuestions(forums, questions, responses));
    EXPECT_EQ(questions.size(), 2u);
    ASSERT_NE(evening->GetInterview(false), nullptr);
    // The interview set by hand before the load must be gone, not kept as a stale leftover.
    EXPECT_EQ(forums[1]->GetInterview(false), nullptr);
    const char* intro = evening->PickIntro();
    ASSERT_NE(intro, nullptr);
    // Two intros exist and either may be picked; the single outro can be compared exactly.
    EXPECT_TRUE(std::string(intro) == "Good evening." || std::string(intro) == "Welcome back.");
    EXPECT_STREQ(evening->PickOutro(), "Good night.");
    EXPECT_EQ(forums[1]->PickIntro(), nullptr);
    EXPECT_FALSE(LoadForumQuestions(ForumList{}, questions, responses));
    ReleaseForums(forums);
}

TEST_F(QuestionsTest, WrittenQuestionsFileReadsBackEqual)
{
    const std::string source = Fixture("EveningNews.BX2questionsXML");
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    CBXXMLData* top = loader.LoadContentFile(source.c_str(), nullptr);
    ASSERT_TRUE(top);
    top->Finish();
    CXMLFileCreator writer("XMLBody");
    // The writer already owns its root element, so the top reader is only pointed at it and the
    // children are then written one by one.
    top->SetOutputElement(writer.GetRoot());
    for (size_t i = 0; i < top->GetChildCount(); ++i) EXPECT_EQ(top->GetChild(i)->Write(&writer), 1);
    // The reader tree is gone before the file is saved, so by now the writer must hold all it
    // needs.
    top->Clear();
    top->Release();
    bxtest::TempDir dir;
    auto written = dir / "again.BX2questionsXML";
    ASSERT_EQ(writer.SaveToFile(written.c_str(), true), S_OK);

    ASSERT_TRUE(LoadQuestionsFromPath(source.c_str(), &interview, questions, responses));
    // This second set is local and TearDown does not know it, so it is released by hand at the end
    // of the test.
    QuestionMap questions2;
    ResponseMap responses2;
    CInterview* interview2 = nullptr;
    ASSERT_TRUE(LoadQuestionsFromPath(written.c_str(), &interview2, questions2, responses2));
    // Equal sizes together with a successful at() for each key show that both maps hold the same
    // keys, with nothing added or lost.
    ASSERT_EQ(questions2.size(), questions.size());
    for (const auto& [key, q] : questions) {
        CQuestion* other = questions2.at(key);
        EXPECT_EQ(other->GetDisplay(), q->GetDisplay());
        EXPECT_EQ(other->GetSummary(), q->GetSummary());
        EXPECT_EQ(other->IsMainQuestion(), q->IsMainQuestion());
        EXPECT_EQ(other->GetIssue(), q->GetIssue());
        EXPECT_EQ(other->GetResponses(), q->GetResponses());
    }
    ASSERT_EQ(responses2.size(), responses.size());
    for (const auto& [key, r] : responses) {
        CResponse* other = responses2.at(key);
        EXPECT_EQ(other->GetDisplay(), r->GetDisplay());
        EXPECT_EQ(other->GetCounter(), r->GetCounter());
        for (int a = 0; a < CResponse::kAttributes; ++a) {
            EXPECT_EQ(other->GetAttribMin(a), r->GetAttribMin(a));
            EXPECT_EQ(other->GetAttribMax(a), r->GetAttribMax(a));
        }
        // Compares the whole list, so the order of the modifiers must survive the round trip too.
        EXPECT_EQ(other->GetModifiers(), r->GetModifiers());
    }
    ASSERT_TRUE(interview2);
    // Only the number of intros is compared here, not their texts.
    EXPECT_EQ(interview2->GetIntroCount(), interview->GetIntroCount());
    interview2->Release();
    ReleaseQuestions(questions2);
    ReleaseResponses(responses2);
}

} // namespace
