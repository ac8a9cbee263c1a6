// Fuzz target: one input read as a questions file, an endorsements file, a scenario's forums and
// a candidate file. Nothing may crash or leak, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/foundation/CGenericXMLWalker.h"
#include "game/content/CBXXMLData.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CEndorsementXML.h"
#include "game/content/CInterview.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentFileLoader.h"
#include "game/content/QuestionsFile.h"
#include "game/content/classCandidateFromFile.h"
#include "engine/foundation/CXMLFileCreator.h"

namespace {

// A private folder for the input file, removed when the program ends.
struct InputFolder {
    std::filesystem::path folder;
    InputFolder()
    {
        char name[] = "/tmp/bx_fuzz_content_XXXXXX";
        if (const char* made = mkdtemp(name)) folder = made;
        // Done once, before the first input is read, because the readers further down are made
        // through CreateContentReader.
        InstallContentFactories();
    }
    ~InputFolder()
    {
        std::error_code error;
        if (!folder.empty()) std::filesystem::remove_all(folder, error);
    }
};

std::string InputPath()
{
    static const InputFolder input;
    // An empty text means that there is no folder. The fuzz target then gives up on the input
    // instead of writing to a path relative to the working directory.
    return input.folder.empty() ? std::string() : (input.folder / "input.xml").string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = InputPath();
    if (path.empty()) return 0;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // These containers do not release their contents themselves, so each is emptied by its Release
    // function before the next reader starts. Nothing from one input may remain, or the leak check
    // would blame a later one.
    QuestionMap questions;
    ResponseMap responses;
    CInterview* interview = nullptr;
    LoadQuestionsFromPath(path.c_str(), &interview, questions, responses);
    ReleaseQuestions(questions);
    ReleaseResponses(responses);
    // Stays null when the input holds no interview.
    if (interview) interview->Release();

    SpecialInterestMap interests;
    LoadEndorsementsFile(path.c_str(), interests);
    ReleaseSpecialInterests(interests);

    // Read, finish, write back every reader of the file.
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    if (CBXXMLData* top = loader.LoadContentFile(path.c_str(), nullptr)) {
        // Finish comes before writing, so the readers write what they hold once reading is
        // complete. The top element itself is not written, only its children, below the root of
        // the new writer.
        top->Finish();
        CXMLFileCreator writer("XMLBody");
        top->SetOutputElement(writer.GetRoot());
        for (size_t i = 0; i < top->GetChildCount(); ++i) top->GetChild(i)->Write(&writer);
        std::string text;
        // Writing to a string runs the serialiser without touching the disk. The text is not
        // checked; only getting through matters.
        writer.WriteToString(text);
        top->Clear();
        top->Release();
    }

    // The list is created and destroyed for each input, so candidates from one input cannot affect
    // the next.
    CCandidateFileList* list = CCandidateFileList::Create();
    list->LoadCandidateFile(path.c_str());
    auto range = list->GetCandidateRange();
    for (auto it = range.first; it != range.second; ++it) {
        (*it)->Finish();
        // A new writer for each candidate keeps one candidate's elements out of the next one's
        // document.
        CXMLFileCreator writer("PresidentialCandidates");
        (*it)->WriteXML(&writer);
    }
    // Comes after the loop because the iterators point into the list that this destroys.
    CCandidateFileList::Destroy();
    return 0;
}
