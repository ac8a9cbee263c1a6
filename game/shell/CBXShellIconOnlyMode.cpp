// The map's flat-icon display switch, read by the map, its scene and the campaign's icons.
#include "game/shell/CBXShell.h"

int32_t CBXShell::GetMapIconOnlyMode() { return m_iconOnly; }
