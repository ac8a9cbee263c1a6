// The SDL2 window behind an HWND that the device draws into, and the registry that finds it.
#pragma once

#include "platform/win32/WinTypes.h"

struct SDL_Window;

namespace bx::d3d9 {

// Creates an SDL2 window able to hold an OpenGL context (hidden when `visible` is false) and
// returns its handle; null when SDL cannot make one. Destroy it with DestroySdlWindow.
HWND CreateSdlWindow(const char* title, int width, int height, bool visible);
void DestroySdlWindow(HWND window);

// Lets a window made elsewhere (the Windows layer) be drawn into: the SDL window must have been
// created with SDL_WINDOW_OPENGL. The handle stays registered until UnregisterSdlWindow.
void RegisterSdlWindow(HWND window, SDL_Window* sdlWindow);
void UnregisterSdlWindow(HWND window);

// The SDL window of a handle, or null when the handle is unknown.
SDL_Window* SdlWindowFromHandle(HWND window);

// Size of the window's drawable area in pixels; false for an unknown handle.
bool GetSdlWindowSize(HWND window, int* width, int* height);

} // namespace bx::d3d9
