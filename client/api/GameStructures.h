// The game structures of the lobby exports and their conversions: the game record into every
// form and back, the small parameter structures (server, join, quick start), per-player update
// entries, and the release of game structures. Null sources or targets do nothing (result 0).
#pragma once

#include <cstdint>
#include <string>

#include "client/api/Norvask.h"

class CQPL_GameData;
class CQPL_PlayerData;

// The record into a plain structure (every text a new block, "" for an empty one): 1, or 0 for
// a null target.
int32_t ConvertGameRecordToA(const CQPL_GameData& record, _QPL_GameDataA* out);
int32_t ConvertGameRecordToW(const CQPL_GameData& record, _QPL_GameDataW* out);
// The 27 common fields of an ExW structure into a plain one (zero-filled first).
int32_t ConvertGameDataExWToA(const _QPL_GameDataExW* in, _QPL_GameDataA* out);
int32_t ConvertGameDataExWToW(const _QPL_GameDataExW* in, _QPL_GameDataW* out);
// A caller's structure into an ExW one: out is zero-filled over its Size (0: the whole
// structure) and keeps that Size; texts become new blocks, a null text stays null; an ExA
// source's extra fields only as far as both Sizes reach. Release out with
// ReleaseGameDataExContents.
int32_t ConvertGameDataAToExW(const _QPL_GameDataA* in, _QPL_GameDataExW* out);
int32_t ConvertGameDataWToExW(const _QPL_GameDataW* in, _QPL_GameDataExW* out);
int32_t ConvertGameDataExAToExW(const _QPL_GameDataExA* in, _QPL_GameDataExW* out);
// A caller's structure into the record (CQPL_GameData::ConvertGameDataExWToRecord's rules); an
// ExA structure whose Size ends before a field leaves the record's value of it. 0 for null.
int32_t ConvertGameDataAToRecord(const _QPL_GameDataA* in, CQPL_GameData& record);
int32_t ConvertGameDataWToRecord(const _QPL_GameDataW* in, CQPL_GameData& record);
int32_t ConvertGameDataExAToRecord(const _QPL_GameDataExA* in, CQPL_GameData& record);

// Texts released and nulled; then freeIt frees the structure (a library block), else it is
// zero-filled (an extended one over its Size, which is kept; 0 becomes the full size).
// ServerAddress only when the Size covers it. 0 for null or a block given back already.
int32_t ReleaseGameDataContents(_QPL_GameDataA* data, uint32_t freeIt);
int32_t ReleaseGameDataContents(_QPL_GameDataW* data, uint32_t freeIt);
int32_t ReleaseGameDataExContents(_QPL_GameDataExA* data, uint32_t freeIt);
int32_t ReleaseGameDataExContents(_QPL_GameDataExW* data, uint32_t freeIt);
// Every element's contents, then the array (plain forms always, extended ones when freeArray).
int32_t ReleaseGameDataArray(_QPL_GameDataA* array, uint32_t count);
int32_t ReleaseGameDataArray(_QPL_GameDataW* array, uint32_t count);
int32_t ReleaseGameDataExArray(_QPL_GameDataExA* array, uint32_t count, uint32_t freeArray);
int32_t ReleaseGameDataExArray(_QPL_GameDataExW* array, uint32_t count, uint32_t freeArray);

// One entry of a server list: Address as a new block, Port; as far as out's Size reaches.
void FillServerData(const std::u16string& address, uint32_t port, _QPL_Server_DataExA* out);
void FillServerData(const std::u16string& address, uint32_t port, _QPL_Server_DataExW* out);

// Join parameters as the library uses them (the structure's Size is not consulted).
struct JoinGameParams {
    uint32_t GameID = 0;
    std::u16string Password;   // null: empty
    uint32_t EntityID = 0;
    uint32_t TeamID = 0;
    uint32_t ChampionID = 0;
};
bool ReadJoinGameParams(const _QPL_JoinGameParamsExA* in, JoinGameParams& out);
bool ReadJoinGameParams(const _QPL_JoinGameParamsExW* in, JoinGameParams& out);

// Quick-start options; ChampionID only when the Size reaches it (else 0).
struct QuickStartOptions {
    uint32_t EntityID = 0;
    uint32_t TeamID = 0;
    uint32_t MatchTypeID = 0;
    uint32_t ChampionID = 0;
};
bool ReadQuickStartOptions(const _QPL_QuickStartOptionsExA* in, QuickStartOptions& out);
bool ReadQuickStartOptions(const _QPL_QuickStartOptionsExW* in, QuickStartOptions& out);

// One per-player update entry: the game's player whose name equals PlayerName exactly takes
// it, and the character (when given) when its name equals PlayerName ignoring ASCII case. An
// ExA entry's AllyID and ChampionID only as far as its Size reaches. Nothing for null.
void ApplyPlayerUpdateDataA(const _QPL_Player_UpdateDataA* entry, CQPL_GameData& game, CQPL_PlayerData* character);
void ApplyPlayerUpdateDataW(const _QPL_Player_UpdateDataW* entry, CQPL_GameData& game, CQPL_PlayerData* character);
void ApplyPlayerUpdateDataExA(const _QPL_Player_UpdateDataExA* entry, CQPL_GameData& game, CQPL_PlayerData* character);
void ApplyPlayerUpdateDataExW(const _QPL_Player_UpdateDataExW* entry, CQPL_GameData& game, CQPL_PlayerData* character);
