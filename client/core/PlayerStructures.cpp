// The player structures' conversions and releases, over the structure descriptions.
#include "client/core/PlayerStructures.h"

#include "client/core/ExportConventions.h"
#include "client/core/StructRelease.h"
#include "client/core/StructureInput.h"
#include "client/core/CQPL_PlayerData.h"

namespace {

// Goes by way of a temporary ExW structure, so the record needs just one conversion of its own and
// the description of the target does the rest.
template <class Out>
int32_t RecordToForm(const CQPL_PlayerData& record, const StructDesc& to, Out* out)
{
    if (!out)
        return 0;
    // Zeroed and given its full Size before the record fills it, so no field is cut off and none
    // holds a stray pointer at the release below.
    _QPL_PlayerDataExW temp{};
    temp.Size = sizeof temp;
    record.ConvertPlayerRecordsToExW(&temp);
    OutputFromExW(kPlayerDataExW, &temp, to, out);
    // The target has its own texts and array by now; the temporary's blocks would leak without
    // this release. The structure itself is on the stack, so only its contents may go.
    ReleaseInputCopy(kPlayerDataExW, &temp);
    return 1;
}

// The source is only read and stays the caller's to release. The result 1 says that both pointers
// were given, not that each text could be copied.
template <class In, class Out>
int32_t FromExW(const In* in, const StructDesc& from, const StructDesc& to, Out* out)
{
    if (!in || !out)
        return 0;
    OutputFromExW(from, in, to, out);
    return 1;
}

template <class In>
int32_t ToExW(const In* in, const StructDesc& from, _QPL_PlayerDataExW* out)
{
    if (!in || !out)
        return 0;
    // The source comes first here, with its description ahead of it, then the target;
    // OutputFromExW takes the same order.
    FillExWFromCaller(from, in, kPlayerDataExW, out);
    return 1;
}

// The reverse of RecordToForm: the caller's structure is first copied into ExW form, so the record
// needs to know only that one form and never works on the caller's own blocks.
template <class In>
int32_t ToRecord(const In* in, const StructDesc& from, CQPL_PlayerData& record)
{
    if (!in)
        return 0;
    // Unlike in RecordToForm no Size is set here; MakeInputCopy receives the temporary zeroed.
    _QPL_PlayerDataExW temp{};
    MakeInputCopy(from, in, kPlayerDataExW, &temp);
    record.SetFromPlayerDataExW(&temp);
    ReleaseInputCopy(kPlayerDataExW, &temp);
    return 1;
}

// Out must be the structure that the description stands for: the array is begun from the
// description but walked in steps of Out.
template <class Out>
int32_t Connections(const CQPL_PlayerData& record, const StructDesc& to, Out** out, uint32_t* count)
{
    void* array = nullptr;
    const auto& entries = record.GetConnections();
    // Runs before any entry is converted, so a failure here leaves no element to undo.
    if (!BeginListResult(to, entries.size(), &array, count)) {
        if (out)
            *out = nullptr;
        return 0;
    }
    auto* elements = static_cast<Out*>(array);
    for (size_t i = 0; i < entries.size(); ++i) {
        _QPL_PlayerConnectionDataExW temp{};
        // ToConnectionDataEx writes only the fields that Size covers; with Size left at 0 it would
        // not see the full structure.
        temp.Size = sizeof temp;
        entries[i].ToConnectionDataEx(&temp);
        OutputFromExW(kPlayerConnectionDataExW, &temp, to, &elements[i]);
        // Each round releases the temporary's IP block, as the element just written has its own.
        // Moving this out of the loop would leak one block for each entry but the last.
        ReleaseInputCopy(kPlayerConnectionDataExW, &temp);
    }
    *out = elements;
    return 1;
}

} // namespace

