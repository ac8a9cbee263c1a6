// The scene view window: processes, borrowed scenes and emptying the scene.
#include "engine/ui/CSceneViewWindow.h"

#include "engine/foundation/CProcessManager.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneNode.h"

// Runs a process list beside the view's scene and lets both be swapped for borrowed ones.
// AttachScene lets go of what the window holds, then takes what it is given and makes its own
// scene or process list where none is passed. m_externalScene and m_externalProcesses record what
// is borrowed, which is let go but not destroyed. HandleEvent advances the processes before the
// base class sees the frame update, except when paused or on a borrowed scene.
CSceneViewWindow::CSceneViewWindow(MWin* parent) : CModelViewWindow(parent)
{
    m_viewOption = 0;
    SetName("SceneViewWnd");
    m_processes = new CProcessManager;
}

CSceneViewWindow::~CSceneViewWindow()
{
    // Comes first, so that no render-thread task reaches the window while its parts are taken
    // down.
    WithdrawTasks();
    DropProcessManager();
    if (!m_externalScene) ClearScene();
}

void CSceneViewWindow::DropProcessManager()
{
    if (m_processes && !m_externalProcesses) {
        m_processes->RemoveAll(false);
        delete m_processes;
    }
    m_processes = nullptr;
    m_externalProcesses = 0;
}

int32_t CSceneViewWindow::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    switch (MWinMsg::CodeOf(codeWord)) {
    case MWinMsg::LeftClick:
    case MWinMsg::RightClick:
        return 0;
    case MWinMsg::ButtonClicked:
        return 1;
    case MWinMsg::FrameUpdate:
        if (!m_externalScene && !m_paused && m_processes)
            m_processes->UpdateProcesses(static_cast<unsigned long>(static_cast<uint32_t>(first)));
        break;
    default:
        break;
    }
    return CModelViewWindow::HandleEvent(sender, codeWord, first, second);
}

HRESULT CSceneViewWindow::AttachScene(CScene* scene, ISceneNode* eyeNode, CProcessManager* processes)
{
    // The references the window holds belong to the scene it leaves.
    ReleaseHeldNodes(nullptr);
    // Must be tested before the flag is reset below, while it still describes the old scene.
    if (!m_externalScene) DestroyOwnScene();
    if (m_eyeNode) m_eyeNode->Release();
    m_eyeNode = nullptr;
    DropProcessManager();
    m_externalScene = 0;
    m_externalEyeNode = 0;

    if (scene) {
        m_scene = scene;
        m_camera = scene->GetCamera();
        m_externalScene = 1;
    } else {
        CreateOwnScene();
    }
    if (eyeNode) {
        eyeNode->AddRef();
        m_eyeNode = eyeNode;
        m_externalEyeNode = 1;
    }
    if (processes) {
        m_processes = processes;
        m_externalProcesses = 1;
    } else {
        m_processes = new CProcessManager;
    }
    return S_OK;
}

HRESULT CSceneViewWindow::ClearScene()
{
    if (m_externalScene) return AttachScene(nullptr, nullptr, nullptr);
    ISceneNode* root = m_scene ? m_scene->GetRootNode() : nullptr;
    ISceneNode* eye = m_eyeNode;
    // This extra reference keeps the eye node alive while it is out of the tree, until it is back
    // under the root.
    if (eye) eye->AddRef();
    if (root) {
        // Every node leaves the root (the tree's reference with it); only the references the
        // window took itself are dropped, so nodes added by others are never released twice.
        while (root->GetChildCount() > 0) {
            ISceneNode* child = root->GetChild(0);
            // A failed removal would leave the child count unchanged and the loop endless, so it
            // stops here.
            if (!child || FAILED(root->RemoveChild(child))) break;
        }
    }
    ReleaseHeldNodes(eye);
    if (eye) {
        if (root) root->AddChild(eye);
        eye->Release();
    }
    if (m_processes) m_processes->RemoveAll(false);
    return S_OK;
}
