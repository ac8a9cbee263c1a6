// CPrintShopWndUpdateControlsProcess.
#include "game/screens/CPrintShopWndUpdateControlsProcess.h"

#include "game/screens/CPrintShopWnd.h"

// Refills the print shop once, if one exists, on its first live update, then ends itself.
void CPrintShopWndUpdateControlsProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    if (CPrintShopWnd* shop = FindPrintShopWnd()) shop->UpdateControls();
    Kill();
}
