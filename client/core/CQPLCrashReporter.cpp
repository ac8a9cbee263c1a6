// The library's crash reporter: packs the exchange dumps and the program's extra files.
#include "client/core/CQPLCrashReporter.h"

#include <atomic>
#include <new>

#include "engine/foundation/FileIndex.h"
#include "engine/foundation/ZipArchiveWriter.h"

namespace {

std::atomic<CQPLCrashReporter*> g_reporter{nullptr};

std::u16string LowerAscii(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

const char16_t* OrNull(const std::u16string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

} // namespace

std::u16string CQPLCrashReporter::DumpFolderOf(const std::u16string& dataFolder)
{
    return dataFolder.empty() ? std::u16string() : dataFolder + u"\\Norvask";
}

CQPLCrashReporter::CQPLCrashReporter(const char16_t* version, const char16_t* dataFolder, const char16_t* applicationName)
    : VLCrashReporter(applicationName, version, nullptr,
                      OrNull(DumpFolderOf(dataFolder ? std::u16string(dataFolder) : std::u16string())), nullptr,
                      false)
{
    // Only now does a crash of the previous run get packed with this class's files.
    Start();
}

CQPLCrashReporter::~CQPLCrashReporter() = default;

void CQPLCrashReporter::SetExtraPatterns(const std::vector<std::u16string>& patterns)
{
    m_extraPatterns = patterns;
}

void CQPLCrashReporter::AddFilesToArchive(ZipArchiveWriter* archive)
{
    if (!archive)
        return;
    // Keys are folded for the one-entry-per-name rule and keep their extensions; the archive
    // names are the keys in lower case.
    FileIndex index;
    index.foldCase = true;
    index.stripExtensions = false;
    // The dumps were redacted when they were written; only they leave the dump folder, never
    // the crash archives beside them.
    index.AddFolder(GetDumpFolder().c_str(), u"*.xml", false, FILEINDEX_TAG_ALL, false);
    for (const std::u16string& pattern : m_extraPatterns)
        if (!pattern.empty())
            index.ScanFolder(pattern.c_str(), false, FILEINDEX_TAG_ALL, false);
    const FileIndex::Range all = index.FindType(FILEINDEX_TAG_ALL);
    for (auto it = all.first; it != all.second; ++it)
        archive->AddFile(it->second.path.c_str(), LowerAscii(it->second.key).c_str());
}

CQPLCrashReporter* NewQPLCrashReporter(const char16_t* version, const char16_t* dataFolder, const char16_t* applicationName)
{
    return new (std::nothrow) CQPLCrashReporter(version, dataFolder, applicationName);
}

void DeleteQPLCrashReporter(CQPLCrashReporter* reporter)
{
    delete reporter;
}

CQPLCrashReporter* GetQPLCrashReporter()
{
    return g_reporter.load();
}

void SetQPLCrashReporter(CQPLCrashReporter* reporter)
{
    g_reporter.store(reporter);
}
