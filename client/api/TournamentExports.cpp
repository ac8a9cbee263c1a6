// Tournament exports: the title's tournaments, one tournament into the caller's structure, a
// tournament player and a page of the rankings, the teams and their entities, joining and
// leaving the queue. Every call reads into lists and records of its own, so calls on several
// threads share nothing but the client; only the returned copies are visible.
#include "client/api/Norvask.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "client/core/PlayerStructures.h"
#include "client/api/RecordListResult.h"
#include "client/core/StructRelease.h"
#include "client/core/TeamDataRecord.h"
#include "client/core/TournamentDataRecord.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/OverlayStatusWindows.h"

namespace {

// ---------------------------------------------------------------- one element of each form

template <class Record, class ExW, class Plain>
void FillPlain(const Record& r, Plain& out, const StructDesc& exW, const StructDesc& plain)
{
    // ExW appears in no parameter, so each caller has to name Record and ExW, while Plain is
    // deduced from out.
    recordlist::FillPlain<Record, ExW>(r, out, exW, plain);
}

void Fill(const TournamentDataRecord& r, _QPL_TournamentDataExA& out) { recordlist::FillExtended(r, out); }
void Fill(const TournamentDataRecord& r, _QPL_TournamentDataExW& out) { recordlist::FillExtended(r, out); }
// The plain forms pass both descriptors, that of the wide extended form and that of their own
// layout, so a field added to either structure has to appear in its descriptor as well.
void Fill(const TournamentDataRecord& r, _QPL_TournamentDataA& out)
{
    FillPlain<TournamentDataRecord, _QPL_TournamentDataExW>(r, out, kTournamentDataExW, kTournamentDataA);
}
void Fill(const TournamentDataRecord& r, _QPL_TournamentDataW& out)
{
    FillPlain<TournamentDataRecord, _QPL_TournamentDataExW>(r, out, kTournamentDataExW, kTournamentDataW);
}

void Fill(const TeamDataRecord& r, _QPL_TeamDataExA& out) { recordlist::FillExtended(r, out); }
void Fill(const TeamDataRecord& r, _QPL_TeamDataExW& out) { recordlist::FillExtended(r, out); }
void Fill(const TeamDataRecord& r, _QPL_TeamDataA& out)
{
    FillPlain<TeamDataRecord, _QPL_TeamDataExW>(r, out, kTeamDataExW, kTeamDataA);
}
void Fill(const TeamDataRecord& r, _QPL_TeamDataW& out)
{
    FillPlain<TeamDataRecord, _QPL_TeamDataExW>(r, out, kTeamDataExW, kTeamDataW);
}

void Fill(const EntityDataRecord& r, _QPL_Entity_DataExA& out) { recordlist::FillExtended(r, out); }
void Fill(const EntityDataRecord& r, _QPL_Entity_DataExW& out) { recordlist::FillExtended(r, out); }
void Fill(const EntityDataRecord& r, _QPL_Entity_DataA& out)
{
    FillPlain<EntityDataRecord, _QPL_Entity_DataExW>(r, out, kEntity_DataExW, kEntity_DataA);
}
void Fill(const EntityDataRecord& r, _QPL_Entity_DataW& out)
{
    FillPlain<EntityDataRecord, _QPL_Entity_DataExW>(r, out, kEntity_DataExW, kEntity_DataW);
}

void Fill(const CQPL_PlayerData& r, _QPL_PlayerDataA& out) { ConvertPlayerRecordToA(r, &out); }
void Fill(const CQPL_PlayerData& r, _QPL_PlayerDataW& out) { ConvertPlayerRecordToW(r, &out); }
// Size is set before the converter runs, so the element already describes itself as a complete
// extended structure when it is filled.
void Fill(const CQPL_PlayerData& r, _QPL_PlayerDataExA& out)
{
    out.Size = sizeof out;
    r.ConvertPlayerRecordsToExA(&out);
}
void Fill(const CQPL_PlayerData& r, _QPL_PlayerDataExW& out)
{
    out.Size = sizeof out;
    r.ConvertPlayerRecordsToExW(&out);
}

// The general template has no body on purpose: a structure type without a specialization below
// breaks the build instead of picking up a wrong layout.
template <class S>
const StructDesc& DescOf();
#define QPL_DESC_OF(S, D)                           \
    template <>                                     \
    const StructDesc& DescOf<S>() { return D; }
// Each pair must match exactly. The descriptor drives raw offset access in ReleaseLibraryTexts, so
// a wrong one would make it treat other bytes as text pointers.
QPL_DESC_OF(_QPL_TournamentDataA, kTournamentDataA)
QPL_DESC_OF(_QPL_TournamentDataW, kTournamentDataW)
QPL_DESC_OF(_QPL_TournamentDataExA, kTournamentDataExA)
QPL_DESC_OF(_QPL_TournamentDataExW, kTournamentDataExW)
QPL_DESC_OF(_QPL_TeamDataA, kTeamDataA)
QPL_DESC_OF(_QPL_TeamDataW, kTeamDataW)
QPL_DESC_OF(_QPL_TeamDataExA, kTeamDataExA)
QPL_DESC_OF(_QPL_TeamDataExW, kTeamDataExW)
QPL_DESC_OF(_QPL_Entity_DataA, kEntity_DataA)
QPL_DESC_OF(_QPL_Entity_DataW, kEntity_DataW)
QPL_DESC_OF(_QPL_Entity_DataExA, kEntity_DataExA)
QPL_DESC_OF(_QPL_Entity_DataExW, kEntity_DataExW)
QPL_DESC_OF(_QPL_PlayerDataA, kPlayerDataA)
QPL_DESC_OF(_QPL_PlayerDataW, kPlayerDataW)
QPL_DESC_OF(_QPL_PlayerDataExA, kPlayerDataExA)
QPL_DESC_OF(_QPL_PlayerDataExW, kPlayerDataExW)
#undef QPL_DESC_OF

// ---------------------------------------------------------------- lists

// fetch(client, list) is the member reading the reply into a list of this call's own.
template <class S, class Record, class Fetch>
int32_t FetchList(S** array, uint32_t* count, Fetch fetch)
{
    // Both outputs are cleared before anything can fail, so after every later failure the caller
    // finds a null array and a count of 0 rather than old values.
    if (!array || !count)
        return 0;
    *array = nullptr;
    *count = 0;
    // The client may not exist, in which case the call fails with 0 and sends no request.
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    std::vector<Record> list;
    // The client's methods report success as 0 and the exports report it as 1, so any nonzero code
    // turns into 0 here. An empty list is not rejected at this point and goes on to HandOut.
    if (fetch(*client, list) != 0)
        return 0;
    // The lambda lets overload resolution choose the Fill for this Record and S, so a new
    // structure form needs both a Fill overload and a DescOf entry.
    return recordlist::HandOut(list, DescOf<S>(), array, count, [](const Record& r, S& out) { Fill(r, out); });
}

// S is deduced from the array argument, which is how the four list exports share this body. Only
// the fetch step differs between Tournaments, Teams and Entities.
template <class S>
int32_t Tournaments(S** array, uint32_t* count, uint32_t details)
{
    // The lambda's list parameter is auto because FetchList owns the vector and fixes its type
    // through the Record argument.
    return FetchList<S, TournamentDataRecord>(array, count, [details](QPL_CLIENT& c, auto& list) {
        return c.GetTournamentList(list, static_cast<int32_t>(details));
    });
}

template <class S>
int32_t Teams(uint32_t tournamentID, S** array, uint32_t* count)
{
    return FetchList<S, TeamDataRecord>(
        array, count, [tournamentID](QPL_CLIENT& c, auto& list) { return c.GetTournamentTeamList(list, tournamentID); });
}

// Both IDs are captured by value and go to the client unchecked, so an unknown tournament or team
// shows up only through the client's result.
template <class S>
int32_t Entities(uint32_t tournamentID, uint32_t teamID, S** array, uint32_t* count)
{
    return FetchList<S, EntityDataRecord>(array, count, [tournamentID, teamID](QPL_CLIENT& c, auto& list) {
        return c.GetTournamentTeamEntitiesList(list, tournamentID, teamID);
    });
}

// Unlike the other lists, an empty page of the rankings is a failure.
template <class S>
int32_t Rankings(uint32_t tournamentID, uint32_t offset, uint32_t rows, S** array, uint32_t* count)
{
    // Same opening as FetchList, but written out because the check after the request differs.
    if (!array || !count)
        return 0;
    *array = nullptr;
    *count = 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    std::vector<CQPL_PlayerData> list;
    // The request is made first and the list tested second. An empty page therefore returns 0 with
    // the null array and zero count set above, which a caller cannot tell from a failed request.
    if (client->GetTournamentPlayerRankings(tournamentID, offset, rows, list) != 0 || list.empty())
        return 0;
    return recordlist::HandOut(list, DescOf<S>(), array, count, [](const CQPL_PlayerData& r, S& out) { Fill(r, out); });
}

// ---------------------------------------------------------------- one tournament player

template <class S>
int32_t TournamentPlayer(uint32_t tournamentID, uint32_t playerID, S** out)
{
    if (!out)
        return 0;
    // The block is obtained before the request, so running out of memory is noticed without asking
    // the service. From here on every failing path has to release it.
    auto* data = static_cast<S*>(BlockRegistry::Allocate(sizeof(S)));
    if (!data)
        return 0;
    *out = data;
    QPL_CLIENT* client = GetQPLClient();
    CQPL_PlayerData record;
    if (client) {
        // FindGamePlayer returns a reference into the client's own players, so it is copied while
        // the lock is held. The lock ends with this block and is not held during the request
        // below.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        const CQPL_PlayerData& known = client->FindGamePlayer(static_cast<int32_t>(playerID));
        // A known player seeds the record before the request. Without an identity there is nothing
        // worth copying, and the record stays as constructed.
        if (known.HasIdentity())
            record.CopyFrom(known, 1);
    }
    // Testing the client first keeps the call from going through a null pointer, and both failures
    // share one cleanup. The output is set back to null so that the caller is not left with a
    // pointer to a released block.
    if (!client || client->GetTournamentPlayer(tournamentID, playerID, record) != 0) {
        BlockRegistry::Release(data, "QPLGetTournamentPlayerData");
        *out = nullptr;
        return 0;
    }
    Fill(record, *data);
    return 1;
}

// ---------------------------------------------------------------- one tournament, the caller's structure

// The caller's structure into a fresh record: every field of an extended structure whatever its
// Size says; texts of the 8-bit forms converted first.
void ReadInto(TournamentDataRecord& record, const _QPL_TournamentDataExW& in)
{
    // A shallow copy: its text pointers are still the caller's, and only the copy's Size is
    // changed. FromStruct copies the texts into the record's own strings, so nothing here needs
    // releasing.
    _QPL_TournamentDataExW whole = in;
    whole.Size = sizeof whole;
    record.FromStruct(&whole);
}
// Brings the other three forms to the wide extended one, so that FromStruct has a single input
// type to deal with.
template <class In>
void ReadThroughExW(TournamentDataRecord& record, const In& in, const StructDesc& from)
{
    _QPL_TournamentDataExW wide{};
    InputToExW(from, &in, kTournamentDataExW, &wide);
    ReadInto(record, wide);
    // The wide structure may be released only after ReadInto, because the record takes its copies
    // of the texts from it.
    ReleaseInputCopy(kTournamentDataExW, &wide);
}
void ReadInto(TournamentDataRecord& record, const _QPL_TournamentDataW& in)
{
    ReadThroughExW(record, in, kTournamentDataW);
}
void ReadInto(TournamentDataRecord& record, const _QPL_TournamentDataA& in)
{
    ReadThroughExW(record, in, kTournamentDataA);
}
void ReadInto(TournamentDataRecord& record, const _QPL_TournamentDataExA& in)
{
    // Size is raised on a copy, as in the wide overload, so the conversion sees a complete
    // structure and the caller's own stays unchanged.
    _QPL_TournamentDataExA whole = in;
    whole.Size = sizeof whole;
    ReadThroughExW(record, whole, kTournamentDataExA);
}

// A text the structure held (within limit bytes) that is a live block of the library, from an
// earlier call, is given back before it is overwritten; the caller's own texts are left alone.
void ReleaseLibraryTexts(const StructDesc& desc, void* s, size_t limit)
{
    for (uint16_t i = 0; i < desc.fieldCount; ++i) {
        const FieldDesc& f = desc.fields[i];
        // A field counts only if its whole pointer lies within the limit. With 8-byte pointers, a
        // text at offset 40 ends at 48, so a limit of 44 skips it and a limit of 48 includes it.
        if (f.kind != FieldKind::Text || f.offset + sizeof(void*) > limit)
            continue;
        void*& text = *reinterpret_cast<void**>(static_cast<unsigned char*>(s) + f.offset);
        // The registry is asked first because the slot may hold memory the library never
        // allocated, such as a literal of the caller's, which must not be released.
        if (text && BlockRegistry::Query(text) == BlockRegistry::State::Live)
            BlockRegistry::Release(text, "QPLGetTournamentData");
        // The slot is cleared in either case. For a caller's own text only the pointer goes; the
        // memory behind it is untouched.
        text = nullptr;
    }
}

// The record written back as far as the structure's Size reaches (the release functions read
// no further, so nothing is handed out past it). The extended forms keep the caller's Size and
// TitleID; the plain forms get TitleID 0.
template <class S>
void WriteBack(const TournamentDataRecord& record, S& out, bool keepTitle)
{
    const StructDesc& desc = DescOf<S>();
    const size_t limit = desc.Limit(&out);
    S fresh{};
    // Only the extended forms have a Size member, so this compile-time test separates them from
    // the plain forms, which take the Fill route.
    if constexpr (requires { out.Size; }) {
        fresh.Size = static_cast<uint32_t>(limit);
        record.ToEx(&fresh);
        // The copy below covers Size too, so the caller's value is put into fresh first; otherwise
        // the structure would come back with a different Size.
        fresh.Size = out.Size;
    } else {
        Fill(record, fresh);
    }
    // This has to happen before the copy, which overwrites the old pointers and with them the last
    // way to release their blocks. The record already holds its own copies of those texts.
    ReleaseLibraryTexts(desc, &out, limit);
    // Saved ahead of the copy, which would replace it with the record's TitleID.
    const uint32_t titleID = out.TitleID;
    std::memcpy(static_cast<void*>(&out), &fresh, limit);
    // The field is written only if it lies wholly inside the limit, so a short structure is not
    // written past its end.
    if (offsetof(S, TitleID) + sizeof out.TitleID <= limit)
        out.TitleID = keepTitle ? titleID : 0;
}

// The structure is both input and output: its fields fill a record, the client updates that
// record, and WriteBack stores the result. Whatever the client leaves alone therefore comes back
// as the caller supplied it.
template <class S>
int32_t TournamentData(uint32_t tournamentID, S* data, bool extended)
{
    if (!data)
        return 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    // Set before ReadInto so that the record starts with the requested ID, whatever the structure
    // held. If the request fails, this is the one field the caller finds changed.
    data->TournamentID = tournamentID;
    TournamentDataRecord record;
    ReadInto(record, *data);
    if (client->GetTournamentData(tournamentID, record) != 0)
        return 0;
    WriteBack(record, *data, extended);
    return 1;
}

} // namespace

