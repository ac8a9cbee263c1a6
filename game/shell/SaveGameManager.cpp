// The save-game file manager.
#include "game/shell/SaveGameManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FileIndex.h"
#include "engine/foundation/PathUtils.h"
#include "engine/foundation/PrefsFile.h"
#include "game/campaign/CustomCandidateTransfer.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathResolver.h"

namespace {

// Only the address is kept here: replacing the manager or setting null deletes nothing, so whoever
// installs one also ends its life.
SaveGameManager* g_manager = nullptr;

// Null leaves the member as it was, while an empty string clears it. An emptied folder makes
// BuildPath refuse every name and ListSaves return nothing.
void SetText(std::string& member, const char* text)
{
    if (text) member = text;
}

// The high half is widened to 64 bits before the shift; shifting it as a 32-bit value by 32 would
// be undefined. High 1 and low 5 give 4294967301, so plain comparison orders the times.
uint64_t FileTimeValue(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// The name and extension of a listed file: the extension is the part from the last dot.
void SplitName(const char* fileName, std::string& stem, std::string& extension)
{
    // The extension keeps its dot: "a.b.sav" splits into "a.b" and ".sav", and a name without a
    // dot gets an empty extension.
    const char* dot = std::strrchr(fileName, '.');
    stem.assign(fileName, dot ? static_cast<size_t>(dot - fileName) : std::strlen(fileName));
    extension = dot ? dot : "";
}

}  // namespace

SaveGameManager::SaveGameManager() = default;
SaveGameManager::~SaveGameManager() = default;

// The extension must include its dot, since BuildPath appends it as it stands and CollectFolder
// compares it with the dotted part of a file name.
void SaveGameManager::SetExtension(const char* extension) { SetText(m_extension, extension); }
void SaveGameManager::SetFolder(const char* folder) { SetText(m_folder, folder); }
void SaveGameManager::SetAutoSaveName(const char* name) { SetText(m_autoSaveName, name); }
void SaveGameManager::SetPreviousAutoSaveName(const char* name) { SetText(m_previousAutoSaveName, name); }
void SaveGameManager::SetEndGameSaveName(const char* name) { SetText(m_endGameSaveName, name); }

// The clamp runs on the signed 64-bit value before it is narrowed, so -1 becomes 1 instead of
// wrapping to a huge unsigned interval.
void SaveGameManager::SetAutoSaveInterval(int64_t weeks)
{
    // An interval of 0 would reach the dispatcher's modulo; the options screen offers 1..10.
    m_autoSaveInterval = static_cast<uint32_t>(
        std::clamp<int64_t>(weeks, kMinAutoSaveInterval, kMaxAutoSaveInterval));
}

void SaveGameManager::ReadSettings(PrefsFile& prefs)
{
    // Any non-zero setting counts as on and is stored as 1. The interval goes through its setter,
    // so a 0 in the file becomes 1.
    m_autoSaveEnabled = prefs.ReadInt("GameOptions", "AutoSave", 1) != 0 ? 1 : 0;
    SetAutoSaveInterval(prefs.ReadInt("GameOptions", "TurnsBeforeAutoSaving", 3));
}

bool SaveGameManager::BuildPath(const char* subfolder, const char* name, std::string& out) const
{
    // Cleared first, so on every refusal the caller holds an empty path and not one from an
    // earlier call.
    out.clear();
    if (!name || !*name) return false;
    // Without a folder the name alone would land in whatever folder the process runs in.
    if (m_folder.empty()) return false;
    // The name and subfolder come from the player or from text tables: separators, dots and
    // the other characters a file name cannot hold become '_', so neither can leave the folder.
    std::string folder = m_folder;
    if (subfolder && *subfolder) {
        std::string safeSub;
        if (!MakeSafeFileName(subfolder, safeSub, 1, folder.c_str(), nullptr)) return false;
        // The cleaned result already carries the parent folder in front, so it replaces the folder
        // instead of being appended to it.
        folder = safeSub;
    }
    std::string path;
    if (!MakeSafeFileName(name, path, 1, folder.c_str(), nullptr)) return false;
    // The extension is added only after the name is cleaned, because cleaning would turn its dot
    // into '_'. The length check below therefore covers the complete path.
    path += m_extension;
    if (path.size() > kMaxPath) return false;
    out = std::move(path);
    return true;
}

// Writes to a temporary file, moves the old save to the backup name if one is given, then renames
// the temporary file onto the target. Returns the callback's own non-zero result, or 0 on failure.
int32_t SaveGameManager::Save(const char* name, const char* subfolder, const char* backupName)
{
    if (!name) return 0;
    if (m_folder.empty()) {
        EchoDebugMessage("ERROR: Save Game refused: the save manager has no folder.");
        return 0;
    }
    // All paths are worked out before the disk is touched, so a name that cannot be used leaves
    // the existing save alone. A backup name that is given but empty also refuses the whole save.
    std::string target, backup, temp;
    if (!BuildPath(subfolder, name, target)) return 0;
    if (backupName && !BuildPath(subfolder, backupName, backup)) return 0;
    if (!BuildPath(subfolder, (std::string("~") + name).c_str(), temp)) return 0;
    if (subfolder && *subfolder) {
        // The folder is cut from the finished target and not built from the subfolder argument,
        // since cleaning may have changed that name.
        const size_t slash = target.find_last_of("\\/");
        bx::path::CreateFolders(target.substr(0, slash).c_str());
    } else {
        bx::path::CreateFolders(m_folder.c_str());
    }
    // A failed save leaves its temporary file behind; it is removed here so that the callback
    // starts without it.
    if (bx_exists(temp.c_str())) DeleteFileA(temp.c_str());

    // A missing callback counts as a failed save.
    const int32_t result = m_saveCallback ? m_saveCallback(temp.c_str()) : 0;
    if (!result) {
        EchoDebugMessage("ERROR: Save Game function failed.  Temp file will not be deleted so it can be used for analysis.");
        return 0;
    }
    // A failed backup is only logged: the new save still replaces the target.
    if (!backup.empty() && bx_exists(target.c_str())) {
        if (!MoveFileExA(target.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING))
            DebugMessage("The previous save %s could not be kept as %s.", target.c_str(), backup.c_str());
    }
    // One rename puts the new save in place of the old: at no moment is the target half-written.
    if (!MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DebugMessage("The saved game could not be moved to %s; it stays in %s.", target.c_str(), temp.c_str());
        return 0;
    }
    return result;
}

// Returns 0 both when auto saving is switched off and when the save fails.
int32_t SaveGameManager::AutoSave(const char* subfolder)
{
    if (!m_autoSaveEnabled) return 0;
    DebugMessage("About to auto save.");
    const int32_t result =
        Save(m_autoSaveName.c_str(), subfolder, m_keepPreviousAutoSave ? m_previousAutoSaveName.c_str() : nullptr);
    DebugMessage("Finished auto save.");
    return result;
}

int32_t SaveGameManager::Load(const char* name, const char* subfolder)
{
    std::string path;
    if (!m_loadCallback || !BuildPath(subfolder, name, path)) return 0;
    return m_loadCallback(path.c_str());
}

// The path is used as given, without BuildPath's cleaning or folder, which suits the full paths
// from ListSaves and FindNewestSave.
int32_t SaveGameManager::LoadFromPath(const char* fullPath)
{
    if (!m_loadCallback || !fullPath) return 0;
    return m_loadCallback(fullPath);
}

// Asks only whether the file opens. A file shorter than kMinSaveBytes exists here, yet ListSaves
// leaves it out.
bool SaveGameManager::Exists(const char* name, const char* subfolder) const
{
    std::string path;
    if (!BuildPath(subfolder, name, path)) return false;
    FILE* f = bx_fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool SaveGameManager::Delete(const char* name, const char* subfolder)
{
    std::string path;
    if (!BuildPath(subfolder, name, path)) return false;
    DebugMessage("Deleting save game.");
    return DeleteFileA(path.c_str()) != FALSE;
}

bool SaveGameManager::IsValidSave(const std::string& path) const
{
    FILE* f = bx_fopen(path.c_str(), "rb");
    if (!f) return false;
    const bool sized = std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) >= kMinSaveBytes;
    std::fclose(f);
    return sized;
}

void SaveGameManager::CollectFolder(const std::string& folder, const char* subfolder, std::vector<SaveEntry>& out,
                                    std::vector<std::string>* subfolders) const
{
    WIN32_FIND_DATAA match;
    HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &match);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (IsHiddenOrSystem(match)) continue;
        if (IsListedSubfolder(match)) {
            // Subfolders are only gathered, not entered. ListSaves passes null on its second
            // round, so the listing goes one level deep.
            if (subfolders) subfolders->emplace_back(match.cFileName);
            continue;
        }
        if (match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string stem, extension;
        SplitName(match.cFileName, stem, extension);
        if (bx::path::CompareNoCase(extension.c_str(), m_extension.c_str()) != 0) continue;
        // "~name" is the temporary file of a save that failed: kept for analysis, never offered.
        if (match.cFileName[0] == '~') continue;
        SaveEntry entry;
        entry.path = folder + "\\" + match.cFileName;
        // Checked last because it opens the file, which the tests on the name avoid.
        if (!IsValidSave(entry.path)) continue;
        entry.subfolder = subfolder ? subfolder : "";
        entry.name = stem;
        entry.writeTime = FileTimeValue(match.ftLastWriteTime);
        // The result is not checked: if the time cannot be read, the save is still listed, with a
        // zeroed time and empty text. Sorting uses writeTime and is unaffected.
        FormatFileTime(entry.path.c_str(), entry.time, entry.dateText);
        out.push_back(std::move(entry));
    } while (FindNextFileA(find, &match));
    FindClose(find);
}

