// Absent until crash reports are built: no reporter can be made, so the initialisation keeps
// none and the shut-down has none to delete.
#include "client/core/CQPLCrashReporter.h"

CQPLCrashReporter* NewQPLCrashReporter(const char16_t*, const char16_t*, const char16_t*)
{
    return nullptr;
}

void DeleteQPLCrashReporter(CQPLCrashReporter*) {}
