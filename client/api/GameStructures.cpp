// The game structures' conversions and releases, over the structure descriptions.
#include "client/api/GameStructures.h"

#include "client/core/ExportConventions.h"
#include "client/core/StructRelease.h"
#include "client/core/StructureInput.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/ExportedFields.h"

#include <cstring>

namespace {

// The wide extended structure is the common middle form: records and the other layouts are
// converted into it or out of it, guided by a StructDesc for each layout, so no pair of layouts
// needs code of its own. Where the middle form is a local temporary, its contents are released
// once the target has been written. Player updates take the same path and end in ApplyEntry, which
// changes the game and, if the name fits, the user's character. The small parameter structures are
// read field by field instead, and the release functions pass their layout to shared helpers.
template <class Plain>
int32_t RecordToPlain(const CQPL_GameData& record, const StructDesc& to, Plain* out)
{
    if (!out)
        return 0;
    _QPL_GameDataExW temp{};
    temp.Size = sizeof temp;
    record.ConvertGameRecordToExW(&temp);
    OutputFromExW(kGameDataExW, &temp, to, out);
    ReleaseInputCopy(kGameDataExW, &temp);
    return 1;
}

template <class In>
int32_t ToRecord(const In* in, const StructDesc& from, CQPL_GameData& record)
{
    if (!in)
        return 0;
    // Zeroed so that its pointers start as null and the release below never meets an uninitialised
    // one.
    _QPL_GameDataExW temp{};
    MakeInputCopy(from, in, kGameDataExW, &temp);
    record.ConvertGameDataExWToRecord(&temp);
    // Must follow the conversion, which still reads the temporary's texts.
    ReleaseInputCopy(kGameDataExW, &temp);
    return 1;
}

template <class In>
int32_t ToExW(const In* in, const StructDesc& from, _QPL_GameDataExW* out)
{
    if (!in || !out)
        return 0;
    // Fills the caller's structure directly, with no temporary, so nothing is released here and
    // the contents of out remain the caller's to release.
    FillExWFromCaller(from, in, kGameDataExW, out);
    return 1;
}

// True for two names equal when ASCII letters are compared without case.
bool SameNameIgnoringAsciiCase(const std::u16string& a, const char16_t* b)
{
    if (!b)
        return false;
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = a[i], y = b[i];
        // Adding 32 turns 'A' (65) into 'a' (97). Letters outside A to Z are compared as they are,
        // so names that differ in the case of an accented letter count as different.
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    // Both names must end together. "Ann" against "Anna" leaves the loop at 3 with a letter still
    // to come in b, so they differ.
    return i == a.size() && b[i] == 0;
}

void ApplyEntry(const _QPL_Player_UpdateDataExW& entry, CQPL_GameData& game, CQPL_PlayerData* character)
{
    // The size test stands first because a structure that ends before PlayerName has no such
    // pointer to read. An entry without a name matches nobody and is dropped.
    if (!BX_FIELD_FITS(_QPL_Player_UpdateDataExW, PlayerName, exported::Limit(&entry)) || !entry.PlayerName ||
        !*entry.PlayerName)
        return;
    game.ApplyPlayerUpdateByName(&entry);
    // The character follows only when the entry names it, so an array with entries for several
    // players changes the user's character just through the user's own entry.
    if (character && !character->PlayerName.empty() && SameNameIgnoringAsciiCase(character->PlayerName, entry.PlayerName))
        character->SetFromPlayerUpdateDataExW(&entry);
}

template <class In>
void ApplyConverted(const In* in, const StructDesc& from, CQPL_GameData& game, CQPL_PlayerData* character)
{
    if (!in)
        return;
    _QPL_Player_UpdateDataExW temp{};
    MakeInputCopy(from, in, kPlayer_UpdateDataExW, &temp);
    ApplyEntry(temp, game, character);
    // Comes after ApplyEntry, which reads the name and the other texts out of the temporary.
    ReleaseInputCopy(kPlayer_UpdateDataExW, &temp);
}

// Writes only the fields that fit the size the structure reports, so the caller must set Size
// before calling.
template <class Out>
void FillServer(const std::u16string& address, uint32_t port, Out* out)
{
    if (!out)
        return;
    const size_t limit = exported::Limit(out);
    if (BX_FIELD_FITS(Out, Address, limit)) {
        // The width of the characters Address points to picks the allocation. It has to be if
        // constexpr: in an ordinary if both branches would be compiled, and one of them would
        // assign the wrong pointer type.
        if constexpr (sizeof(*out->Address) == sizeof(char16_t))
            out->Address = NewTextW(address);
        else
            out->Address = NewTextA(address);
    }
    if (BX_FIELD_FITS(Out, Port, limit))
        out->Port = port;
}

// Null gives false and leaves out untouched. The password is turned into a string of its own, so
// it no longer depends on the caller's buffer.
template <class In>
bool ReadJoin(const In* in, JoinGameParams& out)
{
    if (!in)
        return false;
    out.GameID = in->GameID;
    out.Password = TextArg(in->Password);
    out.EntityID = in->EntityID;
    out.TeamID = in->TeamID;
    out.ChampionID = in->ChampionID;
    return true;
}

template <class In>
bool ReadQuickStart(const In* in, QuickStartOptions& out)
{
    if (!in)
        return false;
    const size_t limit = exported::Limit(in);
    // Reset first, so that fields beyond the structure's end come out as defaults rather than
    // left-over values. A structure that ends after TeamID yields the entity and team, with match
    // type and champion at their defaults.
    out = QuickStartOptions();
    if (BX_FIELD_FITS(In, EntityID, limit)) out.EntityID = in->EntityID;
    if (BX_FIELD_FITS(In, TeamID, limit)) out.TeamID = in->TeamID;
    if (BX_FIELD_FITS(In, MatchTypeID, limit)) out.MatchTypeID = in->MatchTypeID;
    if (BX_FIELD_FITS(In, ChampionID, limit)) out.ChampionID = in->ChampionID;
    return true;
}

} // namespace

