// The game's string tables, as the shell loaded them at start-up.
#include "game/shell/GameStrings.h"

namespace {

StringTableManager* g_stringTables = nullptr;

} // namespace

StringTableManager* GetStringTables() { return g_stringTables; }
void SetStringTables(StringTableManager* manager) { g_stringTables = manager; }
