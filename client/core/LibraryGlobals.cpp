// The library's load-time set-up: the globals object is made by static initialisation when the
// library is loaded (or earlier, by the first object that needs it) and destroyed at unload.
#include "client/core/LibraryGlobals.h"

#include "client/core/CHttpPoster.h"
#include "client/core/TextConversion.h"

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

void SetLastErrorMessage(const std::u16string& text)
{
    LibraryGlobals& g = GetLibraryGlobals();
    std::lock_guard<std::mutex> hold(g.errorLock);
    if (text == g.lastErrorMessageW)
        return;
    g.lastErrorMessageW = text;
    std::string utf8;
    WStringToUtf8String(text, utf8);
    g.lastErrorMessageA = utf8;
}
