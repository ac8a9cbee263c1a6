// A candidate looks' service that records what the world asks of it and answers with its one
// look for the name "Known" (and for every random look); installed while it lives, the service
// before it put back afterwards.
#pragma once

#include <string>
#include <vector>

#include "game/campaign/CandidateLooks.h"
#include "game/candidate/CCandidateConfig.h"

class RecordingCandidateLooks : public ICandidateLooks {
public:
    RecordingCandidateLooks() : m_before(GetCandidateLooks())
    {
        look->AddRef();
        SetCandidateLooks(this);
    }
    ~RecordingCandidateLooks() override
    {
        SetCandidateLooks(m_before);
        look->Release();
    }
    RecordingCandidateLooks(const RecordingCandidateLooks&) = delete;
    RecordingCandidateLooks& operator=(const RecordingCandidateLooks&) = delete;

    CCandidateConfig* LookFromFile(const char* name) override { return Answer("file ", name); }
    CCandidateConfig* LookByName(const char* name) override { return Answer("name ", name); }
    CCandidateConfig* RandomLook(const char* stem, std::string& name) override
    {
        asked.push_back(std::string("random ") + stem);
        name = std::string(stem) + "_7";
        look->AddRef();
        return look;
    }
    classCandidateFromFile* NewDefinition() override
    {
        asked.push_back("definition");
        return nullptr;
    }
    void TakeStage() override { asked.push_back("take stage"); }
    void DropStage(bool releaseSlot) override { asked.push_back(releaseSlot ? "drop stage and slot" : "drop stage"); }

    std::vector<std::string> asked;
    CCandidateConfig* const look = new CCandidateConfig();

private:
    CCandidateConfig* Answer(const char* what, const char* name)
    {
        asked.push_back(what + std::string(name));
        if (std::string(name) != "Known") return nullptr;
        look->AddRef();
        return look;
    }
    ICandidateLooks* const m_before;
};