// In these one-line functions the description must match the structure type by hand: all
// descriptions share the type StructDesc, so a kPlayerDataW beside an _QPL_PlayerDataA target
// would still compile.
int32_t ConvertPlayerRecordToA(const CQPL_PlayerData& record, _QPL_PlayerDataA* out) { return RecordToForm(record, kPlayerDataA, out); }
int32_t ConvertPlayerRecordToW(const CQPL_PlayerData& record, _QPL_PlayerDataW* out) { return RecordToForm(record, kPlayerDataW, out); }

int32_t ConvertPlayerDataExWToA(const _QPL_PlayerDataExW* in, _QPL_PlayerDataA* out) { return FromExW(in, kPlayerDataExW, kPlayerDataA, out); }
int32_t ConvertPlayerDataExWToW(const _QPL_PlayerDataExW* in, _QPL_PlayerDataW* out) { return FromExW(in, kPlayerDataExW, kPlayerDataW, out); }
int32_t ConvertPlayerDataExWToExA(const _QPL_PlayerDataExW* in, _QPL_PlayerDataExA* out) { return FromExW(in, kPlayerDataExW, kPlayerDataExA, out); }

// The result owns new blocks, separate from the source, so both sides are released independently.
int32_t ConvertPlayerDataAToExW(const _QPL_PlayerDataA* in, _QPL_PlayerDataExW* out) { return ToExW(in, kPlayerDataA, out); }
int32_t ConvertPlayerDataWToExW(const _QPL_PlayerDataW* in, _QPL_PlayerDataExW* out) { return ToExW(in, kPlayerDataW, out); }
int32_t ConvertPlayerDataExAToExW(const _QPL_PlayerDataExA* in, _QPL_PlayerDataExW* out) { return ToExW(in, kPlayerDataExA, out); }

int32_t ConvertPlayerDataAToRecord(const _QPL_PlayerDataA* in, CQPL_PlayerData& record) { return ToRecord(in, kPlayerDataA, record); }
int32_t ConvertPlayerDataWToRecord(const _QPL_PlayerDataW* in, CQPL_PlayerData& record) { return ToRecord(in, kPlayerDataW, record); }
int32_t ConvertPlayerDataExAToRecord(const _QPL_PlayerDataExA* in, CQPL_PlayerData& record) { return ToRecord(in, kPlayerDataExA, record); }

