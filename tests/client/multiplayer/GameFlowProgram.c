/* A player of an online game through libnorvask.so: initialisation with the facilitator on,
   login, then "host" creates a game (printing "CREATED <id>") or "guest" joins the given one;
   every player the library hands over prints "NATCOMPLETE <id>"; "quit" on the standard input
   leaves the game and shuts the library down.
   Usage: GameFlowProgram lib dataFolder login password host|guest [gameID] */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Norvask.h"

/* Loads the library at run time and calls it through p_ pointers, so an export used here needs
   both a DECLARE and a BIND that runs before its first call. After binding, main goes straight
   through: fill the start data, initialise, set the callback, log in, create or join, then wait on
   standard input. Results leave as single lines on standard output, each flushed so that a program
   reading a pipe sees it at once. */
#define DECLARE(name) static __typeof__(&name) p_##name
/* Needs a local named lib and returns 1 from the function around it. The pointer is written
   through void** because ISO C defines no conversion from dlsym's object pointer to a function
   pointer. */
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
DECLARE(QPLCreateGameA);
DECLARE(QPLJoinGameA);
DECLARE(QPLGetGameDataA);
DECLARE(QPLFreeGameDataA);
DECLARE(QPLQuitGame);
DECLARE(QPLSetOnNATCompleteCallbackA);

static int32_t OnNATComplete(const char* peerAddress, uint32_t peerPort, const char* ownAddress, uint32_t ownPort,
                             uint32_t playerID, uint32_t socket)
{
    (void)peerAddress;
    (void)ownAddress;
    (void)ownPort;
    (void)socket;
    /* The second number is 1 for a nonzero peer port, else 0. */
    printf("NATCOMPLETE %u %d\n", playerID, peerPort != 0);
    fflush(stdout);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    const int host = strcmp(argv[5], "host") == 0;
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    BIND(QPLInitializeClientExA);
    BIND(QPLUninitializeClient);
    BIND(QPLClientLoginA);
    BIND(QPLGetUserPlayerID);
    BIND(QPLCreateGameA);
    BIND(QPLJoinGameA);
    BIND(QPLGetGameDataA);
    BIND(QPLFreeGameDataA);
    BIND(QPLQuitGame);
    BIND(QPLSetOnNATCompleteCallbackA);

    _QPL_AppDataExA data;
    memset(&data, 0, sizeof(data));
    data.Size = sizeof(data);
    data.ApplicationName = "Ballotrix";
    data.ClientName = "Ballotrix";
    data.Version = "1.2.3";
    data.DataFolder = argv[2];
    data.TitleID = 77;
    data.UseNATFacilitator = 1;
    data.MinFacilitatorConnections = 2;
    data.AutoCreateDefaultPlayer = 1;
    data.CheckGameVersions = 1;
    data.GameServerMode = 2;
    if (p_QPLInitializeClientExA("BXTEST0001", "app-secret", &data) != 1) {
        printf("FAILED initialisation\n");
        return 1;
    }
    /* Set before login, so that the callback is in place before a game exists. */
    p_QPLSetOnNATCompleteCallbackA(&OnNATComplete);
    /* From here a failure shows only in its FAILED line: the program still waits for "quit" and
       returns 0. */
    if (p_QPLClientLoginA(argv[3], argv[4]) != 1) {
        printf("FAILED login\n");
        fflush(stdout);
    } else {
        printf("PLAYER %d\n", (int)p_QPLGetUserPlayerID());
        fflush(stdout);
        if (host) {
            _QPL_GameDataA game;
            memset(&game, 0, sizeof game);
            game.GameName = "Two-state race";
            game.MaxPlayers = 2;
            /* Stays NULL when creation fails, because && then skips the fetch; the check before
               the free relies on it. */
            _QPL_GameDataA* current = NULL;
            if (p_QPLCreateGameA(&game) == 1 && p_QPLGetGameDataA(&current) == 1 && current)
                printf("CREATED %u\n", current->GameID);
            else
                printf("FAILED create\n");
            if (current)
                p_QPLFreeGameDataA(current);
        } else {
            const uint32_t gameID = argc > 6 ? (uint32_t)strtoul(argv[6], NULL, 10) : 0;
            printf(p_QPLJoinGameA(gameID, NULL, 1, 0) == 1 ? "JOINED %u\n" : "FAILED join %u\n", gameID);
        }
        fflush(stdout);
    }
    char line[64];
    /* Blocks here to keep the process in the game while completions arrive. End of input also ends
       the wait, so a vanished parent doesn't leave it running. */
    while (fgets(line, sizeof line, stdin) && strncmp(line, "quit", 4) != 0) {
    }
    p_QPLQuitGame();
    p_QPLUninitializeClient();
    return 0;
}
