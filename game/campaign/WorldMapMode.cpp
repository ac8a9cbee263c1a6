// The world's map mode as the main screen shows it (kept apart so that programs without the
// screens never need them).
#include "game/campaign/classWorld.h"
#include "game/screens/CMainWnd.h"

int32_t classWorld::SetMapMode(uint32_t mode)
{
    m_mapMode = mode;
    CMainWnd* main = FindMainWnd();
    return (main && main->IsShown()) ? main->SetMapMode(mode) : 0;
}