std::vector<SaveGameManager::SaveEntry> SaveGameManager::ListSaves() const
{
    std::vector<SaveEntry> saves;
    if (m_folder.empty()) return saves;
    std::vector<std::string> subfolders;
    CollectFolder(m_folder, nullptr, saves, &subfolders);
    for (const std::string& sub : subfolders) CollectFolder(m_folder + "\\" + sub, sub.c_str(), saves, nullptr);
    // Newest first; saves of the same moment keep the listing's order.
    std::stable_sort(saves.begin(), saves.end(),
                     [](const SaveEntry& a, const SaveEntry& b) { return a.writeTime > b.writeTime; });
    return saves;
}

// Walks a finished list, so the callback may delete saves meanwhile. The strings it receives last
// only until the loop ends; a save in the main folder arrives with a null subfolder.
void SaveGameManager::EnumerateSaves(const EnumerateCallback& callback) const
{
    if (!callback) return;
    for (const SaveEntry& e : ListSaves())
        callback(e.subfolder.empty() ? nullptr : e.subfolder.c_str(), e.name.c_str(), e.dateText.c_str(), e.time,
                 e.path.c_str());
}

const char* SaveGameManager::FindNewestSave()
{
    const std::vector<SaveEntry> saves = ListSaves();
    if (saves.empty()) {
        m_newestSavePath.clear();
        return nullptr;
    }
    m_newestSavePath = saves.front().path;
    // The pointer refers to a member, so it holds only until the next call or the manager's end.
    return m_newestSavePath.c_str();
}

