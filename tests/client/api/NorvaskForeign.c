/* A foreign program's view of libnorvask.so: it loads the library with dlopen, resolves every
   name of the version script with dlsym, and calls each export with the bad arguments another
   language's binding may pass (null, zero, oversized sizes, memory the library never handed
   out, a text of megabytes), before any initialisation. Usage: NorvaskForeign lib map */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Calls a shared library's exports with bad arguments, as a caller without its header would. kRows
   gives each export a Shape, which stands for a signature and the answers expected of it; Sweep
   switches on the Shape, casts the raw address and makes the calls. main takes the names from the
   version script, so script and table check each other: a name without a row or a differing total
   is a failure. Nothing is initialised, and the calls follow the order of the script, so no call
   may leave state behind that changes a later answer. */
typedef int32_t (*Fn1)(void*);
typedef int32_t (*Fn2)(void*, uint32_t);
/* Fn2s and Fn3s differ from Fn2 and Fn3 in their signed count, so that a negative count such as -1
   can be passed as such. */
typedef int32_t (*Fn2s)(void*, int32_t);
typedef int32_t (*Fn3)(void*, uint32_t, uint32_t);
typedef int32_t (*Fn3s)(void*, int32_t, uint32_t);
/* Takes the address of the caller's pointer, which lets the export set that pointer to null. */
typedef void (*FnVoidPP)(void**);
typedef uint32_t (*FnU)(void);
/* Just a carrier for an address: Sweep casts it to the signature of the row's Shape before a call. */
typedef void (*AnyFn)(void);

/* How an export takes its arguments. */
enum Shape {
    TEXT,          /* (text) */
    BLOCK,         /* (void** block), no result */
    ONE,           /* (structure, flag) */
    ALWAYS,        /* (structure): always freed */
    NEVER,         /* (structure): the caller's, only cleared */
    LIST,          /* (array, count): always freed */
    LISTEX,        /* (array, count, flag) */
    COUNTED,       /* (array, int count): below 1 answers 1 */
    COUNTEDEX,     /* (array, int count, flag) */
    UPDATED_LIST,  /* (array, count, flag): null or 0 answers 0 */
    USERS,         /* (pointer to array pointer, int count) */
    NUMBER,        /* () -> number */
    STATIC_TEXT,   /* () -> the library's text, never null */
    SET_TEXT,      /* (text), no result */
    SET_NUMBER,    /* (number), no result */
    CODE,          /* () -> number, any value */
    RESPONSE_DATA, /* (operation id, structure pointer out) */
    /* chat over IRC, before any initialisation: nothing happens */
    IRC_INIT,      /* an initialisation: only resolved (it would make the chat client) */
    IRC_VOID0,     /* () */
    IRC_START,     /* () -> 0 */
    IRC_TEXTS,     /* (text, text, ...), no result */
    IRC_SEND,      /* (text, terminate) -> 0 */
    IRC_SEND_TO,   /* (text, channel, terminate) -> 0 */
    ZEROS,         /* (up to six pointers or numbers), all null or 0: answers 0 without a client */
    ZEROS_VOID,    /* the same, no result */
    /* account, content, friends, chat and online status: without a client */
    PROFILE,       /* (account id, structure pointer out): 0, out untouched */
    OUT_LIST,      /* (array out, count out): 0, null and 0 */
    FRIENDS,       /* (array out, count out, state): 0, null and 0 */
    CHAT_ROOMS,    /* (array out, count out): no friends handed out yet, so 1, null and 0 */
    ZERO,          /* () -> 0 */
    ID_CALL,       /* (id) -> 0 */
    ID_TEXT_CALL,  /* (id, text) -> 0 */
    TEXTS_CALL,    /* (text, text) -> 0 */
    STATUS,        /* (status, title id) -> 0 */
    STATUS64,      /* (status, 64-bit id) -> 0 */
    STATUS_TEXT,   /* (status, title id, text) -> 0 */
    STATUS64_TEXT, /* (status, 64-bit id, text) -> 0 */
    POST,          /* (text, text, structure pointer out, structure pointer out): 0, outs untouched */
    MESSAGES,      /* (text, structure pointer out, frequency out): 0, outs untouched */
    STATUS_STRUCT, /* (the caller's structure): 0, untouched */
    /* lobby and game: without a client */
    LOBBY_DEFAULT, /* () -> the export's answer without a client: 30, 20 or -1 */
    QUICK_MATCH,   /* (structure pointer out, join, team, entity): 0, out null */
    /* saved games, files, downloads and the token: without a client */
    LIMIT,         /* () -> a fixed limit, not 0 */
    DOWNLOAD,      /* (request, block out, length out): 0, outs untouched */
    BUFFER,        /* (the caller's buffer): 0, untouched */
    /* crash reports and message boxes, before any initialisation */
    CUSTOMIZE,     /* (log file, callback, patterns, count), no result: only the callback is kept */
    CRASH_REPORT,  /* (structure): 0, nothing started */
    /* achievements and tournaments: without a client */
    OUT_LIST_ARG,  /* (array out, count out, a number or text): 0, null and 0 */
    XML_BY_ID,     /* (id, text out, length out): 0, null and 0 */
    XML_ALL,       /* (text out, length out): 0, null and 0 */
    IDS1_LIST,     /* (id, array out, count out): 0, null and 0 */
    IDS2_LIST,     /* (id, id, array out, count out): 0, null and 0 */
    IDS3_LIST,     /* (id, id, id, array out, count out): 0, null and 0 */
    IDS2_OUT,      /* (id, id, structure out): 0, null */
    UNHIDE,        /* (text, choice), no result: nothing without the overlay */
};

/* Ties a name of the version script to its Shape. Sweep also searches the name for parts such as
   "Ex", "Join" or "Kick" where one Shape covers exports that differ a little, so the spelling
   matters beyond the lookup. */
struct Row {
    const char* name;
    enum Shape shape;
};

