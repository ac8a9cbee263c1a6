// The library's binding of the optional overlay module and its status windows, as the exports
// reach them. Without the module every overlay call is skipped.
#pragma once

// Binds the module when it is present (already loaded, or loaded by its name); true when bound.
bool BindOverlayModule();
// A function the bound module offers, null when there is no module or no such function.
void* FindOverlayFunction(const char* name);
// The overlay's six status windows: made once the module is bound (a window that exists stays),
// and destroyed by the shut-down.
void CreateOverlayStatusWindows();
void DestroyOverlayStatusWindows();
