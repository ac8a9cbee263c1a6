// Exports of a finished tournament game's results, an entity's goal points and favor points
// spent on specialty items (with the service's verdict on each item).
#include "client/api/Norvask.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "client/core/BlockRegistry.h"
#include "client/api/EndGameResults.h"
#include "client/core/ExportConventions.h"
#include "client/core/StructRelease.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ResponseDataRecord.h"

namespace {

// ---------------------------------------------------------------- results of the game's players

template <class Entry, class Ch>
int32_t PostTournamentGame(const Entry* entries, uint32_t count, const Ch* gameData, const Ch* tournamentData,
                           uint32_t winningTeamID)
{
    // Without a client nothing is recorded or sent.
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    std::optional<int32_t> winner;
    // The signed comparison leaves the winner unset both for 0 and for values above the int32
    // range. For example, 3 becomes team 3, while 0xFFFFFFFF turns into -1 and gives no winner.
    if (static_cast<int32_t>(winningTeamID) > 0)
        winner = static_cast<int32_t>(winningTeamID);
    // The results are recorded in the client first, because PostGameResults receives no entries
    // and depends on what is stored there.
    RecordEndGameResults(*client, winner, TextArg(gameData), entries, count);
    // Both requests are always sent: the tournament's results do not hang on the game's.
    const int posted = client->PostGameResults(1);
    // Each result goes into its own variable; joining the two calls directly with && would skip
    // the second whenever the first failed.
    const int tournament = client->PostCompletedTournamentGame(TextArg(tournamentData));
    // A result of 0 does not mean that neither request arrived, as one of them may have been
    // accepted. A caller that repeats the call sends both again.
    return posted == 0 && tournament == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- specialty items

void Fill(const ResponseDataRecord& r, _QPL_Response_DataW& out) { r.ToResponseDataW(out); }
// The record is written out in wide form and then converted. The temporary's texts are released
// afterwards, since otherwise each element would leave a set of wide texts allocated.
void Fill(const ResponseDataRecord& r, _QPL_Response_DataA& out)
{
    _QPL_Response_DataW wide{};
    r.ToResponseDataW(wide);
    ResponseDataRecord::ResponseDataWToA(wide, out);
    ReleaseContents(kResponse_DataW, &wide, sizeof wide, "QPLSaveSpecialtyItemsA");
}
void Fill(const ResponseDataRecord& r, _QPL_Response_DataExW& out)
{
    out.Size = sizeof out;
    r.ToResponseDataExW(out);
}
// Takes the same detour through a wide structure. The inner Fill sets the temporary's Size, and
// out gets its own because the two structures are different types.
void Fill(const ResponseDataRecord& r, _QPL_Response_DataExA& out)
{
    _QPL_Response_DataExW wide{};
    Fill(r, wide);
    out.Size = sizeof out;
    ResponseDataRecord::ResponseDataExWToExA(wide, out);
    ReleaseContents(kResponse_DataExW, &wide, sizeof wide, "QPLSaveSpecialtyItemsExA");
}

// The unnamed namespace keeps this template apart from the one of the same name in the tournament
// exports. It too has no general body, so an unlisted form does not build.
template <class S>
const StructDesc& DescOf();
template <>
const StructDesc& DescOf<_QPL_Response_DataA>() { return kResponse_DataA; }
template <>
const StructDesc& DescOf<_QPL_Response_DataW>() { return kResponse_DataW; }
template <>
const StructDesc& DescOf<_QPL_Response_DataExA>() { return kResponse_DataExA; }
template <>
const StructDesc& DescOf<_QPL_Response_DataExW>() { return kResponse_DataExW; }

// An element of the caller's array is written afresh: texts the library handed out into it
// before are given back first (the caller's own pointers are left alone), then it is cleared.
template <class S>
void Reuse(S& element)
{
    const StructDesc& desc = DescOf<S>();
    for (uint16_t i = 0; i < desc.fieldCount; ++i) {
        const FieldDesc& f = desc.fields[i];
        if (f.kind != FieldKind::Text)
            continue;
        void* text = *reinterpret_cast<void**>(reinterpret_cast<unsigned char*>(&element) + f.offset);
        // Only blocks the registry reports as live are released, so a literal or a buffer of the
        // caller's in the same slot is not freed.
        if (text && BlockRegistry::Query(text) == BlockRegistry::State::Live)
            BlockRegistry::Release(text, "QPLSaveSpecialtyItems");
    }
    // Clears the numbers along with the pointers, so nothing from an earlier result shows through
    // in a field that Fill does not write.
    element = S{};
}

// Results go into the caller's array (as many as it holds) or into a new library array; either
// way *resultCount becomes the number written, so no old element is read as a result.
template <class S>
int32_t SaveItems(const uint32_t* itemIDs, const uint32_t* favorPoints, uint32_t count, S** results,
                  uint32_t* resultCount)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    std::vector<ResponseDataRecord> list;
    // The client takes favorPoints before itemIDs, the reverse of this function's order. Both are
    // pointers to uint32_t, so swapping them would compile without a warning.
    if (client->SaveSpecialtyItem(favorPoints, list, itemIDs, count) != 0)
        return 0;
    // The items are already saved by this point, so a caller who passes no place for the results
    // still gets 1.
    if (list.empty() || !results || !resultCount)
        return 1;
    // The element's code is the result's client error; the extended forms carry it as their
    // response code too.
    for (ResponseDataRecord& r : list)
        r.ResponseCode = r.ClientError;
    // Clamped before the cast, so a list longer than a uint32_t can count is cut off rather than
    // wrapped to a small number.
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(list.size(), UINT32_MAX));
    // On entry *results must be null or point to an array with room for *resultCount elements; an
    // uninitialized pointer would be taken for the caller's array.
    S* array = *results;
    if (array) {
        // With 5 results and room for 3, three are written and the other two are dropped. With 2
        // results and room for 5, two are written and the last three elements stay as they were.
        n = std::min(n, *resultCount);
        for (uint32_t i = 0; i < n; ++i)
            Reuse(array[i]);
    } else {
        // In this branch *resultCount is not read as a capacity; the new array is sized for all
        // the results and belongs to the caller from then on.
        array = static_cast<S*>(AllocateArray(n, sizeof(S)));
        if (!array)
            return 0;
        *results = array;
    }
    *resultCount = n;
    for (uint32_t i = 0; i < n; ++i)
        Fill(list[i], array[i]);
    return 1;
}

} // namespace

