// The saved-game structures of the exports: a saved-game record into its extended forms (with
// the game, its players and the files it owns), and the caller's file structures into records.
#pragma once

#include <cstdint>
#include <vector>

#include "client/api/Norvask.h"

class FileDataRecord;
class SavedGameDataRecord;

// Fills out from the record: out is cleared over its Size (0: the whole structure) and keeps
// that Size; texts, the game structure and the player and file arrays become new library
// blocks (a block that cannot be allocated stays null while its count stays set). Every file's
// Data is null; its DataSize is the size the service reported. Nothing for a null out.
void ConvertSavedGameRecord(const SavedGameDataRecord& record, _QPL_SavedGameDataExA* out);
void ConvertSavedGameRecord(const SavedGameDataRecord& record, _QPL_SavedGameDataExW* out);

// One file record from the caller's structure: ids when not 0, Data copied (DataSize bytes)
// when it is not null and DataSize is not 0, both flags always, texts when not empty, the
// description cut to FileDataRecord::kMaxDescChars characters. Size is not consulted.
FileDataRecord FileRecordFromStructure(const _QPL_FileDataExA& file);
FileDataRecord FileRecordFromStructure(const _QPL_FileDataExW& file);
