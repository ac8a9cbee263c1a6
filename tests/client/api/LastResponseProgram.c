/* A C program's use of the last-response and error exports: it loads libnorvask.so, reads and
   sets them before any initialisation, unloads the library, and does it all again.
   Usage: LastResponseProgram lib */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Norvask.h"

/* Counts over both rounds and decides the exit code, so one run reports every failed check and
   does not stop at the first. */
static int failures = 0;
/* The macro reads the variable round from the place of use, so it works only inside the loop. The
   do-while wrapper makes it a single statement that takes a semicolon. */
#define EXPECT(cond, what)                                   \
    do {                                                     \
        if (!(cond)) {                                       \
            fprintf(stderr, "FAIL round %d: %s\n", round, what); \
            ++failures;                                      \
        }                                                    \
    } while (0)

/* Declares a local pointer with the export's own name, which hides the header's declaration, so
   calls go to the library just loaded and nothing is linked. The detour through uintptr_t avoids a
   direct cast from an object pointer to a function pointer, which ISO C does not define. */
#define BIND(name) name##_t name = (name##_t)(uintptr_t)dlsym(lib, #name)
/* BIND builds the type name by adding _t to the export's name, so each bound export needs a
   typedef spelled that way and matching its real signature. */
typedef int32_t (*QPLGetLastResponseCode_t)(void);
typedef const char* (*QPLGetLastResponseA_t)(void);
typedef int32_t (*QPLGetLastResponseDataExA_t)(uint32_t, _QPL_Response_DataExA**);
typedef int32_t (*QPLFreeResponseDataExA_t)(_QPL_Response_DataExA*, uint32_t);
typedef void (*QPLSetLastErrorMessageA_t)(const char*);
typedef const char* (*QPLGetLastErrorMessageA_t)(void);
typedef const char16_t* (*QPLGetLastErrorMessageW_t)(void);
typedef const char* (*QPLGetReactorVersionA_t)(void);
typedef void (*QPLSetLastError_t)(int32_t);
typedef int32_t (*QPLGetLastError_t)(void);

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    /* A setting out of range is refused at load; the library goes on. */
    setenv("NORVASK_SERVICE_PORT", "99999", 1);
    /* The second round expects the same first replies as the first, so no state may outlive the
       unload. */
    for (int round = 1; round <= 2; ++round) {
        /* RTLD_NOW resolves the library's function references at once, so a missing one fails here
           and not at some later call. */
        void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            fprintf(stderr, "dlopen: %s\n", dlerror());
            return 1;
        }
        BIND(QPLGetLastResponseCode);
        BIND(QPLGetLastResponseA);
        BIND(QPLGetLastResponseDataExA);
        BIND(QPLFreeResponseDataExA);
        BIND(QPLSetLastErrorMessageA);
        BIND(QPLGetLastErrorMessageA);
        BIND(QPLGetLastErrorMessageW);
        BIND(QPLGetReactorVersionA);
        BIND(QPLSetLastError);
        BIND(QPLGetLastError);

        EXPECT(strcmp(QPLGetReactorVersionA(), "1.10.33") == 0, "version");
        EXPECT(QPLGetLastResponseCode() == 1, "code 1 without a client");
        _QPL_Response_DataExA* data = NULL;
        /* The library allocates the structure and the caller gives it back. This read comes before
           the call for the last response text, which reports a different message. */
        EXPECT(QPLGetLastResponseDataExA(0, &data) == 1 && data, "slot 0");
        if (data) {
            EXPECT(data->Size == sizeof *data, "Size");
            EXPECT(strcmp(data->Reply, "QPLInitializeClient has not been called.") == 0, "first reply");
            EXPECT(data->ClientError == 1, "client error 1");
            EXPECT(QPLFreeResponseDataExA(data, 1) == 1, "released");
        }
        EXPECT(strcmp(QPLGetLastResponseA(), "QPL client is not initialized.") == 0, "second reply");
        data = NULL;
        EXPECT(QPLGetLastResponseDataExA(0, &data) == 1 && data, "slot 0 again");
        if (data) {
            EXPECT(strcmp(data->Message, "QPLInitializeClient has not been called.") == 0, "first message kept");
            QPLFreeResponseDataExA(data, 1);
        }
        /* The address of round serves as a marker that is compared but not followed. An unknown id
           must return 0 and leave the caller's pointer alone. */
        _QPL_Response_DataExA* untouched = (_QPL_Response_DataExA*)&round;
        EXPECT(QPLGetLastResponseDataExA(1, &untouched) == 0 && untouched == (_QPL_Response_DataExA*)&round, "id 1");

        QPLSetLastErrorMessageA("Zürich failed");
        /* Setting the same text again must replace it, not append to it. */
        QPLSetLastErrorMessageA("Zürich failed");
        EXPECT(strcmp(QPLGetLastErrorMessageA(), "Zürich failed") == 0, "message A");
        const char16_t* wide = QPLGetLastErrorMessageW();
        /* The text takes 14 bytes in UTF-8 but 13 UTF-16 units, because the two bytes of the
           second letter become the single unit 0xFC. The terminator is therefore at index 13. */
        EXPECT(wide[0] == u'Z' && wide[1] == 0xFC && wide[13] == 0, "message W");
        QPLSetLastErrorMessageA(NULL);
        /* Clearing leaves an empty text and not a null pointer, so the first character can be read
           directly. */
        EXPECT(QPLGetLastErrorMessageA()[0] == 0, "cleared");
        QPLSetLastError(42);
        EXPECT(QPLGetLastError() == 42, "last error");
        /* The bound pointers and the texts obtained from the library are invalid from here on.
           They are declared inside the loop, so the next round has to bind them afresh. */
        dlclose(lib);
    }
    if (failures == 0)
        printf("last responses: two rounds passed\n");
    return failures ? 1 : 0;
}
