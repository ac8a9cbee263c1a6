/* A C program's achievements through libnorvask.so, as the game uses them: it initialises and
   logs in, posts achievements with only their ids filled, reads the user's back by name, shuts
   down, and calls the achievement and tournament exports with nulls and zeros afterwards.
   Usage: AchievementProgram lib dataFolder login password */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Norvask.h"

/* Loads the library at run time, looks up every export it uses by name and calls them through
   pointers, as a separate C program would. main binds all of them first, makes the null and zero
   calls, runs one whole session, and makes the same null calls again after the shutdown. Failed
   expectations add to this counter and the run goes on, whereas a missing export or a failed
   initialisation ends it at once. The exit status is 2 for too few arguments, 1 for a failure and
   0 otherwise. */
static int failures = 0;
/* The do/while (0) makes the macro one statement, so it can stand before an else or in an unbraced
   if. */
#define EXPECT(cond, what)                          \
    do {                                            \
        if (!(cond)) {                              \
            fprintf(stderr, "FAIL: %s\n", what);    \
            ++failures;                             \
        }                                           \
    } while (0)

/* The pointer type is taken from the header's declaration, so a call that does not fit it is
   caught when compiling. __typeof__ does not evaluate its operand, so the program needs no link to
   the library. */
#define DECLARE(name) static __typeof__(&name) p_##name
/* The result is stored through a void** because ISO C defines no conversion from an object pointer
   to a function pointer. The return leaves the calling function, so this fits only where an int is
   returned and lib is in scope. */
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
DECLARE(QPLGetLastResponseA);
DECLARE(QPLGetUserPlayerDataA);
DECLARE(QPLFreePlayerDataA);
DECLARE(QPLPostAchievementsA);
DECLARE(QPLGetPlayerAchievementsA);
DECLARE(QPLFreeAchievementsListA);
DECLARE(QPLGetAllAchievementsExA);
DECLARE(QPLGetPlayerAchievementsAsXMLA);
DECLARE(QPLGetTournamentListA);
DECLARE(QPLGetTournamentDataA);
DECLARE(QPLGetTournamentPlayerDataA);
DECLARE(QPLGetTournamentPlayerRankingsA);
DECLARE(QPLJoinTournament);
DECLARE(QPLExitTournamentQueue);
DECLARE(QPLPostCompletedTournamentGameA);
DECLARE(QPLSaveSpecialtyItemsA);
DECLARE(QPLUpdateEntityGoalPoints);

/* Without a client every export answers 0 and clears what it hands out. */
static void WithNulls(void)
{
    _QPL_AchievementA entry;
    memset(&entry, 0, sizeof entry);
    entry.AchievementID = 5;
    EXPECT(p_QPLPostAchievementsA(NULL, 0) == 0 && p_QPLPostAchievementsA(&entry, 1) == 0, "post without a client");
    /* The out pointers start at a real address and count at 3, so finding NULL and 0 afterwards
       proves that the export wrote them. */
    _QPL_AchievementA* list = (_QPL_AchievementA*)&entry;
    uint32_t count = 3;
    EXPECT(p_QPLGetPlayerAchievementsA(&list, &count, "x") == 0 && list == NULL && count == 0, "by name");
    EXPECT(p_QPLGetPlayerAchievementsA(NULL, NULL, NULL) == 0, "by name, nulls");
    _QPL_AchievementExA* all = (_QPL_AchievementExA*)&entry;
    EXPECT(p_QPLGetAllAchievementsExA(&all, &count) == 0 && all == NULL && count == 0, "all");
    char* text = (char*)&entry;
    int32_t length = 4;
    EXPECT(p_QPLGetPlayerAchievementsAsXMLA(1, &text, &length) == 0 && text == NULL && length == 0, "xml");
    _QPL_TournamentDataA* tournaments = (_QPL_TournamentDataA*)&entry;
    EXPECT(p_QPLGetTournamentListA(&tournaments, &count, 1) == 0 && tournaments == NULL, "tournaments");
    _QPL_TournamentDataA one;
    /* Zeroed first, so an id of 0 after asking for tournament 41 shows that nothing was filled in. */
    memset(&one, 0, sizeof one);
    EXPECT(p_QPLGetTournamentDataA(0, NULL) == 0 && p_QPLGetTournamentDataA(41, &one) == 0 && one.TournamentID == 0,
           "tournament data");
    _QPL_PlayerDataA* player = (_QPL_PlayerDataA*)&entry;
    EXPECT(p_QPLGetTournamentPlayerDataA(0, 0, &player) == 0 && player == NULL, "tournament player");
    EXPECT(p_QPLGetTournamentPlayerRankingsA(0, 0, 0, &player, &count) == 0 && player == NULL && count == 0,
           "rankings");
    EXPECT(p_QPLJoinTournament(0, 0, 0) == 0 && p_QPLExitTournamentQueue() == 0, "join and leave");
    EXPECT(p_QPLPostCompletedTournamentGameA(NULL, 0, NULL, NULL, 0) == 0, "tournament game");
    EXPECT(p_QPLSaveSpecialtyItemsA(NULL, NULL, 0, NULL, NULL) == 0, "specialty items");
    EXPECT(p_QPLUpdateEntityGoalPoints(0, 0, 0) == 0, "goal points");
}

