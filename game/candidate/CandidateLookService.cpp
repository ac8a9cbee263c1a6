// The candidate creator's service to the world.
#include "game/candidate/CandidateLookService.h"

#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateScene.h"
#include "game/candidate/WorldStageScene.h"

// Answers requests for looks, definitions and the stage by forwarding them to the creator's
// registry and scene functions. A lookup by name tries the registered configurations first and
// falls back to the configuration file, whose existence is checked before it is asked for.
CCandidateConfig* CandidateLookService::LookFromFile(const char* name)
{
    if (!name || !*name || !FindCandidateDataFile(name)) return nullptr;
    return GetCandidateConfigFromFile(name);
}

CCandidateConfig* CandidateLookService::LookByName(const char* name)
{
    if (!name || !*name) return nullptr;
    CCandidateConfig* config = GetCandidateConfigByName(name);
    return config ? config : LookFromFile(name);
}

CCandidateConfig* CandidateLookService::RandomLook(const char* stem, std::string& name)
{
    // The name goes into the caller's string first because the configuration is created under it;
    // it stays set even when creation gives null.
    name = FreeCandidateConfigName(stem);
    CCandidateConfig* config = CreateCandidateConfig(name.c_str());
    if (config) config->Randomize();
    return config;
}

classCandidateFromFile* CandidateLookService::NewDefinition() { return CreateCandidateFromFile(nullptr); }

void CandidateLookService::TakeStage() { TakeWorldStageScene(); }

void CandidateLookService::DropStage(bool releaseSlot)
{
    ReleaseWorldStageScene();
    // The cached stage scene goes only on request, after the world's stage has been released.
    if (releaseSlot) ReleaseCandidateScene(CCandidateScene::kStage);
}

CandidateLookService& CandidateLookService::Instance()
{
    // Never destroyed: a world torn down while the program exits may still drop its stage.
    static CandidateLookService* const service = new CandidateLookService();
    return *service;
}
