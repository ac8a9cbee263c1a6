// The string tables of the programs that use the flow's clock stand-ins (null: none).
#pragma once

class StringTableManager;
extern StringTableManager* g_flowStringTables;
