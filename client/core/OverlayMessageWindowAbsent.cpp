// Absent until the overlay is built: without the overlay module no message window is shown.
#include "client/core/OverlayMessageWindow.h"

void ShowOverlayMessageWindow(const std::u16string&) {}
