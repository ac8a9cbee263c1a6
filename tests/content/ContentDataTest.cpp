// The shipped default content: every file loads through the real readers without a load error
// in the debug log, and what the campaign looks up by name is there and consistent (issues,
// traits, scenario, forums and their questions, endorsements, stock candidates, ladder, settings).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/CDataHashWalker.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CForum.h"
#include "game/content/CInterview.h"
#include "game/content/CIssue.h"
#include "game/content/CIssueXML.h"
#include "game/content/CQRBase.h"
#include "game/content/InterestGroup.h"
#include "game/content/CStateMap.h"
#include "game/content/classCandidateFromFile.h"
#include "platform/pugxml/XmlParser.h"
#include "platform/win32/Profile.h"
#include "tests/content/DefaultContent.h"
#include "tests/support/TempDir.h"

namespace {

using contentdata::ContentPath;

// Log texts that mean a shipped file did not load, or loaded only in part.
const char* const kLoadErrors[] = {
    "could not be loaded", "cannot load", "did not load", "failed to load", "Error loading", "refused",
    "Skipping content file", "unknown adjacent state", "nested too deeply", "Too many", "skipped", "not a MapList",
    "DebugError", "Failed to find",
};

// The candidates the campaign users file locks at first and the ladder unlocks.
const char* const kLockedCandidates[] = {
    "LonniePetrakis", "NedAldergrove", "MorganStroud", "CurtisVandermolen", "RoyceKimbrell", "PercivalOstrander",
    "HoracePembury", "AmbroseTellerman", "ClementAshgrove", "VernonTibbett", "Bramwell", "HMR", "Archie",
    "Oakhurst", "Corbeck", "Thornbury",
};

// Ordinary traits: each must be found among the map's traits and must not be a scale modifier.
const char* const kTraits[] = {
    "_CHARISMA", "_COMELINESS", "_EXPERIENCE", "_CREDIBILITY", "_RELIGIOUS", "_MINORITYAPPEAL", "_COMPASSION",
    "_MEDIABIAS", "_INTEGRITY", "_INTELLIGENCE",
};
// Also looked up among the traits, but these must report themselves as scale modifiers and have
// defaults of 0.
const char* const kScaleModifiers[] = {
    "__AWARENESSSCALE", "__AWARENESSBONUS", "__STAMINACOSTSCALE", "__ADCOSTSCALE", "__ADMAINTENANCESCALE",
    "__FUNDRAISINGPERCENT", "__PREPPEDINTERVIEW",
};

// One load of the whole content set for every test of this program, with its own debug log.
class ContentData : public ::testing::Test {
protected:
    // The order matters: the log path is set before anything loads, the map comes before the
    // scenarios, and the log is read only after logging to it has been switched off. A failed load
    // does not stop here; the tests find it through the counters, the null map or the log.
    static void SetUpTestSuite()
    {
        user = new bxtest::TempDir;
        logPath = (*user / "debug.err").string();
        SetDebugLogPath(logPath.c_str());
        // The user folder lies in the temporary directory, so a developer's own saved files cannot
        // influence the result.
        content = new contentdata::DefaultContent((*user / "user").string());
        dataFailures = content->LoadDataDefinitions();
        content->LoadUsaMap();
        content->LoadScenarios();
        SetDebugLogPath(static_cast<const char*>(nullptr));
        log = bxtest::readFile(logPath);
        if (std::getenv("BX_CONTENT_LOG")) std::printf("%s", log.c_str());
    }
    static void TearDownTestSuite()
    {
        // The content goes first, because its user folder lies inside the directory that is
        // deleted next.
        delete content;
        content = nullptr;
        delete user;
        user = nullptr;
    }

