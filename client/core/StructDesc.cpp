// The descriptions of every exported structure, written once per structure for all variants.
#include "client/core/StructDesc.h"

#include "client/api/Norvask.h"

#include <cstring>
#include <iterator>

// Tells how many bytes of the caller's structure may be used, so that a program passing a shorter
// extended structure is not read past its end. The result never exceeds the described size. With a
// described size of 40, a declared 24 gives 24, while 0, 40 and 100 give 40. A field lies inside
// the limit when its offset plus its size is not above the result. For an extended form, s must
// point to at least four readable bytes, as it is not tested for null.
size_t StructDesc::Limit(const void* s) const
{
    // Plain forms carry no Size entry, so their first bytes are ordinary data and must not be
    // taken for a length. Their full size is the answer, and s is not read at all in this case.
    if (!extended)
        return size;
    uint32_t declared;
    // Copies the first four bytes rather than reading through a cast pointer, so nothing is
    // assumed about the alignment or the real type behind s. This relies on Size standing at
    // offset 0 in each extended structure. The field table takes its offsets from offsetof, but
    // this function does not consult the table, so moving Size would break it here without a
    // compile error.
    std::memcpy(&declared, s, sizeof declared);
    // A declared 0 is read as "not stated" and gives the full size, so a caller who zero-fills the
    // structure and leaves Size alone must still supply the whole of it. A larger value is cut to
    // the size known here, because the table describes no fields beyond that. There is no lower
    // bound: a declared 2 comes back as 2, which does not even cover the Size word.
    return declared == 0 || declared > size ? size : declared;
}

