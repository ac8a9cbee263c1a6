// The map's icon drawing as the move process asks for it, answered "nothing drawn" until the
// map display builds its icons (which then defines these with its own).
#include "game/shell/MapIconTarget.h"

void RefreshMapIcons() {}
bool FindMapIconModelFrame(int32_t, const char*, float*) { return false; }
