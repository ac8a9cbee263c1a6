// The internet connection test as the library exports it.
#include "client/api/Norvask.h"

#include "client/core/InternetConnection.h"

QPL_API int32_t QPLVerifyInternetConnected(void) { return VerifyInternetConnected() ? 1 : 0; }
