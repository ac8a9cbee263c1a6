// Stand-ins of the computer opponent's test programs, which link the real opponent: the
// string tables (the map has no icon manager here).
#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"

StringTableManager* g_aiStringTables = nullptr;
StringTableManager* GetStringTables() { return g_aiStringTables; }

