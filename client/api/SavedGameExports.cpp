// Saved-game exports: a save's upload started, one saved game loaded or deleted, and the list of
// the user's saved games page by page, as structures or as the reply's XML text.
#include "client/api/Norvask.h"

#include <vector>

#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "client/api/SavedGameStructures.h"
#include "client/core/FileDataRecord.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/SavedGameDataRecord.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Turns the exported C calls for saved games into requests on the QPL_CLIENT and hands results
// back in library blocks. The save, load and list exports forward to templates whose structure
// type, narrow or wide, is deduced from the caller's pointers, so both forms share one body. The
// client reports success as 0 while the load, delete and list exports report it as 1, and the code
// here translates between the two. Both list forms pass through QueryFrom, which settles the
// paging before the request goes out.
constexpr uint32_t kMaxPageSize = 100;

// Hands back whatever StartSaveGameUpload returns, without the 0-to-1 translation the other
// exports do; a 0 also stands for no client, no files or a count of 0. Those checks come first
// because building the records copies the files' data.
template <class F>
int32_t StartSave(const std::u16string& name, const std::u16string& description, const F* files, uint32_t count,
                  int quiet)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !files || count == 0)
        return 0;
    std::vector<FileDataRecord> records;
    // One allocation up front, so that growing the vector does not move records that already hold
    // file data.
    records.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        records.push_back(FileRecordFromStructure(files[i]));
    return client->StartSaveGameUpload(name, description, records, quiet);
}

template <class O, class F>
int32_t StartSaveWithOptions(const O* options, const F* files, uint32_t count)
{
    // Checked here because the options are dereferenced below; files and count are left to
    // StartSave.
    if (!options)
        return 0;
    return StartSave(TextArg(options->Name), TextArg(options->Description), files, count, options->Quiet != 0);
}

// The caller's pointer is written last, so a failure at any step leaves it untouched.
template <class S>
int32_t Load(uint32_t gameID, S** out)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !out)
        return 0;
    SavedGameDataRecord record;
    if (client->LoadGame(gameID, record) != 0)
        return 0;
    auto* data = static_cast<S*>(BlockRegistry::Allocate(sizeof(S)));
    if (!data)
        return 0;
    // Size has to be in place before the conversion, which reads it to decide how much of the
    // structure to clear.
    data->Size = sizeof(S);
    ConvertSavedGameRecord(record, data);
    *out = data;
    return 1;
}

// The caller's paging as the request carries it: page 1 and 100 per page for zeros, at most 100.
template <class P>
SavedGameListQuery QueryFrom(const P& params)
{
    SavedGameListQuery query;
    query.OrderBy = params.OrderBy;
    query.SortDirection = params.SortDirection;
    query.Page = params.Page != 0 ? params.Page : 1;
    query.PageSize = params.PageSize != 0 ? params.PageSize : kMaxPageSize;
    // A PageSize of 250 becomes 100, 40 stays 40, and 0 has already become 100 above.
    if (query.PageSize > kMaxPageSize)
        query.PageSize = kMaxPageSize;
    return query;
}

// The outputs stay untouched until the request has succeeded. After that they are reset first, so
// an empty page returns 1 with a null array and zero counts, and a failed allocation returns 0
// with the same values.
template <class P, class S>
int32_t List(const P* params, S** array, uint32_t* count, uint32_t* remaining)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !array || !count || !params)
        return 0;
    SavedGameListQuery query = QueryFrom(*params);
    uint32_t left = 0;
    if (client->GetSavedGameList(&left, query) != 0)
        return 0;
    const std::vector<SavedGameDataRecord>& list = client->SavedGames();
    *array = nullptr;
    *count = 0;
    if (remaining)
        *remaining = 0;
    if (list.empty())
        return 1;
    auto* out = static_cast<S*>(AllocateArray(list.size(), sizeof(S)));
    if (!out)
        return 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // Set per element before converting, for the same reason as in Load.
        out[i].Size = sizeof(S);
        ConvertSavedGameRecord(list[i], &out[i]);
    }
    *array = out;
    *count = static_cast<uint32_t>(list.size());
    // The service's figure is passed on only together with a filled array; remaining is the one
    // output that may be null.
    if (remaining)
        *remaining = left;
    return 1;
}

