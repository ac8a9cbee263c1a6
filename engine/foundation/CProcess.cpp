// CProcess: the base operations every process inherits.
#include "engine/foundation/CProcess.h"

// Keeps a process's state flags, its chain of successors and its one-time initialization. SetNext
// flags a waiting successor as attached, and AppendNext reuses it at the chain's end. An OnUpdate
// override gets OnInitialize run only by calling RunInitializeStep or the base.
CProcess::CProcess(int type, bool active) : m_type(type), m_active(active) {}

CProcess::~CProcess()
{
    m_next.Reset();
    m_name.clear();
}

bool CProcess::IsDead() const { return m_dead.load(); }
void CProcess::Kill() { m_dead.store(true); }
int CProcess::GetType() const { return m_type.load(); }
void CProcess::SetType(int type) { m_type.store(type); }
bool CProcess::IsActive() const { return m_active.load(); }
void CProcess::SetActive(bool active) { m_active.store(active); }
bool CProcess::IsAttached() const { return (m_flags.load() & kFlagAttached) != 0; }

void CProcess::SetAttached(bool attached)
{
    if (attached)
        m_flags.fetch_or(kFlagAttached);
    else
        m_flags.fetch_and(~kFlagAttached);
}

bool CProcess::IsPaused() const { return m_paused.load(); }

bool CProcess::TogglePause()
{
    bool paused = m_paused.load();
    // A failed exchange reloads the current value and retries, so two simultaneous toggles both
    // count. On success the variable still holds the old state.
    while (!m_paused.compare_exchange_weak(paused, !paused)) {
    }
    return !paused;
}

void CProcess::SetNext(SmartPtr<CProcess> next)
{
    m_next.Reset();
    m_next = next;
    if (m_next) m_next->SetAttached(true);
}

void CProcess::AppendNext(SmartPtr<CProcess> next)
{
    CProcess* last = this;
    // A chain that loops back on itself would never end: stop at a repeat of this process.
    for (SmartPtr<CProcess> successor = last->GetNext(); successor; successor = successor->GetNext()) {
        last = successor.Get();
        // In a loop A, B, A the walk stops at A, and the new process replaces B as its successor.
        if (last == this) break;
    }
    last->SetNext(std::move(next));
}

void CProcess::OnUpdate(unsigned long /*ms*/)
{
    RunInitializeStep();
}

void CProcess::OnInitialize() {}

void CProcess::RunInitializeStep()
{
    if (m_initializePending) {
        // The mark is cleared afterwards, so IsInitializePending is still true inside
        // OnInitialize.
        OnInitialize();
        m_initializePending = false;
    }
}
