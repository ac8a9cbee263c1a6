// SDL2 windows behind HWNDs: creation for the device layer and a registry for other layers.
#include "platform/d3d9/SdlWindow.h"

#include "platform/win32/WinUser.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace bx::d3d9 {
namespace {

// Maps window handles to SDL windows and records which of them were created here. Creating or
// registering a window adds to both maps under one lock, and destroying or unregistering it
// removes it from both. Lookups try this registry first and then ask the Windows layer. SDL and
// Windows layer calls are made outside the lock.
struct Registry {
    std::mutex lock;
    std::unordered_map<HWND, SDL_Window*> windows;
    std::unordered_map<HWND, bool> owned;   // created here, destroyed by DestroySdlWindow
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;   // outlives every static destructor that may ask
    return *registry;
}

// Handles are made-up numbers rather than addresses: 0x1000, then 0x1010, and so on. Starting
// above zero keeps the first ones distinct from a null handle.
std::atomic<uintptr_t> g_nextHandle{0x1000};

bool EnsureVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

} // namespace

HWND CreateSdlWindow(const char* title, int width, int height, bool visible)
{
    if (!EnsureVideo()) return nullptr;
    // SDL reads these attributes when it creates an OpenGL window, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       width > 0 ? width : 1, height > 0 ? height : 1, flags);
    if (!sdl) return nullptr;
    HWND handle = reinterpret_cast<HWND>(g_nextHandle.fetch_add(0x10));
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.windows[handle] = sdl;
    registry.owned[handle] = true;
    return handle;
}

void DestroySdlWindow(HWND window)
{
    SDL_Window* sdl = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto it = registry.windows.find(window);
        if (it == registry.windows.end()) return;
        // A window that was only registered belongs to its maker, so it is forgotten here but not
        // destroyed.
        if (registry.owned[window]) sdl = it->second;
        registry.windows.erase(it);
        registry.owned.erase(window);
    }
    // Destruction waits until the lock is released, because an SDL event callback that used the
    // registry would otherwise deadlock on the non-recursive mutex.
    if (sdl) SDL_DestroyWindow(sdl);
}

void RegisterSdlWindow(HWND window, SDL_Window* sdlWindow)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.windows[window] = sdlWindow;
    registry.owned[window] = false;
}

void UnregisterSdlWindow(HWND window)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.windows.erase(window);
    registry.owned.erase(window);
}

SDL_Window* SdlWindowFromHandle(HWND window)
{
    {
        // The inner scope drops the lock before the Windows layer is asked, so that layer can call
        // RegisterSdlWindow while it makes the window.
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto it = registry.windows.find(window);
        if (it != registry.windows.end()) return it->second;
    }
    // A window of the Windows layer gets its SDL window when first drawn into.
    return window ? bx::win32::GetDisplayWindow(window) : nullptr;
}

bool GetSdlWindowSize(HWND window, int* width, int* height)
{
    SDL_Window* sdl = SdlWindowFromHandle(window);
    if (!sdl) return false;
    // On a high-density display this can exceed the window size: 800x600 at scale 2 gives
    // 1600x1200.
    SDL_GL_GetDrawableSize(sdl, width, height);
    return true;
}

} // namespace bx::d3d9
