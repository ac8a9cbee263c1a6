// The table of spooler and printer GDI calls, the platform's by default.
#include "game/screens/PrintSpooler.h"

#include <atomic>

namespace {
// Filled by position, so the order must follow the members of PrintSpoolerCalls.
const PrintSpoolerCalls kPlatform = {EnumPrintersA, GetDefaultPrinterA, CreateDCA, DeleteDC, GetDeviceCaps,
                                     StartDocA,     StartPage,          EndPage,   EndDoc,   StretchDIBits};
PrintSpoolerCalls g_installed = kPlatform;
std::atomic<const PrintSpoolerCalls*> g_current{&kPlatform};
} // namespace

// Returns a reference, not a copy: a later install rewrites g_installed under anyone still holding
// it.
const PrintSpoolerCalls& PrintSpooler() { return *g_current.load(); }

const PrintSpoolerCalls& PlatformPrintSpooler() { return kPlatform; }

void SetPrintSpoolerCalls(const PrintSpoolerCalls* calls)
{
    if (!calls) {
        g_current.store(&kPlatform);
        return;
    }
    // Copied before the pointer turns to it, so the caller's table need not outlive the call.
    g_installed = *calls;
    g_current.store(&g_installed);
}
