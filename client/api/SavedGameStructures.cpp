// Saved-game records into the exported structures, and the caller's file structures into records.
#include "client/api/SavedGameStructures.h"

#include <cstring>
#include <type_traits>

#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "client/core/ExportedFields.h"
#include "client/core/FileDataRecord.h"
#include "client/core/SavedGameDataRecord.h"

namespace {

// Converts between client records and the exported saved-game structures, in both directions and
// both character widths. On the way out, Convert fills the top structure, then allocates and fills
// the nested game, player and file structures, picking the narrow or wide helper by overload. On
// the way in, FromStructure builds a file record from the caller's fields. Structures carry their
// own Size, which must be set before a converter here runs, since it bounds the clearing.
char16_t* MakeText(const std::u16string& text, char16_t*) { return exported::NewTextW(text); }
// The unnamed second parameter only selects the overload: callers pass Text(), a null pointer of
// the field's character type.
char* MakeText(const std::u16string& text, char*) { return exported::NewTextA(text); }

// Overloads on the output type give Convert one name to call for differently named record methods.
void ConvertGame(const CQPL_GameData& game, _QPL_GameDataExW* out) { game.ConvertGameRecordToExW(out); }
void ConvertGame(const CQPL_GameData& game, _QPL_GameDataExA* out) { game.ConvertGameRecordToExA(out); }
void ConvertPlayer(const CQPL_PlayerData& player, _QPL_PlayerDataExW* out) { player.ConvertPlayerRecordsToExW(out); }
void ConvertPlayer(const CQPL_PlayerData& player, _QPL_PlayerDataExA* out) { player.ConvertPlayerRecordsToExA(out); }

// Null when the allocation fails, so callers test the result before filling it.
template <class T>
T* NewStructure()
{
    auto* s = static_cast<T*>(BlockRegistry::Allocate(sizeof(T)));
    if (s)
        s->Size = sizeof(T);
    return s;
}

// Size is set in all elements at once because ConvertFile reads it from the element it is given.
template <class T>
T* NewStructures(size_t count)
{
    auto* array = static_cast<T*>(AllocateArray(count, sizeof(T)));
    if (array)
        for (size_t i = 0; i < count; ++i)
            array[i].Size = sizeof(T);
    return array;
}

template <class F>
void ConvertFile(const FileDataRecord& file, F* out)
{
    using Text = std::remove_pointer_t<decltype(out->FileName)>*;
    // Saved first, since the clearing below wipes the field. A Size of 0 comes back as sizeof(F),
    // any other value unchanged.
    const uint32_t size = out->Size;
    std::memset(out, 0, exported::Limit(out));
    out->Size = size ? size : sizeof(F);
    out->FileName = MakeText(file.FileName, Text());
    out->Desc = MakeText(file.Desc, Text());
    out->FileID = file.FileID;
    out->FileTypeID = file.FileTypeID;
    // Only the size is filled in; Data is not assigned and keeps the null from the clearing.
    out->DataSize = file.Size;
    out->MD5 = MakeText(file.MD5, Text());
    out->CreateDate = MakeText(file.CreateDate, Text());
    out->OverwriteExisting = static_cast<uint32_t>(file.OverwriteExisting);
    out->AllowPublicAccess = static_cast<uint32_t>(file.AllowPublicAccess);
    out->DownloadURL = MakeText(file.DownloadURL, Text());
}

template <class S, class G, class P, class F>
void Convert(const SavedGameDataRecord& r, S* out)
{
    if (!out)
        return;
    using Text = std::remove_pointer_t<decltype(out->Name)>*;
    // Same save, clear and restore as in ConvertFile, here for the outer structure.
    const uint32_t size = out->Size;
    std::memset(out, 0, exported::Limit(out));
    out->Size = size ? size : sizeof(S);
    out->AccountID = r.AccountID;
    out->CategoryID = r.CategoryID;
    out->Downloads = r.Downloads;
    out->LibraryObjectID = r.LibraryObjectID;
    out->PlayerID = r.PlayerID;
    out->Revision = r.Revision;
    out->StateID = r.StateID;
    out->Description = MakeText(r.Description, Text());
    out->Name = MakeText(r.Name, Text());
    out->CreateDate = MakeText(r.CreateDate, Text());
    out->UpdateDate = MakeText(r.UpdateDate, Text());
    // The assignment is the condition: the game is converted only if its block was obtained,
    // otherwise GameData stays null.
    if ((out->GameData = NewStructure<G>()))
        ConvertGame(r.Game, out->GameData);
    out->PlayerCount = r.Game.GetPlayerCount();
    // With 3 players, one array of 3 structures is made and indexes 0 to 2 are filled; with 0 no
    // array is requested and Players stays null.
    if (out->PlayerCount > 0 && (out->Players = NewStructures<P>(out->PlayerCount)))
        for (uint32_t i = 0; i < out->PlayerCount; ++i)
            ConvertPlayer(r.Game.GetPlayerDataByIndex(i), &out->Players[i]);
    out->FileCount = static_cast<uint32_t>(r.Files.size());
    if (out->FileCount > 0 && (out->Files = NewStructures<F>(out->FileCount)))
        for (uint32_t i = 0; i < out->FileCount; ++i)
            ConvertFile(r.GetFileOrEmpty(i), &out->Files[i]);
}

// Zero ids, missing data and empty texts count as not given and leave the new record's own initial
// values in place.
template <class F>
FileDataRecord FromStructure(const F& in)
{
    FileDataRecord file;
    if (in.FileID != 0)
        file.FileID = in.FileID;
    if (in.FileTypeID != 0)
        file.FileTypeID = in.FileTypeID;
    if (in.Data && in.DataSize > 0)
        file.SetData(in.Data, in.DataSize);
    // Taken without a test, because 0 is a real setting for a flag and cannot mean "not given".
    file.OverwriteExisting = static_cast<int32_t>(in.OverwriteExisting);
    file.AllowPublicAccess = static_cast<int32_t>(in.AllowPublicAccess);
    if (std::u16string text = TextArg(in.FileName); !text.empty())
        file.FileName = text;
    if (std::u16string text = TextArg(in.MD5); !text.empty())
        file.MD5 = text;
    if (std::u16string text = TextArg(in.CreateDate); !text.empty())
        file.CreateDate = text;
    if (std::u16string text = TextArg(in.DownloadURL); !text.empty())
        file.DownloadURL = text;
    // Goes through the setter rather than the field, because the setter applies the length limit;
    // an empty description is passed on too.
    file.SetDesc(TextArg(in.Desc));
    return file;
}

} // namespace

void ConvertSavedGameRecord(const SavedGameDataRecord& record, _QPL_SavedGameDataExA* out)
{
    // The arguments are spelled out because the game, player and file types do not appear in the
    // parameters and cannot be deduced.
    Convert<_QPL_SavedGameDataExA, _QPL_GameDataExA, _QPL_PlayerDataExA, _QPL_FileDataExA>(record, out);
}

void ConvertSavedGameRecord(const SavedGameDataRecord& record, _QPL_SavedGameDataExW* out)
{
    Convert<_QPL_SavedGameDataExW, _QPL_GameDataExW, _QPL_PlayerDataExW, _QPL_FileDataExW>(record, out);
}

FileDataRecord FileRecordFromStructure(const _QPL_FileDataExA& file) { return FromStructure(file); }
FileDataRecord FileRecordFromStructure(const _QPL_FileDataExW& file) { return FromStructure(file); }
