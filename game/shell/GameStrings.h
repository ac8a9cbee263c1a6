// The game's string tables: the one instance the shell loads at start-up.
#pragma once

class StringTableManager;

// Null before the shell loaded its tables.
StringTableManager* GetStringTables();
// Makes the given manager the game's tables (the shell owns it; null forgets it).
void SetStringTables(StringTableManager* manager);
