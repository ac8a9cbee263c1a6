// The program's string tables (the shell factory's) stand in here.
#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"

namespace {
StringTableManager* g_tables = nullptr;
}

StringTableManager* GetStringTables() { return g_tables; }
void SetStringTables(StringTableManager* manager) { g_tables = manager; }