/* Every export of the version script; each family adds its rows. */
static const struct Row kRows[] = {
    /* initialisation, settings, application data, versions, updates, login and accounts */
    {"QPLInitializeClientA", ZEROS_VOID}, {"QPLInitializeClientW", ZEROS_VOID},
    {"QPLInitializeClientExA", ZEROS}, {"QPLInitializeClientExW", ZEROS},
    {"QPLInitializeClientBasicExA", ZEROS}, {"QPLInitializeClientBasicExW", ZEROS},
    {"QPLInitializeGameConnectionSettingsExA", ZEROS}, {"QPLInitializeGameConnectionSettingsExW", ZEROS},
    {"QPLInitializeGameOptionsExA", ZEROS}, {"QPLInitializeGameOptionsExW", ZEROS},
    {"QPLUninitializeClient", ZEROS_VOID},
    {"QPLGetAppDataA", ZEROS}, {"QPLGetAppDataW", ZEROS}, {"QPLGetAppDataExA", ZEROS}, {"QPLGetAppDataExW", ZEROS},
    {"QPLGetBasicAppDataExA", ZEROS}, {"QPLGetBasicAppDataExW", ZEROS},
    {"AreAppVersionsEqualA", ZEROS}, {"AreAppVersionsEqualW", ZEROS},
    {"AreAppVersionsEqualExA", ZEROS}, {"AreAppVersionsEqualExW", ZEROS},
    {"IsAppVersionLessA", ZEROS}, {"IsAppVersionLessW", ZEROS}, {"IsAppVersionLessExA", ZEROS},
    {"IsAppVersionLessExW", ZEROS},
    {"QPLGetLatestAppVersionA", ZEROS}, {"QPLGetLatestAppVersionW", ZEROS},
    {"QPLGetLatestAppVersionExA", ZEROS}, {"QPLGetLatestAppVersionExW", ZEROS},
    {"QPLGetInstalledAppVersionA", ZEROS}, {"QPLGetInstalledAppVersionW", ZEROS},
    {"QPLGetInstalledAppVersionExA", ZEROS}, {"QPLGetInstalledAppVersionExW", ZEROS},
    {"QPLSetInstalledAppVersionExA", ZEROS}, {"QPLSetInstalledAppVersionExW", ZEROS},
    {"QPLCheckForAppUpdateExA", ZEROS}, {"QPLCheckForAppUpdateExW", ZEROS},
    {"QPLIsAppUpdateRequired", ZEROS}, {"QPLIsAppUpdateRequiredDialog", ZEROS},
    {"QPLGetUpdateDialogResult", ZEROS}, {"QPLRequestVersionInfoRefresh", ZEROS},
    {"QPLSetOnLoginCallback", ZEROS_VOID}, {"QPLClientLoginA", ZEROS}, {"QPLClientLoginW", ZEROS},
    {"QPLClientAutoLogin", ZEROS}, {"QPLClientLogout", ZEROS}, {"QPLIsLoggedIn", ZEROS},
    {"QPLGetUserNickA", ZEROS}, {"QPLGetUserNickW", ZEROS}, {"QPLGetUserEmailA", ZEROS}, {"QPLGetUserEmailW", ZEROS},
    {"QPLCheckUserNameA", ZEROS}, {"QPLCheckUserNameW", ZEROS}, {"QPLCreateAccountA", ZEROS},
    {"QPLCreateAccountW", ZEROS}, {"QPLGenericA", ZEROS}, {"QPLGenericW", ZEROS},
    {"QPLShowOverlayLoginDialog", ZEROS}, {"QPLGetOverlayLoginDialogResult", ZEROS},
    {"QPLGetMaxCharactersPerAccount", NUMBER},
    {"QPLFreeStringA", TEXT}, {"QPLFreeStringW", TEXT}, {"QPLFreeDownloadedBlock", BLOCK},
    {"QPLFreeAppDataA", ONE}, {"QPLFreeAppDataW", ONE}, {"QPLFreeAppDataExA", ONE}, {"QPLFreeAppDataExW", ONE},
    {"QPLFreeAppVersionExA", ONE}, {"QPLFreeAppVersionExW", ONE},
    {"QPLFreeAppVersionListExA", LISTEX}, {"QPLFreeAppVersionListExW", LISTEX},
    {"QPLFreeResponseDataA", ALWAYS}, {"QPLFreeResponseDataW", ALWAYS},
    {"QPLFreeResponseDataExA", ONE}, {"QPLFreeResponseDataExW", ONE},
    {"QPLFreeResponseDataListA", LIST}, {"QPLFreeResponseDataListW", LIST},
    {"QPLFreeResponseDataListExA", LISTEX}, {"QPLFreeResponseDataListExW", LISTEX},
    {"QPLFreeAccountDataA", ALWAYS}, {"QPLFreeAccountDataW", ALWAYS},
    {"QPLFreeAccountDataExA", ONE}, {"QPLFreeAccountDataExW", ONE},
    {"QPLFreeAdditionalContentA", ONE}, {"QPLFreeAdditionalContentW", ONE},
    {"QPLFreeAdditionalContentExA", ONE}, {"QPLFreeAdditionalContentExW", ONE},
    {"QPLFreeAdditionalContentListA", LIST}, {"QPLFreeAdditionalContentListW", LIST},
    {"QPLFreeAdditionalContentListExW", LISTEX},
    {"QPLFreeFileRequestExA", ONE}, {"QPLFreeFileRequestExW", ONE},
    {"QPLFreeFileRequestListExA", LISTEX}, {"QPLFreeFileRequestListExW", LISTEX},
    {"QPLFreeGameDataA", ALWAYS}, {"QPLFreeGameDataW", ALWAYS}, {"QPLFreeGameDataExA", ONE}, {"QPLFreeGameDataExW", ONE},
    {"QPLFreeGameDataListA", LIST}, {"QPLFreeGameDataListW", LIST},
    {"QPLFreeGameDataListExA", LISTEX}, {"QPLFreeGameDataListExW", LISTEX},
    {"QPLFreeUpdatedGameDataA", ONE}, {"QPLFreeUpdatedGameDataW", ONE},
    {"QPLFreePlayerDataA", ALWAYS}, {"QPLFreePlayerDataW", ALWAYS},
    {"QPLFreePlayerDataExA", ONE}, {"QPLFreePlayerDataExW", ONE},
    {"QPLFreePlayerDataListA", LIST}, {"QPLFreePlayerDataListW", LIST},
    {"QPLFreePlayerDataListExA", LISTEX}, {"QPLFreePlayerDataListExW", LISTEX},
    {"QPLFreeUpdatedPlayerDataListA", UPDATED_LIST}, {"QPLFreeUpdatedPlayerDataListW", UPDATED_LIST},
    {"QPLFreePlayerConnectionDataListA", LIST}, {"QPLFreePlayerConnectionDataListW", LIST},
    {"QPLFreePlayerConnectionDataListExA", LISTEX}, {"QPLFreePlayerConnectionDataListExW", LISTEX},
    {"QPLFreeServerDataExA", ONE}, {"QPLFreeServerDataExW", ONE},
    {"QPLFreeServerDataExListA", LISTEX}, {"QPLFreeServerDataExListW", LISTEX},
    {"QPLFreeTournamentDataA", NEVER}, {"QPLFreeTournamentDataW", NEVER},
    {"QPLFreeTournamentDataExA", ONE}, {"QPLFreeTournamentDataExW", ONE},
    {"QPLFreeTournamentListA", LIST}, {"QPLFreeTournamentListW", LIST},
    {"QPLFreeTournamentDataListExA", LISTEX}, {"QPLFreeTournamentDataListExW", LISTEX},
    {"QPLFreeTeamDataListA", LIST}, {"QPLFreeTeamDataListW", LIST},
    {"QPLFreeTeamDataListExA", LISTEX}, {"QPLFreeTeamDataListExW", LISTEX},
    {"QPLFreeEntityDataListA", LIST}, {"QPLFreeEntityDataListW", LIST},
    {"QPLFreeEntityDataListExA", LISTEX}, {"QPLFreeEntityDataListExW", LISTEX},
    {"QPLFreeAchievementDataExA", ONE}, {"QPLFreeAchievementDataExW", ONE},
    {"QPLFreeAchievementsListA", LIST}, {"QPLFreeAchievementsListW", LIST},
    {"QPLFreeAchievementsListExA", LISTEX}, {"QPLFreeAchievementsListExW", LISTEX},
    {"QPLFreeFileDataExA", ONE}, {"QPLFreeFileDataExW", ONE},
    {"QPLFreeFileDataListExA", LISTEX}, {"QPLFreeFileDataListExW", LISTEX},
    {"QPLFreeSavedGameDataExA", ONE}, {"QPLFreeSavedGameDataExW", ONE},
    {"QPLFreeSavedGameDataListExA", LISTEX}, {"QPLFreeSavedGameDataListExW", LISTEX},
    {"QPLFreeFriendExA", ONE}, {"QPLFreeFriendExW", ONE},
    {"QPLFreeFriendsListA", COUNTED}, {"QPLFreeFriendsListW", COUNTED},
    {"QPLFreeFriendsListExA", COUNTEDEX}, {"QPLFreeFriendsListExW", COUNTEDEX},
    {"QPLFreeChatRoomA", ALWAYS}, {"QPLFreeChatRoomW", ALWAYS},
    {"QPLFreeChatRoomExA", ONE}, {"QPLFreeChatRoomExW", ONE},
    {"QPLFreeChatRoomsListA", COUNTED}, {"QPLFreeChatRoomsListW", COUNTED},
    {"QPLFreeChatRoomsListExA", COUNTEDEX}, {"QPLFreeChatRoomsListExW", COUNTEDEX},
    {"QPLFreeMessageDataA", ALWAYS}, {"QPLFreeMessageDataW", ALWAYS},
    {"QPLFreeMessageDataExA", ONE}, {"QPLFreeMessageDataExW", ONE},
    {"QPLFreeOnlineStatusMessageA", ONE}, {"QPLFreeOnlineStatusMessageW", ONE},
    {"QPLFreeOnlineStatusDataExA", ONE}, {"QPLFreeOnlineStatusDataExW", ONE},
    {"QPLFreeIRCUserListA", USERS}, {"QPLFreeIRCUserListW", USERS},
    {"QPLInitializeIRCA", IRC_INIT}, {"QPLInitializeIRCW", IRC_INIT},
    {"QPLInitializeMultiChannelIRCA", IRC_INIT}, {"QPLInitializeMultiChannelIRCW", IRC_INIT},
    {"QPLInitializeIRCClientA", IRC_INIT}, {"QPLInitializeIRCClientW", IRC_INIT},
    {"QPLUninitializeIRC", IRC_VOID0}, {"QPLStopIRC", IRC_VOID0}, {"QPLStartIRC", IRC_START},
    {"QPLSetIRCUserInfoA", IRC_TEXTS}, {"QPLSetIRCUserInfoW", IRC_TEXTS},
    {"QPLSwitchIRCChannelA", IRC_TEXTS}, {"QPLSwitchIRCChannelW", IRC_TEXTS},
    {"QPLLeaveIRCChannelA", IRC_TEXTS}, {"QPLLeaveIRCChannelW", IRC_TEXTS}, {"QPLJoinIRCChannelW", IRC_TEXTS},
    {"QPLSendIRCMessageA", IRC_SEND}, {"QPLSendIRCMessageW", IRC_SEND},
    {"QPLSendIRCMessageToChannelA", IRC_SEND_TO}, {"QPLSendIRCMessageToChannelW", IRC_SEND_TO},
    {"QPLGetReactorVersionA", STATIC_TEXT}, {"QPLGetReactorVersionW", STATIC_TEXT},
    {"QPLGetLastError", CODE}, {"QPLSetLastError", SET_NUMBER},
    {"QPLGetLastErrorMessageA", STATIC_TEXT}, {"QPLGetLastErrorMessageW", STATIC_TEXT},
    {"QPLSetLastErrorMessageA", SET_TEXT}, {"QPLSetLastErrorMessageW", SET_TEXT},
    {"QPLSetOutputDebugXML", SET_NUMBER},
    {"QPLGetLastResponseDataA", RESPONSE_DATA}, {"QPLGetLastResponseDataW", RESPONSE_DATA},
    {"QPLGetLastResponseDataExA", RESPONSE_DATA}, {"QPLGetLastResponseDataExW", RESPONSE_DATA},
    {"QPLGetLastResponseA", STATIC_TEXT}, {"QPLGetLastResponseW", STATIC_TEXT},
    {"QPLGetLastResponseCode", CODE},
    /* account profiles and additional content */
    {"QPLGetAccountProfileA", PROFILE}, {"QPLGetAccountProfileW", PROFILE},
    {"QPLGetAccountProfileExA", PROFILE}, {"QPLGetAccountProfileExW", PROFILE},
    {"QPLGetAdditionalContentA", OUT_LIST}, {"QPLGetAdditionalContentW", OUT_LIST},
    {"QPLGetAdditionalContentExA", OUT_LIST}, {"QPLGetAdditionalContentExW", OUT_LIST},
    /* friends, chat and online status */
    {"QPLGetFriendsListA", FRIENDS}, {"QPLGetFriendsListW", FRIENDS},
    {"QPLGetFriendsListExA", FRIENDS}, {"QPLGetFriendsListExW", FRIENDS},
    {"QPLGetUpdateFriendsListFrequency", ZERO}, {"QPLAddFriendRequestByAccountNameW", TEXTS_CALL},
    {"QPLAddFriendRequestByAccountIDW", ID_TEXT_CALL}, {"QPLRemoveFriendByAccountNameW", TEXT},
    {"QPLRemoveFriendByAccountID", ID_CALL}, {"QPLApproveFriendRequest", ID_CALL},
    {"QPLRejectFriendRequest", ID_CALL},
    {"QPLGetChatRoomsListA", CHAT_ROOMS}, {"QPLGetChatRoomsListW", CHAT_ROOMS},
    {"QPLGetChatRoomsListExA", CHAT_ROOMS}, {"QPLGetChatRoomsListExW", CHAT_ROOMS},
    {"QPLGetUpdateChatRoomsListFrequency", ZERO},
    {"QPLPostChatMessageToChatRoomW", POST}, {"QPLPostChatMessageToChatRoomExW", POST},
    {"QPLPostChatMessageToAccountW", POST}, {"QPLPostChatMessageToAccountExW", POST},
    {"QPLGetChatMessageDataW", MESSAGES}, {"QPLGetChatMessageDataExW", MESSAGES},
    {"QPLUpdateOnlineStatus", STATUS}, {"QPLUpdateOnlineStatusByAppHashID", STATUS64},
    {"QPLUpdateOnlineStatusMessageA", STATUS_TEXT}, {"QPLUpdateOnlineStatusMessageW", STATUS_TEXT},
    {"QPLUpdateOnlineStatusMessageByAppHashIDA", STATUS64_TEXT},
    {"QPLUpdateOnlineStatusMessageByAppHashIDW", STATUS64_TEXT},
    {"QPLGetUserOnlineStatus", ZERO},
    {"QPLGetOnlineStatusMessageA", STATUS_STRUCT}, {"QPLGetOnlineStatusMessageW", STATUS_STRUCT},
    {"QPLGetOnlineStatusMessageExA", STATUS_STRUCT}, {"QPLGetOnlineStatusMessageExW", STATUS_STRUCT},
    /* lobby and game: without a client */
    {"QPLGetAvailableGamesListFilteredA", OUT_LIST}, {"QPLGetAvailableGamesListFilteredW", OUT_LIST},
    {"QPLGetAvailableGamesListFilteredExA", OUT_LIST}, {"QPLGetAvailableGamesListFilteredExW", OUT_LIST},
    {"QPLGetAvailableGamesListA", OUT_LIST}, {"QPLGetAvailableGamesListW", OUT_LIST},
    {"QPLGetAvailableGamesListExA", OUT_LIST}, {"QPLGetAvailableGamesListExW", OUT_LIST},
    {"QPLGetRefreshAvailableGamesListFrequency", LOBBY_DEFAULT}, {"QPLGetUpdateFrequencyInSeconds", LOBBY_DEFAULT},
    {"QPLGetGameDataA", ZEROS}, {"QPLGetGameDataW", ZEROS}, {"QPLGetGameDataExA", ZEROS}, {"QPLGetGameDataExW", ZEROS},
    {"QPLUpdateGameDataA", ZEROS}, {"QPLUpdateGameDataW", ZEROS},
    {"QPLUpdateGameDataExA", ZEROS}, {"QPLUpdateGameDataExW", ZEROS},
    {"QPLGetGameDataAsXMLA", ZEROS}, {"QPLGetGameDataAsXMLW", ZEROS},
    {"QPLUpdateGameDataFromXMLA", ZEROS}, {"QPLUpdateGameDataFromXMLW", ZEROS},
    {"QPLUpdateGameDataStringPropertyA", ZEROS}, {"QPLUpdateGameDataStringPropertyW", ZEROS},
    {"QPLUpdateGameDataIntPropertyA", ZEROS}, {"QPLUpdateGameDataIntPropertyW", ZEROS},
    {"QPLUpdateGameDataBooleanPropertyA", ZEROS}, {"QPLUpdateGameDataBooleanPropertyW", ZEROS},
    {"QPLUpdateGameDataInt64PropertyA", ZEROS}, {"QPLUpdateGameDataInt64PropertyW", ZEROS},
    {"QPLUpdateGameDataFloatPropertyA", ZEROS}, {"QPLUpdateGameDataFloatPropertyW", ZEROS},
    {"QPLGetGameInfoA", ZEROS}, {"QPLGetGameInfoW", ZEROS}, {"QPLGetGameInfoExA", ZEROS}, {"QPLGetGameInfoExW", ZEROS},
    {"QPLCreateGameA", ZEROS}, {"QPLCreateGameW", ZEROS}, {"QPLCreateGameExA", ZEROS}, {"QPLCreateGameExW", ZEROS},
    {"QPLJoinGameA", ZEROS}, {"QPLJoinGameW", ZEROS}, {"QPLJoinGameExA", ZEROS}, {"QPLJoinGameExW", ZEROS},
    {"QPLQuickMatchA", QUICK_MATCH}, {"QPLQuickMatchW", QUICK_MATCH},
    {"QPLQuickMatchExA", QUICK_MATCH}, {"QPLQuickMatchExW", QUICK_MATCH},
    {"QPLQuickStartGame", ZEROS}, {"QPLQuickStartGameExA", ZEROS}, {"QPLQuickStartGameExW", ZEROS},
    {"QPLExitQuickStartQueue", ZEROS}, {"QPLOnMatchReady", ZEROS},
    {"QPLRequestRematch", ZEROS}, {"QPLJoinRematchA", ZEROS}, {"QPLJoinRematchW", ZEROS},
    {"QPLJoinRematchGameA", ZEROS}, {"QPLJoinRematchGameW", ZEROS},
    {"QPLJoinRematchExA", ZEROS}, {"QPLJoinRematchExW", ZEROS},
    {"QPLRequestServerListExA", ZEROS}, {"QPLRequestServerListExW", ZEROS},
    {"QPLUpdateGameA", ZEROS}, {"QPLUpdateGameW", ZEROS}, {"QPLUpdateGameExA", ZEROS}, {"QPLUpdateGameExW", ZEROS},
    {"QPLStartGame", ZEROS}, {"QPLCancelGame", ZEROS}, {"QPLQuitGame", ZEROS}, {"QPLReplaceHost", ZEROS},
    {"QPLKickPlayer", LOBBY_DEFAULT},
    {"QPLSetOnGameDataUpdatedCallback", ZEROS_VOID}, {"QPLSetOnMatchmakingResponseCallback", ZEROS_VOID},
    {"QPLSetOnTournamentRequestMatchResponseCallback", ZEROS_VOID},
    {"QPLPostCompletedGameA", ZEROS}, {"QPLPostCompletedGameW", ZEROS},
    {"QPLPostCompletedGameExA", ZEROS}, {"QPLPostCompletedGameExW", ZEROS},
    {"QPLPostIncompleteGameA", ZEROS}, {"QPLPostIncompleteGameW", ZEROS},
    {"QPLPostIncompleteGameExA", ZEROS}, {"QPLPostIncompleteGameExW", ZEROS},
    /* saved games */
    {"QPLGetMaxFileDescriptionLength", LIMIT}, {"QPLGetLibraryMaxPageSize", LIMIT},
    {"QPLSaveGameExA", ZEROS}, {"QPLSaveGameExW", ZEROS},
    {"QPLSaveGameWithOptionsExA", ZEROS}, {"QPLSaveGameWithOptionsExW", ZEROS},
    {"QPLLoadGameExA", PROFILE}, {"QPLLoadGameExW", PROFILE}, {"QPLDeleteSaveGame", ID_CALL},
    {"QPLGetSaveGameListExA", ZEROS}, {"QPLGetSaveGameListExW", ZEROS},
    {"QPLGetSaveGameListAsXMLA", ZEROS}, {"QPLGetSaveGameListAsXMLW", ZEROS},
    /* files, downloads and the session token */
    {"QPLVerifyInternetConnected", CODE}, {"QPLGetProtectedURLA", ZEROS}, {"QPLGetProtectedURLW", ZEROS},
    {"QPLRequestFileDownloadA", DOWNLOAD}, {"QPLRequestFileDownloadW", DOWNLOAD},
    {"QPLRequestFileDownloadExA", DOWNLOAD}, {"QPLRequestFileDownloadExW", DOWNLOAD},
    {"QPLGetTokenA", BUFFER}, {"QPLGetTokenW", BUFFER},
    /* overlay: without the module nothing happens (the non-blocking login form answers 1) */
    {"QPLSetQuickMatchOverlayCallbackA", ZEROS_VOID}, {"QPLSetQuickMatchOverlayCallbackW", ZEROS_VOID},
    {"QPLInitializeQuickMatchScreen", ZEROS_VOID}, {"QPLShowQuickMatchScreen", ZEROS_VOID},
    {"QPLSetOverlayControlTextA", ZEROS_VOID}, {"QPLSetOverlayControlTextW", ZEROS_VOID},
    {"QPLEnableOverlayControlA", ZEROS_VOID}, {"QPLEnableOverlayControlW", ZEROS_VOID},
    {"QPLSetOverlayControlStateA", ZEROS_VOID}, {"QPLSetOverlayControlStateW", ZEROS_VOID},
    {"QPLShowGameModsScreen", ZEROS}, {"QPLShowAchievementsScreen", ZEROS}, {"QPLShowLoginDialogEx", ZEROS_VOID},
    /* crash reports and message boxes */
    {"QPLCustomizeCrashReporterA", CUSTOMIZE}, {"QPLCustomizeCrashReporterW", CUSTOMIZE},
    {"QPLUploadCrashReportExA", CRASH_REPORT}, {"QPLUploadCrashReportExW", CRASH_REPORT},
    {"QPLUnhideMessageBoxA", UNHIDE}, {"QPLUnhideMessageBoxW", UNHIDE},
    /* players, characters and their connection entries: without a client */
    {"QPLGetUserPlayerID", ZERO}, {"QPLGetUserAccountID", ZERO}, {"QPLIsHostPlayer", ZERO},
    {"QPLSelectCharacterByID", ZEROS},
    {"QPLGetUserPlayerDataA", ZEROS}, {"QPLGetUserPlayerDataW", ZEROS},
    {"QPLGetUserPlayerDataExA", ZEROS}, {"QPLGetUserPlayerDataExW", ZEROS},
    {"QPLGetCharacterDataA", OUT_LIST}, {"QPLGetCharacterDataW", OUT_LIST},
    {"QPLGetCharacterDataExA", OUT_LIST}, {"QPLGetCharacterDataExW", OUT_LIST},
    {"QPLGetCharacterDataByIDA", ZEROS}, {"QPLGetCharacterDataByIDW", ZEROS},
    {"QPLGetCharacterDataByIDExA", ZEROS}, {"QPLGetCharacterDataByIDExW", ZEROS},
    {"QPLGetPlayerDataA", ZEROS}, {"QPLGetPlayerDataW", ZEROS},
    {"QPLGetPlayerDataExA", ZEROS}, {"QPLGetPlayerDataExW", ZEROS},
    {"QPLGetPlayerDataListA", OUT_LIST}, {"QPLGetPlayerDataListW", OUT_LIST},
    {"QPLGetPlayerDataListExA", OUT_LIST}, {"QPLGetPlayerDataListExW", OUT_LIST},
    {"QPLUpdatePlayerDataA", ZEROS}, {"QPLUpdatePlayerDataW", ZEROS},
    {"QPLUpdatePlayerDataExA", ZEROS}, {"QPLUpdatePlayerDataExW", ZEROS},
    {"QPLGetConnectionDataA", ZEROS}, {"QPLGetConnectionDataW", ZEROS},
    {"QPLGetConnectionDataExA", ZEROS}, {"QPLGetConnectionDataExW", ZEROS},
    /* connection and NAT callbacks, direct-connect settings: null setters ignored, no client */
    {"QPLSetOnFacilitatorUnavailableCallback", ZEROS_VOID}, {"QPLSetOnIncompatibleVersionsCallback", ZEROS_VOID},
    {"QPLSetOnDisconnectFromFacilitatorCallback", ZEROS_VOID},
    {"QPLSetOnAttemptNATConnectCallbackA", ZEROS_VOID}, {"QPLSetOnAttemptNATConnectCallbackW", ZEROS_VOID},
    {"QPLSetOnAttemptNATConnectCallbackExA", ZEROS_VOID}, {"QPLSetOnAttemptNATConnectCallbackExW", ZEROS_VOID},
    {"QPLSetOnNATCompleteCallbackA", ZEROS_VOID}, {"QPLSetOnNATCompleteCallbackW", ZEROS_VOID},
    {"QPLSetIsConnectedCallbackA", ZEROS_VOID}, {"QPLSetIsConnectedCallbackW", ZEROS_VOID},
    {"QPLSetNATFailedCallbackA", ZEROS_VOID}, {"QPLSetNATFailedCallbackW", ZEROS_VOID},
    {"QPLOnConnectionAttemptFailedA", ZEROS_VOID}, {"QPLOnConnectionAttemptFailedW", ZEROS_VOID},
    {"QPLSetDirectConnectListenerPort", ZEROS}, {"QPLGetDirectConnectListenerPort", ZEROS},
    {"QPLSetUserDirectConnectEnabled", ZEROS_VOID}, {"QPLGetUserDirectConnectEnabled", ZERO},
    /* local changes of the game's players: without a client */
    {"QPLAddAIPlayerA", ZEROS}, {"QPLAddAIPlayerW", ZEROS}, {"QPLAddAIPlayerExA", ZEROS}, {"QPLAddAIPlayerExW", ZEROS},
    {"QPLUpdateAIPlayerA", ZEROS}, {"QPLUpdateAIPlayerW", ZEROS}, {"QPLRemoveAIPlayerA", ZEROS},
    {"QPLRemoveAIPlayerW", ZEROS}, {"QPLSetPlayerIsConnected", ZEROS},
    {"QPLSelectCharacterByNameA", ZEROS}, {"QPLSelectCharacterByNameW", ZEROS},
    {"QPLUpdatePlayerDataStringPropertyA", ZEROS}, {"QPLUpdatePlayerDataStringPropertyW", ZEROS},
    {"QPLUpdatePlayerDataIntPropertyA", ZEROS}, {"QPLUpdatePlayerDataIntPropertyW", ZEROS},
    {"QPLUpdatePlayerDataBooleanPropertyA", ZEROS}, {"QPLUpdatePlayerDataBooleanPropertyW", ZEROS},
    {"QPLUpdatePlayerDataInt64PropertyA", ZEROS}, {"QPLUpdatePlayerDataInt64PropertyW", ZEROS},
    {"QPLUpdatePlayerDataFloatPropertyA", ZEROS}, {"QPLUpdatePlayerDataFloatPropertyW", ZEROS},
    /* achievements: without a client */
    {"QPLPostAchievementsA", ZEROS}, {"QPLPostAchievementsW", ZEROS},
    {"QPLPostAchievementsExA", ZEROS}, {"QPLPostAchievementsExW", ZEROS},
    {"QPLPostAchievementsDialogA", ZEROS}, {"QPLPostAchievementsDialogW", ZEROS},
    {"QPLPostAchievementsDialogExA", ZEROS},
    {"QPLGetPlayerAchievementsByIDA", OUT_LIST_ARG}, {"QPLGetPlayerAchievementsByIDW", OUT_LIST_ARG},
    {"QPLGetPlayerAchievementsByIDExA", OUT_LIST_ARG}, {"QPLGetPlayerAchievementsByIDExW", OUT_LIST_ARG},
    {"QPLGetPlayerAchievementsA", OUT_LIST_ARG}, {"QPLGetPlayerAchievementsW", OUT_LIST_ARG},
    {"QPLGetPlayerAchievementsExA", OUT_LIST_ARG}, {"QPLGetPlayerAchievementsExW", OUT_LIST_ARG},
    {"QPLGetAllAchievementsA", OUT_LIST}, {"QPLGetAllAchievementsW", OUT_LIST},
    {"QPLGetAllAchievementsExA", OUT_LIST}, {"QPLGetAllAchievementsExW", OUT_LIST},
    {"QPLGetPlayerAchievementsAsXMLA", XML_BY_ID}, {"QPLGetPlayerAchievementsAsXMLW", XML_BY_ID},
    {"QPLGetAllAchievementsAsXMLA", XML_ALL}, {"QPLGetAllAchievementsAsXMLW", XML_ALL},
    /* tournaments: without a client */
    {"QPLGetTournamentListA", OUT_LIST_ARG}, {"QPLGetTournamentListW", OUT_LIST_ARG},
    {"QPLGetTournamentListExA", OUT_LIST_ARG}, {"QPLGetTournamentListExW", OUT_LIST_ARG},
    {"QPLGetTournamentDataA", ZEROS}, {"QPLGetTournamentDataW", ZEROS},
    {"QPLGetTournamentDataExA", ZEROS}, {"QPLGetTournamentDataExW", ZEROS},
    {"QPLGetTournamentPlayerDataA", IDS2_OUT}, {"QPLGetTournamentPlayerDataW", IDS2_OUT},
    {"QPLGetTournamentPlayerDataExA", IDS2_OUT}, {"QPLGetTournamentPlayerDataExW", IDS2_OUT},
    {"QPLGetTournamentPlayerRankingsA", IDS3_LIST}, {"QPLGetTournamentPlayerRankingsW", IDS3_LIST},
    {"QPLGetTournamentPlayerRankingsExA", IDS3_LIST}, {"QPLGetTournamentPlayerRankingsExW", IDS3_LIST},
    {"QPLGetTournamentTeamsListA", IDS1_LIST}, {"QPLGetTournamentTeamsListW", IDS1_LIST},
    {"QPLGetTournamentTeamsListExA", IDS1_LIST}, {"QPLGetTournamentTeamsListExW", IDS1_LIST},
    {"QPLGetTournamentTeamEntityListA", IDS2_LIST}, {"QPLGetTournamentTeamEntityListW", IDS2_LIST},
    {"QPLGetTournamentTeamEntityListExA", IDS2_LIST}, {"QPLGetTournamentTeamEntityListExW", IDS2_LIST},
    {"QPLJoinTournament", ZEROS}, {"QPLExitTournamentQueue", ZERO},
    /* tournament results, goal points and specialty items: without a client */
    {"QPLPostCompletedTournamentGameA", ZEROS}, {"QPLPostCompletedTournamentGameW", ZEROS},
    {"QPLPostCompletedTournamentGameExA", ZEROS}, {"QPLPostCompletedTournamentGameExW", ZEROS},
    {"QPLUpdateEntityGoalPoints", ZEROS},
    {"QPLSaveSpecialtyItemsA", ZEROS}, {"QPLSaveSpecialtyItemsW", ZEROS},
    {"QPLSaveSpecialtyItemsExA", ZEROS}, {"QPLSaveSpecialtyItemsExW", ZEROS},
    /* characters on the service: without a client */
    {"QPLCreateCharacterA", ZEROS}, {"QPLCreateCharacterW", ZEROS},
    {"QPLCreateCharacterExA", ZEROS}, {"QPLCreateCharacterExW", ZEROS},
    {"QPLRenameCharacterA", ZEROS}, {"QPLRenameCharacterW", ZEROS},
    {"QPLPostUpdatedPlayerDataA", ZEROS}, {"QPLPostUpdatedPlayerDataW", ZEROS},
    {"QPLPostUpdatedPlayerDataExA", ZEROS}, {"QPLPostUpdatedPlayerDataExW", ZEROS},
    {"QPLUpdateCharacterDataFromServer", ZEROS}, {"QPLUpdateCharacterDataFromServerByGameID", ZEROS},
    {"QPLRemovePlayerDataByID", ZEROS}, {"QPLSetOnPlayerDataUpdatedCallback", ZEROS_VOID},
    {"QPLGetPlayerDataAsXMLA", ZEROS}, {"QPLGetPlayerDataAsXMLW", ZEROS},
    {"QPLUpdatePlayerDataFromXMLA", ZEROS}, {"QPLUpdatePlayerDataFromXMLW", ZEROS},
    {"QPLGetUserAvatarImage", ZEROS}, {"QPLGetUserAvatarImageFilenameA", STATIC_TEXT},
    {"QPLGetUserAvatarImageFilenameW", STATIC_TEXT}, {"QPLGetUserAvatarImagePathA", STATIC_TEXT},
    {"QPLGetUserAvatarImagePathW", STATIC_TEXT},
};

