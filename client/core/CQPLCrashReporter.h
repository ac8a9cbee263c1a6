// The library's crash reporter: the engine's reporter with the library's evidence added to every
// crash archive (the XML dumps of the service exchanges and the files the program names).
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/VLCrashReporter.h"

class CQPLCrashReporter : public VLCrashReporter {
public:
    // The dumps live in "<dataFolder>\Norvask", the folder the exchange writes them to; the crash
    // reports of the base class land there too. The log file is "debug.err" until customised.
    CQPLCrashReporter(const char16_t* version, const char16_t* dataFolder, const char16_t* applicationName);
    ~CQPLCrashReporter() override;

    // Adds the dump folder's "*.xml" files and every file the extra patterns match, each under its
    // lower-case name; of several files with one name only one is added. Null does nothing.
    void AddFilesToArchive(ZipArchiveWriter* archive) override;

    // Folders with a wild-card file name ("C:\Game\Logs\*.log"), scanned without recursion.
    void SetExtraPatterns(const std::vector<std::u16string>& patterns);
    const std::vector<std::u16string>& GetExtraPatterns() const { return m_extraPatterns; }

    // The dump folder a data folder gives ("<data>\Norvask").
    static std::u16string DumpFolderOf(const std::u16string& dataFolder);

private:
    std::vector<std::u16string> m_extraPatterns;
};

// A new reporter for the application's version, data folder (its dumps) and name; null when it
// cannot be made.
CQPLCrashReporter* NewQPLCrashReporter(const char16_t* version, const char16_t* dataFolder, const char16_t* applicationName);
// Deletes a reporter NewQPLCrashReporter made (null does nothing).
void DeleteQPLCrashReporter(CQPLCrashReporter* reporter);
// The library's reporter (null when the application asked for none); set by the initialisation
// and the shut-down only.
CQPLCrashReporter* GetQPLCrashReporter();
void SetQPLCrashReporter(CQPLCrashReporter* reporter);
