// The overlay's top message window as the client library's workers reach it: one text at a time,
// centred near the top of the screen.
#pragma once

#include <string>

// Shows the text in the overlay's message window; nothing happens without the overlay module.
void ShowOverlayMessageWindow(const std::u16string& text);

// Shows the text in the overlay's second message window (the notice window, centred on the
// screen); nothing happens without the overlay module.
void ShowOverlayMessageBoxWindow(const std::u16string& text);
