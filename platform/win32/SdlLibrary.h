// SDL2, loaded when the first window, cursor or message box needs it rather than when the
// program or library loads: a library built on this layer (libnorvask.so, whose overlay alone
// opens windows) then needs no graphics library at load. Sources that call SDL include this
// after <SDL.h>; each SDL function they name is then a pointer of the loaded library.
#pragma once

#include <SDL.h>

namespace bx::win32 {

#define BX_SDL_FUNCTIONS(X) \
    X(SDL_CaptureMouse) \
    X(SDL_CreateColorCursor) \
    X(SDL_CreateSystemCursor) \
    X(SDL_CreateWindow) \
    X(SDL_DestroyWindow) \
    X(SDL_FreeSurface) \
    X(SDL_GL_LoadLibrary) \
    X(SDL_GL_SetAttribute) \
    X(SDL_GetCurrentVideoDriver) \
    X(SDL_GetDisplayBounds) \
    X(SDL_GetDisplayUsableBounds) \
    X(SDL_GetGlobalMouseState) \
    X(SDL_GetKeyboardFocus) \
    X(SDL_GetModState) \
    X(SDL_GetMouseState) \
    X(SDL_GetNumVideoDisplays) \
    X(SDL_GetWindowData) \
    X(SDL_GetWindowFlags) \
    X(SDL_GetWindowID) \
    X(SDL_GetWindowPosition) \
    X(SDL_GetWindowSize) \
    X(SDL_HideWindow) \
    X(SDL_InitSubSystem) \
    X(SDL_LoadBMP_RW) \
    X(SDL_PollEvent) \
    X(SDL_PushEvent) \
    X(SDL_RWFromFile) \
    X(SDL_RaiseWindow) \
    X(SDL_SetCursor) \
    X(SDL_SetHint) \
    X(SDL_SetWindowAlwaysOnTop) \
    X(SDL_SetWindowBordered) \
    X(SDL_SetWindowData) \
    X(SDL_SetWindowIcon) \
    X(SDL_SetWindowPosition) \
    X(SDL_SetWindowResizable) \
    X(SDL_SetWindowSize) \
    X(SDL_SetWindowTitle) \
    X(SDL_ShowCursor) \
    X(SDL_ShowMessageBox) \
    X(SDL_ShowWindow) \
    X(SDL_WasInit) \
    /* the list ends here */

struct SdlLibrary {
#define BX_SDL_POINTER(name) decltype(&::name) name = nullptr;
    BX_SDL_FUNCTIONS(BX_SDL_POINTER)
#undef BX_SDL_POINTER
    bool loaded = false;
};

// The functions of the process's SDL2 (loaded on first use, kept for the run). When SDL2
// cannot be loaded, loaded is false and every pointer null: callers first ask SdlAvailable.
const SdlLibrary& Sdl();
bool SdlAvailable();

} // namespace bx::win32

#ifndef BX_SDL_LIBRARY_SOURCE
#define SDL_CaptureMouse (::bx::win32::Sdl().SDL_CaptureMouse)
#define SDL_CreateColorCursor (::bx::win32::Sdl().SDL_CreateColorCursor)
#define SDL_CreateSystemCursor (::bx::win32::Sdl().SDL_CreateSystemCursor)
#define SDL_CreateWindow (::bx::win32::Sdl().SDL_CreateWindow)
#define SDL_DestroyWindow (::bx::win32::Sdl().SDL_DestroyWindow)
#define SDL_FreeSurface (::bx::win32::Sdl().SDL_FreeSurface)
#define SDL_GL_LoadLibrary (::bx::win32::Sdl().SDL_GL_LoadLibrary)
#define SDL_GL_SetAttribute (::bx::win32::Sdl().SDL_GL_SetAttribute)
#define SDL_GetCurrentVideoDriver (::bx::win32::Sdl().SDL_GetCurrentVideoDriver)
#define SDL_GetDisplayBounds (::bx::win32::Sdl().SDL_GetDisplayBounds)
#define SDL_GetDisplayUsableBounds (::bx::win32::Sdl().SDL_GetDisplayUsableBounds)
#define SDL_GetGlobalMouseState (::bx::win32::Sdl().SDL_GetGlobalMouseState)
#define SDL_GetKeyboardFocus (::bx::win32::Sdl().SDL_GetKeyboardFocus)
#define SDL_GetModState (::bx::win32::Sdl().SDL_GetModState)
#define SDL_GetMouseState (::bx::win32::Sdl().SDL_GetMouseState)
#define SDL_GetNumVideoDisplays (::bx::win32::Sdl().SDL_GetNumVideoDisplays)
#define SDL_GetWindowData (::bx::win32::Sdl().SDL_GetWindowData)
#define SDL_GetWindowFlags (::bx::win32::Sdl().SDL_GetWindowFlags)
#define SDL_GetWindowID (::bx::win32::Sdl().SDL_GetWindowID)
#define SDL_GetWindowPosition (::bx::win32::Sdl().SDL_GetWindowPosition)
#define SDL_GetWindowSize (::bx::win32::Sdl().SDL_GetWindowSize)
#define SDL_HideWindow (::bx::win32::Sdl().SDL_HideWindow)
#define SDL_InitSubSystem (::bx::win32::Sdl().SDL_InitSubSystem)
#define SDL_LoadBMP_RW (::bx::win32::Sdl().SDL_LoadBMP_RW)
#define SDL_PollEvent (::bx::win32::Sdl().SDL_PollEvent)
#define SDL_PushEvent (::bx::win32::Sdl().SDL_PushEvent)
#define SDL_RWFromFile (::bx::win32::Sdl().SDL_RWFromFile)
#define SDL_RaiseWindow (::bx::win32::Sdl().SDL_RaiseWindow)
#define SDL_SetCursor (::bx::win32::Sdl().SDL_SetCursor)
#define SDL_SetHint (::bx::win32::Sdl().SDL_SetHint)
#define SDL_SetWindowAlwaysOnTop (::bx::win32::Sdl().SDL_SetWindowAlwaysOnTop)
#define SDL_SetWindowBordered (::bx::win32::Sdl().SDL_SetWindowBordered)
#define SDL_SetWindowData (::bx::win32::Sdl().SDL_SetWindowData)
#define SDL_SetWindowIcon (::bx::win32::Sdl().SDL_SetWindowIcon)
#define SDL_SetWindowPosition (::bx::win32::Sdl().SDL_SetWindowPosition)
#define SDL_SetWindowResizable (::bx::win32::Sdl().SDL_SetWindowResizable)
#define SDL_SetWindowSize (::bx::win32::Sdl().SDL_SetWindowSize)
#define SDL_SetWindowTitle (::bx::win32::Sdl().SDL_SetWindowTitle)
#define SDL_ShowCursor (::bx::win32::Sdl().SDL_ShowCursor)
#define SDL_ShowMessageBox (::bx::win32::Sdl().SDL_ShowMessageBox)
#define SDL_ShowWindow (::bx::win32::Sdl().SDL_ShowWindow)
#define SDL_WasInit (::bx::win32::Sdl().SDL_WasInit)
#endif
