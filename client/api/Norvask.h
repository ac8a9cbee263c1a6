/* Norvask client library: the public C interface (exported structures and functions). */
#ifndef NORVASK_H
#define NORVASK_H

/*
 * Conventions every export follows:
 *  - Names: functions begin with QPL; structures are _QPL_<name><variant>. Variant A holds
 *    UTF-8 texts, W UTF-16 texts (char16_t), ExA/ExW are the extended forms, which begin with
 *    their size in bytes. Set Size to sizeof the structure you pass; the library reads or writes
 *    a field added after the first version only when Size reaches the end of that field.
 *  - Texts the library returns are blocks of their own; give each back with the release
 *    function named beside the export (QPLFreeStringA/W for a bare text). Structures, arrays
 *    and texts the library returns are released through the QPLFree... functions below, never
 *    with free().
 *  - Exports return 1 for success and 0 for failure unless they say otherwise.
 *  - Length out-parameters: nick, e-mail and the achievements' XML take an int32_t*; game,
 *    player and saved-game-list XML, protected URLs and downloads a uint32_t* (kept as they
 *    always were). A text's length is in bytes (A) or UTF-16 units (W), without the
 *    terminator, and always 0 to INT32_MAX (2^31 - 1), so it reads the same through either
 *    type; a text that would be longer is not handed out (the export answers 0). A download's
 *    length is its byte count, at most the transport's reply limit (64 MiB).
 *  - Every release function checks that what it would free is a live block of the library; a
 *    pointer it never handed out, or one already released, is refused (0, one log line) and
 *    left alone. An address the library has since handed out again cannot be told apart.
 *
 * Sizes stated beside each extended structure are sizeof on this (64-bit) platform.
 *
 * Library settings: environment variables, read when the library is loaded and again by each
 * QPLInitializeClient... export (so a program linked against the library may set them in main,
 * before it initialises). Unset or empty: the default. A value out of range is refused with a
 * line in the library's log and the default stays.
 *
 *   variable                        value                                       default
 *   NORVASK_SERVICE_HOST            host of the web service's three endpoints   the platform's
 *                                   (a name or IPv4 address: letters, digits,   production host
 *                                   '.' and '-', at most 253 characters)
 *   NORVASK_SERVICE_PORT            its HTTPS port, 1-65535                     443
 *   NORVASK_CA_FILE                 a PEM file of the certificate authorities   the system's
 *                                   to trust (certificates are always checked)  store
 *   NORVASK_CREDENTIAL_DOMAIN       the credential domain of application        the platform's
 *                                   logins (a host-style name)
 *   NORVASK_TEST_NAT_HOST           the NAT host of the test environment        the platform's
 *   NORVASK_NAT_FACILITATOR_HOST    the NAT facilitator used when the service   the platform's
 *                                   lists none
 *   NORVASK_CONNECTION_CHECK_URLS   the addresses QPLVerifyInternetConnected    four sites
 *                                   tries, in order: one to four http:// or
 *                                   https:// URLs (each at most 2048 bytes)
 *                                   separated by blanks (spaces or tabs), e.g.
 *                                   "https://a.example/ http://b.example:8080/"
 *   NORVASK_TIMEOUT_MS              the budget of each phase of an exchange     30000
 *                                   with the service, in milliseconds
 *                                   (100-600000): resolving the name,
 *                                   connecting (TLS handshake included),
 *                                   sending, and each wait for the answer
 */

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
#define QPL_EXTERN_C extern "C"
#else
#define QPL_EXTERN_C
#endif

#if defined(__GNUC__)
#define QPL_API QPL_EXTERN_C __attribute__((visibility("default")))
#else
#define QPL_API QPL_EXTERN_C
#endif

/* Every pointer field of an exported structure is declared through QPL_PTR (the whole
   pointer type). A layout check redefines it to a 4-byte integer to compare the structures
   with the library's historical 32-bit sizes. */
#ifndef QPL_PTR
#define QPL_PTR(type) type
#endif

/* Download progress: bytes received so far, bytes expected, 0.0, 0. Return 0 to stop. */
typedef int32_t (*QPL_ProgressCallback)(uint32_t received, uint32_t expected, double fraction,
                                        int32_t reserved);

/* ---------------------------------------------------------------- crash reports */

/* Filled by the caller. The texts of ExceptionType .. CreateDate are inline arrays
   (UserEmail is 400 bytes in both forms). */
#define QPL_EXCEPTIONDATA_FIELDS(CH, EMAIL_CHARS)                                                 \
    uint32_t Size;                                                                                \
    uint32_t BuildNumber;                                                                         \
    QPL_PTR(const CH*) ExceptionMessage;                                                          \
    CH ExceptionType[256];                                                                        \
    QPL_PTR(const CH*) Misc;                                                                      \
    QPL_PTR(const CH*) ModuleName;                                                                \
    CH OS[256];                                                                                   \
    QPL_PTR(const CH*) SubExceptionMessage;                                                       \
    CH SubExceptionType[256];                                                                     \
    CH UserEmail[EMAIL_CHARS];                                                                    \
    QPL_PTR(const CH*) UserMessage;                                                               \
    CH Version[20];                                                                               \
    CH FileName[260];                                                                             \
    QPL_PTR(const void*) ReportData;                                                              \
    uint32_t ReportDataSize;                                                                      \
    CH CreateDate[100];

typedef struct _QPL_ExceptionDataExA { QPL_EXCEPTIONDATA_FIELDS(char, 400) } _QPL_ExceptionDataExA;        /* 1608 */
typedef struct _QPL_ExceptionDataExW { QPL_EXCEPTIONDATA_FIELDS(char16_t, 200) } _QPL_ExceptionDataExW;    /* 2760 */

/* ---------------------------------------------------------------- application data */

/* Texts are the caller's; null or "" means not given. */
#define QPL_APPDATA_FIELDS(CH)                                                                    \
    QPL_PTR(const CH*) ApplicationName;                                                           \
    QPL_PTR(const CH*) ServiceURL;                                                                \
    QPL_PTR(const CH*) ClientName;                                                                \
    QPL_PTR(const CH*) Version;                                                                   \
    QPL_PTR(const CH*) ApplicationFolder;                                                         \
    QPL_PTR(const CH*) DataFolder;                                                                \
    QPL_PTR(const CH*) Company;                                                                   \
    uint32_t TitleID;                                                                             \
    uint32_t AlternateID1;                                                                        \
    uint32_t AlternateID2;                                                                        \
    uint32_t AutoCreateDefaultPlayer;                                                             \
    uint32_t UseNATFacilitator;                                                                   \
    uint32_t CheckGameVersions;                                                                   \
    uint32_t TestServer;                                                                          \
    uint32_t CrashReporter;                                                                       \
    QPL_PTR(const CH*) NATServer;                                                                 \
    uint32_t NATServerPort;                                                                       \
    uint32_t MinFacilitatorConnections;                                                           \
    uint32_t GameServerMode;                                                                      \
    uint32_t AllowAIPlayers;                                                                      \
    uint32_t OutputDebugXML;                                                                      \
    uint32_t Demo;                                                                                \
    uint32_t AutoLogin;                                                                           \
    uint32_t Reserved;

typedef struct _QPL_AppDataA { QPL_APPDATA_FIELDS(char) } _QPL_AppDataA;
typedef struct _QPL_AppDataW { QPL_APPDATA_FIELDS(char16_t) } _QPL_AppDataW;

#define QPL_APPDATAEX_FIELDS(CH)                                                                  \
    uint32_t Size;                                                                                \
    QPL_PTR(const CH*) ApplicationName;                                                           \
    QPL_PTR(const CH*) ServiceURL;                                                                \
    QPL_PTR(const CH*) ClientName;                                                                \
    QPL_PTR(const CH*) Version;                                                                   \
    QPL_PTR(const CH*) ApplicationFolder;                                                         \
    QPL_PTR(const CH*) DataFolder;                                                                \
    QPL_PTR(const CH*) Company;                                                                   \
    uint32_t TitleID;                                                                             \
    uint32_t Reserved1;                                                                           \
    uint32_t AlternateID1;                                                                        \
    uint32_t AlternateID2;                                                                        \
    uint32_t OutputDebugXML;                                                                      \
    uint32_t Demo;                                                                                \
    uint32_t AutoLogin;                                                                           \
    uint32_t TestServer;                                                                          \
    uint32_t CrashReporter;                                                                       \
    uint32_t UseNATFacilitator;                                                                   \
    QPL_PTR(const CH*) NATServer;                                                                 \
    uint32_t NATServerPort;                                                                       \
    uint32_t MinFacilitatorConnections;                                                           \
    uint32_t GameServerMode;                                                                      \
    uint32_t AutoCreateDefaultPlayer;                                                             \
    uint32_t CheckGameVersions;                                                                   \
    uint32_t AllowAIPlayers;                                                                      \
    uint32_t GetApplicationInfoAtStart;                                                           \
    uint32_t BuildNumber;                                                                         \
    uint32_t Reserved2;

typedef struct _QPL_AppDataExA { QPL_APPDATAEX_FIELDS(char) } _QPL_AppDataExA;        /* 152 */
typedef struct _QPL_AppDataExW { QPL_APPDATAEX_FIELDS(char16_t) } _QPL_AppDataExW;    /* 152 */

#define QPL_BASICAPPDATAEX_FIELDS(CH)                                                             \
    uint32_t Size;                                                                                \
    QPL_PTR(const CH*) ApplicationName;                                                           \
    QPL_PTR(const CH*) ClientName;                                                                \
    QPL_PTR(const CH*) Version;                                                                   \
    QPL_PTR(const CH*) ApplicationFolder;                                                         \
    QPL_PTR(const CH*) DataFolder;                                                                \
    QPL_PTR(const CH*) Company;                                                                   \
    uint32_t TitleID;                                                                             \
    uint32_t AlternateID1;                                                                        \
    uint32_t AlternateID2;                                                                        \
    uint32_t CrashReporter;                                                                       \
    uint32_t OutputDebugXML;                                                                      \
    uint32_t Demo;                                                                                \
    uint32_t AutoLogin;                                                                           \
    uint32_t Reserved;                                                                            \
    uint32_t TestServer;                                                                          \
    uint32_t GetApplicationInfoAtStart;                                                           \
    uint32_t BuildNumber;

typedef struct _QPL_BasicAppDataExA { QPL_BASICAPPDATAEX_FIELDS(char) } _QPL_BasicAppDataExA;       /* 104 */
typedef struct _QPL_BasicAppDataExW { QPL_BASICAPPDATAEX_FIELDS(char16_t) } _QPL_BasicAppDataExW;   /* 104 */

#define QPL_GAMECONNECTIONSETTINGSEX_FIELDS(CH)                                                   \
    uint32_t Size;                                                                                \
    uint32_t UseNATFacilitator;                                                                   \
    QPL_PTR(const CH*) NATServer;                                                                 \
    uint32_t NATServerPort;                                                                       \
    uint32_t MinFacilitatorConnections;                                                           \
    uint32_t GameServerMode;

typedef struct _QPL_GameConnectionSettingsExA { QPL_GAMECONNECTIONSETTINGSEX_FIELDS(char) } _QPL_GameConnectionSettingsExA;       /* 32 */
typedef struct _QPL_GameConnectionSettingsExW { QPL_GAMECONNECTIONSETTINGSEX_FIELDS(char16_t) } _QPL_GameConnectionSettingsExW;   /* 32 */

#define QPL_GAMEOPTIONSEX_FIELDS                                                                  \
    uint32_t Size;                                                                                \
    uint32_t AutoCreateDefaultPlayer;                                                             \
    uint32_t CheckGameVersions;                                                                   \
    uint32_t AllowAIPlayers;

typedef struct _QPL_GameOptionsExA { QPL_GAMEOPTIONSEX_FIELDS } _QPL_GameOptionsExA;   /* 16 */
typedef struct _QPL_GameOptionsExW { QPL_GAMEOPTIONSEX_FIELDS } _QPL_GameOptionsExW;   /* 16 */

/* ---------------------------------------------------------------- application versions */

/* Letters and Suffix are not necessarily terminated. Text is a library block. */
#define QPL_APPVERSION_FIELDS(CH)                                                                 \
    QPL_PTR(CH*) Text;                                                                            \
    uint32_t Major;                                                                               \
    uint32_t Minor;                                                                               \
    CH Letters[2];                                                                                \
    CH Suffix[4];                                                                                 \
    uint32_t Revision;                                                                            \
    uint32_t ServerFlag;                                                                          \
    uint32_t ProductionFlag;

typedef struct _QPL_AppVersionA { QPL_APPVERSION_FIELDS(char) } _QPL_AppVersionA;
typedef struct _QPL_AppVersionW { QPL_APPVERSION_FIELDS(char16_t) } _QPL_AppVersionW;
typedef struct _QPL_AppVersionExA { uint32_t Size; QPL_APPVERSION_FIELDS(char) } _QPL_AppVersionExA;        /* 48 */
typedef struct _QPL_AppVersionExW { uint32_t Size; QPL_APPVERSION_FIELDS(char16_t) } _QPL_AppVersionExW;    /* 48 */

/* ---------------------------------------------------------------- last responses */

#define QPL_RESPONSEDATA_FIELDS(CH)                                                               \
    QPL_PTR(CH*) Reserved1;                                                                       \
    QPL_PTR(CH*) Message;                                                                         \
    QPL_PTR(CH*) OperationName;                                                                   \
    uint32_t Reserved2;                                                                           \
    int32_t ClientError;                                                                          \
    uint32_t OperationID;                                                                         \
    QPL_PTR(CH*) Reply;

typedef struct _QPL_Response_DataA { QPL_RESPONSEDATA_FIELDS(char) } _QPL_Response_DataA;
typedef struct _QPL_Response_DataW { QPL_RESPONSEDATA_FIELDS(char16_t) } _QPL_Response_DataW;
typedef struct _QPL_Response_DataExA {
    uint32_t Size;
    QPL_RESPONSEDATA_FIELDS(char)
    int32_t ResponseCode;
    QPL_PTR(char*) WebServer;
} _QPL_Response_DataExA;       /* 72 */
typedef struct _QPL_Response_DataExW {
    uint32_t Size;
    QPL_RESPONSEDATA_FIELDS(char16_t)
    int32_t ResponseCode;
    QPL_PTR(char16_t*) WebServer;
} _QPL_Response_DataExW;       /* 72 */

/* ---------------------------------------------------------------- games */

#define QPL_GAMEDATA_FIELDS(CH)                                                                   \
    QPL_PTR(CH*) GameName;                                                                        \
    QPL_PTR(CH*) HostPlayerName;                                                                  \
    QPL_PTR(CH*) HostIP;                                                                          \
    QPL_PTR(CH*) Password;                                                                        \
    QPL_PTR(CH*) MapName;                                                                         \
    QPL_PTR(CH*) GameData;                                                                        \
    QPL_PTR(CH*) GameGUID;                                                                        \
    QPL_PTR(CH*) GameToken;                                                                       \
    QPL_PTR(CH*) StartTime;                                                                       \
    QPL_PTR(CH*) LastNotificationTime;                                                            \
    QPL_PTR(CH*) Version;                                                                         \
    uint32_t HostPlayerID;                                                                        \
    uint32_t HostPort;                                                                            \
    uint32_t MinPlayers;                                                                          \
    uint32_t MaxPlayers;                                                                          \
    uint32_t TitleTypeID;                                                                         \
    uint32_t TitleMapID;                                                                          \
    uint32_t CurrentPlayers;                                                                      \
    uint32_t GameID;                                                                              \
    uint32_t UpdateFrequency;                                                                     \
    uint32_t Ranked;                                                                              \
    uint32_t IsPrivateGame;                                                                       \
    uint32_t InProgress;                                                                          \
    float MinimumGameTime;                                                                        \
    uint32_t HostTeamID;                                                                          \
    uint32_t HostEntityID;                                                                        \
    uint32_t WinningTeamID;

typedef struct _QPL_GameDataA { QPL_GAMEDATA_FIELDS(char) } _QPL_GameDataA;
typedef struct _QPL_GameDataW { QPL_GAMEDATA_FIELDS(char16_t) } _QPL_GameDataW;
#define QPL_GAMEDATAEX_FIELDS(CH)                                                                 \
    uint32_t Size;                                                                                \
    QPL_GAMEDATA_FIELDS(CH)                                                                       \
    QPL_PTR(CH*) ServerAddress;                                                                   \
    uint32_t ServerPort;                                                                          \
    uint32_t ReadyToJoin;                                                                         \
    uint32_t GameStateID;
typedef struct _QPL_GameDataExA { QPL_GAMEDATAEX_FIELDS(char) } _QPL_GameDataExA;       /* 184 */
typedef struct _QPL_GameDataExW { QPL_GAMEDATAEX_FIELDS(char16_t) } _QPL_GameDataExW;   /* 184 */

#define QPL_SERVERDATAEX_FIELDS(CH) uint32_t Size; QPL_PTR(CH*) Address; uint32_t Port;
typedef struct _QPL_Server_DataExA { QPL_SERVERDATAEX_FIELDS(char) } _QPL_Server_DataExA;       /* 24 */
typedef struct _QPL_Server_DataExW { QPL_SERVERDATAEX_FIELDS(char16_t) } _QPL_Server_DataExW;   /* 24 */

#define QPL_JOINGAMEPARAMSEX_FIELDS(CH)                                                           \
    uint32_t Size;                                                                                \
    uint32_t GameID;                                                                              \
    QPL_PTR(const CH*) Password;                                                                  \
    uint32_t EntityID;                                                                            \
    uint32_t TeamID;                                                                              \
    uint32_t ChampionID;
typedef struct _QPL_JoinGameParamsExA { QPL_JOINGAMEPARAMSEX_FIELDS(char) } _QPL_JoinGameParamsExA;       /* 32 */
typedef struct _QPL_JoinGameParamsExW { QPL_JOINGAMEPARAMSEX_FIELDS(char16_t) } _QPL_JoinGameParamsExW;   /* 32 */

