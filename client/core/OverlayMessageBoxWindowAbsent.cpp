// Absent until the overlay is built: without the overlay module no message box is shown.
#include "client/core/OverlayMessageWindow.h"

void ShowOverlayMessageBoxWindow(const std::u16string&) {}
