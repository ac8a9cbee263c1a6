// The end of a connection session as the client's game operations ask for it.
#include "client/multiplayer/GameConnectivity.h"

#include "client/multiplayer/QPLConnectionManager.h"

void EndConnectionSession(int reason)
{
    QPLConnectionManager::Instance().StopMultiplayerClient(reason);
}
