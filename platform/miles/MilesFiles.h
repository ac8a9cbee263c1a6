// How the sound layer finds files: the game's paths (either slash, any letter case) made real.
#pragma once

#include <string>

namespace miles {

// The path of the file on disk that the game's path names.
std::string ResolveSoundPath(const std::string& path);

} // namespace miles