// The array is a new library allocation handed to the caller, and its pointer type alone selects
// the structure form.
QPL_API int32_t QPLGetTournamentListA(_QPL_TournamentDataA** array, uint32_t* count, uint32_t details)
{
    return Tournaments(array, count, details);
}
QPL_API int32_t QPLGetTournamentListW(_QPL_TournamentDataW** array, uint32_t* count, uint32_t details)
{
    return Tournaments(array, count, details);
}
QPL_API int32_t QPLGetTournamentListExA(_QPL_TournamentDataExA** array, uint32_t* count, uint32_t details)
{
    return Tournaments(array, count, details);
}
QPL_API int32_t QPLGetTournamentListExW(_QPL_TournamentDataExW** array, uint32_t* count, uint32_t details)
{
    return Tournaments(array, count, details);
}

// False marks the plain form, whose TitleID comes back as 0. Text pointers in the structure are
// read as input, so they must be null or valid before the call.
QPL_API int32_t QPLGetTournamentDataA(uint32_t tournamentID, _QPL_TournamentDataA* data)
{
    return TournamentData(tournamentID, data, false);
}
QPL_API int32_t QPLGetTournamentDataW(uint32_t tournamentID, _QPL_TournamentDataW* data)
{
    return TournamentData(tournamentID, data, false);
}
// True keeps the caller's TitleID. Size must be set beforehand, since it decides how much of the
// structure is written back.
QPL_API int32_t QPLGetTournamentDataExA(uint32_t tournamentID, _QPL_TournamentDataExA* data)
{
    return TournamentData(tournamentID, data, true);
}
QPL_API int32_t QPLGetTournamentDataExW(uint32_t tournamentID, _QPL_TournamentDataExW* data)
{
    return TournamentData(tournamentID, data, true);
}