/* Returns 0 only when the initialisation fails; later failures are counted, so the releases and
   the shutdown still run. */
static int Session(const char* dataFolder, const char* login, const char* password)
{
    _QPL_AppDataExA data;
    /* Clearing must come before Size is set, or it would wipe it; fields not named below stay null
       or 0. */
    memset(&data, 0, sizeof(data));
    data.Size = sizeof(data);
    data.ApplicationName = "Ballotrix";
    data.ClientName = "Ballotrix";
    data.Version = "1.2.3";
    data.DataFolder = dataFolder;
    data.TitleID = 77;
    data.AutoCreateDefaultPlayer = 1;
    if (p_QPLInitializeClientExA("BXTEST0001", "app-secret", &data) != 1) {
        fprintf(stderr, "FAIL: initialisation (%s)\n", p_QPLGetLastResponseA());
        p_QPLUninitializeClient();
        return 0;
    }
    EXPECT(p_QPLClientLoginA(login, password) == 1, "login");
    _QPL_PlayerDataA* me = NULL;
    EXPECT(p_QPLGetUserPlayerDataA(&me) == 1 && me && me->PlayerName, "the user's player");

    /* The game fills in the ids only; an entry with id 0 is left out. */
    _QPL_AchievementA earned[3];
    memset(earned, 0, sizeof earned);
    earned[0].AchievementID = 5;
    earned[2].AchievementID = 7;
    if (p_QPLPostAchievementsA(earned, 3) != 1) {
        fprintf(stderr, "FAIL: post (%s)\n", p_QPLGetLastResponseA());
        ++failures;
    }
    _QPL_AchievementA* list = NULL;
    uint32_t count = 0;
    /* Three entries were posted but the middle one has id 0, so two come back. Without a player
       the name falls back to an empty string, which keeps the program from reading through a null
       pointer. */
    EXPECT(p_QPLGetPlayerAchievementsA(&list, &count, me ? me->PlayerName : "") == 1 && count == 2, "read back");
    /* The entries are read only when both are there, since a failed count does not stop the run. */
    if (list && count == 2) {
        EXPECT(list[0].AchievementID == 5 && list[1].AchievementID == 7, "in order");
        /* The name was posted as NULL and must come back as a string of length 0. */
        EXPECT(list[1].AchievementName && list[1].AchievementName[0] == 0, "empty texts are empty strings");
    }
    /* The list, released with the count it came with, and the player both go back before the
       client is shut down. */
    EXPECT(p_QPLFreeAchievementsListA(list, count) == 1, "release");
    p_QPLFreePlayerDataA(me);
    p_QPLUninitializeClient();
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    /* RTLD_NOW resolves the library's undefined functions at load, so a missing one fails here and
       not at its first call. */
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    BIND(QPLInitializeClientExA);
    BIND(QPLUninitializeClient);
    BIND(QPLClientLoginA);
    BIND(QPLGetLastResponseA);
    BIND(QPLGetUserPlayerDataA);
    BIND(QPLFreePlayerDataA);
    BIND(QPLPostAchievementsA);
    BIND(QPLGetPlayerAchievementsA);
    BIND(QPLFreeAchievementsListA);
    BIND(QPLGetAllAchievementsExA);
    BIND(QPLGetPlayerAchievementsAsXMLA);
    BIND(QPLGetTournamentListA);
    BIND(QPLGetTournamentDataA);
    BIND(QPLGetTournamentPlayerDataA);
    BIND(QPLGetTournamentPlayerRankingsA);
    BIND(QPLJoinTournament);
    BIND(QPLExitTournamentQueue);
    BIND(QPLPostCompletedTournamentGameA);
    BIND(QPLSaveSpecialtyItemsA);
    BIND(QPLUpdateEntityGoalPoints);

    WithNulls();
    if (!Session(argv[2], argv[3], argv[4]))
        return 1;
    /* The state after a shutdown must answer just like the one before the first initialisation. */
    WithNulls();
    dlclose(lib);
    if (failures)
        fprintf(stderr, "%d failures\n", failures);
    /* The count itself is not returned: an exit status keeps only the low 8 bits, so 256 failures
       would read as 0. */
    return failures ? 1 : 0;
}
