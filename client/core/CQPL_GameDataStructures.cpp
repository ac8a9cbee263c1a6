// The game record and the exported game structures: a record into the ExW and ExA forms, and
// what an application may set from an ExW form into the record.
#include "client/core/CQPL_GameData.h"

#include "client/api/Norvask.h"
#include "client/core/ExportedFields.h"

namespace {

// One body serves both structure forms; makeText decides which kind of text block is created. Text
// pointers already in the structure are overwritten without being released, so the caller must
// free an earlier result before filling the same structure again.
template <class S, class MakeText>
void FillGameStructure(const QPLGameFields& r, S* out, MakeText makeText)
{
    if (!out) return;
    const size_t limit = exported::Limit(out);
// The value is evaluated only after the size test passes, so no text block is allocated for a
// field that the caller's structure cannot hold and therefore could not free.
#define BX_PUT(F, value) \
    if (BX_FIELD_FITS(S, F, limit)) out->F = (value)
#define BX_PUT_TEXT(F) BX_PUT(F, makeText(r.F))
// Negative numbers wrap in the unsigned field: -1 is written as 4294967295, and the cast in
// BX_ALWAYS turns it back into -1.
#define BX_PUT_NUMBER(F) BX_PUT(F, static_cast<uint32_t>(r.F))
    BX_PUT_TEXT(GameName);
    BX_PUT_TEXT(HostPlayerName);
    BX_PUT_TEXT(HostIP);
    BX_PUT_TEXT(Password);
    BX_PUT_TEXT(MapName);
    BX_PUT_TEXT(GameData);   // the plain form
    BX_PUT_TEXT(GameGUID);
    BX_PUT_TEXT(GameToken);
    BX_PUT_TEXT(StartTime);
    BX_PUT_TEXT(LastNotificationTime);
    BX_PUT_TEXT(Version);
    BX_PUT_NUMBER(HostPlayerID);
    BX_PUT_NUMBER(HostPort);
    BX_PUT_NUMBER(MinPlayers);
    BX_PUT_NUMBER(MaxPlayers);
    BX_PUT_NUMBER(TitleTypeID);
    BX_PUT_NUMBER(TitleMapID);
    BX_PUT_NUMBER(CurrentPlayers);
    BX_PUT_NUMBER(GameID);
    BX_PUT_NUMBER(UpdateFrequency);
    BX_PUT_NUMBER(Ranked);
    BX_PUT_NUMBER(IsPrivateGame);
    BX_PUT_NUMBER(InProgress);
    BX_PUT(MinimumGameTime, r.MinimumGameTime);
    BX_PUT_NUMBER(HostTeamID);
    BX_PUT_NUMBER(HostEntityID);
    BX_PUT_NUMBER(WinningTeamID);
    // The structure's names for Address and Port differ from the record's, so these two are
    // written out instead of using the name-based macros.
    BX_PUT(ServerAddress, makeText(r.Address));
    BX_PUT(ServerPort, static_cast<uint32_t>(r.Port));
    BX_PUT_NUMBER(ReadyToJoin);
    BX_PUT_NUMBER(GameStateID);
#undef BX_PUT_NUMBER
#undef BX_PUT_TEXT
#undef BX_PUT
}

void SetIfGiven(std::u16string& field, const char16_t* text)
{
    // Null and empty both mean "not given", so an application cannot clear a text through this
    // helper.
    if (text && *text) field = text;
}

void SetIfNotZero(int32_t& field, uint32_t value)
{
    if (value != 0) field = static_cast<int32_t>(value);
}

} // namespace

void CQPL_GameData::ConvertGameRecordToExW(_QPL_GameDataExW* out) const
{
    FillGameStructure(*this, out, [](const std::u16string& text) { return exported::NewTextW(text); });
}

void CQPL_GameData::ConvertGameRecordToExA(_QPL_GameDataExA* out) const
{
    FillGameStructure(*this, out, [](const std::u16string& text) { return exported::NewTextA(text); });
}

void CQPL_GameData::ConvertGameDataExWToRecord(const _QPL_GameDataExW* data)
{
    if (!data) return;
    using S = _QPL_GameDataExW;
    const size_t limit = exported::Limit(data);
#define BX_FITS(F) BX_FIELD_FITS(S, F, limit)
#define BX_TEXT(F) \
    if (BX_FITS(F)) SetIfGiven(F, data->F)
#define BX_NOT_ZERO(F) \
    if (BX_FITS(F)) SetIfNotZero(F, data->F)
#define BX_ALWAYS(F) \
    if (BX_FITS(F)) F = static_cast<int32_t>(data->F)
    BX_TEXT(GameName);
    BX_TEXT(HostPlayerName);
    BX_TEXT(HostIP);
    BX_TEXT(MapName);
    BX_TEXT(GameGUID);
    BX_TEXT(StartTime);
    BX_TEXT(LastNotificationTime);
    // GameToken and Version belong to the service: an application cannot change them here.
    if (BX_FITS(GameData)) SetEscapedTextProperty(data->GameData);

    // A private game needs a password; a public one holds none.
    if (BX_FITS(IsPrivateGame)) {
        // Password is changed only inside this block. A structure too short for IsPrivateGame
        // therefore leaves both the privacy flag and the stored password as they were.
        IsPrivateGame = static_cast<int32_t>(data->IsPrivateGame);
        const char16_t* given = BX_FITS(Password) ? data->Password : nullptr;
        if (!IsPrivateGame) {
            Password.clear();
        } else if (given && *given) {
            Password = given;
        } else if (Password.empty()) {
            // Neither side has a password. With a stored "abc" and an empty given text this branch
            // is not reached, and the game stays private with "abc".
            IsPrivateGame = 0;
        }
        // Private, none given, one stored: the stored password stays and the game stays private.
    }

    BX_NOT_ZERO(HostPlayerID);
    BX_NOT_ZERO(HostTeamID);
    BX_NOT_ZERO(HostEntityID);
    BX_NOT_ZERO(HostPort);
    BX_NOT_ZERO(MinPlayers);
    BX_NOT_ZERO(MaxPlayers);
    BX_NOT_ZERO(TitleTypeID);
    BX_NOT_ZERO(TitleMapID);
    // The number is taken as given, without comparing it with the player list. The next AddPlayer
    // or successful removal replaces it with the list's length.
    BX_NOT_ZERO(CurrentPlayers);
    BX_NOT_ZERO(GameID);
    BX_NOT_ZERO(WinningTeamID);
    // The setter is used instead of a plain assignment so that the polling interval follows: 30
    // seconds gives 30000 ms.
    if (BX_FITS(UpdateFrequency) && data->UpdateFrequency != 0)
        SetUpdateFrequency(static_cast<int32_t>(data->UpdateFrequency));
    // Zero is a real value for these fields, so a zeroed structure of full size turns Ranked and
    // InProgress off.
    BX_ALWAYS(Ranked);
    BX_ALWAYS(InProgress);
    if (BX_FITS(MinimumGameTime)) MinimumGameTime = data->MinimumGameTime;
    if (BX_FITS(ServerAddress)) SetIfGiven(Address, data->ServerAddress);
    if (BX_FITS(ServerPort)) SetIfNotZero(Port, data->ServerPort);
    BX_ALWAYS(ReadyToJoin);
    BX_ALWAYS(GameStateID);
#undef BX_ALWAYS
#undef BX_NOT_ZERO
#undef BX_TEXT
#undef BX_FITS
}
