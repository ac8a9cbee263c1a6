// The tasks chained behind an avatar capture: once the four textures are filled they start the
// process that shows the snapshot popup, or its social-network counterpart, on the main thread.
#pragma once

#include "engine/foundation/CProcess.h"
#include "engine/render/CDrawManagerTask.h"

class CTextureWrapper;

// The main thread's side: a process of type 21 holding the four textures (Min, Mid, Max, Icon)
// that hands them to the popup's receiver when it starts, then ends.
class CSnapshotPopupProcess : public CProcess {
public:
    static constexpr int kType = 21;
    // What shows the snapshots (the popup window registers itself); null: nothing is shown.
    using Receiver = void (*)(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max, CTextureWrapper* icon);
    static void SetReceiver(Receiver receiver);

    CSnapshotPopupProcess(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max, CTextureWrapper* icon);
    ~CSnapshotPopupProcess() override;
    void OnInitialize() override;

private:
    CTextureWrapper* m_textures[4] = {};   // one reference each, or null
};

class CSnapshotPopupTask : public CDrawManagerTask {
public:
    CSnapshotPopupTask(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max, CTextureWrapper* icon);
    ~CSnapshotPopupTask() override;
    // Hands a new process to the game's process manager (none: dropped) and completes.
    void Execute() override;

    CSnapshotPopupTask(const CSnapshotPopupTask&) = delete;
    CSnapshotPopupTask& operator=(const CSnapshotPopupTask&) = delete;

protected:
    virtual CProcess* CreateProcess();
    CTextureWrapper* m_textures[4] = {};   // Min, Mid, Max, Icon; one reference each
};

// The social-network counterpart: its process comes from the factory the online side registers
// (the posting window's); without one nothing is shown.
class FacebookSnapshotPopupTask : public CSnapshotPopupTask {
public:
    using ProcessFactory = CProcess* (*)(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max,
                                         CTextureWrapper* icon);
    static void SetProcessFactory(ProcessFactory factory);
    using CSnapshotPopupTask::CSnapshotPopupTask;

protected:
    CProcess* CreateProcess() override;
};