#define QPL_QUICKSTARTOPTIONSEX_FIELDS                                                            \
    uint32_t Size;                                                                                \
    uint32_t EntityID;                                                                            \
    uint32_t TeamID;                                                                              \
    uint32_t MatchTypeID;                                                                         \
    uint32_t ChampionID;
typedef struct _QPL_QuickStartOptionsExA { QPL_QUICKSTARTOPTIONSEX_FIELDS } _QPL_QuickStartOptionsExA;   /* 20 */
typedef struct _QPL_QuickStartOptionsExW { QPL_QUICKSTARTOPTIONSEX_FIELDS } _QPL_QuickStartOptionsExW;   /* 20 */

#define QPL_PLAYERUPDATEDATA_FIELDS(CH)                                                           \
    QPL_PTR(CH*) PlayerName;                                                                      \
    uint32_t IsConnected;                                                                         \
    QPL_PTR(CH*) PlayerData;                                                                      \
    uint32_t AIPlayer;                                                                            \
    uint32_t TeamID;                                                                              \
    uint32_t EntityID;
typedef struct _QPL_Player_UpdateDataA { QPL_PLAYERUPDATEDATA_FIELDS(char) } _QPL_Player_UpdateDataA;
typedef struct _QPL_Player_UpdateDataW { QPL_PLAYERUPDATEDATA_FIELDS(char16_t) } _QPL_Player_UpdateDataW;
#define QPL_PLAYERUPDATEDATAEX_FIELDS(CH)                                                         \
    uint32_t Size;                                                                                \
    QPL_PLAYERUPDATEDATA_FIELDS(CH)                                                               \
    uint32_t AllyID;                                                                              \
    uint32_t ChampionID;
typedef struct _QPL_Player_UpdateDataExA { QPL_PLAYERUPDATEDATAEX_FIELDS(char) } _QPL_Player_UpdateDataExA;       /* 56 */
typedef struct _QPL_Player_UpdateDataExW { QPL_PLAYERUPDATEDATAEX_FIELDS(char16_t) } _QPL_Player_UpdateDataExW;   /* 56 */

#define QPL_PLAYERENDGAMEDATA_FIELDS(CH)                                                          \
    QPL_PTR(CH*) PlayerName;                                                                      \
    QPL_PTR(CH*) VictoryConditionName;                                                            \
    uint32_t VictoryCondition;                                                                    \
    uint32_t Score;                                                                               \
    uint32_t TeamScore;                                                                           \
    uint32_t FavorPointsEarnedInGame;                                                             \
    uint32_t EntityGoalPointsEarnedInGame;                                                        \
    uint32_t AIPlayer;                                                                            \
    QPL_PTR(CH*) PlayerData;
typedef struct _QPL_Player_EndGameDataA { QPL_PLAYERENDGAMEDATA_FIELDS(char) } _QPL_Player_EndGameDataA;
typedef struct _QPL_Player_EndGameDataW { QPL_PLAYERENDGAMEDATA_FIELDS(char16_t) } _QPL_Player_EndGameDataW;
#define QPL_PLAYERENDGAMEDATAEX_FIELDS(CH)                                                        \
    uint32_t Size;                                                                                \
    QPL_PLAYERENDGAMEDATA_FIELDS(CH)                                                              \
    uint32_t AllyID;                                                                              \
    uint32_t VictoryStatusID;                                                                     \
    uint32_t ChampionID;
typedef struct _QPL_Player_EndGameDataExA { QPL_PLAYERENDGAMEDATAEX_FIELDS(char) } _QPL_Player_EndGameDataExA;       /* 72 */
typedef struct _QPL_Player_EndGameDataExW { QPL_PLAYERENDGAMEDATAEX_FIELDS(char16_t) } _QPL_Player_EndGameDataExW;   /* 72 */

/* ---------------------------------------------------------------- lobby and game exports */
/*
 * Without a client every export of this block answers 0 and does nothing, except
 * QPLKickPlayer (-1), QPLGetRefreshAvailableGamesListFrequency (30), QPLGetUpdateFrequencyInSeconds
 * (20) and the callback setters, which work without one. A failed request answers 0 and leaves
 * its reply readable through the last-response exports.
 *
 * QPLGetAvailableGamesList...: *array and *count are null and 0 first; then a new array of the
 * title's games (release with QPLFreeGameDataListA/W(array, count) or
 * QPLFreeGameDataListExA/ExW(array, count, 1)); an empty list answers 1 with null and 0. The
 * filter (GameStatus) is 0 any game not started, 1 open games with room, 2 closed, 3 started;
 * above 3 reads as 0.
 * QPLGetRefreshAvailableGamesListFrequency: seconds between list refreshes (the title's once
 * a list gave it, else 30). QPLGetUpdateFrequencyInSeconds: the current game's.
 * QPLGetGameData... / QPLGetGameInfo...: a new structure (release with QPLFreeGameDataA/W(data)
 * or QPLFreeGameDataExA/ExW(data, 1)); GetGameInfo fetches a game without changing the current
 * one and leaves *data alone on failure.
 * QPLUpdateGameData...: the current game takes the structure's set fields (null: 0). Property
 * forms: one property by name; 0 for an unknown or empty name, 1 for a known one even when the
 * value changes nothing (numbers are stored only above 0; a Boolean is true for 1 and for any
 * value whose decimal text begins with "1").
 * QPLGetGameDataAsXML...: the game (the current one for id 0 or its own id, else fetched) as a
 * new text (release with QPLFreeStringA/W) and its length in bytes (A) or characters (W); 0
 * when there is no current game. QPLUpdateGameDataFromXML...: reads such a text into the
 * current game; 1 when it held a whole game.
 * QPLCreateGame...: a null structure is an empty game; the host fields left 0 take the active
 * character's. QPLJoinGame...: champion id 0; the Ex forms read every field of the structure.
 * QPLQuickMatch...: a random open game with room (neither full nor private), joined when join
 * is not 0; *data a new structure (released as QPLGetGameData's), null when none was found.
 * QPLQuickStartGame...: enters the service's queue; the callbacks report on a library thread:
 * matchmaking with the queue length after each poll (0 once a game is found), then game data
 * updated with 14. Options: null is all 0; ChampionID is read when Size reaches it.
 * QPLRequestServerListEx...: the title's game servers (release with
 * QPLFreeServerDataExListA/W(array, count, 1)); a server without a port gets defaultPort;
 * *array and *count are left alone on failure and for an empty list.
 * QPLUpdateGame...: the structure (null: nothing) and the entries (null or count 0: none) are
 * applied to the current game, then the game is sent. QPLKickPlayer: the client's error number,
 * 0 on success; kicking the user's own player leaves the game.
 * Callback setters: a null callback keeps the one set before; callbacks run on library threads.
 */
typedef void (*QPL_LobbyNoticeCallback)(uint32_t value);
QPL_API int32_t QPLGetAvailableGamesListFilteredA(_QPL_GameDataA** array, uint32_t* count, uint32_t filter);
QPL_API int32_t QPLGetAvailableGamesListFilteredW(_QPL_GameDataW** array, uint32_t* count, uint32_t filter);
QPL_API int32_t QPLGetAvailableGamesListFilteredExA(_QPL_GameDataExA** array, uint32_t* count, uint32_t filter);
QPL_API int32_t QPLGetAvailableGamesListFilteredExW(_QPL_GameDataExW** array, uint32_t* count, uint32_t filter);
QPL_API int32_t QPLGetAvailableGamesListA(_QPL_GameDataA** array, uint32_t* count);
QPL_API int32_t QPLGetAvailableGamesListW(_QPL_GameDataW** array, uint32_t* count);
QPL_API int32_t QPLGetAvailableGamesListExA(_QPL_GameDataExA** array, uint32_t* count);
QPL_API int32_t QPLGetAvailableGamesListExW(_QPL_GameDataExW** array, uint32_t* count);
QPL_API int32_t QPLGetRefreshAvailableGamesListFrequency(void);
QPL_API int32_t QPLGetGameDataA(_QPL_GameDataA** data);
QPL_API int32_t QPLGetGameDataW(_QPL_GameDataW** data);
QPL_API int32_t QPLGetGameDataExA(_QPL_GameDataExA** data);
QPL_API int32_t QPLGetGameDataExW(_QPL_GameDataExW** data);
QPL_API int32_t QPLUpdateGameDataA(const _QPL_GameDataA* data);
QPL_API int32_t QPLUpdateGameDataW(const _QPL_GameDataW* data);
QPL_API int32_t QPLUpdateGameDataExA(const _QPL_GameDataExA* data);
QPL_API int32_t QPLUpdateGameDataExW(const _QPL_GameDataExW* data);
QPL_API int32_t QPLGetGameDataAsXMLA(uint32_t gameID, char** xml, uint32_t* length);
QPL_API int32_t QPLGetGameDataAsXMLW(uint32_t gameID, char16_t** xml, uint32_t* length);
QPL_API int32_t QPLUpdateGameDataFromXMLA(const char* xml);
QPL_API int32_t QPLUpdateGameDataFromXMLW(const char16_t* xml);
QPL_API int32_t QPLUpdateGameDataStringPropertyA(const char* name, const char* value);
QPL_API int32_t QPLUpdateGameDataStringPropertyW(const char16_t* name, const char16_t* value);
QPL_API int32_t QPLUpdateGameDataIntPropertyA(const char* name, uint32_t value);
QPL_API int32_t QPLUpdateGameDataIntPropertyW(const char16_t* name, uint32_t value);
QPL_API int32_t QPLUpdateGameDataBooleanPropertyA(const char* name, uint32_t value);
QPL_API int32_t QPLUpdateGameDataBooleanPropertyW(const char16_t* name, uint32_t value);
QPL_API int32_t QPLUpdateGameDataInt64PropertyA(const char* name, int64_t value);
QPL_API int32_t QPLUpdateGameDataInt64PropertyW(const char16_t* name, int64_t value);
QPL_API int32_t QPLUpdateGameDataFloatPropertyA(const char* name, double value);
QPL_API int32_t QPLUpdateGameDataFloatPropertyW(const char16_t* name, double value);
QPL_API int32_t QPLGetUpdateFrequencyInSeconds(void);
QPL_API int32_t QPLGetGameInfoA(uint32_t gameID, _QPL_GameDataA** data);
QPL_API int32_t QPLGetGameInfoW(uint32_t gameID, _QPL_GameDataW** data);
QPL_API int32_t QPLGetGameInfoExA(uint32_t gameID, _QPL_GameDataExA** data);
QPL_API int32_t QPLGetGameInfoExW(uint32_t gameID, _QPL_GameDataExW** data);
QPL_API int32_t QPLCreateGameA(const _QPL_GameDataA* data);
QPL_API int32_t QPLCreateGameW(const _QPL_GameDataW* data);
QPL_API int32_t QPLCreateGameExA(const _QPL_GameDataExA* data);
QPL_API int32_t QPLCreateGameExW(const _QPL_GameDataExW* data);
QPL_API int32_t QPLJoinGameA(uint32_t gameID, const char* password, uint32_t teamID, uint32_t entityID);
QPL_API int32_t QPLJoinGameW(uint32_t gameID, const char16_t* password, uint32_t teamID, uint32_t entityID);
QPL_API int32_t QPLJoinGameExA(const _QPL_JoinGameParamsExA* params);
QPL_API int32_t QPLJoinGameExW(const _QPL_JoinGameParamsExW* params);
QPL_API int32_t QPLQuickMatchA(_QPL_GameDataA** data, uint32_t join, uint32_t teamID, uint32_t entityID);
QPL_API int32_t QPLQuickMatchW(_QPL_GameDataW** data, uint32_t join, uint32_t teamID, uint32_t entityID);
QPL_API int32_t QPLQuickMatchExA(_QPL_GameDataExA** data, uint32_t join, uint32_t teamID, uint32_t entityID);
QPL_API int32_t QPLQuickMatchExW(_QPL_GameDataExW** data, uint32_t join, uint32_t teamID, uint32_t entityID);
QPL_API int32_t QPLQuickStartGame(uint32_t entityID, uint32_t teamID);
QPL_API int32_t QPLQuickStartGameExA(const _QPL_QuickStartOptionsExA* options);
QPL_API int32_t QPLQuickStartGameExW(const _QPL_QuickStartOptionsExW* options);
QPL_API int32_t QPLExitQuickStartQueue(void);
QPL_API int32_t QPLOnMatchReady(void);
QPL_API int32_t QPLRequestRematch(const uint32_t* playerIDs, uint32_t count);
QPL_API int32_t QPLJoinRematchA(uint32_t gameID, const char* password, const uint32_t* playerIDs, uint32_t count,
                                uint32_t teamID, uint32_t entityID);
QPL_API int32_t QPLJoinRematchW(uint32_t gameID, const char16_t* password, const uint32_t* playerIDs, uint32_t count,
                                uint32_t teamID, uint32_t entityID);
QPL_API int32_t QPLJoinRematchGameA(uint32_t gameID, const char* password, uint32_t teamID, uint32_t entityID);
QPL_API int32_t QPLJoinRematchGameW(uint32_t gameID, const char16_t* password, uint32_t teamID, uint32_t entityID);
QPL_API int32_t QPLJoinRematchExA(const _QPL_JoinGameParamsExA* params, const uint32_t* playerIDs, uint32_t count);
QPL_API int32_t QPLJoinRematchExW(const _QPL_JoinGameParamsExW* params, const uint32_t* playerIDs, uint32_t count);
QPL_API int32_t QPLRequestServerListExA(_QPL_Server_DataExA** array, uint32_t* count, uint32_t defaultPort);
QPL_API int32_t QPLRequestServerListExW(_QPL_Server_DataExW** array, uint32_t* count, uint32_t defaultPort);
QPL_API int32_t QPLUpdateGameA(const _QPL_GameDataA* data, const _QPL_Player_UpdateDataA* players, uint32_t count);
QPL_API int32_t QPLUpdateGameW(const _QPL_GameDataW* data, const _QPL_Player_UpdateDataW* players, uint32_t count);
QPL_API int32_t QPLUpdateGameExA(const _QPL_GameDataExA* data, const _QPL_Player_UpdateDataExA* players,
                                 uint32_t count);
QPL_API int32_t QPLUpdateGameExW(const _QPL_GameDataExW* data, const _QPL_Player_UpdateDataExW* players,
                                 uint32_t count);
QPL_API int32_t QPLStartGame(void);
QPL_API int32_t QPLCancelGame(void);
QPL_API int32_t QPLQuitGame(void);
QPL_API int32_t QPLReplaceHost(void);
QPL_API int32_t QPLKickPlayer(uint32_t playerID, uint32_t action);
QPL_API void QPLSetOnGameDataUpdatedCallback(QPL_LobbyNoticeCallback callback);
QPL_API void QPLSetOnMatchmakingResponseCallback(QPL_LobbyNoticeCallback callback);
QPL_API void QPLSetOnTournamentRequestMatchResponseCallback(QPL_LobbyNoticeCallback callback);
/* Posting a finished game: the entries' results go into the current game's player of exactly
 * that PlayerName and into the active character of that name, then the whole game is sent as
 * completed or incomplete. Null entries or count 0: the players stay. A winning team above 0
 * and a game data text that is not empty replace the game's. VictoryCondition 0xFFFFFFFF keeps
 * the player's; AllyID, VictoryStatusID and ChampionID are taken when not 0 and when Size reaches
 * them. 1 when the post succeeded. */
QPL_API int32_t QPLPostCompletedGameA(const _QPL_Player_EndGameDataA* players, uint32_t count, const char* gameData,
                                      uint32_t winningTeamID);
QPL_API int32_t QPLPostCompletedGameW(const _QPL_Player_EndGameDataW* players, uint32_t count,
                                      const char16_t* gameData, uint32_t winningTeamID);
QPL_API int32_t QPLPostCompletedGameExA(const _QPL_Player_EndGameDataExA* players, uint32_t count,
                                        const char* gameData, uint32_t winningTeamID);
QPL_API int32_t QPLPostCompletedGameExW(const _QPL_Player_EndGameDataExW* players, uint32_t count,
                                        const char16_t* gameData, uint32_t winningTeamID);
QPL_API int32_t QPLPostIncompleteGameA(const _QPL_Player_EndGameDataA* players, uint32_t count, const char* gameData);
QPL_API int32_t QPLPostIncompleteGameW(const _QPL_Player_EndGameDataW* players, uint32_t count,
                                       const char16_t* gameData);
QPL_API int32_t QPLPostIncompleteGameExA(const _QPL_Player_EndGameDataExA* players, uint32_t count,
                                         const char* gameData);
QPL_API int32_t QPLPostIncompleteGameExW(const _QPL_Player_EndGameDataExW* players, uint32_t count,
                                         const char16_t* gameData);
/* ---------------------------------------------------------------- end of lobby and game exports */

/* ---------------------------------------------------------------- players */