    // Null if the map did not load, so a test that uses it should check first.
    static CStateMap* Map() { return content->Map(); }
    static CScenario* Modern()
    {
        for (CScenario* s : content->Scenarios())
            if (s->scenarioName == "Campaign 2012") return s;
        return nullptr;
    }
    // Not found is a negative index, and 0 is a valid one. Without a map the answer is false, so
    // the caller's check fails instead of crashing.
    static bool IsIssueOrTrait(const std::string& tag)
    {
        return Map() && (Map()->FindIssueIndex(tag.c_str()) >= 0 || Map()->FindTraitIndex(tag.c_str()) >= 0);
    }
    // A failed ASSERT in these helpers returns only from the helper, so the test goes on to the
    // next scenario.
    static void ExpectPlayableScenario(CScenario* s);
    static void ExpectForumsWithQuestions(CScenario* s);
    static void ExpectEndorsementsOfKnownIssues(CScenario* s);
    static classCandidateFromFile* Candidate(const char* key)
    {
        classCandidateFromFile* c = CCandidateFileList::Get()->FindCandidate(key);
        // The lookup hands out a reference of its own, which is given back at once. The returned
        // pointer is borrowed: callers must not release it, and it is good only while the list
        // holds the candidate.
        if (c) c->Release();   // the list keeps its own reference
        return c;
    }

    // Static because gtest builds a new fixture object for each test, while the loaded content has
    // to be shared by all of them.
    static inline bxtest::TempDir* user = nullptr;
    static inline contentdata::DefaultContent* content = nullptr;
    static inline std::string logPath, log;
    // Starts at -1, so the check for 0 failures cannot pass if the load did not run.
    static inline int dataFailures = -1;
};

TEST_F(ContentData, EverythingLoadsWithoutALoadErrorInTheLog)
{
    EXPECT_EQ(dataFailures, 0);
    ASSERT_NE(Map(), nullptr);
    ASSERT_FALSE(content->Scenarios().empty());
    // The phrase list would catch this line too, through "failed to load"; the separate check
    // gives the failure a clearer message.
    EXPECT_EQ(log.find("Map Issues file failed to load"), std::string::npos) << "the map's issues file is missing";
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        // A last line without a line break ends at the end of the log; start then lies past the
        // end and the loop stops.
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        start = end + 1;
        if (line.find("No files found matching mask") != std::string::npos) continue;   // empty user folder
        // Plain, case-sensitive text search: a reader that words its load error differently goes
        // unnoticed until its phrase is added to the list.
        for (const char* bad : kLoadErrors) EXPECT_TRUE(line.find(bad) == std::string::npos) << "load error: " << line;
    }
}

