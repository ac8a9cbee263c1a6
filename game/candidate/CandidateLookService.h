// The candidate creator's answer to the world's questions about looks, definitions and the
// campaign's stage: its registries, its configuration files and its scene cache.
#pragma once

#include "game/campaign/CandidateLooks.h"

class CandidateLookService : public ICandidateLooks {
public:
    CCandidateConfig* LookFromFile(const char* name) override;
    CCandidateConfig* LookByName(const char* name) override;
    CCandidateConfig* RandomLook(const char* stem, std::string& name) override;
    classCandidateFromFile* NewDefinition() override;
    void TakeStage() override;
    void DropStage(bool releaseSlot) override;

    // The creator's one service, installed with its creation functions.
    static CandidateLookService& Instance();
};
