// Path resolution for the sound layer: the project's one resolver (either slash, any case).
#include "platform/miles/MilesFiles.h"

#include "platform/win32/PathResolver.h"

namespace miles {

std::string ResolveSoundPath(const std::string& path)
{
    return bx::path::Resolve(path);
}

} // namespace miles
