// The game's start-up and shut-down of the video player: its sound on the sound system's
// driver, its movie index, and the movie folders of the installation and the mods.
#include "game/shell/ShellVideo.h"

#include <string>

#include "engine/ui/classBinkWin.h"

bool SetUpVideoSound(HDIGDRIVER driver) { return InitVideo(driver); }

void RegisterVideoFolder(const char* mask)
{
    if (!mask) return;
    // "folder\*.bik": the folder and the file mask apart.
    const std::string path = mask;
    const size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos)
        AddMovieFolder(".", path.c_str());
    else
        AddMovieFolder(path.substr(0, cut).c_str(), path.substr(cut + 1).c_str());
}

void ShutdownVideoSound() { ShutdownVideo(); }