int32_t ConvertGameRecordToA(const CQPL_GameData& record, _QPL_GameDataA* out) { return RecordToPlain(record, kGameDataA, out); }
int32_t ConvertGameRecordToW(const CQPL_GameData& record, _QPL_GameDataW* out) { return RecordToPlain(record, kGameDataW, out); }

// The input is already in the middle form, so one output step is enough and there is no temporary
// to release.
int32_t ConvertGameDataExWToA(const _QPL_GameDataExW* in, _QPL_GameDataA* out)
{
    if (!in || !out)
        return 0;
    OutputFromExW(kGameDataExW, in, kGameDataA, out);
    return 1;
}

int32_t ConvertGameDataExWToW(const _QPL_GameDataExW* in, _QPL_GameDataW* out)
{
    if (!in || !out)
        return 0;
    OutputFromExW(kGameDataExW, in, kGameDataW, out);
    return 1;
}

int32_t ConvertGameDataAToExW(const _QPL_GameDataA* in, _QPL_GameDataExW* out) { return ToExW(in, kGameDataA, out); }
int32_t ConvertGameDataWToExW(const _QPL_GameDataW* in, _QPL_GameDataExW* out) { return ToExW(in, kGameDataW, out); }
int32_t ConvertGameDataExAToExW(const _QPL_GameDataExA* in, _QPL_GameDataExW* out) { return ToExW(in, kGameDataExA, out); }

int32_t ConvertGameDataAToRecord(const _QPL_GameDataA* in, CQPL_GameData& record) { return ToRecord(in, kGameDataA, record); }
int32_t ConvertGameDataWToRecord(const _QPL_GameDataW* in, CQPL_GameData& record) { return ToRecord(in, kGameDataW, record); }
int32_t ConvertGameDataExAToRecord(const _QPL_GameDataExA* in, CQPL_GameData& record) { return ToRecord(in, kGameDataExA, record); }