// On success *data is a block of the library's, and on a failed request it is null.
QPL_API int32_t QPLGetTournamentPlayerDataA(uint32_t tournamentID, uint32_t playerID, _QPL_PlayerDataA** data)
{
    return TournamentPlayer(tournamentID, playerID, data);
}
QPL_API int32_t QPLGetTournamentPlayerDataW(uint32_t tournamentID, uint32_t playerID, _QPL_PlayerDataW** data)
{
    return TournamentPlayer(tournamentID, playerID, data);
}
QPL_API int32_t QPLGetTournamentPlayerDataExA(uint32_t tournamentID, uint32_t playerID, _QPL_PlayerDataExA** data)
{
    return TournamentPlayer(tournamentID, playerID, data);
}
QPL_API int32_t QPLGetTournamentPlayerDataExW(uint32_t tournamentID, uint32_t playerID, _QPL_PlayerDataExW** data)
{
    return TournamentPlayer(tournamentID, playerID, data);
}

// A caller paging through the rankings should expect 0 once the offset lies beyond the last row,
// because an empty page is reported as a failure.
QPL_API int32_t QPLGetTournamentPlayerRankingsA(uint32_t tournamentID, uint32_t offset, uint32_t rows,
                                                _QPL_PlayerDataA** array, uint32_t* count)
{
    return Rankings(tournamentID, offset, rows, array, count);
}
QPL_API int32_t QPLGetTournamentPlayerRankingsW(uint32_t tournamentID, uint32_t offset, uint32_t rows,
                                                _QPL_PlayerDataW** array, uint32_t* count)
{
    return Rankings(tournamentID, offset, rows, array, count);
}
QPL_API int32_t QPLGetTournamentPlayerRankingsExA(uint32_t tournamentID, uint32_t offset, uint32_t rows,
                                                  _QPL_PlayerDataExA** array, uint32_t* count)
{
    return Rankings(tournamentID, offset, rows, array, count);
}
QPL_API int32_t QPLGetTournamentPlayerRankingsExW(uint32_t tournamentID, uint32_t offset, uint32_t rows,
                                                  _QPL_PlayerDataExW** array, uint32_t* count)
{
    return Rankings(tournamentID, offset, rows, array, count);
}

