// Absent until the client library's connectivity is built: the local-connection check has no
// connection layer to configure and does nothing.
#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"

void SelectLocalConnection() {}
