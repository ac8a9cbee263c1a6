/* Every release export as a C program meets it with a pointer of its own in a structure: for
   each export and each pointer field of its structure (embedded structures' fields included),
   a structure holding only that pointer, which the library never handed out, is refused (0)
   and left byte for byte as it was; the same structure without the pointer is accepted where
   the export accepts a caller's structure. The export list is checked against the version
   script, so a new release export needs its row. Usage: ReleaseForeignProgram lib map */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Norvask.h"
#include "PointerFields.h"

/* How an export takes its arguments; every call passes flag 0 (keep the caller's memory). */
enum Shape {
    ONE,          /* (structure, flag) */
    ALWAYS,       /* (structure): always freed, so a caller's structure is refused whole */
    NEVER,        /* (structure): only cleared */
    LIST,         /* (array, count): always freed */
    LISTEX,       /* (array, count, flag) */
    COUNTED,      /* (array, int count): always freed */
    COUNTEDEX,    /* (array, int count, flag) */
    UPDATED,      /* (structure, flag): its players are looked at when PlayerCount is not 0 */
    UPDATED_LIST, /* (array, count, flag) */
    USERS,        /* (pointer to a list of texts, int count) */
    TEXT,         /* (text) */
    BLOCK,        /* (pointer to a downloaded block): the pool's own check */
};

/* What Walk needs to know about one export. The structure is handled as raw bytes, so its size and
   offsets stand in for its type. */
struct Row {
    /* Looked up with dlsym and compared with the version script, so it has to be the exact
       exported name. */
    const char* name;
    enum Shape shape;
    size_t size;
    /* Offsets of the pointer fields, ended by (size_t)-1; NULL for the rows without a structure. */
    const size_t* pointers;
    /* Non-zero when the structure begins with a Size field that has to be filled in. */
    int extended;
};

/* Builds a row from names alone: R(QPLFreeAppDataA, _QPL_AppDataA, ONE) becomes the text
   "QPLFreeAppDataA", ONE, sizeof(_QPL_AppDataA), kPointers_QPL_AppDataA and
   kExtended_QPL_AppDataA. The last two must exist for the structure, or the row does not compile. */
#define R(FN, T, SHAPE) {#FN, SHAPE, sizeof(T), kPointers##T, kExtended##T}
/* For exports without a structure. Use it with TEXT, BLOCK or USERS, which Walk handles
   separately; another shape would reach the loop over the pointer offsets with NULL. */
#define RX(FN, SHAPE) {#FN, SHAPE, 0, NULL, 0}

/* The names are stored as text and resolved at run time, so a misspelt one still builds and is
   reported by main as not exported. The order of the rows does not matter. */
