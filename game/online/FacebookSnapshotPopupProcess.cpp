// FacebookSnapshotPopupProcess: one update, then done.
#include "game/online/FacebookSnapshotPopupProcess.h"

#include "engine/render/CTextureWrapper.h"
#include "game/online/FacebookShellOperations.h"

// Carries four pictures to the shell and hands them over in a single update. The constructor adds
// a reference to each picture that is not null and the destructor releases it, so they stay alive
// between creation and that update.
FacebookSnapshotPopupProcess::FacebookSnapshotPopupProcess(FacebookShellOperations* shell, CTextureWrapper* min,
                                                           CTextureWrapper* mid, CTextureWrapper* max,
                                                           CTextureWrapper* icon)
    : CProcess(kType), m_shell(shell), m_pictures{min, mid, max, icon}
{
    for (CTextureWrapper* picture : m_pictures)
        if (picture)
            picture->AddRef();
}

FacebookSnapshotPopupProcess::~FacebookSnapshotPopupProcess()
{
    for (CTextureWrapper* picture : m_pictures)
        if (picture)
            picture->Release();
}

void FacebookSnapshotPopupProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (m_shell)
        m_shell->ShowSnapshot(m_pictures[0], m_pictures[1], m_pictures[2], m_pictures[3]);
    // Ends the process even without a shell, so the hand-over is not repeated.
    Kill();
}