#define QPL_PLAYERDATA_FIELDS(CH)                                                                 \
    QPL_PTR(CH*) PlayerName;                                                                      \
    QPL_PTR(CH*) IP;                                                                              \
    QPL_PTR(CH*) VictoryConditionName;                                                            \
    uint32_t TitleID;                                                                             \
    uint32_t PlayerID;                                                                            \
    uint32_t GameID;                                                                              \
    uint32_t TeamID;                                                                              \
    uint32_t ClanID;                                                                              \
    uint32_t VictoryCondition;                                                                    \
    uint32_t Score;                                                                               \
    uint32_t Default;                                                                             \
    uint32_t IsConnected;                                                                         \
    QPL_PTR(CH*) PlayerData;                                                                      \
    uint32_t Port;                                                                                \
    uint32_t TournamentPlayerID;                                                                  \
    uint32_t TournamentID;                                                                        \
    uint32_t EntityID;                                                                            \
    uint32_t EarnedFavorPoints;                                                                   \
    uint32_t SpentFavorPoints;                                                                    \
    uint32_t CurrentFavorPoints;                                                                  \
    uint32_t CompletedGames;                                                                      \
    uint32_t GamesWon;                                                                            \
    uint32_t GamesLost;                                                                           \
    uint32_t Rank;                                                                                \
    uint32_t MMGroup;                                                                             \
    QPL_PTR(uint32_t*) SpecialtyItemIDs;                                                          \
    uint32_t NumSpecialtyItems;                                                                   \
    uint32_t TeamScore;                                                                           \
    uint32_t FavorPointsEarnedInGame;                                                             \
    uint32_t EntityGoalPointsEarnedInGame;                                                        \
    uint32_t MMStatus;                                                                            \
    uint32_t AIPlayer;                                                                            \
    QPL_PTR(CH*) GameVersion;                                                                     \
    uint32_t CurrentWinningStreak;                                                                \
    uint32_t CurrentLosingStreak;                                                                 \
    uint32_t CurrentDropoutStreak;                                                                \
    uint32_t LargestWinningStreak;                                                                \
    uint32_t LargestLosingStreak;                                                                 \
    uint32_t LargestDropoutStreak;                                                                \
    uint32_t TotalWins;                                                                           \
    uint32_t TotalLosses;                                                                         \
    uint32_t TotalDropouts;                                                                       \
    uint32_t TotalPlaytime;                                                                       \
    uint32_t Reserved;

typedef struct _QPL_PlayerDataA { QPL_PLAYERDATA_FIELDS(char) } _QPL_PlayerDataA;
typedef struct _QPL_PlayerDataW { QPL_PLAYERDATA_FIELDS(char16_t) } _QPL_PlayerDataW;
#define QPL_PLAYERDATAEX_FIELDS(CH)                                                               \
    uint32_t Size;                                                                                \
    QPL_PLAYERDATA_FIELDS(CH)                                                                     \
    uint32_t AllyID;                                                                              \
    uint32_t VictoryStatusID;                                                                     \
    uint32_t ChampionID;                                                                          \
    uint32_t MMGroupRank;
typedef struct _QPL_PlayerDataExA { QPL_PLAYERDATAEX_FIELDS(char) } _QPL_PlayerDataExA;       /* 232 */
typedef struct _QPL_PlayerDataExW { QPL_PLAYERDATAEX_FIELDS(char16_t) } _QPL_PlayerDataExW;   /* 232 */

#define QPL_PLAYERCONNECTIONDATA_FIELDS(CH)                                                       \
    uint32_t PlayerID;                                                                            \
    QPL_PTR(CH*) IP;                                                                              \
    uint32_t Port;                                                                                \
    uint32_t IsConnected;                                                                         \
    uint32_t IsPending;                                                                           \
    uint32_t NATFailed;
typedef struct _QPL_PlayerConnectionDataA { QPL_PLAYERCONNECTIONDATA_FIELDS(char) } _QPL_PlayerConnectionDataA;
typedef struct _QPL_PlayerConnectionDataW { QPL_PLAYERCONNECTIONDATA_FIELDS(char16_t) } _QPL_PlayerConnectionDataW;
typedef struct _QPL_PlayerConnectionDataExA { uint32_t Size; QPL_PLAYERCONNECTIONDATA_FIELDS(char) } _QPL_PlayerConnectionDataExA;       /* 32 */
typedef struct _QPL_PlayerConnectionDataExW { uint32_t Size; QPL_PLAYERCONNECTIONDATA_FIELDS(char16_t) } _QPL_PlayerConnectionDataExW;   /* 32 */

/* Accepted for release only: the game part, then PlayerCount plain player structures. */
typedef struct _QPL_Updated_GameDataA {
    QPL_GAMEDATA_FIELDS(char)
    uint32_t PlayerCount;
    QPL_PTR(_QPL_PlayerDataA*) Players;
} _QPL_Updated_GameDataA;
typedef struct _QPL_Updated_GameDataW {
    QPL_GAMEDATA_FIELDS(char16_t)
    uint32_t PlayerCount;
    QPL_PTR(_QPL_PlayerDataW*) Players;
} _QPL_Updated_GameDataW;

/* Accepted for release only: the player part, then ConnectionCount plain connection entries. */
typedef struct _QPL_Updated_PlayerDataA {
    QPL_PLAYERDATA_FIELDS(char)
    uint32_t ConnectionCount;
    QPL_PTR(_QPL_PlayerConnectionDataA*) Connections;
} _QPL_Updated_PlayerDataA;
typedef struct _QPL_Updated_PlayerDataW {
    QPL_PLAYERDATA_FIELDS(char16_t)
    uint32_t ConnectionCount;
    QPL_PTR(_QPL_PlayerConnectionDataW*) Connections;
} _QPL_Updated_PlayerDataW;

/* ---------------------------------------------------------------- achievements */

#define QPL_ACHIEVEMENT_FIELDS(CH)                                                                \
    uint32_t AchievementID;                                                                       \
    uint32_t AchievementType;                                                                     \
    uint32_t ValueNumber;                                                                         \
    uint32_t Quantity;                                                                            \
    uint32_t ReservedNumber;                                                                      \
    uint32_t IsProgressive;                                                                       \
    QPL_PTR(CH*) Value;                                                                           \
    uint32_t TournamentID;                                                                        \
    uint32_t EntityID;                                                                            \
    QPL_PTR(CH*) AchievementData;                                                                 \
    QPL_PTR(CH*) AchievementName;                                                                 \
    QPL_PTR(CH*) AchievementDescription;                                                          \
    QPL_PTR(CH*) AchievementImageURL;                                                             \
    QPL_PTR(CH*) AchievementImageGreyURL;                                                         \
    uint32_t PointsEarned;                                                                        \
    uint32_t GoalPoints;                                                                          \
    uint32_t FavorPointsEarned;                                                                   \
    uint32_t AchievementEarned;
typedef struct _QPL_AchievementA { QPL_ACHIEVEMENT_FIELDS(char) } _QPL_AchievementA;
typedef struct _QPL_AchievementW { QPL_ACHIEVEMENT_FIELDS(char16_t) } _QPL_AchievementW;
typedef struct _QPL_AchievementExA { uint32_t Size; QPL_ACHIEVEMENT_FIELDS(char) } _QPL_AchievementExA;       /* 104 */
typedef struct _QPL_AchievementExW { uint32_t Size; QPL_ACHIEVEMENT_FIELDS(char16_t) } _QPL_AchievementExW;   /* 104 */

/* ---------------------------------------------------------------- tournaments */

#define QPL_TOURNAMENTDATA_FIELDS(CH)                                                             \
    QPL_PTR(CH*) TournamentName;                                                                  \
    QPL_PTR(CH*) StartDate;                                                                       \
    QPL_PTR(CH*) EndDate;                                                                         \
    QPL_PTR(CH*) TournamentData;                                                                  \
    QPL_PTR(CH*) NextTournamentDate;                                                              \
    uint32_t TournamentID;                                                                        \
    uint32_t TitleID;                                                                             \
    uint32_t CurrentGames;                                                                        \
    uint32_t PlayersOnline;                                                                       \
    uint32_t PlayersWaiting;                                                                      \
    uint32_t GetMatchUpdateFrequency;                                                             \
    uint32_t TournamentStatus;                                                                    \
    uint32_t TotalGames;                                                                          \
    uint32_t MaxWaitTime;                                                                         \
    uint32_t TitleTypeID;                                                                         \
    QPL_PTR(CH*) ServerAddress;                                                                   \
    uint32_t ServerPort;
typedef struct _QPL_TournamentDataA { QPL_TOURNAMENTDATA_FIELDS(char) } _QPL_TournamentDataA;
typedef struct _QPL_TournamentDataW { QPL_TOURNAMENTDATA_FIELDS(char16_t) } _QPL_TournamentDataW;
typedef struct _QPL_TournamentDataExA { uint32_t Size; QPL_TOURNAMENTDATA_FIELDS(char) } _QPL_TournamentDataExA;       /* 104 */
typedef struct _QPL_TournamentDataExW { uint32_t Size; QPL_TOURNAMENTDATA_FIELDS(char16_t) } _QPL_TournamentDataExW;   /* 104 */

#define QPL_TEAMDATA_FIELDS(CH)                                                                   \
    QPL_PTR(CH*) TeamName;                                                                        \
    uint32_t TeamID;                                                                              \
    uint32_t ContributingPlayers;                                                                 \
    uint32_t Wins;                                                                                \
    uint32_t Losses;                                                                              \
    uint32_t ReservedNumber;                                                                      \
    uint32_t EarnedPoints;                                                                        \
    uint32_t TournamentID;                                                                        \
    uint32_t TournamentTeamID;                                                                    \
    uint32_t GoalPoints;
typedef struct _QPL_TeamDataA { QPL_TEAMDATA_FIELDS(char) } _QPL_TeamDataA;
typedef struct _QPL_TeamDataW { QPL_TEAMDATA_FIELDS(char16_t) } _QPL_TeamDataW;
typedef struct _QPL_TeamDataExA { uint32_t Size; QPL_TEAMDATA_FIELDS(char) } _QPL_TeamDataExA;       /* 56 */
typedef struct _QPL_TeamDataExW { uint32_t Size; QPL_TEAMDATA_FIELDS(char16_t) } _QPL_TeamDataExW;   /* 56 */

#define QPL_ENTITYDATA_FIELDS(CH)                                                                 \
    QPL_PTR(CH*) EntityName;                                                                      \
    uint32_t EntityID;                                                                            \
    uint32_t TeamID;                                                                              \
    uint32_t TotalPlayers;
typedef struct _QPL_Entity_DataA { QPL_ENTITYDATA_FIELDS(char) } _QPL_Entity_DataA;
typedef struct _QPL_Entity_DataW { QPL_ENTITYDATA_FIELDS(char16_t) } _QPL_Entity_DataW;
typedef struct _QPL_Entity_DataExA { uint32_t Size; QPL_ENTITYDATA_FIELDS(char) } _QPL_Entity_DataExA;       /* 32 */
typedef struct _QPL_Entity_DataExW { uint32_t Size; QPL_ENTITYDATA_FIELDS(char16_t) } _QPL_Entity_DataExW;   /* 32 */

/* ---------------------------------------------------------------- saved games and files */

#define QPL_FILEDATAEX_FIELDS(CH)                                                                 \
    uint32_t Size;                                                                                \
    QPL_PTR(CH*) FileName;                                                                        \
    QPL_PTR(CH*) Desc;                                                                            \
    uint32_t FileID;                                                                              \
    uint32_t FileTypeID;                                                                          \
    uint32_t DataSize;                                                                            \
    QPL_PTR(void*) Data;                                                                          \
    QPL_PTR(CH*) MD5;                                                                             \
    QPL_PTR(CH*) CreateDate;                                                                      \
    uint32_t OverwriteExisting;                                                                   \
    uint32_t AllowPublicAccess;                                                                   \
    QPL_PTR(CH*) DownloadURL;
typedef struct _QPL_FileDataExA { QPL_FILEDATAEX_FIELDS(char) } _QPL_FileDataExA;       /* 80 */
typedef struct _QPL_FileDataExW { QPL_FILEDATAEX_FIELDS(char16_t) } _QPL_FileDataExW;   /* 80 */

#define QPL_SAVEGAMEOPTIONSEX_FIELDS(CH)                                                          \
    uint32_t Size;                                                                                \
    QPL_PTR(const CH*) Name;                                                                      \
    QPL_PTR(const CH*) Description;                                                               \
    uint32_t Quiet;
typedef struct _QPL_SaveGameOptionsExA { QPL_SAVEGAMEOPTIONSEX_FIELDS(char) } _QPL_SaveGameOptionsExA;       /* 32 */
typedef struct _QPL_SaveGameOptionsExW { QPL_SAVEGAMEOPTIONSEX_FIELDS(char16_t) } _QPL_SaveGameOptionsExW;   /* 32 */

#define QPL_LIBRARYLISTREQUESTPARAMSEX_FIELDS                                                     \
    uint32_t Size;                                                                                \
    uint32_t Reserved;                                                                            \
    uint32_t OrderBy;                                                                             \
    uint32_t SortDirection;                                                                       \
    uint32_t Page;                                                                                \
    uint32_t PageSize;                                                                            \
    uint32_t Reserved2;
typedef struct _QPL_LibraryListRequestParamsExA { QPL_LIBRARYLISTREQUESTPARAMSEX_FIELDS } _QPL_LibraryListRequestParamsExA;   /* 28 */
typedef struct _QPL_LibraryListRequestParamsExW { QPL_LIBRARYLISTREQUESTPARAMSEX_FIELDS } _QPL_LibraryListRequestParamsExW;   /* 28 */

