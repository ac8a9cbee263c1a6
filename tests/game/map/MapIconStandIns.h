// Stand-ins of the map icon programs: the shell's icon-only switch and the main screen the map
// display's keys reach.
#pragma once

#include <cstdint>

// What CBXShell::GetMapIconOnlyMode answers (0 at start).
extern int32_t g_mapIconOnly;
