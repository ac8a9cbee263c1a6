// The lobby exports' shared steps for game structures: one game record written into any form of
// the game structure (extended ones with their Size set), such a structure handed out as a new
// library block and given back, and a caller's structure of any form merged into a record.
#pragma once

#include <cstdint>

#include "client/core/BlockRegistry.h"
#include "client/api/GameStructures.h"
#include "client/api/Norvask.h"
#include "client/core/CQPL_GameData.h"

namespace gamehandout {

inline void Fill(const CQPL_GameData& record, _QPL_GameDataA* out) { ConvertGameRecordToA(record, out); }
inline void Fill(const CQPL_GameData& record, _QPL_GameDataW* out) { ConvertGameRecordToW(record, out); }
inline void Fill(const CQPL_GameData& record, _QPL_GameDataExA* out)
{
    out->Size = sizeof(*out);
    record.ConvertGameRecordToExA(out);
}
inline void Fill(const CQPL_GameData& record, _QPL_GameDataExW* out)
{
    out->Size = sizeof(*out);
    record.ConvertGameRecordToExW(out);
}

// A new zero-filled library block of the form (Size set for the extended ones); null when
// memory is out.
template <class S>
S* NewGame()
{
    auto* data = static_cast<S*>(BlockRegistry::Allocate(sizeof(S)));
    if constexpr (requires { data->Size; }) {
        if (data)
            data->Size = sizeof(S);
    }
    return data;
}

// Texts and the block itself given back.
inline void Free(_QPL_GameDataA* data) { ReleaseGameDataContents(data, 1); }
inline void Free(_QPL_GameDataW* data) { ReleaseGameDataContents(data, 1); }
inline void Free(_QPL_GameDataExA* data) { ReleaseGameDataExContents(data, 1); }
inline void Free(_QPL_GameDataExW* data) { ReleaseGameDataExContents(data, 1); }

// The record as a new structure; null when memory is out.
template <class S>
S* HandOut(const CQPL_GameData& record)
{
    S* data = NewGame<S>();
    if (data)
        Fill(record, data);
    return data;
}

// The caller's set fields into the record; nothing (0) for null.
inline int32_t Merge(const _QPL_GameDataA* in, CQPL_GameData& record) { return ConvertGameDataAToRecord(in, record); }
inline int32_t Merge(const _QPL_GameDataW* in, CQPL_GameData& record) { return ConvertGameDataWToRecord(in, record); }
inline int32_t Merge(const _QPL_GameDataExA* in, CQPL_GameData& record) { return ConvertGameDataExAToRecord(in, record); }
inline int32_t Merge(const _QPL_GameDataExW* in, CQPL_GameData& record)
{
    if (!in)
        return 0;
    record.ConvertGameDataExWToRecord(in);
    return 1;
}

} // namespace gamehandout