TEST_F(ContentData, MapIssuesAndTraits)
{
    ASSERT_TRUE(Map());
    EXPECT_EQ(Map()->GetStateCount(), 51);
    ASSERT_GE(Map()->GetIssueCount(), 24);
    std::set<std::string> stems;
    for (int32_t i = 0; i < Map()->GetIssueCount(); ++i) {
        CIssue* issue = Map()->GetIssueAt(i);
        ASSERT_TRUE(issue);
        SCOPED_TRACE(issue->GetTag());
        EXPECT_FALSE(issue->IsTrait());
        EXPECT_STRNE(issue->GetDisplay(), "");
        // "Generic" does not count as a picture of its own, so a new issue has to name its own
        // image.
        EXPECT_STRNE(issue->GetImage(), "Generic");
        stems.insert(issue->GetImage());
        // One round for each of the three parties: importance runs from 1 to 10, position from -10
        // to 10 with 0 allowed.
        for (int32_t p = 0; p < 3; ++p) {
            EXPECT_GE(issue->GetRawDefaultImportance(p), 1);
            EXPECT_LE(issue->GetRawDefaultImportance(p), 10);
            EXPECT_GE(issue->GetDefaultPosition(p), -10);
            EXPECT_LE(issue->GetDefaultPosition(p), 10);
        }
    }
    // The set drops repeats, so the sizes match only if no two issues share an image: 24 issues of
    // which two share one would give 23.
    EXPECT_EQ(stems.size(), static_cast<size_t>(Map()->GetIssueCount())) << "each issue has its own pictures";
    // The USA file's regional weights reach their states; the rest keep the default.
    const int32_t farm = Map()->FindIssueIndex("FARMSUPPORT");
    ASSERT_GE(farm, 0);
    CIssue* issue = Map()->GetIssueAt(farm);
    int32_t raised = 0;
    // Adds 1 for each state with a weight of its own; -1 marks a state that keeps the default.
    // With 51 states the sum must lie between 1 and 50: 0 means no weight arrived, 51 that every
    // state got one.
    for (int32_t s = 0; s < Map()->GetStateCount(); ++s) raised += issue->GetRawImportance(s, 1) != -1;
    EXPECT_GT(raised, 0);
    EXPECT_LT(raised, Map()->GetStateCount());

    for (const char* tag : kTraits) {
        const int32_t t = Map()->FindTraitIndex(tag);
        ASSERT_GE(t, 0) << tag;
        CIssue* trait = Map()->GetTraitAt(t);
        EXPECT_TRUE(trait->IsTrait()) << tag;
        EXPECT_FALSE(trait->IsScaleModifier()) << tag;
    }
    for (const char* tag : kScaleModifiers) {
        const int32_t t = Map()->FindTraitIndex(tag);
        ASSERT_GE(t, 0) << tag;
        CIssue* modifier = Map()->GetTraitAt(t);
        EXPECT_TRUE(modifier->IsScaleModifier()) << tag;
        // Any other default would scale every cost and yield of the campaign.
        for (int32_t p = 0; p < 3; ++p) {
            // Position and importance are checked for all three parties, as either could carry a
            // value other than 0.
            EXPECT_EQ(modifier->GetDefaultPosition(p), 0) << tag;
            EXPECT_EQ(modifier->GetDefaultImportance(p), 0) << tag;
        }
    }
}

TEST_F(ContentData, FallbackIssuesFileHoldsTheSameIssues)
{
    std::vector<CIssue*> main;
    ASSERT_TRUE(LoadIssuesFromIssuesFolder("MainIssues.BX2issuesXML", main));
    EXPECT_GE(main.size(), 24u);
    for (CIssue* i : main) {
        // Checks one direction only: each issue of the file must be on the map, while an issue
        // that only the map has is not reported here.
        EXPECT_GE(Map()->FindIssueIndex(i->GetTag()), 0) << i->GetTag();
        // The loader leaves the test a reference to each issue, released once after its last use.
        i->Release();
    }
}

TEST_F(ContentData, ScenariosOnTheUsaMap)
{
    ASSERT_TRUE(Modern()) << "the scenario the setup screens and the ladder pick by name";
    // A second scenario is required besides the one found by name, so the checks below do not rest
    // on a single one.
    EXPECT_GE(content->Scenarios().size(), 2u);
    for (CScenario* s : content->Scenarios()) ExpectPlayableScenario(s);
}

void ContentData::ExpectPlayableScenario(CScenario* s)
{
    SCOPED_TRACE(s->scenarioName);
    EXPECT_EQ(s->map, "USA");
    // A set, so that a size of 3 proves the three party names differ.
    std::set<std::string> names;
    for (int32_t p = 0; p < 3; ++p) {
        names.insert(s->GetPartyName(p));
        EXPECT_STRNE(s->GetPartyNamePlural(p), "");
        EXPECT_STRNE(s->GetPartyImage(p), "");
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names.count("Democrat") + names.count("Republican"), 0u) << "display names of our own";
    // Slot 0 is left out of the check; each slot from 1 up needs a model.
    for (int32_t slot = 1; slot < CScenario::kStructureSlots; ++slot) EXPECT_STRNE(s->GetStructureModel(slot), "");
    EXPECT_FALSE(s->movementSounds.empty());
    EXPECT_GE(s->GetForums().size(), 4u);
}

TEST_F(ContentData, EveryForumHasAnInterviewAndEnoughQuestions)
{
    for (CScenario* s : content->Scenarios()) ExpectForumsWithQuestions(s);
}

