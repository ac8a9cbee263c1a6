// Opens the library's settings file and hands it to the engine.
#include "client/multiplayer/LibrarySettingsFile.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringUtils.h"

namespace {

std::mutex g_lock;
// Every file opened in this process: the engine reads the current one from other threads, so
// none is ever deleted before the process ends.
std::vector<std::unique_ptr<PrefsFile>>& Opened()
{
    static auto* files = new std::vector<std::unique_ptr<PrefsFile>>();
    return *files;
}

} // namespace

bool OpenLibrarySettingsFile(const std::u16string& folder)
{
    if (folder.empty()) return GetLibrarySettingsFile() != nullptr;
    const std::u16string path = folder + u"/Norvask.ini";
    std::error_code error;
    if (!std::filesystem::is_regular_file(ToUtf8(path.c_str()), error)) return GetLibrarySettingsFile() != nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    for (const auto& file : Opened())
        if (file->GetPath() == path) {
            SetLibrarySettingsFile(file.get());
            return true;
        }
    Opened().push_back(std::make_unique<PrefsFile>(path.c_str(), true));
    SetLibrarySettingsFile(Opened().back().get());
    TimeStampedDebugMessage(u"QPL: library settings from %s", path.c_str());
    return true;
}
