// The one-step show or hide of a map icon.
#include "game/shell/CHideIconProcess.h"

#include "game/shell/MapIconTarget.h"

CHideIconProcess::CHideIconProcess(int32_t iconId, bool hide) : CProcess(kProcessType), m_iconId(iconId), m_hide(hide) {}

void CHideIconProcess::OnInitialize()
{
    CProcess::OnInitialize();
    // An icon that went before its turn came is left gone.
    CMapIconManager* manager = GetMapIconManager();
    if (manager) SetMapIconShown(*manager, m_iconId, !m_hide);
    Kill();
}
