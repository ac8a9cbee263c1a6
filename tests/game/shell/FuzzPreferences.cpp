// Fuzz target: any "Prefs.ini" and "Data\Default.ini" (the input's bytes before its first zero
// byte, and after it) read as the shell reads them at start and as game initialisation reads
// its settings. Nothing may crash, and the preferences must stay readable afterwards.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/foundation/PrefsFile.h"
#include "game/campaign/Unlockables.h"
#include "game/shell/CBXShell.h"
#include "game/shell/Preferences.h"
#include "tests/game/shell/ShellStandIns.h"

namespace {

// The folder is made once, on the first call, and the same path is returned afterwards. Creating
// "Data" also creates "install" above it, so that both targets of the input can be written.
const std::filesystem::path& Installation()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = shellstandins::Home() / "install";
        std::filesystem::create_directories(path / "Data");
        return path;
    }();
    return folder;
}

// One shell serves the whole run and is not deleted. The working folder is set before the shell is
// constructed, and a tag is registered so that the unlockable values have a name to look up.
CBXShell& Shell()
{
    static CBXShell* shell = [] {
        std::filesystem::current_path(Installation());
        auto* made = new CBXShell();
        SetGameShell(made);
        RegisterUnlockableTag("X");
        return made;
    }();
    return *shell;
}

void Write(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CBXShell& shell = Shell();
    // For the five bytes "AB", zero, "CD", prefsSize is 2 and the second file gets 5 - 2 - 1 = 2
    // bytes, "CD".
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t prefsSize = zero ? static_cast<size_t>(zero - data) : size;
    Write(shellstandins::UserFolder() / "Prefs.ini", data, prefsSize);
    // An input without a zero byte removes the file, or the defaults written for an earlier input
    // would still be read and the result would depend on more than this input.
    if (zero) Write(Installation() / "Data" / "Default.ini", zero + 1, size - prefsSize - 1);
    else std::filesystem::remove(Installation() / "Data" / "Default.ini");

    shell.ReadPreferences();
    shell.InitializeFacebook();
    PrefsFile* prefs = GetPreferences();
    if (!prefs) __builtin_trap();
    for (const char* key : {"MusicVolume", "EventMusicVolume", "SFXVolume", "Music", "EventMusic", "Sfx"})
        prefs->ReadInt("Sound", key, 1);
    for (const char* key : {"GfxForceTnL", "GfxForceNoBump", "GfxThrottleFrameRate", "GfxForceNoPointSprites", "GfxDisableDOF"})
        prefs->ReadInt("Video", key, 0);
    prefs->ReadInt("GameOptions", "EnableMods", 0);
    prefs->ReadString("SetupOptions", "DefHost", "");
    LoadUnlockableTagValues(prefs);
    return 0;
}
