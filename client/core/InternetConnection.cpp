// The internet connection test: the addresses of the library's setting, tried in order.
#include "client/core/InternetConnection.h"

#include "client/core/ServiceEndpoints.h"
#include "engine/foundation/DebugLog.h"
#include "platform/http/WinInet.h"

bool VerifyInternetConnected()
{
    // A copy: a test or an embedder may replace the settings meanwhile.
    const std::vector<std::u16string> urls = GetServiceSettings().connectionCheckURLs;
    for (const std::u16string& url : urls)
        if (InternetCheckConnectionW(url.c_str(), FLAG_ICC_FORCE_CONNECTION, 0))
            return true;
    TimeStampedLogLine("QPL: no internet connection (none of %zu addresses answered)", urls.size());
    return false;
}