// The A forms take 8-bit texts and the W forms UTF-16, and both texts must share one character
// type for the template to be deduced. The entry type selects the plain or extended layout.
QPL_API int32_t QPLPostCompletedTournamentGameA(const _QPL_Player_EndGameDataA* entries, uint32_t count,
                                                const char* gameData, const char* tournamentData,
                                                uint32_t winningTeamID)
{
    return PostTournamentGame(entries, count, gameData, tournamentData, winningTeamID);
}
QPL_API int32_t QPLPostCompletedTournamentGameW(const _QPL_Player_EndGameDataW* entries, uint32_t count,
                                                const char16_t* gameData, const char16_t* tournamentData,
                                                uint32_t winningTeamID)
{
    return PostTournamentGame(entries, count, gameData, tournamentData, winningTeamID);
}
QPL_API int32_t QPLPostCompletedTournamentGameExA(const _QPL_Player_EndGameDataExA* entries, uint32_t count,
                                                  const char* gameData, const char* tournamentData,
                                                  uint32_t winningTeamID)
{
    return PostTournamentGame(entries, count, gameData, tournamentData, winningTeamID);
}
QPL_API int32_t QPLPostCompletedTournamentGameExW(const _QPL_Player_EndGameDataExW* entries, uint32_t count,
                                                  const char16_t* gameData, const char16_t* tournamentData,
                                                  uint32_t winningTeamID)
{
    return PostTournamentGame(entries, count, gameData, tournamentData, winningTeamID);
}

// The three values go to the client as given, and its 0 for success becomes 1.
QPL_API int32_t QPLUpdateEntityGoalPoints(uint32_t entityID, uint32_t transactionType, uint32_t favorPoints)
{
    QPL_CLIENT* client = GetQPLClient();
    return client && client->UpdateEntityGoalPoints(entityID, transactionType, favorPoints) == 0 ? 1 : 0;
}

// The string form is deduced from results, so all four exports follow the same rules for reusing
// or allocating the array.
QPL_API int32_t QPLSaveSpecialtyItemsA(const uint32_t* itemIDs, const uint32_t* favorPoints, uint32_t count,
                                       _QPL_Response_DataA** results, uint32_t* resultCount)
{
    return SaveItems(itemIDs, favorPoints, count, results, resultCount);
}
QPL_API int32_t QPLSaveSpecialtyItemsW(const uint32_t* itemIDs, const uint32_t* favorPoints, uint32_t count,
                                       _QPL_Response_DataW** results, uint32_t* resultCount)
{
    return SaveItems(itemIDs, favorPoints, count, results, resultCount);
}
QPL_API int32_t QPLSaveSpecialtyItemsExA(const uint32_t* itemIDs, const uint32_t* favorPoints, uint32_t count,
                                         _QPL_Response_DataExA** results, uint32_t* resultCount)
{
    return SaveItems(itemIDs, favorPoints, count, results, resultCount);
}
QPL_API int32_t QPLSaveSpecialtyItemsExW(const uint32_t* itemIDs, const uint32_t* favorPoints, uint32_t count,
                                         _QPL_Response_DataExW** results, uint32_t* resultCount)
{
    return SaveItems(itemIDs, favorPoints, count, results, resultCount);
}
