// Switches and records of the action-mode stand-ins (ActionModeWindowStandIns.cpp, and
// ActionModeStandIns.cpp of the action-mode test alone): which action windows exist and were
// closed, and the map icons with the selected one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/shell/GameMessages.h"

namespace actionmodestandins {
extern bool g_windowsExist;
extern std::vector<std::string> g_closed;       // class names, in closing order
extern bool g_iconManagerExists;
extern int32_t g_selectedIcon;
extern std::map<int32_t, GameMessageIcon> g_icons;
void Reset();
}  // namespace actionmodestandins
