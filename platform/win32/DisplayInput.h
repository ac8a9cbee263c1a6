// Internal to this layer: keyboard state, key translation and window icons shared by the
// display's event translation and the input functions.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/win32/UserState.h"

namespace bx::win32 {

// The virtual-key code of an SDL key (0 for a key Windows has no code for).
int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);
// Records a key going down or up for GetKeyState (a press flips the toggle bit).
void NoteKeyState(int virtualKey, bool down);
// Gives a new SDL window the icon of its class, when the class has one.
void ApplyWindowIcon(const std::shared_ptr<Window>& window);

} // namespace bx::win32
