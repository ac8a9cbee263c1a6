// CStartPrintProcess.
#include "game/screens/CStartPrintProcess.h"

#include "game/screens/CPrintShopWnd.h"

// Prints through the print shop window if one exists, then ends the process either way.
void CStartPrintProcess::OnInitialize()
{
    if (CPrintShopWnd* shop = FindPrintShopWnd()) shop->Print();
    Kill();
}
