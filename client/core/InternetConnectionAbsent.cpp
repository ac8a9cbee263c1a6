// Absent until the connection test is built: no connection is confirmed, so the update checks
// that need one report no update.
#include "client/core/InternetConnection.h"

extern "C" int32_t QPLVerifyInternetConnected()
{
    return 0;
}
