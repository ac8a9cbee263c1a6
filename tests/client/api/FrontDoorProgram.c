/* A C program's whole session with libnorvask.so: it loads the library, calls every front-door
   export with nulls before initialisation, initialises against the service, reads the version
   and the last response, logs in, reads the nick, e-mail and players, logs out, shuts down,
   calls the exports again, and initialises once more. The service answers the first
   session's name check with an empty 200 reply.
   With host, port and CA file given, the program sets them in its environment after loading
   the library (whose environment at load named another service), as a program linked against
   the library sets them in main.
   Usage: FrontDoorProgram lib dataFolder login password [host port caFile] */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Norvask.h"

/* The program reaches the library only through pointers looked up at run time, and it runs two
   full sessions in one process to show that shutting down leaves the library ready to start again.
   Calls with null arguments run before, between and after the sessions, and once more inside each
   session after the logout. A failed check is printed and counted but does not stop the run, so
   later steps must cope with null results from earlier ones. The count decides the exit code. */
static int failures = 0;
/* The do-while wrapper makes the macro a single statement that is usable after an if without
   braces. The condition is evaluated once, which matters because most conditions contain the call
   under test. */
#define EXPECT(cond, what)                          \
    do {                                            \
        if (!(cond)) {                              \
            fprintf(stderr, "FAIL: %s\n", what);    \
            ++failures;                             \
        }                                           \
    } while (0)

/* The pointer takes its type from the header's declaration, so a call with the wrong arguments is
   caught when this program is compiled. */
#define DECLARE(name) static __typeof__(&name) p_##name
/* dlsym returns an object pointer, which ISO C does not convert to a function pointer, so the
   address is stored through a void** view of the variable. The macro needs a variable named lib in
   scope and returns 1 from the enclosing function when a name is missing, so it belongs in main. */