static const struct Row kRows[] = {
    RX(QPLFreeStringA, TEXT), RX(QPLFreeStringW, TEXT), RX(QPLFreeDownloadedBlock, BLOCK),
    R(QPLFreeAppDataA, _QPL_AppDataA, ONE),
    R(QPLFreeAppDataW, _QPL_AppDataW, ONE),
    R(QPLFreeAppDataExA, _QPL_AppDataExA, ONE),
    R(QPLFreeAppDataExW, _QPL_AppDataExW, ONE),
    R(QPLFreeAppVersionExA, _QPL_AppVersionExA, ONE),
    R(QPLFreeAppVersionExW, _QPL_AppVersionExW, ONE),
    R(QPLFreeAppVersionListExA, _QPL_AppVersionExA, LISTEX),
    R(QPLFreeAppVersionListExW, _QPL_AppVersionExW, LISTEX),
    R(QPLFreeResponseDataA, _QPL_Response_DataA, ALWAYS),
    R(QPLFreeResponseDataW, _QPL_Response_DataW, ALWAYS),
    R(QPLFreeResponseDataExA, _QPL_Response_DataExA, ONE),
    R(QPLFreeResponseDataExW, _QPL_Response_DataExW, ONE),
    R(QPLFreeResponseDataListA, _QPL_Response_DataA, LIST),
    R(QPLFreeResponseDataListW, _QPL_Response_DataW, LIST),
    R(QPLFreeResponseDataListExA, _QPL_Response_DataExA, LISTEX),
    R(QPLFreeResponseDataListExW, _QPL_Response_DataExW, LISTEX),
    R(QPLFreeAccountDataA, _QPL_AccountDataA, ALWAYS),
    R(QPLFreeAccountDataW, _QPL_AccountDataW, ALWAYS),
    R(QPLFreeAccountDataExA, _QPL_AccountDataExA, ONE),
    R(QPLFreeAccountDataExW, _QPL_AccountDataExW, ONE),
    R(QPLFreeAdditionalContentA, _QPL_AdditionalContentA, ONE),
    R(QPLFreeAdditionalContentW, _QPL_AdditionalContentW, ONE),
    R(QPLFreeAdditionalContentExA, _QPL_AdditionalContentExA, ONE),
    R(QPLFreeAdditionalContentExW, _QPL_AdditionalContentExW, ONE),
    R(QPLFreeAdditionalContentListA, _QPL_AdditionalContentA, LIST),
    R(QPLFreeAdditionalContentListW, _QPL_AdditionalContentW, LIST),
    R(QPLFreeAdditionalContentListExW, _QPL_AdditionalContentExW, LISTEX),
    R(QPLFreeFileRequestExA, _QPL_FileRequestExA, ONE),
    R(QPLFreeFileRequestExW, _QPL_FileRequestExW, ONE),
    R(QPLFreeFileRequestListExA, _QPL_FileRequestExA, LISTEX),
    R(QPLFreeFileRequestListExW, _QPL_FileRequestExW, LISTEX),
    R(QPLFreeGameDataA, _QPL_GameDataA, ALWAYS),
    R(QPLFreeGameDataW, _QPL_GameDataW, ALWAYS),
    R(QPLFreeGameDataExA, _QPL_GameDataExA, ONE),
    R(QPLFreeGameDataExW, _QPL_GameDataExW, ONE),
    R(QPLFreeGameDataListA, _QPL_GameDataA, LIST),
    R(QPLFreeGameDataListW, _QPL_GameDataW, LIST),
    R(QPLFreeGameDataListExA, _QPL_GameDataExA, LISTEX),
    R(QPLFreeGameDataListExW, _QPL_GameDataExW, LISTEX),
    R(QPLFreeUpdatedGameDataA, _QPL_Updated_GameDataA, UPDATED),
    R(QPLFreeUpdatedGameDataW, _QPL_Updated_GameDataW, UPDATED),
    R(QPLFreePlayerDataA, _QPL_PlayerDataA, ALWAYS),
    R(QPLFreePlayerDataW, _QPL_PlayerDataW, ALWAYS),
    R(QPLFreePlayerDataExA, _QPL_PlayerDataExA, ONE),
    R(QPLFreePlayerDataExW, _QPL_PlayerDataExW, ONE),
    R(QPLFreePlayerDataListA, _QPL_PlayerDataA, LIST),
    R(QPLFreePlayerDataListW, _QPL_PlayerDataW, LIST),
    R(QPLFreePlayerDataListExA, _QPL_PlayerDataExA, LISTEX),
    R(QPLFreePlayerDataListExW, _QPL_PlayerDataExW, LISTEX),
    R(QPLFreeUpdatedPlayerDataListA, _QPL_Updated_PlayerDataA, UPDATED_LIST),
    R(QPLFreeUpdatedPlayerDataListW, _QPL_Updated_PlayerDataW, UPDATED_LIST),
    R(QPLFreePlayerConnectionDataListA, _QPL_PlayerConnectionDataA, LIST),
    R(QPLFreePlayerConnectionDataListW, _QPL_PlayerConnectionDataW, LIST),
    R(QPLFreePlayerConnectionDataListExA, _QPL_PlayerConnectionDataExA, LISTEX),
    R(QPLFreePlayerConnectionDataListExW, _QPL_PlayerConnectionDataExW, LISTEX),
    R(QPLFreeServerDataExA, _QPL_Server_DataExA, ONE),
    R(QPLFreeServerDataExW, _QPL_Server_DataExW, ONE),
    R(QPLFreeServerDataExListA, _QPL_Server_DataExA, LISTEX),
    R(QPLFreeServerDataExListW, _QPL_Server_DataExW, LISTEX),
    R(QPLFreeTournamentDataA, _QPL_TournamentDataA, NEVER),
    R(QPLFreeTournamentDataW, _QPL_TournamentDataW, NEVER),
    R(QPLFreeTournamentDataExA, _QPL_TournamentDataExA, ONE),
    R(QPLFreeTournamentDataExW, _QPL_TournamentDataExW, ONE),
    R(QPLFreeTournamentListA, _QPL_TournamentDataA, LIST),
    R(QPLFreeTournamentListW, _QPL_TournamentDataW, LIST),
    R(QPLFreeTournamentDataListExA, _QPL_TournamentDataExA, LISTEX),
    R(QPLFreeTournamentDataListExW, _QPL_TournamentDataExW, LISTEX),
    R(QPLFreeTeamDataListA, _QPL_TeamDataA, LIST),
    R(QPLFreeTeamDataListW, _QPL_TeamDataW, LIST),
    R(QPLFreeTeamDataListExA, _QPL_TeamDataExA, LISTEX),
    R(QPLFreeTeamDataListExW, _QPL_TeamDataExW, LISTEX),
    R(QPLFreeEntityDataListA, _QPL_Entity_DataA, LIST),
    R(QPLFreeEntityDataListW, _QPL_Entity_DataW, LIST),
    R(QPLFreeEntityDataListExA, _QPL_Entity_DataExA, LISTEX),
    R(QPLFreeEntityDataListExW, _QPL_Entity_DataExW, LISTEX),
    R(QPLFreeAchievementDataExA, _QPL_AchievementExA, ONE),
    R(QPLFreeAchievementDataExW, _QPL_AchievementExW, ONE),
    R(QPLFreeAchievementsListA, _QPL_AchievementA, LIST),
    R(QPLFreeAchievementsListW, _QPL_AchievementW, LIST),
    R(QPLFreeAchievementsListExA, _QPL_AchievementExA, LISTEX),
    R(QPLFreeAchievementsListExW, _QPL_AchievementExW, LISTEX),
    R(QPLFreeFileDataExA, _QPL_FileDataExA, ONE),
    R(QPLFreeFileDataExW, _QPL_FileDataExW, ONE),
    R(QPLFreeFileDataListExA, _QPL_FileDataExA, LISTEX),
    R(QPLFreeFileDataListExW, _QPL_FileDataExW, LISTEX),
    R(QPLFreeSavedGameDataExA, _QPL_SavedGameDataExA, ONE),
    R(QPLFreeSavedGameDataExW, _QPL_SavedGameDataExW, ONE),
    R(QPLFreeSavedGameDataListExA, _QPL_SavedGameDataExA, LISTEX),
    R(QPLFreeSavedGameDataListExW, _QPL_SavedGameDataExW, LISTEX),
    R(QPLFreeFriendExA, _QPL_FriendExA, ONE),
    R(QPLFreeFriendExW, _QPL_FriendExW, ONE),
    R(QPLFreeFriendsListA, _QPL_FriendA, COUNTED),
    R(QPLFreeFriendsListW, _QPL_FriendW, COUNTED),
    R(QPLFreeFriendsListExA, _QPL_FriendExA, COUNTEDEX),
    R(QPLFreeFriendsListExW, _QPL_FriendExW, COUNTEDEX),
    R(QPLFreeChatRoomA, _QPL_ChatRoomA, ALWAYS),
    R(QPLFreeChatRoomW, _QPL_ChatRoomW, ALWAYS),
    R(QPLFreeChatRoomExA, _QPL_ChatRoomExA, ONE),
    R(QPLFreeChatRoomExW, _QPL_ChatRoomExW, ONE),
    R(QPLFreeChatRoomsListA, _QPL_ChatRoomA, COUNTED),
    R(QPLFreeChatRoomsListW, _QPL_ChatRoomW, COUNTED),
    R(QPLFreeChatRoomsListExA, _QPL_ChatRoomExA, COUNTEDEX),
    R(QPLFreeChatRoomsListExW, _QPL_ChatRoomExW, COUNTEDEX),
    R(QPLFreeMessageDataA, _QPL_MessageDataA, ALWAYS),
    R(QPLFreeMessageDataW, _QPL_MessageDataW, ALWAYS),
    R(QPLFreeMessageDataExA, _QPL_MessageDataExA, ONE),
    R(QPLFreeMessageDataExW, _QPL_MessageDataExW, ONE),
    R(QPLFreeOnlineStatusMessageA, _QPL_OnlineStatusA, ONE),
    R(QPLFreeOnlineStatusMessageW, _QPL_OnlineStatusW, ONE),
    R(QPLFreeOnlineStatusDataExA, _QPL_OnlineStatusExA, ONE),
    R(QPLFreeOnlineStatusDataExW, _QPL_OnlineStatusExW, ONE),
    RX(QPLFreeIRCUserListA, USERS), RX(QPLFreeIRCUserListW, USERS),
};
/* Derived from the table, so a new row is covered by the loops and by the final count without
   further change. */
