// The exports' way into the overlay's second message window, the notice window; alone in its file
// like the top message window's, so tests can record the calls.
#include "client/core/OverlayMessageWindow.h"

#include "client/core/ClientConnectivity.h"

void ShowOverlayMessageBoxWindow(const std::u16string& text)
{
    GetClientConnectivity().ShowNotice(text.c_str());
}
