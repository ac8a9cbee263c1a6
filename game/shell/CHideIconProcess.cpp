// The one-step show or hide of a map icon.
#include "game/shell/CHideIconProcess.h"

#include "engine/foundation/CProcessManager.h"
#include "game/scene/MapIconData.h"
#include "game/shell/AIExecuteFuncProcess.h"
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

bool RevealMarkerIcon(int32_t iconId)
{
    CMapIconManager* manager = GetMapIconManager();
    GameMessageIcon icon;
    return manager && FindMapIconRecord(*manager, iconId, icon) && RevealMarkerIcon(icon);
}

bool RevealMarkerIcon(const GameMessageIcon& icon)
{
    const MapIconOperations* ops = GetMapIconOperations();
    CProcessManager* processes = GetHandOverProcessManager();
    if (!GetMapIconManager() || !processes) return false;
    if (icon.iconType < 36 || icon.iconType > 38) return false;
    const int32_t iconId = icon.iconId;
    SmartPtr<CProcess> chain(new CHideIconProcess(iconId, true));
    // The flash takes the marker's own colour: 36 green, 37 red, 38 yellow.
    const int32_t colour = icon.iconType == 36 ? 0 : icon.iconType == 37 ? 1 : 2;
    if (ops && ops->eventAnimation) {
        SmartPtr<CProcess> flash = ops->eventAnimation(icon.position, colour);
        if (flash) chain->AppendNext(flash);
    }
    chain->AppendNext(SmartPtr<CProcess>(new CHideIconProcess(iconId, false)));
    processes->Attach(chain);
    return true;
}
