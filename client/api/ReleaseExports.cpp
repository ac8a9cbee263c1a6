// The release exports: every QPLFree... function, each one row over the shared release walk.
#include "client/core/BlockRegistry.h"
#include "client/api/Norvask.h"
#include "client/core/StructRelease.h"
#include "client/core/CHttpPoster.h"

#include <cstddef>
#include <cstring>

namespace {

using M = ReleaseMode;

// A thin step to the shared walk that lets the macro rows below pass typed pointers. what is the
// export's own name, handed down for the log.
template <class T>
int32_t One(const StructDesc& d, T* s, M mode, uint32_t flag, const char* what)
{
    return ReleaseStructure(d, s, mode, flag, what);
}

template <class T>
int32_t List(const StructDesc& d, T* list, uint32_t count, M mode, uint32_t flag, const char* what)
{
    return ReleaseArray(d, list, count, mode, flag, what);
}

// Friends and chat rooms: a count below 1 answers 1 before anything else.
template <class T>
int32_t CountedList(const StructDesc& d, T* list, int32_t count, M mode, uint32_t flag, const char* what)
{
    // The test comes before the conversion to unsigned: a count of -1 would otherwise become
    // 4294967295 elements.
    if (count < 1)
        return 1;
    return ReleaseArray(d, list, uint32_t(count), mode, flag, what);
}

// The updated game: its game part and (when PlayerCount is not 0) its players; the
// structure by the flag. PlayerCount keeps its value.
template <class T>
int32_t UpdatedGame(const StructDesc& d, T* data, uint32_t flag, const char* what)
{
    if (!data)
        return 0;
    BlockRegistry::State state = BlockRegistry::Query(data);
    // A block already released is refused whatever the flag. With a flag of 0 a structure that is
    // not a live registry block is still accepted, because only its contents are released; with a
    // nonzero flag the structure itself must be live, since it is to be freed.
    if (state == BlockRegistry::State::Released || (flag && state != BlockRegistry::State::Live)) {
        BlockRegistry::Release(data, what); // not live here: only logs the refusal
        return 0;
    }
    // The third argument bounds the walk. With a PlayerCount of 0 it stops at that field's offset,
    // so Players is not followed; otherwise it covers the whole structure.
    if (!ReleaseContents(d, data, data->PlayerCount ? d.size : offsetof(T, PlayerCount), what))
        return 0;
    if (flag) {
        // The structure goes last, after its contents, because the walk needs the pointers stored
        // in it.
        BlockRegistry::Release(data, what);
    } else {
        // The structure stays with the caller, so its game part is zeroed to leave no pointers to
        // released blocks there. Players is saved around the memset, so that the clearing does not
        // change it, whichever side of PlayerCount it lies on.
        auto* players = data->Players;
        std::memset(data, 0, offsetof(T, PlayerCount));
        data->Players = players;
    }
    return 1;
}

// Updated players: each element's player part cleared, its connections released; the array
// by the flag.
template <class T>
int32_t UpdatedPlayers(const StructDesc& d, T* list, uint32_t count, uint32_t flag, const char* what)
{
    // An empty or null list answers 0 here, unlike CountedList, where a count below 1 answers 1.
    if (!list || count == 0)
        return 0;
    size_t bytes = 0;
    // The block's size is taken now, along with its state, because the clearing loop below needs
    // it as a bound.
    BlockRegistry::State state = BlockRegistry::Query(list, &bytes);
    // The same rule as in UpdatedGame: released blocks are always refused, and a caller's own
    // array is accepted only when the flag does not ask for it to be freed.
    if (state == BlockRegistry::State::Released || (flag && state != BlockRegistry::State::Live)) {
        BlockRegistry::Release(list, what); // not live here: only logs the refusal
        return 0;
    }
    // ReleaseMode::Never keeps the array block itself, as the loop below still writes to it. This
    // must come before the clearing, which would wipe pointers the walk has to follow.
    if (!ReleaseArray(d, list, count, ReleaseMode::Never, 0, what, false))
        return 0;
    size_t walk = count;
    // For a live block the caller's count is cut to what the block holds: a count of 10 on a block
    // of 4 elements clears 4. For other memory the registry has no size to offer, so the count
    // stands as given.
    if (state == BlockRegistry::State::Live && walk > bytes / sizeof(T))
        walk = bytes / sizeof(T);
    // Only the fields before ConnectionCount are zeroed; that field and those after it stay as the
    // release walk left them.
    for (size_t i = 0; i < walk; ++i)
        std::memset(static_cast<void*>(&list[i]), 0, offsetof(T, ConnectionCount));
    // The answer is 1 from here on whatever Release returns, as the contents are already gone.
    if (flag)
        BlockRegistry::Release(list, what);
    return 1;
}

// Frees a list of separately allocated names, for both character types. It takes the address of
// the caller's pointer so that the pointer can be nulled once the list is gone.
template <class CH>
int32_t UserList(CH*** list, int32_t count, const char* what)
{
    if (!list || !*list || count < 1)
        return 0;
    CH** names = *list;
    size_t bytes = 0;
    // The array of names must be a live registry block before any entry is read, since its size is
    // what bounds the loop.
    if (BlockRegistry::Query(names, &bytes) != BlockRegistry::State::Live) {
        BlockRegistry::Release(names, what); // logs the refusal
        return 0;
    }
    // The smaller of count and the block's capacity: with 8-byte pointers a 40-byte block holds 5
    // names, so a count of 9 walks 5 entries and a count of 3 walks 3. Names past a short count
    // are not released.
    size_t walk = size_t(count) > bytes / sizeof(CH*) ? bytes / sizeof(CH*) : size_t(count);
    bool clean = true;
    for (size_t i = 0; i < walk; ++i) {
        // Null entries are skipped, which also lets a repeated call pass over the names an
        // earlier, partly refused call has freed.
        if (!names[i])
            continue;
        // Each freed entry is nulled at once, because the list may survive this call and must not
        // keep pointers to released text.
        if (BlockRegistry::Release(names[i], what))
            names[i] = nullptr;
        else
            clean = false; // the caller's text stays in the list, and the list with it
    }
    // One refused entry keeps the array and the caller's pointer, so the answer 0 leaves a list
    // that can still be inspected or passed in again.
    if (!clean)
        return 0;
    BlockRegistry::Release(names, what);
    *list = nullptr;
    return 1;
}

} // namespace