#define QPL_SAVEDGAMEDATAEX_FIELDS(CH, V)                                                         \
    uint32_t Size;                                                                                \
    uint32_t AccountID;                                                                           \
    uint32_t CategoryID;                                                                          \
    uint32_t Downloads;                                                                           \
    uint32_t LibraryObjectID;                                                                     \
    uint32_t PlayerID;                                                                            \
    uint32_t Revision;                                                                            \
    uint32_t StateID;                                                                             \
    QPL_PTR(CH*) Description;                                                                     \
    QPL_PTR(CH*) Name;                                                                            \
    QPL_PTR(CH*) CreateDate;                                                                      \
    QPL_PTR(CH*) UpdateDate;                                                                      \
    QPL_PTR(_QPL_GameDataEx##V*) GameData;                                                        \
    uint32_t PlayerCount;                                                                         \
    QPL_PTR(_QPL_PlayerDataEx##V*) Players;                                                       \
    uint32_t FileCount;                                                                           \
    QPL_PTR(_QPL_FileDataEx##V*) Files;
typedef struct _QPL_SavedGameDataExA { QPL_SAVEDGAMEDATAEX_FIELDS(char, A) } _QPL_SavedGameDataExA;       /* 104 */
typedef struct _QPL_SavedGameDataExW { QPL_SAVEDGAMEDATAEX_FIELDS(char16_t, W) } _QPL_SavedGameDataExW;   /* 104 */

#define QPL_FILEREQUEST_FIELDS(CH)                                                                \
    QPL_PTR(const CH*) URL;                                                                       \
    QPL_PTR(const CH*) Folder;                                                                    \
    QPL_PTR(const CH*) FileName;                                                                  \
    uint32_t Reserved;                                                                            \
    uint32_t Reserved2;                                                                           \
    QPL_PTR(QPL_ProgressCallback) ProgressCallback;
typedef struct _QPL_FileRequestA { QPL_FILEREQUEST_FIELDS(char) } _QPL_FileRequestA;
typedef struct _QPL_FileRequestW { QPL_FILEREQUEST_FIELDS(char16_t) } _QPL_FileRequestW;
typedef struct _QPL_FileRequestExA { uint32_t Size; QPL_FILEREQUEST_FIELDS(char) } _QPL_FileRequestExA;       /* 48 */
typedef struct _QPL_FileRequestExW { uint32_t Size; QPL_FILEREQUEST_FIELDS(char16_t) } _QPL_FileRequestExW;   /* 48 */

/* ---------------------------------------------------------------- titles, accounts, content */

#define QPL_TITLETYPEDATA_FIELDS(CH)                                                              \
    QPL_PTR(CH*) TitleTypeName;                                                                   \
    int32_t TitleTypeID;                                                                          \
    int32_t TitleID;
typedef struct _QPL_TitleTypeDataA { QPL_TITLETYPEDATA_FIELDS(char) } _QPL_TitleTypeDataA;
typedef struct _QPL_TitleTypeDataW { QPL_TITLETYPEDATA_FIELDS(char16_t) } _QPL_TitleTypeDataW;
typedef struct _QPL_TitleTypeDataExA { uint32_t Size; QPL_TITLETYPEDATA_FIELDS(char) } _QPL_TitleTypeDataExA;       /* 24 */
typedef struct _QPL_TitleTypeDataExW { uint32_t Size; QPL_TITLETYPEDATA_FIELDS(char16_t) } _QPL_TitleTypeDataExW;   /* 24 */

#define QPL_LAUNCHCOMMAND_FIELDS(CH) QPL_PTR(CH*) Command; int32_t CommandType;
typedef struct _QPL_LaunchCommandA { QPL_LAUNCHCOMMAND_FIELDS(char) } _QPL_LaunchCommandA;
typedef struct _QPL_LaunchCommandW { QPL_LAUNCHCOMMAND_FIELDS(char16_t) } _QPL_LaunchCommandW;
typedef struct _QPL_LaunchCommandExA { uint32_t Size; QPL_LAUNCHCOMMAND_FIELDS(char) } _QPL_LaunchCommandExA;       /* 24 */
typedef struct _QPL_LaunchCommandExW { uint32_t Size; QPL_LAUNCHCOMMAND_FIELDS(char16_t) } _QPL_LaunchCommandExW;   /* 24 */

/* V is the variant of the nested arrays (A, W, ExA, ExW). GameHashID lies on an 8-byte
   boundary. */
#define QPL_TITLEDATA_FIELDS(CH, V)                                                               \
    QPL_PTR(CH*) TitleName;                                                                       \
    int32_t TitleID;                                                                              \
    int32_t Experience;                                                                           \
    int32_t QuickStartType;                                                                       \
    uint32_t TitleTypeCount;                                                                      \
    QPL_PTR(_QPL_TitleTypeData##V*) TitleTypes;                                                   \
    uint32_t LaunchCommandCount;                                                                  \
    QPL_PTR(_QPL_LaunchCommand##V*) LaunchCommands;                                               \
    int64_t GameHashID;
typedef struct _QPL_TitleDataA { QPL_TITLEDATA_FIELDS(char, A) } _QPL_TitleDataA;
typedef struct _QPL_TitleDataW { QPL_TITLEDATA_FIELDS(char16_t, W) } _QPL_TitleDataW;
typedef struct _QPL_TitleDataExA { uint32_t Size; QPL_TITLEDATA_FIELDS(char, ExA) } _QPL_TitleDataExA;       /* 64 */
typedef struct _QPL_TitleDataExW { uint32_t Size; QPL_TITLEDATA_FIELDS(char16_t, ExW) } _QPL_TitleDataExW;   /* 64 */

#define QPL_ACCOUNTDATA_FIELDS(CH, V)                                                             \
    QPL_PTR(CH*) AccountName;                                                                     \
    QPL_PTR(CH*) Email;                                                                           \
    QPL_PTR(CH*) ReservedText1;                                                                   \
    QPL_PTR(CH*) AvatarImageURL;                                                                  \
    QPL_PTR(CH*) Location;                                                                        \
    int32_t AccountID;                                                                            \
    _QPL_TitleData##V CurrentTitle;                                                               \
    uint32_t MyTitleCount;                                                                        \
    QPL_PTR(_QPL_TitleData##V*) MyTitles;
typedef struct _QPL_AccountDataA { QPL_ACCOUNTDATA_FIELDS(char, A) } _QPL_AccountDataA;
typedef struct _QPL_AccountDataW { QPL_ACCOUNTDATA_FIELDS(char16_t, W) } _QPL_AccountDataW;
typedef struct _QPL_AccountDataExA {
    uint32_t Size;
    QPL_ACCOUNTDATA_FIELDS(char, ExA)
    QPL_PTR(char*) ReservedText2;
    QPL_PTR(char*) ReservedText3;
} _QPL_AccountDataExA;       /* 152 */
typedef struct _QPL_AccountDataExW {
    uint32_t Size;
    QPL_ACCOUNTDATA_FIELDS(char16_t, ExW)
    QPL_PTR(char16_t*) ReservedText2;
    QPL_PTR(char16_t*) ReservedText3;
} _QPL_AccountDataExW;       /* 152 */

#define QPL_ADDITIONALCONTENT_FIELDS(CH)                                                          \
    QPL_PTR(CH*) Name;                                                                            \
    QPL_PTR(CH*) Description;                                                                     \
    int32_t ContentID;                                                                            \
    int32_t ContentTypeID;                                                                        \
    uint32_t Authorized;                                                                          \
    int32_t AvailabilityType;                                                                     \
    QPL_PTR(CH*) ReservedText1;
typedef struct _QPL_AdditionalContentA { QPL_ADDITIONALCONTENT_FIELDS(char) uint32_t Reserved; } _QPL_AdditionalContentA;
typedef struct _QPL_AdditionalContentW { QPL_ADDITIONALCONTENT_FIELDS(char16_t) uint32_t Reserved; } _QPL_AdditionalContentW;
typedef struct _QPL_AdditionalContentExA {
    uint32_t Size;
    QPL_ADDITIONALCONTENT_FIELDS(char)
    QPL_PTR(char*) ReservedText2;
    int32_t ID;
    int32_t TitleID;
} _QPL_AdditionalContentExA;       /* 64 */
typedef struct _QPL_AdditionalContentExW {
    uint32_t Size;
    QPL_ADDITIONALCONTENT_FIELDS(char16_t)
    QPL_PTR(char16_t*) ReservedText2;
    int32_t ID;
    int32_t TitleID;
} _QPL_AdditionalContentExW;       /* 64 */

/* ---------------------------------------------------------------- friends and chat */

#define QPL_FRIEND_FIELDS(CH, V)                                                                  \
    int32_t AccountID;                                                                            \
    int32_t OnlineStatus;                                                                         \
    int32_t FriendState;                                                                          \
    QPL_PTR(CH*) AccountName;                                                                     \
    QPL_PTR(CH*) AvatarImageURL;                                                                  \
    QPL_PTR(CH*) LastOnlineDate;                                                                  \
    _QPL_TitleData##V CurrentTitle;
typedef struct _QPL_FriendA { QPL_FRIEND_FIELDS(char, A) } _QPL_FriendA;
typedef struct _QPL_FriendW { QPL_FRIEND_FIELDS(char16_t, W) } _QPL_FriendW;
typedef struct _QPL_FriendExA { uint32_t Size; QPL_FRIEND_FIELDS(char, ExA) } _QPL_FriendExA;       /* 104 */
typedef struct _QPL_FriendExW { uint32_t Size; QPL_FRIEND_FIELDS(char16_t, ExW) } _QPL_FriendExW;   /* 104 */

#define QPL_CHATROOM_FIELDS(CH)                                                                   \
    QPL_PTR(CH*) ChatRoomID;                                                                      \
    QPL_PTR(CH*) LastPostDate;                                                                    \
    QPL_PTR(CH*) Title;                                                                           \
    int32_t OwnerID;                                                                              \
    QPL_PTR(CH*) LastAccountName;                                                                 \
    int32_t LastAccountID;                                                                        \
    uint32_t NewMessagesAvailable;
typedef struct _QPL_ChatRoomA { QPL_CHATROOM_FIELDS(char) } _QPL_ChatRoomA;
typedef struct _QPL_ChatRoomW { QPL_CHATROOM_FIELDS(char16_t) } _QPL_ChatRoomW;
typedef struct _QPL_ChatRoomExA { uint32_t Size; QPL_CHATROOM_FIELDS(char) } _QPL_ChatRoomExA;       /* 56 */
typedef struct _QPL_ChatRoomExW { uint32_t Size; QPL_CHATROOM_FIELDS(char16_t) } _QPL_ChatRoomExW;   /* 56 */

#define QPL_MESSAGEAUTHOR_FIELDS(CH) int32_t AccountID; QPL_PTR(CH*) AccountName;
typedef struct _QPL_MessageAuthorA { QPL_MESSAGEAUTHOR_FIELDS(char) } _QPL_MessageAuthorA;
typedef struct _QPL_MessageAuthorW { QPL_MESSAGEAUTHOR_FIELDS(char16_t) } _QPL_MessageAuthorW;
typedef struct _QPL_MessageAuthorExA { uint32_t Size; QPL_MESSAGEAUTHOR_FIELDS(char) } _QPL_MessageAuthorExA;       /* 16 */
typedef struct _QPL_MessageAuthorExW { uint32_t Size; QPL_MESSAGEAUTHOR_FIELDS(char16_t) } _QPL_MessageAuthorExW;   /* 16 */

#define QPL_MESSAGE_FIELDS(CH, V)                                                                 \
    QPL_PTR(CH*) PostDate;                                                                        \
    QPL_PTR(CH*) MessageText;                                                                     \
    _QPL_MessageAuthor##V Author;
typedef struct _QPL_MessageA { QPL_MESSAGE_FIELDS(char, A) } _QPL_MessageA;
typedef struct _QPL_MessageW { QPL_MESSAGE_FIELDS(char16_t, W) } _QPL_MessageW;
typedef struct _QPL_MessageExA { uint32_t Size; QPL_MESSAGE_FIELDS(char, ExA) } _QPL_MessageExA;       /* 40 */
typedef struct _QPL_MessageExW { uint32_t Size; QPL_MESSAGE_FIELDS(char16_t, ExW) } _QPL_MessageExW;   /* 40 */

#define QPL_MESSAGEDATA_FIELDS(CH, V)                                                             \
    QPL_PTR(CH*) LastReadDate;                                                                    \
    uint32_t MessageCount;                                                                        \
    QPL_PTR(_QPL_Message##V*) Messages;
typedef struct _QPL_MessageDataA { QPL_MESSAGEDATA_FIELDS(char, A) } _QPL_MessageDataA;
typedef struct _QPL_MessageDataW { QPL_MESSAGEDATA_FIELDS(char16_t, W) } _QPL_MessageDataW;
typedef struct _QPL_MessageDataExA { uint32_t Size; QPL_MESSAGEDATA_FIELDS(char, ExA) } _QPL_MessageDataExA;       /* 32 */
typedef struct _QPL_MessageDataExW { uint32_t Size; QPL_MESSAGEDATA_FIELDS(char16_t, ExW) } _QPL_MessageDataExW;   /* 32 */

#define QPL_ONLINESTATUS_FIELDS(CH) int32_t OnlineStatus; QPL_PTR(CH*) StatusMessage;
typedef struct _QPL_OnlineStatusA { QPL_ONLINESTATUS_FIELDS(char) } _QPL_OnlineStatusA;
typedef struct _QPL_OnlineStatusW { QPL_ONLINESTATUS_FIELDS(char16_t) } _QPL_OnlineStatusW;
typedef struct _QPL_OnlineStatusExA { uint32_t Size; QPL_ONLINESTATUS_FIELDS(char) } _QPL_OnlineStatusExA;       /* 16 */
typedef struct _QPL_OnlineStatusExW { uint32_t Size; QPL_ONLINESTATUS_FIELDS(char16_t) } _QPL_OnlineStatusExW;   /* 16 */

/* ---------------------------------------------------------------- functions */

/* Always 1. */
QPL_API uint32_t QPLGetMaxCharactersPerAccount(void);

/*
 * Release functions. The general rule: a null structure or array gives 0, anything else 1.
 * Every text of the structure is released and its pointer set to null; nested arrays are
 * released element by element; an extended structure is read only up to its Size. Then
 * freeStructure (or freeArray) decides: not 0 releases the structure or array itself; 0 keeps
 * it, zero-filled, with an extended structure's Size written back (its full size when Size
 * was 0). Plain list forms always release the array.
 *
 * Pointers the library did not hand out: a release that meets, in any pointer field of what
 * it is given (texts, byte blocks, nested arrays, their elements, a QPLFreeIRCUserList entry),
 * a non-null pointer that is not a live block of its own (the caller's memory, or a block
 * already released) answers 0 and leaves that field as it stands, together with the
 * structure, element and array that hold it: nothing of them is cleared or freed. The
 * library's own blocks met in the same call are still released and their fields set to null,
 * so once the caller has taken its own pointers out (set them to null) the same call finishes
 * the release and answers 1. A structure or array to be freed that is not the library's is
 * refused whole (0, nothing touched).
 */
QPL_API int32_t QPLFreeStringA(char* text);
QPL_API int32_t QPLFreeStringW(char16_t* text);
/* Releases a downloaded block and sets *block to null; valid with or without a client. */
QPL_API void QPLFreeDownloadedBlock(void** block);

QPL_API int32_t QPLFreeAppDataA(_QPL_AppDataA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeAppDataW(_QPL_AppDataW* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeAppDataExA(_QPL_AppDataExA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeAppDataExW(_QPL_AppDataExW* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeAppVersionExA(_QPL_AppVersionExA* version, uint32_t freeStructure);
QPL_API int32_t QPLFreeAppVersionExW(_QPL_AppVersionExW* version, uint32_t freeStructure);
QPL_API int32_t QPLFreeAppVersionListExA(_QPL_AppVersionExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeAppVersionListExW(_QPL_AppVersionExW* list, uint32_t count, uint32_t freeArray);

/* The plain forms always release the structure. */
QPL_API int32_t QPLFreeResponseDataA(_QPL_Response_DataA* data);
QPL_API int32_t QPLFreeResponseDataW(_QPL_Response_DataW* data);
QPL_API int32_t QPLFreeResponseDataExA(_QPL_Response_DataExA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeResponseDataExW(_QPL_Response_DataExW* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeResponseDataListA(_QPL_Response_DataA* list, uint32_t count);
QPL_API int32_t QPLFreeResponseDataListW(_QPL_Response_DataW* list, uint32_t count);
QPL_API int32_t QPLFreeResponseDataListExA(_QPL_Response_DataExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeResponseDataListExW(_QPL_Response_DataExW* list, uint32_t count, uint32_t freeArray);

QPL_API int32_t QPLFreeAccountDataA(_QPL_AccountDataA* data);
QPL_API int32_t QPLFreeAccountDataW(_QPL_AccountDataW* data);
QPL_API int32_t QPLFreeAccountDataExA(_QPL_AccountDataExA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeAccountDataExW(_QPL_AccountDataExW* data, uint32_t freeStructure);

QPL_API int32_t QPLFreeAdditionalContentA(_QPL_AdditionalContentA* item, uint32_t freeStructure);
QPL_API int32_t QPLFreeAdditionalContentW(_QPL_AdditionalContentW* item, uint32_t freeStructure);
QPL_API int32_t QPLFreeAdditionalContentExA(_QPL_AdditionalContentExA* item, uint32_t freeStructure);
QPL_API int32_t QPLFreeAdditionalContentExW(_QPL_AdditionalContentExW* item, uint32_t freeStructure);
QPL_API int32_t QPLFreeAdditionalContentListA(_QPL_AdditionalContentA* list, uint32_t count);
QPL_API int32_t QPLFreeAdditionalContentListW(_QPL_AdditionalContentW* list, uint32_t count);
QPL_API int32_t QPLFreeAdditionalContentListExW(_QPL_AdditionalContentExW* list, uint32_t count, uint32_t freeArray);

QPL_API int32_t QPLFreeFileRequestExA(_QPL_FileRequestExA* request, uint32_t freeStructure);
QPL_API int32_t QPLFreeFileRequestExW(_QPL_FileRequestExW* request, uint32_t freeStructure);
QPL_API int32_t QPLFreeFileRequestListExA(_QPL_FileRequestExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeFileRequestListExW(_QPL_FileRequestExW* list, uint32_t count, uint32_t freeArray);

QPL_API int32_t QPLFreeGameDataA(_QPL_GameDataA* data);
QPL_API int32_t QPLFreeGameDataW(_QPL_GameDataW* data);
QPL_API int32_t QPLFreeGameDataExA(_QPL_GameDataExA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeGameDataExW(_QPL_GameDataExW* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeGameDataListA(_QPL_GameDataA* list, uint32_t count);
QPL_API int32_t QPLFreeGameDataListW(_QPL_GameDataW* list, uint32_t count);
QPL_API int32_t QPLFreeGameDataListExA(_QPL_GameDataExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeGameDataListExW(_QPL_GameDataExW* list, uint32_t count, uint32_t freeArray);
/* The game texts, then (PlayerCount not 0) every player and the player array; Players and
   PlayerCount keep their values. */
QPL_API int32_t QPLFreeUpdatedGameDataA(_QPL_Updated_GameDataA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeUpdatedGameDataW(_QPL_Updated_GameDataW* data, uint32_t freeStructure);

QPL_API int32_t QPLFreePlayerDataA(_QPL_PlayerDataA* data);
QPL_API int32_t QPLFreePlayerDataW(_QPL_PlayerDataW* data);
QPL_API int32_t QPLFreePlayerDataExA(_QPL_PlayerDataExA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreePlayerDataExW(_QPL_PlayerDataExW* data, uint32_t freeStructure);
QPL_API int32_t QPLFreePlayerDataListA(_QPL_PlayerDataA* list, uint32_t count);
QPL_API int32_t QPLFreePlayerDataListW(_QPL_PlayerDataW* list, uint32_t count);
QPL_API int32_t QPLFreePlayerDataListExA(_QPL_PlayerDataExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreePlayerDataListExW(_QPL_PlayerDataExW* list, uint32_t count, uint32_t freeArray);
/* A null list or a count of 0 gives 0. */
QPL_API int32_t QPLFreeUpdatedPlayerDataListA(_QPL_Updated_PlayerDataA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeUpdatedPlayerDataListW(_QPL_Updated_PlayerDataW* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreePlayerConnectionDataListA(_QPL_PlayerConnectionDataA* list, uint32_t count);
QPL_API int32_t QPLFreePlayerConnectionDataListW(_QPL_PlayerConnectionDataW* list, uint32_t count);
QPL_API int32_t QPLFreePlayerConnectionDataListExA(_QPL_PlayerConnectionDataExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreePlayerConnectionDataListExW(_QPL_PlayerConnectionDataExW* list, uint32_t count, uint32_t freeArray);

QPL_API int32_t QPLFreeServerDataExA(_QPL_Server_DataExA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeServerDataExW(_QPL_Server_DataExW* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeServerDataExListA(_QPL_Server_DataExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeServerDataExListW(_QPL_Server_DataExW* list, uint32_t count, uint32_t freeArray);

/* The plain forms release the texts and zero the caller's structure; never the structure. */
QPL_API int32_t QPLFreeTournamentDataA(_QPL_TournamentDataA* data);
QPL_API int32_t QPLFreeTournamentDataW(_QPL_TournamentDataW* data);
QPL_API int32_t QPLFreeTournamentDataExA(_QPL_TournamentDataExA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeTournamentDataExW(_QPL_TournamentDataExW* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeTournamentListA(_QPL_TournamentDataA* list, uint32_t count);
QPL_API int32_t QPLFreeTournamentListW(_QPL_TournamentDataW* list, uint32_t count);
QPL_API int32_t QPLFreeTournamentDataListExA(_QPL_TournamentDataExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeTournamentDataListExW(_QPL_TournamentDataExW* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeTeamDataListA(_QPL_TeamDataA* list, uint32_t count);
QPL_API int32_t QPLFreeTeamDataListW(_QPL_TeamDataW* list, uint32_t count);
QPL_API int32_t QPLFreeTeamDataListExA(_QPL_TeamDataExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeTeamDataListExW(_QPL_TeamDataExW* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeEntityDataListA(_QPL_Entity_DataA* list, uint32_t count);
QPL_API int32_t QPLFreeEntityDataListW(_QPL_Entity_DataW* list, uint32_t count);
QPL_API int32_t QPLFreeEntityDataListExA(_QPL_Entity_DataExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeEntityDataListExW(_QPL_Entity_DataExW* list, uint32_t count, uint32_t freeArray);

QPL_API int32_t QPLFreeAchievementDataExA(_QPL_AchievementExA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeAchievementDataExW(_QPL_AchievementExW* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeAchievementsListA(_QPL_AchievementA* list, uint32_t count);
QPL_API int32_t QPLFreeAchievementsListW(_QPL_AchievementW* list, uint32_t count);
QPL_API int32_t QPLFreeAchievementsListExA(_QPL_AchievementExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeAchievementsListExW(_QPL_AchievementExW* list, uint32_t count, uint32_t freeArray);

/* Data is released too when set. */
QPL_API int32_t QPLFreeFileDataExA(_QPL_FileDataExA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeFileDataExW(_QPL_FileDataExW* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeFileDataListExA(_QPL_FileDataExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeFileDataListExW(_QPL_FileDataExW* list, uint32_t count, uint32_t freeArray);
/* Its texts, its game data (released whole), its players and files (arrays released). */
QPL_API int32_t QPLFreeSavedGameDataExA(_QPL_SavedGameDataExA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeSavedGameDataExW(_QPL_SavedGameDataExW* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeSavedGameDataListExA(_QPL_SavedGameDataExA* list, uint32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeSavedGameDataListExW(_QPL_SavedGameDataExW* list, uint32_t count, uint32_t freeArray);

/* Friends and chat-room lists: a count below 1 returns 1 at once and releases nothing. */
QPL_API int32_t QPLFreeFriendExA(_QPL_FriendExA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeFriendExW(_QPL_FriendExW* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeFriendsListA(_QPL_FriendA* list, int32_t count);
QPL_API int32_t QPLFreeFriendsListW(_QPL_FriendW* list, int32_t count);
QPL_API int32_t QPLFreeFriendsListExA(_QPL_FriendExA* list, int32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeFriendsListExW(_QPL_FriendExW* list, int32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeChatRoomA(_QPL_ChatRoomA* room);
QPL_API int32_t QPLFreeChatRoomW(_QPL_ChatRoomW* room);
QPL_API int32_t QPLFreeChatRoomExA(_QPL_ChatRoomExA* room, uint32_t freeStructure);
QPL_API int32_t QPLFreeChatRoomExW(_QPL_ChatRoomExW* room, uint32_t freeStructure);
QPL_API int32_t QPLFreeChatRoomsListA(_QPL_ChatRoomA* list, int32_t count);
QPL_API int32_t QPLFreeChatRoomsListW(_QPL_ChatRoomW* list, int32_t count);
QPL_API int32_t QPLFreeChatRoomsListExA(_QPL_ChatRoomExA* list, int32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeChatRoomsListExW(_QPL_ChatRoomExW* list, int32_t count, uint32_t freeArray);
QPL_API int32_t QPLFreeMessageDataA(_QPL_MessageDataA* data);
QPL_API int32_t QPLFreeMessageDataW(_QPL_MessageDataW* data);
QPL_API int32_t QPLFreeMessageDataExA(_QPL_MessageDataExA* data, uint32_t freeStructure);
QPL_API int32_t QPLFreeMessageDataExW(_QPL_MessageDataExW* data, uint32_t freeStructure);
/* With flag 0 both fields are set to 0. */
QPL_API int32_t QPLFreeOnlineStatusMessageA(_QPL_OnlineStatusA* status, uint32_t freeStructure);
QPL_API int32_t QPLFreeOnlineStatusMessageW(_QPL_OnlineStatusW* status, uint32_t freeStructure);
QPL_API int32_t QPLFreeOnlineStatusDataExA(_QPL_OnlineStatusExA* status, uint32_t freeStructure);
QPL_API int32_t QPLFreeOnlineStatusDataExW(_QPL_OnlineStatusExW* status, uint32_t freeStructure);
/* Every text, then the array; *list is set to null. A null list or a count of 0 gives 0. */
QPL_API int32_t QPLFreeIRCUserListA(char*** list, int32_t count);
QPL_API int32_t QPLFreeIRCUserListW(char16_t*** list, int32_t count);

/*
 * Chat over IRC.
 *
 * One chat client per process. Create it with one of the initialisations (a later call only
 * replaces that form's callbacks and adds its forwarding), connect with QPLStartIRC, and end it
 * with QPLUninitializeIRC. Every other function does nothing (answers 0) without a client.
 *
 * server: the chat server's host name, optionally followed by ':' and a port (6667 when none);
 * empty: the library's default server. channel: the channel to join once registered,
 * optionally followed by a blank and its key. logFile: the chat log (recreated); empty: the
 * application's shared data folder's "IRCChatLog.txt".
 *
 * Callbacks run on the library's IRC thread (received lines, user lists) or on the thread that
 * sent a text (its echo). They may call the send and channel functions, never QPLStartIRC,
 * QPLStopIRC or QPLUninitializeIRC. Texts end with "\n\r". A user list handed to a
 * QPL_IRCUserListCallbackA or to either channel user-list callback belongs to the application
 * (release it with QPLFreeIRCUserListA / QPLFreeIRCUserListW); a QPL_IRCUserListCallbackW list
 * is only lent for the call. An emptied list arrives as a null array with the count 0.
 */
typedef void (*QPL_IRCMessageCallbackA)(const char* text);
typedef void (*QPL_IRCMessageCallbackW)(const char16_t* text);
typedef void (*QPL_IRCUserListCallbackA)(char** users, int32_t count);
typedef void (*QPL_IRCUserListCallbackW)(char16_t** users, int32_t count);
typedef void (*QPL_IRCChannelMessageCallbackA)(const char* channel, const char* text);
typedef void (*QPL_IRCChannelMessageCallbackW)(const char16_t* channel, const char16_t* text);
typedef void (*QPL_IRCChannelUserListCallbackA)(const char* channel, char** users, int32_t count);
typedef void (*QPL_IRCChannelUserListCallbackW)(const char16_t* channel, char16_t** users, int32_t count);

/* 1; 0 when the client cannot be made. Slash commands limited to ME, MSG, PASS, IGNORE. */
QPL_API int32_t QPLInitializeIRCA(const char* server, const char* channel, const char* logFile,
                                  QPL_IRCMessageCallbackA onMessage, QPL_IRCUserListCallbackA onUserList);
QPL_API int32_t QPLInitializeIRCW(const char16_t* server, const char16_t* channel, const char16_t* logFile,
                                  QPL_IRCMessageCallbackW onMessage, QPL_IRCUserListCallbackW onUserList);
/* The same with per-channel callbacks; slash commands unrestricted. */
QPL_API int32_t QPLInitializeMultiChannelIRCA(const char* server, const char* channel, const char* logFile,
                                              QPL_IRCChannelMessageCallbackA onMessage,
                                              QPL_IRCChannelUserListCallbackA onUserList);
QPL_API int32_t QPLInitializeMultiChannelIRCW(const char16_t* server, const char16_t* channel,
                                              const char16_t* logFile, QPL_IRCChannelMessageCallbackW onMessage,
                                              QPL_IRCChannelUserListCallbackW onUserList);
/* With restrictCommands set, a slash command must be in 'allowed', or when that is empty in
 * 'supported' (also the CLIENTINFO answer); both arrays are ignored when it is 0. */
QPL_API int32_t QPLInitializeIRCClientA(const char* server, const char* channel, const char* logFile,
                                        QPL_IRCChannelMessageCallbackA onMessage,
                                        QPL_IRCChannelUserListCallbackA onUserList, int32_t restrictCommands,
                                        const char* const* allowed, int32_t allowedCount,
                                        const char* const* supported, int32_t supportedCount);
QPL_API int32_t QPLInitializeIRCClientW(const char16_t* server, const char16_t* channel, const char16_t* logFile,
                                        QPL_IRCChannelMessageCallbackW onMessage,
                                        QPL_IRCChannelUserListCallbackW onUserList, int32_t restrictCommands,
                                        const char16_t* const* allowed, int32_t allowedCount,
                                        const char16_t* const* supported, int32_t supportedCount);
/* Stops the IRC thread, disconnects and deletes the client. The callbacks stay stored. */
QPL_API void QPLUninitializeIRC(void);
/* An empty nick takes the signed-in player's name; blanks in a nick become '_'; an empty full
 * name comes from the user name (before any '@') or the nick. Sent at once while connected. */
QPL_API void QPLSetIRCUserInfoA(const char* nick, const char* fullName, const char* userName, const char* password);
QPL_API void QPLSetIRCUserInfoW(const char16_t* nick, const char16_t* fullName, const char16_t* userName,
                                const char16_t* password);
/* Leaves the current channel and joins the new one as current (only records it while not started). */
QPL_API void QPLSwitchIRCChannelA(const char* channel, const char* partMessage);
QPL_API void QPLSwitchIRCChannelW(const char16_t* channel, const char16_t* partMessage);
QPL_API void QPLLeaveIRCChannelA(const char* channel, const char* partMessage);
QPL_API void QPLLeaveIRCChannelW(const char16_t* channel, const char16_t* partMessage);
/* Joins a further channel; the current channel stays. */
QPL_API void QPLJoinIRCChannelW(const char16_t* channel);
/* 1 when a command was built and sent; 0 while not connected and for a refused slash command.
 * terminate: non-zero ends the line (and the echo gets "\n\r"). */
QPL_API int32_t QPLSendIRCMessageA(const char* text, int32_t terminate);
QPL_API int32_t QPLSendIRCMessageW(const char16_t* text, int32_t terminate);
QPL_API int32_t QPLSendIRCMessageToChannelA(const char* text, const char* channel, int32_t terminate);
QPL_API int32_t QPLSendIRCMessageToChannelW(const char16_t* text, const char16_t* channel, int32_t terminate);
/* Connects (or connects again after a failure or a lost connection) and runs the IRC thread:
 * 1 when connected; 0 without a client, with missing settings or when the server cannot be
 * reached (the next call tries again). */
QPL_API int32_t QPLStartIRC(void);
/* Pauses the IRC thread and disconnects; QPLStartIRC connects again. */
QPL_API void QPLStopIRC(void);

/*
 * Version, last error and last responses.
 *
 * The texts these getters return belong to the library: each stays valid until the calling
 * thread calls the same getter again (every thread has its own copy). The last error and its
 * message are one pair for the whole process. The last-response table has a record per
 * operation id 0-68 (slot 1 is never used) and can be read at any time, with or without a
 * client. Each exchange with the service files its outcome in its operation's slot (an empty
 * reply too: client error 11, with a message); QPLGetLastResponse/Code read the slot of the
 * last exchange. The slots and the exports whose exchanges fill them (A, W and Ex forms alike):
 *
 *   0   a refused initialisation (QPLInitializeClient...: client error 24, or 7 without data)
 *   2   QPLClientLogin, QPLClientAutoLogin, QPLClientLogout, and the library's own token
 *       refreshes and re-logins
 *   3   QPLInitializeClient... (application information), QPLRequestVersionInfoRefresh,
 *       QPLCheckForAppUpdateEx (refresh flag set, or no information yet)
 *   8/9 QPLCreateCharacter, QPLRenameCharacter, QPLPostUpdatedPlayerData (8: a new player,
 *       9: an existing one)
 *   10  QPLGetAvailableGamesList, QPLGetAvailableGamesListFiltered, QPLQuickMatch
 *   11  QPLGetGameInfo
 *   12  QPLCreateGame              13  QPLJoinGame, QPLQuickMatch (join set)
 *   14  QPLQuickStartGame...       15  QPLExitQuickStartQueue
 *   16  QPLUpdateGame              17  QPLStartGame
 *   18  QPLCancelGame              19  QPLQuitGame
 *   20  QPLKickPlayer              21  QPLPostCompletedGame, QPLPostIncompleteGame
 *   22  QPLPostAchievements...     23  QPLGetPlayerAchievements... (list and XML)
 *   24  QPLRequestServerListEx, QPLUploadCrashReportEx (its error log)
 *   26-38  the tournament exports: 26 QPLGetTournamentList, 27 QPLGetTournamentData,
 *       28 QPLGetTournamentTeamsList, 29 QPLGetTournamentTeamEntityList, 30
 *       QPLGetTournamentPlayerData, 31 QPLJoinTournament, 32 QPLExitTournamentQueue,
 *       34 QPLSaveSpecialtyItems, 35 QPLUpdateEntityGoalPoints, 36
 *       QPLPostCompletedTournamentGame, 37 QPLGetTournamentPlayerRankings, 38 the tournament
 *       queue's match poll
 *   41  QPLGetAccountProfile        42  QPLGetFriendsList
 *   43  QPLAddFriendRequestByAccountName/ID
 *   44  QPLRemoveFriendByAccountName/ID, QPLApproveFriendRequest, QPLRejectFriendRequest,
 *       QPLPostChatMessageToAccount, QPLPostChatMessageToChatRoom
 *   45  QPLGetChatRoomsList        47  QPLGetChatMessageData
 *   49  QPLUpdateCharacterDataFromServer, QPLUpdateCharacterDataFromServerByGameID
 *   50  the IP-location lookup     51  QPLReplaceHost
 *   52  QPLUpdateOnlineStatus..., QPLUpdateOnlineStatusMessage...
 *   54  QPLRequestRematch          55  QPLJoinRematch, QPLJoinRematchGame
 *   56  QPLGetAdditionalContent    57  QPLCheckUserName
 *   58  QPLCreateAccount           59  QPLGetAllAchievements, QPLGetAllAchievementsAsXML
 *   60-62  the uploads of QPLSaveGame..., QPLUploadCrashReportEx (start, complete, cancel)
 *   63  QPLGetSaveGameList, QPLGetSaveGameListAsXML        64  QPLLoadGame
 *   65  QPLSaveGame, QPLSaveGameWithOptions                67  QPLDeleteSaveGame
 *   68  QPLGetProtectedURL
 *
 * QPLGeneric and the keep-alive and disconnect exchanges (ids 69 and above) are not filed.
 */
/* "1.10.33". */
QPL_API const char* QPLGetReactorVersionA(void);
QPL_API const char16_t* QPLGetReactorVersionW(void);
QPL_API int32_t QPLGetLastError(void);
QPL_API void QPLSetLastError(int32_t error);
/* Never null; "" when no message is set. */
QPL_API const char* QPLGetLastErrorMessageA(void);
QPL_API const char16_t* QPLGetLastErrorMessageW(void);
/* Null or "" clears the message. */
QPL_API void QPLSetLastErrorMessageA(const char* text);
QPL_API void QPLSetLastErrorMessageW(const char16_t* text);
/* Writes request and reply dumps (secrets redacted) into the data folder's "Norvask" folder;
   does nothing without a client. */
QPL_API void QPLSetOutputDebugXML(uint32_t on);
/* 1 and a new structure in *out (release it with QPLFreeResponseData...); 0 for a null out,
   operation id 1 or 69 and above (*out untouched), or when memory is out (*out null). */
QPL_API int32_t QPLGetLastResponseDataA(uint32_t operationID, _QPL_Response_DataA** out);
QPL_API int32_t QPLGetLastResponseDataW(uint32_t operationID, _QPL_Response_DataW** out);
QPL_API int32_t QPLGetLastResponseDataExA(uint32_t operationID, _QPL_Response_DataExA** out);
QPL_API int32_t QPLGetLastResponseDataExW(uint32_t operationID, _QPL_Response_DataExW** out);
/* The reply of the last recorded operation ("" when none). */
QPL_API const char* QPLGetLastResponseA(void);
QPL_API const char16_t* QPLGetLastResponseW(void);
/* The client error of the last recorded operation: -1 when none; 1 without a client. */
QPL_API int32_t QPLGetLastResponseCode(void);

/*
 * Initialisation, settings, application data, versions and updates, login and accounts.
 *
 * Call one initialisation export first and QPLUninitializeClient last, from one thread and not
 * while other exports run. The application id and password are both required: without them,
 * or (for QPLInitializeClientExW) without the structure, initialisation returns 0, makes no
 * client and files client error 24 (7 without a structure) as the last response of slot 0. A
 * second initialisation while a client exists returns 0 and changes nothing. A start-up whose
 * application information cannot be fetched returns 0 but keeps the client (shut it down to
 * start again). The application id "Get From Velmora" starts without service credentials.
 * Input structures are read during the call only, within their Size. Options read from the
 * host's command line: -LOGXML, -QPLTEST, and in test mode -NATSERVER host and -NATSERVERPORT n.
 */
QPL_API void QPLInitializeClientA(const char* applicationID, const char* password, const _QPL_AppDataA* data);
QPL_API void QPLInitializeClientW(const char16_t* applicationID, const char16_t* password, const _QPL_AppDataW* data);
QPL_API int32_t QPLInitializeClientExA(const char* applicationID, const char* password, const _QPL_AppDataExA* data);
QPL_API int32_t QPLInitializeClientExW(const char16_t* applicationID, const char16_t* password,
                                       const _QPL_AppDataExW* data);
QPL_API int32_t QPLInitializeClientBasicExA(const char* applicationID, const char* password,
                                            const _QPL_BasicAppDataExA* data);
QPL_API int32_t QPLInitializeClientBasicExW(const char16_t* applicationID, const char16_t* password,
                                            const _QPL_BasicAppDataExW* data);
/* Both return 0 in every case; without a client or with a null structure they change nothing. */
QPL_API int32_t QPLInitializeGameConnectionSettingsExA(const _QPL_GameConnectionSettingsExA* settings);
QPL_API int32_t QPLInitializeGameConnectionSettingsExW(const _QPL_GameConnectionSettingsExW* settings);
QPL_API int32_t QPLInitializeGameOptionsExA(const _QPL_GameOptionsExA* options);
QPL_API int32_t QPLInitializeGameOptionsExW(const _QPL_GameOptionsExW* options);
/* Logs the user off and destroys the client; initialisation may run again afterwards. */
QPL_API void QPLUninitializeClient(void);

/* The settings into the caller's structure: texts as new blocks (release with QPLFreeAppData...);
   ServiceURL, Demo, CrashReporter and the reserved words are not written. The plain forms are
   cleared first (also without a client, which returns 0). */
QPL_API int32_t QPLGetAppDataA(_QPL_AppDataA* data);
QPL_API int32_t QPLGetAppDataW(_QPL_AppDataW* data);
QPL_API int32_t QPLGetAppDataExA(_QPL_AppDataExA* data);
QPL_API int32_t QPLGetAppDataExW(_QPL_AppDataExW* data);
/* The basic structure has no release export of its own: give each of its texts back with
   QPLFreeStringA/W, casting away const: QPLFreeStringA((char*)data.ApplicationName), or
   QPLFreeStringW((char16_t*)data.ApplicationName) for the W form; then
   set the field to NULL (or clear the structure) before the structure is filled again. */
QPL_API int32_t QPLGetBasicAppDataExA(_QPL_BasicAppDataExA* data);
QPL_API int32_t QPLGetBasicAppDataExW(_QPL_BasicAppDataExW* data);

/* Comparisons of the caller's structures (no client needed): Major, Minor as plain numbers,
   the letters, then (unless ignored) Revision. Equality ignores the suffix. */
QPL_API int32_t AreAppVersionsEqualA(const _QPL_AppVersionA* a, const _QPL_AppVersionA* b, uint32_t ignoreRevision);
QPL_API int32_t AreAppVersionsEqualW(const _QPL_AppVersionW* a, const _QPL_AppVersionW* b, uint32_t ignoreRevision);
QPL_API int32_t AreAppVersionsEqualExA(const _QPL_AppVersionExA* a, const _QPL_AppVersionExA* b, uint32_t ignoreRevision);
QPL_API int32_t AreAppVersionsEqualExW(const _QPL_AppVersionExW* a, const _QPL_AppVersionExW* b, uint32_t ignoreRevision);
QPL_API int32_t IsAppVersionLessA(const _QPL_AppVersionA* a, const _QPL_AppVersionA* b, uint32_t ignoreRevision);
QPL_API int32_t IsAppVersionLessW(const _QPL_AppVersionW* a, const _QPL_AppVersionW* b, uint32_t ignoreRevision);
QPL_API int32_t IsAppVersionLessExA(const _QPL_AppVersionExA* a, const _QPL_AppVersionExA* b, uint32_t ignoreRevision);
QPL_API int32_t IsAppVersionLessExW(const _QPL_AppVersionExW* a, const _QPL_AppVersionExW* b, uint32_t ignoreRevision);
/* The announced version whose ServerFlag and ProductionFlag are the flags given, or the
   installed version, into out (Text a new block; a null out writes nothing). 0 without a client. */
QPL_API int32_t QPLGetLatestAppVersionA(_QPL_AppVersionA* out, uint32_t serverFlag, uint32_t productionFlag);
QPL_API int32_t QPLGetLatestAppVersionW(_QPL_AppVersionW* out, uint32_t serverFlag, uint32_t productionFlag);
QPL_API int32_t QPLGetLatestAppVersionExA(_QPL_AppVersionExA* out, uint32_t serverFlag, uint32_t productionFlag);
QPL_API int32_t QPLGetLatestAppVersionExW(_QPL_AppVersionExW* out, uint32_t serverFlag, uint32_t productionFlag);
QPL_API int32_t QPLGetInstalledAppVersionA(_QPL_AppVersionA* out);
QPL_API int32_t QPLGetInstalledAppVersionW(_QPL_AppVersionW* out);
QPL_API int32_t QPLGetInstalledAppVersionExA(_QPL_AppVersionExA* out);
QPL_API int32_t QPLGetInstalledAppVersionExW(_QPL_AppVersionExW* out);
/* Declares the installed version (no longer read from the application's registry key). */
QPL_API int32_t QPLSetInstalledAppVersionExA(const _QPL_AppVersionExA* version);
QPL_API int32_t QPLSetInstalledAppVersionExW(const _QPL_AppVersionExW* version);
/* 1 when the service names a newer version; then *latest (when latest is not null) is a new
   structure (release with QPLFreeAppVersionEx..., freeStructure 1). 0 without a client, without
   a confirmed internet connection or when the information cannot be fetched. */
QPL_API int32_t QPLCheckForAppUpdateExA(uint32_t ignoreRevision, uint32_t refresh, uint32_t showDialog,
                                        _QPL_AppVersionExA** latest);
QPL_API int32_t QPLCheckForAppUpdateExW(uint32_t ignoreRevision, uint32_t refresh, uint32_t showDialog,
                                        _QPL_AppVersionExW** latest);
QPL_API int32_t QPLIsAppUpdateRequired(uint32_t ignoreRevision);
QPL_API int32_t QPLIsAppUpdateRequiredDialog(uint32_t ignoreRevision);
/* The overlay's answer; 0 for a null buffer or without the overlay module. */
QPL_API int32_t QPLGetUpdateDialogResult(void* result);
/* 1 when the application information was fetched again. */
QPL_API int32_t QPLRequestVersionInfoRefresh(void);

/* Called on the thread that logged in: 1 after a successful login, 0 after a failed one. A null
   callback keeps the earlier one. */
typedef void (*QPL_LoginCallback)(int32_t loggedIn);
QPL_API void QPLSetOnLoginCallback(QPL_LoginCallback callback);
/* 1 logged in; 0 otherwise with the client error as the last error (-1: an empty name or
   password, nothing sent). Before initialisation 0 with the last error 0. The login is
   remembered enciphered in the user's settings for automatic logins. */
QPL_API int32_t QPLClientLoginA(const char* loginName, const char* password);
QPL_API int32_t QPLClientLoginW(const char16_t* loginName, const char16_t* password);
/* A non-zero flag turns automatic login on; 1 when a remembered login succeeded, else 0 with
   the last error (14 none worked or automatic login is off, -1 a session is open or the last
   remembered login could not be read). */
QPL_API int32_t QPLClientAutoLogin(uint32_t enable);
QPL_API int32_t QPLClientLogout(void);
QPL_API int32_t QPLIsLoggedIn(void);
/* A new text (null when empty; release with QPLFreeStringA/W) and its length when asked; 0
   without a session or out pointer. */
QPL_API int32_t QPLGetUserNickA(char** out, int32_t* length);
QPL_API int32_t QPLGetUserNickW(char16_t** out, int32_t* length);
QPL_API int32_t QPLGetUserEmailA(char** out, int32_t* length);
QPL_API int32_t QPLGetUserEmailW(char16_t** out, int32_t* length);
/* 1 when the service accepts the name / created the account; else 0, the client error as the
   last error and the service's message as the last error message. */
QPL_API int32_t QPLCheckUserNameA(const char* userName);
QPL_API int32_t QPLCheckUserNameW(const char16_t* userName);
QPL_API int32_t QPLCreateAccountA(const char* firstName, const char* lastName, const char* userName, const char* email,
                                  const char* password);
QPL_API int32_t QPLCreateAccountW(const char16_t* firstName, const char16_t* lastName, const char16_t* userName,
                                  const char16_t* email, const char16_t* password);
/* Sends the caller's request document as it is; 1 and the reply as a new text in *reply
   (release with QPLFreeStringA/W) when the exchange worked. The two numbers are ignored. */
QPL_API int32_t QPLGenericA(uint32_t reserved1, uint32_t reserved2, const char* requestName, const char* responseName,
                            const char* request, char** reply);
QPL_API int32_t QPLGenericW(uint32_t reserved1, uint32_t reserved2, const char16_t* requestName,
                            const char16_t* responseName, const char16_t* request, char16_t** reply);
/* Passed on to the overlay module; 0 without it. */
QPL_API int32_t QPLShowOverlayLoginDialog(void* first, void* second, uint32_t flags);
QPL_API int32_t QPLGetOverlayLoginDialogResult(void* result);

/*
 * Account profiles and additional content. Without a client every export gives 0.
 *
 * QPLGetAccountProfile...: accountID 0 is the logged-in user. On success *out is a new
 * structure (release it with QPLFreeAccountData..., the same form); on failure *out is left
 * as it was. Texts are never null. The plain forms always hold the arrays of MyTitles and of
 * every title's types and launch commands (valid pointers also for a count of 0) and report
 * no GameHashID (0); the extended forms set every Size, report GameHashID, and give null
 * title-type and launch-command arrays for a count of 0.
 *
 * QPLGetAdditionalContent...: on success *array is a new array of *count items (null and 0
 * for none); on failure null and 0. Release the plain forms with
 * QPLFreeAdditionalContentList{A,W}(array, count) and both extended forms with
 * QPLFreeAdditionalContentListExW(array, count, 1).
 */
QPL_API int32_t QPLGetAccountProfileA(uint32_t accountID, _QPL_AccountDataA** out);
QPL_API int32_t QPLGetAccountProfileW(uint32_t accountID, _QPL_AccountDataW** out);
QPL_API int32_t QPLGetAccountProfileExA(uint32_t accountID, _QPL_AccountDataExA** out);
QPL_API int32_t QPLGetAccountProfileExW(uint32_t accountID, _QPL_AccountDataExW** out);
QPL_API int32_t QPLGetAdditionalContentA(_QPL_AdditionalContentA** array, uint32_t* count);
QPL_API int32_t QPLGetAdditionalContentW(_QPL_AdditionalContentW** array, uint32_t* count);
QPL_API int32_t QPLGetAdditionalContentExA(_QPL_AdditionalContentExA** array, uint32_t* count);
QPL_API int32_t QPLGetAdditionalContentExW(_QPL_AdditionalContentExW** array, uint32_t* count);

/*
 * Friends, chat and online status. Without a client every export gives 0 (the frequency and
 * status getters too), except QPLGetChatRoomsList..., which answers an empty list (1) while
 * the last friends list handed out held no friends. One thread at a time may use this family.
 *
 * QPLGetFriendsList...: on success *array holds *count friends (null and 0 for none), every
 * Size set in the extended forms (the embedded CurrentTitle's too); on failure null and 0.
 * Plain titles report no GameHashID. Release with QPLFreeFriendsList...; a single extended
 * element with QPLFreeFriendEx{A,W}.
 * QPLGetChatRoomsList...: asks the service only when the last friends list held friends; on
 * failure *count is 0 and *array is left as it was. Release with QPLFreeChatRoomsList....
 * QPLPostChatMessageToChatRoom...: on success a new room and its messages (release with
 * QPLFreeChatRoom... and QPLFreeMessageData...); on failure both outputs are left as they were.
 * QPLPostChatMessageToAccount... and QPLGetChatMessageData... hand out their structures also
 * when the exchange fails (empty then, 0 returned): release them as usual. The 8-bit chat
 * releasers take the same structures as their 16-bit namesakes.
 * QPLUpdateOnlineStatus and ...ByAppHashID set an empty status message; a null or empty
 * message sends none.
 * QPLGetOnlineStatusMessage...: fills the caller's structure (Size written in the extended
 * forms) with the status last set successfully and a new copy of the message, without a
 * request; 0 for a null structure. A StatusMessage still held from an earlier call is released
 * first. Release the message with QPLFreeOnlineStatusMessage{A,W}(status, 0) or
 * QPLFreeOnlineStatusDataEx{A,W}(status, 0).
 */
QPL_API int32_t QPLGetFriendsListA(_QPL_FriendA** array, uint32_t* count, int32_t friendState);
QPL_API int32_t QPLGetFriendsListW(_QPL_FriendW** array, uint32_t* count, int32_t friendState);
QPL_API int32_t QPLGetFriendsListExA(_QPL_FriendExA** array, uint32_t* count, int32_t friendState);
QPL_API int32_t QPLGetFriendsListExW(_QPL_FriendExW** array, uint32_t* count, int32_t friendState);
QPL_API int32_t QPLGetUpdateFriendsListFrequency(void);
QPL_API int32_t QPLAddFriendRequestByAccountNameW(const char16_t* accountName, const char16_t* message);
QPL_API int32_t QPLAddFriendRequestByAccountIDW(int32_t accountID, const char16_t* message);
QPL_API int32_t QPLRemoveFriendByAccountNameW(const char16_t* accountName);
QPL_API int32_t QPLRemoveFriendByAccountID(int32_t accountID);
QPL_API int32_t QPLApproveFriendRequest(int32_t accountID);
QPL_API int32_t QPLRejectFriendRequest(int32_t accountID);
QPL_API int32_t QPLGetChatRoomsListA(_QPL_ChatRoomA** array, uint32_t* count);
QPL_API int32_t QPLGetChatRoomsListW(_QPL_ChatRoomW** array, uint32_t* count);
QPL_API int32_t QPLGetChatRoomsListExA(_QPL_ChatRoomExA** array, uint32_t* count);
QPL_API int32_t QPLGetChatRoomsListExW(_QPL_ChatRoomExW** array, uint32_t* count);
QPL_API int32_t QPLGetUpdateChatRoomsListFrequency(void);
QPL_API int32_t QPLPostChatMessageToChatRoomW(const char16_t* chatRoomID, const char16_t* messageText,
                                              _QPL_ChatRoomW** room, _QPL_MessageDataW** data);
QPL_API int32_t QPLPostChatMessageToChatRoomExW(const char16_t* chatRoomID, const char16_t* messageText,
                                                _QPL_ChatRoomExW** room, _QPL_MessageDataExW** data);
QPL_API int32_t QPLPostChatMessageToAccountW(const char16_t* recipient, const char16_t* messageText,
                                             _QPL_ChatRoomW** room, _QPL_MessageDataW** data);
QPL_API int32_t QPLPostChatMessageToAccountExW(const char16_t* recipient, const char16_t* messageText,
                                               _QPL_ChatRoomExW** room, _QPL_MessageDataExW** data);
QPL_API int32_t QPLGetChatMessageDataW(const char16_t* chatRoomID, _QPL_MessageDataW** data, int32_t* frequency);
QPL_API int32_t QPLGetChatMessageDataExW(const char16_t* chatRoomID, _QPL_MessageDataExW** data, int32_t* frequency);
QPL_API int32_t QPLUpdateOnlineStatus(int32_t onlineStatusID, int32_t titleID);
QPL_API int32_t QPLUpdateOnlineStatusByAppHashID(int32_t onlineStatusID, int64_t appHashID);
QPL_API int32_t QPLUpdateOnlineStatusMessageA(int32_t onlineStatusID, int32_t titleID, const char* statusMessage);
QPL_API int32_t QPLUpdateOnlineStatusMessageW(int32_t onlineStatusID, int32_t titleID, const char16_t* statusMessage);
QPL_API int32_t QPLUpdateOnlineStatusMessageByAppHashIDA(int32_t onlineStatusID, int64_t appHashID,
                                                         const char* statusMessage);
QPL_API int32_t QPLUpdateOnlineStatusMessageByAppHashIDW(int32_t onlineStatusID, int64_t appHashID,
                                                         const char16_t* statusMessage);
QPL_API int32_t QPLGetUserOnlineStatus(void);
QPL_API int32_t QPLGetOnlineStatusMessageA(_QPL_OnlineStatusA* status);
QPL_API int32_t QPLGetOnlineStatusMessageW(_QPL_OnlineStatusW* status);
QPL_API int32_t QPLGetOnlineStatusMessageExA(_QPL_OnlineStatusExA* status);
QPL_API int32_t QPLGetOnlineStatusMessageExW(_QPL_OnlineStatusExW* status);

/*
 * Saved games kept on the service. Without a client every export gives 0 (the two limits
 * excepted).
 *
 * QPLSaveGame...: starts the upload of a save's files on a thread of the library and returns
 * at once: 1 when it started, 0 without files (a null array or a count of 0) or while the
 * previous save still runs. Each file's Data (DataSize bytes) is copied; a file without Data is
 * read from the path its FileName gives. A description keeps its first
 * QPLGetMaxFileDescriptionLength() characters. The outcome is shown in the overlay (unless
 * Quiet) and logged, never returned.
 * QPLLoadGameEx...: on success *out is a new saved game (release it with
 * QPLFreeSavedGameDataEx...(out, 1)); on failure *out is left as it was.
 * QPLGetSaveGameListEx...: Page counts from 1 (0 means 1); PageSize 0 means 100 and is cut to
 * QPLGetLibraryMaxPageSize(). Page 1 starts the list anew; every later page is added to it,
 * and *array holds every saved game listed since page 1 (null and 0 for none); *remaining (may
 * be null) the saved games after this page. Release with QPLFreeSavedGameDataListEx...(array,
 * count, 1). Each saved game owns its GameData, Players and Files (whose Data is always null).
 * QPLGetSaveGameListAsXML...: the same request; *xml the reply document as a new text (release
 * with QPLFreeStringA/W), null for an empty reply; *length (may be null) its length in bytes (A)
 * or characters (W) without the terminator.
 */
QPL_API uint32_t QPLGetMaxFileDescriptionLength(void);
QPL_API uint32_t QPLGetLibraryMaxPageSize(void);
QPL_API int32_t QPLSaveGameExA(const char* name, const char* description, const _QPL_FileDataExA* files,
                               uint32_t fileCount);
QPL_API int32_t QPLSaveGameExW(const char16_t* name, const char16_t* description, const _QPL_FileDataExW* files,
                               uint32_t fileCount);
QPL_API int32_t QPLSaveGameWithOptionsExA(const _QPL_SaveGameOptionsExA* options, const _QPL_FileDataExA* files,
                                          uint32_t fileCount);
QPL_API int32_t QPLSaveGameWithOptionsExW(const _QPL_SaveGameOptionsExW* options, const _QPL_FileDataExW* files,
                                          uint32_t fileCount);
QPL_API int32_t QPLLoadGameExA(uint32_t gameID, _QPL_SavedGameDataExA** out);
QPL_API int32_t QPLLoadGameExW(uint32_t gameID, _QPL_SavedGameDataExW** out);
QPL_API int32_t QPLDeleteSaveGame(uint32_t gameID);
QPL_API int32_t QPLGetSaveGameListExA(const _QPL_LibraryListRequestParamsExA* params, _QPL_SavedGameDataExA** array,
                                      uint32_t* count, uint32_t* remaining);
QPL_API int32_t QPLGetSaveGameListExW(const _QPL_LibraryListRequestParamsExW* params, _QPL_SavedGameDataExW** array,
                                      uint32_t* count, uint32_t* remaining);
QPL_API int32_t QPLGetSaveGameListAsXMLA(const _QPL_LibraryListRequestParamsExA* params, char** xml, uint32_t* length,
                                         uint32_t* remaining);
QPL_API int32_t QPLGetSaveGameListAsXMLW(const _QPL_LibraryListRequestParamsExW* params, char16_t** xml,
                                         uint32_t* length, uint32_t* remaining);

/*
 * Files, downloads and the session token.
 *
 * QPLVerifyInternetConnected: 1 when one of the library's connection-check addresses accepts
 * a connection (tried in order; see NORVASK_CONNECTION_CHECK_URLS), else 0. Needs no client;
 * without one it uses the addresses as read at load or at the last initialisation.
 * QPLGetProtectedURL...: the download address of a protected file of the service; 1 with *url a
 * new text (release with QPLFreeStringA/W) and *length (may be null) its length in bytes (A) or
 * characters (W), or 1 with *url null when the service names no address; 0 on failure.
 * QPLRequestFileDownload...: downloads URL, blocking the caller (the progress callback runs on
 * its thread). With Folder and FileName (or a Folder alone: the last part of the URL, made
 * safe, is the name) the body is written to that file; else it is kept in memory. A Folder of
 * QPL_MAX_FOLDER_CHARS characters or more is refused (0). When both block and length are given,
 * *block receives the bytes (read back from the file when one was written) and *length their
 * number; release the block with QPLFreeDownloadedBlock. Otherwise nothing is handed out and
 * bytes received into memory are released at once. The service's login goes only to the
 * service's own origin.
 * QPLGetToken...: copies the session token with its terminator into buffer, which must hold
 * QPL_TOKEN_BUFFER_CHARS characters (bytes for A, char16_t for W); before a login the token is
 * empty. 0 without a client, for a null buffer, or when the token with its terminator would not
 * fit (nothing written then).
 */
#define QPL_MAX_FOLDER_CHARS 260
#define QPL_TOKEN_BUFFER_CHARS 1024
QPL_API int32_t QPLVerifyInternetConnected(void);
QPL_API int32_t QPLGetProtectedURLA(const char* fileName, char** url, uint32_t* length);
QPL_API int32_t QPLGetProtectedURLW(const char16_t* fileName, char16_t** url, uint32_t* length);
QPL_API int32_t QPLRequestFileDownloadA(const _QPL_FileRequestA* request, void** block, uint32_t* length);
QPL_API int32_t QPLRequestFileDownloadW(const _QPL_FileRequestW* request, void** block, uint32_t* length);
QPL_API int32_t QPLRequestFileDownloadExA(const _QPL_FileRequestExA* request, void** block, uint32_t* length);
QPL_API int32_t QPLRequestFileDownloadExW(const _QPL_FileRequestExW* request, void** block, uint32_t* length);
QPL_API int32_t QPLGetTokenA(char* buffer);
QPL_API int32_t QPLGetTokenW(char16_t* buffer);
/* ---------------------------------------------------------------- overlay: quick-match screen and windows */

/* The application's callback of the quick-match screen: control name, event number, two values;
   the result is not used. The UTF-16 callback wins when both are set. */
typedef int32_t (*QPLQuickMatchOverlayCallbackA)(const char* control, int32_t event, int32_t value1, int32_t value2);
typedef int32_t (*QPLQuickMatchOverlayCallbackW)(const char16_t* control, int32_t event, int32_t value1,
                                                 int32_t value2);
/* A null callback removes the one set before. */
QPL_API void QPLSetQuickMatchOverlayCallbackA(QPLQuickMatchOverlayCallbackA callback);
QPL_API void QPLSetQuickMatchOverlayCallbackW(QPLQuickMatchOverlayCallbackW callback);
/* Loads the screen once per process ("<application folder>\Norvask\MultiplayerOverlay.xml"). */
QPL_API void QPLInitializeQuickMatchScreen(void);
QPL_API void QPLShowQuickMatchScreen(int32_t show);
/* The setters act only on the screen "QuickMatchScreen" (any letter case) once it is loaded. */
QPL_API void QPLSetOverlayControlTextA(const char* screen, const char* control, const char* text);
QPL_API void QPLSetOverlayControlTextW(const char16_t* screen, const char16_t* control, const char16_t* text);
QPL_API void QPLEnableOverlayControlA(const char* screen, const char* control, int32_t enable);
QPL_API void QPLEnableOverlayControlW(const char16_t* screen, const char16_t* control, int32_t enable);
QPL_API void QPLSetOverlayControlStateA(const char* screen, const char* control, int32_t state);
QPL_API void QPLSetOverlayControlStateW(const char16_t* screen, const char16_t* control, int32_t state);
/* The overlay module's mods, achievements and login screens; 0 without the module (the
   non-blocking login form answers 1 either way). */
QPL_API int32_t QPLShowGameModsScreen(int32_t value);
QPL_API int32_t QPLShowAchievementsScreen(int32_t value);
QPL_API int32_t QPLShowLoginDialogEx(int32_t blocking);


/* Players: the user, the account's characters and the current game's players.
 * QPLGetUserPlayerID / QPLGetUserAccountID: the active player id / the account id (0 without a
 * client). QPLIsHostPlayer: 1 when the active player id equals the current game's host id.
 * QPLSelectCharacterByID: the active player id afterwards (unchanged for an unknown id).
 * QPLGetUserPlayerData..., QPLGetCharacterDataByID..., QPLGetPlayerData...: a new structure
 * (release with QPLFreePlayerDataA/W or QPLFreePlayerDataExA/ExW(data, 1)); an id without a
 * player gives the empty player's values (PlayerID 0, Port 6112, Default 1, IsConnected 1,
 * VictoryCondition 0xFFFFFFFF) and 1; the user's own id adds the user to the current game.
 * QPLGetCharacterData..., QPLGetPlayerDataList...: *array and *count null and 0 first; 0 for an
 * empty list, else a new array (QPLFreePlayerDataListA/W, QPLFreePlayerDataListExA/ExW(.., 1)).
 * QPLUpdatePlayerData...: stores the structure's set fields locally in the game's player of its
 * PlayerID (added when missing) and, for the user's id, in the active character; nothing is
 * sent. 0 for a PlayerID 0 or a null or empty PlayerName (a line goes to the debug output).
 * QPLGetConnectionData...: a game player's connection entries; 0 with null and 0 for a player
 * not in the game; 1 and a null array when it has none; else a new array (release with
 * QPLFreePlayerConnectionDataList...).
 */
QPL_API int32_t QPLGetUserPlayerID(void);
QPL_API int32_t QPLGetUserAccountID(void);
QPL_API int32_t QPLIsHostPlayer(void);
QPL_API int32_t QPLSelectCharacterByID(uint32_t playerID);
QPL_API int32_t QPLGetUserPlayerDataA(_QPL_PlayerDataA** data);
QPL_API int32_t QPLGetUserPlayerDataW(_QPL_PlayerDataW** data);
QPL_API int32_t QPLGetUserPlayerDataExA(_QPL_PlayerDataExA** data);
QPL_API int32_t QPLGetUserPlayerDataExW(_QPL_PlayerDataExW** data);
QPL_API int32_t QPLGetCharacterDataA(_QPL_PlayerDataA** array, uint32_t* count);
QPL_API int32_t QPLGetCharacterDataW(_QPL_PlayerDataW** array, uint32_t* count);
QPL_API int32_t QPLGetCharacterDataExA(_QPL_PlayerDataExA** array, uint32_t* count);
QPL_API int32_t QPLGetCharacterDataExW(_QPL_PlayerDataExW** array, uint32_t* count);
QPL_API int32_t QPLGetCharacterDataByIDA(uint32_t playerID, _QPL_PlayerDataA** data);
QPL_API int32_t QPLGetCharacterDataByIDW(uint32_t playerID, _QPL_PlayerDataW** data);
QPL_API int32_t QPLGetCharacterDataByIDExA(uint32_t playerID, _QPL_PlayerDataExA** data);
QPL_API int32_t QPLGetCharacterDataByIDExW(uint32_t playerID, _QPL_PlayerDataExW** data);
QPL_API int32_t QPLGetPlayerDataA(uint32_t playerID, _QPL_PlayerDataA** data);
QPL_API int32_t QPLGetPlayerDataW(uint32_t playerID, _QPL_PlayerDataW** data);
QPL_API int32_t QPLGetPlayerDataExA(uint32_t playerID, _QPL_PlayerDataExA** data);
QPL_API int32_t QPLGetPlayerDataExW(uint32_t playerID, _QPL_PlayerDataExW** data);
QPL_API int32_t QPLGetPlayerDataListA(_QPL_PlayerDataA** array, uint32_t* count);
QPL_API int32_t QPLGetPlayerDataListW(_QPL_PlayerDataW** array, uint32_t* count);
QPL_API int32_t QPLGetPlayerDataListExA(_QPL_PlayerDataExA** array, uint32_t* count);
QPL_API int32_t QPLGetPlayerDataListExW(_QPL_PlayerDataExW** array, uint32_t* count);
QPL_API int32_t QPLUpdatePlayerDataA(const _QPL_PlayerDataA* data);
QPL_API int32_t QPLUpdatePlayerDataW(const _QPL_PlayerDataW* data);
QPL_API int32_t QPLUpdatePlayerDataExA(const _QPL_PlayerDataExA* data);
QPL_API int32_t QPLUpdatePlayerDataExW(const _QPL_PlayerDataExW* data);
QPL_API int32_t QPLGetConnectionDataA(uint32_t playerID, _QPL_PlayerConnectionDataA** array, uint32_t* count);
QPL_API int32_t QPLGetConnectionDataW(uint32_t playerID, _QPL_PlayerConnectionDataW** array, uint32_t* count);
QPL_API int32_t QPLGetConnectionDataExA(uint32_t playerID, _QPL_PlayerConnectionDataExA** array, uint32_t* count);
QPL_API int32_t QPLGetConnectionDataExW(uint32_t playerID, _QPL_PlayerConnectionDataExW** array, uint32_t* count);

/* Connection and NAT callbacks. The library calls them on its own threads (the connection
 * layer's and the player check's); texts are UTF-8 for A and UTF-16 for W callbacks, and a
 * structure handed to a callback is the library's, valid during the call. A setter keeps a
 * non-null pointer and ignores null.
 * Facilitator unavailable / incompatible versions: without a callback the overlay shows its
 * message. The NAT-attempt event calls the first set of A, W, ExA, ExW with the game's player
 * and its attached bytes. NAT complete: the callback's answer (1: connected in-game), 1
 * without one. Is connected: the callback's answer, 0 without one (the fourth argument is 1).
 * QPLOnConnectionAttemptFailed...: reports a connection attempt the program saw fail (player id
 * 0: the player the connection layer keeps for that address); a null address does nothing.
 * QPLSetDirectConnectListenerPort: 1, or 0 without a client. QPLGetDirectConnectListenerPort:
 * 1 with *port, or 0 without a client or port. QPLGetUserDirectConnectEnabled: 0 without a client.
 */
typedef void (*QPL_VoidCallback)(void);
typedef void (*QPL_AttemptNATConnectCallbackA)(const _QPL_PlayerDataA* player, const void* data, uint32_t length);
typedef void (*QPL_AttemptNATConnectCallbackW)(const _QPL_PlayerDataW* player, const void* data, uint32_t length);
typedef void (*QPL_AttemptNATConnectCallbackExA)(const _QPL_PlayerDataExA* player, const void* data, uint32_t length);
typedef void (*QPL_AttemptNATConnectCallbackExW)(const _QPL_PlayerDataExW* player, const void* data, uint32_t length);
typedef int32_t (*QPL_NATCompleteCallbackA)(const char* peerAddress, uint32_t peerPort, const char* ownAddress,
                                            uint32_t ownPort, uint32_t playerID, uint32_t socket);
typedef int32_t (*QPL_NATCompleteCallbackW)(const char16_t* peerAddress, uint32_t peerPort,
                                            const char16_t* ownAddress, uint32_t ownPort, uint32_t playerID,
                                            uint32_t socket);
typedef int32_t (*QPL_IsConnectedCallbackA)(uint32_t playerID, const char* address, uint32_t port, uint32_t one);
typedef int32_t (*QPL_IsConnectedCallbackW)(uint32_t playerID, const char16_t* address, uint32_t port, uint32_t one);
typedef void (*QPL_NATFailedCallbackA)(uint32_t playerID, const char* address, uint32_t port);
typedef void (*QPL_NATFailedCallbackW)(uint32_t playerID, const char16_t* address, uint32_t port);
QPL_API void QPLSetOnFacilitatorUnavailableCallback(QPL_VoidCallback callback);
QPL_API void QPLSetOnIncompatibleVersionsCallback(QPL_VoidCallback callback);
QPL_API void QPLSetOnDisconnectFromFacilitatorCallback(QPL_VoidCallback callback);
QPL_API void QPLSetOnAttemptNATConnectCallbackA(QPL_AttemptNATConnectCallbackA callback);
QPL_API void QPLSetOnAttemptNATConnectCallbackW(QPL_AttemptNATConnectCallbackW callback);
QPL_API void QPLSetOnAttemptNATConnectCallbackExA(QPL_AttemptNATConnectCallbackExA callback);
QPL_API void QPLSetOnAttemptNATConnectCallbackExW(QPL_AttemptNATConnectCallbackExW callback);
QPL_API void QPLSetOnNATCompleteCallbackA(QPL_NATCompleteCallbackA callback);
QPL_API void QPLSetOnNATCompleteCallbackW(QPL_NATCompleteCallbackW callback);
QPL_API void QPLSetIsConnectedCallbackA(QPL_IsConnectedCallbackA callback);
QPL_API void QPLSetIsConnectedCallbackW(QPL_IsConnectedCallbackW callback);
QPL_API void QPLSetNATFailedCallbackA(QPL_NATFailedCallbackA callback);
QPL_API void QPLSetNATFailedCallbackW(QPL_NATFailedCallbackW callback);
QPL_API void QPLOnConnectionAttemptFailedA(const char* address, uint32_t port, uint32_t playerID);
QPL_API void QPLOnConnectionAttemptFailedW(const char16_t* address, uint32_t port, uint32_t playerID);
QPL_API int32_t QPLSetDirectConnectListenerPort(uint32_t port);
QPL_API int32_t QPLGetDirectConnectListenerPort(uint32_t* port);
QPL_API void QPLSetUserDirectConnectEnabled(int32_t on);
QPL_API int32_t QPLGetUserDirectConnectEnabled(void);

/* ---------------------------------------------------------------- crash-report and message-box exports */
/* QPLCustomizeCrashReporter...: stores the callback (replacing the earlier one of its form) even
 * before a crash reporter exists; with a reporter, also sets its log file (null or "" packs no
 * log), installs the library's extra-file provider (the 8-bit callback is asked first; a null or
 * empty answer adds no file) and replaces the extra file patterns ("folder\*.ext", no
 * recursion) with copies of the count given. The callbacks run on the thread that writes a crash
 * report.
 * QPLUploadCrashReportEx...: copies the report and uploads its archive (ReportData,
 * ReportDataSize bytes, at most QPL_MAX_CRASH_REPORT_BYTES) on a worker of its own, then sends
 * its texts to the service. Inline arrays are read up to their length even when unterminated.
 * 1 when the worker started; 0 without a client, for a null structure, a null ReportData with a
 * size, an empty or oversized report. The outcome is not reported back.
 * QPLUnhideMessageBox...: shows the text in the overlay's top message window (choice not 0) or
 * its second message window (choice 0); nothing without the overlay. */
#define QPL_MAX_CRASH_REPORT_BYTES (256u * 1024u * 1024u)
typedef const char* (*QPL_CrashReportFileCallbackA)(void);
typedef const char16_t* (*QPL_CrashReportFileCallbackW)(void);
QPL_API void QPLCustomizeCrashReporterA(const char* logFile, QPL_CrashReportFileCallbackA callback,
                                        const char* const* patterns, uint32_t count);
QPL_API void QPLCustomizeCrashReporterW(const char16_t* logFile, QPL_CrashReportFileCallbackW callback,
                                        const char16_t* const* patterns, uint32_t count);
QPL_API int32_t QPLUploadCrashReportExA(const _QPL_ExceptionDataExA* data);
QPL_API int32_t QPLUploadCrashReportExW(const _QPL_ExceptionDataExW* data);
QPL_API void QPLUnhideMessageBoxA(const char* text, uint32_t choice);
QPL_API void QPLUnhideMessageBoxW(const char16_t* text, uint32_t choice);
/* Local changes of the current game's players (nothing is sent).
 * QPLAddAIPlayer...: a computer player from the structure's set fields; 0 when the game has a
 * player of that name. QPLUpdateAIPlayer...: the player of that PlayerName takes the set fields,
 * or is added as QPLAddAIPlayer... does. QPLRemoveAIPlayer...: 1 when a player of exactly that
 * name was removed. QPLSetPlayerIsConnected: 1 with a client. QPLSelectCharacterByName...: the
 * active player id afterwards. QPLUpdatePlayerData...Property...: one property by name of the
 * game's player of that id (0: the user's; added when missing), mirrored in the user's
 * character; 0 for an unknown or empty name; a Boolean is true for a text beginning "T", "t" or "1".
 */
QPL_API int32_t QPLAddAIPlayerA(const _QPL_PlayerDataA* data);
QPL_API int32_t QPLAddAIPlayerW(const _QPL_PlayerDataW* data);
QPL_API int32_t QPLAddAIPlayerExA(const _QPL_PlayerDataExA* data);
QPL_API int32_t QPLAddAIPlayerExW(const _QPL_PlayerDataExW* data);
QPL_API int32_t QPLUpdateAIPlayerA(const _QPL_PlayerDataA* data);
QPL_API int32_t QPLUpdateAIPlayerW(const _QPL_PlayerDataW* data);
QPL_API int32_t QPLRemoveAIPlayerA(const char* name);
QPL_API int32_t QPLRemoveAIPlayerW(const char16_t* name);
QPL_API int32_t QPLSetPlayerIsConnected(uint32_t playerID, int32_t connected);
QPL_API int32_t QPLSelectCharacterByNameA(const char* name);
QPL_API int32_t QPLSelectCharacterByNameW(const char16_t* name);
QPL_API int32_t QPLUpdatePlayerDataStringPropertyA(uint32_t playerID, const char* name, const char* value);
QPL_API int32_t QPLUpdatePlayerDataStringPropertyW(uint32_t playerID, const char16_t* name, const char16_t* value);
QPL_API int32_t QPLUpdatePlayerDataIntPropertyA(uint32_t playerID, const char* name, uint32_t value);
QPL_API int32_t QPLUpdatePlayerDataIntPropertyW(uint32_t playerID, const char16_t* name, uint32_t value);
QPL_API int32_t QPLUpdatePlayerDataBooleanPropertyA(uint32_t playerID, const char* name, uint32_t value);
QPL_API int32_t QPLUpdatePlayerDataBooleanPropertyW(uint32_t playerID, const char16_t* name, uint32_t value);
QPL_API int32_t QPLUpdatePlayerDataInt64PropertyA(uint32_t playerID, const char* name, int64_t value);
QPL_API int32_t QPLUpdatePlayerDataInt64PropertyW(uint32_t playerID, const char16_t* name, int64_t value);
QPL_API int32_t QPLUpdatePlayerDataFloatPropertyA(uint32_t playerID, const char* name, double value);
QPL_API int32_t QPLUpdatePlayerDataFloatPropertyW(uint32_t playerID, const char16_t* name, double value);

/* ---------------------------------------------------------------- achievement exports */
/* QPLPostAchievements...: posts the entries whose AchievementID is not 0, in order (TournamentID 0
 * sends the tournament the user joined last, or 0); 0 without a client, for a null array, or when
 * no entry is left (nothing is sent). count must not exceed the array: the library cannot tell.
 * The dialog forms then show each posted achievement in the overlay with the value given.
 * Every field of an extended entry is read whatever its Size says.
 * QPLGetPlayerAchievementsByID... / QPLGetAllAchievements...: *array and *count null and 0 first;
 * 1 with a new array (release with QPLFreeAchievementsList...), or with a null array and 0 when
 * the service lists none. QPLGetPlayerAchievements...: the same for the player of the current
 * game (or character of the account) of that name; 0 with null and 0 when there is none.
 * ...AsXML...: the reply's "<Achievements>" .. "</Achievements>" as a new text (QPLFreeStringA/W),
 * *length its bytes (A) or UTF-16 units (W); an empty text gives null and 0 with 1. */
QPL_API int32_t QPLPostAchievementsA(const _QPL_AchievementA* achievements, uint32_t count);
QPL_API int32_t QPLPostAchievementsW(const _QPL_AchievementW* achievements, uint32_t count);
QPL_API int32_t QPLPostAchievementsExA(const _QPL_AchievementExA* achievements, uint32_t count);
QPL_API int32_t QPLPostAchievementsExW(const _QPL_AchievementExW* achievements, uint32_t count);
QPL_API int32_t QPLPostAchievementsDialogA(const _QPL_AchievementA* achievements, uint32_t count, int32_t value);
QPL_API int32_t QPLPostAchievementsDialogW(const _QPL_AchievementW* achievements, uint32_t count, int32_t value);
QPL_API int32_t QPLPostAchievementsDialogExA(const _QPL_AchievementExA* achievements, uint32_t count, int32_t value);
QPL_API int32_t QPLGetPlayerAchievementsByIDA(_QPL_AchievementA** array, uint32_t* count, uint32_t playerID);
QPL_API int32_t QPLGetPlayerAchievementsByIDW(_QPL_AchievementW** array, uint32_t* count, uint32_t playerID);
QPL_API int32_t QPLGetPlayerAchievementsByIDExA(_QPL_AchievementExA** array, uint32_t* count, uint32_t playerID);
QPL_API int32_t QPLGetPlayerAchievementsByIDExW(_QPL_AchievementExW** array, uint32_t* count, uint32_t playerID);
QPL_API int32_t QPLGetPlayerAchievementsA(_QPL_AchievementA** array, uint32_t* count, const char* name);
QPL_API int32_t QPLGetPlayerAchievementsW(_QPL_AchievementW** array, uint32_t* count, const char16_t* name);
QPL_API int32_t QPLGetPlayerAchievementsExA(_QPL_AchievementExA** array, uint32_t* count, const char* name);
QPL_API int32_t QPLGetPlayerAchievementsExW(_QPL_AchievementExW** array, uint32_t* count, const char16_t* name);
QPL_API int32_t QPLGetAllAchievementsA(_QPL_AchievementA** array, uint32_t* count);
QPL_API int32_t QPLGetAllAchievementsW(_QPL_AchievementW** array, uint32_t* count);
QPL_API int32_t QPLGetAllAchievementsExA(_QPL_AchievementExA** array, uint32_t* count);
QPL_API int32_t QPLGetAllAchievementsExW(_QPL_AchievementExW** array, uint32_t* count);
QPL_API int32_t QPLGetPlayerAchievementsAsXMLA(uint32_t playerID, char** text, int32_t* length);
QPL_API int32_t QPLGetPlayerAchievementsAsXMLW(uint32_t playerID, char16_t** text, int32_t* length);
QPL_API int32_t QPLGetAllAchievementsAsXMLA(char** text, int32_t* length);
QPL_API int32_t QPLGetAllAchievementsAsXMLW(char16_t** text, int32_t* length);

/* ---------------------------------------------------------------- tournament exports */
/* Lists (tournaments, teams, entities): *array and *count null and 0 first; 1 with a new array,
 * or with a null array and 0 when the service lists none; release with QPLFreeTournamentList...,
 * QPLFreeTeamDataList..., QPLFreeEntityDataList.... details not 0 asks for each tournament's full
 * data too. QPLGetTournamentPlayerRankings...: the same, but an empty page answers 0.
 * QPLGetTournamentData...: fills the caller's structure (TournamentID becomes tournamentID; its
 * texts and numbers go with the request, every field of an extended one whatever its Size says;
 * the answer is written as far as Size reaches); a text pointer the structure held that the
 * library handed out is released first, any other is left to the caller; the extended forms
 * keep Size and TitleID, the plain ones get TitleID 0.
 * Release the texts with QPLFreeTournamentData... (flag 0 for the caller's structure).
 * QPLGetTournamentPlayerData...: *data a new structure (QPLFreePlayerData...), or null with 0.
 * QPLJoinTournament starts the client's match polling; QPLExitTournamentQueue clears the
 * overlay's matchmaking text and leaves the queue. */
QPL_API int32_t QPLGetTournamentListA(_QPL_TournamentDataA** array, uint32_t* count, uint32_t details);
QPL_API int32_t QPLGetTournamentListW(_QPL_TournamentDataW** array, uint32_t* count, uint32_t details);
QPL_API int32_t QPLGetTournamentListExA(_QPL_TournamentDataExA** array, uint32_t* count, uint32_t details);
QPL_API int32_t QPLGetTournamentListExW(_QPL_TournamentDataExW** array, uint32_t* count, uint32_t details);
QPL_API int32_t QPLGetTournamentDataA(uint32_t tournamentID, _QPL_TournamentDataA* data);
QPL_API int32_t QPLGetTournamentDataW(uint32_t tournamentID, _QPL_TournamentDataW* data);
QPL_API int32_t QPLGetTournamentDataExA(uint32_t tournamentID, _QPL_TournamentDataExA* data);
QPL_API int32_t QPLGetTournamentDataExW(uint32_t tournamentID, _QPL_TournamentDataExW* data);
QPL_API int32_t QPLGetTournamentPlayerDataA(uint32_t tournamentID, uint32_t playerID, _QPL_PlayerDataA** data);
QPL_API int32_t QPLGetTournamentPlayerDataW(uint32_t tournamentID, uint32_t playerID, _QPL_PlayerDataW** data);
QPL_API int32_t QPLGetTournamentPlayerDataExA(uint32_t tournamentID, uint32_t playerID, _QPL_PlayerDataExA** data);
QPL_API int32_t QPLGetTournamentPlayerDataExW(uint32_t tournamentID, uint32_t playerID, _QPL_PlayerDataExW** data);
QPL_API int32_t QPLGetTournamentPlayerRankingsA(uint32_t tournamentID, uint32_t offset, uint32_t rows,
                                                _QPL_PlayerDataA** array, uint32_t* count);
QPL_API int32_t QPLGetTournamentPlayerRankingsW(uint32_t tournamentID, uint32_t offset, uint32_t rows,
                                                _QPL_PlayerDataW** array, uint32_t* count);
QPL_API int32_t QPLGetTournamentPlayerRankingsExA(uint32_t tournamentID, uint32_t offset, uint32_t rows,
                                                  _QPL_PlayerDataExA** array, uint32_t* count);
QPL_API int32_t QPLGetTournamentPlayerRankingsExW(uint32_t tournamentID, uint32_t offset, uint32_t rows,
                                                  _QPL_PlayerDataExW** array, uint32_t* count);
QPL_API int32_t QPLGetTournamentTeamsListA(uint32_t tournamentID, _QPL_TeamDataA** array, uint32_t* count);
QPL_API int32_t QPLGetTournamentTeamsListW(uint32_t tournamentID, _QPL_TeamDataW** array, uint32_t* count);
QPL_API int32_t QPLGetTournamentTeamsListExA(uint32_t tournamentID, _QPL_TeamDataExA** array, uint32_t* count);
QPL_API int32_t QPLGetTournamentTeamsListExW(uint32_t tournamentID, _QPL_TeamDataExW** array, uint32_t* count);
QPL_API int32_t QPLGetTournamentTeamEntityListA(uint32_t tournamentID, uint32_t teamID, _QPL_Entity_DataA** array,
                                                uint32_t* count);
QPL_API int32_t QPLGetTournamentTeamEntityListW(uint32_t tournamentID, uint32_t teamID, _QPL_Entity_DataW** array,
                                                uint32_t* count);
QPL_API int32_t QPLGetTournamentTeamEntityListExA(uint32_t tournamentID, uint32_t teamID,
                                                  _QPL_Entity_DataExA** array, uint32_t* count);
QPL_API int32_t QPLGetTournamentTeamEntityListExW(uint32_t tournamentID, uint32_t teamID,
                                                  _QPL_Entity_DataExW** array, uint32_t* count);
QPL_API int32_t QPLJoinTournament(uint32_t tournamentID, uint32_t entityID, uint32_t teamID);
QPL_API int32_t QPLExitTournamentQueue(void);

/* ---------------------------------------------------------------- tournament results, goal points, specialty items */
/* QPLPostCompletedTournamentGame...: a winning team above 0 and a game-data text that is not
 * empty go into the current game, each entry into the game's player of exactly its PlayerName
 * (and the user's character of that name); then the game's results and the tournament's are
 * both sent: 1 when both succeed.
 * QPLSaveSpecialtyItems...: itemIDs and favorPoints hold count values each. The refused items
 * come back as response data (the service's code in ClientError and, extended, ResponseCode; its
 * message; operation "SaveSpecialtyResult", id 70; the item id in Reserved2). *results not
 * null: the caller's array of *resultCount elements receives as many as fit (texts the library
 * wrote into it before are released first); null: a new array. Either way *resultCount becomes the number written. Release with
 * QPLFreeResponseDataList... (flag 0 for the caller's array). No refusals, or a null results or
 * resultCount pointer: 1 and nothing written. */
QPL_API int32_t QPLPostCompletedTournamentGameA(const _QPL_Player_EndGameDataA* entries, uint32_t count,
                                                const char* gameData, const char* tournamentData,
                                                uint32_t winningTeamID);
QPL_API int32_t QPLPostCompletedTournamentGameW(const _QPL_Player_EndGameDataW* entries, uint32_t count,
                                                const char16_t* gameData, const char16_t* tournamentData,
                                                uint32_t winningTeamID);
QPL_API int32_t QPLPostCompletedTournamentGameExA(const _QPL_Player_EndGameDataExA* entries, uint32_t count,
                                                  const char* gameData, const char* tournamentData,
                                                  uint32_t winningTeamID);
QPL_API int32_t QPLPostCompletedTournamentGameExW(const _QPL_Player_EndGameDataExW* entries, uint32_t count,
                                                  const char16_t* gameData, const char16_t* tournamentData,
                                                  uint32_t winningTeamID);
QPL_API int32_t QPLUpdateEntityGoalPoints(uint32_t entityID, uint32_t transactionType, uint32_t favorPoints);
QPL_API int32_t QPLSaveSpecialtyItemsA(const uint32_t* itemIDs, const uint32_t* favorPoints, uint32_t count,
                                       _QPL_Response_DataA** results, uint32_t* resultCount);
QPL_API int32_t QPLSaveSpecialtyItemsW(const uint32_t* itemIDs, const uint32_t* favorPoints, uint32_t count,
                                       _QPL_Response_DataW** results, uint32_t* resultCount);
QPL_API int32_t QPLSaveSpecialtyItemsExA(const uint32_t* itemIDs, const uint32_t* favorPoints, uint32_t count,
                                         _QPL_Response_DataExA** results, uint32_t* resultCount);
QPL_API int32_t QPLSaveSpecialtyItemsExW(const uint32_t* itemIDs, const uint32_t* favorPoints, uint32_t count,
                                         _QPL_Response_DataExW** results, uint32_t* resultCount);
/* Characters on the service. QPLCreateCharacter...: saves a new character made from the
 * structure's set fields (null: an empty character; the service refuses one without a name) and
 * adds the service's answer to the characters; select not 0 makes it the active one. 1 when the
 * service took it. QPLRenameCharacter...: saves the character of that id under the new name (null
 * or empty keeps the old one); 0 for id 0 or an id without a character. A refusal answers 0 and
 * stays readable through the last-response exports.
 */
QPL_API int32_t QPLCreateCharacterA(const _QPL_PlayerDataA* data, uint32_t select);
QPL_API int32_t QPLCreateCharacterW(const _QPL_PlayerDataW* data, uint32_t select);
QPL_API int32_t QPLCreateCharacterExA(const _QPL_PlayerDataExA* data, uint32_t select);
QPL_API int32_t QPLCreateCharacterExW(const _QPL_PlayerDataExW* data, uint32_t select);
QPL_API int32_t QPLRenameCharacterA(uint32_t playerID, const char* name);
QPL_API int32_t QPLRenameCharacterW(uint32_t playerID, const char16_t* name);

/* QPLPostUpdatedPlayerData...: the current game's player of the structure's PlayerID (the user's
 * character joins the game when missing) takes the structure's set fields and is saved on the
 * service; 0 for PlayerID 0, a player the game lacks or a refusal. QPLUpdateCharacterDataFromServer
 * (ByGameID): asks the service for the player (id 0: every character of the account, which then
 * replace the list) and takes its answer into the characters and the game's player; 1 on success.
 * QPLRemovePlayerDataByID: removes the game's player of that id locally; with notify set and the
 * player connected, it is first marked not connected and the game is updated on the service; 1
 * when a player was removed.
 * QPLSetOnPlayerDataUpdatedCallback: keeps a non-null callback (null keeps the earlier one), with
 * or without a client. It is called with 71 on a library thread whenever the current game's
 * players or their connection states change; without one the library's own handler runs.
 */
typedef void (*QPL_PlayerDataUpdatedCallback)(uint32_t reason);
QPL_API int32_t QPLPostUpdatedPlayerDataA(const _QPL_PlayerDataA* data);
QPL_API int32_t QPLPostUpdatedPlayerDataW(const _QPL_PlayerDataW* data);
QPL_API int32_t QPLPostUpdatedPlayerDataExA(const _QPL_PlayerDataExA* data);
QPL_API int32_t QPLPostUpdatedPlayerDataExW(const _QPL_PlayerDataExW* data);
QPL_API int32_t QPLUpdateCharacterDataFromServer(uint32_t playerID);
QPL_API int32_t QPLUpdateCharacterDataFromServerByGameID(uint32_t playerID, uint32_t gameID);
QPL_API int32_t QPLRemovePlayerDataByID(uint32_t playerID, uint32_t notify);
QPL_API void QPLSetOnPlayerDataUpdatedCallback(QPL_PlayerDataUpdatedCallback callback);

/* Players as XML text (the "Player" document the library writes and reads).
 * QPLGetPlayerDataAsXML...: id 0 or the user's: the active character; another id: the current
 * game's player, else the player as the service answers it. *xml a new text (release with
 * QPLFreeStringA/W) and *length its length (bytes for A, UTF-16 units for W, no terminator); both
 * out pointers are required and set to null and 0 first; 0 when there is no text.
 * QPLUpdatePlayerDataFromXML...: the user's id updates the active character (and its game
 * player); another id updates the game's player of that id or adds one, a computer or human
 * player as the text's AIPlayer says. 0 for id 0, a text that is no player document, or one about
 * another player; nothing is sent.
 */
QPL_API int32_t QPLGetPlayerDataAsXMLA(uint32_t playerID, char** xml, uint32_t* length);
QPL_API int32_t QPLGetPlayerDataAsXMLW(uint32_t playerID, char16_t** xml, uint32_t* length);
QPL_API int32_t QPLUpdatePlayerDataFromXMLA(uint32_t playerID, const char* xml);
QPL_API int32_t QPLUpdatePlayerDataFromXMLW(uint32_t playerID, const char16_t* xml);

/* The user's avatar picture. QPLGetUserAvatarImage: *image and *size null and 0 first; after a
 * login, waits for an avatar download that runs (at most the transport's time-out), then hands
 * out the picture's bytes: the library's copy, valid until the next call or the shut-down, never
 * released by the program. Always answers 0; success shows as a non-null *image.
 * QPLGetUserAvatarImageFilename... / QPLGetUserAvatarImagePath...: the avatar file's name (with
 * its folder) / the avatar folder, as a text of the calling thread valid until its next call of
 * the same export; empty (never null) when there is none or no client.
 */
QPL_API int32_t QPLGetUserAvatarImage(const unsigned char** image, uint32_t* size);
QPL_API const char* QPLGetUserAvatarImageFilenameA(void);
QPL_API const char16_t* QPLGetUserAvatarImageFilenameW(void);
QPL_API const char* QPLGetUserAvatarImagePathA(void);
QPL_API const char16_t* QPLGetUserAvatarImagePathW(void);

#endif /* NORVASK_H */
