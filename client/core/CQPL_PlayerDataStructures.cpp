// The player record and the exported player structures: filling a record from the player,
// update and result structures, and a record (or a connection entry) into them.
#include "client/core/CQPL_PlayerData.h"

#include "client/api/Norvask.h"
#include "client/core/ExportedFields.h"

namespace {

// Cast to a signed 32-bit value this is -1, the record's own unset VictoryCondition. The separate
// marker leaves 0 usable as a real condition, which SetIfNotZero would ignore.
constexpr uint32_t kVictoryUnset = 0xFFFFFFFFu;

// Null becomes empty text and is then assigned, so a field filled through this can be erased by
// the caller, unlike one filled through SetIfGiven.
std::u16string GivenText(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// Null and empty text both keep the old value, so a field set this way cannot be cleared from a
// structure.
void SetIfGiven(std::u16string& field, const char16_t* text)
{
    if (text && *text) field = text;
}

// Here 0 stands for "not given": a TeamID of 3 stays 3 when the structure holds 0. The cast keeps
// the bits, so 0xFFFFFFFF is stored as -1.
void SetIfNotZero(int32_t& field, uint32_t value)
{
    if (value != 0) field = static_cast<int32_t>(value);
}

// The record into either extended form; makeText gives the form's text blocks.
template <class S, class MakeText>
void FillPlayerStructure(const CQPL_PlayerData& r, S* out, MakeText makeText)
{
    if (!out) return;
    // The limit comes from the structure's Size, so the caller sets Size before the call. Fields
    // beyond it are left untouched, not zeroed.
    const size_t limit = exported::Limit(out);
// The value is an expression inside the if, so makeText runs only for a field that fits.
// Evaluating it earlier would allocate a block that no field of the structure points to and nobody
// could release.
#define BX_PUT(F, value) \
    if (BX_FIELD_FITS(S, F, limit)) out->F = (value)
// One name serves the structure, the record and the size check, so the field must be spelled alike
// in all of them. The cast keeps the bits: a VictoryCondition of -1 goes out as 0xFFFFFFFF, which
// SetFromPlayerDataExW reads as unset.
#define BX_PUT_NUMBER(F) BX_PUT(F, static_cast<uint32_t>(r.F))
    // Text pointers are overwritten without a look at what they held, so blocks from an earlier
    // call must be released before the same structure is filled again.
    BX_PUT(PlayerName, makeText(r.PlayerName));
    BX_PUT(IP, makeText(r.IP));
    BX_PUT(VictoryConditionName, makeText(r.VictoryConditionName));
    BX_PUT_NUMBER(TitleID);
    BX_PUT_NUMBER(PlayerID);
    BX_PUT_NUMBER(GameID);
    BX_PUT_NUMBER(TeamID);
    BX_PUT_NUMBER(ClanID);
    BX_PUT_NUMBER(VictoryCondition);
    BX_PUT_NUMBER(Score);
    BX_PUT_NUMBER(Default);
    BX_PUT_NUMBER(IsConnected);
    BX_PUT(PlayerData, makeText(r.PlayerData));
    BX_PUT_NUMBER(Port);
    BX_PUT_NUMBER(TournamentPlayerID);
    BX_PUT_NUMBER(TournamentID);
    BX_PUT_NUMBER(EntityID);
    BX_PUT_NUMBER(EarnedFavorPoints);
    BX_PUT_NUMBER(SpentFavorPoints);
    BX_PUT_NUMBER(CurrentFavorPoints);
    BX_PUT_NUMBER(CompletedGames);
    BX_PUT_NUMBER(GamesWon);
    BX_PUT_NUMBER(GamesLost);
    BX_PUT_NUMBER(Rank);
    BX_PUT_NUMBER(MMGroup);
    // The array and its count travel together: a structure that holds only one of them gets neither.
    if (BX_FIELD_FITS(S, SpecialtyItemIDs, limit) && BX_FIELD_FITS(S, NumSpecialtyItems, limit)) {
        out->SpecialtyItemIDs = exported::NewWordArray(r.GetSpecialtyItemIDs());
        // The count follows the pointer, not the record: whenever the array is null the count is
        // 0, so a caller looping up to the count does not touch a null array.
        out->NumSpecialtyItems = out->SpecialtyItemIDs ? r.GetNumSpecialtyItems() : 0;
    }
    BX_PUT_NUMBER(TeamScore);
    BX_PUT_NUMBER(FavorPointsEarnedInGame);
    BX_PUT_NUMBER(EntityGoalPointsEarnedInGame);
    BX_PUT_NUMBER(MMStatus);
    BX_PUT_NUMBER(AIPlayer);
    BX_PUT(GameVersion, makeText(r.GameVersion));
    BX_PUT_NUMBER(CurrentWinningStreak);
    BX_PUT_NUMBER(CurrentLosingStreak);
    BX_PUT_NUMBER(CurrentDropoutStreak);
    BX_PUT_NUMBER(LargestWinningStreak);
    BX_PUT_NUMBER(LargestLosingStreak);
    BX_PUT_NUMBER(LargestDropoutStreak);
    BX_PUT_NUMBER(TotalWins);
    BX_PUT_NUMBER(TotalLosses);
    BX_PUT_NUMBER(TotalDropouts);
    BX_PUT_NUMBER(TotalPlaytime);
    BX_PUT_NUMBER(AllyID);
    BX_PUT_NUMBER(VictoryStatusID);
    BX_PUT_NUMBER(ChampionID);
    BX_PUT_NUMBER(MMGroupRank);
#undef BX_PUT_NUMBER
#undef BX_PUT
}

} // namespace

// Works on top of the present values without a reset, so a structure with a small Size updates the
// fields it reaches and the others keep what they had. Each field follows one of three rules:
// always taken, taken when not 0, or taken when text is given.
void CQPL_PlayerData::SetFromPlayerDataExW(const _QPL_PlayerDataExW* data)
{
    if (!data) return;
    using S = _QPL_PlayerDataExW;
    const size_t limit = exported::Limit(data);
#define BX_FITS(F) BX_FIELD_FITS(S, F, limit)
// For values where 0 is meaningful: a Score of 0 in the structure replaces a Score of 50 in the
// record.
#define BX_ALWAYS(F) \
    if (BX_FITS(F)) F = static_cast<int32_t>(data->F)
// For ids, where 0 says nothing was given. Moving an id to BX_ALWAYS would let a caller that left
// it at 0 wipe the known id.
#define BX_NOT_ZERO(F) \
    if (BX_FITS(F)) SetIfNotZero(F, data->F)
    if (BX_FITS(PlayerName)) SetIfGiven(PlayerName, data->PlayerName);
    if (BX_FITS(IP)) SetIfGiven(IP, data->IP);
    // Unlike the name and address above, this text is replaced even by null or empty, so the
    // caller can clear it.
    if (BX_FITS(VictoryConditionName)) VictoryConditionName = GivenText(data->VictoryConditionName);
    BX_NOT_ZERO(TitleID);
    BX_NOT_ZERO(PlayerID);
    BX_NOT_ZERO(GameID);
    BX_NOT_ZERO(TeamID);
    BX_NOT_ZERO(ClanID);
    // The marker is compared before the cast; a structure carrying it keeps the record's
    // condition, even one that was set earlier.
    if (BX_FITS(VictoryCondition) && data->VictoryCondition != kVictoryUnset)
        VictoryCondition = static_cast<int32_t>(data->VictoryCondition);
    BX_ALWAYS(Score);
    BX_ALWAYS(Default);
    BX_ALWAYS(IsConnected);
    if (BX_FITS(PlayerData)) SetPlayerDataText(data->PlayerData);
    BX_ALWAYS(Port);
    BX_NOT_ZERO(TournamentPlayerID);
    BX_NOT_ZERO(TournamentID);
    BX_NOT_ZERO(EntityID);
    BX_ALWAYS(EarnedFavorPoints);
    BX_ALWAYS(SpentFavorPoints);
    BX_ALWAYS(CurrentFavorPoints);
    BX_ALWAYS(CompletedGames);
    BX_ALWAYS(GamesWon);
    BX_ALWAYS(GamesLost);
    BX_ALWAYS(Rank);
    BX_ALWAYS(MMGroup);
    // The count says how far the array may be read, so both fields must lie within the structure.
    // A null array or a count of 0 keeps the present ids.
    if (BX_FITS(SpecialtyItemIDs) && BX_FITS(NumSpecialtyItems))
        SetSpecialtyItemIDs(reinterpret_cast<const int32_t*>(data->SpecialtyItemIDs), data->NumSpecialtyItems);
    BX_ALWAYS(TeamScore);
    BX_ALWAYS(FavorPointsEarnedInGame);
    BX_ALWAYS(EntityGoalPointsEarnedInGame);
    BX_ALWAYS(MMStatus);
    BX_ALWAYS(AIPlayer);
    if (BX_FITS(GameVersion)) SetIfGiven(GameVersion, data->GameVersion);
    BX_ALWAYS(CurrentWinningStreak);
    BX_ALWAYS(CurrentLosingStreak);
    BX_ALWAYS(CurrentDropoutStreak);
    BX_ALWAYS(LargestWinningStreak);
    BX_ALWAYS(LargestLosingStreak);
    BX_ALWAYS(LargestDropoutStreak);
    BX_ALWAYS(TotalWins);
    BX_ALWAYS(TotalLosses);
    BX_ALWAYS(TotalDropouts);
    BX_ALWAYS(TotalPlaytime);
    BX_NOT_ZERO(AllyID);
    BX_NOT_ZERO(VictoryStatusID);
    BX_NOT_ZERO(ChampionID);
    BX_ALWAYS(MMGroupRank);
#undef BX_NOT_ZERO
#undef BX_ALWAYS
#undef BX_FITS
    // Comes after the last field because the snapshot is written from the members; built earlier,
    // it would cache the old values.
    RefreshXmlSnapshot();
}

// The flags and the game text are overwritten even by 0 or null, the ids only by a nonzero value.
// An update with TeamID 0 therefore leaves the player in the old team instead of removing it.
void CQPL_PlayerData::SetFromPlayerUpdateDataExW(const _QPL_Player_UpdateDataExW* data)
{
    if (!data) return;
    using S = _QPL_Player_UpdateDataExW;
    const size_t limit = exported::Limit(data);
    if (BX_FIELD_FITS(S, IsConnected, limit)) IsConnected = static_cast<int32_t>(data->IsConnected);
    if (BX_FIELD_FITS(S, PlayerData, limit)) SetPlayerDataText(data->PlayerData);
    if (BX_FIELD_FITS(S, AIPlayer, limit)) AIPlayer = static_cast<int32_t>(data->AIPlayer);
    if (BX_FIELD_FITS(S, TeamID, limit)) SetIfNotZero(TeamID, data->TeamID);
    if (BX_FIELD_FITS(S, EntityID, limit)) SetIfNotZero(EntityID, data->EntityID);
    if (BX_FIELD_FITS(S, AllyID, limit)) SetIfNotZero(AllyID, data->AllyID);
    if (BX_FIELD_FITS(S, ChampionID, limit)) SetIfNotZero(ChampionID, data->ChampionID);
    RefreshXmlSnapshot();
}

// Shares the unset marker and the id rule with SetFromPlayerDataExW, but touches only the result's
// fields; name, addresses and the profile counters stay.
void CQPL_PlayerData::SetFromPlayerEndGameDataExW(const _QPL_Player_EndGameDataExW* data)
{
    if (!data) return;
    using S = _QPL_Player_EndGameDataExW;
    const size_t limit = exported::Limit(data);
    // A result without a condition name clears the name from an earlier result, while an unset
    // VictoryCondition below keeps the earlier number.
    if (BX_FIELD_FITS(S, VictoryConditionName, limit)) VictoryConditionName = GivenText(data->VictoryConditionName);
    if (BX_FIELD_FITS(S, VictoryCondition, limit) && data->VictoryCondition != kVictoryUnset)
        VictoryCondition = static_cast<int32_t>(data->VictoryCondition);
    if (BX_FIELD_FITS(S, Score, limit)) Score = static_cast<int32_t>(data->Score);
    if (BX_FIELD_FITS(S, TeamScore, limit)) TeamScore = static_cast<int32_t>(data->TeamScore);
    // Points are assigned, not added up: a result with 10 followed by one with 5 leaves 5.
    if (BX_FIELD_FITS(S, FavorPointsEarnedInGame, limit))
        FavorPointsEarnedInGame = static_cast<int32_t>(data->FavorPointsEarnedInGame);
    if (BX_FIELD_FITS(S, EntityGoalPointsEarnedInGame, limit))
        EntityGoalPointsEarnedInGame = static_cast<int32_t>(data->EntityGoalPointsEarnedInGame);
    if (BX_FIELD_FITS(S, AIPlayer, limit)) AIPlayer = static_cast<int32_t>(data->AIPlayer);
    if (BX_FIELD_FITS(S, PlayerData, limit)) SetPlayerDataText(data->PlayerData);
    if (BX_FIELD_FITS(S, AllyID, limit)) SetIfNotZero(AllyID, data->AllyID);
    if (BX_FIELD_FITS(S, VictoryStatusID, limit)) SetIfNotZero(VictoryStatusID, data->VictoryStatusID);
    if (BX_FIELD_FITS(S, ChampionID, limit)) SetIfNotZero(ChampionID, data->ChampionID);
    RefreshXmlSnapshot();
}

void CQPL_PlayerData::ConvertPlayerRecordsToExW(_QPL_PlayerDataExW* out) const
{
    // The function passed in is all that separates this form from the ExA one; field order, size
    // checks and number handling are shared in FillPlayerStructure.
    FillPlayerStructure(*this, out, [](const std::u16string& text) { return exported::NewTextW(text); });
}

void CQPL_PlayerData::ConvertPlayerRecordsToExA(_QPL_PlayerDataExA* out) const
{
    // A null from a text that does not convert is stored in its field and filling goes on with the
    // next one, so the caller still gets the rest of the record.
    FillPlayerStructure(*this, out, [](const std::u16string& text) { return exported::NewTextA(text); });
}