void ContentData::ExpectForumsWithQuestions(CScenario* s)
{
    SCOPED_TRACE(s->scenarioName);
    ASSERT_FALSE(s->GetForums().empty());
    size_t mainQuestions = 0;
    for (CForum* forum : s->GetForums()) {
        SCOPED_TRACE(forum->GetTag());
        EXPECT_FALSE(forum->GetTitle().empty());
        CInterview* interview = forum->GetInterview(false);
        // Stops this scenario's check here, since the next lines use the interview.
        ASSERT_TRUE(interview);
        EXPECT_GE(interview->GetIntroCount(), 3u);
        EXPECT_GE(interview->GetOutroCount(), 3u);
        // A new list for each forum, so its size adds only this forum's questions to the total.
        std::vector<std::string> tags;
        EXPECT_GE(s->GetMainQuestionTags("", forum->GetTag().c_str(), tags), 10);
        mainQuestions += tags.size();
    }
    // Four to six interviews a side in a 41-week campaign: far more questions than that.
    EXPECT_GE(mainQuestions, 60u);

    for (const auto& [key, question] : s->Questions()) {
        SCOPED_TRACE(key);
        // At most 49 characters, which leaves room for the terminating zero in a 50-byte field.
        EXPECT_LT(key.size(), 50u) << "keys travel in 50-byte fields of the interview records";
        ASSERT_TRUE(s->FindForum(question->GetForum().c_str()));
        EXPECT_TRUE(IsIssueOrTrait(question->GetIssue()));
        EXPECT_FALSE(question->GetDisplay().empty());
        EXPECT_GE(question->GetResponses().size(), 2u);
        EXPECT_LE(question->GetResponses().size(), 5u);   // the interview window has five answer slots
        // Questions list their answers by short tag, while the scenario keeps them under forum tag
        // plus answer tag, joined without a separator. The same short tag can therefore serve in
        // several forums, and an answer is found only within its question's forum.
        for (const std::string& tag : question->GetResponses()) EXPECT_TRUE(s->FindResponse((question->GetForum() + tag).c_str())) << tag;
    }
    for (const auto& [key, response] : s->Responses()) {
        SCOPED_TRACE(key);
        EXPECT_LT(key.size(), 50u);
        EXPECT_FALSE(response->GetDisplay().empty());
        EXPECT_FALSE(response->GetSummary().empty());
        // An empty counter means the answer leads to no further question. Otherwise it names one
        // in the same forum, under the same joined key.
        if (!response->GetCounter().empty()) {
            EXPECT_TRUE(s->FindQuestion((response->GetForum() + response->GetCounter()).c_str()));
        }
        // An answer without modifiers would change no issue or trait, so at least one is required
        // and each must name something the map knows.
        EXPECT_FALSE(response->GetModifiers().empty());
        for (const ResponseModifier& m : response->GetModifiers()) EXPECT_TRUE(IsIssueOrTrait(m.issue)) << m.issue;
    }
    // Every main question offers at least two answers to a candidate of any ability.
    for (const auto& [key, question] : s->Questions()) {
        // Follow-up questions are exempt; only main questions must be open to everyone.
        if (!question->IsMainQuestion()) continue;
        int open = 0;
        for (const std::string& tag : question->GetResponses()) {
            CResponse* r = s->FindResponse((question->GetForum() + tag).c_str());
            // Adds 1 when the answer exists and both of its minimums are 0. Minimums of (0,0),
            // (0,0) and (5,0) give 2, which just passes; a missing answer adds nothing.
            open += r && r->GetAttribMin(0) == 0 && r->GetAttribMin(1) == 0;
        }
        EXPECT_GE(open, 2) << key;
    }
}

TEST_F(ContentData, EndorsementsNameKnownIssues)
{
    for (CScenario* s : content->Scenarios()) ExpectEndorsementsOfKnownIssues(s);
}

