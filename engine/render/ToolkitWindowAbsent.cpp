// Until the window toolkit exists no window can ask for a pack, so there is nobody to tell.
#include "engine/ui/MWin.h"

void MWin::SetPackLoaded(int) {}
