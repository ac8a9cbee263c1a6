// The pictures of a list's row layout, loaded with the window that shows the list so that its
// rows draw complete from the first frame.
#pragma once

#include <cstdint>

// Reads the row layout and queues the loading of its pictures with the draw manager (once per
// flag: *queued is set when the load was asked for; nothing without a draw manager).
void PreloadRowPack(const char* layout, int32_t* queued);
// Whether a queued row layout's pictures are loaded; a layout that is not installed, or whose
// load was never asked for, is not waited for.
bool RowPackReady(const char* layout, int32_t queued);
