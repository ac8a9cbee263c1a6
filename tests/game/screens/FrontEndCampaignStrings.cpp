// Beside the campaign's stand-ins, which answer the string tables from their own pointer.
#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"

extern StringTableManager* g_aiStringTables;
void SetStringTables(StringTableManager* manager) { g_aiStringTables = manager; }
