// CCompositeProcess: updating, killing and releasing the children.
#include "engine/foundation/CCompositeProcess.h"

// An update runs the initialize step, advances the children, then kills the composite if none
// remain, even when it never had any.
CCompositeProcess::CCompositeProcess(int type, bool active) : CProcess(type, active) {}

CCompositeProcess::~CCompositeProcess()
{
    RemoveAll(false);
}

void CCompositeProcess::Kill()
{
    CProcess::Kill();
    RemoveAll(true);
}

void CCompositeProcess::OnUpdate(unsigned long ms)
{
    RunInitializeStep();
    UpdateProcesses(ms);
    if (!HasProcesses()) Kill();
}
