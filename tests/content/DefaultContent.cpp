// Loads the shipped default content through the real content readers.
#include "tests/content/DefaultContent.h"

#include <filesystem>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/FileIndex.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CStateMap.h"
#include "game/content/ContentFactories.h"
#include "game/content/MapFileXML.h"
#include "game/content/classCandidateFromFile.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TestPaths.h"

namespace contentdata {

// Loads the shipped content into engine objects and takes them down again. The constructor sets
// the shared shell folders, which stay as set after the object is gone. LoadAll then runs
// definitions, map and scenarios in that order. The candidate list and the world are global, while
// the map, the scenarios and a flag for the candidate list are kept as members, so Release knows
// what to undo.
std::string ContentPath(const char* relative) { return (bxtest::contentDir() / relative).string(); }

DefaultContent::DefaultContent(const std::string& userFolder) : m_content(bxtest::contentDir().string())
{
    // The installation is content/ itself; only the user's folders are private. The Mods folder
    // is never created: mods are off, as they are by default.
    contenttest::ShellFolders& folders = contenttest::Folders();
    folders.current = m_content;
    folders.languageData = m_content + "/Data/English/";
    folders.user = userFolder;
    folders.mods = userFolder + "/Mods";
    folders.candidates = userFolder + "/Candidates";
    // Creates userFolder too if it is missing, and accepts a folder that already exists.
    std::filesystem::create_directories(folders.candidates);
    InstallContentFactories();
}

DefaultContent::~DefaultContent() { Release(); }

int DefaultContent::LoadDataDefinitions()
{
    // The flag keeps a repeated call from creating the list twice, though the files are read
    // again.
    if (!m_candidateList) {
        CCandidateFileList::Create();
        m_candidateList = true;
    }
    // As the game's data pass does: the data folder and the language folder, "*xml", no
    // subfolders.
    FileIndex index;
    index.stripExtensions = false;
    index.AddFolder((m_content + "/Data/").c_str(), "*xml", false, 0, false);
    index.AddFolder((m_content + "/Data/English/").c_str(), "*xml", false, 0, false);
    int failures = 0;
    const FileIndex::Range all = index.FindType(FILEINDEX_TAG_ALL);
    for (auto it = all.first; it != all.second; ++it) {
        // A failed file is only counted, so the remaining ones still load.
        if (LoadGenericXMLFile(it->second.path.c_str(), nullptr, 0, nullptr) != 0) ++failures;
    }
    CCandidateFileList* list = CCandidateFileList::Get();
    const auto range = list->GetCandidateRange();
    // Finishing waits until both folders are read, so file order does not matter.
    for (auto it = range.first; it != range.second; ++it) (*it)->Finish();
    return failures;
}

CStateMap* DefaultContent::LoadUsaMap()
{
    if (m_map) return m_map;
    m_map = LoadMap("USA", false);
    // m_map stays null here, so a later call tries again.
    if (!m_map) return nullptr;
    LoadStatesOfMap(m_map);
    if (!GetWorld()) InitializeWorld();
    GetWorld()->SetStateMap(m_map);
    LoadIssuesOfMap(m_map);
    LoadTraitsOfMap(m_map);
    return m_map;
}

ScenarioList& DefaultContent::LoadScenarios()
{
    // An empty list counts as not loaded yet.
    if (m_scenarios.empty()) {
        LoadScenarioList(&m_scenarios);
        for (CScenario* scenario : m_scenarios) {
            scenario->LoadScenarioEndorsements();
            scenario->LoadForumQuestions();
        }
    }
    return m_scenarios;
}

bool DefaultContent::LoadAll()
{
    // Each result goes into a local, so a failed step does not short-circuit the later ones.
    const int failures = LoadDataDefinitions();
    CStateMap* map = LoadUsaMap();
    ScenarioList& scenarios = LoadScenarios();
    return failures == 0 && map && !scenarios.empty();
}

void DefaultContent::Release()
{
    for (CScenario* scenario : m_scenarios) {
        scenario->ReleaseQuestionsAndResponses();
        scenario->ReleaseEndorsements();
    }
    ReleaseScenarioList(&m_scenarios);
    if (GetWorld()) {
        // The world lets go of the map before either is released.
        GetWorld()->SetStateMap(nullptr);
        DeleteWorld();
    }
    if (m_map) {
        m_map->Release();
        // Cleared so that the destructor, running after an explicit Release, does not release the
        // map twice.
        m_map = nullptr;
    }
    if (m_candidateList) {
        CCandidateFileList::Destroy();
        m_candidateList = false;
    }
}

} // namespace contentdata
