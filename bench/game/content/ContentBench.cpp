// Loading a content set of the default set's size: questions files, an endorsements file and
// candidate files, through the readers of game/content.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/content/CCandidateFileList.h"
#include "game/content/CEndorsementXML.h"
#include "game/content/CInterview.h"
#include "game/content/ContentFactories.h"
#include "game/content/QuestionsFile.h"
#include "game/content/classCandidateFromFile.h"
#include "tests/game/content/ContentStandIns.h"

namespace {

// Writes a made-up content set to a temporary folder once, then times how long the game's readers
// take to load all of it and let it go again. These constants size the files that MakeContentSet
// writes, and the timed loop uses the same ones to rebuild the file names, so the two sides must
// stay in step. ContentSet ties the folder to one static object, which keeps the writing out of
// the timed loop.
constexpr int kQuestionsFiles = 8;
constexpr int kQuestionsPerFile = 25;
// Three responses for each of 25 questions in 8 files come to 200 questions and 600 responses an
// iteration.
constexpr int kResponsesPerQuestion = 3;
constexpr int kSpecialInterests = 30;
constexpr int kCandidates = 30;

std::filesystem::path MakeContentSet()
{
    // mkdtemp overwrites the six X characters with the name it picks, so this must be a writable
    // array and not a pointer to a literal.
    char folder[] = "/tmp/bx_bench_content_XXXXXX";
    std::filesystem::path root = mkdtemp(folder);
    // The questions and endorsements files are later asked for by bare name, so the content
    // folders have to point at this root before the loop runs.
    contenttest::UseFolders((root / "install").string(), (root / "user").string());
    auto english = root / "install/Data/English";
    std::filesystem::create_directories(english / "Questions");
    std::filesystem::create_directories(english / "Endorsements");
    std::filesystem::create_directories(root / "install/Data/Candidates");

    for (int f = 0; f < kQuestionsFiles; ++f) {
        std::ofstream out(english / "Questions" / ("Forum" + std::to_string(f) + ".BX2questionsXML"));
        out << "<?xml version=\"1.0\"?>\n<XMLBody>\n<Interview><Intro>Hello</Intro><Intro>Welcome</Intro>"
               "<Outro>Goodbye</Outro></Interview>\n";
        for (int q = 0; q < kQuestionsPerFile; ++q) {
            // The comparison prints as 1 or 0, which makes questions 0, 5, 10, 15 and 20 of a file
            // main questions. Issues wrap after twelve, so question 13 gets ISSUE1. Tags restart
            // at Q0 in every file.
            out << "<Question><Q_Tag>Q" << q << "</Q_Tag><Q_Display>What about issue " << q
                << "?|Tell us.</Q_Display><Q_Summary>Issue " << q << "</Q_Summary><Q_MainQuestion>" << (q % 5 == 0)
                << "</Q_MainQuestion><Q_Issue>ISSUE" << q % 12 << "</Q_Issue><Q_Forum>Forum" << f << "</Q_Forum>";
            // These names must match the R_Tag values written below, or the question would list
            // responses that its file doesn't hold.
            for (int r = 0; r < kResponsesPerQuestion; ++r) out << "<Q_Response>R" << q << "_" << r << "</Q_Response>";
            out << "</Question>\n";
            for (int r = 0; r < kResponsesPerQuestion; ++r) {
                // Every response touches two neighbouring issues, wrapping at twelve: question 11
                // changes ISSUE11 and ISSUE0. Parties are given both by name and by number.
                out << "<Response><R_Tag>R" << q << "_" << r << "</R_Tag><R_Display>Answer " << r
                    << "</R_Display><R_Summary>A" << r << "</R_Summary><R_Forum>Forum" << f
                    << "</R_Forum><R_ResponseAttribMin Attrib=\"Intelligence\">" << r
                    << "</R_ResponseAttribMin><R_IssueMod Issue=\"ISSUE" << q % 12
                    << "\"><R_CandidateMod PartyID=\"LEFT\">2</R_CandidateMod><R_StateMod_Imp PartyID=\"RIGHT\">1"
                       "</R_StateMod_Imp><R_StateMod_Pos PartyID=\"INDY\">-1</R_StateMod_Pos></R_IssueMod>"
                       "<R_IssueMod Issue=\"ISSUE"
                    << (q + 1) % 12 << "\"><R_CandidateMod PartyID=\"1\">3</R_CandidateMod></R_IssueMod></Response>\n";
            }
        }
        out << "</XMLBody>\n";
    }
    {
        std::ofstream out(english / "Endorsements/USAModern.BX2EndorsementsXML");
        out << "<?xml version=\"1.0\"?>\n<XMLBody>\n";
        for (int s = 0; s < kSpecialInterests; ++s) {
            out << "<Endorsement><Tag>Group" << s << "</Tag><Title>Group " << s
                << "</Title><Description>A group that cares.</Description><Image>gfx\\Endorse\\G" << s
                << ".png</Image><Icon>gfx\\Endorse\\I" << s << ".png</Icon><Cost>" << 10 + s
                << "</Cost><PolParty>" << (s % 3 == 0 ? "Left" : s % 3 == 1 ? "Right" : "Indy") << "</PolParty>";
            // Three issues in a row with the values 1, 2 and 3; group 11 wraps round to ISSUE11,
            // ISSUE0 and ISSUE1.
            for (int i = 0; i < 3; ++i)
                out << "<Issue><Tag>ISSUE" << (s + i) % 12 << "</Tag><Value>" << i + 1 << "</Value></Issue>";
            out << "</Endorsement>\n";
        }
        out << "</XMLBody>\n";
    }
    for (int c = 0; c < kCandidates; ++c) {
        std::ofstream out(root / "install/Data/Candidates" / ("Cand" + std::to_string(c) + ".candidatexml"));
        out << "<?xml version=\"1.0\"?>\n<PresidentialCandidates><DataChecksum NoParse=\"1\"><Ignore>Image,Config,"
               "FirstName,LastName,Gender,CopyNumber</Ignore></DataChecksum><Candidate InternalName=\"Cand"
            << c << "\"><FirstName>First" << c << "</FirstName><LastName>Last" << c
            << "</LastName><Image>Gfx\\Candidates\\C" << c << ".png</Image><Config>C" << c
            << "</Config><Gender>" << c % 2
            << "</Gender><FundRaisingAbility>5</FundRaisingAbility><Stamina>6</Stamina><PoliticalParty>" << c % 3
            << "</PoliticalParty><HomeState Map=\"USA\">" << c % 50 << "</HomeState><Money>2500</Money>"
               "<IssueStanceMap InternalName=\"Default\">";
        // The stances stay between -10 and 10 and differ from one candidate to the next: issue 3
        // of candidate 5 gives 26 % 21 - 10, which is -5.
        for (int i = 0; i < 12; ++i) out << "<ISSUE" << i << ">" << (i * 7 + c) % 21 - 10 << "</ISSUE" << i << ">";
        out << "</IssueStanceMap></Candidate></PresidentialCandidates>\n";
    }
    return root;
}

// The generated set lives in a private folder that goes when the program ends.
struct ContentSet {
    std::filesystem::path root = MakeContentSet();
    ~ContentSet()
    {
        // The error code overload reports a failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
};

void BM_LoadContentSet(benchmark::State& state)
{
    // The library may call this function several times while it settles on an iteration count; a
    // static set is written on the first call only.
    static const ContentSet set;
    const std::filesystem::path& root = set.root;
    InstallContentFactories();
    for (auto _ : state) {
        // The maps are declared inside the loop so that each iteration loads into empty ones.
        QuestionMap questions;
        ResponseMap responses;
        for (int f = 0; f < kQuestionsFiles; ++f) {
            // The reader fills this in when the file has an interview, and the reference it hands
            // over is dropped below.
            CInterview* interview = nullptr;
            LoadQuestionsFile(("Forum" + std::to_string(f) + ".BX2questionsXML").c_str(), &interview, questions,
                              responses);
            if (interview) interview->Release();
        }
        SpecialInterestMap interests;
        LoadEndorsements("USAModern.BX2EndorsementsXML", interests);

        CCandidateFileList* list = CCandidateFileList::Create();
        for (int c = 0; c < kCandidates; ++c) {
            auto path = root / "install/Data/Candidates" / ("Cand" + std::to_string(c) + ".candidatexml");
            list->LoadCandidateFile(path.c_str());
        }
        auto range = list->GetCandidateRange();
        // Finishing the candidates comes after all of them are loaded and counts towards the
        // measured time.
        for (auto it = range.first; it != range.second; ++it) (*it)->Finish();
        benchmark::DoNotOptimize(questions.size() + responses.size() + interests.size() + list->GetCount());
        // Create needs a fresh list in the next iteration, so this one goes now. The teardown is
        // timed along with the loading.
        CCandidateFileList::Destroy();
        ReleaseQuestions(questions);
        ReleaseResponses(responses);
        ReleaseSpecialInterests(interests);
    }
}
BENCHMARK(BM_LoadContentSet)->Unit(benchmark::kMillisecond);

} // namespace