enum { kRowCount = sizeof kRows / sizeof kRows[0] };

/* Failures are counted and the run goes on, so one run reports every export that misbehaves; main
   turns the count into the exit status. */
static int failures = 0;
/* The condition is evaluated once, which matters because many conditions are themselves the call
   under test. The do/while makes the macro a single statement, so it can stand under an if without
   braces. */
#define EXPECT(cond, name, what)                                                          \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            fprintf(stderr, "FAIL %s: %s\n", name, what);                                 \
            ++failures;                                                                   \
        }                                                                                 \
    } while (0)

/* dlsym gives an untyped address, so these types are the only statement of how an export is
   called, and the compiler cannot check them against the library. The forms ending in s take a
   signed count. */
typedef int32_t (*Fn1)(void*);
typedef int32_t (*Fn2)(void*, uint32_t);
typedef int32_t (*Fn2s)(void*, int32_t);
typedef int32_t (*Fn3)(void*, uint32_t, uint32_t);
typedef int32_t (*Fn3s)(void*, int32_t, uint32_t);
typedef void (*FnBlock)(void**);

/* Makes one call in the form that the row's shape names. List forms get a count of 1, matching the
   single element that Prepare fills. */
static int32_t Call(const struct Row* row, void* fn, void* s)
{
    switch (row->shape) {
    case ONE:
    case UPDATED:
        /* The cast goes through uintptr_t because ISO C defines no direct conversion from an
           object pointer to a function pointer. The 0 is the flag. */
        return ((Fn2)(uintptr_t)fn)(s, 0);
    case ALWAYS:
    case NEVER:
        return ((Fn1)(uintptr_t)fn)(s);
    case LIST:
        /* The 1 is the element count here, not a flag; this form has none. */
        return ((Fn2)(uintptr_t)fn)(s, 1);
    case COUNTED:
        return ((Fn2s)(uintptr_t)fn)(s, 1);
    case LISTEX:
    case UPDATED_LIST:
        /* Count first, then the flag: one element, whose memory stays the caller's. */
        return ((Fn3)(uintptr_t)fn)(s, 1, 0);
    case COUNTEDEX:
        return ((Fn3s)(uintptr_t)fn)(s, 1, 0);
    default:
        /* TEXT, BLOCK and USERS are called by Walk itself. Should one get here, -1 matches neither
           expected answer, 0 or 1, and is reported as a failure. */
        return -1;
    }
}

