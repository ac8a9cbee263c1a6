// Pins the exported structures' layouts on this platform: sizes, the offsets where fields added
// after a structure's first version begin, and the 8-byte boundaries of the 64-bit fields.
#include "client/api/Norvask.h"

#include <cstddef>

// Each check here is a static_assert, so nothing runs and no code is emitted: a structure that
// differs from its number stops the build with its name in the message. Sizes catch fields added,
// removed or widened. Offsets catch what a total can hide, such as two fields of equal size
// trading places. QPL_SAME then ties the A and W forms together by size, so most numbers are
// written for the A form alone.
#define QPL_SIZE(T, N) static_assert(sizeof(T) == (N), #T " changed size");
// The number is the byte where the field starts, not where it ends. For example, GameHashID starts
// at 48 in _QPL_TitleDataA and its 8 bytes end at 56, exactly the size pinned above. The macro
// brings its own semicolon, so uses are written without one.
#define QPL_AT(T, F, N) static_assert(offsetof(T, F) == (N), #T "::" #F " moved");

// sizeof counts padding, so a small field that fits into existing padding leaves the number
// unchanged. The two exception structures need separate numbers because their forms differ, 1608
// against 2760 bytes.
QPL_SIZE(_QPL_ExceptionDataExA, 1608)
QPL_SIZE(_QPL_ExceptionDataExW, 2760)
QPL_SIZE(_QPL_AppDataA, 128)
QPL_SIZE(_QPL_AppDataExA, 152)
QPL_SIZE(_QPL_BasicAppDataExA, 104)
QPL_SIZE(_QPL_GameConnectionSettingsExA, 32)
QPL_SIZE(_QPL_GameOptionsExA, 16)
QPL_SIZE(_QPL_AppVersionA, 40)
QPL_SIZE(_QPL_AppVersionW, 40)
QPL_SIZE(_QPL_AppVersionExA, 48)
QPL_SIZE(_QPL_AppVersionExW, 48)
QPL_SIZE(_QPL_Response_DataExA, 72)
QPL_SIZE(_QPL_GameDataA, 152)
QPL_SIZE(_QPL_GameDataExA, 184)
QPL_SIZE(_QPL_GameDataExW, 184)
QPL_SIZE(_QPL_Server_DataExA, 24)
QPL_SIZE(_QPL_JoinGameParamsExA, 32)
QPL_SIZE(_QPL_QuickStartOptionsExA, 20)
QPL_SIZE(_QPL_Player_UpdateDataExA, 56)
QPL_SIZE(_QPL_Player_EndGameDataExA, 72)
QPL_SIZE(_QPL_PlayerDataA, 208)
QPL_SIZE(_QPL_PlayerDataExA, 232)
QPL_SIZE(_QPL_PlayerConnectionDataExA, 32)
QPL_SIZE(_QPL_Updated_GameDataA, 168)
QPL_SIZE(_QPL_Updated_PlayerDataA, 216)
QPL_SIZE(_QPL_AchievementExA, 104)
QPL_SIZE(_QPL_TournamentDataExA, 104)
QPL_SIZE(_QPL_TeamDataExA, 56)
QPL_SIZE(_QPL_Entity_DataExA, 32)
QPL_SIZE(_QPL_FileDataExA, 80)
QPL_SIZE(_QPL_SaveGameOptionsExA, 32)
QPL_SIZE(_QPL_LibraryListRequestParamsExA, 28)
QPL_SIZE(_QPL_SavedGameDataExA, 104)
QPL_SIZE(_QPL_FileRequestExA, 48)
QPL_SIZE(_QPL_TitleTypeDataExA, 24)
QPL_SIZE(_QPL_LaunchCommandExA, 24)
QPL_SIZE(_QPL_TitleDataA, 56)
QPL_SIZE(_QPL_TitleDataExA, 64)
QPL_SIZE(_QPL_AccountDataA, 120)
QPL_SIZE(_QPL_AccountDataExA, 152)
QPL_SIZE(_QPL_AdditionalContentExA, 64)
QPL_SIZE(_QPL_FriendA, 96)
QPL_SIZE(_QPL_FriendExA, 104)
QPL_SIZE(_QPL_ChatRoomExA, 56)
QPL_SIZE(_QPL_MessageAuthorExA, 16)
QPL_SIZE(_QPL_MessageExA, 40)
QPL_SIZE(_QPL_MessageDataExA, 32)
QPL_SIZE(_QPL_OnlineStatusExA, 16)

// The A and W forms of one name share their layout, except where inline arrays differ.
#define QPL_SAME(N) static_assert(sizeof(_QPL_##N##A) == sizeof(_QPL_##N##W) && \
                                  sizeof(_QPL_##N##ExA) == sizeof(_QPL_##N##ExW), #N " forms differ");
QPL_SAME(GameData) QPL_SAME(PlayerData) QPL_SAME(Achievement) QPL_SAME(TournamentData) QPL_SAME(TeamData)
QPL_SAME(Entity_Data) QPL_SAME(FileRequest) QPL_SAME(TitleData) QPL_SAME(AccountData) QPL_SAME(Friend)
QPL_SAME(ChatRoom) QPL_SAME(Message) QPL_SAME(MessageData) QPL_SAME(OnlineStatus) QPL_SAME(AdditionalContent)
QPL_SAME(Response_Data) QPL_SAME(PlayerConnectionData) QPL_SAME(Player_UpdateData) QPL_SAME(Player_EndGameData)

// Fields of later versions: read or written only when Size reaches their end.
QPL_AT(_QPL_GameDataExA, ServerAddress, 160)
QPL_AT(_QPL_GameDataExA, ReadyToJoin, 172)
QPL_AT(_QPL_PlayerDataExA, AllyID, 212)
QPL_AT(_QPL_PlayerDataExA, MMGroupRank, 224)
QPL_AT(_QPL_Response_DataExA, ResponseCode, 56)
QPL_AT(_QPL_Response_DataExA, WebServer, 64)
QPL_AT(_QPL_Player_UpdateDataExA, AllyID, 44)
QPL_AT(_QPL_Player_EndGameDataExA, AllyID, 56)
QPL_AT(_QPL_AppDataExA, GetApplicationInfoAtStart, 136)
QPL_AT(_QPL_AppDataExA, BuildNumber, 140)
QPL_AT(_QPL_BasicAppDataExA, GetApplicationInfoAtStart, 92)
QPL_AT(_QPL_QuickStartOptionsExA, ChampionID, 16)

// 64-bit fields and the structures that embed them sit on 8-byte boundaries.
QPL_AT(_QPL_TitleDataA, GameHashID, 48)
QPL_AT(_QPL_TitleDataExA, GameHashID, 56)
static_assert(offsetof(_QPL_AccountDataExA, CurrentTitle) % 8 == 0, "CurrentTitle off its 8-byte boundary");
// The embedded plain title keeps GameHashID at 48, itself a multiple of 8, so the hash is aligned
// whenever CurrentTitle is.
static_assert(offsetof(_QPL_AccountDataA, CurrentTitle) % 8 == 0, "CurrentTitle off its 8-byte boundary");
// Only the remainder is checked: a shift of 4 bytes fails here, while a shift of 8 passes.
static_assert(offsetof(_QPL_FriendExA, CurrentTitle) % 8 == 0, "CurrentTitle off its 8-byte boundary");
// The W form is asserted separately because QPL_SAME(Friend) compares sizes and would not notice a
// moved field.
static_assert(offsetof(_QPL_FriendExW, CurrentTitle) % 8 == 0, "CurrentTitle off its 8-byte boundary");
