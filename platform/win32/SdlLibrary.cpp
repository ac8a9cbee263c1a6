// Loading SDL2 by name on first use: the process's copy when the program already has one.
#define BX_SDL_LIBRARY_SOURCE
#include "platform/win32/SdlLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace bx::win32 {

namespace {

SdlLibrary Load()
{
    SdlLibrary sdl;
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        std::fprintf(stderr, "SDL2 cannot be loaded (%s): no windows, cursors or message boxes\n", dlerror());
        return sdl;
    }
    bool complete = true;
#define BX_SDL_RESOLVE(name)                                                                  \
    sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, #name));                  \
    complete = complete && sdl.name != nullptr;
    BX_SDL_FUNCTIONS(BX_SDL_RESOLVE)
#undef BX_SDL_RESOLVE
    if (!complete) {
        std::fprintf(stderr, "SDL2 lacks functions this layer calls: no windows, cursors or message boxes\n");
        return SdlLibrary{};
    }
    sdl.loaded = true;
    return sdl;
}

} // namespace

const SdlLibrary& Sdl()
{
    static const SdlLibrary sdl = Load();   // the library stays loaded for the run
    return sdl;
}

bool SdlAvailable() { return Sdl().loaded; }

} // namespace bx::win32
