// The user-interface lock processes.
#include "game/shell/CLockUIProcess.h"

#include "game/shell/GameFlowServices.h"

// Switches the shell-wide interface lock on or off from OnInitialize, so the setting outlives the
// process that made it.
void CLockUIProcess::OnInitialize()
{
    GetGameFlowServices().SetUserInterfaceLock(true);
    Kill();
}

void CUnLockUIProcess::OnInitialize()
{
    GetGameFlowServices().SetUserInterfaceLock(false);
    Kill();
}