#define BIND(name)                                                    \
    do {                                                              \
        *(void**)(&p_##name) = dlsym(lib, #name);                     \
        if (!p_##name) {                                              \
            fprintf(stderr, "missing export %s\n", #name);            \
            return 1;                                                 \
        }                                                             \
    } while (0)

/* Each pointer declared here starts as null and needs a matching BIND in main before its first
   call. */
DECLARE(QPLInitializeClientExA);
DECLARE(QPLInitializeClientA);
DECLARE(QPLInitializeClientW);
DECLARE(QPLInitializeClientExW);
DECLARE(QPLInitializeClientBasicExA);
DECLARE(QPLInitializeClientBasicExW);
DECLARE(QPLInitializeGameConnectionSettingsExA);
DECLARE(QPLInitializeGameConnectionSettingsExW);
DECLARE(QPLInitializeGameOptionsExA);
DECLARE(QPLInitializeGameOptionsExW);
DECLARE(QPLUninitializeClient);
DECLARE(QPLGetAppDataA);
DECLARE(QPLGetAppDataExA);
DECLARE(QPLGetBasicAppDataExW);
DECLARE(QPLGetLatestAppVersionExA);
DECLARE(QPLGetInstalledAppVersionExA);
DECLARE(QPLSetInstalledAppVersionExA);
DECLARE(QPLCheckForAppUpdateExA);
DECLARE(QPLIsAppUpdateRequired);
DECLARE(QPLIsAppUpdateRequiredDialog);
DECLARE(QPLGetUpdateDialogResult);
DECLARE(QPLRequestVersionInfoRefresh);
DECLARE(IsAppVersionLessExA);
DECLARE(AreAppVersionsEqualA);
DECLARE(QPLSetOnLoginCallback);
DECLARE(QPLClientLoginA);
DECLARE(QPLClientLoginW);
DECLARE(QPLClientAutoLogin);
DECLARE(QPLClientLogout);
DECLARE(QPLIsLoggedIn);
DECLARE(QPLGetUserNickA);
DECLARE(QPLGetUserEmailA);
DECLARE(QPLCheckUserNameA);
DECLARE(QPLRejectFriendRequest);
DECLARE(QPLCreateAccountW);
DECLARE(QPLGenericA);
DECLARE(QPLShowOverlayLoginDialog);
DECLARE(QPLGetOverlayLoginDialogResult);
DECLARE(QPLGetReactorVersionA);
DECLARE(QPLGetLastResponseA);
DECLARE(QPLGetLastResponseCode);
DECLARE(QPLGetLastError);
DECLARE(QPLFreeStringA);
DECLARE(QPLFreeAppDataExA);
DECLARE(QPLFreeAppVersionExA);
/* the player exports the game links */
DECLARE(QPLGetUserPlayerID);
DECLARE(QPLGetUserPlayerDataA);
DECLARE(QPLGetPlayerDataA);
DECLARE(QPLGetCharacterDataA);
DECLARE(QPLUpdatePlayerDataA);
DECLARE(QPLFreePlayerDataA);
DECLARE(QPLFreePlayerDataListA);

/* A login adds 1 and any report of a logged-out state adds 100, so one number records both kinds:
   1 means a single login and nothing else, 2 a repeated login, 101 a login and a logout. */
static int callbacks = 0;
static void OnLogin(int32_t loggedIn) { callbacks += loggedIn ? 1 : 100; }

/* Every export of the front door with nulls (and a client or none): nothing crashes, and
   without a client everything answers 0. */
static void WithNulls(int haveClient)
{
    /* Stays null through the calls below; the e-mail check verifies that a failed call leaves it
       so. */
    char* text = NULL;
    EXPECT(p_QPLInitializeGameConnectionSettingsExA(NULL) == 0, "connection settings, null");
    EXPECT(p_QPLInitializeGameConnectionSettingsExW(NULL) == 0, "connection settings W, null");
    EXPECT(p_QPLInitializeGameOptionsExA(NULL) == 0, "options, null");
    EXPECT(p_QPLInitializeGameOptionsExW(NULL) == 0, "options W, null");
    EXPECT(p_QPLGetAppDataA(NULL) == 0, "app data, null");
    EXPECT(p_QPLGetAppDataExA(NULL) == 0, "app data Ex, null");
    EXPECT(p_QPLGetBasicAppDataExW(NULL) == 0, "basic app data, null");
    /* The two version getters accept a null output and answer whether a client exists, so the
       expected value is the flag itself: 1 with a client, 0 without. */
    EXPECT(p_QPLGetLatestAppVersionExA(NULL, 0, 0) == haveClient, "latest version, null");
    EXPECT(p_QPLGetInstalledAppVersionExA(NULL) == haveClient, "installed version, null");
    EXPECT(p_IsAppVersionLessExA(NULL, NULL, 0) == 0, "comparison, nulls");
    EXPECT(p_AreAppVersionsEqualA(NULL, NULL, 0) == 0, "equality, nulls");
    EXPECT(p_QPLCheckForAppUpdateExA(0, 0, 1, NULL) == 0, "update check, null");
    EXPECT(p_QPLIsAppUpdateRequiredDialog(0) == 0, "update dialog");
    EXPECT(p_QPLGetUpdateDialogResult(NULL) == 0, "update dialog result, null");
    EXPECT(p_QPLClientLoginA(NULL, NULL) == 0, "login, nulls");
    EXPECT(p_QPLClientLoginW(NULL, NULL) == 0, "login W, nulls");
    EXPECT(p_QPLGetUserNickA(NULL, NULL) == 0, "nick, null");
    EXPECT(p_QPLGetUserEmailA(&text, NULL) == 0 && text == NULL, "e-mail without a session");
    EXPECT(p_QPLCheckUserNameA(NULL) == 0, "check user name, null");
    EXPECT(p_QPLCreateAccountW(NULL, NULL, NULL, NULL, NULL) == 0, "create account, nulls");
    EXPECT(p_QPLGenericA(0, 0, NULL, NULL, NULL, NULL) == 0, "generic, nulls");
    EXPECT(p_QPLShowOverlayLoginDialog(NULL, NULL, 0) == 0, "overlay login dialog");
    EXPECT(p_QPLGetOverlayLoginDialogResult(NULL) == 0, "overlay login result, null");
    /* This holds with a client too, so a session has to log out before it calls this function. */
    EXPECT(p_QPLIsLoggedIn() == 0, "not logged in");
    EXPECT(p_QPLUpdatePlayerDataA(NULL) == 0, "player update, null");
    EXPECT(p_QPLFreePlayerDataA(NULL) == 0, "player release, null");
    /* These answers are expected only when no client exists, and some of the calls start a client
       themselves, so they must not run inside a session. */
    if (!haveClient) {
        _QPL_PlayerDataA* player = NULL;
        /* A nonzero start value shows that the characters call really writes 0 on failure. */
        uint32_t count = 5;
        EXPECT(p_QPLGetUserPlayerID() == 0, "no user player without a client");
        EXPECT(p_QPLGetUserPlayerDataA(&player) == 0 && player == NULL, "user player without a client");
        EXPECT(p_QPLGetPlayerDataA(1, &player) == 0 && player == NULL, "game player without a client");
        EXPECT(p_QPLGetCharacterDataA(&player, &count) == 0 && player == NULL && count == 0,
               "characters without a client");
        EXPECT(p_QPLClientAutoLogin(0) == 0, "auto login without a client");
        EXPECT(p_QPLClientLogout() == 0, "logout without a client");
        EXPECT(p_QPLRequestVersionInfoRefresh() == 0, "refresh without a client");
        EXPECT(p_QPLIsAppUpdateRequired(0) == 0, "update without a client");
        /* The results of these two calls are not checked; they only have to return. */
        p_QPLInitializeClientA("x", "", NULL);
        p_QPLInitializeClientW(NULL, NULL, NULL);
        EXPECT(p_QPLInitializeClientExW(NULL, NULL, NULL) == 0, "init ExW, nulls");
        EXPECT(p_QPLInitializeClientBasicExA(NULL, NULL, NULL) == 0, "init basic, nulls");
        EXPECT(p_QPLInitializeClientBasicExW(u"id", NULL, NULL) == 0, "init basic W, nulls");
        /* A null structure of the A forms reads as an empty one: a client without settings. */
        EXPECT(p_QPLInitializeClientExA("Get From Velmora", "password", NULL) == 1, "init ExA, null data");
        /* The call above did create a client. It is removed here so that the caller gets the
           library back without one, as a session's own initialisation expects. */
        p_QPLUninitializeClient();
    }
}

/* The first session's name check gets an empty 200 reply (the service is told so), the
   second's a real one. */
static int Session(const char* dataFolder, const char* login, const char* password, int emptyNameCheck)
{
    _QPL_AppDataExA data;
    /* Zeroing makes every text that is not set below a null pointer and every number 0. */
    memset(&data, 0, sizeof(data));
    data.Size = sizeof(data);
    data.ApplicationName = "Ballotrix";
    data.ClientName = "Ballotrix";
    data.Version = "1.2.3";
    data.DataFolder = dataFolder;
    data.TitleID = 77;
    data.AutoCreateDefaultPlayer = 1;
    data.CheckGameVersions = 1;
    data.AllowAIPlayers = 1;
    data.GameServerMode = 2;
    data.GetApplicationInfoAtStart = 1;
    /* Without a client nothing further can be tested, so this failure ends the session with 0
       instead of being counted. The last response is printed before the shutdown, while it still
       describes the failed attempt. */
    if (p_QPLInitializeClientExA("BXTEST0001", "app-secret", &data) != 1) {
        fprintf(stderr, "FAIL: initialisation (%s)\n", p_QPLGetLastResponseA());
        p_QPLUninitializeClient();
        return 0;
    }
    EXPECT(strcmp(p_QPLGetReactorVersionA(), "1.10.33") == 0, "reactor version");
    /* Application information was requested at start, so its response is the most recent one once
       initialisation returns. */
    EXPECT(strstr(p_QPLGetLastResponseA(), "QPLGetApplicationInfoResponse") != NULL, "last response");
    EXPECT(p_QPLGetLastResponseCode() == 0, "last response code");

    _QPL_AppVersionExA installed;
    memset(&installed, 0, sizeof(installed));
    installed.Size = sizeof(installed);
    /* The field is a plain char pointer, so the cast drops the const of the literal. */
    installed.Text = (char*)"1.2.3";
    installed.Major = 1;
    installed.Minor = 2;
    installed.Revision = 3;
    EXPECT(p_QPLSetInstalledAppVersionExA(&installed) == 1, "set installed version");
    _QPL_AppVersionExA back;
    /* Size stays 0 in this structure, unlike in the one passed to the setter, and the getter is
       expected to fill it all the same. */
    memset(&back, 0, sizeof(back));
    EXPECT(p_QPLGetInstalledAppVersionExA(&back) == 1 && back.Text && strcmp(back.Text, "1.2.3") == 0,
           "installed version back");
    /* The structure itself is on the stack; the text inside it came from the library and is given
       back here. */
    p_QPLFreeAppVersionExA(&back, 0);

    p_QPLSetOnLoginCallback(OnLogin);
    /* The counter still holds the previous session's login in the second run, so it is reset
       before this login. */
    callbacks = 0;
    EXPECT(p_QPLClientLoginA(login, password) == 1, "login");
    /* Exactly 1 also rules out a logged-out report during the login. */
    EXPECT(callbacks == 1, "login callback before the export returned");
    EXPECT(p_QPLIsLoggedIn() == 1, "logged in");
    char* nick = NULL;
    int32_t length = 0;
    /* The order of the conditions matters: the nick is compared only after the call succeeded and
       returned a pointer. The length counts characters without the terminator. */
    EXPECT(p_QPLGetUserNickA(&nick, &length) == 1 && nick && strcmp(nick, login) == 0 &&
               length == (int32_t)strlen(login), "nick");
    p_QPLFreeStringA(nick);
    char* email = NULL;
    /* The length pointer may be null when only the text is wanted. */
    EXPECT(p_QPLGetUserEmailA(&email, NULL) == 1 && email && strcmp(email, "harriet@example.org") == 0, "e-mail");
    p_QPLFreeStringA(email);

    /* An empty reply after a success leaves its own trace, not the success before it. */
    EXPECT(p_QPLGetLastResponseCode() == 0, "the login's code");
    /* The result is kept in a variable because the checks that follow read the last response,
       which must still be the one from this call. */
    const int32_t accepted = p_QPLCheckUserNameA("somebody-new");
    if (emptyNameCheck) {
        EXPECT(accepted == 0, "an empty reply is no answer");
        EXPECT(p_QPLGetLastResponseCode() == 11, "an empty reply's code");
        EXPECT(strstr(p_QPLGetLastResponseA(), "empty") != NULL, "an empty reply's message");
    } else {
        /* In the second session this also shows that the error code from the first session's empty
           reply did not survive. */
        EXPECT(accepted == 1 && p_QPLGetLastResponseCode() == 0, "a name check's reply");
    }

    /* A request the service reads in its own order (InstalledVersion before Demo): the test
       finds no violation in what the service received. */
    (void)p_QPLRejectFriendRequest(424242);

    _QPL_AppDataExA out;
    memset(&out, 0, sizeof(out));
    out.Size = sizeof(out);
    /* The version passed at initialisation has to come back unchanged. */
    EXPECT(p_QPLGetAppDataExA(&out) == 1 && out.Version && strcmp(out.Version, "1.2.3") == 0, "app data");
    p_QPLFreeAppDataExA(&out, 0);

    /* The player exports the game links: the user's character, stored locally and read back as
       the current game's player. */
    const int32_t me = p_QPLGetUserPlayerID();
    /* The id is used below to fetch the same character by another route, so it must not be 0. */
    EXPECT(me != 0, "a character after the login");
    _QPL_PlayerDataA* user = NULL;
    EXPECT(p_QPLGetUserPlayerDataA(&user) == 1 && user && (int32_t)user->PlayerID == me, "the user's player");
    /* A failed check above does not stop the program, so the pointer is tested before it is
       written through. */
    if (user) {
        /* The team number is the marker for this round trip. It is set to 2 in the library's copy,
           stored, and the copy is released; reading 2 from the newly fetched player below then
           proves that the store took effect. */
        user->TeamID = 2;
        EXPECT(p_QPLUpdatePlayerDataA(user) == 1, "the user's player stored");
        EXPECT(p_QPLFreePlayerDataA(user) == 1, "the user's player released");
    }
    _QPL_PlayerDataA* inGame = NULL;
    EXPECT(p_QPLGetPlayerDataA((uint32_t)me, &inGame) == 1 && inGame && inGame->TeamID == 2, "the game's player");
    /* If the fetch failed the pointer is null, which the release accepts and answers with 0. */
    p_QPLFreePlayerDataA(inGame);
    _QPL_PlayerDataA* characters = NULL;
    uint32_t count = 0;
    /* The count is checked before the first element is read, so an empty list fails the check
       instead of being indexed. */
    EXPECT(p_QPLGetCharacterDataA(&characters, &count) == 1 && count >= 1 && characters[0].PlayerName,
           "the characters");
    /* A list is released as a whole with its count, not player by player. */
    p_QPLFreePlayerDataListA(characters, count);

    EXPECT(p_QPLClientLogout() == 1, "logout");
    EXPECT(p_QPLIsLoggedIn() == 0, "logged out");
    /* The client still exists but nobody is logged in, which is the state the calls with nulls
       expect when the flag is 1. */
    WithNulls(1);
    /* Leaves no client behind, so main can run the checks without a client and then start another
       session. */
    p_QPLUninitializeClient();
    /* A return of 1 means only that the session ran to its end; failed checks are in the global
       count. */
    return 1;
}

/* Exits with 2 for missing arguments, 1 for a library that does not load, a missing export, a
   failed initialisation or any failed check, and 0 otherwise. */
int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    /* RTLD_NOW makes unresolved symbols fail here and not in the middle of a session. RTLD_LOCAL
       keeps the library's names out of the global scope, so they are reached through dlsym. */
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    /* All names are bound before the first call, so a missing export ends the program before any
       client exists. */
    BIND(QPLInitializeClientExA);
    BIND(QPLInitializeClientA);
    BIND(QPLInitializeClientW);
    BIND(QPLInitializeClientExW);
    BIND(QPLInitializeClientBasicExA);
    BIND(QPLInitializeClientBasicExW);
    BIND(QPLInitializeGameConnectionSettingsExA);
    BIND(QPLInitializeGameConnectionSettingsExW);
    BIND(QPLInitializeGameOptionsExA);
    BIND(QPLInitializeGameOptionsExW);
    BIND(QPLUninitializeClient);
    BIND(QPLGetAppDataA);
    BIND(QPLGetAppDataExA);
    BIND(QPLGetBasicAppDataExW);
    BIND(QPLGetLatestAppVersionExA);
    BIND(QPLGetInstalledAppVersionExA);
    BIND(QPLSetInstalledAppVersionExA);
    BIND(QPLCheckForAppUpdateExA);
    BIND(QPLIsAppUpdateRequired);
    BIND(QPLIsAppUpdateRequiredDialog);
    BIND(QPLGetUpdateDialogResult);
    BIND(QPLRequestVersionInfoRefresh);
    BIND(IsAppVersionLessExA);
    BIND(AreAppVersionsEqualA);
    BIND(QPLSetOnLoginCallback);
    BIND(QPLClientLoginA);
    BIND(QPLClientLoginW);
    BIND(QPLClientAutoLogin);
    BIND(QPLClientLogout);
    BIND(QPLIsLoggedIn);
    BIND(QPLGetUserNickA);
    BIND(QPLGetUserEmailA);
    BIND(QPLCheckUserNameA);
    BIND(QPLRejectFriendRequest);
    BIND(QPLCreateAccountW);
    BIND(QPLGenericA);
    BIND(QPLShowOverlayLoginDialog);
    BIND(QPLGetOverlayLoginDialogResult);
    BIND(QPLGetReactorVersionA);
    BIND(QPLGetLastResponseA);
    BIND(QPLGetLastResponseCode);
    BIND(QPLGetLastError);
    BIND(QPLFreeStringA);
    BIND(QPLFreeAppDataExA);
    BIND(QPLFreeAppVersionExA);
    BIND(QPLGetUserPlayerID);
    BIND(QPLGetUserPlayerDataA);
    BIND(QPLGetPlayerDataA);
    BIND(QPLGetCharacterDataA);
    BIND(QPLUpdatePlayerDataA);
    BIND(QPLFreePlayerDataA);
    BIND(QPLFreePlayerDataListA);

    /* The three optional values come together: the program name, four required arguments and these
       three make 8. With fewer, the environment stays as it was. */
    if (argc >= 8) {
        /* The last argument lets setenv replace a value that is already present. The library must
           read these variables at initialisation and not keep what it saw when it was loaded, or
           it would contact the other service. */
        setenv("NORVASK_SERVICE_HOST", argv[5], 1);
        setenv("NORVASK_SERVICE_PORT", argv[6], 1);
        setenv("NORVASK_CA_FILE", argv[7], 1);
    }
    WithNulls(0);
    /* The rejected calls just made, and the client that was started and removed among them, must
       leave no error behind. */
    EXPECT(p_QPLGetLastError() == 0, "no last error before initialisation");
    /* The flag only selects which answer to the name check is expected; the service decides by
       itself which reply it sends. */
    if (!Session(argv[2], argv[3], argv[4], 1))
        return 1;
    /* Repeating the calls here shows that the shutdown really removed the client: the version
       getters must answer 0 again. */
    WithNulls(0);
    if (!Session(argv[2], argv[3], argv[4], 0))
        return 1;
    WithNulls(0);
    /* After this the function pointers are invalid, so no export may be called below. */
    dlclose(lib);
    if (failures)
        fprintf(stderr, "%d failures\n", failures);
    return failures ? 1 : 0;
}
