// The front-end screens' link to the shared setup scene, filled from the candidate scene cache.
#include "game/screens/SetupSceneLink.h"

#include "game/candidate/CCandidateSetupScene.h"

namespace {

// Runs the work on the cached setup scene, holding a reference for the duration; nothing when
// the cache has none.
template <class Work>
void WithSetupScene(Work&& work)
{
    CCandidateScene* scene = GetCandidateScene(CCandidateScene::kSetup);
    if (!scene) return;
    work(*static_cast<CCandidateSetupScene*>(scene));
    scene->Release();
}

CScene* SceneOfKind(int kind)
{
    if (kind < 0) return nullptr;
    CCandidateScene* scene = GetCandidateScene(static_cast<uint32_t>(kind));
    if (!scene) return nullptr;
    // The cache keeps its own reference until shut-down, so the graph outlives the views that
    // show it; an unbuilt scene has no graph and the view stays empty.
    CScene* graph = scene->GetScene();
    scene->Release();
    return graph;
}

void SetStandingCandidate(CCandidateConfig* config)
{
    WithSetupScene([config](CCandidateSetupScene& scene) {
        scene.SetConfig(config, 0);
        scene.RebuildCandidate();
    });
}

void SetVersusFigure(bool right, CCandidateConfig* config, const classCandidateFromFile*)
{
    WithSetupScene([right, config](CCandidateSetupScene& scene) {
        if (right) scene.SetVersusRight(config);
        else scene.SetVersusLeft(config);
    });
}

void MoveCamera(const char* name, float seconds)
{
    WithSetupScene([name, seconds](CCandidateSetupScene& scene) { scene.SetCamera(name, seconds, 0); });
}

void RefreshTitleLineUp()
{
    WithSetupScene([](CCandidateSetupScene& scene) {
        // The loading screen's pair belongs to the campaign that has ended: left standing, it
        // would stand in the next candidate choice in front of the pedestal.
        scene.SetVersusLeft(nullptr);
        scene.SetVersusRight(nullptr);
        scene.SetSpecialTitleCandidate();
        scene.WobbleTitleCandidates();
    });
}

} // namespace

SetupSceneLink& GetSetupSceneLink()
{
    static SetupSceneLink link;
    return link;
}

void InstallSetupSceneLink()
{
    SetupSceneLink& link = GetSetupSceneLink();
    link.getScene = &SceneOfKind;
    link.setCandidate = &SetStandingCandidate;
    link.setVersus = &SetVersusFigure;
    link.setCamera = &MoveCamera;
    link.refreshTitle = &RefreshTitleLineUp;
}

void RemoveSetupSceneLink() { GetSetupSceneLink() = SetupSceneLink{}; }
