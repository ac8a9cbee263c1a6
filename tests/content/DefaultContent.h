// Loads the shipped default content (content/) the way the game does, through the real content
// readers: the data definitions of "Data" and "Data/English", the USA map with its issues and
// traits, and every scenario with its endorsements and its forums' questions.
#pragma once

#include <string>

#include "game/content/CScenario.h"

class CStateMap;

namespace contentdata {

class DefaultContent {
public:
    // Points the stand-in shell at content/ as the installation and at userFolder (a private
    // folder; nothing is written into content/).
    explicit DefaultContent(const std::string& userFolder);
    ~DefaultContent();
    DefaultContent(const DefaultContent&) = delete;
    DefaultContent& operator=(const DefaultContent&) = delete;

    // Every "*xml" file directly in "Data" and "Data/English" through the generic loader, then
    // each candidate definition finished. The number of files that failed to load.
    int LoadDataDefinitions();
    // The map "USA" with its states, issues and traits, made the world's map. Null on failure.
    CStateMap* LoadUsaMap();
    // The scenario list, each scenario's endorsements and forum questions loaded.
    ScenarioList& LoadScenarios();
    // Everything above, in the game's order; false when a step found nothing.
    bool LoadAll();
    // Releases what was loaded (also done by the destructor).
    void Release();

    CStateMap* Map() const { return m_map; }
    ScenarioList& Scenarios() { return m_scenarios; }
    const std::string& ContentFolder() const { return m_content; }

private:
    std::string m_content;
    CStateMap* m_map = nullptr;
    ScenarioList m_scenarios;
    bool m_candidateList = false;
};

// A path below content/.
std::string ContentPath(const char* relative);

} // namespace contentdata