/* Raised through EXPECT in both Sweep and main; a failed check does not stop the run, so one run
   can report several exports. */
static int failures = 0;

/* cond is expanded exactly once, which matters because the library calls are written inside it: a
   second expansion would call the export twice. */
#define EXPECT(cond, name, what)                                                          \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            fprintf(stderr, "FAIL %s: %s\n", name, what);                                 \
            ++failures;                                                                   \
        }                                                                                 \
    } while (0)

/* A buffer big enough for any structure or a few elements, with a canary past the part a
   structure may use. */
enum { kBuffer = 8192, kUsed = 4096 };
/* Static storage, so it can never be a block from the library's heap: an export asked to free it
   has to refuse, and one asked to keep it may only clear it. It is shared by all rows, so a check
   that depends on its contents has to call Fill first. */
static unsigned char buffer[kBuffer];

/* Zeroes the usable half, repaints the canary and writes size into the first four bytes, where the
   Ex structures keep their Size. For other structures the value is simply whatever their first
   bytes mean. On a little-endian machine Fill(0x12345678) leaves 0x78 in buffer[0], which some
   checks look at. */
static void Fill(uint32_t size)
{
    memset(buffer, 0, kUsed);
    memset(buffer + kUsed, 0xA5, kBuffer - kUsed);
    memcpy(buffer, &size, sizeof size);
}

