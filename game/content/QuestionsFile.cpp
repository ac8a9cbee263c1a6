// The questions-file loader and the scenario's forum operations.
#include "game/content/QuestionsFile.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/StringUtils.h"
#include "game/content/CForum.h"
#include "game/content/CForumXML.h"
#include "game/content/CInterview.h"
#include "game/content/CQRBase.h"
#include "game/content/CQuestionXML.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentFileLoader.h"
#include "game/content/ContentText.h"
#include "game/shell/CBasicGameShell.h"

namespace {

// Loads question files into maps of questions and responses, and runs the lookups and loading over
// a scenario's forums. Each map entry owns one reference: File takes over the one it is passed and
// releases the item it replaces, and the two release functions give up the rest.
// LoadForumQuestions goes through LoadQuestionsFile, which builds the path, to
// LoadQuestionsFromPath, which sorts the top-level elements by type. All forums share the same two
// maps, so a later file can replace an entry of an earlier one.
template <typename Map, typename T>
void File(Map& map, const std::string& key, T* item)
{
    auto [it, inserted] = map.emplace(key, item);
    if (!inserted) {
        it->second->Release();
        it->second = item;
    }
}

} // namespace

bool LoadQuestionsFromPath(const char* path, CInterview** interviewOut, QuestionMap& questions,
                           ResponseMap& responses)
{
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    CBXXMLData* top = loader.LoadContentFile(path, nullptr);
    if (!top) {
        EchoDebugMessage("Interview Questions file did not load! : %s", path ? path : "");
        return false;
    }
    top->Finish();
    bool filed = false;
    for (size_t i = 0; i < top->GetChildCount(); ++i) {
        CBXXMLData* child = top->GetChild(i);
        switch (child->GetTypeId()) {
        case kElemInterview:
            if (interviewOut) {
                if (auto* reader = dynamic_cast<CInterviewXML*>(child)) {
                    // The slot owns its interview, so it must hold null or a counted reference on
                    // entry; releasing the old one leaves the last interview of the file.
                    if (*interviewOut) (*interviewOut)->Release();
                    *interviewOut = reader->GetInterview(true);
                }
            }
            break;
        case kElemQuestion:
            if (auto* reader = dynamic_cast<CQuestionXML*>(child)) {
                // The reference asked for here passes to the map.
                CQuestion* question = reader->GetQuestion(true);
                File(questions, question->GetKey(), question);
                filed = true;
            }
            break;
        case kElemResponse:
            if (auto* reader = dynamic_cast<CResponseXML*>(child)) {
                CResponse* response = reader->GetResponse(true);
                File(responses, response->GetKey(), response);
                filed = true;
            }
            break;
        default:
            break;
        }
    }
    top->Clear();
    top->Release();
    // A file that holds only an interview gives false although the interview slot was filled.
    return filed;
}

bool LoadQuestionsFile(const char* fileName, CInterview** interviewOut, QuestionMap& questions,
                       ResponseMap& responses)
{
    CBasicGameShell* shell = GetGameShell();
    std::string path;
    FormatString(path, "%s/%s%s", shell ? shell->GetCurrentFolder() : ".", "Data/English/Questions/",
                 fileName ? fileName : "");
    return LoadQuestionsFromPath(path.c_str(), interviewOut, questions, responses);
}

CForum* FindForum(const ForumList& forums, const char* tag)
{
    if (!tag) return nullptr;
    for (CForum* forum : forums)
        if (content::SameName(forum->GetTag().c_str(), tag)) return forum;
    return nullptr;
}

CForum* PickRandomForum(const ForumList& forums)
{
    // An empty list has no index to draw.
    if (forums.empty()) return nullptr;
    return forums[GlobalMersenneTwister().RandomBelow(forums.size())];
}

bool LoadForumQuestions(const ForumList& forums, QuestionMap& questions, ResponseMap& responses)
{
    for (CForum* forum : forums) {
        // Reset for each forum, so a file without an interview hands null to SetInterview instead
        // of the previous forum's interview.
        CInterview* interview = nullptr;
        LoadQuestionsFile(forum->GetQuestionsFile().c_str(), &interview, questions, responses);
        forum->SetInterview(interview);
        // Gives up the reference the loader put in the local slot.
        if (interview) interview->Release();
    }
    // Says only that there were forums; the result of each file load is not looked at.
    return !forums.empty();
}

void ReleaseQuestions(QuestionMap& questions)
{
    // The map holds plain pointers, so clearing it alone would leak every reference.
    for (auto& [key, question] : questions) question->Release();
    questions.clear();
}

void ReleaseResponses(ResponseMap& responses)
{
    for (auto& [key, response] : responses) response->Release();
    responses.clear();
}