/* A caller's structure (one element for the list forms): zeros, Size set when it has one,
   and PlayerCount 1 for the updated game so that its players are looked at. */
static void Prepare(const struct Row* row, unsigned char* s)
{
    /* Clears everything, so a pointer planted in an earlier round is gone and padding bytes have
       known values for the later memcmp. */
    memset(s, 0, row->size);
    if (row->extended) {
        uint32_t size = (uint32_t)row->size;
        /* Relies on Size being a 32-bit field at offset 0 of the extended structures. It is copied
           as bytes because s has no structure type here. */
        memcpy(s, &size, sizeof size);
    }
    if (row->shape == UPDATED) {
        uint32_t one = 1;
        /* The offset is taken from the A structure and used for the W row too, so both must keep
           PlayerCount at the same place. */
        memcpy(s + offsetof(_QPL_Updated_GameDataA, PlayerCount), &one, sizeof one);
    }
}

/* Tries one export with memory that came from malloc and not from the library. Texts, blocks and
   user lists have their own cases; the structures share the default case, which first passes one
   without pointers and then plants the pointer in one field after another. */
static void Walk(const struct Row* row, void* fn)
{
    const char* n = row->name;
    /* The text takes 13 of the 16 bytes, terminator included. The same block is used for the whole
       walk, so the comparison at the end covers every call made here. */
    char* mine = malloc(16);
    strcpy(mine, "the caller's");
    switch (row->shape) {
    case TEXT:
        EXPECT(((Fn1)(uintptr_t)fn)(mine) == 0, n, "a text the library never handed out");
        break;
    case BLOCK: {
        /* The export nulls the variable it is given. Passing this copy keeps mine usable for the
           final comparison and the free. */
        void* block = mine;
        ((FnBlock)(uintptr_t)fn)(&block); /* the pool logs it and keeps it */
        EXPECT(block == NULL, n, "the caller's pointer is nulled");
        break;
    }
    case USERS: {
        char** list = malloc(sizeof *list);
        /* The export receives the address of list and could change it, so the original value is
           kept for comparison. */
        char** held = list;
        list[0] = mine;
        EXPECT(((Fn2s)(uintptr_t)fn)(&list, 1) == 0, n, "a list the library never handed out");
        EXPECT(list == held && list[0] == mine, n, "the list and its text stay");
        free(list);
        break;
    }
    default: {
        unsigned char* s = malloc(row->size);
        unsigned char* before = malloc(row->size);
        /* These three shapes free the block they are given and have no flag to prevent it, so a
           structure from the caller is refused even when it holds no pointer. The other shapes
           that get here leave the block with the caller. */
        int acceptsCallers = row->shape != ALWAYS && row->shape != LIST && row->shape != COUNTED;
        Prepare(row, s);
        /* Shows that a later refusal is due to the planted pointer: a ONE row must answer 1 here
           and 0 once a pointer is in place, while an ALWAYS row answers 0 both times. */
        EXPECT(Call(row, fn, s) == (acceptsCallers ? 1 : 0), n, "the caller's structure without pointers");
        for (const size_t* p = row->pointers; *p != (size_t)-1; ++p) {
            char what[96];
            /* Rebuilt in each round, so exactly one pointer is set and the offset in a failure
               message names the field responsible. */
            Prepare(row, s);
            /* Copies the address held in mine, not its text, so the field points to the caller's
               block. */
            memcpy(s + *p, &mine, sizeof mine);
            /* Taken after the pointer is planted, since the planted state is what must survive the
               call. */
            memcpy(before, s, row->size);
            snprintf(what, sizeof what, "a pointer of the caller's at offset %zu", *p);
            EXPECT(Call(row, fn, s) == 0, n, what);
            /* Compares all bytes, not only the pointer, so an export that clears some fields
               before it refuses is caught too. */
            EXPECT(memcmp(s, before, row->size) == 0, n, "the structure is left as it was");
        }
        free(before);
        free(s);
        break;
    }
    }
    /* Reads the block while it should still belong to this program. Had an export freed it, this
       read and the free below would work on memory already given back. */
    EXPECT(strcmp(mine, "the caller's") == 0, n, "the caller's memory is never freed");
    free(mine);
}

