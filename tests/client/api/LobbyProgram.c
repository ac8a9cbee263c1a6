/* A C program's lobby with libnorvask.so, through the exports the game links: every lobby and
   game export with nulls and zeros before initialisation; then initialisation, login, the games
   list, one game's description, a game created, changed, started and left, a guest's join, cancel
   and results; shut-down; and every export with nulls and zeros again.
   Usage: LobbyProgram lib dataFolder login password gameID */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Norvask.h"

/* Runs a scripted lobby session through function pointers taken from a shared library and turns
   the outcome into an exit status. main loads the library, binds the typed pointers, sweeps the
   exports without a client, runs the session and sweeps again after shut-down. Binding has to come
   first, since both the sweep and the session call through the p_ pointers. Failed checks are
   printed and added to this shared counter instead of ending the run, and the status is 0 only if
   the counter is still 0 at the end. */
static int failures = 0;
/* The do/while(0) makes the macro a single statement, so it can stand under an if without braces. */
#define EXPECT(cond, what)                          \
    do {                                            \
        if (!(cond)) {                              \
            fprintf(stderr, "FAIL: %s\n", what);    \
            ++failures;                             \
        }                                           \
    } while (0)

/* Takes the pointer's type from the prototype in Norvask.h, so a call that no longer fits the
   header is caught by the compiler. The operand of __typeof__ is not evaluated, so the program
   needs no link-time reference to the library. */
#define DECLARE(name) static __typeof__(&name) p_##name
/* Stores dlsym's result through a void** view of the pointer, because ISO C defines no conversion
   from an object pointer to a function pointer. It expects a variable named lib and leaves the
   calling function with 1 on a missing name, so it belongs in main. */
