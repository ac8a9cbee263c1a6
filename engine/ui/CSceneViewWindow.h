// The 3-D view window of the game's screens: a model view window that runs camera and scene
// animations (timed processes) every frame, can borrow a scene, an eye node and a process
// manager from its owner, and can be emptied between uses of a screen.
#pragma once

#include "engine/ui/CModelViewWindow.h"

class CProcessManager;

class CSceneViewWindow : public CModelViewWindow {
public:
    explicit CSceneViewWindow(MWin* parent);
    ~CSceneViewWindow() override;

    // Clicks are swallowed; frame updates run the processes unless the scene is borrowed or the
    // window paused; everything goes on to the model view window.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Borrowed scene, eye node (a reference kept) and process manager; a null one is replaced by
    // the window's own (a new scene, no eye node, a new process manager).
    HRESULT AttachScene(CScene* scene, ISceneNode* eyeNode, CProcessManager* processes);
    // Own scene: every node leaves the root, the window's references to them are dropped, the
    // eye node goes back in and the processes are removed (not killed). Borrowed scene: the
    // window returns to a fresh scene of its own; 0.
    HRESULT ClearScene();

    CProcessManager* GetProcessManager() const { return m_processes; }
    int32_t IsProcessManagerExternal() const { return m_externalProcesses; }

private:
    void DropProcessManager();

    CProcessManager* m_processes = nullptr;   // owned unless external
    int32_t m_externalProcesses = 0;
};