bool SaveGameManager::FormatFileTime(const char* path, SYSTEMTIME& time, std::string& text)
{
    time = SYSTEMTIME{};
    text.clear();
    if (!GetFileLocalTime(path, &time)) {
        time = SYSTEMTIME{};
        return false;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d:%02d", time.wYear, time.wMonth, time.wDay,
                  time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
    text = buffer;
    return true;
}

SaveGameManager* GetSaveGameManager() { return g_manager; }
void SetSaveGameManager(SaveGameManager* manager)
{
    g_manager = manager;
    // Received candidate files of earlier matches stay while a saved game here names them.
    SetSavedGamesLocator(manager ? +[](std::string& folder, std::string& extension) {
        // The locator is a plain function pointer and can capture nothing, so it reads the current
        // manager each time it is called.
        if (!g_manager) return false;
        folder = g_manager->GetFolder();
        extension = g_manager->GetExtension();
        return true;
    } : nullptr);
}

bool RunWeeklyAutoSave(uint32_t& weeksSinceAutoSave, bool maySave)
{
    // With an interval of 3 the counter goes 1, 2, 3, then saves and restarts at 0. It also counts
    // while auto saving is off: switched on again at 7, it passes 8 and saves at 9.
    SaveGameManager* manager = GetSaveGameManager();
    ++weeksSinceAutoSave;
    if (!manager || !manager->IsAutoSaveEnabled()) return false;
    // The interval is never 0 (SetAutoSaveInterval keeps it within 1..10).
    if (weeksSinceAutoSave % manager->GetAutoSaveInterval() != 0) return false;
    // Reset before maySave is looked at, so a due save that is not allowed, or that fails, waits a
    // whole further interval.
    weeksSinceAutoSave = 0;
    return maySave && manager->AutoSave() != 0;
}