// One structure with the caller's flag. #FN turns the export's name into the text given to the
// log, so the name cannot drift from the function.
#define Q_ONE(FN, D, T, MODE) \
    QPL_API int32_t FN(T* s, uint32_t flag) { return One(D, s, MODE, flag, #FN); }
// One structure with no flag parameter: the mode is Always and the flag is fixed at 1.
#define Q_ALWAYS(FN, D, T) \
    QPL_API int32_t FN(T* s) { return One(D, s, M::Always, 1, #FN); }
// A list without a flag parameter, again Always with 1. The count is unsigned; rows with a signed
// count are written out by hand through CountedList.
#define Q_LIST(FN, D, T) \
    QPL_API int32_t FN(T* list, uint32_t count) { return List(D, list, count, M::Always, 1, #FN); }
// A list whose caller decides through the flag, passed on with ByFlag.
#define Q_LISTEX(FN, D, T) \
    QPL_API int32_t FN(T* list, uint32_t count, uint32_t flag) { return List(D, list, count, M::ByFlag, flag, #FN); }

// Null answers 0 without reaching the registry, so nothing is logged for it. Otherwise the answer
// is the registry's own.
QPL_API int32_t QPLFreeStringA(char* text) { return text ? BlockRegistry::Release(text, "QPLFreeStringA") : 0; }
QPL_API int32_t QPLFreeStringW(char16_t* text) { return text ? BlockRegistry::Release(text, "QPLFreeStringW") : 0; }

// The transport's pool lives as long as the process, so a block fetched before the client was
// shut down is still freed; a block the pool never handed out is logged by the pool and kept.
QPL_API void QPLFreeDownloadedBlock(void** block)
{
    // The pointer is nulled after the call, so a second call on the same variable ends here.
    if (!block || !*block)
        return;
    // A static call that needs no client. The caller's pointer is nulled afterwards even when the
    // pool keeps the block, as there is no result to report.
    CHttpPoster::FreeDownloadedBlock(*block);
    *block = nullptr;
}

// The row kind sets the export's signature, so changing it changes what programs must pass. Plain
// forms do not all follow one pattern: the plain app data takes a flag, while the plain account
// data does not.
Q_ONE(QPLFreeAppDataA, kAppDataA, _QPL_AppDataA, M::ByFlag)
Q_ONE(QPLFreeAppDataW, kAppDataW, _QPL_AppDataW, M::ByFlag)
Q_ONE(QPLFreeAppDataExA, kAppDataExA, _QPL_AppDataExA, M::ByFlag)
Q_ONE(QPLFreeAppDataExW, kAppDataExW, _QPL_AppDataExW, M::ByFlag)
Q_ONE(QPLFreeAppVersionExA, kAppVersionExA, _QPL_AppVersionExA, M::ByFlag)
Q_ONE(QPLFreeAppVersionExW, kAppVersionExW, _QPL_AppVersionExW, M::ByFlag)
Q_LISTEX(QPLFreeAppVersionListExA, kAppVersionExA, _QPL_AppVersionExA)
Q_LISTEX(QPLFreeAppVersionListExW, kAppVersionExW, _QPL_AppVersionExW)

Q_ALWAYS(QPLFreeResponseDataA, kResponse_DataA, _QPL_Response_DataA)
Q_ALWAYS(QPLFreeResponseDataW, kResponse_DataW, _QPL_Response_DataW)
Q_ONE(QPLFreeResponseDataExA, kResponse_DataExA, _QPL_Response_DataExA, M::ByFlag)
Q_ONE(QPLFreeResponseDataExW, kResponse_DataExW, _QPL_Response_DataExW, M::ByFlag)
Q_LIST(QPLFreeResponseDataListA, kResponse_DataA, _QPL_Response_DataA)
Q_LIST(QPLFreeResponseDataListW, kResponse_DataW, _QPL_Response_DataW)
Q_LISTEX(QPLFreeResponseDataListExA, kResponse_DataExA, _QPL_Response_DataExA)
Q_LISTEX(QPLFreeResponseDataListExW, kResponse_DataExW, _QPL_Response_DataExW)

Q_ALWAYS(QPLFreeAccountDataA, kAccountDataA, _QPL_AccountDataA)
Q_ALWAYS(QPLFreeAccountDataW, kAccountDataW, _QPL_AccountDataW)
Q_ONE(QPLFreeAccountDataExA, kAccountDataExA, _QPL_AccountDataExA, M::ByFlag)
Q_ONE(QPLFreeAccountDataExW, kAccountDataExW, _QPL_AccountDataExW, M::ByFlag)

Q_ONE(QPLFreeAdditionalContentA, kAdditionalContentA, _QPL_AdditionalContentA, M::ByFlag)
Q_ONE(QPLFreeAdditionalContentW, kAdditionalContentW, _QPL_AdditionalContentW, M::ByFlag)
Q_ONE(QPLFreeAdditionalContentExA, kAdditionalContentExA, _QPL_AdditionalContentExA, M::ByFlag)
Q_ONE(QPLFreeAdditionalContentExW, kAdditionalContentExW, _QPL_AdditionalContentExW, M::ByFlag)
Q_LIST(QPLFreeAdditionalContentListA, kAdditionalContentA, _QPL_AdditionalContentA)
Q_LIST(QPLFreeAdditionalContentListW, kAdditionalContentW, _QPL_AdditionalContentW)
Q_LISTEX(QPLFreeAdditionalContentListExW, kAdditionalContentExW, _QPL_AdditionalContentExW)

Q_ONE(QPLFreeFileRequestExA, kFileRequestExA, _QPL_FileRequestExA, M::ByFlag)
Q_ONE(QPLFreeFileRequestExW, kFileRequestExW, _QPL_FileRequestExW, M::ByFlag)
Q_LISTEX(QPLFreeFileRequestListExA, kFileRequestExA, _QPL_FileRequestExA)
Q_LISTEX(QPLFreeFileRequestListExW, kFileRequestExW, _QPL_FileRequestExW)

Q_ALWAYS(QPLFreeGameDataA, kGameDataA, _QPL_GameDataA)
Q_ALWAYS(QPLFreeGameDataW, kGameDataW, _QPL_GameDataW)
Q_ONE(QPLFreeGameDataExA, kGameDataExA, _QPL_GameDataExA, M::ByFlag)
Q_ONE(QPLFreeGameDataExW, kGameDataExW, _QPL_GameDataExW, M::ByFlag)
Q_LIST(QPLFreeGameDataListA, kGameDataA, _QPL_GameDataA)
Q_LIST(QPLFreeGameDataListW, kGameDataW, _QPL_GameDataW)
Q_LISTEX(QPLFreeGameDataListExA, kGameDataExA, _QPL_GameDataExA)
Q_LISTEX(QPLFreeGameDataListExW, kGameDataExW, _QPL_GameDataExW)
QPL_API int32_t QPLFreeUpdatedGameDataA(_QPL_Updated_GameDataA* data, uint32_t flag)
{
    // A flag of 0 leaves the caller a structure with a cleared game part; a nonzero flag frees the
    // structure too.
    return UpdatedGame(kUpdated_GameDataA, data, flag, "QPLFreeUpdatedGameDataA");
}
QPL_API int32_t QPLFreeUpdatedGameDataW(_QPL_Updated_GameDataW* data, uint32_t flag)
{
    return UpdatedGame(kUpdated_GameDataW, data, flag, "QPLFreeUpdatedGameDataW");
}

Q_ALWAYS(QPLFreePlayerDataA, kPlayerDataA, _QPL_PlayerDataA)
Q_ALWAYS(QPLFreePlayerDataW, kPlayerDataW, _QPL_PlayerDataW)
Q_ONE(QPLFreePlayerDataExA, kPlayerDataExA, _QPL_PlayerDataExA, M::ByFlag)
Q_ONE(QPLFreePlayerDataExW, kPlayerDataExW, _QPL_PlayerDataExW, M::ByFlag)
Q_LIST(QPLFreePlayerDataListA, kPlayerDataA, _QPL_PlayerDataA)
Q_LIST(QPLFreePlayerDataListW, kPlayerDataW, _QPL_PlayerDataW)
Q_LISTEX(QPLFreePlayerDataListExA, kPlayerDataExA, _QPL_PlayerDataExA)
Q_LISTEX(QPLFreePlayerDataListExW, kPlayerDataExW, _QPL_PlayerDataExW)
QPL_API int32_t QPLFreeUpdatedPlayerDataListA(_QPL_Updated_PlayerDataA* list, uint32_t count, uint32_t flag)
{
    // Not a macro row, because the player part of each element has to be cleared between releasing
    // the contents and freeing the array.
    return UpdatedPlayers(kUpdated_PlayerDataA, list, count, flag, "QPLFreeUpdatedPlayerDataListA");
}
QPL_API int32_t QPLFreeUpdatedPlayerDataListW(_QPL_Updated_PlayerDataW* list, uint32_t count, uint32_t flag)
{
    return UpdatedPlayers(kUpdated_PlayerDataW, list, count, flag, "QPLFreeUpdatedPlayerDataListW");
}
QPL_API int32_t QPLFreePlayerConnectionDataListA(_QPL_PlayerConnectionDataA* list, uint32_t count)
{
    // Written out because it passes a final false to ReleaseArray, which the Q_LIST rows leave at
    // its default.
    return ReleaseArray(kPlayerConnectionDataA, list, count, M::Always, 1, "QPLFreePlayerConnectionDataListA", false);
}
QPL_API int32_t QPLFreePlayerConnectionDataListW(_QPL_PlayerConnectionDataW* list, uint32_t count)
{
    return ReleaseArray(kPlayerConnectionDataW, list, count, M::Always, 1, "QPLFreePlayerConnectionDataListW", false);
}
Q_LISTEX(QPLFreePlayerConnectionDataListExA, kPlayerConnectionDataExA, _QPL_PlayerConnectionDataExA)
Q_LISTEX(QPLFreePlayerConnectionDataListExW, kPlayerConnectionDataExW, _QPL_PlayerConnectionDataExW)

Q_ONE(QPLFreeServerDataExA, kServer_DataExA, _QPL_Server_DataExA, M::ByFlag)
Q_ONE(QPLFreeServerDataExW, kServer_DataExW, _QPL_Server_DataExW, M::ByFlag)
Q_LISTEX(QPLFreeServerDataExListA, kServer_DataExA, _QPL_Server_DataExA)
Q_LISTEX(QPLFreeServerDataExListW, kServer_DataExW, _QPL_Server_DataExW)

QPL_API int32_t QPLFreeTournamentDataA(_QPL_TournamentDataA* s) { return One(kTournamentDataA, s, M::Never, 0, "QPLFreeTournamentDataA"); }
QPL_API int32_t QPLFreeTournamentDataW(_QPL_TournamentDataW* s) { return One(kTournamentDataW, s, M::Never, 0, "QPLFreeTournamentDataW"); }
Q_ONE(QPLFreeTournamentDataExA, kTournamentDataExA, _QPL_TournamentDataExA, M::ByFlag)
Q_ONE(QPLFreeTournamentDataExW, kTournamentDataExW, _QPL_TournamentDataExW, M::ByFlag)
Q_LIST(QPLFreeTournamentListA, kTournamentDataA, _QPL_TournamentDataA)
Q_LIST(QPLFreeTournamentListW, kTournamentDataW, _QPL_TournamentDataW)
Q_LISTEX(QPLFreeTournamentDataListExA, kTournamentDataExA, _QPL_TournamentDataExA)
Q_LISTEX(QPLFreeTournamentDataListExW, kTournamentDataExW, _QPL_TournamentDataExW)
Q_LIST(QPLFreeTeamDataListA, kTeamDataA, _QPL_TeamDataA)
Q_LIST(QPLFreeTeamDataListW, kTeamDataW, _QPL_TeamDataW)
Q_LISTEX(QPLFreeTeamDataListExA, kTeamDataExA, _QPL_TeamDataExA)
Q_LISTEX(QPLFreeTeamDataListExW, kTeamDataExW, _QPL_TeamDataExW)
Q_LIST(QPLFreeEntityDataListA, kEntity_DataA, _QPL_Entity_DataA)
Q_LIST(QPLFreeEntityDataListW, kEntity_DataW, _QPL_Entity_DataW)
Q_LISTEX(QPLFreeEntityDataListExA, kEntity_DataExA, _QPL_Entity_DataExA)
Q_LISTEX(QPLFreeEntityDataListExW, kEntity_DataExW, _QPL_Entity_DataExW)

Q_ONE(QPLFreeAchievementDataExA, kAchievementExA, _QPL_AchievementExA, M::ByFlag)
Q_ONE(QPLFreeAchievementDataExW, kAchievementExW, _QPL_AchievementExW, M::ByFlag)
Q_LIST(QPLFreeAchievementsListA, kAchievementA, _QPL_AchievementA)
Q_LIST(QPLFreeAchievementsListW, kAchievementW, _QPL_AchievementW)
Q_LISTEX(QPLFreeAchievementsListExA, kAchievementExA, _QPL_AchievementExA)
Q_LISTEX(QPLFreeAchievementsListExW, kAchievementExW, _QPL_AchievementExW)

Q_ONE(QPLFreeFileDataExA, kFileDataExA, _QPL_FileDataExA, M::ByFlag)
Q_ONE(QPLFreeFileDataExW, kFileDataExW, _QPL_FileDataExW, M::ByFlag)
Q_LISTEX(QPLFreeFileDataListExA, kFileDataExA, _QPL_FileDataExA)
Q_LISTEX(QPLFreeFileDataListExW, kFileDataExW, _QPL_FileDataExW)
Q_ONE(QPLFreeSavedGameDataExA, kSavedGameDataExA, _QPL_SavedGameDataExA, M::ByFlag)
Q_ONE(QPLFreeSavedGameDataExW, kSavedGameDataExW, _QPL_SavedGameDataExW, M::ByFlag)
Q_LISTEX(QPLFreeSavedGameDataListExA, kSavedGameDataExA, _QPL_SavedGameDataExA)
Q_LISTEX(QPLFreeSavedGameDataListExW, kSavedGameDataExW, _QPL_SavedGameDataExW)

Q_ONE(QPLFreeFriendExA, kFriendExA, _QPL_FriendExA, M::ByFlag)
Q_ONE(QPLFreeFriendExW, kFriendExW, _QPL_FriendExW, M::ByFlag)
QPL_API int32_t QPLFreeFriendsListA(_QPL_FriendA* list, int32_t count) { return CountedList(kFriendA, list, count, M::Always, 1, "QPLFreeFriendsListA"); }
QPL_API int32_t QPLFreeFriendsListW(_QPL_FriendW* list, int32_t count) { return CountedList(kFriendW, list, count, M::Always, 1, "QPLFreeFriendsListW"); }
QPL_API int32_t QPLFreeFriendsListExA(_QPL_FriendExA* list, int32_t count, uint32_t flag) { return CountedList(kFriendExA, list, count, M::ByFlag, flag, "QPLFreeFriendsListExA"); }
QPL_API int32_t QPLFreeFriendsListExW(_QPL_FriendExW* list, int32_t count, uint32_t flag) { return CountedList(kFriendExW, list, count, M::ByFlag, flag, "QPLFreeFriendsListExW"); }
Q_ALWAYS(QPLFreeChatRoomA, kChatRoomA, _QPL_ChatRoomA)
Q_ALWAYS(QPLFreeChatRoomW, kChatRoomW, _QPL_ChatRoomW)
Q_ONE(QPLFreeChatRoomExA, kChatRoomExA, _QPL_ChatRoomExA, M::ByFlag)
Q_ONE(QPLFreeChatRoomExW, kChatRoomExW, _QPL_ChatRoomExW, M::ByFlag)
QPL_API int32_t QPLFreeChatRoomsListA(_QPL_ChatRoomA* list, int32_t count) { return CountedList(kChatRoomA, list, count, M::Always, 1, "QPLFreeChatRoomsListA"); }
QPL_API int32_t QPLFreeChatRoomsListW(_QPL_ChatRoomW* list, int32_t count) { return CountedList(kChatRoomW, list, count, M::Always, 1, "QPLFreeChatRoomsListW"); }
QPL_API int32_t QPLFreeChatRoomsListExA(_QPL_ChatRoomExA* list, int32_t count, uint32_t flag) { return CountedList(kChatRoomExA, list, count, M::ByFlag, flag, "QPLFreeChatRoomsListExA"); }
QPL_API int32_t QPLFreeChatRoomsListExW(_QPL_ChatRoomExW* list, int32_t count, uint32_t flag) { return CountedList(kChatRoomExW, list, count, M::ByFlag, flag, "QPLFreeChatRoomsListExW"); }
Q_ALWAYS(QPLFreeMessageDataA, kMessageDataA, _QPL_MessageDataA)
Q_ALWAYS(QPLFreeMessageDataW, kMessageDataW, _QPL_MessageDataW)
Q_ONE(QPLFreeMessageDataExA, kMessageDataExA, _QPL_MessageDataExA, M::ByFlag)
Q_ONE(QPLFreeMessageDataExW, kMessageDataExW, _QPL_MessageDataExW, M::ByFlag)
Q_ONE(QPLFreeOnlineStatusMessageA, kOnlineStatusA, _QPL_OnlineStatusA, M::ByFlag)
Q_ONE(QPLFreeOnlineStatusMessageW, kOnlineStatusW, _QPL_OnlineStatusW, M::ByFlag)
Q_ONE(QPLFreeOnlineStatusDataExA, kOnlineStatusExA, _QPL_OnlineStatusExA, M::ByFlag)
Q_ONE(QPLFreeOnlineStatusDataExW, kOnlineStatusExW, _QPL_OnlineStatusExW, M::ByFlag)
QPL_API int32_t QPLFreeIRCUserListA(char*** list, int32_t count) { return UserList(list, count, "QPLFreeIRCUserListA"); }
QPL_API int32_t QPLFreeIRCUserListW(char16_t*** list, int32_t count) { return UserList(list, count, "QPLFreeIRCUserListW"); }
