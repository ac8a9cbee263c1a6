// Follow-up chains and completion of draw-manager tasks.
#include "engine/render/CDrawManagerTask.h"

#include "engine/render/CDrawManager.h"

CDrawManagerTask::~CDrawManagerTask()
{
    if (m_followUp) {
        m_followUp->Release();
        m_followUp = nullptr;
    }
}

void CDrawManagerTask::AddFollowUpTask(CDrawManagerTask* t)
{
    if (!t) return;
    CDrawManagerTask* link = this;
    for (;;) {
        // Asked again at every link, before the end is known; a refusal leaves the chain unchanged
        // and takes no reference on t.
        if (t->RefusesFollowUp()) return;
        if (!link->m_followUp) break;
        link = link->m_followUp;
    }
    // A chain already shared with the render thread shares the new link at once.
    if (link->IsThreadSafe() && !t->IsThreadSafe()) t->SetThreadSafe(1);
    link->m_followUp = t;
    t->AddRef();
    t->SetSequence(link->GetSequence());
}

void CDrawManagerTask::Complete()
{
    int expected = 0;
    // Only the change from 0 to 1 goes on, so a repeated call, or one after MarkDone, runs neither
    // hook nor follow-up.
    if (!m_done.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) return;
    OnComplete();
    CDrawManagerTask* next = m_followUp;
    if (!next) return;
    next->Execute();
    if (!next->IsDone()) {
        if (CDrawManager* manager = GetDrawManager()) manager->QueueTask(next);
    }
    // QueueTask took its own reference, so the chain's can go; clearing the link first keeps the
    // destructor from releasing it twice.
    m_followUp = nullptr;
    next->Release();
}

void ReleaseTask(CDrawManagerTask* task)
{
    if (task) task->Release();
}