/* Detects a write beyond byte 4095. An export that clears too far writes zeros there, which cannot
   be mistaken for 0xA5. */
static int CanaryIntact(void)
{
    for (int i = kUsed; i < kBuffer; ++i)
        if (buffer[i] != 0xA5)
            return 0;
    return 1;
}

/* Makes the calls that belong to one row. fn must not be null, which main sees to. Nothing
   verifies the casts against the real export, so a row with the wrong Shape would put arguments in
   the wrong places. Out parameters start with marker values, so that "left untouched" and "set to
   null" can be told apart. */
static void Sweep(const struct Row* row, AnyFn fn)
{
    const char* n = row->name;
    /* A heap block that the library did not allocate. It is both the pointer an export has to
       refuse and the marker placed in out parameters; its 512 zero bytes also read as an empty
       text. Since it is freed at the end of this function, an export that wrongly freed it would
       cause a double free, which a sanitizer reports. */
    void* foreign = calloc(1, 512);
    switch (row->shape) {
    case NUMBER:
        /* The one row of this shape is QPLGetMaxCharactersPerAccount, which needs no client for
           its answer. */
        EXPECT(((FnU)fn)() == 1, n, "answers 1");
        break;
    case STATIC_TEXT:
        /* const void* suits the A and W forms alike, as just the pointer is looked at. The text
           belongs to the library and is not freed. */
        EXPECT(((const void* (*)(void))fn)() != NULL, n, "a text, never null");
        break;
    case SET_TEXT: {
        static const uint32_t empty = 0; /* "" in either width */
        ((void (*)(const void*))fn)(NULL);
        ((void (*)(const void*))fn)(&empty);
        break;
    }
    case SET_NUMBER:
        ((void (*)(uint32_t))fn)(0);
        break;
    /* The value is not compared, because it depends on earlier calls or on the machine's network;
       the call just has to return. */
    case CODE:
        (void)((FnU)fn)();
        break;
    case ZEROS: /* extra arguments are ignored by a callee that takes fewer */
        /* The float property exports have this shape too. On x86-64 a double travels in a register
           that this call does not set, so its value is arbitrary, and the answer still has to be
           0. */
        EXPECT(((int32_t (*)(void*, void*, void*, void*, void*, void*))fn)(0, 0, 0, 0, 0, 0) == 0, n,
               "nulls and zeros answer 0");
        break;
    case ZEROS_VOID:
        ((void (*)(void*, void*, void*, void*, void*, void*))fn)(0, 0, 0, 0, 0, 0);
        break;
    case RESPONSE_DATA: {
        /* Starts as foreign, so finding foreign afterwards shows that the export stored nothing. */
        void* out = foreign;
        EXPECT(((int32_t (*)(uint32_t, void**))fn)(0, NULL) == 0, n, "null out");
        EXPECT(((int32_t (*)(uint32_t, void**))fn)(1, &out) == 0 && out == foreign, n, "id 1 refused, out untouched");
        EXPECT(((int32_t (*)(uint32_t, void**))fn)(69, &out) == 0 && out == foreign, n, "id 69 refused, out untouched");
        break;
    }
    /* Mostly the frees of texts. QPLRemoveFriendByAccountNameW shares the signature and answers 0
       as well, for want of a client. */
    case TEXT: {
        /* 4u << 20 is 4 x 1,048,576 = 4,194,304 bytes; the extra byte in malloc holds the
           terminator at text[big]. */
        size_t big = 4u << 20;
        char* text = malloc(big + 1);
        memset(text, 'x', big);
        text[big] = 0;
        EXPECT(((Fn1)fn)(NULL) == 0, n, "null text");
        EXPECT(((Fn1)fn)(text) == 0, n, "a text the library never handed out");
        /* Looks at the last byte before the terminator: an export that cleared the text would have
           changed it, and under a sanitizer a wrong free shows up here as a use after free. */
        EXPECT(text[big - 1] == 'x', n, "the caller's text stays");
        free(text);
        break;
    }
    case BLOCK: {
        /* Three calls follow: no pointer at all, a pointer to null, and a pointer to foreign
           memory. There is no result, so the first two just have to return. */
        void* block = NULL;
        ((FnVoidPP)fn)(NULL);
        ((FnVoidPP)fn)(&block);
        block = foreign;
        ((FnVoidPP)fn)(&block); /* not the pool's: kept (and logged) */
        /* The caller's pointer is nulled even though the block is refused. The address is still in
           foreign, so the free at the end of Sweep works. */
        EXPECT(block == NULL, n, "the caller's pointer is nulled");
        break;
    }
    case ONE:
        /* The flag says whether the structure itself is to be freed (1) or stays with the caller
           and is just cleared (0). Null is refused with either. */
        EXPECT(((Fn2)fn)(NULL, 0) == 0 && ((Fn2)fn)(NULL, 1) == 0, n, "null structure");
        Fill(0);
        EXPECT(((Fn2)fn)(buffer, 0) == 1, n, "the caller's structure with Size 0, kept");
        /* As a Size this means 4,294,967,295 bytes. An export that cleared that many would run out
           of the 4096 usable bytes and into the canary. */
        Fill(0xFFFFFFFFu);
        /* The name decides what the first four bytes are: in the Ex rows they are a Size that the
           export has to limit, in the plain rows they are ordinary data. */
        if (strstr(n, "Ex"))
            EXPECT(((Fn2)fn)(buffer, 0) == 1 && CanaryIntact(), n, "Size past the structure clears no further");
        else { /* where a plain structure begins with a pointer, these bytes are a foreign one: refused */
            /* Kept in a variable because the check below uses the answer twice and the export must
               be called once. */
            const int32_t answer = ((Fn2)fn)(buffer, 0);
            /* Two outcomes are right. If the structure begins with a 64-bit pointer, its bytes are
               FF FF FF FF 00 00 00 00, an address the library never handed out: the answer is 0
               and byte 0 is still 0xFF. If it begins with a number, it is cleared and the answer
               is 1. */
            EXPECT(CanaryIntact() && (answer == 1 || (answer == 0 && buffer[0] == 0xFF)), n,
                   "cleared, or refused untouched");
        }
        /* foreign is a genuine heap block that free() would accept, so the export can refuse it
           only by knowing which blocks are its own. */
        EXPECT(((Fn2)fn)(foreign, 1) == 0, n, "freeing memory the library never handed out");
        break;
    /* There is no flag by which a caller could say that the structure is its own. The buffer that
       ONE clears and accepts with 1 is therefore refused with 0 here. */
    case ALWAYS:
        EXPECT(((Fn1)fn)(NULL) == 0, n, "null structure");
        Fill(0);
        EXPECT(((Fn1)fn)(buffer) == 0 && CanaryIntact(), n, "a structure the library never handed out");
        break;
    /* The plain tournament frees: they leave the structure to the caller but look at the pointers
       in it. All zeros means nothing to release, so the answer is 1; an unknown pointer inside
       makes it 0. */
    case NEVER:
        EXPECT(((Fn1)fn)(NULL) == 0, n, "null structure");
        Fill(0);
        EXPECT(((Fn1)fn)(buffer) == 1 && CanaryIntact(), n, "the caller's structure is cleared");
        Fill(0x12345678u); /* its first pointer is one the library never handed out */
        /* The refusal has to come before any clearing: buffer[0] still holds 0x78, the lowest byte
           of 0x12345678 on a little-endian machine. */
        EXPECT(((Fn1)fn)(buffer) == 0 && CanaryIntact() && buffer[0] == 0x78, n, "a foreign pointer is refused");
        break;
    case LIST:
        /* The count of 3 comes with a null pointer, so an export that indexed the array before
           testing it would crash. */
        EXPECT(((Fn2)fn)(NULL, 3) == 0, n, "null array");
        Fill(0);
        /* As with ALWAYS there is no keep flag, so a static array is refused and its two elements
           are left to the caller. */
        EXPECT(((Fn2)fn)(buffer, 2) == 0 && CanaryIntact(), n, "an array the library never handed out");
        break;
    case LISTEX:
        EXPECT(((Fn3)fn)(NULL, 3, 1) == 0, n, "null array");
        Fill(0);
        EXPECT(((Fn3)fn)(buffer, 2, 0) == 1 && CanaryIntact(), n, "the caller's array, kept");
        /* Count 0 with flag 0 is no error: there is nothing to clear and the answer is 1.
           UPDATED_LIST treats the same count as a refusal. */
        EXPECT(((Fn3)fn)(buffer, 0, 0) == 1, n, "count 0");
        EXPECT(((Fn3)fn)(foreign, 1, 1) == 0, n, "freeing an array the library never handed out");
        break;
    /* The count is judged before the pointer: NULL with -1 answers 1, as an empty list has nothing
       to free. LIST, by contrast, answers 0 for a null array. */
    case COUNTED:
        EXPECT(((Fn2s)fn)(buffer, 0) == 1 && ((Fn2s)fn)(NULL, -1) == 1, n, "count below 1 answers 1");
        EXPECT(((Fn2s)fn)(foreign, 1) == 0, n, "an array the library never handed out");
        break;
    case COUNTEDEX:
        /* Flag 1 over the static buffer would be refused if the pointer were looked at; the 1
           shows that the count of 0 settles the matter first. */
        EXPECT(((Fn3s)fn)(buffer, 0, 1) == 1, n, "count below 1 answers 1");
        Fill(0);
        EXPECT(((Fn3s)fn)(buffer, 2, 0) == 1 && CanaryIntact(), n, "the caller's array, kept");
        EXPECT(((Fn3s)fn)(foreign, 1, 1) == 0, n, "freeing an array the library never handed out");
        break;
    case UPDATED_LIST:
        /* The reverse of COUNTED: an empty or missing list is refused with 0, even with the flag
           that keeps the memory. */
        EXPECT(((Fn3)fn)(NULL, 1, 0) == 0 && ((Fn3)fn)(buffer, 0, 0) == 0, n, "null array or count 0");
        Fill(0);
        EXPECT(((Fn3)fn)(buffer, 2, 0) == 1 && CanaryIntact(), n, "the caller's array, kept");
        EXPECT(((Fn3)fn)(foreign, 1, 1) == 0, n, "freeing an array the library never handed out");
        break;
    /* Skipping the call protects the other IRC rows: those that expect the answers for no chat
       client rely on none having been made. */
    case IRC_INIT:
        break;
    case IRC_VOID0:
        ((void (*)(void))fn)();
        break;
    case IRC_START:
        EXPECT(((int32_t (*)(void))fn)() == 0, n, "no chat client: 0");
        break;
    case IRC_TEXTS: {
        /* On a little-endian machine the bytes are 23 00 61 00 followed by four zeros. Read as
           char, the text ends after '#'; read as 16-bit units it is '#', 'a' and the end. One
           constant thus serves the A and the W forms. */
        static const uint32_t text[2] = {0x00610023u, 0}; /* "#" or "#a" */
        /* One Shape covers three signatures, told apart by name: UserInfo takes four texts, Join
           takes one, and switching or leaving a channel takes two. A new row whose name has
           neither part is called with two. */
        if (strstr(n, "UserInfo"))
            ((void (*)(const void*, const void*, const void*, const void*))fn)(NULL, text, NULL, text);
        else if (strstr(n, "Join"))
            ((void (*)(const void*))fn)(text);
        else
            ((void (*)(const void*, const void*))fn)(text, NULL);
        break;
    }
    case IRC_SEND:
        /* foreign holds zeros, so it is a valid empty text in either character width. */
        EXPECT(((int32_t (*)(const void*, int32_t))fn)(foreign, 1) == 0, n, "no chat client: 0");
        break;
    case IRC_SEND_TO:
        EXPECT(((int32_t (*)(const void*, const void*, int32_t))fn)(foreign, NULL, 1) == 0, n, "no chat client: 0");
        break;
    case PROFILE: {
        void* out = foreign;
        EXPECT(((int32_t (*)(uint32_t, void**))fn)(0, NULL) == 0, n, "null out");
        /* Out keeps its old value, unlike in OUT_LIST, where it is nulled. A binding therefore has
           to look at the answer before it uses the pointer. The two QPLLoadGameEx exports follow
           the same rule. */
        EXPECT(((int32_t (*)(uint32_t, void**))fn)(0, &out) == 0 && out == foreign, n, "no client, out untouched");
        break;
    }
    /* The three shapes share their checks: FRIENDS passes one more argument, the state, and
       CHAT_ROOMS differs in the expected answer. */
    case OUT_LIST:
    case FRIENDS:
    case CHAT_ROOMS: {
        void* out = foreign;
        /* 7 and foreign act as stale values that the export has to overwrite with 0 and null, so
           that a caller who ignores the answer loops over nothing. */
        uint32_t count = 7;
        int32_t got = row->shape == FRIENDS ? ((int32_t (*)(void**, uint32_t*, int32_t))fn)(&out, &count, 2)
                                            : ((int32_t (*)(void**, uint32_t*))fn)(&out, &count);
        /* The comparison with CHAT_ROOMS yields 1 or 0 and is itself the expected answer: 1 for
           the chat room lists, 0 for the other two shapes. */
        EXPECT(got == (row->shape == CHAT_ROOMS) && out == NULL && count == 0, n, "no client: null and 0");
        got = row->shape == FRIENDS ? ((int32_t (*)(void**, uint32_t*, int32_t))fn)(NULL, &count, 2)
                                    : ((int32_t (*)(void**, uint32_t*))fn)(NULL, &count);
        /* This holds for chat rooms as well: a missing array pointer is refused, although an empty
           list of rooms is a success. */
        EXPECT(got == 0, n, "null array out");
        break;
    }
    case ZERO:
        /* Exports with a signed result are read through the unsigned type too, which makes no
           difference in a comparison with 0. */
        EXPECT(((FnU)fn)() == 0, n, "answers 0");
        break;
    case ID_CALL:
        /* Tries an unset id and a negative one; neither may be taken for a usable id. */
        EXPECT(((int32_t (*)(int32_t))fn)(0) == 0 && ((int32_t (*)(int32_t))fn)(-1) == 0, n, "no client");
        break;
    case ID_TEXT_CALL:
        EXPECT(((int32_t (*)(int32_t, const void*))fn)(5, NULL) == 0, n, "no client");
        break;
    case TEXTS_CALL:
        EXPECT(((int32_t (*)(const void*, const void*))fn)(NULL, NULL) == 0, n, "no client");
        break;
    case STATUS:
        EXPECT(((int32_t (*)(int32_t, int32_t))fn)(1, 0) == 0, n, "no client");
        break;
    case STATUS64:
        /* -1 sets all 64 bits. The int64_t in the cast is needed: passed as a 32-bit int, the
           upper half of the argument would be undefined. */
        EXPECT(((int32_t (*)(int32_t, int64_t))fn)(1, -1) == 0, n, "no client");
        break;
    case STATUS_TEXT:
        EXPECT(((int32_t (*)(int32_t, int32_t, const void*))fn)(1, 0, NULL) == 0, n, "no client");
        break;
    case STATUS64_TEXT:
        EXPECT(((int32_t (*)(int32_t, int64_t, const void*))fn)(1, 0, NULL) == 0, n, "no client");
        break;
    case POST: {
        /* On a little-endian machine the bytes are 78 00 00 00, which is the text "x" in char as
           well as in 16-bit units, terminator included. */
        static const uint32_t text = 'x';
        /* Two separate out parameters with the same marker, so a write to either of them is
           noticed. */
        void* room = foreign;
        void* data = foreign;
        EXPECT(((int32_t (*)(const void*, const void*, void**, void**))fn)(&text, &text, &room, &data) == 0 &&
                   room == foreign && data == foreign, n, "no client, outs untouched");
        EXPECT(((int32_t (*)(const void*, const void*, void**, void**))fn)(NULL, NULL, NULL, NULL) == 0, n, "nulls");
        break;
    }
    case MESSAGES: {
        static const uint32_t text = 'x';
        void* data = foreign;
        /* 3 is a marker like the 7 used for counts: finding it unchanged shows that the export did
           not write a frequency. */
        int32_t frequency = 3;
        EXPECT(((int32_t (*)(const void*, void**, int32_t*))fn)(&text, &data, &frequency) == 0 && data == foreign &&
                   frequency == 3, n, "no client, outs untouched");
        EXPECT(((int32_t (*)(const void*, void**, int32_t*))fn)(NULL, NULL, NULL) == 0, n, "nulls");
        break;
    }
    case STATUS_STRUCT:
        EXPECT(((Fn1)fn)(NULL) == 0, n, "null structure");
        /* Puts 99 into the first byte as a marker. An export that cleared the structure before
           noticing that there is no client would leave 0 there. */
        Fill(99);
        EXPECT(((Fn1)fn)(buffer) == 0 && buffer[0] == 99 && CanaryIntact(), n, "no client, untouched");
        break;
    case LIMIT:
        /* FnU is unsigned, so the comparison says no more than that the limit is not 0. */
        EXPECT(((FnU)fn)() > 0, n, "a limit, not 0");
        break;
    case DOWNLOAD: {
        void* block = foreign;
        uint32_t length = 7;
        /* The request is all zeros, its Size included. The outs hold foreign and 7, and both have
           to come back unchanged. */
        Fill(0);
        EXPECT(((int32_t (*)(const void*, void**, uint32_t*))fn)(buffer, &block, &length) == 0 && block == foreign &&
                   length == 7, n, "no client, outs untouched");
        EXPECT(((int32_t (*)(const void*, void**, uint32_t*))fn)(NULL, NULL, NULL) == 0, n, "nulls");
        break;
    }
    /* The callback is the one argument these exports keep, so both calls pass null for it; the
       rest may refer to memory that later rows reuse. */
    case CUSTOMIZE:
        /* No reporter exists: a count of millions over a null array reads nothing. */
        ((void (*)(const void*, void*, const void*, uint32_t))fn)(NULL, NULL, NULL, 4000000000u);
        /* A zeroed buffer serves as the log file's name, an empty text in either width. */
        Fill(0);
        ((void (*)(const void*, void*, const void*, uint32_t))fn)(buffer, NULL, NULL, 0);
        break;
    case CRASH_REPORT:
        EXPECT(((Fn1)fn)(NULL) == 0, n, "null structure");
        /* The memset below replaces the usable half again; this call is still needed to repaint
           the canary that CanaryIntact examines. */
        Fill(0);
        memset(buffer, 0xEE, kUsed); /* sizes of billions, pointers to nowhere: never read without a client */
        EXPECT(((Fn1)fn)(buffer) == 0 && CanaryIntact(), n, "no client");
        break;
    case LOBBY_DEFAULT: {
        /* The name selects the number: "Kick" gives -1, "Refresh" gives 30, and what remains,
           QPLGetUpdateFrequencyInSeconds, gives 20. A new row of this shape needs its own place in
           the chain, or it will be expected to answer 20. */
        const int32_t expected = strstr(n, "Kick") ? -1 : strstr(n, "Refresh") ? 30 : 20;
        /* The two arguments are for QPLKickPlayer; the frequency exports take none and ignore
           them. */
        EXPECT(((int32_t (*)(void*, void*))fn)(0, 0) == expected, n, "the answer without a client");
        break;
    }
    case QUICK_MATCH: {
        void* out = foreign;
        EXPECT(((int32_t (*)(void*, uint32_t, uint32_t, uint32_t))fn)(NULL, 1, 0, 0) == 0, n, "null out");
        /* Out is nulled although the call fails, so a caller cannot go on with an old game
           pointer. PROFILE and DOWNLOAD leave their outs alone in the same situation. */
        EXPECT(((int32_t (*)(void**, uint32_t, uint32_t, uint32_t))fn)(&out, 1, 0, 0) == 0 && out == NULL, n,
               "no client: 0, out null");
        break;
    }
    case UNHIDE:
        ((void (*)(const void*, uint32_t))fn)(NULL, 0);
        /* The second call passes an empty text and a non-zero choice, after null and 0 in the
           first. With no result to compare, both just have to return. */
        Fill(0);
        ((void (*)(const void*, uint32_t))fn)(buffer, 1);
        break;
    case BUFFER:
        EXPECT(((Fn1)fn)(NULL) == 0, n, "null buffer");
        /* The marker 99 shows that not even an empty text was written: a lone terminator would
           already turn buffer[0] into 0. */
        Fill(99);
        EXPECT(((Fn1)fn)(buffer) == 0 && buffer[0] == 99 && CanaryIntact(), n, "no client, untouched");
        break;
    case OUT_LIST_ARG: {
        void* out = foreign;
        uint32_t count = 7;
        /* The third argument is a number in some exports and a text in others. A null pointer
           reads as 0 or as no text from the same register, so one cast fits both. */
        EXPECT(((int32_t (*)(void**, uint32_t*, void*))fn)(&out, &count, NULL) == 0 && out == NULL && count == 0, n,
               "no client: null and 0");
        EXPECT(((int32_t (*)(void**, uint32_t*, void*))fn)(NULL, NULL, NULL) == 0, n, "null outs");
        break;
    }
    case XML_BY_ID:
    case XML_ALL: {
        void* text = foreign;
        int32_t length = 7;
        /* In XML_BY_ID an id comes first and moves the two outs one place to the right, hence the
           separate casts. */
        int32_t got = row->shape == XML_ALL ? ((int32_t (*)(void**, int32_t*))fn)(&text, &length)
                                            : ((int32_t (*)(uint32_t, void**, int32_t*))fn)(5, &text, &length);
        EXPECT(got == 0 && text == NULL && length == 0, n, "no client: null and 0");
        got = row->shape == XML_ALL ? ((int32_t (*)(void**, int32_t*))fn)(NULL, NULL)
                                    : ((int32_t (*)(uint32_t, void**, int32_t*))fn)(0, NULL, NULL);
        EXPECT(got == 0, n, "null outs");
        break;
    }
    case IDS1_LIST:
    case IDS2_LIST:
    case IDS3_LIST: {
        /* A single six-argument type serves all three shapes: each leading id moves the outs one
           place to the right, and the places left over are 0. With two ids, for example, the array
           is the third argument and the count the fourth. */
        typedef int32_t (*Fn6)(void*, void*, void*, void*, void*, void*);
        void* out = foreign;
        uint32_t count = 7;
        int32_t got = row->shape == IDS1_LIST   ? ((Fn6)fn)(0, &out, &count, 0, 0, 0)
                      : row->shape == IDS2_LIST ? ((Fn6)fn)(0, 0, &out, &count, 0, 0)
                                                : ((Fn6)fn)(0, 0, 0, &out, &count, 0);
        EXPECT(got == 0 && out == NULL && count == 0, n, "no client: null and 0");
        /* With all six arguments 0, the outs are null wherever they stand, so one call fits the
           three shapes. */
        EXPECT(((Fn6)fn)(0, 0, 0, 0, 0, 0) == 0, n, "null outs");
        break;
    }
    case IDS2_OUT: {
        void* out = foreign;
        /* The ids 1 and 2 are not 0, so the refusal cannot be put down to an empty id. */
        EXPECT(((int32_t (*)(uint32_t, uint32_t, void**))fn)(1, 2, &out) == 0 && out == NULL, n, "no client: null");
        EXPECT(((int32_t (*)(uint32_t, uint32_t, void**))fn)(1, 2, NULL) == 0, n, "null out");
        break;
    }
    case USERS: {
        void* list = NULL;
        /* Null at both levels: first no list pointer at all, then a pointer to a list that is
           null. */
        EXPECT(((Fn2s)fn)(NULL, 1) == 0 && ((Fn2s)fn)(&list, 1) == 0, n, "null list");
        list = foreign;
        /* A refused list stays in the caller's pointer, whereas BLOCK nulls the pointer even when
           it refuses the memory. */
        EXPECT(((Fn2s)fn)(&list, 1) == 0 && list == foreign, n, "a list the library never handed out");
        break;
    }
    }
    /* The exports had to refuse this block, so it still belongs to Sweep. */
    free(foreign);
}

