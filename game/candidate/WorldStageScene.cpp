// The campaign's candidate stage.
#include "game/candidate/WorldStageScene.h"

#include "game/candidate/CCandidateStageScene.h"

namespace {

// Main thread only, as the world's campaign start and end.
CCandidateStageScene* g_stage = nullptr;

} // namespace

void TakeWorldStageScene()
{
    CCandidateScene* scene = GetCandidateScene(CCandidateScene::kStage);
    auto* stage = dynamic_cast<CCandidateStageScene*>(scene);
    if (!stage) {
        if (scene) scene->Release();
        return;
    }
    ReleaseWorldStageScene();
    g_stage = stage;
    g_stage->CreateScene();
}

void ReleaseWorldStageScene()
{
    if (g_stage) g_stage->Release();
    g_stage = nullptr;
}

CCandidateStageScene* GetWorldStageScene() { return g_stage; }
