// The player structures' conversions: the player record into every form and back, the
// connection entries of a record into the connection-data forms, and their releases. Null
// sources or targets do nothing (result 0).
#pragma once

#include <cstdint>

#include "client/api/Norvask.h"

class CQPL_PlayerData;

// The record into a plain structure (texts new blocks, the specialty-item array duplicated,
// Reserved 0): 1, or 0 for a null target.
int32_t ConvertPlayerRecordToA(const CQPL_PlayerData& record, _QPL_PlayerDataA* out);
int32_t ConvertPlayerRecordToW(const CQPL_PlayerData& record, _QPL_PlayerDataW* out);
// An ExW structure into another form (the target zero-filled first; an ExA target keeps a Size
// that is not 0); the specialty-item array is duplicated.
int32_t ConvertPlayerDataExWToA(const _QPL_PlayerDataExW* in, _QPL_PlayerDataA* out);
int32_t ConvertPlayerDataExWToW(const _QPL_PlayerDataExW* in, _QPL_PlayerDataW* out);
int32_t ConvertPlayerDataExWToExA(const _QPL_PlayerDataExW* in, _QPL_PlayerDataExA* out);
// A caller's structure into an ExW one: out zero-filled over its Size (0: the whole structure),
// that Size kept; a null text stays null; an ExA source's extra fields only as far as both
// Sizes reach. Release out with ReleasePlayerDataExContents.
int32_t ConvertPlayerDataAToExW(const _QPL_PlayerDataA* in, _QPL_PlayerDataExW* out);
int32_t ConvertPlayerDataWToExW(const _QPL_PlayerDataW* in, _QPL_PlayerDataExW* out);
int32_t ConvertPlayerDataExAToExW(const _QPL_PlayerDataExA* in, _QPL_PlayerDataExW* out);
// A caller's structure into the record (CQPL_PlayerData::SetFromPlayerDataExW's rules); an ExA
// structure whose Size ends before a field leaves the record's value of it. 0 for null, else 1.
int32_t ConvertPlayerDataAToRecord(const _QPL_PlayerDataA* in, CQPL_PlayerData& record);
int32_t ConvertPlayerDataWToRecord(const _QPL_PlayerDataW* in, CQPL_PlayerData& record);
int32_t ConvertPlayerDataExAToRecord(const _QPL_PlayerDataExA* in, CQPL_PlayerData& record);

// The 5 texts and the specialty-item array released; freeIt frees the structure, else it is
// zero-filled (an extended one over its Size, kept; 0 becomes the full size).
int32_t ReleasePlayerDataContents(_QPL_PlayerDataA* data, uint32_t freeIt);
int32_t ReleasePlayerDataContents(_QPL_PlayerDataW* data, uint32_t freeIt);
int32_t ReleasePlayerDataExContents(_QPL_PlayerDataExA* data, uint32_t freeIt);
int32_t ReleasePlayerDataExContents(_QPL_PlayerDataExW* data, uint32_t freeIt);
int32_t ReleasePlayerDataArray(_QPL_PlayerDataA* array, uint32_t count);
int32_t ReleasePlayerDataArray(_QPL_PlayerDataW* array, uint32_t count);
int32_t ReleasePlayerDataExArray(_QPL_PlayerDataExA* array, uint32_t count, uint32_t freeArray);
int32_t ReleasePlayerDataExArray(_QPL_PlayerDataExW* array, uint32_t count, uint32_t freeArray);

// One connection entry's ExW form into another (an ExA target's Size 0 counts as its full size).
int32_t ConvertConnectionDataExWToA(const _QPL_PlayerConnectionDataExW* in, _QPL_PlayerConnectionDataA* out);
int32_t ConvertConnectionDataExWToW(const _QPL_PlayerConnectionDataExW* in, _QPL_PlayerConnectionDataW* out);
int32_t ConvertConnectionDataExWToExA(const _QPL_PlayerConnectionDataExW* in, _QPL_PlayerConnectionDataExA* out);
// The record's connection entries, in its order, as a new library array of the form (null and
// 0 when the record has none): 1, or 0 when out pointers are null or memory is out.
int32_t ConvertPlayerConnections(const CQPL_PlayerData& record, _QPL_PlayerConnectionDataA** out, uint32_t* count);
int32_t ConvertPlayerConnections(const CQPL_PlayerData& record, _QPL_PlayerConnectionDataW** out, uint32_t* count);
int32_t ConvertPlayerConnections(const CQPL_PlayerData& record, _QPL_PlayerConnectionDataExA** out, uint32_t* count);
int32_t ConvertPlayerConnections(const CQPL_PlayerData& record, _QPL_PlayerConnectionDataExW** out, uint32_t* count);
int32_t ReleaseConnectionDataExContents(_QPL_PlayerConnectionDataExA* data, uint32_t freeIt);
int32_t ReleaseConnectionDataExContents(_QPL_PlayerConnectionDataExW* data, uint32_t freeIt);
int32_t ReleaseConnectionDataExArray(_QPL_PlayerConnectionDataExA* array, uint32_t count, uint32_t freeArray);
int32_t ReleaseConnectionDataExArray(_QPL_PlayerConnectionDataExW* array, uint32_t count, uint32_t freeArray);
// Each element's IP released and the element zeroed, then the array freed.
int32_t ReleaseConnectionDataArrayA(_QPL_PlayerConnectionDataA* array, uint32_t count);
int32_t ReleaseConnectionDataArrayW(_QPL_PlayerConnectionDataW* array, uint32_t count);