// One field of structure T.
#define QF(KIND, T, F) FieldDesc{FieldKind::KIND, uint16_t(offsetof(T, F)), uint16_t(sizeof(T::F)), nullptr, 0, #F},
// A pointer to COUNT structures described by NESTED (a WordArray when NESTED is null).
#define QA(KIND, T, F, COUNT, NESTED) \
    FieldDesc{FieldKind::KIND, uint16_t(offsetof(T, F)), uint16_t(sizeof(T::F)), NESTED, uint16_t(offsetof(T, COUNT)), #F},
// For a field that leads to exactly one other structure: Single for the GameData of a saved game,
// Embedded for CurrentTitle and Author. It takes the name of a description and adds the & itself,
// whereas QA takes a pointer so that it can also be given nullptr. The count offset is 0 and means
// nothing here, since there is no count field. As in QF and QA, the offset and size are cast to 16
// bits, so the described structures must stay below 65536 bytes. The comma at the end lets entries
// follow one another without separators.
#define QN(KIND, T, F, NESTED) FieldDesc{FieldKind::KIND, uint16_t(offsetof(T, F)), uint16_t(sizeof(T::F)), &NESTED, 0, #F},

// Makes a field table and the description that points to it, both named from the structure and
// variant: GameData with ExW gives kGameDataExWFields and kGameDataExW, with the name
// "GameDataExW" and the size of _QPL_GameDataExW. BASE is the number of leading entries shared
// with the base structure, and 0 where there is none. Updated_GameData passes 27, the number of
// entries in GAME_FIELDS, and Updated_PlayerData passes 44, the number in PLAYER_FIELDS. Nothing
// checks these figures, so adding a field to either list means raising its number in both
// variants.
#define QPL_DESC(N, V, EXT, WIDE, BASE, ...)                                                                 \
    static const FieldDesc k##N##V##Fields[] = {__VA_ARGS__};                                                          \
    const StructDesc k##N##V = {#N #V, uint16_t(sizeof(_QPL_##N##V)), EXT, WIDE, k##N##V##Fields,                \
                                uint16_t(std::size(k##N##V##Fields)), BASE};

// FIELDS(T, V) lists the shared fields; EXTRA(T, V) those only the extended forms have.
#define QPL_NONE(T, V)
// Makes the two plain descriptions, neither with a Size entry, so Limit returns their full size.
// FIELDS is passed as the name of a macro and expanded once for each variant. Its first argument
// is the structure type, which offsetof and sizeof need. Its second is the variant suffix, which
// the lists paste onto the names of nested descriptions: kTitleData with W becomes kTitleDataW. In
// this way a structure is linked to nested descriptions of its own variant, and the character
// width stays the same all the way down.
#define QPL_PLAIN2(N, FIELDS)                                                                                   \
    QPL_DESC(N, A, false, false, 0, FIELDS(_QPL_##N##A, A))                                                    \
    QPL_DESC(N, W, false, true, 0, FIELDS(_QPL_##N##W, W))
// Makes the two extended descriptions. Size comes first in the table, then the shared fields, then
// the extras, so a shared field stands one index later than in the plain table: PlayerName is
// entry 0 of PlayerDataA and entry 1 of PlayerDataExA. Code that pairs the two forms therefore
// cannot go by index. The order of the entries need not follow the memory layout, because each one
// carries its own offset. A structure without extras passes QPL_NONE, which expands to nothing.
#define QPL_EX2(N, FIELDS, EXTRA)                                                                               \
    QPL_DESC(N, ExA, true, false, 0, QF(Size, _QPL_##N##ExA, Size) FIELDS(_QPL_##N##ExA, ExA) EXTRA(_QPL_##N##ExA, ExA)) \
    QPL_DESC(N, ExW, true, true, 0, QF(Size, _QPL_##N##ExW, Size) FIELDS(_QPL_##N##ExW, ExW) EXTRA(_QPL_##N##ExW, ExW))
// Usable only where the plain and the extended forms share their whole field list, since a name
// missing from one of the four structures does not compile. AppData and AdditionalContent have
// plain fields that differ, so they call QPL_PLAIN2 and QPL_EX2 separately with a list for each.
// The order of the calls matters too: a nested description must be defined before the structure
// that refers to it, so TitleTypeData and LaunchCommand come before TitleData, and TitleData
// before AccountData and Friend.
#define QPL_ALL4(N, FIELDS, EXTRA) QPL_PLAIN2(N, FIELDS) QPL_EX2(N, FIELDS, EXTRA)

// ---------------------------------------------------------------- crash reports, application

#define EXCEPTION_FIELDS(T, V)                                                                                  \
    QF(Word, T, BuildNumber) QF(Text, T, ExceptionMessage) QF(Chars, T, ExceptionType) QF(Text, T, Misc)      \
    QF(Text, T, ModuleName) QF(Chars, T, OS) QF(Text, T, SubExceptionMessage) QF(Chars, T, SubExceptionType)   \
    QF(Chars, T, UserEmail) QF(Text, T, UserMessage) QF(Chars, T, Version) QF(Chars, T, FileName)             \
    QF(Pointer, T, ReportData) QF(Word, T, ReportDataSize) QF(Chars, T, CreateDate)
// Only the extended forms are made here, so the table of descriptions further down must list this
// structure with QPL_REFEX; QPL_REF4 would name plain descriptions that do not exist. A new
// structure needs both steps, its description and its entry in that table, or the lookups will not
// find it. ReportData is a plain Pointer entry with no count offset. Nothing in the description
// ties it to ReportDataSize, unlike a QA field, which records where its count is stored, so code
// that needs the length has to know the pair itself.
QPL_EX2(ExceptionData, EXCEPTION_FIELDS, QPL_NONE)

#define APPDATA_FIELDS(T, V)                                                                                    \
    QF(Text, T, ApplicationName) QF(Text, T, ServiceURL) QF(Text, T, ClientName) QF(Text, T, Version)          \
    QF(Text, T, ApplicationFolder) QF(Text, T, DataFolder) QF(Text, T, Company) QF(Word, T, TitleID)           \
    QF(Word, T, AlternateID1) QF(Word, T, AlternateID2) QF(Word, T, AutoCreateDefaultPlayer)                  \
    QF(Word, T, UseNATFacilitator) QF(Word, T, CheckGameVersions) QF(Word, T, TestServer)                     \
    QF(Word, T, CrashReporter) QF(Text, T, NATServer) QF(Word, T, NATServerPort)                              \
    QF(Word, T, MinFacilitatorConnections) QF(Word, T, GameServerMode) QF(Word, T, AllowAIPlayers)            \
    QF(Word, T, OutputDebugXML) QF(Word, T, Demo) QF(Word, T, AutoLogin) QF(Word, T, Reserved)
QPL_PLAIN2(AppData, APPDATA_FIELDS)
#define APPDATAEX_FIELDS(T, V)                                                                                  \
    QF(Text, T, ApplicationName) QF(Text, T, ServiceURL) QF(Text, T, ClientName) QF(Text, T, Version)          \
    QF(Text, T, ApplicationFolder) QF(Text, T, DataFolder) QF(Text, T, Company) QF(Word, T, TitleID)           \
    QF(Word, T, Reserved1) QF(Word, T, AlternateID1) QF(Word, T, AlternateID2) QF(Word, T, OutputDebugXML)    \
    QF(Word, T, Demo) QF(Word, T, AutoLogin) QF(Word, T, TestServer) QF(Word, T, CrashReporter)               \
    QF(Word, T, UseNATFacilitator) QF(Text, T, NATServer) QF(Word, T, NATServerPort)                          \
    QF(Word, T, MinFacilitatorConnections) QF(Word, T, GameServerMode) QF(Word, T, AutoCreateDefaultPlayer)   \
    QF(Word, T, CheckGameVersions) QF(Word, T, AllowAIPlayers) QF(Word, T, GetApplicationInfoAtStart)         \
    QF(Word, T, BuildNumber) QF(Word, T, Reserved2)
QPL_EX2(AppData, APPDATAEX_FIELDS, QPL_NONE)
#define BASICAPPDATA_FIELDS(T, V)                                                                               \
    QF(Text, T, ApplicationName) QF(Text, T, ClientName) QF(Text, T, Version) QF(Text, T, ApplicationFolder)   \
    QF(Text, T, DataFolder) QF(Text, T, Company) QF(Word, T, TitleID) QF(Word, T, AlternateID1)               \
    QF(Word, T, AlternateID2) QF(Word, T, CrashReporter) QF(Word, T, OutputDebugXML) QF(Word, T, Demo)        \
    QF(Word, T, AutoLogin) QF(Word, T, Reserved) QF(Word, T, TestServer)                                      \
    QF(Word, T, GetApplicationInfoAtStart) QF(Word, T, BuildNumber)
QPL_EX2(BasicAppData, BASICAPPDATA_FIELDS, QPL_NONE)
#define GAMECONNECTION_FIELDS(T, V)                                                                             \
    QF(Word, T, UseNATFacilitator) QF(Text, T, NATServer) QF(Word, T, NATServerPort)                          \
    QF(Word, T, MinFacilitatorConnections) QF(Word, T, GameServerMode)
QPL_EX2(GameConnectionSettings, GAMECONNECTION_FIELDS, QPL_NONE)
#define GAMEOPTIONS_FIELDS(T, V) QF(Word, T, AutoCreateDefaultPlayer) QF(Word, T, CheckGameVersions) QF(Word, T, AllowAIPlayers)
QPL_EX2(GameOptions, GAMEOPTIONS_FIELDS, QPL_NONE)

#define APPVERSION_FIELDS(T, V)                                                                                 \
    QF(Text, T, Text) QF(Word, T, Major) QF(Word, T, Minor) QF(Chars, T, Letters) QF(Chars, T, Suffix)        \
    QF(Word, T, Revision) QF(Word, T, ServerFlag) QF(Word, T, ProductionFlag)
QPL_ALL4(AppVersion, APPVERSION_FIELDS, QPL_NONE)

#define RESPONSE_FIELDS(T, V)                                                                                   \
    QF(Text, T, Reserved1) QF(Text, T, Message) QF(Text, T, OperationName) QF(Word, T, Reserved2)             \
    QF(Word, T, ClientError) QF(Word, T, OperationID) QF(Text, T, Reply)
#define RESPONSE_EXTRA(T, V) QF(Word, T, ResponseCode) QF(Text, T, WebServer)
QPL_ALL4(Response_Data, RESPONSE_FIELDS, RESPONSE_EXTRA)

// ---------------------------------------------------------------- games and players

#define GAME_FIELDS(T, V)                                                                                       \
    QF(Text, T, GameName) QF(Text, T, HostPlayerName) QF(Text, T, HostIP) QF(Text, T, Password)               \
    QF(Text, T, MapName) QF(Text, T, GameData) QF(Text, T, GameGUID) QF(Text, T, GameToken)                   \
    QF(Text, T, StartTime) QF(Text, T, LastNotificationTime) QF(Text, T, Version) QF(Word, T, HostPlayerID)   \
    QF(Word, T, HostPort) QF(Word, T, MinPlayers) QF(Word, T, MaxPlayers) QF(Word, T, TitleTypeID)            \
    QF(Word, T, TitleMapID) QF(Word, T, CurrentPlayers) QF(Word, T, GameID) QF(Word, T, UpdateFrequency)      \
    QF(Word, T, Ranked) QF(Word, T, IsPrivateGame) QF(Word, T, InProgress) QF(Word, T, MinimumGameTime)       \
    QF(Word, T, HostTeamID) QF(Word, T, HostEntityID) QF(Word, T, WinningTeamID)
#define GAME_EXTRA(T, V) QF(Text, T, ServerAddress) QF(Word, T, ServerPort) QF(Word, T, ReadyToJoin) QF(Word, T, GameStateID)
QPL_ALL4(GameData, GAME_FIELDS, GAME_EXTRA)

#define SERVER_FIELDS(T, V) QF(Text, T, Address) QF(Word, T, Port)
QPL_EX2(Server_Data, SERVER_FIELDS, QPL_NONE)
#define JOIN_FIELDS(T, V) QF(Word, T, GameID) QF(Text, T, Password) QF(Word, T, EntityID) QF(Word, T, TeamID) QF(Word, T, ChampionID)
QPL_EX2(JoinGameParams, JOIN_FIELDS, QPL_NONE)
#define QUICKSTART_FIELDS(T, V) QF(Word, T, EntityID) QF(Word, T, TeamID) QF(Word, T, MatchTypeID) QF(Word, T, ChampionID)
QPL_EX2(QuickStartOptions, QUICKSTART_FIELDS, QPL_NONE)

#define PLAYERUPDATE_FIELDS(T, V)                                                                               \
    QF(Text, T, PlayerName) QF(Word, T, IsConnected) QF(Text, T, PlayerData) QF(Word, T, AIPlayer)            \
    QF(Word, T, TeamID) QF(Word, T, EntityID)
#define PLAYERUPDATE_EXTRA(T, V) QF(Word, T, AllyID) QF(Word, T, ChampionID)
QPL_ALL4(Player_UpdateData, PLAYERUPDATE_FIELDS, PLAYERUPDATE_EXTRA)

#define ENDGAME_FIELDS(T, V)                                                                                    \
    QF(Text, T, PlayerName) QF(Text, T, VictoryConditionName) QF(Word, T, VictoryCondition) QF(Word, T, Score) \
    QF(Word, T, TeamScore) QF(Word, T, FavorPointsEarnedInGame) QF(Word, T, EntityGoalPointsEarnedInGame)     \
    QF(Word, T, AIPlayer) QF(Text, T, PlayerData)
#define ENDGAME_EXTRA(T, V) QF(Word, T, AllyID) QF(Word, T, VictoryStatusID) QF(Word, T, ChampionID)
QPL_ALL4(Player_EndGameData, ENDGAME_FIELDS, ENDGAME_EXTRA)

#define PLAYER_FIELDS(T, V)                                                                                     \
    QF(Text, T, PlayerName) QF(Text, T, IP) QF(Text, T, VictoryConditionName) QF(Word, T, TitleID)            \
    QF(Word, T, PlayerID) QF(Word, T, GameID) QF(Word, T, TeamID) QF(Word, T, ClanID)                         \
    QF(Word, T, VictoryCondition) QF(Word, T, Score) QF(Word, T, Default) QF(Word, T, IsConnected)            \
    QF(Text, T, PlayerData) QF(Word, T, Port) QF(Word, T, TournamentPlayerID) QF(Word, T, TournamentID)       \
    QF(Word, T, EntityID) QF(Word, T, EarnedFavorPoints) QF(Word, T, SpentFavorPoints)                        \
    QF(Word, T, CurrentFavorPoints) QF(Word, T, CompletedGames) QF(Word, T, GamesWon) QF(Word, T, GamesLost)  \
    QF(Word, T, Rank) QF(Word, T, MMGroup) QA(WordArray, T, SpecialtyItemIDs, NumSpecialtyItems, nullptr)     \
    QF(Word, T, NumSpecialtyItems) QF(Word, T, TeamScore) QF(Word, T, FavorPointsEarnedInGame)                \
    QF(Word, T, EntityGoalPointsEarnedInGame) QF(Word, T, MMStatus) QF(Word, T, AIPlayer)                     \
    QF(Text, T, GameVersion) QF(Word, T, CurrentWinningStreak) QF(Word, T, CurrentLosingStreak)               \
    QF(Word, T, CurrentDropoutStreak) QF(Word, T, LargestWinningStreak) QF(Word, T, LargestLosingStreak)      \
    QF(Word, T, LargestDropoutStreak) QF(Word, T, TotalWins) QF(Word, T, TotalLosses)                         \
    QF(Word, T, TotalDropouts) QF(Word, T, TotalPlaytime) QF(Word, T, Reserved)
#define PLAYER_EXTRA(T, V) QF(Word, T, AllyID) QF(Word, T, VictoryStatusID) QF(Word, T, ChampionID) QF(Word, T, MMGroupRank)
QPL_ALL4(PlayerData, PLAYER_FIELDS, PLAYER_EXTRA)

#define CONNECTION_FIELDS(T, V)                                                                                 \
    QF(Word, T, PlayerID) QF(Text, T, IP) QF(Word, T, Port) QF(Word, T, IsConnected) QF(Word, T, IsPending)   \
    QF(Word, T, NATFailed)
QPL_ALL4(PlayerConnectionData, CONNECTION_FIELDS, QPL_NONE)

QPL_DESC(Updated_GameData, A, false, false, 27,
         GAME_FIELDS(_QPL_Updated_GameDataA, A) QF(Word, _QPL_Updated_GameDataA, PlayerCount)
         QA(Array, _QPL_Updated_GameDataA, Players, PlayerCount, &kPlayerDataA))
QPL_DESC(Updated_GameData, W, false, true, 27,
         GAME_FIELDS(_QPL_Updated_GameDataW, W) QF(Word, _QPL_Updated_GameDataW, PlayerCount)
         QA(Array, _QPL_Updated_GameDataW, Players, PlayerCount, &kPlayerDataW))
QPL_DESC(Updated_PlayerData, A, false, false, 44,
         PLAYER_FIELDS(_QPL_Updated_PlayerDataA, A) QF(Word, _QPL_Updated_PlayerDataA, ConnectionCount)
         QA(Array, _QPL_Updated_PlayerDataA, Connections, ConnectionCount, &kPlayerConnectionDataA))
QPL_DESC(Updated_PlayerData, W, false, true, 44,
         PLAYER_FIELDS(_QPL_Updated_PlayerDataW, W) QF(Word, _QPL_Updated_PlayerDataW, ConnectionCount)
         QA(Array, _QPL_Updated_PlayerDataW, Connections, ConnectionCount, &kPlayerConnectionDataW))

// ---------------------------------------------------------------- achievements, tournaments

#define ACHIEVEMENT_FIELDS(T, V)                                                                                \
    QF(Word, T, AchievementID) QF(Word, T, AchievementType) QF(Word, T, ValueNumber) QF(Word, T, Quantity)    \
    QF(Word, T, ReservedNumber) QF(Word, T, IsProgressive) QF(Text, T, Value) QF(Word, T, TournamentID)       \
    QF(Word, T, EntityID) QF(Text, T, AchievementData) QF(Text, T, AchievementName)                           \
    QF(Text, T, AchievementDescription) QF(Text, T, AchievementImageURL) QF(Text, T, AchievementImageGreyURL) \
    QF(Word, T, PointsEarned) QF(Word, T, GoalPoints) QF(Word, T, FavorPointsEarned)                          \
    QF(Word, T, AchievementEarned)
QPL_ALL4(Achievement, ACHIEVEMENT_FIELDS, QPL_NONE)

#define TOURNAMENT_FIELDS(T, V)                                                                                 \
    QF(Text, T, TournamentName) QF(Text, T, StartDate) QF(Text, T, EndDate) QF(Text, T, TournamentData)       \
    QF(Text, T, NextTournamentDate) QF(Word, T, TournamentID) QF(Word, T, TitleID) QF(Word, T, CurrentGames)  \
    QF(Word, T, PlayersOnline) QF(Word, T, PlayersWaiting) QF(Word, T, GetMatchUpdateFrequency)               \
    QF(Word, T, TournamentStatus) QF(Word, T, TotalGames) QF(Word, T, MaxWaitTime) QF(Word, T, TitleTypeID)   \
    QF(Text, T, ServerAddress) QF(Word, T, ServerPort)
QPL_ALL4(TournamentData, TOURNAMENT_FIELDS, QPL_NONE)

#define TEAM_FIELDS(T, V)                                                                                       \
    QF(Text, T, TeamName) QF(Word, T, TeamID) QF(Word, T, ContributingPlayers) QF(Word, T, Wins)              \
    QF(Word, T, Losses) QF(Word, T, ReservedNumber) QF(Word, T, EarnedPoints) QF(Word, T, TournamentID)       \
    QF(Word, T, TournamentTeamID) QF(Word, T, GoalPoints)
QPL_ALL4(TeamData, TEAM_FIELDS, QPL_NONE)
#define ENTITY_FIELDS(T, V) QF(Text, T, EntityName) QF(Word, T, EntityID) QF(Word, T, TeamID) QF(Word, T, TotalPlayers)
QPL_ALL4(Entity_Data, ENTITY_FIELDS, QPL_NONE)

// ---------------------------------------------------------------- saved games and files

#define FILEDATA_FIELDS(T, V)                                                                                   \
    QF(Text, T, FileName) QF(Text, T, Desc) QF(Word, T, FileID) QF(Word, T, FileTypeID) QF(Word, T, DataSize) \
    QF(Bytes, T, Data) QF(Text, T, MD5) QF(Text, T, CreateDate) QF(Word, T, OverwriteExisting)                \
    QF(Word, T, AllowPublicAccess) QF(Text, T, DownloadURL)
QPL_EX2(FileData, FILEDATA_FIELDS, QPL_NONE)
#define SAVEOPTIONS_FIELDS(T, V) QF(Text, T, Name) QF(Text, T, Description) QF(Word, T, Quiet)
QPL_EX2(SaveGameOptions, SAVEOPTIONS_FIELDS, QPL_NONE)
#define LIBRARYLIST_FIELDS(T, V)                                                                                \
    QF(Word, T, Reserved) QF(Word, T, OrderBy) QF(Word, T, SortDirection) QF(Word, T, Page)                   \
    QF(Word, T, PageSize) QF(Word, T, Reserved2)
QPL_EX2(LibraryListRequestParams, LIBRARYLIST_FIELDS, QPL_NONE)
#define SAVEDGAME_FIELDS(T, V)                                                                                  \
    QF(Word, T, AccountID) QF(Word, T, CategoryID) QF(Word, T, Downloads) QF(Word, T, LibraryObjectID)        \
    QF(Word, T, PlayerID) QF(Word, T, Revision) QF(Word, T, StateID) QF(Text, T, Description)                 \
    QF(Text, T, Name) QF(Text, T, CreateDate) QF(Text, T, UpdateDate) QN(Single, T, GameData, kGameData##V)   \
    QF(Word, T, PlayerCount) QA(Array, T, Players, PlayerCount, &kPlayerData##V) QF(Word, T, FileCount)       \
    QA(Array, T, Files, FileCount, &kFileData##V)
QPL_EX2(SavedGameData, SAVEDGAME_FIELDS, QPL_NONE)

#define FILEREQUEST_FIELDS(T, V)                                                                                \
    QF(Text, T, URL) QF(Text, T, Folder) QF(Text, T, FileName) QF(Word, T, Reserved) QF(Word, T, Reserved2)   \
    QF(Pointer, T, ProgressCallback)
QPL_ALL4(FileRequest, FILEREQUEST_FIELDS, QPL_NONE)

// ---------------------------------------------------------------- titles, accounts, content

#define TITLETYPE_FIELDS(T, V) QF(Text, T, TitleTypeName) QF(Word, T, TitleTypeID) QF(Word, T, TitleID)
QPL_ALL4(TitleTypeData, TITLETYPE_FIELDS, QPL_NONE)
#define LAUNCH_FIELDS(T, V) QF(Text, T, Command) QF(Word, T, CommandType)
QPL_ALL4(LaunchCommand, LAUNCH_FIELDS, QPL_NONE)
#define TITLE_FIELDS(T, V)                                                                                      \
    QF(Text, T, TitleName) QF(Word, T, TitleID) QF(Word, T, Experience) QF(Word, T, QuickStartType)           \
    QF(Word, T, TitleTypeCount) QA(Array, T, TitleTypes, TitleTypeCount, &kTitleTypeData##V)                  \
    QF(Word, T, LaunchCommandCount) QA(Array, T, LaunchCommands, LaunchCommandCount, &kLaunchCommand##V)      \
    QF(Int64, T, GameHashID)
QPL_ALL4(TitleData, TITLE_FIELDS, QPL_NONE)
#define ACCOUNT_FIELDS(T, V)                                                                                    \
    QF(Text, T, AccountName) QF(Text, T, Email) QF(Text, T, ReservedText1) QF(Text, T, AvatarImageURL)        \
    QF(Text, T, Location) QF(Word, T, AccountID) QN(Embedded, T, CurrentTitle, kTitleData##V)                 \
    QF(Word, T, MyTitleCount) QA(Array, T, MyTitles, MyTitleCount, &kTitleData##V)
#define ACCOUNT_EXTRA(T, V) QF(Text, T, ReservedText2) QF(Text, T, ReservedText3)
QPL_ALL4(AccountData, ACCOUNT_FIELDS, ACCOUNT_EXTRA)
#define CONTENT_FIELDS(T, V)                                                                                    \
    QF(Text, T, Name) QF(Text, T, Description) QF(Word, T, ContentID) QF(Word, T, ContentTypeID)              \
    QF(Word, T, Authorized) QF(Word, T, AvailabilityType) QF(Text, T, ReservedText1)
#define CONTENT_PLAIN(T, V) CONTENT_FIELDS(T, V) QF(Word, T, Reserved)
#define CONTENT_EXTRA(T, V) QF(Text, T, ReservedText2) QF(Word, T, ID) QF(Word, T, TitleID)
QPL_PLAIN2(AdditionalContent, CONTENT_PLAIN)
QPL_EX2(AdditionalContent, CONTENT_FIELDS, CONTENT_EXTRA)

// ---------------------------------------------------------------- friends and chat

#define FRIEND_FIELDS(T, V)                                                                                     \
    QF(Word, T, AccountID) QF(Word, T, OnlineStatus) QF(Word, T, FriendState) QF(Text, T, AccountName)        \
    QF(Text, T, AvatarImageURL) QF(Text, T, LastOnlineDate) QN(Embedded, T, CurrentTitle, kTitleData##V)
QPL_ALL4(Friend, FRIEND_FIELDS, QPL_NONE)
#define CHATROOM_FIELDS(T, V)                                                                                   \
    QF(Text, T, ChatRoomID) QF(Text, T, LastPostDate) QF(Text, T, Title) QF(Word, T, OwnerID)                 \
    QF(Text, T, LastAccountName) QF(Word, T, LastAccountID) QF(Word, T, NewMessagesAvailable)
QPL_ALL4(ChatRoom, CHATROOM_FIELDS, QPL_NONE)
#define AUTHOR_FIELDS(T, V) QF(Word, T, AccountID) QF(Text, T, AccountName)
QPL_ALL4(MessageAuthor, AUTHOR_FIELDS, QPL_NONE)
#define MESSAGE_FIELDS(T, V) QF(Text, T, PostDate) QF(Text, T, MessageText) QN(Embedded, T, Author, kMessageAuthor##V)
QPL_ALL4(Message, MESSAGE_FIELDS, QPL_NONE)
#define MESSAGEDATA_FIELDS(T, V) QF(Text, T, LastReadDate) QF(Word, T, MessageCount) QA(Array, T, Messages, MessageCount, &kMessage##V)
QPL_ALL4(MessageData, MESSAGEDATA_FIELDS, QPL_NONE)
#define ONLINESTATUS_FIELDS(T, V) QF(Word, T, OnlineStatus) QF(Text, T, StatusMessage)
QPL_ALL4(OnlineStatus, ONLINESTATUS_FIELDS, QPL_NONE)

// ---------------------------------------------------------------- lookups

#define QPL_REF4(N) &k##N##A, &k##N##W, &k##N##ExA, &k##N##ExW,
#define QPL_REFEX(N) &k##N##ExA, &k##N##ExW,
static const StructDesc* const kAllDescs[] = {
    QPL_REFEX(ExceptionData) QPL_REF4(AppData) QPL_REFEX(BasicAppData) QPL_REFEX(GameConnectionSettings)
    QPL_REFEX(GameOptions) QPL_REF4(AppVersion) QPL_REF4(Response_Data) QPL_REF4(GameData)
    QPL_REFEX(Server_Data) QPL_REFEX(JoinGameParams) QPL_REFEX(QuickStartOptions) QPL_REF4(Player_UpdateData)
    QPL_REF4(Player_EndGameData) QPL_REF4(PlayerData) QPL_REF4(PlayerConnectionData)
    &kUpdated_GameDataA, &kUpdated_GameDataW, &kUpdated_PlayerDataA, &kUpdated_PlayerDataW,
    QPL_REF4(Achievement) QPL_REF4(TournamentData) QPL_REF4(TeamData) QPL_REF4(Entity_Data)
    QPL_REFEX(FileData) QPL_REFEX(SaveGameOptions) QPL_REFEX(LibraryListRequestParams) QPL_REFEX(SavedGameData)
    QPL_REF4(FileRequest) QPL_REF4(TitleTypeData) QPL_REF4(LaunchCommand) QPL_REF4(TitleData)
    QPL_REF4(AccountData) QPL_REF4(AdditionalContent) QPL_REF4(Friend) QPL_REF4(ChatRoom)
    QPL_REF4(MessageAuthor) QPL_REF4(Message) QPL_REF4(MessageData) QPL_REF4(OnlineStatus)
};

// Looks a description up by structure name with the variant suffix and without the _QPL_ prefix.
// "GameDataExW" is found, while "GameData", "_QPL_GameDataExW" and "gamedataexw" are not, since
// the comparison is exact and minds the case. name must not be null, because it goes straight to
// strcmp. The result points to a constant that lives as long as the library, so the caller may
// keep it and has nothing to free.
const StructDesc* FindStructDesc(const char* name)
{
    // A plain walk through the table, with one string comparison for each description until one
    // matches. The first match is the only possible one: the name string is built from the same
    // two parts as the constant's identifier, so a second description of the same name would not
    // compile. The order of the table therefore has no effect on the result and entries may be
    // moved freely.
    for (const StructDesc* d : kAllDescs)
        if (std::strcmp(d->name, name) == 0)
            return d;
    // Reached for an unknown name and also for a variant that was never made: "ExceptionDataA"
    // gives null because that structure has only its extended forms, and "Updated_GameDataExA"
    // because that one has only its plain forms. Callers have to test for null before they use the
    // result.
    return nullptr;
}

// Gives access to the whole table for code that goes through the descriptions one after another.
// count must not be null, as it is written without a test. It receives the number of descriptions,
// not of structures: GameData alone adds four, one for each variant. The array has no null entry
// at its end, so a loop has to stop at the count.
const StructDesc* const* AllStructDescs(size_t* count)
{
    *count = std::size(kAllDescs);
    // Returns the table itself and not a copy, so the pointer stays valid while the library is
    // loaded. Both the entries and the descriptions behind them are const; callers can read them
    // but not change them. The position of an entry is no stable identifier, since adding a
    // structure in the middle of the table shifts those after it; the name is the key to keep.
    return kAllDescs;
}