// Makes one release function for each structure type. The overloads share a name, so the text made
// by #Name is the same for the A and W forms, and the pointer type alone selects the description.
#define BX_RELEASE_ONE(Name, Type, Desc) \
    int32_t Name(Type* data, uint32_t freeIt) { return ReleaseStructure(Desc, data, ReleaseMode::ByFlag, freeIt, #Name); }
BX_RELEASE_ONE(ReleasePlayerDataContents, _QPL_PlayerDataA, kPlayerDataA)
BX_RELEASE_ONE(ReleasePlayerDataContents, _QPL_PlayerDataW, kPlayerDataW)
BX_RELEASE_ONE(ReleasePlayerDataExContents, _QPL_PlayerDataExA, kPlayerDataExA)
BX_RELEASE_ONE(ReleasePlayerDataExContents, _QPL_PlayerDataExW, kPlayerDataExW)
BX_RELEASE_ONE(ReleaseConnectionDataExContents, _QPL_PlayerConnectionDataExA, kPlayerConnectionDataExA)
BX_RELEASE_ONE(ReleaseConnectionDataExContents, _QPL_PlayerConnectionDataExW, kPlayerConnectionDataExW)
#undef BX_RELEASE_ONE

int32_t ReleasePlayerDataArray(_QPL_PlayerDataA* array, uint32_t count)
{
    // The plain arrays have no flag for the caller to set: mode Always and the fixed 1 free the
    // array itself each time.
    return ReleaseArray(kPlayerDataA, array, count, ReleaseMode::Always, 1, "ReleasePlayerDataArray");
}
int32_t ReleasePlayerDataArray(_QPL_PlayerDataW* array, uint32_t count)
{
    return ReleaseArray(kPlayerDataW, array, count, ReleaseMode::Always, 1, "ReleasePlayerDataArray");
}
int32_t ReleasePlayerDataExArray(_QPL_PlayerDataExA* array, uint32_t count, uint32_t freeArray)
{
    // Here the caller decides through freeArray whether the array goes too, which suits an array
    // it did not get from the library.
    return ReleaseArray(kPlayerDataExA, array, count, ReleaseMode::ByFlag, freeArray, "ReleasePlayerDataExArray");
}
int32_t ReleasePlayerDataExArray(_QPL_PlayerDataExW* array, uint32_t count, uint32_t freeArray)
{
    return ReleaseArray(kPlayerDataExW, array, count, ReleaseMode::ByFlag, freeArray, "ReleasePlayerDataExArray");
}

// These share FromExW with the player structures; only the descriptions differ.
int32_t ConvertConnectionDataExWToA(const _QPL_PlayerConnectionDataExW* in, _QPL_PlayerConnectionDataA* out)
{
    return FromExW(in, kPlayerConnectionDataExW, kPlayerConnectionDataA, out);
}
int32_t ConvertConnectionDataExWToW(const _QPL_PlayerConnectionDataExW* in, _QPL_PlayerConnectionDataW* out)
{
    return FromExW(in, kPlayerConnectionDataExW, kPlayerConnectionDataW, out);
}
int32_t ConvertConnectionDataExWToExA(const _QPL_PlayerConnectionDataExW* in, _QPL_PlayerConnectionDataExA* out)
{
    return FromExW(in, kPlayerConnectionDataExW, kPlayerConnectionDataExA, out);
}

// The overloads differ only in the type of out, so the caller's pointer variable picks the form of
// the whole list.
int32_t ConvertPlayerConnections(const CQPL_PlayerData& record, _QPL_PlayerConnectionDataA** out, uint32_t* count)
{
    return Connections(record, kPlayerConnectionDataA, out, count);
}
int32_t ConvertPlayerConnections(const CQPL_PlayerData& record, _QPL_PlayerConnectionDataW** out, uint32_t* count)
{
    return Connections(record, kPlayerConnectionDataW, out, count);
}
int32_t ConvertPlayerConnections(const CQPL_PlayerData& record, _QPL_PlayerConnectionDataExA** out, uint32_t* count)
{
    return Connections(record, kPlayerConnectionDataExA, out, count);
}
int32_t ConvertPlayerConnections(const CQPL_PlayerData& record, _QPL_PlayerConnectionDataExW** out, uint32_t* count)
{
    return Connections(record, kPlayerConnectionDataExW, out, count);
}

// An extended array from ConvertPlayerConnections is a library block, so a non-zero freeArray is
// needed to give back the array along with its contents.
int32_t ReleaseConnectionDataExArray(_QPL_PlayerConnectionDataExA* array, uint32_t count, uint32_t freeArray)
{
    return ReleaseArray(kPlayerConnectionDataExA, array, count, ReleaseMode::ByFlag, freeArray, "ReleaseConnectionDataExArray");
}
int32_t ReleaseConnectionDataExArray(_QPL_PlayerConnectionDataExW* array, uint32_t count, uint32_t freeArray)
{
    return ReleaseArray(kPlayerConnectionDataExW, array, count, ReleaseMode::ByFlag, freeArray, "ReleaseConnectionDataExArray");
}
int32_t ReleaseConnectionDataArrayA(_QPL_PlayerConnectionDataA* array, uint32_t count)
{
    // The name is passed as plain text here, not made by the macro, so a renamed function needs
    // its text changed as well.
    return ReleaseArray(kPlayerConnectionDataA, array, count, ReleaseMode::Always, 1, "ReleaseConnectionDataArrayA");
}
int32_t ReleaseConnectionDataArrayW(_QPL_PlayerConnectionDataW* array, uint32_t count)
{
    return ReleaseArray(kPlayerConnectionDataW, array, count, ReleaseMode::Always, 1, "ReleaseConnectionDataArrayW");
}