/* Walks the version script and sweeps each name in its global part. The status is 2 for wrong
   usage, 1 if a file cannot be opened or a check failed, and 0 otherwise. */
int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s libnorvask.so norvask.map\n", argv[0]);
        return 2;
    }
    /* RTLD_NOW makes an unresolved function of the library fail here, with dlerror's text, and not
       halfway through the sweep. */
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    FILE* map = fopen(argv[2], "r");
    if (!map) {
        perror(argv[2]);
        return 1;
    }
    /* Every name of the version script resolves and has a row in the sweep. */
    char line[4096];
    /* names counts tokens, not distinct names, so a name listed twice would push it above the
       number of rows. */
    int inGlobal = 0, names = 0;
    while (fgets(line, sizeof line, map)) {
        /* The rest of this line is dropped, so the script has to start its list of names on the
           line after "global:". */
        if (strstr(line, "global:")) {
            inGlobal = 1;
            continue;
        }
        /* Ends the scan for good; what follows, such as the pattern for hidden symbols, is not a
           list of exports. */
        if (strstr(line, "local:"))
            break;
        /* A line that contains a comment's opening is skipped whole. In the script a name
           therefore must not share a line with a comment, and a comment must fit on one line, or
           its later words would be taken for names. */
        if (!inGlobal || strstr(line, "/*"))
            continue;
        /* strtok cuts the line in place at blanks and semicolons, so "QPLStartGame; QPLQuitGame;"
           gives two names. It remembers its position in static state, so nothing inside this loop
           may begin another strtok. */
        for (char* name = strtok(line, " \t\n;"); name; name = strtok(NULL, " \t\n;")) {
            ++names;
            void* symbol = dlsym(library, name);
            AnyFn fn = NULL;
            memcpy(&fn, &symbol, sizeof fn); /* POSIX: a symbol's address converts to a function */
            EXPECT(symbol != NULL, name, "resolves with dlsym");
            size_t i = 0;
            /* The bound is tested before the name, so the search does not read past the table; an
               i equal to the number of rows means that the name was not found. */
            while (i < sizeof kRows / sizeof kRows[0] && strcmp(kRows[i].name, name) != 0)
                ++i;
            EXPECT(i < sizeof kRows / sizeof kRows[0], name, "has a row in the sweep");
            /* Both conditions are needed: an unresolved name has no address to call, and a name
               without a row has no Shape. Either case has been counted as a failure just above,
               and the scan goes on. */
            if (fn && i < sizeof kRows / sizeof kRows[0])
                Sweep(&kRows[i], fn);
        }
    }
    fclose(map);
    /* Catches the opposite mismatch, a row whose name is no longer in the script: with 3 names and
       4 rows every lookup succeeds, yet the totals differ. */
    EXPECT(names == (int)(sizeof kRows / sizeof kRows[0]), "sweep", "one row per export");
    /* The text is the mangled C++ name of BlockRegistry::Release(void*, const char*). dlsym must
       not find it, which shows that this internal function is not among the exported symbols. */
    EXPECT(dlsym(library, "_ZN13BlockRegistry7ReleaseEPvPKc") == NULL, "BlockRegistry::Release", "stays hidden");
    /* The library stays loaded: sanitizers report its frames by name at exit. */
    printf("%d exports swept, %d failures\n", names, failures);
    /* Reduced to 0 or 1 because an exit status holds 8 bits, and a count of 256 would pass for
       success. */
    return failures ? 1 : 0;
}