void ContentData::ExpectEndorsementsOfKnownIssues(CScenario* s)
{
    SCOPED_TRACE(s->scenarioName);
    std::vector<CSpecialInterest*> list;
    // Ends this scenario's check when fewer than eight are found; the party count below needs a
    // filled list.
    ASSERT_GE(s->GetEndorsements(list), 8);
    std::set<int32_t> parties;
    for (CSpecialInterest* si : list) {
        SCOPED_TRACE(si->GetTag());
        EXPECT_FALSE(si->GetTitle().empty());
        EXPECT_GT(si->GetBaseCost(), 0);
        parties.insert(si->GetPolParty());
        EXPECT_FALSE(si->GetIssueValues().empty());
        for (const auto& [tag, value] : si->GetIssueValues()) {
            EXPECT_GE(Map()->FindIssueIndex(tag.c_str()), 0) << tag;
            // A value of 0 would list an issue without taking a side on it.
            EXPECT_NE(value, 0) << tag;
        }
        // Reaches the same issues by position, so each index from 0 to size - 1 has to give one.
        for (int32_t n = 0; n < static_cast<int32_t>(si->GetIssueValues().size()); ++n) EXPECT_TRUE(si->GetIssueByIndex(n));
    }
    // The set holds each party value once: exactly three must occur, however many endorsements
    // each has.
    EXPECT_EQ(parties.size(), 3u);
}

TEST_F(ContentData, StockCandidatesAreSealedAndPlayable)
{
    CCandidateFileList* list = CCandidateFileList::Get();
    ASSERT_TRUE(list);
    ASSERT_GE(list->GetCount(), 8u);
    int perParty[3] = {0, 0, 0};
    const auto range = list->GetCandidateRange();
    for (auto it = range.first; it != range.second; ++it) {
        classCandidateFromFile* c = *it;
        SCOPED_TRACE(c->GetKey());
        // ASSERT and not EXPECT, because the party is used as an index right after: a value
        // outside 0 to 2 would write beyond perParty.
        ASSERT_GE(c->GetPoliticalParty(), 0);
        ASSERT_LE(c->GetPoliticalParty(), 2);
        ++perParty[c->GetPoliticalParty()];
        EXPECT_FALSE(c->IsCustom());
        EXPECT_FALSE(c->GetFirstName().empty());
        EXPECT_FALSE(c->GetLastName().empty());
        EXPECT_FALSE(c->GetConfig().empty());
        EXPECT_TRUE(c->GetGender() == 0 || c->GetGender() == 1);
        EXPECT_GE(c->GetStamina(), 1);
        EXPECT_LE(c->GetStamina(), 10);
        EXPECT_GE(c->GetFundRaisingAbility(), 1);
        EXPECT_LE(c->GetFundRaisingAbility(), 10);
        EXPECT_GE(c->GetMoney(), 0);
        EXPECT_LE(c->GetMoney(), 5000);
        const int32_t home = c->GetHomeState("USA");
        // The home state is an index into the map's states, so with 51 states it has to lie
        // between 0 and 50.
        EXPECT_GE(home, 0);
        EXPECT_LT(home, Map()->GetStateCount());
        // The stances name the map's issues and traits and stay within the creator's budgets.
        float issuePoints = 0;
        for (const auto& [tag, record] : c->GetStanceTable()) {
            EXPECT_TRUE(IsIssueOrTrait(tag)) << tag;
            EXPECT_GE(record[0], -10.0f);
            EXPECT_LE(record[0], 10.0f);
            // Traits stay out of the sum, and the sign does not matter: stances of -10 and +10
            // cost 20 points together. Ten issues at full strength use up the 100.
            if (Map()->FindIssueIndex(tag.c_str()) >= 0) issuePoints += std::fabs(record[0]);
        }
        EXPECT_LE(issuePoints, 100.0f);
        EXPECT_NE(c->GetStanceTable().count("_CHARISMA"), 0u);
        // The seal: the data checksum of the file as it stands.
        pug::xml_parser parser;
        // The file is parsed again and its checksum computed anew, so a stock candidate edited
        // without renewing its seal fails here. The length check keeps two empty hashes from
        // passing as equal.
        const std::string path = c->GetSourceFile();
        ASSERT_TRUE(parser.parse_file(path.c_str())) << path;
        std::string seal;
        ComputeDocumentHash(parser.document(), seal);
        EXPECT_EQ(seal.size(), 40u);
        EXPECT_EQ(c->GetFileHash(), seal) << path;
    }
    // These minimums add up to 7, while at least 8 candidates are required above, so one place is
    // open to any party.
    EXPECT_GE(perParty[0], 3);
    EXPECT_GE(perParty[1], 3);
    EXPECT_GE(perParty[2], 1);
    struct Default { const char* key; int32_t party; };
    // Each row pairs a candidate key with the party number it must have; the three rows cover 1, 0
    // and 2.
    for (const Default& d : {Default{"GarrisonThale", 1}, Default{"DesmondWhitlock", 0}, Default{"EliasCorwen", 2}}) {
        classCandidateFromFile* c = Candidate(d.key);
        ASSERT_TRUE(c) << d.key;
        EXPECT_EQ(c->GetPoliticalParty(), d.party) << d.key;
    }
    for (const char* key : kLockedCandidates) EXPECT_TRUE(Candidate(key)) << key;
}

