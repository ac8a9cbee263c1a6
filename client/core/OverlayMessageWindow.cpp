// The workers' way into the overlay's message window; alone in its file so tests can record the calls.
#include "client/core/OverlayMessageWindow.h"

#include "client/core/ClientConnectivity.h"

void ShowOverlayMessageWindow(const std::u16string& text)
{
    GetClientConnectivity().ShowMessage(text.c_str());
}
