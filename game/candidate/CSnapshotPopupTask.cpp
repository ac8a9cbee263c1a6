// Snapshot popup tasks and the processes they start.
#include "game/candidate/CSnapshotPopupTask.h"

#include <atomic>
#include <new>

#include "engine/foundation/CProcessManager.h"
#include "engine/render/CTextureWrapper.h"
#include "game/shell/CBasicGameShell.h"

namespace {

// Carries four captured textures from a finished draw task to whatever displays them. Execute
// creates a process and attaches it to the shell's process manager; the popup process calls the
// registered receiver when it initialises, then ends. Task and process each hold their own texture
// references, so either may go first.
std::atomic<CSnapshotPopupProcess::Receiver> g_popupReceiver{nullptr};
std::atomic<FacebookSnapshotPopupTask::ProcessFactory> g_socialFactory{nullptr};

// Overwrites the array without releasing, so it is meant for empty ones; null textures are
// allowed.
void Hold(CTextureWrapper* (&out)[4], CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max,
          CTextureWrapper* icon)
{
    CTextureWrapper* const in[4] = {min, mid, max, icon};
    for (int i = 0; i < 4; ++i) {
        out[i] = in[i];
        if (out[i]) out[i]->AddRef();
    }
}

void Drop(CTextureWrapper* (&textures)[4])
{
    for (CTextureWrapper*& t : textures) {
        if (t) t->Release();
        t = nullptr;
    }
}

} // namespace

void CSnapshotPopupProcess::SetReceiver(Receiver receiver) { g_popupReceiver.store(receiver); }
void FacebookSnapshotPopupTask::SetProcessFactory(ProcessFactory factory) { g_socialFactory.store(factory); }

CSnapshotPopupProcess::CSnapshotPopupProcess(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max,
                                             CTextureWrapper* icon)
    : CProcess(kType)
{
    Hold(m_textures, min, mid, max, icon);
}

CSnapshotPopupProcess::~CSnapshotPopupProcess() { Drop(m_textures); }


void CSnapshotPopupProcess::OnInitialize()
{
    // Loaded once, so the pointer tested is the one called. The process drops its references on
    // destruction, so a receiver keeping a texture needs its own.
    if (Receiver receiver = g_popupReceiver.load()) receiver(m_textures[0], m_textures[1], m_textures[2], m_textures[3]);
    Kill();
}

CSnapshotPopupTask::CSnapshotPopupTask(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max,
                                       CTextureWrapper* icon)
{
    Hold(m_textures, min, mid, max, icon);
}

CSnapshotPopupTask::~CSnapshotPopupTask() { Drop(m_textures); }

CProcess* CSnapshotPopupTask::CreateProcess()
{
    // Null when memory runs out; Execute then attaches nothing.
    return new (std::nothrow) CSnapshotPopupProcess(m_textures[0], m_textures[1], m_textures[2], m_textures[3]);
}

CProcess* FacebookSnapshotPopupTask::CreateProcess()
{
    const ProcessFactory factory = g_socialFactory.load();
    return factory ? factory(m_textures[0], m_textures[1], m_textures[2], m_textures[3]) : nullptr;
}

void CSnapshotPopupTask::Execute()
{
    if (CProcess* process = CreateProcess()) {
        // Holds the process during Attach, and disposes of it when there is no manager.
        SmartPtr<CProcess> held(process);
        CBasicGameShell* shell = GetGameShell();
        if (CProcessManager* processes = shell ? shell->GetProcessManager() : nullptr) processes->Attach(held);
    }
    // Reached on every path, so the task also completes when nothing could be shown.
    Complete();
}
