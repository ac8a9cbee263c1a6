// One description per exported structure (field kinds and offsets): conversion between the
// variants, clearing and release all walk these tables instead of per-structure code.
#pragma once

#include <cstddef>
#include <cstdint>

struct StructDesc;

enum class FieldKind : uint8_t {
    Size,      // the extended forms' leading byte count
    Word,      // 32-bit number, flag or float: copied as it stands
    Int64,     // 64-bit number
    Pointer,   // a pointer copied as it stands and never released (callbacks)
    Text,      // pointer to a zero-terminated text of the variant's width (a library block)
    Chars,     // inline character array of the variant's width
    Bytes,     // pointer to a library block of bytes (released when set)
    WordArray, // pointer to count 32-bit numbers (a library block); count in countOffset
    Array,     // pointer to count structures of `nested` (a library block); count in countOffset
    Single,    // pointer to one structure of `nested` (a library block), released whole
    Embedded,  // a structure of `nested` held inline
};

struct FieldDesc {
    FieldKind kind;
    uint16_t offset;
    uint16_t size;
    const StructDesc* nested;
    uint16_t countOffset;
    const char* name;
};

struct StructDesc {
    const char* name;       // as after "_QPL_", with the variant suffix
    uint16_t size;          // sizeof on this platform
    bool extended;          // begins with its Size field (fields[0])
    bool wide;              // UTF-16 texts and character arrays
    const FieldDesc* fields;
    uint16_t fieldCount;
    // Plain structures that hold fields of another structure first (the updated game and
    // player structures): the fields after these are their own.
    uint16_t baseFieldCount;

    // The fields a plain form shares with its extended form start here (after Size).
    uint16_t FirstSharedField() const { return extended ? 1 : 0; }
    // The bytes of s that may be read or written: its Size field (0 meaning the full size),
    // never more than the structure itself.
    size_t Limit(const void* s) const;
};

// Every description, for lookups by name (tests, the foreign-program sweep).
const StructDesc* FindStructDesc(const char* name);
const StructDesc* const* AllStructDescs(size_t* count);

#define QPL_DECLARE_DESC4(N) extern const StructDesc k##N##A, k##N##W, k##N##ExA, k##N##ExW;
#define QPL_DECLARE_DESC_EX(N) extern const StructDesc k##N##ExA, k##N##ExW;
QPL_DECLARE_DESC4(AppVersion)
QPL_DECLARE_DESC4(AppData)
QPL_DECLARE_DESC_EX(BasicAppData)
QPL_DECLARE_DESC_EX(GameConnectionSettings)
QPL_DECLARE_DESC_EX(GameOptions)
QPL_DECLARE_DESC_EX(ExceptionData)
QPL_DECLARE_DESC4(Response_Data)
QPL_DECLARE_DESC4(GameData)
QPL_DECLARE_DESC_EX(Server_Data)
QPL_DECLARE_DESC_EX(JoinGameParams)
QPL_DECLARE_DESC_EX(QuickStartOptions)
QPL_DECLARE_DESC4(Player_UpdateData)
QPL_DECLARE_DESC4(Player_EndGameData)
QPL_DECLARE_DESC4(PlayerData)
QPL_DECLARE_DESC4(PlayerConnectionData)
QPL_DECLARE_DESC4(Achievement)
QPL_DECLARE_DESC4(TournamentData)
QPL_DECLARE_DESC4(TeamData)
QPL_DECLARE_DESC4(Entity_Data)
QPL_DECLARE_DESC_EX(FileData)
QPL_DECLARE_DESC_EX(SaveGameOptions)
QPL_DECLARE_DESC_EX(LibraryListRequestParams)
QPL_DECLARE_DESC_EX(SavedGameData)
QPL_DECLARE_DESC4(FileRequest)
QPL_DECLARE_DESC4(TitleTypeData)
QPL_DECLARE_DESC4(LaunchCommand)
QPL_DECLARE_DESC4(TitleData)
QPL_DECLARE_DESC4(AccountData)
QPL_DECLARE_DESC4(AdditionalContent)
QPL_DECLARE_DESC4(Friend)
QPL_DECLARE_DESC4(ChatRoom)
QPL_DECLARE_DESC4(MessageAuthor)
QPL_DECLARE_DESC4(Message)
QPL_DECLARE_DESC4(MessageData)
QPL_DECLARE_DESC4(OnlineStatus)
extern const StructDesc kUpdated_GameDataA, kUpdated_GameDataW, kUpdated_PlayerDataA, kUpdated_PlayerDataW;
#undef QPL_DECLARE_DESC4
#undef QPL_DECLARE_DESC_EX