QPL_API int32_t QPLGetTournamentTeamsListA(uint32_t tournamentID, _QPL_TeamDataA** array, uint32_t* count)
{
    return Teams(tournamentID, array, count);
}
QPL_API int32_t QPLGetTournamentTeamsListW(uint32_t tournamentID, _QPL_TeamDataW** array, uint32_t* count)
{
    return Teams(tournamentID, array, count);
}
QPL_API int32_t QPLGetTournamentTeamsListExA(uint32_t tournamentID, _QPL_TeamDataExA** array, uint32_t* count)
{
    return Teams(tournamentID, array, count);
}
QPL_API int32_t QPLGetTournamentTeamsListExW(uint32_t tournamentID, _QPL_TeamDataExW** array, uint32_t* count)
{
    return Teams(tournamentID, array, count);
}

QPL_API int32_t QPLGetTournamentTeamEntityListA(uint32_t tournamentID, uint32_t teamID, _QPL_Entity_DataA** array,
                                                uint32_t* count)
{
    return Entities(tournamentID, teamID, array, count);
}
QPL_API int32_t QPLGetTournamentTeamEntityListW(uint32_t tournamentID, uint32_t teamID, _QPL_Entity_DataW** array,
                                                uint32_t* count)
{
    return Entities(tournamentID, teamID, array, count);
}
QPL_API int32_t QPLGetTournamentTeamEntityListExA(uint32_t tournamentID, uint32_t teamID,
                                                  _QPL_Entity_DataExA** array, uint32_t* count)
{
    return Entities(tournamentID, teamID, array, count);
}
QPL_API int32_t QPLGetTournamentTeamEntityListExW(uint32_t tournamentID, uint32_t teamID,
                                                  _QPL_Entity_DataExW** array, uint32_t* count)
{
    return Entities(tournamentID, teamID, array, count);
}

// The conditional applies to the whole && expression, so a missing client and a refused request
// both give 0.
QPL_API int32_t QPLJoinTournament(uint32_t tournamentID, uint32_t entityID, uint32_t teamID)
{
    QPL_CLIENT* client = GetQPLClient();
    return client && client->JoinTournament(tournamentID, entityID, teamID) == 0 ? 1 : 0;
}

// The overlay text is cleared before the client is looked up, so it disappears even when the
// result is 0.
QPL_API int32_t QPLExitTournamentQueue(void)
{
    // The queue text goes from the overlay's matchmaking window (nothing without the module).
    SetMatchmakingText(nullptr);
    QPL_CLIENT* client = GetQPLClient();
    return client && client->RemoveFromTournamentQueue() == 0 ? 1 : 0;
}
