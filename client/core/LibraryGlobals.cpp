// The library's load-time set-up: the globals object is made by static initialisation when the
// library is loaded (or earlier, by the first object that needs it) and destroyed at unload.
#include "client/core/LibraryGlobals.h"

#include "client/core/CHttpPoster.h"

LibraryGlobals::LibraryGlobals() : settings(ServiceSettingsFromEnvironment())
{
    if (!settings.caFile.empty())
        CHttpPoster::SetCaFile(settings.caFile);
    CHttpPoster::SetTimeoutMs(settings.timeoutMs);
}

LibraryGlobals::~LibraryGlobals() = default;

LibraryGlobals& GetLibraryGlobals()
{
    static LibraryGlobals globals;
    return globals;
}

namespace {

// Runs the set-up while the library loads, before any export is called.
struct LoadTimeSetUp {
    LoadTimeSetUp() { GetLibraryGlobals(); }
};
const LoadTimeSetUp g_loadTimeSetUp;

} // namespace