TEST_F(ContentData, LadderNamesStockCandidatesOfTheRightParty)
{
    PrefsFile ladder(ContentPath("Data/CampaignLadder.Ladder").c_str(), true);
    // Two prefixes with six places each make twelve sections, from DemSlot1 to RepSlot6.
    for (const char* prefix : {"Dem", "Rep"}) {
        for (int place = 1; place <= 6; ++place) {
            const std::string section = std::string(prefix) + "Slot" + std::to_string(place);
            SCOPED_TRACE(section);
            const std::string name = ladder.ReadString(section.c_str(), "Candidate", "");
            classCandidateFromFile* c = Candidate(name.c_str());
            ASSERT_TRUE(c) << name;
            // "Dem" challengers meet a Right candidate; "Rep" challengers everyone else.
            EXPECT_EQ(c->GetPoliticalParty(), prefix[0] == 'D' ? 0 : 1);
            // Tries UnlockCand0 to UnlockCand99 without stopping at the first empty one, so gaps
            // in the numbering are allowed. A key numbered 100 or more would go unchecked.
            for (int n = 0; n < 100; ++n) {
                const std::string unlock =
                    ladder.ReadString(section.c_str(), ("UnlockCand" + std::to_string(n)).c_str(), "");
                if (!unlock.empty()) {
                    EXPECT_TRUE(Candidate(unlock.c_str())) << unlock;
                }
            }
        }
    }
}

TEST_F(ContentData, DefaultSettingsNameShippedData)
{
    const std::string ini = ContentPath("Data/Default.ini");
    // The fallback 7 differs from the expected 0, so a missing key fails instead of passing as a
    // default.
    EXPECT_EQ(GetPrivateProfileIntA("Setup", "ResetPrefs", 7, ini.c_str()), 0u);
    PrefsFile defaults(ini.c_str(), true);
    for (const char* key : {"CandidateName", "OpponentName", "DefaultRepublican", "DefaultDemocrat"}) {
        const std::string name = defaults.ReadString("SetupOptions", key, "");
        EXPECT_TRUE(Candidate(name.c_str())) << key << " = " << name;
    }
    // The same name that Modern() searches for, so the default setting points to a scenario that
    // is loaded.
    EXPECT_EQ(defaults.ReadString("SetupOptions", "LastScenario", ""), "Campaign 2012");
    // Here too the fallback, 1, is the opposite of the expected 0: the entry itself has to be in
    // the file.
    EXPECT_EQ(defaults.ReadInt("GameOptions", "EnableMods", 1), 0);
}

} // namespace
