// The library's crash reporter, made by the initialisation when the application asks for crash
// reports and deleted by the shut-down.
#pragma once

class CQPLCrashReporter;

// A new reporter for the application's version, data folder (its dumps) and name; null when it
// cannot be made.
CQPLCrashReporter* NewQPLCrashReporter(const char16_t* version, const char16_t* dataFolder, const char16_t* applicationName);
// Deletes a reporter NewQPLCrashReporter made (null does nothing).
void DeleteQPLCrashReporter(CQPLCrashReporter* reporter);
