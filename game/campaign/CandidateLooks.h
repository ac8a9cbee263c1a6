// The candidates' looks and the campaign's candidate stage come from the candidate creator, which
// keeps the registries of configurations and definitions and the scene cache. The creator
// installs its service with its creation functions when the program starts; without one
// (programs and tests of the world alone) a candidate has no look, the candidate file list's
// definitions are registered nowhere and a campaign has no stage.
#pragma once

#include <string>

class CCandidateConfig;
class classCandidateFromFile;

class ICandidateLooks {
public:
    virtual ~ICandidateLooks() = default;
    // The look a candidate's Config names when a configuration file of that name is known, with
    // one reference for the caller; otherwise null.
    virtual CCandidateConfig* LookFromFile(const char* name) = 0;
    // The look registered under the name, else the one its configuration file holds (one
    // reference); null when there is neither.
    virtual CCandidateConfig* LookByName(const char* name) = 0;
    // A new random look registered under the stem, or under the first free name after it when
    // the stem is taken; the name used goes to name. One reference, or null.
    virtual CCandidateConfig* RandomLook(const char* stem, std::string& name) = 0;
    // A new, empty candidate definition kept in the creator's registry (saved games carry it),
    // with one reference for the caller.
    virtual classCandidateFromFile* NewDefinition() = 0;
    // Takes the shared stage scene for the starting campaign and builds it; a stage taken
    // before is dropped.
    virtual void TakeStage() = 0;
    // Drops the campaign's stage; releaseSlot lets the scene cache's slot go as well, so that the
    // next campaign builds a fresh stage (a screen still holding the old one shows as a leak).
    virtual void DropStage(bool releaseSlot) = 0;
};

// The service in use (null: none).
void SetCandidateLooks(ICandidateLooks* looks);
ICandidateLooks* GetCandidateLooks();