#define BIND(name)                                                    \
    do {                                                              \
        *(void**)(&p_##name) = dlsym(lib, #name);                     \
        if (!p_##name) {                                              \
            fprintf(stderr, "missing export %s\n", #name);            \
            return 1;                                                 \
        }                                                             \
    } while (0)

DECLARE(QPLInitializeClientExA);
DECLARE(QPLUninitializeClient);
DECLARE(QPLClientLoginA);
DECLARE(QPLGetUserPlayerID);
DECLARE(QPLGetAvailableGamesListExA);
DECLARE(QPLGetGameDataA);
DECLARE(QPLGetGameDataExA);
DECLARE(QPLGetGameInfoA);
DECLARE(QPLCreateGameA);
DECLARE(QPLJoinGameA);
DECLARE(QPLUpdateGameDataA);
DECLARE(QPLUpdateGameA);
DECLARE(QPLStartGame);
DECLARE(QPLCancelGame);
DECLARE(QPLQuitGame);
DECLARE(QPLPostIncompleteGameA);
DECLARE(QPLFreeGameDataA);
DECLARE(QPLFreeGameDataExA);
DECLARE(QPLFreeGameDataListExA);
DECLARE(QPLKickPlayer);
DECLARE(QPLGetRefreshAvailableGamesListFrequency);
DECLARE(QPLGetUpdateFrequencyInSeconds);
DECLARE(QPLQuickMatchA);

/* Every other export of the lobby: called with nulls and zeros, each answers 0 without a
   client (a callee that takes fewer arguments ignores the rest). */
static const char* const kZeroExports[] = {
    "QPLGetAvailableGamesListFilteredA", "QPLGetAvailableGamesListFilteredW", "QPLGetAvailableGamesListFilteredExA",
    "QPLGetAvailableGamesListFilteredExW", "QPLGetAvailableGamesListA", "QPLGetAvailableGamesListW",
    "QPLGetAvailableGamesListExA", "QPLGetAvailableGamesListExW", "QPLGetGameDataA", "QPLGetGameDataW",
    "QPLGetGameDataExA", "QPLGetGameDataExW", "QPLUpdateGameDataA", "QPLUpdateGameDataW", "QPLUpdateGameDataExA",
    "QPLUpdateGameDataExW", "QPLGetGameDataAsXMLA", "QPLGetGameDataAsXMLW", "QPLUpdateGameDataFromXMLA",
    "QPLUpdateGameDataFromXMLW", "QPLUpdateGameDataStringPropertyA", "QPLUpdateGameDataStringPropertyW",
    "QPLUpdateGameDataIntPropertyA", "QPLUpdateGameDataIntPropertyW", "QPLUpdateGameDataBooleanPropertyA",
    "QPLUpdateGameDataBooleanPropertyW", "QPLUpdateGameDataInt64PropertyA", "QPLUpdateGameDataInt64PropertyW",
    "QPLGetGameInfoA", "QPLGetGameInfoW", "QPLGetGameInfoExA", "QPLGetGameInfoExW", "QPLCreateGameA",
    "QPLCreateGameW", "QPLCreateGameExA", "QPLCreateGameExW", "QPLJoinGameA", "QPLJoinGameW", "QPLJoinGameExA",
    "QPLJoinGameExW", "QPLQuickMatchA", "QPLQuickMatchW", "QPLQuickMatchExA", "QPLQuickMatchExW",
    "QPLQuickStartGame", "QPLQuickStartGameExA", "QPLQuickStartGameExW", "QPLExitQuickStartQueue", "QPLOnMatchReady",
    "QPLRequestRematch", "QPLJoinRematchA", "QPLJoinRematchW", "QPLJoinRematchGameA", "QPLJoinRematchGameW",
    "QPLJoinRematchExA", "QPLJoinRematchExW", "QPLRequestServerListExA", "QPLRequestServerListExW",
    "QPLUpdateGameA", "QPLUpdateGameW", "QPLUpdateGameExA", "QPLUpdateGameExW", "QPLStartGame", "QPLCancelGame",
    "QPLQuitGame", "QPLReplaceHost", "QPLPostCompletedGameA", "QPLPostCompletedGameW", "QPLPostCompletedGameExA",
    "QPLPostCompletedGameExW", "QPLPostIncompleteGameA", "QPLPostIncompleteGameW", "QPLPostIncompleteGameExA",
    "QPLPostIncompleteGameExW",
};
/* Kept apart from kZeroExports because these return nothing that could be compared with 0. */
static const char* const kSetters[] = {"QPLSetOnGameDataUpdatedCallback", "QPLSetOnMatchmakingResponseCallback",
                                       "QPLSetOnTournamentRequestMatchResponseCallback"};

/* Must run while no client exists. main calls it before initialisation and after shut-down with
   the same expectations, so a client that survived QPLUninitializeClient would show up as a
   changed answer. */
static void WithoutClient(void* lib)
{
    for (size_t i = 0; i < sizeof kZeroExports / sizeof kZeroExports[0]; ++i) {
        void* symbol = dlsym(lib, kZeroExports[i]);
        /* One type with six pointer-sized arguments stands in for the different signatures. This
           rests on the calling convention: on x86-64 Linux, for example, six integer or pointer
           arguments travel in registers, and the callee reads those it needs. */
        int32_t (*fn)(void*, void*, void*, void*, void*, void*) = NULL;
        /* memcpy carries the address from an object pointer to a function pointer without a cast
           that ISO C leaves undefined. */
        memcpy(&fn, &symbol, sizeof fn);
        if (!fn) {
            fprintf(stderr, "FAIL: missing %s\n", kZeroExports[i]);
            ++failures;
            continue;
        }
        if (fn(0, 0, 0, 0, 0, 0) != 0) {
            fprintf(stderr, "FAIL: %s answers 0 with nulls and without a client\n", kZeroExports[i]);
            ++failures;
        }
    }
    for (size_t i = 0; i < sizeof kSetters / sizeof kSetters[0]; ++i) {
        void* symbol = dlsym(lib, kSetters[i]);
        void (*fn)(void*) = NULL;
        memcpy(&fn, &symbol, sizeof fn);
        EXPECT(fn != NULL, kSetters[i]);
        if (fn)
            fn(NULL);
    }
    /* Doubles travel in their own registers: the float property gets one. */
    int32_t (*floatProperty)(const char*, double) = NULL;
    void* symbol = dlsym(lib, "QPLUpdateGameDataFloatPropertyA");
    memcpy(&floatProperty, &symbol, sizeof floatProperty);
    /* The pointer is tested first, so a missing symbol counts as a failure and is not called. */
    EXPECT(floatProperty && floatProperty(NULL, 0.0) == 0 && floatProperty("MinimumGameTime", 2.5) == 0,
           "float property without a client");
    /* This export and the next two answer something other than 0 without a client, so they are not
       in kZeroExports. */
    EXPECT(p_QPLKickPlayer(0, 0) == -1, "kick without a client: -1");
    EXPECT(p_QPLGetRefreshAvailableGamesListFrequency() == 30, "refresh frequency without a client");
    EXPECT(p_QPLGetUpdateFrequencyInSeconds() == 20, "update frequency without a client");
    /* Any non-null value would do: it is a marker, and finding NULL afterwards proves that the
       export wrote to it. */
    _QPL_GameDataA* chosen = (_QPL_GameDataA*)&failures;
    EXPECT(p_QPLQuickMatchA(&chosen, 1, 0, 0) == 0 && chosen == NULL, "quick match without a client");
}

/* Returns 0 only if initialisation fails, as nothing after it would make sense; other failures are
   counted and the session goes on. The order matters: login comes before the lobby requests, and
   the player's own game is left before the seeded one is joined. The client is uninitialised on
   both ways out. */
static int Session(const char* dataFolder, const char* login, const char* password, uint32_t seeded)
{
    _QPL_AppDataExA data;
    /* Zeroed first, so that the fields not set below are null or 0. */
    memset(&data, 0, sizeof(data));
    data.Size = sizeof(data);
    data.ApplicationName = "Ballotrix";
    data.ClientName = "Ballotrix";
    /* Equals the GameVersion that LobbyProgramTest.cpp gives the seeded game. CheckGameVersions is
       switched on below, so change the two together. */
    data.Version = "1.2.3";
    data.DataFolder = dataFolder;
    data.TitleID = 77;
    data.AutoCreateDefaultPlayer = 1;
    data.CheckGameVersions = 1;
    data.GameServerMode = 2;
    if (p_QPLInitializeClientExA("BXTEST0001", "app-secret", &data) != 1) {
        fprintf(stderr, "FAIL: initialisation\n");
        p_QPLUninitializeClient();
        return 0;
    }
    EXPECT(p_QPLClientLoginA(login, password) == 1, "login");
    const uint32_t me = (uint32_t)p_QPLGetUserPlayerID();

    /* The list, the seeded game among it. */
    _QPL_GameDataExA* list = NULL;
    uint32_t count = 0;
    EXPECT(p_QPLGetAvailableGamesListExA(&list, &count) == 1 && count >= 1, "games list");
    int found = 0;
    for (uint32_t i = 0; i < count; ++i) {
        /* The loop steps by this program's sizeof, so the Size written by the library has to agree
           with it for list[i] to hit the start of an element. */
        EXPECT(list[i].Size == sizeof(_QPL_GameDataExA), "list element size");
        /* The |= keeps an earlier hit, and the && chain tests GameName for null before strcmp
           reads it. */
        found |= list[i].GameID == seeded && list[i].GameName && strcmp(list[i].GameName, "Seeded") == 0;
    }
    EXPECT(found, "the seeded game is listed");
    /* The flag 1 asks the library to free the array as well, and the count has to be the one that
       came with it. */
    EXPECT(p_QPLFreeGameDataListExA(list, count, 1) == 1, "list released");
    _QPL_GameDataA* info = NULL;
    EXPECT(p_QPLGetGameInfoA(seeded, &info) == 1 && info && info->GameID == seeded, "game info");
    EXPECT(p_QPLFreeGameDataA(info) == 1, "game info released");

    /* A game of our own: created, changed, started, left. */
    _QPL_GameDataA game;
    memset(&game, 0, sizeof game);
    game.GameName = "Iowa caucus";
    game.MaxPlayers = 4;
    EXPECT(p_QPLCreateGameA(&game) == 1, "create");
    _QPL_GameDataA* current = NULL;
    /* && stops at an answer other than 1, so current is not dereferenced after a failed call. */
    EXPECT(p_QPLGetGameDataA(&current) == 1 && current->HostPlayerID == me &&
               strcmp(current->GameName, "Iowa caucus") == 0, "current game after create");
    p_QPLFreeGameDataA(current);
    _QPL_GameDataA change;
    memset(&change, 0, sizeof change);
    /* Raises MaxPlayers from 4 to 6. The extended read further down expects 6 and "Midwest", so
       this local change has to outlast the QPLUpdateGameA request in between. */
    change.MapName = "Midwest";
    change.MaxPlayers = 6;
    EXPECT(p_QPLUpdateGameDataA(&change) == 1, "local update");
    _QPL_Player_UpdateDataA entry;
    memset(&entry, 0, sizeof entry);
    entry.PlayerName = "Harriet";
    entry.TeamID = 2;
    entry.IsConnected = 1;
    EXPECT(p_QPLUpdateGameA(NULL, &entry, 1) == 1, "update game");
    _QPL_GameDataExA* ex = NULL;
    EXPECT(p_QPLGetGameDataExA(&ex) == 1 && ex->Size == sizeof *ex && ex->MaxPlayers == 6 &&
               strcmp(ex->MapName, "Midwest") == 0, "current game, extended");
    EXPECT(p_QPLFreeGameDataExA(ex, 1) == 1, "extended released");
    EXPECT(p_QPLStartGame() == 1, "start");
    EXPECT(p_QPLPostIncompleteGameA(NULL, 0, "abandoned") == 1, "incomplete game posted");
    EXPECT(p_QPLQuitGame() == 1, "quit");

    /* A guest of the seeded game. */
    EXPECT(p_QPLJoinGameA(seeded, NULL, 1, 0) == 1, "join");
    /* A refusal is the right result here: another player hosts the seeded game. The guest is still
       in it afterwards and leaves with QPLQuitGame. */
    EXPECT(p_QPLCancelGame() == 0, "a guest cannot cancel");
    EXPECT(p_QPLQuitGame() == 1, "guest quits");
    /* The second WithoutClient pass in main depends on this. */
    p_QPLUninitializeClient();
    return 1;
}

int main(int argc, char** argv)
{
    /* Five arguments are needed after the program's name. Status 2 sets wrong usage apart from 1,
       a failed run. */
    if (argc < 6)
        return 2;
    /* RTLD_NOW resolves the library's undefined functions at once, so a missing dependency fails
       here with a message and not in the middle of a call. RTLD_LOCAL keeps its names out of the
       global scope, as the program reaches them through dlsym. */
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    BIND(QPLInitializeClientExA);
    BIND(QPLUninitializeClient);
    BIND(QPLClientLoginA);
    BIND(QPLGetUserPlayerID);
    BIND(QPLGetAvailableGamesListExA);
    BIND(QPLGetGameDataA);
    BIND(QPLGetGameDataExA);
    BIND(QPLGetGameInfoA);
    BIND(QPLCreateGameA);
    BIND(QPLJoinGameA);
    BIND(QPLUpdateGameDataA);
    BIND(QPLUpdateGameA);
    BIND(QPLStartGame);
    BIND(QPLCancelGame);
    BIND(QPLQuitGame);
    BIND(QPLPostIncompleteGameA);
    BIND(QPLFreeGameDataA);
    BIND(QPLFreeGameDataExA);
    BIND(QPLFreeGameDataListExA);
    BIND(QPLKickPlayer);
    BIND(QPLGetRefreshAvailableGamesListFrequency);
    BIND(QPLGetUpdateFrequencyInSeconds);
    BIND(QPLQuickMatchA);

    WithoutClient(lib);
    /* The game id arrives as decimal text; strtoul gives 0 for text without digits. */
    if (!Session(argv[2], argv[3], argv[4], (uint32_t)strtoul(argv[5], NULL, 10)))
        return 1;
    WithoutClient(lib);
    /* The library stays loaded: sanitizers report its frames by name at exit. */
    if (failures)
        fprintf(stderr, "%d failures\n", failures);
    /* Folded to 1 because an exit status keeps just 8 bits: 256 failures returned as they are
       would read as 0. */
    return failures ? 1 : 0;
}
