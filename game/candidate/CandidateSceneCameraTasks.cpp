// Camera set-up tasks of the candidate scenes.
#include "game/candidate/CandidateSceneCameraTasks.h"

#include "game/candidate/CCandidateInterviewScene.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/candidate/CCandidateStageScene.h"

// Holds a scene by reference for the life of a camera task and asks it for its camera on each
// Execute. The three derived tasks differ only in the scene type their constructors accept.
CCandidateSceneCameraTask::CCandidateSceneCameraTask(CCandidateScene* scene) : m_scene(scene)
{
    if (m_scene) m_scene->AddRef();
}

CCandidateSceneCameraTask::~CCandidateSceneCameraTask()
{
    if (m_scene) m_scene->Release();
}

void CCandidateSceneCameraTask::Execute()
{
    // A failed SetupCamera leaves the task incomplete; with a null scene, Complete is not reached
    // here.
    if (m_scene && SUCCEEDED(m_scene->SetupCamera())) Complete();
}

CSetupCandidateSceneCameraTask::CSetupCandidateSceneCameraTask(CCandidateSetupScene* scene)
    : CCandidateSceneCameraTask(scene)
{
}

CSetupCandidateStageSceneCameraTask::CSetupCandidateStageSceneCameraTask(CCandidateStageScene* scene)
    : CCandidateSceneCameraTask(scene)
{
}

CSetupCandidateInterviewSceneCameraTask::CSetupCandidateInterviewSceneCameraTask(CCandidateInterviewScene* scene)
    : CCandidateSceneCameraTask(scene)
{
}