int main(int argc, char** argv)
{
    /* Exit status 2 tells a wrong call of the program from a failed check, which gives 1. */
    if (argc < 3)
        return 2;
    /* RTLD_NOW resolves the library's functions at once, so an unresolved one fails here and not
       in the middle of a walk. RTLD_LOCAL keeps its names out of the global scope; dlsym finds
       them through the handle. */
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    for (int i = 0; i < kRowCount; ++i) {
        void* fn = dlsym(lib, kRows[i].name);
        /* A missing export counts as a failure and is skipped, because calling through a null
           address would end the run before the remaining rows. */
        EXPECT(fn != NULL, kRows[i].name, "exported");
        if (fn)
            Walk(&kRows[i], fn);
    }

    /* Every release export of the version script has its row. */
    FILE* map = fopen(argv[2], "r");
    if (!map) {
        perror(argv[2]);
        return 1;
    }
    /* 1 << 16 is 65,536 bytes. At most 65,535 are read, which leaves room for the terminator that
       strstr and strspn depend on, so the script has to fit in that. */
    static char script[1 << 16];
    size_t length = fread(script, 1, sizeof script - 1, map);
    script[length] = 0;
    int released = 0;
    /* Finds each place where the prefix occurs. Going on from at + 1 steps off the current match;
       otherwise strstr would return the same place forever. */
    for (const char* at = strstr(script, "QPLFree"); at; at = strstr(at + 1, "QPLFree")) {
        /* The length of the name up to the first character that cannot belong to it: for
           QPLFreeStringA; it is 14, with the semicolon left out. */
        size_t n = strspn(at, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
        ++released;
        /* Both the length and the characters must agree, so a row whose name is merely the
           beginning of a longer export does not count as its row. */
        int found = 0;
        for (int i = 0; i < kRowCount && !found; ++i)
            found = strlen(kRows[i].name) == n && strncmp(kRows[i].name, at, n) == 0;
        EXPECT(found, "version script", "every release export has a row");
    }
    fclose(map);
    /* Covers the other direction: a row whose export is absent from the script makes the counts
       differ, even though every name found had its row. */
    EXPECT(released == kRowCount, "version script", "as many release exports as rows");
    /* The library stays loaded to the end, as in a caller: unloaded, its process-wide state would
       no longer be reachable when the leak check runs. */
    (void)lib;
    if (failures)
        fprintf(stderr, "%d failures\n", failures);
    else
        printf("%d release exports refuse foreign pointers\n", kRowCount);
    /* The count itself is not returned: an exit status keeps only its low 8 bits, so 256 failures
       would look like success. */
    return failures ? 1 : 0;
}