// ByFlag hands the caller's freeIt on to the shared release code; the other three content releases
// differ only in layout.
int32_t ReleaseGameDataContents(_QPL_GameDataA* data, uint32_t freeIt)
{
    return ReleaseStructure(kGameDataA, data, ReleaseMode::ByFlag, freeIt, "ReleaseGameDataContents");
}
int32_t ReleaseGameDataContents(_QPL_GameDataW* data, uint32_t freeIt)
{
    return ReleaseStructure(kGameDataW, data, ReleaseMode::ByFlag, freeIt, "ReleaseGameDataContents");
}
int32_t ReleaseGameDataExContents(_QPL_GameDataExA* data, uint32_t freeIt)
{
    return ReleaseStructure(kGameDataExA, data, ReleaseMode::ByFlag, freeIt, "ReleaseGameDataExContents");
}
int32_t ReleaseGameDataExContents(_QPL_GameDataExW* data, uint32_t freeIt)
{
    return ReleaseStructure(kGameDataExW, data, ReleaseMode::ByFlag, freeIt, "ReleaseGameDataExContents");
}
// The plain arrays offer no choice: they are released with mode Always and a fixed 1, whereas the
// Ex arrays below pass on the caller's freeArray.
int32_t ReleaseGameDataArray(_QPL_GameDataA* array, uint32_t count)
{
    return ReleaseArray(kGameDataA, array, count, ReleaseMode::Always, 1, "ReleaseGameDataArray");
}
int32_t ReleaseGameDataArray(_QPL_GameDataW* array, uint32_t count)
{
    return ReleaseArray(kGameDataW, array, count, ReleaseMode::Always, 1, "ReleaseGameDataArray");
}
int32_t ReleaseGameDataExArray(_QPL_GameDataExA* array, uint32_t count, uint32_t freeArray)
{
    return ReleaseArray(kGameDataExA, array, count, ReleaseMode::ByFlag, freeArray, "ReleaseGameDataExArray");
}
int32_t ReleaseGameDataExArray(_QPL_GameDataExW* array, uint32_t count, uint32_t freeArray)
{
    return ReleaseArray(kGameDataExW, array, count, ReleaseMode::ByFlag, freeArray, "ReleaseGameDataExArray");
}

void FillServerData(const std::u16string& address, uint32_t port, _QPL_Server_DataExA* out) { FillServer(address, port, out); }
void FillServerData(const std::u16string& address, uint32_t port, _QPL_Server_DataExW* out) { FillServer(address, port, out); }

bool ReadJoinGameParams(const _QPL_JoinGameParamsExA* in, JoinGameParams& out) { return ReadJoin(in, out); }
bool ReadJoinGameParams(const _QPL_JoinGameParamsExW* in, JoinGameParams& out) { return ReadJoin(in, out); }
bool ReadQuickStartOptions(const _QPL_QuickStartOptionsExA* in, QuickStartOptions& out) { return ReadQuickStart(in, out); }
bool ReadQuickStartOptions(const _QPL_QuickStartOptionsExW* in, QuickStartOptions& out) { return ReadQuickStart(in, out); }

void ApplyPlayerUpdateDataA(const _QPL_Player_UpdateDataA* entry, CQPL_GameData& game, CQPL_PlayerData* character)
{
    ApplyConverted(entry, kPlayer_UpdateDataA, game, character);
}
void ApplyPlayerUpdateDataW(const _QPL_Player_UpdateDataW* entry, CQPL_GameData& game, CQPL_PlayerData* character)
{
    ApplyConverted(entry, kPlayer_UpdateDataW, game, character);
}
void ApplyPlayerUpdateDataExA(const _QPL_Player_UpdateDataExA* entry, CQPL_GameData& game, CQPL_PlayerData* character)
{
    ApplyConverted(entry, kPlayer_UpdateDataExA, game, character);
}
// This form is what ApplyEntry takes, so the caller's entry is read in place, with no copy made
// and none to release.
void ApplyPlayerUpdateDataExW(const _QPL_Player_UpdateDataExW* entry, CQPL_GameData& game, CQPL_PlayerData* character)
{
    if (entry)
        ApplyEntry(*entry, game, character);
}