template <class P, class C>
int32_t ListAsXml(const P* params, C** xml, uint32_t* length, uint32_t* remaining)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !xml || !params)
        return 0;
    // Not const: the request leaves the reply's text in query.Reply, which is read below.
    SavedGameListQuery query = QueryFrom(*params);
    uint32_t left = 0;
    if (client->GetSavedGameList(&left, query) != 0)
        return 0;
    // Written before the text is looked at, so it is valid even when there is no text to return.
    if (remaining)
        *remaining = left;
    *xml = nullptr;
    if (query.Reply.empty())
        return 1;
    int32_t written = 0;
    if (!TextResult(query.Reply, xml, &written))
        return 0;
    if (length)
        *length = static_cast<uint32_t>(written);
    return 1;
}

} // namespace

QPL_API uint32_t QPLGetMaxFileDescriptionLength(void) { return FileDataRecord::kMaxDescChars; }
// The same constant caps PageSize in QueryFrom, so a caller asking for this many entries is not
// cut.
QPL_API uint32_t QPLGetLibraryMaxPageSize(void) { return kMaxPageSize; }

QPL_API int32_t QPLSaveGameExA(const char* name, const char* description, const _QPL_FileDataExA* files,
                               uint32_t fileCount)
{
    return StartSave(TextArg(name), TextArg(description), files, fileCount, 0);
}
QPL_API int32_t QPLSaveGameExW(const char16_t* name, const char16_t* description, const _QPL_FileDataExW* files,
                               uint32_t fileCount)
{
    return StartSave(TextArg(name), TextArg(description), files, fileCount, 0);
}
QPL_API int32_t QPLSaveGameWithOptionsExA(const _QPL_SaveGameOptionsExA* options, const _QPL_FileDataExA* files,
                                          uint32_t fileCount)
{
    return StartSaveWithOptions(options, files, fileCount);
}
QPL_API int32_t QPLSaveGameWithOptionsExW(const _QPL_SaveGameOptionsExW* options, const _QPL_FileDataExW* files,
                                          uint32_t fileCount)
{
    return StartSaveWithOptions(options, files, fileCount);
}

QPL_API int32_t QPLLoadGameExA(uint32_t gameID, _QPL_SavedGameDataExA** out) { return Load(gameID, out); }
QPL_API int32_t QPLLoadGameExW(uint32_t gameID, _QPL_SavedGameDataExW** out) { return Load(gameID, out); }

QPL_API int32_t QPLDeleteSaveGame(uint32_t gameID)
{
    QPL_CLIENT* client = GetQPLClient();
    // Groups as (client && result == 0) ? 1 : 0, so a missing client gives 0 without a call.
    return client && client->DeleteSavedGame(gameID) == 0 ? 1 : 0;
}

QPL_API int32_t QPLGetSaveGameListExA(const _QPL_LibraryListRequestParamsExA* params, _QPL_SavedGameDataExA** array,
                                      uint32_t* count, uint32_t* remaining)
{
    return List(params, array, count, remaining);
}
QPL_API int32_t QPLGetSaveGameListExW(const _QPL_LibraryListRequestParamsExW* params, _QPL_SavedGameDataExW** array,
                                      uint32_t* count, uint32_t* remaining)
{
    return List(params, array, count, remaining);
}
QPL_API int32_t QPLGetSaveGameListAsXMLA(const _QPL_LibraryListRequestParamsExA* params, char** xml, uint32_t* length,
                                         uint32_t* remaining)
{
    return ListAsXml(params, xml, length, remaining);
}
QPL_API int32_t QPLGetSaveGameListAsXMLW(const _QPL_LibraryListRequestParamsExW* params, char16_t** xml,
                                         uint32_t* length, uint32_t* remaining)
{
    return ListAsXml(params, xml, length, remaining);
}
