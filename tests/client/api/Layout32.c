/* The exported structures with every pointer field counted as 4 bytes, as the library's
   historical 32-bit build laid them out (64-bit fields stay on 8-byte boundaries). */
#include <stdint.h>
/* Builds two name/value tables from the header's structures, one of sizes and one of field
   offsets, for C++ tests to look up by name. The define has to precede the Norvask.h include,
   because a macro changed after that point can no longer alter structures already declared. The
   values are compile-time constants, so nothing has to run before the tables are read. */
#define QPL_PTR(type) uint32_t
#include "client/api/Norvask.h"

#include <stddef.h>

#include "Layout32.h"

/* The name is both turned into text and pasted onto the prefix: S(AppDataA) gives {"AppDataA",
   sizeof(_QPL_AppDataA)}. The comma belongs to the macro, so the rows below need none. */
#define S(N) {#N, sizeof(_QPL_##N)},
/* The null name in the last row ends the table, so new rows go above it. The size test also
   compares the number of names, so a row added here needs its expected value there. */
const Layout32Entry kLayout32Sizes[] = {
    S(ExceptionDataExA) S(ExceptionDataExW) S(AppDataA) S(AppDataW) S(AppDataExA) S(AppDataExW)
    S(BasicAppDataExA) S(BasicAppDataExW) S(GameConnectionSettingsExA) S(GameConnectionSettingsExW)
    S(GameOptionsExA) S(GameOptionsExW) S(AppVersionA) S(AppVersionW) S(AppVersionExA) S(AppVersionExW)
    S(Response_DataA) S(Response_DataW) S(Response_DataExA) S(Response_DataExW)
    S(GameDataA) S(GameDataW) S(GameDataExA) S(GameDataExW) S(Server_DataExA) S(Server_DataExW)
    S(JoinGameParamsExA) S(JoinGameParamsExW) S(QuickStartOptionsExA) S(QuickStartOptionsExW)
    S(Player_UpdateDataExA) S(Player_UpdateDataExW) S(Player_EndGameDataExA) S(Player_EndGameDataExW)
    S(PlayerDataA) S(PlayerDataW) S(PlayerDataExA) S(PlayerDataExW)
    S(PlayerConnectionDataExA) S(PlayerConnectionDataExW)
    S(AchievementA) S(AchievementW) S(AchievementExA) S(AchievementExW)
    S(TournamentDataA) S(TournamentDataW) S(TournamentDataExA) S(TournamentDataExW)
    S(TeamDataA) S(TeamDataExA) S(Entity_DataA) S(Entity_DataExA)
    S(FileDataExA) S(FileDataExW) S(SaveGameOptionsExA) S(LibraryListRequestParamsExA)
    S(SavedGameDataExA) S(SavedGameDataExW) S(FileRequestA) S(FileRequestExA) S(FileRequestExW)
    S(TitleTypeDataExA) S(LaunchCommandExA) S(TitleDataExA) S(TitleDataExW) S(AccountDataExA) S(AccountDataExW)
    S(AdditionalContentExA) S(FriendExA) S(FriendExW) S(ChatRoomExA) S(MessageAuthorExA) S(MessageExA)
    S(MessageDataExA) S(OnlineStatusExA)
    {0, 0}};

/* Adjacent literals join, so O(GameDataExA, ServerPort) is keyed "GameDataExA.ServerPort", the
   spelling the test looks up. */
#define O(T, F) {#T "." #F, offsetof(_QPL_##T, F)},
/* Ends with a null name too. The offset test does not compare counts, so a row without an expected
   value passes unnoticed. */
const Layout32Entry kLayout32Offsets[] = {
    O(GameDataExA, ServerAddress) O(GameDataExA, ServerPort) O(GameDataExA, ReadyToJoin) O(GameDataExA, GameStateID)
    O(PlayerDataExA, AllyID) O(PlayerDataExA, VictoryStatusID) O(PlayerDataExA, ChampionID) O(PlayerDataExA, MMGroupRank)
    O(Player_UpdateDataExA, AllyID) O(Player_UpdateDataExA, ChampionID)
    O(Player_EndGameDataExA, AllyID) O(Player_EndGameDataExA, VictoryStatusID) O(Player_EndGameDataExA, ChampionID)
    O(Response_DataExA, ResponseCode) O(Response_DataExA, WebServer)
    O(AppDataExA, GetApplicationInfoAtStart) O(AppDataExA, BuildNumber)
    O(BasicAppDataExA, GetApplicationInfoAtStart) O(BasicAppDataExA, BuildNumber)
    O(QuickStartOptionsExA, ChampionID)
    O(TitleDataA, GameHashID) O(TitleDataExA, GameHashID) O(AccountDataExA, CurrentTitle) O(FriendExA, CurrentTitle)
    O(ExceptionDataExW, UserEmail) O(ExceptionDataExW, CreateDate)
    {0, 0}};
